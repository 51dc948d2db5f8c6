#include "platform/chart/Grafico.h"

#include "platform/chart/propiedades.h"
#include "platform/datetime.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QRubberBand>
#include <QShowEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <utility>

namespace fx::chart {

namespace {

// A centred text element whose lines, when wider than the chart, give way in their middle ("…"): a long title
// keeps its start and its end instead of being clipped at both. text() stays the whole text.
class TextoCentrado : public QCPTextElement {
public:
    TextoCentrado(QCustomPlot* plot, const QString& texto, const QFont& fuente) : QCPTextElement(plot, texto, fuente) {}

protected:
    void draw(QCPPainter* painter) override {
        painter->setFont(mainFont());
        painter->setPen(QPen(mainTextColor()));
        const QFontMetrics m(mainFont(), painter->device());
        const int ancho = std::max(1, mRect.width() - 4);
        QStringList lineas = mText.split(QLatin1Char('\n'));
        for (QString& l : lineas)
            if (m.horizontalAdvance(l) > ancho) l = m.elidedText(l, Qt::ElideMiddle, ancho);
        painter->drawText(mRect, Qt::AlignCenter, lineas.join(QLatin1Char('\n')), &mTextBoundingRect);
    }
    // As wide as the chart lets it be: a long text never widens the chart's column beyond the plot.
    QSize minimumOuterSizeHint() const override {
        QSize s = QCPTextElement::minimumOuterSizeHint();
        s.setWidth(mMargins.left() + mMargins.right());
        return s;
    }
};

QColor deColorRef(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// deColorRef(c).rgb(), without a QColor per point.
QRgb rgbDe(int32_t c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Series colours for series the window gave none (0x00BBGGRR).
constexpr int32_t kColoresDefecto[] = {0xFF0000, 0x0000FF, 0x00FF00, 0x808080, 0x008080, 0x800080,
                                       0x008000, 0x000080, 0x808000, 0x00FFFF, 0xFF00FF, 0x000000};

Qt::PenStyle estiloLinea(int tipo) {
    switch (tipo) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

double grosorLinea(int tipo) {
    return tipo == 5 ? 2.0 : tipo == 6 ? 3.0 : 1.0;
}

QCPScatterStyle estiloPunto(int tipo, const QColor& color) {
    static const QCPScatterStyle::ScatterShape kFormas[] = {QCPScatterStyle::ssPlus,
                                                            QCPScatterStyle::ssCross,
                                                            QCPScatterStyle::ssCircle,
                                                            QCPScatterStyle::ssDisc,
                                                            QCPScatterStyle::ssSquare,
                                                            QCPScatterStyle::ssSquare,
                                                            QCPScatterStyle::ssDiamond,
                                                            QCPScatterStyle::ssDiamond,
                                                            QCPScatterStyle::ssTriangle,
                                                            QCPScatterStyle::ssTriangle,
                                                            QCPScatterStyle::ssTriangleInverted,
                                                            QCPScatterStyle::ssTriangleInverted};
    const int i = tipo >= 0 && tipo < 12 ? tipo : 3;
    const bool lleno = i == 3 || i == 5 || i == 7 || i == 9 || i == 11;
    return QCPScatterStyle(kFormas[i], color, lleno ? color : QColor(Qt::transparent), 6);
}

// The Windows key code of a key: letters and digits as their upper-case character, F1 112.
int codigoTecla(int tecla) {
    if ((tecla >= Qt::Key_A && tecla <= Qt::Key_Z) || (tecla >= Qt::Key_0 && tecla <= Qt::Key_9))
        return tecla;
    if (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F24) return 112 + (tecla - Qt::Key_F1);
    switch (tecla) {
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

// Tick labels of a time axis whose coordinates are serial dates, at whole milliseconds, seconds, minutes,
// hours or days, so that the samples of an event a few milliseconds long are told apart too.
class TickerSerial : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override {
        static constexpr double kPasos_s[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05,  0.1,   0.2,   0.5,
                                              1,     2,     5,     10,   15,   30,    60,    120,   300,
                                              600,   900,   1800,  3600, 7200, 10800, 21600, 43200, 86400};
        // With the plot's width known, the finest step whose labels keep apart.
        const double ideal_s = anchoPx_ > 0 ? range.size() * 86400.0 * etiquetaPx_ / anchoPx_
                                            : range.size() * 86400.0 / (tickCount() + 1e-10);
        for (double p : kPasos_s)
            if (p >= ideal_s) {
                paso_s_ = p;
                return p / 86400.0;
            }
        paso_s_ = 86400;
        static constexpr double kPasos_d[] = {1, 2, 3, 4, 5, 7, 10, 14, 30, 61, 91, 182, 365, 730, 1826, 3652};
        for (double d : kPasos_d)
            if (d * 86400.0 >= ideal_s) return d;
        return QCPAxisTicker::getTickStep(range);
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        // The nearest millisecond, split from its whole second (which the conversion would round).
        const int64_t total_ms = std::llround(tick * 86400000.0);
        const int64_t ms = ((total_ms % 1000) + 1000) % 1000;
        fx::datetime::Civil c;
        if (!fx::datetime::OleDate{static_cast<double>(total_ms - ms) / 86400000.0, true}.toCivil(c))
            return QString();
        char b[64];
        if (paso_s_ < 1) {
            std::snprintf(b, sizeof b, "%02d/%02d/%04d\n%02d:%02d:%02d.%03d", c.day, c.month, c.year, c.hour,
                          c.minute, c.second, static_cast<int>(ms));
        } else {
            std::snprintf(b, sizeof b, "%02d/%02d/%04d\n%02d:%02d:%02d", c.day, c.month, c.year, c.hour,
                          c.minute, c.second);
        }
        return QString::fromLatin1(b);
    }

public:
    void ponerAncho(int anchoPx, int etiquetaPx) {
        anchoPx_ = anchoPx;
        etiquetaPx_ = etiquetaPx;
    }

private:
    double paso_s_ = 86400;
    int anchoPx_ = 0, etiquetaPx_ = 0; // the plot area's width and a label's, with its gap [px]
};

// The share of a range left beyond its outermost points, so that their marks are drawn whole.
constexpr double kMargenPuntos = 0.05;

constexpr double kPrimerDiaFecha = 367.0;     // 1901-01-01: x values below are no dates
constexpr double kUltimoDiaFecha = 2958465.0; // 9999-12-31

// A text on the axis rectangle, each coordinate in plot units or as a share of the rectangle.
QCPItemText* textoEn(QCustomPlot* plot, QCPAxisRect* r, QCPItemPosition::PositionType tipoX, double x,
                     QCPItemPosition::PositionType tipoY, double y) {
    auto* t = new QCPItemText(plot);
    t->setClipAxisRect(r);
    t->position->setTypeX(tipoX);
    t->position->setTypeY(tipoY);
    t->position->setAxisRect(r);
    t->position->setAxes(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
    t->position->setCoords(x, y);
    return t;
}

double primero(const std::vector<double>& v, double defecto) {
    return v.empty() ? defecto : v.front();
}

// Text labels at fixed places that show only every `cada`-th of those in range, the first always: those between would
// print over their neighbours. The ticks stay, so that every place keeps its mark.
class TickerTextoRalo : public QCPAxisTickerText {
public:
    int cada = 1;

protected:
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                       int precision) override {
        QVector<QString> v = QCPAxisTickerText::createLabelVector(ticks, locale, formatChar, precision);
        int rotulo = 0; // among the labels that have a text
        for (QString& t : v)
            if (!t.isEmpty() && cada > 1 && rotulo++ % cada != 0) t.clear();
        return v;
    }
};

// Text labels of an x axis stand upright where, side by side, they would print over each other at the axis's
// present width and range; where even upright they would, only every few of them are shown.
void enderezarRotulos(QCustomPlot* plot) {
    for (QCPAxisRect* r : plot->axisRects()) {
        QCPAxis* x = r->axis(QCPAxis::atBottom);
        const auto ticker = x->ticker().dynamicCast<QCPAxisTickerText>();
        if (!ticker || !x->tickLabels()) continue;
        const QFontMetrics fm(x->tickLabelFont());
        constexpr double kInfinito = std::numeric_limits<double>::infinity();
        double ancho = 0, alto = 0, paso = kInfinito, anterior = 0;
        double pasoRotulos = kInfinito, anteriorRotulo = 0; // between labels that have a text
        bool primero = true, primerRotulo = true;
        for (auto t = ticker->ticks().cbegin(); t != ticker->ticks().cend(); ++t) {
            if (!x->range().contains(t.key())) continue;
            const QStringList lineas = t.value().split(QLatin1Char('\n'));
            for (const QString& linea : lineas)
                ancho = std::max<double>(ancho, fm.horizontalAdvance(linea));
            const double p = x->coordToPixel(t.key());
            if (!primero) paso = std::min(paso, std::fabs(p - anterior));
            anterior = p;
            primero = false;
            if (t.value().trimmed().isEmpty()) continue;
            alto = std::max<double>(alto, fm.height() * lineas.size());
            if (!primerRotulo) pasoRotulos = std::min(pasoRotulos, std::fabs(p - anteriorRotulo));
            anteriorRotulo = p;
            primerRotulo = false;
        }
        const bool derechas = ancho + fm.averageCharWidth() > paso;
        x->setTickLabelRotation(derechas ? 90 : 0);
        if (const auto ralo = ticker.dynamicCast<TickerTextoRalo>()) {
            const double ocupa = alto + fm.averageCharWidth();
            ralo->cada = derechas && pasoRotulos > 0.5 && std::isfinite(pasoRotulos) && ocupa > pasoRotulos
                             ? static_cast<int>(std::ceil(ocupa / pasoRotulos))
                             : 1;
        }
    }
}

// The plot of a chart: every redraw it is asked for waits for the event loop (or for the next paint, whichever
// comes first), so that the calls and resizes of one change of the chart draw it once. A hidden plot draws when
// it is shown. Its full redraws are counted in the chart's property "redibujados".
class Lienzo : public QCustomPlot {
public:
    explicit Lienzo(QWidget* padre) : QCustomPlot(padre) {
        // A redraw asked for directly takes the pending one along.
        connect(this, &QCustomPlot::beforeReplot, this, [this] {
            pendiente_ = false;
            enderezarRotulos(this);
        });
        connect(this, &QCustomPlot::afterReplot, this, [this, padre] {
            padre->setProperty("redibujados", padre->property("redibujados").toInt() + 1);
        });
    }

    void pedir() {
        if (pendiente_) return;
        pendiente_ = true;
        if (!encolado_) {
            encolado_ = true;
            QMetaObject::invokeMethod(this, [this] {
                encolado_ = false;
                if (pendiente_ && isVisible()) replot(rpQueuedRefresh);
            }, Qt::QueuedConnection);
        }
    }

    // A redraw still waiting is done now (a picture or a print of the chart follows).
    void alDia() {
        if (pendiente_) replot(rpQueuedRefresh);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        setViewport(rect());
        pedir();
    }
    void paintEvent(QPaintEvent* evento) override {
        alDia();
        QCustomPlot::paintEvent(evento);
    }

private:
    bool pendiente_ = false;
    bool encolado_ = false;
};

// The bars of an axis whose first series is `primera` and which holds `enEje` series: side by side around each
// x, their width shared out of 0.8 of the narrowest step between the x values of the first series.
struct Barras {
    double paso = 1.0;
    double ancho = 0.8;
    int enEje = 1;
    // The bar of the n-th series of the axis stands this far from its point's x.
    double desplazamiento(int n) const { return (n - (enEje - 1) / 2.0) * ancho; }
};

Barras barrasDe(const std::vector<double>& xs, double sinDatoX, int primera, int puntos, int enEje) {
    Barras b;
    b.enEje = std::max(1, enEje);
    double paso = std::numeric_limits<double>::infinity();
    for (int j = 1; j < puntos; ++j) {
        const size_t i = static_cast<size_t>(primera) * static_cast<size_t>(puntos) + static_cast<size_t>(j);
        if (i < xs.size() && xs[i] != sinDatoX && xs[i - 1] != sinDatoX && xs[i] > xs[i - 1])
            paso = std::min(paso, xs[i] - xs[i - 1]);
    }
    if (std::isfinite(paso)) b.paso = paso;
    b.ancho = 0.8 * b.paso / b.enEje;
    return b;
}

// The points of a line series that have a colour of their own, drawn over it in that colour: on a line, the
// stroke that reaches each such point (none after a gap: a point there takes the background to hide the stroke
// from the missing value), which the series leaves out so that the colour stands pure; on marks alone, its mark.
struct Resaltados {
    QCPGraph* serie = nullptr;
    std::map<QRgb, QVector<QCPGraphData>> porColor;
    std::vector<char> cubiertos; // per entry: the stroke that ends there is a highlight's
};

Resaltados resaltadosDe(QCPGraph* serie, const QVector<QCPGraphData>& datos, const std::vector<int>& indices,
                        const std::vector<int32_t>& colores, size_t base) {
    Resaltados r;
    r.serie = serie;
    const QRgb propio = serie->pen().color().rgb();
    const bool lineas = serie->lineStyle() != QCPGraph::lsNone;
    std::map<QRgb, int> ultimo; // the last entry each colour holds
    const int n = static_cast<int>(datos.size());
    r.cubiertos.assign(datos.size(), 0);
    auto valido = [&](int p) { return p >= 0 && p < n && indices[static_cast<size_t>(p)] >= 0; };
    for (int p = 0; p < n; ++p) {
        if (!valido(p)) continue;
        const size_t i = base + static_cast<size_t>(indices[static_cast<size_t>(p)]);
        if (i >= colores.size()) break;
        const QRgb c = rgbDe(colores[i]);
        if (c == propio) continue;
        // On a line a point that no stroke reaches shows nothing of its colour.
        if (lineas && !valido(p - 1)) continue;
        QVector<QCPGraphData>& v = r.porColor[c];
        const auto u = ultimo.try_emplace(c, -2).first;
        if (lineas && u->second != p - 1) {
            if (!v.isEmpty())
                v.push_back(QCPGraphData(std::nextafter(v.back().key, INFINITY),
                                         std::numeric_limits<double>::quiet_NaN()));
            v.push_back(datos[p - 1]);
        }
        if (lineas) r.cubiertos[static_cast<size_t>(p)] = 1;
        v.push_back(datos[p]);
        u->second = p;
    }
    return r;
}

// Whether a point of the series [base, base + puntos) has a colour other than the series' own: else it has no
// highlight, and its points need not be followed one by one.
bool otroColor(const std::vector<int32_t>& colores, size_t base, int puntos, QRgb propio) {
    const size_t fin = std::min(colores.size(), base + static_cast<size_t>(std::max(puntos, 0)));
    for (size_t i = base; i < fin; ++i)
        if (rgbDe(colores[i]) != propio) return true;
    return false;
}

bool mismoDoble(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

// A line series' points and highlights as they were last built, kept while the model's points, their colours
// and what else the building read stay: a rebuild for a title, a font or an axis takes them as they are.
struct Grafico::SerieHecha {
    uint64_t datos = 0; // the model's versionDatos()
    int puntos = 0;
    double sinDatoX = 0, sinDatoY = 0, hueco = 0;
    QRgb propio = 0;
    bool lineas = false;
    QSharedPointer<QCPGraphDataContainer> puntosSerie;
    std::vector<std::pair<QRgb, QSharedPointer<QCPGraphDataContainer>>> porColor;

    bool vale(const SerieHecha& o) const {
        return puntosSerie && datos == o.datos && puntos == o.puntos && mismoDoble(sinDatoX, o.sinDatoX) &&
               mismoDoble(sinDatoY, o.sinDatoY) && mismoDoble(hueco, o.hueco) && propio == o.propio &&
               lineas == o.lineas;
    }
};

namespace {

// The heights that the annotated polylines reach inside the x window [desde, hasta] of axis `eje`: the points
// inside it, and where a segment crosses one of its ends (straight in log x on a logarithmic axis). A curve's
// part outside the window is not drawn and does not stretch the axis.
void alturasVisibles(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<int32_t>& tipos,
                     const std::function<int(size_t)>& ejeDe, int eje, double desde, double hasta, bool logaritmico,
                     double& bajo, double& alto) {
    auto incluir = [&](double y) {
        bajo = std::min(bajo, y);
        alto = std::max(alto, y);
    };
    auto f = [logaritmico](double x) { return logaritmico ? std::log10(x) : x; };
    const size_t n = std::min(xs.size(), ys.size());
    size_t inicio = n;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]) || (logaritmico && xs[i] <= 0)) {
            inicio = n;
            continue;
        }
        const int tipo = i < tipos.size() ? tipos[i] : kAnotacionMarca;
        if (ejeDe(i) == eje && xs[i] >= desde && xs[i] <= hasta) incluir(ys[i]);
        if (tipo == kAnotacionSigue && inicio < n && ejeDe(inicio) == eje) {
            const double x0 = xs[inicio], x1 = xs[i];
            for (double b : {desde, hasta})
                if (std::isfinite(b) && std::min(x0, x1) < b && b < std::max(x0, x1) && (!logaritmico || b > 0))
                    incluir(ys[inicio] + (ys[i] - ys[inicio]) * (f(b) - f(x0)) / (f(x1) - f(x0)));
        }
        inicio = tipo == kAnotacionSigue || tipo == kAnotacionInicio ? i : n;
    }
}

} // namespace

Grafico::Grafico(QWidget* padre) : QWidget(padre), plot_(new Lienzo(this)) {
    setObjectName(QStringLiteral("PEgrafico"));
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(plot_);
    plot_->setAutoAddPlottableToLegend(false);
    plot_->setFocusPolicy(Qt::NoFocus);
    plot_->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    reinicializar();
}

Grafico::~Grafico() = default;

void Grafico::reinicializar() {
    // A drawing of the model as it stands is kept: the window's calls of one change rebuild it once.
    if (reinicializado_ && dibujada_ == modelo_.version()) return;
    dibujada_ = modelo_.version();
    const Modelo& m = modelo_;
    const int series = std::max(0, m.getInt(kSeries));
    const int puntos = std::max(0, m.getInt(kPuntos));
    const std::vector<double>& xs = m.doubles(kDatosX);
    const std::vector<double>& ys = m.doubles(kDatosY);
    const QColor texto = m.hasInt(kColorTexto) ? deColorRef(m.getInt(kColorTexto)) : QColor(Qt::black);
    const QColor fondo = m.hasInt(kColorFondo) ? deColorRef(m.getInt(kColorFondo)) : QColor(Qt::white);
    const QColor escritorio =
        m.hasInt(kColorEscritorio) ? deColorRef(m.getInt(kColorEscritorio)) : QColor(Qt::white);

    plot_->clearPlottables();
    plot_->clearItems();
    plot_->plotLayout()->clear();
    plot_->setBackground(escritorio);

    int fila = 0;
    const QString titulo = QString::fromStdString(m.text(kTitulo));
    const QString subtitulo = QString::fromStdString(m.text(kSubtitulo));
    if (!titulo.isEmpty() || !subtitulo.isEmpty()) {
        auto* t =
            new TextoCentrado(plot_, subtitulo.isEmpty() ? titulo : titulo + QLatin1Char('\n') + subtitulo,
                              QFont(font().family(), 10, QFont::Bold));
        t->setTextColor(texto);
        plot_->plotLayout()->addElement(fila++, 0, t);
    }

    const std::vector<std::string>& lineaSubtitulo = m.texts(kLineaSubtitulo);
    if (!lineaSubtitulo.empty()) {
        QStringList celdas;
        for (const std::string& t : lineaSubtitulo)
            for (const QString& c : QString::fromStdString(t).split(QLatin1Char('|'), Qt::SkipEmptyParts))
                celdas << c.trimmed();
        auto* t = new TextoCentrado(plot_, celdas.join(QLatin1Char(' ')), QFont(font().family(), 9));
        t->setTextColor(texto);
        t->setObjectName(QStringLiteral("lineaSubtitulo"));
        plot_->plotLayout()->addElement(fila++, 0, t);
    }

    std::vector<int32_t> porEjeSeries = m.ints(kSeriesPorEje);
    int64_t suma = 0;
    for (int32_t n : porEjeSeries)
        suma += std::max(0, n);
    if (porEjeSeries.empty() || suma == 0) porEjeSeries = {series};
    const std::vector<float>& proporciones = m.floats(kProporcionEjes);

    // Which x values are dates decides the tick labels.
    const double sinDatoX = primero(m.doubles(kSinDatoX), std::numeric_limits<double>::quiet_NaN());
    const double sinDatoY = primero(m.doubles(kSinDatoY), std::numeric_limits<double>::quiet_NaN());
    // Without x data a point's x is its number (its label, when the chart has point labels): never a date.
    const bool sinX = xs.empty();
    double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin;
    if (sinX && puntos > 0) {
        xMin = 0;
        xMax = puntos - 1;
    }
    for (double x : xs)
        if (x != sinDatoX && std::isfinite(x)) {
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
        }
    const bool fechas = !sinX && xMin <= xMax && xMin >= kPrimerDiaFecha && xMax <= kUltimoDiaFecha;
    const std::vector<std::string>& etiquetasPunto = m.texts(kEtiquetasPuntos);

    auto* margenes = new QCPMarginGroup(plot_);
    std::vector<QCPAxisRect*> ejes;
    const int numEjes = static_cast<int>(porEjeSeries.size());
    // The axes one above the other, and the legend's column beside them all.
    auto* cuerpo = new QCPLayoutGrid;
    plot_->plotLayout()->addElement(fila, 0, cuerpo);
    auto* pila = new QCPLayoutGrid;
    cuerpo->addElement(0, 0, pila);
    for (int k = 0; k < numEjes; ++k) {
        auto* r = new QCPAxisRect(plot_);
        pila->addElement(k, 0, r);
        const double p =
            k < static_cast<int>(proporciones.size()) ? proporciones[static_cast<size_t>(k)] : 0.0;
        pila->setRowStretchFactor(k, p > 0.0 ? p : 1.0);
        r->setMarginGroup(QCP::msLeft | QCP::msRight, margenes);
        r->setBackground(fondo);
        for (QCPAxis* a : r->axes()) {
            a->setBasePen(QPen(texto));
            a->setTickPen(QPen(texto));
            a->setSubTickPen(QPen(texto));
            a->setTickLabelColor(texto);
            a->setLabelColor(texto);
        }
        r->axis(QCPAxis::atLeft)->setLabel(QString::fromStdString(m.text(kEtiquetaY, k)));
        QCPAxis* x = r->axis(QCPAxis::atBottom);
        if (fechas) {
            x->setTicker(QSharedPointer<QCPAxisTicker>(new TickerSerial));
        } else if (sinX && !etiquetasPunto.empty()) {
            auto ticker = QSharedPointer<TickerTextoRalo>::create();
            for (int j = 0; j < puntos && static_cast<size_t>(j) < etiquetasPunto.size(); ++j)
                ticker->addTick(j, QString::fromStdString(etiquetasPunto[static_cast<size_t>(j)]));
            x->setTicker(ticker);
        }
        const bool ultimo = k == numEjes - 1;
        x->setTickLabels(ultimo);
        if (ultimo) x->setLabel(QString::fromStdString(m.text(kEtiquetaX)));
        ejes.push_back(r);
    }
    // One x range for every axis.
    for (QCPAxisRect* r : ejes)
        for (QCPAxisRect* otro : ejes)
            if (r != otro)
                connect(r->axis(QCPAxis::atBottom), qOverload<const QCPRange&>(&QCPAxis::rangeChanged),
                        otro->axis(QCPAxis::atBottom), qOverload<const QCPRange&>(&QCPAxis::setRange));

    const double hueco = primero(m.doubles(kAnchoHueco), 0.0);
    const std::vector<int32_t>& colores = m.ints(kColoresSeries);
    const std::vector<int32_t>& lineas = m.ints(kTiposLinea);
    const std::vector<int32_t>& tiposPunto = m.ints(kTiposPunto);
    const std::vector<std::string>& etiquetas = m.texts(kEtiquetasSeries);
    const bool soloPuntos = m.getInt(kModoPuntos) == 4;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    const std::vector<int32_t>& coloresPunto = m.ints(kColoresPunto);
    const std::vector<int32_t>& visibles = m.ints(kSeriesVisibles);
    auto colorSerie = [&](int s) {
        return deColorRef(static_cast<size_t>(s) < colores.size() ? colores[static_cast<size_t>(s)]
                                                                  : kColoresDefecto[s % 12]);
    };
    double margenX = 0.0;
    std::vector<std::pair<QCPGraph*, size_t>> resaltados; // each line series and its number
    int s = 0;
    for (int k = 0; k < numEjes && s < series; ++k) {
        const int estilo = m.getInt(kEstiloEje, k);
        const bool marcas = soloPuntos || estilo == kEstiloLineaPuntos || estilo == kEstiloPuntos;
        const int enEje = std::min(porEjeSeries[static_cast<size_t>(k)], series - s);
        if (estilo == kEstiloBarras && enEje > 0) {
            // Bars of the axis's series side by side around each x; a point colour of its own makes a set of
            // bars of that colour, so highlighted bars keep their place.
            const Barras geometria = barrasDe(xs, sinDatoX, s, puntos, enEje);
            margenX = std::max(margenX, geometria.paso / 2);
            const double ancho = geometria.ancho;
            for (int n = 0; n < enEje; ++n, ++s) {
                if (!visibles.empty() && std::find(visibles.begin(), visibles.end(), s) == visibles.end())
                    continue;
                const double desplazamiento = geometria.desplazamiento(n);
                const QColor propio = colorSerie(s);
                std::map<QRgb, QCPBars*> porColor;
                for (int j = 0; j < puntos; ++j) {
                    const size_t i =
                        static_cast<size_t>(s) * static_cast<size_t>(puntos) + static_cast<size_t>(j);
                    const double x = i < xs.size() ? xs[i] : j;
                    const double y = i < ys.size() ? ys[i] : sinDatoY;
                    if (x == sinDatoX || y == sinDatoY || !std::isfinite(x) || !std::isfinite(y)) continue;
                    const QColor c = i < coloresPunto.size() ? deColorRef(coloresPunto[i]) : propio;
                    QCPBars*& b = porColor[c.rgb()];
                    if (b == nullptr) {
                        b = new QCPBars(ejes[k]->axis(QCPAxis::atBottom), ejes[k]->axis(QCPAxis::atLeft));
                        b->setWidth(ancho);
                        b->setPen(QPen(c));
                        b->setBrush(c);
                    }
                    b->addData(x + desplazamiento, y);
                }
                // The legend shows the series in its own colour, not in a highlight.
                if (!porColor.empty() && static_cast<size_t>(s) < etiquetas.size()) {
                    const auto propia = porColor.find(propio.rgb());
                    QCPBars* b = propia != porColor.end() ? propia->second : porColor.begin()->second;
                    b->setName(QString::fromStdString(etiquetas[static_cast<size_t>(s)]));
                }
            }
            continue;
        }
        for (int n = 0; n < enEje; ++n, ++s) {
            if (!visibles.empty() && std::find(visibles.begin(), visibles.end(), s) == visibles.end())
                continue;
            QCPGraph* g = plot_->addGraph(ejes[k]->axis(QCPAxis::atBottom), ejes[k]->axis(QCPAxis::atLeft));
            const QColor color = colorSerie(s);
            const int linea = static_cast<size_t>(s) < lineas.size() ? lineas[static_cast<size_t>(s)] : 0;
            QPen pluma(color, grosorLinea(linea), estiloLinea(linea));
            g->setPen(pluma);
            if (estilo == kEstiloArea) g->setBrush(QColor(color.red(), color.green(), color.blue(), 90));
            if (marcas) {
                if (estilo != kEstiloLineaPuntos) g->setLineStyle(QCPGraph::lsNone);
                const int tipo =
                    static_cast<size_t>(s) < tiposPunto.size() ? tiposPunto[static_cast<size_t>(s)] : 3;
                g->setScatterStyle(estiloPunto(tipo, color));
            }
            if (static_cast<size_t>(s) < etiquetas.size()) g->setName(QString::fromStdString(etiquetas[s]));
            g->setAdaptiveSampling(true);
            const size_t base = static_cast<size_t>(s) * static_cast<size_t>(puntos);
            SerieHecha clave;
            clave.datos = m.versionDatos();
            clave.puntos = puntos;
            clave.sinDatoX = sinDatoX;
            clave.sinDatoY = sinDatoY;
            clave.hueco = hueco;
            clave.propio = color.rgb();
            clave.lineas = g->lineStyle() != QCPGraph::lsNone;
            if (hechas_.size() <= static_cast<size_t>(s)) hechas_.resize(static_cast<size_t>(s) + 1);
            SerieHecha& hecha = hechas_[static_cast<size_t>(s)];
            if (hecha.vale(clave)) {
                g->setData(hecha.puntosSerie);
                resaltados.emplace_back(g, static_cast<size_t>(s));
                continue;
            }
            hecha = clave;
            QVector<QCPGraphData> datos;
            // Which point each entry is (-1 for a break), for the points of a colour of their own.
            std::vector<int> indices;
            const bool coloreada = base < coloresPunto.size() && otroColor(coloresPunto, base, puntos, clave.propio);
            // Room for the breaks of a few gaps too, so that they do not copy the whole series.
            datos.reserve(puntos + puntos / 64 + 16);
            if (coloreada) indices.reserve(static_cast<size_t>(datos.capacity()));
            double anterior = nan;
            for (int j = 0; j < puntos; ++j) {
                const size_t i = base + static_cast<size_t>(j);
                const double x = i < xs.size() ? xs[i] : j;
                const double y = i < ys.size() ? ys[i] : sinDatoY;
                // A missing value, or a step wider than the gap span, breaks the line there.
                if (x == sinDatoX || y == sinDatoY || !std::isfinite(x) || !std::isfinite(y)) {
                    if (!std::isnan(anterior)) {
                        datos.push_back(QCPGraphData(std::nextafter(anterior, INFINITY), nan));
                        if (coloreada) indices.push_back(-1);
                    }
                    continue;
                }
                if (hueco > 0.0 && !std::isnan(anterior) && x - anterior > hueco) {
                    datos.push_back(QCPGraphData((anterior + x) / 2, nan));
                    if (coloreada) indices.push_back(-1);
                }
                datos.push_back(QCPGraphData(x, y));
                if (coloreada) indices.push_back(j);
                anterior = x;
            }
            const bool ordenados =
                std::is_sorted(datos.cbegin(), datos.cend(),
                               [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; });
            g->data()->set(datos, ordenados);
            if (coloreada) {
                Resaltados r = resaltadosDe(g, datos, indices, coloresPunto, base);
                const std::vector<char>& cubiertos = r.cubiertos;
                if (std::find(cubiertos.begin(), cubiertos.end(), 1) != cubiertos.end()) {
                    QVector<QCPGraphData> resto;
                    resto.reserve(datos.size() + datos.size() / 8 + 16);
                    for (qsizetype p = 0; p < datos.size(); ++p) {
                        if (cubiertos[static_cast<size_t>(p)] && datos[p - 1].key < datos[p].key)
                            resto.push_back(QCPGraphData((datos[p - 1].key + datos[p].key) / 2, nan));
                        resto.push_back(datos[p]);
                    }
                    g->data()->set(resto, ordenados);
                }
                for (auto& [rgb, v] : r.porColor) {
                    auto c = QSharedPointer<QCPGraphDataContainer>::create();
                    c->set(v, false);
                    hecha.porColor.emplace_back(rgb, c);
                }
            }
            hecha.puntosSerie = g->data();
            resaltados.emplace_back(g, static_cast<size_t>(s));
        }
    }
    // After every series, so that a graph's number stays its series' number (the cursor's).
    for (const auto& [serie, numero] : resaltados)
        for (const auto& [rgb, datos] : hechas_[numero].porColor) {
            QCPGraph* g = plot_->addGraph(serie->keyAxis(), serie->valueAxis());
            const QColor c = QColor::fromRgb(rgb);
            QPen pluma = serie->pen();
            pluma.setColor(c);
            g->setPen(pluma);
            g->setLineStyle(serie->lineStyle());
            if (!serie->scatterStyle().isNone()) {
                QCPScatterStyle estilo = serie->scatterStyle();
                estilo.setPen(QPen(c));
                if (estilo.brush().style() != Qt::NoBrush) estilo.setBrush(c);
                g->setScatterStyle(estilo);
            }
            g->setData(datos);
        }

    // Annotated curves and level lines count as data for the ranges: a tolerance curve is drawn whole.
    const std::vector<double>& anotX = m.doubles(kAnotacionX);
    const std::vector<double>& anotY = m.doubles(kAnotacionY);
    const std::vector<int32_t>& anotEje = m.ints(kAnotacionEje);
    const std::vector<double>& nivelesH = m.doubles(kLineasHValor);
    const std::vector<int32_t>& nivelesEje = m.ints(kLineasHEje);
    const int ultimoEje = static_cast<int>(ejes.size()) - 1;
    auto ejeDe = [&](const std::vector<int32_t>& v, size_t i) {
        return std::clamp(i < v.size() ? static_cast<int>(v[i]) : 0, 0, std::max(0, ultimoEje));
    };
    // As dibujarLineas places them.
    auto nivelEje = [&](size_t i) {
        return i < nivelesEje.size() && nivelesEje[i] > 0 && nivelesEje[i] <= ultimoEje ? nivelesEje[i] : 0;
    };
    for (size_t i = 0; i < std::min(anotX.size(), anotY.size()); ++i)
        if (std::isfinite(anotX[i]) && std::isfinite(anotY[i])) {
            xMin = std::min(xMin, anotX[i]);
            xMax = std::max(xMax, anotX[i]);
        }
    // The x window that the axis keeps whatever the points: the ends the window fixes.
    const int manualVisible = m.getInt(kEscalaManualX);
    const std::vector<double>& desdeFijo = m.doubles(kMinimoX);
    const std::vector<double>& hastaFijo = m.doubles(kMaximoX);
    const double visibleDesde = (manualVisible & 1) && !desdeFijo.empty() ? desdeFijo.front()
                                                                          : -std::numeric_limits<double>::infinity();
    const double visibleHasta = (manualVisible & 2) && !hastaFijo.empty() ? hastaFijo.front()
                                                                          : std::numeric_limits<double>::infinity();
    const std::vector<int32_t>& anotTipo = m.ints(kAnotacionTipo);
    // Each axis's points and how large their marks are, for the margin in pixels once the layout is known.
    std::vector<Extremos>& extremos = extremos_;
    extremos.assign(ejes.size(), Extremos{});
    for (size_t k = 0; k < ejes.size(); ++k) {
        QCPAxis* y = ejes[k]->axis(QCPAxis::atLeft);
        bool datos = false;
        for (QCPAbstractPlottable* p : y->plottables())
            if (p->interface1D() != nullptr && p->interface1D()->dataCount() > 0) datos = true;
        y->rescale(true);
        if (datos) {
            extremos[k] = {y->range().lower, y->range().upper, 0};
            for (QCPAbstractPlottable* p : y->plottables())
                if (auto* g = qobject_cast<QCPGraph*>(p); g && !g->scatterStyle().isNone())
                    extremos[k].marca = std::max(extremos[k].marca, g->scatterStyle().size());
        }
        double bajo = datos ? y->range().lower : std::numeric_limits<double>::infinity();
        double alto = datos ? y->range().upper : -std::numeric_limits<double>::infinity();
        if (datos && alto > bajo) {
            // A point at an end of the range would lie on the frame with half its mark cut off; bars keep
            // standing on zero.
            bool soloBarras = true;
            for (QCPAbstractPlottable* p : y->plottables())
                soloBarras = soloBarras && qobject_cast<QCPBars*>(p) != nullptr;
            const double margen = (alto - bajo) * kMargenPuntos;
            if (!(soloBarras && bajo == 0.0)) bajo -= margen;
            if (!(soloBarras && alto == 0.0)) alto += margen;
            y->setRange(bajo, alto);
        }
        const double bajoDatos = bajo, altoDatos = alto;
        alturasVisibles(anotX, anotY, anotTipo, [&](size_t i) { return ejeDe(anotEje, i); }, static_cast<int>(k),
                        visibleDesde, visibleHasta, m.getInt(kEscalaX) == 2, bajo, alto);
        for (size_t i = 0; i < nivelesH.size(); ++i)
            if (nivelEje(i) == static_cast<int>(k) && std::isfinite(nivelesH[i])) {
                bajo = std::min(bajo, nivelesH[i]);
                alto = std::max(alto, nivelesH[i]);
            }
        if (bajo <= alto && (bajo < bajoDatos || alto > altoDatos)) {
            const double margen = (alto - bajo) * 0.05;
            y->setRange(bajo < bajoDatos ? bajo - margen : bajo, alto > altoDatos ? alto + margen : alto);
        }
        const int manual = m.getInt(3050, static_cast<int>(k));
        const std::vector<double>& minimo = m.doubles(kMinimoY, static_cast<int>(k));
        const std::vector<double>& maximo = m.doubles(kMaximoY, static_cast<int>(k));
        // An end the window fixes gives way to the points beyond it (a 0 % event under a minimum of -0.0001).
        if ((manual & 1) && !minimo.empty()) y->setRangeLower(std::min(minimo.front(), bajoDatos));
        if ((manual & 2) && !maximo.empty()) y->setRangeUpper(std::max(maximo.front(), altoDatos));
        if (y->range().size() == 0) y->setRange(y->range().lower - 1, y->range().upper + 1);
    }
    if (!ejes.empty()) {
        QCPAxis* x = ejes.back()->axis(QCPAxis::atBottom);
        // Bars have half a step beside them; points and lines a share of the range, off the frame.
        if (margenX == 0.0 && xMax > xMin) margenX = (xMax - xMin) * kMargenPuntos;
        if (std::isfinite(xMin))
            x->setRange(xMin == xMax ? xMin - 0.5 - margenX : xMin - margenX,
                        xMin == xMax ? xMax + 0.5 + margenX : xMax + margenX);
        const int manualX = m.getInt(kEscalaManualX);
        const std::vector<double>& x0 = m.doubles(kMinimoX);
        const std::vector<double>& x1 = m.doubles(kMaximoX);
        if ((manualX & 1) && !x0.empty()) x->setRangeLower(x0.front());
        if ((manualX & 2) && !x1.empty()) x->setRangeUpper(x1.front());
        if (m.getInt(kEscalaX) == 2) {
            for (QCPAxisRect* r : ejes) {
                r->axis(QCPAxis::atBottom)->setScaleType(QCPAxis::stLogarithmic);
                r->axis(QCPAxis::atBottom)->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog));
            }
            // The share beyond the points is one of the decades there.
            if (xMin > 0 && xMax > xMin && !(manualX & 1) && m.getInt(kHayZoom) == 0) {
                const double f = std::pow(xMax / xMin, kMargenPuntos);
                x->setRange(xMin / f, (manualX & 2) ? x->range().upper : xMax * f);
            }
            if (x->range().lower <= 0) x->setRangeLower(std::max(1e-6, xMin));
        }
        // A zoom the user made stays until the window clears 3283.
        if (m.getInt(kHayZoom) != 0) {
            const auto& x0 = m.doubles(kZoomMinX);
            const auto& x1 = m.doubles(kZoomMaxX);
            if (!x0.empty() && !x1.empty() && x1.front() > x0.front()) x->setRange(x0.front(), x1.front());
            const auto& y0 = m.doubles(kZoomMinY);
            const auto& y1 = m.doubles(kZoomMaxY);
            if (!y0.empty() && !y1.empty() && y1.front() > y0.front())
                ejes.front()->axis(QCPAxis::atLeft)->setRange(y0.front(), y1.front());
        }
    }

