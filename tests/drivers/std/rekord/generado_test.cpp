// Rekord.qlx over recordings of the sample generator in the shapes that untidy field recordings take, each answer
// compared with what Python works out from the generator's options alone.
#include "tests/drivers/std/rekord/rekordtest.h"

#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "platform/numbers.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using rekordtest::Objeto;

namespace {

// The oracle's line that starts with `clave`, as numbers.
std::vector<double> linea(const std::string& salida, const std::string& clave) {
    std::istringstream in(salida);
    for (std::string l; std::getline(in, l);) {
        std::istringstream c(l);
        std::string k;
        c >> k;
        if (k != clave) continue;
        std::vector<double> v;
        for (std::string x; c >> x;) v.push_back(fx::numbers::leadingDouble(x));
        return v;
    }
    return {};
}

std::string oraculo(const std::string& args) {
    std::string salida;
    EXPECT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                              "/tests/drivers/std/rekord/generado_oracle.py " + args,
                          &salida),
              0);
    return salida;
}

int paginaDe(const Objeto& o, const std::string& nombre) {
    for (int p = 0; p < o->GetPagesNumber(); ++p)
        if (o->GetPageName(p) == nombre) return p;
    return -1;
}

} // namespace

TEST(Generado, RecordedHarmonicsBesideWaveFormsGiveOneShapePerRecord) {
    constexpr int R = 6;
    fxtest::TempDir dir;
    fx::stdgen::Options opciones;
    opciones.periodo = 600;
    opciones.registros = R;
    opciones.armonicos = 25;
    opciones.ondas = true;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "A.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(opciones, ruta, resumen, error)) << error;
    Objeto o;
    o.cargar(ruta);
    const int p = paginaDe(o, "Harmonics");
    ASSERT_GE(p, 0);
    const std::string salida = oraculo("armonicos 25 " + std::to_string(R));
    const std::vector<double> ordenes = linea(salida, "ordenes"), rangos = linea(salida, "rangos");
    ASSERT_FALSE(ordenes.empty());
    TValorMultiple valores = o.enviar(10001, {int32_t(p), int32_t(0)});
    TValorMultiple eje = o.enviar(10002, {int32_t(p), int32_t(0)});
    TValorMultiple intervalos = o.enviar(10014, {int32_t(p), int32_t(0)});
    ASSERT_EQ(valores.ObtNumArrays(), 6);
    ASSERT_EQ(eje.ObtNumArrays(), 6);
    ASSERT_EQ(intervalos.ObtNumArrays(), 6);
    std::vector<double> todos;
    for (int r = 0; r < R; ++r) todos.insert(todos.end(), ordenes.begin(), ordenes.end());
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rekordtest::dobles(valores, k).size(), todos.size());
        EXPECT_EQ(rekordtest::dobles(eje, k), todos);
        EXPECT_EQ(rekordtest::dobles(intervalos, k), rangos);
    }
}

TEST(Generado, APropertyPastThePagesCountAnswersNothing) {
    // A meter set up for two phase voltages: the line voltages and Vn L3 are not recorded.
    fxtest::TempDir dir;
    fx::stdgen::Options opciones;
    opciones.periodo = 600;
    opciones.registros = 6;
    opciones.armonicos = 0;
    opciones.sinCodigos = {0, 1, 2, 6};
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "D_2.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(opciones, ruta, resumen, error)) << error;
    Objeto o;
    o.cargar(ruta);
    ASSERT_EQ(o->GetPageName(0), "Voltage");
    ASSERT_EQ(o->GetPropertyNumber(0), 2);
    EXPECT_EQ(o.enviar(10001, {int32_t(0), int32_t(1)}).ObtNumArrays(), 1);
    for (int propiedad : {2, 7, 50})
        for (int codigo : {10001, 10002, 10004, 10013, 10014})
            EXPECT_EQ(o.enviar(codigo, {int32_t(0), int32_t(propiedad)}).ObtNumArrays(), 0)
                << codigo << " " << propiedad;
}

