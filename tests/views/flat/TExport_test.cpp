/*
 * Compares the text export byte for byte with expected text, reached in two ways. The automation
 * path hands driver handles to the TExport constructor, which takes folder and format from the
 * user's settings and writes one file a driver. The layout tests build an exporter with an empty
 * request, set its Formato and call ExportarFichero themselves. Expected texts are literals, a
 * plain formatter, a numpy script or the routines of the data views, so the fast writing code is
 * checked against independent results. Settings and export locale are shared state, so they must
 * be set before an export starts.
 */
#include "views/flat/TExport.h"

#include "framework/values/TSYExcepcion.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/flat/FicheroTexto.h"
#include "views/flat/FormatoTexto.h"
#include "views/shared/RutinasVista.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using fxtest::ColumnaTexto;
using fxtest::FicheroTexto;
using fxtest::crlf;

fx::settings::Key suite() { return fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveSuite); }
fx::settings::Key exportar() {
    return fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveExportar);
}

// ';' fields, ',' decimals, day-month-year with '/' and ':', two columns.
void formatoEstandar() {
    // SEPARACION and DECIMAL hold the number of a choice, 1 for ';' and 0 for ',', while the date
    // and time separators are stored as character codes. All seven values are written, so nothing
    // an earlier step stored can show through.
    const auto k = exportar();
    k.writeDword("SEPARACION", 1);
    k.writeDword("CARACTER", 0);
    k.writeDword("DECIMAL", 0);
    k.writeDword("SEPARACIONFECHA", '/');
    k.writeDword("SEPARACIONHORA", ':');
    k.writeDword("UNACOLUMNA", 0);
    k.writeDword("FORMATOFECHA", 0);
}

// Runs the automation export of the drivers into `carpeta`.
void automatizar(const fs::path& carpeta, std::vector<DrivFlex*> drivers) {
    // Must come before the exporter is built, because its constructor already writes the files.
    suite().writeString("EXPORTPATH", carpeta.string());
    TValorMultiple peticion;
    // Five words for each driver, with its handle in the third place. Repeated calls add to the
    // same request, so two drivers give ten words and two files.
    for (DrivFlex* d : drivers) fx::enterWords(&peticion, {0, 0, d->handle(), 0, 0});
    auto* e = new TExport(nullptr, &peticion);
    // True means the test held the last reference, so the delete below is its own to do.
    ASSERT_TRUE(e->DecRef());
    delete e;
}

// A driver held by the test with one reference of its own.
struct Driver {
    // Pass this pointer on, not a copy of the Driver: the destructor gives back one reference, and
    // a copy would give it back a second time.
    FicheroTexto* d;
    explicit Driver(const std::string& alias, int tipo = 13) : d(new FicheroTexto(alias, tipo)) {}
    ~Driver() {
        // The object is deleted only if the export has kept no reference to it.
        if (d->DecRef()) delete d;
    }
    FicheroTexto* operator->() const { return d; }
};

// A plain column has one value a record, in record order, on page 0. The property number q must
// differ between the columns of one driver, since values are asked for by page and property.
ColumnaTexto plana(int q, const std::string& nombre, std::vector<double> v, int decimales = 1) {
    ColumnaTexto c;
    c.p = 0;
    c.q = q;
    c.nombre = nombre;
    c.valores = std::move(v);
    c.decimales = decimales;
    return c;
}

// A series with several values a record. rangos holds a first and a last index for each record,
// both included: {0, 3, 4, 7} gives record 0 the values 0 to 3 and record 1 the values 4 to 7. No
// decimals are shown.
ColumnaTexto serie(int q, const std::string& nombre, int tipo, std::vector<double> v, std::vector<double> rangos) {
    ColumnaTexto c = plana(q, nombre, std::move(v), 0);
    c.tipo = tipo;
    c.rangos = std::move(rangos);
    return c;
}

// The file of one table, written with the given format.
std::string tabla(FicheroTexto* d, std::vector<ColumnaTexto> cs, fx::flat::FormatoTexto f = {}) {
    // Adds to the tables the driver already has, so a test that calls this twice on one driver
    // must clear tablas and columnas in between.
    d->tabla("T", std::move(cs));
    TValorMultiple peticion;
    // The request is empty, so the constructor exports nothing and leaves time to set Formato
    // before the direct call.
    TExport e(nullptr, &peticion);
    e.Formato = f;
    const fs::path ruta = fxtest::root() / "tabla.TXT";
    e.ExportarFichero(d, ruta.string());
    return fxtest::readText(ruta);
}

} // namespace

// ---- the automation path, file names, the properties block ----

TEST(TextExportAutomation, FileNamedAfterTheAliasWithTablesThenProperties) {
    fxtest::TempDir dir;
    formatoEstandar();
    // A file of the same name is already there and must be replaced as a whole, not added to.
    fxtest::writeText(dir / "a_b_STD.TXT", "older file");
    Driver d("a.b.STD");
    d->tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 10, 0, 0, -1), 10, 2);
    // The values cover rounding, 231.26 becoming 231,3 with one decimal, and the no-data marker
    // -9999.9, which is written as "?".
    d->tabla("General Data", {plana(0, "V/V1", {230.5, 231.26}), plana(1, "V/V2", {-9999.9, 229})});
    // A table without columns leaves no trace, not even a Date and Time heading.
    d->tabla("Empty", {});
    d->cabecera = {"Device", "KVR", "Serial", "1234"};
    automatizar(dir.path(), {d.d});
    EXPECT_EQ(fxtest::readText(dir / "a_b_STD.TXT"), crlf("Date;Time;V/V1;V/V2\n"
                                                           "12/03/2004;10:00:00;230,5;?\n"
                                                           "12/03/2004;10:10:00;231,3;229,0\n"
                                                           "Property;Value\n"
                                                           "Device;KVR\n"
                                                           "Serial;1234\n"));
}

