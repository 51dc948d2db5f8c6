// The gathering of chosen series from file drivers inside the real driver list.
#include "views/shared/ReunionSeries.h"

#include "framework/values/TValor.h"
#include "tests/views/shared/FicherosAbiertos.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace fx::views;
using fxtest::DriverSeries;
using fxtest::ListaAbierta;
using fxtest::tiempo;

namespace {

constexpr int kSTD = 13;

// The terminating zero is part of the stored length.
TValor texto(const std::string& s) { return TValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO); }

// One variable (page 0, property 0) of three records from `inicio`, 10 min apart.
DriverSeries* fichero(const std::string& nombre, TTiempo inicio, double primero) {
    // Each test hands the new driver straight to lista.abrir() and goes on with the pointer it
    // gets back; nothing here deletes it.
    auto* d = new DriverSeries(nombre, kSTD);
    std::vector<TTiempo> t;
    std::vector<double> v;
    // inicio is a copy, so moving it on doesn't touch the caller's time. A start at 00:00 with
    // primero 10 gives 10, 11 and 12 at 00:00, 00:10 and 00:20.
    for (int i = 0; i < 3; ++i, inicio.SumarMinutos(10)) {
        t.push_back(inicio);
        v.push_back(primero + i);
    }
    const TValor tv(t.data(), sizeof(TTiempo), 3, TIPO_TIEMPO);
    std::vector<int32_t> def(13, 0);
    def[1] = 5;
    def[2] = 600;
    def[12] = 37289;
    const int32_t dec = 2;
    // Answers are filed under a pair of command and argument, the same pairs that orden logs. A
    // command with no answer filed here leaves its column without an entry.
    d->respuestas[{10001, 0}] = {TValor(v.data(), 8, 3, TIPO_DOBLE)};
    d->respuestas[{10002, 0}] = {tv};
    d->respuestas[{10002, -1}] = {tv};
    d->respuestas[{10003, 0}] = {texto("V")};
    // The file name is part of the series name, so the two files' names differ even where the
    // tests expect them to merge.
    d->respuestas[{10004, 0}] = {texto("Vn L1 (" + nombre + ")")};
    d->respuestas[{10013, 0}] = {TValor(def.data(), 4, 13, TIPO_ENTERO)};
    // A single stamp, the first, unlike the three that 10002 answers.
    d->respuestas[{10014, 0}] = {TValor(t.data(), sizeof(TTiempo), 1, TIPO_TIEMPO)};
    // An RMS variable has no labels: 10015 answers nothing.
    d->respuestas[{10021, 0}] = {TValor(&dec, 4, 1, TIPO_ENTERO)};
    return d;
}

void palabras(TValorMultiple& l, std::vector<int32_t> w) { fx::enterWords(&l, w); }

// wordsOf() reads the current entry, so the list has to be positioned first.
std::vector<int32_t> palabrasDe(TValorMultiple& l, int i) {
    l.Posicionar(i);
    return fx::wordsOf(&l);
}

// Entries per column in the order of the column constants; the tests compare the whole row at
// once, so a column that gains or loses an entry is noticed.
std::vector<int> cuentas(SeriesReunidas& r) {
    std::vector<int> n;
    for (int k = 0; k < kColumnas; ++k)
        n.push_back(r.columnas[k].ObtNumArrays());
    return n;
}

// What one variable is asked, in the order it must be asked. 10002 appears twice, with argument 0
// and with -1, and 10015 is asked although these drivers have no answer for it.
const std::vector<std::pair<int, int>> kNueve = {{10001, 0}, {10002, 0}, {10002, -1}, {10003, 0}, {10004, 0},
                                                 {10013, 0}, {10014, 0}, {10015, 0},  {10021, 0}};

using Orden = std::vector<std::pair<int, int>>;
// Cuts the log to the nine commands, because merging adds a request after them. The minimum keeps
// a shorter log from being read past its end.
Orden primeros(const Orden& o) { return Orden(o.begin(), o.begin() + std::min<size_t>(o.size(), 9)); }

} // namespace