    if (series > 1 && !etiquetas.empty() && !ejes.empty()) {
        // Beside the plot areas, level with the top of the first, never over the curves whatever the window's
        // size.
        auto* leyenda = new QCPLegend;
        auto* columna = new QCPLayoutGrid;
        cuerpo->addElement(0, 1, columna);
        cuerpo->setColumnStretchFactor(1, 0.001);
        // Its frame inside the widget's edge.
        columna->setMinimumMargins(QMargins(0, 0, 6, 0));
        columna->addElement(0, 0, leyenda);
        columna->addElement(1, 0, new QCPLayoutElement(plot_));
        columna->setRowStretchFactor(0, 0.001);
        auto* arriba = new QCPMarginGroup(plot_);
        ejes.front()->setMarginGroup(QCP::msTop, arriba);
        columna->setMarginGroup(QCP::msTop, arriba);
        leyenda->setLayer(QStringLiteral("legend"));
        leyenda->setBrush(QBrush(fondo));
        leyenda->setTextColor(texto);
        for (int i = 0; i < plot_->plottableCount(); ++i)
            if (!plot_->plottable(i)->name().isEmpty()) plot_->plottable(i)->addToLegend(leyenda);
    }

    if (!ejes.empty()) {
        dibujarAnotaciones(ejes);
        dibujarLineas(ejes);
    }

