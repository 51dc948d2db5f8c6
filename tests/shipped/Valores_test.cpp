// The values the program's windows show, against what the recording holds: a recording written byte by byte
// with known distortion values and wave forms, opened in the real main window and read through its menus.
#include "platform/files.h"
#include "platform/settings.h"
#include "tools/recordings/stdfile.h"
#include "tests/shipped/sesion.h"
#include "tests/support/fxtest.h"
#include "tools/j4igen/j4igen.h"
#include "tools/pilot/Piloto.h"
#include "tools/stdgen/stdgen.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using fxshipped::Sesion;

namespace {

using namespace fxfix;

constexpr int kPuntos = 64;

// One cycle of a fundamental of amplitude a with a third harmonic of `tercero` times it.
Words onda(double a, double tercero) {
    Words w(kPuntos);
    for (int i = 0; i < kPuntos; ++i) {
        const double t = 2 * M_PI * i / kPuntos;
        w[static_cast<size_t>(i)] = int16_t(std::lround(a * (std::sin(t) + tercero * std::sin(3 * t))));
    }
    return w;
}

// The stored distortion of each phase [0.1 %] and the third-harmonic share of its wave forms, per record.
const int kGuardada[3][4] = {{80, 272, 300, 50}, {79, 100, 450, 0}, {81, 5, 999, 120}};
const double kTercero[3] = {0.3, 0.08, 0.2};
const double kAmplitud[3] = {10000, 9000, 8000};

Bytes grabacion() {
    StdFile f;
    f.header = {{desc(U16, 300), 2000},
                {desc(U16, 301), 230},
                {desc(U16, 302), 500},
                {desc(U32, 310), 600},
                {desc(S8, 494), -1}};
    // Phase voltage, power factor and Pst of L1, the distortions and the wave forms of the three voltages.
    f.variables = {desc(U32, 313),         desc(U16, 4),          desc(S16, 36), desc(U16, 63),
                   desc(U16, 52),          desc(U16, 53),         desc(U16, 54), arrayDesc(WORDS, 7, 0),
                   arrayDesc(WORDS, 7, 1), arrayDesc(WORDS, 7, 2)};
    for (int r = 0; r < 4; ++r)
        f.records.push_back(
            Record({timeWord(2024, 3, 1, 0, 10 * r, 0), 2300 + r, 95 - r, 40 + 10 * r, kGuardada[0][r],
                    kGuardada[1][r], kGuardada[2][r], onda(kAmplitud[0], kTercero[0]),
                    onda(kAmplitud[1], kTercero[1]), onda(kAmplitud[2], kTercero[2])}));
    return build(f);
}

class Valores : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string falta = fxshipped::prepararPrograma(); !falta.empty()) GTEST_SKIP() << falta << " is not built";
        fichero = (carpeta / "thd.std").string();
        fxtest::writeFile(fichero, grabacion());
    }
    void TearDown() override {
        for (const char* v : {"NOVERWIZZARD", "UNIDADDISTORSION", "ARMPRIORITY", "DECIMALESDISTORSION", "Color1",
                              "UNIDADWH", "DECIMALESWH", "UNIDADVARH"})
            clave().deleteValue(v);
    }
    static fx::settings::Key clave() { return fxshipped::clave(); }

    fxtest::TempDir carpeta;
    std::string fichero;
};

// The stored distortion as a choice shows it [%]: the file's is referred to the RMS value (no header code
// 307); the choice 0 keeps it, any other refers it to the fundamental.
double comoElegida(int guardada, int unidad) {
    const double v = guardada / 10.0;
    if (unidad == 0) return v;
    return 10000 - v * v <= 0 ? 100 : std::min(100.0, std::sqrt(10000 * v * v / (10000 - v * v)));
}

// The distortion of the wave form of phase k from a DFT of its stored words, orders 2 to 30 (what 64 points
// resolve), referred to the fundamental (THD) or to the RMS value (d) [%].
double deLaOnda(int k, int unidad) {
    const Words w = onda(kAmplitud[k], kTercero[k]);
    auto modulo = [&w](int h) {
        double re = 0, im = 0;
        for (int i = 0; i < kPuntos; ++i) {
            re += w[static_cast<size_t>(i)] * std::cos(2 * M_PI * h * i / kPuntos);
            im -= w[static_cast<size_t>(i)] * std::sin(2 * M_PI * h * i / kPuntos);
        }
        return std::hypot(re, im);
    };
    const double f1 = modulo(1);
    double s = 0;
    for (int h = 2; h <= 30; ++h)
        s += modulo(h) * modulo(h);
    return unidad == 0 ? 100 * std::sqrt(s / (f1 * f1 + s)) : 100 * std::sqrt(s) / f1;
}

// The windows the entry of the Graphics menu `menu` opened on the picker's page `pagina` (its variables
// `variables`, all when none), after the ones open before.
std::vector<QWidget*> abrir(Sesion& s, const char* menu, const char* pagina,
                            std::vector<std::string> variables = {}, const char* fichero = "") {
    const size_t antes = fx::pilot::ventanas(s.principal).size();
    s.conductor.esperar(fx::pilot::elegirVariables(fichero, pagina, std::move(variables)));
    EXPECT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QString::fromLatin1(menu))) << menu;
    fx::pilot::procesar();
    std::vector<QWidget*> v = fx::pilot::ventanas(s.principal);
    v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(antes, v.size())));
    return v;
}

// The values of the bars of the chart of window w, by the series' legend name.
std::map<QString, std::vector<double>> barras(QWidget* w) {
    std::map<QString, std::vector<double>> v;
    if (auto* p = w->findChild<QCustomPlot*>())
        for (int i = 0; i < p->plottableCount(); ++i)
            if (auto* b = qobject_cast<QCPBars*>(p->plottable(i)); b && !b->name().isEmpty())
                for (const QCPBarsData& d : *b->data())
                    v[b->name().trimmed()].push_back(d.value);
    return v;
}

// The chart's readout of the selected point, as drawn.
QString lectura(QCustomPlot* p) {
    for (int i = 0; i < p->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(p->item(i)); t && t->objectName() == QLatin1String("lectura"))
            return t->text();
    return {};
}

// The ranges of every axis of a chart, as drawn.
std::vector<double> rangos(QCustomPlot* p) {
    std::vector<double> v;
    for (QCPAxisRect* r : p->axisRects())
        for (QCPAxis* a : {r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft)})
            v.insert(v.end(), {a->range().lower, a->range().upper});
    return v;
}

