// The reader on recordings of the sample generator: every record kept, values where the generator put them.
#include "tests/drivers/std/stdtest.h"

#include "drivers/std/catalogue/stdcatalogue.h"
#include "drivers/std/harmonics/stdharmonics.h"
#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdlayout.h"
#include "framework/values/TValor.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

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
        // Each phase's distortion (VL1-VL3 52-54, IL1-IL3 1012-1014) is the one its recorded orders 2-25 give,
        // referred to the RMS value (no distortion type in the header), to the stored tenth.
        const int distorsion[6] = {52, 53, 54, 1012, 1013, 1014};
        for (int g = 0; g < 6; ++g) {
            double suma = 0;
            for (int h = 2; h <= 25; ++h)
                suma += std::pow(valor(f, i, 500 + 50 * g + h - 1) * 0.1, 2);
            ASSERT_NEAR(valor(f, i, distorsion[g]) * 0.1, std::sqrt(10000 * suma / (10000 + suma)), 0.05 + 1e-9)
                << "record " << i << " code " << distorsion[g];
        }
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

// The showcase: the signals a demonstration needs, on their days, whatever the seed.
TEST(Generador, TheShowcaseHasItsEventsAndItsPollutedDay) {
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 3 * 144;
    o.semilla = 5;
    o.muestrario = true;
    o.eventos = (dir / "events.std").string();
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(o, (dir / "showcase.std").string(), resumen, error)) << error;
    EXPECT_GE(resumen.huecos, 3);
    EXPECT_GE(resumen.sobretensiones, 3);
    EXPECT_GE(resumen.interrupciones, 1);

    TFileSTD f(0, (dir / "showcase.std").string());
    ASSERT_EQ(f.Cargar((dir / "showcase.std").string()), 0);
    ASSERT_EQ(f.DameNumeroRegistros(), 3 * 144); // the interruption is shorter than a record
    for (int i = 0; i < f.DameNumeroRegistros(); ++i) {
        // [0.1 %]; the limits of EN 50160 are 6 % (5th) and 5 % (7th).
        const double quinto = valor(f, i, 504), septimo = valor(f, i, 506);
        if (i / 144 == 1) {
            ASSERT_GT(quinto, 60) << i;
            ASSERT_GT(septimo, 50) << i;
        } else {
            ASSERT_LT(quinto, 60) << i;
            ASSERT_LT(septimo, 50) << i;
        }
    }

    TFileSTD e(0, o.eventos);
    ASSERT_EQ(e.Cargar(o.eventos), 0);
    // A record for each phase an event touches: the events are the moments.
    std::set<std::pair<uint32_t, double>> tipos[3];
    for (const auto& r : e.DameRegistros())
        tipos[static_cast<int>(r.DameDouble(2)) & 0x0F].insert({r.DameTiempo(), r.DameDouble(1)});
    EXPECT_EQ(int(tipos[0].size()), resumen.huecos);
    EXPECT_EQ(int(tipos[1].size()), resumen.interrupciones);
    EXPECT_EQ(int(tipos[2].size()), resumen.sobretensiones);
}

namespace {

// The words of array `subcodigo` in record r (an array the reader keeps by sub-code, not a fixed wave form).
std::vector<int16_t> palabras(const TFileSTD& f, int r, int subcodigo) {
    std::vector<int16_t> v;
    const int i = f.IndiceArray(subcodigo);
    if (i < 0) return v;
    TValor x;
    f.DameRegistros()[static_cast<size_t>(r)].DameValor(i, x);
    const auto* p = static_cast<const uint8_t*>(x.DamePuntero());
    for (size_t q = 0; p && q < x.DameBytes() / 2; ++q) {
        int16_t w;
        std::memcpy(&w, p + 2 * q, sizeof w);
        v.push_back(w);
    }
    return v;
}

fx::stdgen::Options deUnDia() {
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 144;
    o.ondas = true;
    return o;
}

} // namespace