// Values that hold the separator or a quote stay one field: a CSV reader finds two fields a row.
TEST(TextExportAutomation, PropertiesHoldingTheSeparatorAreQuoted) {
    fxtest::TempDir dir;
    formatoEstandar();
    // Choice 3 means that the separator is the character stored in CARACTER, here a comma, which
    // also occurs inside two of the values.
    exportar().writeDword("SEPARACION", 3);
    exportar().writeDword("CARACTER", ',');
    Driver d("Q.J4I");
    // Names and values alternate. The note has quotes and no comma, so it shows that a quote alone
    // is enough to quote the field, with each inner quote doubled.
    d->cabecera = {"Samples", "1000, 1800", "Range", "[21,33]", "Note", "a \"b\"", "Serial", "1234"};
    automatizar(dir.path(), {d.d});
    EXPECT_EQ(fxtest::readText(dir / "Q_J4I.TXT"),
              crlf("Property,Value\nSamples,\"1000, 1800\"\nRange,\"[21,33]\"\nNote,\"a \"\"b\"\"\"\nSerial,1234\n"));
    formatoEstandar();
}

TEST(TextExportAutomation, NoTablesNoHeaderAndTwoFilesApart) {
    fxtest::TempDir dir;
    formatoEstandar();
    Driver solo("SOLO.STD");
    solo->cabecera = {"A", "1"};
    // Neither tables nor header: its file has no text at all, and the properties of the driver
    // before it must not leak into it.
    Driver vacio("VACIO.STD");
    automatizar(dir.path(), {solo.d, vacio.d});
    EXPECT_EQ(fxtest::readText(dir / "SOLO_STD.TXT"), crlf("Property;Value\nA;1\n"));
    EXPECT_EQ(fxtest::readText(dir / "VACIO_STD.TXT"), "");
    EXPECT_EQ(solo->handle() > 0, true);
}

TEST(TextExportAutomation, StaleHandleIsBadParameters) {
    TValorMultiple peticion;
    // No driver has this handle. The request is checked in the constructor, so the exception comes
    // out of building the exporter and there is no object to release.
    fx::enterWords(&peticion, {0, 0, 999999, 0, 0});
    try {
        TExport e(nullptr, &peticion);
        FAIL() << "no exception";
    } catch (const TSYExcepcion& x) {
        EXPECT_EQ(x.Codigo, 7);
    }
}

// Exported by another user than root, who writes anywhere.
TEST(TextExportAutomation, UnwritableFolderIsCategoryNineAndKeepsTheOlderFile) {
    fxtest::TempDir dir;
    // Written before the folder loses its write permission, to have something that a failed export
    // could damage.
    fxtest::writeText(dir / "X_STD.TXT", "older");
    ::chmod(dir.path().c_str(), 0555);
    Driver d("X.STD");
    d->cabecera = {"A", "1"};
    suite().writeString("EXPORTPATH", dir.path().string());
    TValorMultiple peticion;
    fx::enterWords(&peticion, {0, 0, d->handle(), 0, 0});
    // The function run as the other user makes no test checks itself. It collects every difference
    // in one text and returns it, and the empty text means that the exception was the expected
    // one.
    const std::string resultado = fxtest::asAnotherUser(
        [&]() -> std::string {
            try {
                // Being built is enough to start the export; getting past this line means that no
                // error was raised.
                TExport e(nullptr, &peticion);
                return "no exception";
            } catch (const TSYExcepcion& x) {
                std::string mal;
                if (x.Codigo != 9) mal += "category " + std::to_string(x.Codigo) + "; ";
                if (x.DescripcionError != "ERROR OF FILES: I can not write at disk")
                    mal += "error \"" + x.DescripcionError + "\"; ";
                if (x.NombreFuncion != "Text Exporter Builder") mal += "function \"" + x.NombreFuncion + "\"; ";
                // The message has to name the file that could not be written, so the user can tell
                // which one failed.
                if (x.Descripcion.find("X_STD.TXT") == std::string::npos) mal += "told \"" + x.Descripcion + "\"";
                return mal;
            }
        },
        {dir.path(), fs::path(fx::settings::scopeFile(fx::settings::Scope::User)).parent_path()});
    ::chmod(dir.path().c_str(), 0755);
    // Checked after the folder has its permissions back, so a failure here does not leave a
    // directory that cannot be cleaned up.
    EXPECT_EQ(resultado, "");
    EXPECT_EQ(fxtest::readText(dir / "X_STD.TXT"), "older");
}

TEST(TextExportAutomation, ExportFolderDefaultsToDocuments) {
    fxtest::TempDir home;
    fs::create_directories(home / "Documents");
    const char* antes = std::getenv("HOME");
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string guardado = antes ? antes : "";
    setenv("HOME", home.path().c_str(), 1);
    // This variable could name another documents folder and would hide the one under the temporary
    // home.
    unsetenv("XDG_DOCUMENTS_DIR");
    // A suite key that is new, then one without "EXPORTPATH": both give the documents folder and store it.
    suite().deleteSubKey("");
    // Removed through its parent, so the suite key itself is gone and the first call has to deal
    // with a new key.
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly").deleteSubKey("Fluxara");
    EXPECT_EQ(fx::flat::DameCarpetaExportacion(), (home / "Documents").string());
    // Asking for the folder also stores it, so later exports read the same folder from the
    // settings.
    EXPECT_EQ(suite().readString("EXPORTPATH"), (home / "Documents").string());
    // The key now exists and only the value is missing, which is the second of the two cases.
    suite().deleteValue("EXPORTPATH");
    EXPECT_EQ(fx::flat::DameCarpetaExportacion(), (home / "Documents").string());
    // A stored path with backslashes comes back with forward slashes, drive letter included.
    suite().writeString("EXPORTPATH", "C:\\DATOS\\SALIDA");
    EXPECT_EQ(fx::flat::DameCarpetaExportacion(), "C:/DATOS/SALIDA");
    setenv("HOME", guardado.c_str(), 1);
    // The two names treat the alias differently. An automatic name turns every dot into '_' and
    // keeps the extension as text, so files that differ only in it stay apart; the name proposed
    // in the dialog drops the extension, LINEA1.STD giving LINEA1.TXT.
    EXPECT_EQ(fx::flat::NombreSalida("/x", "a.b.STD"), "/x/a_b_STD.TXT");
    EXPECT_EQ(fx::flat::NombrePropuesto("LINEA1.STD"), "LINEA1.TXT");
    EXPECT_EQ(fx::flat::NombrePropuesto("NOEXT"), "NOEXT.TXT");
}

// ---- the stored format ----

