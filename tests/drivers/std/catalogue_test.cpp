// The STD catalogue: the category table both ways, and the pages and variables a file publishes.
#include "tests/drivers/std/stdtest.h"

#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/catalogue/stdcatalogue.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <set>

using namespace fxfix;
using fx::stdfile::CategoriaACodigo;
using fx::stdfile::Celda;
using fx::stdfile::MapearDescriptor;

namespace {

// Writes to the user's settings. The tests call it before building the generator that has to see
// the new value.
void ponerAjuste(const char* nombre, int valor) {
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").writeDword(nombre, valor);
}

// In these categories a cell's code is an array subcode, not an ordinary variable code. The two
// ranges of numbers overlap (104 is both), so a code taken from a cell means nothing without this
// check.
bool esCategoriaDeArrays(int c) { return (c >= 67 && c <= 69) || c == 81; }

uint16_t arr(int subcodigo) { return arrayDesc(WORDS, 2, subcodigo); }

// A file of one record per descriptor list (each value 0 or two-word arrays).
StdFile ficheroCon(std::vector<uint16_t> variables, std::vector<HeaderValue> cabecera = {}) {
    StdFile f;
    // Caller header values follow the fixed one, and caller variables follow the time variable
    // 313, so a descriptor passed first is the record's second value.
    f.header = {{desc(U16, 300), 2000}};
    f.header.insert(f.header.end(), cabecera.begin(), cabecera.end());
    f.variables = {desc(U32, 313)};
    f.variables.insert(f.variables.end(), variables.begin(), variables.end());
    std::vector<Value> valores = {timeWord(2023, 1, 1, 0, 0, 0)};
    // Starts at 1 because value 0 is the time word. The top four bits of a descriptor hold its
    // type; an array needs two words here because arr() declares a length of 2.
    for (size_t i = 1; i < f.variables.size(); ++i)
        valores.push_back(f.variables[i] >> 12 == WORDS ? Value(Words{1, 2}) : Value(0));
    f.records = {Record(valores)};
    return f;
}

// The path is kept beside the generator because the table's name is built from it, and one test
// loads the same file again with another reader.
struct Generado {
    std::string ruta;
    std::unique_ptr<TFileGenSTD> gen;
};

Generado generar(const StdFile& f) {
    static fxtest::TempDir dir; // the files outlive their generators within one test process
    // The counter gives each file its own name, so a second call in the same test does not
    // overwrite the first one's file.
    static int n = 0;
    Generado g;
    g.ruta = (dir / ("file" + std::to_string(n++) + ".std")).string();
    // The file must be on disk first: the generator loads it in its constructor and throws when it
    // is missing.
    fxtest::writeFile(g.ruta, build(f));
    g.gen = std::make_unique<TFileGenSTD>(g.ruta);
    return g;
}

// Page names with their variable names, as the logical table holds them.
std::vector<std::pair<std::string, std::vector<std::string>>> paginas(const TFileGen& g) {
    std::vector<std::pair<std::string, std::vector<std::string>>> p;
    for (int i = 0; i < g.DameNumeroPaginas(); ++i) {
        std::vector<std::string> v;
        for (int j = 0; j < g.DameNumeroVariables(i); ++j)
            v.push_back(g.DameNombreVariable(i, j));
        p.emplace_back(g.DameNombrePagina(i), v);
    }
    return p;
}

// Walks categories first and positions second, so the result comes out sorted and can be compared
// with a literal list.
std::vector<std::pair<int, int>> celdas(const TFileGenSTD& g, int valor) {
    std::vector<std::pair<int, int>> c;
    for (int k = 0; k < fx::stdfile::kCategorias; ++k)
        for (int s = 0; s < fx::stdfile::kPosiciones; ++s)
            if (g.DameCatalogo().DameCelda(k, s) == valor)
                c.emplace_back(k, s);
    return c;
}

// Categories are counted one by one so that the tests can compare the sum with the page count:
// each occupied category should make one page.
int ocupadas(const TFileGenSTD& g) {
    int n = 0;
    for (int k = 0; k < fx::stdfile::kCategorias; ++k)
        n += g.CategoriaOcupada(k);
    return n;
}

bool terminaEn(const std::string& s, const std::string& fin) {
    // The length check has to come first: with a shorter s the unsigned subtraction would wrap and
    // compare would throw.
    return s.size() >= fin.size() && s.compare(s.size() - fin.size(), fin.size(), fin) == 0;
}

} // namespace