// A notch of the mouse wheel towards the user (zoom in) at the middle of the plot.
void rueda(QCustomPlot* p) {
    const QPointF centro = p->axisRect(0)->rect().center();
    QWheelEvent e(centro, p->mapToGlobal(centro), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(p, &e);
    fx::pilot::procesar();
}

// A click on the button of the window's tool bar that shows action `accion`.
void pulsarBoton(QWidget* ventana, const char* accion) {
    auto* barra = ventana->findChild<QToolBar*>(QStringLiteral("Botones"));
    ASSERT_NE(barra, nullptr);
    QAction* a = ventana->findChild<QAction*>(QString::fromLatin1(accion));
    ASSERT_NE(a, nullptr) << accion;
    QWidget* boton = barra->widgetForAction(a);
    ASSERT_NE(boton, nullptr) << accion;
    ASSERT_TRUE(boton->isEnabled()) << accion;
    QTest::mouseClick(boton, Qt::LeftButton);
    fx::pilot::procesar();
}

// A right click on the chart, then a click on the entry `entrada` of the menu that comes up.
void elegirDelMenu(QCustomPlot* p, const QString& entrada) {
    QTest::mouseClick(p, Qt::RightButton, {}, p->axisRect(0)->rect().center());
    fx::pilot::procesar();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu on a right click";
    for (QAction* a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == entrada) {
            ASSERT_TRUE(a->isEnabled()) << entrada.toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            fx::pilot::procesar();
            return;
        }
    menu->close();
    FAIL() << "no entry " << entrada.toStdString();
}

// The rows of an exported text file, cut at its delimiter ';'; every line must end in CR LF.
std::vector<std::vector<std::string>> exportadas(const fs::path& f) {
    std::vector<std::vector<std::string>> filas;
    std::ifstream in(f, std::ios::binary);
    std::string linea;
    while (std::getline(in, linea)) {
        EXPECT_TRUE(!linea.empty() && linea.back() == '\r') << linea;
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        std::vector<std::string> celdas;
        std::stringstream s(linea);
        for (std::string c; std::getline(s, c, ';');)
            celdas.push_back(c);
        filas.push_back(celdas);
    }
    return filas;
}

// A number as written with a decimal comma equals `valor` to its last decimal.
void esperarCifra(const std::string& texto, double valor) {
    std::string t = texto;
    std::replace(t.begin(), t.end(), ',', '.');
    const size_t coma = t.find('.');
    const int decimales = coma == std::string::npos ? 0 : static_cast<int>(t.size() - coma - 1);
    double leido = std::nan("");
    std::from_chars(t.data(), t.data() + t.size(), leido);
    EXPECT_NEAR(leido, valor, 0.5 * std::pow(10.0, -decimales) + 1e-9) << texto;
}

TEST_F(Valores, DistortionFollowsTheUnitChoiceInTheTableAndTheTHDWindow) {
    Sesion sesion({fichero}, QSize(1200, 800));
    ASSERT_TRUE(sesion.principal.construida());
    clave().writeDword("DECIMALESDISTORSION", 4); // three decimals
    for (int unidad : {0, 1})
        for (int prioridad : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "UNIDADDISTORSION " << unidad << " ARMPRIORITY " << prioridad);
            clave().writeDword("UNIDADDISTORSION", unidad);
            clave().writeDword("ARMPRIORITY", prioridad);
            const QString nombreUnidad = unidad == 0 ? QStringLiteral("%V THD") : QStringLiteral("%V d");

            // The table of the stored values.
            const std::vector<QWidget*> tablas = abrir(sesion, "Tables", "Harmonic distorsion");
            ASSERT_EQ(tablas.size(), 1u);
            auto* lista = tablas[0]->findChild<QTableView*>(QStringLiteral("Lista"));
            ASSERT_NE(lista, nullptr);
            QAbstractItemModel* m = lista->model();
            ASSERT_EQ(m->rowCount(), 4);
            ASSERT_EQ(m->columnCount(), 4);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(m->headerData(k + 1, Qt::Horizontal).toString(),
                          QStringLiteral("Harmonic distorsion: THD V L%1 (%2)").arg(k + 1).arg(nombreUnidad));
                for (int r = 0; r < 4; ++r)
                    EXPECT_EQ(m->index(r, k + 1).data().toString(),
                              QString::number(comoElegida(kGuardada[k][r], unidad), 'f', 3))
                        << "L" << k + 1 << " record " << r;
            }

            // The THD window: the stored values, or with the harmonics priority those of the wave forms.
            const std::vector<QWidget*> graficos = abrir(sesion, "Graphics", "Harmonics", {"THD"});
            ASSERT_EQ(graficos.size(), 1u);
            EXPECT_EQ(graficos[0]->objectName(), QStringLiteral("WMiGraficaTHD"));
            const auto b = barras(graficos[0]);
            for (int k = 0; k < 3; ++k) {
                const auto s = b.find(QStringLiteral("%Vn L%1").arg(k + 1));
                ASSERT_NE(s, b.end()) << "L" << k + 1;
                ASSERT_EQ(s->second.size(), 4u);
                for (int r = 0; r < 4; ++r)
                    EXPECT_NEAR(s->second[static_cast<size_t>(r)],
                                prioridad == 0 ? comoElegida(kGuardada[k][r], unidad) : deLaOnda(k, unidad),
                                prioridad == 0 ? 1e-9 : 1e-6)
                        << "L" << k + 1 << " record " << r;
            }
            // A stored 8.0 % referred to the fundamental is over an 8 % limit.
            if (prioridad == 0 && unidad == 1) {
                EXPECT_GT(b.at(QStringLiteral("%Vn L1"))[0], 8.02);
            }

            // Its export: one file name asked for, one file of every series, its values the window's.
            const fs::path destino =
                carpeta / ("export-" + std::to_string(unidad) + std::to_string(prioridad));
            fs::create_directories(destino);
            sesion.conductor.esperar(fx::pilot::pulsar("ExpMenu", "Button1"));
            sesion.conductor.esperar(fx::pilot::guardarEn(destino / "thd.txt"));
            elegirDelMenu(graficos[0]->findChild<QCustomPlot*>(), QStringLiteral("Export to TXT"));
            fx::pilot::procesar();
            EXPECT_TRUE(sesion.conductor.pendientes().empty())
                << ::testing::PrintToString(sesion.conductor.pendientes());
            sesion.conductor.olvidar();
            EXPECT_EQ(std::distance(fs::directory_iterator(destino), fs::directory_iterator()), 1);
            const auto filas = exportadas(destino / "thd.txt");
            ASSERT_EQ(filas.size(), 5u);
            EXPECT_EQ(filas[0],
                      (std::vector<std::string>{"Date", "Time", "%Vn L1 (" + nombreUnidad.toStdString() + ")",
                                                "%Vn L2 (" + nombreUnidad.toStdString() + ")",
                                                "%Vn L3 (" + nombreUnidad.toStdString() + ")"}));
            for (int r = 0; r < 4; ++r) {
                const std::vector<std::string>& f = filas[static_cast<size_t>(r) + 1];
                ASSERT_EQ(f.size(), 5u) << r;
                for (int k = 0; k < 3; ++k)
                    esperarCifra(f[static_cast<size_t>(k) + 2],
                                 b.at(QStringLiteral("%Vn L%1").arg(k + 1))[static_cast<size_t>(r)]);
            }

            for (const std::string& f : sesion.conductor.faltas())
                ADD_FAILURE() << f;
            sesion.conductor.faltas().clear();
            sesion.principal.CerrarVistas();
            fx::pilot::procesar();
        }
}


