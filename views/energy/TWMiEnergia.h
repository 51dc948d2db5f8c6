#pragma once
// The energy study window: one chart of up to 12 energy counters as energy per year, month, day or hour, with
// zooming between the levels, stepping through periods, the cursor table, printing, BMP and clipboard output
// and the configuration viewer over its plug-in object. The computation is ModeloEnergia's; the window writes
// its results to the chart library's numbered properties.

#include "platform/chart/enlace.h"
#include "platform/loader.h"

#include <QMdiSubWindow>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DrivFlex;
class QAction;
class QMenu;
class QPrinter;
class QToolBar;
class TValorMultiple;

namespace fx::energia {
class ModeloEnergia;
}

// The chart entry points, bound from the chart library when the window is made.
class TWMiEnergia : public QMdiSubWindow, private fx::chart::Entradas {
    Q_OBJECT

public:
    static constexpr int kTagVista = 2;
    static constexpr int kTemaAyuda = 42;

    // The lists hold one entry per series (values, stamps, units, names, decimals), at most 12 series; they are
    // copied, but with `tomarValores` the values are taken over instead (`valores` is left empty). `objeto` is the plug-in object that receives 1234 on closing (not owned, may be null).
    // `owner`: the main window, whose MDI area takes the window. Throws TSYExcepcion when the chart library or
    // one of its entry points is missing.
    TWMiEnergia(QWidget* owner, TValorMultiple* decimales, TValorMultiple* nombres, TValorMultiple* unidades,
                TValorMultiple* tiempos, TValorMultiple* valores, DrivFlex* objeto, bool tomarValores = false);
    ~TWMiEnergia() override;

    // One added reference to the plug-in object (null when there is none); the main window's Print asks it.
    Q_INVOKABLE void* DameGrafica();

    int32_t DameHandleGrafica() const { return hGrafica_; }
    const fx::loader::Library& DameLibreriaGrafica() const { return libGrafica_; }
    int DamePaso() const { return paso_; }
    int DameNumEjes() const { return 1; }
    const fx::energia::ModeloEnergia& Modelo() const { return *modelo_; }
    int Periodo() const { return periodo_; }
    int UltimoPeriodo() const { return ultimoPeriodo_; }

    // A "Unit of energy" option (0 MWh ... 4 uWh); answers whether the chart must be rebuilt.
    bool CambiarUnidad(int opcion);
    // A large step of at most three digits; any other text changes nothing.
    void SetPaso(const std::string& texto);
    // After the series colours changed: the new colour of each series, or null.
    void Redibujar(const int32_t* colores);

    // The cursor table of series `serie` at point `punto`: rows of three cells joined by '|', each row ended by
    // a tab; `filas` receives the row count.
    std::string DameTablaCursor(int serie, int punto, int* filas);
    // A notification of the chart.
    void GestionarMensaje(int codigo);
    // Saves the chart as a 24-bit BMP (destino 0) or puts it on the clipboard (1).
    bool GuardarImagen(int destino, const std::string& fichero);

    // The least height the window takes for a width [px].
    static int FormCanResize(int ancho);

public slots:
    void PreviousRudoClick();
    void PreviousClick();
    void NextClick();
    void NextRudoClick();
    void GroupClick();
    void UngroupClick();
    void zoomin1Click();
    void zoomout1Click();
    void configurar1Click();
    void VerBarraClick();
    void Portapapeles1Click();
    void Exportar1Click();
    void imprimir1Click();

protected:
    // Where a print goes: shows the print dialog over a landscape printer (a PDF file when there is no printer).
    // False when the user cancels.
    virtual bool ElegirImpresora(QPrinter& impresora);
    // The BMP file name of the save dialog; empty when cancelled.
    virtual std::string ElegirFicheroBMP();
    // F1 on the chart: the help topic (no help files are installed).
    virtual void MostrarAyuda(int tema);

    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private slots:
    void mensajeGrafica(int codigo);

private:
    void ConfigurarGrafico();
    void ConfigurarEjes();
    void AplicarColores();
    void AplicarTiposLinea();
    void AplicarTiposPunto();
    void AplicarColoresFondo();
    void EntrarTitulos();
    void VistaInicial();
    void Desagrupar();
    void CalcularPeriodo(int nivel, int periodo);
    void EntrarPeriodo(int periodo);
    void MostrarPeriodo();
    void ActualizarNavegacion();
    void EntrarTextosZoom();
    void EscribirTablaCursor(int serie, int punto);
    void CursorMovido();
    void AplicarColoresPuntos();
    void ColocarGrafico();
    void Refrescar();
    void MostrarMenu();
    int SerieSeleccionada() const;
    int PuntoSeleccionado() const;
    QAction* accion(const char* nombre) const;
    void habilitar(const char* nombre, bool si);
    void sugerencia(const char* nombre, const std::string& texto);
    void LiberarRecursos();

    DrivFlex* objeto_;
    std::unique_ptr<TValorMultiple> lecturas_; // the readings the model reads in place
    std::unique_ptr<fx::energia::ModeloEnergia> modelo_;
    fx::loader::Library libGrafica_;
    fx::loader::Library libViewers_;
    std::vector<DrivFlex*> viewers_;
    int32_t hGrafica_ = 0;
    QWidget* cuerpo_ = nullptr;
    QWidget* grafico_ = nullptr;
    QToolBar* Botones = nullptr;
    QMenu* PopupMenu1 = nullptr;
    int nivel_ = 0;
    int periodo_ = 0;
    int ultimoPeriodo_ = 0;
    int paso_ = 20;
    bool ocupado_ = false;
    bool cerrado_ = false;
    std::vector<int32_t> coloresPuntos_;
};
