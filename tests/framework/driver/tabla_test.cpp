// Property pages: building a page, the copies a plug-in object keeps, and the errors of every getter.
#include "tests/framework/driver/errores.h"
#include "tests/framework/driver/prueba.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

Option opcion(const char* texto, int valor)
{
    Option o{};
    std::strncpy(o.Texto, texto, sizeof o.Texto);
    o.Valor = valor;
    return o;
}

// A page of three properties; the second has two options.
std::unique_ptr<Tabla> pagina(const char* nombre, int categoria)
{
    auto t = std::make_unique<Tabla>();
    // Creates the three positions that the calls below fill as 0, 1 and 2.
    t->EntrarPagina(nombre, 3, categoria);
    const Option opciones[] = {opcion("Uno", 1), opcion("Dos", 2)};
    t->EntrarPropiedad(0, 1, 1, 0, "Primera", 0, 0, 0, 0, nullptr);
    // Access 0, control 2 and the distinct numbers 11, 22 and 33 differ from the neighbours'
    // values, so a getter that reads the wrong property or mixes up two fields is noticed.
    t->EntrarPropiedad(1, 1, 0, 2, "Segunda", 11, 22, 33, 2, opciones);
    t->EntrarPropiedad(2, 1, 1, 3, "Tercera", 0, 0, 0, 0, nullptr);
    return t;
}

TEST(Tabla, EntrarPropiedadFillsOrGrowsByOneAndIgnoresOtherPositions)
{
    Tabla t;
    t.EntrarPagina("P", 2, 5);
    EXPECT_EQ(t.NumeroPropiedades(), 2);
    // Position 2 equals the current count, so the page grows from 2 to 3 properties.
    t.EntrarPropiedad(2, 1, 1, 0, "nueva", 0, 0, 0, 0, nullptr);
    EXPECT_EQ(t.NumeroPropiedades(), 3);
    EXPECT_EQ(t.DamePropiedad(2)->Nombre, "nueva");
    // With three properties, 0 to 2 refill and 3 would append. Position 4 would leave a gap and -1
    // lies before the start, so both calls are dropped without an error and the count stays 3.
    t.EntrarPropiedad(4, 1, 1, 0, "lejos", 0, 0, 0, 0, nullptr);
    t.EntrarPropiedad(-1, 1, 1, 0, "antes", 0, 0, 0, 0, nullptr);
    EXPECT_EQ(t.NumeroPropiedades(), 3);

    // Refilling a property replaces its options.
    const Option dos[] = {opcion("a", 1), opcion("b", 2)};
    t.EntrarPropiedad(0, 1, 1, 0, "x", 0, 0, 0, 2, dos);
    // The count of 0 decides, not the array, which is still passed: the two options of the line
    // before must go.
    t.EntrarPropiedad(0, 1, 1, 0, "x", 0, 0, 0, 0, dos);
    EXPECT_TRUE(t.DamePropiedad(0)->Opciones.empty());

    t.EliminarPagina();
    EXPECT_EQ(t.NumeroPropiedades(), 0);
}

TEST(Tabla, NamesAreCutAt79Characters)
{
    const std::string cien(100, 'n');
    Tabla t;
    t.EntrarPagina(cien.c_str(), 1, 3);
    t.EntrarPropiedad(0, 1, 1, 0, cien.c_str(), 0, 0, 0, 0, nullptr);
    EXPECT_EQ(t.Nombre(), std::string(79, 'n'));
    EXPECT_EQ(t.DamePropiedad(0)->Nombre, std::string(79, 'n'));
    // A null name is accepted and replaces the earlier one with empty text.
    t.EntrarPagina(nullptr, 0, 3);
    EXPECT_EQ(t.Nombre(), "");
}

TEST(PaginasDeDrivFlex, AddTablaKeepsADeepCopy)
{
    DrivPrueba d;
    auto original = pagina("Ajustes", 5);
    d.AddTabla(original.get());
    // The original is first changed and then destroyed. Had the object kept the pointer or shared
    // the properties, the reads below would find "cambiada" or freed memory instead of "Segunda".
    original->EntrarPropiedad(1, 1, 1, 1, "cambiada", 0, 0, 0, 0, nullptr);
    original.reset();

    ASSERT_EQ(d.GetPagesNumber(), 1);
    EXPECT_EQ(d.GetPageName(0), "Ajustes");
    EXPECT_EQ(d.GetPageCat(0), 5);
    EXPECT_EQ(d.GetPropertyNumber(0), 3);
    EXPECT_EQ(d.GetPropertyName(0, 1), "Segunda");
    EXPECT_EQ(d.GetPropertyAcces(0, 1), 0);
    EXPECT_EQ(d.GetPropertyControl(0, 1), 2);
    int bajo = 0, alto = 0;
    // The result is the first of the three numbers given to EntrarPropiedad (11). The low bound
    // comes from the third (33) and the high one from the second (22), not in the order they were
    // entered.
    EXPECT_EQ(d.GetPropertyRange(0, 1, &bajo, &alto), 11);
    EXPECT_EQ(bajo, 33);
    EXPECT_EQ(alto, 22);
    EXPECT_EQ(d.GetPropertyOptionsNumber(0, 1), 2);
    EXPECT_EQ(d.GetPropertyOption(0, 1, 1), "Dos");
    // A null table is ignored: no error, no empty page.
    d.AddTabla(nullptr);
    EXPECT_EQ(d.GetPagesNumber(), 1);
}