// The selection names position 1 before position 0, so February is gathered before January and the
// sources keep that order. The values don't: the merged series starts with January's 10.
TEST(LeerDatos, TwoFilesOfOneVariableBecomeOneGroupOfTwo) {
    ListaAbierta lista;
    DriverSeries* enero = lista.abrir(fichero("S0011111.STD", tiempo(2024, 1, 1), 10));
    DriverSeries* febrero = lista.abrir(fichero("S0012222.STD", tiempo(2024, 2, 1), 20));
    TValorMultiple seleccion;
    // Two triples (position, page, property) and a remainder of two words.
    palabras(seleccion, {1, 0, 0, 0, 0, 0, 7, 7});
    SeriesReunidas r;
    LeerDatos(&seleccion, lista.get(), r);

    // The nine commands in their order (the merger then asks for the definition itself).
    for (DriverSeries* d : {febrero, enero}) {
        ASSERT_GE(d->orden.size(), kNueve.size());
        EXPECT_EQ(primeros(d->orden), kNueve);
    }
    // One merged series: one entry in every command column, both sources in gathering order.
    EXPECT_EQ(cuentas(r), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 0, 2, 1}));
    EXPECT_EQ(r.grupos, std::vector<int32_t>{2});
    EXPECT_EQ(palabrasDe(r.columnas[kFuentes], 0), (std::vector<int32_t>{0, 0, febrero->handle()}));
    EXPECT_EQ(palabrasDe(r.columnas[kFuentes], 1), (std::vector<int32_t>{0, 0, enero->handle()}));
    r.columnas[kValores].Posicionar(0);
    // Three records of each file.
    EXPECT_EQ(r.columnas[kValores].DameNumero(), 6);
    EXPECT_EQ(r.columnas[kValores].DameDouble(0), 10);
}

TEST(LeerDatos, PositionsTheListDoesNotHoldAreSkipped) {
    ListaAbierta lista;
    DriverSeries* uno = lista.abrir(fichero("S0011111.STD", tiempo(2024, 1, 1), 10));
    TValorMultiple seleccion;
    // Position 5 doesn't exist in a list with one driver. The triple is passed over and the one
    // behind it is still read, giving a group of one rather than two.
    palabras(seleccion, {5, 0, 0, 0, 0, 0});
    SeriesReunidas r;
    LeerDatos(&seleccion, lista.get(), r);
    EXPECT_EQ(primeros(uno->orden), kNueve);
    EXPECT_EQ(r.grupos, std::vector<int32_t>{1});
    EXPECT_EQ(r.columnas[kFuentes].ObtNumArrays(), 1);
}

