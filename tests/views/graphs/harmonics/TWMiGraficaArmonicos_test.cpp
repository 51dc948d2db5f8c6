/*
 * Tests the four harmonics windows, their labelling and axis rules, the limit filter, printing and
 * the registry that picks a window for each kind of graph. A Forma describes the recording wanted,
 * datos() turns it into the ten lists, and Prueba wraps a window class so that the chart's state
 * can be read back through its own property calls. The filter dialog is replaced by a stored
 * answer: a test sets eleccion, calls Propiedades and inspects marks, colours and records. Product
 * settings outlive a test, so those that change the decimals write 0 back at the end.
 */
#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/graphs/harmonics/falsos.h"
#include "tests/views/shared/CasaPrueba.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/graphs/harmonics/TWMiGraficaArmonicos.h"

#include "framework/values/TSYExcepcion.h"
#include "views/graphs/RegistroVentanas.h"

#include <QAction>
#include <QMdiArea>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using fx::graphs::Variante;
namespace c = fx::chart;

const char* const kProducto = "Software\\Tessaly\\Fluxara";
const std::string kFalsos = std::string(FXTEST_BUILD_DIR) + "/tests/harmonicsbin";

// Plotmill's own table, with what the harmonics family registers in it.
const fx::strings::Table& tabla() { return fx::graphs::textosPlotmill(); }

// The ten lists the graph core hands a harmonics window: six entries, `registros` records of `barras` values.
struct Datos {
    // The struct owns the lists and listas() gives out their addresses. The tests create it before
    // the window, so it is destroyed after it.
    TValorMultiple Valores, Tiempos, Unidades, Nombres, Definiciones, Intervalos, TiemposRegistro, Etiquetas,
        Seleccion, Decimales;
    // Without the reference values the window gets a null pointer in their place, not an empty
    // list.
    fx::graphs::ListasGrafica listas(bool conEtiquetas = true) {
        return {&Valores,    &Tiempos,         &Unidades,  &Nombres,   &Definiciones, &Intervalos,
                &TiemposRegistro, conEtiquetas ? &Etiquetas : nullptr, &Seleccion, &Decimales};
    }
};

// The recipe for one recording. The defaults give three records of 49 bars, orders 2 to 50, for
// three voltages and three currents; a test changes only what it is about.
struct Forma {
    int registros = 3;
    int barras = 49;
    int tipo = 3;
    std::vector<std::string> unidades = {"V", "V", "V", "A", "A", "A"};
    std::vector<std::string> nombres = {"V1 (file.std)", "V2 (file.std)", "V3 (file.std)",
                                        "I1 (file.std)", "I2 (file.std)", "I3 (file.std)"};
    // Arguments are entry, record and bar. Entry 0, record 1, bar 1 gives 1 + 1 + 0.01 = 2.01, so
    // a value read back tells where it came from.
    std::function<double(int, int, int)> valor = [](int f, int r, int j) { return (f + 1) + r + j * 0.01; };
    std::function<double(int, int)> orden = [](int, int j) { return j + 2.0; };
    // When not empty, replaces the selection record of entry 0. Its fifth word asks for the record
    // to open at.
    std::vector<int32_t> primeraSeleccion = {};
    int32_t driver = 0;
    int decimales = 2;
    std::vector<int> decimalesPor = {}; // per entry, over `decimales`
    // True gives each record's range as a pair of positions, false as a pair of time stamps.
    bool paresDobles = true;
};

std::unique_ptr<Datos> datos(const Forma& f) {
    auto d = std::make_unique<Datos>();
    for (int e = 0; e < 6; ++e) {
        std::vector<double> v, x;
        // At least one record of values is written, even when the form asks for none.
        for (int r = 0; r < std::max(1, f.registros); ++r)
            for (int j = 0; j < f.barras; ++j) {
                v.push_back(f.valor(e, r, j));
                x.push_back(f.orden(e, j));
            }
        d->Valores.EntrarValor(v.data(), 8, static_cast<int>(v.size()), 0x7000);
        d->Tiempos.EntrarValor(x.data(), 8, static_cast<int>(x.size()), 0x7000);
        d->Unidades.EntrarValor(f.unidades[e].data(), 1, static_cast<int>(f.unidades[e].size()), 0x2000);
        d->Nombres.EntrarValor(f.nombres[e].data(), 1, static_cast<int>(f.nombres[e].size()), 0x2000);
        // The second of the 13 words carries the kind of graph; the others after the first stay 0.
        std::vector<int32_t> def(13, 0);
        def[0] = 1;
        def[1] = f.tipo;
        d->Definiciones.EntrarValor(def.data(), 4, 13, 0);
        std::vector<double> pares;
        // First and last position of each record in the flat list of values, both included: with
        // 49 bars, record 1 runs from 49 to 97.
        for (int r = 0; r < f.registros; ++r) {
            pares.push_back(r * f.barras);
            pares.push_back(r * f.barras + f.barras - 1);
        }
        if (f.paresDobles) {
            d->Intervalos.EntrarValor(pares.data(), 8, static_cast<int>(pares.size()), 0x7000);
        } else {
            // Two blank stamps per record take the place of the two positions, so the count of
            // items stays the same.
            std::vector<TTiempo> t(static_cast<size_t>(2 * f.registros));
            d->Intervalos.EntrarValor(t.data(), 14, static_cast<int>(t.size()), 1);
        }
        // Reference values per record, 230 for the first three entries and 5 for the rest; the
        // readout shows them in its "Vn" and "In" rows.
        std::vector<double> ref(static_cast<size_t>(f.registros), e < 3 ? 230.0 : 5.0);
        d->Etiquetas.EntrarValor(ref.data(), 8, static_cast<int>(ref.size()), 0x7000);
        std::vector<int32_t> sel = {e, 10 + e, f.driver};
        if (e == 0 && !f.primeraSeleccion.empty()) sel = f.primeraSeleccion;
        fx::enterWords(&d->Seleccion, sel);
        // Entries beyond the end of decimalesPor fall back on the common number.
        const int32_t dec = e < static_cast<int>(f.decimalesPor.size()) ? f.decimalesPor[e] : f.decimales;
        d->Decimales.EntrarValor(&dec, 4, 1, 0);
    }
    std::vector<TTiempo> t;
    for (int r = 0; r < f.registros; ++r) {
        TTiempo x;
        x.Anyo = 2024;
        x.Mes = 1;
        x.Dia = 2;
        // One hour apart from 10:00 on. Up to fourteen records keep the hour at 23 or below.
        x.Hora = static_cast<int16_t>(10 + r);
        t.push_back(x);
    }
    d->TiemposRegistro.EntrarValor(t.data(), 14, static_cast<int>(t.size()), 1);
    return d;
}

