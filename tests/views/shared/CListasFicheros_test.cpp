/*
 * Loads lists of test drivers into CListasFicheros and checks what it answers about files and
 * groups. Cargar takes the files whose kind the mask does not leave out, and groups those that
 * come from one device. A file then has two numbers, its index among the loaded files and its
 * position in the driver list, which drift apart as soon as a file before it is left out. Times
 * are asked of the drivers when first needed and kept until the next Cargar. The last test takes
 * CFichero by itself.
 */
#include "views/shared/CFichero.h"
#include "views/shared/CListasFicheros.h"

#include "framework/values/TSYExcepcion.h"
#include "tests/views/shared/FicherosAbiertos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fxtest::DriverFichero;
using fxtest::ListaAbierta;
using fxtest::PaginaFalsa;
using fxtest::tiempo;

// The kind given to the files where the kind does not matter; mask 12 lets it through.
constexpr int kSTD = 13;

// Layouts for the grouping cases: the second differs from the first in the variables of its one
// page, and the third keeps that page and adds another.
const std::vector<PaginaFalsa> kDosVariables = {{"Voltage", 3, {"V1", "V2"}}};
const std::vector<PaginaFalsa> kTresVariables = {{"Voltage", 3, {"V1", "V2", "V3"}}};
const std::vector<PaginaFalsa> kDosPaginas = {{"Voltage", 3, {"V1", "V2"}}, {"Current", 3, {"I1"}}};

struct Abierto {
    std::string nombre;
    std::vector<PaginaFalsa> paginas = kDosVariables;
};

// Expected groups for a list of files. A file without a device name is missing from the groups,
// while one without a partner forms a group of one.
struct CasoGrupos {
    const char* que;
    std::vector<Abierto> ficheros;
    // Each group as the file indexes of its members, and its name.
    std::vector<std::vector<int>> grupos;
    std::vector<std::string> nombres;
};

// Files join when the device key, the extension with its case, the number of pages and the numbers
// of variables agree and the names differ. S0011234.STD has the key 001, its second to fourth
// characters, and the S or M in front is not compared. In a long name the key is the ten
// characters before the first underscore; with C as the tenth the file gets no group.
TEST(CListasFicheros, GroupsFilesOfOneDevice) {
    const std::string largoA = "123456789A_20240101_00.STD";
    const std::string largoB = "123456789A_20240102_00.STD";
    const std::string largoC = "123456789C_20240101_00.STD";
    // Groups come in the order of their first members, and members in list order, even when other
    // files stand between them: in the last case 001 takes files 0, 3 and 5, and 002 takes 2 and
    // 4.
    const CasoGrupos casos[] = {
        {"two recordings of one device", {{"S0011234.STD"}, {"S0015678.STD"}}, {{0, 1}}, {"001"}},
        {"one name twice", {{"S0011234.STD"}, {"S0011234.STD"}}, {{0}, {1}}, {"001", "001"}},
        {"other extension", {{"S0011234.STD"}, {"S0011234.EVQ"}}, {{0}, {1}}, {"001", "001"}},
        {"extension in another case", {{"S0011234.STD"}, {"S0015678.std"}}, {{0}, {1}}, {"001", "001"}},
        {"other device", {{"S0011234.STD"}, {"S0021234.STD"}}, {{0}, {1}}, {"001", "002"}},
        {"S and M of one key", {{"S0011234.STD"}, {"M0015678.STD"}}, {{0, 1}}, {"001"}},
        {"variable counts differ",
         {{"S0011234.STD"}, {"S0015678.STD", kTresVariables}},
         {{0}, {1}},
         {"001", "001"}},
        {"page counts differ", {{"S0011234.STD"}, {"S0015678.STD", kDosPaginas}}, {{0}, {1}}, {"001", "001"}},
        {"long names", {{largoA}, {largoB}}, {{0, 1}}, {"123456789A"}},
        {"long name with C", {{largoC}, {"S0011234.STD"}}, {{1}}, {"001"}},
        {"no device names", {{"data.std"}, {"data2.std"}}, {}, {}},
        {"interleaved",
         {{"S0011234.STD"},
          {"other.std"},
          {"S0021234.STD"},
          {"S0015678.STD"},
          {"S0029999.STD"},
          {"S0019999.STD"}},
         {{0, 3, 5}, {2, 4}},
         {"001", "002"}},
    };
    for (const CasoGrupos& caso : casos) {
        SCOPED_TRACE(caso.que);
        ListaAbierta lista;
        for (const Abierto& a : caso.ficheros)
            lista.abrir(new DriverFichero(a.nombre, kSTD, a.paginas));
        CListasFicheros l;
        l.Cargar(lista.get(), 12);
        ASSERT_EQ(l.NumeroFicheros(), static_cast<int>(caso.ficheros.size()));
        ASSERT_EQ(l.NumeroGrupos(), static_cast<int>(caso.grupos.size()));
        for (int g = 0; g < l.NumeroGrupos(); ++g) {
            const std::vector<int>& m = caso.grupos[g];
            EXPECT_EQ(l.DameNumeroFicheros(g, true), static_cast<int>(m.size()));
            // Filled beforehand, so that a call which writes no name fails the comparison.
            std::string nombre = "unchanged";
            l.DameNombreGrupo(g, nombre);
            EXPECT_EQ(nombre, caso.nombres[g]);
            // A group carries the index and position of its first member. The two are equal here
            // because the mask leaves none of these files out.
            EXPECT_EQ(l.DameGrupo(g)->DameIndice(), m[0]);
            EXPECT_EQ(l.DameGrupo(g)->DamePosicion(), m[0]);
            for (size_t k = 0; k < m.size(); ++k) {
                EXPECT_EQ(l.DameIndiceFicheroGrupo(g, static_cast<int>(k)), m[k]);
                EXPECT_EQ(l.DameDriverGrupo(g, static_cast<int>(k)), l.DameDriverFichero(m[k]));
            }
            EXPECT_EQ(l.DameDriverGrupo(g, static_cast<int>(m.size())), nullptr);
            EXPECT_EQ(l.DameIndiceFicheroGrupo(g, -1), -1);
        }
    }
}

