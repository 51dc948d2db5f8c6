/*
 * Tests the waveform windows TWMiGraficaFO and TWMiGraficaFOAN by feeding them synthetic captures
 * and reading back what they gave the chart. Ondas turns a formula for the samples into the whole
 * set of records a window takes, and its ventana() builds the window over them. Each test then
 * wraps the window's chart handle in a Grafica and compares data, marker and text properties with
 * numbers worked out from the formula. Others drive the paging actions, print to PDF, or look at
 * the axis ranges once the window is drawn. The fixture resets the stored distortion settings
 * before each test.
 */
#include "framework/values/TSYExcepcion.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "ventanas.h"
#include "views/graphs/trend/TWMiGraficaFO.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

using namespace trendtest;
namespace ch = fx::chart;

// Expected text blocks open with 20 spaces and close with 7, so the exact comparisons below need
// both paddings.
const std::string k20(20, ' ');
const std::string k7(7, ' ');

// A record and its companion over `capturas` captures of `n` samples each; phase f of capture c of series s
// follows forma(s, c, f, p).
struct Ondas {
    // The window receives the addresses of these members, so the tests declare the Ondas before
    // its window, which makes the window go first on destruction.
    TValorMultiple valores, tiempos, unidades, nombres, definiciones, intervalos, capturas, etiquetas, fuentes, decimales;
    // Fills one record per series for two series, so `u` needs at least two units. Samples of all
    // captures lie end to end in one record, and `conIntervalos` = false leaves the interval
    // record empty, as for a single capture.
    template <class F>
    Ondas(int numero, int n, F forma, const std::vector<std::string>& u = {"V", "A"}, bool conIntervalos = true) {
        std::vector<double> limites;
        std::vector<TTiempo> fechas;
        for (int s = 0; s < 2; ++s) {
            std::vector<double> v, x;
            for (int c = 0; c < numero; ++c)
                for (int p = 0; p < n; ++p) {
                    // The phase is the third of the capture that holds p: with n = 30, p = 12
                    // gives 12 / 10 = 1. The min keeps leftover samples in phase 2 when n is not a
                    // multiple of 3, and below 3 samples the test on n avoids dividing by zero.
                    v.push_back(forma(s, c, n >= 3 ? std::min(p / (n / 3), 2) : 0, p));
                    // Times restart at 0 in every capture.
                    x.push_back(p);
                }
            valores.EntrarValor(v.data(), 8, static_cast<int>(v.size()), 0x7000);
            tiempos.EntrarValor(x.data(), 8, static_cast<int>(x.size()), 0x7000);
            // The count includes the terminating zero of the string.
            unidades.EntrarValor(u[s].c_str(), 1, static_cast<int>(u[s].size()) + 1, 0x2000);
            const std::string nombre = s == 0 ? "U (V)" : "I (A)";
            nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size()) + 1, 0x2000);
            int32_t def[13] = {};
            definiciones.EntrarValor(def, 4, 13, 0);
            const int32_t dec = 1, f[3] = {1, 2 + s, 0};
            decimales.EntrarValor(&dec, 4, 1, 0);
            fuentes.EntrarValor(f, 4, 3, 0);
        }
        for (int c = 0; c < numero; ++c) {
            // Limits are inclusive pairs of sample indexes into the joined record: three captures
            // of 30 give 0, 29, 30, 59, 60, 89.
            limites.push_back(c * n);
            limites.push_back(c * n + n - 1);
            fechas.push_back(T(2024, 8, 1, 12, c, 0, 250));
        }
        if (conIntervalos) intervalos.EntrarValor(limites.data(), 8, static_cast<int>(limites.size()), 0x7000);
        capturas.EntrarValor(fechas.data(), 14, static_cast<int>(fechas.size()), 1);
        // Twelve label records with one value per capture. The value 100 * k + c + 0.25 names its
        // own origin: 301.25 can only be record 3, capture 1, so a text built from the wrong
        // record or capture shows up in the comparison.
        for (int k = 0; k < 12; ++k) {
            std::vector<double> e;
            for (int c = 0; c < numero; ++c)
                e.push_back(100 * k + c + 0.25);
            etiquetas.EntrarValor(e.data(), 8, static_cast<int>(e.size()), 0x7000);
        }
    }
    template <class W = TWMiGraficaFO>
    std::unique_ptr<W> ventana() {
        // The argument order must follow the window's constructor: nearly all are pointers to the
        // same type, so the compiler would not notice two of them swapped.
        return std::make_unique<W>(nullptr, nullptr, nullptr, &valores, &tiempos, &unidades, &nombres, &definiciones,
                                   &intervalos, &capturas, &etiquetas, &fuentes, &decimales, nullptr, textos());
    }
};

