// The driver object of Rekord.qlx: a new object, loading files, its property pages and their buttons.
#include "tests/drivers/std/rekord/rekordtest.h"

#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace fxfix;
using rekordtest::Fichero;
using rekordtest::Objeto;
using rekordtest::fichero;

namespace {

// Phase voltages and a current.
StdFile plano() {
    // The order of these descriptors fixes the order of the values in each row. The tests below
    // address pages by position, and this file gives Voltage, Current and Aparent power as pages
    // 0, 1 and 2, so changing a descriptor can shift them.
    return fichero({{desc(S8, 320), -1}}, {desc(U16, 4), desc(U16, 5), desc(U16, 6), desc(U16, 8)},
                   {{2300, 2310, 2320, 50}, {2301, 2311, 2321, 51}});
}

// Only a current: page 0 has a single property.
StdFile soloCorriente() {
    // With no voltage stored, Current moves up to page 0, whereas it is page 1 for plano(). The
    // single property also puts the alias (0, 1) and the path (0, 2) out of reach.
    return fichero({}, {desc(U16, 9)}, {{10}, {11}});
}

// Sends the command and checks the category, text and function of the TSYExcepcion it must raise.
// An exception of another type is not caught here and fails the calling test.
void esperarExcepcion(const Objeto& o, int codigo, const std::vector<rekordtest::Param>& params, int categoria,
                      const std::string& texto, const std::string& funcion) {
    try {
        o.enviar(codigo, params);
        // Reached only when enviar returned normally. The failure is not fatal, so a caller
        // looping over several inputs goes on to the next one.
        ADD_FAILURE() << codigo << " did not throw";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, categoria);
        EXPECT_EQ(e.DescripcionError, texto);
        EXPECT_EQ(e.NombreFuncion, funcion);
        EXPECT_EQ(e.NombreDll, "Rekord");
    }
}

} // namespace

TEST(Objeto, ANewObjectHasOneReferenceAndNoFile) {
    Objeto o;
    EXPECT_EQ(o->Descripcion(), "Description");
    EXPECT_EQ(o->Alias(), "Surname");
    EXPECT_EQ(o->GetPagesNumber(), 0);
    auto r = o.enviar(201);
    ASSERT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(rekordtest::enteros(r, 0), std::vector<int32_t>{0});
    r = o.enviar(601);
    ASSERT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(rekordtest::enteros(r, 0), std::vector<int32_t>{1});
    // Two parameters go with every code because 10001, 10003 and 10004 declare both as required,
    // and ProgCom would throw before the driver could answer with nothing.
    for (int codigo : {10001, 10003, 10004, 10013, 10021, 10022})
        EXPECT_EQ(o.enviar(codigo, {int32_t(0), int32_t(0)}).ObtNumArrays(), 0) << codigo;
    // One parameter is enough here: 202 and 600 require exactly one and 10002 has only optional
    // ones. 10019 and 10020 declare none, so this also shows that a surplus parameter is accepted.
    for (int codigo : {10002, 10019, 10020, 10023, 202, 600})
        EXPECT_EQ(o.enviar(codigo, {int32_t(0)}).ObtNumArrays(), 0) << codigo;
    // Without a file there is no command page either.
    EXPECT_THROW(o->GetPropertyNumber(-1), TSYExcepcion);

    // After soltar the wrapper holds null and its destructor releases nothing, so the DecRef and
    // delete below are the only release. DecRef answers true when the last reference goes.
    DrivFlex* d = o.soltar();
    EXPECT_TRUE(d->DecRef()) << "the creator's reference is the only one";
    delete d;
}

TEST(Objeto, AnAliasIsCutAt255Characters) {
    Objeto o;
    o->SetAlias(std::string(300, 'a').c_str());
    EXPECT_EQ(o->Alias(), std::string(255, 'a'));
}