// By option, the pages beyond the trend that the reader knows: the neutral's cycle, the leakages, and two-cycle
// captures with their interharmonics.
TEST(Generador, TheNeutralTheLeakagesAndTwoCycleCapturesByOption) {
    fxtest::TempDir dir;
    fx::stdgen::Options o = deUnDia();
    o.neutro = true;
    o.fugas = true;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "neutral.std").string();
    ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
    TFileSTD f(0, ruta);
    ASSERT_EQ(f.Cargar(ruta), 0);
    const fx::stdfile::TCatalogoSTD c = fx::stdfile::TCatalogoSTD::Construir(f, false);
    EXPECT_TRUE(c.DameBanderas().HayOndaNeutro);
    EXPECT_TRUE(c.DameBanderas().HayArmonicosNeutro);
    EXPECT_FALSE(c.DameBanderas().HayInterarmonicos);
    EXPECT_EQ(c.ContarPosiciones(81), 2); // the leakage current and voltage
    for (int r = 0; r < f.DameNumeroRegistros(); ++r) {
        // The neutral carries what the three currents leave: their sum, sample by sample.
        const TRegSTD& reg = *f.DameRegistro(r);
        const auto n = reg.DameArray(6);
        ASSERT_EQ(n.size(), 128u);
        const auto i1 = reg.DameArray(3), i2 = reg.DameArray(4), i3 = reg.DameArray(5);
        for (size_t i = 0; i < n.size(); ++i)
            ASSERT_EQ(n[i], i1.at(i) + i2.at(i) + i3.at(i)) << r << " " << i;
        EXPECT_EQ(palabras(f, r, 154).size(), 64u);
        EXPECT_EQ(palabras(f, r, 155).size(), 64u);
    }

    o = deUnDia();
    o.dosCiclos = true;
    const std::string dos = (dir / "two-cycles.std").string();
    ASSERT_TRUE(fx::stdgen::generar(o, dos, resumen, error)) << error;
    TFileSTD g(0, dos);
    ASSERT_EQ(g.Cargar(dos), 0);
    EXPECT_TRUE(fx::stdfile::TCatalogoSTD::Construir(g, false).DameBanderas().HayInterarmonicos);
    const fx::stdfile::FuenteSTD fuente(g);
    const TArmonicos a(fuente);
    for (int k = 0; k < 6; ++k) {
        ASSERT_EQ(a.DameFamilia(k), fx::stdfile::Familia::DosCiclos) << k;
        std::vector<double> bloque(static_cast<size_t>(a.DameNumeroArmonicos(0)));
        ASSERT_TRUE(a.DameBloque(fx::stdfile::TablaOrdenes::Interarmonicos, k, 0, bloque));
        EXPECT_NEAR(bloque.at(4), 0.5, 0.05) << "interharmonic 3.5 of series " << k;
        EXPECT_LT(bloque.at(3), 0.05) << "interharmonic 2.5 of series " << k;
    }
}

