// The value windows over hand-built tables: the voltage window's controls and list, printing into a PDF read
// back with pdftotext, and the text export.
#include "views/quality/forms/TWValores.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/quality/Estudio.h"
#include "tests/views/quality/TablasValores.h"
#include "views/shared/RutinasVista.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPrinter>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using fxtest::T;

using fxtest::Tablas;

// The returned input holds pointers into t, so t has to outlive each window built from it.
// Emptying parametros first puts the new entry at index 0 again, which lets one test call this
// twice over the same series, with the thresholds off and then on. The nominal goes in as tenths:
// 2300 is 230.0 V, so a 10 % band runs from 207 to 253 V. A threshold of -1 turns marking by value
// off.
fx::quality::EntradaTension tension(Tablas& t, bool umbrales, std::vector<std::string> titulos) {
    t.parametros.DeleteAll();
    t.entrada({0, 95, 10, 10, 2300, umbrales ? 20 : -1, umbrales ? 20 : -1, 1});
    return {&t.parametros, &t.valores, &t.tiempos, &t.decimales, &t.marcas, &t.definiciones, 0, std::move(titulos), 1};
}

// The static initializer runs on the first call only, so the folder is created once and the later
// calls just return the path.
const std::filesystem::path& pantallas() {
    static const std::filesystem::path c = [] {
        std::filesystem::path p = std::filesystem::path(FXTEST_BUILD_DIR) / "screens";
        std::filesystem::create_directories(p);
        return p;
    }();
    return c;
}

// Page 0 reads the whole document; a positive page is passed as both first and last page, so that
// page comes back alone. A failing pdftotext is recorded as a test failure, but whatever text
// arrived is still returned and the caller goes on.
std::string pdfTexto(const std::filesystem::path& pdf, int pagina = 0) {
    std::string t;
    const std::string paginas = pagina > 0 ? " -f " + std::to_string(pagina) + " -l " + std::to_string(pagina) : "";
    EXPECT_EQ(fxtest::run("pdftotext -layout" + paginas + " '" + pdf.string() + "' -", &t), 0);
    return t;
}

// The search restarts one character after each hit, not after the whole match, so overlapping hits
// would count too: "aa" is found twice in "aaa".
size_t veces(const std::string& texto, const std::string& que) {
    size_t n = 0;
    for (size_t p = texto.find(que); p != std::string::npos; p = texto.find(que, p + 1))
        ++n;
    return n;
}

// The windows save their boxes and column shares in the user's settings when closed. Each test
// therefore starts by deleting the CALIDAD key; otherwise one test's unticked boxes would change
// the rows that the next one expects.
class Valores : public ::testing::Test {
protected:
    void SetUp() override {
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("CALIDAD");
    }
    static void imprimir(TWValores& w, const std::filesystem::path& pdf) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf.string()));
        w.ImprimirEn(impresora);
    }
};

// The three titles share the part before the bracket, which becomes the window title, while the
// bracketed part heads each column.
const std::vector<std::string> kTres = {"S (L1)", "S (L2)", "S (L3)"};

