/*
 * Drives the EH, TES and CBEMA settings dialogs through their named child widgets and checks what
 * OK leaves behind. A Ventana fills a holder with one int32 array, a dialog gets that holder's
 * address, the test edits controls and clicks Aceptar, and the outcome is read back from the same
 * array, from the dialog's result and from the user settings. An OK that changes nothing is
 * expected to end as Rejected with array and settings as they were. The holder has to be filled
 * before the dialog is built, since the opening state of the controls comes from it. Several
 * expectations also need a test to start with no settings stored by another one.
 */
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/eventsettings/AyudaDialogos.h"
#include "views/shared/eventsettings/AlmacenEventos.h"
#include "views/shared/eventsettings/TUpDown.h"
#include "views/shared/eventsettings/TWConfigurarCBEMA.h"
#include "views/shared/eventsettings/TWConfigurarEH.h"
#include "views/shared/eventsettings/TWConfigurarTES.h"
#include "views/shared/eventsettings/TextosEventos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ev = fx::views::eventos;
namespace st = fx::settings;
namespace fs = std::filesystem;

namespace {

using fxtest::dialogos::captura;
using fxtest::dialogos::clave;
using fxtest::dialogos::control;
using fxtest::dialogos::escribir;
using fxtest::dialogos::ini;

// The table is built on the first call and lives until the program ends, so the reference handed
// to a dialog cannot dangle while that dialog exists.
const fx::strings::Table& textos() {
    static const fx::strings::Table t("Plotmill.qlx", ev::textosAjustesEventos().data(),
                                      ev::textosAjustesEventos().size());
    return t;
}

// The window's holder, filled as the window fills it.
struct Ventana {
    // Levels come in the order overvoltage, sag, interruption and are counted in tenths: 1100 is
    // what an edit shows as 110.0. The same three numbers must be passed to an EH or CBEMA dialog,
    // which takes them again as its limits.
    explicit Ventana(ev::Tipo tipo, std::array<int32_t, 3> niveles = {1100, 900, 100}) : tipo(tipo) {
        ev::Defectos d{niveles[0], niveles[1], niveles[2], {3, 5, 7}};
        poner(ev::leerPropiedades(tipo, d, std::vector<int32_t>{}).propiedades);
    }
    // Emptying the holder first leaves the new array as the one at position 0, which is where the
    // accessors below look. Without it a second call would leave the older array there.
    void poner(const std::vector<int32_t>& a) {
        holder.DeleteAll();
        holder.EntrarValor(a.data(), 4, int(a.size()), 0);
    }
    // Gives a reference into the holder's own memory, so an assignment before the dialog is built
    // seeds its controls, and a read after OK sees what the dialog wrote. Positioning anew on each
    // access makes the result independent of where the holder was last moved. The index is not
    // checked, so it must lie inside the array, and the holder must not be empty.
    int32_t& operator[](int i) {
        holder.Posicionar(0);
        return static_cast<int32_t*>(holder.DamePuntero())[i];
    }
    // The three threshold rows shown, so that their edits take typing.
    void verFilas() {
        for (int i : {ev::kVerS, ev::kVerH, ev::kVerI})
            (*this)[i] = 1;
    }
    // Returns a copy rather than a view, so a snapshot taken before a dialog runs stays unchanged
    // and can be compared with the array afterwards.
    std::vector<int32_t> array() {
        holder.Posicionar(0);
        const int32_t* p = static_cast<const int32_t*>(holder.DamePuntero());
        return std::vector<int32_t>(p, p + holder.DameNumero());
    }
    ev::Tipo tipo;
    TValorMultiple holder;
};

// One click is one step. The arrows are tool buttons named Arriba and Abajo inside the TUpDown,
// and the pointer found is used directly, so those names have to match.
void flecha(QWidget* d, const char* updown, bool arriba) {
    control<TUpDown>(d, updown)->findChild<QToolButton*>(arriba ? "Arriba" : "Abajo")->click();
}

// The user.ini made unwritable: a folder of the same name (so that it holds for root too).
struct RegistroBloqueado {
    // The existing file has to go first, because a folder cannot be created under a name that is
    // already taken.
    RegistroBloqueado() : ruta(st::scopeFile(st::Scope::User)) {
        fs::remove(ruta);
        fs::create_directory(ruta);
    }
    // Takes the folder away again so that later tests can write their settings. fs::remove deletes
    // a folder only when it is empty, which holds as long as nothing is put inside it.
    ~RegistroBloqueado() { fs::remove(ruta); }
    fs::path ruta;
};

TEST(TWConfigurarEH, OkUntouchedIsCancelAndWritesNothing) {
    Ventana v(ev::Tipo::EH);
    // Both snapshots are taken before the dialog exists, so a write made while it opens would show
    // up just like one made at OK.
    const auto antes = ini();
    const auto array = v.array();
    TWConfigurarEH d(nullptr, &v.holder, 1100, 900, 100, textos());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Properties for events historic graph"));
    EXPECT_EQ(control<QLineEdit>(&d, "USobretension")->text(), QStringLiteral("110.0"));
    EXPECT_EQ(control<QComboBox>(&d, "ColorFase2")->count(), 17);
    EXPECT_EQ(control<QComboBox>(&d, "TipoFase2")->currentText(), QStringLiteral("Solid square"));
    EXPECT_EQ(control<QComboBox>(&d, "TipoLineaH")->count(), 6);
    EXPECT_EQ(d.TemaAyuda(), 51);
    control<QPushButton>(&d, "Aceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(ini(), antes);
    EXPECT_EQ(v.array(), array);
}

// One row of typed thresholds. The limits are in Ventana's order and in tenths, s, h and i are the
// texts typed for overvoltage, sag and interruption, and the expected values are the array words
// after OK, in tenths again.
struct CasoUmbral {
    const char* nombre;
    std::array<int32_t, 3> limites;
    QString s, h, i;
    int32_t esperadoS, esperadoH, esperadoI;
};

TEST(TWConfigurarEH, ThresholdsAreKeptWithinTheRecordingsLevels) {
    // In the first row 100.0 is 1000 and rises to the limit 1100, while 95.0 and 80.0 come down to
    // 900 and 700. In the second, 60.0 is 600 and within its limit of 700, but the sag is 500, so
    // the interruption ends one below it at 499. In the last, 90.09 becomes 900 by dropping the
    // second decimal, and .5 becomes 5.
    const CasoUmbral casos[] = {
        {"below the overvoltage limit, above the sag and interruption limits", {1100, 900, 700}, "100.0", "95.0",
         "80.0", 1100, 900, 700},
        {"an interruption not below the sag", {1100, 900, 700}, "120.0", "50.0", "60.0", 1200, 500, 499},
        {"a decimal comma", {1100, 999, 700}, "115,5", "95,5", "9,9", 1155, 955, 99},
        {"more decimals than one are dropped", {1100, 999, 700}, "112.", "90.09", ".5", 1120, 900, 5},
    };
    for (const CasoUmbral& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ventana v(ev::Tipo::EH, c.limites);
        // Has to come before the dialog is built: the rows open enabled or disabled according to
        // these words, and a disabled edit takes no typing.
        v.verFilas();
        TWConfigurarEH d(nullptr, &v.holder, c.limites[0], c.limites[1], c.limites[2], textos());
        escribir(&d, "USobretension", c.s);
        escribir(&d, "UHueco", c.h);
        escribir(&d, "UInterrupcion", c.i);
        // Read before OK on purpose: a text beyond the limits stays in the edit as typed, and the
        // limiting shows in the array once Aceptar is clicked.
        EXPECT_EQ(control<QLineEdit>(&d, "UHueco")->text(), c.h);
        control<QPushButton>(&d, "Aceptar")->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(v[ev::kUmbralS], c.esperadoS);
        EXPECT_EQ(v[ev::kUmbralH], c.esperadoH);
        EXPECT_EQ(v[ev::kUmbralI], c.esperadoI);
        // The thresholds live in the array alone.
        EXPECT_EQ(clave("PROPIEDADESEH").valueNames().size(), 19u);
    }
}

// The edit filters while text is entered: a letter, a second decimal point or a lone minus sign
// leaves the last acceptable text in place, so OK has a number to read.
TEST(TWConfigurarEH, ANonNumberGoesBackToTheLastText) {
    Ventana v(ev::Tipo::EH);
    v.verFilas();
    TWConfigurarEH d(nullptr, &v.holder, 1100, 900, 100, textos());
    escribir(&d, "UHueco", "85a");
    EXPECT_EQ(control<QLineEdit>(&d, "UHueco")->text(), QStringLiteral("85"));
    escribir(&d, "UHueco", "8.5.");
    EXPECT_EQ(control<QLineEdit>(&d, "UHueco")->text(), QStringLiteral("8.5"));
    escribir(&d, "UHueco", "-");
    EXPECT_EQ(control<QLineEdit>(&d, "UHueco")->text(), QStringLiteral("8.5"));
    control<QPushButton>(&d, "Aceptar")->click();
    // The surviving text 8.5 is 85 tenths. The interruption opened at 100, which is no longer
    // below the sag, so it is lowered to 85 - 1 = 84.
    EXPECT_EQ(v[ev::kUmbralH], 85);
    EXPECT_EQ(v[ev::kUmbralI], 84); // the interruption stays below the sag
}

TEST(TWConfigurarEH, TheArrowsStepFromATypedValue) {
    Ventana v(ev::Tipo::EH);
    v.verFilas();
    TWConfigurarEH d(nullptr, &v.holder, 1100, 900, 100, textos());
    QLineEdit* s = control<QLineEdit>(&d, "USobretension");
    // Position() counts in tenths while the edit shows one decimal, so 1100 here belongs to the
    // text 110.0.
    EXPECT_EQ(control<TUpDown>(&d, "USobretensionUD")->Position(), 1100);
    // The typed 120.0 is 1200, and one step up gives 1201, shown as 120.1. Stepping from the old
    // position 1100 would have given 110.1 instead.
    escribir(&d, "USobretension", "120.0");
    flecha(&d, "USobretensionUD", true);
    EXPECT_EQ(s->text(), QStringLiteral("120.1"));
    flecha(&d, "USobretensionUD", true); // the one-shot click shows what the arrows propose
    EXPECT_EQ(s->text(), QStringLiteral("120.2"));
    flecha(&d, "USobretensionUD", false);
    EXPECT_EQ(s->text(), QStringLiteral("120.1"));
    // Without typing the arrows step from their position, within their bounds (the sag's upper bound is its
    // limit, the overvoltage's lower bound its limit).
    flecha(&d, "UHuecoUD", true);
    EXPECT_EQ(control<QLineEdit>(&d, "UHueco")->text(), QStringLiteral("90.0"));
    flecha(&d, "UHuecoUD", false);
    EXPECT_EQ(control<QLineEdit>(&d, "UHueco")->text(), QStringLiteral("89.9"));
    // A typed value outside the bounds is brought to the nearest one by the next click, whichever
    // way it points: 3000 goes to the upper bound 2000, and further down 500 goes to the lower
    // bound 1100.
    escribir(&d, "USobretension", "300.0");
    flecha(&d, "USobretensionUD", true);
    EXPECT_EQ(s->text(), QStringLiteral("200.0"));
    flecha(&d, "USobretensionUD", true); // at the upper bound the arrows propose the bound
    EXPECT_EQ(s->text(), QStringLiteral("200.0"));
    escribir(&d, "USobretension", "50.0");
    flecha(&d, "USobretensionUD", false);
    EXPECT_EQ(s->text(), QStringLiteral("110.0"));
}

TEST(TWConfigurarEH, ThreePhaseOpeningAndTheBoxes) {
    Ventana v(ev::Tipo::EH);
    // In the EH array word 24 goes with the box CBTrifasicos and word 22 with Compactar.
    // resaltar() counts phases from 0, so resaltar(1) below belongs to ResaltarFase2.
    v[24] = 1;
    v[ev::resaltar(1)] = 0;
    v[ev::kVerH] = 1;
    TWConfigurarEH d(nullptr, &v.holder, 1100, 900, 100, textos());
    QCheckBox* fase1 = control<QCheckBox>(&d, "ResaltarFase1");
    EXPECT_EQ(fase1->text(), QStringLiteral("Paint phase III"));
    // With the three-phase box checked the phase 1 controls stand for all phases, so those of
    // phases 2 and 3 are disabled whatever their own highlight words say.
    for (const char* n : {"ResaltarFase2", "ResaltarFase3", "TipoFase2", "TipoFase3", "ColorFase2", "ColorFase3"}) {
        EXPECT_FALSE(control<QWidget>(&d, n)->isEnabled()) << n;
    }
    EXPECT_TRUE(control<QWidget>(&d, "ColorFase1")->isEnabled());
    // Row boxes enable their rows.
    EXPECT_FALSE(control<QWidget>(&d, "USobretension")->isEnabled());
    EXPECT_FALSE(control<QWidget>(&d, "ColorLineaS")->isEnabled());
    EXPECT_TRUE(control<QWidget>(&d, "UHuecoUD")->isEnabled());
    control<QCheckBox>(&d, "VerSobretension")->click();
    EXPECT_TRUE(control<QWidget>(&d, "TipoLineaS")->isEnabled());

    // Clearing the box gives phases 2 and 3 back, yet a colour list also depends on its own
    // highlight box. That is why ColorFase3 becomes enabled while ColorFase2 does not.
    control<QCheckBox>(&d, "CBTrifasicos")->click();
    EXPECT_EQ(fase1->text(), QStringLiteral("Paint phase 1"));
    EXPECT_TRUE(control<QWidget>(&d, "ResaltarFase2")->isEnabled());
    EXPECT_FALSE(control<QWidget>(&d, "ColorFase2")->isEnabled()); // phase 2 is not highlighted
    EXPECT_TRUE(control<QWidget>(&d, "ColorFase3")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(&d, "ResaltarFase2")->isChecked());

    control<QCheckBox>(&d, "Compactar")->click();
    EXPECT_FALSE(control<QWidget>(&d, "Histeresis")->isEnabled());
    EXPECT_FALSE(control<QWidget>(&d, "HisteresisUD")->isEnabled());
    control<QPushButton>(&d, "Aceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(v[24], 0);
    EXPECT_EQ(v[22], 0);
    EXPECT_EQ(v[ev::kVerS], 1);
    // The three-phase and compacting values go to the key that clave() opens without a name,
    // whereas VERS goes to PROPIEDADESEH. A value moved between the two keys would fail here.
    EXPECT_EQ(clave().readDword("VERTRIFASICOS"), 0);
    EXPECT_EQ(clave().readDword("COMPACTAR"), 0);
    EXPECT_EQ(clave("PROPIEDADESEH").readDword("VERS"), 1);
}

TEST(TWConfigurarEH, HysteresisListsAndDurations) {
    Ventana v(ev::Tipo::EH);
    v[23] = 20000;             // above the arrows' range: shown as stored
    v[ev::kTipoLineaS] = 9;    // outside the list: no item selected, kept at OK
    TWConfigurarEH d(nullptr, &v.holder, 1100, 900, 100, textos());
    EXPECT_EQ(control<QLineEdit>(&d, "Histeresis")->text(), QStringLiteral("20000"));
    EXPECT_EQ(control<QComboBox>(&d, "TipoLineaS")->currentIndex(), -1);
    // One step down from 20000 is still above the arrows' range, so the result is its upper bound,
    // 10000, and not 19999.
    flecha(&d, "HisteresisUD", false);
    EXPECT_EQ(control<QLineEdit>(&d, "Histeresis")->text(), QStringLiteral("10000"));
    escribir(&d, "Histeresis", "ms");
    EXPECT_EQ(control<QLineEdit>(&d, "Histeresis")->text(), QStringLiteral("10000")); // letters are refused
    // The range binds the arrows and not the keyboard: 99999 is typed, accepted and stored as it
    // is, in the array and in the settings.
    escribir(&d, "Histeresis", "99999");
    control<QCheckBox>(&d, "VerDuraciones")->click();
    // The list index is stored as the colour code. 16 is the last entry of the 17, and
    // colorPunto(2), counted from 0, is phase 3, stored as COLORP3.
    control<QComboBox>(&d, "ColorFase3")->setCurrentIndex(16);
    control<QPushButton>(&d, "Aceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(v[23], 99999);
    EXPECT_EQ(v[21], 1);
    EXPECT_EQ(v[ev::kTipoLineaS], 9);
    EXPECT_EQ(v[ev::colorPunto(2)], 16);
    EXPECT_EQ(clave().readDword("HISTERESIS"), 99999);
    EXPECT_EQ(clave("PROPIEDADESEH").readDword("VERDURACIONES"), 1);
    EXPECT_EQ(clave("PROPIEDADESEH").readDword("COLORP3"), 16);
}

// With no array in the holder there is nothing to take a change, so even a clicked box ends as
// Rejected and no key is created in the settings.
TEST(TWConfigurarEH, AnEmptyHolderOpensAndOkIsCancel) {
    TValorMultiple vacio;
    TWConfigurarEH d(nullptr, &vacio, 1100, 900, 100, textos());
    EXPECT_EQ(control<QComboBox>(&d, "ColorFase1")->currentIndex(), -1);
    EXPECT_EQ(control<QLineEdit>(&d, "Histeresis")->text(), QStringLiteral("0"));
    control<QCheckBox>(&d, "VerDuraciones")->click();
    control<QPushButton>(&d, "Aceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(clave());
}

TEST(TWConfigurarEH, AnUnwritableRegistryKeepsTheChangeAndWarns) {
    Ventana v(ev::Tipo::EH);
    // The recorder has to be in place before the dialog runs, so that the messages are collected
    // and answered with Ok instead of waiting for a user.
    fx::messages::Recorder mensajes(fx::messages::Answer::Ok);
    RegistroBloqueado bloqueo;
    TWConfigurarEH d(nullptr, &v.holder, 1100, 900, 100, textos());
    control<QCheckBox>(&d, "VerDuraciones")->click();
    control<QPushButton>(&d, "Aceptar")->click();
    // A failed store does not undo the change: the dialog ends as Accepted and the array holds the
    // new value, so the window can still use it.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(v[21], 1);
    // The settings say once which file they cannot use; the dialog that its change is not stored.
    ASSERT_EQ(mensajes.messages.size(), 2u);
    EXPECT_EQ(mensajes.messages[0].caption, "Settings");
    EXPECT_EQ(mensajes.messages[0].text, "The settings file " + bloqueo.ruta.string() +
                                             " cannot be read (it is a folder): it is left as it is, and changes to "
                                             "the settings are not kept until it can be read.");
    EXPECT_EQ(mensajes.messages[1].caption, "Warning");
    EXPECT_EQ(mensajes.messages[1].kind, fx::messages::Kind::Warning);
}

TEST(TWConfigurarEH, Screenshot) {
    Ventana v(ev::Tipo::EH);
    TWConfigurarEH d(nullptr, &v.holder, 1100, 900, 100, textos());
    captura(&d, "event-settings-eh.png");
}

TEST(TWConfigurarTES, PhasesColoursAndTheNineValues) {
    Ventana v(ev::Tipo::TES);
    v[ev::resaltar(0)] = 0;
    TWConfigurarTES d(nullptr, &v.holder, textos());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Properties"));
    EXPECT_FALSE(control<QWidget>(&d, "ColorFase1")->isEnabled());
    EXPECT_TRUE(control<QWidget>(&d, "ColorFase2")->isEnabled());
    EXPECT_TRUE(control<QWidget>(&d, "ColorFase3")->isEnabled());
    EXPECT_FALSE(d.findChild<QWidget*>("USobretension"));
    EXPECT_FALSE(d.findChild<QWidget*>("TipoFase1"));

    // The three-phase box changes nothing else.
    std::vector<bool> antes;
    for (QWidget* w : d.findChildren<QWidget*>())
        antes.push_back(w->isEnabled());
    control<QCheckBox>(&d, "CBTrifasicos")->click();
    std::vector<bool> despues;
    for (QWidget* w : d.findChildren<QWidget*>())
        despues.push_back(w->isEnabled());
    EXPECT_EQ(antes, despues);
    EXPECT_EQ(control<QCheckBox>(&d, "ResaltarFase1")->text(), QStringLiteral("Paint phase 1"));
    // The second click puts the box back, so that the colour chosen below is the one change that
    // OK finds.
    control<QCheckBox>(&d, "CBTrifasicos")->click();

    // Every value of the key set apart, then one colour changed: the nine values of the dialog are written.
    for (const ev::Valor& x : ev::valores(ev::Tipo::TES)) {
        // 77 serves as a marker. The holder was filled earlier, so the marker reaches the settings
        // and not the array, and any value that is no longer 77 after OK must have been written by
        // the dialog.
        ASSERT_TRUE((x.clave == ev::Clave::Producto ? clave() : clave("PROPIEDADESTES")).writeDword(x.nombre, 77));
    }
    control<QComboBox>(&d, "ColorFase2")->setCurrentIndex(4);
    control<QPushButton>(&d, "Aceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const auto a = v.array();
    int escritos = 0;
    for (const ev::Valor& x : ev::valores(ev::Tipo::TES)) {
        // The optional can be dereferenced because the loop above wrote every one of these names.
        const int32_t guardado =
            *(x.clave == ev::Clave::Producto ? clave() : clave("PROPIEDADESTES")).readDword(x.nombre);
        if (guardado != 77) {
            EXPECT_EQ(guardado, a[size_t(x.indice)]) << x.nombre;
            ++escritos;
        }
    }
    EXPECT_EQ(escritos, 9);
    EXPECT_EQ(a[size_t(ev::colorPunto(1))], 4);
    EXPECT_EQ(*clave("PROPIEDADESTES").readDword("COLORP2"), 4);
}

TEST(TWConfigurarTES, OkUntouchedIsCancel) {
    Ventana v(ev::Tipo::TES);
    const auto antes = ini();
    TWConfigurarTES d(nullptr, &v.holder, textos());
    control<QPushButton>(&d, "Aceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(ini(), antes);
    // With an empty holder a changed box is not enough for Accepted either, as in the EH dialog.
    TValorMultiple vacio;
    TWConfigurarTES e(nullptr, &vacio, textos());
    control<QCheckBox>(&e, "Compactar")->click();
    control<QPushButton>(&e, "Aceptar")->click();
    EXPECT_EQ(e.result(), QDialog::Rejected);
    captura(&d, "event-settings-tes.png");
}

// guardada is the curve code in the array before opening, elegir the object name of the button to
// click, and queda the code expected there after OK.
struct CasoCurva {
    const char* nombre;
    int32_t guardada;
    const char* elegir; // null: no change
    int resultado;
    int32_t queda;
};

TEST(TWConfigurarCBEMA, TheCurveChoice) {
    const CasoCurva casos[] = {
        {"CBEMA is hidden; OK untouched is Cancel", 0, nullptr, QDialog::Rejected, 0},
        {"ITIC stores 1", 0, "RBITIC", QDialog::Accepted, 1},
        {"SEMI F47 stores 2", 1, "RBSEMIF47", QDialog::Accepted, 2},
        {"a code outside 0-2 selects none and stays", 7, nullptr, QDialog::Rejected, 7},
        {"a code outside 0-2 and a chosen curve", 7, "RBITIC", QDialog::Accepted, 1},
    };
    for (const CasoCurva& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ventana v(ev::Tipo::CBEMA);
        // Word meanings depend on the Tipo: in the CBEMA array word 24 is the curve and word 23
        // the three-phase value, while in the EH array word 24 is the three-phase value.
        v[24] = c.guardada;
        const auto antes = ini();
        TWConfigurarCBEMA d(nullptr, &v.holder, 1100, 900, 100, textos());
        // The dialog is never shown here, so isVisible() would be false for any child.
        // isVisibleTo() tells whether the button itself was hidden.
        EXPECT_FALSE(control<QRadioButton>(&d, "RBCBEMA")->isVisibleTo(&d));
        EXPECT_EQ(control<QRadioButton>(&d, "RBITIC")->isChecked(), c.guardada == 1);
        // Holds for every row because none of them starts with code 2.
        EXPECT_FALSE(control<QRadioButton>(&d, "RBSEMIF47")->isChecked());
        EXPECT_FALSE(d.findChild<QWidget*>("VerDuraciones"));
        if (c.elegir)
            control<QRadioButton>(&d, c.elegir)->click();
        control<QPushButton>(&d, "Aceptar")->click();
        EXPECT_EQ(d.result(), c.resultado);
        EXPECT_EQ(v[24], c.queda);
        if (c.resultado == QDialog::Rejected) {
            EXPECT_EQ(ini(), antes);
        } else {
            EXPECT_EQ(clave("PROPIEDADESCBEMA").readDword("CURVA"), c.queda);
        }
    }
}

TEST(TWConfigurarCBEMA, TheBoxesAndACallersThreePhaseWord) {
    Ventana v(ev::Tipo::CBEMA);
    // Any nonzero word checks the box, and an untouched box leaves the word alone, so 32 must come
    // through OK as 32 and not as 1, both in the array and in VERTRIFASICOS.
    v[23] = 32; // as a caller's record sets it
    TWConfigurarCBEMA d(nullptr, &v.holder, 1100, 900, 100, textos());
    EXPECT_EQ(d.TemaAyuda(), 54);
    // The two escapes are the UTF-8 bytes of one accented letter. A hex escape runs on while hex
    // digits follow, and it ends here because r is not one.
    EXPECT_EQ(control<QCheckBox>(&d, "Compactar")->text(), QString::fromUtf8("Compact using hist\xC3\xA9resis (ms)"));
    EXPECT_TRUE(control<QCheckBox>(&d, "CBTrifasicos")->isChecked());
    EXPECT_FALSE(control<QWidget>(&d, "ColorFase2")->isEnabled());
    EXPECT_EQ(control<QCheckBox>(&d, "ResaltarFase1")->text(), QStringLiteral("Paint phase III"));
    control<QCheckBox>(&d, "CBVerOk")->click();
    control<QCheckBox>(&d, "CBVerNoOk")->click();
    control<QPushButton>(&d, "Aceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(v[25], 0);
    EXPECT_EQ(v[26], 0);
    EXPECT_EQ(v[23], 32);
    EXPECT_EQ(clave("PROPIEDADESCBEMA").readDword("VEROK"), 0);
    EXPECT_EQ(clave("PROPIEDADESCBEMA").readDword("VERNOOK"), 0);
    EXPECT_EQ(clave().readDword("VERTRIFASICOS"), 32);

    // A second dialog on the same holder starts from the saved state. Its OK has to compare box
    // states and not raw words, or 32 against a checked box would count as a change.
    TWConfigurarCBEMA e(nullptr, &v.holder, 1100, 900, 100, textos());
    control<QPushButton>(&e, "Aceptar")->click();
    EXPECT_EQ(e.result(), QDialog::Rejected); // 32 is a checked box
    captura(&e, "event-settings-cbema.png");
}

} // namespace
