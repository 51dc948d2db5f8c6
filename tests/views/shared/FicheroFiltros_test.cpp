/*
 * Tests the reading, listing, saving and deleting of harmonics filters, kept in a text file as
 * records of three lines: a name and two value lines. The first tests feed strings to the line
 * readers; the later ones put a file in the data folder, call the list, save or delete functions
 * and compare the bytes left behind. The fixture gives each test an empty program folder and no
 * filter file in the data folder. The failure tests share one rule: a save or delete that is
 * refused leaves the old file byte for byte.
 */
#include "views/shared/FicheroFiltros.h"

#include "platform/files.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/Datos.h"
#include "views/shared/LectorTexto.h"
#include "views/shared/RutinasEstudio.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The filter file of the data folder, with an empty program folder (nothing shipped) unless one is written.
class Filtros : public ::testing::Test {
protected:
    // The program folder is set to an empty one first because readers fall back on the copy
    // shipped there, which would otherwise show up in tests that expect no file.
    void SetUp() override {
        fx::files::setProgramFolder(programa_.path().string());
        limpiar();
    }
    // Undoes what a test may have left behind even when it stopped at a failed ASSERT. The
    // folder's permissions come back before limpiar, since removing a file needs write access to
    // its folder.
    void TearDown() override {
        fx::files::testing::setBeforeRenameHook(nullptr);
        fs::permissions(fx::files::dataFolder(), fs::perms::owner_all);
        limpiar();
    }
    static void limpiar() { fxtest::borrarDatos(kFicheroFiltros); }
    static void escribir(const std::string& bytes) { fxtest::escribirDatos(kFicheroFiltros, bytes); }
    static std::string leer() { return fxtest::leerDatos(kFicheroFiltros); }
    // Names in the data folder that begin with ".FILTROS". The tests expect none after a save or
    // delete, whether it worked or failed, so a temporary file left behind shows up here.
    static std::vector<std::string> restos() {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(fx::files::dataFolder()))
            if (e.path().filename().string().rfind(".FILTROS", 0) == 0) r.push_back(e.path().filename());
        return r;
    }
    fxtest::TempDir programa_;
};

// thdConComa is handed to LeerLineaFiltro: when true, the THD/d value must be followed by a comma
// even if no order comes after it. thd is the value expected on rejected lines too, while
// armonicos counts only when bien is true.
struct CasoLinea {
    const char* que;
    std::string bytes;
    bool thdConComa;
    bool bien;
    double thd;
    std::vector<double> armonicos;
};

TEST_F(Filtros, ValueLines) {
    // An empty order or a lone "." reads as 0, yet an empty THD/d rejects the line. A field holds
    // at most 19 characters, so the case with one digit more fails.
    const CasoLinea casos[] = {
        {"THD/d only", "1,8,\n", true, true, 8, {}},
        {"three orders", "1,8,2,5,1\n", true, true, 8, {2, 5, 1}},
        {"an empty field reads 0", "1,8,,4\n", true, true, 8, {0, 4}},
        {"decimals and 101", "2,0.5,101,.\n", true, true, 0.5, {101, 0}},
        {"a letter", "1,8,2.5x\n", true, false, -1, {}},
        {"a sign", "1,8,-2\n", true, false, -1, {}},
        {"no line end at the end", "1,8,2", true, false, -1, {}},
        {"CR LF", "1,8,2,5\r\n", true, true, 8, {2, 5}},
        {"Ctrl-Z after the line", "1,8,2\n\x1a junk", true, true, 8, {2}},
        {"no comma after THD/d, list dialog", "1,8\n", true, false, -1, {}},
        {"no comma after THD/d, editor", "1,8\n", false, true, 8, {}},
        {"19 characters", "1,1234567890123456789,\n", true, true, 1234567890123456789.0, {}},
        {"20 characters", "1,12345678901234567890,\n", true, false, -1, {}},
        {"kind only", "1", true, false, -1, {}},
        {"an empty THD/d", "1,\n", false, false, -1, {}},
    };
    for (const CasoLinea& c : casos) {
        SCOPED_TRACE(c.que);
        LectorTexto f(c.bytes);
        LineaFiltro l;
        EXPECT_EQ(LeerLineaFiltro(f, kArmonicosEditor, c.thdConComa, l), c.bien);
        // Checked for rejected lines as well: "1,8,-2" has a good 8, but the sign further on must
        // still leave thd at -1, so no half-read line passes for a value.
        EXPECT_EQ(l.thd, c.thd);
        if (c.bien) {
            EXPECT_EQ(l.armonicos, c.armonicos);
        }
    }
}

