/*
 * Builds the event-history, duration and tolerance-curve windows on hand-made records and checks
 * what they put on the chart, in the readout, on paper and in the word lists handed to other
 * modules. A test fills Registro rows, datos() packs them into the lists a window takes, and the
 * PruebaDe subclass loads the chart and reads its arrays back. Y and X arrays hold one series
 * after another, a phase to a series, so a record sits at series * record count + record. User
 * settings, data-folder files and the loaded fake modules outlive a test; the tests write settings
 * and files before they construct the window that is to see them.
 */
#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/graphs/events/MuestrasKit.h"
#include "tests/views/graphs/harmonics/falsos.h"
#include "tests/views/shared/CasaPrueba.h"
#include "views/graphs/RegistroVentanas.h"
#include "views/graphs/events/TWConfigurarED.h"
#include "views/graphs/events/TWMiGraficaEventos.h"
#include "views/shared/FicherosFXR.h"

#include <QAction>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace c = fx::chart;
namespace ev = fx::graphs::eventos;

const char* const kProducto = "Software\\Tessaly\\Fluxara";
const char* const kClaveEH = "Software\\Tessaly\\Fluxara\\PROPIEDADESEH";
const std::string kFalsos = std::string(FXTEST_BUILD_DIR) + "/tests/eventsbin";
constexpr double kNo = ev::kSinValor;

// Built once on first use and kept until the program ends, so the windows can share one reference.
const fx::strings::Table& tablaTextos() {
    static const fx::strings::Table t("Plotmill.qlx", fx::graphs::textosVentanasEventos().data(),
                                      fx::graphs::textosVentanasEventos().size());
    return t;
}

// One event as a test states it: start, phase, value in percent, duration in milliseconds, then
// average and previous value. A negative duration is a lower bound: -2500 reads as ">2500.0" and
// is drawn 2500 ms long. The defaults let a row stop after the value.
struct Registro {
    TTiempo inicio;
    double fase;
    double valor;
    double duracion = 100;
    double medio = 80;
    double previo = 100;
};

// The lists of one event variable: all records in one entry, its four label entries, levels 110/90/10 %.
struct Datos {
    // listas() hands out pointers to these members, so the object has to stay at one address and
    // outlive the windows built on it. That is what the unique_ptr from datos() gives.
    TValorMultiple Valores, Tiempos, Unidades, Nombres, Definiciones, Intervalos, Etiquetas, Seleccion;
    fx::graphs::ListasEventos listas() {
        return {&Valores, &Tiempos, &Unidades, &Nombres, &Definiciones, &Intervalos, &Etiquetas, &Seleccion};
    }
};

// Turns the rows into columns. The selection words start with page, property and driver handle;
// tests append levels and flags to play a caller that sends its own settings.
std::unique_ptr<Datos> datos(const std::vector<Registro>& r, std::vector<int32_t> seleccion = {40, 2, 0},
                             std::vector<TTiempo> intervalos = {}) {
    auto d = std::make_unique<Datos>();
    std::vector<double> v, l[4];
    std::vector<TTiempo> t;
    for (const Registro& x : r) {
        v.push_back(x.valor);
        t.push_back(x.inicio);
        l[0].push_back(x.duracion);
        l[1].push_back(x.fase);
        l[2].push_back(x.medio);
        l[3].push_back(x.previo);
    }
    // The second argument matches the element size, 8 for a double, 4 for an int32_t and 1 for a
    // char, so it must change along with the vector's type.
    d->Valores.EntrarValor(v.data(), 8, static_cast<int>(v.size()), 0x7000);
    d->Tiempos.EntrarValor(t.data(), 14, static_cast<int>(t.size()), 1);
    // The order of the four entries is part of the data: duration, phase, average, previous.
    // Swapping two of them would make the windows read a duration as a phase.
    for (auto& e : l)
        d->Etiquetas.EntrarValor(e.data(), 8, static_cast<int>(e.size()), 0x7000);
    // The text counts include the closing zero: "%Vn" is 3 characters and 1, the title below 17
    // and 1.
    d->Unidades.EntrarValor("%Vn", 1, 4, 0x2000);
    d->Nombres.EntrarValor("Events (file.std)", 1, 18, 0x2000);
    std::vector<int32_t> def(13, 0);
    // Levels are tenths of a percent: 1100 comes out as the 110.0 level line, 900 and 100 as 90 %
    // and 10 %.
    def[6] = 100;
    def[7] = 900;
    def[8] = 1100;
    d->Definiciones.EntrarValor(def.data(), 4, 13, 0);
    // Without explicit intervals the whole list is one interval, a start and end pair taken from
    // the first and last row. Rows therefore have to be given in time order. With no rows both
    // vectors stay empty.
    if (intervalos.empty() && !t.empty()) intervalos = {t.front(), t.back()};
    d->Intervalos.EntrarValor(intervalos.data(), 14, static_cast<int>(intervalos.size()), 1);
    fx::enterWords(&d->Seleccion, seleccion);
    return d;
}

TTiempo t(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return TTiempo(y, m, d, h, mi, s, ms);
}

// A real window with its chart readable and its settings dialog replaced by a fixed answer, so no
// test waits for a user. The template lets the three window classes share the same helpers.
template <typename Base> class PruebaDe : public fxtest::muestras::Lectora<Base> {
public:
    explicit PruebaDe(Datos& d)
        : fxtest::muestras::Lectora<Base>(nullptr, nullptr, nullptr, d.listas(), nullptr, tablaTextos()) {}
    bool EjecutarDialogo() override { return dialogo; }
    bool dialogo = false;

    // The settings array element, applied as the dialog would.
    void ajustar(int i, int32_t v, bool recargar = true) {
        // The order matters: the array element first, then the settings applied, then the chart
        // loaded again, so that the arrays a test reads next come from the new value.
        this->Ajustes()[i] = v;
        this->AplicarPropiedades(recargar);
        this->CargarGrafica(nullptr);
    }
    // Drawn again, as after the settings dialog.
    void redibujar() {
        this->AplicarPropiedades(true);
        this->CargarGrafica(nullptr);
    }
};
using Prueba = PruebaDe<TWMiGraficaEH>;
using PruebaED = PruebaDe<TWMiGraficaED>;
using PruebaCBEMA = PruebaDe<TWMiGraficaCBEMA>;

