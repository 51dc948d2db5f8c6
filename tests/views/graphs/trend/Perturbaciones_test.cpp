/*
 * Checks how 1 ms samples are judged as good or bad records, and how that verdict reaches the
 * record window, its printout and the filter dialog. The first group calls the rule functions
 * directly with built sample arrays. The later ones go through a fixture that clears the stored
 * dialog settings, then build a multi-record data set and hand its columns to the window. A filter
 * is applied with AplicarDialogo, and the outcome is read back from the chart's properties, the
 * tool bar actions or grabbed pixels. The dialog tests share settings between dialogs within one
 * test, so the order of their blocks matters.
 */
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "ventanas.h"
#include "views/shared/eventsettings/TUpDown.h"
#include "views/graphs/trend/ReglasPerturbaciones.h"
#include "views/graphs/trend/TWMiGraficaPER.h"
#include "views/graphs/trend/TWPerturbaciones.h"
#include "views/graphs/trend/VentanasTendencia.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

using namespace trendtest;
using fx::trend::FiltroPerturbacion;
using fx::trend::kNoFijado;
namespace ch = fx::chart;

// Has to name the same key that SetUp deletes; otherwise values left by one test would show up as
// stored settings in the next.
const char* const kClave = "Software\\Tessaly\\Fluxara\\PERTURBACIONES";

// Vn = 100 / sqrt(2): the voltage-low level is the percentage itself, the ramp threshold sin(f pi/1000) × factor.
const double kVn = 100.0 / std::sqrt(2.0);

// The low stretch begins at index 5, so there is a normal sample before it, and it is cut off at n
// when it would run past the end. With racha 40 the low samples are 5 to 44 and sample 45 is the
// one that closes the run.
std::vector<double> conRacha(int n, int racha, double dentro = 10, double fuera = 90) {
    std::vector<double> y(static_cast<size_t>(n), fuera);
    for (int j = 5; j < 5 + racha && j < n; ++j)
        y[j] = dentro;
    return y;
}

// Pins the run length from which a record turns bad, one sample either side of the limit. At 50 Hz
// 39 low samples pass and 40 fail; at 60 Hz 32 pass and 33 fail.
TEST(ReglasPerturbaciones, VoltageLowRunsAtFiftyAndSixtyHertz) {
    FiltroPerturbacion f;
    f.baja = true;
    f.porcentaje = 50; // level 50
    f.colorBaja = 0x123456;
    struct Caso {
        int frecuencia;
        int racha;
        bool malo;
    } casos[] = {{50, 39, false}, {50, 40, true}, {60, 32, false}, {60, 33, true}};
    for (const Caso& c : casos) {
        f.frecuencia = c.frecuencia;
        const auto y = conRacha(60, c.racha);
        EXPECT_EQ(fx::trend::RegistroCorrecto(y, 60, 1, 0, 59, kVn, f), !c.malo) << c.frecuencia << " " << c.racha;
        // The 7 is neither the series colour 1 nor the filter colour, so an entry that still holds
        // 7 was not written.
        std::vector<int32_t> col(60, 7);
        fx::trend::AplicarFiltro(col, 60, y, 60, 1, 0, 59, kVn, {1}, f);
        EXPECT_EQ(col[5] == 0x123456, c.malo) << c.racha;
        EXPECT_EQ(col[4], 1); // a sample closing a short run takes the series colour
        // After a run long enough to be bad, the closing sample keeps its old entry; after a short
        // one it gets the series colour. For racha 40 this looks at index 45.
        EXPECT_EQ(col[5 + c.racha], c.malo ? 7 : 1); // the closing sample
    }
    EXPECT_EQ(fx::trend::MuestrasIntervalo(50, false), 20);
    EXPECT_EQ(fx::trend::MuestrasIntervalo(60, false), 16);
    // A sample at +-level ends a run; a run still open at the end counts.
    f.frecuencia = 50;
    auto y = conRacha(60, 45);
    // The value has the magnitude of the level but a negative sign. It splits the 45 low samples
    // into 5 to 19 and 21 to 49, that is 15 and 29, both under the 40 needed, so the record is
    // good.
    y[20] = -50;
    EXPECT_TRUE(fx::trend::RegistroCorrecto(y, 60, 1, 0, 59, kVn, f));
    // No sample here ever closes the run, so the verdict must come from a check made after the
    // last sample.
    y = std::vector<double>(60, 10);
    EXPECT_FALSE(fx::trend::RegistroCorrecto(y, 60, 1, 0, 59, kVn, f));
}