TEST_F(Filtros, ALongerLineIsCutAndTheNextLineStillReads) {
    std::string linea = "1,8";
    // Orders 0 to 69 make 70 fields against the 60 that kArmonicosLista lets through, so 0 to 59
    // are kept. The other ten must be consumed too, or the second read would start inside this
    // line instead of at "1,7,3".
    for (int i = 0; i < 70; ++i)
        linea += "," + std::to_string(i);
    LectorTexto f(linea + "\n1,7,3\n");
    LineaFiltro l;
    ASSERT_TRUE(LeerLineaFiltro(f, kArmonicosLista, true, l));
    EXPECT_EQ(l.armonicos.size(), 60u);
    EXPECT_EQ(l.armonicos.back(), 59);
    ASSERT_TRUE(LeerLineaFiltro(f, kArmonicosLista, true, l));
    EXPECT_EQ(l.thd, 7);
    EXPECT_EQ(l.armonicos, std::vector<double>{3});
}

TEST_F(Filtros, NameLines) {
    const std::string n40(40, 'n');
    LectorTexto f(n40 + "\n" + n40 + "x\nA,B\n");
    // Room for the 40 characters of the longest name and its terminator.
    char b[41];
    ASSERT_TRUE(LeerLinea(f, b, kMaxNombreFiltro));
    EXPECT_EQ(std::string(b), n40);
    EXPECT_FALSE(LeerLinea(f, b, kMaxNombreFiltro));
    // The refused name of 41 characters leaves the reader on its own line, so skipping one line
    // arrives at "A,B". The comma there is part of the name, not a separator.
    ASSERT_TRUE(SaltarLineasTexto(f, 1));
    ASSERT_TRUE(LeerLinea(f, b, kMaxNombreFiltro));
    EXPECT_STREQ(b, "A,B");
}

TEST_F(Filtros, ListAndFind) {
    // The number that opens a value line is the filter's type: 2 lists as protected, 1 as the
    // user's. The two records differ in their line ends on purpose, as both CR LF and LF must
    // read.
    escribir("Filter A\r\n2,8,2,5\r\n2,101,\r\nMine\n1,5,101,4\n1,101,\n");
    bool completo = false;
    const auto l = LeerFiltros("Filtros.NRM", completo); // one file whatever the case of its name
    EXPECT_TRUE(completo);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].nombre, "Filter A");
    EXPECT_EQ(l[0].tipo, kTipoProtegido);
    EXPECT_EQ(l[1].nombre, "Mine");
    EXPECT_EQ(l[1].tipo, kTipoUsuario);
    EXPECT_TRUE(ExisteFiltro(kFicheroFiltros, "Mine"));
    EXPECT_FALSE(ExisteFiltro(kFicheroFiltros, "mine"));
    EXPECT_FALSE(ExisteFiltro(kFicheroFiltros, "Mine "));

    // B has only one of its two value lines, so A alone is listed and completo turns false. A
    // missing file, below, is an empty list that counts as complete.
    escribir("A\n1,8,\n1,8,\nB\n1,8,\n");
    EXPECT_EQ(LeerFiltros(kFicheroFiltros, completo).size(), 1u);
    EXPECT_FALSE(completo);
    limpiar();
    EXPECT_TRUE(LeerFiltros(kFicheroFiltros, completo).empty());
    EXPECT_TRUE(completo);
}

TEST_F(Filtros, ReadersTakeTheShippedCopyWritersSeedFromIt) {
    fxtest::writeText(programa_ / "Filtros.nrm", "Ours\r\n2,8,\r\n2,8,\r\n");
    bool completo = false;
    EXPECT_EQ(LeerFiltros(kFicheroFiltros, completo).size(), 1u);
    std::string error;
    ASSERT_TRUE(GuardarFiltro(kFicheroFiltros, "Mine", RegistroFiltro("Mine", "1,5,", "1,101,"), error)) << error;
    // The first save starts the user's file from the shipped records and appends the new one, so
    // the shipped filters stay listed once the data folder has its own file.
    EXPECT_EQ(leer(), "Ours\r\n2,8,\r\n2,8,\r\nMine\r\n1,5,\r\n1,101,\r\n");
    EXPECT_EQ(fxtest::readText(programa_ / "Filtros.nrm"), "Ours\r\n2,8,\r\n2,8,\r\n");
}