// The THD window draws the three phases' bars side by side at each record: every bar shows in its own colour on
// the picture, and a click on a bar makes the readout name that phase and give its value.
TEST_F(Valores, TheTHDWindowShowsEachPhasesBarAndAClickReadsThatBar) {
    Sesion sesion({fichero}, QSize(1200, 800));
    ASSERT_TRUE(sesion.principal.construida());
    clave().writeDword("DECIMALESDISTORSION", 4); // three decimals
    clave().writeDword("UNIDADDISTORSION", 0);
    clave().writeDword("ARMPRIORITY", 0);
    const std::vector<QWidget*> graficos = abrir(sesion, "Graphics", "Harmonics", {"THD"});
    ASSERT_EQ(graficos.size(), 1u);
    auto* p = graficos[0]->findChild<QCustomPlot*>();
    ASSERT_NE(p, nullptr);
    p->replot(QCustomPlot::rpImmediateRefresh);
    const QImage imagen = p->grab().toImage();
    struct Barra {
        QString fase;
        QCPBarsData dato;
        QColor color;
        double ancho;
    };
    std::vector<Barra> todas;
    for (int i = 0; i < p->plottableCount(); ++i)
        if (auto* b = qobject_cast<QCPBars*>(p->plottable(i)))
            for (const QCPBarsData& d : *b->data())
                todas.push_back({QString(), d, b->brush().color(), b->width()});
    ASSERT_EQ(todas.size(), 12u);
    // Which phase a bar is: the series whose stored value it shows at that record.
    std::sort(todas.begin(), todas.end(), [](const Barra& a, const Barra& b) { return a.dato.key < b.dato.key; });
    QCPAxis* ex = p->axisRect(0)->axis(QCPAxis::atBottom);
    QCPAxis* ey = p->axisRect(0)->axis(QCPAxis::atLeft);
    for (size_t j = 0; j < todas.size(); ++j) {
        const int r = static_cast<int>(j / 3), k = static_cast<int>(j % 3);
        Barra& b = todas[j];
        SCOPED_TRACE(testing::Message() << "record " << r << " L" << k + 1);
        EXPECT_NEAR(b.dato.value, kGuardada[k][r] / 10.0, 1e-9);
        // A bar of a few pixels' height or none, too low to see or hit apart from the axis line.
        if (std::abs(ey->coordToPixel(0) - ey->coordToPixel(b.dato.value)) < 6) continue;
        // Its colour at its x, halfway up (a point a pixel inside its edges).
        const QPoint medio(static_cast<int>(std::lround(ex->coordToPixel(b.dato.key))),
                           static_cast<int>(std::lround(ey->coordToPixel(b.dato.value / 2))));
        const qreal escala = imagen.devicePixelRatio();
        EXPECT_EQ(imagen.pixelColor(QPoint(static_cast<int>(medio.x() * escala), static_cast<int>(medio.y() * escala)))
                      .rgb(),
                  b.color.rgb());
        EXPECT_GE(std::abs(ex->coordToPixel(b.dato.key + b.ancho / 2) - ex->coordToPixel(b.dato.key)), 2.0);

        // A click inside it, low: the readout names that phase and its value.
        const QPoint clic(static_cast<int>(std::lround(ex->coordToPixel(b.dato.key + 0.3 * b.ancho))),
                          static_cast<int>(std::lround(ey->coordToPixel(0.2 * b.dato.value))));
        QTest::mouseClick(p, Qt::LeftButton, {}, clic);
        fx::pilot::procesar();
        const QString leida = lectura(p);
        EXPECT_TRUE(leida.contains(QStringLiteral("Selected Variable: %Vn L%1").arg(k + 1))) << leida.toStdString();
        EXPECT_TRUE(
            leida.contains(QStringLiteral("Act : %1 (%V THD)").arg(QString::number(kGuardada[k][r] / 10.0, 'f', 3))))
            << leida.toStdString();
        EXPECT_TRUE(leida.contains(QStringLiteral("Act : 01.03.24 00:%1:00").arg(10 * r, 2, 10, QLatin1Char('0'))))
            << leida.toStdString();
    }
    for (const std::string& f : sesion.conductor.faltas())
        ADD_FAILURE() << f;
    sesion.principal.CerrarVistas();
    fx::pilot::procesar();
}
TEST_F(Valores, ZoomOutRestoresTheWholeChartFromTheKeyTheToolBarAndTheMenu) {
    Sesion sesion({fichero}, QSize(1200, 800));
    ASSERT_TRUE(sesion.principal.construida());
    const std::vector<QWidget*> v = abrir(sesion, "Graphics", "Voltage");
    ASSERT_EQ(v.size(), 1u);
    QWidget* w = v[0];
    EXPECT_EQ(w->objectName(), QStringLiteral("WMiGrafica"));
    auto* p = w->findChild<QCustomPlot*>();
    ASSERT_NE(p, nullptr);
    const std::vector<double> entero = rangos(p);
    ASSERT_FALSE(entero.empty());
    enum class Como { Tecla, Boton, Menu };
    for (Como como : {Como::Tecla, Como::Boton, Como::Menu}) {
        SCOPED_TRACE(static_cast<int>(como));
        rueda(p);
        const std::vector<double> una = rangos(p);
        rueda(p);
        ASSERT_NE(rangos(p), una);
        // Last zoom goes back one notch.
        pulsarBoton(w, "ZoomOutParcial");
        EXPECT_EQ(rangos(p), una);
        rueda(p);
        switch (como) {
        case Como::Tecla:
            // The chart that has the focus after the wheel.
            QTest::keyClick(p->parentWidget(), Qt::Key_Z);
            fx::pilot::procesar();
            break;
        case Como::Boton:
            pulsarBoton(w, "ZoomOut");
            break;
        case Como::Menu:
            elegirDelMenu(p, QStringLiteral("Zoom out"));
            break;
        }
        EXPECT_EQ(rangos(p), entero);
        EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("ZoomOut"))->isEnabled());
    }
    // A rectangle dragged over the middle of the chart zooms to it, and Zoom out undoes it.
    const QRect marco = p->axisRect(0)->rect();
    const QPoint desde = marco.topLeft() + QPoint(marco.width() / 4, marco.height() / 4),
                 hasta = marco.topLeft() + QPoint(3 * marco.width() / 4, 3 * marco.height() / 4);
    QCPAxis* x = p->axisRect(0)->axis(QCPAxis::atBottom);
    const double izquierda = x->pixelToCoord(desde.x()), derecha = x->pixelToCoord(hasta.x());
    QTest::mousePress(p, Qt::LeftButton, {}, desde);
    QMouseEvent mover(QEvent::MouseMove, QPointF(hasta), QPointF(p->mapToGlobal(hasta)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p, &mover);
    QTest::mouseRelease(p, Qt::LeftButton, {}, hasta);
    fx::pilot::procesar();
    const double pixel = (derecha - izquierda) / (hasta.x() - desde.x());
    EXPECT_NEAR(x->range().lower, izquierda, 2 * pixel);
    EXPECT_NEAR(x->range().upper, derecha, 2 * pixel);
    pulsarBoton(w, "ZoomOut");
    EXPECT_EQ(rangos(p), entero);
    for (const std::string& f : sesion.conductor.faltas())
        ADD_FAILURE() << f;
    sesion.principal.CerrarVistas();
    fx::pilot::procesar();
}