TEST(TextExportFormat, StoredValuesDecodeAsTheFormatDialogStoresThem) {
    struct Caso {
        int separacion, caracter;
        char esperado;
    };
    // Choices 0, 1 and 2 ignore CARACTER, and 0 gives ',' while 1 and 2 give ';'. Choice 3 takes
    // the stored character, or ';' when that is 0, so a separator is never the null character.
    for (const Caso& c : {Caso{0, 0, ','}, Caso{1, 0, ';'}, Caso{2, 0, ';'}, Caso{3, '|', '|'}, Caso{3, 0, ';'}}) {
        // Written again in each turn, so a case depends only on its own two values.
        formatoEstandar();
        exportar().writeDword("SEPARACION", c.separacion);
        exportar().writeDword("CARACTER", c.caracter);
        fx::flat::FormatoTexto f;
        ASSERT_TRUE(fx::flat::LeerFormato(f));
        EXPECT_EQ(f.Separador, c.esperado) << c.separacion;
    }
    exportar().writeDword("DECIMAL", 1);
    // A stored 0 is no usable separator; '/' and ':' take its place, as the checks below show.
    exportar().writeDword("SEPARACIONFECHA", 0);
    exportar().writeDword("SEPARACIONHORA", 0);
    exportar().writeDword("UNACOLUMNA", 1);
    exportar().writeDword("FORMATOFECHA", 2);
    fx::flat::FormatoTexto f;
    ASSERT_TRUE(fx::flat::LeerFormato(f));
    EXPECT_EQ(f.SeparadorDecimal, '.');
    EXPECT_EQ(f.SeparadorFecha, '/');
    EXPECT_EQ(f.SeparadorHora, ':');
    EXPECT_TRUE(f.UnaColumna);
    EXPECT_EQ(f.FormatoFecha, 2);
}

TEST(TextExportFormat, FirstRunWritesTheLocaleDefaults) {
    // A German locale as the plug-in hands it over: ';' lists, ',' decimals, '.' dates.
    fx::views::LocaleExportacion de;
    de.separadorLista = ';';
    de.decimal = ',';
    de.separadorFecha = '.';
    de.separadorHora = ':';
    de.ordenFecha = fx::views::kDMA;
    fx::flat::FijarLocaleExportacion(de);
    fx::flat::FormatoTexto f;
    // On a key without a stored format, reading also writes the defaults. This call therefore has
    // to come after the locale has been set.
    ASSERT_TRUE(fx::flat::LeerFormato(f));
    const auto k = exportar();
    // The separators of date and time are compared as character codes, all other values as choice
    // numbers.
    for (const auto& [nombre, valor] : std::vector<std::pair<const char*, int>>{
             {"SEPARACION", 1}, {"CARACTER", 0}, {"DECIMAL", 0}, {"SEPARACIONFECHA", '.'}, {"SEPARACIONHORA", ':'},
             {"UNACOLUMNA", 0}, {"FORMATOFECHA", 0}})
        EXPECT_EQ(k.readDword(nombre), valor) << nombre;
    EXPECT_EQ(f.SeparadorFecha, '.');
    // An English one, on a fresh key.
    fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveSuite).deleteSubKey("EXPORTAR");
    // Date and time separators stay at the defaults of the type; this case is about the list, the
    // decimal and the month-first order, which is stored as 1.
    fx::views::LocaleExportacion en;
    en.separadorLista = ',';
    en.decimal = '.';
    en.ordenFecha = fx::views::kMDA;
    fx::flat::FijarLocaleExportacion(en);
    // f still holds the German values, so the checks below also show that each of them is
    // replaced.
    ASSERT_TRUE(fx::flat::LeerFormato(f));
    EXPECT_EQ(f.Separador, ',');
    EXPECT_EQ(f.SeparadorDecimal, '.');
    EXPECT_EQ(f.FormatoFecha, 1);
    EXPECT_EQ(exportar().readDword("SEPARACION"), 0);
    EXPECT_EQ(exportar().readDword("DECIMAL"), 1);
    // The export locale is shared by the whole program. The default one is put back so that later
    // tests do not start from the English one.
    fx::flat::FijarLocaleExportacion({});
}

// ---- the table layout ----

TEST(TextTableLayout, PlainAndNumberedColumnsAsThePartsExample) {
    Driver d("F.STD");
    d->tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 10, 15, 0, -1), 1, 2);
    fx::flat::FormatoTexto f;
    f.SeparadorDecimal = ',';
    // Type 1 numbers its headings from 2, so the four values of a record stand under H_2 to H_5.
    // The plain column before it keeps one field.
    const std::string t = tabla(d.d, {plana(0, "F", {1.5, 2}), serie(1, "H", 1, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 3, 4, 7})}, f);
    EXPECT_EQ(t, crlf("Date;Time;F;H_2;H_3;H_4;H_5\n12/03/2004;10:15:00;1,5;1;2;3;4\n12/03/2004;10:16:00;2,0;5;6;7;8\n"));
}

TEST(TextTableLayout, KindsPairsTensTextsAndShortLines) {
    Driver d("K.STD");
    d->tiempos = fxtest::cadaMinutos(TTiempo(2004, 1, 2, 0, 0, 0, -1), 1, 2);
    // Type 7 has no values of its own: the ranges give the two fields a record, and the fixed text
    // fills them on every line. Its headings count from 15.
    ColumnaTexto texto = serie(5, "U", 7, {}, {0, 1, 2, 3});
    texto.texto = "V";
    // Types 2 and 3 are woven together value by value, A_2 beside P_2, whereas type 4 numbers from
    // 1 and type 5 in steps of ten from 15. The second range of N, 2 to 1, ends before it starts
    // and so is empty.
    const std::string t = tabla(d.d, {serie(1, "A", 2, {10, 11, 12, 13}, {0, 1, 2, 3}),
                                      serie(2, "P", 3, {20, 21, 22, 23}, {0, 1, 2, 3}),
                                      serie(3, "N", 4, {1, 2, 3}, {0, 1, 2, 1}),
                                      serie(4, "I", 5, {5, 6, 7, 8}, {0, 1, 2, 3}), texto});
    // The second record's empty range leaves its two fields empty: its later values stay under their headings.
    EXPECT_EQ(t, crlf("Date;Time;A_2;P_2;A_3;P_3;N_1;N_2;I_15;I_25;U_15;U_16\n"
                      "02/01/2004;00:00:00;10;20;11;21;1;2;5;6;V;V\n"
                      "02/01/2004;00:01:00;12;22;13;23;;;7;8;V;V\n"));
}

