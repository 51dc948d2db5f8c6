// A plug-in built by the tests, loaded like every plug-in and reached only through its factories and the
// virtual operations: pages, commands, the suite's exception and the release.
#include "tests/framework/driver/errores.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/loader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PluginTest : public testing::Test {
protected:
    void SetUp() override
    {
        fx::files::setProgramFolder(PRUEBAPLUG_DIR);
        lib_ = fx::loader::Library::load("pruebaplug.QLX"); // found whatever the case
        ASSERT_TRUE(lib_) << lib_.status().message;
    }

    template <class F>
    F fabrica(const char* nombre)
    {
        return reinterpret_cast<F>(lib_.find(nombre));
    }

    static void soltar(DrivFlex* o)
    {
        ASSERT_TRUE(o->DecRef());
        delete o;
    }

    fx::loader::Library lib_;
};

TEST_F(PluginTest, AnswersPagesAndCommandsThroughItsVirtualOperations)
{
    auto crear = fabrica<FabricaObjeto>(kSimboloFabrica);
    ASSERT_NE(crear, nullptr);
    DrivFlex* o = crear(nullptr, nullptr, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->TipoObjeto, 42);
    EXPECT_EQ(o->Descripcion(), "Plug-in de prueba");
    EXPECT_EQ(DrivFlex::fromHandle(o->handle()), o); // one registry for host and plug-in

    EXPECT_EQ(o->GetPagesNumber(), 1);
    EXPECT_EQ(o->GetPageName(0), "Ajustes");
    EXPECT_EQ(o->GetPropertyOption(0, 0, 1), "Si");
    EXPECT_EQ(o->GetPropertyName(-1, 0), "&OK");

    Comando suma(101);
    const int32_t a = 2, b = 40;
    const TValor va(&a, 4, 1, TIPO_ENTERO), vb(&b, 4, 1, TIPO_ENTERO);
    suma.EntrarParam(&va);
    suma.EntrarParam(&vb);
    TValorMultiple r;
    EXPECT_EQ(o->ProgCom(&suma, &r, 0, nullptr), 42);
    r.Posicionar(0);
    EXPECT_EQ(r.DameDouble(0), 42.0);

    // The object names itself in a value of type 240.
    Comando yo(105);
    TValorMultiple r2;
    o->SetAlias("fichero.std");
    o->ProgCom(&yo, &r2, 0, nullptr);
    r2.Posicionar(0);
    EXPECT_EQ(fx::driverOf(&r2), o);
    soltar(o);
}

TEST_F(PluginTest, ExceptionsComeBackOutOfProgCom)
{
    DrivFlex* o = fabrica<FabricaObjeto>(kSimboloFabrica)(nullptr, nullptr, nullptr);
    TValorMultiple r;

    // Raised by the plug-in's own handler, with every field.
    Comando falla(102);
    const auto e = excepcionDe([&] { o->ProgCom(&falla, &r, 0, nullptr); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->IdObj, 12);
    EXPECT_EQ(e->NombreDll, "Pruebaplug");
    EXPECT_EQ(e->Descripcion, "Un fallo \"a proposito\"");
    EXPECT_EQ(e->Codigo, 9);
    EXPECT_EQ(e->Nemotecnico, "FALLO");
    EXPECT_EQ(e->DescripcionError, "ERROR OF FILES: I can not write at disk");
    EXPECT_EQ(e->NombreFuncion, "Falla");

    // Raised by the dispatcher for an unknown code.
    Comando desconocido(999);
    esperarError(excepcionDe([&] { o->ProgCom(&desconocido, &r, 0, nullptr); }), 7,
                 "INVALID PARAMETERS: It fails parameters", "ProgCom");

    // An integer where the handler reads a text: let through by the dispatcher, refused by the reader.
    Comando eco(100);
    const int32_t n = 7;
    const TValor v(&n, 4, 1, TIPO_ENTERO);
    eco.EntrarParam(&v);
    esperarError(excepcionDe([&] { o->ProgCom(&eco, &r, 0, nullptr); }), 7,
                 "INVALID PARAMETERS: Incorrect parameters ", "ProgCom");
    EXPECT_EQ(r.ObtNumArrays(), 0);
    soltar(o);
}

TEST_F(PluginTest, EveryFactoryRoleHasItsOwnSignature)
{
    auto crear = fabrica<FabricaEntradas>(kSimboloFabricaEntradas);
    ASSERT_NE(crear, nullptr);
    TValorMultiple entradas;
    fx::enterWords(&entradas, {1, 2, 0});
    fx::enterWords(&entradas, {1, 3, 0});
    DrivFlex* o = crear(nullptr, nullptr, &entradas);
    EXPECT_EQ(o->Alias(), "entradas 2");
    o->IncRef(); // a second holder
    EXPECT_FALSE(o->DecRef());
    soltar(o);
    EXPECT_EQ(lib_.find(kSimboloFabricaSeleccion), nullptr);
}

} // namespace
