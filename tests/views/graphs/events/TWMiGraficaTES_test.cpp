/*
 * Runs the TES chart window against small in-memory lists of voltage events and checks what it
 * shows, stores and hands on. Each test first writes the registry values it needs, then builds the
 * lists with datos and opens a Ventana on them, since the window takes its settings while it
 * opens. It then moves between events or changes a setting word and reads the chart's properties
 * and the readout text back. The later tests follow the records passed to the fake modules, the
 * help topic, the printed page and a screenshot.
 */
#include "views/graphs/events/TWMiGraficaTES.h"

#include "platform/files.h"
#include "platform/help.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/graphs/events/MuestrasKit.h"

#include <QImage>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>


namespace {

namespace c = fx::chart;
using fxtest::muestras::Listas;
using fxtest::muestras::t;

using fxtest::muestras::kProducto;
const char* const kClaveTES = "Software\\Tessaly\\Fluxara\\PROPIEDADESTES";
// The value the chart's Y data is expected to hold wherever a phase has no sample at a point.
constexpr double kNo = -9999.9;

// One event record: its start, phase, value [% Vn], signed duration [ms] and its samples 10 ms apart.
struct Evento {
    TTiempo inicio;
    int fase;
    double valor;
    double duracion;
    std::vector<double> muestras;
};

// Fills the lists as one series holding all the events: the samples of every event are laid end to
// end in one time list and one value list, and the index pairs in Intervalos tell where each event
// lies. The default selection has three words. A longer one, as the caller's record test passes,
// also carries the wanted event and the view settings.
std::unique_ptr<Listas> datos(const std::vector<Evento>& eventos, std::vector<int32_t> seleccion = {37, 5, 0},
                              int32_t paso_s = 0, const char* unidad = "%Vn") {
    auto l = std::make_unique<Listas>();
    std::vector<TTiempo> ts, registros;
    std::vector<double> vs, pares, p[6];
    for (const Evento& e : eventos) {
        // Each pair holds the first and last sample index, both inclusive. The three events of
        // tres() have 3, 2 and 2 samples, so the pairs are (0, 2), (3, 4) and (5, 6). An event
        // without samples would get a last index one below its first.
        pares.push_back(double(ts.size()));
        TTiempo m = e.inicio;
        for (double v : e.muestras) {
            ts.push_back(m);
            vs.push_back(v);
            m.SumarMilesimas(10);
        }
        pares.push_back(double(ts.size()) - 1);
        registros.push_back(e.inicio);
        // The order of these six properties is fixed, as each goes to its own list by position.
        // The constants 80.0 and 100.0 come back in the readout as Average and Previous, whatever
        // the samples are.
        const double q[6] = {e.valor, e.duracion, double(e.fase), 80.0, 100.0, 0};
        for (int k = 0; k < 6; ++k)
            p[k].push_back(q[k]);
    }
    l->tiempos(l->Tiempos, ts);
    l->dobles(l->Valores, vs);
    l->dobles(l->Intervalos, pares);
    l->tiempos(l->TiemposRegistro, registros);
    // One list is entered per property, so value k of every event sits in list k, at the event's
    // own index.
    for (auto& x : p)
        l->dobles(l->Etiquetas, x);
    l->texto(l->Unidades, unidad);
    l->texto(l->Nombres, "TES (file.std)");
    l->definicion(paso_s);
    const int32_t uno = 1;
    // This entry gives the readings their one decimal, as in 116.0. The VEF tests enter 2 and read
    // 2.00.
    l->Decimales.EntrarValor(&uno, 4, 1, 0);
    fx::enterWords(&l->Seleccion, seleccion);
    return l;
}

// A phase-2 sag, a phase-1 swell and a phase-3 interruption, seconds apart.
std::vector<Evento> tres() {
    return {{t(2024, 5, 2, 10, 0, 0, 0), 2, 80, 30, {80, 79, 81}},
            {t(2024, 5, 2, 10, 0, 5, 0), 1, 115, 20, {115, 116}},
            {t(2024, 5, 2, 10, 0, 10, 0), 3, 5, 20, {5, 4}}};
}

// The window under test with its modal dialog replaced by a flag, so that Propiedades() returns at
// once without a user. It also opens up the event list's hysteresis and compaction state, which
// the tests compare with the stored or passed settings.
class Ventana : public fxtest::muestras::Prueba<TWMiGraficaTES> {
public:
    using Prueba::Prueba;
    bool EjecutarDialogo() override { return dialogo; }
    bool dialogo = false;
    // Changes one word of the window's settings record and applies it. Writing the word alone is
    // not enough: the chart is rebuilt by AplicarPropiedades.
    void ajustar(int i, int32_t v) {
        a()[i] = v;
        AplicarPropiedades(true);
    }
    int32_t histeresis() const { return lista.DameHisteresis(); }
    bool compactada() const { return lista.EstaCompactada(); }
};

class TES : public fxtest::muestras::Ajustes {
protected:
    TES() : Ajustes("PROPIEDADESTES") {}
    // Creates the key if needed, so it also works on a fresh registry. It has to run before the
    // Ventana is built, because the settings are read at opening.
    void poner(const char* clave, const char* nombre, int32_t v) {
        fx::settings::Key::create(fx::settings::Scope::User, clave).writeDword(nombre, v);
    }
    // Returns -777 for a missing key or value, which keeps "never written" apart from a stored 0,
    // a valid setting here.
    int32_t leer(const char* clave, const char* nombre) {
        return fx::settings::Key::open(fx::settings::Scope::User, clave).readDword(nombre).value_or(-777);
    }
};

TEST_F(TES, AFreshRegistryGetsTheDefaultsAndTheEventsAreCompacted) {
    auto e = tres();
    // A second phase-2 sag 10 ms after the first one ends joins it.
    e.insert(e.begin() + 1, {t(2024, 5, 2, 10, 0, 0, 40), 2, 70, 20, {70, 71}});
    auto d = datos(e);
    Ventana v(*d);
    const std::pair<const char*, int32_t> esperados[] = {
        {"VERS", 0},    {"TIPOLS", 0},    {"COLORLS", 1},   {"VERH", 0},
        {"TIPOLH", 3},  {"COLORLH", 2},   {"VERI", 0},      {"TIPOLI", 4},
        {"COLORLI", 3}, {"RESALTAR1", 1}, {"RESALTAR2", 1}, {"RESALTAR3", 1},
        {"COLORP1", 0}, {"COLORP2", 1},   {"COLORP3", 2},   {"VERDURACIONES", 0}};
    for (const auto& [n, x] : esperados)
        EXPECT_EQ(leer(kClaveTES, n), x) << n;
    // The dot types have no fixed expected number; the test only asks that what was stored equals
    // what the chart uses.
    const std::vector<int32_t> puntos = v.arreglo<int32_t>(c::kTiposPunto);
    ASSERT_EQ(puntos.size(), 3u);
    EXPECT_EQ(leer(kClaveTES, "TIPOP1"), puntos[0]);
    EXPECT_EQ(leer(kClaveTES, "TIPOP3"), puntos[2]);
    EXPECT_EQ(leer(kProducto, "COMPACTAR"), 1);
    EXPECT_EQ(leer(kProducto, "HISTERESIS"), 20);
    EXPECT_EQ(leer(kProducto, "VERTRIFASICOS"), 0);
    EXPECT_TRUE(v.compactada());
    EXPECT_EQ(v.histeresis(), 20);
    // Four records give three events. The first phase-2 sag starts at 0 ms and lasts 30 ms, the
    // added one starts at 40 ms, and the gap of 10 ms is within the hysteresis of 20.
    EXPECT_EQ(v.intervalos(), 3);
    // The joined sag shows both records' samples.
    EXPECT_EQ(v.entero(c::kPuntos), 5);
    // The Y data runs phase by phase, five points each: phase 1 is empty, phase 2 has the 3 + 2
    // samples of the joined records, and phase 3 is empty.
    EXPECT_EQ(v.arreglo<double>(c::kDatosY),
              (std::vector<double>{kNo, kNo, kNo, kNo, kNo, 80, 79, 81, 70, 71, kNo, kNo, kNo, kNo, kNo}));
}

TEST_F(TES, ACallersRecordChoosesTheEventAndTheViewAndLeavesTheRegistry) {
    std::vector<Evento> e;
    for (int i = 0; i < 6; ++i)
        e.push_back({t(2024, 5, 2, 10, i, 0, 0), 1 + i % 3, 80.0 + i, 30, {80.0 + i, 70}});
    struct Caso {
        int32_t pedido;
        int esperado;
    };
    // The fifth word asks for an event and is clamped to the six that exist: 4 stays 4, 99 becomes
    // the last index 5 and -3 becomes 0.
    for (const Caso caso : {Caso{4, 4}, Caso{99, 5}, Caso{-3, 0}}) {
        // The eleven-word record brings its own view settings: compaction off (0), a hysteresis of
        // 50 and the three-phase view on (1) are its last three words. The checks below find these
        // in the window in place of the registry defaults 1, 20 and 0.
        auto d = datos(e, {37, 5, 0, 0, caso.pedido, 1100, 850, 100, 0, 50, 1});
        Ventana v(*d);
        EXPECT_EQ(v.actual(), caso.esperado) << caso.pedido;
        EXPECT_EQ(v.histeresis(), 50);
        EXPECT_FALSE(v.compactada());
        EXPECT_NE(v.lectura(0, 0).find("Sag (III)"), std::string::npos);
        EXPECT_EQ(v.arreglo<int32_t>(c::kTiposLinea), (std::vector<int32_t>{0, 0, 0}));
    }
    // All three values must still be missing. A window opened with a caller's record that stored
    // its settings, or even the defaults, would change how the next window opens.
    for (const char* n : {"COMPACTAR", "HISTERESIS", "VERTRIFASICOS"})
        EXPECT_EQ(leer(kProducto, n), -777) << n;
}

TEST_F(TES, TheReadoutRowsOfAnEvent) {
    poner(kProducto, "COMPACTAR", 0);
    auto d = datos(tres());
    Ventana v(*d);
    EXPECT_EQ(v.texto(c::kTitulo), "TES (file.std)");
    // At opening Next already counts the events.
    EXPECT_EQ(v.accion("Next")->toolTip().toStdString(), "Next interval (2/3)");
    EXPECT_EQ(v.accion("Previous")->toolTip().toStdString(), "Previous interval");
    EXPECT_EQ(v.textos(c::kEtiquetasSeries), "Phase 1\tPhase 2\tPhase 3\t");
    EXPECT_EQ(v.texto(c::kEtiquetaX), "Date of sample");
    EXPECT_EQ(v.texto(c::kEtiquetaY), "%V");
    v.ir(1);
    // The extremes come from the event's samples, while Value and Duration come from its
    // properties. "To" is the time of the last sample, 10 ms after the start, and not the start
    // plus the duration of 20 ms.
    EXPECT_EQ(v.lectura(0, 1), "Act : 116.0 (%Vn)|Maximum : 116.0 (%Vn)|Minimum : 115.0 (%Vn)\t"
                               "Act : 02.05.24 10:00:05.010|From : 02.05.24 10:00:05.000|To : 02.05.24 "
                               "10:00:05.010\t"
                               " | Selected Variable: Phase 1 | \t | | \t"
                               "Value (% Vn): 115.0|Average (% Vn):  80.0|Previous (% Vn):  100.0\t"
                               "Overvoltage (L1)|Act: 02.05.24 10:00:05.000|Duration (ms):  20\t");
    EXPECT_EQ(v.filasLectura(), 6);
    // Without the cursor the selected phase is not named; a point past the event is its last one.
    v.PEnset(v.h(), c::kModoCursor, 0);
    // The swell has two samples, so point 7 is brought back to index 1, whose value is 116. The
    // chart's cursor point is moved with it.
    EXPECT_EQ(v.lectura(0, 7).substr(0, 17), "Act : 116.0 (%Vn)");
    EXPECT_EQ(v.entero(c::kPuntoCursor), 1);
    EXPECT_EQ(v.filasLectura(), 5);
    // A phase without values reads "?".
    EXPECT_EQ(v.lectura(2, 0).substr(0, 40), "Act : ? (%Vn)|Maximum : ? (%Vn)|Minimum ");
    // Moving to an event where the cursor's phase has no value takes the first phase that has one.
    v.PEnset(v.h(), c::kSerieCursor, 0);
    v.ir(2);
    EXPECT_EQ(v.entero(c::kSerieCursor), 2);
    // The hints count events.
    EXPECT_EQ(v.accion("Previous")->toolTip().toStdString(), "Previous interval (2/3)");
    EXPECT_EQ(v.accion("Next")->toolTip().toStdString(), "Next interval");
}

TEST_F(TES, AUnitThatIsNotKnownHasNoBracket) {
    poner(kProducto, "COMPACTAR", 0);
    auto d = datos(tres(), {37, 5, 0}, 0, "?");
    Ventana v(*d);
    // With the unit "?" both the axis caption and the bracket after each reading disappear, while
    // the numbers keep their format.
    EXPECT_EQ(v.texto(c::kEtiquetaY), "");
    EXPECT_EQ(v.lectura(1, 0).substr(0, 40), "Act : 80.0|Maximum : 81.0|Minimum : 79.0");
}

TEST_F(TES, WithOneEventFromAndToFollowThePhaseUnderTheCursor) {
    poner(kProducto, "VERTRIFASICOS", 1);
    // Two overlapping sags make one three-phase event.
    auto d = datos({{t(2024, 5, 2, 10, 0, 0, 0), 1, 80, 100, {80, 81, 82, 83, 84}},
                    {t(2024, 5, 2, 10, 0, 0, 20), 3, 70, 30, {70, 71}}});
    Ventana v(*d);
    ASSERT_EQ(v.intervalos(), 1);
    EXPECT_EQ(v.entero(c::kPuntos), 5);
    // "From" and "To" are those of phase 3's own samples, 20 and 30 ms, and the minimum is its own
    // 70. The same point read on phase 1 gives 0 to 40 ms.
    const std::string l = v.lectura(2, 2);
    EXPECT_NE(l.find("From : 02.05.24 10:00:00.020|To : 02.05.24 10:00:00.030\t"), std::string::npos) << l;
    EXPECT_NE(l.find("Minimum : 70.0 (%Vn)"), std::string::npos) << l;
    EXPECT_NE(v.lectura(0, 2).find("From : 02.05.24 10:00:00.000|To : 02.05.24 10:00:00.040\t"),
              std::string::npos);
}

TEST_F(TES, StartAndEndLinesLineTypesAndShownPhases) {
    poner(kProducto, "COMPACTAR", 0);
    poner(kClaveTES, "RESALTAR2", 0);
    auto d = datos(tres());
    Ventana v(*d);
    // The end line stands at the start plus the duration, 30 ms, and not at the last sample, which
    // is at 20 ms. X values count days, so 30 ms is 30 / 86,400,000.
    const std::vector<double> x = v.arreglo<double>(c::kLineasVPosicion);
    const std::vector<double> datosX = v.arreglo<double>(c::kDatosX);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_DOUBLE_EQ(x[0], datosX[0]);
    EXPECT_NEAR(x[1], datosX[0] + 30.0 / 86400000.0, 1e-12);
    EXPECT_EQ(v.arreglo<int32_t>(c::kLineasVColor), (std::vector<int32_t>{0x0A640A, 0x0A640A}));
    EXPECT_EQ(v.arreglo<int32_t>(c::kLineasVTipo), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(v.textos(c::kLineasVTexto), "|t02.05.24 10:00:00.000\t|b02.05.24 10:00:00.030\t");
    EXPECT_EQ(v.arreglo<int32_t>(c::kTiposLinea), (std::vector<int32_t>{2, 0, 2})); // a phase-2 sag
    EXPECT_NE(v.lectura(1, 0).find("Sag (L2)"), std::string::npos);
    // Phase 2 was switched off through RESALTAR2. It leaves the list of visible series, which uses
    // indices from 0, and its colour becomes white, while the other two keep their positions and
    // colours.
    EXPECT_EQ(v.arreglo<int32_t>(c::kSeriesVisibles), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(v.arreglo<int32_t>(c::kColoresSeries), (std::vector<int32_t>{0, 0xFFFFFF, 0x00FF00}));
    // The three-phase view.
    v.ajustar(24, 1);
    EXPECT_EQ(v.arreglo<int32_t>(c::kTiposLinea), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_NE(v.lectura(1, 0).find("Sag (III)"), std::string::npos);
}

TEST_F(TES, TheTimeStepSetsTheGapSpan) {
    struct Caso {
        int32_t paso_s;
        double dias;
    };
    // The span is the step plus one second, in days: 599 gives 600 / 86,400. A step of -1 would
    // give zero by that rule and is expected to give 23:59:59 instead.
    for (const Caso caso : {Caso{599, 600.0 / 86400}, Caso{-1, (23 * 3600 + 59 * 60 + 59) / 86400.0}}) {
        auto d = datos(tres(), {37, 5, 0}, caso.paso_s);
        Ventana v(*d);
        const std::vector<double> hueco = v.arreglo<double>(c::kAnchoHueco);
        ASSERT_EQ(hueco.size(), 1u);
        EXPECT_NEAR(hueco[0], caso.dias, 1e-12) << caso.paso_s;
    }
}

TEST_F(TES, AnEmptyViewDrawsNothing) {
    auto d = datos({});
    Ventana v(*d);
    EXPECT_EQ(v.intervalos(), 0);
    EXPECT_EQ(v.entero(c::kPuntos), 0);
    EXPECT_EQ(v.arreglo<double>(c::kLineasVPosicion).size(), 0u);
    EXPECT_EQ(v.lectura(0, 0).find("Value"), std::string::npos);
    EXPECT_FALSE(v.accion("Next")->isEnabled());
    // Applying a setting runs the preparation again, which must also cope with a list that has no
    // events.
    v.ajustar(24, 1);
    EXPECT_EQ(v.intervalos(), 0);
}

TEST_F(TES, TheSettingsDialogAppliesItsResultFromTheFirstEvent) {
    poner(kProducto, "COMPACTAR", 0);
    auto d = datos(tres());
    Ventana v(*d);
    // The window is moved off the first event beforehand; otherwise the check for event 0 would
    // hold even if the dialog's result did not return there.
    v.ir(2);
    v.a()[24] = 1; // what the dialog would have changed
    v.dialogo = true;
    v.Propiedades();
    EXPECT_EQ(v.actual(), 0);
    EXPECT_EQ(v.arreglo<int32_t>(c::kTiposLinea), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(TES, TheHandOffsTheHelpTopicAndThePrint) {
    RegistroFalso* tablas = fxtest::muestras::falso("Gridmill.qlx");
    RegistroFalso* exportar = fxtest::muestras::falso("Outmill.qlx");
    ASSERT_TRUE(tablas && exportar);
    poner(kProducto, "COMPACTAR", 0);
    poner(kProducto, "HISTERESIS", 30);
    auto d = datos(tres());
    // Replaces nothing: a second selection record is added to the one from datos, so each module
    // must receive two records, which differ in their second word.
    fx::enterWords(&d->Seleccion, {37, 6, 0});
    Ventana v(*d);
    v.ir(1);
    v.MostrarLista();
    v.ExportarTexto();
    // The fifth word is the current event, 1 after ir(1). The last three are the compaction,
    // hysteresis and three-phase settings, here 0 and 30 from the registry and the default 0. The
    // export record below stops after the event.
    EXPECT_EQ(tablas->registros,
              (std::vector<std::vector<int32_t>>{{37, 5, 0, 0, 1, 1100, 900, 100, 0, 30, 0},
                                                 {37, 6, 0, 0, 1, 1100, 900, 100, 0, 30, 0}}));
    EXPECT_EQ(exportar->registros, (std::vector<std::vector<int32_t>>{{37, 5, 0, 0, 1}, {37, 6, 0, 0, 1}}));
    EXPECT_EQ(tablas->sucesos, std::vector<std::string>{"borrado"});

    // The recorder has to exist before the key is pressed, as it collects the topics asked for
    // during its life.
    fx::help::Recorder ayuda;
    QWidget* grafico = v.findChild<QWidget*>(QStringLiteral("PEgrafico"));
    ASSERT_NE(grafico, nullptr);
    QTest::keyClick(grafico, Qt::Key_F1);
    EXPECT_EQ(ayuda.topics, std::vector<int>{66});
    EXPECT_FALSE(v.accion("Group")->isEnabled());
    EXPECT_FALSE(v.accion("Ungroup")->isEnabled());

    fxtest::TempDir dir;
    const std::string pdf = (dir.path() / "tes.pdf").string();
    // Puts the cursor on the swell's second phase-1 sample, 116. The annotation checked after
    // printing must carry this Y value, with its type back at 0.
    v.PEnset(v.h(), c::kSerieCursor, 0);
    v.PEnset(v.h(), c::kPuntoCursor, 1);
    QPrinter impresora(QPrinter::ScreenResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(QString::fromStdString(pdf));
    impresora.setPageOrientation(QPageLayout::Landscape); // as the print dialog opens
    v.ImprimirEn(impresora);
    EXPECT_EQ(v.arreglo<int32_t>(c::kAnotacionTipo), std::vector<int32_t>{0}); // the mark is gone
    EXPECT_EQ(v.arreglo<double>(c::kAnotacionY), std::vector<double>{116});
    // Reading the PDF needs external tools. Without them the test is reported as skipped here, but
    // the checks above have already run.
    if (!fxtest::havePeer("pdfinfo") || !fxtest::havePeer("pdftoppm"))
        GTEST_SKIP() << "poppler-utils missing";
    const fxtest::PdfInfo info = fxtest::pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    // Width above height shows that printing kept the landscape orientation set on the printer.
    EXPECT_GT(info.width_pt, info.height_pt);
    // Renders the page at 20 dpi, enough for looking at one pixel. It is taken at 4 % of the width
    // and height, halfway into the margin.
    ASSERT_EQ(fxtest::run("pdftoppm -r 20 -png -singlefile " + pdf + " " + (dir.path() / "tes").string()), 0);
    const QImage pagina(QString::fromStdString((dir.path() / "tes.png").string()));
    ASSERT_FALSE(pagina.isNull());
    // The top left 8 % of the page is margin.
    EXPECT_EQ(pagina.pixelColor(pagina.width() * 4 / 100, pagina.height() * 4 / 100), QColor(Qt::white));
}

TEST_F(TES, Screenshot) {
    poner(kProducto, "COMPACTAR", 0);
    // Phase 2 starts 20 ms after the other two and has six samples, so its curve covers only part
    // of the ten-sample span.
    auto d =
        datos({{t(2024, 5, 2, 10, 0, 0, 0), 1, 80, 200, {100, 90, 82, 80, 81, 83, 85, 95, 100, 101}},
               {t(2024, 5, 2, 10, 0, 0, 20), 2, 85, 60, {99, 88, 85, 86, 87, 98}},
               {t(2024, 5, 2, 10, 0, 0, 0), 3, 100, 100, {100, 100, 101, 100, 99, 100, 100, 101, 100, 100}}});
    Ventana v(*d);
    EXPECT_TRUE(fxtest::muestras::foto(v, "tes-window.png"));
}

} // namespace
