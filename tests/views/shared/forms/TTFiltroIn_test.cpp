/*
 * Drives the filter editor dialog through its named child widgets, filling boxes and grids and
 * then pressing a button or a key. What counts is the bytes then in FILTROS.NRM, the messages
 * caught by a Recorder and the state of the dialog. The fixture deletes the file around each test,
 * so a test first writes whatever content it needs, and "<missing>" stands for no file at all. A
 * record in that file is three lines: the name, the voltage limits and the current limits.
 */
#include "views/shared/forms/TTFiltroIn.h"

#include "platform/messages.h"
#include "tests/views/shared/forms/filtros.h"
#include "views/shared/FicheroFiltros.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Editor = fxtest::FicheroFiltros;

// The name must match the widget's object name. findChild gives null otherwise, and the callers
// dereference the result at once, so a renamed widget crashes the test rather than failing it.
QLineEdit* caja(TTFiltroIn& e, const char* n) { return e.findChild<QLineEdit*>(QString::fromLatin1(n)); }
QTableWidget* rejilla(TTFiltroIn& e, const char* n) { return e.findChild<QTableWidget*>(QString::fromLatin1(n)); }
QPushButton* boton(TTFiltroIn& e, const char* n) { return e.findChild<QPushButton*>(QString::fromLatin1(n)); }

struct Entrada {
    std::string nombre;
    QString thdVn, thdIn;
    // Row 0 holds the headings, so keys start at 1. Row r is labelled r + 1: key 1 is the row
    // labelled 2 and becomes the first value after the THD field.
    std::map<int, QString> vn, in; // row -> cell text
};

// Sets texts directly, which a validator on a box does not stop, so input such as "1.2.3" reaches
// the check made when BAceptar is clicked. Cells without an entry in the maps keep what the dialog
// put there.
void rellenar(TTFiltroIn& e, const Entrada& x) {
    caja(e, "ENombre")->setText(QString::fromStdString(x.nombre));
    caja(e, "ETHDVn")->setText(x.thdVn);
    caja(e, "ETHDIn")->setText(x.thdIn);
    for (const auto& [f, t] : x.vn)
        rejilla(e, "StringGrid1")->item(f, 1)->setText(t);
    for (const auto& [f, t] : x.in)
        rejilla(e, "StringGrid2")->item(f, 1)->setText(t);
}

// Comparing the whole list checks the number and order of the messages as well as their words.
std::vector<std::string> textos(const fx::messages::Recorder& r) {
    std::vector<std::string> t;
    for (const auto& m : r.messages)
        t.push_back(m.text);
    return t;
}

