// The studied files and their variables, the selected norm's fields, the nominal-voltage checks, the study
// request and the column shares of the input form.
#include "views/quality/SeleccionCalidad.h"

#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "tests/support/fxtest.h"
#include "tests/views/quality/DriverCalidad.h"
#include "tests/views/shared/Datos.h"
#include "views/quality/FicheroNormas.h"
#include "views/shared/FicheroFiltros.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using fxtest::DriverCalidad;
using fxtest::ListaAbierta;
using fxtest::PaginaFalsa;

using fxtest::kArmonicosPag;
using fxtest::kPagDeseq;
using fxtest::kPagFlicker;
using fxtest::kPagTension;

// Turns a braced list into a vector inside the test macros, whose arguments would otherwise be
// split at the commas of a bare list.
std::vector<int32_t> triples(std::initializer_list<int32_t> w) {
    return w;
}

TEST(ClasificacionCalidad, ClassifiesThePagesOfEachFamily) {
    ListaAbierta lista;
    // J4I: voltage from page 0 only, one harmonics entry a harmonics page.
    auto* j4i =
        lista.abrir(new DriverCalidad("a.J4I", 7, {kPagTension, kArmonicosPag, kArmonicosPag, kPagTension}));
    // Page 3 is also in volts, yet the expected list holds voltage entries of page 0 only.
    j4i->unidades[{0, 0}] = "kV";
    j4i->unidades[{3, 0}] = "V";
    j4i->definiciones[{1, 2}] = {3, 0};
    j4i->definiciones[{2, 0}] = {4, 0};
    // J4M: no harmonics; flicker and unbalance pages.
    auto* j4m =
        lista.abrir(new DriverCalidad("b.J4M", 6, {kPagTension, kArmonicosPag, kPagFlicker, kPagDeseq}));
    j4m->unidades[{0, 0}] = "V";
    // This page is set up as a harmonics page like those of the other file, yet it must give no
    // entry for this kind of file.
    j4m->definiciones[{1, 0}] = {3, 0};
    j4m->unidades[{2, 0}] = "Pst";
    j4m->definiciones[{3, 0}] = {5, 37279};
    // STD: one harmonics entry however many pages; voltage codes 8-10 when 4-6 are missing, 9 unresolved.
    auto* std1 = lista.abrir(new DriverCalidad("c.STD", 13, {kArmonicosPag, kPagTension, kArmonicosPag}));
    std1->definiciones[{0, 0}] = {3, 0};
    std1->definiciones[{2, 0}] = {4, 0};
    // Codes 8 and 10 resolve to properties 2 and 0 of page 1, and these become the entries in code
    // order. Code 0 resolves too, but is not used once one of 8 to 10 is found.
    std1->codigos[{0, 8}] = {1, 2};
    std1->codigos[{0, 10}] = {1, 0};
    std1->codigos[{0, 0}] = {1, 1};
    // Kinds the study does not take, and a file of no entry.
    lista.abrir(new DriverCalidad("d.STD", 14, {kPagTension}));
    lista.abrir(new DriverCalidad("e.J4D", 8, {kPagTension}));
    auto* vacio = lista.abrir(new DriverCalidad("f.J4I", 7, {kPagFlicker}));
    vacio->unidades[{0, 0}] = "A";

    ClasificacionCalidad c;
    c.BuscarFicheros(lista.get());
    // Six files are open and three remain: two are of kinds not taken, and the last has no page
    // that gives an entry.
    ASSERT_EQ(c.Ficheros.NumeroFicheros(), 3);
    const int32_t a = j4i->handle(), b = j4m->handle(), s = std1->handle();
    // Each entry is a triple of page, property and file handle, with the files in the order of the
    // list.
    EXPECT_EQ(c.Var[kTension],
              triples({0, 0, a, 0, 1, a, 0, 2, a, 0, 0, b, 0, 1, b, 0, 2, b, 1, 2, s, 1, 0, s}));
    // A harmonics entry takes two triples, for properties 1 and 2, so the four triples of the
    // first file count as two entries below. The STD file gets page number 1001 in place of a real
    // page.
    EXPECT_EQ(c.Var[kArmonicos], triples({1, 1, a, 1, 2, a, 2, 1, a, 2, 2, a, 1001, 1, s, 1001, 2, s}));
    EXPECT_EQ(c.Var[kFlicker], triples({2, 0, b, 2, 1, b, 2, 2, b}));
    EXPECT_EQ(c.Var[kDesequilibrio], triples({3, 0, b, 3, 1, b}));
    EXPECT_EQ(c.Num[kTension], (std::vector<int32_t>{3, 3, 2}));
    EXPECT_EQ(c.Ini[kTension], (std::vector<int32_t>{0, 3, 6}));
    EXPECT_EQ(c.Num[kArmonicos], (std::vector<int32_t>{2, 0, 1}));
    // The start of a file is the sum of the counts before it, also for a file with no entries: 2,
    // 0 and 1 give 0, 2 and 2. For harmonics this counts entries, so start 2 means the triple at
    // index 4.
    EXPECT_EQ(c.Ini[kArmonicos], (std::vector<int32_t>{0, 2, 2}));
    EXPECT_EQ(c.Num[kDesequilibrio], (std::vector<int32_t>{0, 2, 0}));
    EXPECT_EQ(c.EntradasFichero(kArmonicos, 2), triples({1001, 1, s, 1001, 2, s}));
    EXPECT_EQ(c.Ficheros.DamePosicionFichero(2), 2);
}

