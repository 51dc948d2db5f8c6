// Plotmill.qlx of the program folder over two recordings of one device from the sample generator, opened by the
// real STD driver in the real driver list: the selection factory opens the generic windows of the merged series.
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/chart/pegrp.h"
#include "platform/chart/propiedades.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "tools/stdgen/stdgen.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<QWidget*> ventanas(const char* nombre) {
    std::vector<QWidget*> v;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nombre) && w->isVisible())
            v.push_back(w);
    return v;
}

std::vector<QWidget*> ventanasGenericas() { return ventanas("WMiGrafica"); }

// Plotmill's selection factory over `seleccion`: the builder opens its windows and is released.
testing::AssertionResult construir(ServidorMonitores& servidor, fxtest::ListaAbierta& lista, TValorMultiple& seleccion) {
    static fx::loader::Library plotmill = fx::loader::Library::load("Plotmill.qlx");
    if (!plotmill) return testing::AssertionFailure() << plotmill.status().message;
    auto fabrica = plotmill.entry<std::remove_pointer_t<FabricaSeleccion>>(kSimboloFabricaSeleccion);
    if (fabrica == nullptr) return testing::AssertionFailure() << "no selection factory";
    DrivFlex* builder = fabrica(nullptr, &servidor, lista.get(), &seleccion);
    if (builder == nullptr) return testing::AssertionFailure() << "no builder";
    if (builder->DecRef())
        delete builder;
    return testing::AssertionSuccess();
}

// The chart library's integer reader.
auto leerEntero() {
    static fx::loader::Library chart = fx::loader::Library::load(fx::chart::kLibreria);
    return chart.entry<std::remove_pointer_t<decltype(&::PEnget)>>("PEnget");
}

// An offscreen screenshot of a window into the build's screenshots folder.
bool foto(QWidget* ventana, const char* nombre) {
    const auto fotos = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(fotos);
    ventana->resize(900, 560);
    return QTest::qWaitForWindowExposed(ventana) &&
           ventana->grab().save(QString::fromStdString((fotos / nombre).string()));
}

// The chart handle inside a graph window (0 when there is none).
int grafico(QWidget* ventana) {
    for (QWidget* c : ventana->findChildren<QWidget*>())
        if (c->property("PEhandle").isValid())
            return c->property("PEhandle").toInt();
    return 0;
}

// Two days of one-minute records with four sags and a swell, and the event file beside them, opened by Rekord.
testing::AssertionResult ficheroEventos(fxtest::TempDir& dir, fxtest::ListaAbierta& lista, DrivFlex*& eventos) {
    fx::stdgen::Options o;
    o.registros = 2880;
    o.armonicos = 0;
    o.anyo = 2024;
    o.semilla = 9;
    o.eventos = (dir / "S0010001.EVE").string();
    fx::stdgen::Resumen resumen;
    std::string error;
    if (!fx::stdgen::generar(o, (dir / "S0010001.STD").string(), resumen, error))
        return testing::AssertionFailure() << error;
    if (resumen.huecos + resumen.sobretensiones + resumen.interrupciones != 5)
        return testing::AssertionFailure() << "not five events";
    // A record for each phase an event touches.
    if (resumen.eventos != 9) return testing::AssertionFailure() << resumen.eventos << " event records, not nine";
    eventos = lista.abrir(fxtest::rekord(o.eventos, "S0010001.EVE"));
    return eventos != nullptr ? testing::AssertionSuccess() : testing::AssertionFailure() << "not opened";
}


// The chart library's count of its full redraws of the chart in `ventana`.
int redibujados(QWidget* ventana) {
    for (QWidget* c : ventana->findChildren<QWidget*>())
        if (c->property("PEhandle").isValid())
            return c->property("redibujados").toInt();
    return -1;
}

void procesar() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(PlotmillRekord, TwoRecordingsOfOneDeviceOpenGenericWindowsOfTheMergedSeries) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    std::vector<DrivFlex*> drivers;
    for (int mes : {1, 2}) {
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = 30;
        o.armonicos = 0;
        o.anyo = 2024;
        o.mes = mes;
        o.semilla = static_cast<uint32_t>(mes);
        fx::stdgen::Resumen resumen;
        std::string error;
        const std::string nombre = "S001000" + std::to_string(mes) + ".STD";
        ASSERT_TRUE(fx::stdgen::generar(o, (dir / nombre).string(), resumen, error)) << error;
        drivers.push_back(lista.abrir(fxtest::rekord((dir / nombre).string(), nombre)));
    }
    const int propiedades = std::min(drivers[0]->GetPropertyNumber(0), 13);
    ASSERT_GE(propiedades, 3);

    TValorMultiple seleccion;
    for (int p = 0; p < propiedades; ++p)
        for (DrivFlex* d : drivers)
            fx::enterWords(&seleccion, {0, p, d->handle()});
    ASSERT_TRUE(construir(*servidor, lista, seleccion));

    // One series per variable, the two months merged; at most 12 per window.
    auto nget = leerEntero();
    const std::vector<QWidget*> ventanas = ventanasGenericas();
    ASSERT_GE(ventanas.size(), propiedades > 12 ? 2u : 1u);
    int series = 0, puntos = 0;
    for (QWidget* v : ventanas) {
        const int h = grafico(v);
        ASSERT_NE(h, 0);
        series += nget(h, fx::chart::kSeries);
        EXPECT_LE(nget(h, fx::chart::kSeries), 12);
        puntos = std::max(puntos, nget(h, fx::chart::kPuntos));
    }
    EXPECT_EQ(series, propiedades);
    EXPECT_EQ(puntos, 60);

    for (QWidget* v : ventanas)
        v->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reloj.advance(ServidorMonitores::kPeriodo_ms * static_cast<int64_t>(ventanas.size() + 1));
    servidor.reset();
}

