// The events-history table window over event pages built as the table object hands them over: rows, columns
// and images by the view flags, the settings from the registry or the caller, the printout's lines and the
// double click that hands the clicked event to the tables plug-in (a fake Gridmill.qlx).
#include "views/tables/TWMiTablaEH.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/PaginaEventos.h"
#include "tests/views/graphs/VistaFalsa.h"
#include "tests/views/tables/VentanasTabla.h"

#include <QImage>
#include <QPointer>
#include <QTableView>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace fx::views;

namespace {

// Stands in for the table object the window reads from. The 5 it answers for page 0, property 3
// comes back as the fourth word of the hand-over records checked below.
class TablaFalsa : public DrivFlexBasico {
public:
    TablaFalsa() { EntrarServicio(1234, "Aviso", "", 4, 1); }
    int GetProperty(int pagina, int propiedad, int* valor) override {
        // Other properties return 0 and leave valor untouched.
        if (pagina != 0 || propiedad != 3) return 0;
        *valor = 5;
        return 1;
    }
    using DrivFlexBasico::GetProperty;
    int GestionarEncuesta(int, Comando*, TValorMultiple*) override { return 0; }
    int GenerarListaComandos() override { return 0; }
};

// Answers 10022 with a page and a property.
class DriverFalso : public DrivFlexBasico {
public:
    // Keeps the first word of each parameter so that a test can compare the whole question, then
    // answers with two words: the page, then the property. Another code gets -1 and is not
    // recorded.
    int ProgCom(Comando* orden, TValorMultiple* r, int, ObjGen*) override {
        if (orden->Codigo != 10022) return -1;
        std::vector<int32_t> p;
        for (int i = 0; i < orden->NumParametros(); ++i)
            p.push_back(fx::wordsOf((*orden)[i]).at(0));
        preguntas.push_back(p);
        fx::enterWords(r, {pagina, propiedad});
        return 0;
    }
    // The answer given to the next question. A test may change it between double clicks; a page of
    // -1 makes the window hand nothing over.
    int32_t pagina = 1007, propiedad = 3;
    std::vector<std::vector<int32_t>> preguntas;
};

TTiempo at(int s, int ms = 0) { return fxtest::instante(s, ms); }
using Registro = fxtest::RegistroEvento;
const auto pagina = fxtest::paginaEventos;

// create opens the key or makes it, so the tests can read and write settings without checking
// first whether the key exists.
fx::settings::Key producto() {
    return fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
}

using fxtest::cabecera;

// The image number is kept in the first column under the role after Qt::UserRole, so the icon
// choice can be checked without comparing pixels.
int imagen(QWidget* v, int fila) {
    auto* vista = v->findChild<QTableView*>(QStringLiteral("Lista"));
    return vista->model()->index(fila, 0).data(Qt::UserRole + 1).toInt();
}

std::string texto(const TTiempo& t) { return t.ObtTexto(' ', '.', 0, 0, -1); }

class VentanaEH : public ::testing::Test {
protected:
    // Settings outlive a window, so what one test wrote would reach the next. With these removed,
    // each test starts as on a first run unless it writes its own values.
    void SetUp() override {
        producto().deleteSubKey("PROPIEDADESTH");
        producto().deleteValue("COMPACTAR");
        producto().deleteValue("HISTERESIS");
    }
    // Runs before the fixture's members are destroyed, so the windows go while the table they
    // point to still exists. The QPointer is null for a window the test has already deleted, which
    // avoids a second delete. The dialog hook is static and has to be put back for later tests.
    void TearDown() override {
        for (auto& v : ventanas)
            if (v) {
                v->close();
                delete v.data();
            }
        TWMiTablaEH::dialogoAjustes = original;
    }
    // The fixture keeps track of the window and deletes it in TearDown. Settings a test wants the
    // window to find must be written before this call.
    TWMiTablaEH* abrir(ColumnasSeries c) {
        auto* v = new TWMiTablaEH(nullptr, &tabla, nullptr, c, nullptr);
        ventanas.emplace_back(v);
        return v;
    }
    // Has to stay above tabla: members are initialised in declaration order, and the reference
    // binds to the object held here.
    std::unique_ptr<TablaFalsa> propia = std::make_unique<TablaFalsa>();
    TablaFalsa& tabla = *propia;
    std::vector<QPointer<TWMiTablaEH>> ventanas;
    decltype(TWMiTablaEH::dialogoAjustes) original = TWMiTablaEH::dialogoAjustes;
};

// At the levels 110 %, 90 %, 10 %: a swell, two sags 10 ms apart (compacted at 20 ms), an incomplete sag of
// phase 2, a 100 % event of phase 3 (filtered), an interruption at the interruption level (a sag by type) and
// a phase-4 record that makes none. None overlaps another phase's.
const std::vector<Registro> kRegistros = {
    {at(0), 110, 250, 1, 104, 99.94}, {at(1), 50, 10, 1},        {at(1, 20), 60, 10, 1},   {at(4), 80, -250, 2},
    {at(10), 100, 60000, 3},          {at(100), 10, 3725500, 2}, {at(200), 50, 10, 4},
};

} // namespace

