/*
 * Checks the THD and Plt trend windows by building them from in-memory columns and reading back
 * what they put into the chart. A test fills a Columnas, passes it to the window factory, wraps
 * the window's chart handle in a Grafica and compares chart properties; later changes to norms,
 * background or settings go through the window and are read from the same handle. The Plt tests
 * also depend on the FLICKER settings key, which is removed before each test.
 */
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "ventanas.h"
#include "views/graphs/trend/TWMiGraficaPLT.h"
#include "views/graphs/trend/TWMiGraficaTHD.h"
#include "views/graphs/RegistroVentanas.h"
#include "views/graphs/trend/VentanasTendencia.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <type_traits>

namespace {

using namespace trendtest;
namespace ch = fx::chart;

const char* const kFlicker = "Software\\Tessaly\\Fluxara\\FLICKER";

class THDPLT : public ::testing::Test {
protected:
    // One test writes MAXIMO = 500 under FLICKER and another expects the defaults, so the key is
    // deleted here to keep the results independent of test order.
    void SetUp() override {
        carpetaPrograma(FXTEST_TREND_DIR);
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("FLICKER");
    }
    void TearDown() override { fx::files::setProgramFolder(FXTEST_BIN_DIR); }

    // The result is null both when the factory makes nothing and when its window is not a W, so a
    // null check also proves which class a kind number gives. The window receives pointers into c,
    // so c has to be declared first and outlive it.
    template <class W>
    std::unique_ptr<W> ventana(int tipo, Columnas& c, DrivFlex* g = nullptr) {
        const ColumnasTendencia col{&c.valores,    &c.tiempos,   &c.unidades, &c.nombres,  &c.definiciones,
                                    &c.intervalos, &c.etiquetas, &c.fuentes,  &c.decimales};
        return std::unique_ptr<W>(
            dynamic_cast<W*>(CrearVentanaTendencia(tipo, nullptr, g, nullptr, col, nullptr, nullptr, textos())));
    }
};

// Builds a norm record by position: 0 is the quantity (0 voltage, 1 current), 1 the highlight
// switch, 2 the colour, 4 the limit. The colour passes through a double, which holds an int32_t
// exactly.
std::vector<double> normaTHD(double tipo, double resaltar, int32_t color, double limite) {
    return {tipo, resaltar, static_cast<double>(color), 2, limite, 3.0, 4.0};
}

TEST_F(THDPLT, ThdTitlesAndTheNormLimits) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 6, 1), 4, 600);
    c.serie({4, 5, 6, 7}, t, "%", "THD U1 (%)", 600, 1, 0);
    // The two series without data keep THD I1 in source column 3, among the currents, although the
    // chart drops them.
    for (int s = 1; s < 3; ++s)
        c.serie({kSinDato, kSinDato, kSinDato, kSinDato}, t, "%", "THD U", 600, 1, 0);
    c.serie({9, 10, 11, 12}, t, "%", "THD I1 (%)", 600, 1, 0);
    auto w = ventana<TWMiGraficaTHD>(4, c);
    ASSERT_NE(w, nullptr);
    const Grafica g(w->DameHandleGrafica());
    EXPECT_EQ(w->windowTitle().toStdString(), "TOTAL HARMONIC DISTORSION (%)");
    EXPECT_EQ(g.texto(ch::kEtiquetasSeries), "THD U1 \tTHD I1 \t");
    // Chart series and source columns are numbered apart: columns 1 and 2 are empty, so chart
    // series 1 is column 3.
    EXPECT_EQ(w->DameVariable(1), 3);
    EXPECT_TRUE(w->findChild<QAction*>("MegaConfig")->isVisible());
    EXPECT_EQ(w->findChild<QAction*>("megaconfigurar1")->text().toStdString(), "&Harmonics filter");
    EXPECT_EQ(g.d(ch::kMinimoY).at(0), 0.0);
    // Before any norm: the series colours, no lines.
    const auto serie = g.i(ch::kColoresSeries);
    // Point colours are laid out series by series: four for U1, then four for I1.
    const std::vector<int32_t> sinNorma = {serie[0], serie[0], serie[0], serie[0], serie[1], serie[1], serie[1], serie[1]};
    EXPECT_EQ(g.i(ch::kColoresPunto), sinNorma);
    EXPECT_TRUE(g.d(3213).empty());

    // Voltage limit 5, current limit 10: the values above them (not those equal) take the bad colour.
    const int32_t rojo = 0x0000FF;
    w->GuardarNorma(normaTHD(0, 1, rojo, 5), normaTHD(1, 1, rojo, 10));
    w->CargarGrafica(nullptr);
    EXPECT_EQ(g.d(3213), (std::vector<double>{5, 10}));
    EXPECT_EQ(g.i(3217), (std::vector<int32_t>{0, 0}));
    // Against 5, the values 4 and 5 keep the series colour while 6 and 7 turn red; against 10, 9
    // and 10 keep it while 11 and 12 turn red.
    EXPECT_EQ(g.i(ch::kColoresPunto),
              (std::vector<int32_t>{serie[0], serie[0], rojo, rojo, serie[1], serie[1], rojo, rojo}));
    // White lines on a black background.
    w->SetColorFondo(0);
    w->CargarGrafica(nullptr);
    EXPECT_EQ(g.i(3217), (std::vector<int32_t>{0xFFFFFF, 0xFFFFFF}));

    // Highlighting off: the lines stay, the points keep their series colours.
    w->GuardarNorma(normaTHD(0, 0, rojo, 5), normaTHD(1, 0, rojo, 10));
    w->Redibujar();
    EXPECT_EQ(g.d(3213).size(), 2u);
    EXPECT_EQ(g.i(ch::kColoresPunto), sinNorma);
    // A norm without a current THD limit removes lines and colouring.
    w->GuardarNorma(normaTHD(0, 1, rojo, 5), normaTHD(1, 1, rojo, -1));
    // The voltage limit of 5 is still valid here, yet its line goes too: one limit of -1 is enough
    // to drop the whole norm.
    w->Redibujar();
    EXPECT_TRUE(g.d(3213).empty());
    EXPECT_EQ(g.i(ch::kColoresPunto), sinNorma);
}

