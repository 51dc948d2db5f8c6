// The leakage-current and TES event tables over lists built as the table object hands them over.
#include "views/tables/TWMiTablaTES.h"
#include "views/tables/TWMiTablaVEF.h"

#include "framework/driver/DrivFlexBasico.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "tests/views/graphs/VistaFalsa.h"
#include "tests/views/tables/VentanasTabla.h"

#include <QAction>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace fx::views;

namespace {

// Stands in for the owner each window is built with. Both overrides return 0 and record nothing,
// so these tests judge the window by its own answers and the saved settings, not by what it tells
// its owner.
class TablaFalsa : public DrivFlexBasico {
public:
    TablaFalsa() { EntrarServicio(1234, "Aviso", "", 4, 1); }
    int GestionarEncuesta(int, Comando*, TValorMultiple*) override { return 0; }
    int GenerarListaComandos() override { return 0; }
};

// Stamps are offsets from 10:00:00 on 3 May 2005, so at(0, 140) lies 140 ms after at(0) and
// at(100) is 10:01:40. Times that must be equal or overlap can then be read off the arguments.
TTiempo at(int s, int ms = 0) {
    TTiempo t(2005, 5, 3, 10, 0, 0, 0);
    t.SumarSegundos(s);
    t.SumarMilesimas(ms);
    return t;
}

// Enters the whole vector as one entry of the list. A second call on the same column adds a second
// entry, which is how a further variable or event property gets its own place.
void tiempos(TValorMultiple& l, const std::vector<TTiempo>& t) {
    l.EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
}
void dobles(TValorMultiple& l, const std::vector<double>& v) {
    l.EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
}
// The length counts the closing zero, so an empty string still goes in as one character and keeps
// its entry in step with the other columns.
void texto(TValorMultiple& l, const std::string& s) {
    l.EntrarValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO);
}
// Word 2 is the period in seconds. Words 6, 7 and 8 come back in reverse order as words 5 to 7 of
// the record the event table hands over: 1100, 900, 100.
void definicion(TValorMultiple& l, int periodo_s) {
    std::vector<int32_t> def(13, 0);
    def[2] = periodo_s;
    def[6] = 100;
    def[7] = 900;
    def[8] = 1100;
    l.EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
}

// A stamp as the rows and subtitles show it (the date in the locale's order).
std::string texto(const TTiempo& t) { return t.ObtTexto(' ', '.', 0, 0, -1); }

using fxtest::cabecera;

// The name must be the object name of an existing action. findChild gives null for an unknown one,
// and that null is dereferenced here.
std::string pista(QWidget* v, const char* nombre) {
    return v->findChild<QAction*>(QLatin1String(nombre))->toolTip().toStdString();
}

// Keeps every window a test opens until TearDown, so one test can hold several. TearDown runs
// before the members are destroyed, so the owner object outlives the windows that point to it.
template <class V>
class Ventanas : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& v : ventanas)
            if (v) {
                // The pointer is read again after the close. Should the window delete itself while
                // closing, the QPointer is null by then and the delete does nothing.
                v->close();
                delete v.data();
            }
    }
    V* abrir(ColumnasSeries c) {
        auto* v = new V(nullptr, &tabla, nullptr, c, nullptr);
        ventanas.emplace_back(v);
        return v;
    }
    std::unique_ptr<TablaFalsa> propia = std::make_unique<TablaFalsa>();
    // Bound to what propia holds, so it has to stay declared after it: members are initialised in
    // declaration order.
    TablaFalsa& tabla = *propia;
    std::vector<QPointer<V>> ventanas;
};

// Three leakage records of 2, 3 and 1 samples; `periodo_s` of the definition.
ColumnasSeries fugas(std::vector<int32_t> fuente, int periodo_s = 1, std::string unidad = "mA") {
    ColumnasSeries c;
    const std::vector<TTiempo> t{at(0), at(1), at(100), at(101), at(102), at(200)};
    for (const char* nombre : {"Leakage (I1)", "Leakage (I2)"}) {
        dobles(c[kValores], {1.5, 2, 3, 4, 5, 6});
        tiempos(c[kTiempos], t);
        texto(c[kUnidades], unidad);
        texto(c[kNombres], nombre);
        definicion(c[kDefiniciones], periodo_s);
        // Pairs of first and last sample index, one pair per record: 0-1, 2-4 and 5-99. The last
        // end is cut to the six samples there are, so the third page has the single row 6.0.
        dobles(c[kIntervalos], {0, 1, 2, 4, 5, 99}); // the last range beyond the samples
        tiempos(c[kTiemposPagina], {at(0), at(100), at(200)});
        fx::enterWords(&c[kFuentes], fuente);
        dobles(c[kDecimales], {1});
    }
    return c;
}