// A window of the family with its chart read back through the library, and the filter dialog's answer given.
template <typename Base> class Prueba : public Base {
public:
    Prueba(Datos& d, bool conEtiquetas = true)
        : Base(nullptr, nullptr, nullptr, d.listas(conEtiquetas), nullptr, tabla()) {}
    // An empty eleccion acts as a cancelled dialog: false is returned and the filter passed in is
    // left as it was.
    bool ElegirFiltro(fx::graphs::FiltroElegido& f) override {
        if (!eleccion) return false;
        f = *eleccion;
        return true;
    }
    std::optional<fx::graphs::FiltroElegido> eleccion;

    int32_t h() { return this->DameHandleGrafica(); }
    int entero(int p) { return this->PEnget(h(), p); }
    // Asks twice: first with no buffer to learn the count, then with a vector of that size. A
    // negative count is treated as an empty array.
    template <typename T> std::vector<T> arreglo(int p) {
        const int n = this->PEvget(h(), p, nullptr, 0);
        std::vector<T> v(static_cast<size_t>(std::max(0, n)));
        this->PEvget(h(), p, v.data(), n);
        return v;
    }
    std::string textos(int p) {
        const int n = this->PEvget(h(), p, nullptr, 0);
        // At least one zero byte is kept, so an empty property still has a NUL for find() to stop
        // at. For longer texts the reported size has to include the terminator.
        std::string s(static_cast<size_t>(std::max(1, n)), '\0');
        this->PEvget(h(), p, s.data(), n);
        s.resize(s.find('\0'));
        return s;
    }
    std::string texto(int p, int eje = -1) {
        // Axis properties are read for the current axis, so it is selected first. The choice stays
        // in force after the call.
        if (eje >= 0) this->PEnset(h(), c::kEjeActual, eje);
        char b[256] = {};
        this->PEszget(h(), p, b, sizeof b);
        return b;
    }
    // Sets the cursor and delivers the message as the chart would, then returns the annotation the
    // window wrote in answer. Tabs separate its cells and bars separate the lines of a cell.
    std::string lectura(int serie, int punto) {
        this->PEnset(h(), c::kSerieCursor, serie);
        this->PEnset(h(), c::kPuntoCursor, punto);
        this->GestionarMensaje(c::kNotificaCursor);
        return textos(c::kAnotacionCursor);
    }
    QAction* accion(const char* n) { return this->template findChild<QAction*>(QLatin1String(n)); }
    // Jumps straight to a position without the Previous and Next commands, so the buttons have to
    // be brought up to date here before redrawing.
    void ir(int r) {
        this->intervalo = r;
        this->HabilitarIntervalos();
        this->Redibujar();
    }
    int actual() const { return this->intervalo; }
    int ultimo() const { return this->ultimoIntervalo; }
};

using Arm = Prueba<TWMiGraficaARM>;
using ArmAn = Prueba<TWMiGraficaARMAN>;
using Iarm = Prueba<TWMiGraficaIARM>;
using ArmH24 = Prueba<TWMiGraficaARMH24>;

class Armonicos : public ::testing::Test {
protected:
    void SetUp() override { fx::files::setProgramFolder(kFalsos); }
    fx::settings::Key producto() { return fx::settings::Key::create(fx::settings::Scope::User, kProducto); }
};

// The first list holds voltage limits and the second current limits. Position 0 belongs to order
// 2, so the limit of the 5th harmonic sits at index 3.
fx::graphs::FiltroElegido filtroDe(std::vector<double> vn, std::vector<double> in, bool soloMalos = false,
                                   bool resaltar = true) {
    fx::graphs::FiltroElegido f;
    f.nombre = "EN 50160";
    f.verSoloMalos = soloMalos;
    f.tension = {resaltar, 0x0000FF, 8.0, std::move(vn)};
    f.corriente = {resaltar, 0x0000FF, 20.0, std::move(in)};
    return f;
}

// ---- rules ----

TEST(ArmonicosReglas, BandDecimalsAndBarLabels) {
    // The number of decimals needed to show a step, with one as the least and 15 as the most: 0.05
    // needs two, while 0 and negative steps get one.
    const std::pair<double, int> pasos[] = {{10, 1}, {0.1, 1}, {0.05, 2}, {0.01, 2}, {0.005, 3}, {0, 1}, {-2, 1},
                                            {1e-30, 15}};
    for (const auto& [w, d] : pasos)
        EXPECT_EQ(fx::graphs::DecimalesPaso(w), d) << w;
    // Up to 30 bars every order; past them the odd orders alone, so that two-digit labels do not run together.
    EXPECT_EQ(fx::graphs::EtiquetaBarra(Variante::ARM, 3, 0, 24, 7, 0), "|h2");
    // Bar 0 is order 2, so with 49 bars it is left blank as an even order, while bar 47 is order
    // 49 and keeps its label.
    EXPECT_EQ(fx::graphs::EtiquetaBarra(Variante::ARM, 3, 0, 49, 7, 0), "|h");
    EXPECT_EQ(fx::graphs::EtiquetaBarra(Variante::ARM, 3, 47, 49, 7, 0), "|h49");
    // Interharmonic bars lie at position + 1.5, so bar 2 is 3.5. Here 40 bars still get a label
    // each; with 41, bar 1 is left blank.
    EXPECT_EQ(fx::graphs::EtiquetaBarra(Variante::IARM, 21, 2, 40, 0, 0), "|h3.5");
    EXPECT_EQ(fx::graphs::EtiquetaBarra(Variante::IARM, 21, 1, 41, 0, 0), "|h");
    // For kind 17 the value is the upper edge of a band and the step its width: 230 with 10 gives
    // 220.0 to 230.0. A step of 0.05 brings a second decimal.
    EXPECT_EQ(fx::graphs::EtiquetaBarra(Variante::ARMH24, 17, 0, 3, 230, 10), "|B220.0 - 230.0 V");
    EXPECT_EQ(fx::graphs::EtiquetaBarra(Variante::ARMH24, 17, 0, 3, 1.05, 0.05), "|B1.00 - 1.05 V");
    // Kind 13 labels by position, 4 + 2 = 6, and ignores the value 99.
    EXPECT_EQ(fx::graphs::EtiquetaBarra(Variante::ARMH24, 13, 4, 9, 99, 0), "|h6");
}

