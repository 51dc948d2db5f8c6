/*
 * Checks the editor of a norm, from the values it opens with to what OK writes. Built with -1, the
 * dialog makes a new norm and fills its fields from the registry, where it first writes defaults
 * for missing values; built with an index, it loads that record of the norm file. OK checks the
 * fields and then stores the record in the file and the values in the registry, where the next new
 * norm picks them up. A refusal or a cancel must leave both as they were. The tests share these
 * stores, so the fixture clears them before each one.
 */
#include "views/quality/forms/TWCalidadCFG.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/Datos.h"
#include "views/quality/FicheroNormas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QValidator>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fx::settings::Key;
using fx::settings::Scope;

constexpr const char* kCalidad = "Software\\Tessaly\\Fluxara\\CALIDAD";
// The order here is the order of the numbers in valores(), and an expected list has to follow it:
// the sixth number is VBASE and the tenth is VENTANA.
const char* const kNombres[] = {"VOK", "VMIN", "VMAX", "VMINOUT", "VMAXOUT", "VBASE", "FORCEVBASE", "FOK", "FMAX",
                                "VENTANA", "AOK", "NORMA", "CHECKEDOUT", "IGNOREPLT", "ORDEN", "DOK", "DMAX",
                                "IGNOREDIS"};
const std::string kTresFiltros = "Filter A\r\n1,8,\r\n1,8,\r\nB,C\r\n1,8,\r\n1,8,\r\nFilter D\r\n1,8,\r\n1,8,\r\n";

// Gives each test its own temporary program folder, no norm or filter file and no stored values,
// so the first dialog of a test meets a first start unless the test prepares something.
class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(programa_.path().string());
        borrar();
        // Dropping the subkey makes the next constructor write its defaults again. TearDown
        // removes the data files only, so this line is what keeps the registry values of one test
        // out of the next.
        Key::create(Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("CALIDAD");
    }
    void TearDown() override { borrar(); }
    static void borrar() {
        fxtest::borrarDatos(kFicheroNormas);
        fxtest::borrarDatos("FILTROS.NRM");
    }
    static void normas(const std::string& b) { fxtest::escribirDatos(kFicheroNormas, b); }
    static void filtros(const std::string& b) { fxtest::escribirDatos("FILTROS.NRM", b); }
    static std::string leer() { return fxtest::leerDatos(kFicheroNormas); }
    // The key is opened anew at each call, so it can be used after the subkey was deleted and made
    // again, as RefusedOnOK does for each case.
    static Key clave() { return Key::open(Scope::User, kCalidad); }
    // A value that cannot be read as a number comes out as -999. The more usual -1 would be
    // ambiguous, since NORMA holds -1 when there are no filters.
    static std::vector<int32_t> valores() {
        std::vector<int32_t> v;
        for (const char* n : kNombres)
            v.push_back(clave().readDword(n).value_or(-999));
        return v;
    }
    fxtest::TempDir programa_;
};

QLineEdit* edit(QWidget& d, const char* n) { return d.findChild<QLineEdit*>(QString::fromLatin1(n)); }
QSpinBox* spin(QWidget& d, const char* n) { return d.findChild<QSpinBox*>(QString::fromLatin1(n)); }
QCheckBox* casilla(QWidget& d, const char* n) { return d.findChild<QCheckBox*>(QString::fromLatin1(n)); }
QComboBox* normasFiltro(QWidget& d) { return d.findChild<QComboBox*>(QStringLiteral("CNorma")); }
QTimeEdit* ventana(QWidget& d) { return d.findChild<QTimeEdit*>(QStringLiteral("Ventana")); }
void aceptar(QWidget& d) { d.findChild<QPushButton*>(QStringLiteral("BAceptar"))->click(); }

std::vector<std::string> textos(const fx::messages::Recorder& r) {
    std::vector<std::string> t;
    for (const auto& m : r.messages)
        t.push_back(m.text);
    return t;
}

const std::string kVerano = "1\r\nSummer study\r\nSupply contract limits\r\n95,7,7,0,2200,0,50,50,0\r\n95,1000,7200,0\r\n"
                            "95,1,Filter A,0\r\n95,20,0\r\n";