TEST(Catalogo, CodeToCellAndBack) {
    // Shared by both loops below, so a cell used by an ordinary code and by an array is caught
    // too.
    std::set<std::pair<int, int>> vistas;
    int mapeados = 0;
    // 4096 covers the twelve bits below the type, which is every code a descriptor can hold. The
    // type here is S32 while the way back uses U16, so the cell must not depend on the value's
    // type.
    for (int codigo = 0; codigo < 4096; ++codigo) {
        const Celda c = MapearDescriptor(desc(S32, codigo), true);
        if (!c.valida())
            continue;
        ++mapeados;
        EXPECT_FALSE(esCategoriaDeArrays(c.categoria)) << codigo;
        EXPECT_EQ(CategoriaACodigo(c.categoria, c.posicion), codigo);
        // insert reports false in second when the pair is already there, which means that an
        // earlier code claimed the cell.
        EXPECT_TRUE(vistas.insert({c.categoria, c.posicion}).second) << "two codes share a cell: " << codigo;
    }
    for (int sub = 0; sub < 256; ++sub) {
        const Celda c = MapearDescriptor(arr(sub), true);
        if (!c.valida())
            continue;
        ++mapeados;
        EXPECT_TRUE(esCategoriaDeArrays(c.categoria)) << sub;
        EXPECT_EQ(CategoriaACodigo(c.categoria, c.posicion), sub);
        EXPECT_TRUE(vistas.insert({c.categoria, c.posicion}).second) << "two arrays share a cell: " << sub;
    }
    // And every cell with a code maps back to itself.
    int conCodigo = 0;
    for (int k = 0; k < fx::stdfile::kCategorias; ++k)
        for (int s = 0; s < fx::stdfile::kPosiciones; ++s) {
            // A negative code marks a cell with no descriptor of its own, such as those of the
            // calculated pages.
            const int codigo = CategoriaACodigo(k, s);
            if (codigo < 0)
                continue;
            ++conCodigo;
            // The descriptor must be rebuilt as the kind the category holds: subcode 104 belongs
            // to category 69, while ordinary code 104 lies elsewhere.
            const uint16_t d = esCategoriaDeArrays(k) ? arr(codigo) : desc(U16, codigo);
            EXPECT_EQ(MapearDescriptor(d, true), (Celda{k, s})) << k << " " << s;
        }
    // The first two loops show that a mapped code returns from its cell, the third that a coded
    // cell returns from its code. Equal counts confirm that neither side has entries the other
    // lacks.
    EXPECT_EQ(conCodigo, mapeados);
    EXPECT_EQ(CategoriaACodigo(34, 0), -1) << "calculated pages have no codes";
    EXPECT_EQ(CategoriaACodigo(82, 0), -1);
    // Variable codes leave 64 positions to a category, 0 to 63, so 64 is the first one outside.
    EXPECT_EQ(CategoriaACodigo(0, 64), -1);
    EXPECT_EQ(CategoriaACodigo(-1, 0), -1);
}

