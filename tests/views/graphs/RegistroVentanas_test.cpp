#include "views/graphs/RegistroVentanas.h"

#include <gtest/gtest.h>

#include <vector>

using fx::graphs::columnasDeTipo;
using fx::graphs::registrarVentana;
using fx::graphs::ventanaDeTipo;
using namespace fx::views;

namespace {

TWGraficaGenerica* ventanaA(QWidget*, DrivFlex*, ServidorMonitores*, ColumnasSeries&, DrivFlex*,
                            const fx::strings::Table&) {
    return nullptr;
}
TWGraficaGenerica* ventanaB(QWidget*, DrivFlex*, ServidorMonitores*, ColumnasSeries&, DrivFlex*,
                            const fx::strings::Table&) {
    return nullptr;
}

// As a window family registers: a static object of a source file of its own.
const fx::graphs::RegistroVentana registroEstatico{9999, &ventanaA};

unsigned mascara(std::vector<int> columnas) {
    unsigned m = 0;
    for (int c : columnas)
        m |= 1u << c;
    return m;
}

} // namespace

TEST(RegistroVentanas, StaticRegistrationReplacementAndRemoval) {
    EXPECT_EQ(ventanaDeTipo(9999), &ventanaA);
    EXPECT_EQ(ventanaDeTipo(9998), nullptr);

    registrarVentana(9998, &ventanaA);
    registrarVentana(9998, &ventanaB);
    EXPECT_EQ(ventanaDeTipo(9998), &ventanaB);
    registrarVentana(9998, nullptr);
    EXPECT_EQ(ventanaDeTipo(9998), nullptr);
    EXPECT_EQ(ventanaDeTipo(9999), &ventanaA);
}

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
    for (const auto& c : casos)
        EXPECT_EQ(columnasDeTipo(c.tipo), c.columnas) << "kind " << c.tipo;
}

TEST(ColumnasSeries, KeepEmptiesTheOthers) {
    ColumnasSeries s;
    const double v = 1.5;
    for (int k = 0; k < kColumnas; ++k)
        s[k].EntrarValor(&v, sizeof v, 1, 0x7000);
    s.conservar(columnasDeTipo(1));
    for (int k = 0; k < kColumnas; ++k)
        EXPECT_EQ(s[k].ObtNumArrays(), (columnasDeTipo(1) >> k) & 1u ? 1 : 0) << "column " << k;
    s.vaciar();
    for (int k = 0; k < kColumnas; ++k)
        EXPECT_EQ(s[k].ObtNumArrays(), 0);
}
