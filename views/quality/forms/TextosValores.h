#pragma once
// The texts of the value windows and of the text exports, for the string table of the library they are linked
// into (fx::views::textosLibreria()), and the save dialog of the exports.

#include "platform/strings.h"

#include <QString>

#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace fx::quality {

const std::vector<fx::strings::Entry>& textosValores();
// Every text of the quality forms: the filter dialogs', the norms', the value windows' and the export format
// dialog's, for the table of a library that links them.
std::vector<fx::strings::Entry> textosFormularios();

inline constexpr int kTxtSi = 1390, kTxtNo = 1391, kTxtFecha = 30667, kTxtTodos = 30668, kTxtDescartar = 30669,
                     kTxtMarcadoV = 30670, kTxtMarcado = 30643, kTxtSinDatosV = 30614, kTxtIgnorarEventos = 30685,
                     kTxtVisualizacion = 30693, kTxtConfiguracion = 30694, kTxtVerOk = 30695, kTxtVerNoOk = 30696,
                     kTxtValores = 31700, kTxtGuardarTxt = 31703, kTxtFiltroTexto = 42313, kTxtSalir = 63015,
                     kTxtImprimir = 63044, kTxtNoEscribe = 30739;

// The folder the exports' save dialogs open in: the user's documents folder, else home.
QString carpetaDocumentos();

// Asks for the text file to write (filter 42313, ".TXT" added to a name without an extension; the dialog asks
// before an existing file is replaced); empty when cancelled.
QString PedirFicheroTexto(QWidget* padre);
// The printer of a printout: through the print dialog, or into a PDF file asked for in `carpeta` when no printer
// is set up; false when the user cancels.
bool ElegirImpresora(QWidget* padre, QPrinter& impresora, const QString& carpeta);

// Tests answer the save dialog themselves; an empty function gives the real dialog back.
void ponerPedirFicheroTexto(std::function<QString(QWidget*)> f);

} // namespace fx::quality