TEST_F(Editor, FirstStartDefaults) {
    filtros(kTresFiltros);
    fx::messages::Recorder r;
    TWCalidadCFG d(nullptr, -1);
    // No OK is needed for these values, as the constructor has already written them. They are
    // stored scaled: VBASE and DMAX in tenths, FMAX in thousandths and VENTANA in seconds, which
    // gives 220.0, 2.0, 1.000 and 02:00:00 in the fields below.
    EXPECT_EQ(valores(), (std::vector<int32_t>{95, 7, 7, 50, 50, 2200, 0, 95, 1000, 7200, 95, 0, 0, 0, 0, 95, 20, 0}));
    EXPECT_EQ(d.windowTitle(), "New norm");
    for (const char* n : {"Vok", "Fok", "Aok", "Dok"})
        EXPECT_EQ(edit(d, n)->text(), "95") << n;
    EXPECT_EQ(edit(d, "Vmax")->text(), "7");
    EXPECT_EQ(spin(d, "UDVmin")->value(), 7);
    EXPECT_EQ(edit(d, "Vmaxout")->text(), "50");
    // The outer bounds and the base voltage show their values but stay closed to editing until
    // CBDescartados and CBForceVBase are ticked.
    EXPECT_FALSE(edit(d, "Vmaxout")->isEnabled());
    EXPECT_FALSE(spin(d, "UDVminout")->isEnabled());
    EXPECT_EQ(edit(d, "Vbase")->text(), "220.0");
    EXPECT_FALSE(edit(d, "Vbase")->isEnabled());
    EXPECT_EQ(edit(d, "Fmax")->text(), "1.000");
    EXPECT_EQ(ventana(d)->time(), QTime(2, 0, 0));
    EXPECT_EQ(edit(d, "Dmax")->text(), "2.0");
    // The filter names of the filter file, without the one holding a comma.
    ASSERT_EQ(normasFiltro(d)->count(), 2);
    EXPECT_EQ(normasFiltro(d)->currentText(), "Filter A");
    EXPECT_TRUE(textos(r).empty());
}

