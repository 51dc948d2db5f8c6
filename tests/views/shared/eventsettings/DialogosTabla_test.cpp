/*
 * Drives the four table settings dialogs through their named controls and checks where a change
 * ends up. A test puts a record into a TValorMultiple, builds the dialog on it, types or clicks,
 * and presses OK. The outcome is then read from result(), the same record, the settings store and,
 * for the durations dialog, its two data files. Record and files must be in place before the
 * dialog is built, because the controls are already filled when the constructor returns. OK on an
 * untouched form with a valid record ends as a cancel and stores nothing.
 */
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/eventsettings/AyudaDialogos.h"
#include "views/shared/eventsettings/TUpDown.h"
#include "views/shared/eventsettings/TWConfigurarTablaCBEMA.h"
#include "views/shared/eventsettings/TWConfigurarTablaED.h"
#include "views/shared/eventsettings/TWConfigurarTablaEH.h"
#include "views/shared/eventsettings/TWConfigurarTablaTES.h"
#include "views/shared/eventsettings/TextosTablas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace st = fx::settings;
namespace fs = std::filesystem;

namespace {

using fxtest::dialogos::captura;
using fxtest::dialogos::clave;
using fxtest::dialogos::control;
using fxtest::dialogos::escribir;
using fxtest::dialogos::ini;

const fx::strings::Table& textos() {
    static const fx::strings::Table t("Gridmill.qlx", fx::views::eventos::textosAjustesTablas().data(),
                                      fx::views::eventos::textosAjustesTablas().size());
    return t;
}

// What a table window hands its dialog: a settings list whose value 0 is its record.
struct Ajustes {
    explicit Ajustes(std::vector<int32_t> r) { lista.EntrarValor(r.data(), 4, int(r.size()), 0); }
    // Moves the list to value 0 before taking the pointer, so the result does not depend on where
    // the list was left. The index is not checked against the record's length.
    int32_t operator[](int i) {
        lista.Posicionar(0);
        return static_cast<const int32_t*>(lista.DamePuntero())[i];
    }
    TValorMultiple lista;
};

// The dialogs are not run with exec(). click() calls the button's directly connected handlers
// before it returns, so the tests can read result() and the record on the next line.
void aceptar(QWidget* d) {
    control<QPushButton>(d, "Aceptar")->click();
}

const std::vector<int32_t> kEH = {1100, 900, 100, 1, 20, 0x7F};

struct CasoNivel {
    QString s, h, i;
    int32_t esperados[3];
};

TEST(TWConfigurarTablaEH, LevelsWithinTheirBounds) {
    // The first row is pulled to the bounds: 100.0 becomes 110.0, 95.0 becomes 90.0 and 20.0
    // becomes 10.0. In the second H is 5.0, so an interruption level of 10.0 comes down to 4.9,
    // one tenth below it. The third is stored as typed and shows that a comma serves as the
    // decimal sign too.
    const CasoNivel casos[] = {
        {"100.0", "95.0", "20.0", {1100, 900, 100}},
        {"110.0", "5.0", "10.0", {1100, 50, 49}},
        {"115,5", "85,5", "9.9", {1155, 855, 99}},
    };
    for (const CasoNivel& c : casos) {
        SCOPED_TRACE(c.s.toStdString());
        Ajustes a(kEH);
        TWConfigurarTablaEH d(nullptr, &a.lista, 1100, 900, 100, textos());
        escribir(&d, "USobretension", c.s);
        escribir(&d, "UHueco", c.h);
        escribir(&d, "UInterrupcion", c.i);
        aceptar(&d);
        // The first row ends with the same levels it began with and is accepted all the same:
        // typing counts as a change.
        EXPECT_EQ(d.result(), QDialog::Accepted);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a[k], c.esperados[k]) << k;
    }
    EXPECT_EQ(clave().readDword("COMPACTAR"), 1);
    EXPECT_EQ(clave().readDword("HISTERESIS"), 20);
    EXPECT_EQ(clave("PROPIEDADESTH").readDword("VER"), 0x7F);
}