// The trend and wave-form windows keep a black ground of their own; on a real X server, where a tool bar without
// a ground of its own shows the window's through, their tool bars are still drawn in the style's colours, with
// their pictures, the wave-form window of a J4I recording's too. The case looks offscreen, then runs itself
// again under Xvfb; each look leaves its pictures beside the others.
TEST_F(Valores, TrendWindowsShowTheirToolBarsInTheStylesColoursOnAnX11Screen) {
    const char* const caso = "Valores.TrendWindowsShowTheirToolBarsInTheStylesColoursOnAnX11Screen";
    if (!fs::exists(fs::path(FXTEST_BIN_DIR) / "Harmonix.qlx")) GTEST_SKIP() << "Harmonix.qlx is not built";
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    fx::j4igen::Resumen resumen;
    std::string error;
    const std::string j4i = (carpeta / "H.J4I").string();
    ASSERT_TRUE(fx::j4igen::generar({}, j4i, resumen, error)) << error;
    {
        Sesion sesion({fichero, j4i}, QSize(1200, 800));
        ASSERT_TRUE(sesion.principal.construida());
        struct Ventana {
            const char* fichero;
            const char* pagina;
            std::vector<std::string> variables;
            const char* nombre;
        };
        for (const Ventana& v : {Ventana{"thd.std", "Harmonics", {"THD"}, "WMiGraficaTHD"},
                                 Ventana{"thd.std", "Flicker (Plt)", {}, "WMiGraficaPLT"},
                                 Ventana{"thd.std", "Power factor", {}, "WMiGraficaFP"},
                                 Ventana{"H.J4I", "Harmonics", {"Wave form"}, "WMiGraficaFO"}}) {
            SCOPED_TRACE(v.nombre);
            const std::vector<QWidget*> abiertas = abrir(sesion, "Graphics", v.pagina, v.variables, v.fichero);
            ASSERT_EQ(abiertas.size(), 1u);
            QWidget* w = abiertas[0];
            EXPECT_EQ(w->objectName(), QLatin1String(v.nombre));
            // In front, as the screen shows it once drawn.
            sesion.principal.activateWindow();
            if (auto* marco = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sesion.principal.areaMdi()->setActiveSubWindow(marco);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&sesion.principal));
            if (x11) QTest::qWait(50);
            fx::pilot::procesar();
            for (const std::string& f : fx::pilot::revisarBarras(w))
                ADD_FAILURE() << f;
            for (const std::string& f : fx::pilot::revisarIconos(w))
                ADD_FAILURE() << f;
            fs::create_directories(FXTEST_SHOTS);
            const QPixmap imagen = x11 ? QGuiApplication::primaryScreen()->grabWindow(sesion.principal.winId())
                                       : sesion.principal.grab();
            imagen.save(QString::fromStdString(
                (fs::path(FXTEST_SHOTS) / ((x11 ? "x11-" : "offscreen-") + std::string(v.nombre) + ".png"))
                    .string()));
            sesion.principal.CerrarVistas();
            fx::pilot::procesar();
        }
        for (const std::string& f : sesion.conductor.faltas())
            ADD_FAILURE() << f;
    }
    if (x11) return;
    if (!fxtest::havePeer("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (xvfb)";
    // From a display number of its own upwards, so that binaries run side by side do not race for one.
    std::string salida;
    const int rc = fxtest::run("xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
                                   " -s '-screen 0 1280x1024x24' env QT_QPA_PLATFORM=xcb '" +
                                   fs::read_symlink("/proc/self/exe").string() + "' --gtest_filter=" + caso +
                                   " 2>&1",
                               &salida);
    EXPECT_EQ(rc, 0) << salida;
    EXPECT_NE(salida.find("[  PASSED  ] 1 test"), std::string::npos) << salida;
}

// The chart's title lines as drawn.
QString titulo(QCustomPlot* p) {
    for (int i = 0; i < p->plotLayout()->elementCount(); ++i)
        if (auto* t = qobject_cast<QCPTextElement*>(p->plotLayout()->elementAt(i))) return t->text();
    return {};
}

// The energy study of a week by days: a click anywhere inside a day's bar, low beside an empty day or high,
// selects that day, and Ungroup opens it.
TEST_F(Valores, AClickInsideAnEnergyBarZoomsIntoThatDay) {
    std::string error;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 7 * 144; // 1 to 7 January
    o.anyo = 2024;
    fx::stdgen::Resumen r;
    const std::string semana = (carpeta / "week.std").string();
    ASSERT_TRUE(fx::stdgen::generar(o, semana, r, error)) << error;
    Sesion sesion({semana}, QSize(1200, 800));
    ASSERT_TRUE(sesion.principal.construida());
    sesion.conductor.esperar(fx::pilot::elegirEnergias());
    sesion.conductor.esperar(fx::pilot::elegirContador());
    ASSERT_TRUE(fx::pilot::elegirMenu(sesion.principal, "Graficas2", QStringLiteral("Energy")));
    fx::pilot::procesar();
    const std::vector<QWidget*> v = fx::pilot::ventanas(sesion.principal);
    ASSERT_EQ(v.size(), 1u);
    QWidget* w = v[0];
    auto* p = w->findChild<QCustomPlot*>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(titulo(p).contains(QLatin1String("\nJanuary 2024 ("))) << titulo(p).toStdString();
    // The buttons show the pictures of the menu's entries that do the same: Group zooms out, Ungroup in.
    auto* barra = w->findChild<QToolBar*>(QStringLiteral("Botones"));
    ASSERT_NE(barra, nullptr);
    QWidget* marco = w->parentWidget(); // the window, with its menu
    ASSERT_NE(marco, nullptr);
    for (const auto& [boton, entrada] : {std::pair{"Group", "zoomout1"}, std::pair{"Ungroup", "zoomin1"}}) {
        auto* b = qobject_cast<QToolButton*>(
            barra->widgetForAction(marco->findChild<QAction*>(QLatin1String(boton))));
        auto* e = marco->findChild<QAction*>(QLatin1String(entrada));
        ASSERT_TRUE(b != nullptr && e != nullptr) << boton;
        EXPECT_EQ(b->icon().pixmap(16, 16).toImage(), e->icon().pixmap(16, 16).toImage()) << boton;
    }
    // The bars as drawn: day by day, their x and height.
    std::vector<QCPBarsData> dias;
    double ancho = 0;
    for (int i = 0; i < p->plottableCount(); ++i)
        if (auto* b = qobject_cast<QCPBars*>(p->plottable(i)))
            for (const QCPBarsData& d : *b->data())
                if (d.value > 0) {
                    dias.push_back(d);
                    ancho = b->width();
                }
    ASSERT_EQ(dias.size(), 7u);
    std::sort(dias.begin(), dias.end(),
              [](const QCPBarsData& a, const QCPBarsData& b) { return a.key < b.key; });
    for (size_t j = 0; j < dias.size(); ++j)
        for (const auto& [dentro, alto] : {std::pair{0.35, 0.05}, std::pair{-0.35, 0.9}}) {
            SCOPED_TRACE(testing::Message() << "day " << j + 1 << " at " << dentro << ", " << alto);
            // The axes as the chart stands now (each zoom builds them again).
            QCPAxis* ex = p->axisRect(0)->axis(QCPAxis::atBottom);
            QCPAxis* ey = p->axisRect(0)->axis(QCPAxis::atLeft);
            const QPoint clic(static_cast<int>(std::lround(ex->coordToPixel(dias[j].key + dentro * ancho))),
                              static_cast<int>(std::lround(ey->coordToPixel(alto * dias[j].value))));
            QTest::mouseClick(p, Qt::LeftButton, {}, clic);
            fx::pilot::procesar();
            pulsarBoton(w, "Ungroup");
            EXPECT_TRUE(titulo(p).contains(QStringLiteral("\n%1 January 2024 (").arg(j + 1)))
                << titulo(p).toStdString();
            pulsarBoton(w, "Group");
        }
    for (const std::string& f : sesion.conductor.faltas())
        ADD_FAILURE() << f;
    sesion.principal.CerrarVistas();
    fx::pilot::procesar();
}

// An energy counter of an hour, in Wh as the file's power exponent 0 says: its readings every ten minutes.
const uint32_t kContador_Wh[] = {1000000, 1001500, 1003250, 1004000, 1006125, 1007000};

std::string contador(const fs::path& carpeta) {
    StdFile f;
    f.header = {{desc(U16, 300), 2000}, {desc(U16, 301), 230}, {desc(U16, 302), 500},
                {desc(U32, 310), 600},  {desc(S8, 322), 0}};
    f.variables = {desc(U32, 313), desc(U32, 46)};
    for (int r = 0; r < 6; ++r)
        f.records.push_back(Record({timeWord(2024, 3, 1, 0, 10 * r, 0), kContador_Wh[r]}));
    const std::string fichero = (carpeta / "energy.std").string();
    fxtest::writeFile(fichero, build(f));
    return fichero;
}

// The active energy counter under the units and decimals settings: the table's column, the trend's axis and
// points and the energy study's cursor row show the unit and the decimals the settings give (by the file's
// exponent, three decimals, when they choose none), and the recording's values in that unit.
TEST_F(Valores, EnergyFollowsTheUnitsAndDecimalsSettingsInEveryView) {
    const std::string fichero = contador(carpeta.path());
    struct Caso {
        int unidad, decimales; // UNIDADWH, DECIMALESWH
        const char* texto;     // the unit shown
        double factor;         // Wh to the unit shown
        int mostrados;         // decimals shown
    };
    const Caso casos[] = {{0, 0, "Wh", 1, 3}, {4, 0, "kWh", 1e-3, 3}, {5, 3, "MWh", 1e-6, 2}, {0, 1, "Wh", 1, 0}};
    Sesion sesion({fichero}, QSize(1200, 800));
    ASSERT_TRUE(sesion.principal.construida());
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "UNIDADWH " << c.unidad << " DECIMALESWH " << c.decimales);
        clave().writeDword("UNIDADWH", c.unidad);
        clave().writeDword("DECIMALESWH", c.decimales);
        const QString unidad = QString::fromLatin1(c.texto);

        // The table: a column per counter, a row per record, each reading in the unit with its decimals.
        const std::vector<QWidget*> tablas = abrir(sesion, "Tables", "Energy", {"Active energy +"});
        ASSERT_EQ(tablas.size(), 1u);
        auto* lista = tablas[0]->findChild<QTableView*>(QStringLiteral("Lista"));
        ASSERT_NE(lista, nullptr);
        QAbstractItemModel* m = lista->model();
        ASSERT_EQ(m->rowCount(), 6);
        ASSERT_EQ(m->columnCount(), 2);
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Energy: Active energy + (%1)").arg(unidad));
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(m->index(r, 1).data().toString(),
                      QString::number(kContador_Wh[r] * c.factor, 'f', c.mostrados)) << "record " << r;

        // The trend: its points are the readings in the unit, its axis says which.
        const std::vector<QWidget*> graficos = abrir(sesion, "Graphics", "Energy", {"Active energy +"});
        ASSERT_EQ(graficos.size(), 1u);
        auto* p = graficos[0]->findChild<QCustomPlot*>();
        ASSERT_NE(p, nullptr);
        ASSERT_GT(p->graphCount(), 0);
        std::vector<double> puntos;
        for (const QCPGraphData& d : *p->graph(0)->data())
            if (!std::isnan(d.value)) puntos.push_back(d.value);
        ASSERT_EQ(puntos.size(), 6u);
        for (int r = 0; r < 6; ++r)
            EXPECT_NEAR(puntos[static_cast<size_t>(r)], kContador_Wh[r] * c.factor, 1e-9 * kContador_Wh[r])
                << "record " << r;
        EXPECT_EQ(p->graph(0)->valueAxis()->label(), unidad);

        // The energy study of the hour: 7000 Wh counted, in the unit with its decimals.
        sesion.conductor.esperar(fx::pilot::elegirEnergias());
        sesion.conductor.esperar(fx::pilot::elegirContador());
        ASSERT_TRUE(fx::pilot::elegirMenu(sesion.principal, "Graficas2", QStringLiteral("Energy")));
        fx::pilot::procesar();
        QWidget* estudio = nullptr;
        for (QWidget* w : fx::pilot::ventanas(sesion.principal))
            if (w->objectName().startsWith(QLatin1String("WMiEnergia")))
                estudio = w;
            else if (w->parentWidget() && w->parentWidget()->objectName() == QLatin1String("WMiEnergia"))
                estudio = w->parentWidget(); // a window that is its own frame
        ASSERT_NE(estudio, nullptr);
        auto* e = estudio->findChild<QCustomPlot*>();
        ASSERT_NE(e, nullptr);
        e->replot(QCustomPlot::rpImmediateRefresh);
        EXPECT_EQ(e->axisRect(0)->axis(QCPAxis::atLeft)->label(), unidad);
        double total = 0;
        for (int i = 0; i < e->plottableCount(); ++i)
            if (auto* b = qobject_cast<QCPBars*>(e->plottable(i)))
                for (const QCPBarsData& d : *b->data())
                    total += d.value;
        EXPECT_NEAR(total, 7000 * c.factor, 1e-9);
        const QString leida = lectura(e);
        EXPECT_TRUE(leida.contains(QStringLiteral("Act : %1 (%2)")
                                       .arg(QString::number(7000 * c.factor, 'f', c.mostrados), unidad)))
            << leida.toStdString();

        for (const std::string& f : sesion.conductor.faltas())
            ADD_FAILURE() << f;
        sesion.conductor.faltas().clear();
        sesion.principal.CerrarVistas();
        fx::pilot::procesar();
    }
}