// With nothing stored, opening the window writes the defaults: compaction on, 20 ms of hysteresis
// and all seven view flags (127).
TEST_F(VentanaEH, FirstRunRowsImagesAndPrintedLines) {
    TWMiTablaEH* v = abrir(pagina(kRegistros, {at(0), at(200)}, {0, 0, 0}));
    EXPECT_EQ(producto().readDword("COMPACTAR"), 1);
    EXPECT_EQ(producto().readDword("HISTERESIS"), 20);
    EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTH").readDword("VER"), 127);
    EXPECT_EQ(v->windowTitle().toStdString(), "Events (Meter 7) List");
    EXPECT_EQ(cabecera(v), (std::vector<std::string>{"Event", "Duration", "Phase 1", "Phase 2", "Phase 3"}));
    // Seven records give five rows: the two close sags become one and the phase-4 record is
    // dropped.
    ASSERT_EQ(v->NumFilas(), 5);
    EXPECT_EQ(v->TextosFila(0), (std::vector<std::string>{texto(at(0)), "250.0 ms", "110.0% (Vm 104.0%, Va 99.9%)", "", ""}));
    // The first sag starts at 1.000 s and the second ends at 1.020 + 0.010 = 1.030 s, so the
    // merged event lasts 30 ms, the 10 ms gap included.
    EXPECT_EQ(v->TextosFila(1)[1], "30.0 ms") << "two sags compacted";
    // A negative duration marks an event whose end is not known: -250 is shown as more than 250
    // ms.
    EXPECT_EQ(v->TextosFila(2)[1], ">250.0 ms");
    EXPECT_EQ(v->TextosFila(3)[1], "1 min");
    EXPECT_EQ(v->TextosFila(3)[4], "100.0% (Vm 100.0%, Va 100.0%)");
    // 3725500 ms is 3600000 + 120000 + 5000 + 500. Units that come to zero are left out, as in the
    // plain "1 min" of the row before.
    EXPECT_EQ(v->TextosFila(4), (std::vector<std::string>{texto(at(100)), "1 h 2 min 5 s 500.0 ms", "",
                                                          "10.0% (Vm 100.0%, Va 100.0%)", ""}));
    // 12 is the swell, 13 a sag, 11 the filtered event and 14 the interruption. An event exactly
    // at the 10 % level already counts as an interruption.
    EXPECT_EQ((std::vector<int>{imagen(v, 0), imagen(v, 1), imagen(v, 2), imagen(v, 3), imagen(v, 4)}),
              (std::vector<int>{12, 13, 13, 11, 14}));
    // Levels are held in tenths of a percent, so 1100 is written as 110.0%.
    EXPECT_EQ(v->LineaAjustes(), "Events compacted using hysteresis (20 ms), Thresholds filter (110.0%, 90.0%, 10.0%)\n"
                                 "Displayed data: Overvoltages, Sags, Interruptions, Filtered");
    // The printout carries both lines and the row marks.
    const std::string impreso = fxtest::textoImpreso(v);
    ASSERT_FALSE(impreso.empty());
    EXPECT_NE(impreso.find("Events compacted using hysteresis (20 ms), Thresholds filter (110.0%, 90.0%, 10.0%)"),
              std::string::npos)
        << impreso;
    EXPECT_NE(impreso.find("Displayed data: Overvoltages, Sags, Interruptions, Filtered"), std::string::npos);
    EXPECT_NE(impreso.find(texto(at(0)) + " (S)"), std::string::npos);
    // Graph and export records from the registry's settings.
    EXPECT_EQ(v->RegistroEntrega(0, true), (std::vector<int32_t>{0, 0, 0, 5, 0, 1100, 900, 100, 20, 127, 1}));
    // The two forms share the first eight words: source, grouping, page and the three levels. The
    // graph form (true) then ends in hysteresis, view flags, compaction; this one ends in
    // compaction, hysteresis, three-phase.
    EXPECT_EQ(v->RegistroEntrega(0, false), (std::vector<int32_t>{0, 0, 0, 5, 0, 1100, 900, 100, 1, 20, 0}));
}