TEST(Catalogo, FirstAndLastOfEachRow) {
    struct Caso {
        uint16_t descriptor;
        int categoria, posicion;
    };
    // Codes within a category need not be consecutive: category 0 starts at code 0 and has 1015 at
    // position 14. Many rows come in threes, 100 codes apart in neighbouring categories: 0, 100
    // and 200 open categories 0, 1 and 2. Category 69 skips subcode 143, so 142 is at 38 and 144
    // at 39, and from there the position is the subcode minus 105.
    const Caso casos[] = {
        {desc(U16, 0), 0, 0},        {desc(U16, 1015), 0, 14},     {desc(U16, 100), 1, 0},
        {desc(U16, 1115), 1, 14},    {desc(U16, 200), 2, 0},       {desc(U16, 1215), 2, 14},
        {desc(U16, 8), 3, 0},        {desc(U16, 59), 3, 4},        {desc(U16, 108), 4, 0},
        {desc(U16, 159), 4, 4},      {desc(U16, 208), 5, 0},       {desc(U16, 259), 5, 4},
        {desc(U16, 12), 6, 0},       {desc(U16, 219), 8, 7},       {desc(U16, 20), 9, 0},
        {desc(U16, 227), 11, 7},     {desc(U16, 28), 12, 0},       {desc(U16, 235), 14, 7},
        {desc(U16, 36), 15, 0},      {desc(U16, 243), 17, 7},      {desc(U16, 44), 18, 0},
        {desc(U16, 255), 18, 5},     {desc(U16, 1009), 19, 0},     {desc(U16, 45), 19, 3},
        {desc(U16, 46), 20, 0},      {desc(U16, 51), 20, 5},       {desc(U16, 52), 21, 0},
        {desc(U16, 1214), 21, 17},   {desc(U16, 60), 22, 0},       {desc(U16, 62), 22, 2},
        {desc(U16, 63), 23, 0},      {desc(U16, 964), 23, 62},     {desc(U16, 66), 24, 0},
        {desc(U16, 80), 24, 14},     {desc(U16, 81), 25, 0},       {desc(U16, 182), 26, 0},
        {desc(U16, 184), 26, 2},     {desc(U16, 85), 27, 0},       {desc(U16, 333), 27, 17},
        {desc(U16, 501), 28, 2},     {desc(U16, 799), 33, 50},     {desc(U16, 1000), 36, 0},
        {desc(U16, 1201), 36, 5},    {desc(U16, 146), 38, 0},      {desc(U16, 151), 38, 5},
        {desc(U16, 246), 39, 0},     {desc(U16, 251), 39, 5},      {desc(U16, 500), 40, 0},
        {desc(U16, 750), 40, 5},     {desc(U16, 809), 41, 0},      {desc(U16, 814), 41, 5},
        {desc(U16, 803), 42, 0},     {desc(U16, 808), 42, 5},      {desc(U16, 817), 45, 0},
        {desc(U16, 820), 45, 3},     {desc(U16, 1109), 46, 0},     {desc(U16, 145), 46, 3},
        {desc(U16, 1209), 47, 0},    {desc(U16, 245), 47, 3},      {desc(U16, 1300), 48, 0},
        {desc(U16, 1599), 53, 49},   {arr(6), 67, 0},              {arr(54), 67, 48},
        {arr(55), 68, 0},            {arr(103), 68, 48},           {arr(104), 69, 0},
        {arr(142), 69, 38},          {arr(144), 69, 39},           {arr(153), 69, 48},
        {desc(U16, 825), 70, 0},     {desc(U16, 854), 70, 7},      {desc(U16, 829), 71, 0},
        {desc(U16, 858), 71, 7},     {desc(U16, 833), 72, 0},      {desc(U16, 862), 72, 7},
        {desc(U16, 837), 73, 0},     {desc(U16, 866), 73, 7},      {desc(U16, 841), 74, 0},
        {desc(U16, 869), 74, 5},     {desc(U16, 844), 75, 0},      {desc(U16, 872), 75, 5},
        {desc(U16, 848), 76, 0},     {desc(U16, 879), 76, 3},      {desc(U16, 880), 76, 7},
        {desc(U16, 847), 77, 0},     {desc(U16, 873), 77, 1},      {desc(U16, 877), 78, 0},
        {desc(U16, 889), 78, 10},    {desc(U16, 1029), 79, 0},     {desc(U16, 1229), 79, 2},
        {desc(U16, 312), 80, 0},     {arr(154), 81, 0},            {arr(155), 81, 1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MapearDescriptor(c.descriptor, true), (Celda{c.categoria, c.posicion})) << std::hex << c.descriptor;
}

TEST(Catalogo, DescriptorsWithoutVariables) {
    // Several of these sit right beside a mapped one: 1600 follows 1599, subcode 5 precedes 6, 156
    // follows 155, and 143 is the gap inside category 69.
    for (uint16_t d : {uint16_t(0x3000), desc(U32, 313), desc(U16, 342), desc(U16, 1600), desc(U16, 1749),
                       desc(U16, 4095), arr(0), arr(5), arr(143), arr(156), arr(161), arr(162), arr(255)})
        EXPECT_FALSE(MapearDescriptor(d, true).valida()) << std::hex << d;
    // The out-of-limits counters only with their option.
    for (int codigo : {806, 808, 812, 814})
        EXPECT_FALSE(MapearDescriptor(desc(U16, codigo), false).valida()) << codigo;
    // 805 and 811 end the halves that need no option: 803 to 805 in category 42 and 809 to 811 in
    // category 41.
    EXPECT_TRUE(MapearDescriptor(desc(U16, 805), false).valida());
    EXPECT_TRUE(MapearDescriptor(desc(U16, 811), false).valida());

    // The file also has its time variable 313, which has no cell either, so the page count is
    // zero.
    auto g = generar(ficheroCon({0x3000, arr(162)}));
    EXPECT_EQ(g.gen->DameNumeroPaginas(), 0) << "the filler and unlisted arrays publish nothing";
}

TEST(Catalogo, PagesSkipEmptyCategories) {
    // Codes 8, 9 and 10 go to category 3 and code 44 to category 18; the empty categories between
    // them must not leave pages.
    auto g = generar(ficheroCon({desc(U16, 8), desc(U16, 9), desc(U16, 10), desc(U16, 44)}));
    const TFileGenSTD& s = *g.gen;
    ASSERT_EQ(s.DameNumeroPaginas(), 2);
    EXPECT_EQ(s.DameNombrePagina(0), "Current");
    EXPECT_EQ(s.DameNombrePagina(1), "Frequency");
    EXPECT_EQ(s.DameNumeroVariables(0), 4) << "three phases and their calculated mean";
    EXPECT_TRUE(terminaEn(s.DameNombreVariable(0, 3), " ~"));
    EXPECT_FALSE(terminaEn(s.DameNombreVariable(0, 2), " ~"));
    EXPECT_EQ(s.DameNombreTabla(), g.ruta + "-0");
    // Three currents, their calculated mean and the frequency.
    EXPECT_EQ(s.DameNumeroTotalVariables(), 5);
    // The page code is 3 for both pages, so it does not identify the category; DameCategoria does.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(s.DameCodigoPagina(i), 3);
    // A variable's code is its category times 64 plus its position: 3 x 64 + 3 = 195 for the mean,
    // and 18 x 64 = 1152 for the frequency.
    EXPECT_EQ(s.DameCodigoVariable(0, 3), 3 * 64 + 3);
    EXPECT_EQ(s.DameCodigoVariable(1, 0), 18 * 64 + 0);

    EXPECT_EQ(s.DameCategoria(0), 3);
    EXPECT_EQ(s.DameCategoria(1), 18);
    // Page 2 is one past the last and gives -1, yet 1000, 13000 and -3 below come back unchanged.
    // A result that is not -1 is therefore no proof that the page exists.
    EXPECT_EQ(s.DameCategoria(2), -1);
    EXPECT_EQ(s.DameCategoria(-1), -1);
    EXPECT_EQ(s.DameCategoria(1000), 1000);
    EXPECT_EQ(s.DameCategoria(13000), 13000);
    EXPECT_EQ(s.DameCategoria(-3), -3);
    // The way back from category to page; an empty category such as 4 has no page and gives -1.
    EXPECT_EQ(s.DamePagina(3), 0);
    EXPECT_EQ(s.DamePagina(18), 1);
    EXPECT_EQ(s.DamePagina(4), -1);
    EXPECT_EQ(s.DamePagina(-1), -1);
    // DameVariable turns a position into an index within the page and DamePosicion does the
    // opposite. They agree here because positions 0 to 3 are all filled; a gap would separate
    // them.
    EXPECT_EQ(s.DameVariable(18, 0), 0);
    EXPECT_EQ(s.DameVariable(3, 3), 3);
    EXPECT_EQ(s.DameVariable(3, 4), -1);
    EXPECT_EQ(s.DamePosicion(3, 3), 3);
    EXPECT_EQ(s.DamePosicion(3, 4), -1);
    EXPECT_EQ(s.DamePosicion(3, -1), -1);
    EXPECT_EQ(s.DamePosicion(82, 0), -1);
    EXPECT_EQ(s.ContarPosiciones(3), 4);
    // The 5 lies above bit 23 and is masked off, which leaves category 3.
    EXPECT_EQ(s.ContarPosiciones(3 | 0x5000000), 4) << "only the low 24 bits count";
    EXPECT_EQ(s.ContarPosiciones(-1), 0);
    EXPECT_EQ(ocupadas(s), s.DameNumeroPaginas());
}

TEST(Catalogo, CalculatedVariablesAndIgnoringThem) {
    // Three phases each of voltage and current, then three phases of three further groups (12, 20
    // and 28 onwards), with no three-phase totals, so those have to be calculated.
    const StdFile f = ficheroCon({desc(U16, 4),  desc(U16, 5),  desc(U16, 6),  desc(U16, 8),  desc(U16, 9),
                                  desc(U16, 10), desc(U16, 12), desc(U16, 14), desc(U16, 16), desc(U16, 20),
                                  desc(U16, 22), desc(U16, 24), desc(U16, 28), desc(U16, 30), desc(U16, 32)});
    auto g = generar(f);
    // One calculated cell each in categories 0, 3, 6, 9 and 12, then four in 15 and four in 19: 5
    // + 4 + 4 = 13, the number added to the 15 file variables below.
    const std::vector<std::pair<int, int>> calculadas = {{0, 7},  {3, 3},  {6, 6},  {9, 6},  {12, 6},
                                                         {15, 0}, {15, 2}, {15, 4}, {15, 6}, {19, 0},
                                                         {19, 1}, {19, 2}, {19, 3}};
    EXPECT_EQ(celdas(*g.gen, fx::stdfile::kCalculada), calculadas);
    EXPECT_EQ(g.gen->DameNumeroTotalVariables(), 15 + 13);
    EXPECT_EQ(ocupadas(*g.gen), g.gen->DameNumeroPaginas());
    const auto p = paginas(*g.gen);
    ASSERT_EQ(p[0].first, "Voltage");
    // The calculated voltage sits at position 7 but is the fourth name, because a page lists only
    // filled positions.
    EXPECT_EQ(p[0].second, (std::vector<std::string>{"Phase 1", "Phase 2", "Phase 3", "Triphasic ~"}));
    EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
                  .readDword("IGNORARCALCULADAS"),
              0)
        << "a missing IGNORARCALCULADAS is created";

    // Set after the first generator and before the second, so that the same file is catalogued
    // both ways.
    ponerAjuste("IGNORARCALCULADAS", 1);
    auto sin = generar(f);
    EXPECT_TRUE(celdas(*sin.gen, fx::stdfile::kCalculada).empty());
    EXPECT_EQ(sin.gen->DameNumeroTotalVariables(), 15);
    EXPECT_EQ(paginas(*sin.gen)[0].second, (std::vector<std::string>{"Phase 1", "Phase 2", "Phase 3"}));
    // Categories 15 and 19 held nothing but calculated cells, so without them the whole pages go.
    EXPECT_FALSE(sin.gen->CategoriaOcupada(15));
    EXPECT_FALSE(sin.gen->CategoriaOcupada(19));
}