class Onda : public ::testing::Test {
protected:
    void SetUp() override {
        carpetaPrograma(FXTEST_TREND_DIR);
        // One test writes these two values to the user's settings, which outlive it. Deleting them
        // before every test keeps the expected texts independent of test order and of an
        // interrupted run.
        const auto k = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
        k.deleteValue("UNIDADDISTORSION");
        k.deleteValue("DECIMALESDISTORSION");
    }
    void TearDown() override { fx::files::setProgramFolder(FXTEST_BIN_DIR); }
};

// A sine whose amplitude depends on series and phase. The voltage's third phase is flat zero,
// which exercises the scale factor where there is no peak to divide by.
double seno(int s, int, int f, int p) {
    const double amp[2][3] = {{200, 100, 0}, {10, 10, 5}};
    return amp[s][f] * std::sin(p * 0.7 + 0.3);
}

TEST_F(Onda, CaptureGapsSeparatorsAndMarkers) {
    Ondas o(3, 30, seno);
    auto w = o.ventana();
    const Grafica g(w->DameHandleGrafica());
    EXPECT_EQ(w->Capturas(), 3);
    EXPECT_EQ(g.n(ch::kPuntos), 30);
    const auto y = g.d(ch::kDatosY);
    ASSERT_EQ(y.size(), 60u);
    std::vector<int> huecos;
    // The first 30 values are the first series. Phases change at 10 and 20, and each change blanks
    // the two samples before it and the first one after it.
    for (int p = 0; p < 30; ++p)
        if (y[p] == kSinDato) huecos.push_back(p);
    EXPECT_EQ(huecos, (std::vector<int>{8, 9, 10, 18, 19, 20}));
    EXPECT_EQ(g.d(3218), (std::vector<double>{19, 9}));
    EXPECT_EQ(g.i(3221), (std::vector<int32_t>{6, 6}));
    // Twelve markers: two series by three phases by a maximum and a minimum.
    EXPECT_EQ(g.i(3246), std::vector<int32_t>(12, 14));
    EXPECT_EQ(g.i(3002), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
    // Amplitudes 200, 100, 0: factors 1, 2, 1; the markers sit on the scaled curve.
    EXPECT_DOUBLE_EQ(w->Factor(0, 0), 1.0);
    // The factor is the largest peak over the phase's own, 200 / 100. The samples do not fall
    // exactly on the crests, hence the tolerance.
    EXPECT_NEAR(w->Factor(0, 1), 2.0, 0.05);
    EXPECT_DOUBLE_EQ(w->Factor(0, 2), 1.0);
    const auto my = g.d(3292);
    EXPECT_NEAR(my[2], my[0], 200 * 0.05); // the maximum of phase 2 reaches phase 1's
    // Two axes, the zero lines, no gap span.
    EXPECT_EQ(w->DameNumeroEjes(), 2);
    EXPECT_EQ(g.d(3213), (std::vector<double>{0, 0}));
    EXPECT_TRUE(g.d(ch::kAnchoHueco).empty());
    EXPECT_EQ(w->windowTitle().toStdString(), "WAVE FORM (V)");
    EXPECT_EQ(g.texto(ch::kEtiquetasSeries), "U \tI \t");
    // The cursor on phase 2 reads the recorded value.
    g.set(ch::kSerieCursor, 0);
    // Point 12 lies in the second phase, which is drawn at about twice its size; the text must
    // still give the unscaled sample.
    g.set(ch::kPuntoCursor, 12);
    w->GestionarMensaje(ch::kNotificaCursor);
    const std::string abajo = g.texto(ch::kAnotacionCursor);
    EXPECT_EQ(abajo.substr(0, abajo.find('|')), "Act : " + FormatearValor(seno(0, 0, 1, 12), 1) + " (V)");
    // The cursor past the points goes back to the last.
    g.set(ch::kPuntoCursor, 99);
    w->GestionarMensaje(ch::kNotificaCursor);
    EXPECT_EQ(g.n(ch::kPuntoCursor), 29);
}

TEST_F(Onda, TextBlocksAndTheDistortionSettings) {
    const auto k = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    k.writeDword("UNIDADDISTORSION", 1);
    k.writeDword("DECIMALESDISTORSION", 3);
    // Each phase takes only two values, so the extremes are exact: the voltage runs from -0.5 to
    // 1, -1 to 2 and -1.5 to 3, and the current doubles them.
    Ondas o(2, 30, [](int s, int, int f, int p) { return (s + 1) * (f + 1) * (p % 3 == 1 ? 1.0 : -0.5); });
    auto w = o.ventana();
    const Grafica g(w->DameHandleGrafica());
    const std::string fecha = T(2024, 8, 1, 12, 0, 0, 250).ObtTexto(' ', '.', 0, 0, -1);
    EXPECT_EQ(g.texto(2630), "|" + fecha + "|\t | | \t" + k20 +
                                 "Vn F1: 0.2 (V)|Vn F2: 100.2 (V)|Vn F3: 200.2 (V)" + k7 + "\t" + k20 +
                                 "d: 600.25 %|d: 700.25 %|d: 800.25 %" + k7 + "\t" + k20 +
                                 "Maximum: 1.0 (V)|Maximum: 2.0 (V)|Maximum: 3.0 (V)" + k7 + "\t" + k20 +
                                 "Minimum: -0.5 (V)|Minimum: -1.0 (V)|Minimum: -1.5 (V)" + k7 + "\t");
    const std::string abajo = g.texto(ch::kAnotacionCursor);
    EXPECT_NE(abajo.find("\t | | \t" + k20 + "Minimum: -1.0 (A)|Minimum: -2.0 (A)|Minimum: -3.0 (A)" + k7 + "\t"),
              std::string::npos)
        << abajo;
    EXPECT_NE(abajo.find(k20 + "In F1: 300.2 (A)|In F2: 400.2 (A)|In F3: 500.2 (A)" + k7 + "\t"), std::string::npos);
    // The hints of the paging buttons.
    EXPECT_EQ(w->findChild<QAction*>("Next")->toolTip().toStdString(), "Next interval (2/2)");
    EXPECT_EQ(w->findChild<QAction*>("Previous")->toolTip().toStdString(), "Previous interval");
    // Moving to the second capture changes the label from 0.25 to 1.25, shown as 1.2.
    w->findChild<QAction*>("Next")->trigger();
    EXPECT_EQ(w->findChild<QAction*>("Previous")->toolTip().toStdString(), "Previous interval (1/2)");
    EXPECT_NE(g.texto(2630).find("Vn F1: 1.2 (V)"), std::string::npos);
}

TEST_F(Onda, FirstCaptureFromTheSourceRecord) {
    // Pairs of requested and expected capture. With four captures the request is held to 0..3, so
    // 7 becomes 3 and -2 becomes 0.
    for (auto [pedida, esperada] : {std::pair<int, int>{7, 3}, {-2, 0}, {2, 2}}) {
        Ondas o(4, 9, seno);
        const int32_t f[5] = {1, 2, 0, 4, pedida};
        // The constructor already stored one source record per series; they go first so that the
        // five-element record, whose last element is the requested capture, is the first one.
        o.fuentes.DeleteAll();
        o.fuentes.EntrarValor(f, 4, 5, 0);
        auto w = o.ventana();
        EXPECT_EQ(w->Pagina(), esperada) << pedida;
    }
}

TEST_F(Onda, OneCaptureWithoutIntervalsAndShortCaptures) {
    Ondas o(1, 30, seno, {"V", "A"}, false);
    auto w = o.ventana();
    EXPECT_EQ(w->Capturas(), 1);
    EXPECT_FALSE(w->findChild<QAction*>("Next")->isEnabled());
    // Two samples a capture: no phases, so no gaps, factors, separators or markers.
    Ondas corta(3, 2, seno);
    auto c = corta.ventana();
    const Grafica g(c->DameHandleGrafica());
    for (double v : g.d(ch::kDatosY))
        EXPECT_NE(v, kSinDato);
    EXPECT_TRUE(g.d(3218).empty());
    EXPECT_TRUE(g.i(3246).empty());
    // A sample below 0.001 is drawn as 0.
    Ondas pequena(1, 30, [](int, int, int, int p) { return p == 1 ? 0.0005 : 5.0; });
    auto p = pequena.ventana();
    EXPECT_EQ(Grafica(p->DameHandleGrafica()).d(ch::kDatosY).at(1), 0.0);
}

TEST_F(Onda, OnlyTwoSeriesAreShown) {
    Ondas o(1, 9, seno);
    const double v[9] = {};
    // A third values record on top of the two from the constructor is what makes the window
    // refuse.
    o.valores.EntrarValor(v, 8, 9, 0x7000);
    try {
        o.ventana();
        // Reached only if no exception was thrown.
        ADD_FAILURE();
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 1000);
        EXPECT_EQ(e.DescripcionError, "I can not create a graphic");
    }
}