// Records of different widths (a file that mixes record kinds), and a recording of one record: the header names
// every value of the widest record, a shorter record leaves the rest of its fields empty, and a single record's
// range is its record's, whether the driver answers ranges of records or whole series.
TEST(TextTableLayout, EveryValueUnderItsHeadingWhateverTheRecordsWidths) {
    // rangosAP serves both A and P, since a pair must have the same widths to be woven together; H
    // has ranges of its own.
    struct Caso {
        const char* nombre;
        int registros;
        std::vector<double> a, p, h, rangosAP, rangosH;
        std::string esperado;
    };
    // In the first case record 0 has two values of A and record 1 has three, so the heading needs
    // A_2 to A_4, and the first line holds two empty fields there. F comes last to show that short
    // records do not shift the columns after them.
    const Caso casos[] = {
        {"the second record wider", 2, {1, 2, 3, 4, 5}, {11, 12, 13, 14, 15}, {7, 8, 9, 10, 11, 12}, {0, 1, 2, 4},
         {0, 1, 2, 5},
         "Date;Time;A_2;P_2;A_3;P_3;A_4;P_4;H_2;H_3;H_4;H_5;F\n"
         "02/01/2004;00:00:00;1;11;2;12;;;7;8;;;1,5\n"
         "02/01/2004;00:01:00;3;13;4;14;5;15;9;10;11;12;2,0\n"},
        {"one record", 1, {1, 2, 3}, {11, 12, 13}, {7, 8, 9, 10}, {0, 2}, {0, 3},
         "Date;Time;A_2;P_2;A_3;P_3;A_4;P_4;H_2;H_3;H_4;H_5;F\n"
         "02/01/2004;00:00:00;1;11;2;12;3;13;7;8;9;10;1,5\n"},
    };
    for (const Caso& c : casos)
        for (const bool sinTramos : {false, true}) {
            // Names the case and the way of answering in a failure, which the compared text alone
            // would not tell.
            SCOPED_TRACE(std::string(c.nombre) + (sinTramos ? ", whole series" : ", by records"));
            Driver d("W.STD");
            d->sinTramos = sinTramos;
            d->tiempos = fxtest::cadaMinutos(TTiempo(2004, 1, 2, 0, 0, 0, -1), 1, c.registros);
            fx::flat::FormatoTexto f;
            f.SeparadorDecimal = ',';
            const std::vector<double> f1 = {1.5, 2};
            // A plain column needs exactly one value a record, so the list is cut to one entry in
            // the case with a single record.
            const std::vector<double> f2(f1.begin(), f1.begin() + c.registros);
            const std::string t = tabla(d.d,
                                        {serie(1, "A", 2, c.a, c.rangosAP), serie(2, "P", 3, c.p, c.rangosAP),
                                         serie(3, "H", 1, c.h, c.rangosH), plana(4, "F", f2)},
                                        f);
            EXPECT_EQ(t, crlf(c.esperado));
        }
}

TEST(TextTableLayout, OneColumnDecimalsAndSeparator) {
    Driver d("D.STD");
    // A stamp with milliseconds: they follow the seconds after the decimal separator, here as
    // 22,250.
    d->tiempos = {TTiempo(2004, 3, 12, 10, 15, 22, 250)};
    fx::flat::FormatoTexto f;
    f.UnaColumna = true;
    f.SeparadorDecimal = ',';
    std::vector<ColumnaTexto> cs;
    // Counts on both sides of each limit. Up to 9 the decimals are written as asked, 15 still
    // gives nine, and 16 and -1 give none. Without decimals 230.5 becomes 230, as a tie goes to
    // the even number.
    const int decimales[] = {0, 3, 8, 9, 15, 16, -1};
    for (int i = 0; i < 7; ++i) cs.push_back(plana(i, "c" + std::to_string(decimales[i]), {230.5}, decimales[i]));
    EXPECT_EQ(tabla(d.d, cs, f), crlf("Date Time;c0;c3;c8;c9;c15;c16;c-1\n"
                                      "12/03/2004 10:15:22,250;230;230,500;230,50000000;230,500000000;"
                                      "230,500000000;230;230\n"));
}

TEST(TextTableLayout, RangeBeyondItsValuesIsAnError) {
    Driver d("R.STD");
    d->tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 10, 15, 0, -1), 1, 2);
    // The second range asks for the values 2 to 3, but with three values the last index is 2.
    d->tabla("T", {serie(1, "H", 1, {1, 2, 3}, {0, 1, 2, 3})});
    TValorMultiple peticion;
    TExport e(nullptr, &peticion);
    EXPECT_THROW(e.ExportarFichero(d.d, (fxtest::root() / "x.TXT").string()), TSYExcepcion);
    // The failure comes in the middle of a table, yet no partly written file may remain under the
    // final name.
    EXPECT_FALSE(fs::exists(fxtest::root() / "x.TXT"));
}

// ---- a long recording ----

namespace {

// A driver that, when the second table's column is asked for, notes how much of the export is on disk already.
struct DriverVigilado : FicheroTexto {
    using FicheroTexto::FicheroTexto;
    fs::path carpeta;
    // Stays -1 if the second table is never asked for, which the check on the size would then
    // report.
    int64_t enDisco = -1;
    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        // Code 604 asks for the values of a column, and its first parameter is the page. Page 1
        // belongs to the second table only, so the requests of the first table do not measure
        // anything.
        if (codigo == 604 && (*c)[0] && static_cast<int>((*c)[0]->DameDouble(0)) == 1) {
            enDisco = 0;
            // Adds up all files of the folder, as the name of the temporary file is not known
            // here. The folder must therefore hold nothing else.
            for (const auto& e : fs::directory_iterator(carpeta))
                enDisco += static_cast<int64_t>(e.file_size());
        }
        // The request is then answered as usual, so watching does not change what is exported.
        return FicheroTexto::GestionarEncuesta(codigo, c, r);
    }
};

} // namespace