using VentanaVEF = Ventanas<TWMiTablaVEF>;

// A button's hint numbers the page it leads to, counted from one, against the number of records.
// Where a button leads nowhere the number goes away, except right after opening, when Previous
// still reads 0/3.
TEST_F(VentanaVEF, OnePagePerRecordWithHintsAndRestoredPage) {
    TWMiTablaVEF* v = abrir(fugas({0, 0, 0}));
    EXPECT_EQ(v->windowTitle().toStdString(), "Leakage List");
    EXPECT_EQ(v->DameSubtitulo(), texto(at(0)));
    ASSERT_EQ(v->NumFilas(), 2);
    EXPECT_EQ(v->TextosFila(1), (std::vector<std::string>{texto(at(1)), "2.0", "2.0"}));
    // Set before the buttons are: both numbered right after opening.
    EXPECT_EQ(pista(v, "Previous"), "Previous interval (0/3)");
    EXPECT_EQ(pista(v, "Next"), "Next interval (2/3)");
    // Going forward and back returns to the first page through the buttons, which renews the
    // hints: Previous loses the 0/3 it had after opening.
    v->NextClick();
    v->PreviousClick();
    EXPECT_EQ(pista(v, "Previous"), "Previous interval");
    v->NextClick();
    EXPECT_EQ(v->NumFilas(), 3);
    EXPECT_EQ(pista(v, "Previous"), "Previous interval (1/3)");
    EXPECT_EQ(pista(v, "Next"), "Next interval (3/3)");
    v->NextClick();
    EXPECT_EQ(v->NumFilas(), 1);
    EXPECT_EQ(v->TextosFila(0)[1], "6.0");
    EXPECT_EQ(pista(v, "Next"), "Next interval");

    struct Caso {
        int pedida, abierta;
    };
    // Word 4 of the source asks for a page, counted from zero, and is brought into 0 to 2: 7 opens
    // page 2, -3 opens page 0 and 1 is taken as it is.
    for (const Caso k : {Caso{7, 2}, Caso{-3, 0}, Caso{1, 1}}) {
        TWMiTablaVEF* w = abrir(fugas({0, 0, 0, 4, k.pedida}));
        EXPECT_EQ(w->DameIntervalo(), k.abierta) << k.pedida;
    }
    // Four words hold no page, so the window opens on the first record.
    EXPECT_EQ(abrir(fugas({0, 0, 0, 4}))->DameIntervalo(), 0);
}

// The first three source words go out as they came in, followed by level 0 and the page shown. One
// NextClick makes that page 1, hence {0, 7, 0, 0, 1}, once for each of the two variables.
TEST_F(VentanaVEF, HandOverCarriesNoGroupingAndTheShownRecord) {
    fxtest::VistasFalsas carpeta;
    TWMiTablaVEF* v = abrir(fugas({0, 7, 0}));
    v->NextClick();
    for (const char* nombre : {"Plotmill.qlx", "Outmill.qlx"}) {
        // Held loaded while the window makes its own call, so that the state cleared here is the
        // one the call fills in and the checks below read.
        fx::loader::Library vista = fx::loader::Library::load(nombre);
        ASSERT_TRUE(vista) << vista.status().message;
        EstadoVistaFalsa* e = vista.entry<EstadoVistaFalsa*()>("estadoVistaFalsa")();
        *e = EstadoVistaFalsa{};
        if (std::string(nombre) == "Plotmill.qlx")
            v->MostrarGrafica();
        else
            v->ExportarTabla();
        EXPECT_EQ(e->llamadas, 1) << nombre;
        EXPECT_EQ(e->fuentes, (std::vector<std::vector<int32_t>>(2, {0, 7, 0, 0, 1}))) << nombre;
    }
}