TEST(ArmonicosReglas, AxisRulesOfTheVariants) {
    const std::vector<std::string> u = {"V", "V", "V", "A", "A", "A"};
    using fx::graphs::ReglaEjes;
    struct Caso {
        ReglaEjes regla;
        std::vector<int> mostradas;
        std::vector<int32_t> series;
        std::vector<std::string> unidad;
    };
    // Mixed units show where DosGrupos takes its titles from: entry 0 gives "kV" and entry 4 gives
    // "Hz", whichever entries are shown.
    const std::vector<std::string> h = {"kV", "V", "W", "A", "Hz", "A"};
    // PorUnidad splits by unit. CorrienteYResto keeps its first axis even with no series on it, so
    // entry 4 alone gives {0, 1}. DosGrupos puts entry 4 on a second axis and drops that axis when
    // entry 4 is hidden.
    const Caso casos[] = {
        {ReglaEjes::PorUnidad, {0, 1, 2, 3, 4, 5}, {3, 3}, {"V", "A"}},
        {ReglaEjes::CorrienteYResto, {0, 1, 2}, {3}, {"%In"}},
        {ReglaEjes::CorrienteYResto, {4}, {0, 1}, {"%In", "A"}},
        {ReglaEjes::DosGrupos, {0, 1, 4}, {2, 1}, {"kV", "Hz"}},
        {ReglaEjes::DosGrupos, {3, 4}, {1, 1}, {"kV", "Hz"}},
        {ReglaEjes::DosGrupos, {3}, {1}, {"kV"}},
        {ReglaEjes::DosGrupos, {0, 1, 2}, {3}, {"kV"}},
    };
    for (const Caso& k : casos) {
        const fx::graphs::Ejes e =
            fx::graphs::RepartirEjes(k.regla, k.mostradas, k.regla == ReglaEjes::DosGrupos ? h : u);
        EXPECT_EQ(e.series, k.series);
        EXPECT_EQ(e.unidad, k.unidad);
    }
}

// ---- harmonics window ----

