/*
 * Tests the energy window without the selection dialogs or the plug-in object around it. Series
 * are built in memory, packed into five parallel lists and given to a window, whose state is then
 * read through its model, its menu actions, the user settings and the chart library it loaded. A
 * derived window answers the file and printer questions from two fields, so exports and printing
 * run unattended. Expected totals follow from the constant rates of the generated counters.
 */
#include "views/energy/TWMiEnergia.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "views/energy/ModeloEnergia.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPointer>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace fs = std::filesystem;
const char* const kProducto = "Software\\Tessaly\\Fluxara";

// The plug-in object as the window sees it: counts the closing notices.
class ObjetoFalso : public DrivFlexBasico {
public:
    // The window reports its closing to the object as service 1234, so the service is registered
    // here and counted in GestionarEncuesta.
    ObjetoFalso() { EntrarServicio(1234, "Aviso", "", 4, 1); }
    int GestionarEncuesta(int codigo, Comando*, TValorMultiple*) override {
        if (codigo == 1234) ++avisos;
        return 0;
    }
    int avisos = 0;
};

// One counter: tiempos and valores go together by index, and valores is a running count, not the
// consumption of each interval.
struct Serie {
    std::string nombre;
    std::string unidad;
    int32_t decimales;
    std::vector<TTiempo> tiempos;
    std::vector<double> valores;
};

// Hourly readings of `porHora` per hour from `desde` for `horas` hours.
Serie horaria(const std::string& nombre, TTiempo desde, int horas, double porHora, const std::string& unidad = "kWh") {
    Serie s{nombre, unidad, 2, {}, {}};
    // The loop includes both ends, so 23 hours give 24 readings, from 0:00 to 23:00. At 1.5 per
    // hour the last one is 34.5, which is the total the unit test expects.
    for (int k = 0; k <= horas; ++k) {
        s.tiempos.push_back(desde);
        s.valores.push_back(k * porHora);
        desde.SumarHoras(1);
    }
    return s;
}

// Daily readings.
Serie diaria(const std::string& nombre, TTiempo desde, int dias) {
    Serie s{nombre, "kWh", 2, {}, {}};
    // Adds 24 per day and gives one reading more than there are days. A month of 31 days therefore
    // totals 31 * 24 = 744, the figure in the January subtitle.
    for (int k = 0; k <= dias; ++k) {
        s.tiempos.push_back(desde);
        s.valores.push_back(k * 24.0);
        desde.SumarDias(1);
    }
    return s;
}

struct Listas {
    TValorMultiple valores, tiempos, unidades, nombres, decimales;
    // Array k of each list belongs to series k. Texts are counted with their closing null, and the
    // decimals go in as a single integer per series.
    explicit Listas(const std::vector<Serie>& series) {
        for (const Serie& s : series) {
            valores.EntrarValor(s.valores.data(), 8, static_cast<int>(s.valores.size()), 0x7000);
            tiempos.EntrarValor(s.tiempos.data(), 14, static_cast<int>(s.tiempos.size()), TIPO_TIEMPO);
            unidades.EntrarValor(s.unidad.c_str(), 1, static_cast<int>(s.unidad.size()) + 1, TIPO_TEXTO);
            nombres.EntrarValor(s.nombre.c_str(), 1, static_cast<int>(s.nombre.size()) + 1, TIPO_TEXTO);
            decimales.EntrarValor(&s.decimales, 4, 1, TIPO_ENTERO);
        }
    }
};

// The chart's entry points, from the window's own library.
struct Grafico {
    explicit Grafico(const TWMiEnergia& w) : h(w.DameHandleGrafica()) {
        const fx::loader::Library& lib = w.DameLibreriaGrafica();
        nget = lib.entry<std::remove_pointer_t<decltype(&::PEnget)>>("PEnget");
        nset = lib.entry<std::remove_pointer_t<decltype(&::PEnset)>>("PEnset");
        vget = lib.entry<std::remove_pointer_t<decltype(&::PEvget)>>("PEvget");
        szget = lib.entry<std::remove_pointer_t<decltype(&::PEszget)>>("PEszget");
    }
    int32_t n(int p) const { return nget(h, p); }
    std::string sz(int p) const {
        char b[900] = {};
        szget(h, p, b, sizeof b);
        return b;
    }
    std::vector<int32_t> ints(int p) const {
        std::vector<int32_t> v(64);
        // Reads once into room for 64 values and then cuts the vector to the number returned, with
        // a negative answer giving an empty one. Twelve series, the largest case here, fit easily.
        v.resize(static_cast<size_t>(std::max(0, vget(h, p, v.data(), 64))));
        return v;
    }
    float flotante(int p) const {
        float f = 0;
        vget(h, p, &f, 1);
        return f;
    }
    int32_t h;
    decltype(&::PEnget) nget;
    decltype(&::PEnset) nset;
    decltype(&::PEvget) vget;
    decltype(&::PEszget) szget;
};