TEST(Objeto, TheKindFollowsTheFile) {
    const StdFile eventos = fichero({{desc(U16, 338), 100}, {desc(U16, 340), 900}, {desc(U16, 341), 100}},
                                    {desc(U16, 342), desc(U16, 344)}, {{0x1001, 100}});
    const StdFile estadisticas = fichero(
        {}, {desc(U16, 1300), desc(U16, 1450), desc(U16, 1600), desc(U16, 1650), desc(U16, 1700)}, {{1, 2, 3, 4, 5}});
    const StdFile semanal =
        fichero({}, {desc(U16, 877), desc(U16, 878), desc(U16, 879), desc(U16, 880)}, {{1, 2, 3, 4}});
    // Events and statistics together: the first test that holds wins.
    StdFile ambos = estadisticas;
    // The events' header replaces the statistics' one, then two descriptors and two values per
    // record are appended in the same order. Rows and descriptors must stay equal in number: a
    // time word, five statistics and two event values make eight of each.
    ambos.header = eventos.header;
    ambos.variables.push_back(desc(U16, 342));
    ambos.variables.push_back(desc(U16, 344));
    for (auto& r : ambos.records) {
        r.values.push_back(0x1001);
        r.values.push_back(100);
    }
    const struct {
        const char* nombre;
        StdFile f;
        int tipo;
    } casos[] = {{"plain", plano(), 13},
                 {"events", eventos, 14},
                 {"statistics", estadisticas, 15},
                 {"weekly", semanal, 16},
                 {"events and statistics", ambos, 14}};
    // Each case gets a new object, so a kind left over from the previous file cannot satisfy the
    // check.
    for (const auto& c : casos) {
        Objeto o;
        Fichero f(c.f);
        o.cargar(f.ruta());
        EXPECT_EQ(o->TipoObjeto, c.tipo) << c.nombre;
        EXPECT_GT(o->GetPagesNumber(), 0) << c.nombre;
    }
}

TEST(Objeto, AMissingFileIsReportedAndLeavesNoFile) {
    Objeto o;
    // The folder exists but nothing is written into it, so the file name is the only thing that
    // fails to resolve.
    fxtest::TempDir dir;
    esperarExcepcion(o, 10000, {(dir / "missing.std").string()}, 9, "File not found", "CargarFichero(AnsiString)");
    EXPECT_EQ(o.enviar(10001, {int32_t(0), int32_t(0)}).ObtNumArrays(), 0);
    EXPECT_EQ(o->GetPagesNumber(), 0);
}

TEST(Objeto, ASecondLoadReplacesTheFirst) {
    Objeto o;
    // Both fixtures use the default name file.std; they don't overwrite each other because each
    // Fichero owns its folder.
    Fichero a(plano()), b(soloCorriente());
    o.cargar(a.ruta());
    const int paginasA = o->GetPagesNumber();
    // The first file must have more pages than the second, or the count of one after the second
    // load would not prove that the old pages were dropped.
    ASSERT_GE(paginasA, 2);
    o.cargar(b.ruta());
    ASSERT_EQ(o->GetPagesNumber(), 1) << "the pages of the first file are gone";
    EXPECT_EQ(o->GetPageName(0), "Current");
    // Page -1 holds the buttons OK and Cancel. A load that added its command page to the existing
    // one instead of replacing it would show here as more than two.
    EXPECT_EQ(o->GetPropertyNumber(-1), 2) << "one command page";
    // 10022 turns an absolute page and property into the loaded file's own: 3, 1 becomes 0, 0, the
    // only property this file has.
    auto r = o.enviar(10022, {int32_t(3), int32_t(1)});
    EXPECT_EQ(rekordtest::enteros(r, 0), (std::vector<int32_t>{0, 0})) << "the catalogue of the second file";

    // A failed load leaves the object as it was built: no file, no pages, no command page.
    fxtest::TempDir dir;
    EXPECT_THROW(o.cargar((dir / "missing.std").string()), TSYExcepcion);
    EXPECT_EQ(o->GetPagesNumber(), 0);
    EXPECT_THROW(o->GetPropertyNumber(-1), TSYExcepcion);
    EXPECT_EQ(o.enviar(10001, {int32_t(0), int32_t(0)}).ObtNumArrays(), 0);
}

TEST(Objeto, PropertyPagesMirrorTheLogicalTable) {
    Objeto o;
    Fichero f(plano());
    o.cargar(f.ruta());
    // The file stores three voltages and one current, yet four voltage properties and a third page
    // are expected: Triphasic ~ and Aparent power have no column of their own.
    ASSERT_EQ(o->GetPagesNumber(), 3);
    EXPECT_EQ(o->GetPageName(0), "Voltage");
    EXPECT_EQ(o->GetPageCat(0), 3);
    ASSERT_EQ(o->GetPropertyNumber(0), 4);
    const char* nombres[] = {"Phase 1", "Phase 2", "Phase 3", "Triphasic ~"};
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(o->GetPropertyName(0, q), nombres[q]);
        EXPECT_EQ(o->GetPropertyAcces(0, q), 1);
        EXPECT_EQ(o->GetPropertyControl(0, q), 0);
        EXPECT_EQ(o->GetPropertyOptionsNumber(0, q), 0);
    }
    EXPECT_EQ(o->GetPageName(1), "Current");
    EXPECT_EQ(o->GetPageName(2), "Aparent power");
    EXPECT_EQ(o->GetPropertyName(2, 0), "Phase 1 ~");
    EXPECT_EQ(o->GetPageName(-1), "Commands");
    EXPECT_EQ(o->GetPropertyName(-1, 0), "&OK");
    EXPECT_EQ(o->GetPropertyName(-1, 1), "&Cancel");
    EXPECT_EQ(o->GetPropertyControl(-1, 0), 3);
}