TEST(Catalogo, ApparentPowerFromThreePhaseValuesAndPltFromPst) {
    // Only three-phase voltage (107) and current (111) are given, with no single phases. Flicker
    // has codes 63 and 65 but not 64.
    auto g = generar(ficheroCon({desc(U16, 107), desc(U16, 111), desc(U16, 63), desc(U16, 65)}));
    EXPECT_EQ(celdas(*g.gen, fx::stdfile::kCalculada),
              (std::vector<std::pair<int, int>>{{46, 3}, {55, 0}, {55, 2}}));
    // Position 1 of category 55 is empty because code 64 is missing, so index 1 of the page is
    // position 2.
    EXPECT_TRUE(terminaEn(g.gen->DameNombreVariable(g.gen->DamePagina(55), 1), " ~"));
}

TEST(Catalogo, OutOfLimitsCounters) {
    const StdFile f = ficheroCon({desc(U16, 803), desc(U16, 804), desc(U16, 805), desc(U16, 806), desc(U16, 807),
                                  desc(U16, 808), desc(U16, 809), desc(U16, 810), desc(U16, 811), desc(U16, 812),
                                  desc(U16, 813), desc(U16, 814)});
    // Built before the option is written, so only three of the six counters in each category
    // appear.
    auto sin = generar(f);
    EXPECT_EQ(sin.gen->ContarPosiciones(41), 3);
    EXPECT_EQ(sin.gen->ContarPosiciones(42), 3);
    ponerAjuste("OUTOFLIMITS", 1);
    auto con = generar(f);
    EXPECT_EQ(con.gen->ContarPosiciones(41), 6);
    EXPECT_EQ(con.gen->ContarPosiciones(42), 6);
    // The twelve counters of the file and nothing calculated from them.
    EXPECT_EQ(con.gen->DameNumeroTotalVariables(), 12);
}