class Ventana : public TWMiEnergia {
public:
    // The base class takes the lists in the order decimals, names, units, times, values, which is
    // not the order of the members in Listas; a swap would compile, as they share one type.
    Ventana(Listas& l, DrivFlex* o)
        : TWMiEnergia(nullptr, &l.decimales, &l.nombres, &l.unidades, &l.tiempos, &l.valores, o) {}
    std::string fichero;
    std::string pdf;

protected:
    std::string ElegirFicheroBMP() override { return fichero; }
    // An empty pdf stands for a cancelled printer dialog; otherwise the page goes to that file
    // without a question.
    bool ElegirImpresora(QPrinter& p) override {
        if (pdf.empty()) return false;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    }
};

QAction* accion(QWidget& w, const char* n) { return w.findChild<QAction*>(QLatin1String(n)); }

class EnergyWindow : public ::testing::Test {
protected:
    // Each test starts without stored settings, so a window made in it takes the defaults unless
    // the test writes values first.
    void SetUp() override {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly").deleteSubKey("Fluxara");
    }
    std::unique_ptr<ObjetoFalso> objeto = std::make_unique<ObjetoFalso>();
};

} // namespace

TEST_F(EnergyWindow, TitlesAndLegendSizeByTheSeriesCount) {
    Listas una({horaria("Active energy", TTiempo(2024, 3, 1, 0, 0, 0, -1), 23, 1)});
    Ventana w1(una, nullptr);
    Grafico g1(w1);
    EXPECT_EQ(w1.windowTitle(), QStringLiteral("Active energy"));
    EXPECT_EQ(g1.sz(fx::chart::kTitulo), "Active energy");
    EXPECT_FLOAT_EQ(g1.flotante(fx::chart::kTamanyoLeyenda), 1.3f);
    char b[64] = {};
    // A single series gets no series label: its name is already in the title. At most the closing
    // null is returned.
    EXPECT_LE(g1.vget(g1.h, fx::chart::kEtiquetasSeries, b, sizeof b), 1);

    std::vector<Serie> doce;
    for (int i = 0; i < 12; ++i) doce.push_back(horaria("E" + std::to_string(i), TTiempo(2024, 3, 1, 0, 0, 0, -1), 23, i));
    Listas l12(doce);
    Ventana w12(l12, nullptr);
    Grafico g12(w12);
    EXPECT_EQ(w12.windowTitle(), QStringLiteral("MULTIGRAPHIC"));
    // The legend text shrinks as series are added, from 1.3 with one to 0.86 with twelve.
    EXPECT_NEAR(g12.flotante(fx::chart::kTamanyoLeyenda), 0.86f, 1e-6);
    EXPECT_EQ(g12.n(fx::chart::kSeries), 12);
    std::string etiquetas(256, '\0');
    g12.vget(g12.h, fx::chart::kEtiquetasSeries, etiquetas.data(), 256);
    // The names come as one text, each followed by a tab.
    EXPECT_EQ(etiquetas.substr(0, 6), "E0\tE1\t");
    EXPECT_EQ(g12.n(fx::chart::kModoCursor), 2);
}

