// The merge over the real STD driver: Rekord.qlx of the program folder on three recordings of one device, written
// by the sample generator and opened in the real driver list.
#include "views/shared/CFusion.h"

#include "framework/driver/Fabricas.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "tests/views/shared/Ranuras.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using fxtest::elementos;
using fxtest::enviar;
using fxtest::ListaAbierta;

TEST(CFusionRekord, ThreeRecordingsOfOneDeviceBecomeOneSeries) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    struct Mes {
        std::string nombre;
        int mes;
    };
    // Added out of time order, as a user may pick them.
    const Mes meses[] = {{"S0010003.STD", 3}, {"S0010001.STD", 1}, {"S0010002.STD", 2}};
    ListaAbierta lista;
    std::vector<DrivFlex*> drivers;
    for (const Mes& m : meses) {
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = 30;
        o.armonicos = 0;
        o.anyo = 2024;
        o.mes = m.mes;
        o.semilla = static_cast<uint32_t>(m.mes);
        fx::stdgen::Resumen resumen;
        std::string error;
        const std::string ruta = (dir / m.nombre).string();
        ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
        drivers.push_back(lista.abrir(fxtest::rekord(ruta, m.nombre)));
    }
    ASSERT_EQ(lista.nombres(), (std::vector<std::string>{"S0010003.STD", "S0010001.STD", "S0010002.STD"}));

    const int propiedades = drivers[0]->GetPropertyNumber(0);
    ASSERT_GT(propiedades, 2);
    fxtest::Ranuras r;
    CFusion f(lista.get());
    for (int p = 0; p < propiedades; ++p)
        for (DrivFlex* d : drivers)
            fxtest::recoger(f, r, d, 0, p);
    r.entrar(f);
    f.Fusionar(true);

    ASSERT_EQ(f.NumeroVariables(), propiedades);
    for (int p = 0; p < propiedades; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(f.DamePropiedad(p), p);
        EXPECT_EQ(f.DameDriver(p), drivers[0]);
        // The values of January, February and March, one after another.
        std::vector<double> esperados;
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
        for (size_t i = 1; i < t.size(); ++i)
            EXPECT_LT(t[i - 1], t[i]) << i;
        EXPECT_EQ(t.front().Mes, 1);
        EXPECT_EQ(t.back().Mes, 3);
        EXPECT_EQ(elementos<uint8_t>(r[9], f.DamePosicion(p, 9)).size(), 90u);
    }
}

} // namespace
