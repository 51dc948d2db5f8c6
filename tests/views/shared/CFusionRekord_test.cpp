// The merge over the real STD driver: Rekord.qlx of the program folder on three recordings of one device, written
// by the sample generator and opened in the real driver list.
#include "views/shared/CFusion.h"

#include "framework/driver/Fabricas.h"
#include "platform/numbers.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "tests/views/shared/Ranuras.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using fxtest::elementos;
using fxtest::enviar;
using fxtest::ListaAbierta;

// Merges every property of the three files and compares each series with the drivers' own answers,
// asked for again one by one and joined in month order.
TEST(CFusionRekord, ThreeRecordingsOfOneDeviceBecomeOneSeries) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    struct Mes {
        std::string nombre;
        int mes;
    };
    // Added out of time order, as a user may pick them.
    const Mes meses[] = {{"S0010003.STD", 3}, {"S0010001.STD", 1}, {"S0010002.STD", 2}};
    // Declared after dir and so destroyed before it: the list goes first, then the folder that
    // holds its files.
    ListaAbierta lista;
    std::vector<DrivFlex*> drivers;
    for (const Mes& m : meses) {
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = 30;
        o.armonicos = 0;
        o.anyo = 2024;
        o.mes = m.mes;
        // A seed of its own for each file makes their values differ, so files joined in the wrong
        // order show up in the comparison.
        o.semilla = static_cast<uint32_t>(m.mes);
        fx::stdgen::Resumen resumen;
        std::string error;
        const std::string ruta = (dir / m.nombre).string();
        ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
        drivers.push_back(lista.abrir(fxtest::rekord(ruta, m.nombre)));
    }
    // The list keeps the order of opening, so the time order found later is the work of the merge.
    ASSERT_EQ(lista.nombres(), (std::vector<std::string>{"S0010003.STD", "S0010001.STD", "S0010002.STD"}));

    const int propiedades = drivers[0]->GetPropertyNumber(0);
    ASSERT_GT(propiedades, 2);
    fxtest::Ranuras r;
    CFusion f(lista.get());
    // The property is the outer loop, so the variables go in as property 0 of all three files,
    // then property 1, and so on. Series p of the result is therefore property p.
    for (int p = 0; p < propiedades; ++p)
        for (DrivFlex* d : drivers)
            fxtest::recoger(f, r, d, 0, p);
    r.entrar(f);
    f.Fusionar(true);

    ASSERT_EQ(f.NumeroVariables(), propiedades);
    for (int p = 0; p < propiedades; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(f.DamePropiedad(p), p);
        // A series reports the driver that was added first, here March, although its values begin
        // with January's.
        EXPECT_EQ(f.DameDriver(p), drivers[0]);
        // The values of January, February and March, one after another.
        std::vector<double> esperados;
        // Indices into drivers in month order: 1 is January, 2 is February and 0 is March.
        for (int i : {1, 2, 0}) {
            TValorMultiple v;
            enviar(drivers[i], 10001, {0, p}, v);
            const std::vector<double> d = elementos<double>(v, 0);
            esperados.insert(esperados.end(), d.begin(), d.end());
        }
        ASSERT_EQ(esperados.size(), 90u);
        EXPECT_EQ(elementos<double>(r[0], f.DamePosicion(p, 0)), esperados);
        const std::vector<TTiempo> t = elementos<TTiempo>(r[1], f.DamePosicion(p, 1));
        ASSERT_EQ(t.size(), 90u);
        // Strictly rising, since the three months do not overlap and no stamp can occur twice.
        for (size_t i = 1; i < t.size(); ++i)
            EXPECT_LT(t[i - 1], t[i]) << i;
        EXPECT_EQ(t.front().Mes, 1);
        EXPECT_EQ(t.back().Mes, 3);
        EXPECT_EQ(elementos<uint8_t>(r[9], f.DamePosicion(p, 9)).size(), 90u);
    }
}

// Two downloads of one device merged over the real driver and compared with the merge worked out in Python from
// what each file's driver answers alone.
struct Descarga {
    std::string nombre;
    int dia;
    uint32_t semilla;
    // Variable codes the generator leaves out of this file, which moves the later properties down
    // by one each.
    std::vector<int> sinCodigos;
};

// The length is bounded by the entry's own bytes, so a text without a closing zero is not read
// past its end. A null entry gives an empty string. The call moves the list's current position.
std::string nombreEn(TValorMultiple& l, int i) {
    l.Posicionar(i);
    const char* p = static_cast<const char*>(l.DamePuntero());
    return p ? std::string(p, strnlen(p, l.DameBytes())) : std::string();
}

// Seconds since 1970 with no time zone applied: 2024-01-01 00:10:00 is day 19723, so 19723 * 86400
// + 600 = 1704067800. The days are widened to 64 bits before the product, which outgrows 32 bits
// in 2038.
int64_t segundos(const TTiempo& t) {
    using namespace std::chrono;
    const sys_days d = year{t.Anyo} / month{unsigned(t.Mes)} / day{unsigned(t.Dia)};
    return int64_t(d.time_since_epoch().count()) * 86400 + t.Hora * 3600 + t.Minuto * 60 + t.Segundo;
}

