// The showcase recording read back by the STD reader: the rated voltage the reader takes, the ten-minute records
// at each event, and the phases its event file and its EVE log name.
#include "drivers/std/catalogue/stdqueries.h"
#include "drivers/std/reader/TCabSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "framework/values/TValor.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Semana {
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    fx::stdgen::Resumen resumen;
    std::string ruta;
    Semana() {
        o.periodo = 600;
        o.registros = 7 * 144;
        o.semilla = 3;
        o.armonicos = 0;
        o.muestrario = true;
        o.eventos = (dir / "events.std").string();
        o.eve = (dir / "week.eve").string();
        ruta = (dir / "week.std").string();
        std::string error;
        EXPECT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
    }
};

double valor(const TFileSTD& f, const TRegSTD& r, int codigo) {
    return r.DameDouble(f.BuscarDescriptor(codigo, -1, true));
}

} // namespace

TEST(Muestrario, TheReaderTakesTheRatedVoltageInVolts) {
    Semana s;
    TFileSTD f(0, s.ruta);
    ASSERT_EQ(f.Cargar(s.ruta), 0);
    EXPECT_DOUBLE_EQ(f.DameTensionNominal(), 230.0);
}

// The period in the header as the communications program writes it, a 16-bit count of seconds: the reader's
// period and the header listing's "Recording time" agree with the records.
TEST(Muestrario, TheHeaderHoldsThePeriodInSeconds) {
    Semana s;
    TFileSTD f(0, s.ruta);
    ASSERT_EQ(f.Cargar(s.ruta), 0);
    EXPECT_EQ(f.DamePeriodo(), 600);
    const TCabSTD& c = *f.DameCabecera();
    const int i = c.BuscarCodigo(310);
    ASSERT_GE(i, 0);
    TValor v;
    c.DameValor(i, v);
    EXPECT_EQ(fx::stdfile::FormatearValorCabecera(v, 310, 2000), "[00:10:00]");
    fx::stdgen::Options largo = s.o;
    largo.periodo = 65536;
    std::string error;
    EXPECT_FALSE(fx::stdgen::generar(largo, (s.dir / "long.std").string(), s.resumen, error));
    EXPECT_EQ(error, "the period must be at most 65535 seconds");
}

// Each event's ten-minute record shows it on the phases the event file names, and a sag's phases are those the
// EVE log takes into and out of low voltage at that moment.
TEST(Muestrario, TheRecordsTheEventFileAndTheEveLogAgree) {
    Semana s;
    TFileSTD f(0, s.ruta), e(0, s.o.eventos);
    ASSERT_EQ(f.Cargar(s.ruta), 0);
    ASSERT_EQ(e.Cargar(s.o.eventos), 0);
    std::map<uint32_t, TRegSTD> porTiempo; // the list hands records out by value
    for (const TRegSTD r : f.DameRegistros()) porTiempo.emplace(r.DameTiempo(), r);

    // Event file: the phases of each event by its time word.
    std::map<uint32_t, std::pair<int, std::set<int>>> eventos;
    for (const TRegSTD r : e.DameRegistros()) {
        const int palabra = static_cast<int>(r.DameDouble(2));
        const int tipo = palabra & 0x0F, fase = (palabra >> 12) & 0x0F;
        auto& x = eventos[r.DameTiempo()];
        x.first = tipo;
        x.second.insert(fase);
        const auto registro = porTiempo.find(r.DameTiempo());
        ASSERT_NE(registro, porTiempo.end()) << "no ten-minute record at an event";
        const TRegSTD& d = registro->second;
        SCOPED_TRACE("event of kind " + std::to_string(tipo) + " on phase " + std::to_string(fase));
        EXPECT_TRUE(d.DameInformacion() & (0x02 << fase));
        EXPECT_GT(valor(f, d, 806 + fase), 0); // its bad-voltage counter
        const double media = valor(f, d, 4 + fase) / 10, minima = valor(f, d, 204 + fase) / 10,
                     maxima = valor(f, d, 104 + fase) / 10;
        const double extremo = (tipo == 2 ? valor(e, r, 345) : valor(e, r, 346)) / (230 * 32) * 230;
        if (tipo == 1) {
            // Three minutes without supply in ten: a mean of seven tenths, a minimum of nought.
            EXPECT_EQ(minima, 0);
            EXPECT_GT(media, 0.6 * 230);
            EXPECT_LT(media, 0.75 * 230);
        } else if (tipo == 0) {
            EXPECT_LE(minima, extremo * 1.03);
        } else {
            EXPECT_GE(maxima, extremo * 0.97);
        }
    }
    int huecos = 0, cortes = 0;
    for (const auto& [t, x] : eventos) {
        huecos += x.first == 0;
        cortes += x.first == 1;
        if (x.first == 1) {
            EXPECT_EQ(x.second, (std::set<int>{0, 1, 2}));
        }
    }
    EXPECT_EQ(huecos, s.resumen.huecos);
    EXPECT_EQ(cortes, 1);

    // The EVE log: the phases that go into low voltage together, sag after sag.
    const std::vector<uint8_t> b = fxtest::readFile(s.o.eve);
    std::vector<std::set<int>> eve;
    uint32_t anterior = 0;
    for (size_t i = 34; i + 6 <= b.size(); i += 6) {
        const uint32_t palabra = uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3];
        const int codigo = b[i + 4];
        if (codigo < 80 || codigo > 82) continue;
        if (eve.empty() || palabra != anterior) eve.emplace_back();
        eve.back().insert(codigo - 80);
        anterior = palabra;
    }
    std::vector<std::set<int>> fichero;
    for (const auto& [t, x] : eventos)
        if (x.first == 0) fichero.push_back(x.second);
    EXPECT_EQ(eve, fichero);
}

// The days whose study fails a limit are the generator's own: harmonics all day, or an hour of strong flicker.
TEST(Muestrario, TheFailingDaysCarryTheirDisturbance) {
    Semana s;
    TFileSTD f(0, s.ruta);
    ASSERT_EQ(f.Cargar(s.ruta), 0);
    std::map<int64_t, double> pstMaximo;
    for (int i = 0; i < static_cast<int>(f.DameRegistros().size()); ++i) {
        const TRegSTD r = f.DameRegistros()[size_t(i)];
        const int64_t dia = i / 144;
        pstMaximo[dia] = std::max(pstMaximo[dia], valor(f, r, 63) / 100);
    }
    for (int64_t dia = 0; dia < 7; ++dia) {
        SCOPED_TRACE("day " + std::to_string(dia));
        if (fx::stdgen::diaConFlicker(dia))
            EXPECT_GT(pstMaximo[dia], 2.2);
        else
            EXPECT_LT(pstMaximo[dia], 2.2);
    }
    EXPECT_TRUE(fx::stdgen::diaConArmonicos(1) && fx::stdgen::diaConArmonicos(4));
    EXPECT_TRUE(fx::stdgen::diaConFlicker(3));
}