// Forty thousand records in two tables, written under the German locale with '.' dates and ',' decimals: the
// file holds every byte a line-by-line formatting of the same records gives, and the first table is on disk
// before the second is read.
TEST(TextExportLong, WrittenAsItGoesByteForByteUnderAGermanLocale) {
    // Under a locale with a decimal comma, number formatting that follows the locale would differ
    // from one that does not. Without this locale the test would pass without proving that.
    ASSERT_NE(std::string(std::setlocale(LC_NUMERIC, nullptr)).find("de_DE"), std::string::npos)
        << "the suite runs under de_DE";
    fxtest::TempDir dir;
    constexpr int kRegistros = 40000;
    auto* d = new DriverVigilado("LARGO.STD");
    d->carpeta = dir.path();
    // At ten minutes a record the stamps pass the end of the year after 144 records and go on
    // through many months, so every part of the date changes.
    d->tiempos = fxtest::cadaMinutos(TTiempo(2021, 12, 31, 0, 0, 0, -1), 10, kRegistros);
    std::vector<double> a, b, c;
    for (int i = 0; i < kRegistros; ++i) {
        a.push_back(200 + (i % 613) * 0.5);
        b.push_back((i % 97) * 0.25);
        // Each seventh value is the no-data marker, which mixes "?" with numbers of three
        // decimals.
        c.push_back(i % 7 == 0 ? -9999.9 : 49.5 + (i % 11) * 0.125);
    }
    d->tabla("Voltage", {plana(0, "V1", a, 1), plana(1, "I1", b, 2)});
    ColumnaTexto frecuencia;
    // Another page than the first table, which is how the watching driver recognises the second
    // one.
    frecuencia.p = 1;
    frecuencia.nombre = "F";
    frecuencia.valores = c;
    frecuencia.decimales = 3;
    d->tabla("Frequency", {frecuencia});
    d->cabecera = {"Device", "QNA"};
    fx::flat::FormatoTexto f;
    f.Separador = ';';
    f.SeparadorDecimal = ',';
    f.SeparadorFecha = '.';
    f.SeparadorHora = ':';
    const fs::path ruta = dir / "largo.TXT";
    {
        TValorMultiple peticion;
        TExport e(nullptr, &peticion);
        e.Formato = f;
        e.ExportarFichero(d, ruta.string());
    }
    // A deliberately plain formatter to compare with, one snprintf a value. Point and comma both
    // end up as a comma, so it does not depend on the locale.
    auto numero = [](double v, int decimales) {
        if (v == -9999.9) return std::string("?");
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimales, v);
        std::string s = buf;
        for (char& x : s)
            if (x == '.' || x == ',') x = ',';
        return s;
    };
    // Writes the date and time as two fields, which matches a format whose UnaColumna is off.
    auto fecha = [](const TTiempo& t) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d;%02d:%02d:%02d", t.Dia, t.Mes, t.Anyo, t.Hora, t.Minuto,
                      t.Segundo);
        return std::string(buf);
    };
    std::string esperado = "Date;Time;V1;I1\r\n";
    for (int i = 0; i < kRegistros; ++i)
        esperado += fecha(d->tiempos[i]) + ";" + numero(a[i], 1) + ";" + numero(b[i], 2) + "\r\n";
    esperado += "Date;Time;F\r\n";
    for (int i = 0; i < kRegistros; ++i) esperado += fecha(d->tiempos[i]) + ";" + numero(c[i], 3) + "\r\n";
    esperado += "Property;Value\r\nDevice;QNA\r\n";
    const std::string escrito = fxtest::readText(ruta);
    EXPECT_EQ(escrito.size(), esperado.size());
    // Compared as a condition, so a failure gives the position of the first difference and not two
    // texts of several megabytes.
    EXPECT_TRUE(escrito == esperado) << "first difference at byte "
                                     << std::mismatch(escrito.begin(), escrito.end(), esperado.begin(),
                                                      esperado.end()).first - escrito.begin();
    // The first table (about 1.4 MB) was in the temporary file before the second table was read.
    EXPECT_GT(d->enDisco, 1 << 20);
    // Only the finished file is left in the folder; the temporary one has become it or is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    if (d->DecRef()) delete d;
}

// ---- Plt ----

TEST(TextTableLayout, PltRecomputedOverCompleteWindowsAsNumpyComputesIt) {
    fxtest::TempDir dir;
    // The key that holds the options of the Plt calculation. It is read after the first export,
    // which creates the values with their defaults.
    const auto flicker = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\FLICKER");
    Driver d("P.STD");
    // 10-minute Pst; a missing record after the 20th, a record flagged bad (bit 0) at 26.
    std::vector<TTiempo> t = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 0, 0, 0, -1), 10, 21);
    TTiempo x = t.back();
    // The first step is 20 minutes instead of 10, so record 20 is at 03:20 and record 21 at 03:40,
    // with one record missing between them.
    for (int i = 0; i < 10; ++i) {
        x.SumarMinutos(i == 0 ? 20 : 10);
        t.push_back(x);
    }
    d->tiempos = t;
    std::vector<double> pst;
    // Multiplying by 7 modulo 11 scatters the values between 0.4 and 0.77, for example 0.4, 0.659,
    // 0.511, so a window shifted by one record gives another mean.
    for (size_t i = 0; i < t.size(); ++i) pst.push_back(0.4 + 0.037 * static_cast<double>((i * 7) % 11));
    d->info.assign(t.size(), 0);
    d->info[26] = 1;
    ColumnaTexto c = plana(0, "Plt", pst, 3);
    c.definicion[1] = 14;
    c.definicion[2] = 600;
    // Tells the exporter where its source series is: page 0 and property 0, the column itself.
    d->transformar[{55, 0}] = {0, 0};
    fx::flat::FormatoTexto f;
    // The run without discarding. It needs the flicker values to be absent, as the three checks
    // that follow expect the defaults it creates: 7200 seconds, which is twelve records of 600.
    const std::string sin = tabla(d.d, {c}, f);
    EXPECT_EQ(flicker.readDword("MAXIMO"), -1);
    EXPECT_EQ(flicker.readDword("VENTANA"), 7200);
    EXPECT_EQ(flicker.readDword("IGNORAR"), 0);
    flicker.writeDword("IGNORAR", 1);
    // Both lists are emptied because the helper adds a table, and the second file would otherwise
    // hold two.
    d->tablas.clear();
    d->columnas.clear();
    const std::string con = tabla(d.d, {c}, f);

    // numpy over the same stamps: a complete window of 12 records ending at each one.
    std::ostringstream script;
    // The window takes the stamps later than t - 7200, so the record exactly two hours back is out
    // and twelve remain. Records 0 to 10 have fewer. A window over the missing record holds eleven
    // and gives "?" too. The result is the cube root of the mean of the cubes.
    script << "import numpy as np\nt=[";
    // Day, hour and minute are enough for seconds that can be compared, since all stamps lie in
    // one month.
    for (const TTiempo& s : t) script << (s.Dia * 86400 + s.Hora * 3600 + s.Minuto * 60) << ",";
    script << "]\np=[";
    for (double v : pst) script << fx::numbers::formatShortest(v) << ",";
    script << "]\nbad=[26]\nfor ign in (0,1):\n for k in range(len(t)):\n"
              "  w=[j for j in range(k+1) if t[j]>t[k]-7200]\n"
              "  ok=k>=11 and len(w)==12 and not (ign and any(j in bad for j in w))\n"
              "  print(ign, ('%.3f'%np.cbrt(np.mean(np.array([p[j] for j in w])**3))).replace('.',',') if ok else '?')\n";
    fxtest::writeText(dir / "plt.py", script.str());
    std::string salida;
    // The script has to run without error; otherwise the expected texts would be short and the
    // comparison would mislead.
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + (dir / "plt.py").string(), &salida), 0);
    std::string esperadoSin = "Date;Time;Plt\r\n";
    std::string esperadoCon = esperadoSin;
    std::istringstream in(salida);
    // One record counter for each pass of the script, which prints all lines for ign 0 and then
    // all for ign 1.
    size_t k[2] = {0, 0};
    for (std::string l; std::getline(in, l);) {
        const int ign = l[0] - '0';
        // The first character of a line is the pass and the third starts the value, so "0 ?" gives
        // the field "?" for the file without discarding.
        const std::string linea =
            t[k[ign]++].ObtTexto(';', ',', '/', ':', 0) + ";" + l.substr(2) + "\r\n";
        (ign ? esperadoCon : esperadoSin) += linea;
    }
    EXPECT_EQ(sin, esperadoSin);
    EXPECT_EQ(con, esperadoCon);
    // Makes sure that incomplete windows did occur, so that the equality above covers them.
    EXPECT_NE(sin.find(";?\r\n"), std::string::npos);
}