TEST_F(Armonicos, AxesTitlesAndLabelsOfSixPhases) {
    auto d = datos({});
    Arm v(*d);
    EXPECT_EQ(v.entero(c::kSeries), 6);
    EXPECT_EQ(v.entero(c::kPuntos), 49);
    // Three voltages and three currents make two axes, each taking half of the height.
    EXPECT_EQ(v.arreglo<int32_t>(c::kSeriesPorEje), (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(v.arreglo<float>(c::kProporcionEjes), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(v.arreglo<float>(c::kTamanyoLeyenda).at(0), 0.75f);
    EXPECT_EQ(v.texto(c::kEtiquetaY, 0), "%Vn");
    EXPECT_EQ(v.texto(c::kEtiquetaY, 1), "%In");
    EXPECT_EQ(v.windowTitle().toStdString(), "HARMONICS (file.std)");
    EXPECT_EQ(v.texto(c::kTitulo), "HARMONICS (file.std)");
    EXPECT_EQ(v.textos(c::kEtiquetasSeries), "V1 \tV2 \tV3 \tI1 \tI2 \tI3 \t");
    EXPECT_EQ(v.DameNumeroEjes(), 2);
    // Bar labels are the orders from 2 on whatever the data hold; of 49 bars the odd orders.
    const std::string etiquetas = v.textos(c::kLineasVTexto);
    // Orders 2, 3, 4 and 5: the even ones keep the "|h" mark without a number, so there is still
    // one label per bar.
    EXPECT_EQ(etiquetas.substr(0, 14), "|h\t|h3\t|h\t|h5\t");
    EXPECT_EQ(v.arreglo<int32_t>(c::kLineasVTipo).at(48), 7);
    // Records: Previous/Next and their hints.
    EXPECT_FALSE(v.accion("Previous")->isEnabled());
    EXPECT_TRUE(v.accion("Next")->isEnabled());
    // The hint names the record the button leads to, counted from 1. On the first of three, Next
    // offers 2/3; after the move, Previous offers 1/3.
    EXPECT_EQ(v.accion("Next")->toolTip().toStdString(), "Next interval (2/3)");
    v.NextClick();
    EXPECT_EQ(v.actual(), 1);
    EXPECT_EQ(v.accion("Previous")->toolTip().toStdString(), "Previous interval (1/3)");
    EXPECT_DOUBLE_EQ(v.arreglo<double>(c::kDatosY).at(0), 2.0); // record 1 of phase 0
    EXPECT_FALSE(v.accion("Group")->isEnabled());
    EXPECT_TRUE(v.accion("MegaConfig")->isVisible() || !v.isVisible());
    EXPECT_EQ(v.accion("megaconfigurar1")->text().toStdString(), "&Harmonics filter");
}

TEST_F(Armonicos, HiddenPhasesOnePhaseAndSmallValues) {
    Forma f;
    f.registros = 1;
    // -9999.9 stands for a missing value. Five of the six entries hold nothing else, so they are
    // left out and one series remains.
    f.valor = [](int e, int, int j) { return e == 0 ? (j == 1 ? 4e-6 : 2.0) : -9999.9; };
    auto d = datos(f);
    Arm v(*d);
    EXPECT_EQ(v.entero(c::kSeries), 1);
    // With a single phase the title is that entry's full name, and the series labels are empty
    // because the title already says it.
    EXPECT_EQ(v.windowTitle().toStdString(), "V1 (file.std)");
    EXPECT_EQ(v.textos(c::kEtiquetasSeries), "");
    EXPECT_FALSE(v.accion("Previous")->isEnabled());
    EXPECT_FALSE(v.accion("Next")->isEnabled());
    const std::string t = v.lectura(0, 0);
    EXPECT_EQ(t.find("Selected Variable"), std::string::npos);
    EXPECT_NE(t.find("From : 2|To : 50\t"), std::string::npos) << t;
    // Whole data (one record): the tiny value stays as given; a record view draws it as 0.
    Forma g;
    g.valor = [](int, int, int j) { return j == 1 ? 4e-6 : 2.0; };
    auto d2 = datos(g);
    Arm w(*d2);
    // Drawing one record out of three turns 4e-6 into 0.
    EXPECT_EQ(w.arreglo<double>(c::kDatosY).at(1), 0.0);
}

TEST_F(Armonicos, ReadoutOfAVoltageAndACurrentBar) {
    // The stored number is one more than the decimals shown, so 3 gives the two decimals of
    // "230.00".
    producto().writeDword("DECIMALESV", 3);
    auto d = datos({});
    Arm v(*d);
    const std::string espacios(20, ' ');
    const std::string voltaje = v.lectura(0, 1);
    // Phase 0 of record 0 runs from 1.00 to 1.48 over its 49 bars. The cursor is on bar 1, so the
    // value is 1.01 and the order 3. The range, orders 2 to 50, stands in the next cell, and the
    // padding around the reference rows is part of the expected text.
    const std::string esperado = "Act : 1.01 (%Vn)|Maximum : 1.48 (%Vn)|Minimum : 1.00 (%Vn)\t"
                                 "Act : 3|From : 2|To : 50\t"
                                 " | Selected Variable: V1  | \t"
                                 " | | \t" +
                                 espacios + "In F1: 5.00 (A)|In F2: 5.00 (A)|In F3: 5.00 (A)       \t" + espacios +
                                 "Vn F1: 230.00 (V)|Vn F2: 230.00 (V)|Vn F3: 230.00 (V)       \t | | \t";
    EXPECT_EQ(voltaje, esperado);
    // Series 4 starts at 5.00 and is a current, so the readout changes to "%In".
    const std::string corriente = v.lectura(4, 0);
    EXPECT_EQ(corriente.rfind("Act : 5.00 (%In)|Maximum : 5.48 (%In)|Minimum : 5.00 (%In)\t", 0), 0u) << corriente;
    // A driver's negative decimals give none; a record with no valid value shows "?".
    Forma f;
    f.decimales = -1;
    // Only record 1 of phase 0 lacks values. Its other records have some, so the phase is still a
    // series and the cursor can be put on it.
    f.valor = [](int e, int r, int j) { return r == 1 && e == 0 ? -9999.9 : 1.0 + j; };
    auto d2 = datos(f);
    Arm w(*d2);
    // The order is still shown for the empty record: the orders come from their own list, not from
    // the values.
    w.ir(1);
    const std::string vacio = w.lectura(0, 0);
    EXPECT_EQ(vacio.rfind("Act : ? (%Vn)|Maximum : ? (%Vn)|Minimum : ? (%Vn)\t", 0), 0u) << vacio;
    EXPECT_NE(vacio.find("Act : 2|From : 2|To : 50\t"), std::string::npos) << vacio;
    // 0 puts the settings back for the tests that follow, since the key is not tied to this
    // window.
    producto().writeDword("DECIMALESV", 0);
    producto().writeDword("DECIMALESA", 0);
}

TEST_F(Armonicos, LimitMarksAndHighlightedBars) {
    Forma f;
    f.registros = 2;
    f.barras = 3;
    // In record 0 the voltage bars are 1, 2 and 3 at orders 2, 3 and 4; the currents are 2
    // throughout.
    f.valor = [](int e, int r, int j) { return e < 3 ? (r == 0 ? 1.0 + j : 0.5) : 2.0; };
    auto d = datos(f);
    Arm v(*d);
    // Voltage limits 2 (bar h2), 2 (h3: value 2 equals it), 9 (above every bar: drawn at 9 all the same, the
    // axis reaching up to it).
    v.eleccion = filtroDe({2.0, 2.0, 9.0, 1.0, 1.0}, {1.0});
    // Asks for the filter, gets the stored answer and redraws with its marks and its name as
    // subtitle.
    v.Propiedades();
    EXPECT_EQ(v.texto(c::kSubtitulo), "EN 50160");
    const std::vector<double> x = v.arreglo<double>(c::kAnotacionX);
    const std::vector<double> y = v.arreglo<double>(c::kAnotacionY);
    const std::vector<int32_t> tipo = v.arreglo<int32_t>(c::kAnotacionTipo);
    const std::vector<int32_t> color = v.arreglo<int32_t>(c::kAnotacionColor);
    const std::vector<int32_t> eje = v.arreglo<int32_t>(c::kAnotacionEje);
    // Each mark takes four points: 3 voltage limits and 1 current limit give 16. The last two
    // voltage limits are for orders 5 and 6, which have no bar here, so they add nothing.
    ASSERT_EQ(x.size(), 16u); // 3 voltage marks (one per bar), 1 current mark
    // The points go in pairs. The limit of order 2 runs from 1.75 to 2.25, then a link leads to
    // 2.75, where the next one begins. The link from 3.25 to 3.75 climbs from 2 to 9, and the last
    // limit ends with a tail to 4.5.
    EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 12),
              (std::vector<double>{1.75, 2.25, 2.25, 2.75, 2.75, 3.25, 3.25, 3.75, 3.75, 4.25, 4.25, 4.5}));
    EXPECT_EQ(std::vector<double>(y.begin(), y.begin() + 12),
              (std::vector<double>{2, 2, 2, 2, 2, 2, 2, 9, 9, 9, 9, 9}));
    EXPECT_EQ(std::vector<int32_t>(tipo.begin(), tipo.begin() + 4), (std::vector<int32_t>{38, 45, 38, 45}));
    // The default background is white: every stroke black, none hidden in the background's colour.
    EXPECT_EQ(color, std::vector<int32_t>(16, 0));
    // Voltage marks belong to axis 0 and current marks to axis 1, so each is measured on the scale
    // of its own bars.
    EXPECT_EQ(eje.front(), 0);
    EXPECT_EQ(eje.back(), 1);
    // Only the voltage bar h4 (3.0 > 9? no) ... bar h2 (1 < 2) no, h3 (2 = 2) no: nothing bad; the current
    // bars (2.0 > 1.0 at h2) are.
    const std::vector<int32_t> puntos = v.arreglo<int32_t>(c::kColoresPunto);
    const std::vector<int32_t> series = v.arreglo<int32_t>(c::kColoresSeries);
    // One colour per bar, series after series: 6 series of 3 bars. Bar b of series s is at 3 * s +
    // b.
    ASSERT_EQ(puntos.size(), 18u);
    // A bar is bad only when it exceeds its limit. Order 2 has 1 against 2 and order 3 equals its
    // limit of 2, so both keep the colour of the series.
    EXPECT_EQ(puntos[0], series[0]);
    EXPECT_EQ(puntos[1], series[0]);
    EXPECT_EQ(puntos[3 * 3 + 0], 0x0000FF);
    // The current list has a single limit, for order 2. Order 3 has none and so cannot be bad.
    EXPECT_EQ(puntos[3 * 3 + 1], series[3]);
}

// A recording of orders 2 to 25 answered in the order range 2 to 50, its bars below limits up to order 25: the
// axis ends at order 25, every limit is drawn at its own height, above the bars too.
TEST_F(Armonicos, TheAxisEndsAtTheLastOrderWithDataAndHoldsTheLimits) {
    Forma f;
    f.registros = 2;
    // Bars 0 to 23, which are orders 2 to 25, have values; the other 25 positions of the 49 are
    // missing in every entry.
    f.valor = [](int e, int, int j) { return j < 24 ? (e < 3 ? 0.5 : 2.0) : -9999.9; };
    auto d = datos(f);
    Arm v(*d);
    EXPECT_EQ(v.entero(c::kPuntos), 24);
    const std::vector<double> x = v.arreglo<double>(c::kDatosX);
    // The orders are stored per series, so position 23 is the last bar of the first one, order 25.
    ASSERT_EQ(x.size(), 6u * 24u);
    EXPECT_EQ(x[23], 25.0);
    EXPECT_NE(v.lectura(0, 0).find("Act : 2|From : 2|To : 25\t"), std::string::npos) << v.lectura(0, 0);
    std::vector<double> limites(24, 1.0);
    limites[3] = 6.0; // the 5th
    v.eleccion = filtroDe(limites, {});
    v.Propiedades();
    EXPECT_EQ(v.entero(c::kPuntos), 24);
    const std::vector<double> ax = v.arreglo<double>(c::kAnotacionX);
    const std::vector<double> ay = v.arreglo<double>(c::kAnotacionY);
    // Four points for each of 24 voltage limits; the empty current list adds no marks.
    ASSERT_EQ(ax.size(), 4u * 24u);
    // The tail of the last mark reaches half an order past order 25.
    EXPECT_EQ(ax.back(), 25.5);
    // The bars are only 0.5 high, so a mark at 6 shows that limits are not cut to the height of
    // the data.
    EXPECT_EQ(*std::max_element(ay.begin(), ay.end()), 6.0);
    EXPECT_EQ(v.arreglo<int32_t>(c::kAnotacionColor), std::vector<int32_t>(ax.size(), 0));
    // The next record holds the same orders.
    v.ir(1);
    EXPECT_EQ(v.entero(c::kPuntos), 24);
}

TEST_F(Armonicos, ManyLimitsOverManyBarsStayInside) {
    Forma f;
    f.registros = 2;
    f.barras = 62;
    auto d = datos(f);
    Arm v(*d);
    // Limits for 60 orders on both axes, which is more than a chart usually gets, with 62 bars to
    // take them.
    v.eleccion = filtroDe(std::vector<double>(60, 0.5), std::vector<double>(60, 100.0));
    v.Propiedades();
    // 60 limits of four points on each of two axes: none is dropped.
    EXPECT_EQ(v.arreglo<double>(c::kAnotacionX).size(), 480u);
}

TEST_F(Armonicos, OnlyBadRecordsAndNoneBad) {
    Forma f;
    f.registros = 4;
    f.barras = 3;
    // Records 1 and 3 break the voltage limit 5 at bar h3.
    f.valor = [](int e, int r, int j) { return e < 3 && j == 1 && r % 2 == 1 ? 6.0 : 1.0; };
    auto d = datos(f);
    Arm v(*d);
    v.eleccion = filtroDe({5.0, 5.0, 5.0}, {5.0, 5.0, 5.0}, true);
    v.Propiedades();
    // With only the bad records listed, positions 0 and 1 stand for records 1 and 3, so the last
    // position is 1.
    EXPECT_EQ(v.ultimo(), 1);
    EXPECT_EQ(v.actual(), 0);
    EXPECT_DOUBLE_EQ(v.arreglo<double>(c::kDatosY).at(1), 6.0);
    // actual() is the position in the filtered list, while DameRegistroActual translates it to the
    // record in the data.
    EXPECT_EQ(v.DameRegistroActual(), 1);
    v.NextClick();
    EXPECT_EQ(v.DameRegistroActual(), 3);
    // The hand-off carries the real record number 3 and not the list position 1, because the
    // receiver knows nothing of the filter.
    EXPECT_EQ(v.RegistrosEntrega(), (std::vector<std::vector<int32_t>>{{0, 10, 0, 4, 3}}));
    // Nothing bad: the warning, and the list stays.
    fx::messages::Recorder avisos;
    // No value comes near 50, so the list would be empty. The window warns and keeps the two
    // records it had.
    v.eleccion = filtroDe({50.0}, {50.0}, true);
    v.Propiedades();
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "There aren't any bad register");
    EXPECT_EQ(avisos.messages[0].caption, "Warning");
    EXPECT_EQ(v.ultimo(), 1);
    // Cancelled: nothing changes.
    v.eleccion.reset();
    v.Propiedades();
    EXPECT_EQ(v.texto(c::kSubtitulo), "EN 50160");
}