// The period decides how a row's time is written: 86400 seconds gives the bare date and 604800 a
// week text. A heading takes the name inside the brackets, I1, and adds the unit in brackets
// unless it is empty.
TEST_F(VentanaVEF, PeriodLabelsEmptyUnitAndNoRecords) {
    TWMiTablaVEF* v = abrir(fugas({0, 0, 0}, 86400, ""));
    EXPECT_EQ(v->TextosFila(0)[0], "03/05/2005");
    EXPECT_EQ(cabecera(v), (std::vector<std::string>{"Date of sample", "I1", "I2"}));
    v = abrir(fugas({0, 0, 0}, 604800));
    EXPECT_EQ(cabecera(v), (std::vector<std::string>{"Date of sample", "I1 (mA)", "I2 (mA)"}));
    EXPECT_EQ(v->TextosFila(0)[0], v->TextoIntervalo(at(0), -1, false, 604800, false));
    EXPECT_NE(v->TextosFila(0)[0].find("Week"), std::string::npos);

    // The value entry exists but has no elements, and no stamps or ranges are entered at all. The
    // window must still open and paint, with no rows, an empty heading and Next switched off.
    ColumnasSeries vacia;
    dobles(vacia[kValores], {});
    texto(vacia[kNombres], "Leakage (I1)");
    texto(vacia[kUnidades], "mA");
    definicion(vacia[kDefiniciones], 1);
    fx::enterWords(&vacia[kFuentes], {0, 0, 0});
    v = abrir(std::move(vacia));
    EXPECT_EQ(v->NumFilas(), 0);
    EXPECT_EQ(v->DameSubtitulo(), "");
    EXPECT_FALSE(v->findChild<QAction*>(QLatin1String("Next"))->isEnabled());
    EXPECT_FALSE(v->grab().toImage().isNull());
}

// One event and its samples. In the subtitle medio appears after Vm and previo after Va. A
// negative duration is shown without its sign: -300 reads 300 ms.
struct Evento {
    TTiempo inicio;
    double valor, duracion_ms, fase, medio, previo;
    std::vector<std::pair<TTiempo, double>> muestras;
};

// Turns events into the columns of one variable. Samples of all events run on in one list, and
// each of the six properties becomes its own entry with one number per event, in the order of
// props.
ColumnasSeries eventos(const std::vector<Evento>& ev, std::vector<int32_t> fuente = {0, 0, 0}) {
    ColumnasSeries c;
    std::vector<TTiempo> t, inicios;
    std::vector<double> v, rangos;
    std::vector<double> p[6];
    for (const Evento& e : ev) {
        // First and last index of the event's samples. Events of 3, 2 and 1 samples give 0-2, 3-4
        // and 5-5. An event without samples would give an end before its start.
        rangos.push_back(static_cast<double>(t.size()));
        for (const auto& [ts, x] : e.muestras) {
            t.push_back(ts);
            v.push_back(x);
        }
        rangos.push_back(static_cast<double>(t.size()) - 1);
        inicios.push_back(e.inicio);
        const double props[6] = {e.valor, e.duracion_ms, e.fase, e.medio, e.previo, 0};
        for (int k = 0; k < 6; ++k)
            p[k].push_back(props[k]);
    }
    dobles(c[kValores], v);
    tiempos(c[kTiempos], t);
    texto(c[kUnidades], "%");
    texto(c[kNombres], "Events (Meter 7)");
    definicion(c[kDefiniciones], 0);
    dobles(c[kIntervalos], rangos);
    tiempos(c[kTiemposPagina], inicios);
    for (auto& x : p)
        dobles(c[kEtiquetas], x);
    fx::enterWords(&c[kFuentes], fuente);
    dobles(c[kDecimales], {1});
    return c;
}

fx::settings::Key producto() {
    return fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
}

using VentanaTES = Ventanas<TWMiTablaTES>;

