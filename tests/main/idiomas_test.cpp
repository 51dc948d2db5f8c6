/*
 * Follows a language choice from the QLX.IEG table to the settings it leaves behind. BuscarCodigo
 * is tested on bare table text, LlenarIdiomas on a temporary program folder, and the TFIdiomas
 * dialog by clicking its real widgets. After a confirmed choice the tests read back three places:
 * the locale key, Dialmark's "Language" and the program's own "IDIOMA". The fixture must point the
 * program folder at its own directory before a list is filled, as the table and modules are looked
 * up there.
 */
#include "main/TFIdiomas.h"
#include "main/idiomas.h"
#include "main/registro.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "tests/support/fxtest.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace fx::fluxara;
namespace fs = std::filesystem;

namespace {
fx::settings::Key clave(const char* ruta) { return fx::settings::Key::create(fx::settings::Scope::User, ruta); }
fx::settings::Key fluxara() { return clave(kClaveFluxara); }
fx::settings::Key dialmark() { return clave("Software\\Tessaly\\Dialmark"); }
fx::settings::Key locales() { return clave(fx::strings::kLocaleKey); }

// A program folder with the language table, resource modules of the running program and two plug-ins.
class Idiomas : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = dir_.path() / "bin";
        fs::create_directories(carpeta_);
        programa_ = std::string(fx::files::baseName(fx::files::programPath()));
        fx::files::setProgramFolder(carpeta_.string());
        // CS has an id above 32767, which would turn negative if held in a signed 16-bit number.
        fxtest::writeText(carpeta_ / "QLX.IEG", "EN,1033\r\nES,3082\r\nDE,1031\r\nRU,1049\r\nNL,1043\r\nCS,33280\r\n");
        // Modules carry the running program's own name. FR gets a module but has no table line,
        // while DE and CS have a line but no module; none of these three may be offered.
        for (const char* codigo : {"ES", "RU", "NL", "FR"})
            fxtest::writeText(carpeta_ / (programa_ + "." + codigo), "");
        fxtest::writeText(carpeta_ / "Rekord.qlx", "");
        // The capital extension checks that plug-ins are found whatever its case.
        fxtest::writeText(carpeta_ / "Plotmill.QLX", "");
    }
    // Confirms the dialog with the given entry (-1: the system's language) and answers its result.
    int elegir(int entrada) {
        TFIdiomas dialogo;
        dialogo.show();
        if (entrada < 0) {
            dialogo.findChild<QRadioButton*>("RadioButton1")->click();
        } else {
            dialogo.findChild<QRadioButton*>("RadioButton2")->click();
            dialogo.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(entrada);
        }
        dialogo.findChild<QPushButton*>("Button1")->click();
        return dialogo.resultado();
    }
    fxtest::TempDir dir_;
    fs::path carpeta_;
    std::string programa_;
};
} // namespace

TEST(TablaIdiomas, LineasConYSinRetornoDeCarro) {
    struct Caso {
        const char* tabla;
        const char* codigo;
        int32_t id;
    } casos[] = {
        {"EN,1033\r\nES,3082\r\n", "es", 3082},
        {"EN,1033\nES,3082\n", "ES", 3082},  // a bare LF keeps the last digit
        {"EN,1033\r\nES,3082", "es", 3082},  // so does a last line without a line end
        {"EN,1033\r\n\r\nES,3082\r\n", "es", -1}, // an empty line ends the table
        {"ES,3082\r\nES,1034\r\n", "es", 3082},   // the first match wins
        {"ESP,1\r\n", "es", -1},
        {"", "en", -1},
    };
    // A code must match the whole first field, so "es" does not find "ESP", though it does find
    // "ES". Not found is -1, also for an empty table.
    for (const Caso& c : casos)
        EXPECT_EQ(BuscarCodigo(c.codigo, c.tabla), c.id) << c.tabla;
}

TEST_F(Idiomas, ListaInglesPrimeroLuegoLosModulosQueLaTablaConoce) {
    // The order is not the table's, where RU stands before NL. It fixes the indexes passed to
    // elegir: 0 English, 1 Spanish, 2 Dutch, 3 Russian.
    EXPECT_EQ(LlenarIdiomas(), (std::vector<int32_t>{1033, 3082, 1043, 1049}));
    TFIdiomas dialogo;
    auto* lista = dialogo.findChild<QComboBox*>("ComboBox1");
    ASSERT_EQ(lista->count(), 4);
    EXPECT_TRUE(lista->itemText(0).contains("English"));
    EXPECT_TRUE(lista->itemText(1).startsWith(QString::fromUtf8("español")));
    EXPECT_EQ(dialogo.windowTitle(), "Language");
}

TEST_F(Idiomas, SinTablaLaListaQuedaVacia) {
    fs::remove(carpeta_ / "QLX.IEG");
    // English needs the table as well: it is not offered on its own account.
    EXPECT_TRUE(LlenarIdiomas().empty());
}

