// The export format dialog over the EXPORTAR key: locale defaults, the "Others" coding, the equal-delimiters
// warning and cancelling.
#include "views/shared/forms/TExpMenu.h"

#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/shared/FormatoExportacion.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The table is a static local, built on the first call and kept until the program ends, so a
// dialog that holds a reference to it never outlives it.
const fx::strings::Table& textos() {
    static const fx::strings::Table t("texpmenu_tests", fx::views::textosExpMenu().data(),
                                      fx::views::textosExpMenu().size());
    return t;
}

// Opens the key without creating it, so a valid handle proves that the dialog itself, or guardar,
// wrote it.
fx::settings::Key clave() {
    return fx::settings::Key::open(fx::settings::Scope::User, fx::views::kClaveExportar);
}

// Writes three values only; the rest of the key stays absent, as after an incomplete save. The
// default decimal of 1 is the item checked for en_US, the point; 0 is the comma.
void guardar(int32_t separacion, int32_t caracter, int32_t decimal = 1) {
    fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, fx::views::kClaveExportar);
    k.writeDword("SEPARACION", separacion);
    k.writeDword("CARACTER", caracter);
    k.writeDword("DECIMAL", decimal);
}

class ExpMenu : public ::testing::Test {
protected:
    // Deletes the stored settings so that the next dialog starts as on a first use. The parent key
    // is created first so that there is a key to delete from.
    void SetUp() override {
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("EXPORTAR");
    }
    // Looks the button up by object name; the trailing digit in RadioGroup1_2 is the item's
    // position in its group, counted from 0.
    static QRadioButton* radio(TExpMenu& d, const char* nombre) {
        return d.findChild<QRadioButton*>(QString::fromLatin1(nombre));
    }
    static QLineEdit* caja(TExpMenu& d, const char* nombre) {
        return d.findChild<QLineEdit*>(QString::fromLatin1(nombre));
    }
    // click() runs directly connected slots before it returns, so the stored key and the dialog's
    // result can be read on the next line.
    static void ok(TExpMenu& d) { d.findChild<QPushButton*>(QStringLiteral("Button1"))->click(); }
};

TEST_F(ExpMenu, FirstUseTakesTheLocale) {
    struct Caso {
        const char* locale;
        const char* separador;
        const char* decimal;
        int32_t separacion, decimalGuardado, fecha, hora, orden;
    };
    // Where the decimal is a comma, the list separator must differ: fr_FR takes item 1, the
    // semicolon, with DECIMAL 0, while en_US takes item 0, the comma, with DECIMAL 1.
    const Caso casos[] = {
        {"fr_FR", "RadioGroup1_1", "RadioGroup2_0", 1, 0, '/', ':', fx::views::kDMA},
        {"en_US", "RadioGroup1_0", "RadioGroup2_1", 0, 1, '/', ':', fx::views::kMDA},
        {"de_DE", "RadioGroup1_1", "RadioGroup2_0", 1, 0, '.', ':', fx::views::kDMA},
        {"ja_JP", "RadioGroup1_0", "RadioGroup2_1", 0, 1, '/', ':', fx::views::kAMD},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.locale);
        // Constructing a dialog stores the key, so without this reset the en_US row would read
        // back the values left by fr_FR.
        SetUp();
        TExpMenu d(nullptr, textos(), QLocale(QString::fromLatin1(c.locale)));
        EXPECT_TRUE(radio(d, c.separador)->isChecked());
        EXPECT_TRUE(radio(d, c.decimal)->isChecked());
        // OK has not been pressed: the constructor alone must have written the defaults.
        const fx::settings::Key k = clave();
        ASSERT_TRUE(k);
        EXPECT_EQ(k.valueNames().size(), 7u);
        EXPECT_EQ(k.readDword("SEPARACION"), c.separacion);
        EXPECT_EQ(k.readDword("DECIMAL"), c.decimalGuardado);
        EXPECT_EQ(k.readDword("CARACTER"), 0);
        EXPECT_EQ(k.readDword("SEPARACIONFECHA"), c.fecha);
        EXPECT_EQ(k.readDword("SEPARACIONHORA"), c.hora);
        EXPECT_EQ(k.readDword("UNACOLUMNA"), 0);
        EXPECT_EQ(k.readDword("FORMATOFECHA"), c.orden);
        // The key holds the separator as a character code, 47 for '/', while the box shows the
        // character.
        EXPECT_EQ(caja(d, "ESeparadorFecha")->text(), QString(QChar(c.fecha)));
    }
}

