#pragma once
// The data table's window: one table of a file, shown record by record in panels of labelled cells, or as an
// event grid, a rate grid or the file header grid. It holds a reference on its file driver and on its plug-in
// object, and sends the object 404 when it closes.

#include "views/flat/ModeloTabGrafica.h"

#include <QWidget>

#include <vector>

class DrivFlex;
class QLabel;
class QMenu;
class QScrollBar;
class QTableView;
class ModeloRejilla;

class TTabGrafica : public QWidget {
    Q_OBJECT

public:
    TTabGrafica(QWidget* owner, int grafica, DrivFlex* fuente, DrivFlex* propietario);
    ~TTabGrafica() override;

    // Adds a reference to the plug-in object and answers it.
    DrivFlex* DameGrafica();
    const fx::flat::ModeloTabGrafica& Modelo() const { return modelo_; }
    // The panel of a cell (panel mode), null outside it.
    QLabel* Panel(int grupo, int columna, int fila) const;
    QTableView* Rejilla() const { return rejilla_; }

    void MostrarDatos();

public slots:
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
};
