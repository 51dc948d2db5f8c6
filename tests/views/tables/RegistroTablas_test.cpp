#include "views/tables/RegistroTablas.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fx::views;
using fx::tables::ordenColumnas;
using fx::tables::registrarTabla;
using fx::tables::tablaDeTipo;

namespace {

TWTablaGenerica* tablaA(QWidget*, DrivFlex*, ServidorMonitores*, ColumnasSeries&, DrivFlex*) { return nullptr; }
TWTablaGenerica* tablaB(QWidget*, DrivFlex*, ServidorMonitores*, ColumnasSeries&, DrivFlex*) { return nullptr; }

const fx::tables::RegistroTabla registroEstatico{9999, &tablaA};

} // namespace

TEST(RegistroTablas, StaticRegistrationReplacementAndTheGenericFallback) {
    EXPECT_EQ(tablaDeTipo(9999), &tablaA);
    registrarTabla(9999, &tablaB);
    EXPECT_EQ(tablaDeTipo(9999), &tablaB);
    registrarTabla(9999, nullptr);
    // Without a window of its own, and without the generic one, a kind has none.
    registrarTabla(0, nullptr);
    EXPECT_EQ(tablaDeTipo(9999), nullptr);
    registrarTabla(0, &tablaA);
    EXPECT_EQ(tablaDeTipo(9999), &tablaA);
    EXPECT_EQ(tablaDeTipo(5), &tablaA);
    registrarTabla(0, nullptr);
}

TEST(RegistroTablas, EachKindTakesItsColumnsInItsOrder) {
    struct Caso {
        std::vector<int> tipos;
        std::vector<Columna> columnas;
    };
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
            for (Columna k : c.columnas)
                m |= 1u << k;
            EXPECT_EQ(fx::tables::columnasDeTipo(t), m) << t;
        }
    EXPECT_EQ(fx::tables::columnasDeTipo(18), kTodasColumnas);
}
