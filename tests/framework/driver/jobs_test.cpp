// Jobs: ownership of the handler and the values, and the call back of interrupt jobs.
#include "tests/framework/driver/prueba.h"

#include "framework/driver/Flujo.h"
#include "framework/driver/Interrupcion.h"
#include "framework/values/TValorMultiple.h"

#include <gtest/gtest.h>

namespace {

// Gives both Gestiona operations a plain answer so that a test can look at what Encargo itself
// keeps: addressee, state and handler. The other tests pass a GestorPrueba created with new to a
// job, run the job, and learn from a flag on their own stack whether the job deleted it.
class EncargoPrueba : public Encargo {
public:
    using Encargo::Encargo;
    int Gestiona() override { return 0; }
    int Gestiona(TValorMultiple*) override { return 0; }
};

// Answers a fixed value, counts the values it was given and tells when it is deleted.
class GestorPrueba : public Gestor {
public:
    GestorPrueba(int respuesta, bool* borrado) : respuesta_(respuesta), borrado_(borrado) {}
    ~GestorPrueba() override { *borrado_ = true; }
    int Atender(TValorMultiple* valores) override
    {
        visto = valores->ObtNumArrays();
        return respuesta_;
    }
    // Stays -1 until the first call, so "never run" differs from "given an empty list", which sets
    // 0.
    int visto = -1;

private:
    int respuesta_;
    // Belongs to the test and must outlive the handler, since the destructor writes through it.
    bool* borrado_;
};

TValorMultiple lista(int n)
{
    TValorMultiple l;
    for (int32_t i = 0; i < n; ++i)
        l.EntrarValor(&i, 4, 1, TIPO_ENTERO);
    return l;
}

TEST(Encargo, WithoutAHandlerGetsAPlainOne)
{
    EncargoPrueba e(5, nullptr, 2);
    EXPECT_EQ(e.DameDestinatario(), 5);
    EXPECT_EQ(e.GetState(), 2);
    ASSERT_NE(e.DameGestor(), nullptr);
    EXPECT_EQ(e.DameGestor()->Atender(nullptr), 0);
    e.SetState(9);
    EXPECT_EQ(e.GetState(), 9);
}

TEST(Flujo, RunsItsHandlerOnItsOwnCopyOfTheValues)
{
    bool borrado = false;
    auto valores = lista(2);
    {
        auto* gestor = new GestorPrueba(7, &borrado);
        Flujo f(3, gestor, &valores);
        EXPECT_EQ(f.GetState(), 0);
        // The caller's list now has three entries, yet the handler must still see two.
        valores.EntrarValor("x", 1, 2, TIPO_TEXTO); // the job keeps what it was given
        EXPECT_EQ(f.Gestiona(), 7);
        EXPECT_EQ(gestor->visto, 2);
        auto otra = lista(5);
        // Passing a list replaces the stored values and answers 0, not the handler's 7; the next
        // plain Gestiona shows the handler the five new ones.
        EXPECT_EQ(f.Gestiona(&otra), 0);
        f.Gestiona();
        EXPECT_EQ(gestor->visto, 5);
        // Null clears the stored values instead of keeping the five, and the handler then gets an
        // empty list, not a null pointer.
        EXPECT_EQ(f.Gestiona(nullptr), 0);
        f.Gestiona();
        EXPECT_EQ(gestor->visto, 0);
    }
    EXPECT_TRUE(borrado);
}

TEST(Interrupcion, CallsTheSourceBackOnlyWhenTheHandlerSucceeds)
{
    // Zero is the handler's failure; other answers, negative ones included, count as success.
    for (int respuesta : {0, 1, -3}) {
        SCOPED_TRACE(respuesta);
        DrivPrueba fuente;
        bool borrado = false;
        auto valores = lista(1);
        {
            Interrupcion i(&fuente, 4, new GestorPrueba(respuesta, &borrado), &valores, 77);
            EXPECT_EQ(i.Gestiona(), 0);
        }
        EXPECT_TRUE(borrado);
        EXPECT_EQ(fuente.llamadas, respuesta != 0 ? 1 : 0);
        if (respuesta != 0) {
            EXPECT_EQ(fuente.ultimoCodigo, 77);
        }
    }

    bool borrado = false;
    // Declared after borrado, so it is destroyed first and its handler still finds the flag alive.
    Interrupcion sinFuente(nullptr, 4, new GestorPrueba(1, &borrado), nullptr, 1);
    EXPECT_EQ(sinFuente.Gestiona(), 0);
}

} // namespace