TEST(ReglasPerturbaciones, RampMarksTheLaterSampleAndWins) {
    FiltroPerturbacion f;
    f.rampa = true;
    f.frecuencia = 50;
    f.disparo = 2.0;
    f.colorRampa = 0xFF;
    const double umbral = fx::trend::UmbralRampa(kVn, 50, 2.0);
    EXPECT_NEAR(umbral, 100 * std::sin(50 * M_PI / 1000) * 2, 1e-9);
    // The steps between neighbours are the threshold itself, 0 and 0.999 of the threshold. Only
    // the first counts, which shows that a step equal to the threshold is already a ramp.
    std::vector<double> y = {0, umbral, umbral, umbral + umbral * 0.999, 0};
    // Replaces the closing 0, whose drop of almost twice the threshold would otherwise add a
    // second ramp at the last sample.
    y[4] = y[3];
    std::vector<int32_t> col(5, 1);
    fx::trend::AplicarFiltro(col, 5, y, 5, 1, 0, 4, kVn, {1}, f);
    EXPECT_EQ(col, (std::vector<int32_t>{1, 0xFF, 1, 1, 1}));
    EXPECT_FALSE(fx::trend::RegistroCorrecto(y, 5, 1, 0, 4, kVn, f));
    // Both tests: the ramp colour stays on a sample the low test coloured.
    f.baja = true;
    // The level becomes 90, so the zeros and the threshold value of about 31.3 at index 30 are all
    // low. The 50 samples form one run, and index 30 meets both tests at once.
    f.porcentaje = 90;
    f.colorBaja = 0xAA;
    std::vector<double> z(50, 0);
    z[30] = umbral;
    std::vector<int32_t> c(50, 1);
    fx::trend::AplicarFiltro(c, 50, z, 50, 1, 0, 49, kVn, {1}, f);
    EXPECT_EQ(c[30], 0xFF);
    EXPECT_EQ(c[29], 0xAA);
    // Nothing ticked: nothing changes, the record is good.
    FiltroPerturbacion nada;
    std::vector<int32_t> d(50, 1);
    fx::trend::AplicarFiltro(d, 50, z, 50, 1, 0, 49, kVn, {1}, nada);
    EXPECT_EQ(d, std::vector<int32_t>(50, 1));
    // The same samples hold a long low run and a ramp, so the good verdict comes purely from
    // neither test being switched on.
    EXPECT_TRUE(fx::trend::RegistroCorrecto(z, 50, 1, 0, 49, kVn, nada));
}

TEST(ReglasPerturbaciones, RecordBoundsAreChecked) {
    // The list is read as start and end pairs against 30 samples. 5.5 to 8 is dropped for its
    // fraction, 12 to 11 for running backwards and 15 to 40 for ending past the data. The origins
    // 0, 1 and 5 are the positions of the kept pairs in the input, which is how a record keeps its
    // file number.
    const auto t = fx::trend::ValidarRegistros({0, 9, 10, 19, 5.5, 8, 12, 11, 15, 40, 20, 29}, 30);
    EXPECT_EQ(t.pares, (std::vector<std::pair<int, int>>{{0, 9}, {10, 19}, {20, 29}}));
    EXPECT_EQ(t.origen, (std::vector<int>{0, 1, 5}));
    // The pair 0 to 9 is entered twice, and the lookup must return the first position, 0, not 2. A
    // pair that was not entered gives -1.
    const fx::trend::PosicionesRegistro p({{0, 9}, {10, 19}, {0, 9}});
    EXPECT_EQ(p.Posicion({0, 9}), 0);
    EXPECT_EQ(p.Posicion({10, 19}), 1);
    EXPECT_EQ(p.Posicion({3, 4}), -1);
    FiltroPerturbacion f;
    f.rampa = true;
    f.frecuencia = 60;
    FiltroPerturbacion g;
    // A filter must survive being turned into its stored list and back. A list of three numbers is
    // refused, so the caller has to look at the result before using the filter.
    ASSERT_TRUE(FiltroPerturbacion::DeRegistro(f.Registro(), g));
    EXPECT_EQ(g.frecuencia, 60);
    EXPECT_TRUE(g.rampa);
    EXPECT_FALSE(FiltroPerturbacion::DeRegistro({1, 2, 3}, g));
}