// Merges the downloads with CFusion, and writes what each driver answers alone into a text file
// for the script. The script's output, a line per merged variable, is then compared with the lists
// in order. An ASSERT leaves just this function, which is all its callers run.
void compararConPython(const std::vector<Descarga>& descargas) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    ListaAbierta lista;
    std::vector<DrivFlex*> drivers;
    std::ostringstream entrada;
    for (const Descarga& d : descargas) {
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = 144; // 00:00 to 23:50
        o.armonicos = 0;
        o.anyo = 2024;
        o.dia = d.dia;
        o.semilla = d.semilla;
        o.sinCodigos = d.sinCodigos;
        fx::stdgen::Resumen resumen;
        std::string error;
        const std::string ruta = (dir / d.nombre).string();
        ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
        drivers.push_back(lista.abrir(fxtest::rekord(ruta, d.nombre)));
        entrada << "file " << d.nombre << "\n";
    }
    fxtest::Ranuras r;
    CFusion f(lista.get());
    // Here the file is the outer loop: all the variables of one download are added before the next
    // one's, unlike in the test above.
    for (size_t i = 0; i < drivers.size(); ++i) {
        for (int p = 0; p < drivers[i]->GetPropertyNumber(0); ++p) {
            fxtest::recoger(f, r, drivers[i], 0, p);
            TValorMultiple nombre, definicion, valores, tiempos;
            enviar(drivers[i], 10004, {0, p}, nombre);
            enviar(drivers[i], 10013, {0, p}, definicion);
            enviar(drivers[i], 10001, {0, p}, valores);
            enviar(drivers[i], 10002, {0, p}, tiempos);
            definicion.Posicionar(0);
            // Element 12 of the definition is the variable's code. The name goes last on the line
            // because it may hold blanks.
            entrada << "var " << i << " " << p << " " << int(definicion.DameDouble(12)) << " " << nombreEn(nombre, 0)
                    << "\n";
            const std::vector<double> v = elementos<double>(valores, 0);
            const std::vector<TTiempo> t = elementos<TTiempo>(tiempos, 0);
            ASSERT_EQ(v.size(), t.size());
            for (size_t k = 0; k < v.size(); ++k) {
                entrada << "rec " << i << " " << p << " " << segundos(t[k]) << " " << fx::numbers::formatShortest(v[k])
                        << "\n";
            }
        }
    }
    r.entrar(f);
    f.Fusionar(true);
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the script reads it.
        std::ofstream(dir / "entrada.txt") << entrada.str();
    }
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/shared/ficheros_oracle.py " +
                              (dir / "entrada.txt").string(),
                          &salida),
              0);
    std::istringstream lineas(salida);
    int v = 0;
    for (std::string l; std::getline(lineas, l); ++v) {
        SCOPED_TRACE(l.substr(0, 80));
        ASSERT_LT(v, f.NumeroVariables());
        // A line reads name|count|values. In "Vn L1|2|230.1 229.8" the bars are at a = 5 and b =
        // 7, so the count is the one character from position 6.
        const size_t a = l.find('|'), b = l.find('|', a + 1);
        EXPECT_EQ(nombreEn(r[4], f.DamePosicion(v, 4)), l.substr(0, a));
        const std::vector<double> valores = elementos<double>(r[0], f.DamePosicion(v, 0));
        ASSERT_EQ(std::to_string(valores.size()), l.substr(a + 1, b - a - 1));
        std::istringstream numeros(l.substr(b + 1));
        for (size_t k = 0; k < valores.size(); ++k) {
            std::string x;
            numeros >> x;
            // Compared for exact equality: a value has to come through the text file, the script
            // and its output unchanged.
            EXPECT_EQ(valores[k], fx::numbers::leadingDouble(x)) << k;
        }
        const std::vector<TTiempo> t = elementos<TTiempo>(r[1], f.DamePosicion(v, 1));
        // Equal neighbours are allowed, as two downloads of one day hold each stamp twice.
        for (size_t k = 1; k < t.size(); ++k)
            EXPECT_FALSE(t[k] < t[k - 1]) << k;
    }
    // The ASSERT_LT in the loop catches a line too many from the script; this catches a line too
    // few.
    EXPECT_EQ(v, f.NumeroVariables());
}

TEST(CFusionRekord, TwoDownloadsOfOneDayMergeInStampOrder) {
    // The same day downloaded twice: every record of both, 00:00 to 23:50, in ascending order.
    compararConPython({{"S0010001.STD", 1, 1, {}}, {"S0010002.STD", 1, 2, {}}});
}

// Matching by property number alone would join Vn L2 of the first file with Vn L3 of the second.
TEST(CFusionRekord, ASetupChangeKeepsOtherVariablesApart) {
    // The second download no longer records Vn L2 (code 5): its property 1 is Vn L3.
    compararConPython({{"S0010001.STD", 1, 1, {}}, {"S0010002.STD", 2, 2, {5}}});
}

} // namespace