TEST(PaginasDeDrivFlex, DeleteTablaMovesLaterPagesDown)
{
    DrivPrueba d;
    // Each page is a temporary that dies at the end of its statement, which works because AddTabla
    // copies it.
    for (const char* n : {"cero", "uno", "dos"})
        d.AddTabla(pagina(n, 3).get());
    // The pages are 0 to 2, so 3 is one past the end. Both calls out of range change nothing and
    // throw nothing.
    d.DeleteTabla(3);
    d.DeleteTabla(-1);
    EXPECT_EQ(d.GetPagesNumber(), 3);
    d.DeleteTabla(0);
    ASSERT_EQ(d.GetPagesNumber(), 2);
    EXPECT_EQ(d.GetPageName(0), "uno");
    EXPECT_EQ(d.GetPageName(1), "dos");
}

TEST(PaginasDeDrivFlex, AnOptionTextFillingAllItsBytesReadsAsText)
{
    Option llena;
    // Leaves no terminating zero in the field, so a reader that searched for one would run on into
    // the bytes behind it. The text must come back cut to 49 characters.
    std::memset(llena.Texto, 'z', sizeof llena.Texto);
    llena.Valor = 3;
    Tabla t;
    t.EntrarPagina("P", 1, 5);
    t.EntrarPropiedad(0, 1, 1, 0, "p", 0, 0, 0, 1, &llena);
    DrivPrueba d;
    d.AddTabla(&t);
    EXPECT_EQ(d.GetPropertyOption(0, 0, 0), std::string(49, 'z'));
}

TEST(PaginasDeDrivFlex, TheCommandTableIsPageMinusOne)
{
    DrivPrueba d;
    d.AddTabla(pagina("Ajustes", 5).get());
    // Not deleted here: ponerComandos hands the table to the object, whose destructor frees it.
    auto* comandos = new Tabla;
    comandos->EntrarPagina("Commands", 3, 5);
    comandos->EntrarPropiedad(0, 1, 1, 3, "&OK", 0, 0, 0, 0, nullptr);
    comandos->EntrarPropiedad(1, 1, 1, 3, "&Cancel", 0, 0, 0, 0, nullptr);
    comandos->EntrarPropiedad(2, 1, 1, 2, "Ac&tivate", 0, 0, 0, 0, nullptr);
    d.ponerComandos(comandos);

    EXPECT_EQ(d.GetPropertyNumber(-1), 3);
    // Page -5 reaches the same table as -1, so the getter does not insist on exactly -1.
    EXPECT_EQ(d.GetPropertyNumber(-5), 3);
    EXPECT_EQ(d.GetPageName(-1), "Commands");
    EXPECT_EQ(d.GetPropertyName(-1, 2), "Ac&tivate");
    EXPECT_EQ(d.GetPropertyControl(-1, 2), 2);
    EXPECT_EQ(d.GetPagesNumber(), 1); // not counted among the pages
}