// The event file the generator writes beside its recording, opened by the real STD driver: the selection factory
// opens the history, duration and tolerance-curve windows over its sags and swells.
TEST(PlotmillRekord, TheEventFileBesideARecordingOpensTheEventWindows) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").writeDword("COMPACTAR", 0);
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    DrivFlex* eventos = nullptr;
    ASSERT_TRUE(ficheroEventos(dir, lista, eventos));

    TValorMultiple seleccion;
    for (int p : {0, 1, 3}) // history, duration, tolerance curve
        fx::enterWords(&seleccion, {0, p, eventos->handle()});
    ASSERT_TRUE(construir(*servidor, lista, seleccion));

    auto nget = leerEntero();
    const auto historia = ventanas("WMiGraficaEH");
    ASSERT_EQ(historia.size(), 1u);
    const int h = grafico(historia[0]);
    ASSERT_NE(h, 0);
    EXPECT_EQ(nget(h, fx::chart::kSeries), 3);  // one per phase
    EXPECT_EQ(nget(h, fx::chart::kPuntos), 9);  // every event's record of each phase, none compacted
    EXPECT_EQ(ventanas("WMiGraficaED").size(), 1u);
    EXPECT_EQ(ventanas("WMiGraficaCBEMA").size(), 1u);

    EXPECT_TRUE(foto(historia[0], "recording-events-history.png"));

    int abiertas = 0;
    for (const char* n : {"WMiGraficaEH", "WMiGraficaED", "WMiGraficaCBEMA"})
        for (QWidget* v : ventanas(n)) {
            v->close();
            ++abiertas;
        }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reloj.advance(ServidorMonitores::kPeriodo_ms * static_cast<int64_t>(abiertas + 1));
    servidor.reset();
}

// The same event file's samples around each event: the event file's transform of the TES series (page 37,
// property 2, as the events history asks for the graph of one event) opens the TES window over its events.
TEST(PlotmillRekord, TheEventFilesSamplesOpenTheTESWindow) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    DrivFlex* eventos = nullptr;
    ASSERT_TRUE(ficheroEventos(dir, lista, eventos));

    Comando transformar(10022);
    for (const int32_t v : {37, 2}) {
        const TValor x(&v, 4, 1, 0);
        transformar.EntrarParam(&x);
    }
    TValorMultiple r;
    eventos->ProgCom(&transformar, &r, 0, nullptr);
    ASSERT_EQ(r.ObtNumArrays(), 1);
    r.Posicionar(0);
    const std::vector<int32_t> pp = fx::wordsOf(r.ObtArray());
    ASSERT_EQ(pp.size(), 2u);
    ASSERT_NE(pp[0], -1);
    // The record of the events history, without compaction.
    TValorMultiple seleccion;
    fx::enterWords(&seleccion, {pp[0], pp[1], eventos->handle(), 0, 2, 1100, 900, 100, 0, 20, 0});
    ASSERT_TRUE(construir(*servidor, lista, seleccion));

    auto nget = leerEntero();
    const auto tes = ventanas("WMiGraficaTES");
    ASSERT_EQ(tes.size(), 1u);
    const int h = grafico(tes[0]);
    ASSERT_NE(h, 0);
    EXPECT_EQ(nget(h, fx::chart::kSeries), 3);
    EXPECT_GT(nget(h, fx::chart::kPuntos), 1); // the samples around the third event
    const auto* siguiente = tes[0]->findChild<QAction*>(QStringLiteral("Next"));
    ASSERT_NE(siguiente, nullptr);
    EXPECT_EQ(siguiente->toolTip().toStdString(), "Next interval (4/9)");
    EXPECT_TRUE(foto(tes[0], "recording-tes-window.png"));

    tes[0]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reloj.advance(ServidorMonitores::kPeriodo_ms * 2);
    servidor.reset();
}

