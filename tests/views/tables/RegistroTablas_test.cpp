/*
 * Fixes, kind by kind, the exact sequence of columns that ordenColumnas returns, then builds a bit
 * mask from that same sequence and requires columnasDeTipo to return it, so that the ordered and
 * the unordered description of a kind cannot drift apart.
 */
#include "views/tables/RegistroTablas.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fx::views;
using fx::tables::ordenColumnas;

TEST(RegistroTablas, EachKindTakesItsColumnsInItsOrder) {
    struct Caso {
        std::vector<int> tipos;
        std::vector<Columna> columnas;
    };
    // The order counts, not just the membership: kinds 3 and 18 have the same ten columns, but 18
    // takes kTiemposPagina straight after kIntervalos and 3 takes it last.
    const Caso casos[] = {
        {{11, 10, 19}, {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kEtiquetas, kFuentes}},
        {{1}, {kValores, kTiempos, kNombres, kDefiniciones, kIntervalos, kFuentes, kDecimales}},
        {{5, 4, 0, 7, 99},
         {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kFuentes, kDecimales}},
        {{3, 16, 21},
         {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kEtiquetas, kFuentes, kDecimales,
          kTiemposPagina}},
        {{2, 15, 6, 13, 17},
         {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kFuentes, kDecimales, kTiemposPagina}},
        {{14},
         {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kEtiquetas, kFuentes, kDecimales}},
        {{18},
         {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kTiemposPagina, kEtiquetas, kFuentes,
          kDecimales}},
        {{20},
         {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kTiemposPagina, kFuentes, kDecimales}},
    };
    for (const Caso& c : casos)
        for (int t : c.tipos) {
            EXPECT_EQ(ordenColumnas(t), c.columnas) << t;
            unsigned m = 0;
            // Column k sets bit k, so the mask forgets the order, and kinds 3 and 18 end up with
            // equal masks.
            for (Columna k : c.columnas)
                m |= 1u << k;
            EXPECT_EQ(fx::tables::columnasDeTipo(t), m) << t;
        }
    // Kind 18 uses every column there is, which ties the constant to the table above.
    EXPECT_EQ(fx::tables::columnasDeTipo(18), kTodasColumnas);
}