// Three dialogs in a row follow the values through the registry: the first saves the defaults as a
// norm, the second changes voltage, window and filter, and the third must open with what the
// second saved.
TEST_F(Editor, ANewNormIntoAMissingFileAndItsDefaults) {
    filtros(kTresFiltros);
    fx::messages::Recorder r;
    {
        TWCalidadCFG d(nullptr, -1);
        edit(d, "ENombreNorma")->setText("Summer study");
        edit(d, "EDescripcion")->setText("Supply contract limits");
        aceptar(d);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(leer(), kVerano);
    {
        TWCalidadCFG d(nullptr, -1);
        casilla(d, "CBForceVBase")->click();
        EXPECT_TRUE(edit(d, "Vbase")->isEnabled());
        edit(d, "Vbase")->setText("230");
        ventana(d)->setTime(QTime(0, 10, 0));
        // Index 1 is Filter D, because the name with the comma is left out of the list. NORMA
        // keeps this position, while the norm file keeps the name.
        normasFiltro(d)->setCurrentIndex(1);
        edit(d, "ENombreNorma")->setText("Second");
        aceptar(d);
        EXPECT_EQ(d.TensionNominal(), 2300);
    }
    EXPECT_EQ(clave().readDword("VBASE"), 2300);
    EXPECT_EQ(clave().readDword("VENTANA"), 600);
    EXPECT_EQ(clave().readDword("NORMA"), 1);
    EXPECT_EQ(clave().readDword("FORCEVBASE"), 1);
    TWCalidadCFG d(nullptr, -1);
    EXPECT_EQ(edit(d, "Vbase")->text(), "230.0");
    EXPECT_TRUE(edit(d, "Vbase")->isEnabled());
    EXPECT_EQ(ventana(d)->time(), QTime(0, 10, 0));
    EXPECT_EQ(normasFiltro(d)->currentText(), "Filter D");
    EXPECT_TRUE(textos(r).empty());
}

TEST_F(Editor, MissingAndOddRegistryValues) {
    filtros(kTresFiltros);
    { TWCalidadCFG d(nullptr, -1); }
    // The dialog above has filled the key with defaults. Four values are now changed, each in
    // another way: absent, different but valid, of the wrong type and out of range.
    clave().deleteValue("FMAX");
    clave().writeDword("VOK", 80);
    clave().writeString("DOK", "90"); // another type: as if missing
    // With two filters in the list only 0 and 1 are positions, so 5 must fall back to the first
    // one.
    clave().writeDword("NORMA", 5);
    TWCalidadCFG d(nullptr, -1);
    EXPECT_EQ(edit(d, "Fmax")->text(), "1.000");
    // The default of a missing value is written back as well as shown.
    EXPECT_EQ(clave().readDword("FMAX"), 1000);
    EXPECT_EQ(edit(d, "Vok")->text(), "80");
    EXPECT_EQ(edit(d, "Dok")->text(), "95");
    EXPECT_EQ(normasFiltro(d)->currentIndex(), 0);
}

// Without a filter file the list has no current entry: the registry gets the index -1 and the
// record an empty name, seen as the two commas in 95,1,,0. OK must still go through.
TEST_F(Editor, NoFiltersStoresMinusOne) {
    fx::messages::Recorder r;
    TWCalidadCFG d(nullptr, -1);
    EXPECT_EQ(normasFiltro(d)->count(), 0);
    edit(d, "ENombreNorma")->setText("N");
    aceptar(d);
    EXPECT_EQ(clave().readDword("NORMA"), -1);
    EXPECT_EQ(leer(), "1\r\nN\r\n\r\n95,7,7,0,2200,0,50,50,0\r\n95,1000,7200,0\r\n95,1,,0\r\n95,20,0\r\n");
}

// keyClicks passes the validator of a field, as a user's typing does, while setText goes round it.
// That is how an invalid text can be planted in Vmaxout further down.
TEST_F(Editor, EntryRules) {
    TWCalidadCFG d(nullptr, -1);
    d.show();
    QTest::keyClicks(edit(d, "Vok"), "x");
    EXPECT_EQ(edit(d, "Vok")->text(), "95");
    edit(d, "Vok")->setText("");
    // The digits arrive one by one: 1 and 15 fit, 150 goes over the top and becomes 100, in the
    // edit and in its spin box alike.
    QTest::keyClicks(edit(d, "Vok"), "150");
    EXPECT_EQ(edit(d, "Vok")->text(), "100");
    EXPECT_EQ(spin(d, "UDVok")->value(), 100);
    spin(d, "UDVmax")->setValue(9);
    EXPECT_EQ(edit(d, "Vmax")->text(), "9");
    // The field already has its separator, so a second one is dropped. Once emptied, which is
    // refused only at OK, it takes 1,5 and keeps the comma as typed.
    QTest::keyClicks(edit(d, "Fmax"), ".");
    EXPECT_EQ(edit(d, "Fmax")->text(), "1.000");
    edit(d, "Fmax")->setText("");
    EXPECT_EQ(edit(d, "Fmax")->text(), "");
    QTest::keyClicks(edit(d, "Fmax"), "1,5");
    EXPECT_EQ(edit(d, "Fmax")->text(), "1,5");
    QTest::keyClicks(edit(d, "ENombreNorma"), "A,BC");
    EXPECT_EQ(edit(d, "ENombreNorma")->text(), "ABC");
    // The validator is called directly, which tests whole texts with line breaks in them. The file
    // tells its fields apart by line, so a CR or LF inside a name or description would shift the
    // rest of the record.
    for (const char* n : {"ENombreNorma", "EDescripcion"})
        for (QString t : {QStringLiteral("A\nB"), QStringLiteral("A\rB"), QStringLiteral("A,B")}) {
            int pos = 0;
            EXPECT_EQ(edit(d, n)->validator()->validate(t, pos), QValidator::Invalid) << n;
        }
    // The outer bounds follow their rules only while in use.
    edit(d, "Vmaxout")->setText("x");
    EXPECT_EQ(edit(d, "Vmaxout")->text(), "x");
    casilla(d, "CBDescartados")->click();
    // Ticking the box puts the bound in use, and the useless x gives way to 50, the value it had
    // before.
    EXPECT_EQ(edit(d, "Vmaxout")->text(), "50");
    EXPECT_TRUE(spin(d, "UDVmaxout")->isEnabled());
    casilla(d, "CBDescartados")->click();
    EXPECT_FALSE(edit(d, "Vminout")->isEnabled());
}

// The norm file keeps whole percentages: a decimal typed into one of them is refused with a word, never kept
// as another number, and a study made after OK reads what the field showed.
TEST_F(Editor, ADecimalPercentageIsRefusedAndSaysSo) {
    struct Caso {
        const char* edit;
        const char* spin;
        const char* etiqueta;
    };
    const Caso casos[] = {
        {"Vok", "UDVok", "% Of voltage to OK"},          {"Vmax", "UDVmax", "+ % Of maximum voltage"},
        {"Vmin", "UDVmin", "- % Of minimum voltage"},    {"Fok", "UDFok", "% Of flicker OK"},
        {"Aok", "UDAok", "% Of harmonic OK"},            {"Dok", "UDDok", "% For unbalance OK"},
        {"Vmaxout", "UDVmaxout", "+ %V marked"},         {"Vminout", "UDVminout", "- %V marked"},
    };
    TWCalidadCFG d(nullptr, -1);
    d.show();
    // The last two cases are the outer bounds, which accept input only once this box is ticked.
    casilla(d, "CBDescartados")->click();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.edit);
        fx::messages::Recorder r;
        QLineEdit* e = edit(d, c.edit);
        // The field is emptied first so that the point is the only key to refuse: 1 is kept, then
        // 1. goes back to 1 with one message.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, "1.");
        EXPECT_EQ(e->text(), "1");
        EXPECT_EQ(spin(d, c.spin)->value(), 1);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text, std::string("\"") + c.etiqueta + "\" takes whole numbers only: \"1.\" was not kept");
        EXPECT_EQ(r.messages[0].caption, "Warning");
        EXPECT_EQ(r.messages[0].kind, fx::messages::Kind::Warning);
        // A pasted "1,5" goes the same way.
        e->selectAll();
        // The insertion would replace the selected 1. Refusing it must bring that 1 back, not
        // leave the field empty or turn 1,5 into 15.
        e->insert(QStringLiteral("1,5"));
        EXPECT_EQ(e->text(), "1");
        EXPECT_EQ(r.messages.size(), 2u);
        // Whole numbers pass in silence.
        e->selectAll();
        QTest::keyClicks(e, "12");
        EXPECT_EQ(e->text(), "12");
        EXPECT_EQ(spin(d, c.spin)->value(), 12);
        EXPECT_EQ(r.messages.size(), 2u);
    }
}

