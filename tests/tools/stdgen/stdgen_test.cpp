// The generator's EVE event log, against bytes written out by hand and through the EVE driver's own parser.
#include "drivers/analyser/eve/TFileEVE.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes trozo(const Bytes& b, size_t desde, size_t n) { return Bytes(b.begin() + long(desde), b.begin() + long(desde + n)); }

uint32_t palabra(const Bytes& r) { return uint32_t(r[0]) << 24 | uint32_t(r[1]) << 16 | uint32_t(r[2]) << 8 | r[3]; }

fx::stdgen::Options dia(const std::string& eve) {
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 144;
    o.armonicos = 0;
    o.semilla = 3;
    o.muestrario = true;
    o.eve = eve;
    return o;
}

} // namespace

TEST(StdgenEve, TheShowcaseDayAsTheCommunicationsProgramWritesIt) {
    fxtest::TempDir dir;
    const std::string eve = (dir / "DAY.EVE").string();
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(dia(eve), (dir / "day.std").string(), resumen, error)) << error;
    const Bytes b = fxtest::readFile(eve);
    ASSERT_GE(b.size(), 34u);
    ASSERT_EQ((b.size() - 34) % 6, 0u) << b.size();

    // Serial, text, its own name padded with blanks, check kind 0, base year 92, a zero byte, 255 - sum.
    const Bytes cabecera = {'F', 'X', 'G', '0', '0', '0', '0', '0', '0', '1', 'G', 'E', 'N', '1', '0', '0', 'D', 'A',
                            'Y', '.', 'E', 'V', 'E', ' ', ' ', ' ', ' ', ' ', 0x00, 0x00, 0x00, 0x5C, 0x00, 0x76};
    EXPECT_EQ(trozo(b, 0, 34), cabecera);

    std::vector<Bytes> registros;
    for (size_t i = 34; i < b.size(); i += 6) registros.push_back(trozo(b, i, 6));
    EXPECT_EQ(int(registros.size()), resumen.avisosEve);
    // The interruption of 03:10 lasts three minutes: voltage off, then on; the sag of 07:20 goes in and out of
    // low voltage on each phase it touches.
    const Bytes apagado = {0x7C, 0x42, 0x32, 0x80, 0x03, 0x8C}, encendido = {0x7C, 0x42, 0x33, 0x40, 0x02, 0xCC};
    const auto corte = std::find(registros.begin(), registros.end(), apagado);
    ASSERT_NE(corte, registros.end());
    ASSERT_NE(corte + 1, registros.end());
    EXPECT_EQ(corte[1], encendido);
    std::set<int> entran, salen;
    uint32_t anterior = 0;
    for (const Bytes& r : registros) {
        unsigned suma = 0;
        for (int i = 0; i < 5; ++i) suma += r[size_t(i)];
        EXPECT_EQ(r[5], uint8_t(255 - suma % 256));
        EXPECT_GE(palabra(r), anterior);
        anterior = palabra(r);
        const std::set<int> conocidos = {2, 3, 80, 81, 82, 83, 84, 85};
        EXPECT_TRUE(conocidos.count(r[4])) << int(r[4]);
        if (palabra(r) == 0x7C427500u) // 2023-01-01 07:20:00 from 1992
            (r[4] < 83 ? entran : salen).insert(r[4] < 83 ? r[4] - 80 : r[4] - 83);
    }
    EXPECT_FALSE(entran.empty());
    EXPECT_EQ(entran, salen);

    // The EVE driver's parser takes every record as sound.
    TFileEVE p(0, eve);
    ASSERT_FALSE(p.Cargar(eve));
    EXPECT_EQ(p.DameNumeroRegistros(), int(registros.size()));
    EXPECT_EQ(p.DameTextoEvento(int(corte - registros.begin())), "Voltage OFF");
}

TEST(StdgenEve, YearsTheTimeWordCannotHoldAreRefusedByName) {
    fxtest::TempDir dir;
    const std::string eve = (dir / "OLD.EVE").string();
    fx::stdgen::Options o = dia(eve);
    o.anyo = 1990;
    fx::stdgen::Resumen resumen;
    std::string error;
    EXPECT_FALSE(fx::stdgen::generar(o, (dir / "old.std").string(), resumen, error));
    EXPECT_NE(error.find(eve), std::string::npos) << error;
    EXPECT_NE(error.find("1990"), std::string::npos) << error;
}
