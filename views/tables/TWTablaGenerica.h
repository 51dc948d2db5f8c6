#pragma once
// The base of every table window: a heading line over a list whose rows the window fills on demand, the tool
// bar and pop-up menu of all table windows, interval navigation with a large step, the grouping buttons, the
// colours kept in the settings, the column layout, the capture of the list as an image and the period
// headings. Each kind of table implements the abstract operations; the table object drives the window through
// them.

#include "platform/loader.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DrivFlex;
class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QTableView;
class QToolBar;
class TTiempo;

namespace fx::strings {
class Table;
}

namespace fx::tables {
class ModeloTabla;
}

class TWTablaGenerica : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTagVista = 2;
    // Image index of a plain row; 12, 13 and 14 mark swell, sag (hole) and interruption rows.
    static constexpr int kImagenFila = 11;

    // One list row as the subclass fills it.
    struct Fila {
        std::string texto;
        int imagen = kImagenFila;
        std::vector<std::string> celdas;
    };

    ~TWTablaGenerica() override;

    // One added reference to the owning table object (null when there is none); the caller releases it.
    Q_INVOKABLE void* DameTabla();

    virtual void CargarTabla(int32_t) = 0;
    virtual void Agrupar(int nivel) = 0;
    virtual void Imprimir() = 0;
    virtual void ExportarBMP() = 0;
    virtual void CopiarPortapapeles() = 0;
    virtual void Configurar() = 0;
    virtual int32_t DameDato() = 0;
    virtual void Redibujar(int32_t) = 0;
    virtual void Propiedades() = 0;
    virtual void MostrarGrafica() = 0;
    virtual void ExportarTabla() = 0;
    // Fills list row `fila`; false when there is nothing to show.
    virtual bool DameElemento(int fila, Fila& f) = 0;
    virtual void DobleClick() = 0;

    bool InicializarTextos();
    // destino 0: saves a 24-bit BMP to `fichero`; 1: puts the image on the clipboard. Answers whether it went.
    bool GuardarBMP(int destino, const std::string& fichero);
    void BorrarObjetos();
    std::string TextoIntervalo(const TTiempo& t, int tipo, bool corchetes, int segundos, bool diaAnterior) const;
    void SetPaso(const std::string& texto);
    void ActualizarHintsPaso();
    int32_t LeerPaso();
    int32_t GuardarPaso();
    int DamePaso() const { return paso; }
    void LeerPropiedades();
    void DistribuirColumnas(int numColumnas, const int* anchos);
    int ActualizarAgrupacion(int accion, int nivel);
    bool ActualizarNavegacion();
    void SetSubtitulo(const std::string& texto);
    // Colours as 0x00BBGGRR.
    void SetColorFondo(int32_t color);
    void SetColorEscritorio(int32_t color);
    void SetColorTexto(int32_t color);
    void SetDescripcion(const std::string& texto) { descripcion = texto; }

    // The list's column widths [px], for the layout's checks.
    std::vector<int> AnchosLista() const;
    int NumFilas() const;
    // The texts of row r as the list shows them (the caption first).
    std::vector<std::string> TextosFila(int r);

public slots:
    void ExportBMPClick();
    void Exportar1Click();
    void PortapapelesClick();
    void Portapapeles1Click();
    void ConfigureClick();
    void configurar1Click();
    void PreviousClick();
    void NextClick();
    void PreviousRudoClick();
    void NextRudoClick();
    void GroupClick();
    void UngroupClick();
    void MegaConfigClick();
    void megaconfigurar1Click();
    void GraficaPopUpClick();
    void ExportarPopUpClick();
    void imprimir1Click();
    void PrintClick();
    void VerToolBarClick();

protected:
    // `owner`: the main window (its MDI area takes the window) or null; `tabla`: the owning table object, not
    // owned; `textos`: the plug-in's string table.
    TWTablaGenerica(QWidget* owner, DrivFlex* tabla, const fx::strings::Table& textos);

    // The list's columns: the captions, the time column's first.
    void PonerColumnas(const std::vector<std::string>& titulos);
    // The row count of the list; every row is asked again.
    void PonerFilas(int n);
    QAction* accion(const char* nombre) const;

    void resizeEvent(QResizeEvent* evento) override;

    const fx::strings::Table& textos;
    std::vector<std::unique_ptr<QObject>> objetos;
    DrivFlex* tabla;
    fx::loader::Library libViewers;
    fx::loader::Library libGraficas;
    fx::loader::Library libTablas;
    fx::loader::Library libExportar;
    int numSeries = 0;
    int numPuntos = 0;
    int32_t colorFondo = 0xFFFFFF;
    int32_t colorEscritorio = 0xFFFFFF;
    int32_t colorTexto = 0;
    std::string descripcion;
    int numIntervalos = 1;
    int intervalo = 0;
    int primerIntervalo = 0;
    int ultimoIntervalo = 0;
    int paso = 10;
    bool actualizando = false;

    QToolBar* Botones = nullptr;
    QLabel* Subtitulo = nullptr;
    QTableView* Lista = nullptr;
    QFileDialog* Salvar = nullptr;
    QMenu* PopupMenu1 = nullptr;

private:
    void sugerencia(const char* nombre, const std::string& texto);
    void aplicarColores();

    fx::tables::ModeloTabla* modelo = nullptr;
};
