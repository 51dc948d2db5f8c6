#pragma once
// The frame every harmonics and event window shares, between the chart window base and the windows: the chart
// library's window entry points, the chart notifications, zoom, image export, the configurator, the hand-off of
// the shown series to the tables and export plug-ins, the references on the source drivers and the close. What
// differs per window is its policy; what it draws and its readout text are its own.

#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"
#include "views/graphs/TWGraficaGenerica.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCloseEvent;
class QPainter;
class QPrinter;
class TTiempo;

namespace fx::graphs {

struct PoliticaMarco {
    int temaAyuda = 0;             // help topic of F1
    bool graficaEvento = false;    // 3955 opens the graph of the clicked event
    bool curvaTolerancia = false;  // 3961 and the zoom commands redraw a tolerance curve
    bool intervaloEnTexto = false; // the readout is given the current interval when there are several
};

// The texts the frame and the harmonics windows show, by id, for the plug-in's string table.
const std::vector<fx::strings::Entry>& textosVentanas();

// The numbers of entry i of a graph data list, as doubles (empty past its end).
std::vector<double> doblesDe(TValorMultiple* lista, int i);
// The time stamps of entry i (empty past its end or when the entry holds none).
std::vector<TTiempo> tiemposDe(TValorMultiple* lista, int i);

} // namespace fx::graphs

class TWMarcoGrafica : public TWGraficaGenerica {
    Q_OBJECT

public:
    ~TWMarcoGrafica() override;

    void ExportarBMP() override;
    void CopiarPortapapeles() override;
    void Configurar() override;
    void DeshacerZoom() override;
    void UltimoZoom() override;
    int32_t DameHandleGrafica() override { return hGrafica; }
    const fx::loader::Library* DameLibreriaGrafica() override { return &libGrafica; }
    int DameNumeroEjes() override { return numEjes; }
    void GestionarMensaje(int codigo) override;

    void ActualizarTextoPunto();
    // Names and units are whole texts; entry i of its list, empty past the end.
    std::string DameNombre(int i);
    std::string DameUnidad(int i);
    void TomarDrivers();
    void SoltarDrivers();
    // The group that holds item n when groups of the given sizes lie one after another; -1 for n < 0.
    static int DameGrupo(int n, const int32_t* tamanyos, int numero);
    // The BMP file a save dialog's name gives: ".BMP" appended when the file name holds no dot.
    static std::string NombreBMP(const std::string& nombre);
    // Saves the chart to the file (asking before it replaces one); false when nothing was written.
    bool GuardarBMP(const std::string& nombre);
    // The close steps, once; also run by the destructor when the window was never closed.
    void FormClose();
    // The print dialog; tests answer it in place of a person (the printer as the window set it up).
    static std::function<bool(QPrinter&, QWidget*)> dialogoImpresion;

protected:
    // Throws TSYExcepcion (11/45000 without the chart library, 1000/45001 without an entry point).
    TWMarcoGrafica(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, DrivFlex* llamador,
                   const fx::strings::Table& textos, const fx::graphs::PoliticaMarco& politica);

    // The readout of a point: rows ended by tabs, cells split at "|"; answers the row count (0: none).
    // `intervalo` is the current interval when the policy gives it, else 0.
    virtual int DameTextoPunto(std::string& texto, int serie, int punto, int intervalo) = 0;
    virtual void GraficaDelEvento() {}
    virtual void RedibujarCurva() {}
    // Step 3 of the close: the window's work arrays.
    virtual void LiberarTrabajo() {}

    // Makes the chart over the client area (step 8 of construction) and connects its notifications.
    void CrearGrafica();
    // The last construction step: navigation, first image, fit and focus.
    void TerminarConstruccion();
    // Hands records (page, property, driver, then the window's words) to the plug-in `fichero` through its
    // selection factory; a missing library or factory does nothing, the returned object is released at once.
    void Entregar(fx::loader::Library& lib, const char* fichero, const std::vector<std::vector<int32_t>>& registros);
    // The entry i of `Seleccion`, as words.
    std::vector<int32_t> PalabrasSeleccion(int i);
    void Repintar();
    // The print dialog over a landscape printer (a PDF file when the system has none); false when cancelled,
    // the chart then focused.
    bool PedirImpresora(QPrinter& impresora);
    // Begins the painter on the printer; false, with the message that says so, when it cannot.
    bool EmpezarPagina(QPainter& pintor, QPrinter& impresora);
    // One page of the chart, on the paper and orientation the print dialog left, as shown with the cursor's
    // point marked: `marcar` draws the mark at the point (x and y null when it has none) with the mark type (0
    // without a cursor) before the page, and takes it away (`pagina` false) after it.
    using Marcar = std::function<void(const double* x, const double* y, int32_t tipo, bool pagina)>;
    void ImprimirMarcado(QPrinter& impresora, const Marcar& marcar);
    // Draws the chart on a page of ancho x alto device units within margins of 8 % (the chart's image rebuilt
    // at that size; the caller sets the screen image back).
    void PintarPagina(QPainter& pintor, int ancho, int alto);

    void closeEvent(QCloseEvent* evento) override;

    fx::graphs::PoliticaMarco politica;
    bool redibujando = false;
    int numEjes = 1;
    int ultimaTecla = 0;
    TValorMultiple Nombres;
    TValorMultiple Unidades;
    TValorMultiple Seleccion;
    DrivFlex* servidor;
    DrivFlex* llamador;
    DrivFlex* configurador = nullptr;

private:
    [[noreturn]] void Fallo(int codigo, int mensaje, int funcion);

    std::vector<DrivFlex*> configuradores_;
    std::vector<int32_t> drivers_; // handles of the drivers this window holds a reference on
    bool cerrado_ = false;
};