// Each test starts without stored dialog settings, as on a first use, and leaves the program
// folder at the test binaries' directory for whatever runs next.
class Perturbaciones : public ::testing::Test {
protected:
    void SetUp() override {
        carpetaPrograma(FXTEST_TREND_DIR);
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("PERTURBACIONES");
    }
    void TearDown() override { fx::files::setProgramFolder(FXTEST_BIN_DIR); }
};

// `registros` records of 50 samples each (1 ms apart); record r holds a low run of `rachas[r]` samples.
struct Recording {
    Columnas c;
    TValorMultiple capturas, niveles;
    // The window receives pointers to the columns held here. The tests therefore declare the
    // Recording before the window, so that it is destroyed after it.
    std::unique_ptr<TWMiGraficaPER> ventana(DrivFlex* g = nullptr) {
        return std::make_unique<TWMiGraficaPER>(nullptr, g, nullptr, &c.valores, &c.tiempos, &c.unidades, &c.nombres,
                                                &c.definiciones, &c.intervalos, &capturas, &niveles, &c.fuentes,
                                                &c.decimales, nullptr, textos());
    }
};

// Builds one record per entry of rachas, where 0 means no low samples. The trigger level and the
// minute of the date grow with the record index, so a caption tells which record is on screen: the
// seventh has trigger 0.5 + 0.1 × 6 = 1.1.
Recording grabacion(const std::vector<int>& rachas) {
    Recording g;
    std::vector<double> v, x, limites, vn, disparo;
    std::vector<TTiempo> fechas;
    for (size_t r = 0; r < rachas.size(); ++r) {
        const auto y = conRacha(50, rachas[r]);
        for (int j = 0; j < 50; ++j) {
            v.push_back(y[j]);
            // Time starts again at 0 in each record, so it cannot tell records apart; the limits
            // below do that.
            x.push_back(static_cast<double>(j));
        }
        // Limits are inclusive sample positions in the joined arrays: record index 1 covers 50 to
        // 99.
        limites.push_back(static_cast<double>(r * 50));
        limites.push_back(static_cast<double>(r * 50 + 49));
        fechas.push_back(T(2024, 7, 1, 10, static_cast<int>(r), 0));
        vn.push_back(kVn);
        disparo.push_back(0.5 + 0.1 * static_cast<double>(r));
    }
    g.c.valores.EntrarValor(v.data(), 8, static_cast<int>(v.size()), 0x7000);
    g.c.tiempos.EntrarValor(x.data(), 8, static_cast<int>(x.size()), 0x7000);
    // The counts for the two texts include the terminating zero: 2 for "V" and 3 for "U1".
    g.c.unidades.EntrarValor("V", 1, 2, 0x2000);
    g.c.nombres.EntrarValor("U1", 1, 3, 0x2000);
    int32_t def[13] = {};
    g.c.definiciones.EntrarValor(def, 4, 13, 0);
    g.c.intervalos.EntrarValor(limites.data(), 8, static_cast<int>(limites.size()), 0x7000);
    const int32_t dec = 1, fuente[3] = {1, 2, 0};
    g.c.decimales.EntrarValor(&dec, 4, 1, 0);
    g.c.fuentes.EntrarValor(fuente, 4, 3, 0);
    g.capturas.EntrarValor(fechas.data(), 14, static_cast<int>(fechas.size()), 1);
    // The nominal voltages go in before the trigger levels, and swapping the two calls would
    // exchange the Vn and Trigger figures in the caption.
    g.niveles.EntrarValor(vn.data(), 8, static_cast<int>(vn.size()), 0x7000);
    g.niveles.EntrarValor(disparo.data(), 8, static_cast<int>(disparo.size()), 0x7000);
    return g;
}