TEST_F(Armonicos, OpeningRecordAndTheHandOff) {
    RegistroFalso* tablas = nullptr;
    {
        // Static, so that the library and the record obtained from it stay available for the rest
        // of the test and after it.
        static fx::loader::Library lib = fx::loader::Library::load("Gridmill.qlx");
        auto* f = lib.entry<DameRegistroFalso>("registroFalso");
        ASSERT_NE(f, nullptr);
        tablas = f();
        *tablas = RegistroFalso{};
    }
    Forma f;
    // The fifth word asks for record 7 of a recording that has records 0 to 2, so the window opens
    // at the last one.
    f.primeraSeleccion = {3, 7, 0, 4, 7};
    auto d = datos(f);
    Arm v(*d);
    EXPECT_EQ(v.actual(), 2);
    v.MostrarLista();
    // The record sent on is the one being shown, 2, and not the 7 that was asked for.
    EXPECT_EQ(tablas->registros, (std::vector<std::vector<int32_t>>{{3, 7, 0, 4, 2}}));
    EXPECT_EQ(tablas->sucesos, std::vector<std::string>{"borrado"});
    Forma g;
    // A negative record is brought up to 0.
    g.primeraSeleccion = {3, 7, 0, 4, -5};
    auto d2 = datos(g);
    Arm w(*d2);
    EXPECT_EQ(w.actual(), 0);
}

TEST_F(Armonicos, PrintsARangeOfRecordsOnePerPage) {
    if (!fxtest::havePeer("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed (poppler-utils)";
    auto d = datos({});
    Arm v(*d);
    v.resize(640, 420);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    v.eleccion = filtroDe({1.0, 1.0}, {1.0});
    v.Propiedades();
    // Leaves the window on the middle record, so that the checks after printing can tell whether
    // it came back there.
    v.ir(1);
    const std::vector<double> antes = v.arreglo<double>(c::kAnotacionX);
    fxtest::TempDir dir;
    const std::string pdf = (dir / "records.pdf").string();
    {
        QPrinter impresora(QPrinter::ScreenResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf));
        impresora.setPageOrientation(QPageLayout::Landscape); // as the print dialog opens
        // Both ends are included and counted from 0: records 0, 1 and 2 give three pages.
        v.ImprimirEn(impresora, 0, 2);
    }
    std::string info;
    ASSERT_EQ(fxtest::run("pdfinfo " + pdf, &info), 0);
    ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 3) << info;
    std::string tamanyo = info.substr(info.find("Page size:"));
    // pdfinfo prints the size as width x height, so the width follows the colon and the height
    // follows the "x".
    const double ancho = std::stod(tamanyo.substr(tamanyo.find(':') + 1));
    const double alto = std::stod(tamanyo.substr(tamanyo.find('x') + 1));
    EXPECT_GT(ancho, alto); // landscape
    // Printing goes through the records, but afterwards the window must again show record 1 with
    // the same data and limit marks.
    EXPECT_EQ(v.actual(), 1);
    EXPECT_DOUBLE_EQ(v.arreglo<double>(c::kDatosY).at(0), 2.0);
    EXPECT_EQ(v.arreglo<double>(c::kAnotacionX), antes);
    if (fxtest::havePeer("pdftoppm")) {
        // Draws page 2 alone at 20 dots per inch, which is enough to see where there is ink.
        ASSERT_EQ(fxtest::run("pdftoppm -r 20 -png -f 2 -singlefile " + pdf + " " + (dir / "p").string()), 0);
        const QImage pagina(QString::fromStdString((dir / "p.png").string()));
        ASSERT_FALSE(pagina.isNull());
        // Inside the 8 % margins only, but for the page number centred in the bottom one.
        int fuera = 0, dentro = 0, numero = 0;
        for (int yy = 0; yy < pagina.height(); ++yy)
            for (int xx = 0; xx < pagina.width(); ++xx) {
                const bool pie = yy >= pagina.height() * 92 / 100 && xx > pagina.width() * 40 / 100 &&
                                 xx < pagina.width() * 60 / 100;
                // Tested at 7 % rather than 8 %, which leaves a little room for rounding at this
                // low resolution.
                const bool margen = xx < pagina.width() * 7 / 100 || yy < pagina.height() * 7 / 100 ||
                                    xx > pagina.width() * 93 / 100 || yy > pagina.height() * 93 / 100;
                const bool tinta = qGray(pagina.pixel(xx, yy)) < 200;
                (pie ? numero : margen ? fuera : dentro) += tinta;
            }
        EXPECT_EQ(fuera, 0);
        EXPECT_GT(numero, 0) << "no page number";
        EXPECT_GT(dentro, 100);
    }
    // The print dialog's "Pages from 2 to 2": that page alone.
    const std::string segunda = (dir / "second.pdf").string();
    {
        QPrinter impresora(QPrinter::ScreenResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(segunda));
        impresora.setPageOrientation(QPageLayout::Landscape); // as the print dialog opens
        impresora.setPrintRange(QPrinter::PageRange);
        impresora.setFromTo(2, 2);
        // Two ranges meet here: records 0 to 2 make three pages, and the printer's own range keeps
        // only the second.
        v.ImprimirEn(impresora, 0, 2);
    }
    std::string info2;
    ASSERT_EQ(fxtest::run("pdfinfo " + segunda, &info2), 0);
    EXPECT_EQ(std::stoi(info2.substr(info2.find("Pages:") + 6)), 1) << info2;
    std::string texto;
    ASSERT_EQ(fxtest::run("pdftotext " + segunda + " -", &texto), 0);
    // Spaces are removed because text extraction may put some inside "2/3". The page keeps its
    // place in the whole job even when printed alone.
    texto.erase(std::remove(texto.begin(), texto.end(), ' '), texto.end());
    EXPECT_NE(texto.find("2/3"), std::string::npos) << texto;
}