RegistroFalso* falso(const char* fichero) {
    static std::vector<fx::loader::Library> libs;
    // The static vector keeps the library object beyond this call; the returned pointer leads into
    // that module.
    libs.push_back(fx::loader::Library::load(fichero));
    auto* f = libs.back().entry<DameRegistroFalso>("registroFalso");
    if (f == nullptr) return nullptr;
    *f() = RegistroFalso{};
    return f();
}

// A file driver that answers command 10022 with a page and a property.
class DriverFalso : public DrivFlexBasico {
public:
    // Other commands get -1. For 10022 the return value is 0 whatever the page is, so a test that
    // sets pagina to -1 checks the page in the answer, not a failed command.
    int ProgCom(Comando* orden, TValorMultiple* r, int, ObjGen*) override {
        if (orden->Codigo != 10022) return -1;
        ++preguntas;
        fx::enterWords(r, {pagina, propiedad});
        return 0;
    }
    // Tests change these between double clicks to alter the next answer; preguntas tells whether
    // the window asked at all.
    int32_t pagina = 1007, propiedad = 3;
    int preguntas = 0;
};

// Starts a test from default settings by deleting what an earlier one may have stored. The
// duration window's own subkey is not touched here; the tests that depend on it delete it
// themselves.
class EventosEH : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(kFalsos);
        fx::settings::Key::create(fx::settings::Scope::User, kProducto).deleteSubKey("PROPIEDADESEH");
        for (const char* v : {"COMPACTAR", "HISTERESIS", "VERTRIFASICOS"})
            fx::settings::Key::create(fx::settings::Scope::User, kProducto).deleteValue(v);
    }
    // Writes to the subkey of the history window, while ponerProducto writes to the product key,
    // where COMPACTAR and HISTERESIS are read by all three kinds.
    void poner(const char* nombre, int32_t v) {
        fx::settings::Key::create(fx::settings::Scope::User, kClaveEH).writeDword(nombre, v);
    }
    void ponerProducto(const char* nombre, int32_t v) {
        fx::settings::Key::create(fx::settings::Scope::User, kProducto).writeDword(nombre, v);
    }
};

// Five records on one day: phase 1 sag, phase 2 swell, phase 3 interruption, two phase-1 sags 10 ms apart.
std::vector<Registro> cinco() {
    // The last two rows are the pair for compaction: the first runs from 3.000 s to 3.020 s, the
    // second from 3.030 s to 3.050 s. The interruption carries its own average and previous value,
    // so the readout cannot pass by showing defaults.
    return {{t(2024, 5, 2, 10, 0, 0, 0), 1, 85.0, 50},        {t(2024, 5, 2, 10, 0, 1, 0), 2, 115.0, 30},
            {t(2024, 5, 2, 10, 0, 2, 0), 3, 5.0, -2500, 60, 99}, {t(2024, 5, 2, 10, 0, 3, 0), 1, 80.0, 20},
            {t(2024, 5, 2, 10, 0, 3, 30), 1, 70.0, 20}};
}

TEST_F(EventosEH, ChartArraysByPhaseAndTheReadout) {
    ponerProducto("COMPACTAR", 0);
    auto d = datos(cinco());
    Prueba v(*d);
    EXPECT_EQ(v.entero(c::kSeries), 3);
    EXPECT_EQ(v.entero(c::kPuntos), 5);
    EXPECT_EQ(v.entero(c::kModoPuntos), 0);
    EXPECT_EQ(v.textos(c::kEtiquetasSeries), "Phase 1\tPhase 2\tPhase 3\t");
    EXPECT_EQ(v.texto(c::kTitulo), "Events (file.std)");
    // Ungrouped events have no subtitle; one such as "Days (3/3)" appears once they are grouped.
    EXPECT_EQ(v.texto(c::kSubtitulo), "");
    EXPECT_EQ(v.texto(c::kEtiquetaX), "Date of sample");
    const std::vector<double> y = v.arreglo<double>(c::kDatosY);
    // Three series of five slots. The swell, record 1 of phase 2, is at 1 * 5 + 1 = 6 and the
    // interruption at 2 * 5 + 2 = 12; a record leaves kNo in the series of the other phases.
    EXPECT_EQ(y, (std::vector<double>{85, kNo, kNo, 80, 70, kNo, 115, kNo, kNo, kNo, kNo, kNo, 5, kNo, kNo}));
    // The golden readout of the interruption: values, times, the empty row, then the event's rows.
    EXPECT_EQ(v.lectura(2, 2), "Act : 5.0 (%Vn)|Maximum : 5.0 (%Vn)|Minimum : 5.0 (%Vn)\t"
                               "Act : 02.05.24 10:00:02.000|From : 02.05.24 10:00:00.000|To : 02.05.24 "
                               "10:00:03.030\t | | \t"
                               "Previous (% Vn): 99.0| |Average (% Vn): 60.0\t"
                               "Phase: 3| |Duration (ms): >2500.0\t");
    // A point without a value in its phase reads the first phase that has one.
    EXPECT_EQ(v.lectura(2, 0).substr(0, 16), "Act : 85.0 (%Vn)");
    // The readout was asked for series 2 at point 0, which belongs to phase 1, so the cursor
    // itself has moved to series 0.
    EXPECT_EQ(v.entero(c::kSerieCursor), 0);
}

