// Definition records (13 integers) and the phase and identifier tables.
#include "drivers/std/series/stdtimes.h"
#include "tests/drivers/std/names/namestest.h"

#include <gtest/gtest.h>

using namespace namestest;
using fx::stdfile::Definicion;

namespace {

Definicion definicion(TFileGenSTD& g, int pagina, int propiedad) {
    TValorMultiple r;
    fx::stdfile::LeerDefinicion(g, pagina, propiedad, r);
    EXPECT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(tipo(r, 0), TIPO_ENTERO);
    const auto v = enteros(r, 0);
    Definicion d{};
    EXPECT_EQ(v.size(), d.size());
    std::copy_n(v.begin(), std::min(v.size(), d.size()), d.begin());
    return d;
}

struct Caso {
    int categoria, posicion;
    Definicion esperada;
};

TEST(LeerDefinicion, OrdinaryCalculatedAndHarmonicVariables) {
    // Rated voltage 2300 x 10^-1 through a 110 / 100 transformer: 253 V. Records stamped at their end.
    auto g = generar(fichero({cab(301, 2300), cab(492, -1), cab(316, 110), cab(317, 100), cab(389, 1)},
                             {4, 5, 6, 36, 503, 63}));
    const Caso casos[] = {
        {0, 4, {0, 0, 600, 0, 0, 0, 0, 0, 0, 2530, 1, 0, 37004}},
        {0, 7, {0, 0, 600, 0, 0, 0, 0, 0, 0, 2530, 1, -1, 37007}},  // calculated three-phase voltage
        {15, 0, {0, 1, 600, 0, 0, 0, 0, 0, 0, 2530, 1, 0, 37130}},  // power factor
        {28, 4, {1, 0, 600, 0, 0, 0, 0, 0, 0, 2530, 1, 0, 37305}},  // harmonic 4 of VL1
        {55, 0, {0, 14, 600, 0, 0, 0, 0, 0, 0, 2530, 1, 0, 37289}}, // Plt of L1, calculated
    };
    for (const Caso& c : casos) {
        const Celda v = celda(*g, c.categoria, c.posicion);
        EXPECT_EQ(definicion(*g, v.pagina, v.variable), c.esperada) << c.categoria << "/" << c.posicion;
    }
    // No page of a file without events: the general rule, without a cell.
    EXPECT_EQ(definicion(*g, -1, -1), (Definicion{0, 0, 600, 0, 0, 0, 0, 0, 0, 2530, 1, -1, -1}));
}

TEST(LeerDefinicion, EventFileWithItsThresholds) {
    auto g = generar(ficheroEventos());
    // The file's own events: no period, the header's thresholds of interruption, sag and variation.
    EXPECT_EQ(definicion(*g, -1, -1), (Definicion{0, 9, -1, 0, 0, 0, 50, 900, 100, 2300, 0, -1, 37271}));
    const Caso casos[] = {
        {37, 0, {2, 10, 600, 0, 0, 0, 50, 900, 100, 2300, 0, -1, 37271}}, // events history
        {37, 1, {2, 11, 600, 0, 0, 0, 50, 900, 100, 2300, 0, -1, 37272}}, // events duration
        {37, 2, {0, 18, 600, 0, 0, 0, 50, 900, 100, 2300, 0, -1, 37297}}, // semicycles
        {37, 3, {2, 19, 600, 0, 0, 0, 50, 900, 100, 2300, 0, -1, 37298}}, // tolerance curve
        {0, 4, {0, 0, 600, 0, 0, 0, 50, 900, 100, 2300, 0, 0, 37004}},
    };
    for (const Caso& c : casos) {
        const Celda v = celda(*g, c.categoria, c.posicion);
        EXPECT_EQ(definicion(*g, v.pagina, v.variable), c.esperada) << c.categoria << "/" << c.posicion;
    }
}

TEST(LeerDefinicion, LeakagesAndThePagesBeyondTheCatalogue) {
    auto g = generar(ficheroFugas({cab(301, 230), cab(492, 0)}));
    const Celda v = celda(*g, 81, 1);
    EXPECT_EQ(definicion(*g, v.pagina, v.variable),
              (Definicion{0, 20, -1, 0, 0, 0, 0, 0, 0, 2300, 0, -1, 39718}));
    // Page 13000 is no leakage page: the general rule, without a cell, as for no page at all.
    EXPECT_EQ(definicion(*g, 13000, 5000), definicion(*g, -1, -1));
    EXPECT_EQ(definicion(*g, 13000, 5000)[1], 0);
}

TEST(TablasFaseIdentificador, KeptAsWrittenOdditiesIncluded) {
    struct Celda {
        int categoria, posicion;
        int32_t fase, identificador;
    };
    const Celda celdas[] =
        {
            {0, 3, -1, 37003},  {0, 14, -1, 37294}, {2, 14, -1, 37296},
            {5, 4, -1, 37296}, // the minimum current's neutral shares the minimum voltage's identifier
            {13, 5, 2, 37118},  {13, 6, -1, 37120}, // 37119 is skipped
            {14, 0, 0, 37122},  {17, 7, -1, 37153}, {19, 3, -1, 37164},
            {21, 17, 2, 37212}, {23, 62, 2, 39780}, {27, 15, 0, 0}, // slots after the last listed one hold 0
            {28, 2, 0, 37303},  {28, 48, 0, 37349}, {28, 50, 0, 0},
            {30, 7, 2, 37408},  {34, 3, -1, 39720}, {35, 2, -1, 37267},
            {35, 6, -1, 38000}, {40, 4, 1, 37500},  {43, 8, -1, -1},
            {44, 2, -1, -1},    {51, 0, 0, 38300},  {53, 48, 2, 38448},
            {58, 34, 0, 39134}, {58, 35, 0, 39134}, {58, 36, 0, 39136},
            {66, 48, 2, 39548}, {67, 0, 0, 39600},  {69, 35, 2, 39634},
            {76, 3, -1, 39696}, {78, 1, -1, 39704}, {78, 4, 2, 39707},
            {78, 7, -1, 39710}, {78, 10, 2, 39713}, {80, 0, -1, 37299},
            {81, 1, -1, 39718}, {81, 2, 0, 0},      {82, 0, -1, -1},
            {-1, 0, -1, -1},    {0, 64, -1, -1},    {0, -1, -1, -1},
        };
    for (const Celda& c : celdas) {
        EXPECT_EQ(fx::stdfile::FaseCelda(c.categoria, c.posicion), c.fase)
            << c.categoria << "/" << c.posicion;
        EXPECT_EQ(fx::stdfile::IdentificadorCelda(c.categoria, c.posicion), c.identificador)
            << c.categoria << "/" << c.posicion;
    }
    EXPECT_EQ(fx::stdfile::IdentificadorArmonicos(0, 1), 37268);
    EXPECT_EQ(fx::stdfile::IdentificadorArmonicos(6, 1), 38000);
    EXPECT_EQ(fx::stdfile::IdentificadorArmonicos(7, 1), 37268);
    EXPECT_EQ(fx::stdfile::IdentificadorArmonicos(-1, 2), 37269);
}

} // namespace