TEST_F(Editor, RefusedOnOK) {
    normas(kVerano);
    struct Caso {
        const char* que;
        std::function<void(TWCalidadCFG&)> cambio;
        std::string mensaje;
        std::string titulo;
    };
    // Each case spoils one thing in a norm that would otherwise be accepted, so the single message
    // tells which check stopped it. The inner limits must lie strictly below the outer ones even
    // while CBDescartados is not ticked: Vmin 60 is above 50, and Vmax 50 merely equals it.
    const Caso casos[] = {
        {"empty Fmax", [](TWCalidadCFG& d) { edit(d, "Fmax")->setText(""); }, "There are empty fields", "Warning"},
        {"no name", [](TWCalidadCFG& d) { edit(d, "ENombreNorma")->setText(""); }, "There are empty fields", "Warning"},
        {"a window of nothing", [](TWCalidadCFG& d) { ventana(d)->setTime(QTime(0, 0)); }, "There are empty fields",
         "Warning"},
        {"Vmin 60, Vminout 50 unused", [](TWCalidadCFG& d) { edit(d, "Vmin")->setText("60"); },
         "- % of minimum voltage must be lower than - %V ignored", "Warning"},
        {"Vmax 50", [](TWCalidadCFG& d) { edit(d, "Vmax")->setText("50"); },
         "+ % of maximum voltage must be lower than + %V ignored", "Warning"},
        {"a name that exists", [](TWCalidadCFG& d) { edit(d, "ENombreNorma")->setText("Summer study"); },
         "Filter name already exists", "Error"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Key::create(Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("CALIDAD");
        fx::messages::Recorder r;
        TWCalidadCFG d(nullptr, -1);
        // The values are taken after the constructor has run, because it writes the defaults into
        // the key just deleted; an earlier reading would differ from the later one without any
        // fault of OK.
        const auto antes = valores();
        edit(d, "ENombreNorma")->setText("Winter");
        c.cambio(d);
        d.show();
        aceptar(d);
        ASSERT_EQ(textos(r), std::vector<std::string>{c.mensaje});
        EXPECT_EQ(r.messages[0].caption, c.titulo);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(leer(), kVerano);
        EXPECT_EQ(valores(), antes);
    }
    // A name differing in case is another norm.
    fx::messages::Recorder r;
    TWCalidadCFG d(nullptr, -1);
    edit(d, "ENombreNorma")->setText("summer study");
    aceptar(d);
    EXPECT_TRUE(textos(r).empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Editor, ModifyKeepsTheStoredNumbers) {
    const std::string otra = "1\r\nOther\r\n\r\n95,7,7,0,2200,0,50,50,0\r\n95,1000,7200,0\r\n95,1,Filter A,0\r\n95,20,0\r\n";
    // After its leading 1 this record differs from the defaults in each field, so a value that is
    // lost on the way or replaced by a default shows up in the comparison.
    const std::string mia = "1\r\nMine\r\nmy limits\r\n090,8,9,1,2205,1,40,45,1\r\n96,1001,600,1\r\n97,0,Filter D,1\r\n"
                            "98,25,1\r\n";
    normas(otra + mia);
    filtros(kTresFiltros);
    fx::messages::Recorder r;
    TWCalidadCFG d(nullptr, 1);
    EXPECT_EQ(d.windowTitle(), "Modify norm");
    EXPECT_EQ(edit(d, "ENombreNorma")->text(), "Mine");
    // The name is closed while a norm is modified, and OK must not take the norm's own name for a
    // duplicate.
    EXPECT_FALSE(edit(d, "ENombreNorma")->isEnabled());
    // The edit keeps the stored text with its leading zero, while the spin box holds the number
    // 90. The file must come back byte for byte, so 090 may not be saved as 90.
    EXPECT_EQ(edit(d, "Vok")->text(), "090");
    EXPECT_EQ(spin(d, "UDVok")->value(), 90);
    EXPECT_EQ(edit(d, "Vbase")->text(), "220.5");
    EXPECT_TRUE(edit(d, "Vbase")->isEnabled());
    EXPECT_TRUE(edit(d, "Vminout")->isEnabled());
    EXPECT_EQ(edit(d, "Fmax")->text(), "1.001");
    EXPECT_EQ(ventana(d)->time(), QTime(0, 10, 0));
    EXPECT_TRUE(d.findChild<QRadioButton*>("RBFase")->isChecked());
    EXPECT_EQ(normasFiltro(d)->currentText(), "Filter D");
    EXPECT_EQ(edit(d, "Dmax")->text(), "2.5");
    aceptar(d);
    EXPECT_TRUE(textos(r).empty());
    EXPECT_EQ(leer(), otra + mia);
    EXPECT_EQ(clave().readDword("ORDEN"), 1);
    EXPECT_EQ(clave().readDword("VBASE"), 2205);
}

TEST_F(Editor, DecimalTextsInTheFile) {
    struct Caso {
        QString vbase;
        std::string campo;
        int32_t registro;
    };
    const Caso casos[] = {{"220.5", "2205", 2205}, {"220,5", "2205", 2205}, {"230", "2300", 2300}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.vbase.toStdString());
        // Without this the second pass would be refused, as a norm N would already exist, and
        // LeerNorma(0) would read the record of the first pass.
        borrar();
        fx::messages::Recorder r;
        TWCalidadCFG d(nullptr, -1);
        casilla(d, "CBForceVBase")->click();
        edit(d, "Vbase")->setText(c.vbase);
        edit(d, "ENombreNorma")->setText("N");
        aceptar(d);
        Norma n;
        ASSERT_TRUE(LeerNorma(0, n));
        // The fields of the voltage line are kept as text, and number 4 is the base voltage. The
        // file thus gets the same digits as the registry, with no separator.
        EXPECT_EQ(n.tension[4], c.campo);
        EXPECT_EQ(clave().readDword("VBASE"), c.registro);
    }
}

TEST_F(Editor, ALockedNormIsShownAndSavedLocked) {
    // The leading 0 is what marks the record as locked.
    const std::string bloqueada = "0\r\nOurs\r\nlocked\r\n95,10,10,0,2300,0,50,50,0\r\n95,1000,7200,0\r\n"
                                  "95,1,Filter A,0\r\n95,20,0\r\n";
    normas(bloqueada);
    filtros(kTresFiltros);
    fx::messages::Recorder r;
    TWCalidadCFG d(nullptr, 0);
    for (const char* n : {"EDescripcion", "Vok", "Vbase", "Fmax", "Dmax"})
        EXPECT_FALSE(edit(d, n)->isEnabled()) << n;
    EXPECT_FALSE(normasFiltro(d)->isEnabled());
    // OK stays available on a locked norm and writes the record back, so the 0 in front has to
    // survive the saving.
    EXPECT_TRUE(d.findChild<QPushButton*>("BAceptar")->isEnabled());
    d.show();
    const fs::path carpeta = fs::path(FXTEST_BUILD_DIR) / "screenshots";
    fs::create_directories(carpeta);
    EXPECT_TRUE(d.grab().save(QString::fromStdString((carpeta / "norm-editor-locked.png").string())));
    aceptar(d);
    EXPECT_EQ(leer(), bloqueada);
}

TEST_F(Editor, CancelEscapeAndCloseChangeNothing) {
    normas(kVerano);
    { TWCalidadCFG d(nullptr, -1); }
    // The short-lived dialog above has completed the key with defaults, so a later difference can
    // come only from the three dialogs below.
    const auto antes = valores();
    for (int forma = 0; forma < 3; ++forma) {
        SCOPED_TRACE(forma);
        TWCalidadCFG d(nullptr, 0);
        d.show();
        edit(d, "Vok")->setText("50");
        // Pass 0 presses Cancel, pass 1 sends Escape from the field just changed, and pass 2
        // closes the window.
        if (forma == 0) d.findChild<QPushButton*>("BCancelar")->click();
        if (forma == 1) QTest::keyClick(edit(d, "Vok"), Qt::Key_Escape);
        if (forma == 2) d.close();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(leer(), kVerano);
        EXPECT_EQ(valores(), antes);
    }
}

TEST_F(Editor, ARecordThatCannotBeReadShowsTheDefaults) {
    // The record has its seven lines, but with a name of 45 characters and single fields where
    // several belong the editor cannot load it.
    normas("1\r\n" + std::string(45, 'n') + "\r\nd\r\n1\r\n1\r\n1\r\n1\r\n");
    fx::messages::Recorder r;
    TWCalidadCFG d(nullptr, 0);
    EXPECT_EQ(edit(d, "Vok")->text(), "95");
    EXPECT_EQ(edit(d, "ENombreNorma")->text(), "");
    edit(d, "ENombreNorma")->setText("X");
    aceptar(d);
    // From opening to OK just one message may appear, and the dialog must not end as accepted.
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "Norm file is missing or incorrect");
    EXPECT_EQ(r.messages[0].caption, "Error");
    EXPECT_TRUE(d.result() != QDialog::Accepted);
}

TEST_F(Editor, NewScreenshot) {
    filtros(kTresFiltros);
    TWCalidadCFG d(nullptr, -1);
    d.show();
    const fs::path carpeta = fs::path(FXTEST_BUILD_DIR) / "screenshots";
    fs::create_directories(carpeta);
    // Only the saving is checked; what the picture shows is left to whoever looks at it.
    EXPECT_TRUE(d.grab().save(QString::fromStdString((carpeta / "norm-editor-new.png").string())));
}

} // namespace
