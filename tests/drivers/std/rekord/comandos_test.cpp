// The command set every file driver takes its registrations from, and how a driver's handlers are reached.
#include "drivers/common/drivercommands.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <gtest/gtest.h>

namespace fd = fx::filedriver;

// The drivers of the other formats take the same table, naming their own format.
TEST(Comandos, OtherFormatsNameTheirFormat) {
    EXPECT_EQ(fd::servicio(10000, "J4I").descripcion, "Carga un fichero J4I en memoria a partir del nombre");
    const auto multiple = fd::servicio(10018, "GGM", "GGM");
    EXPECT_EQ(multiple.nombre, "Cargar Fichero Múltiple");
    EXPECT_EQ(multiple.descripcion, "Carga un fichero múltiple GGM en memoria a partir del nombre");
    // Asserted, because the lines below index the first parameter.
    ASSERT_EQ(multiple.parametros.size(), 1u);
    EXPECT_EQ(multiple.parametros[0].nombre, "Nombre del fichero múltiple");
    EXPECT_EQ(multiple.parametros[0].descripcion, "Nombre del fichero múltiple que se va a abrir");
    EXPECT_EQ(multiple.parametros[0].tipo, TIPO_TEXTO);
    EXPECT_FALSE(multiple.parametros[0].opcional);
    // Without a third argument 10018 says J4T although the format passed is J4I; the GGM call
    // above gives its own name as the third.
    EXPECT_EQ(fd::servicio(10018, "J4I").descripcion, "Carga un fichero múltiple J4T en memoria a partir del nombre");
    EXPECT_EQ(fd::servicio(10005, "STD").codigo, 0) << "not a file-driver command";
    // The list comes back in the order asked, so index 1 is 604.
    const auto lista = fd::servicios({10001, 604, 201}, "J4I");
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[1].codigo, 604);
    EXPECT_EQ(lista[1].parametros, lista[0].parametros) << "604 reads as 10001";
}

// fd::entero cuts toward zero: 3.9 gives 3 and -3.9 gives -3. A number too large for 32 bits,
// 1e12, and an empty value both give 0; the default is for a missing position or a null command.
TEST(Comandos, IntegerParametersAreTheirNumberTruncated) {
    Comando c(10001);
    const int32_t entero = -7;
    const double doble = 3.9, negativo = -3.9, enorme = 1e12;
    const int16_t corto = 12;
    const uint8_t byte = 200;
    // The byte 200 is above 127, so a signed read would show up as -56.
    const TValor valores[] = {TValor(&entero, 4, 1, TIPO_ENTERO), TValor(&doble, 8, 1, TIPO_DOBLE),
                              TValor(&negativo, 8, 1, TIPO_DOBLE),  TValor(&corto, 2, 1, TIPO_CORTO),
                              TValor(&byte, 1, 1, TIPO_BYTE),          TValor(&enorme, 8, 1, TIPO_DOBLE),
                              TValor()};
    for (const auto& v : valores)
        c.EntrarParam(&v);
    const int esperado[] = {-7, 3, -3, 12, 200, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fd::entero(&c, i, 99), esperado[i]) << i;
    EXPECT_EQ(fd::entero(&c, 7, 99), 99) << "a missing parameter takes the default";
    EXPECT_EQ(fd::entero(nullptr, 0, -1), -1);
    EXPECT_EQ(fd::numeroParametros(&c), 7);
}

namespace {
struct Prueba {
    std::vector<int> atendidos;
    void uno(const Comando& c, TValorMultiple&) { atendidos.push_back(c.Codigo); }
};
} // namespace

TEST(Comandos, HandlersByCodeAndWhetherTheyNeedAFile) {
    // The third field tells whether the handler needs a loaded file; left out, as for 10001, it
    // does.
    const fd::Manejador<Prueba> tabla[] = {{10000, &Prueba::uno, false}, {10001, &Prueba::uno}};
    Prueba p;
    TValorMultiple r;
    for (int codigo : {10000, 10001, 10002}) {
        Comando c(codigo);
        // The result tells whether the code is in the table, not whether its handler ran: with no
        // file, 10001 returns true and uno is not called.
        const bool conocido = fd::despachar<Prueba>(tabla, p, false, codigo, c, r);
        EXPECT_EQ(conocido, codigo != 10002) << codigo;
    }
    EXPECT_EQ(p.atendidos, std::vector<int>{10000}) << "without a file only 10000 is answered";
    Comando c(10001);
    // The same Prueba goes on collecting, so 10001 lands after the 10000 of the loop.
    fd::despachar<Prueba>(tabla, p, true, 10001, c, r);
    EXPECT_EQ(p.atendidos, (std::vector<int>{10000, 10001}));
}
