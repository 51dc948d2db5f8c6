// The J4I sample generator: its files load, and the analysis finds the signals it was asked to synthesise.
#include "drivers/analyser/j4i/TArmonicos.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "framework/values/TTiempo.h"
#include "tests/support/fxtest.h"
#include "tools/j4igen/j4igen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(J4iSampleTool, FilesLoadAndCarryTheirHarmonics) {
    fxtest::TempDir dir;
    // Each kind is tied to its samples and to the count of harmonics the analysis reports: 64
    // samples give 31 and 128 give 51. Both stay below half the sample count, beyond which
    // harmonics cannot be told apart.
    struct Caso {
        int clase, muestras, ordenes;
    };
    for (const Caso caso : {Caso{0, 64, 31}, Caso{1, 128, 51}}) {
        SCOPED_TRACE(caso.clase);
        fx::j4igen::Options o;
        o.clase = caso.clase;
        // 144 records of ten minutes make exactly one day, which is why the last stamp falls at
        // 23:50.
        o.registros = 144;
        const auto ruta = (dir / ("g" + std::to_string(caso.clase) + ".j4i")).string();
        fx::j4igen::Resumen resumen;
        std::string error;
        ASSERT_TRUE(fx::j4igen::generar(o, ruta, resumen, error)) << error;
        EXPECT_EQ(resumen.registros, 144);
        EXPECT_EQ(resumen.bytes, 144u * (caso.clase ? 1800 : 1000));

        TFileJ4i f(0, ruta);
        ASSERT_FALSE(f.Cargar(ruta));
        ASSERT_EQ(f.DameRegistros().size(), 144u);
        TArmonicos h;
        ASSERT_FALSE(h.Calcular(f.DameRegistros()));
        EXPECT_EQ(h.DameNumeroMuestras(0), caso.muestras);
        EXPECT_EQ(h.DameNumeroArmonicos(0), caso.ordenes);
        // The first, a middle and the last record, so that a wrong offset between records would
        // show.
        for (int r : {0, 72, 143}) {
            // The harmonics of the records lie one after another in a single vector. m is where
            // record r begins, and order n is at m + n.
            const int m = h.DamePrimerArmonico(r);
            // The voltage's 5th is 2.6 % of the fundamental, the current's 19 %; the RMS voltage near 230 V and
            // equal to the record's own mean value.
            EXPECT_NEAR(h.DameAmplitudes(0)->at(size_t(m + 5)), 2.6, 0.05);
            EXPECT_NEAR(h.DameAmplitudes(3)->at(size_t(m + 5)), 19.0, 0.2);
            EXPECT_NEAR(h.DameEficaz(1)->at(size_t(r)), 230, 12);
            // The wider band above compares with the nominal 230 V. This one ties the waveform to
            // the mean stored in the same record, so it has to be much narrower.
            EXPECT_NEAR(h.DameEficaz(1)->at(size_t(r)), f.DameRegistros()[size_t(r)].DameTension(1), 0.6);
        }
        // Ten-minute records from 2024-01-10 00:00: the last is 23:50.
        TTiempo t;
        t.DescomprimirFormatoZ(f.DameRegistros().back().Tiempo, 1992);
        EXPECT_EQ((std::vector<int>{t.Anyo, t.Mes, t.Dia, t.Hora, t.Minuto}), (std::vector<int>{2024, 1, 10, 23, 50}));
    }
}

TEST(J4iSampleTool, RefusesWhatItCannotWrite) {
    fxtest::TempDir dir;
    fx::j4igen::Resumen resumen;
    std::string error;
    fx::j4igen::Options o;
    // The directory "none" does not exist and is not created, so the call returns false and its
    // message names the path.
    EXPECT_FALSE(fx::j4igen::generar(o, (dir / "none" / "g.j4i").string(), resumen, error));
    EXPECT_NE(error.find("none/g.j4i"), std::string::npos) << error;
    // The path can be written this time, which leaves the kind as the reason for the refusal; 0
    // and 1 are the kinds generated above.
    o.clase = 2;
    EXPECT_FALSE(fx::j4igen::generar(o, (dir / "g.j4i").string(), resumen, error));
}