TEST(ClasificacionCalidad, VoltageCodesOfStdAndJ4tFiles) {
    struct Caso {
        const char* nombre;
        int tipo;
        std::map<std::pair<int, int>, std::pair<int, int>> codigos;
        std::vector<int32_t> propiedades; // of the voltage entries of page 0
    };
    // A code answers with a page and a property, and counts only if the page is the one being
    // looked at: code 4 pointing to page 5 gives nothing. The entries follow the order of the
    // codes, not of the properties, so codes 0, 1 and 2 giving 2, 1 and 0 stay in that order. The
    // second J4T variant prefers page code 3 over 0 and 0 over 28, while the first needs no codes.
    const Caso casos[] = {
        {"STD 4-6 before 8-10", 13, {{{0, 4}, {0, 1}}, {{0, 5}, {0, 2}}, {{0, 8}, {0, 0}}}, {1, 2}},
        {"STD only 0-2", 13, {{{0, 0}, {0, 2}}, {{0, 1}, {0, 1}}, {{0, 2}, {0, 0}}}, {2, 1, 0}},
        {"STD 11-13", 13, {{{0, 12}, {0, 0}}}, {0}},
        {"STD, no code of this page", 13, {{{0, 4}, {5, 0}}}, {}},
        {"J4T second variant, page code 0", 9, {{{0, 1}, {0, 2}}, {{28, 0}, {0, 0}}}, {2}},
        {"J4T second variant, code 3 first", 9, {{{3, 2}, {0, 1}}, {{0, 0}, {0, 0}}}, {1}},
        {"J4T second variant, none", 9, {}, {}},
        {"J4T first variant", 10, {}, {0, 1, 2}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ListaAbierta lista;
        auto* d = lista.abrir(new DriverCalidad("a.X", k.tipo, {kPagTension}));
        d->unidades[{0, 0}] = "V";
        d->codigos = k.codigos;
        ClasificacionCalidad c;
        c.BuscarFicheros(lista.get());
        std::vector<int32_t> propiedades;
        for (size_t i = 0; i < c.Var[kTension].size(); i += 3) {
            EXPECT_EQ(c.Var[kTension][i], 0);
            propiedades.push_back(c.Var[kTension][i + 1]);
        }
        EXPECT_EQ(propiedades, k.propiedades);
    }
}

TEST(ClasificacionCalidad, SecondVariantJ4tTakesOneVoltagePageNumber) {
    ListaAbierta lista;
    auto* a = lista.abrir(new DriverCalidad("a.J4T", 9, {kPagFlicker, kPagTension}));
    auto* b = lista.abrir(new DriverCalidad("b.J4T", 9, {kPagTension, kPagTension}));
    for (auto* d : {a, b}) {
        d->unidades[{0, 0}] = d == a ? "Pst" : "V";
        d->unidades[{1, 0}] = "V";
        d->codigos[{0, 0}] = {0, 0};
    }
    ClasificacionCalidad c;
    c.BuscarFicheros(lista.get());
    // The page number is shared by all files of this variant. The first file has its voltages on
    // page 1, so the second is also entered with page 1, although its page 0 is in volts too.
    EXPECT_EQ(c.PaginaTensionJ4T, 1);
    EXPECT_EQ(c.Var[kTension], triples({1, 0, a->handle(), 1, 0, b->handle()}));
    // Nine words are three triples, all from the first file's page 0.
    EXPECT_EQ(c.Var[kFlicker].size(), 9u);
}

TEST(ClasificacionCalidad, APageWithoutAnswersIsNoVoltagePage) {
    ListaAbierta lista;
    auto* d = lista.abrir(new DriverCalidad("a.J4T", 10, {kPagTension}));
    d->sinUnidades = true;
    ClasificacionCalidad c;
    c.BuscarFicheros(lista.get());
    EXPECT_EQ(c.Ficheros.NumeroFicheros(), 0);
}

// --- Norms
// ---------------------------------------------------------------------------------------------------------

class NormasEntrada : public ::testing::Test {
protected:
    // Both files are deleted before and after each test, so none sees the norms or filters of
    // another and a test that needs a missing file really has none.
    void SetUp() override {
        fx::files::setProgramFolder(programa_.path().string());
        fxtest::borrarDatos(kFicheroNormas);
        fxtest::borrarDatos(kFicheroFiltros);
    }
    void TearDown() override {
        fxtest::borrarDatos(kFicheroNormas);
        fxtest::borrarDatos(kFicheroFiltros);
    }
    fxtest::TempDir programa_;
};

// A norm is seven lines: a leading 1, the name, the description, and then the voltage, flicker,
// harmonics and unbalance fields. The filter is named in the third field of the harmonics line.
std::string norma(const std::string& nombre, const std::string& tension, const std::string& filtro = "F1") {
    return "1\r\n" + nombre + "\r\nDesc " + nombre + "\r\n" + tension + "\r\n95,1000,7200,1\r\n90,1," +
           filtro + ",1\r\n95,20,0\r\n";
}

TEST_F(NormasEntrada, ListsAndReadsTheSelectedNorm) {
    fxtest::escribirDatos(kFicheroNormas, norma("EN50160", "95,10,7,0,2300,1,20,15,1") +
                                              norma("Forced", "99,5,5,1,2200,0,0,0,0", "F2") +
                                              norma("Name, comma", " -12,x,,1,abc"));
    fxtest::escribirDatos(kFicheroFiltros, "F0\r\n1,5\r\n1,5\r\nF2\r\n1,5\r\n1,5\r\nF2\r\n1,6\r\n1,6\r\n");
    // The comma ends the third norm's name: the rest is read as its description, and its last line then reads
    // as a record cut short.
    bool completo = true;
    const std::vector<FilaNorma> filas = ListarNormas(completo);
    EXPECT_FALSE(completo);
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_EQ(filas[0].nombre, "EN50160");
    EXPECT_EQ(filas[0].descripcion, "Desc EN50160");
    EXPECT_EQ(filas[2].nombre, "Name");
    EXPECT_EQ(filas[2].descripcion, " comma");

    EXPECT_EQ(DameCampoNorma(0, 3, 0), 95);
    EXPECT_EQ(DameCampoNorma(0, 3, 7), 15);
    EXPECT_EQ(DameCampoNorma(1, 4, 2), 7200);
    // Leading spaces are skipped, while a field that is no number or lies beyond the end of the
    // line reads as 0. A norm that does not exist gives -1, so 0 and -1 must be kept apart.
    EXPECT_EQ(DameCampoNorma(2, 3, 0), -12);
    EXPECT_EQ(DameCampoNorma(2, 3, 1), 0);
    EXPECT_EQ(DameCampoNorma(2, 3, 12), 0);
    EXPECT_EQ(DameCampoNorma(3, 3, 0), -1);
    EXPECT_EQ(DameCampoNorma(-1, 3, 0), -1);

    // Field 3 of the voltage line says whether the norm forces its nominal voltage. The first norm
    // has 0 there and gives -2 despite its 2300; the second has 1 and gives 2200. The third forces
    // a field that is no number, which reads as 0.
    EXPECT_EQ(DameTensionNorma(0), -2);
    EXPECT_EQ(DameTensionNorma(1), 2200);
    EXPECT_EQ(DameTensionNorma(2), 0);
    EXPECT_EQ(DameTensionNorma(5), -1);
    EXPECT_EQ(DameTensionForzada(0), -1);
    EXPECT_EQ(DameTensionForzada(1), 2200);

    // F1 does not appear in the filter file, hence -1.
    EXPECT_EQ(DameIndiceFiltro(0), -1);
    EXPECT_EQ(DameIndiceFiltro(1), 1); // named twice: the first
}

TEST_F(NormasEntrada, AFileCutShortListsTheNormsBeforeIt) {
    struct Caso {
        const char* nombre;
        std::string fichero;
        size_t filas;
        bool completo;
    };
    const std::string dos = norma("A", "95,10,7,0,2300,0,0,0,0") + norma("B", "95,10,7,0,2300,0,0,0,0");
    // A last line without its line feed costs the whole norm it belongs to, so one of two is
    // listed. An extra empty line loses nothing but still reports the file as incomplete. A
    // missing file is an empty, complete list.
    const Caso casos[] = {
        {"whole", dos, 2, true},
        {"no final line feed", dos.substr(0, dos.size() - 2), 1, false},
        {"a trailing empty line", dos + "\r\n", 2, false},
        {"a name of 41 characters", norma(std::string(41, 'n'), "95"), 0, false},
        {"no file", "", 0, true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        fxtest::borrarDatos(kFicheroNormas);
        if (!k.fichero.empty()) fxtest::escribirDatos(kFicheroNormas, k.fichero);
        // Starting from the opposite value proves that the call sets the flag in each case.
        bool completo = !k.completo;
        EXPECT_EQ(ListarNormas(completo).size(), k.filas);
        EXPECT_EQ(completo, k.completo);
    }
}

TEST(TensionesNominales, ChecksOfTheSelectedRows) {
    EXPECT_TRUE(TodosConTensionNominal({2300, 2200}));
    EXPECT_FALSE(TodosConTensionNominal({2300, -1}));
    // A row without nominal voltage, -1, is left out of the comparison, and a norm value of -2,
    // for a norm that forces none, agrees with any rows.
    EXPECT_TRUE(TensionesCoinciden({2300, -1}, 2300));
    EXPECT_FALSE(TensionesCoinciden({2300, 2200}, 2300));
    EXPECT_TRUE(TensionesCoinciden({2300, 2200}, -2));
    EXPECT_TRUE(TensionesIguales({2300, 2300}));
    EXPECT_FALSE(TensionesIguales({2300, 2200}));
}

// --- The request
// ---------------------------------------------------------------------------------------------------

TEST_F(NormasEntrada, TheRequestHoldsTheNormAndTheSelectedFiles) {
    fxtest::escribirDatos(kFicheroNormas, norma("EN50160", "95,10,7,0,2300,1,20,15,1", "F2") +
                                              norma("Other", "95,10,7,0,2300,0,20,15,0", "F9"));
    fxtest::escribirDatos(kFicheroFiltros, "F0\r\n1,5\r\n1,5\r\nF2\r\n1,5\r\n1,5\r\n");
    ListaAbierta lista;
    std::vector<DriverCalidad*> d;
    // Two recordings of one device (grouped) and a file of its own.
    for (const char* nombre : {"S0011234.STD", "S0015678.STD", "other.std"}) {
        // Each file gives one voltage entry, through code 4, and two unbalance entries, and has no
        // flicker or harmonics.
        d.push_back(lista.abrir(new DriverCalidad(nombre, 13, {kPagTension, kPagDeseq})));
        d.back()->codigos[{0, 4}] = {0, 0};
        d.back()->definiciones[{1, 0}] = {5, 37279};
    }
    ClasificacionCalidad c;
    c.BuscarFicheros(lista.get());
    ASSERT_EQ(c.Ficheros.NumeroFicheros(), 3);
    ASSERT_EQ(c.Ficheros.NumeroGrupos(), 1);

    PeticionCalidad p;
    p.norma = 0;
    p.tensionNominal = 2300;
    p.inicio = fxtest::tiempo(2024, 3, 1, 8, 30, 15);
    p.fin = fxtest::tiempo(2024, 3, 9, 23, 59, 59);
    p.agrupacion = 3;
    // Rows 0 and 2 leave out the middle file, so its handle must not appear below.
    p.filas = {0, 2};
    TValorMultiple par;
    EntregarSeleccion(c, p, par);
    ASSERT_EQ(par.ObtNumArrays(), 4);
    auto palabras = [&](int m) {
        par.Posicionar(m);
        const auto* w = static_cast<const int32_t*>(par.DamePuntero());
        return std::vector<int32_t>(w, w + par.DameNumero());
    };
    // Begin and end as day, month, year, hour, minute and second, then the grouping: 13 words that
    // follow 8 words of norm fields and fill the entry up to word 20. The triples start at word
    // 21.
    const std::vector<int32_t> fechas = {1, 3, 2024, 8, 30, 15, 9, 3, 2024, 23, 59, 59, 3};
    auto cabecera = [&](std::vector<int32_t> w) {
        w.insert(w.end(), fechas.begin(), fechas.end());
        return w;
    };
    const int32_t h0 = d[0]->handle(), h2 = d[2]->handle();
    // The norm keeps 10,7 and 20,15 and the request holds 7,10 and 15,20, so both pairs are
    // swapped on the way. The flag for forcing the voltage is not passed on.
    std::vector<int32_t> tension = cabecera({0, 95, 7, 10, 2300, 15, 20, 1});
    tension.insert(tension.end(), {0, 0, h0, 0, 0, h2});
    EXPECT_EQ(palabras(kTension), tension);
    EXPECT_EQ(palabras(kFlicker), cabecera({1, 95, 1000, 7200, 1, -1, -1, -1}));
    // Word 2 is the position of the norm's filter in the filter file, where F2 is the second and
    // so 1.
    EXPECT_EQ(palabras(kArmonicos), cabecera({2, 90, 1, 0, 1, -1, -1, -1}));
    std::vector<int32_t> deseq = cabecera({3, 95, 20, 0, -1, -1, -1, -1});
    deseq.insert(deseq.end(), {1, 0, h0, 1, 1, h0, 1, 0, h2, 1, 1, h2});
    EXPECT_EQ(palabras(kDesequilibrio), deseq);

    // Grouped: the device row expands into its two files, in group order; no discard bounds in the other
    // norm.
    p.norma = 1;
    p.agrupar = true;
    p.filas = {0};
    // The same object is filled again. Entry 0 must now hold the new request, so the entries of
    // the first one have to be replaced, not added to.
    EntregarSeleccion(c, p, par);
    // The second norm has 0 in the field before its bounds 20 and 15, so both bounds go out as -1.
    std::vector<int32_t> grupo = cabecera({0, 95, 7, 10, 2300, -1, -1, 0});
    grupo.insert(grupo.end(), {0, 0, h0, 0, 0, d[1]->handle()});
    EXPECT_EQ(palabras(kTension), grupo);
    par.Posicionar(kArmonicos);
    EXPECT_EQ(par.DameDouble(2), -1); // its filter is not in the file
    EXPECT_EQ(palabras(kTension).size(), 21u + 3 * 2);
}

// --- Column shares
// -------------------------------------------------------------------------------------------------

TEST(AnchosColumnas, SharesBecomeWidthsAndBack) {
    // In these calls the widths add up to the third argument less 4 and less the scroll bar: 600 -
    // 4 = 596, 1004 - 4 = 1000 and 600 - 4 - 17 = 579. The parts must reach that sum exactly, so
    // equal shares can differ by a pixel, as 178 and 179 do.
    EXPECT_EQ(AplicarAnchos({400, 300, 300}, 600, 600, 0), (std::vector<int>{239, 178, 179}));
    EXPECT_EQ(AplicarAnchos({400, 600}, 1000, 1004, 0), (std::vector<int>{400, 600}));
    // A scroll bar of 17 pixels left out of the share.
    EXPECT_EQ(AplicarAnchos({500, 500}, 583, 600, 17), (std::vector<int>{290, 289}));

    struct Caso {
        const char* nombre;
        std::vector<int> anchos;
        std::vector<int32_t> antes, despues;
    };
    // Widths become thousandths of their sum. 203, 150 and 147 of 500 give 406, 300 and 294, none
    // more than 6 away, so the old shares stay and rounding cannot make them drift. 2, 2 and 3 of
    // 7 round to 286, 286 and 429, one too many, which the second column gives up; three equal
    // widths give 999 and it gains one. With no width at all the default shares replace the old
    // ones, which also avoids dividing by zero.
    const Caso casos[] = {
        {"within 6 thousandths stays", {203, 150, 147}, {400, 300, 300}, {400, 300, 300}},
        {"dragged", {100, 300, 100}, {400, 300, 300}, {200, 600, 200}},
        {"rounding to 1001 corrected on the second column", {2, 2, 3}, {100, 100, 800}, {286, 285, 429}},
        {"rounding to 999", {2, 2, 2}, {0, 0, 0}, {333, 334, 333}},
        {"no width", {0, 0, 0}, {100, 100, 800}, {400, 300, 300}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        std::vector<int32_t> partes = k.antes;
        ActualizarPartes(k.anchos, partes, {400, 300, 300});
        EXPECT_EQ(partes, k.despues);
    }
}

} // namespace