TEST(Generado, ASwellAtExactly110PercentIsExact) {
    fxtest::TempDir dir;
    fx::stdgen::Options opciones;
    opciones.periodo = 600;
    opciones.registros = 6;
    opciones.armonicos = 0;
    opciones.eventos = (dir / "E.STD").string();
    opciones.fijos = {{600, 0, 0, 2, 100, 1.1}, {1200, 0, 1, 0, 200, 0.5}};
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(opciones, (dir / "V.STD").string(), resumen, error)) << error;
    Objeto o;
    o.cargar(opciones.eventos);
    // The magnitude series of the event table, as the views read it: its first column of a page and property.
    TValorMultiple tablas = o.enviar(601);
    int p = -1, q = -1;
    for (int t = 0; p < 0 && t < rekordtest::enteros(tablas, 0).at(0); ++t) {
        TValorMultiple tabla = o.enviar(600, {int32_t(t)});
        const std::vector<int32_t> c = rekordtest::enteros(tabla, 0);
        for (size_t j = 0; p < 0 && j + 1 < c.size(); j += 2)
            if (c[j] >= 0 && c[j + 1] >= 0) p = c[j], q = c[j + 1];
    }
    ASSERT_GE(p, 0);
    TValorMultiple v = o.enviar(10001, {int32_t(p), int32_t(q)});
    const std::vector<double> magnitudes = rekordtest::dobles(v, 0);
    ASSERT_EQ(magnitudes.size(), 2u);
    const std::string salida = oraculo("evento 1.1 230");
    ASSERT_EQ(linea(salida, "porcentaje").size(), 1u);
    EXPECT_EQ(magnitudes[0], linea(salida, "porcentaje")[0]);
    EXPECT_EQ(magnitudes[0], 110.0);
    EXPECT_NE(salida.find("itic dentro"), std::string::npos);
    EXPECT_EQ(magnitudes[1], linea(oraculo("evento 0.5 230"), "porcentaje").at(0));
}