TEST_F(VentanaTES, OverlappingPhasesMergeIntoRowsWithTheEventSubtitle) {
    // The settings outlive a test, so the stored values are removed first; otherwise the checks of
    // the first-run values below would read what an earlier test left behind.
    producto().deleteSubKey("PROPIEDADESTES");
    producto().deleteValue("COMPACTAR");
    producto().deleteValue("HISTERESIS");
    producto().deleteValue("VERTRIFASICOS");
    ASSERT_TRUE(producto().writeDword("HISTERESIS", 35)); // kept: written only when missing
    // A sag of phase 1 and, overlapping it, an incomplete overvoltage of phase 2; a phase-4 record makes none.
    const std::vector<Evento> ev = {
        {at(0, 120), 85, 250, 1, 86, 99, {{at(0, 120), 85}, {at(0, 140), 86}, {at(0, 160), 87}}},
        {at(0, 140), 110, -300, 2, 105, 100, {{at(0, 140), 110}, {at(0, 150), 111}}},
        {at(50), 50, 10, 4, 50, 100, {{at(50), 50}}},
    };
    TWMiTablaTES* v = abrir(eventos(ev));
    EXPECT_EQ(v->windowTitle().toStdString(), "Events (Meter 7)");
    ASSERT_EQ(v->DameNumEventos(), 2);
    // Compaction on by default, yet the two are of different phases.
    EXPECT_EQ(v->DameSubtitulo(), "Sag (Phase 1), " + texto(at(0, 120)) + " (250 ms), 85.0% (Vm 86.0%, Va 99.0%)");
    // The samples at 120, 140, 150 and 160 ms make four rows. Both phases have one at 140 ms, so
    // that row holds 86.0 and 110.0; a phase without a sample at a row's time shows a question
    // mark.
    ASSERT_EQ(v->NumFilas(), 4);
    EXPECT_EQ(v->TextosFila(0), (std::vector<std::string>{texto(at(0, 120)), "85.0", "?", "?"}));
    EXPECT_EQ(v->TextosFila(1), (std::vector<std::string>{texto(at(0, 140)), "86.0", "110.0", "?"}));
    EXPECT_EQ(v->TextosFila(2), (std::vector<std::string>{texto(at(0, 150)), "?", "111.0", "?"}));
    v->NextClick();
    EXPECT_EQ(v->DameSubtitulo(),
              "Overvoltage (Phase 2), " + texto(at(0, 140)) + " (300 ms), 110.0% (Vm 105.0%, Va 100.0%)");
    EXPECT_EQ(pista(v, "Previous"), "Previous interval (1/2)");

    // First run: the nineteen values and the shared three where missing.
    const auto k = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTES");
    EXPECT_EQ(k.readDword("TIPOLH"), 3);
    EXPECT_EQ(k.readDword("COLORP3"), 2);
    EXPECT_EQ(k.readDword("VERDURACIONES"), 0);
    EXPECT_EQ(producto().readDword("COMPACTAR"), 1);
    EXPECT_EQ(producto().readDword("HISTERESIS"), 35);
    EXPECT_EQ(producto().readDword("VERTRIFASICOS"), 0);
    // With true the record has eleven words: three of the source, the level, the page, the limits
    // 1100, 900 and 100, then compaction 1, hysteresis 35 and the three-phase view 0. With false
    // it stops after the page.
    EXPECT_EQ(v->RegistroEntrega(0, true), (std::vector<int32_t>{0, 0, 0, 0, 1, 1100, 900, 100, 1, 35, 0}));
    EXPECT_EQ(v->RegistroEntrega(0, false), (std::vector<int32_t>{0, 0, 0, 0, 1}));
    v->resize(600, 300);
    EXPECT_FALSE(v->grab().toImage().isNull());
}