// On page 0, properties 0, 1 and 2 stand for description, alias and path whatever the page shows.
// SetProperty changes the live value while GetProperty answers from the restore point. Reading
// page -1 presses a button, 0 for OK and 1 for Cancel, and the integer receives 1 if it acted. The
// file needs at least three properties on page 0, hence plano().
TEST(Objeto, OkAndCancelRestoreDescriptionAliasAndPath) {
    Objeto o;
    Fichero f(plano());
    o.cargar(f.ruta());
    std::string texto = "untouched";
    o->GetProperty(0, 2, &texto);
    EXPECT_EQ(texto, "") << "the restore point was taken before the load";

    // Cancel goes back to the constructor's restore point.
    o->SetProperty(0, 0, "first description");
    o->SetProperty(0, 1, "first alias");
    // Starts at -1, a value no button answers, so an output left untouched can't pass for a
    // result.
    int hecho = -1;
    o->GetProperty(-1, 1, &hecho);
    EXPECT_EQ(hecho, 1);
    o->GetProperty(0, 0, &texto);
    EXPECT_EQ(texto, "Description");
    o->GetProperty(0, 1, &texto);
    EXPECT_EQ(texto, "Surname");

    // OK takes a new restore point, with the file's path.
    o->SetProperty(0, 0, "kept");
    o->SetProperty(0, 1, "kept alias");
    o->GetProperty(-1, 0, &hecho);
    EXPECT_EQ(hecho, 1);
    o->GetProperty(0, 2, &texto);
    EXPECT_EQ(texto, f.ruta());

    o->SetProperty(0, 0, "changed");
    o->SetProperty(0, 2, "/elsewhere/other.std");
    o->GetProperty(0, 2, &texto);
    EXPECT_EQ(texto, f.ruta()) << "the restore point, not the file's current path";
    o->GetProperty(-1, 1, &hecho);
    EXPECT_EQ(o->Descripcion(), "kept");
    EXPECT_EQ(o->Alias(), "kept alias");
    // The file's path is back too: a new restore point shows it.
    o->SetProperty(0, 2, "/elsewhere/other.std");
    // GetProperty shows only the restore point, so the live path is checked indirectly: Cancel
    // puts it back, OK copies it into the restore point, and the read follows. Had Cancel left the
    // path alone, OK would have stored /elsewhere/other.std.
    o->GetProperty(-1, 1, &hecho);
    o->GetProperty(-1, 0, &hecho);
    o->GetProperty(0, 2, &texto);
    EXPECT_EQ(texto, f.ruta());

    // Any other button does nothing.
    o->SetProperty(0, 0, "not confirmed");
    hecho = -1;
    o->GetProperty(-1, 2, &hecho);
    EXPECT_EQ(hecho, 0);
    o->GetProperty(-1, 7, &hecho);
    EXPECT_EQ(hecho, 0);
    // The live description tells the outcomes apart: a button acting as Cancel would have brought
    // back "kept".
    EXPECT_EQ(o->Descripcion(), "not confirmed");
}

// Cancel must not copy an empty path over the loaded file's path. If it did, the OK that follows
// would store the empty text and the last read would show it.
TEST(Objeto, CancelWithoutARestoredPathKeepsTheFilesOwn) {
    Objeto o;
    Fichero f(plano());
    o.cargar(f.ruta());
    int hecho = 0;
    o->GetProperty(-1, 1, &hecho); // the restore point holds no path: it was taken before the load
    o->GetProperty(-1, 0, &hecho);
    std::string texto;
    o->GetProperty(0, 2, &texto);
    EXPECT_EQ(texto, f.ruta());
}