// The print command on a machine without a printer: the pages go to Documents/<title>.pdf (the folder made
// when missing), and a file that cannot be written is said, not passed over.
TEST_F(Armonicos, PrintsWithoutAPrinterIntoTheDocumentsFolderOrSaysWhyNot) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    if (!fxtest::havePeer("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed (poppler-utils)";
    Forma f;
    f.registros = 1;
    auto d = datos(f);
    Arm v(*d);
    v.resize(640, 420);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    v.setWindowTitle(QStringLiteral("HARMONICS file.std"));
    const fxtest::CasaPrueba casa;
    // The dialog is a replaceable function shared by the whole class, so the real one is kept to
    // be put back later.
    const auto real = TWMarcoGrafica::dialogoImpresion;
    QString propuesto;
    TWMarcoGrafica::dialogoImpresion = [&](QPrinter& p, QWidget*) {
        propuesto = p.outputFileName();
        return true; // the person accepts what the dialog proposes
    };
    fx::messages::Recorder mensajes;
    v.accion("imprimir1")->trigger();
    const std::string pdf = (casa.documentos() / "HARMONICS file.std.pdf").string();
    // The name is already set on the printer when the dialog opens: the Documents folder, the
    // window title and ".pdf".
    EXPECT_EQ(propuesto.toStdString(), pdf);
    EXPECT_TRUE(mensajes.messages.empty());
    const fxtest::PdfInfo info = fxtest::pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_GT(info.width_pt, info.height_pt);

    // A folder that cannot be made (a file stands in its way).
    fxtest::writeText(casa.dir / "ocupado", "x");
    const std::string imposible = (casa.dir / "ocupado" / "chart.pdf").string();
    TWMarcoGrafica::dialogoImpresion = [&](QPrinter& p, QWidget*) {
        p.setOutputFileName(QString::fromStdString(imposible));
        return true;
    };
    v.accion("imprimir1")->trigger();
    // Put back before the assertions, since a failed ASSERT leaves the test at once and the
    // replacement refers to local variables that end with it.
    TWMarcoGrafica::dialogoImpresion = real;
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "Cannot write the file " + imposible);
    EXPECT_EQ(mensajes.messages[0].caption, "Error");
    EXPECT_EQ(mensajes.messages[0].kind, fx::messages::Kind::Error);
}

TEST_F(Armonicos, Screenshot) {
    Forma f;
    f.registros = 2;
    f.barras = 24;
    // In record 0 the voltages fall as 6, 3, 2 and the currents as 30, 15, 10, 7.5, 6. Against
    // limits of 2 and 6 the picture has bars above, at and below their limit.
    f.valor = [](int e, int r, int j) { return (e < 3 ? 6.0 : 30.0) / (j + 1) + r; };
    auto d = datos(f);
    Arm v(*d);
    v.resize(800, 520);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    v.eleccion = filtroDe(std::vector<double>(24, 2.0), std::vector<double>(24, 6.0));
    v.Propiedades();
    v.lectura(0, 1);
    const auto shots = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    v.grab().save(QString::fromStdString((shots / "harmonics-arm.png").string()));
}


// ---- current harmonics, interharmonics, 24-hour harmonics ----