// The quality study's harmonics page under each unit choice: the distortion of each phase as the choice shows
// it, against the shipped norm's 8 %, so that a stored 8.0 % referred to the fundamental fails.
TEST_F(Valores, TheQualityStudyJudgesTheDistortionAsTheUnitChoiceShowsIt) {
    Sesion sesion({fichero}, QSize(1200, 800));
    ASSERT_TRUE(sesion.principal.construida());
    clave().writeDword("ARMPRIORITY", 0);
    for (int unidad : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "UNIDADDISTORSION " << unidad);
        clave().writeDword("UNIDADDISTORSION", unidad);
        const size_t antes = fx::pilot::ventanas(sesion.principal).size();
        sesion.conductor.esperar(fx::pilot::pulsar("TWCalidadIn", "BEstadisticas"));
        ASSERT_TRUE(fx::pilot::elegirMenu(sesion.principal, "Graficas2", QStringLiteral("Quality")));
        fx::pilot::procesar();
        const std::vector<QWidget*> v = fx::pilot::ventanas(sesion.principal);
        ASSERT_EQ(v.size(), antes + 1);
        auto* lista = v.back()->findChild<QTreeWidget*>(QStringLiteral("ListaArmonicos"));
        ASSERT_NE(lista, nullptr);
        auto* pestanas = v.back()->findChild<QTabWidget*>();
        ASSERT_NE(pestanas, nullptr);
        EXPECT_EQ(pestanas->tabText(pestanas->indexOf(lista)), QStringLiteral("Harmonics Vn (%)"));
        for (int k = 0; k < 3; ++k) {
            const QString nombre = QStringLiteral("thd.std (%1 Vn L%2)")
                                       .arg(unidad == 0 ? QStringLiteral("THD") : QStringLiteral("d"))
                                       .arg(k + 1);
            const QList<QTreeWidgetItem*> filas = lista->findItems(nombre, Qt::MatchExactly, 0);
            ASSERT_EQ(filas.size(), 1) << nombre.toStdString();
            double mayor = -1, menor = 1000;
            int dentro = 0;
            for (int r = 0; r < 4; ++r) {
                const double x = comoElegida(kGuardada[k][r], unidad);
                mayor = std::max(mayor, x);
                menor = std::min(menor, x);
                dentro += x <= 8.0;
            }
            EXPECT_EQ(filas[0]->text(1), QString::number(mayor, 'f', 2)) << nombre.toStdString();
            EXPECT_EQ(filas[0]->text(2), QString::number(menor, 'f', 2)) << nombre.toStdString();
            EXPECT_EQ(filas[0]->text(3), QString::number(25.0 * dentro, 'f', 1)) << nombre.toStdString();
        }
        // Phase 1's stored 8.0 % passes the limit as THD and fails it as d.
        const QList<QTreeWidgetItem*> l1 = lista->findItems(
            unidad == 0 ? QStringLiteral("thd.std (THD Vn L1)") : QStringLiteral("thd.std (d Vn L1)"),
            Qt::MatchExactly, 0);
        ASSERT_EQ(l1.size(), 1);
        EXPECT_EQ(l1[0]->text(3), unidad == 0 ? QStringLiteral("50.0") : QStringLiteral("25.0"));
        for (const std::string& f : sesion.conductor.faltas())
            ADD_FAILURE() << f;
        sesion.conductor.faltas().clear();
        sesion.principal.CerrarVistas();
        fx::pilot::procesar();
    }
}