TEST(CListasFicheros, MaskLeavesOutKindsAndKeepsListPositions) {
    struct Caso {
        uint16_t mascara;
        std::vector<int> tipos; // kept, in list order
    };
    const std::vector<int> todos = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // A set bit leaves kinds out: 0x1 drops 13, 0x2 drops 14, 0x70 drops 8 to 10, and 0x380 drops
    // 6, 7 and 15. Kind 16 stays even under 0xFFFF.
    const Caso casos[] = {
        {0, todos},
        {12, {6, 7, 8, 9, 10, 13, 14, 15, 16}}, // the variable viewer's mask: 11 and 12 out
        {0x1, {6, 7, 8, 9, 10, 11, 12, 14, 15, 16}},
        {0x2, {6, 7, 8, 9, 10, 11, 12, 13, 15, 16}},
        {0x10 | 0x20 | 0x40, {6, 7, 11, 12, 13, 14, 15, 16}},
        {0x80 | 0x100 | 0x200, {8, 9, 10, 11, 12, 13, 14, 16}},
        {0xFFFF, {16}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mascara);
        ListaAbierta lista;
        for (int t : todos)
            lista.abrir(new DriverFichero("f" + std::to_string(t) + ".std", t));
        lista.activar(7); // kind 13
        CListasFicheros l;
        l.Cargar(lista.get(), caso.mascara);
        ASSERT_EQ(l.NumeroFicheros(), static_cast<int>(caso.tipos.size()));
        for (int i = 0; i < l.NumeroFicheros(); ++i) {
            const int tipo = caso.tipos[i];
            EXPECT_EQ(l.DameDriverFichero(i)->TipoObjeto, tipo);
            // The kinds were opened in order from 6, so the position is the kind less 6 whatever
            // the mask. Under mask 12, kind 13 has index 5 but position 7.
            EXPECT_EQ(l.DamePosicionFichero(i), tipo - 6);
            EXPECT_EQ(l.DameFichero(i)->DameIndice(), i);
            EXPECT_EQ(l.EsActivoFichero(i), tipo == 13);
            std::string nombre;
            l.DameNombreFichero(i, nombre);
            EXPECT_EQ(nombre, "f" + std::to_string(tipo) + ".std");
        }
    }
}