TEST_F(Armonicos, CurrentHarmonicsAxesAndTheirDecimals) {
    Forma f;
    f.unidades = {"A", "A", "A", "A", "A", "A"};
    f.nombres = {"I1 (f)", "I2 (f)", "I3 (f)", "x (f)", "An (f)", "y (f)"};
    // Only the three phase currents have values, so a single axis remains and the readout has no
    // "An" cell.
    f.valor = [](int e, int, int j) { return e < 3 ? 1.0 + j : -9999.9; };
    auto d = datos(f);
    ArmAn v(*d);
    EXPECT_EQ(v.arreglo<int32_t>(c::kSeriesPorEje), std::vector<int32_t>{3});
    EXPECT_EQ(v.texto(c::kEtiquetaY, 0), "%In");
    EXPECT_EQ(v.windowTitle().toStdString(), "CURRENT HARMONICS (f)");
    EXPECT_EQ(v.lectura(0, 0).find("An: "), std::string::npos);
    EXPECT_FALSE(v.accion("MegaConfig")->isVisible());
    EXPECT_FALSE(v.accion("megaconfigurar1")->isVisible());

    producto().writeDword("DECIMALESA", 2);  // one decimal in the phase row
    producto().writeDword("DECIMALESAN", 4); // three in the "An" cell
    Forma g = f;
    g.unidades = {"A", "A", "A", "A", "%", "A"};
    g.valor = [](int e, int, int j) { return e == 4 || e == 0 ? 1.0 + j : -9999.9; };
    // Entry 4 has three decimals of its own, entry 0 has one.
    g.decimalesPor = {1, 2, 2, 2, 3, 2};
    auto d2 = datos(g);
    ArmAn w(*d2);
    // Entries 0 and 4 remain, and the second gets an axis of its own with its own unit.
    EXPECT_EQ(w.arreglo<int32_t>(c::kSeriesPorEje), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(w.texto(c::kEtiquetaY, 1), "%");
    // Series are counted among the shown entries, so series 1 is entry 4. Its first bar is 1,
    // written with that entry's three decimals.
    const std::string t = w.lectura(1, 0);
    EXPECT_EQ(t.rfind("Act : 1.000 (%)|", 0), 0u) << t; // the subset's own decimals
    // The "An" cell shows the reference value of entry 4, which is 5, with the decimals from
    // DECIMALESAN; the phase row below follows DECIMALESA.
    EXPECT_NE(t.find("|An: 5.000 (%)|\t"), std::string::npos) << t;
    EXPECT_NE(t.find(std::string(20, ' ') + "In F1: 230.0 (A)|In F2: 230.0 (A)|In F3: 230.0 (A)       \t"),
              std::string::npos)
        << t;
    // Only entry 4: axis 0 empty with "%In", entry 4 on axis 1.
    Forma h = g;
    h.valor = [](int e, int, int j) { return e == 4 ? 1.0 + j : -9999.9; };
    auto d3 = datos(h);
    ArmAn x(*d3);
    EXPECT_EQ(x.arreglo<int32_t>(c::kSeriesPorEje), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(x.texto(c::kEtiquetaY, 0), "%In");
    EXPECT_EQ(x.texto(c::kEtiquetaY, 1), "%");
    producto().writeDword("DECIMALESA", 0);
    producto().writeDword("DECIMALESAN", 0);
}

TEST_F(Armonicos, InterharmonicsLabelsAndNoFilter) {
    // The two sides of the limit: 40 bars are all labelled, 41 are labelled one in two.
    for (const int barras : {40, 41}) {
        Forma f;
        f.tipo = 21;
        f.barras = barras;
        auto d = datos(f);
        Iarm v(*d);
        std::vector<std::string> etiquetas;
        std::string t = v.textos(c::kLineasVTexto), e;
        // Every label ends in a tab, so each tab closes one and nothing is left over after the
        // loop.
        for (char ch : t)
            if (ch == '\t') {
                etiquetas.push_back(e);
                e.clear();
            } else {
                e += ch;
            }
        ASSERT_EQ(etiquetas.size(), static_cast<size_t>(barras));
        EXPECT_EQ(etiquetas[0], "|h1.5");
        EXPECT_EQ(etiquetas[1], barras == 40 ? "|h2.5" : "|h");
        EXPECT_EQ(etiquetas[39], barras == 40 ? "|h40.5" : "|h");
        EXPECT_EQ(v.windowTitle().toStdString(), "INTERHARMONICS (file.std)");
        EXPECT_FALSE(v.accion("MegaConfig")->isVisible());
        // An answer is ready on purpose, with limits low enough to be exceeded: this window must
        // not apply it, so no subtitle and no marks appear.
        v.eleccion = filtroDe({0.1}, {0.1});
        v.Propiedades();
        EXPECT_EQ(v.texto(c::kSubtitulo), "");
        EXPECT_TRUE(v.arreglo<double>(c::kAnotacionX).empty());
    }
}

// A day recording whose bars are bands. Each x is the upper edge of a band, and only entry 0 has
// values unless the test replaces valor.
Forma bandas(std::vector<double> x, int tipo = 17) {
    Forma f;
    f.tipo = tipo;
    f.barras = static_cast<int>(x.size());
    f.unidades = {"%", "%", "%", "%", "s", "%"};
    f.valor = [](int e, int r, int j) { return e == 0 ? 10.0 * (j + 1) + r : -9999.9; };
    // The edges are copied into the function, which is called after this parameter is gone.
    f.orden = [x](int, int j) { return x[static_cast<size_t>(j)]; };
    return f;
}

TEST_F(Armonicos, DayWindowBandLabelsAndTheirReadout) {
    // The edges are 10 apart, so each band reaches 10 below its own edge: 230 becomes 220.0 to
    // 230.0.
    auto d = datos(bandas({230, 240, 250}));
    ArmH24 v(*d);
    EXPECT_EQ(v.textos(c::kLineasVTexto), "|B220.0 - 230.0 V\t|B230.0 - 240.0 V\t|B240.0 - 250.0 V\t");
    EXPECT_EQ(v.entero(3244), 80);
    EXPECT_EQ(v.texto(3056), "xxxxxxxxxx");
    const std::string t = v.lectura(0, 0);
    // The readout names bands where the other windows give orders, and its range goes from the
    // first band to the last.
    EXPECT_NE(t.find("Act : 220.0 - 230.0 V|From : 220.0 - 230.0 V|To : 240.0 - 250.0 V\t"), std::string::npos) << t;
    EXPECT_EQ(t.find("Vn F1"), std::string::npos); // no phase rows
    EXPECT_EQ(v.windowTitle().toStdString(), "V1 (file.std)");
    EXPECT_FALSE(v.accion("MegaConfig")->isVisible());

    auto d2 = datos(bandas({1.05, 1.10, 1.15}));
    ArmH24 w(*d2);
    EXPECT_EQ(w.textos(c::kLineasVTexto).substr(0, 15), "|B1.00 - 1.05 V");

    auto d3 = datos(bandas({7, 8, 9}, 13));
    ArmH24 x(*d3);
    // For kind 13 the labels follow the position and start at h2, while the readout below gives
    // the orders held in the data, 7 to 9.
    EXPECT_EQ(x.textos(c::kLineasVTexto), "|h2\t|h3\t|h4\t");
    EXPECT_EQ(x.entero(3244), 90);
    EXPECT_NE(x.lectura(0, 1).find("Act : 8|From : 7|To : 9\t"), std::string::npos);
    // F1 asks for topic 66 here, 55 in the bar windows.
    fx::help::Recorder ayuda;
    const int32_t f1 = 112;
    // The pressed key is left in a chart property, and the window reads it once the notification
    // arrives.
    x.PEvset(x.h(), c::kTecla, &f1, 1);
    x.GestionarMensaje(c::kNotificaTecla);
    w.PEvset(w.h(), c::kTecla, &f1, 1);
    auto d4 = datos({});
    Arm arm(*d4);
    arm.PEvset(arm.h(), c::kTecla, &f1, 1);
    arm.GestionarMensaje(c::kNotificaTecla);
    // Two topics and not three: w had its key set but received no notification, so it asked for
    // nothing.
    EXPECT_EQ(ayuda.topics, (std::vector<int>{66, 55}));
    // The registry values are written back and used by nothing.
    EXPECT_EQ(producto().readDword("DECIMALESV"), 0);
    EXPECT_EQ(producto().readDword("DECIMALESA"), 0);
}

TEST_F(Armonicos, DayWindowAxesOpeningRecordAndHandOff) {
    struct Caso {
        std::vector<int> mostradas;
        std::vector<int32_t> ejes;
        std::vector<std::string> etiquetas;
    };
    // Entry 4 goes on the second axis and the others on the first. Without entry 4 there is just
    // one axis.
    const Caso casos[] = {
        {{0, 1, 4}, {2, 1}, {"%", "s"}},
        {{3, 4}, {1, 1}, {"%", "s"}},
        {{3}, {1}, {"%"}},
    };
    for (const Caso& k : casos) {
        Forma f = bandas({230, 240, 250});
        // The list is copied into the function, so it does not depend on the loop's own variable.
        f.valor = [m = k.mostradas](int e, int, int) {
            return std::find(m.begin(), m.end(), e) != m.end() ? 1.0 : -9999.9;
        };
        auto d = datos(f);
        ArmH24 v(*d);
        EXPECT_EQ(v.arreglo<int32_t>(c::kSeriesPorEje), k.ejes);
        for (size_t a = 0; a < k.etiquetas.size(); ++a)
            EXPECT_EQ(v.texto(c::kEtiquetaY, static_cast<int>(a)), k.etiquetas[a]);
    }
    Forma f = bandas({230, 240, 250});
    f.primeraSeleccion = {5, 6, 0, 4, 7};
    auto d = datos(f);
    ArmH24 v(*d);
    EXPECT_EQ(v.actual(), 2);
    // This window hands over one record for each of the six selected entries, although only entry
    // 0 has values to draw.
    EXPECT_EQ(v.RegistrosEntrega().size(), 6u);
    EXPECT_EQ(v.RegistrosEntrega()[0], (std::vector<int32_t>{5, 6, 0, 4, 2}));
    // The first three words are the entry's own; the last two, 4 and the record shown, are the
    // same in all six.
    EXPECT_EQ(v.RegistrosEntrega()[5], (std::vector<int32_t>{5, 15, 0, 4, 2}));
    // Record ranges as time stamps: the date title, no record date, every record the whole series.
    Forma g = bandas({230, 240, 250});
    // Stamps cannot serve as positions in the list of values, so the window shows all 3 records of
    // 3 bars in a row, 9 points.
    g.paresDobles = false;
    auto d2 = datos(g);
    ArmH24 w(*d2);
    EXPECT_EQ(w.texto(c::kEtiquetaX), "Date of sample");
    EXPECT_EQ(w.textos(c::kLineaSubtitulo), "");
    EXPECT_EQ(w.entero(c::kPuntos), 9);
}

TEST_F(Armonicos, DayWindowOddInputNeverHangsOrDivides) {
    // A single band has no neighbour to take a width from, so the width is 0 and both ends read
    // 230.0.
    Forma una = bandas({230});
    auto d = datos(una);
    ArmH24 v(*d);
    EXPECT_EQ(v.textos(c::kLineasVTexto), "|B230.0 - 230.0 V\t");
    // Equal edges give a step of 0. The three bars must still be drawn and read without dividing
    // by it.
    Forma cero = bandas({230, 230, 230});
    auto d2 = datos(cero);
    ArmH24 w(*d2);
    EXPECT_EQ(w.entero(c::kPuntos), 3);
    w.lectura(0, 2);
    Forma nada = bandas({230, 240});
    // With nothing valid in any entry the chart has no series, and moving on or reading the cursor
    // must simply return.
    nada.valor = [](int, int, int) { return -9999.9; };
    auto d3 = datos(nada);
    ArmH24 x(*d3);
    EXPECT_EQ(x.entero(c::kSeries), 0);
    x.NextClick();
    x.lectura(0, 0);
    EXPECT_EQ(x.windowTitle().toStdString(), "HARMONICS (file.std)");
}

TEST_F(Armonicos, ScreenshotsOfTheVariants) {
    const auto shots = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    Forma f = bandas({210, 220, 230, 240, 250, 260});
    auto d = datos(f);
    ArmH24 v(*d);
    v.resize(700, 420);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    v.lectura(0, 2);
    v.grab().save(QString::fromStdString((shots / "harmonics-armh24.png").string()));
    Forma g;
    g.tipo = 21;
    // Over 40 bars, so the picture shows the thinned labels.
    g.barras = 45;
    g.valor = [](int e, int, int j) { return (e + 1) * 0.3 / (j + 1); };
    auto d2 = datos(g);
    Iarm w(*d2);
    w.resize(700, 420);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.grab().save(QString::fromStdString((shots / "harmonics-iarm.png").string()));
    Forma h;
    h.tipo = 16;
    h.unidades = {"A", "A", "A", "A", "A", "A"};
    auto d3 = datos(h);
    ArmAn x(*d3);
    x.resize(700, 420);
    x.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&x));
    x.grab().save(QString::fromStdString((shots / "harmonics-arman.png").string()));
}