TEST_F(Editor, NewFilters) {
    const std::string n40(40, 'n');
    struct Caso {
        const char* que;
        Entrada entrada;
        std::string mensaje; // empty: saved
        std::string fichero;
    };
    // An empty THD box is saved as 101, while empty cells add nothing, giving "1,101,". A typed
    // decimal comma becomes a point because commas separate the fields: "0,5" with cells "2,25"
    // and "101" gives "1,0.5,2.25,101". A value's place in the line tells its harmonic, so a gap
    // between filled rows is refused. The last rows pin both sides of the length limits: 40
    // characters for a name and 19 digits for a number.
    const Caso casos[] = {
        {"empty boxes, no cells", {"Mine", "", "", {}, {}}, "", "Mine\r\n1,101,\r\n1,101,\r\n"},
        {"only row 1", {"Mine", "8", "", {{1, "5"}}, {}}, "", "Mine\r\n1,8,5\r\n1,101,\r\n"},
        {"decimal commas", {"Mine", "0,5", "1.5", {{1, "2,25"}, {2, "101"}}, {{1, "3"}}}, "",
         "Mine\r\n1,0.5,2.25,101\r\n1,1.5,3\r\n"},
        {"rows 1 and 3 without 2", {"Mine", "", "", {{1, "5"}, {3, "4"}}, {}},
         "Some values for lower or intermediate harmonics are missed to be entered!!!", "<missing>"},
        {"a gap in the current grid", {"Mine", "", "", {}, {{2, "4"}}},
         "Some values for lower or intermediate harmonics are missed to be entered!!!", "<missing>"},
        {"no name", {"", "", "", {}, {}}, "There are missing or incorrect texts", "<missing>"},
        {"THD/d 1.2.3", {"Mine", "1.2.3", "", {}, {}}, "There are missing or incorrect texts", "<missing>"},
        {"THD/d with a sign", {"Mine", "", "-1", {}, {}}, "There are missing or incorrect texts", "<missing>"},
        {"a comma in the name", {"A,B", "", "", {}, {}}, "There are missing or incorrect texts", "<missing>"},
        {"cell 1,2,3", {"Mine", "", "", {{1, "1,2,3"}}, {}}, "There are missing or incorrect texts in lists",
         "<missing>"},
        {"41 characters of name", {n40 + "x", "", "", {}, {}}, "Text too long", "<missing>"},
        {"40 characters of name", {n40, "", "", {}, {}}, "", n40 + "\r\n1,101,\r\n1,101,\r\n"},
        {"20 digits of THD/d", {"Mine", "12345678901234567890", "", {}, {}}, "Text too long", "<missing>"},
        {"20 digits in a cell", {"Mine", "", "", {}, {{1, "12345678901234567890"}}}, "Text too long", "<missing>"},
        {"19 digits", {"Mine", "1234567890123456789", "", {}, {}}, "",
         "Mine\r\n1,1234567890123456789,\r\n1,101,\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // A case that saves leaves "Mine" in the file, and the next one would then be refused as
        // an existing name.
        borrar();
        fx::messages::Recorder r;
        TTFiltroIn e(nullptr, true, "", '1', "FILTROS.NRM");
        rellenar(e, c.entrada);
        boton(e, "BAceptar")->click();
        EXPECT_EQ(e.Guardado(), c.mensaje.empty());
        EXPECT_EQ(leer(), c.fichero);
        if (c.mensaje.empty()) {
            EXPECT_TRUE(r.messages.empty());
        } else {
            // An assertion, since the lines below index messages[0]. When it fails it leaves the
            // whole test, so the remaining cases do not run.
            ASSERT_EQ(textos(r), std::vector<std::string>{c.mensaje});
            EXPECT_EQ(r.messages[0].caption, "Error");
            EXPECT_EQ(r.messages[0].kind, fx::messages::Kind::Error);
        }
    }
}

// Saving also rewrites the box: the typed "0,5" reads "0.5" afterwards.
TEST_F(Editor, TheBoxShowsTheSavedPoint) {
    fx::messages::Recorder r;
    TTFiltroIn e(nullptr, true, "", '1', "Filtros.NRM");
    rellenar(e, {"Mine", "0,5", "", {}, {}});
    boton(e, "BAceptar")->click();
    EXPECT_EQ(caja(e, "ETHDVn")->text(), "0.5");
    EXPECT_EQ(e.windowTitle(), "New filter");
}

// A refusal leaves the dialog usable: the same object saves on the second click, once the name is
// changed. The new record goes after the existing one, whose bytes stay as they were.
TEST_F(Editor, AnExistingNameIsRefusedThenCorrected) {
    escribir("Mine\r\n1,8,\r\n1,8,\r\n");
    fx::messages::Recorder r;
    TTFiltroIn e(nullptr, true, "", '1', "FILTROS.NRM");
    rellenar(e, {"Mine", "7", "", {}, {}});
    boton(e, "BAceptar")->click();
    EXPECT_EQ(textos(r), std::vector<std::string>{"Filter name already exists"});
    EXPECT_FALSE(e.Guardado());
    caja(e, "ENombre")->setText("mine"); // names differ by case
    boton(e, "BAceptar")->click();
    EXPECT_TRUE(e.Guardado());
    EXPECT_EQ(leer(), "Mine\r\n1,8,\r\n1,8,\r\nmine\r\n1,7,\r\n1,101,\r\n");
}

TEST_F(Editor, ModifyLoadsTheFilterAndWritesItInPlace) {
    // Bare line feeds on purpose: saving writes the whole file with CR LF, neighbours included,
    // and leaves the records in their order.
    escribir("A\n1,8,\n1,8,\nMine\n1,0.5,2.25,101\n1,101,4\nB\n1,7,\n1,7,\n");
    fx::messages::Recorder r;
    TTFiltroIn e(nullptr, false, "Mine", '1', "FILTROS.NRM");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(e.windowTitle(), "Modify filter");
    EXPECT_FALSE(caja(e, "ENombre")->isEnabled());
    EXPECT_EQ(caja(e, "ENombre")->text(), "Mine");
    // The user's locale shows the numbers (the tests run under a decimal comma where the machine has one).
    EXPECT_EQ(caja(e, "ETHDVn")->text(), QLocale().toString(0.5));
    // The file holds 101 here, which the THD box shows as empty and saving turns back into 101. A
    // cell holding 101, checked below, does show it.
    EXPECT_EQ(caja(e, "ETHDIn")->text(), "");
    EXPECT_EQ(rejilla(e, "StringGrid1")->item(1, 1)->text(), QLocale().toString(2.25));
    EXPECT_EQ(rejilla(e, "StringGrid1")->item(2, 1)->text(), "101");
    EXPECT_EQ(rejilla(e, "StringGrid2")->item(1, 1)->text(), "4");
    EXPECT_EQ(rejilla(e, "StringGrid1")->item(1, 0)->text(), "2");
    EXPECT_EQ(rejilla(e, "StringGrid1")->item(49, 0)->text(), "50");
    EXPECT_EQ(rejilla(e, "StringGrid1")->item(0, 1)->text(), "Value (%)");
    EXPECT_NE(rejilla(e, "StringGrid1")->editTriggers(), QAbstractItemView::NoEditTriggers);
    boton(e, "BAceptar")->click();
    EXPECT_TRUE(e.Guardado());
    // The same bytes, whatever the locale showed.
    EXPECT_EQ(leer(), "A\r\n1,8,\r\n1,8,\r\nMine\r\n1,0.5,2.25,101\r\n1,101,4\r\nB\r\n1,7,\r\n1,7,\r\n");
}

TEST_F(Editor, AProtectedFilterIsOnlyShown) {
    escribir("Ours\r\n2,8,2,5\r\n2,101,\r\n");
    fx::messages::Recorder r;
    // Type '2' makes the editor read-only. The values are still loaded, but BAceptar, both THD
    // boxes and the editing of both grids are off.
    TTFiltroIn e(nullptr, false, "Ours", '2', "FILTROS.NRM");
    EXPECT_EQ(caja(e, "ETHDVn")->text(), "8");
    EXPECT_EQ(rejilla(e, "StringGrid1")->item(2, 1)->text(), "5");
    EXPECT_FALSE(boton(e, "BAceptar")->isEnabled());
    EXPECT_FALSE(caja(e, "ETHDVn")->isEnabled());
    EXPECT_FALSE(caja(e, "ETHDIn")->isEnabled());
    EXPECT_EQ(rejilla(e, "StringGrid1")->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(rejilla(e, "StringGrid2")->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// A damaged record and an absent file each give one "Bad filter" message, while a name that is not
// in a readable file gives none. The boxes stay empty in all three cases, even for the 8 that
// comes before the damaged value.
TEST_F(Editor, BadOrMissingFilters) {
    struct Caso {
        const char* que;
        std::string fichero;
        bool mensaje;
    };
    const Caso casos[] = {
        {"damaged", "Mine\n1,8,2x\n1,8,\n", true},
        {"missing file", "<missing>", true},
        {"not in the file", "A\n1,8,\n1,8,\n", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        if (c.fichero == "<missing>")
            borrar();
        else
            escribir(c.fichero);
        fx::messages::Recorder r;
        TTFiltroIn e(nullptr, false, "Mine", '1', "FILTROS.NRM");
        EXPECT_EQ(textos(r), c.mensaje ? std::vector<std::string>{"Bad filter"} : std::vector<std::string>{});
        EXPECT_EQ(caja(e, "ETHDVn")->text(), "");
        EXPECT_EQ(rejilla(e, "StringGrid1")->item(1, 1)->text(), "");
    }
}

TEST_F(Editor, EscapeAnywhereWritesNothing) {
    for (const char* donde : {"ENombre", "ETHDVn", "StringGrid1", "BAceptar", "BCancelar"}) {
        SCOPED_TRACE(donde);
        fx::messages::Recorder r;
        TTFiltroIn e(nullptr, true, "", '1', "FILTROS.NRM");
        rellenar(e, {"Mine", "8", "", {{1, "5"}}, {}});
        // The dialog has to be shown first, or the isVisible() check below would pass without
        // Escape having done anything.
        e.show();
        QWidget* w = e.findChild<QWidget*>(QString::fromLatin1(donde));
        w->setFocus();
        // The key goes to the child widget, not to the dialog, so this also covers a grid or a
        // button that might keep Escape for itself.
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_EQ(e.result(), QDialog::Rejected);
        EXPECT_FALSE(e.isVisible());
        EXPECT_FALSE(e.Guardado());
        EXPECT_EQ(leer(), "<missing>");
    }
}

// Runs just before the finished temporary file is renamed over the real one. With the temporary
// file gone the rename has to fail, which imitates a failed write without touching folder
// permissions.
void perderTemporal(const std::string& t) {
    ::unlink(t.c_str());
}

TEST_F(Editor, AFailedWriteIsShownAndKeepsTheFile) {
    escribir("A\r\n1,8,\r\n1,8,\r\n");
    fx::messages::Recorder r;
    TTFiltroIn e(nullptr, true, "", '1', "FILTROS.NRM");
    rellenar(e, {"Mine", "", "", {}, {}});
    fx::files::testing::setBeforeRenameHook(perderTemporal);
    boton(e, "BAceptar")->click();
    // The hook is global, so it is cleared before the checks: an assertion that leaves the test
    // early would otherwise let it break the saves of later tests.
    fx::files::testing::setBeforeRenameHook(nullptr);
    EXPECT_FALSE(e.Guardado());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].caption, "Error");
    EXPECT_NE(r.messages[0].text.find("cannot replace"), std::string::npos) << r.messages[0].text;
    EXPECT_EQ(leer(), "A\r\n1,8,\r\n1,8,\r\n");
}

TEST_F(Editor, Screenshot) {
    escribir("Ours\r\n2,8,2,5,1,6,0.5,5\r\n2,101,\r\n");
    fx::messages::Recorder r;
    TTFiltroIn e(nullptr, false, "Ours", '2', "FILTROS.NRM");
    e.show();
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(carpeta);
    // The picture is not compared with anything. The test fails only if it cannot be written.
    EXPECT_TRUE(e.grab().save(QString::fromStdString((carpeta / "filter-editor.png").string())));
}

} // namespace