TEST_F(Onda, PrintsARangeOfCapturesWithoutTheCursorLine) {
    if (!fxtest::havePeer("pdfinfo") || !fxtest::havePeer("pdftotext")) GTEST_SKIP() << "poppler-utils missing";
    Ondas o(10, 9, seno);
    auto w = o.ventana();
    w->resize(538, 371);
    fxtest::TempDir dir;
    QPrinter p(QPrinter::HighResolution);
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString((dir / "fo.pdf").string()));
    // Captures count from 0, so the range 1 to 3 prints the second to the fourth, and page n
    // carries label n.25, shown as n.2.
    w->ImprimirCapturas(p, 1, 3);
    const std::string pdf = (dir / "fo.pdf").string();
    EXPECT_EQ(paginasPdf(pdf), 3);
    for (int pagina = 1; pagina <= 3; ++pagina) {
        const std::string texto = textoPagina(pdf, pagina);
        EXPECT_NE(texto.find("Vn F1: " + std::to_string(pagina) + ".2"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("Act :"), std::string::npos) << texto;
    }
    // Printing must leave the window as it was: on capture 0 and with its cursor line back.
    const Grafica g(w->DameHandleGrafica());
    EXPECT_NE(g.texto(2630).find("Vn F1: 0.2 (V)"), std::string::npos);
    EXPECT_EQ(g.texto(ch::kAnotacionCursor).substr(0, 5), "Act :");
}