TEST_F(EventosEH, CompactionAndThreePhaseGiveBackTheRawView) {
    ponerProducto("COMPACTAR", 0);
    ponerProducto("HISTERESIS", 20);
    auto d = datos(cinco());
    Prueba v(*d);
    // Snapshots of the uncompacted view, compared at the end to prove that merging works on a copy
    // and leaves the records as they came.
    const std::vector<double> crudoY = v.arreglo<double>(c::kDatosY);
    const std::string crudo = v.lectura(0, 3);
    EXPECT_NE(crudo.find("Duration (ms): 20.0"), std::string::npos);
    // The two phase-1 sags 10 ms apart merge: one point less, the merged event's duration.
    v.ajustar(22, 1);
    // The merged event keeps the deeper of 80 and 70. Its duration runs from the first start to
    // the second end, 3.000 s to 3.050 s, so 50 ms and not the 40 ms that adding both would give.
    std::vector<double> y = v.arreglo<double>(c::kDatosY);
    EXPECT_EQ(y[3], 70);
    EXPECT_EQ(y[4], kNo);
    EXPECT_NE(v.lectura(0, 3).find("Duration (ms): 50.0"), std::string::npos);
    // Three-phase: every event in the first series, "III" in the readout.
    v.ajustar(24, 1);
    y = v.arreglo<double>(c::kDatosY);
    // Slots 5 to 14 are the second and third series, which must be empty once phases no longer
    // separate the events.
    for (int j = 5; j < 15; ++j)
        EXPECT_EQ(y[static_cast<size_t>(j)], kNo) << j;
    EXPECT_NE(v.lectura(0, 0).find("Phase: III"), std::string::npos);
    v.ajustar(24, 0);
    v.ajustar(22, 0);
    EXPECT_EQ(v.arreglo<double>(c::kDatosY), crudoY);
    EXPECT_EQ(v.lectura(0, 3), crudo);
}

