#pragma once
// The data table's window: one table of a file, shown record by record in panels of labelled cells, or as an
// event grid, a rate grid or the file header grid. It holds a reference on its file driver and on its plug-in
// object, and sends the object 404 when it closes.

#include "views/flat/ModeloTabGrafica.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DrivFlex;
class QLabel;
class QMenu;
class QPainter;
class QPrinter;
class QScrollBar;
class QTableView;
class ModeloRejilla;

// The window's questions of its output commands, replaceable by tests: the print dialog (a PDF file when the
// system has no printer; false when cancelled) and the BMP file of the save dialog (empty when cancelled).
struct SalidasTabGrafica {
    std::function<bool(QWidget* ventana, QPrinter& impresora)> elegirImpresora;
    std::function<std::string(QWidget* ventana)> elegirFicheroBMP;
};
SalidasTabGrafica& salidasTabGrafica();

class TTabGrafica : public QWidget {
    Q_OBJECT

public:
    TTabGrafica(QWidget* owner, int grafica, DrivFlex* fuente, DrivFlex* propietario);
    ~TTabGrafica() override;

    // Adds a reference to the plug-in object and answers it; the main window's Print asks it.
    Q_INVOKABLE void* DameGrafica();
    const fx::flat::ModeloTabGrafica& Modelo() const { return modelo_; }
    // The panel of a cell (panel mode), null outside it.
    QLabel* Panel(int grupo, int columna, int fila) const;
    QTableView* Rejilla() const { return rejilla_; }

    void MostrarDatos();

    // The blocks of records `primero` to `ultimo` on `impresora` (size factor `f`), under the page head of the
    // four notes; asks once whether interval rows may run over a page.
    void ImprimirPaneles(QPrinter& impresora, int primero, int ultimo, int f = 10);
    // The blocks onto `p`, its pages numbered "n / total" when `total` > 0; answers the pages. `filasIntervalo`
    // below 0 asks whether interval rows may run over a page and keeps the answer's row count.
    int PintarPaneles(QPainter& p, QPrinter& impresora, int primero, int ultimo, int f, int& filasIntervalo, int total);
    // The grid row after row, its title and heading row on every page.
    void ImprimirRejilla(QPrinter& impresora);
    // The grid onto `p`, its pages numbered "n / total" when `total` > 0; answers the pages.
    int PintarRejilla(QPainter& p, QPrinter& impresora, int total);
    // The client area as a BMP file (destino 0) or on the clipboard (1).
    bool GuardarImagen(int destino, const std::string& fichero);
    // The handles of the configuration viewers opened from this window .
    const std::vector<int32_t>& DameConfiguradores() const { return Configuradores; }

public slots:
    void Imprimir1Click();
    void Configurar1Click();
    void Portapapeles1Click();
    void GuardarComoBMP1Click();
    void ScrollBar1Change(int posicion);
    void ScrollBarGroupChange(int posicion);
    void FormClose();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void CrearControles();
    void ColocarFilas();
    void ColocarColumnas();
    void ColocarRejilla();
    void FormResize();

    fx::flat::ModeloTabGrafica modelo_;
    DrivFlex* Fuente;
    DrivFlex* Propietario;
    int MargenIzq = 20, MargenDer = 20, MargenInf = 20, MargenSup = 20;
    int Separacion = 10;
    int AnchoAnterior = 0, AltoAnterior = 0;
    bool Listo = false;
    bool Pintado = false;
    bool cerrada_ = false;
    QScrollBar* ScrollBar1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QTableView* rejilla_ = nullptr;
    ModeloRejilla* datosRejilla_ = nullptr;
    std::vector<std::vector<std::vector<QLabel*>>> paneles_; // group, row, column
    std::vector<QScrollBar*> barras_;                       // per group, null without a bar of its own
    DrivFlex* Configurador = nullptr;
    std::vector<int32_t> Configuradores; // handles, each with a reference of this window
};