TEST(CListasFicheros, NoneAnswersOutOfRange) {
    ListaAbierta lista;
    lista.abrir(new DriverFichero("S0011234.STD", kSTD));
    CListasFicheros l;
    l.Cargar(lista.get(), 12);
    ASSERT_EQ(l.NumeroFicheros(), 1);
    ASSERT_EQ(l.NumeroGrupos(), 1);
    // With one file and one group, these are the nearest indexes outside the range. Pointers
    // answer null, numbers -1 and flags false, and the name calls leave the string as it was.
    for (int i : {-1, 1}) {
        EXPECT_EQ(l.DameDriverFichero(i), nullptr);
        EXPECT_EQ(l.DameDriverGrupo(i, 0), nullptr);
        EXPECT_EQ(l.DameFichero(i), nullptr);
        EXPECT_EQ(l.DameGrupo(i), nullptr);
        EXPECT_FALSE(l.EsActivoFichero(i));
        EXPECT_FALSE(l.EsActivoGrupo(i));
        EXPECT_EQ(l.DamePosicionFichero(i), -1);
        EXPECT_EQ(l.DamePosicionGrupo(i, 0), -1);
        EXPECT_EQ(l.DameNumeroFicheros(i, false), -1);
        EXPECT_EQ(l.DameNumeroFicheros(i, true), -1);
        EXPECT_EQ(l.DameTensionFichero(i), -1);
        std::string n = "kept";
        l.DameNombreFichero(i, n);
        l.DameNombreGrupo(i, n);
        EXPECT_EQ(n, "kept");
    }
    EXPECT_EQ(l.DameNumeroFicheros(0, false), 1);
    EXPECT_EQ(l.DameDriverGrupo(0, 0), l.DameDriverFichero(0)); // a group of one gives its only driver
    EXPECT_EQ(l.DamePosicionGrupo(0, 1), -1);

    CListasFicheros vacia;
    // A null driver list loads as an empty one.
    vacia.Cargar(nullptr, 0);
    EXPECT_EQ(vacia.NumeroFicheros(), 0);
    EXPECT_EQ(vacia.DameNumeroFicheros(0, false), -1);
}

TEST(CListasFicheros, DefaultYearsKeepTheTimeOfDay) {
    ListaAbierta lista;
    auto* sinTiempos = lista.abrir(new DriverFichero("a.std", kSTD));
    CListasFicheros l;
    l.Cargar(lista.get(), 12);

    TTiempo t = tiempo(2024, 5, 6, 7, 8, 9);
    t.Milisegundo = 10;
    // The time is read as well as written: only the date is replaced, by 1 January 1950 for a
    // start and 2050 for an end, and the caller's 07:08:09.010 stays.
    l.DameInicioFichero(-1, t);
    EXPECT_EQ(t, TTiempo(1950, 1, 1, 7, 8, 9, 10));
    l.DameFinFichero(1, t);
    EXPECT_EQ(t, TTiempo(2050, 1, 1, 7, 8, 9, 10));
    l.DameInicioGrupo(3, t);
    EXPECT_EQ(t.Anyo, 1950);
    l.DameFinGrupo(-1, t);
    EXPECT_EQ(t.Anyo, 2050);

    // A file whose driver answers no time stamps at all asks for both pages and takes the defaults too.
    l.DameInicioFichero(0, t);
    EXPECT_EQ(t.Anyo, 1950);
    EXPECT_EQ(sinTiempos->paginasPedidas, (std::vector<int>{0, -1}));
}

TEST(CListasFicheros, TimesOfFilesAndGroups) {
    ListaAbierta lista;
    auto* a = lista.abrir(new DriverFichero("S0011234.STD", kSTD));
    auto* b = lista.abrir(new DriverFichero("S0015678.STD", kSTD));
    auto* c = lista.abrir(new DriverFichero("S0019999.STD", kSTD));
    auto* d = lista.abrir(new DriverFichero("plain.std", kSTD));
    a->tiempos0 = {tiempo(2024, 3, 2), tiempo(2024, 3, 5)};
    // Its page-0 answer is no time array: the answer for page -1 counts.
    b->pagina0EsTiempo = false;
    // This second member holds both the earliest start and the latest end of the group, so an
    // answer taken from the first or last member alone would fail. The middle stamp plays no part.
    b->tiemposSinPagina = {tiempo(2024, 3, 1, 12), tiempo(2024, 3, 4), tiempo(2024, 3, 9, 23, 59, 59)};
    c->tiempos0 = {tiempo(2024, 3, 3), tiempo(2024, 3, 6)};
    d->tiempos0 = {tiempo(2023, 1, 1), tiempo(2023, 2, 1)};

    CListasFicheros l;
    l.Cargar(lista.get(), 12);
    ASSERT_EQ(l.NumeroGrupos(), 1);
    TTiempo t;
    l.DameInicioGrupo(0, t);
    EXPECT_EQ(t, tiempo(2024, 3, 1, 12));
    l.DameFinGrupo(0, t);
    EXPECT_EQ(t, tiempo(2024, 3, 9, 23, 59, 59));
    l.DameInicioFichero(1, t);
    EXPECT_EQ(t, tiempo(2024, 3, 1, 12));
    // Each driver is asked once; the times are kept until the lists are loaded again.
    EXPECT_EQ(b->paginasPedidas, (std::vector<int>{0, -1}));
    EXPECT_EQ(a->paginasPedidas.size(), 1u);

    // Where there is no group of that index, the group forms answer the file of that index.
    l.DameInicioGrupo(3, t);
    EXPECT_EQ(t, tiempo(2023, 1, 1));
    l.DameFinGrupo(3, t);
    EXPECT_EQ(t, tiempo(2023, 2, 1));
    EXPECT_EQ(d->paginasPedidas.size(), 1u);

    // Loading again discards the kept times, so the driver is asked a second time.
    l.Cargar(lista.get(), 12);
    l.DameFinFichero(0, t);
    EXPECT_EQ(t, tiempo(2024, 3, 5));
    EXPECT_EQ(a->paginasPedidas.size(), 2u);
}