// The export reads a long recording a piece at a time: 604 with a first record and a count answers those records
// of every general-data column (the period, the values read by their code, calculated ones and unbalance),
// 10002 of page -1 the stamps of those records and 10020 their information bytes; pieces laid end to end are the whole answer, a piece past the
// end answers nothing, and the harmonics series, which are not read by records, come whole.
TEST(Generado, RecordRangesOfValuesAndStampsAreThePiecesOfTheWhole) {
    fxtest::TempDir dir;
    fx::stdgen::Options opciones;
    opciones.periodo = 600;
    opciones.registros = 1000;
    opciones.armonicos = 5;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "TRAMOS.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(opciones, ruta, resumen, error)) << error;
    Objeto o;
    o.cargar(ruta);
    TValorMultiple todos = o.enviar(10002, {});
    const int n = static_cast<int>(rekordtest::bytes(todos, 0).size() / 14);
    ASSERT_GT(n, 900);
    const std::vector<uint8_t> sellos = rekordtest::bytes(todos, 0);

    struct Tramo {
        int32_t primero, cuantos;
    };
    const Tramo tramos[] = {{0, 333}, {333, 333}, {666, 5000}};
    std::vector<uint8_t> juntos;
    for (const Tramo& t : tramos) {
        TValorMultiple r = o.enviar(10002, {-1, -1, t.primero, t.cuantos});
        const std::vector<uint8_t> b = rekordtest::bytes(r, 0);
        juntos.insert(juntos.end(), b.begin(), b.end());
    }
    EXPECT_TRUE(juntos == sellos);
    EXPECT_EQ(o.enviar(10002, {-1, -1, n, 10}).ObtNumArrays(), 0);
    // The records' information bytes the same way.
    TValorMultiple informacion = o.enviar(10020);
    std::vector<uint8_t> bytes;
    for (const Tramo& t : tramos) {
        TValorMultiple r = o.enviar(10020, {t.primero, t.cuantos});
        const std::vector<uint8_t> b = rekordtest::bytes(r, 0);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    EXPECT_EQ(bytes, rekordtest::bytes(informacion, 0));
    EXPECT_EQ(bytes.size(), static_cast<size_t>(n));
    EXPECT_EQ(o.enviar(10020, {n, 10}).ObtNumArrays(), 0);

    TValorMultiple pack = o.enviar(600, {0});
    const std::vector<int32_t> columnas = rekordtest::enteros(pack, 0);
    int comparadas = 0;
    for (size_t j = 0; j + 1 < columnas.size(); j += 2) {
        const int32_t p = columnas[j], q = columnas[j + 1];
        TValorMultiple entera = o.enviar(604, {p, q});
        if (entera.ObtNumArrays() == 0 || rekordtest::tipo(entera, 0) == TIPO_TEXTO) continue;
        const std::vector<double> v = rekordtest::dobles(entera, 0);
        ASSERT_EQ(v.size(), static_cast<size_t>(n)) << p << " " << q;
        std::vector<double> piezas;
        for (const Tramo& t : tramos) {
            TValorMultiple r = o.enviar(604, {p, q, t.primero, t.cuantos});
            const std::vector<double> x = rekordtest::dobles(r, 0);
            piezas.insert(piezas.end(), x.begin(), x.end());
        }
        EXPECT_TRUE(std::equal(v.begin(), v.end(), piezas.begin(), piezas.end(),
                               [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }))
            << p << " " << q;
        EXPECT_EQ(o.enviar(604, {p, q, n, 10}).ObtNumArrays(), 0) << p << " " << q;
        ++comparadas;
    }
    EXPECT_GT(comparadas, 40);

    // The harmonics packs of the recorded orders: their values and their ranges (one pair a record, several
    // values a record) in pieces.
    for (int32_t paquete : {1, 2, 3}) {
        TValorMultiple armonicos = o.enviar(600, {paquete});
        const std::vector<int32_t> h = rekordtest::enteros(armonicos, 0);
        ASSERT_GE(h.size(), 24u);
        for (size_t j = 0; j + 1 < h.size(); j += 2) {
            SCOPED_TRACE(std::to_string(h[j + 1]));
            TValorMultiple entera = o.enviar(604, {h[j], h[j + 1]});
            TValorMultiple rangos = o.enviar(605, {h[j], h[j + 1]});
            const std::vector<double> v = rekordtest::dobles(entera, 0);
            std::vector<double> piezas, piezasRangos;
            for (const Tramo& t : tramos) {
                TValorMultiple r = o.enviar(604, {h[j], h[j + 1], t.primero, t.cuantos});
                const std::vector<double> x = rekordtest::dobles(r, 0);
                piezas.insert(piezas.end(), x.begin(), x.end());
                if (rekordtest::tipo(rangos, 0) == TIPO_TIEMPO) continue;
                TValorMultiple q = o.enviar(605, {h[j], h[j + 1], t.primero, t.cuantos});
                const std::vector<double> y = rekordtest::dobles(q, 0);
                piezasRangos.insert(piezasRangos.end(), y.begin(), y.end());
            }
            EXPECT_TRUE(std::equal(v.begin(), v.end(), piezas.begin(), piezas.end(),
                                   [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }));
            if (rekordtest::tipo(rangos, 0) != TIPO_TIEMPO) {
                EXPECT_EQ(piezasRangos, rekordtest::dobles(rangos, 0));
                EXPECT_EQ(piezasRangos.size(), 2u * static_cast<size_t>(n));
            }
        }
    }
}

// The series of one file read one block of stamps, the harmonics triplet's six as well, and page -1's: no copy a
// series. An answer outlives the series beside it, a reload of another file (whose series read a block of their
// own) and the driver's closing, its stamps whole.
TEST(Generado, SeriesOfOneFileReadOneBlockOfStampsThatOutlivesTheFile) {
    fxtest::TempDir dir;
    fx::stdgen::Options opciones;
    opciones.periodo = 600;
    opciones.registros = 60;
    opciones.armonicos = 25;
    opciones.ondas = true; // the Harmonics page of the wave forms' analysis
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string a = (dir / "A.STD").string(), b = (dir / "B.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(opciones, a, resumen, error)) << error;
    opciones.registros = 40;
    ASSERT_TRUE(fx::stdgen::generar(opciones, b, resumen, error)) << error;

    auto o = std::make_unique<Objeto>();
    o->cargar(a);
    const int armonicos = paginaDe(*o, "Harmonics");
    ASSERT_GE(armonicos, 0);
    // As the gathering asks: one list, answer after answer.
    auto pedir = [](const Objeto& x, TValorMultiple& r, int32_t pagina, int32_t propiedad) {
        Comando c(10002);
        const TValor p(&pagina, 4, 1, TIPO_ENTERO), q(&propiedad, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&p);
        c.EntrarParam(&q);
        x->ProgCom(&c, &r, 0, nullptr);
    };
    TValorMultiple tiempos;
    pedir(*o, tiempos, 0, 0);
    pedir(*o, tiempos, 0, 1);
    pedir(*o, tiempos, -1, 0);
    pedir(*o, tiempos, armonicos, 1);
    ASSERT_EQ(tiempos.ObtNumArrays(), 9);
    const std::vector<uint8_t> sellosA = rekordtest::bytes(tiempos, 0);
    ASSERT_EQ(sellosA.size(), 60u * 14);
    tiempos.Posicionar(0);
    const void* bloque = tiempos.DamePuntero();
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        tiempos.Posicionar(k);
        EXPECT_EQ(tiempos.DameTipo(), TIPO_TIEMPO);
        EXPECT_EQ(tiempos.DamePuntero(), bloque);
        EXPECT_TRUE(rekordtest::bytes(tiempos, k) == sellosA);
    }

    // The first series goes; another file loaded in its place reads its own block.
    tiempos.Delete(0);
    o->cargar(b);
    TValorMultiple otros;
    pedir(*o, otros, 0, 0);
    pedir(*o, otros, -1, 0);
    ASSERT_EQ(otros.ObtNumArrays(), 2);
    otros.Posicionar(0);
    EXPECT_NE(otros.DamePuntero(), bloque);
    EXPECT_EQ(rekordtest::bytes(otros, 0).size(), 40u * 14);
    EXPECT_TRUE(rekordtest::bytes(otros, 1) == rekordtest::bytes(otros, 0));

    // Closed: every answer still reads its file's stamps.
    o.reset();
    for (int k = 0; k < tiempos.ObtNumArrays(); ++k)
        EXPECT_TRUE(rekordtest::bytes(tiempos, k) == sellosA) << k;
    EXPECT_EQ(rekordtest::bytes(otros, 1).size(), 40u * 14);
}