// The energy window over two days, its counters chosen as a person chooses them.
QWidget* ventanaEnergia(Sesion& s) {
    s.conductor.esperar(fx::pilot::elegirEnergias());
    s.conductor.esperar(fx::pilot::elegirContador());
    EXPECT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QStringLiteral("Energy")));
    fx::pilot::procesar();
    const std::vector<QWidget*> v = fx::pilot::ventanas(s.principal);
    EXPECT_EQ(v.size(), 1u);
    return v.size() == 1 ? v[0] : nullptr;
}

// The window's Configure on its tool bar: the Graph Configurator over the chart's settings pages.
QWidget* configurador(Sesion& s, QWidget* w) {
    EXPECT_TRUE(fx::pilot::pulsarAccion(w, "Configure"));
    fx::pilot::procesar();
    for (QWidget* x : fx::pilot::ventanas(s.principal))
        if (x->objectName() == QLatin1String("ConfViewer")) return x;
    ADD_FAILURE() << "no Graph Configurator";
    return nullptr;
}

// The drop-down list beside the label `texto` on page `pagina` of the configurator, the page shown first.
QComboBox* entrada(QWidget* c, const QString& pagina, const QString& texto) {
    auto* paginas = c->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    if (!paginas) return nullptr;
    for (int i = 0; i < paginas->count(); ++i)
        if (paginas->tabText(i) == pagina)
            QTest::mouseClick(paginas->tabBar(), Qt::LeftButton, {}, paginas->tabBar()->tabRect(i).center());
    for (QLabel* l : paginas->currentWidget()->findChildren<QLabel*>())
        if (l->text() == texto) {
            const QString n = l->objectName().replace(QStringLiteral("Panel"), QStringLiteral("ComboBox"));
            for (QComboBox* b : paginas->currentWidget()->findChildren<QComboBox*>(n)) return b;
        }
    ADD_FAILURE() << "no entry " << texto.toStdString() << " on " << pagina.toStdString();
    return nullptr;
}

std::vector<std::string> elementos(QComboBox* b) {
    std::vector<std::string> v;
    for (int i = 0; b && i < b->count(); ++i)
        v.push_back(b->itemText(i).toStdString());
    return v;
}

QString tituloY(QWidget* w) {
    auto* p = w ? w->findChild<QCustomPlot*>() : nullptr;
    return p ? p->axisRect()->axis(QCPAxis::atLeft)->label() : QString();
}