// ---- event tables ----

namespace {

ColumnaTexto eventos(std::vector<TTiempo> t, std::vector<double> magnitud, std::vector<double> duracion,
                     std::vector<double> fase, std::vector<double> medio, std::vector<double> previo) {
    // The magnitude is the value of the column itself, and the rest of an event comes as labels.
    ColumnaTexto c = plana(0, "Ev", std::move(magnitud));
    c.definicion[1] = 10;
    c.definicion[6] = 100;
    c.definicion[7] = 900;
    c.definicion[8] = 1100;
    c.tiempos = std::move(t);
    // The position in this list decides the meaning: duration, phase, average, previous. Another
    // order would put the numbers under the wrong headings.
    c.etiquetas = {std::move(duracion), std::move(fase), std::move(medio), std::move(previo)};
    return c;
}

std::string exportarEventos(ColumnaTexto c, bool compactar, bool trifasicos, int histeresis = 20) {
    fxtest::TempDir dir;
    // The automation path shows no event dialog, so the options have to be in the settings before
    // the export runs.
    exportar().writeDword("COMPACTAR", compactar ? 1 : 0);
    exportar().writeDword("TRIFASICOS", trifasicos ? 1 : 0);
    exportar().writeDword("HISTERESIS", histeresis);
    Driver d("E.STD");
    // Nine record stamps, more than the events have, so lines made from the record stamps by
    // mistake would be noticed.
    d->tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 0, 0, 0, -1), 1, 9);
    d->tabla("Events", {c});
    automatizar(dir.path(), {d.d});
    return fxtest::readText(dir / "E_STD.TXT");
}

} // namespace

TEST(TextEventTable, LinesTypesAndOpenEvents) {
    formatoEstandar();
    const TTiempo t0(2004, 3, 12, 10, 15, 22, -1);
    std::vector<TTiempo> t;
    for (int i = 0; i < 5; ++i) t.push_back(TTiempo(2004, 3, 12, 10 + i, 15, 22, -1));
    // The driver answers 5 stamps for its table but events of 5 magnitudes and 4 labels: 4 events.
    const std::string s = exportarEventos(
        eventos(t, {62.4, 110.0, 90.0, 9.95, 50}, {1532, -2500, 40, 1000}, {2, 1, 3, 1}, {75, 111, 91, 20},
                {99.8, 100, 99, 98}),
        false, false);
    EXPECT_EQ(s, crlf("Date;Time;Duration;Type of event;Phase;Maximum (%Vn)/Minimum (%Vn);Average (% Vn);"
                      "Previous (% Vn)\n"
                      "12/03/2004;10:15:22;1,532;H;2;62,4;75,0;99,8\n"
                      "12/03/2004;11:15:22;>2,500;S;1;110,0;111,0;100,0\n"
                      "12/03/2004;12:15:22;0,040;H;3;90,0;91,0;99,0\n"
                      "12/03/2004;13:15:22;1,000;I;1;9,9;20,0;98,0\n"));
    // The export has read the option and left it as it was, without putting the default back.
    EXPECT_EQ(exportar().readDword("COMPACTAR"), 0);
}

TEST(TextEventTable, ThreePhaseCompactionAndSeparators) {
    formatoEstandar();
    exportar().writeDword("SEPARACION", 0);
    exportar().writeDword("DECIMAL", 1);
    // Milliseconds of 0 are still written, as .000; only -1 leaves them out.
    std::vector<TTiempo> t = {TTiempo(2004, 3, 12, 10, 0, 0, 0), TTiempo(2004, 3, 12, 10, 0, 0, 100),
                              TTiempo(2004, 3, 12, 11, 0, 0, 0)};
    // The first event lasts 90 ms and the next of the same phase starts 100 ms after it, leaving a
    // gap of 10. The third is an hour later on phase 2 and must stay by itself.
    const ColumnaTexto c = eventos(t, {80, 70, 50}, {90, 500, 200}, {1, 1, 2}, {85, 75, 60}, {100, 100, 100});
    // Compaction off: the hysteresis in the registry is not used; both events of phase 1 stay apart.
    const std::string aparte = exportarEventos(c, false, false, 5000);
    // Skips the heading line, which is compared in the test before.
    EXPECT_EQ(aparte.substr(aparte.find('\n') + 1), crlf("12/03/2004,10:00:00.000,0.090,H,1,80.0,85.0,100.0\n"
                                                         "12/03/2004,10:00:00.100,0.500,H,1,70.0,75.0,100.0\n"
                                                         "12/03/2004,11:00:00.000,0.200,H,2,50.0,60.0,100.0\n"));
    const std::string compactos = exportarEventos(c, true, false, 20);
    // The gap of 10 is within the stored hysteresis of 20, so the two events of phase 1 become
    // one: a heading and two lines.
    EXPECT_EQ(std::count(compactos.begin(), compactos.end(), '\n'), 3);
    const std::string tres = exportarEventos(c, false, true);
    std::istringstream in(tres);
    std::string l;
    std::getline(in, l);
    int lineas = 0;
    while (std::getline(in, l)) {
        ++lineas;
        EXPECT_NE(l.find(",III,"), std::string::npos) << l;
    }
    // Without any line the loop above would check nothing and still pass.
    EXPECT_GT(lineas, 0);
}