TEST_F(THDPLT, ThdSlotDecidesTheQuantity) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 6, 1), 3, 600);
    for (int s = 0; s < 4; ++s)
        c.serie({kSinDato, kSinDato, kSinDato}, t, "%", "THD (%)", 600, 1, 0);
    // The values tell the two limits apart: against the voltage limit 5 all three would be
    // coloured, against the current limit 10 only the 12 is.
    c.serie({6, 8, 12}, t, "%", "THD I2 (%)", 600, 1, 0);
    auto w = ventana<TWMiGraficaTHD>(4, c);
    const Grafica g(w->DameHandleGrafica());
    EXPECT_EQ(g.n(ch::kSeries), 1);
    EXPECT_EQ(w->DameVariable(0), 4);
    EXPECT_EQ(g.texto(ch::kEtiquetasSeries), "");
    w->GuardarNorma(normaTHD(0, 1, 0x00FF00, 5), normaTHD(1, 1, 0x00FF00, 10));
    w->Redibujar();
    const int32_t s0 = g.i(ch::kColoresSeries).at(0);
    EXPECT_EQ(g.i(ch::kColoresPunto), (std::vector<int32_t>{s0, s0, 0x00FF00}));
}

// Ten-minute Pst of two series.
Columnas pst(int n, const std::vector<uint8_t>& marcas = {}) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 6, 1), n, 600);
    std::vector<double> a, b;
    for (int k = 0; k < n; ++k) {
        a.push_back(0.5 + 0.1 * (k % 5));
        b.push_back(1.0 + 0.05 * (k % 3));
    }
    c.serie(a, t, "", "Pst L1", 600, 3, 0, 0);
    c.serie(b, t, "", "Pst L2", 600, 3, 0, 1);
    // The marks are added twice because there is one column of them per series, and both series
    // get the same one.
    if (!marcas.empty()) {
        c.marcas(marcas);
        c.marcas(marcas);
    }
    return c;
}

// Cube root of the mean of the cubes of the n samples ending at fin, inclusive. It needs fin >= n
// - 1: with fin = 11 and n = 12 it reads v[0] to v[11].
double plt(const std::vector<double>& v, int fin, int n) {
    double s = 0;
    for (int k = fin - n + 1; k <= fin; ++k)
        s += v[k] * v[k] * v[k];
    return std::cbrt(s / n);
}