// Cuts the caption from "Reg: " to its end. When that mark is missing it returns an empty string,
// so a test fails on a comparison and not on an exception from substr.
std::string lineaRegistro(const Grafica& g) {
    const std::string t = g.texto(ch::kAnotacionCursor);
    const size_t p = t.find("Reg: ");
    return p == std::string::npos ? std::string() : t.substr(p);
}

// With a single record there is nothing to step to or to group, so both actions must be disabled.
// Vn prints as 70.7 because 100 / sqrt(2) is 70.71.
TEST_F(Perturbaciones, OneRecordShowsTheWholeArrays) {
    Recording r = grabacion({0});
    auto w = r.ventana();
    const Grafica g(w->DameHandleGrafica());
    EXPECT_EQ(g.n(ch::kPuntos), 50);
    EXPECT_EQ(g.s(ch::kEtiquetaX), "miliseconds");
    EXPECT_EQ(g.s(ch::kSubtitulo), "");
    EXPECT_EQ(lineaRegistro(g), "Reg: 1/1|Vn: 70.7 (V)|Trigger: 0.5\t");
    EXPECT_EQ(g.texto(2630), "|" + T(2024, 7, 1, 10, 0, 0).ObtTexto(' ', '.', 0, 0, -1) + "|\t");
    EXPECT_FALSE(w->findChild<QAction*>("Next")->isEnabled());
    EXPECT_FALSE(w->findChild<QAction*>("Group")->isEnabled());
}

TEST_F(Perturbaciones, FilteringToBadRecordsKeepsTheirFileNumbers) {
    // At level 50 the runs of 40, 45 and 41 samples make records 2, 5 and 7 bad, counted from 1.
    Recording r = grabacion({0, 40, 0, 0, 45, 0, 41, 0, 0, 0});
    auto w = r.ventana();
    const Grafica g(w->DameHandleGrafica());
    EXPECT_EQ(w->RegistrosMostrados(), 10);
    EXPECT_EQ(lineaRegistro(g), "Reg: 1/10|Vn: 70.7 (V)|Trigger: 0.5\t");
    FiltroPerturbacion f;
    f.baja = true;
    f.porcentaje = 50;
    f.colorBaja = 0x00FF00;
    f.soloMalos = true;
    w->AplicarDialogo(f);
    EXPECT_EQ(w->RegistrosMostrados(), 3);
    w->findChild<QAction*>("Next")->trigger();
    w->findChild<QAction*>("Next")->trigger();
    // The number before the slash is the record's place in the file, while the one after it counts
    // the records shown. That is why 7 can stand over 3.
    EXPECT_EQ(lineaRegistro(g), "Reg: 7/3|Vn: 70.7 (V)|Trigger: 1.1\t");
    EXPECT_FALSE(w->findChild<QAction*>("Next")->isEnabled());
    // The run of 41 samples of record 7 is coloured, the rest in the series colour.
    const auto colores = g.i(ch::kColoresPunto);
    const int32_t serie = g.i(ch::kColoresSeries).at(0);
    // A run of 41 from index 5 ends at 45, so 45 and 46 check both sides of its end.
    EXPECT_EQ(colores.at(5), 0x00FF00);
    EXPECT_EQ(colores.at(45), 0x00FF00);
    EXPECT_EQ(colores.at(46), serie);
    // The hand-off names the file position of the record on screen.
    w->MostrarLista();
    // No bad record: a warning, and every record shown again.
    fx::messages::Recorder avisos;
    // The level falls to 5, under the 10 that the low samples have, so no record is bad any more.
    // An empty selection must not leave an empty window.
    f.porcentaje = 5;
    w->AplicarDialogo(f);
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "There aren't any bad register");
    EXPECT_EQ(w->RegistrosMostrados(), 10);
}