TEST(Catalogo, StatisticsPages) {
    // Orders 0 and 1 of L1 (order 1 without its histogram) and order 39 of L3, whose histogram skips 143.
    auto g = generar(ficheroCon({desc(U16, 1300), desc(U16, 1301), arr(6), desc(U16, 1439), arr(144)}));
    const TFileGenSTD& s = *g.gen;
    // L1's statistics cover order 0 alone: order 1 has its value, 1301, but no histogram, and a
    // cell needs both.
    for (int c : {58, 61, 64}) {
        EXPECT_EQ(s.ContarPosiciones(c), 1) << c;
        EXPECT_EQ(s.DamePosicion(c, 0), 0) << c;
    }
    // Value 1439 is at 1439 - 1400 = 39 and histogram 144 at 144 - 105 = 39, so both meet at order
    // 39. Without allowing for the skipped subcode they would miss each other.
    for (int c : {60, 63, 66}) {
        EXPECT_EQ(s.ContarPosiciones(c), 1) << c;
        EXPECT_EQ(s.DamePosicion(c, 0), 39) << c;
    }
    EXPECT_EQ(s.ContarPosiciones(54), 2);
    // The second variable is at position 2, not 1: L2 has no data and its place stays empty.
    EXPECT_EQ(s.DamePosicion(54, 1), 2);
    EXPECT_FALSE(s.CategoriaOcupada(59));
    // Maximum harmonics summaries: 1300-1349 of L1 and 1400-1449 of L3, over 3 seconds.
    EXPECT_EQ(s.ContarPosiciones(56), 2);
    EXPECT_FALSE(s.CategoriaOcupada(57));
    // 48 (2), 50 (1), 67 (1), 69 (1), 56 (2) count as variables; the statistics cells do not.
    EXPECT_EQ(s.DameNumeroTotalVariables(), 7);
    // Five pages counted in the total above, page 54, and the six single-cell statistics pages: 5
    // + 1 + 6 = 12.
    EXPECT_EQ(s.DameNumeroPaginas(), 12);
    EXPECT_EQ(ocupadas(s), s.DameNumeroPaginas());
}

