/*
 * Checks how the event settings move between their defaults, the per-user settings store and the
 * int32_t records that windows pass on. leerPropiedades fills one array per kind: without caller
 * state it reads the store and adds the values missing there, while a record of four or more words
 * keeps it away from the three shared values. disposicion and valores supply the element numbers,
 * so store and array are compared through one layout. Several tests count value names or look for
 * absent ones, which holds only if the product key is absent at the start.
 */
#include "views/shared/eventsettings/AlmacenEventos.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ev = fx::views::eventos;
namespace st = fx::settings;
namespace fs = std::filesystem;

namespace {

const std::string kProducto = "Software\\Tessaly\\Fluxara";

// Takes a case back to an absent product key. Without a Software key there is nothing to delete. A
// failed ASSERT leaves only this helper, so the calling test would go on.
void borrarRegistro() {
    const st::Key software = st::Key::open(st::Scope::User, "Software");
    if (software) {
        ASSERT_TRUE(software.deleteSubKey("Tessaly"));
    }
}

st::Key clave(const std::string& sub = "") {
    return st::Key::open(st::Scope::User, sub.empty() ? kProducto : kProducto + "\\" + sub);
}

std::vector<std::string> nombres(const std::string& sub) {
    const st::Key k = clave(sub);
    return k ? k.valueNames() : std::vector<std::string>{};
}

// The levels S, H and I, which land in elements 1, 5 and 9, then the default types of the three
// dots. The types differ, so a mix-up shows: TIPOP2 must be stored as 5.
const ev::Defectos kDefectos{1100, 900, 100, {3, 5, 7}};

struct CasoNuevo {
    ev::Tipo tipo;
    const char* subclave;
    size_t valores;
};

TEST(AlmacenEventos, AFreshRegistryGetsEveryKindsValuesAndTheSharedThreeOnce) {
    const CasoNuevo casos[] = {{ev::Tipo::EH, "PROPIEDADESEH", 19},
                               {ev::Tipo::ED, "PROPIEDADESED", 18},
                               {ev::Tipo::TES, "PROPIEDADESTES", 19},
                               {ev::Tipo::CBEMA, "PROPIEDADESCBEMA", 21},
                               {ev::Tipo::VEF, "PROPIEDADESVEF", 16}};
    for (const CasoNuevo& c : casos) {
        SCOPED_TRACE(c.subclave);
        // The first reading both returns the defaults and stores them. The record of three words
        // is too short to count as caller state, so the store is used.
        const ev::Lectura l = ev::leerPropiedades(c.tipo, kDefectos, std::vector<int32_t>{0, 1, 7});
        EXPECT_TRUE(l.registro);
        EXPECT_EQ(int(l.propiedades.size()), ev::disposicion(c.tipo).longitud);
        EXPECT_EQ(l.propiedades, ev::valoresPorDefecto(c.tipo, kDefectos));
        EXPECT_EQ(nombres(c.subclave).size(), c.valores);
        EXPECT_EQ(nombres("").size(), 3u);
        // Every stored value is the array's element.
        for (const ev::Valor& v : ev::valores(c.tipo)) {
            const st::Key k = v.clave == ev::Clave::Producto ? clave() : clave(c.subclave);
            // A value not in the store is passed over, because VEF's dot types are absent after
            // its first reading. Other gaps are caught by the name count above.
            if (auto x = k.readDword(v.nombre)) {
                EXPECT_EQ(*x, l.propiedades[size_t(v.indice)]) << v.nombre;
            }
        }
    }
    EXPECT_EQ(clave().readDword("COMPACTAR"), 1);
    EXPECT_EQ(clave().readDword("HISTERESIS"), 20);
    EXPECT_EQ(clave().readDword("VERTRIFASICOS"), 0);
    EXPECT_EQ(clave("PROPIEDADESCBEMA").readDword("CURVA"), 1);
    EXPECT_EQ(clave("PROPIEDADESEH").readDword("TIPOP2"), 5);

    // The VEF window writes no dot types with its new key; the next opening adds them as -1.
    EXPECT_FALSE(clave("PROPIEDADESVEF").readDword("TIPOP1"));
    // 16 names plus the three dot types make 19. The -1 stays in the array here, whereas a stored
    // -1 in an EH dot type reads as the default, as the list test below shows.
    const ev::Lectura vef = ev::leerPropiedades(ev::Tipo::VEF, kDefectos, std::vector<int32_t>{0, 1, 7});
    EXPECT_EQ(nombres("PROPIEDADESVEF").size(), 19u);
    for (const char* n : {"TIPOP1", "TIPOP2", "TIPOP3"}) {
        EXPECT_EQ(clave("PROPIEDADESVEF").readDword(n), -1) << n;
    }
    EXPECT_EQ(vef.propiedades[size_t(ev::tipoPunto(0))], -1);
}

TEST(AlmacenEventos, StoredValuesStayAndMissingOnesAreAdded) {
    // What another kind stored in the shared three stays.
    st::Key producto = st::Key::create(st::Scope::User, kProducto);
    ASSERT_TRUE(producto.writeDword("COMPACTAR", 0));
    ASSERT_TRUE(producto.writeDword("HISTERESIS", 500));
    ev::Lectura l = ev::leerPropiedades(ev::Tipo::EH, kDefectos, std::vector<int32_t>{0, 1, 7});
    EXPECT_EQ(l.propiedades[22], 0);
    EXPECT_EQ(l.propiedades[23], 500);
    EXPECT_EQ(clave().readDword("COMPACTAR"), 0);
    EXPECT_EQ(clave().readDword("HISTERESIS"), 500);
    EXPECT_EQ(clave().readDword("VERTRIFASICOS"), 0);

    // An existing key that lacks a value gains it with its default and keeps the others.
    const st::Key eh = clave("PROPIEDADESEH");
    ASSERT_TRUE(eh.writeDword("COLORLS", 5));
    ASSERT_TRUE(eh.deleteValue("COLORP2"));
    l = ev::leerPropiedades(ev::Tipo::EH, kDefectos, std::vector<int32_t>{0, 1, 7});
    EXPECT_EQ(eh.readDword("COLORP2"), 1);
    EXPECT_EQ(eh.readDword("COLORLS"), 5);
    EXPECT_EQ(l.propiedades[ev::kColorLineaS], 5);
    EXPECT_EQ(nombres("PROPIEDADESEH").size(), 19u);
}

TEST(AlmacenEventos, ListIndicesOutsideTheirListsReadAsTheDefault) {
    // Needed for its side effect: it creates the sub-key that the writes below go to.
    ev::leerPropiedades(ev::Tipo::EH, kDefectos, std::vector<int32_t>{});
    const st::Key eh = clave("PROPIEDADESEH");
    struct Caso {
        const char* nombre;
        int indice;
        int32_t guardado;
        int32_t leido;
    };
    // The highest values kept are 5 for a line type, 16 for a colour and 11 for a dot type; one
    // more gives the default, as does -1 in a line or dot type. TIPOP1 at 12 reads 3 and TIPOP2 at
    // -1 reads 5, the first two dot types of kDefectos.
    const Caso casos[] = {
        {"TIPOLS", ev::kTipoLineaS, -1, 0},    {"TIPOLH", ev::kTipoLineaH, 6, 3},
        {"TIPOLI", ev::kTipoLineaI, 5, 5},     {"COLORLS", ev::kColorLineaS, 17, 1},
        {"COLORLH", ev::kColorLineaH, 16, 16}, {"COLORP3", ev::colorPunto(2), 99, 2},
        {"TIPOP1", ev::tipoPunto(0), 12, 3},   {"TIPOP2", ev::tipoPunto(1), -1, 5},
        {"TIPOP3", ev::tipoPunto(2), 11, 11},  {"VERS", ev::kVerS, 7, 7}, // a box is no list
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(eh.writeDword(c.nombre, c.guardado));
    }
    const ev::Lectura l = ev::leerPropiedades(ev::Tipo::EH, kDefectos, std::vector<int32_t>{});
    for (const Caso& c : casos) {
        EXPECT_EQ(l.propiedades[size_t(c.indice)], c.leido) << c.nombre;
        EXPECT_EQ(eh.readDword(c.nombre), c.guardado) << c.nombre; // the file keeps what was there
    }
}

struct CasoLlamador {
    const char* nombre;
    ev::Tipo tipo;
    std::vector<int32_t> entrada;
    std::vector<std::pair<int, int32_t>> esperados; // element, value
    bool compartidosLeidos;
};

TEST(AlmacenEventos, TheCallersRecord) {
    // Words 5 to 7 are the levels S, H and I. In this table record word 8 is the hysteresis, 9 the
    // view bits and 10 the compaction. 0x81 has bit 0x80 set, so element 24 becomes 1; the 0x7F
    // used below lacks it and gives 0.
    const std::vector<int32_t> once = {1, 2, 3, 4, 0, 1150, 850, 50, 300, 0x81, 0};
    // The graph record orders its tail differently: word 8 is the compaction, 9 the hysteresis, 10
    // the three-phase view and, for CBEMA, 11 the curve. ED and CBEMA turn a three-phase word of 1
    // into 32; TES and VEF keep the 1.
    const std::vector<int32_t> grafica = {1, 2, 3, 4, 0, 1150, 850, 50, 0, 300, 1, 2};
    const std::vector<int32_t> sinTrifasicos = {1, 2, 3, 4, 0, 1150, 850, 50, 1, 300, 0, 0};
    const CasoLlamador casos[] = {
        {"EH reads the table's record: hysteresis, view bit 0x80, compaction",
         ev::Tipo::EH,
         once,
         {{1, 1150}, {5, 850}, {9, 50}, {22, 0}, {23, 300}, {24, 1}},
         false},
        {"EH without the three-phase bit",
         ev::Tipo::EH,
         {1, 2, 3, 4, 0, 1150, 850, 50, 300, 0x7F, 1},
         {{22, 1}, {23, 300}, {24, 0}},
         false},
        {"ED keeps three-phase as 32",
         ev::Tipo::ED,
         std::vector<int32_t>(grafica.begin(), grafica.begin() + 11),
         {{1, 1150}, {5, 850}, {9, 50}, {21, 0}, {22, 300}, {23, 32}},
         false},
        {"ED without three-phase",
         ev::Tipo::ED,
         std::vector<int32_t>(sinTrifasicos.begin(), sinTrifasicos.begin() + 11),
         {{21, 1}, {22, 300}, {23, 0}},
         false},
        {"CBEMA takes the curve from word 11",
         ev::Tipo::CBEMA,
         grafica,
         {{1, 1150}, {5, 850}, {9, 50}, {21, 0}, {22, 300}, {23, 32}, {24, 2}},
         false},
        {"CBEMA needs twelve words",
         ev::Tipo::CBEMA,
         std::vector<int32_t>(grafica.begin(), grafica.begin() + 11),
         {{1, 1100}, {21, 1}, {22, 20}, {23, 0}, {24, 1}},
         false},
        {"TES takes the words as they are",
         ev::Tipo::TES,
         std::vector<int32_t>(grafica.begin(), grafica.begin() + 11),
         {{1, 1150}, {5, 850}, {9, 50}, {22, 0}, {23, 300}, {24, 1}},
         false},
        {"VEF likewise",
         ev::Tipo::VEF,
         std::vector<int32_t>(grafica.begin(), grafica.begin() + 11),
         {{22, 0}, {23, 300}, {24, 1}},
         false},
        {"four words are caller state without settings",
         ev::Tipo::EH,
         {1, 2, 3, 4},
         {{1, 1100}, {22, 1}, {23, 20}, {24, 0}},
         false},
        {"three words are no caller state", ev::Tipo::TES, {1, 2, 3}, {{22, 0}, {23, 777}, {24, 0}}, true},
        {"no selection entry", ev::Tipo::EH, {}, {{22, 0}, {23, 777}, {24, 0}}, true},
    };
    for (const CasoLlamador& c : casos) {
        SCOPED_TRACE(c.nombre);
        borrarRegistro();
        st::Key producto = st::Key::create(st::Scope::User, kProducto);
        ASSERT_TRUE(producto.writeDword("COMPACTAR", 0));
        // 777 differs from the default of 20 and from the 300 in the records, so the hysteresis in
        // the array tells its source. The eleven-word CBEMA record yields 20: a record too short
        // to use falls back to the defaults, not to the store.
        ASSERT_TRUE(producto.writeDword("HISTERESIS", 777));
        const ev::Lectura l = ev::leerPropiedades(c.tipo, kDefectos, c.entrada);
        for (const auto& [i, v] : c.esperados) {
            EXPECT_EQ(l.propiedades[size_t(i)], v) << "element " << i;
        }
        // The shared three are neither read nor written with caller state.
        EXPECT_EQ(producto.readDword("VERTRIFASICOS").has_value(), c.compartidosLeidos);
        EXPECT_EQ(producto.readDword("HISTERESIS"), 777);
        if (c.tipo == ev::Tipo::CBEMA) {
            EXPECT_FALSE(clave("PROPIEDADESCBEMA").readDword("CURVA"));
        }
    }
}

TEST(AlmacenEventos, RecordsRoundTripThroughTheLayout) {
    // A graph's record, read by the window it opens, gives that window the graph's settings.
    for (const ev::Tipo tipo : {ev::Tipo::ED, ev::Tipo::CBEMA, ev::Tipo::TES, ev::Tipo::VEF}) {
        const ev::Disposicion& d = ev::disposicion(tipo);
        std::vector<int32_t> a = ev::valoresPorDefecto(tipo, kDefectos);
        a[ev::kUmbralS] = 1200;
        a[ev::kUmbralH] = 880;
        a[ev::kUmbralI] = 40;
        a[size_t(d.compactar)] = 0;
        a[size_t(d.histeresis)] = 4321;
        // The value as the window's array holds it, 32 for ED and CBEMA and 1 for the other two;
        // it has to survive the trip through the record.
        a[size_t(d.trifasicos)] = tipo == ev::Tipo::TES || tipo == ev::Tipo::VEF ? 1 : 32;
        // A negative element number means that the kind has no curve; as an index it would reach
        // outside the array.
        if (d.curva >= 0)
            a[size_t(d.curva)] = 2;
        const std::vector<int32_t> r = ev::registroGrafica(tipo, a.data(), 7, 8, 9, 4, 3);
        EXPECT_EQ(r.size(), size_t(d.curva >= 0 ? 12 : 11));
        EXPECT_EQ((std::vector<int32_t>(r.begin(), r.begin() + 5)), (std::vector<int32_t>{7, 8, 9, 4, 3}));
        const ev::Lectura l = ev::leerPropiedades(tipo, kDefectos, r);
        for (int i :
             {ev::kUmbralS, ev::kUmbralH, ev::kUmbralI, d.compactar, d.histeresis, d.trifasicos, d.curva}) {
            if (i >= 0) {
                EXPECT_EQ(l.propiedades[size_t(i)], a[size_t(i)]) << int(tipo) << " element " << i;
            }
        }
    }
    // The events-history table's record, read by the events-history graph.
    const std::vector<int32_t> t = ev::registroTabla(7, 8, 9, 4, 3, 1200, 880, 40, 4321, 0x80 | 0x13, 0);
    ASSERT_EQ(t.size(), 11u);
    const ev::Lectura l = ev::leerPropiedades(ev::Tipo::EH, kDefectos, t);
    EXPECT_EQ((std::vector<int32_t>{l.propiedades[1], l.propiedades[5], l.propiedades[9], l.propiedades[22],
                                    l.propiedades[23], l.propiedades[24]}),
              (std::vector<int32_t>{1200, 880, 40, 0, 4321, 1}));
}

TEST(AlmacenEventos, WhatTheDialogsWrite) {
    for (const ev::Tipo tipo : {ev::Tipo::EH, ev::Tipo::ED, ev::Tipo::CBEMA, ev::Tipo::TES}) {
        borrarRegistro();
        const ev::Disposicion& d = ev::disposicion(tipo);
        std::vector<int32_t> a(size_t(d.longitud));
        // A number of its own in each element, such as 122 in element 22, reveals a value written
        // from the wrong place.
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = int32_t(100 + i);
        ASSERT_TRUE(ev::escribirPropiedades(tipo, a));
        size_t escritos = 0;
        for (const ev::Valor& v : ev::valores(tipo)) {
            const st::Key k = v.clave == ev::Clave::Producto ? clave() : clave(d.subclave);
            if (auto x = k.readDword(v.nombre)) {
                EXPECT_EQ(*x, a[size_t(v.indice)]) << v.nombre;
                ++escritos;
            }
        }
        // The TES dialog writes the compaction, the three-phase view and each phase's highlight and colour.
        const size_t esperados = tipo == ev::Tipo::EH      ? 22
                                 : tipo == ev::Tipo::ED    ? 21
                                 : tipo == ev::Tipo::CBEMA ? 24
                                                           : 9;
        EXPECT_EQ(escritos, esperados) << int(tipo);
    }
    // EH uses element 24, so its array needs at least 25 elements; one of 24 is refused.
    EXPECT_FALSE(ev::escribirPropiedades(ev::Tipo::EH, std::vector<int32_t>(24)));
}

TEST(AlmacenEventos, AnUnwritableRegistryKeepsTheDefaultsInMemory) {
    // The settings file made unwritable: a folder of its name (so that this holds for root too).
    const fs::path ini = st::scopeFile(st::Scope::User);
    fs::create_directories(ini);
    const ev::Lectura l = ev::leerPropiedades(ev::Tipo::CBEMA, kDefectos, std::vector<int32_t>{});
    EXPECT_FALSE(l.registro);
    EXPECT_EQ(l.propiedades, ev::valoresPorDefecto(ev::Tipo::CBEMA, kDefectos));
    EXPECT_FALSE(ev::escribirPropiedades(ev::Tipo::CBEMA, l.propiedades));
    // The folder must go so that later tests can have their settings file; remove works only while
    // it is empty. The checks before it are EXPECTs, which do not end the test early.
    fs::remove(ini);
}

} // namespace