TEST_F(EnergyWindow, FreshSettingsGetTheDefaultsAndBadIndexesTakeThem) {
    Listas l({horaria("a", TTiempo(2024, 3, 1, 0, 0, 0, -1), 23, 1), horaria("b", TTiempo(2024, 3, 1, 0, 0, 0, -1), 23, 2)});
    {
        Ventana w(l, nullptr);
        const fx::settings::Key k = fx::settings::Key::open(fx::settings::Scope::User, kProducto);
        // The defaults repeat when they run out: the colours start again at the tenth series with
        // 3, 1, 12, and the line types after five, with 0 again at the sixth.
        const int colores[12] = {3, 1, 12, 15, 14, 13, 11, 10, 5, 3, 1, 12};
        const int tipos[12] = {0, 4, 3, 5, 6, 0, 4, 3, 5, 6, 0, 4};
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(k.readDword("Color" + std::to_string(i + 1)), colores[i]) << i;
            EXPECT_EQ(k.readDword("Tipo" + std::to_string(i + 1)), tipos[i]) << i;
        }
        EXPECT_EQ(k.readDword("Desk Color"), 7);
        EXPECT_EQ(k.readDword("Back Color"), 7);
        EXPECT_EQ(k.readDword("Text Color"), 0);
        EXPECT_EQ(k.readDword("PASOSENERGIAS"), 10);
        EXPECT_EQ(k.readDword("UNIDADWH"), 0);
        Grafico g(w);
        EXPECT_EQ(g.ints(fx::chart::kColoresSeries), (std::vector<int32_t>{0xFF0000, 0x0000FF}));
        // The stored types 0 and 4 are option numbers; option 4 reaches the chart as line type 2.
        EXPECT_EQ(g.ints(fx::chart::kTiposLinea), (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(g.n(fx::chart::kColorEscritorio), 0xFFFFFF);
    }
    const fx::settings::Key k = fx::settings::Key::open(fx::settings::Scope::User, kProducto);
    // All three indexes are out of range. The chart must then show the same values as with fresh
    // settings, each series taking its own default and not a common one.
    k.writeDword("Color1", 40);
    k.writeDword("Tipo2", 9);
    k.writeDword("Desk Color", 99);
    Ventana w(l, nullptr);
    Grafico g(w);
    EXPECT_EQ(g.ints(fx::chart::kColoresSeries), (std::vector<int32_t>{0xFF0000, 0x0000FF}));
    EXPECT_EQ(g.ints(fx::chart::kTiposLinea), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(g.n(fx::chart::kColorEscritorio), 0xFFFFFF);
}

TEST_F(EnergyWindow, NavigationZoomAndHints) {
    // The 1825 days after 1 January 2019 end on 31 December 2023, because 2020 is a leap year. The
    // data thus spans five calendar years, the 5 in the hints below.
    Listas l({diaria("E", TTiempo(2019, 1, 1, 0, 0, 0, -1), 365 * 5)});
    Ventana w(l, nullptr);
    Grafico g(w);
    EXPECT_EQ(w.Modelo().Nivel(), 0);
    // The years are the top level: there is nothing above to group into and no neighbouring period
    // to step to.
    for (const char* n : {"zoomout1", "Group", "Previous", "Next", "PreviousRudo", "NextRudo"})
        EXPECT_FALSE(accion(w, n)->isEnabled()) << n;
    EXPECT_TRUE(accion(w, "Ungroup")->isEnabled());
    EXPECT_EQ(accion(w, "zoomin1")->text(), QStringLiteral("&Group by Months"));

    // Point 2 is the third year, 2021. Going down opens the period under the cursor, so this point
    // becomes period 2 and the cursor starts again at 0.
    g.nset(g.h, fx::chart::kPuntoCursor, 2);
    w.UngroupClick();
    EXPECT_EQ(w.Modelo().Nivel(), 1);
    EXPECT_EQ(w.Periodo(), 2);
    EXPECT_EQ(g.n(fx::chart::kPuntoCursor), 0);
    // The hints name the interval the button leads to, counted from 1: period 2 is the third of
    // five, so its neighbours are 2 and 4.
    EXPECT_EQ(accion(w, "Previous")->toolTip(), QStringLiteral("Previous interval (2/5)"));
    EXPECT_EQ(accion(w, "Next")->toolTip(), QStringLiteral("Next interval (4/5)"));
    EXPECT_EQ(accion(w, "zoomout1")->text(), QStringLiteral("&Group by Years"));
    EXPECT_EQ(accion(w, "Group")->toolTip(), QStringLiteral("Group by Years"));
    EXPECT_EQ(accion(w, "zoomin1")->text(), QStringLiteral("&Group by Days"));
    EXPECT_EQ(g.sz(fx::chart::kEtiquetaX), "Months");

    g.nset(g.h, fx::chart::kPuntoCursor, 1);
    w.zoomin1Click(); // February 2021
    EXPECT_EQ(w.Modelo().Nivel(), 2);
    // Months are numbered through all the years from 0, so February 2021 is 2 * 12 + 1 = 25.
    EXPECT_EQ(w.Periodo(), 25);
    EXPECT_EQ(w.Modelo().Puntos(), 28);
    g.nset(g.h, fx::chart::kPuntoCursor, 9);
    w.zoomin1Click(); // 10 February 2021
    EXPECT_EQ(w.Modelo().Nivel(), 3);
    // The hours are the lowest level, so there is nothing further to open.
    EXPECT_FALSE(accion(w, "Ungroup")->isEnabled());
    EXPECT_EQ(accion(w, "zoomin1")->text(), QStringLiteral("&Group by"));
    EXPECT_EQ(g.sz(fx::chart::kSubtitulo), "10 February 2021 (1.000 kWh)");

    // Going up puts the cursor on the period just left: day point 9 within month 25, and then
    // month point 1 within year 2.
    w.GroupClick();
    EXPECT_EQ(w.Modelo().Nivel(), 2);
    EXPECT_EQ(w.Periodo(), 25);
    EXPECT_EQ(g.n(fx::chart::kPuntoCursor), 9);
    w.zoomout1Click();
    EXPECT_EQ(w.Modelo().Nivel(), 1);
    EXPECT_EQ(w.Periodo(), 2);
    EXPECT_EQ(g.n(fx::chart::kPuntoCursor), 1);

    // Stepping by one and by the large step.
    g.nset(g.h, fx::chart::kPuntoCursor, 0);
    w.zoomin1Click(); // January 2021, month index 24
    w.SetPaso("10");
    w.PreviousRudoClick();
    w.PreviousRudoClick();
    w.NextClick();
    // From January 2021 at 24, two large steps of 10 back give 4 and one small step forward gives
    // 5.
    EXPECT_EQ(w.Periodo(), 5);
    w.PreviousClick();
    w.PreviousClick();
    EXPECT_EQ(w.Periodo(), 3);
    // A large step from 3 would land at -7; it stops at the first period, where both backward
    // buttons go off and the hint loses its numbers.
    w.PreviousRudoClick();
    EXPECT_EQ(w.Periodo(), 0);
    EXPECT_FALSE(accion(w, "PreviousRudo")->isEnabled());
    EXPECT_FALSE(accion(w, "Previous")->isEnabled());
    EXPECT_TRUE(accion(w, "Next")->isEnabled());
    EXPECT_EQ(accion(w, "Previous")->toolTip(), QStringLiteral("Previous interval"));
    EXPECT_EQ(accion(w, "NextRudo")->toolTip(), QStringLiteral("Fast go forward (+10)"));
    EXPECT_EQ(g.sz(fx::chart::kSubtitulo), "January 2019 (744.000 kWh)");
}

TEST_F(EnergyWindow, LargeStepText) {
    Listas l({diaria("E", TTiempo(2019, 1, 1, 0, 0, 0, -1), 40)});
    Ventana w(l, nullptr);
    const fx::settings::Key k = fx::settings::Key::open(fx::settings::Scope::User, kProducto);
    w.SetPaso("25");
    EXPECT_EQ(w.DamePaso(), 25);
    EXPECT_EQ(k.readDword("PASOSENERGIAS"), 25);
    // Text that is refused leaves the former step in force, so 25 must survive each of these.
    for (const char* malo : {"1500", "2a", "-1", " 5"}) {
        w.SetPaso(malo);
        EXPECT_EQ(w.DamePaso(), 25) << malo;
    }
    // Empty text is not refused like the ones above: it counts as 0 and is stored.
    w.SetPaso("");
    EXPECT_EQ(w.DamePaso(), 0);
    EXPECT_EQ(k.readDword("PASOSENERGIAS"), 0);
}

TEST_F(EnergyWindow, CursorTable) {
    const TTiempo dia(2024, 3, 1, 0, 0, 0, -1);
    Listas una({horaria("A", dia, 23, 1.5)});
    Ventana w1(una, nullptr);
    int filas = 0;
    // Cells are separated by bars and each row ends in a tab. Point 4 is shown as hour 5, because
    // the display counts from 1, and 1.50 is the difference between neighbouring readings.
    EXPECT_EQ(w1.DameTablaCursor(0, 4, &filas),
              "Act : 5 (Hours)|From : 1 (Hours)|To : 24 (Hours)\t"
              "Act : 1.50 (kWh)|Maximum : 1.50 (kWh)|Minimum : 0.00 (kWh)\t");
    EXPECT_EQ(filas, 2);
    // A point past the last is the last, and becomes the chart's point.
    w1.DameTablaCursor(0, 99, &filas);
    EXPECT_EQ(Grafico(w1).n(fx::chart::kPuntoCursor), 23);

    Listas dos({horaria("A", dia, 23, 1.5), horaria("B", dia, 23, 2)});
    Ventana w2(dos, nullptr);
    Grafico g(w2);
    const std::string t = w2.DameTablaCursor(1, 0, &filas);
    // With several series a row naming the selected one comes first, which makes three. It is left
    // out again once the chart's cursor mode is 0.
    EXPECT_EQ(filas, 3);
    EXPECT_EQ(t.substr(0, t.find('\t') + 1), " | Selected Variable: B | \t");
    g.nset(g.h, fx::chart::kModoCursor, 0);
    w2.DameTablaCursor(1, 0, &filas);
    EXPECT_EQ(filas, 2);

    // The cursor moved to series B: the subtitle's total and the Y title follow it.
    g.nset(g.h, fx::chart::kModoCursor, 2);
    g.nset(g.h, fx::chart::kSerieCursor, 1);
    // Plays the chart's notice that the cursor moved. The subtitle must then show the total of B,
    // 23 * 2 = 46, in place of A's.
    w2.GestionarMensaje(fx::chart::kNotificaCursor);
    EXPECT_EQ(g.sz(fx::chart::kSubtitulo), "1 March 2024 (46.000 kWh)");
    EXPECT_EQ(g.sz(fx::chart::kEtiquetaY), "kWh");
}

TEST_F(EnergyWindow, UnitChangeRebuildsTheView) {
    Listas l({horaria("A", TTiempo(2024, 3, 1, 0, 0, 0, -1), 23, 1.5)});
    Ventana w(l, nullptr);
    Grafico g(w);
    // A negative index is refused with false. Index 2 is Wh, so the total of 23 * 1.5 = 34.5 kWh
    // becomes 34500 Wh, and the Y title changes with it.
    EXPECT_FALSE(w.CambiarUnidad(-1));
    EXPECT_TRUE(w.CambiarUnidad(2));
    EXPECT_EQ(g.sz(fx::chart::kEtiquetaY), "Wh");
    EXPECT_EQ(g.sz(fx::chart::kSubtitulo), "1 March 2024 (34500.000 Wh)");
}

TEST_F(EnergyWindow, MinimumHeights) {
    EXPECT_EQ(TWMiEnergia::FormCanResize(150), 150);
    EXPECT_EQ(TWMiEnergia::FormCanResize(600), 235);
    EXPECT_EQ(TWMiEnergia::FormCanResize(1200), 320);
}

TEST_F(EnergyWindow, ClosingNotifiesTheObjectOnce) {
    Listas l({horaria("A", TTiempo(2024, 3, 1, 0, 0, 0, -1), 23, 1.5)});
    // Made with new and never deleted here, because the window deletes itself after closing; the
    // QPointer turns null when that happens.
    auto* w = new Ventana(l, objeto.get());
    QPointer<QWidget> vivo(w);
    w->show();
    w->close();
    // The notice is sent during close(), before the window is destroyed. The second check below
    // makes sure that the destruction does not send another.
    EXPECT_EQ(objeto->avisos, 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vivo.isNull());
    EXPECT_EQ(objeto->avisos, 1);
}

TEST_F(EnergyWindow, BmpFilesAndClipboard) {
    fxtest::TempDir dir;
    // The dot in the folder name must not pass for an extension: the file out inside a.b still
    // needs .BMP added.
    fs::create_directories(dir / "a.b");
    Listas l({horaria("A", TTiempo(2024, 3, 1, 0, 0, 0, -1), 23, 1.5)});
    Ventana w(l, nullptr);
    w.resize(640, 400);
    w.show();
    // No is the answer when none is queued. The Yes pushed further down is used up by the next
    // question.
    fx::messages::Recorder avisos(fx::messages::Answer::No);
    w.fichero = (dir / "out").string();
    w.Exportar1Click();
    w.fichero = (dir / "a.b" / "out").string();
    w.Exportar1Click();
    ASSERT_TRUE(fs::exists(dir / "out.BMP"));
    ASSERT_TRUE(fs::exists(dir / "a.b" / "out.BMP"));
    const QImage imagen(QString::fromStdString((dir / "out.BMP").string()));
    EXPECT_FALSE(imagen.isNull());
    EXPECT_GT(imagen.width(), 100);
    // An existing file stays as it was when the user answers No.
    fxtest::writeText(dir / "x.bmp", "keep");
    w.fichero = (dir / "x.bmp").string();
    w.Exportar1Click();
    EXPECT_EQ(fxtest::readText(dir / "x.bmp"), "keep");
    // Just one question was asked, for x.bmp: the two new files were written without any.
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].caption, "Warning");
    avisos.answers.push_back(fx::messages::Answer::Yes);
    w.Exportar1Click();
    EXPECT_NE(fxtest::readText(dir / "x.bmp"), "keep");

    w.Portapapeles1Click();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

TEST_F(EnergyWindow, PrintsALandscapePageToPdf) {
    if (!fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed (poppler-utils)";
    fxtest::TempDir dir;
    Listas l({horaria("Active energy", TTiempo(2024, 3, 1, 0, 0, 0, -1), 23, 1.5)});
    Ventana w(l, nullptr);
    w.resize(640, 400);
    w.show();
    w.pdf = (dir / "e.pdf").string();
    w.imprimir1Click();
    ASSERT_TRUE(fs::exists(dir / "e.pdf"));
    // Twenty dots per inch keep the image small, and -singlefile makes the name exactly page.png,
    // with no page number.
    ASSERT_EQ(fxtest::run("pdftoppm -r 20 -png -singlefile " + w.pdf + " " + (dir / "page").string()), 0);
    const QImage page(QString::fromStdString((dir / "page.png").string()));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    // The margins stay white; something is drawn inside them.
    EXPECT_EQ(page.pixelColor(2, 2), QColor(Qt::white));
    // Looks through the middle half of the page in both directions and stops at the first pixel
    // that is not white.
    bool tinta = false;
    for (int y = page.height() / 4; y < page.height() * 3 / 4 && !tinta; ++y)
        for (int x = page.width() / 4; x < page.width() * 3 / 4 && !tinta; ++x)
            tinta = page.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(tinta);
    // The marker is gone again after printing.
    EXPECT_EQ(Grafico(w).n(3246), 0);
    // Cancelled: nothing is written.
    w.pdf.clear();
    w.imprimir1Click();
}

TEST_F(EnergyWindow, ConfigureWithoutTheViewersShellRaises) {
    fxtest::TempDir dir;
    // The folder holds the chart library alone, so the window opens normally and the failure comes
    // later, when the configuration needs another library.
    fs::copy_file(fs::path(FXTEST_BIN_DIR) / "Fluxchart.so", dir / "Fluxchart.so");
    fx::files::setProgramFolder(dir.path().string());
    Listas l({horaria("A", TTiempo(2024, 3, 1, 0, 0, 0, -1), 23, 1.5)});
    Ventana w(l, nullptr);
    try {
        w.configurar1Click();
        // Reached only if the call did not throw, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 11);
    }
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
}

TEST_F(EnergyWindow, MissingChartLibraryRaises) {
    fxtest::TempDir dir;
    fx::files::setProgramFolder(dir.path().string());
    Listas l({horaria("A", TTiempo(2024, 3, 1, 0, 0, 0, -1), 23, 1.5)});
    try {
        Ventana w(l, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 11);
    }
    // Now a Fluxchart.so is present, but the one from the tests' own build folder. The constructor
    // must still throw, with code 1000 in place of the 11 for an absent library.
    fs::copy_file(fs::path(FXTEST_BUILD_DIR) / "tests" / "chartlib" / "Fluxchart.so", dir / "Fluxchart.so");
    try {
        Ventana w(l, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 1000);
    }
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
}

TEST_F(EnergyWindow, ScreenshotOfThreeSeriesByMonth) {
    const TTiempo desde(2024, 1, 1, 0, 0, 0, -1);
    Serie a = diaria("Active energy", desde, 365);
    Serie b = diaria("Inductive energy", desde, 365);
    Serie c = diaria("Capacitive energy", desde, 365);
    for (double& v : c.valores) v *= 0.1;
    // Builds a counter that rises at a changing rate. Each daily step is 24 times a factor between
    // 0.2 and 0.6, so between 4.8 and 14.4, and the count never falls.
    b.valores = [&] {
        std::vector<double> v(b.valores.size());
        for (size_t k = 1; k < v.size(); ++k) v[k] = v[k - 1] + 24 * (0.4 + 0.2 * std::sin(k / 30.0));
        return v;
    }();
    b.unidad = c.unidad = "kvarh";
    Listas l({a, b, c});
    Ventana w(l, nullptr);
    w.resize(800, 500);
    w.show();
    // The 366 readings all lie in the leap year 2024. With a single year the view opens on months,
    // whereas the five years of the navigation test open on years.
    EXPECT_EQ(w.Modelo().Nivel(), 1); // one year
    const auto carpeta = fs::path(FXTEST_BUILD_DIR) / "screenshots";
    fs::create_directories(carpeta);
    EXPECT_TRUE(w.grab().save(QString::fromStdString((carpeta / "energy_window_months.png").string())));
}