TEST(Catalogo, HarmonicsSummary) {
    // Subcode 143 has no cell in the table, but its presence alone raises the neutral flag and
    // brings up the summary page.
    auto neutro = generar(ficheroCon({arr(143)}));
    const auto p = paginas(*neutro.gen);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].first, "Harmonics");
    EXPECT_EQ(p[0].second, (std::vector<std::string>{"Current wave form", "Current harmonics"}));
    EXPECT_TRUE(neutro.gen->DameCatalogo().DameBanderas().HayArmonicosNeutro);
    EXPECT_FALSE(neutro.gen->DameCatalogo().DameBanderas().HayArmonicos);

    auto todos = generar(ficheroCon({arr(0), arr(156)}));
    const TFileGenSTD& s = *todos.gen;
    const int h = s.DamePagina(35);
    ASSERT_GE(h, 0);
    std::vector<int> slots;
    for (int n = 0; n < s.ContarPosiciones(35); ++n)
        slots.push_back(s.DamePosicion(35, n));
    // The positions jump from 3 to 6, so a reader must go through DamePosicion and not take the
    // index as the position.
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 6}));
    EXPECT_EQ(s.DameNumeroPaginas(), 1) << "wave-form arrays raise flags only";
}

TEST(Catalogo, PercentageSuffixes) {
    const std::vector<uint16_t> v = {desc(U16, 825), desc(U16, 826), desc(U16, 827), desc(U16, 852),
                                     desc(U16, 853), desc(U16, 841), desc(U16, 847), desc(U16, 877)};
    // Header value 477 carries the percentage. The names show either it, 95, or its complement,
    // 100 - 95 = 5, depending on the position.
    auto g = generar(ficheroCon(v, {{desc(U16, 477), 95}}));
    const TFileGenSTD& s = *g.gen;
    // Goes from category and position to page and index first, since names are asked for by page
    // and index.
    auto nombre = [&s](int c, int slot) { return s.DameNombreVariable(s.DamePagina(c), s.DameVariable(c, slot)); };
    EXPECT_FALSE(terminaEn(nombre(70, 0), "%]"));
    EXPECT_TRUE(terminaEn(nombre(70, 1), " [5 %]"));
    EXPECT_TRUE(terminaEn(nombre(70, 2), " [95 %]"));
    EXPECT_TRUE(terminaEn(nombre(70, 5), " [5 %]"));
    EXPECT_TRUE(terminaEn(nombre(70, 6), " [95 %]"));
    EXPECT_TRUE(terminaEn(nombre(74, 0), " [95 %]"));
    EXPECT_TRUE(terminaEn(nombre(77, 0), " [95 %]"));
    EXPECT_FALSE(terminaEn(nombre(78, 0), "%]"));
    EXPECT_EQ(s.DamePorcentajeDistribucion(), 95);

    // At 0 and 100 one of the two percentages would be 0, and then no name gets a suffix at all.
    for (int p : {0, 100}) {
        auto h = generar(ficheroCon(v, {{desc(U16, 477), p}}));
        for (int i = 0; i < h.gen->DameNumeroPaginas(); ++i)
            for (int j = 0; j < h.gen->DameNumeroVariables(i); ++j)
                EXPECT_EQ(h.gen->DameNombreVariable(i, j).find('['), std::string::npos) << p;
    }
    // Without header value 477 the percentage is -1, which keeps it apart from a stored 0.
    EXPECT_EQ(generar(ficheroCon(v)).gen->DamePorcentajeDistribucion(), -1);
}

