/*
 * Checks the merge on hand-made drivers whose answers are known beforehand. fichero turns a Serie
 * into such a driver, the open list takes it in, and recoger adds one of its variables to the
 * CFusion while collecting its answers in the ten lists of Ranuras, one per slot. entrar must hand
 * those lists over before Fusionar, which joins their entries in place. The tests then read the
 * lists directly, and ask the CFusion which series there are and where each one starts in a slot.
 */
#include "views/shared/CFusion.h"

#include "framework/values/TSYExcepcion.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "tests/views/shared/Ranuras.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using fxtest::DriverSeries;
using fxtest::elementos;
using fxtest::Ranuras;
using fxtest::recoger;
using fxtest::ListaAbierta;
using fxtest::tiempo;

// The TipoObjeto the drivers here share; files whose drivers differ in it are not joined, as the
// case with 14 shows.
constexpr int kSTD = 13;
constexpr int kPeriodo = 600; // [s]

// Variable codes with their entries per slot (the labels where the kind has them).
constexpr int kUna = 37289;  // one entry in every slot
constexpr int kFase = 37268; // six, one in slots 2 and 9
// fichero answers the label command 10015 for this class alone, so slot 7 gets nothing from a
// variable of the other class.
constexpr int kClaseEtiquetas = 3;
constexpr int kClaseSinEtiquetas = 1;

// Indexed by slot. Any code but kFase counts one entry per slot, which also covers the kUna + 1
// used as a different variable.
std::array<int, 10> cuentas(int codigo) {
    if (codigo == kFase) return {6, 6, 1, 6, 6, 6, 6, 6, 6, 1};
    return {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
}

// The size takes in the closing zero, so the text can be read back as a C string, and joined
// labels keep a zero between them.
TValor texto(const std::string& s) {
    return TValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO);
}

TValor dobles(const std::vector<double>& d) {
    return TValor(d.data(), 8, static_cast<int>(d.size()), TIPO_DOBLE);
}

// Filled by position in the tests, so the order of the fields matters; the trailing ones may be
// left out and take these defaults.
struct Serie {
    std::string nombre;
    TTiempo inicio;
    int registros = 3;
    double primero = 0; // the first record's value; record i holds primero + i, entry r adds 100 r
    int codigo = kUna;
    int clase = kClaseEtiquetas;
};

// Stamps one period apart: three records from 00:00 give 00:00, 00:10 and 00:20.
std::vector<TTiempo> sellos(const Serie& s) {
    std::vector<TTiempo> t;
    TTiempo x = s.inicio;
    for (int i = 0; i < s.registros; ++i, x.SumarSegundos(kPeriodo))
        t.push_back(x);
    return t;
}