QColor colorBarras(QWidget* w) {
    auto* p = w ? w->findChild<QCustomPlot*>() : nullptr;
    for (int i = 0; p && i < p->plottableCount(); ++i)
        if (auto* b = qobject_cast<QCPBars*>(p->plottable(i))) return b->brush().color();
    return {};
}

// A stdgen recording of two days at ten minutes, in `carpeta`; empty when it cannot be written.
std::string dosDias(const fs::path& carpeta) {
    std::string error;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 2 * 144;
    fx::stdgen::Resumen r;
    const std::string f = (carpeta / "two.std").string();
    EXPECT_TRUE(fx::stdgen::generar(o, f, r, error)) << error;
    return fs::exists(f) ? f : std::string();
}

// A click on the push button of `w` that reads `texto` (its shortcut mark aside).
void pulsarTexto(QWidget* w, const QString& texto) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == texto) {
            QTest::mouseClick(b, Qt::LeftButton);
            fx::pilot::procesar();
            return;
        }
    ADD_FAILURE() << "no button " << texto.toStdString();
}

// The energy window's Configure offers the unit of energy among its chart's settings: kWh chosen shows the
// energy in kWh at once; the series colour chosen is kept for the next window after a restart, the unit not.
TEST_F(Valores, TheEnergyChartsSettingsOfferTheUnitOfEnergyAndKeepTheColours) {
    const std::string f = dosDias(carpeta.path());
    ASSERT_FALSE(f.empty());
    QColor rojo;
    {
        Sesion s({f}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        QWidget* w = ventanaEnergia(s);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(tituloY(w), QStringLiteral("Wh"));
        const QColor antes = colorBarras(w);
        QWidget* c = configurador(s, w);
        ASSERT_NE(c, nullptr);
        for (const std::string& falta : fx::pilot::revisarTextos(c))
            ADD_FAILURE() << falta;
        QComboBox* unidad = entrada(c, QStringLiteral("Outputs"), QStringLiteral("Unit of energy"));
        ASSERT_NE(unidad, nullptr);
        EXPECT_EQ(elementos(unidad), (std::vector<std::string>{"MWh", "kWh", "Wh", "mWh", "uWh"}));
        EXPECT_EQ(unidad->currentText(), QStringLiteral("Wh"));
        unidad->setFocus();
        QTest::keyClick(unidad, Qt::Key_Up);
        fx::pilot::procesar();
        EXPECT_EQ(tituloY(w), QStringLiteral("kWh"));
        const QString total = titulo(w->findChild<QCustomPlot*>());
        EXPECT_TRUE(total.contains(QLatin1String(" kWh"))) << total.toStdString();
        QComboBox* color = entrada(c, QStringLiteral("Colors"), QStringLiteral("Line color 1"));
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->currentText(), QStringLiteral("Blue"));
        color->setCurrentIndex(-1);
        color->setFocus();
        for (int k = 0; k < 16 && color->currentText() != QStringLiteral("Red"); ++k)
            QTest::keyClick(color, Qt::Key_Down);
        ASSERT_EQ(color->currentText(), QStringLiteral("Red"));
        fx::pilot::procesar();
        rojo = colorBarras(w);
        EXPECT_NE(rojo, antes);
        QPushButton* ok = nullptr;
        for (QPushButton* b : c->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&OK")) ok = b;
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        fx::pilot::procesar();
        EXPECT_EQ(tituloY(w), QStringLiteral("kWh"));
        s.principal.CerrarVistas();
        fx::pilot::procesar();
    }
    Sesion s({f}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = ventanaEnergia(s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(tituloY(w), QStringLiteral("Wh"));
    EXPECT_EQ(colorBarras(w), rojo);
    QWidget* c = configurador(s, w);
    ASSERT_NE(c, nullptr);
    QComboBox* color = entrada(c, QStringLiteral("Colors"), QStringLiteral("Line color 1"));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->currentText(), QStringLiteral("Red"));
    s.principal.CerrarVistas();
}


// A two-counter energy window: a click on a bar of the second counter heads the chart with that counter's total,
// and a Graph Configurator opened then and cancelled leaves that total standing (the first counter's differs).
TEST_F(Valores, ACancelledConfiguratorKeepsTheSelectedSeriesTotalInTheEnergySubtitle) {
    const std::string f = dosDias(carpeta.path());
    ASSERT_FALSE(f.empty());
    Sesion s({f}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    s.conductor.esperar(fx::pilot::elegirEnergias());
    s.conductor.esperar(fx::pilot::pulsar("WEnergiasIn", "Aceptar", [](QWidget* d) {
        auto* l = d->findChild<QListWidget*>(QStringLiteral("ListaVariables"));
        ASSERT_TRUE(l != nullptr && l->count() > 2);
        l->item(0)->setSelected(true); // active energy +
        l->item(2)->setSelected(true); // inductive reactive energy +
    }));
    ASSERT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QStringLiteral("Energy")));
    fx::pilot::procesar();
    const std::vector<QWidget*> v = fx::pilot::ventanas(s.principal);
    ASSERT_EQ(v.size(), 1u);
    QWidget* w = v[0];
    auto* p = w->findChild<QCustomPlot*>();
    ASSERT_NE(p, nullptr);
    // Each counter's bars and their total, in the chart's three decimals.
    std::map<QString, std::pair<double, QCPBarsData>> series;
    std::map<QString, double> anchos;
    for (int i = 0; i < p->plottableCount(); ++i)
        if (auto* b = qobject_cast<QCPBars*>(p->plottable(i)); b && !b->name().isEmpty())
            for (const QCPBarsData& d : *b->data()) {
                auto& [total, mayor] = series[b->name()];
                total += d.value;
                if (d.value > mayor.value) mayor = d;
                anchos[b->name()] = b->width();
            }
    ASSERT_EQ(series.size(), 2u);
    auto totalDe = [&](const QString& nombre) {
        return QStringLiteral("(%1 ").arg(QString::number(series[nombre].first, 'f', 3));
    };
    QString segunda, otra;
    for (const auto& [nombre, datos] : series)
        if (!titulo(p).contains(totalDe(nombre))) segunda = nombre;
        else otra = nombre;
    ASSERT_FALSE(segunda.isEmpty()) << "both totals shown: " << titulo(p).toStdString();
    ASSERT_FALSE(otra.isEmpty()) << titulo(p).toStdString();
    // A click inside the second counter's highest bar.
    const QCPBarsData& d = series[segunda].second;
    QCPAxis* ex = p->axisRect(0)->axis(QCPAxis::atBottom);
    QCPAxis* ey = p->axisRect(0)->axis(QCPAxis::atLeft);
    QTest::mouseClick(p, Qt::LeftButton, {},
                      QPoint(static_cast<int>(std::lround(ex->coordToPixel(d.key + 0.2 * anchos[segunda]))),
                             static_cast<int>(std::lround(ey->coordToPixel(0.5 * d.value)))));
    fx::pilot::procesar();
    ASSERT_TRUE(titulo(p).contains(totalDe(segunda))) << titulo(p).toStdString();

    QWidget* c = configurador(s, w);
    ASSERT_NE(c, nullptr);
    pulsarTexto(c, QStringLiteral("Cancel"));
    p = w->findChild<QCustomPlot*>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(titulo(p).contains(totalDe(segunda))) << titulo(p).toStdString();
    EXPECT_FALSE(titulo(p).contains(totalDe(otra))) << titulo(p).toStdString();
    const QString antes = titulo(p);

    // A subtitle typed there shows at once, and Cancel puts back the one shown before.
    c = configurador(s, w);
    ASSERT_NE(c, nullptr);
    auto* paginas = c->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    ASSERT_NE(paginas, nullptr);
    QLineEdit* subtitulo = nullptr;
    for (QLabel* l : paginas->currentWidget()->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Subtitle"))
            subtitulo = paginas->currentWidget()->findChild<QLineEdit*>(
                l->objectName().replace(QStringLiteral("Panel"), QStringLiteral("Edit")));
    ASSERT_NE(subtitulo, nullptr) << paginas->tabText(paginas->currentIndex()).toStdString();
    subtitulo->setFocus();
    subtitulo->selectAll();
    QTest::keyClicks(subtitulo, QStringLiteral("Mine"));
    QTest::keyClick(subtitulo, Qt::Key_Return);
    fx::pilot::procesar();
    p = w->findChild<QCustomPlot*>();
    EXPECT_TRUE(titulo(p).endsWith(QStringLiteral("\nMine"))) << titulo(p).toStdString();
    pulsarTexto(c, QStringLiteral("Cancel"));
    p = w->findChild<QCustomPlot*>();
    EXPECT_EQ(titulo(p), antes);
    for (const std::string& falta : s.conductor.faltas())
        ADD_FAILURE() << falta;
    s.principal.CerrarVistas();
    fx::pilot::procesar();
}
// The labels and values of the configurator page shown, in their order: "label=value", a list's options after it.
std::vector<std::string> paginaMostrada(QWidget* c, QString& pestana) {
    std::vector<std::string> v;
    auto* t = c->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    if (!t) return v;
    pestana = t->tabText(t->currentIndex());
    QWidget* p = t->currentWidget();
    for (int k = 0;; ++k) {
        auto* l = p->findChild<QLabel*>(QStringLiteral("Panel%1").arg(k));
        if (!l) break;
        std::string fila = l->text().toStdString() + "=";
        if (auto* e = p->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(k))) fila += e->text().toStdString();
        if (auto* b = p->findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(k))) {
            fila += b->currentText().toStdString() + " of";
            for (int i = 0; i < b->count(); ++i)
                fila += " " + b->itemText(i).toStdString();
        }
        v.push_back(fila);
    }
    return v;
}