TEST_F(Onda, CurrentWindowNeutralAndAxes) {
    // The neutral peaks at 20 in its first third and 12.5 in its second; the phases at 50, 50, 20.
    auto forma = [](int s, int, int f, int p) {
        if (s == 0) return (f == 2 ? 20.0 : 50.0) * (p % 2 ? 1.0 : -1.0);
        return f == 0 ? 20.0 * (p % 2) : (f == 1 ? 12.5 * (p % 2) : 1.0);
    };
    Ondas o(2, 30, forma, {"A", "A"});
    auto w = o.ventana<TWMiGraficaFOAN>();
    const Grafica g(w->DameHandleGrafica());
    EXPECT_EQ(w->windowTitle().toStdString(), "CURRENT WAVE FORMS (V)");
    EXPECT_EQ(w->DameNumeroEjes(), 2);
    EXPECT_EQ(g.i(ch::kSeriesPorEje), (std::vector<int32_t>{1, 1}));
    EXPECT_DOUBLE_EQ(w->Factor(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(w->Factor(0, 1), 1.0);
    // The third phase is stretched to the largest peak, 50 / 20 = 2.5.
    EXPECT_DOUBLE_EQ(w->Factor(0, 2), 2.5);
    const std::string abajo = g.texto(ch::kAnotacionCursor);
    // The neutral's extremes come from its middle third: the maximum is 12.5, although its first
    // third reaches 20.
    EXPECT_NE(abajo.find("\t|Minimum: 0.0 (A)|\t|Maximum: 12.5 (A)|\t|THD: 900.2 %|\t|An: 400.2 (A)|"),
              std::string::npos)
        << abajo;
    EXPECT_NE(g.texto(2630).find(k20 + "In F1: 0.2 (A)|In F2: 100.2 (A)|In F3: 200.2 (A)" + k7), std::string::npos);

    // A single capture: the whole arrays, unscaled, without gaps.
    Ondas una(1, 30, forma, {"A", "A"}, false);
    auto u = una.ventana<TWMiGraficaFOAN>();
    const Grafica gu(u->DameHandleGrafica());
    EXPECT_EQ(gu.n(ch::kPuntos), 30);
    for (double v : gu.d(ch::kDatosY))
        EXPECT_NE(v, kSinDato);
    // Sample 24 is even and in the last third, hence -20; with the factor 2.5 it would read -50.
    EXPECT_EQ(gu.d(ch::kDatosY).at(24), -20.0); // phase 3 unscaled
    EXPECT_FALSE(u->findChild<QAction*>("Next")->isEnabled());
}

// A neutral recorded only in its middle third (the device leaves the rest empty) is drawn on an axis that holds
// its samples, not stretched to the sentinel of the empty thirds.
TEST_F(Onda, ANeutralOfOneThirdFillsItsAxis) {
    auto forma = [](int s, int, int f, int p) {
        if (s == 0) return 50.0 * std::sin(p * 0.7);
        return f == 1 ? 0.144 * std::sin(p * 0.7) : kSinDato;
    };
    Ondas o(2, 30, forma, {"A", "A"});
    auto w = o.ventana<TWMiGraficaFOAN>();
    w->resize(538, 371);
    w->show();
    // The ranges are read from the plot widget itself, so the window has to be on screen and its
    // pending events handled first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QApplication::processEvents();
    auto* p = w->findChild<QCustomPlot*>();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->axisRectCount(), 2);
    double bajo = 1e300, alto = -1e300;
    // Samples 10 to 19 are the middle third, the only ones of the neutral that hold data.
    for (int j = 10; j < 20; ++j) {
        bajo = std::min(bajo, forma(1, 0, 1, j));
        alto = std::max(alto, forma(1, 0, 1, j));
    }
    const QCPRange r = p->axisRect(1)->axis(QCPAxis::atLeft)->range();
    EXPECT_LE(r.lower, bajo);
    EXPECT_GE(r.upper, alto);
    // The samples span about 0.28, so the limit is near 1.1; an axis that took in the sentinel
    // would fail to hug them like this.
    EXPECT_LT(r.size(), 4 * (alto - bajo)) << r.lower << " " << r.upper;
    // The phases' axis too holds its own samples and the marks of its extremes.
    const QCPRange f = p->axisRect(0)->axis(QCPAxis::atLeft)->range();
    EXPECT_LE(f.lower, -49.0);
    EXPECT_GE(f.upper, 49.0);
    EXPECT_LT(f.size(), 200.0);
}

TEST_F(Onda, Screenshots) {
    auto forma = [](int s, int, int f, int p) {
        const double a[2][3] = {{325, 310, 318}, {12, 9, 15}};
        // With 192 samples each third has 64, one full period, and 2.094 shifts each phase by
        // about a third of a turn.
        return a[s][f] * std::sin(p * 2 * M_PI / 64.0 + f * 2.094);
    };
    Ondas o(3, 192, forma);
    auto w = o.ventana();
    Ondas c(3, 192, forma, {"A", "A"});
    auto a = c.ventana<TWMiGraficaFOAN>();
    for (auto [v, nombre] : {std::pair<QWidget*, const char*>{w.get(), "trend-fo.png"}, {a.get(), "trend-foan.png"}}) {
        v->resize(538, 371);
        EXPECT_TRUE(captura(v, nombre));
    }
}

} // namespace