// How many pixels of the window's picture under its tool bar are of the colour (a COLORREF), as a line drawn
// smooth on white leaves it: the colour at least half mixed with white.
int pixelesDe(QWidget* w, int32_t colorRef) {
    w->show();
    // The -1 keeps a window that was never exposed from passing as a picture with 0 matching
    // pixels.
    if (!QTest::qWaitForWindowExposed(w)) return -1;
    QApplication::processEvents();
    const QImage img = w->grab().toImage();
    // A COLORREF has red in its lowest byte, so 0x008000 gives 0, 128, 0.
    const double c[3] = {static_cast<double>(colorRef & 0xFF), static_cast<double>((colorRef >> 8) & 0xFF),
                         static_cast<double>((colorRef >> 16) & 0xFF)};
    const auto* barra = w->findChild<QToolBar*>();
    int n = 0;
    // Starting below the tool bar keeps the colours of its icons out of the count.
    for (int y = barra ? barra->geometry().bottom() + 1 : 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            const double q[3] = {static_cast<double>(p.red()), static_cast<double>(p.green()),
                                 static_cast<double>(p.blue())};
            double arriba = 0, abajo = 0;
            for (int k = 0; k < 3; ++k) {
                arriba += (q[k] - 255) * (c[k] - 255);
                abajo += (c[k] - 255) * (c[k] - 255);
            }
            // For white as the wanted colour the divisor is 0; t then stays 0 and no pixel is
            // counted.
            const double t = abajo > 0 ? arriba / abajo : 0;
            double resto = 0;
            for (int k = 0; k < 3; ++k)
                resto += std::fabs(q[k] - (255 + t * (c[k] - 255)));
            // For 0x008000 a pixel of 100, 178, 100 has t of about 0.61 and almost no distance, so
            // it counts. A black pixel has t of about 1.11 but lies about 170 off the line, so
            // dark text does not count.
            n += t >= 0.5 && resto < 40;
        }
    return n;
}

// A filter that leaves one bad record of four shows that one, with its file number, its samples and its tests'
// colour on the screen.
TEST_F(Perturbaciones, OneBadRecordOfManyIsTheOneShown) {
    Recording r = grabacion({0, 40, 0, 0});
    auto w = r.ventana();
    w->resize(538, 371);
    const Grafica g(w->DameHandleGrafica());
    // A baseline of 0 before filtering means that the green pixels found at the end come from the
    // filter.
    EXPECT_EQ(pixelesDe(w.get(), 0x008000), 0);
    FiltroPerturbacion f;
    f.baja = true;
    f.porcentaje = 50;
    f.colorBaja = 0x008000;
    f.soloMalos = true;
    w->AplicarDialogo(f);
    EXPECT_EQ(w->RegistrosMostrados(), 1);
    EXPECT_EQ(lineaRegistro(g), "Reg: 2/1|Vn: 70.7 (V)|Trigger: 0.6\t");
    EXPECT_EQ(g.texto(2630), "|" + T(2024, 7, 1, 10, 1, 0).ObtTexto(' ', '.', 0, 0, -1) + "|\t");
    EXPECT_FALSE(w->findChild<QAction*>("Next")->isEnabled());
    EXPECT_FALSE(w->findChild<QAction*>("Previous")->isEnabled());
    EXPECT_EQ(g.n(ch::kPuntos), 50);
    // The samples must be those of the second record, with its 40 low ones, and not the first 50
    // of the joined array.
    EXPECT_EQ(g.d(ch::kDatosY), conRacha(50, 40));
    EXPECT_GT(pixelesDe(w.get(), 0x008000), 100);
}

TEST_F(Perturbaciones, PrintsOneRecordPerPage) {
    if (!fxtest::havePeer("pdfinfo") || !fxtest::havePeer("pdftotext")) GTEST_SKIP() << "poppler-utils missing";
    Recording r = grabacion({0, 0, 0, 0, 0, 0});
    auto w = r.ventana();
    w->resize(538, 371);
    // Puts the window on record 2, which is not the last one printed. A window left on the last
    // printed page would show record 4 and fail the final check.
    w->findChild<QAction*>("Next")->trigger();
    fxtest::TempDir dir;
    QPrinter p(QPrinter::HighResolution);
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString((dir / "per.pdf").string()));
    w->ImprimirRegistros(p, 1, 3);
    const std::string pdf = (dir / "per.pdf").string();
    EXPECT_EQ(paginasPdf(pdf), 3);
    for (int pagina = 1; pagina <= 3; ++pagina) {
        const std::string texto = textoPagina(pdf, pagina);
        // The arguments 1 and 3 print records 2, 3 and 4, so page 1 must carry "Reg: 2/6".
        EXPECT_NE(texto.find("Reg: " + std::to_string(pagina + 1) + "/6"), std::string::npos) << texto;
    }
    // The window shows its record again.
    const Grafica g(w->DameHandleGrafica());
    EXPECT_EQ(lineaRegistro(g).substr(0, 9), "Reg: 2/6|");
}