TEST(Catalogo, UnbalanceFlags) {
    // Category 34 has no codes of its own; its positions are filled according to which of these
    // voltage and current variables the file has.
    auto g = generar(ficheroCon({desc(U16, 800), desc(U16, 801), desc(U16, 902), desc(U16, 904)}));
    std::vector<int> slots;
    for (int n = 0; n < g.gen->ContarPosiciones(34); ++n)
        slots.push_back(g.gen->DamePosicion(34, n));
    EXPECT_EQ(slots, (std::vector<int>{0, 3})) << "Kd of voltage and Ka of current";
}

namespace {
StdFile ficheroEventos(bool extra) {
    StdFile f;
    f.header = {{desc(U16, 300), 2000}, {desc(U16, 338), 110}, {desc(U16, 340), 90}, {desc(U16, 341), 10}};
    // Extra data takes two steps that go together: header value 489 here and a block attached to
    // each record below.
    if (extra)
        f.header.push_back({desc(U16, 489), 1});
    f.variables = {desc(U32, 313), desc(U16, 474), desc(U16, 342), desc(U16, 344), desc(U16, 896)};
    const Bytes bloque = {0, 0, 0, 0, 0, 0};
    auto registro = [&](int minuto, int ms, int palabra) {
        // The values follow the order of f.variables: time, milliseconds, phase word, a fixed 10
        // and the length of the block.
        Record r({timeWord(2023, 1, 1, 0, minuto, 0), ms, palabra, 10, int(bloque.size())});
        if (extra)
            r.withExtra(bloque);
        return r;
    };
    // Written in exactly the reverse of the expected order. The two records at minute 1 and 500 ms
    // differ only in the phase word, which tests the tie.
    f.records = {registro(5, 0, 0x0000), registro(1, 500, 0x2000), registro(1, 500, 0x1000), registro(1, 0, 0)};
    return f;
}
} // namespace

