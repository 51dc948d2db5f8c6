// The service registry and the dispatcher: what reaches a handler and what is refused with which error.
#include "tests/framework/driver/errores.h"
#include "tests/framework/driver/prueba.h"

#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test registers services on a DrivPrueba, sends a Comando through ProgCom and checks one of
// two outcomes. Either a handler was reached, which the driver shows in ultimaVia, llamadas and
// parametros, or an exception came out with category 7, one of these texts and the function name
// ProgCom. The last test calls the parameter readers directly, without a dispatch. The texts are
// compared exactly, including the space that ends k30004.
constexpr const char* k30003 = "INVALID PARAMETERS: It fails parameters";
constexpr const char* k30004 = "INVALID PARAMETERS: Incorrect parameters ";
constexpr const char* k40000 = "INVALID PARAMETERS: Incorrect link path";
constexpr const char* k40001 = "INVALID PARAMETERS: Inexist mode of connection";

void poner(Comando& c, const TValor& v)
{
    // Callers pass temporaries and read them back from the command later, so these tests depend on
    // EntrarParam keeping its own copy.
    c.EntrarParam(&v);
}

// Parameters of a command, by letter: i integer, t text, e empty value.
void llenar(Comando& c, const char* letras)
{
    const int32_t entero = 42;
    // A letter other than i and t gives an empty value: "ie" becomes the integer 42 and then a
    // value without data.
    for (const char* p = letras; *p; ++p) {
        if (*p == 'i')
            poner(c, TValor(&entero, 4, 1, TIPO_ENTERO));
        else if (*p == 't')
            poner(c, TValor("hola", 1, 5, TIPO_TEXTO));
        else
            poner(c, TValor());
    }
}

TEST(ProgCom, ChecksParametersAndKindsAsRegistered)
{
    struct Declarado {
        int tipo;
        int opcional;
    };
    struct Caso {
        const char* nombre;
        // Kinds 1, 2 and 3 lead to encuesta, flujo and interrupcion, and other kinds are refused
        // with k40001. The three need a result list, and kind 3 needs a caller as well; without
        // them the call fails with k40000.
        int tipoServicio;
        std::vector<Declarado> declarados;
        const char* dados;
        bool conResultados;
        bool conLlamador;
        const char* via;   // the handler reached, or null
        const char* error; // the error text otherwise
    };
    // A required parameter that is missing gives k30004 and an empty one k30003, while an optional
    // one may be either. The type is not compared in general: a text passes where type 0 was
    // declared. Type 5 is stricter: it takes the integer but refuses a text, and also an empty
    // value, even when optional.
    const Caso casos[] = {
        {"required int given", 1, {{0, 0}}, "i", true, false, "encuesta", nullptr},
        {"required int missing", 1, {{0, 0}}, "", true, false, nullptr, k30004},
        {"required int empty", 1, {{0, 0}}, "e", true, false, nullptr, k30003},
        {"required int given a text", 1, {{0, 0}}, "t", true, false, "encuesta", nullptr},
        {"optional missing", 1, {{0, 1}}, "", true, false, "encuesta", nullptr},
        {"optional empty", 1, {{0, 1}}, "e", true, false, "encuesta", nullptr},
        {"second required missing", 1, {{0, 0}, {0x2000, 0}}, "i", true, false, nullptr, k30004},
        {"surplus parameters", 1, {{0, 0}}, "itt", true, false, "encuesta", nullptr},
        {"no parameters declared", 1, {}, "ie", true, false, "encuesta", nullptr},
        {"type 5 given an int", 1, {{5, 0}}, "i", true, false, "encuesta", nullptr},
        {"type 5 given a text", 1, {{5, 0}}, "t", true, false, nullptr, k30004},
        {"type 5 given an empty value", 1, {{5, 1}}, "e", true, false, nullptr, k30004},
        {"poll without results", 1, {}, "", false, false, nullptr, k40000},
        {"flow", 2, {}, "", true, false, "flujo", nullptr},
        {"flow without results", 2, {}, "", false, false, nullptr, k40000},
        {"interrupt", 3, {}, "", true, true, "interrupcion", nullptr},
        {"interrupt without caller", 3, {}, "", true, false, nullptr, k40000},
        {"interrupt without results", 3, {}, "", false, true, nullptr, k40000},
        {"kind 4", 4, {}, "", true, true, nullptr, k40001},
        {"kind 0", 0, {}, "", true, true, nullptr, k40001},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new driver for each case, so that llamadas starts at 0 and no earlier service is left
        // registered.
        DrivPrueba d;
        d.EntrarServicio(500, "Prueba", "Servicio de prueba", 1, c.tipoServicio);
        for (const auto& p : c.declarados)
            d.EntrarParametro(500, "p", "parametro", p.tipo, p.opcional);
        Comando comando(500);
        llenar(comando, c.dados);
        TValorMultiple resultados;
        DrivPrueba llamador;
        // Wrapped in a lambda so that the same call can run directly or inside excepcionDe.
        auto enviar = [&] {
            return d.ProgCom(&comando, c.conResultados ? &resultados : nullptr, 9,
                             c.conLlamador ? &llamador : nullptr);
        };
        if (c.via) {
            EXPECT_EQ(enviar(), 500);
            EXPECT_EQ(d.ultimaVia, c.via);
            // The handler sees what was given, not what was declared: "itt" against one declared
            // parameter must arrive as three.
            EXPECT_EQ(d.parametros, comando.NumParametros());
        } else {
            esperarError(excepcionDe(enviar), 7, c.error, "ProgCom");
            // A refusal comes before any handler runs, so the result list is untouched too.
            EXPECT_EQ(d.llamadas, 0);
            EXPECT_EQ(resultados.ObtNumArrays(), 0);
        }
    }
}