// Holds the variables that the dialog gets by pointer. They are declared before d, so the dialog
// is destroyed first.
struct Dialogo {
    double disparo = kNoFijado, porcentaje = 75;
    int32_t malos = 0, rampa = 0, baja = 0;
    std::unique_ptr<TWPerturbaciones> d;
    explicit Dialogo(double minimo = 0.5) {
        d = std::make_unique<TWPerturbaciones>(nullptr, &disparo, minimo, &porcentaje, &malos, &rampa, &baja, textos());
    }
    template <class W>
    W* c(const char* n) {
        return d->findChild<W*>(QLatin1String(n));
    }
    void ok() { c<QPushButton>("BAceptar")->click(); }
};

TEST_F(Perturbaciones, DialogFirstUseAndStoredValues) {
    {
        // Merely opening the dialog with no stored key must write the defaults, before OK is ever
        // pressed.
        Dialogo d;
        const auto k = fx::settings::Key::open(fx::settings::Scope::User, kClave);
        EXPECT_EQ(k.readDword("COLORT"), 0xFF00FF);
        EXPECT_EQ(k.readDword("COLORP"), 0x008000);
        EXPECT_EQ(k.readDword("FRECUENCIA"), 50);
        EXPECT_EQ(k.readDword("CICLOS"), 1);
        EXPECT_EQ(d.c<QFrame>("PColorTrigger")->palette().color(QPalette::Window), QColor(255, 0, 255));
        EXPECT_EQ(d.c<QFrame>("PColorPorcentaje")->palette().color(QPalette::Window), QColor(0, 128, 0));
        EXPECT_TRUE(d.c<QRadioButton>("RGFrecuencia0")->isChecked());
        EXPECT_EQ(d.c<QLineEdit>("ETrigger")->text(), "");
        EXPECT_EQ(d.c<QLineEdit>("EPorcentaje")->text(), "75");
    }
    const auto k = fx::settings::Key::open(fx::settings::Scope::User, kClave);
    // Both 60 and 55 select the second frequency button, so a stored value other than 50 is not an
    // error. A stored CICLOS of 0 selects the second cycle button, while 7 below selects the
    // first, just as the default 1 does.
    for (int f : {60, 55}) {
        k.writeDword("FRECUENCIA", f);
        k.writeDword("CICLOS", 0);
        Dialogo d;
        EXPECT_TRUE(d.c<QRadioButton>("RGFrecuencia1")->isChecked()) << f;
        EXPECT_TRUE(d.c<QRadioButton>("RGCiclos1")->isChecked());
    }
    k.writeDword("CICLOS", 7);
    Dialogo d;
    EXPECT_TRUE(d.c<QRadioButton>("RGCiclos0")->isChecked());
}