TEST_F(THDPLT, PltWithTheDefaultSettings) {
    Columnas c = pst(20);
    auto w = ventana<TWMiGraficaPLT>(14, c);
    ASSERT_NE(w, nullptr);
    const Grafica g(w->DameHandleGrafica());
    // The FLICKER key gets the missing defaults.
    const auto k = fx::settings::Key::open(fx::settings::Scope::User, kFlicker);
    ASSERT_TRUE(k.isOpen());
    // A maximum of -1 means no limit, which is why no limit line is expected further down.
    EXPECT_EQ(k.readDword("MAXIMO"), -1);
    EXPECT_EQ(k.readDword("VENTANA"), 7200);
    EXPECT_EQ(k.readDword("IGNORAR"), 0);
    EXPECT_EQ(w->windowTitle().toStdString(), "MULTIGRAPHIC");
    const auto y = g.d(ch::kDatosY);
    // Two series of 20 points, one after the other, so point i of the second series is at 20 + i.
    ASSERT_EQ(y.size(), 40u);
    std::vector<double> a;
    for (int k2 = 0; k2 < 20; ++k2)
        a.push_back(0.5 + 0.1 * (k2 % 5));
    // 7200 s of 600 s samples make a window of 12, so points 0 to 10 have no full window and point
    // 11 is the first with a Plt.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(y[i], kSinDato) << i;
    EXPECT_NEAR(y[11], plt(a, 11, 12), 1e-12);
    EXPECT_NEAR(y[19], plt(a, 19, 12), 1e-12);
    // Points without a Plt in the background colour; no limit line.
    const auto colores = g.i(ch::kColoresPunto);
    const auto serie = g.i(ch::kColoresSeries);
    EXPECT_EQ(colores[0], colores[10]);
    EXPECT_NE(colores[0], serie[0]);
    EXPECT_EQ(colores[11], serie[0]);
    EXPECT_EQ(colores[31], serie[1]);
    EXPECT_TRUE(g.d(3213).empty());
    // The gap width is kept in days; 601 s is the 600 s period plus one second.
    EXPECT_NEAR(g.d(ch::kAnchoHueco).at(0) * 86400.0, 601.0, 1e-6);
    // The range in the information text starts at the first sample, which has no Plt.
    g.set(ch::kPuntoCursor, 15);
    w->GestionarMensaje(ch::kNotificaCursor);
    const std::string desde = "From : " + T(2024, 6, 1).ObtTexto(' ', '.', 0, 0, -1) + "|";
    EXPECT_NE(g.texto(ch::kAnotacionCursor).find(desde), std::string::npos) << g.texto(ch::kAnotacionCursor);
}

TEST_F(THDPLT, PltSettingsFromTheHandOffRecordAndTheLimitLine) {
    // The stored 500 competes with the 1000 of the record below; reading back 1000 shows that the
    // record wins.
    fx::settings::Key::create(fx::settings::Scope::User, kFlicker).writeDword("MAXIMO", 500);
    Columnas c = pst(20);
    // Element 3 is the grouping level, 5 the maximum, 6 the window in seconds and 7 the switch for
    // discarding flagged samples.
    c.fuente({1, 2, 0, 4, 0, 1000, 3600, 0});
    auto w = ventana<TWMiGraficaPLT>(14, c);
    const Grafica g(w->DameHandleGrafica());
    EXPECT_EQ(w->Maximo(), 1000);
    EXPECT_EQ(w->Ventana(), 3600);
    EXPECT_EQ(w->Nivel(), 4);
    // n = 6 with a one-hour window.
    EXPECT_EQ(g.d(ch::kDatosY).at(4), kSinDato);
    EXPECT_NE(g.d(ch::kDatosY).at(5), kSinDato);
    // The maximum is held in thousandths, so 1000 puts the line at a Plt of 1.0.
    EXPECT_EQ(g.d(3213), (std::vector<double>{1.0}));
    EXPECT_EQ(g.i(3217), (std::vector<int32_t>{0}));
    w->SetColorFondo(0);
    // No separate reload follows: changing the settings redraws the chart, including the line
    // colour for the new background.
    w->CambiarConfiguracion(1000, 3600, 0);
    EXPECT_EQ(g.i(3217), (std::vector<int32_t>{0xFFFFFF}));
    w->CambiarConfiguracion(-1, 7200, 0);
    EXPECT_TRUE(g.d(3213).empty());
    EXPECT_EQ(g.d(ch::kDatosY).at(5), kSinDato);
    // The table plug-in gets eight elements per source record.
    w->MostrarLista();
    const fx::loader::Library l = fx::loader::Library::load("Gridmill.qlx");
    using Recibidos = const std::vector<std::vector<int32_t>>* (*)();
    auto* f = l.entry<std::remove_pointer_t<Recibidos>>("registrosRecibidos");
    ASSERT_NE(f, nullptr);
    // The last three elements are the settings now in force, not the 1000 and 3600 the window was
    // opened with.
    EXPECT_EQ(*f(), (std::vector<std::vector<int32_t>>{{1, 2, 0, 4, 0, -1, 7200, 0}}));
}