TEST(ProgCom, AnUnregisteredCodeFailsAsBadParameters)
{
    DrivPrueba d;
    d.EntrarServicio(10, "Diez", "", 1, 1);
    Comando comando(11);
    TValorMultiple resultados;
    esperarError(excepcionDe([&] { d.ProgCom(&comando, &resultados, 0, nullptr); }), 7, k30003, "ProgCom");
    // A null command is refused with the same error as an unknown code.
    esperarError(excepcionDe([&] { d.ProgCom(nullptr, &resultados, 0, nullptr); }), 7, k30003, "ProgCom");
}

TEST(ServiceRegistry, TheFirstRegistrationOfACodeWins)
{
    DrivPrueba d;
    d.EntrarServicio(10002, "Primero", "uno", 1, 1);
    d.EntrarParametro(10002, "a", "", 0, 0);
    // Ignored as a whole: neither the name nor kind 2 replaces what the code already has.
    d.EntrarServicio(10002, "Segundo", "dos", 1, 2);
    d.EntrarParametro(10002, "b", "", 0x2000, 0);

    Servicios* s = d.BuscarServicio(10002);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Nombre(), "Primero");
    EXPECT_EQ(s->Tipo(), 1);
    ASSERT_EQ(s->NumParametros(), 2); // the later parameter joined the first registration
    EXPECT_EQ(s->DameParametro(0)->Nombre(), "a");
    EXPECT_EQ(s->DameParametro(1)->Nombre(), "b");
    EXPECT_EQ(s->DameParametro(1)->Tipo(), 0x2000);

    // Dispatch follows the first registration: kind 1, two required parameters.
    Comando comando(10002);
    // Both joined parameters are required, so "i" alone would fail with k30004.
    llenar(comando, "it");
    TValorMultiple resultados;
    d.ProgCom(&comando, &resultados, 0, nullptr);
    // Kind 2 would have shown "flujo" here.
    EXPECT_EQ(d.ultimaVia, "encuesta");
}