TEST_F(Perturbaciones, DialogOkStoresAndChecks) {
    fx::messages::Recorder avisos;
    {
        // Ramp off: the not-set factor; low off: 75.
        Dialogo d;
        // With neither box ticked the typed 1,5 and 40 are ignored, and the results are the fixed
        // values for a test that is off.
        d.c<QLineEdit>("ETrigger")->setText("1,5");
        d.c<QLineEdit>("EPorcentaje")->setText("40");
        d.ok();
        EXPECT_TRUE(d.d->Aceptado());
        EXPECT_EQ(d.disparo, kNoFijado);
        EXPECT_EQ(d.porcentaje, 75.0);
    }
    {
        Dialogo d;
        d.c<QCheckBox>("CBVerTrigger")->setChecked(true);
        d.c<QCheckBox>("CBVerPorcentaje")->setChecked(true);
        d.c<QCheckBox>("CBVerMalos")->setChecked(true);
        d.c<QRadioButton>("RGFrecuencia1")->setChecked(true);
        d.c<QLineEdit>("ETrigger")->setText("1,5");
        d.c<QLineEdit>("EPorcentaje")->setText("4");
        // The text is set in two steps because the undo needs an accepted text, "4", to go back
        // to.
        d.c<QLineEdit>("EPorcentaje")->setText("4x");
        EXPECT_EQ(d.c<QLineEdit>("EPorcentaje")->text(), "4"); // the letter is undone
        d.ok();
        EXPECT_EQ(d.disparo, 1.5);
        EXPECT_EQ(d.porcentaje, 4.0);
        EXPECT_EQ(d.malos, 1);
        EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, kClave).readDword("FRECUENCIA"), 60);
    }
    EXPECT_TRUE(avisos.messages.empty());
    {
        // Outside the up-down: the dialog stays open with its message.
        Dialogo d;
        // Lies below the smallest trigger level of 0.5 that Dialogo passes by default; the 5.1
        // further on lies above the upper end.
        d.c<QLineEdit>("ETrigger")->setText("0.2");
        d.ok();
        EXPECT_FALSE(d.d->Aceptado());
        ASSERT_EQ(avisos.messages.size(), 1u);
        EXPECT_EQ(avisos.messages[0].text, "Incorrect trigger value");
        d.c<QLineEdit>("ETrigger")->setText("5.1");
        d.ok();
        EXPECT_EQ(avisos.messages.size(), 2u);
    }
    {
        // A smallest trigger level above 5.0 can be accepted.
        Dialogo d(6.0);
        // The up-down counts in tenths, so 60 stands for 6.0. Its maximum has moved up to the
        // minimum, which leaves 6.0 as an acceptable value.
        EXPECT_EQ(d.d->findChild<TUpDown*>("UpDownTrigger")->Max(), 60);
        d.c<QCheckBox>("CBVerTrigger")->setChecked(true);
        d.c<QLineEdit>("ETrigger")->setText("6.0");
        d.ok();
        EXPECT_TRUE(d.d->Aceptado());
        EXPECT_EQ(d.disparo, 6.0);
    }
    {
        // A minimum that is not set counts as 0.
        Dialogo d(kNoFijado);
        EXPECT_EQ(d.d->findChild<TUpDown*>("UpDownTrigger")->Min(), 0);
    }
}

TEST_F(Perturbaciones, DialogCancelAndCloseBox) {
    Dialogo d;
    // The value is changed after the first dialog was built, so a second one is created to start
    // from it.
    d.disparo = 0.5; // the window put the smallest level in
    d.d = std::make_unique<TWPerturbaciones>(nullptr, &d.disparo, 0.5, &d.porcentaje, &d.malos, &d.rampa, &d.baja,
                                             textos());
    d.c<QPushButton>("BCancelar")->click();
    EXPECT_EQ(d.disparo, kNoFijado);
    EXPECT_FALSE(d.d->Aceptado());
    d.disparo = 0.5;
    d.d = std::make_unique<TWPerturbaciones>(nullptr, &d.disparo, 0.5, &d.porcentaje, &d.malos, &d.rampa, &d.baja,
                                             textos());
    // Closing the box leaves the caller's value alone, whereas the Cancel button replaced it with
    // the not-set value. That is why 0.5 was put back before this dialog was made.
    d.d->reject(); // the close box
    EXPECT_EQ(d.disparo, 0.5);
}

TEST_F(Perturbaciones, Screenshots) {
    Recording r = grabacion({0, 42, 0});
    auto w = r.ventana();
    FiltroPerturbacion f;
    f.baja = true;
    f.porcentaje = 50;
    f.colorBaja = 0x00AA00;
    w->AplicarDialogo(f);
    // Moves to the second record, whose 42 low samples are the coloured ones, so that the picture
    // shows the filter at work.
    w->findChild<QAction*>("Next")->trigger();
    Dialogo d;
    w->resize(538, 371);
    EXPECT_TRUE(captura(w.get(), "trend-per.png"));
    EXPECT_TRUE(captura(d.d.get(), "trend-per-filter.png"));
}

} // namespace