TEST(TWConfigurarTablaEH, EditsArrowsAndViewBoxes) {
    Ajustes a({1100, 900, 100, 0, 20, 0x01 | 0x10});
    const auto antes = ini();
    {
        // OK without an edit must end as a cancel and leave the settings file the same byte for
        // byte. The inner scope destroys this dialog before the second one opens on the same list.
        TWConfigurarTablaEH d(nullptr, &a.lista, 1100, 900, 100, textos());
        aceptar(&d);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(ini(), antes);
    }
    TWConfigurarTablaEH d(nullptr, &a.lista, 1100, 900, 100, textos());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Properties for events historic list"));
    EXPECT_FALSE(control<QWidget>(&d, "Histeresis")->isEnabled());
    QLineEdit* h = control<QLineEdit>(&d, "UHueco");
    escribir(&d, "UHueco", "85x");
    EXPECT_EQ(h->text(), QStringLiteral("85"));
    escribir(&d, "UHueco", "8,5,");
    EXPECT_EQ(h->text(), QStringLiteral("8,5"));
    // The arrows' position follows the typed text in tenths: "8,5" is 85. One step up gives 86,
    // which is written back with a point as "8.6".
    EXPECT_EQ(control<TUpDown>(&d, "UHuecoUD")->Position(), 85);
    control<TUpDown>(&d, "UHuecoUD")->findChild<QToolButton*>("Arriba")->click();
    EXPECT_EQ(h->text(), QStringLiteral("8.6"));

    // The last checked phase box and the last checked kind box stay checked.
    control<QCheckBox>(&d, "CBVerL1")->click();
    EXPECT_TRUE(control<QCheckBox>(&d, "CBVerL1")->isChecked());
    control<QCheckBox>(&d, "CBVerSobretensiones")->click();
    EXPECT_TRUE(control<QCheckBox>(&d, "CBVerSobretensiones")->isChecked());
    // This box has to be checked first; after that CBVerSobretensiones is no longer the last one
    // of its group and can be cleared.
    control<QCheckBox>(&d, "CBVerHuecos")->click();
    control<QCheckBox>(&d, "CBVerSobretensiones")->click();
    EXPECT_FALSE(control<QCheckBox>(&d, "CBVerSobretensiones")->isChecked());
    // Three-phase disables the phase boxes and keeps their states.
    control<QCheckBox>(&d, "CBVerIII")->click();
    for (const char* n : {"CBVerL1", "CBVerL2", "CBVerL3"})
        EXPECT_FALSE(control<QWidget>(&d, n)->isEnabled()) << n;
    EXPECT_TRUE(control<QCheckBox>(&d, "CBVerL1")->isChecked());
    aceptar(&d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(a[1], 86);
    // The bits after the clicks: 0x01 of CBVerSobretensiones is gone, 0x02 of CBVerHuecos has come
    // in, 0x10 of CBVerL1 stays although its box is disabled, and 0x80 is the three-phase view.
    // Together they make the 0x92 in the store.
    EXPECT_EQ(a[5], 0x02 | 0x10 | 0x80);
    EXPECT_EQ(clave("PROPIEDADESTH").readDword("VER"), 0x92);
    captura(&d, "table-settings-eh.png");
}

TEST(TWConfigurarTablaTES, TheThreeWords) {
    // The other words hold 7, so a[21] shows whether the dialog touches the word before its own
    // three: 22 compaction, 23 hysteresis and 24 three-phase view.
    std::vector<int32_t> r(25, 7);
    r[22] = 0;
    r[23] = 20;
    r[24] = 0;
    Ajustes a(r);
    TWConfigurarTablaTES d(nullptr, &a.lista, textos());
    control<QCheckBox>(&d, "Compactar")->click();
    escribir(&d, "Histeresis", "123abc");
    EXPECT_EQ(control<QLineEdit>(&d, "Histeresis")->text(), QStringLiteral("123")); // the letters are refused
    control<QCheckBox>(&d, "CBTrifasicos")->click();
    aceptar(&d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ((std::vector<int32_t>{a[21], a[22], a[23], a[24]}), (std::vector<int32_t>{7, 1, 123, 1}));
    EXPECT_EQ(clave().readDword("COMPACTAR"), 1);
    EXPECT_EQ(clave().readDword("HISTERESIS"), 123);
    EXPECT_EQ(clave().readDword("VERTRIFASICOS"), 1);
    EXPECT_TRUE(clave("PROPIEDADESTES"));
    captura(&d, "table-settings-tes.png");
}

TEST(TWConfigurarTablaTES, AnEmptyListShowsTheFormAndCancels) {
    // A list without a record gives the dialog nothing to read or to store into: the form shows 0,
    // and even after a clicked box OK ends as a cancel and creates no product key.
    TValorMultiple vacia;
    TWConfigurarTablaTES d(nullptr, &vacia, textos());
    EXPECT_FALSE(control<QCheckBox>(&d, "Compactar")->isChecked());
    EXPECT_TRUE(control<QWidget>(&d, "Histeresis")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(&d, "Histeresis")->text(), QStringLiteral("0"));
    control<QCheckBox>(&d, "CBTrifasicos")->click();
    aceptar(&d);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(clave());
    TWConfigurarTablaEH e(nullptr, &vacia, 1100, 900, 100, textos());
    aceptar(&e);
    EXPECT_EQ(e.result(), QDialog::Rejected);
    TWConfigurarTablaCBEMA f(nullptr, &vacia, textos());
    aceptar(&f);
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

struct CasoCBEMA {
    const char* nombre;
    int32_t fases, curva;
    const char* elegir; // a curve button, or null
    int resultado;
    int32_t fasesGuardadas, curvaGuardada;
};

TEST(TWConfigurarTablaCBEMA, PhasesAndCurves) {
    // Phases that match no single choice are corrected: 0 becomes 16, and 3, which has two bits
    // set, becomes 1, the lowest of them. The correction counts as a change, so OK stores it
    // without a click. A curve code of 5 is left alone until a button is chosen.
    const CasoCBEMA casos[] = {
        {"no phase bit: Phase 1 + 2 + 3, stored at once", 0, 1, nullptr, QDialog::Accepted, 16, 1},
        {"several bits: the first", 3, 1, nullptr, QDialog::Accepted, 1, 1},
        {"CBEMA is checked and hidden", 16, 0, nullptr, QDialog::Rejected, 16, 0},
        {"choosing ITIC over CBEMA", 16, 0, "RBITIC", QDialog::Accepted, 16, 1},
        {"choosing a curve over a code outside 0-2 is a change", 16, 5, "RBITIC", QDialog::Accepted, 16, 1},
        {"a code outside 0-2 stays", 16, 5, nullptr, QDialog::Rejected, 16, 5},
    };
    for (const CasoCBEMA& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ajustes a({0, 0, 0, c.fases, 1, 20, 0, c.curva});
        // Taken before the dialog exists, so the comparison also covers a write made while it is
        // being built.
        const auto antes = ini();
        TWConfigurarTablaCBEMA d(nullptr, &a.lista, textos());
        // isVisibleTo tells whether the button would appear if the dialog were shown, so the
        // dialog can stay hidden here.
        EXPECT_FALSE(control<QRadioButton>(&d, "RBCBEMA")->isVisibleTo(&d));
        EXPECT_EQ(control<QRadioButton>(&d, "RBCBEMA")->isChecked(), c.curva == 0);
        if (c.elegir)
            control<QRadioButton>(&d, c.elegir)->click();
        aceptar(&d);
        EXPECT_EQ(d.result(), c.resultado);
        EXPECT_EQ(a[3], c.fasesGuardadas);
        EXPECT_EQ(a[7], c.curvaGuardada);
        if (c.resultado == QDialog::Rejected) {
            EXPECT_EQ(ini(), antes);
        } else {
            EXPECT_EQ(clave("PROPIEDADESTCBEMA").readDword("FASES"), c.fasesGuardadas);
            EXPECT_EQ(clave("PROPIEDADESTCBEMA").readDword("CURVA"), c.curvaGuardada);
            EXPECT_EQ(clave("PROPIEDADESTCBEMA").readDword("SUMARDURACIONES"), 0);
            EXPECT_EQ(clave().readDword("HISTERESIS"), 20);
        }
    }
}

TEST(TWConfigurarTablaCBEMA, AnUnwritableRegistryKeepsTheChangeAndWarns) {
    Ajustes a({0, 0, 0, 1, 1, 20, 0, 1});
    // Must exist before the dialog acts: it answers the messages with Ok and keeps them for the
    // count below.
    fx::messages::Recorder mensajes(fx::messages::Answer::Ok);
    const fs::path ruta = st::scopeFile(st::Scope::User);
    fs::create_directories(ruta); // a folder where the settings file should be
    TWConfigurarTablaCBEMA d(nullptr, &a.lista, textos());
    control<QCheckBox>(&d, "Sumar")->click();
    aceptar(&d);
    // Removed ahead of the ASSERT below, which could end the test and leave the folder in the way
    // of later ones.
    fs::remove(ruta);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(a[6], 1);
    // The settings say once which file they cannot use; the dialog that its change is not stored.
    ASSERT_EQ(mensajes.messages.size(), 2u);
    EXPECT_EQ(mensajes.messages[0].caption, "Settings");
    EXPECT_EQ(mensajes.messages[0].text, "The settings file " + ruta.string() +
                                             " cannot be read (it is a folder): it is left as it is, and changes to "
                                             "the settings are not kept until it can be read.");
    EXPECT_EQ(mensajes.messages[1].caption, "Warning");
    captura(&d, "table-settings-cbema.png");
}

// The events-duration dialog over its two files.
struct Ficheros {
    Ficheros(const std::string& intervalos, const std::string& umbrales) {
        fxtest::writeText(fx::files::dataFile("INTERVALS.FXR"), intervalos);
        fxtest::writeText(fx::files::dataFile("UMBRALES.FXR"), umbrales);
    }
    static std::string intervalos() { return fxtest::readText(fx::files::dataFile("INTERVALS.FXR")); }
    static std::string umbrales() { return fxtest::readText(fx::files::dataFile("UMBRALES.FXR")); }
};

// The levels S, H and I, then phases, compaction, hysteresis and the summing of durations. A
// phases word of 16 checks the button RBFase123rudo.
const std::vector<int32_t> kED = {1100, 900, 100, 16, 1, 20, 0};
// A count, then five numbers per interval: from, its unit, to, its unit, and the share in percent.
// "10,1,20,1,40" is 10 to 20 seconds with a share of 40. Unit 2 is minutes and unit 4 is days.
const std::string kTres = "3,10,1,20,1,40,20,1,2,2,30,2,2,5,2,30\r\n";
// A count, then the lower and the upper bound of each band in hundredths of a percent: 9000 and
// 11000 are shown as 90.0 and 110.0.
const std::string kDosBandas = "2,9000,11000,1000,9000\r\n";

QString celda(QTableWidget* t, int f, int c) {
    return t->item(f, c) ? t->item(f, c)->text() : QString();
}

TEST(TWConfigurarTablaED, ReadsTheFilesAndAnUntouchedOkIsCancel) {
    Ficheros ficheros(kTres, kDosBandas);
    Ajustes a(kED);
    // The write time gives away a rewrite with the same contents, which comparing the texts would
    // miss.
    const auto tiempo = fs::last_write_time(fx::files::dataFile("INTERVALS.FXR"));
    const auto antes = ini();
    TWConfigurarTablaED d(nullptr, &a.lista, 1100, 900, 100, textos());
    QTableWidget* i = control<QTableWidget>(&d, "ListaIntervalos");
    ASSERT_EQ(i->rowCount(), 3);
    EXPECT_EQ(celda(i, 0, 0), QStringLiteral("10 Seconds"));
    EXPECT_EQ(celda(i, 1, 1), QStringLiteral("2 Minutes"));
    EXPECT_EQ(celda(i, 2, 2), QStringLiteral("30"));
    QTableWidget* u = control<QTableWidget>(&d, "ListaUmbrales");
    ASSERT_EQ(u->rowCount(), 2);
    EXPECT_EQ(celda(u, 0, 0), QStringLiteral("110.0")); // From is the upper bound
    EXPECT_EQ(celda(u, 0, 1), QStringLiteral("90.0"));
    EXPECT_EQ(control<QLabel>(&d, "LDesdeUmbral")->text(), QStringLiteral("From (<)"));
    EXPECT_EQ(control<QLabel>(&d, "LHastaUmbral")->text(), QStringLiteral("To (>=)"));
    EXPECT_EQ(control<QLineEdit>(&d, "EDesdeUmbral")->text(), QStringLiteral("110.0"));
    EXPECT_TRUE(control<QRadioButton>(&d, "RBFase123rudo")->isChecked());
    EXPECT_EQ(control<QLineEdit>(&d, "EDesde")->text(), QStringLiteral("10"));
    EXPECT_EQ(control<QComboBox>(&d, "CBUnidadesDesde")->currentIndex(), 1);
    aceptar(&d);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(Ficheros::intervalos(), kTres);
    EXPECT_EQ(Ficheros::umbrales(), kDosBandas);
    EXPECT_EQ(fs::last_write_time(fx::files::dataFile("INTERVALS.FXR")), tiempo);
    EXPECT_EQ(ini(), antes);
    captura(&d, "table-settings-ed.png");
}

// Files cut after some rows: the rows read are shown, and the warning names the file and says that OK writes only
// them, instead of "No intervals loaded".
TEST(TWConfigurarTablaED, CutFilesShowTheRowsReadAndSayOkWritesOnlyThem) {
    // substr(2, size - 4) takes kTres without its count and its line end. The new count promises 4
    // intervals, so there is nothing to read for row 4. In the band file the third row has its
    // lower bound but no upper one.
    Ficheros ficheros("4," + kTres.substr(2, kTres.size() - 4) + ",", "3,9000,11000,1000,9000,0");
    fx::messages::Recorder mensajes(fx::messages::Answer::Ok);
    Ajustes a(kED);
    TWConfigurarTablaED d(nullptr, &a.lista, 1100, 900, 100, textos());
    EXPECT_EQ(control<QTableWidget>(&d, "ListaIntervalos")->rowCount(), 3);
    EXPECT_EQ(control<QTableWidget>(&d, "ListaUmbrales")->rowCount(), 2);
    const std::string tras = " read before it are shown; OK writes only these into the file.";
    std::vector<std::string> vistos;
    for (const auto& m : mensajes.messages)
        vistos.push_back(m.text);
    EXPECT_EQ(vistos, (std::vector<std::string>{
                          "The file " + fx::files::dataFile("INTERVALS.FXR") +
                              " cannot be used: row 4 of its 4 cannot be read.\nThe 3 interval(s)" + tras,
                          "The file " + fx::files::dataFile("UMBRALES.FXR") +
                              " cannot be used: row 3 of its 3 cannot be read.\nThe 2 band(s)" + tras}));
}

struct CasoValidacion {
    const char* nombre;
    std::string intervalos, umbrales;
    std::vector<std::string> mensajes; // shown, in order
};

TEST(TWConfigurarTablaED, OkChecksBothLists) {
    const fx::strings::Table& t = textos();
    // An empty list gives two messages: 45003, then 45004 for the intervals or 45007 for the
    // bands. The intervals clash because the second starts at 5 seconds and the first ends at 10.
    // Bands of 10 to 90 and 80 to 110 percent overlap in either order. Bands that only touch are
    // accepted, as kDosBandas does at 90.
    const CasoValidacion casos[] = {
        {"no interval", "0,", kDosBandas, {t.text(45003), t.text(45004)}},
        {"from not below to", "1,20,1,10,1,100\r\n", kDosBandas, {t.text(45005)}},
        {"an interval before the previous one ends",
         "2,0,1,10,1,50,5,1,20,1,50\r\n",
         kDosBandas,
         {t.text(45006)}},
        {"no band", kTres, "0,", {t.text(45003), t.text(45007)}},
        {"an empty band", kTres, "1,9000,9000\r\n", {t.text(45008)}},
        {"overlapping bands", kTres, "2,1000,9000,8000,11000\r\n", {t.text(45009)}},
        {"overlapping bands the other way round", kTres, "2,8000,11000,1000,9000\r\n", {t.text(45009)}},
    };
    for (const CasoValidacion& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ficheros ficheros(c.intervalos, c.umbrales);
        fx::messages::Recorder mensajes(fx::messages::Answer::Ok);
        Ajustes a(kED);
        TWConfigurarTablaED d(nullptr, &a.lista, 1100, 900, 100, textos());
        // An untouched form would make OK a cancel, as the test of the files shows; with this
        // change it has something to store.
        control<QCheckBox>(&d, "Sumar")->click();
        // isVisible() is false for a window that was not shown, so the check after OK needs this.
        d.show();
        aceptar(&d);
        EXPECT_TRUE(d.isVisible()); // the dialog stays open
        std::vector<std::string> vistos;
        for (const auto& m : mensajes.messages)
            vistos.push_back(m.text);
        EXPECT_EQ(vistos, c.mensajes);
        EXPECT_EQ(a[6], 0); // nothing stored
        EXPECT_EQ(Ficheros::umbrales(), c.umbrales);
    }
}

TEST(TWConfigurarTablaED, SharesDaysDefaultBandsAndTheSettings) {
    // These shares add up to 90. The file ends up with 33, 33 and 34: they are brought to 100, and
    // the last interval takes what rounding leaves over.
    Ficheros ficheros("3,0,0,100,0,30,100,0,1,1,30,1,1,1,2,30\r\n", kDosBandas);
    Ajustes a(kED);
    TWConfigurarTablaED d(nullptr, &a.lista, 1100, 900, 100, textos());
    QTableWidget* i = control<QTableWidget>(&d, "ListaIntervalos");
    // The last interval up to 12000 days: stored as 9999 days.
    i->setCurrentCell(2, 0);
    escribir(&d, "EHasta", "12000");
    control<QComboBox>(&d, "CBUnidadesHasta")->setCurrentIndex(4);
    // Changes the selected row, which is why the selection comes first. Only the end was typed;
    // the start of 1 second is still in the stored row.
    control<QPushButton>(&d, "BModificar")->click();
    EXPECT_EQ(celda(i, 2, 1), QStringLiteral("9999 Days"));
    // Replaces the two bands of the file with four. Their inner bounds of 10, 90 and 110 percent
    // match the levels 100, 900 and 1100, which are in tenths. The file holds hundredths, so 999.9
    // is stored as 99990.
    control<QPushButton>(&d, "BDefault")->click();
    // Each bound under its label: the upper in "From (<)".
    QTableWidget* u = control<QTableWidget>(&d, "ListaUmbrales");
    ASSERT_EQ(u->rowCount(), 4);
    const char* const bandas[4][2] = {{"10.0", "0.0"}, {"90.0", "10.0"}, {"110.0", "90.0"}, {"999.9", "110.0"}};
    for (int f = 0; f < 4; ++f)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(celda(u, f, c), QString::fromLatin1(bandas[f][c])) << f << c;
    control<QRadioButton>(&d, "RBFase2")->click();
    control<QCheckBox>(&d, "Sumar")->click();
    aceptar(&d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Ficheros::intervalos(), "3,0,0,100,0,33,100,0,1,1,33,1,1,9999,4,34\r\n");
    EXPECT_EQ(Ficheros::umbrales(), "4,0,1000,1000,9000,9000,11000,11000,99990\r\n");
    EXPECT_EQ((std::vector<int32_t>{a[3], a[4], a[5], a[6]}), (std::vector<int32_t>{2, 1, 20, 1}));
    EXPECT_EQ(clave("PROPIEDADESTD").readDword("FASES"), 2);
    EXPECT_EQ(clave("PROPIEDADESTD").readDword("SUMARDURACIONES"), 1);
    EXPECT_EQ(clave().readDword("COMPACTAR"), 1);
}

// A share typed into the "%" field is what the new interval takes, as a spin box would; after an arrow click
// the arrows step from it; a share past 100 comes back to 100 once the field is left.
TEST(TWConfigurarTablaED, ATypedShareIsTheNewIntervals) {
    Ficheros ficheros(kTres, kDosBandas);
    Ajustes a(kED);
    TWConfigurarTablaED d(nullptr, &a.lista, 1100, 900, 100, textos());
    d.show();
    QTableWidget* i = control<QTableWidget>(&d, "ListaIntervalos");
    auto* ud = control<TUpDown>(&d, "UDPorcentajeIntervalo");
    // The clicks move the arrows' own position before 50 is typed; the new row must take the 50
    // and not that position.
    for (int k = 0; k < 3; ++k) ud->findChild<QToolButton*>("Arriba")->click();
    escribir(&d, "EDesde", "1");
    control<QComboBox>(&d, "CBUnidadesDesde")->setCurrentIndex(3);
    escribir(&d, "EHasta", "2");
    control<QComboBox>(&d, "CBUnidadesHasta")->setCurrentIndex(3);
    escribir(&d, "EPorcentajeIntervalo", "50");
    control<QPushButton>(&d, "BNuevo")->click();
    ASSERT_EQ(i->rowCount(), 4);
    EXPECT_EQ(celda(i, 3, 2), QStringLiteral("50"));
    ud->findChild<QToolButton*>("Arriba")->click();
    EXPECT_EQ(control<QLineEdit>(&d, "EPorcentajeIntervalo")->text(), QStringLiteral("51"));
    // Leaving the field is what brings 150 back to 100. Widgets get the keyboard focus only in an
    // active window, so the dialog is activated first.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    control<QLineEdit>(&d, "EPorcentajeIntervalo")->setFocus();
    escribir(&d, "EPorcentajeIntervalo", "150");
    control<QLineEdit>(&d, "EDesde")->setFocus(); // the field is left
    EXPECT_EQ(control<QLineEdit>(&d, "EPorcentajeIntervalo")->text(), QStringLiteral("100"));
    EXPECT_EQ(ud->Position(), 100);
}

TEST(TWConfigurarTablaED, ABandTypedLowFirstAndAnEmptyList) {
    Ficheros ficheros(kTres, "1,9000,11000\r\n");
    Ajustes a(kED);
    TWConfigurarTablaED d(nullptr, &a.lista, 1100, 900, 100, textos());
    // The low bound goes into the From field, which otherwise shows the upper one; the file still
    // gets "1000,9000", lower first. The new band is added at the end and meets the first at 90
    // percent without overlapping it.
    escribir(&d, "EDesdeUmbral", "10,0");
    escribir(&d, "EHastaUmbral", "90.0x");
    EXPECT_EQ(control<QLineEdit>(&d, "EHastaUmbral")->text(), QStringLiteral("90.0"));
    control<QPushButton>(&d, "BNuevoUmbral")->click();
    aceptar(&d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Ficheros::umbrales(), "2,9000,11000,1000,9000\r\n");

    // This dialog finds two bands in the file but no record in its list, so OK cancels and the
    // file stays as the first dialog left it.
    TValorMultiple vacia;
    TWConfigurarTablaED e(nullptr, &vacia, 1100, 900, 100, textos());
    aceptar(&e);
    EXPECT_EQ(e.result(), QDialog::Rejected);
    EXPECT_EQ(Ficheros::umbrales(), "2,9000,11000,1000,9000\r\n");
}

} // namespace