TEST(Objeto, PropertiesOutsideThePagesDoNothing) {
    Objeto o;
    // Before a load there are no pages, so even 0, 0 is out of range and the description keeps its
    // initial value.
    o->SetProperty(0, 0, "no page yet");
    EXPECT_EQ(o->Descripcion(), "Description");

    Fichero f(soloCorriente());
    o.cargar(f.ruta());
    ASSERT_EQ(o->GetPropertyNumber(0), 1);
    o->SetProperty(0, 1, "beyond the page's properties");
    EXPECT_EQ(o->Alias(), "Surname");
    o->SetProperty(1, 0, "no such page");
    EXPECT_EQ(o->Descripcion(), "Description");
    // An integer written to a text property is dropped, and the read further down still finds
    // "Description". The integer read at the end is the reverse case and leaves its output at 5.
    o->SetProperty(0, 0, 7);
    std::string texto = "untouched";
    o->GetProperty(0, 1, &texto);
    EXPECT_EQ(texto, "untouched");
    o->GetProperty(0, 0, &texto);
    EXPECT_EQ(texto, "Description");
    int valor = 5;
    o->GetProperty(0, 0, &valor);
    EXPECT_EQ(valor, 5);
}

TEST(Objeto, PagesPastThePageCountAnswerNothing) {
    Objeto o;
    Fichero f(soloCorriente());
    o.cargar(f.ruta());
    // One page: page 0 answers, pages 1 up to the special ones append nothing to any read.
    EXPECT_EQ(o.enviar(10001, {int32_t(0), int32_t(0)}).ObtNumArrays(), 1);
    // The list takes the first pages past the count, the neighbours 999, 1524 and 12999 of the
    // special pages 1000, 1525 and 13000, and a negative one. Page -1 is left out because 10013
    // does answer for it.
    for (int pagina : {1, 2, 81, 999, 1002, 1524, 12999, 20000, -5}) {
        for (int codigo : {10001, 604, 10002, 10003, 10004, 10013, 10014, 10015, 10021})
            EXPECT_EQ(o.enviar(codigo, {int32_t(pagina), int32_t(0)}).ObtNumArrays(), 0)
                << "command " << codigo << " page " << pagina;
    }
}

TEST(Objeto, OnlyTheLeakagePageIsOfTheLeakageKind) {
    // Kind 20 belongs to category 81; the special pages beyond the catalogue take the general rule.
    Objeto o;
    Fichero f(soloCorriente());
    o.cargar(f.ruta());
    // The answer for -1, -1 serves as the reference for the general rule: thirteen integers, with
    // the kind at index 1.
    auto sinPagina = o.enviar(10013, {int32_t(-1), int32_t(-1)});
    const auto general = rekordtest::enteros(sinPagina, 0);
    ASSERT_EQ(general.size(), 13u);
    for (const auto& [pagina, propiedad] :
         std::vector<std::pair<int32_t, int32_t>>{{1000, 1000}, {1525, 1525}, {13000, 5000}}) {
        auto r = o.enviar(10013, {pagina, propiedad});
        ASSERT_EQ(r.ObtNumArrays(), 1) << pagina;
        const auto d = rekordtest::enteros(r, 0);
        ASSERT_EQ(d.size(), 13u);
        // Checked apart from the comparison below, which would also hold if the reference itself
        // were of kind 20.
        EXPECT_NE(d[1], 20) << pagina;
        EXPECT_EQ(d, general) << pagina;
    }
}

namespace {
// Records with the three one-cycle voltage wave forms in arrays of `n` (2^n bytes; 0: the header's count).
StdFile ondas(int32_t puntosCabecera, int n, int palabras, int registros = 4) {
    // No rows are passed to fichero, so it adds the time descriptor but no time words; the loop
    // below writes whole records itself. For n other than 0, palabras must agree with it: n = 7 is
    // 128 bytes, or 64 words.
    StdFile f = fichero({{desc(S32, 426), puntosCabecera}},
                        {arrayDesc(WORDS, n, 0), arrayDesc(WORDS, n, 1), arrayDesc(WORDS, n, 2)}, {});
    for (int r = 0; r < registros; ++r) {
        Words w(static_cast<size_t>(palabras));
        // One full sine cycle with amplitude 1000, cut to whole numbers. The same words serve all
        // three phases.
        for (int i = 0; i < palabras; ++i)
            w[static_cast<size_t>(i)] = int16_t(1000 * std::sin(2 * M_PI * i / palabras));
        // The time word comes first to match the descriptor that fichero puts in front. Minutes
        // are 10 * r, so more than six records would run past the hour.
        f.records.push_back(Record({timeWord(2023, 1, 1, 0, 10 * r, 0), w, w, w}));
    }
    return f;
}
} // namespace

