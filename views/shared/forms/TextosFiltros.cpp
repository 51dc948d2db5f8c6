/*
 * Supplies the English texts of the harmonic filter dialogs, keyed by id, and looks up a text by
 * id in the library's string table for display.
 */
#include "views/shared/forms/TextosFiltros.h"

namespace fx::views {

const std::vector<fx::strings::Entry>& textosFiltros() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. An `&` marks the letter that becomes the button's keyboard shortcut; a literal
    // one would have to be doubled.
    static const std::vector<fx::strings::Entry> t = {
        {kTxtTituloLista, "Filters list"},
        {kTxtSoloMalos, "View only bad registers"},
        {kTxtResaltar, "Remark bad values"},
        {kTxtAplicar, "&Apply"},
        {kTxtNueva, "&New"},
        {kTxtModificar, "&Modify"},
        {kTxtEliminar, "&Delete"},
        {kTxtCancelar, "&Cancel"},
        {kTxtTituloDialogo, "Harmonics filter"},
        {kTxtError, "Error"},
        {kTxtFicheroMalo, "Bad harmonics filters file"},
        {kTxtFiltroMalo, "Bad filter"},
        {kTxtNinguno, "None"},
        {kTxtAviso, "Warning"},
        {kTxtNoSeElimina, "This filter can't be removed"},
        {kTxtSeguroEliminar, "Filter will be deleted. Are you sure?"},
        {kTxtNoSeModifica, "Filter can not be modified"},
        {kTxtModificarFiltro, "Modify filter"},
        {kTxtNuevoFiltro, "New filter"},
        {kTxtNumero, "Number"},
        {kTxtValor, "Value (%)"},
        {kTxtNombreFiltro, "Filter name"},
        {kTxtTHDVn, "THD/d Vn"},
        {kTxtTHDIn, "THD/d In"},
        {kTxtArmonicosVn, "Harmonics Vn"},
        {kTxtArmonicosIn, "Harmonics In"},
        {kTxtAceptar, "&OK"},
        {kTxtHuecos, "Some values for lower or intermediate harmonics are missed to be entered!!!"},
        {kTxtListasMal, "There are missing or incorrect texts in lists"},
        {kTxtTextosMal, "There are missing or incorrect texts"},
        {kTxtMuyLargo, "Text too long"},
        {kTxtNombreExiste, "Filter name already exists"},
    };
    return t;
}

// Reads from textosLibreria(), not from the list above, so an id must be in that table. The bytes
// are taken as UTF-8, as fromStdString does.
QString texto(int id) {
    return QString::fromStdString(textosLibreria().text(id));
}

} // namespace fx::views