TEST_F(ExpMenu, OthersKeepsItsCharacter) {
    guardar(3, '|');
    {
        // A stored key wins over the locale: fr_FR alone would check item 1, but the stored 3
        // checks item 2 and fills the box.
        TExpMenu d(nullptr, textos(), QLocale(QStringLiteral("fr_FR")));
        EXPECT_TRUE(radio(d, "RadioGroup1_2")->isChecked());
        // isHidden() tells whether the box itself was hidden; isVisible() would be false here in
        // any case, since the dialog is not shown.
        EXPECT_FALSE(caja(d, "Edit1")->isHidden());
        EXPECT_EQ(caja(d, "Edit1")->text(), QStringLiteral("|"));
        ok(d);
        char s = 0;
        // A null pointer skips an output the caller doesn't need.
        EXPECT_TRUE(d.DameFormato(&s, nullptr, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(s, '|');
        EXPECT_EQ(clave().readDword("SEPARACION"), 3);
        EXPECT_EQ(clave().readDword("CARACTER"), 124);
    }
    // An empty box gives a semicolon, stored as 3 without a character.
    {
        // This dialog opens on the '|' that the previous OK stored, so the box has to be cleared.
        TExpMenu d(nullptr, textos());
        caja(d, "Edit1")->clear();
        ok(d);
        EXPECT_EQ(d.formato().separador, ';');
        EXPECT_EQ(clave().readDword("SEPARACION"), 3);
        EXPECT_EQ(clave().readDword("CARACTER"), 0);
    }
    // Picking another item hides the box.
    TExpMenu d(nullptr, textos());
    radio(d, "RadioGroup1_0")->click();
    EXPECT_TRUE(caja(d, "Edit1")->isHidden());
    radio(d, "RadioGroup1_2")->click();
    EXPECT_FALSE(caja(d, "Edit1")->isHidden());
}

TEST_F(ExpMenu, StoredCodingAsReadersTakeIt) {
    struct Caso {
        int32_t separacion, caracter;
        char esperado;
    };
    // The character counts only with 3, and 3 with character 0 falls back to the semicolon, as
    // does the unknown value 7.
    const Caso casos[] = {{0, 0, ','}, {1, 0, ';'}, {2, 0, ';'}, {3, '|', '|'}, {3, 0, ';'}, {7, 0, ';'}};
    for (const Caso& c : casos) {
        fx::views::AjustesExportar a;
        a.separacion = c.separacion;
        a.caracter = c.caracter;
        EXPECT_EQ(fx::views::FormatoGuardado(a).separador, c.esperado) << c.separacion << " " << c.caracter;
    }
    fx::views::AjustesExportar a;
    EXPECT_EQ(fx::views::FormatoGuardado(a).separadorFecha, '/');
    EXPECT_EQ(fx::views::FormatoGuardado(a).separadorHora, ':');
    // The dialog shows a stored 2 as "Others" holding the semicolon the exports write, and OK stores that.
    guardar(2, 0);
    TExpMenu d(nullptr, textos());
    EXPECT_TRUE(radio(d, "RadioGroup1_2")->isChecked());
    ok(d);
    EXPECT_EQ(d.formato().separador, ';');
    EXPECT_EQ(clave().readDword("SEPARACION"), 3);
    // The box was filled with the semicolon, so its code 59 is stored, whereas a cleared box
    // stores 0. Both read back as ';'.
    EXPECT_EQ(clave().readDword("CARACTER"), ';');
}

TEST_F(ExpMenu, EqualDelimitersAskFirst) {
    // Separator 0 and decimal 0 are both the comma, which is the clash that raises the warning.
    guardar(0, 0, 0);
    TExpMenu d(nullptr, textos());
    d.show();
    // The recorder must exist before OK is clicked: it answers in place of the user, No to the
    // first warning and Yes to the second.
    fx::messages::Recorder r;
    r.answers = {fx::messages::Answer::No, fx::messages::Answer::Yes};
    ok(d);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "Equal delimiters\n Would do you like use it?");
    EXPECT_EQ(r.messages[0].caption, "Warning");
    EXPECT_EQ(r.messages[0].buttons, fx::messages::Buttons::YesNo);
    // No leaves the dialog open for another choice; the second OK, answered Yes, accepts the equal
    // delimiters and stores them.
    EXPECT_TRUE(d.isVisible());
    ok(d);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    char s = 0, c = 0;
    EXPECT_TRUE(d.DameFormato(&s, &c, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(s, ',');
    EXPECT_EQ(c, ',');
    EXPECT_EQ(clave().readDword("SEPARACION"), 0);
    EXPECT_EQ(clave().readDword("DECIMAL"), 0);
}

TEST_F(ExpMenu, CancelGivesNothing) {
    TExpMenu d(nullptr, textos());
    d.show();
    d.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    // The outputs start at 1 so that the zeros below prove that a cancelled dialog still writes
    // them.
    char s = 1, c = 1, f = 1, h = 1;
    uint8_t u = 1;
    int32_t o = 1;
    EXPECT_FALSE(d.DameFormato(&s, &c, &f, &h, &u, &o));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(o, 0);
    // Leaving after a No to the warning is a cancel as well.
    guardar(0, 0, 0);
    // This dialog must be built after guardar, because it reads the key on construction.
    TExpMenu e(nullptr, textos());
    e.show();
    fx::messages::Recorder r(fx::messages::Answer::No);
    ok(e);
    e.close();
    EXPECT_FALSE(e.DameFormato(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ExpMenu, EmptyBoxesStoreTheUserSeparators) {
    TExpMenu d(nullptr, textos(), QLocale(QStringLiteral("de_DE")));
    caja(d, "ESeparadorHora")->clear();
    caja(d, "ESeparadorFecha")->setText(QStringLiteral("-"));
    d.findChild<QCheckBox*>(QStringLiteral("CBUnaColumna"))->setChecked(true);
    // The combo's index is itself the number stored in FORMATOFECHA.
    d.findChild<QComboBox*>(QStringLiteral("CBFormato"))->setCurrentIndex(3);
    ok(d);
    const fx::views::FormatoExportacion f = d.formato();
    EXPECT_EQ(f.separadorFecha, '-');
    EXPECT_EQ(f.separadorHora, ':'); // an empty box answers ':'
    EXPECT_EQ(f.unaColumna, 1);
    EXPECT_EQ(f.formatoFecha, 3);
    EXPECT_EQ(clave().readDword("SEPARACIONFECHA"), '-');
    EXPECT_EQ(clave().readDword("SEPARACIONHORA"), ':');
    EXPECT_EQ(clave().readDword("UNACOLUMNA"), 1);
    EXPECT_EQ(clave().readDword("FORMATOFECHA"), 3);
}

TEST_F(ExpMenu, GroupsByTheExportAndAScreenshot) {
    // With these flags the separator group stays usable while the date and time controls are
    // disabled.
    TExpMenu d(nullptr, true, true, false, textos());
    EXPECT_TRUE(d.findChild<QWidget*>(QStringLiteral("RadioGroup1"))->isEnabled());
    EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("GBFechaHora"))->isEnabled());
    EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("CBFormato"))->isEnabled());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Choose delimiters"));
    TExpMenu e(nullptr, textos());
    e.show();
    // Pending layout and paint events are handled before the grab, so the picture shows the
    // finished dialog.
    QApplication::processEvents();
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screens";
    // Saving a picture does not create folders, so the folder has to exist first; an existing one
    // is no error.
    std::filesystem::create_directories(carpeta);
    EXPECT_TRUE(e.grab().save(QString::fromStdString((carpeta / "TExpMenu.png").string())));
}

} // namespace