    extremosX_ = Extremos{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 0};
    for (int g = 0; g < plot_->graphCount(); ++g) {
        QCPGraph* grafo = plot_->graph(g);
        if (grafo->scatterStyle().isNone() || grafo->dataCount() == 0) continue;
        bool hay = false;
        const QCPRange r = grafo->getKeyRange(hay);
        if (!hay) continue;
        extremosX_.bajo = std::min(extremosX_.bajo, r.lower);
        extremosX_.alto = std::max(extremosX_.alto, r.upper);
        extremosX_.marca = std::max(extremosX_.marca, grafo->scatterStyle().size());
    }
    ponerTextoCursor();
    margenEnPixeles();
    reinicializado_ = true;
    ponerTrazador();
}

void Grafico::margenEnPixeles() {
    const std::vector<Extremos>& extremos = extremos_;
    const QList<QCPAxisRect*> ejes = plot_->axisRects();
    if (ejes.isEmpty()) return;
    // The layout as the next paint makes it, without painting.
    QCPLayout* capa = plot_->plotLayout();
    capa->setOuterRect(plot_->viewport());
    auto disponer = [capa] {
        for (auto fase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
            capa->update(fase);
    };
    disponer();
    // A legend taller than the axes beside it takes as many columns as its names need to be read whole.
    QCPLegend* leyenda = plot_->findChild<QCPLegend*>();
    int n = 0, alto = 1; // names, and the height of one with the spacing [px]
    for (int i = 0; leyenda && i < leyenda->itemCount(); ++i)
        if (QCPAbstractLegendItem* e = leyenda->item(i)) {
            ++n;
            alto = std::max(alto, e->minimumOuterSizeHint().height() + leyenda->rowSpacing());
        }
    if (n > 0) {
        int espacio = 0;
        for (QCPAxisRect* r : ejes)
            espacio = std::max(espacio, r->outerRect().bottom() - ejes.front()->rect().top());
        const int filas = std::clamp(espacio / alto, 1, n);
        if (leyenda->wrap() != filas || leyenda->fillOrder() != QCPLayoutGrid::foRowsFirst) {
            leyenda->setWrap(filas);
            leyenda->setFillOrder(QCPLayoutGrid::foRowsFirst, true);
            disponer();
        }
    }
    // As many dates as fit side by side in the plot area's width.
    for (QCPAxisRect* r : ejes) {
        QCPAxis* x = r->axis(QCPAxis::atBottom);
        const QSharedPointer<TickerSerial> t = x->ticker().dynamicCast<TickerSerial>();
        if (t.isNull()) continue;
        const int etiqueta = QFontMetrics(x->tickLabelFont()).horizontalAdvance(QStringLiteral("00/00/0000")) + 12;
        t->ponerAncho(std::max(r->width(), etiqueta), std::max(etiqueta, r->width() / 5));
    }
    for (qsizetype k = 0; k < ejes.size() && k < static_cast<qsizetype>(extremos.size()); ++k) {
        const Extremos& e = extremos[static_cast<size_t>(k)];
        QCPAxis* y = ejes[k]->axis(QCPAxis::atLeft);
        const double pixeles = e.marca / 2 + 1, alto = ejes[k]->height();
        if (e.marca <= 0 || !(e.alto > e.bajo) || y->scaleType() != QCPAxis::stLinear || alto <= 4 * pixeles)
            continue;
        // However small the plot area came out (a tall readout above it, a small window), a point keeps half
        // its mark off the frame; an end the window fixed inside the points stays where it is.
        QCPRange r = y->range();
        const double porPixel = r.size() / (alto - 2 * pixeles);
        if (r.lower < e.bajo && e.bajo - r.lower < pixeles * porPixel) r.lower = e.bajo - pixeles * porPixel;
        if (r.upper > e.alto && r.upper - e.alto < pixeles * porPixel) r.upper = e.alto + pixeles * porPixel;
        y->setRange(r);
    }
    // The same along x, where the window fixes the ends (a class axis of 0 to 1000 with its longest event at
    // its end); a zoom the user made cuts points as it likes.
    const Extremos& e = extremosX_;
    QCPAxis* x = ejes.back()->axis(QCPAxis::atBottom);
    const double pixeles = e.marca / 2 + 1, ancho = ejes.back()->width();
    if (modelo_.getInt(kHayZoom) != 0 || e.marca <= 0 || !(e.alto >= e.bajo) || x->scaleType() != QCPAxis::stLinear ||
        ancho <= 4 * pixeles)
        return;
    QCPRange r = x->range();
    const double porPixel = r.size() / (ancho - 2 * pixeles);
    if (r.lower <= e.bajo && e.bajo - r.lower < pixeles * porPixel) r.lower = e.bajo - pixeles * porPixel;
    if (r.upper >= e.alto && r.upper - e.alto < pixeles * porPixel) r.upper = e.alto + pixeles * porPixel;
    x->setRange(r);
}

void Grafico::dibujarAnotaciones(const std::vector<QCPAxisRect*>& ejes) {
    const Modelo& m = modelo_;
    const std::vector<double>& xs = m.doubles(kAnotacionX);
    const std::vector<double>& ys = m.doubles(kAnotacionY);
    const std::vector<int32_t>& colores = m.ints(kAnotacionColor);
    const std::vector<int32_t>& ejesPunto = m.ints(kAnotacionEje);
    const std::vector<int32_t>& tipos = m.ints(kAnotacionTipo);
    const size_t n = std::min({xs.size(), ys.size(), tipos.size()});
    const int numEjes = static_cast<int>(ejes.size());
    auto ejeDe = [&](size_t i) {
        const int e = i < ejesPunto.size() ? ejesPunto[i] : 0;
        return ejes[static_cast<size_t>(std::clamp(e, 0, numEjes - 1))];
    };
    auto colorDe = [&](size_t i) { return i < colores.size() ? deColorRef(colores[i]) : QColor(Qt::black); };
    size_t inicio = n; // the last point of the open polyline
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            inicio = n;
            continue;
        }
        QCPAxisRect* r = ejeDe(i);
        if (tipos[i] == kAnotacionSigue && inicio < n && ejeDe(inicio) == r) {
            auto* l = new QCPItemLine(plot_);
            l->setClipAxisRect(r);
            l->start->setAxes(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
            l->end->setAxes(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
            l->start->setCoords(xs[inicio], ys[inicio]);
            l->end->setCoords(xs[i], ys[i]);
            l->setPen(QPen(colorDe(i), 2));
            l->setObjectName(QStringLiteral("anotacion"));
            inicio = i;
        } else if (tipos[i] == kAnotacionInicio) {
            inicio = i;
        } else if (tipos[i] == kAnotacionMarca) {
            auto* t = new QCPItemTracer(plot_);
            t->setClipAxisRect(r);
            t->position->setAxes(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
            t->position->setCoords(xs[i], ys[i]);
            t->setStyle(QCPItemTracer::tsCircle);
            t->setSize(9);
            t->setPen(QPen(colorDe(i), 2));
            t->setObjectName(QStringLiteral("marca"));
            inicio = n;
        } else {
            inicio = n;
        }
    }
}

void Grafico::dibujarLineas(const std::vector<QCPAxisRect*>& ejes) {
    const Modelo& m = modelo_;
    // A label is "|", a letter that says where it goes, then its text; a plain text is taken whole.
    auto etiqueta = [](const std::string& t) {
        return QString::fromStdString(t.size() >= 2 && t[0] == '|' ? t.substr(2) : t);
    };
    auto pluma = [](int tipo, const QColor& c) { return QPen(c, grosorLinea(tipo), estiloLinea(tipo)); };

    const std::vector<double>& posiciones = m.doubles(kLineasVPosicion);
    const std::vector<std::string>& textosV = m.texts(kLineasVTexto);
    const std::vector<int32_t>& tiposV = m.ints(kLineasVTipo);
    const std::vector<int32_t>& coloresV = m.ints(kLineasVColor);
    if (!posiciones.empty()) {
        auto ticker = QSharedPointer<TickerTextoRalo>::create();
        bool rotulaEje = false;
        for (size_t i = 0; i < posiciones.size(); ++i) {
            if (!std::isfinite(posiciones[i])) continue;
            const std::string texto = i < textosV.size() ? textosV[i] : std::string();
            // "|t" and "|b" name the line at its top or bottom; the axis keeps its own labels.
            const bool arriba = texto.rfind("|t", 0) == 0, abajo = texto.rfind("|b", 0) == 0;
            if ((arriba || abajo) && texto.size() > 2) {
                QCPAxisRect* r = arriba ? ejes.front() : ejes.back();
                QCPItemText* t = textoEn(plot_, r, QCPItemPosition::ptPlotCoords, posiciones[i],
                                         QCPItemPosition::ptAxisRectRatio, arriba ? 0.01 : 0.99);
                // Toward the middle of the chart, so that a line at either end keeps its text on the chart.
                const QCPRange rx = r->axis(QCPAxis::atBottom)->range();
                const bool derecha = posiciones[i] > rx.center();
                t->setPositionAlignment((derecha ? Qt::AlignRight : Qt::AlignLeft) |
                                        (arriba ? Qt::AlignTop : Qt::AlignBottom));
                t->setText(etiqueta(texto));
                t->setColor(i < coloresV.size() ? deColorRef(coloresV[i]) : QColor(Qt::gray));
                t->setBrush(QBrush(r->backgroundBrush().color()));
                t->setObjectName(QStringLiteral("rotuloLineaV"));
            } else if (i < textosV.size()) {
                ticker->addTick(posiciones[i], etiqueta(texto));
                rotulaEje = true;
            }
            const int tipo = i < tiposV.size() ? tiposV[i] : 0;
            if (tipo == kSoloEtiqueta) continue;
            const QColor c = i < coloresV.size() ? deColorRef(coloresV[i]) : QColor(Qt::gray);
            for (QCPAxisRect* r : ejes) {
                auto* l = new QCPItemStraightLine(plot_);
                l->setClipAxisRect(r);
                l->point1->setAxes(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
                l->point2->setAxes(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
                l->point1->setCoords(posiciones[i], 0);
                l->point2->setCoords(posiciones[i], 1);
                l->setPen(pluma(tipo, c));
                l->setObjectName(QStringLiteral("lineaV"));
            }
        }
        if (rotulaEje) ejes.back()->axis(QCPAxis::atBottom)->setTicker(ticker);
    }

    const std::vector<double>& valores = m.doubles(kLineasHValor);
    const std::vector<std::string>& textosH = m.texts(kLineasHTexto);
    const std::vector<int32_t>& tiposH = m.ints(kLineasHTipo);
    const std::vector<int32_t>& coloresH = m.ints(kLineasHColor);
    const std::vector<int32_t>& ejesH = m.ints(kLineasHEje);
    for (size_t i = 0; i < valores.size(); ++i) {
        if (!std::isfinite(valores[i])) continue;
        const int eje = i < ejesH.size() && ejesH[i] > 0 && size_t(ejesH[i]) < ejes.size() ? ejesH[i] : 0;
        QCPAxisRect* r = ejes[size_t(eje)];
        const int tipo = i < tiposH.size() ? tiposH[i] : 0;
        const QColor c = i < coloresH.size() ? deColorRef(coloresH[i]) : QColor(Qt::gray);
        if (tipo != kSoloEtiqueta) {
            auto* l = new QCPItemStraightLine(plot_);
            l->setClipAxisRect(r);
            l->point1->setAxes(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
            l->point2->setAxes(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
            l->point1->setCoords(0, valores[i]);
            l->point2->setCoords(1, valores[i]);
            l->setPen(pluma(tipo, c));
            l->setObjectName(QStringLiteral("lineaH"));
        }
        if (i < textosH.size() && !textosH[i].empty()) {
            QCPItemText* t = textoEn(plot_, r, QCPItemPosition::ptAxisRectRatio, 0.99,
                                     QCPItemPosition::ptPlotCoords, valores[i]);
            t->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
            t->setText(etiqueta(textosH[i]));
            t->setColor(c);
        }
    }
}

void Grafico::ponerTextoCursor() {
    for (int i = plot_->itemCount() - 1; i >= 0; --i)
        if (plot_->item(i)->objectName() == QLatin1String("lectura")) plot_->removeItem(i);
    const std::vector<std::string>& filas = modelo_.texts(kAnotacionCursor);
    if (plot_->axisRectCount() == 0) return;
    QCPAxisRect* r = plot_->axisRect(0);
    // The readout sits in a band of its own above the plot area, clear of the curves and of the legend inside.
    QMargins margenes = r->minimumMargins();
    margenes.setTop(0);
    if (filas.empty()) {
        r->setMinimumMargins(margenes);
        return;
    }
    QStringList lineasTexto;
    for (const std::string& f : filas)
        lineasTexto << QString::fromStdString(f).replace(QLatin1Char('|'), QLatin1String("  "));
    auto* t = new QCPItemText(plot_);
    t->setObjectName(QStringLiteral("lectura"));
    t->setClipToAxisRect(false);
    t->position->setType(QCPItemPosition::ptAxisRectRatio);
    t->position->setAxisRect(r);
    t->position->setCoords(0, 0);
    t->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    t->setTextAlignment(Qt::AlignLeft);
    t->setPadding(QMargins(0, 0, 0, 3));
    t->setText(lineasTexto.join(QLatin1Char('\n')));
    t->setColor(modelo_.hasInt(kColorTexto) ? deColorRef(modelo_.getInt(kColorTexto)) : QColor(Qt::black));
    const QFontMetrics fm(t->font());
    margenes.setTop(fm.lineSpacing() * static_cast<int>(lineasTexto.size()) + 6);
    r->setMinimumMargins(margenes);
}

void Grafico::textoCursorCambiado() {
    if (!reinicializado_) return;
    ponerTextoCursor();
    margenEnPixeles();
    static_cast<Lienzo*>(plot_)->pedir();
}

void Grafico::ponerTrazador() {
    for (int i = plot_->itemCount() - 1; i >= 0; --i)
        if (plot_->item(i)->objectName() == QLatin1String("cursor")) plot_->removeItem(i);
    if (modelo_.getInt(kModoCursor) == 0 || plot_->graphCount() == 0) return;
    const int serie = std::clamp(modelo_.getInt(kSerieCursor), 0, plot_->graphCount() - 1);
    const int puntos = std::max(0, modelo_.getInt(kPuntos));
    const int punto = std::clamp(modelo_.getInt(kPuntoCursor), 0, std::max(0, puntos - 1));
    const std::vector<double>& xs = modelo_.doubles(kDatosX);
    const size_t i = static_cast<size_t>(serie) * static_cast<size_t>(puntos) + static_cast<size_t>(punto);
    auto* t = new QCPItemTracer(plot_);
    t->setObjectName(QStringLiteral("cursor"));
    t->setGraph(plot_->graph(serie));
    t->setGraphKey(i < xs.size() ? xs[i] : punto);
    // A data square (3) marks the point; the cross is dashed, in the text's colour or a grey that no series has,
    // so that the series under it keep their own colours.
    t->setStyle(modelo_.getInt(kModoCursor) == 3 ? QCPItemTracer::tsSquare : QCPItemTracer::tsCrosshair);
    const QColor texto = modelo_.hasInt(kColorTexto) ? deColorRef(modelo_.getInt(kColorTexto)) : QColor(Qt::black);
    QColor color = texto;
    for (const QColor& candidato : {texto, QColor(96, 96, 96), QColor(160, 160, 160), QColor(255, 0, 255)}) {
        bool usado = false;
        for (int k = 0; k < plot_->graphCount(); ++k)
            usado = usado || plot_->graph(k)->pen().color() == candidato;
        if (!usado) {
            color = candidato;
            break;
        }
    }
    t->setPen(QPen(color, 1, Qt::DashLine));
}

void Grafico::redibujar() {
    if (!reinicializado_) reinicializar();
    static_cast<Lienzo*>(plot_)->pedir();
}

void Grafico::tamanyoImagen(int ancho, int alto) {
    anchoImagen_ = std::max(0, ancho);
    altoImagen_ = std::max(0, alto);
}

const QPicture& Grafico::metafichero() {
    static_cast<Lienzo*>(plot_)->alDia();
    picture_ = QPicture();
    QCPPainter pintor(&picture_);
    plot_->toPainter(&pintor, anchoImagen_ > 0 ? anchoImagen_ : width(),
                     altoImagen_ > 0 ? altoImagen_ : height());
    pintor.end();
    return picture_;
}

void Grafico::imprimir(QPaintDevice* dispositivo) {
    static_cast<Lienzo*>(plot_)->alDia();
    QCPPainter pintor(dispositivo);
    plot_->toPainter(&pintor, dispositivo->width(), dispositivo->height());
}

void Grafico::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    // Only a chart already on the screen rebuilds its image by itself; the first layout is the window's own.
    if (reinicializado_ && expuesto_ && evento->oldSize().isValid() && evento->oldSize() != evento->size())
        emit notificacion(kNotificaImagen);
}

void Grafico::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    QMetaObject::invokeMethod(this, [this] { expuesto_ = true; }, Qt::QueuedConnection);
}

bool Grafico::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != plot_) return false;
    switch (evento->type()) {
    case QEvent::Resize:
        // The margins that keep the points' marks off the frame are pixels: a chart drawn at one size and shown
        // at another takes them again.
        if (reinicializado_) {
            plot_->setViewport(QRect(QPoint(), static_cast<QResizeEvent*>(evento)->size()));
            margenEnPixeles();
        }
        return false;
    case QEvent::MouseButtonPress:
        pulsar(static_cast<QMouseEvent*>(evento));
        return false;
    case QEvent::MouseMove:
        arrastrar(static_cast<QMouseEvent*>(evento));
        return false;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
            soltar(static_cast<QMouseEvent*>(evento));
            emit notificacion(kNotificaSoltado);
        }
        return false;
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(evento);
        if (e->button() != Qt::LeftButton) return false;
        const auto [serie, punto] = puntoCercano(e->position());
        if (serie < 0) return false;
        moverCursor(serie, punto);
        emit notificacion(kNotificaDobleClic);
        return false;
    }
    case QEvent::Wheel:
        rueda(static_cast<QWheelEvent*>(evento));
        return true;
    default:
        return false;
    }
}

void Grafico::pulsar(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::RightButton) {
        emit notificacion(kNotificaBotonDerecho);
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    origen_ = e->position().toPoint();
    ejeArrastre_ = plot_->axisRectAt(e->position());
    emit notificacion(kNotificaPulsado);
    if (modelo_.getInt(kModoCursor) == 0) return;
    const auto [serie, punto] = puntoCercano(e->position());
    if (serie >= 0) moverCursor(serie, punto);
}

std::pair<int, int> Grafico::puntoCercano(const QPointF& p) const {
    // The nearest drawn point of the axis under the mouse; on an axis of bars, the bar whose interval holds the
    // mouse's x (the nearest by x alone, since a tall bar's own area is far from its top).
    const int puntos = std::max(0, modelo_.getInt(kPuntos));
    const int series = std::max(0, modelo_.getInt(kSeries));
    const std::vector<double>& xs = modelo_.doubles(kDatosX);
    const std::vector<double>& ys = modelo_.doubles(kDatosY);
    const double sinDatoX = primero(modelo_.doubles(kSinDatoX), std::numeric_limits<double>::quiet_NaN());
    const double sinDatoY = primero(modelo_.doubles(kSinDatoY), std::numeric_limits<double>::quiet_NaN());
    const std::vector<int32_t>& visibles = modelo_.ints(kSeriesVisibles);
    std::vector<int32_t> porEje = modelo_.ints(kSeriesPorEje);
    int64_t suma = 0;
    for (int32_t n : porEje)
        suma += std::max(0, n);
    if (porEje.empty() || suma == 0) porEje = {series};
    double mejor = std::numeric_limits<double>::infinity();
    int serie = -1, punto = -1;
    int s = 0;
    for (int k = 0; k < static_cast<int>(porEje.size()) && k < plot_->axisRectCount(); ++k) {
        QCPAxisRect* r = plot_->axisRect(k);
        const int hasta = std::min(series, s + std::max(0, porEje[static_cast<size_t>(k)]));
        if (!r->rect().contains(p.toPoint())) {
            s = hasta;
            continue;
        }
        QCPAxis* ex = r->axis(QCPAxis::atBottom);
        QCPAxis* ey = r->axis(QCPAxis::atLeft);
        const bool barras = modelo_.getInt(kEstiloEje, k) == kEstiloBarras;
        const int primera = s;
        const Barras geometria = barrasDe(xs, sinDatoX, primera, puntos, hasta - primera);
        for (; s < hasta; ++s) {
            if (barras && !visibles.empty() && std::find(visibles.begin(), visibles.end(), s) == visibles.end())
                continue;
            for (int j = 0; j < puntos; ++j) {
                const size_t i =
                    static_cast<size_t>(s) * static_cast<size_t>(puntos) + static_cast<size_t>(j);
                if (i >= ys.size() || ys[i] == sinDatoY) continue;
                double x = i < xs.size() ? xs[i] : j;
                if (barras && (x == sinDatoX || !std::isfinite(x) || !std::isfinite(ys[i]))) continue;
                if (barras) x += geometria.desplazamiento(s - primera);
                const double dx = ex->coordToPixel(x) - p.x();
                const double dy = barras ? 0.0 : ey->coordToPixel(ys[i]) - p.y();
                if (dx * dx + dy * dy < mejor) {
                    mejor = dx * dx + dy * dy;
                    serie = s;
                    punto = j;
                }
            }
        }
    }
    return {serie, punto};
}

void Grafico::moverCursor(int serie, int punto) {
    const int puntos = std::max(0, modelo_.getInt(kPuntos));
    if (puntos == 0) return;
    modelo_.setInt(kSerieCursor, serie);
    modelo_.setInt(kPuntoCursor, std::clamp(punto, 0, puntos - 1));
    ponerTrazador();
    static_cast<Lienzo*>(plot_)->pedir();
    emit notificacion(kNotificaCursor);
}

void Grafico::rueda(QWheelEvent* e) {
    const QPointF p = e->position();
    QCPAxisRect* r = plot_->axisRectAt(p);
    if (r == nullptr && plot_->axisRectCount() > 0) r = plot_->axisRect(0);
    if (r == nullptr || e->angleDelta().y() == 0) return;
    const double factor = e->angleDelta().y() > 0 ? 0.8 : 1.25;
    QCPAxis* x = r->axis(QCPAxis::atBottom);
    QCPAxis* y = r->axis(QCPAxis::atLeft);
    x->scaleRange(factor, x->pixelToCoord(p.x()));
    y->scaleRange(factor, y->pixelToCoord(p.y()));
    zoomUsuario(r, x->range(), y->range());
}

void Grafico::arrastrar(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || ejeArrastre_ == nullptr) return;
    const QRect area = QRect(origen_, e->position().toPoint()).normalized() & ejeArrastre_->rect();
    if (banda_ == nullptr) {
        if ((e->position().toPoint() - origen_).manhattanLength() < QApplication::startDragDistance()) return;
        banda_ = new QRubberBand(QRubberBand::Rectangle, plot_);
    }
    banda_->setGeometry(area);
    banda_->show();
}

