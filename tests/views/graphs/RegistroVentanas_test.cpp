/*
 * Checks how the kind of a series decides what a graph window receives and how it starts. The
 * first test compares the column mask of each kind with a hand-written table, and the second
 * applies one such mask to a filled set of columns. The last builds series of one kind with a
 * source record and compares the settings derived from them. No window is opened: the tests work
 * on plain values.
 */
#include "views/graphs/RegistroVentanas.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TValor.h"
#include "views/graphs/AjustesTipo.h"

#include <gtest/gtest.h>

#include <vector>

using fx::graphs::columnasDeTipo;
using namespace fx::views;

namespace {

// Column c becomes bit c, so each number must be from 0 to 31; a repeated column changes nothing
// because the bits are ORed.
unsigned mascara(std::vector<int> columnas) {
    unsigned m = 0;
    for (int c : columnas)
        m |= 1u << c;
    return m;
}

} // namespace

TEST(RegistroVentanas, ColumnsEachKindReceives) {
    const unsigned todas = kTodasColumnas;
    const unsigned eh = mascara({kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kEtiquetas,
                                 kFuentes});
    const unsigned rms = mascara({kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kEtiquetas,
                                  kFuentes, kDecimales});
    const unsigned h24 = mascara({kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos,
                                  kTiemposPagina, kFuentes, kDecimales});
    const unsigned fp = mascara({kValores, kTiempos, kNombres, kDefiniciones, kIntervalos, kFuentes, kDecimales});
    const unsigned generica = mascara({kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kFuentes,
                                       kDecimales});
    struct Caso {
        int tipo;
        unsigned columnas;
    } casos[] = {
        {2, todas}, {15, todas}, {1, fp},    {10, eh},   {11, eh},   {3, todas},     {16, todas},   {5, rms},
        {4, rms},   {6, todas},  {13, h24},  {17, h24},  {14, rms},  {18, todas},    {19, eh},      {20, h24},
        {21, todas}, {0, generica}, {7, generica}, {-1, generica}, {99, generica},
    };
    // Kinds 7, -1 and 99 expect the same mask as kind 0, which pins the fallback for a kind
    // without an entry of its own, negative ones included.
    for (const auto& c : casos)
        EXPECT_EQ(columnasDeTipo(c.tipo), c.columnas) << "kind " << c.tipo;
}

TEST(ColumnasSeries, KeepEmptiesTheOthers) {
    ColumnasSeries s;
    const double v = 1.5;
    // Each column gets exactly one array, so the count afterwards is 1 if it was kept and 0 if it
    // was emptied.
    for (int k = 0; k < kColumnas; ++k)
        s[k].EntrarValor(&v, sizeof v, 1, 0x7000);
    s.conservar(columnasDeTipo(1));
    for (int k = 0; k < kColumnas; ++k)
        EXPECT_EQ(s[k].ObtNumArrays(), (columnasDeTipo(1) >> k) & 1u ? 1 : 0) << "column " << k;
    // Must also empty the columns that the mask of kind 1 had kept.
    s.vaciar();
    for (int k = 0; k < kColumnas; ++k)
        EXPECT_EQ(s[k].ObtNumArrays(), 0);
}

TEST(AjustesTipo, SettingsByTheKindOfTheLastSeries) {
    struct Caso {
        int tipo;
        int series;
        std::vector<int32_t> fuente;
        fx::graphs::AjustesTipo esperado; // tipo, anotaciones, agrupacion, cursor, numSeries
    } casos[] = {
        {0, 3, {0, 0, 1, 2, 7}, {0, 0, 2, 0, 3}},   {0, 14, {0, 0, 1}, {0, 0, 4, 0, 12}},
        {1, 1, {0, 0, 1, 3}, {1, 0, 3, 0, 1}},      {2, 2, {0, 0, 1, 3}, {2, 1, -1, 0, 2}},
        {15, 2, {0, 0, 1}, {15, 1, -1, 0, 2}},      {3, 6, {0, 0, 1, 3}, {3, 0, -1, 0, 6}},
        {4, 6, {0, 0, 1}, {4, 0, 4, 0, 6}},         {5, 6, {0, 0, 1, 1}, {5, 0, 1, 0, 6}},
        {10, 1, {0, 0, 1}, {10, 0, 4, 0, 3}},       {11, 2, {0, 0, 1, 0}, {11, 0, 0, 0, 3}},
        {14, 1, {0, 0, 1}, {14, 0, 4, 0, 1}},       {19, 1, {0, 0, 1}, {19, 0, 4, 2, 3}},
        {18, 14, {0, 0, 1, 2}, {18, 0, -1, 0, 14}}, {20, 2, {0, 0, 1, 2}, {20, 0, -1, 0, 2}},
    };
    // The fourth source word, when present, gives the expected grouping: 2 in the first case, but
    // 4 for kind 0 without it. Kinds 2, 3, 18 and 20 expect -1 even when it is there. The series
    // count is cut from 14 to 12 for kind 0, stays 14 for kind 18, and is 3 for kinds 10, 11 and
    // 19 whether one or two series went in.
    for (const Caso& c : casos) {
        ColumnasSeries s;
        for (int i = 0; i < c.series; ++i) {
            std::vector<int32_t> def(13, 0);
            // Word 1 of the 13-word definition carries the kind; the other words stay zero.
            def[1] = c.tipo;
            s[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
            const double v = i;
            s[kValores].EntrarValor(&v, 8, 1, TIPO_DOBLE);
        }
        fx::enterWords(&s[kFuentes], c.fuente);
        const fx::graphs::AjustesTipo a = fx::graphs::ajustesDeTipo(s);
        EXPECT_EQ(a.tipo, c.esperado.tipo);
        EXPECT_EQ(a.anotaciones, c.esperado.anotaciones) << c.tipo;
        EXPECT_EQ(a.agrupacion, c.esperado.agrupacion) << c.tipo;
        EXPECT_EQ(a.cursor, c.esperado.cursor) << c.tipo;
        EXPECT_EQ(a.numSeries, c.esperado.numSeries) << c.tipo;
    }
}