TEST(CListasFicheros, ActiveGroupAndPositionsOfMembers) {
    ListaAbierta lista;
    lista.abrir(new DriverFichero("S0011234.STD", kSTD));
    lista.abrir(new DriverFichero("left-out.j4i", 12));
    lista.abrir(new DriverFichero("S0021234.STD", kSTD));
    lista.abrir(new DriverFichero("S0015678.STD", kSTD));
    // Position 3 is S0015678.STD, the second member of group 0, so a group is active through a
    // member other than its first. The file left out at position 1 makes that member file index 2.
    lista.activar(3);
    CListasFicheros l;
    l.Cargar(lista.get(), 12);
    ASSERT_EQ(l.NumeroFicheros(), 3);
    ASSERT_EQ(l.NumeroGrupos(), 2);
    EXPECT_TRUE(l.EsActivoGrupo(0));
    EXPECT_FALSE(l.EsActivoGrupo(1));
    // Members as file indexes and as driver-list positions (the left-out file keeps its place in the list).
    EXPECT_EQ(l.DameIndiceFicheroGrupo(0, 1), 2);
    EXPECT_EQ(l.DamePosicionGrupo(0, 0), 0);
    EXPECT_EQ(l.DamePosicionGrupo(0, 1), 3);
    EXPECT_EQ(l.DamePosicionGrupo(1, 0), 2);
}

TEST(CListasFicheros, NominalVoltageAndDriverErrors) {
    ListaAbierta lista;
    lista.abrir(new DriverFichero("a.std", kSTD))->tension = 2301;
    lista.abrir(new DriverFichero("b.std", kSTD))->tension = -1;
    lista.abrir(new DriverFichero("S0011234.STD", kSTD))->tension = 1100;
    CListasFicheros l;
    l.Cargar(lista.get(), 12);
    EXPECT_EQ(l.DameTensionFichero(0), 2301);
    EXPECT_EQ(l.DameTensionFichero(1), -1);
    // Only S0011234.STD has a device name, so it forms group 0 although its file index is 2.
    // Member 1 does not exist and gives -1.
    EXPECT_EQ(l.DameTensionGrupo(0, 0), 1100);
    EXPECT_EQ(l.DameTensionGrupo(0, 1), -1);

    // A driver that does not know the command raises its own error, which reaches the caller.
    CListasFicheros otra;
    // The driver list itself is entered as the driver of the file. It does not know the command
    // for the times, and its error must come through instead of being turned into a default year.
    otra.AnadirFichero(lista.get(), lista.get(), 0);
    TTiempo t;
    EXPECT_THROW(otra.DameInicioFichero(0, t), TSYExcepcion);
}

TEST(CFichero, MembersOfAGroup) {
    DriverFichero a("a.std", kSTD);
    DriverFichero b("b.std", kSTD);
    CFichero uno(&a, nullptr, false, 1, 4, 0);
    EXPECT_EQ(uno.DameDriver(0), &a);
    EXPECT_EQ(uno.DameDriver(1), nullptr);
    uno.EntrarDriver(0, &b); // one driver: nothing to store
    EXPECT_EQ(uno.DameDriver(0), &a);
    std::string n = "kept";
    uno.DameNombre(n); // no driver list
    EXPECT_EQ(n, "kept");

    // Switches to three empty places; the driver from the constructor is not carried into the
    // first.
    uno.EntrarNumeroDrivers(3);
    EXPECT_EQ(uno.DameDriver(0), nullptr);
    // Only 0 to 2 are places now, so the entries at 3 and -1 are ignored.
    uno.EntrarDriver(2, &b);
    uno.EntrarDriver(3, &a);
    uno.EntrarDriver(-1, &a);
    EXPECT_EQ(uno.DameDriver(2), &b);
    EXPECT_EQ(uno.DameDriver(3), nullptr);
    EXPECT_EQ(uno.DameDriver(-1), nullptr);
    // Back at one driver, the one from the constructor answers again, so it was kept all along.
    uno.EntrarNumeroDrivers(1);
    EXPECT_EQ(uno.DameDriver(0), &a);
}

} // namespace