TEST_F(Filtros, Rewrites) {
    const std::string nuevo = RegistroFiltro("A", "1,9,", "1,101,");
    struct Caso {
        const char* que;
        std::string antes; // "<missing>": no file
        bool guardar;
        std::string despues;
    };
    const Caso casos[] = {
        {"save into a missing file", "<missing>", true, nuevo},
        {"delete from a missing file", "<missing>", false, ""},
        {"a name twice is replaced twice", "A\n1,8,\n1,8,\nB\n1,7,\n1,7,\nA\n1,6,\n1,6,\n", true,
         nuevo + "B\r\n1,7,\r\n1,7,\r\n" + nuevo},
        {"and deleted twice", "A\n1,8,\n1,8,\nB\n1,7,\n1,7,\nA\n1,6,\n1,6,\n", false, "B\r\n1,7,\r\n1,7,\r\n"},
        {"a new name is appended", "B\r\n1,7,\r\n1,7,\r\n", true, "B\r\n1,7,\r\n1,7,\r\n" + nuevo},
        {"names differing in case are others", "a\r\n1,7,\r\n1,7,\r\n", true, "a\r\n1,7,\r\n1,7,\r\n" + nuevo},
        {"the only one deleted", "A\r\n1,8,\r\n1,8,\r\n", false, ""},
        {"a Ctrl-Z tail is dropped", "B\r\n1,7,\r\n1,7,\r\n\x1a", true, "B\r\n1,7,\r\n1,7,\r\n" + nuevo},
    };
    // Kept records come out with CR LF even if they were read with LF, as B shows. Deleting from a
    // missing file leaves an empty one: leer gives "" here, where no file would give "<missing>".
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        if (c.antes == "<missing>")
            limpiar();
        else
            escribir(c.antes);
        std::string error;
        const bool ok =
            c.guardar ? GuardarFiltro(kFicheroFiltros, "A", nuevo, error) : EliminarFiltro(kFicheroFiltros, "A", error);
        EXPECT_TRUE(ok) << error;
        EXPECT_EQ(leer(), c.despues);
        EXPECT_TRUE(restos().empty());
    }
}

TEST_F(Filtros, ADamagedFileIsNotRewritten) {
    const std::string casos[] = {
        "B\n1,7,\n",                                // a record cut short
        std::string(41, 'n') + "\n1,7,\n1,7,\n",     // a name line too long
        "B\n1,7,\n1,7,",                            // the last line without its end
    };
    // Deleting B is refused too, although two of these files do hold that name: rewriting a file
    // that can't be read to its end would drop whatever follows the damage.
    for (const std::string& antes : casos) {
        escribir(antes);
        std::string error;
        EXPECT_FALSE(GuardarFiltro(kFicheroFiltros, "A", RegistroFiltro("A", "1,9,", "1,9,"), error));
        EXPECT_EQ(error, "Bad harmonics filters file");
        EXPECT_FALSE(EliminarFiltro(kFicheroFiltros, "B", error));
        EXPECT_EQ(leer(), antes);
    }
}

void perderTemporal(const std::string& temporal) {
    ::unlink(temporal.c_str()); // the rename then fails
}

TEST_F(Filtros, AFailedRenameLeavesTheFileAsItWas) {
    const std::string antes = "B\r\n1,7,\r\n1,7,\r\n";
    escribir(antes);
    std::string error;
    fx::files::testing::setBeforeRenameHook(perderTemporal);
    EXPECT_FALSE(GuardarFiltro(kFicheroFiltros, "A", RegistroFiltro("A", "1,9,", "1,9,"), error));
    EXPECT_FALSE(error.empty());
    fx::files::testing::setBeforeRenameHook(nullptr);
    EXPECT_EQ(leer(), antes);
    EXPECT_TRUE(restos().empty());
}

// Deleted by another user than root, who writes into a read-only folder.
TEST_F(Filtros, AReadOnlyFolderLeavesTheFileAsItWas) {
    const std::string antes = "B\r\n1,7,\r\n1,7,\r\n";
    escribir(antes);
    // Without write permission on the folder no new file can be created in it and none renamed,
    // whatever the mode of the filter file itself.
    fs::permissions(fx::files::dataFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    // The lambda reports through its string: "" is the expected outcome, a refusal with a message,
    // and other texts name what went wrong.
    const std::string resultado = fxtest::asAnotherUser(
        []() -> std::string {
            std::string error;
            if (EliminarFiltro(kFicheroFiltros, "B", error)) return "deleted";
            return error.empty() ? "nothing said" : "";
        },
        {fx::files::dataFolder()});
    fs::permissions(fx::files::dataFolder(), fs::perms::owner_all);
    EXPECT_EQ(resultado, "");
    EXPECT_EQ(leer(), antes);
    EXPECT_TRUE(restos().empty());
}

TEST_F(Filtros, TheShippedFiltersAreProtectedAndRead) {
    // SetUp removed the data folder's file, so pointing the program folder at the built one makes
    // the list and readableFile arrive at the shipped copy.
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    bool completo = false;
    const auto l = LeerFiltros(kFicheroFiltros, completo);
    EXPECT_TRUE(completo);
    ASSERT_FALSE(l.empty());
    for (const FiltroListado& f : l) {
        SCOPED_TRACE(f.nombre);
        EXPECT_EQ(f.tipo, kTipoProtegido);
        // Opened anew for each filter so that the search starts at the top. BuscarFiltro stops
        // just after the name line, which is why the next two reads get that filter's own value
        // lines.
        auto r = LectorTexto::Abrir(fx::files::readableFile(kFicheroFiltros));
        ASSERT_TRUE(r);
        ASSERT_EQ(BuscarFiltro(*r, f.nombre), Busqueda::Encontrado);
        LineaFiltro vn, in;
        EXPECT_TRUE(LeerLineaFiltro(*r, kArmonicosEditor, true, vn));
        EXPECT_TRUE(LeerLineaFiltro(*r, kArmonicosEditor, true, in));
    }
}

} // namespace