TEST_F(Armonicos, RegistryGivesEachKindItsWindow) {
    struct Caso {
        int tipo;
        // A test of the window's real class, since the registry returns a pointer to the common
        // base.
        std::function<bool(TWGraficaGenerica*)> esDeClase;
    };
    const Caso casos[] = {
        {3, [](TWGraficaGenerica* w) { return dynamic_cast<TWMiGraficaARM*>(w) != nullptr; }},
        {16, [](TWGraficaGenerica* w) { return dynamic_cast<TWMiGraficaARMAN*>(w) != nullptr; }},
        {21, [](TWGraficaGenerica* w) { return dynamic_cast<TWMiGraficaIARM*>(w) != nullptr; }},
        {13, [](TWGraficaGenerica* w) { return dynamic_cast<TWMiGraficaARMH24*>(w) != nullptr; }},
        {17, [](TWGraficaGenerica* w) { return dynamic_cast<TWMiGraficaARMH24*>(w) != nullptr; }},
    };
    for (const Caso& k : casos) {
        // The registry answers with a function that builds the window. Kinds 13 and 17 lead to the
        // same class.
        fx::graphs::CrearVentana crear = fx::graphs::ventanaDeTipo(k.tipo);
        ASSERT_NE(crear, nullptr) << k.tipo;
        Forma f;
        f.tipo = k.tipo;
        auto d = datos(f);
        fx::views::ColumnasSeries c;
        // Same order as in Datos::listas(); the lists are told apart by position alone.
        TValorMultiple* l[10] = {&d->Valores, &d->Tiempos, &d->Unidades, &d->Nombres, &d->Definiciones,
                                 &d->Intervalos, &d->TiemposRegistro, &d->Etiquetas, &d->Seleccion, &d->Decimales};
        for (int i = 0; i < 10; ++i)
            c[i] = *l[i];
        // No parent is given, so the test owns the window and destroys it before the next kind.
        std::unique_ptr<TWGraficaGenerica> w(crear(nullptr, nullptr, nullptr, c, nullptr, tabla()));
        EXPECT_TRUE(k.esDeClase(w.get())) << k.tipo;
    }
}

TEST_F(Armonicos, AWindowThatCannotBeMadeLeavesNoFrame) {
    QMdiArea area;
    fxtest::TempDir vacia;
    // With no chart library in the folder the constructor throws, after the window has been given
    // an area to live in.
    fx::files::setProgramFolder(vacia.path().string());
    auto d = datos({});
    EXPECT_THROW(TWMiGraficaARM(&area, nullptr, nullptr, d->listas(), nullptr, tabla()), TSYExcepcion);
    // Qt carries out a deferred deletion in the event loop, which is not running here, so the
    // pending ones are delivered by hand before counting the subwindows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

} // namespace