// The table the installation ships: with no resource module beside the program, English alone is offered.
TEST_F(Idiomas, LaTablaQueSeInstalaOfreceElIngles) {
    fs::copy_file(fs::path(FXTEST_BIN_DIR) / "QLX.IEG", carpeta_ / "QLX.IEG", fs::copy_options::overwrite_existing);
    // The fixture's modules have to go, or Spanish and others could be listed beside English.
    for (const char* codigo : {"ES", "RU", "NL", "FR"})
        fs::remove(carpeta_ / (programa_ + "." + codigo));
    EXPECT_EQ(LlenarIdiomas(), (std::vector<int32_t>{1033}));
    TFIdiomas dialogo;
    auto* lista = dialogo.findChild<QComboBox*>("ComboBox1");
    ASSERT_EQ(lista->count(), 1);
    EXPECT_TRUE(lista->itemText(0).contains("English"));
    // Each shipped code is found, in capitals or not, and the whole table is read (CR LF lines).
    const std::string tabla = fxtest::readText(carpeta_ / "QLX.IEG");
    for (const auto& [codigo, id] : std::vector<std::pair<const char*, int32_t>>{
             {"en", 1033}, {"ES", 3082}, {"de", 1031}, {"cs", 33280}, {"ch", 2052}})
        EXPECT_EQ(BuscarCodigo(codigo, tabla), id) << codigo;
}

TEST_F(Idiomas, ElegirEspanolEscribeSuCodigoParaElProgramaYCadaBibliotecaYDialmark10) {
    EXPECT_EQ(elegir(1), TFIdiomas::Cambiado);
    // The program is stored under its full path, the plug-ins under their bare file names.
    EXPECT_EQ(locales().readString(fx::files::programPath()), "es");
    EXPECT_EQ(locales().readString("Rekord.qlx"), "es");
    EXPECT_EQ(locales().readString("Plotmill.QLX"), "es");
    EXPECT_EQ(dialmark().readDword("Language"), 10);
    // IDIOMA is the list index plus one, here 1 + 1 = 2, because 0 stands for the system's
    // language.
    EXPECT_EQ(fluxara().readDword("IDIOMA"), 2);
    EXPECT_EQ(fx::strings::languageFor("Rekord.qlx"), "es");
}

TEST_F(Idiomas, RusoEs25YUnIdiomaQueDialmarkNoConoceBorraElValor) {
    elegir(3);
    EXPECT_EQ(dialmark().readDword("Language"), 25);
    // Russian has just stored 25, so this shows that the old value is removed and not merely left
    // unwritten.
    elegir(2); // Dutch
    EXPECT_EQ(locales().readString("Rekord.qlx"), "nl");
    EXPECT_EQ(dialmark().type("Language"), fx::settings::Type::Missing);
}

TEST_F(Idiomas, ElIdiomaDelSistemaGuardaIdioma0OverridesVaciosYSinLanguage) {
    // Stores Spanish first, so that there is something to clear.
    elegir(1);
    EXPECT_EQ(elegir(-1), TFIdiomas::Cambiado);
    EXPECT_EQ(fluxara().readDword("IDIOMA"), 0);
    EXPECT_EQ(locales().readString(fx::files::programPath()), "");
    EXPECT_EQ(locales().readString("Rekord.qlx"), "");
    // The overrides read back as empty strings, but this value must be gone altogether.
    EXPECT_EQ(dialmark().type("Language"), fx::settings::Type::Missing);
}

TEST_F(Idiomas, AceptarSinCambiosDaResultado2YEscribeIgual) {
    // 2 selects index 1, Spanish, so confirming changes nothing. The result says so, yet
    // "Language" is still written.
    fluxara().writeDword("IDIOMA", 2);
    TFIdiomas dialogo;
    dialogo.show();
    EXPECT_TRUE(dialogo.findChild<QRadioButton*>("RadioButton2")->isChecked());
    EXPECT_EQ(dialogo.findChild<QComboBox*>("ComboBox1")->currentIndex(), 1);
    dialogo.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(dialogo.resultado(), TFIdiomas::SinCambio);
    EXPECT_EQ(dialmark().readDword("Language"), 10);
}

TEST_F(Idiomas, UnIdiomaMasAllaDeLaListaLaDejaSinSeleccionYNoGuardaNada) {
    // 9 would be index 8, while the list ends at index 3. With nothing selected, the button leaves
    // the dialog unconfirmed and the stored 9 untouched.
    fluxara().writeDword("IDIOMA", 9);
    TFIdiomas dialogo;
    dialogo.show();
    EXPECT_EQ(dialogo.findChild<QComboBox*>("ComboBox1")->currentIndex(), -1);
    dialogo.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(dialogo.resultado(), TFIdiomas::SinConfirmar);
    EXPECT_EQ(fluxara().readDword("IDIOMA"), 9);
}

TEST_F(Idiomas, LaPrimeraAperturaCreaIdioma0) {
    TFIdiomas dialogo;
    dialogo.show();
    // No button has been clicked: opening the dialog is enough to store the 0.
    EXPECT_EQ(fluxara().readDword("IDIOMA"), 0);
    EXPECT_TRUE(dialogo.findChild<QRadioButton*>("RadioButton1")->isChecked());
    EXPECT_FALSE(dialogo.findChild<QComboBox*>("ComboBox1")->isEnabled());
}