// The quality window's Configure, from its flicker, harmonics and unbalance tabs, opens the study's settings on
// that tab's page with the norm's values; a share typed there and taken with OK heads that tab's percentile column.
TEST_F(Valores, TheQualityStudysFlickerHarmonicAndUnbalancePagesFromItsConfigure) {
    std::string error;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 144;
    fx::stdgen::Resumen r;
    const std::string f = (carpeta / "day.std").string();
    ASSERT_TRUE(fx::stdgen::generar(o, f, r, error)) << error;
    struct Caso {
        int pestana;
        const char* lista;
        const char* pagina;
        std::vector<std::string> filas;
        const char* columna; // the percentile column's heading after 90 is taken
    };
    const Caso casos[] = {
        {2, "ListaFlicker", "&Flicker",
         {"% Of flicker OK=95", "Plt maximum=1.00", "Plt window=02:00:00", "Mark registers with events=No of No Yes"},
         "Flicker of 90%"},
        {3, "ListaArmonicos", "&Harmonic",
         {"% Of harmonic OK=95", "Filter name=EN 50160 of EN 50160",
          "Harmonics order=Order by harmonic of Order by harmonic Order by phase",
          "Mark registers with events=No of No Yes"},
         "Value of 90%"},
        {5, "ListaDesequilibrio", "&Unbalance",
         {"% Of unbalance OK=95", "Maximum unbalance=2.0", "Mark registers with events=No of No Yes"},
         "Unbalance of 90%"},
    };
    Sesion s({f}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    s.conductor.esperar(fx::pilot::pulsar("TWCalidadIn", "BEstadisticas"));
    ASSERT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QStringLiteral("Quality")));
    fx::pilot::procesar();
    const std::vector<QWidget*> v = fx::pilot::ventanas(s.principal);
    ASSERT_EQ(v.size(), 1u);
    QWidget* w = v[0];
    auto* paginas = w->findChild<QTabWidget*>(QStringLiteral("Paginas"));
    ASSERT_NE(paginas, nullptr);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        QTest::mouseClick(paginas->tabBar(), Qt::LeftButton, {}, paginas->tabBar()->tabRect(c.pestana).center());
        auto* boton = w->findChild<QToolButton*>(QStringLiteral("Configure"));
        ASSERT_TRUE(boton && boton->isVisible() && boton->isEnabled());
        QTest::mouseClick(boton, Qt::LeftButton);
        fx::pilot::procesar();
        QWidget* conf = nullptr;
        for (QWidget* x : fx::pilot::ventanas(s.principal))
            if (x->objectName() == QLatin1String("ConfViewer")) conf = x;
        ASSERT_NE(conf, nullptr);
        for (const std::string& falta : fx::pilot::revisarTextos(conf))
            ADD_FAILURE() << falta;
        QString pestana;
        EXPECT_EQ(paginaMostrada(conf, pestana), c.filas);
        EXPECT_EQ(pestana, QLatin1String(c.pagina));
        auto* t = conf->findChild<QTabWidget*>(QStringLiteral("PageControl"));
        auto* cuota = t->currentWidget()->findChild<QLineEdit*>(QStringLiteral("Edit0"));
        ASSERT_NE(cuota, nullptr);
        cuota->selectAll();
        QTest::keyClicks(cuota, QStringLiteral("90"));
        QTest::keyClick(cuota, Qt::Key_Return);
        for (QPushButton* b : conf->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&OK")) QTest::mouseClick(b, Qt::LeftButton);
        fx::pilot::procesar();
        auto* lista = w->findChild<QTreeWidget*>(QLatin1String(c.lista));
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->headerItem()->text(4), QLatin1String(c.columna));
        for (QWidget* x : fx::pilot::ventanas(s.principal))
            if (x->objectName() == QLatin1String("ConfViewer")) x->close();
        fx::pilot::procesar();
    }
    s.principal.CerrarVistas();
}

} // namespace
