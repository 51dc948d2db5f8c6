#pragma once
// The frame every table window of a data kind runs on the base form: the printout of the list, its image to a
// BMP file or the clipboard, the list configurator, the hand-over of the shown series to the graphs and export
// plug-ins, and closing (the close notice, the driver references, the configurator). A window fills the list and
// says how much of its sources a hand-over takes.

#include "framework/values/TValorMultiple.h"
#include "views/tables/DatosTabla.h"
#include "views/tables/TWTablaGenerica.h"

#include <functional>
#include <string>
#include <vector>

class QPainter;
class QPrinter;
class QRect;
class ServidorMonitores;

class TWTablaMarco : public TWTablaGenerica {
    Q_OBJECT

public:
    ~TWTablaMarco() override;

    void Imprimir() override;
    void ExportarBMP() override;
    void CopiarPortapapeles() override;
    void Configurar() override;
    int32_t DameDato() override { return dato; }
    void Propiedades() override {}
    void DobleClick() override {}

    // Prints onto `pintor` over a page of `pagina` (printer units) at `ppp` pixels per inch; answers the pages
    // begun. `nuevaPagina` starts the next one; `total` > 0 numbers the pages "n / total" in their bottom margin.
    int ImprimirEn(QPainter& pintor, const QRect& pagina, int ppp, const std::function<void()>& nuevaPagina,
                   int total = 0);

    // Where the print dialog is shown: answers whether to print (tests set the output file instead).
    static std::function<bool(QPrinter&, QWidget*)> dialogoImpresion;
    // The save dialog of ExportarBMP: answers the chosen file name, empty when cancelled.
    static std::function<std::string(QWidget*)> dialogoGuardar;

    // The lines of the window's own settings that the printout shows after the description, one a '\n';
    // none by default.
    virtual std::string LineaAjustes() const { return {}; }

protected:
    TWTablaMarco(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, DrivFlex* listaDrivers);

    // Shows the Properties tool button and menu entry with their texts: the frame hides them, for the kinds
    // without a settings dialog of their own.
    void MostrarPropiedades();
    // Takes the source words and one reference on each distinct driver they name.
    void TomarFuentes(TValorMultiple& origen);
    // Hands the first `cuantas` sources, each with `nivel` and `intervalo`, to `libreria`'s selection factory;
    // with none a warning instead.
    void Entregar(const char* libreria, fx::loader::Library& lib, int cuantas, int nivel, int intervalo);
    // Hands one record per source, as `registro` gives it for each source index, to `libreria`'s selection
    // factory.
    void EntregarRegistros(const char* libreria, fx::loader::Library& lib,
                           const std::function<std::vector<int32_t>(int)>& registro);
    // The grouping of windows paged by `paginas`: the level through the grouping buttons' rule (a negative
    // request stops there), the pages of that level keeping the page shown, then `subtitulo`, the navigation,
    // the rows (CargarTabla) and the column layout.
    void AgruparPaginas(fx::tables::DatosTabla& paginas, int argumento, int& nivel,
                        const std::function<std::string()>& subtitulo, const std::vector<int>& anchos);
    // The caller's grouping and interval (words 3 and 4 of its record): the level through the grouping buttons'
    // rule, told to the table object and applied, and the interval kept within `paginas`.
    void AgruparComoLlamador(const std::vector<int32_t>& primera, fx::tables::DatosTabla& paginas, int& nivel);
    // The grouping the table object keeps, else `nivel`.
    void AgruparComoObjeto(int nivel);
    // The paging hints of windows that page one record or event at a time, over `n` pages: "Previous
    // interval (c/n)" and "Next interval (c+2/n)" on an enabled button, the plain texts on a disabled one.
    void ActualizarPistas(int n);
    // The close notice, the configurator, the driver references and the owned objects; once.
    void CerrarMarco();
    // Lets the MDI area delete the window on close and shows it.
    void Mostrar();

    void closeEvent(QCloseEvent* evento) override;

    int32_t dato = 0;
    TValorMultiple fuentes;
    ServidorMonitores* monitores = nullptr;
    DrivFlex* listaDrivers = nullptr;

private:
    DrivFlex* configurador = nullptr;
    std::vector<DrivFlex*> drivers; // one reference each
    bool cerrada = false;
};