// An entry starts with the argument for command 10022 and has the driver's handle as its third
// word. The two numbers answered replace the first two words in the recorded source, so {40, 9,
// handle, 2, 7} becomes {0, 0, handle, 2, 7} with its tail intact.
TEST(LeerDatosLista, TransformedEntriesEachAGroupOfOne) {
    ListaAbierta lista;
    DriverSeries* a = lista.abrir(fichero("S0011111.STD", tiempo(2024, 1, 1), 10));
    DriverSeries* b = lista.abrir(fichero("S0012222.STD", tiempo(2024, 2, 1), 20));
    const int32_t relativa[2] = {0, 0};
    // A first number of -1 means there is no such series; the 3 beside it must not be used.
    const int32_t fuera[2] = {-1, 3};
    a->respuestas[{10022, 40}] = {TValor(&relativa[0], 4, 1, TIPO_ENTERO), TValor(&relativa[1], 4, 1, TIPO_ENTERO)};
    b->respuestas[{10022, 41}] = {TValor(&fuera[0], 4, 1, TIPO_ENTERO), TValor(&fuera[1], 4, 1, TIPO_ENTERO)};
    b->respuestas[{10022, 42}] = {TValor(&relativa[0], 4, 1, TIPO_ENTERO), TValor(&relativa[1], 4, 1, TIPO_ENTERO)};

    TValorMultiple series;
    palabras(series, {40, 9, a->handle(), 2, 7});
    palabras(series, {41, 9, b->handle()}); // Transformar answers -1: nothing, not even a group
    palabras(series, {42, 9, 999999});      // a driver that is gone
    // The same argument as the entry before, now with a driver that is open, so only the handle
    // decides between skipping and gathering.
    palabras(series, {42, 9, b->handle()});
    SeriesReunidas r;
    LeerDatosLista(&series, r);

    EXPECT_EQ(r.grupos, (std::vector<int32_t>{1, 1}));
    // Not merged, though they are one variable of two files.
    EXPECT_EQ(cuentas(r), (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 0, 2, 2}));
    EXPECT_EQ(palabrasDe(r.columnas[kFuentes], 0), (std::vector<int32_t>{0, 0, a->handle(), 2, 7}));
    EXPECT_EQ(palabrasDe(r.columnas[kFuentes], 1), (std::vector<int32_t>{0, 0, b->handle()}));
    // The whole log is compared here, not just its first nine: one 10022, then the nine commands
    // and nothing more, since no merging asks for the definition again.
    std::vector<std::pair<int, int>> esperado = {{10022, 40}};
    esperado.insert(esperado.end(), kNueve.begin(), kNueve.end());
    EXPECT_EQ(a->orden, esperado);
}

// Here an entry gives page, property and driver handle directly. A -1 in either of the first two
// words or an unknown handle skips the entry, and neither the columns nor the groups may show that
// it was there.
TEST(LeerDatosSeleccion, SkippedEntriesLeaveNoTrace) {
    ListaAbierta lista;
    DriverSeries* a = lista.abrir(fichero("S0011111.STD", tiempo(2024, 1, 1), 10));
    // This name begins with S002 and the other with S001. The files of the first test both begin
    // with S001 and merge; these two must remain separate.
    DriverSeries* b = lista.abrir(fichero("S0022222.STD", tiempo(2024, 2, 1), 20));
    struct Caso {
        const char* que;
        std::vector<std::vector<int32_t>> entradas;
        std::vector<int> cuentas;
        std::vector<int32_t> grupos;
    } casos[] = {
        {"property -1 is skipped, the next gathered",
         {{0, -1, a->handle()}, {0, 0, b->handle(), 2, 7}},
         {1, 1, 1, 1, 1, 1, 1, 0, 1, 1},
         {1}},
        {"a driver that is gone is skipped", {{0, 0, 999999}, {0, 0, a->handle()}}, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1},
         {1}},
        {"all skipped", {{-1, 0, a->handle()}, {0, -1, b->handle()}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"two devices stay two series", {{0, 0, a->handle()}, {0, 0, b->handle()}}, {2, 2, 2, 2, 2, 2, 2, 0, 2, 2},
         {1, 1}},
    };
    for (const Caso& c : casos) {
        TValorMultiple seleccion;
        for (const auto& e : c.entradas)
            palabras(seleccion, e);
        // A fresh result for each case, so the counts are those of one call. The drivers are
        // shared by all cases, which only adds to their logs.
        SeriesReunidas r;
        LeerDatosSeleccion(&seleccion, lista.get(), r);
        EXPECT_EQ(cuentas(r), c.cuentas) << c.que;
        EXPECT_EQ(r.grupos, c.grupos) << c.que;
    }
    // Words behind the handle are carried into the source entry unchanged.
    TValorMultiple seleccion;
    palabras(seleccion, {0, 0, b->handle(), 2, 7});
    SeriesReunidas r;
    LeerDatosSeleccion(&seleccion, lista.get(), r);
    EXPECT_EQ(palabrasDe(r.columnas[kFuentes], 0), (std::vector<int32_t>{0, 0, b->handle(), 2, 7}));
}