TEST_F(VentanaEH, ViewFlagsPickColumnsAndRows) {
    // The low bits of ver choose the kinds of event (1 swells, 2 sags, 4 interruptions, 8
    // filtered), 0x10 to 0x40 the phases and 0x80 the single three-phase column. 0x5F lacks 0x20,
    // so phase 2 loses its column and its two rows, the sag and the interruption: 5 - 2 = 3.
    struct Caso {
        int32_t ver;
        std::vector<std::string> columnas;
        int filas;
    };
    const Caso casos[] = {
        {0x5F, {"Event", "Duration", "Phase 1", "Phase 3"}, 3},
        {0x00, {"Event", "Duration"}, 0},
        {0x7F & ~2, {"Event", "Duration", "Phase 1", "Phase 2", "Phase 3"}, 3}, // sags hidden
        {0xF8, {"Event", "Duration", "Phase III"}, 1},                        // three-phase: only the filtered
    };
    for (const Caso& k : casos) {
        ASSERT_TRUE(fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTH")
                        .writeDword("VER", k.ver));
        TWMiTablaEH* v = abrir(pagina(kRegistros, {at(0), at(200)}, {0, 0, 0}));
        EXPECT_EQ(cabecera(v), k.columnas) << k.ver;
        EXPECT_EQ(v->NumFilas(), k.filas) << k.ver;
        if (k.ver == 0x5F) {
            EXPECT_EQ(v->TextosFila(2)[3], "100.0% (Vm 100.0%, Va 100.0%)");
        }
        if (k.ver == 0xF8) {
            EXPECT_EQ(v->TextosFila(0).size(), 3u);
            EXPECT_EQ(v->TextosFila(0)[2], "100.0% (Vm 100.0%, Va 100.0%)");
        }
        if (k.ver == 0) {
            // With no kind chosen the second line is the bare heading, without a colon or a list.
            EXPECT_EQ(v->LineaAjustes().substr(v->LineaAjustes().find('\n') + 1), "Displayed data");
        }
    }
}

// An eleven-word record carries its own levels, compaction, hysteresis and three-phase choice,
// which win over the key. The kinds of event still come from VER.
TEST_F(VentanaEH, CallerRecordSetsLevelsCompactionAndThreePhase) {
    ASSERT_TRUE(producto().writeDword("HISTERESIS", 5));
    ASSERT_TRUE(fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTH")
                    .writeDword("VER", 0x7F & ~1)); // no overvoltages
    // Levels 120/95/10, not compacted, three-phase; two pages, the caller's second.
    TWMiTablaEH* v = abrir(pagina(kRegistros, {at(0), at(4), at(10), at(200)},
                                  {0, 0, 0, 5, 1, 1200, 950, 100, 0, 30, 1}));
    const fx::views::historial::AjustesEH a = v->DameAjustes();
    // The view joins both sources: 0x7E from the key and 0x80 from the record's last word.
    EXPECT_EQ((std::vector<int32_t>{a.nivelS, a.nivelH, a.nivelI, a.compactar, a.histeresis, a.vista}),
              (std::vector<int32_t>{1200, 950, 100, 0, 30, 0x7E | 0x80}));
    // The record's 30 ms and its compaction choice are not written back: the key keeps its 5, and
    // COMPACTAR stays absent.
    EXPECT_EQ(producto().readDword("HISTERESIS"), 5);
    EXPECT_FALSE(producto().readDword("COMPACTAR").has_value());
    EXPECT_EQ(v->DameIntervalo(), 1);
    EXPECT_EQ(cabecera(v), (std::vector<std::string>{"Event", "Duration", "Phase III"}));
    // The four times are two start and end pairs, and page 1 runs from 10 s to 200 s. It holds the
    // filtered event and the interruption; the phase-4 record makes no row.
    ASSERT_EQ(v->NumFilas(), 2);
    EXPECT_EQ(v->TextosFila(0)[0], texto(at(10)));
    EXPECT_EQ(v->RegistroEntrega(0, true), (std::vector<int32_t>{0, 0, 0, 5, 1, 1200, 950, 100, 30, 0xFE, 0}));
    EXPECT_EQ(v->RegistroEntrega(0, false), (std::vector<int32_t>{0, 0, 0, 5, 1, 1200, 950, 100, 0, 30, 1}));
    EXPECT_EQ(v->LineaAjustes().substr(0, v->LineaAjustes().find('\n')),
              "Events not compacted, Thresholds filter (120.0%, 95.0%, 10.0%)");

    // The dialog's change recounts with the new record.
    TWMiTablaEH::dialogoAjustes = [](QWidget*, TValorMultiple* l, int32_t, int32_t, int32_t, const fx::strings::Table&) {
        // The list's first entry holds the settings as words in the order compared above, so word
        // 5 is the view. Writing 0x7F drops the three-phase bit and brings overvoltages back.
        l->Posicionar(0);
        int t = 0, n = 0;
        static_cast<int32_t*>(l->DamePuntero(&t, &n))[5] = 0x7F;
        return true;
    };
    v->Propiedades();
    EXPECT_EQ(cabecera(v).size(), 5u);
    // The per-phase columns return, but the page has no swell, so the row count stays at two.
    EXPECT_EQ(v->NumFilas(), 2);
}

