// The reader on recordings of the sample generator: every record kept, values where the generator put them.
#include "tests/drivers/std/stdtest.h"

#include "drivers/std/reader/stdformat.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

namespace {
double valor(const TFileSTD& f, int registro, int codigo) {
    return f.DameRegistro(registro)->DameDouble(f.BuscarDescriptor(codigo, -1, true));
}
} // namespace

TEST(Generador, ThreeDaysOfMinuteRecordsLoadWhole) {
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.registros = 3 * 1440;
    o.semilla = 7;
    o.eventos = (dir / "events.std").string();
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(o, (dir / "trend.std").string(), resumen, error)) << error;

    TFileSTD f(0, (dir / "trend.std").string());
    ASSERT_EQ(f.Cargar((dir / "trend.std").string()), 0);
    ASSERT_EQ(f.DameNumeroRegistros(), resumen.registros);
    EXPECT_EQ(f.DameRechazados(), 0u);
    EXPECT_EQ(f.DamePeriodo(), 60);
    EXPECT_GT(resumen.huecos + resumen.sobretensiones, 0);

    double energiaAnterior = 0;
    int conEventos = 0;
    for (int i = 0; i < f.DameNumeroRegistros(); ++i) {
        const double v = valor(f, i, 4) * 0.1, vMax = valor(f, i, 104) * 0.1, vMin = valor(f, i, 204) * 0.1;
        ASSERT_LE(vMin, v) << i;
        ASSERT_LE(v, vMax) << i;
        if (f.DameRegistro(i)->DameInformacion() & 0x0E) {
            ++conEventos;
        } else {
            EXPECT_GT(v, 215) << i;
            EXPECT_LT(v, 245) << i;
        }
        const double energia = valor(f, i, 46);
        ASSERT_GE(energia, energiaAnterior) << i;
        energiaAnterior = energia;
        // Code 500 + h - 1 is order h of VL1 (500 is the fundamental); 650 + h - 1 of IL1.
        ASSERT_GT(valor(f, i, 504), valor(f, i, 524)) << "the 5th harmonic dominates the 25th";
        ASSERT_GT(valor(f, i, 504), valor(f, i, 505)) << "the 5th harmonic dominates the even 6th";
        ASSERT_GT(valor(f, i, 652), 10 * valor(f, i, 653)) << "the load current's 3rd dwarfs its 4th";
    }
    EXPECT_EQ(conEventos, resumen.huecos + resumen.sobretensiones);

    TFileSTD e(0, o.eventos);
    ASSERT_EQ(e.Cargar(o.eventos), 0);
    EXPECT_TRUE(e.EsFicheroEventos());
    EXPECT_TRUE(e.DameCabecera()->TieneDatosExtra());
    EXPECT_EQ(e.DameNumeroRegistros(), resumen.eventos);
    for (const auto& r : e.DameRegistros()) {
        // Groups of a 16-bit count and that many samples, then 4 closing bytes.
        auto b = r.DameDatosExtra();
        size_t pos = 0, grupos = 0;
        while (pos + 4 < b.size()) {
            pos += 2 + 2 * (fx::stdfile::be16(b.data() + pos) & 0x3FFF);
            ++grupos;
        }
        EXPECT_EQ(pos + 4, b.size());
        EXPECT_EQ(grupos, 4u);
    }
}