// Every getter against a page that does not exist, a property that does not exist, and the command page of an
// object without a command table: the category, the error text and the function name.
TEST(PaginasDeDrivFlex, EveryGetterFailsWithItsOwnError)
{
    constexpr const char* kPagina = "PARAMETER'S ERROR: Page doesn't exist";
    constexpr const char* kPropiedad = "PARAMETER'S ERROR: Property doesn't exist";
    // In the function-name field, which holds 57 characters.
    constexpr const char* kNoSoportada = "ERRONEOUS COMMAND: This function is not supported by this";
    struct Fallo {
        int categoria;
        const char* texto;
        const char* funcion;
    };
    using Llamada = std::function<void(DrivFlex&, int pagina, int propiedad)>;
    // One row per getter, with the error expected for a page past the end, for a property outside
    // its page (nullopt where the getter takes no property) and for page -1 while there is no
    // command table.
    struct Caso {
        const char* getter;
        Llamada llamada;
        Fallo sinPagina;
        std::optional<Fallo> sinPropiedad;
        Fallo comandosSinTabla;
    };
    // Named because GetPageCat uses it twice: it treats page -1 like any missing page.
    const Fallo pagina7 = {7, kPagina, "GetPageCat(int)"};
    auto noSoportada = Fallo{3, kPagina, kNoSoportada};
    // The rows are not uniform, and callers can see the differences. GetPropertyName reports a
    // missing page under the name GetPropertyNumber(int). For page -1 without a command table,
    // GetPropertyNumber, GetPageName, GetPropertyName and GetPropertyControl fail with category 3
    // and the "not supported" text in the function name, while the other five give the category 7
    // error of a missing page.
    const Caso casos[] = {
        {"GetPropertyNumber", [](DrivFlex& d, int p, int) { d.GetPropertyNumber(p); },
         {7, kPagina, "GetPropertyNumber(int)"}, std::nullopt, noSoportada},
        {"GetPageName", [](DrivFlex& d, int p, int) { d.GetPageName(p); }, {7, kPagina, "GetPageName(int)"},
         std::nullopt, noSoportada},
        {"GetPageCat", [](DrivFlex& d, int p, int) { d.GetPageCat(p); }, pagina7, std::nullopt, pagina7},
        {"GetPropertyName", [](DrivFlex& d, int p, int q) { d.GetPropertyName(p, q); },
         {7, kPagina, "GetPropertyNumber(int)"}, Fallo{7, kPropiedad, "GetPropertyName(int,int)"}, noSoportada},
        {"GetPropertyAcces", [](DrivFlex& d, int p, int q) { d.GetPropertyAcces(p, q); },
         {7, kPagina, "GetPropertyAcces(int,int)"}, Fallo{7, kPropiedad, "GetPropertyAcces(int,int)"},
         {7, kPagina, "GetPropertyAcces(int,int)"}},
        {"GetPropertyControl", [](DrivFlex& d, int p, int q) { d.GetPropertyControl(p, q); },
         {7, kPagina, "GetPropertyControl(int,int)"}, Fallo{7, kPropiedad, "GetPropertyControl(int,int)"},
         noSoportada},
        {"GetPropertyRange",
         [](DrivFlex& d, int p, int q) {
             // Left unset because each call made through this row is expected to throw, and
             // nothing reads them afterwards.
             int a, b;
             d.GetPropertyRange(p, q, &a, &b);
         },
         {7, kPagina, "GetPropertyRange(i,i,i*,i*)"}, Fallo{7, kPropiedad, "GetPropertyRange(i,i,i*,i*)"},
         {7, kPagina, "GetPropertyRange(i,i,i*,i*)"}},
        {"GetPropertyOptionsNumber", [](DrivFlex& d, int p, int q) { d.GetPropertyOptionsNumber(p, q); },
         {7, kPagina, "GetPropertyOptionsNumber(int,int)"},
         Fallo{7, kPropiedad, "GetPropertyOptionsNumber(int,int)"}, {7, kPagina, "GetPropertyOptionsNumber(int,int)"}},
        {"GetPropertyOption", [](DrivFlex& d, int p, int q) { d.GetPropertyOption(p, q, 0); },
         {7, kPagina, "GetPropertyOption(int,int,int)"}, Fallo{7, kPropiedad, "GetPropertyOption(int,int,int)"},
         {7, kPagina, "GetPropertyOption(int,int,int)"}},
    };
    DrivPrueba d;
    d.AddTabla(pagina("Ajustes", 5).get());
    auto esperar = [&](const Caso& c, int p, int q, const Fallo& f) {
        esperarError(excepcionDe([&] { c.llamada(d, p, q); }), f.categoria, f.texto, f.funcion);
    };
    // Has to run before ponerComandos below, since the last check of each round needs an object
    // without a command table.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.getter);
        // The object holds one page with three properties, so page 1 and the properties 3 and -1
        // are the nearest values outside the valid ranges.
        esperar(c, 1, 0, c.sinPagina);
        if (c.sinPropiedad) {
            esperar(c, 0, 3, *c.sinPropiedad);
            esperar(c, 0, -1, *c.sinPropiedad);
        }
        esperar(c, -1, 0, c.comandosSinTabla);
    }

    // With a command table of one property, a missing button is a missing property.
    auto* comandos = new Tabla;
    // Only position 0 exists, so asking for button 1 gets past the page check and fails on the
    // property, with category 7 instead of 3.
    comandos->EntrarPagina("Commands", 1, 5);
    d.ponerComandos(comandos);
    esperarError(excepcionDe([&] { d.GetPropertyName(-1, 1); }), 7, kPropiedad, "GetPropertyName(int,int)");
    esperarError(excepcionDe([&] { d.GetPropertyControl(-1, 1); }), 7, kPropiedad, "GetPropertyControl(int,int)");
    // An option outside the property's options is an error, not a read.
    esperarError(excepcionDe([&] { d.GetPropertyOption(0, 1, 2); }), 7, kPropiedad, "GetPropertyOption(int,int,int)");
    esperarError(excepcionDe([&] { d.GetPropertyOption(0, 1, -1); }), 7, kPropiedad, "GetPropertyOption(int,int,int)");
    // Property 0 has no options, so even option 0 is out of range. A bad option is reported with
    // the text of a missing property.
    esperarError(excepcionDe([&] { d.GetPropertyOption(0, 0, 0); }), 7, kPropiedad, "GetPropertyOption(int,int,int)");
}

} // namespace
