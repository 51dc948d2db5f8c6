#pragma once
// A chart drawn from its model with QCustomPlot. It reports what the user does as notification codes.

#include "platform/chart/Modelo.h"
#include "platform/export.h"

#include <QPicture>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>

#include <utility>
#include <vector>

class QCustomPlot;
class QCPAxisRect;
class QCPRange;
class QRubberBand;

namespace fx::chart {

class FX_EXPORT Grafico : public QWidget {
    Q_OBJECT

public:
    explicit Grafico(QWidget* padre = nullptr);
    ~Grafico() override;

    Modelo& modelo() { return modelo_; }
    const Modelo& modelo() const { return modelo_; }
    QCustomPlot* plot() const { return plot_; }

    // Builds the drawing from the model (PEreinitialize), then draws it (PEresetimage).
    void reinicializar();
    void redibujar();
    // The chart recorded at the size of PEresetimageEx.
    const QPicture& metafichero();
    void tamanyoImagen(int ancho, int alto);
    void imprimir(QPaintDevice* dispositivo);
    // The readout (2631) was set: it is drawn again at once, without rebuilding the chart.
    void textoCursorCambiado();

signals:
    void notificacion(int codigo);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void pulsar(QMouseEvent* e);
    void rueda(QWheelEvent* e);
    void arrastrar(QMouseEvent* e);
    void soltar(QMouseEvent* e);
    // The user's zoom of axis rect r to these ranges, kept in the model and told to the window.
    void zoomUsuario(QCPAxisRect* r, const QCPRange& x, const QCPRange& y);
    void moverCursor(int serie, int punto);
    void ponerTrazador();
    void ponerTextoCursor();
    struct Extremos {
        double bajo = 0, alto = 0, marca = 0;
    };
    void margenEnPixeles();
    void dibujarAnotaciones(const std::vector<QCPAxisRect*>& ejes);
    void dibujarLineas(const std::vector<QCPAxisRect*>& ejes);
    // The series and point nearest to a position on the plot; -1, -1 when none is under it.
    std::pair<int, int> puntoCercano(const QPointF& p) const;

    Modelo modelo_;
    QCustomPlot* plot_;
    QPicture picture_;
    int anchoImagen_ = 0;
    int altoImagen_ = 0;
    bool reinicializado_ = false;
    uint64_t dibujada_ = 0; // the model's version the drawing was built from
    std::vector<Extremos> extremos_; // per axis rect, in the order of the layout
    Extremos extremosX_;             // the x of every point with a mark
    bool expuesto_ = false;
    // A rectangle dragged with the left button: where it began, on which axis rect, and its outline.
    QPoint origen_;
    QPointer<QCPAxisRect> ejeArrastre_; // null once a rebuild of the chart drops it
    QRubberBand* banda_ = nullptr;
    struct SerieHecha;
    std::vector<SerieHecha> hechas_; // by series number
};

} // namespace fx::chart