TEST(ServiceRegistry, NegativeCodesAndUnknownCodesRegisterNothing)
{
    DrivPrueba d;
    d.EntrarServicio(-1, "Nada", "", 1, 1);
    EXPECT_EQ(d.BuscarServicio(-1), nullptr);
    d.EntrarParametro(-1, "p", "", 0, 0);
    // A parameter does not create the service it names, so 77 stays unknown.
    d.EntrarParametro(77, "p", "", 0, 0);
    EXPECT_EQ(d.BuscarServicio(77), nullptr);

    Comando comando(-1);
    TValorMultiple resultados;
    esperarError(excepcionDe([&] { d.ProgCom(&comando, &resultados, 0, nullptr); }), 7, k30003, "ProgCom");

    // Null texts register as empty ones.
    d.EntrarServicio(5, nullptr, nullptr, 1, 1);
    d.EntrarParametro(5, nullptr, nullptr, 0, 0);
    ASSERT_NE(d.BuscarServicio(5), nullptr);
    EXPECT_EQ(d.BuscarServicio(5)->Nombre(), "");
    EXPECT_EQ(d.BuscarServicio(5)->DameParametro(0)->Descripcion(), "");
}

TEST(ParameterReaders, ReadOnlyWhatAParameterHolds)
{
    auto driver = std::make_unique<DrivPrueba>();
    const int32_t entero = -7;
    const int32_t handle = driver->handle();
    // The temporary driver is destroyed at the end of this statement, leaving a handle that was
    // valid once and no longer resolves.
    const int32_t muerto = DrivPrueba().handle();
    Comando c(1);
    poner(c, TValor("hola", 1, 5, TIPO_TEXTO));  // 0
    poner(c, TValor("abc", 1, 3, TIPO_TEXTO));   // 1: no terminator inside the count
    poner(c, TValor(&entero, 4, 1, TIPO_ENTERO)); // 2
    poner(c, TValor(&entero, 2, 1, 0x4000));      // 3: two bytes only
    poner(c, TValor(&handle, 4, 1, TIPO_OBJETO)); // 4
    poner(c, TValor(&muerto, 4, 1, TIPO_OBJETO)); // 5
    poner(c, TValor());                           // 6
    poner(c, TValor("a\0b", 1, 4, TIPO_TEXTO));   // 7
    poner(c, TValor("", 1, 0, TIPO_TEXTO));       // 8: no data at all

    EXPECT_EQ(DrivFlex::textParam(&c, 0), "hola");
    // Reading stops at the first zero, although the count takes in four characters.
    EXPECT_EQ(DrivFlex::textParam(&c, 7), "a");
    EXPECT_EQ(DrivFlex::intParam(&c, 2), -7);
    // The integer reader goes by size and not by type, so it takes the first four bytes of the
    // text. Building the expected value with memcpy makes the check hold for either byte order.
    EXPECT_EQ(DrivFlex::intParam(&c, 0), [] { int32_t v; std::memcpy(&v, "hola", 4); return v; }());
    EXPECT_EQ(DrivFlex::driverParam(&c, 4), driver.get());
    // A dead handle is still a well-formed object value, so it reads as null; a value of another
    // type, such as position 2, throws instead.
    EXPECT_EQ(DrivFlex::driverParam(&c, 5), nullptr);

    struct Malo {
        const char* lector;
        int posicion;
    };
    // Position 9 is one past the last parameter. The text reader refuses 1 and 8 for want of a
    // terminator and 2 for its type; the integer reader refuses 3, which has only two bytes.
    // Position 6 is empty and fails for all three readers.
    const Malo malos[] = {
        {"text", 1}, {"text", 2}, {"text", 6}, {"text", 8}, {"text", 9}, {"int", 3},
        {"int", 6},  {"int", 9},  {"driver", 2}, {"driver", 6}, {"driver", 9},
    };
    for (const auto& m : malos) {
        SCOPED_TRACE(testing::Message() << m.lector << " at " << m.posicion);
        // The readers report ProgCom as the function even when they are called directly, as here.
        esperarError(excepcionDe([&] {
                         if (std::string(m.lector) == "text")
                             DrivFlex::textParam(&c, m.posicion);
                         else if (std::string(m.lector) == "int")
                             DrivFlex::intParam(&c, m.posicion);
                         else
                             DrivFlex::driverParam(&c, m.posicion);
                     }),
                     7, k30004, "ProgCom");
    }
}

} // namespace