// FILTROS.NRM in each state a user may leave it, read and saved by another user than root (root reads a file of
// mode 000): the filters listed, what the user is told, and what saving a new filter (or deleting one) writes.
// No filter the file held is lost, so no norm loses the filter it names.
TEST_F(Filtros, AFileInAnyStateLosesNoFilter) {
    const std::string dos = "EN 50160\r\n2,8,2,5\r\n2,101,\r\nMine\r\n1,5,101,4\r\n1,101,\r\n";
    const std::string ruta = (fs::path(fx::files::dataFolder()) / kFicheroFiltros).string();
    const std::string nuevo = RegistroFiltro("MYFILT", "1,5,", "1,101,");
    struct Caso {
        const char* que;
        fxtest::Left dejado; // the file as found
        size_t listados;
        std::string error;   // what the list and the savers say ("" for nothing)
        std::string despues; // the file after saving MYFILT ("" for unchanged)
    };
    const std::string ilegible = "The file " + ruta + " cannot be read (";
    const Caso casos[] = {
        {"missing", {}, 0, "", nuevo},
        {"whole", {dos}, 2, "", dos + nuevo},
        {"a byte-order mark", {"\xEF\xBB\xBF" + dos}, 2, "", dos + nuevo},
        {"unreadable", {dos, 0}, 0, ilegible + std::strerror(EACCES) + "); it is left as it is.", ""},
        {"a folder in its place", {std::nullopt, 0, true}, 0, ilegible + "it is a folder); it is left as it is.", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        fxtest::leave(ruta, c.dejado);
        const std::string resultado = fxtest::asAnotherUser(
            [&]() -> std::string {
                std::string mal, dicho;
                bool completo = false;
                const size_t listados = LeerFiltros(kFicheroFiltros, completo, &dicho).size();
                if (listados != c.listados) mal += std::to_string(listados) + " listed; ";
                // A folder in the file's place is silent for the list, which stays complete and
                // empty, but the savers must report it; hence two expectations from one error.
                const std::string esperado = c.dejado.folder ? std::string() : c.error; // the folder is passed over
                if (completo != esperado.empty() || dicho != esperado) mal += "listing said \"" + dicho + "\"; ";
                std::string error;
                const bool guardado = GuardarFiltro(kFicheroFiltros, "MYFILT", nuevo, error);
                // An empty despues means the save must be refused, so equal flags are a mismatch
                // in either direction: saved when it shouldn't be, or refused when it should have
                // worked.
                if (guardado == c.despues.empty()) mal += guardado ? "saved; " : "not saved; ";
                if (!guardado && error != c.error) mal += "save said \"" + error + "\"; ";
                if (!c.despues.empty()) return mal;
                error.clear();
                // Reached only where saving was refused; deleting must then fail with the same
                // message.
                if (EliminarFiltro(kFicheroFiltros, "Mine", error) || error != c.error)
                    mal += "delete said \"" + error + "\"";
                return mal;
            },
            {fx::files::dataFolder()});
        EXPECT_EQ(resultado, "");
        if (c.dejado.folder) {
            EXPECT_TRUE(fs::exists(ruta + "/inner"));
        } else {
            // Only the unreadable case gets to the dereference, and it has bytes; the missing one
            // has a despues. For the byte-order mark case despues is the text without the mark, so
            // saving drops it.
            EXPECT_EQ(fxtest::readText(ruta), c.despues.empty() ? *c.dejado.bytes : c.despues);
        }
    }
    // The last case leaves a folder with something inside, which the plain remove in borrarDatos
    // can't delete, so the whole tree goes here before TearDown.
    fs::remove_all(ruta);
}