namespace {

using CarpetaFalsa = fxtest::VistasFalsas;

} // namespace

TEST_F(VentanaEH, DoubleClickHandsTheClickedEventToTheTables) {
    CarpetaFalsa carpeta;
    auto* driver = new DriverFalso();
    ASSERT_TRUE(fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTH")
                    .writeDword("VER", 0x7F & ~2)); // sags hidden, compaction on
    TWMiTablaEH* v = abrir(pagina(kRegistros, {at(0), at(200)}, {4, 0, driver->handle()}));
    fx::loader::Library vista = fx::loader::Library::load("Gridmill.qlx");
    ASSERT_TRUE(vista) << vista.status().message;
    EstadoVistaFalsa* e = vista.entry<EstadoVistaFalsa*()>("estadoVistaFalsa")();
    *e = EstadoVistaFalsa{};
    // With two rows selected there is no single event to hand over, so neither the driver nor the
    // plug-in is called.
    v->SeleccionarFilas({0, 1});
    v->DobleClick();
    EXPECT_EQ(e->llamadas, 0);
    EXPECT_TRUE(driver->preguntas.empty());
    // Row 1 shows the filtered event: event 3 of the compacted view (swell, the two sags as one, the sag).
    v->SeleccionarFilas({1});
    v->DobleClick();
    EXPECT_EQ(driver->preguntas, (std::vector<std::vector<int32_t>>{{37, 2}}));
    ASSERT_EQ(e->llamadas, 1);
    EXPECT_EQ(e->liberados, 1);
    // The driver's answer and handle come first. The fifth word is the event's index in the
    // compacted list, 3, and not its row, 1: the hidden sags still count. The settings follow, so
    // that the receiver can number events the same way.
    EXPECT_EQ(e->fuentes,
              (std::vector<std::vector<int32_t>>{{1007, 3, driver->handle(), 0, 3, 1100, 900, 100, 1, 20, 0}}));
    // The row is still selected, but a page of -1 leaves the call count at one.
    driver->pagina = -1;
    v->DobleClick();
    EXPECT_EQ(e->llamadas, 1);
    v->resize(640, 300);
    const auto capturas = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(capturas);
    EXPECT_TRUE(v->grab().save(QString::fromStdString((capturas / "table-WMiTablaEH.png").string())));
    v->close();
    // The window holds a reference on the driver and must go first; DecRef then reports the last
    // reference gone, and the test may delete the driver.
    delete v;
    EXPECT_TRUE(driver->DecRef());
    delete driver;
}

TEST_F(VentanaEH, AnEmptyPageOrAStaleDriverHandsNothingOver) {
    CarpetaFalsa carpeta;
    fx::loader::Library vista = fx::loader::Library::load("Gridmill.qlx");
    ASSERT_TRUE(vista) << vista.status().message;
    EstadoVistaFalsa* e = vista.entry<EstadoVistaFalsa*()>("estadoVistaFalsa")();
    *e = EstadoVistaFalsa{};
    // No record: no row, and a double click has no row to hand over.
    auto* driver = new DriverFalso();
    TWMiTablaEH* v = abrir(pagina({}, {}, {4, 0, driver->handle()}));
    EXPECT_EQ(v->NumFilas(), 0);
    v->SeleccionarFilas({0});
    v->DobleClick();
    EXPECT_TRUE(driver->preguntas.empty());
    // A driver gone since the selection: the rows stay, the double click asks nobody.
    v->close();
    delete v; // its reference on the driver with it
    // The number is read while the driver lives and used after its deletion, which makes it a
    // stale handle.
    const int32_t viejo = driver->handle();
    EXPECT_TRUE(driver->DecRef());
    delete driver;
    v = abrir(pagina(kRegistros, {at(0), at(200)}, {4, 0, viejo}));
    EXPECT_GT(v->NumFilas(), 0);
    v->SeleccionarFilas({0});
    v->DobleClick();
    EXPECT_EQ(e->llamadas, 0);
}

// The events-history table's settings, from the tool bar and from the list's menu as a person presses them.
TEST_F(VentanaEH, PropertiesFromTheToolBarAndTheMenu) {
    TWMiTablaEH* v = abrir(pagina(kRegistros, {at(0), at(200)}, {0, 0, 0}));
    // The dialog hook is left as it was, so the dialog awaited here is the window's own.
    fxtest::esperarPropiedades(v, "WConfigurarTablaEH");
}