TEST_F(EventosEH, LevelLinesPhaseStylesAndDurationSegments) {
    poner("VERS", 1);
    poner("VERDURACIONES", 1);
    // Turns off the highlighting of phase 2: its series leaves the visible list and its colour
    // becomes white, while the other two keep theirs.
    poner("RESALTAR2", 0);
    ponerProducto("COMPACTAR", 0);
    auto d = datos(cinco());
    Prueba v(*d);
    EXPECT_EQ(v.arreglo<double>(c::kLineasHValor), std::vector<double>{110.0});
    EXPECT_EQ(v.textos(c::kLineasHTexto), "|R110.0%\t");
    // The low byte is red, so 0x0000FF is red and 0x00FF00 further down is green.
    EXPECT_EQ(v.arreglo<int32_t>(c::kLineasHColor), std::vector<int32_t>{0x0000FF}); // COLORLS 1: red
    EXPECT_EQ(v.arreglo<int32_t>(c::kSeriesVisibles), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(v.arreglo<int32_t>(c::kColoresSeries), (std::vector<int32_t>{0, 0xFFFFFF, 0x00FF00}));
    // Two points per event, from its start to start + |duration|, in its phase's colour.
    const std::vector<double> x = v.arreglo<double>(c::kAnotacionX), ay = v.arreglo<double>(c::kAnotacionY);
    const std::vector<int32_t> tipos = v.arreglo<int32_t>(c::kAnotacionTipo);
    const std::vector<double> datosX = v.arreglo<double>(c::kDatosX);
    // Five events with two points each. The swell of the hidden phase 2 still has its pair, so
    // record n is found at 2n and 2n + 1 whatever is visible.
    ASSERT_EQ(x.size(), 10u);
    EXPECT_EQ(tipos[0], 38);
    EXPECT_EQ(tipos[1], 45);
    EXPECT_DOUBLE_EQ(x[0], datosX[0]);
    // The time axis counts days, and a day has 86400000 ms. X is filled for a record in the first
    // series even when its value lies in another, which is why datosX[2] serves for the phase 3
    // event.
    EXPECT_DOUBLE_EQ(x[1], datosX[0] + 50.0 / 86400000.0);
    EXPECT_DOUBLE_EQ(x[5], datosX[2] + 2500.0 / 86400000.0); // a lower bound draws to start + |d|
    EXPECT_EQ(ay[4], 5.0);
    EXPECT_EQ(v.arreglo<int32_t>(c::kAnotacionColor)[4], 0x00FF00);
}

TEST_F(EventosEH, BadPhasesAndValuesAddNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Phase 0, phase 4, a phase that is not a number and a value that is not a number, followed by
    // one good record that must survive its neighbours.
    auto d = datos({{t(2024, 1, 1, 1), 0, 85.0}, {t(2024, 1, 1, 2), 4, 85.0}, {t(2024, 1, 1, 3), nan, 85.0},
                    {t(2024, 1, 1, 4), 2, nan}, {t(2024, 1, 1, 5), 2, 95.0}});
    Prueba v(*d);
    const std::vector<double> y = v.arreglo<double>(c::kDatosY);
    int valores = 0;
    // A NaN that slipped through would be counted as well, since it compares unequal to kNo.
    for (double x : y)
        valores += x != kNo;
    EXPECT_EQ(valores, 1);
    // Series 1, record 4: the rejected records still take up their slots, so positions match the
    // input list.
    EXPECT_EQ(y[5 + 4], 95.0);
}

TEST_F(EventosEH, GroupingByDaysAndTheSelectedEventStays) {
    ponerProducto("COMPACTAR", 0);
    std::vector<Registro> r = {{t(2024, 6, 1, 8), 1, 85}, {t(2024, 6, 1, 9), 2, 85},  {t(2024, 6, 2, 9), 2, 85},
                               {t(2024, 6, 3, 9), 1, 85}, {t(2024, 6, 3, 10), 2, 85}, {t(2024, 6, 3, 11), 3, 85}};
    auto d = datos(r);
    Prueba v(*d);
    // With a single interval there is nowhere to step to.
    EXPECT_FALSE(v.accion("Previous")->isEnabled());
    EXPECT_FALSE(v.accion("Next")->isEnabled());
    EXPECT_EQ(v.texto(c::kSubtitulo), "");
    // The third phase-2 event is selected (record 4).
    v.PEnset(v.h(), c::kSerieCursor, 1);
    v.PEnset(v.h(), c::kPuntoCursor, 4);
    v.Agrupar(ev::kDias);
    EXPECT_EQ(v.intervalos(), 3);
    // The view jumps to the day that holds the selected event, the third, counted from 0. That day
    // has records 3 to 5, so record 4 becomes point 1 and the series cursor stays on phase 2.
    EXPECT_EQ(v.actual(), 2);
    EXPECT_EQ(v.texto(c::kSubtitulo), "Days (3/3)");
    EXPECT_EQ(v.entero(c::kPuntos), 3);
    EXPECT_EQ(v.entero(c::kPuntoCursor), 1);
    EXPECT_EQ(v.entero(c::kSerieCursor), 1);
    v.ir(1);
    EXPECT_EQ(v.texto(c::kSubtitulo), "Days (2/3)");
    EXPECT_EQ(v.entero(c::kPuntos), 1);
    EXPECT_TRUE(v.accion("Previous")->isEnabled());
    // The ordinal of an event counts what the earlier days show.
    EXPECT_EQ(v.IndiceEvento(1, 0), 2);
    v.Agrupar(ev::kSinAgrupar);
    EXPECT_EQ(v.intervalos(), 1);
    EXPECT_EQ(v.entero(c::kPuntos), 6);
}

TEST_F(EventosEH, TheGraphOfOneEventAndTheHandOffs) {
    RegistroFalso* graficas = falso("Plotmill.qlx");
    RegistroFalso* tablas = falso("Gridmill.qlx");
    RegistroFalso* exportar = falso("Outmill.qlx");
    ASSERT_TRUE(graficas && tablas && exportar);
    ponerProducto("COMPACTAR", 0);
    ponerProducto("HISTERESIS", 20);
    auto driver = std::make_unique<DriverFalso>();
    // The third selection word is the driver's handle, by which the window finds whom to ask about
    // an event.
    auto d = datos(cinco(), {40, 2, driver->handle()});
    {
        Prueba v(*d);
        // A point index equal to the count is the last point.
        v.PEnset(v.h(), c::kSerieCursor, 0);
        v.PEnset(v.h(), c::kPuntoCursor, 5);
        v.GestionarMensaje(c::kNotificaDobleClic);
        EXPECT_EQ(driver->preguntas, 1);
        ASSERT_EQ(graficas->registros.size(), 1u);
        // Page 1007 and property 3 come from the driver's answer and replace the caller's 40 and
        // 2. Point 5 was clamped to 4, the event's index. The levels follow, then COMPACTAR 0,
        // HISTERESIS 20 and three-phase 0.
        EXPECT_EQ(graficas->registros[0], (std::vector<int32_t>{1007, 3, driver->handle(), 0, 4, 1100, 900, 100, 0, 20, 0}));
        // A point without a value asks nothing.
        v.PEnset(v.h(), c::kSerieCursor, 1);
        v.PEnset(v.h(), c::kPuntoCursor, 0);
        v.GestionarMensaje(c::kNotificaDobleClic);
        EXPECT_EQ(driver->preguntas, 1);
        // The driver answering -1 opens no graph.
        driver->pagina = -1;
        v.PEnset(v.h(), c::kSerieCursor, 0);
        v.GestionarMensaje(c::kNotificaDobleClic);
        EXPECT_EQ(driver->preguntas, 2);
        EXPECT_EQ(graficas->llamadas, 1);

        v.MostrarLista();
        v.ExportarTexto();
        // Unlike the graph of one event, the list and the text export keep the caller's own page
        // and property.
        const std::vector<int32_t> esperado = {40, 2, driver->handle(), 5, 0, 1100, 900, 100, 0, 20, 0};
        EXPECT_EQ(tablas->registros, std::vector<std::vector<int32_t>>{esperado});
        EXPECT_EQ(exportar->registros, std::vector<std::vector<int32_t>>{esperado});
    }
}

TEST_F(EventosEH, F1AsksForTheKindsHelpTopic) {
    auto d = datos(cinco());
    fx::help::Recorder ayuda;
    auto f1 = [](QWidget& v) {
        // The key goes to the chart child, which has the focus in use, so the test also covers the
        // way from there to the window. The child must exist under this name.
        QTest::keyClick(v.findChild<QWidget*>(QStringLiteral("PEgrafico")), Qt::Key_F1);
    };
    {
        Prueba v(*d);
        f1(v);
    }
    {
        PruebaED v(*d);
        f1(v);
    }
    {
        PruebaCBEMA v(*d);
        f1(v);
    }
    // The history window has topic 50; the duration and tolerance windows share 53.
    EXPECT_EQ(ayuda.topics, (std::vector<int>{50, 53, 53}));
}

TEST_F(EventosEH, ACallerRecordSetsLevelsAndCompactionAndLeavesTheRegistry) {
    ponerProducto("COMPACTAR", 0);
    // Page, property, driver, grouping by days, interval 1, levels, hysteresis 20, three-phase bit, compaction.
    auto d = datos({{t(2024, 6, 1, 8), 1, 85}, {t(2024, 6, 2, 9), 2, 85}}, {40, 2, 0, 2, 1, 1200, 800, 50, 20, 0x80, 1});
    Prueba v(*d);
    // The two records lie on different days, so grouping by days gives two intervals, and interval
    // 1 counted from 0 is the second.
    EXPECT_EQ(v.intervalos(), 2);
    EXPECT_EQ(v.actual(), 1);
    EXPECT_EQ(v.a()[1], 1200);
    EXPECT_EQ(v.a()[5], 800);
    EXPECT_EQ(v.a()[24], 1);
    // The fallback of -7 tells a missing value from a stored 0. Here the stored 0 has to survive a
    // caller that brings its own settings.
    EXPECT_EQ(fx::settings::Key::create(fx::settings::Scope::User, kProducto).dword("COMPACTAR", -7), 0);
}

// The print command without a printer writes Documents/<title>.pdf, making the folder.
TEST_F(EventosEH, PrintCommandWithoutAPrinterWritesTheDocumentsPdf) {
    // With a printer present the command would go to it and no PDF would be written.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    if (!fxtest::havePeer("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed (poppler-utils)";
    auto d = datos(cinco());
    Prueba v(*d);
    v.setWindowTitle(QStringLiteral("Events"));
    const fxtest::CasaPrueba casa;
    // The dialog hook is static, shared by all graph windows. It is put back right after the
    // command and before the checks, so a failed check cannot leave the replacement in place for
    // later tests.
    const auto real = TWMarcoGrafica::dialogoImpresion;
    TWMarcoGrafica::dialogoImpresion = [](QPrinter&, QWidget*) { return true; };
    fx::messages::Recorder mensajes;
    v.accion("imprimir1")->trigger();
    TWMarcoGrafica::dialogoImpresion = real;
    // An empty list means the export raised no warning on the way.
    EXPECT_TRUE(mensajes.messages.empty());
    const fxtest::PdfInfo info = fxtest::pdfInfo((casa.documentos() / "Events.pdf").string());
    EXPECT_EQ(info.pages, 1);
    EXPECT_GT(info.width_pt, info.height_pt);
}

TEST_F(EventosEH, PrintsOnePageWithTheMarkAndTakesItAway) {
    // Duration segments fill the annotation arrays, so the comparison after printing has real
    // content and does not just match empty with empty.
    poner("VERDURACIONES", 1);
    auto d = datos(cinco());
    Prueba v(*d);
    const std::vector<double> antes = v.arreglo<double>(c::kAnotacionX);
    fxtest::TempDir dir;
    const std::string pdf = (dir.path() / "eh.pdf").string();
    QPrinter impresora(QPrinter::ScreenResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(QString::fromStdString(pdf));
    impresora.setPageOrientation(QPageLayout::Landscape); // as the print dialog opens
    v.ImprimirEn(impresora);
    // Checked before the poppler test, so it counts even on a machine where the rest is skipped.
    EXPECT_EQ(v.arreglo<double>(c::kAnotacionX), antes);
    if (!fxtest::havePeer("pdfinfo") || !fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
    const fxtest::PdfInfo info = fxtest::pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_GT(info.width_pt, info.height_pt); // landscape
    // The -singlefile option leaves out the page number, hence the plain eh.png read below.
    ASSERT_EQ(fxtest::run("pdftoppm -r 20 -png -singlefile " + pdf + " " + (dir.path() / "eh").string()), 0);
    const QImage pagina(QString::fromStdString((dir.path() / "eh.png").string()));
    ASSERT_FALSE(pagina.isNull());
    EXPECT_GT(pagina.width(), pagina.height());
    EXPECT_TRUE(v.findChild<QWidget*>() != nullptr);
}

TEST_F(EventosEH, TheDurationWindowPlacesEventsInTheirClasses) {
    // After the count come rows of five numbers: lower bound and its unit, upper bound and its
    // unit, width in percent. Unit 0 is milliseconds and 1 is seconds, so the classes are 0 to 10
    // ms, 10 ms to 1 s and 1 s to 60 s, with widths of 10, 40 and 50 %.
    ASSERT_TRUE(fx::views::fxr::GuardarTexto(fx::views::fxr::kIntervalos, "3,0,0,10,0,10,10,0,1,1,40,1,1,60,1,50\r\n"));
    ponerProducto("COMPACTAR", 0);
    fx::settings::Key::create(fx::settings::Scope::User, kProducto).deleteSubKey("PROPIEDADESED");
    std::vector<Registro> r = {{t(2024, 5, 2, 10), 1, 85.0, 505}, {t(2024, 5, 2, 11), 2, 115.0, 10},
                               {t(2024, 5, 2, 12), 3, 5.0, -30000}, {t(2024, 5, 2, 13), 1, 80.0, 60001}};
    auto d = datos(r);
    PruebaED v(*d);
    EXPECT_EQ(v.objectName(), "WMiGraficaED");
    EXPECT_EQ(v.entero(c::kEscalaManualX), 3);
    EXPECT_EQ(v.arreglo<double>(c::kMinimoX), std::vector<double>{0.0});
    // The frame ends past the last class line, so the longest event's mark at that line is whole.
    EXPECT_EQ(v.arreglo<double>(c::kMaximoX), std::vector<double>{1025.0});
    EXPECT_EQ(v.entero(c::kModoPuntos), 1);
    EXPECT_EQ(v.texto(c::kEtiquetaX), "");
    const std::vector<double> x = v.arreglo<double>(c::kDatosX);
    // Linear within its class: 10 ms to 1000 ms is drawn from 100 to 500, so 100 + 400 * (505 -
    // 10) / 990 = 300.
    EXPECT_DOUBLE_EQ(x[0], 300);                              // phase 1, 505 ms
    // A duration equal to a bound belongs to the class that starts there, as the labels "0.01)
    // [0.01" say.
    EXPECT_DOUBLE_EQ(x[4 + 1], 100);                          // phase 2, 10 ms
    // The last class holds the event past its upper bound too and reaches a millisecond past it, 60.002 s.
    EXPECT_DOUBLE_EQ(x[8 + 2], 500 + 500 * 29000 / 59002.0);  // phase 3, 30 s (a lower bound)
    EXPECT_DOUBLE_EQ(x[3], 500 + 500 * 59001 / 59002.0);      // phase 1, 60.001 s
    // The widths of 10, 40 and 50 % added up on a frame of 1000.
    EXPECT_EQ(v.arreglo<double>(c::kLineasVPosicion), (std::vector<double>{0, 100, 500, 1000}));
    EXPECT_EQ(v.textos(c::kLineasVTexto), "|h[0.00\t|h0.01) [0.01\t|h1.00) [1.00\t|h60.00)\t");
    const std::string l = v.lectura(0, 0);
    // The text ends in a tab, so the search starts one character before it and finds the tab that
    // opens the last row.
    EXPECT_EQ(l.substr(l.rfind("\t", l.size() - 2) + 1), "|Duration (Seconds)|\t");
    EXPECT_TRUE(v.arreglo<double>(c::kAnotacionX).empty());
}

TEST_F(EventosEH, TheDurationWindowWritesItsBandsBeforeEachHandOff) {
    RegistroFalso* tablas = falso("Gridmill.qlx");
    ASSERT_NE(tablas, nullptr);
    fx::settings::Key::create(fx::settings::Scope::User, kProducto).deleteSubKey("PROPIEDADESED");
    const std::string ed = std::string(kProducto) + "\\PROPIEDADESED";
    // These go to the duration window's subkey; poner() would write to the history window's.
    for (const char* n : {"VERS", "VERH", "VERI"})
        fx::settings::Key::create(fx::settings::Scope::User, ed).writeDword(n, 1);
    ponerProducto("COMPACTAR", 1);
    auto d = datos(cinco());
    PruebaED v(*d);
    v.MostrarLista();
    const auto bytes = fx::files::readAll(fx::files::dataFile(fx::views::fxr::kUmbrales));
    ASSERT_TRUE(bytes.has_value());
    // Four bands as lower and upper bound, in hundredths of a percent: level 1100 becomes 11000,
    // 900 becomes 9000 and 100 becomes 1000, with 99990 closing the top band.
    EXPECT_EQ(*bytes, "4,11000,99990,9000,11000,1000,9000,0,1000,\r\n");
    ASSERT_EQ(tablas->registros.size(), 1u);
    // Compaction is the 1 set above. SetUp removed HISTERESIS, so the 20 is the default.
    EXPECT_EQ(tablas->registros[0], (std::vector<int32_t>{40, 2, 0, 5, 0, 1100, 900, 100, 1, 20, 0}));
    // Without a class file nothing is drawn.
    std::filesystem::remove(fx::files::dataFile(fx::views::fxr::kIntervalos));
    PruebaED w(*d);
    for (double x : w.arreglo<double>(c::kDatosX))
        EXPECT_EQ(x, kNo);
    EXPECT_TRUE(w.arreglo<double>(c::kLineasVPosicion).empty());
}

// INTERVALS.FXR as a user may leave it: the duration window draws the classes it can read, and says which file it
// cannot use and why instead of showing a week of events as none.
TEST_F(EventosEH, TheDurationWindowSaysWhyItsClassFileCannotBeUsed) {
    ponerProducto("COMPACTAR", 0);
    fx::settings::Key::create(fx::settings::Scope::User, kProducto).deleteSubKey("PROPIEDADESED");
    const std::string ruta = fx::files::dataFile(fx::views::fxr::kIntervalos);
    const std::string tres = "3,0,0,10,0,10,10,0,1,1,40,1,1,60,1,50\r\n";
    const std::vector<double> lineas = {0, 100, 500, 1000};
    struct Caso {
        const char* que;
        // What lies on disk: empty braces leave no file, a text alone leaves a readable one, and
        // the added 0 makes it unreadable.
        fxtest::Left dejado;
        std::string dicho; // the warning whole ("" for none)
    };
    const std::string inservible = "The file " + ruta + " cannot be used: ";
    // A file is used whole or not at all. The cut one promises 10 rows, has 15 numbers for three
    // of them and then three of the five that row 4 needs, and its good rows are not drawn either.
    // A byte-order mark or a bare LF does no harm.
    const Caso casos[] = {
        {"whole", {tres}, ""},
        {"a byte-order mark", {"\xEF\xBB\xBF" + tres}, ""},
        {"LF line end", {tres.substr(0, tres.size() - 2) + "\n"}, ""},
        {"missing", {}, "There is no file INTERVALS.FXR in " + fx::files::dataFolder() + " nor in " + kFalsos + "."},
        {"cut after three and a half rows", {"10,0,0,10,0,10,10,0,1,1,40,1,1,60,1,50,1,1,2"},
         inservible + "row 4 of its 10 cannot be read."},
        {"a count of 10^9", {"1000000000,0,0,10,0,10\r\n"},
         inservible + "it does not begin with a count of rows from 1 to 10000."},
        {"';' separators", {"3;0;0;10;0;10;10;0;1;1;40;1;1;60;1;50\r\n"},
         inservible + "it does not begin with a count of rows from 1 to 10000."},
        {"unreadable", {tres, 0}, "The file " + ruta + " cannot be read (" + std::strerror(EACCES) + ")."},
    };
    auto d = datos(cinco());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        fxtest::leave(ruta, c.dejado);
        fx::messages::Recorder mensajes;
        // Declared outside the block so that the checks run after the window and the change of
        // user have ended.
        std::vector<double> dibujadas;
        {
            // File modes do not stop root, so the unreadable case means nothing unless the window
            // runs without that power. The settings folder is listed too because the window needs
            // it as well as the data folder.
            const fxtest::FilesAsAnotherUser otro(
                {fx::files::dataFolder(),
                 std::filesystem::path(fx::settings::scopeFile(fx::settings::Scope::User)).parent_path()});
            ASSERT_TRUE(otro.active());
            PruebaED v(*d);
            dibujadas = v.arreglo<double>(c::kLineasVPosicion);
            v.redibujar(); // said once a window
        }
        EXPECT_EQ(dibujadas, c.dicho.empty() ? lineas : std::vector<double>{});
        if (c.dicho.empty()) {
            // The message text is evaluated only when the check fails, so indexing an empty list
            // cannot happen.
            EXPECT_TRUE(mensajes.messages.empty()) << mensajes.messages[0].text;
        } else {
            ASSERT_EQ(mensajes.messages.size(), 1u);
            EXPECT_EQ(mensajes.messages[0].text, c.dicho);
            EXPECT_EQ(mensajes.messages[0].caption, "Warning");
        }
    }
    // Clears away the unreadable file of the last case, which would otherwise stay in the data
    // folder for later tests.
    fxtest::leave(ruta, {});
}

// Adds the tolerance window's subkey to what is cleared, after the base class has set the program
// folder and removed the shared values.
class EventosCBEMA : public EventosEH {
protected:
    void SetUp() override {
        EventosEH::SetUp();
        fx::settings::Key::create(fx::settings::Scope::User, kProducto).deleteSubKey("PROPIEDADESCBEMA");
    }
    // Opening goes through create, so the subkey exists from the first call on, while its values
    // may still be missing.
    fx::settings::Key clave() { return fx::settings::Key::create(fx::settings::Scope::User, kClaveCBEMA); }
    static constexpr const char* kClaveCBEMA = "Software\\Tessaly\\Fluxara\\PROPIEDADESCBEMA";
};

// A one-cycle interruption, a 0.6 s sag at 75 %, a swell of 0.1 s at 115 %, a 0.1 s sag at 60 %.
std::vector<Registro> cuatro() {
    return {{t(2024, 5, 2, 10), 1, 0.0, 20}, {t(2024, 5, 2, 11), 2, 75.0, 600}, {t(2024, 5, 2, 12), 3, 115.0, 100},
            {t(2024, 5, 2, 13), 1, 60.0, 100}};
}

TEST_F(EventosCBEMA, AFreshWindowDrawsTheITICCurveOverEveryEvent) {
    auto d = datos(cuatro());
    PruebaCBEMA v(*d);
    EXPECT_EQ(v.objectName(), "WMiGraficaCBEMA");
    // Element 24 is the curve code here, 1 for the ITIC curve; in the history window the same
    // element switches three-phase.
    EXPECT_EQ(v.a()[24], 1);
    EXPECT_EQ(v.a()[25], 1);
    EXPECT_EQ(v.a()[26], 1);
    for (const char* n : {"VERS", "TIPOLS", "COLORLS", "VERH", "TIPOLH", "COLORLH", "VERI", "TIPOLI", "COLORLI",
                          "RESALTAR1", "TIPOP1", "COLORP1", "RESALTAR2", "TIPOP2", "COLORP2", "RESALTAR3", "TIPOP3",
                          "COLORP3", "VEROK", "VERNOOK", "CURVA"})
        EXPECT_NE(clave().dword(n, -7), -7) << n;
    EXPECT_EQ(v.entero(c::kModoCursor), 3);
    EXPECT_EQ(v.entero(c::kEscalaManualX), 1);
    EXPECT_EQ(v.arreglo<double>(c::kMinimoX), std::vector<double>{0.001});
    EXPECT_EQ(v.entero(c::kEscalaX), 2);
    EXPECT_EQ(v.entero(c::kModoPuntos), 2);
    v.PEnset(v.h(), c::kEjeActual, 0);
    EXPECT_EQ(v.entero(c::kEscalaManualY), 1);
    EXPECT_EQ(v.arreglo<int32_t>(c::kTiposPunto), (std::vector<int32_t>{3, 5, 7}));
    EXPECT_EQ(v.arreglo<int32_t>(c::kColoresSeries), (std::vector<int32_t>{0, 0x0000FF, 0x00FF00}));
    // Every event at its duration in seconds; 0.0001 where none.
    const std::vector<double> x = v.arreglo<double>(c::kDatosX), y = v.arreglo<double>(c::kDatosY);
    EXPECT_DOUBLE_EQ(x[0], 0.02);
    EXPECT_DOUBLE_EQ(x[4 + 1], 0.6);
    EXPECT_DOUBLE_EQ(x[8 + 2], 0.1);
    // The filler of 0.0001 lies left of the axis minimum of 0.001, so empty slots fall outside the
    // frame.
    EXPECT_DOUBLE_EQ(x[1], 0.0001);
    EXPECT_EQ(y[0], 0.0);
    EXPECT_EQ(y[4 + 1], 75.0);
    // The curve: 14 points in black on the default white background.
    const std::vector<double> ax = v.arreglo<double>(c::kAnotacionX);
    ASSERT_EQ(ax.size(), 14u);
    // The curve is two lines in one array: the second starts at index 7, back at the left edge and
    // at 500 %. It has the same type, 38, that opens a duration segment in the history window.
    EXPECT_EQ(ax[7], 0.0001);
    EXPECT_EQ(v.arreglo<double>(c::kAnotacionY)[7], 500);
    EXPECT_EQ(v.arreglo<int32_t>(c::kAnotacionColor), std::vector<int32_t>(14, 0));
    EXPECT_EQ(v.arreglo<int32_t>(c::kAnotacionEje), std::vector<int32_t>(14, 0));
    EXPECT_EQ(v.arreglo<int32_t>(c::kAnotacionTipo)[7], 38);
    // A black background gets a white curve.
    v.SetColorFondo(0);
    v.CargarGrafica(nullptr);
    EXPECT_EQ(v.arreglo<int32_t>(c::kAnotacionColor), std::vector<int32_t>(14, 0xFFFFFF));
}

TEST_F(EventosCBEMA, SEMIF47OutsideOnlyAndTheCurveComesBack) {
    clave().writeDword("CURVA", 2);
    clave().writeDword("VEROK", 0);
    clave().writeDword("VERNOOK", 1);
    ponerProducto("COMPACTAR", 0);
    auto d = datos(cuatro());
    PruebaCBEMA v(*d);
    const std::vector<double> y = v.arreglo<double>(c::kDatosY);
    // Inside SEMI F47: the one-cycle interruption and the swell; outside: 75 % for 0.6 s and 60 % ... inside.
    EXPECT_EQ(y[0], kNo);
    EXPECT_EQ(y[4 + 1], 75.0);
    EXPECT_EQ(y[8 + 2], kNo);
    EXPECT_EQ(y[3], kNo);
    EXPECT_EQ(v.arreglo<double>(c::kAnotacionX).size(), 9u);
    // Hidden events still count for the graph of one event.
    EXPECT_EQ(v.IndiceEvento(1, 1), 1);
    // Removed by hand, the curve is drawn again by the zoom reset and by a rebuilt image.
    v.PEvset(v.h(), c::kAnotacionX, nullptr, 0);
    v.DeshacerZoom();
    EXPECT_EQ(v.arreglo<double>(c::kAnotacionX).size(), 9u);
    v.PEvset(v.h(), c::kAnotacionX, nullptr, 0);
    v.GestionarMensaje(c::kNotificaImagen);
    EXPECT_EQ(v.arreglo<double>(c::kAnotacionX).size(), 9u);
    // Curve code 0: nothing drawn, every event shown unless both flags are off.
    v.ajustar(24, 0);
    EXPECT_TRUE(v.arreglo<double>(c::kAnotacionX).empty());
    int valores = 0;
    for (double x : v.arreglo<double>(c::kDatosY))
        valores += x != kNo;
    // All four show although VEROK is still 0: with no curve there is no inside to hide.
    EXPECT_EQ(valores, 4);
    // Printing keeps the curve on the chart.
    v.ajustar(24, 1);
    fxtest::TempDir dir;
    QPrinter impresora(QPrinter::ScreenResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(QString::fromStdString((dir.path() / "c.pdf").string()));
    impresora.setPageOrientation(QPageLayout::Landscape); // as the print dialog opens
    v.ImprimirEn(impresora);
    EXPECT_EQ(v.arreglo<double>(c::kAnotacionX).size(), 14u);
}

TEST_F(EventosCBEMA, ACallerOfTwelveWordsAndTheHandOffs) {
    RegistroFalso* tablas = falso("Gridmill.qlx");
    ASSERT_NE(tablas, nullptr);
    ponerProducto("COMPACTAR", 1);
    auto d = datos(cuatro(), {40, 2, 0, 4, 0, 1200, 800, 50, 0, 30, 1, 2});
    PruebaCBEMA v(*d);
    // Word 11 of the caller's record is the curve code, word 8 goes to element 21 and word 9 to
    // element 22.
    EXPECT_EQ(v.a()[24], 2);
    EXPECT_EQ(v.a()[21], 0);
    EXPECT_EQ(v.a()[22], 30);
    // Settings from a caller are not stored: CURVA stays missing, where a window without them
    // writes its defaults, and COMPACTAR stays 1 although the caller sent 0.
    EXPECT_EQ(clave().dword("CURVA", -7), -7);
    EXPECT_EQ(fx::settings::Key::create(fx::settings::Scope::User, kProducto).dword("COMPACTAR", -7), 1);
    v.MostrarLista();
    ASSERT_EQ(tablas->registros.size(), 1u);
    EXPECT_EQ(tablas->registros[0].size(), 12u);
    EXPECT_EQ(tablas->registros[0][11], 2);
    // Short caller records keep the defaults.
    auto e = datos(cuatro(), {40, 2, 0, 4, 0, 1200});
    PruebaCBEMA w(*e);
    EXPECT_EQ(w.a()[24], 1);
    // The short record does contain a level of 1200, but it is cut off before the rest, so none of
    // its settings apply and the level stays at 1100.
    EXPECT_EQ(w.a()[1], 1100);
}

TEST_F(EventosCBEMA, TheRegistryGivesEachEventKindItsWindow) {
    auto d = datos(cuatro());
    for (int tipo : {10, 11, 19}) {
        fx::graphs::CrearVentana crear = fx::graphs::ventanaDeTipo(tipo);
        ASSERT_NE(crear, nullptr);
        // Declared before the window, so the columns are destroyed after it.
        fx::views::ColumnasSeries col;
        col[fx::views::kValores] = d->Valores;
        col[fx::views::kTiempos] = d->Tiempos;
        col[fx::views::kUnidades] = d->Unidades;
        col[fx::views::kNombres] = d->Nombres;
        col[fx::views::kDefiniciones] = d->Definiciones;
        col[fx::views::kIntervalos] = d->Intervalos;
        col[fx::views::kEtiquetas] = d->Etiquetas;
        col[fx::views::kFuentes] = d->Seleccion;
        std::unique_ptr<TWGraficaGenerica> w(crear(nullptr, nullptr, nullptr, col, nullptr, tablaTextos()));
        if (tipo == 10)
            EXPECT_NE(dynamic_cast<TWMiGraficaEH*>(w.get()), nullptr);
        else if (tipo == 11)
            EXPECT_NE(dynamic_cast<TWMiGraficaED*>(w.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<TWMiGraficaCBEMA*>(w.get()), nullptr);
    }
}

TEST_F(EventosCBEMA, ScreenshotsOfTheEventWindows) {
    ASSERT_TRUE(fx::views::fxr::GuardarTexto(fx::views::fxr::kIntervalos, "3,0,0,10,0,10,10,0,1,1,40,1,1,60,1,50\r\n"));
    poner("VERS", 1);
    poner("VERH", 1);
    poner("VERI", 1);
    poner("VERDURACIONES", 1);
    std::vector<Registro> r;
    // One event a minute over phases 1 to 3. Multiples of 7 are interruptions, the other multiples
    // of 4 swells, the rest sags from 61 to 99 %. Every ninth duration is a lower bound of 40 s;
    // the others grow from 170 to 5870 ms and so spread over the classes.
    for (int i = 0; i < 40; ++i)
        r.push_back({t(2024, 5, 2, 10, i, 0, 0), 1.0 + i % 3, i % 7 == 0 ? 3.0 : i % 4 == 0 ? 118.0 : 60.0 + i,
                     i % 9 == 0 ? -40000.0 : 20.0 + 150.0 * i});
    auto d = datos(r);
    const auto shots = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    auto foto = [&](QWidget& w, const char* nombre) {
        w.resize(900, 560);
        w.show();
        // An ASSERT in a lambda leaves only the lambda, so one window that fails to appear does
        // not stop the other pictures. The images are saved, not compared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.grab().save(QString::fromStdString((shots / nombre).string()));
    };
    Prueba eh(*d);
    eh.lectura(0, 3);
    foto(eh, "events-history.png");
    PruebaED ed(*d);
    foto(ed, "events-duration.png");
    PruebaCBEMA cb(*d);
    foto(cb, "events-tolerance-curve.png");
    TValorMultiple holder;
    // Given the same three levels as the data. It is shown like a plain widget and not executed,
    // so it does not wait for an answer.
    TWConfigurarED dialogo(&ed, &holder, 1100, 900, 100, tablaTextos());
    foto(dialogo, "events-duration-settings.png");
}

} // namespace