// A file whose driver answers every slot command of one variable (page 0).
DriverSeries* fichero(const Serie& s) {
    // Made with new and returned as a raw pointer, which each test passes on to the list's abrir.
    auto* d = new DriverSeries(s.nombre, kSTD);
    const std::array<int, 10> n = cuentas(s.codigo);
    const std::vector<TTiempo> t = sellos(s);
    const TValor tv(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
    // A definition is 13 integers, of which the class, the period and the variable's code are set;
    // the rest stay zero.
    std::vector<int32_t> def(13, 0);
    def[1] = s.clase;
    def[2] = kPeriodo;
    def[12] = s.codigo;
    std::vector<double> intervalos;
    std::vector<uint8_t> marcas;
    for (int i = 0; i < s.registros; ++i) {
        // Intervals start from 0 in every file and marks alternate 0, 1, so a merge that does not
        // renumber the first, or separates the second from their records, shows in the result.
        intervalos.push_back(i);
        marcas.push_back(static_cast<uint8_t>(i % 2));
    }
    const int32_t decimales = 2;
    // Six turns for the largest count in cuentas; each slot stops taking entries at its own count,
    // so for kFase slots 2 and 9 are filled in the first turn alone.
    for (int r = 0; r < 6; ++r) {
        std::vector<double> v;
        for (int i = 0; i < s.registros; ++i)
            v.push_back(s.primero + i + 100 * r);
        if (r < n[0]) d->respuestas[{10001, 0}].push_back(dobles(v));
        if (r < n[1]) d->respuestas[{10002, 0}].push_back(tv);
        // Slot 2 asks the same command as slot 1, but with -1 in place of the property: one set of
        // stamps for the whole variable.
        if (r < n[2]) d->respuestas[{10002, -1}].push_back(tv);
        if (r < n[3]) d->respuestas[{10003, 0}].push_back(texto("V"));
        // The name carries the file's name in brackets, the part a merged series replaces with the
        // device's digits.
        if (r < n[4])
            d->respuestas[{10004, 0}].push_back(texto("Vn L" + std::to_string(r + 1) + " (" + s.nombre + ")"));
        if (r < n[5]) d->respuestas[{10013, 0}].emplace_back(def.data(), 4, 13, TIPO_ENTERO);
        if (r < n[6]) d->respuestas[{10014, 0}].push_back(dobles(intervalos));
        if (r < n[7] && s.clase == kClaseEtiquetas) d->respuestas[{10015, 0}].push_back(texto("L" + std::to_string(r)));
        if (r < n[8]) d->respuestas[{10021, 0}].emplace_back(&decimales, 4, 1, TIPO_ENTERO);
        if (r < n[9]) d->respuestas[{10020, 0}].emplace_back(marcas.data(), 1, s.registros, TIPO_BYTE);
    }
    return d;
}

std::string textoEn(TValorMultiple& l, int i) {
    l.Posicionar(i);
    const char* p = static_cast<const char*>(l.DamePuntero());
    return p ? std::string(p) : std::string("<none>");
}

// Every value of every list, to see that nothing changed.
std::vector<std::vector<uint8_t>> huella(Ranuras& r) {
    std::vector<std::vector<uint8_t>> h;
    for (int k = 0; k < 10; ++k) {
        // A header per list with its number of entries, so an entry moved from the end of one list
        // to the start of the next changes the result. The count is held in one byte, enough for
        // the few entries used here.
        h.push_back({0xFF, static_cast<uint8_t>(r[k].ObtNumArrays())});
        for (int i = 0; i < r[k].ObtNumArrays(); ++i) {
            r[k].Posicionar(i);
            const auto* p = static_cast<const uint8_t*>(r[k].DamePuntero());
            h.emplace_back(p, p + r[k].DameBytes());
        }
    }
    return h;
}

// seguidos(10, 3) gives 10, 11, 12.
std::vector<double> seguidos(double desde, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(desde + i);
    return v;
}

// The variable of page 0, property 0 of each file, added in the order given, then merged.
std::unique_ptr<CFusion> fusionar(ListaAbierta& lista, Ranuras& r, std::initializer_list<DriverSeries*> ficheros,
                                  bool reordenar = true) {
    auto f = std::make_unique<CFusion>(lista.get());
    // The order of the files matters: a series reports the driver added first, whatever the time
    // order of its records.
    for (DriverSeries* d : ficheros)
        recoger(*f, r, d, 0, 0);
    r.entrar(*f);
    f->Fusionar(reordenar);
    return f;
}

// With a single variable there is nothing to join, so the merge has to leave every list byte for
// byte as it was, with labels and without.
TEST(CFusion, OneVariableKeepsEverySlot) {
    for (int clase : {kClaseEtiquetas, kClaseSinEtiquetas}) {
        SCOPED_TRACE(clase);
        ListaAbierta lista;
        DriverSeries* d = lista.abrir(fichero({"S0011234.STD", tiempo(2024, 3, 1), 3, 10, kUna, clase}));
        Ranuras r;
        CFusion f(lista.get());
        recoger(f, r, d, 0, 1);
        r.entrar(f);
        const auto antes = huella(r);
        f.Fusionar(true);
        EXPECT_EQ(huella(r), antes);
        EXPECT_EQ(r[7].ObtNumArrays(), clase == kClaseEtiquetas ? 1 : 0);
        ASSERT_EQ(f.NumeroVariables(), 1);
        EXPECT_EQ(f.DamePagina(0), 0);
        EXPECT_EQ(f.DamePropiedad(0), 1);
        EXPECT_EQ(f.DameDriver(0), d);
        // An index outside the variables answers -1 or null rather than failing.
        EXPECT_EQ(f.DamePagina(1), -1);
        EXPECT_EQ(f.DameDriver(-1), nullptr);
        // A slot in which the variable has no entry has no position either, hence -1 without
        // labels.
        EXPECT_EQ(f.DamePosicion(0, 7), clase == kClaseEtiquetas ? 0 : -1);
    }
}

// Three files added as March, January, February. Their values start at 30, 10 and 20, so the tens
// digit tells which file a record came from.
TEST(CFusion, FilesOfOneDeviceBecomeOneSeriesInTimeOrder) {
    ListaAbierta lista;
    DriverSeries* marzo = lista.abrir(fichero({"S0013333.STD", tiempo(2024, 3, 1), 3, 30}));
    DriverSeries* enero = lista.abrir(fichero({"S0011111.STD", tiempo(2024, 1, 1), 2, 10}));
    DriverSeries* febrero = lista.abrir(fichero({"S0012222.STD", tiempo(2024, 2, 1), 4, 20}));
    Ranuras r;
    CFusion f(lista.get());
    for (DriverSeries* d : {marzo, enero, febrero})
        recoger(f, r, d, 0, 0);
    r.entrar(f);
    f.Fusionar(true);

    ASSERT_EQ(f.NumeroVariables(), 1);
    // The driver is the first one added, not that of the earliest file.
    EXPECT_EQ(f.DameDriver(0), marzo);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(r[k].ObtNumArrays(), 1) << "slot " << k;
    std::vector<double> valores = {10, 11, 20, 21, 22, 23, 30, 31, 32};
    EXPECT_EQ(elementos<double>(r[0], 0), valores);
    std::vector<TTiempo> t;
    for (const auto& s : {Serie{"", tiempo(2024, 1, 1), 2}, Serie{"", tiempo(2024, 2, 1), 4},
                          Serie{"", tiempo(2024, 3, 1), 3}})
        for (const TTiempo& x : sellos(s))
            t.push_back(x);
    EXPECT_EQ(elementos<TTiempo>(r[1], 0), t);
    EXPECT_EQ(elementos<TTiempo>(r[2], 0), t);
    // Units, names and definitions come from the earliest file alone.
    EXPECT_EQ(textoEn(r[3], 0), "V");
    // The file name gives way to the device's digits, characters 2 to 4 of S0011111.STD.
    EXPECT_EQ(textoEn(r[4], 0), "Vn L1 (001)");
    // 13 and not 39: definitions are not laid end to end.
    EXPECT_EQ(elementos<int32_t>(r[5], 0).size(), 13u);
    // Each file counts its intervals from 0; merged, they run on through all 2 + 4 + 3 = 9
    // records.
    EXPECT_EQ(elementos<double>(r[6], 0), seguidos(0, 9));
    // The length is given because the text holds zeros, at the first of which a plain string
    // literal would end: three files of three bytes each.
    const std::string etiquetas("L0\0L0\0L0\0", 9); // laid end to end like any other answer
    EXPECT_EQ(elementos<char>(r[7], 0), std::vector<char>(etiquetas.begin(), etiquetas.end()));
    // Decimals, unlike definitions, are joined: one number from each file.
    EXPECT_EQ(elementos<int32_t>(r[8], 0), (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(elementos<uint8_t>(r[9], 0), (std::vector<uint8_t>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST(CFusion, WhatIsNotOneVariableStaysApart) {
    const std::string largoA = "123456789A_20240101_00.STD";
    const std::string largoB = "923456789A_20240201_00.STD"; // characters 2 to 4 alike, another device
    // Entry i of each vector belongs to file i, and series is the number of variables left after
    // the merge. Codes are alike unless a case gives its own.
    struct Caso {
        const char* que;
        std::vector<std::string> nombres;
        std::vector<int> propiedades;
        std::vector<int> tipos;
        int series;
        std::vector<int> codigos = {kUna, kUna};
    };
    // Each case but the last two changes something that must keep the files apart, and expects 2.
    // The last two are the counterpart that must merge into 1, so a merge that never joins fails
    // too.
    const Caso casos[] = {
        // A setup change between two downloads: property 0 is another variable in the second file.
        {"other variable on the same property", {"S0011234.STD", "S0015678.STD"}, {0, 0}, {kSTD, kSTD}, 2,
         {kUna, kUna + 1}},
        {"other property", {"S0011234.STD", "S0015678.STD"}, {0, 1}, {kSTD, kSTD}, 2},
        {"other device", {"S0011234.STD", "S0021234.STD"}, {0, 0}, {kSTD, kSTD}, 2},
        {"long names of two devices", {largoA, largoB}, {0, 0}, {kSTD, kSTD}, 2},
        {"same file twice", {"S0011234.STD", "S0011234.STD"}, {0, 0}, {kSTD, kSTD}, 2},
        {"not device names", {"a.std", "b.std"}, {0, 0}, {kSTD, kSTD}, 2},
        {"other kind of driver", {"S0011234.STD", "S0015678.STD"}, {0, 0}, {kSTD, 14}, 2},
        {"one device", {"S0011234.STD", "S0015678.STD"}, {0, 0}, {kSTD, kSTD}, 1},
        {"one device of long names", {largoA, "123456789A_20240201_00.STD"}, {0, 0}, {kSTD, kSTD}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ListaAbierta lista;
        Ranuras r;
        CFusion f(lista.get());
        for (size_t i = 0; i < c.nombres.size(); ++i) {
            // The files start a month apart and do not overlap, so time plays no part in keeping
            // them separate.
            DriverSeries* d =
                fichero({c.nombres[i], tiempo(2024, 1 + static_cast<int>(i), 1), 3, 0, c.codigos[i]});
            // fichero makes every driver a kSTD; the case's own kind replaces it.
            d->TipoObjeto = c.tipos[i];
            lista.abrir(d);
            recoger(f, r, d, 0, c.propiedades[i]);
        }
        r.entrar(f);
        f.Fusionar(true);
        EXPECT_EQ(f.NumeroVariables(), c.series);
        EXPECT_EQ(r[0].ObtNumArrays(), c.series);
    }
}

TEST(CFusion, ValuesOfAnotherShapeAreAnotherVariable) {
    ListaAbierta lista;
    DriverSeries* a = lista.abrir(fichero({"S0011234.STD", tiempo(2024, 1, 1)}));
    DriverSeries* b = fichero({"S0015678.STD", tiempo(2024, 2, 1)});
    const float x[3] = {1, 2, 3};
    // Assigned, not appended: the doubles give way to three 4-byte floats. Code, property and
    // device still match, so the element type alone has to keep the two apart.
    b->respuestas[{10001, 0}] = {TValor(x, 4, 3, TIPO_FLOTANTE)};
    lista.abrir(b);
    Ranuras r;
    EXPECT_EQ(fusionar(lista, r, {a, b})->NumeroVariables(), 2);
}

TEST(CFusion, PerPhaseVariableOfTwoFiles) {
    ListaAbierta lista;
    DriverSeries* tarde = lista.abrir(fichero({"S0015678.STD", tiempo(2024, 2, 1), 2, 50, kFase}));
    DriverSeries* pronto = lista.abrir(fichero({"S0011234.STD", tiempo(2024, 1, 1), 3, 10, kFase}));
    // A second device, 009, whose variable must stay alone and start behind the entries of the
    // merged series.
    DriverSeries* otro = lista.abrir(fichero({"S0099999.STD", tiempo(2024, 1, 1), 1, 90}));
    Ranuras r;
    const auto fusion = fusionar(lista, r, {tarde, pronto, otro});
    CFusion& f = *fusion;
    ASSERT_EQ(f.NumeroVariables(), 2);
    const std::array<int, 10> porRanura = {6, 6, 1, 6, 6, 6, 6, 6, 6, 1};
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f.DameNumeroEntradas(0, k), porRanura[k]);
        EXPECT_EQ(f.DamePosicion(0, k), 0);
        // The second series starts where the first one ends: at 6 in slot 0, but at 1 in slot 2,
        // where the per-phase variable has a single entry.
        EXPECT_EQ(f.DamePosicion(1, k), porRanura[k]);
        EXPECT_EQ(r[k].ObtNumArrays(), porRanura[k] + 1);
    }
    for (int e = 0; e < 6; ++e) {
        // Entry e joins its own phase from both files, the earlier file first. For e = 2 that is
        // 210, 211, 212 and then 250, 251.
        std::vector<double> v = {10.0 + 100 * e, 11.0 + 100 * e, 12.0 + 100 * e, 50.0 + 100 * e, 51.0 + 100 * e};
        EXPECT_EQ(elementos<double>(r[0], e), v);
        EXPECT_EQ(textoEn(r[4], e), "Vn L" + std::to_string(e + 1) + " (001)");
    }
    // The six value entries share the one marks entry of their series; the next series has its own.
    EXPECT_EQ(elementos<uint8_t>(r[9], f.DamePosicion(0, 9)), (std::vector<uint8_t>{0, 1, 0, 0, 1}));
    EXPECT_EQ(elementos<double>(r[0], f.DamePosicion(1, 0)), (std::vector<double>{90}));
    EXPECT_EQ(elementos<uint8_t>(r[9], f.DamePosicion(1, 9)), (std::vector<uint8_t>{0}));
    EXPECT_EQ(textoEn(r[4], f.DamePosicion(1, 4)), "Vn L1 (S0099999.STD)"); // alone: its name stays
}

TEST(CFusion, OverlappingSpansInterleaveByStamp) {
    ListaAbierta lista;
    // b overlaps a; c lies before both.
    DriverSeries* a = lista.abrir(fichero({"S0011111.STD", tiempo(2024, 2, 1), 3, 10}));
    // Starts one period after a, so the stamps 00:10 and 00:20 occur in both files.
    DriverSeries* b = lista.abrir(fichero({"S0012222.STD", tiempo(2024, 2, 1, 0, 10), 3, 20}));
    DriverSeries* c = lista.abrir(fichero({"S0013333.STD", tiempo(2024, 1, 1), 1, 30}));
    Ranuras r;
    fusionar(lista, r, {a, b, c});
    // Records of one stamp keep the earlier file's first; stamps and marks move with their values.
    EXPECT_EQ(elementos<double>(r[0], 0), (std::vector<double>{30, 10, 11, 20, 12, 21, 22}));
    const std::vector<TTiempo> t = {tiempo(2024, 1, 1),          tiempo(2024, 2, 1),          tiempo(2024, 2, 1, 0, 10),
                                    tiempo(2024, 2, 1, 0, 10), tiempo(2024, 2, 1, 0, 20), tiempo(2024, 2, 1, 0, 20),
                                    tiempo(2024, 2, 1, 0, 30)};
    EXPECT_EQ(elementos<TTiempo>(r[1], 0), t);
    EXPECT_EQ(elementos<TTiempo>(r[2], 0), t);
    // Marks follow their records: c gives 0, then come a's 0 and 1, b's 0, a's 0, and b's 1 and 0.
    EXPECT_EQ(elementos<uint8_t>(r[9], 0), (std::vector<uint8_t>{0, 0, 1, 0, 0, 1, 0}));
}

// A semicycle series: a record per phase, whose samples share their stamps. Each file's samples stay in the
// driver's order, alone or merged with a later file of the device.
TEST(CFusion, SamplesOfOneFileKeepTheirRecordOrder) {
    // The stamps run 0, 1, 2 s and then start again at 0. Sorting single records by stamp would
    // turn 10 to 15 into 10, 13, 11, 14, 12, 15. Just the answer for slot 1 is replaced; slot 2
    // keeps its even stamps.
    auto semiciclos = [](const std::string& nombre, const TTiempo& inicio, double primero) {
        DriverSeries* d = fichero({nombre, inicio, 6, primero});
        TTiempo t1 = inicio, t2 = inicio;
        t1.SumarSegundos(1);
        t2.SumarSegundos(2);
        const std::vector<TTiempo> t = {inicio, t1, t2, inicio, t1, t2};
        d->respuestas[{10002, 0}] = {TValor(t.data(), sizeof(TTiempo), 6, TIPO_TIEMPO)};
        return d;
    };
    for (const bool dos : {false, true}) {
        SCOPED_TRACE(dos);
        ListaAbierta lista;
        DriverSeries* a = lista.abrir(semiciclos("S0011111.STD", tiempo(2024, 2, 1), 10));
        DriverSeries* b = lista.abrir(semiciclos("S0012222.STD", tiempo(2024, 3, 1), 20));
        Ranuras r;
        if (dos)
            fusionar(lista, r, {b, a});
        else
            fusionar(lista, r, {a});
        std::vector<double> esperados = seguidos(10, 6);
        if (dos) esperados.insert(esperados.end(), {20, 21, 22, 23, 24, 25});
        EXPECT_EQ(elementos<double>(r[0], 0), esperados);
        const std::vector<TTiempo> t = elementos<TTiempo>(r[1], 0);
        ASSERT_EQ(t.size(), esperados.size());
        // The fourth sample is back at the starting stamp, which shows that the stamps were not
        // sorted either.
        EXPECT_EQ(t[3], tiempo(2024, 2, 1));
    }
}

// The later file is added first. Its intervals 0 to 9 become 42 to 51 behind the 42 of the earlier
// file.
TEST(CFusion, IntervalsOfLaterFilesGoOn) {
    ListaAbierta lista;
    DriverSeries* a = fichero({"S0011234.STD", tiempo(2024, 1, 1), 42});
    DriverSeries* b = fichero({"S0015678.STD", tiempo(2024, 2, 1), 10});
    lista.abrir(a);
    lista.abrir(b);
    Ranuras r;
    fusionar(lista, r, {b, a});
    EXPECT_EQ(elementos<double>(r[6], 0), seguidos(0, 52));
}

TEST(CFusion, NamesOfMergedSeries) {
    struct Caso {
        std::string nombre;
        int codigo;
        std::string fusionado;
    };
    // A bracketed file name is replaced just when a blank stands before the bracket and the
    // bracket is closed, and the text behind it is dropped. With the file name in front, the rest
    // of the name stays. A name that fits neither form is left as it is.
    const Caso casos[] = {
        {"Vn L1 (S0011234.STD) x", kFase, "Vn L1 (001)"},
        {"Frequency (S0011234.STD) x", kUna, "Frequency (001)"},
        {"Frequency(S0011234.STD)", kUna, "Frequency(S0011234.STD)"},
        {"Frequency", kUna, "Frequency"},
        {"Vn (L1 S0011234.STD", kFase, "Vn (L1 S0011234.STD"},
        // As Rekord names its series: the file first.
        {"S0011234.STD (Voltage: Phase 2)", kFase, "001 (Voltage: Phase 2)"},
        {"S0011234.STD (Frequency: )", kUna, "001 (Frequency: )"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ListaAbierta lista;
        Ranuras r;
        CFusion f(lista.get());
        for (const char* n : {"S0011234.STD", "S0015678.STD"}) {
            // The fifth character tells the two files apart: '1' puts the first in January, '5'
            // the second in February.
            DriverSeries* d = fichero({n, tiempo(2024, n[4] == '1' ? 1 : 2, 1), 2, 0, c.codigo});
            // Replaces the names with as many copies as the variable has entries in the name slot:
            // six for kFase, one for kUna.
            d->respuestas[{10004, 0}].assign(cuentas(c.codigo)[4], texto(c.nombre));
            lista.abrir(d);
            recoger(f, r, d, 0, 0);
        }
        r.entrar(f);
        f.Fusionar(true);
        EXPECT_EQ(textoEn(r[4], 0), c.fusionado);
    }
}

// The first variable has no labels, so the second one's start at position 0 of slot 7, not 1.
// Counting an entry per variable would give the wrong place, before the merge as well as after it.
TEST(CFusion, KindWithoutLabelsAddsNoLabels) {
    ListaAbierta lista;
    DriverSeries* sin = lista.abrir(fichero({"a.std", tiempo(2024, 1, 1), 2, 0, kUna, kClaseSinEtiquetas}));
    DriverSeries* con = lista.abrir(fichero({"b.std", tiempo(2024, 1, 1), 2, 0, kUna, kClaseEtiquetas}));
    Ranuras r;
    CFusion f(lista.get());
    recoger(f, r, sin, 0, 0);
    recoger(f, r, con, 0, 0);
    r.entrar(f);
    EXPECT_EQ(f.DamePosicion(0, 7), -1);
    EXPECT_EQ(f.DameNumeroEntradas(0, 7), 0);
    EXPECT_EQ(f.DamePosicion(1, 7), 0);
    f.Fusionar(false);
    EXPECT_EQ(r[7].ObtNumArrays(), 1);
    EXPECT_EQ(f.DamePosicion(0, 7), -1);
    EXPECT_EQ(f.DamePosicion(1, 7), 0);
}

// With false the entries of the value list are still joined into one, but the CFusion goes on
// listing both variables in the order they were added, so index 1 is still a.
TEST(CFusion, WithoutReorderTheVariablesStayAsAdded) {
    ListaAbierta lista;
    DriverSeries* b = lista.abrir(fichero({"S0015678.STD", tiempo(2024, 2, 1)}));
    DriverSeries* a = lista.abrir(fichero({"S0011234.STD", tiempo(2024, 1, 1)}));
    Ranuras r;
    const auto f = fusionar(lista, r, {b, a}, false);
    EXPECT_EQ(r[0].ObtNumArrays(), 1);
    ASSERT_EQ(f->NumeroVariables(), 2);
    EXPECT_EQ(f->DameDriver(1), a);
}

TEST(CFusion, EachDefinitionIsAskedForOnce) {
    ListaAbierta lista;
    std::vector<DriverSeries*> d;
    Ranuras r;
    CFusion f(lista.get());
    for (const char* n : {"S0011234.STD", "S0015678.STD", "S0019999.STD"}) {
        // The fifth character is also the day: the files start on 1, 5 and 9 January.
        d.push_back(lista.abrir(fichero({n, tiempo(2024, 1, n[4] - '0')})));
        recoger(f, r, d.back(), 0, 0);
    }
    r.entrar(f);
    f.Fusionar(true);
    // Asking for positions after the merge must not send the definition command again.
    for (int v = 0; v < 3; ++v)
        f.DamePosicion(v, 0);
    for (DriverSeries* x : d) {
        EXPECT_EQ(x->enviados[10013], 2); // the caller's slot 5 and the merge's
        // The merge works on the values already collected and does not ask the driver for them a
        // second time.
        EXPECT_EQ(x->enviados[10001], 1);
    }
}

TEST(CFusion, BadAnswersChangeNothing) {
    // rechazar is the command the second driver refuses, 0 for none; valoresDeMenos is how many
    // value entries are taken away after collecting.
    struct Caso {
        const char* que;
        int rechazar;
        int valoresDeMenos;
    };
    const Caso casos[] = {
        {"a definition rejected", 10013, 0},
        {"five value entries for six", 0, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ListaAbierta lista;
        DriverSeries* a = lista.abrir(fichero({"S0011234.STD", tiempo(2024, 1, 1), 2, 0, kFase}));
        DriverSeries* b = lista.abrir(fichero({"S0015678.STD", tiempo(2024, 2, 1), 2, 0, kFase}));
        Ranuras r;
        CFusion f(lista.get());
        recoger(f, r, a, 0, 0);
        recoger(f, r, b, 0, 0);
        // Deletes from the end, so of the 12 value entries the second file's last one goes and it
        // is left with five.
        for (int i = 0; i < c.valoresDeMenos; ++i)
            r[0].Delete(r[0].ObtNumArrays() - 1);
        r.entrar(f);
        // Set after recoger, so collecting succeeds and the refusal meets the merge's own request
        // for the definition.
        b->rechazar = c.rechazar;
        const auto antes = huella(r);
        EXPECT_THROW(f.Fusionar(true), TSYExcepcion);
        // A merge that throws must leave both the lists and the variables as they were, which
        // means its checks come before its first change.
        EXPECT_EQ(huella(r), antes);
        EXPECT_EQ(f.NumeroVariables(), 2);
    }
}

// A list may still hold an entry from before; with no variable to own it, the merge removes it.
TEST(CFusion, NoVariablesEmptiesTheLists) {
    ListaAbierta lista;
    Ranuras r;
    const double x = 1;
    r[0].EntrarValor(&x, 8, 1, TIPO_DOBLE);
    CFusion f(lista.get());
    r.entrar(f);
    // Slots run from 0 to 9, so 10 names none and the call must leave list 0 in its place.
    f.EntrarLista(&r[0], 10); // ignored
    f.Fusionar(true);
    EXPECT_EQ(r[0].ObtNumArrays(), 0);
    EXPECT_EQ(f.NumeroVariables(), 0);
}

// Both files are of one device and would merge with a driver list. With a null one they stay two
// variables, and nothing is thrown.
TEST(CFusion, WithoutDriverListNothingMerges) {
    ListaAbierta lista;
    DriverSeries* a = lista.abrir(fichero({"S0011234.STD", tiempo(2024, 1, 1)}));
    DriverSeries* b = lista.abrir(fichero({"S0015678.STD", tiempo(2024, 2, 1)}));
    Ranuras r;
    CFusion f(nullptr);
    recoger(f, r, a, 0, 0);
    recoger(f, r, b, 0, 0);
    r.entrar(f);
    f.Fusionar(true);
    EXPECT_EQ(f.NumeroVariables(), 2);
}

} // namespace