TEST_F(Valores, VoltageWindowControlsAndFilters) {
    Tablas t(4);
    // Record 1 is above the 253 V limit in this phase alone. Record 3 has a good value but carries
    // event marks, here and in the two series below, so all its phases are marked.
    t.serie({230, 260, 230, 230}, 0, {0, 0, 0, 0x0F});
    t.serie({230, 230, 230, 230}, 1, {0, 0, 0, 0x0F});
    t.serie({230, 230, 230, 230}, 2, {0, 0, 0, 0x0F});
    {
        // The block ends this window's life before tension() is called again further down, since
        // that call empties the parametros table the window points to.
        TWValoresTension w(nullptr, tension(t, false, kTres), 0, 3, QStringLiteral("Day 1"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Values (S)"));
        auto* todos = w.findChild<QRadioButton*>(QStringLiteral("RBTodos"));
        EXPECT_TRUE(todos->isChecked());
        // With both thresholds at -1 there is nothing to discard by, so "all" is the fixed choice
        // and neither radio button can be used.
        EXPECT_FALSE(todos->isEnabled());
        EXPECT_FALSE(w.findChild<QRadioButton*>(QStringLiteral("Descartar"))->isEnabled());
        EXPECT_TRUE(w.findChild<QCheckBox*>(QStringLiteral("CBIgnorarV"))->isChecked());
        auto* lista = w.findChild<QTableView*>(QStringLiteral("ListView1"));
        EXPECT_EQ(lista->model()->rowCount(), 4);
        // Column 0 holds the date, so phase L2 is column 2.
        EXPECT_EQ(lista->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("L2"));
        EXPECT_EQ(lista->model()->index(1, 1).data().toString(), QStringLiteral("260.0 (*)"));
        EXPECT_EQ(lista->model()->index(3, 1).data().toString(), QStringLiteral("Marked"));
        w.findChild<QCheckBox*>(QStringLiteral("CBVerOk"))->click();
        w.findChild<QCheckBox*>(QStringLiteral("CBVerNoOk"))->click();
        EXPECT_EQ(lista->model()->rowCount(), 1); // the record whose three phases carry events
        // Once the event marks stop counting, record 3 is an ordinary good record, and the box for
        // good records is already off, so the last row goes.
        w.findChild<QCheckBox*>(QStringLiteral("CBIgnorarV"))->click();
        EXPECT_EQ(lista->model()->rowCount(), 0);
        // The window is shown and its events processed before closing, so that the column widths
        // saved come from a real layout.
        w.resize(640, 480);
        w.show();
        QApplication::processEvents();
        w.close(); // saves the settings
    }
    const fx::settings::Key k = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\CALIDAD");
    // A value that was never written does not compare equal to 0, so these two checks also prove
    // that closing the window stored both boxes.
    EXPECT_EQ(k.readDword("VEROKTENSION"), 0);
    EXPECT_EQ(k.readDword("VERNOOKTENSION"), 0);
    int32_t suma = 0;
    // The four column shares are per mille of the list's width and must add up to exactly 1000. A
    // missing one counts as 0 and breaks the sum.
    for (const char* c : {"C1TENSION", "C2TENSION", "C3TENSION", "C4TENSION"})
        suma += k.readDword(c).value_or(0);
    EXPECT_EQ(suma, 1000);
    // The stored boxes come back.
    TWValoresTension w(nullptr, tension(t, true, kTres), 0, 3, QString());
    EXPECT_FALSE(w.findChild<QCheckBox*>(QStringLiteral("CBVerOk"))->isChecked());
    // This time the table has thresholds of 20 %, so the discard choice is available and starts
    // selected.
    EXPECT_TRUE(w.findChild<QRadioButton*>(QStringLiteral("Descartar"))->isChecked());
}

TEST_F(Valores, PrintsCaptionAndSettingsOnceAndHeadersOnEveryPage) {
    if (!fxtest::havePeer("pdftotext")) GTEST_SKIP() << "no pdftotext";
    Tablas t(150);
    std::vector<double> v(150, 230);
    // One record out of band is enough to bring both the "(*)" legend and a flagged cell into the
    // print; 150 records make it run over several pages.
    v[3] = 260;
    t.serie(v, 0);
    t.serie(std::vector<double>(150, 231), 1);
    TWValoresTension w(nullptr, tension(t, true, {"S (L1)", "S (L2)", "Data not found"}), 0, 149,
                       QStringLiteral("Day: 1, March, 2006"));
    w.resize(640, 480);
    const std::filesystem::path pdf = pantallas() / "TWValoresTension.pdf";
    imprimir(w, pdf);
    const std::string todo = pdfTexto(pdf);
    for (const char* esperado : {"Values (S)", "Day: 1, March, 2006", "Marked : Yes (Mark bad values)",
                                 "Mark registers with events = Yes", "(*) ", "260.0 (*)", "Data not found"})
        EXPECT_NE(todo.find(esperado), std::string::npos) << esperado << "\n" << todo.substr(0, 2000);
    EXPECT_GE(veces(todo, "\f"), 2u); // at least three pages
    // Every page heads its rows with the columns' names, ends with its number of the whole, and the PDF is titled
    // as the window; the title, interval and settings stand on the first page alone.
    const int paginas = fxtest::pdfInfo(pdf.string()).pages;
    ASSERT_GE(paginas, 3);
    // The count works because the caption says "Day", not "Date": the word can only come from the
    // header row, once a page.
    EXPECT_EQ(veces(todo, "Date"), static_cast<size_t>(paginas));
    EXPECT_EQ(veces(todo, "Mark registers with events"), 1u);
    for (int k = 1; k <= paginas; ++k) {
        std::string hoja = pdfTexto(pdf, k);
        for (const char* cabecera : {"Date", "L1", "L2"}) // the third column's cells say "Data not found" too
            EXPECT_EQ(veces(hoja, cabecera), 1u) << cabecera << " on page " << k;
        // Trailing blanks, line ends and the form feed are cut first, so that the text after the
        // last line end is the page's footer and not an empty line.
        hoja = hoja.substr(0, hoja.find_last_not_of(" \n\f") + 1);
        std::string pie = hoja.substr(hoja.find_last_of('\n') + 1);
        // The layout mode of pdftotext may put spaces inside the footer; without them page 1 of 3
        // reads "1/3".
        pie.erase(std::remove(pie.begin(), pie.end(), ' '), pie.end());
        EXPECT_EQ(pie, std::to_string(k) + "/" + std::to_string(paginas)) << hoja;
    }
    std::string info;
    ASSERT_EQ(fxtest::run("pdfinfo '" + pdf.string() + "'", &info), 0);
    EXPECT_NE(info.find("Title:"), std::string::npos) << info;
    // The line end in the searched text makes sure that the title stops there, with nothing
    // appended to it.
    EXPECT_NE(info.find("Values (S)\n"), std::string::npos) << info;
    if (fxtest::havePeer("pdftoppm")) {
        EXPECT_EQ(fxtest::run("pdftoppm -r 40 -png '" + pdf.string() + "' '" + (pantallas() / "TWValoresTension").string() + "'"), 0);
    }

    // An empty list: title, interval, settings and the header row.
    w.findChild<QCheckBox*>(QStringLiteral("CBVerOk"))->click();
    // No record carries an event mark, so with both view boxes off no row is left to print.
    w.findChild<QCheckBox*>(QStringLiteral("CBVerNoOk"))->click();
    const std::filesystem::path vacio = pantallas() / "TWValoresTension_empty.pdf";
    imprimir(w, vacio);
    const std::string v2 = pdfTexto(vacio);
    for (const char* esperado : {"Values (S)", "Day: 1, March, 2006", "Marked : Yes", "Date", "L2"})
        EXPECT_NE(v2.find(esperado), std::string::npos) << esperado;
    EXPECT_EQ(veces(v2, "230.0"), 0u);
}

TEST_F(Valores, ExportWritesTheListAsShown) {
    Tablas t(3);
    // The three records cover the three outcomes: in band, over 253 V, and marked by an event.
    t.serie({230.5, 260, 230}, 0, {0, 0, 0x01});
    TWValoresTension w(nullptr, tension(t, true, {"S (L1)", "Data not found", "Data not found"}), 0, 2, QString());
    fxtest::TempDir d;
    const std::filesystem::path f = d / "v.txt";
    ASSERT_TRUE(w.ExportarLista(QString::fromStdString(f.string()), ';', ','));
    const std::string fecha0 = TTiempo(2006, 3, 1, 0, 10, 0, -1).ObtTexto(' ', '.', 0, 0, -1);
    const std::string fecha1 = TTiempo(2006, 3, 1, 0, 20, 0, -1).ObtTexto(' ', '.', 0, 0, -1);
    const std::string fecha2 = TTiempo(2006, 3, 1, 0, 30, 0, -1).ObtTexto(' ', '.', 0, 0, -1);
    // In the file the "(*)" of a bad record stands before its date, and the cell holds the bare
    // number with the chosen decimal sign: the list's "260.0 (*)" becomes "260,0". A marked record
    // gets no prefix.
    EXPECT_EQ(fxtest::readText(f), "Date;L1;Data not found;Data not found\r\n" + fecha0 +
                                       ";230,5;Data not found;Data not found\r\n(*) " + fecha1 +
                                       ";260,0;Data not found;Data not found\r\n" + fecha2 +
                                       ";Marked;Data not found;Data not found\r\n");
    // The recorder starts only now, so the single message counted belongs to the export into a
    // folder that does not exist.
    fx::messages::Recorder r;
    EXPECT_FALSE(w.ExportarLista(QString::fromStdString((d / "no" / "v.txt").string()), ';', ','));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].text.find("v.txt"), std::string::npos);
}