TEST(Objeto, ANegativeWaveFormPointCountIsACorruptFile) {
    // The header's count is all that says how long arrays of n = 0 are; negative, it says nothing.
    for (int32_t cuenta : {-1, -64, -1048576, INT32_MIN}) {
        Objeto o;
        Fichero f(ondas(cuenta, 0, 64));
        // Category and function are the same as for a missing file; only the text tells the two
        // failures apart.
        esperarExcepcion(o, 10000, {f.ruta()}, 9, "It has been detected one or more corrupt records",
                         "CargarFichero(AnsiString)");
        EXPECT_EQ(o->GetPagesNumber(), 0) << cuenta;
    }
}

TEST(Objeto, AWaveFormWithoutHarmonicOrdersReadsEveryPage) {
    // 16 points a cycle: the analysis has no orders for it, and its pages answer without them.
    Objeto o;
    Fichero f(ondas(16, 0, 16));
    o.cargar(f.ruta());
    const int paginas = o->GetPagesNumber();
    ASSERT_GT(paginas, 0);
    // Nothing is compared in these loops: the test passes if no read throws, whatever the answers
    // hold.
    for (int pagina = 0; pagina < paginas; ++pagina)
        for (int propiedad = 0; propiedad < o->GetPropertyNumber(pagina); ++propiedad)
            o.enviar(10001, {pagina, propiedad});
    // Page 13000 takes properties made of a group and an index, here 1000 to 1007 up to 9000 to
    // 9007, 72 reads in all.
    for (int grupo = 1000; grupo <= 9000; grupo += 1000)
        for (int k = 0; k <= 7; ++k)
            o.enviar(10001, {int32_t(13000), int32_t(grupo + k)});
}

TEST(Objeto, WaveFormAnswersAreSizedByWhatTheRecordsHold) {
    // A huge count in the header beside arrays of 64 words: every answer is sized by the 64 points stored.
    for (int32_t cuenta : {100000, INT32_MAX, 64}) {
        SCOPED_TRACE(cuenta);
        Objeto o;
        Fichero f(ondas(cuenta, 7, 64));
        o.cargar(f.ruta());
        // The page and property are looked up through 10022 rather than written as numbers, and
        // are checked before the next commands use them.
        auto t = o.enviar(10022, {int32_t(35), int32_t(2)});
        const auto pv = rekordtest::enteros(t, 0);
        ASSERT_EQ(pv.size(), 2u);
        ASSERT_GE(pv[1], 0);
        auto v = o.enviar(10001, {pv[0], pv[1]});
        ASSERT_EQ(v.ObtNumArrays(), 2);
        // Four records, three phases and 64 points give 768 values for each of the three header
        // counts.
        EXPECT_EQ(rekordtest::dobles(v, 0).size(), 4u * 3 * 64) << "records x phases x points";
        auto tiempos = o.enviar(10002, {pv[0], pv[1]});
        for (int i = 0; i < tiempos.ObtNumArrays(); ++i) {
            tiempos.Posicionar(i);
            // Only an upper limit: the time arrays may be shorter than the 768 values, but not
            // grow with the header's count.
            EXPECT_LE(tiempos.DameNumero(), 4 * 3 * 64) << i;
        }
    }
    // No fixed arrays at all: the header's count, bounded as arrays are resampled.
    Objeto o;
    Fichero f(fichero({{desc(S32, 426), 100000}}, {desc(U16, 4)}, {{2300}, {2301}}));
    o.cargar(f.ruta());
    EXPECT_EQ(o.enviar(10001, {int32_t(0), int32_t(0)}).ObtNumArrays(), 1);
}

TEST(Objeto, PropertiesPastAPagesCountAnswerNothing) {
    // Two voltage properties on page 0: properties 2 and up append nothing, as pages past the count.
    Objeto o;
    // With two phases the page stops at property 1, so 2 is the first one past its end; 7 and 50
    // lie further out.
    Fichero f(fichero({}, {desc(U16, 4), desc(U16, 5)}, {{2300, 2310}, {2301, 2311}}));
    o.cargar(f.ruta());
    for (int propiedad : {0, 1})
        EXPECT_EQ(o.enviar(10001, {int32_t(0), int32_t(propiedad)}).ObtNumArrays(), 1) << propiedad;
    for (int propiedad : {2, 7, 50}) {
        for (int codigo : {10001, 10002, 10003, 10004, 10013, 10014, 10015, 10021})
            EXPECT_EQ(o.enviar(codigo, {int32_t(0), int32_t(propiedad)}).ObtNumArrays(), 0)
                << "command " << codigo << " property " << propiedad;
    }
}