// A recording with one cycle of each phase per record, harmonics up to order 50, opened by the real STD driver: its
// harmonics page opens the harmonics bar window with the driver's analysis of the cycles.
TEST(PlotmillRekord, AWaveformRecordingOpensTheHarmonicsBarWindow) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 30;
    o.armonicos = 50;
    o.ondas = true;
    o.anyo = 2024;
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(o, (dir / "S0010001.STD").string(), resumen, error)) << error;
    DrivFlex* d = lista.abrir(fxtest::rekord((dir / "S0010001.STD").string(), "S0010001.STD"));

    int armonicos = -1;
    for (int p = 0; p < d->GetPagesNumber(); ++p)
        if (d->GetPageName(p) == "Harmonics") armonicos = p;
    ASSERT_GE(armonicos, 0) << "no harmonics page";
    ASSERT_EQ(d->GetPropertyName(armonicos, 0), "Harmonics");
    TValorMultiple seleccion;
    fx::enterWords(&seleccion, {armonicos, 0, d->handle()});
    ASSERT_TRUE(construir(*servidor, lista, seleccion));

    auto nget = leerEntero();
    const auto barras = ventanas("WMiGraficaARM");
    ASSERT_EQ(barras.size(), 1u);
    const int h = grafico(barras[0]);
    ASSERT_NE(h, 0);
    EXPECT_EQ(nget(h, fx::chart::kSeries), 6); // three voltages, three currents
    EXPECT_EQ(nget(h, fx::chart::kPuntos), 49); // orders 2 to 50

    EXPECT_TRUE(foto(barras[0], "recording-harmonics-bars.png"));

    barras[0]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reloj.advance(ServidorMonitores::kPeriodo_ms * 2);
    servidor.reset();
}

// The three phase voltages of a day of one-minute records in the workspace, as the program opens them: the chart
// is drawn once on opening and once per change the user makes, and it shows what a full redraw of the same chart
// shows (the picture the window drew before its redraws were coalesced, kept as a fixture).
TEST(PlotmillRekord, TheTrendWindowDrawsOncePerChangeAndShowsTheSamePicture) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    fx::stdgen::Options o;
    o.registros = 1440;
    o.armonicos = 0;
    o.anyo = 2024;
    o.semilla = 3;
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(o, (dir / "S0010001.STD").string(), resumen, error)) << error;
    DrivFlex* d = lista.abrir(fxtest::rekord((dir / "S0010001.STD").string(), "S0010001.STD"));
    ASSERT_NE(d, nullptr);

    QMainWindow principal;
    principal.setCentralWidget(new QMdiArea);
    principal.resize(1280, 800);
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));

    TValorMultiple seleccion;
    for (int p : {4, 5, 6})
        fx::enterWords(&seleccion, {0, p, d->handle()});
    ASSERT_TRUE(construir(*servidor, lista, seleccion));
    procesar();
    auto* area = static_cast<QMdiArea*>(principal.centralWidget());
    ASSERT_EQ(area->subWindowList().size(), 1);
    QWidget* ventana = area->subWindowList().front()->widget();
    ASSERT_EQ(ventana->objectName(), QStringLiteral("WMiGrafica"));
    auto* plot = ventana->findChild<QCustomPlot*>();
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->graphCount(), 3);
    EXPECT_EQ(plot->graph(0)->dataCount(), 1440);
    EXPECT_EQ(redibujados(ventana), 1) << "full redraws on opening";

    QWidget* grafico = nullptr;
    for (QWidget* c : ventana->findChildren<QWidget*>())
        if (c->property("PEhandle").isValid()) grafico = c;
    ASSERT_NE(grafico, nullptr);

    // What the chart shows, against the picture the window drew before and against a full redraw now (the tool
    // bar is left out: its icons are not the chart's).
    const QImage abierta = grafico->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString fixture = QStringLiteral(FXTEST_SOURCE_DIR "/tests/views/graphs/trend-three-voltages.png");
    if (qEnvironmentVariableIsSet("FXTEST_WRITE_TREND_PICTURE")) abierta.save(fixture);
    const QImage antes = QImage(fixture).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(antes.isNull()) << fixture.toStdString();
    EXPECT_EQ(abierta.size(), antes.size());
    EXPECT_TRUE(abierta == antes) << "the window's picture differs from the one it drew before";
    plot->replot(QCustomPlot::rpImmediateRefresh);
    EXPECT_TRUE(grafico->grab().toImage().convertToFormat(QImage::Format_RGB32) == abierta);
    procesar();

    // A cursor step by key, a zoom by the wheel, the records grouped into pages and back: one redraw each.
    auto pulsar = [ventana](const char* nombre) {
        QAction* a = ventana->findChild<QAction*>(QLatin1String(nombre));
        ASSERT_TRUE(a != nullptr && a->isEnabled()) << nombre;
        a->trigger();
    };
    struct Cambio {
        const char* que;
        std::function<void()> hacer;
    };
    const Cambio cambios[] = {
        {"cursor step", [&] { QTest::keyClick(grafico, Qt::Key_Right); }},
        {"wheel zoom",
         [&] {
             const QPointF centro(plot->width() / 2.0, plot->height() / 2.0);
             QWheelEvent rueda(centro, plot->mapToGlobal(centro), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(plot, &rueda);
         }},
        {"grouped", [&] { pulsar("Group"); }},
        {"ungrouped", [&] { pulsar("Ungroup"); }},
    };
    for (const Cambio& c : cambios) {
        const int antesCambio = redibujados(ventana);
        c.hacer();
        procesar();
        EXPECT_EQ(redibujados(ventana) - antesCambio, 1) << c.que;
    }

    ventana->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reloj.advance(ServidorMonitores::kPeriodo_ms * 2);
    servidor.reset();
}
