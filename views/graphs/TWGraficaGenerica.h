#pragma once
// The base of every chart window: the chart of the chart library, the tool bar and pop-up menu every chart
// window shows, interval navigation, grouping buttons, zoom history, the series colours, line and point types
// kept in the settings, and the capture of the chart for a BMP file or the clipboard. Each kind of window
// implements the abstract operations; the graph object drives the window through them.

#include "platform/chart/enlace.h"
#include "platform/loader.h"
#include "views/shared/CListaZooms.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DrivFlex;
class QAction;
class QFileDialog;
class QMenu;
class QToolBar;
class TTiempo;

namespace fx::strings {
class Table;
}

// The chart entry points, bound from libGrafica when the window is made.
class TWGraficaGenerica : public QWidget, public fx::chart::Entradas {
    Q_OBJECT

public:
    static constexpr int kTagVista = 2;

    ~TWGraficaGenerica() override;

    // One added reference to the owning graph object (null when there is none); the caller releases it.
    Q_INVOKABLE void* DameGrafica();

    virtual void CargarGrafica(int32_t* colores) = 0;
    virtual void Agrupar(int nivel) = 0;
    virtual void Imprimir() = 0;
    virtual void ExportarBMP() = 0;
    virtual void CopiarPortapapeles() = 0;
    virtual void Configurar() = 0;
    virtual void DeshacerZoom() = 0;
    virtual void UltimoZoom() = 0;
    virtual int32_t DameHandleGrafica() = 0;
    virtual const fx::loader::Library* DameLibreriaGrafica() = 0;
    virtual int DameNumeroEjes() = 0;
    virtual void Redibujar() = 0;
    virtual void SetColorFondo(int32_t color);
    virtual void Propiedades() = 0;
    // Every notification of the chart, by its code.
    virtual void GestionarMensaje(int codigo) = 0;
    virtual void MostrarLista() = 0;
    virtual void ExportarTexto() = 0;

    bool InicializarTextos();
    // destino 0: saves a 24-bit BMP to `fichero`; 1: puts the image on the clipboard; other: only builds it.
    // Answers whether the image went where it was asked to.
    bool GuardarImagen(int destino, const std::string& fichero);
    void LiberarRecursos();
    static bool BorrarRegistroArmonicos();
    void SetPaso(const std::string& texto);
    int32_t LeerPaso();
    // The large step of the interval navigation.
    int DamePaso() const { return paso; }
    int32_t GuardarPaso();
    void ActualizarHintsPaso();
    void LeerColores(int32_t indices[12]);
    void LeerTiposLinea(int32_t tipos[12]);
    void AplicarColoresFondo();
    void AplicarColores();
    void AplicarTiposLinea();
    void AplicarTiposPunto();
    void MostrarMenu();
    double DameFechaSerial(const TTiempo& t, const TTiempo* min, const TTiempo* max, TTiempo* minOut,
                           TTiempo* maxOut);
    void AjustarGrafica();
    // Shows the finished window; one without an owner, or in the main window's area, deletes itself when closed.
    void MostrarVentana();
    int CambiarAgrupacion(int accion, int nivel);
    // For a window that never groups: Group and Ungroup greyed, their hints saying so.
    void SinAgrupar();
    static bool MismaUnidad(const std::string& a, const std::string& b);
    bool HabilitarIntervalos();
    void ActualizarZoom(bool hayZoom, bool hayUltimo);

    // The minimum height for a requested width (the form's resize rule).
    static int FormCanResize(int ancho);

public slots:
    void ExportBMPClick();
    void Exportar1Click();
    void PortapapelesClick();
    void Portapapeles1Click();
    void ConfigureClick();
    void configurar1Click();
    void ZoomOutClick();
    void zoomout1Click();
    void ZoomOutParcialClick();
    void zoomoutparcial1Click();
    void PreviousClick();
    void NextClick();
    void PreviousRudoClick();
    void NextRudoClick();
    void GroupClick();
    void UngroupClick();
    void MegaConfigClick();
    void megaconfigurar1Click();
    void ListaPopUpClick();
    void ExportarTXTClick();
    void imprimir1Click();
    void VerToolBarClick();

protected:
    // `owner`: the main window (its MDI area takes the window) or null; `grafica`: the owning graph object,
    // not owned; `textos`: the plug-in's string table. The chart library is opened from the program folder.
    TWGraficaGenerica(QWidget* owner, DrivFlex* grafica, const fx::strings::Table& textos);

    // The chart's widget (null before the subclass created the chart).
    QWidget* ventanaGrafica() const;
    // Connects the chart's notifications to GestionarMensaje; the subclass calls it after PEcreate.
    void conectarGrafica();

    void resizeEvent(QResizeEvent* evento) override;

    const fx::strings::Table& textos;
    std::vector<std::unique_ptr<QObject>> objetos;
    DrivFlex* grafica;
    fx::loader::Library libViewers;
    fx::loader::Library libTablas;
    fx::loader::Library libGraficas;
    fx::loader::Library libExportar;
    int32_t hGrafica = 0;
    fx::loader::Library libGrafica;
    int numSeries = 0;
    int numPuntos = 0;
    int32_t colorFondo = 0xFFFFFF;
    int numIntervalos = 1;
    int intervalo = 0;
    int primerIntervalo = 0;
    int ultimoIntervalo = 0;
    int paso = 10;
    CListaZooms zooms;
    int opcionMenu = 0;

    QToolBar* Botones = nullptr;
    QFileDialog* Salvar = nullptr;
    QMenu* PopupMenu1 = nullptr;

private slots:
    void mensajeGrafica(int codigo);

private:
    QAction* accion(const char* nombre) const;
    void sugerencia(const char* nombre, const std::string& texto);
};