using fxtest::DriverFases;

TEST_F(Valores, FlickerHarmonicsAndUnbalanceWindows) {
    // The driver is declared first and so destroyed last: the flicker entry refers to it by handle
    // while the windows are alive. Built without phases, it answers the property number as the
    // phase.
    DriverFases driver;
    Tablas t(8);
    // Each kind of study reads its own entry of parametros: voltage 0, flicker 1, harmonics 2,
    // unbalance 3. This blank one keeps the following entries in place.
    t.entrada({});
    std::vector<int32_t> f = {0, 95, 1000, 1800, 1};
    f.resize(21, 0);
    // After the 21 header words come groups of three, ending in property and driver handle.
    // Properties 0 and 1 answer phases 0 and 1, so L3 has no source and its columns are headed
    // "Data not found".
    f.insert(f.end(), {0, 0, driver.handle(), 0, 1, driver.handle()});
    t.entrada(f);
    t.entrada({0, 95, 0, 0, 1});
    t.entrada({0, 95, 20, 1});
    t.serie(std::vector<double>(8, 0.8), 0, {}, 1, "U (Unbalance V)");
    t.serie(std::vector<double>(8, 1.5), 1, {}, 1, "U (Unbalance A)");
    {
        fx::quality::EntradaFlicker e{&t.parametros, &t.valores, &t.tiempos, &t.marcas, 0, 0, 600, 0, 7};
        TWValoresFlicker w(nullptr, e, QStringLiteral("Week 1"), QStringLiteral("F"));
        auto* m = w.findChild<QTableView*>(QStringLiteral("ListView1"))->model();
        EXPECT_EQ(m->columnCount(), 7);
        EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Plt L2"));
        EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Data not found"));
        // A window of 1800 s takes 3 records of 600 s, so the first two of the 8 records have no
        // full window and 6 rows remain.
        EXPECT_EQ(m->rowCount(), 6);
        EXPECT_EQ(m->index(0, 4).data().toString(), QStringLiteral("1.50"));
        w.resize(700, 400);
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QString::fromStdString((pantallas() / "TWValoresFlicker.png").string())));
    }
    {
        // The input keeps a pointer to this array, so it is declared before the window and
        // outlives it.
        double limites[2] = {1, 101};
        fx::quality::EntradaArmonicos e{&t.parametros, &t.valores, &t.tiempos, &t.tiempos, &t.marcas, 0, 1, 0, 0, 0,
                                        1, limites, 2, 0};
        Tablas h(8);
        TWValoresArmonicos w(nullptr, {QStringLiteral("site (THD Vn L1)"), QStringLiteral("site (THD Vn L2)"),
                                       QStringLiteral("site (THD Vn L3)")},
                             e, 0, 7, QStringLiteral("Week 1"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Values (site)"));
        auto* m = w.findChild<QTableView*>(QStringLiteral("ListView1"))->model();
        EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("THD Vn L2"));
        // L2 is 1.5 throughout, over the limit of 1. Only two series were entered, so the third
        // phase has no data.
        EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("1.50 (*)"));
        EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("Data not found"));
    }
    {
        fx::quality::EntradaDesequilibrio e{&t.parametros, &t.valores, &t.tiempos, &t.marcas, 0};
        TWValoresDesequilibrio w(nullptr, e, t.nombres, 0, 7, QStringLiteral("Week 1"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Values (U)"));
        auto* m = w.findChild<QTableView*>(QStringLiteral("ListView1"))->model();
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Unbalance V (%)"));
        EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("0.800"));
        EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("1.500"));
        // Nothing is stored for this window yet, so it has its default thirds; the first column
        // takes the odd one to make 1000.
        EXPECT_EQ(w.cuotas(), (std::vector<int32_t>{334, 333, 333}));
    }
}

} // namespace