TEST_F(THDPLT, PltFlaggedSamplesAreDiscardedPerSeries) {
    std::vector<uint8_t> marcas(20, 0);
    // Bit 2 (value 4) belongs to selector 1 and bit 0 (value 1) to both series.
    marcas[3] = 4; // for the series whose selector is 1 (the second)
    marcas[16] = 1; // for every series
    Columnas c = pst(20, marcas);
    c.fuente({1, 2, 0, 4, 0, -1, 7200, 1});
    auto w = ventana<TWMiGraficaPLT>(14, c);
    const Grafica g(w->DameHandleGrafica());
    const auto y = g.d(ch::kDatosY);
    EXPECT_NE(y[11], kSinDato);      // first series: bit 2 is not its flag
    EXPECT_EQ(y[20 + 11], kSinDato); // second series: sample 3 lies in the window
    // The window of point 15 covers samples 4 to 15, so it is the first to leave sample 3 behind.
    EXPECT_NE(y[20 + 15], kSinDato);
    // Sample 16 lies in the windows of points 16 to 19, so both series lose their Plt from there
    // to the end.
    for (int i : {16, 19}) {
        EXPECT_EQ(y[i], kSinDato) << i;
        EXPECT_EQ(y[20 + i], kSinDato) << i;
    }
    // Not discarding: every full window has its Plt.
    w->CambiarConfiguracion(-1, 7200, 0);
    EXPECT_NE(g.d(ch::kDatosY).at(20 + 11), kSinDato);
}

TEST_F(THDPLT, KindsAreRegisteredWithTheGraphsPlugIn) {
    for (int tipo : {1, 4, 5, 14})
        EXPECT_NE(fx::graphs::ventanaDeTipo(tipo), nullptr) << tipo;
    Columnas c = pst(3);
    // This route takes the columns as an array indexed by constants instead of a struct of
    // pointers; interval and label columns stay unset.
    fx::views::ColumnasSeries s;
    s[fx::views::kValores] = c.valores;
    s[fx::views::kTiempos] = c.tiempos;
    s[fx::views::kUnidades] = c.unidades;
    s[fx::views::kNombres] = c.nombres;
    s[fx::views::kDefiniciones] = c.definiciones;
    s[fx::views::kFuentes] = c.fuentes;
    s[fx::views::kDecimales] = c.decimales;
    std::unique_ptr<TWGraficaGenerica> w(fx::graphs::ventanaDeTipo(5)(nullptr, nullptr, nullptr, s, nullptr, textos()));
    ASSERT_NE(dynamic_cast<TWTendencia*>(w.get()), nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "GRAPHIC RMS");
    EXPECT_EQ(CrearVentanaTendencia(9, nullptr, nullptr, nullptr, {}, nullptr, nullptr, textos()), nullptr);
}

TEST_F(THDPLT, Screenshots) {
    Columnas c;
    const auto t = serieTiempos(T(2024, 6, 1), 48, 1800);
    std::vector<double> a, b;
    for (int k = 0; k < 48; ++k) {
        // The values run between 2 and 5 around the limit 4.5, and those of b between 4 and 12
        // around 10, so both series show plain and highlighted points.
        a.push_back(2.0 + std::sin(k / 5.0) * 1.5 + 1.5);
        b.push_back(8.0 + std::cos(k / 7.0) * 4);
    }
    c.serie(a, t, "%", "THD U1 (%)", 1800, 2, 0);
    c.serie({}, {}, "%", "THD U2 (%)", 1800, 2, 0);
    c.serie({}, {}, "%", "THD U3 (%)", 1800, 2, 0);
    c.serie(b, t, "%", "THD I1 (%)", 1800, 2, 0);
    auto thd = ventana<TWMiGraficaTHD>(4, c);
    thd->GuardarNorma(normaTHD(0, 1, 0x0000FF, 4.5), normaTHD(1, 1, 0x00FFFF, 10));
    thd->CargarGrafica(nullptr);
    Columnas p = pst(60);
    // A maximum of 800 draws the line at 0.8, between L1, whose Plt stays below 0.76, and L2,
    // which stays above 1.0.
    p.fuente({1, 2, 0, 4, 0, 800, 7200, 0});
    auto w = ventana<TWMiGraficaPLT>(14, p);
    for (auto [v, nombre] : {std::pair<QWidget*, const char*>{thd.get(), "trend-thd.png"}, {w.get(), "trend-plt.png"}}) {
        v->resize(538, 371);
        EXPECT_TRUE(captura(v, nombre));
    }
}

} // namespace