void Grafico::soltar(QMouseEvent*) {
    QCPAxisRect* r = ejeArrastre_;
    ejeArrastre_ = nullptr;
    if (banda_ == nullptr || !banda_->isVisible()) return;
    const QRect area = banda_->geometry();
    banda_->hide();
    if (r == nullptr) return;
    // A rectangle too thin to read says nothing of where to zoom.
    if (area.width() < 3 || area.height() < 3) return;
    QCPAxis* x = r->axis(QCPAxis::atBottom);
    QCPAxis* y = r->axis(QCPAxis::atLeft);
    zoomUsuario(r, QCPRange(x->pixelToCoord(area.left()), x->pixelToCoord(area.right())),
                QCPRange(y->pixelToCoord(area.bottom()), y->pixelToCoord(area.top())));
}

void Grafico::zoomUsuario(QCPAxisRect* r, const QCPRange& rx, const QCPRange& ry) {
    QCPAxis* x = r->axis(QCPAxis::atBottom);
    QCPAxis* y = r->axis(QCPAxis::atLeft);
    x->setRange(rx.lower, rx.upper);
    y->setRange(ry.lower, ry.upper);
    modelo_.setInt(kHayZoom, 1);
    modelo_.setDoubles(kZoomMinX, {x->range().lower});
    modelo_.setDoubles(kZoomMaxX, {x->range().upper});
    modelo_.setDoubles(kZoomMinY, {y->range().lower});
    modelo_.setDoubles(kZoomMaxY, {y->range().upper});
    static_cast<Lienzo*>(plot_)->pedir();
    emit notificacion(kNotificaZoom);
}

void Grafico::keyPressEvent(QKeyEvent* e) {
    const int codigo = codigoTecla(e->key());
    modelo_.setInts(kTecla, {codigo});
    emit notificacion(kNotificaTecla);
    if (modelo_.getInt(kModoCursor) != 0 && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right))
        moverCursor(modelo_.getInt(kSerieCursor),
                    modelo_.getInt(kPuntoCursor) + (e->key() == Qt::Key_Left ? -1 : 1));
}

} // namespace fx::chart