// The statistics file beside a recording: a record per whole day, each phase voltage's orders at their highest
// over the day's records (10 minutes) and over 3 seconds, and their distribution over those records.
TEST(Generador, TheStatisticsFileHoldsEachDaysHighestHarmonicsAndTheirDistribution) {
    fxtest::TempDir dir;
    fx::stdgen::Options o = deUnDia();
    o.ondas = false;
    o.registros = 2 * 144;
    o.armonicos = 11;
    o.estadisticas = (dir / "statistics.std").string();
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "trend.std").string();
    ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
    EXPECT_EQ(resumen.dias, 2);
    TFileSTD t(0, ruta), e(0, o.estadisticas);
    ASSERT_EQ(t.Cargar(ruta), 0);
    ASSERT_EQ(e.Cargar(o.estadisticas), 0);
    ASSERT_EQ(e.DameNumeroRegistros(), 2);
    EXPECT_TRUE(e.TieneCodigos1300());
    for (int d = 0; d < 2; ++d)
        for (int p = 0; p < 3; ++p)
            for (int h = 2; h <= 11; ++h) {
                SCOPED_TRACE(testing::Message() << "day " << d << " L" << p + 1 << " order " << h);
                // The harmonic voltage of each of the day's trend records [0.1 V].
                std::vector<double> dia;
                for (int i = 144 * d; i < 144 * (d + 1) && i < t.DameNumeroRegistros(); ++i)
                    dia.push_back(valor(t, i, 4 + p) * 0.1 * valor(t, i, 500 + 50 * p + h - 1) * 0.001 * 10);
                const double mayor = *std::max_element(dia.begin(), dia.end());
                EXPECT_NEAR(valor(e, d, 1450 + 50 * p + h - 2), mayor, 0.5 + 1e-9);
                EXPECT_GE(valor(e, d, 1300 + 50 * p + h - 2), valor(e, d, 1450 + 50 * p + h - 2));
                const int subcodigo = (p == 0 ? 6 : p == 1 ? 55 : 104) + h - 2;
                const auto clases = palabras(e, d, subcodigo);
                ASSERT_EQ(clases.size(), 32u);
                const double ancho = valor(e, d, 1600 + 50 * p + h - 2);
                ASSERT_GT(ancho, 0);
                for (size_t c = 0; c < clases.size(); ++c) {
                    int cuenta = 0;
                    for (double x : dia)
                        cuenta += std::min<int>(31, int(x / ancho)) == int(c);
                    EXPECT_EQ(clases[c], cuenta) << "class " << c;
                }
            }
}

// A recording large enough to be mapped rather than read: after its load and after each whole column read (which
// let the file's pages go behind them) every record is still the file's bytes, and every column holds the values
// the file's bytes give, read here straight from the file.
TEST(Generador, ALargeRecordingReadsByteForByteAfterItsPagesAreLetGo) {
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.registros = 45000; // about 9 MB
    o.armonicos = 0;
    o.semilla = 3;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "largo.std").string();
    ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
    std::ifstream in(ruta, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), size_t(8) << 20);

    TFileSTD f(0, ruta);
    ASSERT_EQ(f.Cargar(ruta), 0);
    ASSERT_EQ(f.DameNumeroRegistros(), resumen.registros);
    const size_t cabecera = size_t(f.DameSizeCabecera()), tam = size_t(f.DameSizeRegistro(0));
    const auto& lista = f.DameRegistros();
    ASSERT_EQ(f.DameRechazados(), 0u);
    ASSERT_FALSE(lista.ConDesplazamientos());
    auto mismosBytes = [&] {
        for (size_t i = 0; i < lista.size(); ++i)
            if (std::memcmp(lista[i].DameBytes(), bytes.data() + cabecera + i * tam, tam) != 0)
                return ::testing::AssertionFailure() << "record " << i;
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(mismosBytes());
    const fx::stdfile::Disposicion& dis = *lista.front().DameDisposicion();
    for (int codigo : {4, 5, 6, 46, 104, 204}) {
        const int indice = f.BuscarDescriptor(codigo, -1, true);
        ASSERT_GE(indice, 0) << codigo;
        const fx::stdfile::Campo& c = dis.campos[size_t(indice)];
        std::vector<double> columna(lista.size());
        lista.LeerColumna(indice, columna);
        for (size_t i = 0; i < lista.size(); ++i) {
            const uint8_t* p = bytes.data() + cabecera + i * tam + c.offset;
            double esperado = 0;
            switch (c.clase) {
            case fx::stdfile::Clase::Entero: esperado = int32_t(fx::stdfile::be32(p)); break;
            case fx::stdfile::Clase::EnteroSinSigno: esperado = fx::stdfile::be32(p); break;
            case fx::stdfile::Clase::Corto: esperado = int16_t(fx::stdfile::be16(p)); break;
            case fx::stdfile::Clase::CortoSinSigno: esperado = fx::stdfile::be16(p); break;
            default: FAIL() << "code " << codigo << " is of another class";
            }
            ASSERT_EQ(columna[i], esperado) << "code " << codigo << " record " << i;
        }
    }
    EXPECT_TRUE(mismosBytes());
}