TEST(TextEventTable, OptionsCreatedWithTheirDefaults) {
    // Reading creates the values that are missing, so the key must not hold any of the three
    // beforehand. The later checks look for what was stored, not only for what was returned.
    const fx::flat::OpcionesEventos o = TExport::LeerOpcionesEventos();
    EXPECT_TRUE(o.ConCompactacion);
    EXPECT_TRUE(o.ConTrifasicos);
    EXPECT_EQ(o.Histeresis, 20);
    EXPECT_EQ(exportar().readDword("COMPACTAR"), 1);
    EXPECT_EQ(exportar().readDword("HISTERESIS"), 20);
    EXPECT_EQ(exportar().readDword("TRIFASICOS"), 1);
}

// ---- the formatting of values and stamps ----

// Every value as the data views show it (FormatearValor, one string a value), with the export's separator in
// place of the point: rounding ties and near-ties, negative zero, the no-data marker, the limits, huge and tiny
// values, every decimal count, and a spread of others.
TEST(TextValues, AsTheDataViewsShowThemWithTheExportsSeparator) {
    std::vector<double> valores = {0.125, 0.375, 2.675, 1.005, 0.5, 1.5, 2.5, -0.5, -2.5, 0.05, 0.15, 0.25, 0.35,
                                   -0.0, 0.0, -0.04, -0.0049, 4.35, 1e-300, -1e-300, 5e-324, 0.1, 0.7, 230.05,
                                   -9999.9, -9999.90000001, 9999.9, std::nan(""), HUGE_VAL, -HUGE_VAL,
                                   1.23456789e13, -1.23456789e13, 1.2345678899e13, -1.2345678899e13, 1e12 + 0.5,
                                   std::nextafter(0.5, 0.0), std::nextafter(0.5, 1.0), 999999.9999999999,
                                   4503599627370495.5, 1.0 / 3, -2.0 / 3, 123456.789012345678};
    // A fixed start for the shift generator, so every run tests the same values and a failure can
    // be repeated.
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        double v;
        // The bits are taken as a double just as they are, which also gives infinities, values
        // that are not numbers and extremely small ones. Every other value is instead a whole
        // number up to a thousand million in size, divided by a power of ten from 0 to 11, closer
        // to real readings.
        std::memcpy(&v, &x, sizeof v);
        valores.push_back(i % 2 ? v : static_cast<double>(static_cast<int64_t>(x % 2000000001) - 1000000000) /
                                           std::pow(10.0, static_cast<double>(x % 12)));
    }
    for (const double v : valores)
        for (const int decimales : {-1, 0, 1, 2, 3, 5, 9, 10, 15, 16})
            for (const char sd : {'.', ',', ' '}) {
                // The data views write a point whatever the separator, so it is replaced before
                // the comparison.
                std::string esperado = FormatearValor(v, decimales);
                for (char& c : esperado)
                    if (c == '.') c = sd;
                // Starts with a character already in it to prove that the value is appended and
                // what was written before is kept.
                std::string escrito = "x";
                fx::flat::AnadirValor(escrito, v, decimales, sd);
                // Stops at the first difference; with several hundred thousand combinations one
                // faulty rule would otherwise fill the log.
                ASSERT_EQ(escrito, "x" + esperado) << v << " with " << decimales << " decimals";
            }
}

// Stamps as TTiempo::ObtTexto writes them, for every date order and separators, with and without milliseconds,
// and stamps out of the usual ranges.
TEST(TextValues, StampsAsTheTimeTextWritesThem) {
    const TTiempo tiempos[] = {TTiempo(2004, 3, 12, 10, 15, 22, -1), TTiempo(2004, 3, 12, 10, 15, 22, 7),
                               TTiempo(1999, 12, 31, 23, 59, 59, 999), TTiempo(2024, 2, 29, 0, 0, 0, 0),
                               TTiempo(12345, 13, 32, 24, 60, 61, 1000), TTiempo(5, 1, 1, 0, 0, 0, -1),
                               TTiempo(2004, -1, 0, -5, 0, 0, -7)};
    // The orders run from -1 to 4, past the three that the settings use, and the separators
    // include the null character, so the fast writer has to agree on odd input as well.
    for (const TTiempo& t : tiempos)
        for (int orden = -1; orden <= 4; ++orden)
            for (const bool una : {false, true})
                for (const char fecha : {'/', '-', '.', '\0'})
                    for (const char hora : {':', '.', '\0'}) {
                        fx::flat::FormatoTexto f;
                        f.FormatoFecha = orden;
                        f.UnaColumna = una;
                        f.SeparadorFecha = fecha;
                        f.SeparadorHora = hora;
                        std::string escrito;
                        fx::flat::AnadirSello(escrito, t, f);
                        // The text between date and time depends on UnaColumna, so it is taken
                        // from the format and not repeated here. With one column it is a space,
                        // otherwise the field separator.
                        ASSERT_EQ(escrito, t.ObtTexto(f.EntreFechaHora(), f.SeparadorDecimal, fecha, hora, orden))
                            << t.Anyo << "-" << t.Mes << " order " << orden << " " << int(fecha) << int(hora);
                    }
}