TEST_F(VentanaTES, SameTimeSamplesCallerRecordAndDialog) {
    // Four samples of one time, two of them of phase 1, fill two rows; the second event overlaps the first.
    const std::vector<Evento> ev = {
        {at(0), 80, 100, 1, 80, 100, {{at(0), 80}, {at(0), 81}}},
        {at(0), 82, 100, 2, 80, 100, {{at(0), 82}}},
        {at(0), 83, 100, 3, 80, 100, {{at(0), 83}}},
        {at(5), 120, 100, 1, 80, 100, {{at(5), 120}}},
    };
    ASSERT_TRUE(producto().writeDword("COMPACTAR", 0));
    ASSERT_TRUE(producto().writeDword("VERTRIFASICOS", 0));
    TWMiTablaTES* v = abrir(eventos(ev));
    ASSERT_EQ(v->DameNumEventos(), 4);
    ASSERT_EQ(v->NumFilas(), 2);
    // Three samples a row at most; a phase's second sample of one time overwrites its first.
    EXPECT_EQ(v->TextosFila(0), (std::vector<std::string>{texto(at(0)), "81.0", "82.0", "?"}));
    EXPECT_EQ(v->TextosFila(1), (std::vector<std::string>{texto(at(0)), "?", "?", "83.0"}));

    // An 11-word record: page k lowered to the last, the three-phase view from word 10, the shared three
    // neither read nor written.
    ASSERT_TRUE(producto().writeDword("HISTERESIS", 77));
    v = abrir(eventos(ev, {0, 0, 0, 0, 9, 1000, 800, 50, 1, 20, 1}));
    // The three events at at(0) are of phases 1, 2 and 3 and overlap, so the three-phase view
    // joins them into one. With the event at at(5) that leaves two, and the requested page 9
    // becomes page 1.
    EXPECT_EQ(v->DameNumEventos(), 2);
    EXPECT_EQ(v->DameIntervalo(), 1);
    EXPECT_NE(v->DameSubtitulo().find("(III)"), std::string::npos);
    EXPECT_EQ(producto().readDword("HISTERESIS"), 77);
    EXPECT_EQ(v->RegistroEntrega(0, true), (std::vector<int32_t>{0, 0, 0, 0, 1, 1000, 800, 50, 1, 20, 1}));

    // An unchanged dialog keeps the page; a change rebuilds from the first.
    const auto predeterminado = TWMiTablaTES::dialogoAjustes;
    TWMiTablaTES::dialogoAjustes = [](QWidget*, TValorMultiple*, const fx::strings::Table&) { return false; };
    v->Propiedades();
    EXPECT_EQ(v->DameIntervalo(), 1);
    TWMiTablaTES::dialogoAjustes = [](QWidget*, TValorMultiple* a, const fx::strings::Table&) {
        a->Posicionar(0);
        int t = 0, n = 0;
        // Word 24 of the first entry carries the three-phase choice. Clearing it splits the joined
        // event again, so the count goes from two to four.
        static_cast<int32_t*>(a->DamePuntero(&t, &n))[24] = 0;
        return true;
    };
    v->Propiedades();
    EXPECT_EQ(v->DameIntervalo(), 0);
    EXPECT_EQ(v->DameNumEventos(), 4); // compaction joins events of one phase only
    TWMiTablaTES::dialogoAjustes = predeterminado; // the shipped dialog for the tests after this one
}

// Two samples 10 ms apart in the year 2101 must each give a row. The event is of phase 2, so its
// values stand in the second value column.
TEST_F(VentanaTES, SamplesStampedAfter2100AreRows) {
    ASSERT_TRUE(producto().writeDword("VERTRIFASICOS", 0));
    TTiempo t(2101, 2, 1, 0, 0, 0, 0), u = t;
    u.SumarMilesimas(10);
    TWMiTablaTES* v = abrir(eventos({{t, 80, 20, 2, 80, 100, {{t, 80}, {u, 81}}}}));
    ASSERT_EQ(v->NumFilas(), 2);
    EXPECT_EQ(v->TextosFila(0), (std::vector<std::string>{texto(t), "?", "80.0", "?"}));
    EXPECT_EQ(v->TextosFila(1), (std::vector<std::string>{texto(u), "?", "81.0", "?"}));
}

TEST_F(VentanaTES, NoEventsGiveNoPage) {
    // The event has phase 0, which belongs to none of the three phases. It is left out, and the
    // list is as empty as if no event had come.
    TWMiTablaTES* v = abrir(eventos({{at(0), 50, 10, 0, 50, 100, {{at(0), 50}}}}));
    EXPECT_EQ(v->DameNumEventos(), 0);
    EXPECT_EQ(v->NumFilas(), 0);
    EXPECT_EQ(v->DameSubtitulo(), "");
    EXPECT_FALSE(v->grab().toImage().isNull());
}

} // namespace

// The semicycles table's settings, from the tool bar and from the list's menu as a person presses them.
TEST_F(VentanaTES, PropertiesFromTheToolBarAndTheMenu) {
    TWMiTablaTES* v = abrir(eventos({{at(0), 50, 10, 1, 50, 100, {{at(0), 50}}}}));
    fxtest::esperarPropiedades(v, "WConfigurarTablaTES");
}

// The leakage table has no settings of its own: neither the button nor the entry shows.
TEST_F(VentanaVEF, NoPropertiesToPress) {
    TWMiTablaVEF* v = abrir(fugas({0, 0, 0}));
    EXPECT_FALSE(fxtest::pulsarPropiedades(v, false));
    EXPECT_FALSE(fxtest::pulsarPropiedades(v, true));
}