TEST(Catalogo, EventsPageAndRecordOrder) {
    auto g = generar(ficheroEventos(false));
    std::vector<int> slots;
    for (int n = 0; n < g.gen->ContarPosiciones(37); ++n)
        slots.push_back(g.gen->DamePosicion(37, n));
    // Position 2 is the one missing; it appears only with the extra data, as the last check shows.
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 3}));
    // The generator puts an event file's records in time order, phases breaking ties.
    std::vector<uint32_t> orden;
    const TFileSTD& f = g.gen->Fichero();
    // The time and the phase word are joined by XOR into one number per record, so one list checks
    // both. The record at 0 ms comes first, then 0x1000 before 0x2000, then minute 5.
    for (int i = 0; i < f.DameNumeroRegistros(); ++i)
        orden.push_back(uint32_t(f.DameTiempoRegistro(i)) ^ uint32_t(f.DameValorCodigo(i, 342)));
    const uint32_t m1 = timeWord(2023, 1, 1, 0, 1, 0), m5 = timeWord(2023, 1, 1, 0, 5, 0);
    EXPECT_EQ(orden, (std::vector<uint32_t>{m1, m1 ^ 0x1000, m1 ^ 0x2000, m5}));

    auto e = generar(ficheroEventos(true));
    EXPECT_EQ(e.gen->ContarPosiciones(37), 4) << "with extra data the semicycles join";
}

TEST(Catalogo, GeneratorFailsAsTheReaderDoesAndTakesOtherReaders) {
    try {
        // The constructor itself loads the file, so the exception leaves from here and no
        // generator exists afterwards.
        TFileGenSTD g("/nonexistent/file.std");
        FAIL() << "a missing file loads";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 9);
        EXPECT_EQ(e.DescripcionError, "File not found");
        EXPECT_EQ(e.NombreFuncion, "CargarFichero(AnsiString)");
    }

    auto g = generar(ficheroCon({desc(U16, 4)}));
    auto otro = generar(ficheroCon({desc(U16, 8), desc(U16, 44)}));
    // Created with new and not deleted in this test: once handed to ModFichero, the generator
    // holds it.
    TFileSTD* lector = new TFileSTD(0, otro.ruta);
    ASSERT_EQ(lector->Cargar(otro.ruta), 0);
    // ModFichero answers with the reader held after the call, here the new one.
    EXPECT_EQ(g.gen->ModFichero(lector), lector);
    EXPECT_EQ(g.gen->DameFichero(), lector);
    // The new file starts with a current, so "Voltage" can only come from the first file: the
    // pages are not rebuilt when the reader changes.
    EXPECT_EQ(g.gen->DameNombrePagina(0), "Voltage") << "the catalogue stays as built";
    // A null reader changes nothing; the call then just tells which reader is held.
    EXPECT_EQ(g.gen->ModFichero(nullptr), lector);
    // Its own reader given back stays held and read (AddressSanitizer would tell a use after its deletion).
    EXPECT_EQ(g.gen->ModFichero(lector), lector);
    EXPECT_EQ(g.gen->DameFichero(), lector);
    EXPECT_EQ(g.gen->DameNombrePagina(0), "Voltage");
}