// A table of more records than the export reads at once, with plain, numbered, paired, text and Plt columns: a
// driver that answers record ranges and one that answers each series whole (as the other formats' drivers do)
// give the same bytes, and the first is asked for pieces only. The Plt, with flagged records, missing Pst and a
// gap in the stamps around the first piece's end, is what the Plt routine makes of the whole series, with and
// without the flagged records discarded.
TEST(TextExportLong, RecordRangesAndWholeSeriesGiveTheSameBytes) {
    fxtest::TempDir dir;
    constexpr int kRegistros = 3000;
    constexpr int kFinPieza = 2114; // 2^18 values over 124 columns
    // More records than one block holds: 2114 in the first and 886 in the second. The columns are
    // the 120 plain ones, the pair, the text and the Plt.
    std::vector<TTiempo> tiempos = fxtest::cadaMinutos(TTiempo(2022, 6, 1, 0, 0, 0, -1), 10, kRegistros);
    // Moves the last three records of the first block and all later ones by 30 minutes. The gap of
    // 40 minutes then lies inside the windows that reach over the end of the block.
    for (int i = kFinPieza - 3; i < kRegistros; ++i) tiempos[i].SumarMinutos(30);
    std::vector<uint8_t> info(kRegistros, 0);
    for (int i = 0; i < kRegistros; ++i)
        if (i % 211 == 5 || i == kFinPieza + 4) info[i] = 1 | 2 | 4;
    std::vector<double> pst;
    // One missing Pst is placed eight records into the second block, so windows there depend on
    // values from before and after the cut.
    for (int i = 0; i < kRegistros; ++i)
        pst.push_back(i % 307 == 11 || i == kFinPieza + 8 ? -9999.9 : 0.4 + 0.037 * ((i * 7) % 11));
    const auto flicker = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\FLICKER");
    // Stored explicitly, because the calculation at the end of the test uses the same 7200
    // seconds.
    flicker.writeDword("VENTANA", 7200);
    // Builds a new driver on each call, so the record of its requests starts empty and both ways
    // of answering begin alike.
    const auto hacer = [&](bool sinTramos) {
        auto* d = new FicheroTexto("PIEZAS.STD");
        d->sinTramos = sinTramos;
        d->tiempos = tiempos;
        d->info = info;
        std::vector<ColumnaTexto> cs;
        // Decimals go from 0 to 3 in turn, and the missing values fall on other records in each
        // column, so a mix-up of columns or blocks changes the bytes.
        for (int k = 0; k < 120; ++k) {
            std::vector<double> v;
            for (int i = 0; i < kRegistros; ++i)
                v.push_back((i * 31 + k) % 97 == 0 ? -9999.9 : 0.01 * ((i * 37 + k * 11) % 100003) - 300);
            cs.push_back(plana(k, "V" + std::to_string(k), v, k % 4));
        }
        std::vector<double> a, b, r;
        for (int i = 0; i < kRegistros; ++i) {
            for (int h = 0; h < 3; ++h) {
                a.push_back(i + 0.1 * h);
                b.push_back(-i - 0.01 * h);
            }
            // Three values a record: record 2 has the indices 6 to 8. The ranges count over the
            // whole series, also when the driver answers only a piece of it.
            r.push_back(3.0 * i);
            r.push_back(3.0 * i + 2);
        }
        cs.push_back(serie(200, "A", 2, a, r));
        cs.push_back(serie(201, "P", 3, b, r));
        ColumnaTexto u = plana(202, "U", {}, 0);
        u.tipo = 7;
        u.texto = "kV";
        cs.push_back(u);
        ColumnaTexto plt = plana(203, "Plt", pst, 3);
        plt.definicion[1] = 14;
        plt.definicion[2] = 600;
        cs.push_back(plt);
        d->tabla("T", std::move(cs));
        {
            TValorMultiple peticion;
            TExport e(nullptr, &peticion);
            e.Formato.SeparadorDecimal = ',';
            e.ExportarFichero(d, (dir / "piezas.TXT").string());
        }
        // The requests are copied out here, as the driver that holds them is deleted on the next
        // line.
        std::pair<std::string, std::vector<int>> r2{fxtest::readText(dir / "piezas.TXT"), d->llamadas};
        if (d->DecRef()) delete d;
        return r2;
    };
    for (const int descartar : {0, 1}) {
        SCOPED_TRACE(descartar);
        flicker.writeDword("IGNORAR", descartar);
        const auto [enPiezas, llamadasPiezas] = hacer(false);
        const auto [entero, llamadasEntero] = hacer(true);
        EXPECT_GT(std::count(enPiezas.begin(), enPiezas.end(), '\n'), kRegistros);
        EXPECT_TRUE(enPiezas == entero);
        EXPECT_NE(enPiezas.find(";?;"), std::string::npos);
        // 120 plain columns a block: more blocks than one, each asking for its values again.
        EXPECT_GT(std::count(llamadasPiezas.begin(), llamadasPiezas.end(), 604), 2 * 120);
        // With whole series each of the 124 columns is read about once, and a second block must
        // not fetch them again.
        EXPECT_LT(std::count(llamadasEntero.begin(), llamadasEntero.end(), 604), 130);
        // The last field of each line is the Plt.
        std::istringstream in(enPiezas);
        std::string l;
        // Drops the heading, so that line i of the loop belongs to record i.
        std::getline(in, l);
        int conPlt = 0;
        for (int i = 0; i < kRegistros && std::getline(in, l); ++i) {
            // getline cuts at the line feed and leaves the carriage return, which would otherwise
            // be part of the last field.
            l.pop_back();
            double x = 0;
            // Called on the complete arrays with twelve records a window, so no block end can
            // affect it. A result of 1 means that there is a value; any other gives "?".
            const bool hay = CalcularPlt(i, pst.data(), tiempos.data(), 12, info.data(), descartar, 7200, 0, &x) == 1;
            std::string esperado = hay ? FormatearValor(x, 3) : "?";
            std::replace(esperado.begin(), esperado.end(), '.', ',');
            ASSERT_EQ(l.substr(l.rfind(';') + 1), esperado) << "record " << i;
            conPlt += hay;
        }
        // More than half of the records must have a Plt, so the test cannot pass on a file of
        // question marks.
        EXPECT_GT(conPlt, kRegistros / 2);
    }
    // Both values are removed, so a later export creates its own defaults again.
    flicker.deleteValue("VENTANA");
    flicker.deleteValue("IGNORAR");
}
