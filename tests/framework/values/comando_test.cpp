/*
 * Checks that a Comando owns independent copies of its parameters, and how TSYExcepcion fills its
 * fields from null, default and thrown input. The Comando tests change or destroy the source after
 * handing it over and then read the command. The exception tests compare whole objects through
 * expectCampos.
 */
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tests/framework/values/excepcion_campos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

TEST(Comando, ParametersAreCopiesInTheOrderGiven) {
    int32_t a = 1, b = 2;
    double c = 3.5;
    TValor pa(&a, 4, 1, 0), pb(&b, 4, 1, 0), pc(&c, 8, 1, 0x7000);
    Comando cmd(306);
    cmd.EntrarParam(&pa);
    cmd.EntrarParam(&pb);
    cmd.EntrarParam(&pc);
    a = 100;
    // pa is given the new value 100 and pb is emptied, yet the command must still answer 1.0 and
    // 2.0.
    pa.EntrarValor(&a, 4, 1, 0); // the caller reuses its value
    pb.DeleteAll();
    ASSERT_EQ(cmd.NumParametros(), 3);
    EXPECT_EQ(cmd.Codigo, 306);
    EXPECT_EQ(cmd[0]->DameDouble(0), 1.0);
    EXPECT_EQ(cmd[1]->DameDouble(0), 2.0);
    EXPECT_EQ(cmd[2]->DameDouble(0), 3.5);
    EXPECT_EQ(cmd[2]->DameTipo(), 0x7000);
    // A position outside 0 to 2 gives null instead of throwing.
    EXPECT_EQ(cmd[-1], nullptr);
    EXPECT_EQ(cmd[3], nullptr);
}

TEST(Comando, AListIsTakenAsTheValueUnderItsCursorAndCopiesAreDeep) {
    int32_t x[2] = {10, 20}, y = 30;
    TValorMultiple lista;
    lista.EntrarValor(x, 4, 2, 0);
    lista.EntrarValor(&y, 4, 1, 0);
    // Moves the cursor back to the first value, the array {10, 20}. The list therefore enters as
    // one parameter with two elements, and 30 is left out.
    lista.Posicionar(0);
    auto cmd = std::make_unique<Comando>(10000);
    cmd->EntrarParam(&lista);
    EXPECT_EQ(cmd->NumParametros(), 1);
    EXPECT_EQ((*cmd)[0]->DameNumero(), 2);
    EXPECT_EQ((*cmd)[0]->DameDouble(1), 20.0);

    Comando copia(*cmd);
    // The source goes first, so a copy that shared its parameters would read freed memory below.
    cmd.reset();
    ASSERT_NE(copia[0], nullptr);
    EXPECT_EQ(copia.Codigo, 10000);
    EXPECT_EQ(copia[0]->DameDouble(1), 20.0);
}

TEST(Comando, NullParameterIsRefused) {
    Comando cmd(1);
    EXPECT_THROW(cmd.EntrarParam(nullptr), std::invalid_argument);
    // The refused parameter leaves no empty place behind.
    EXPECT_EQ(cmd.NumParametros(), 0);
}

TEST(TSYExcepcion, NullTextsAreEmptyTexts) {
    expectCampos(TSYExcepcion(nullptr, 7, nullptr, nullptr), TSYExcepcion(-1, "", "", 7, "", "", ""));
    expectCampos(TSYExcepcion(3, nullptr, nullptr, 9, nullptr, nullptr, nullptr),
                 TSYExcepcion(3, "", "", 9, "", "", ""));
    TSYExcepcion vacia;
    EXPECT_EQ(vacia.IdObj, -1);
    EXPECT_EQ(vacia.Codigo, -1);
    vacia.ModNombreFuncion(nullptr);
    EXPECT_EQ(vacia.NombreFuncion, "");
}

TEST(TSYExcepcion, LanzarExcepcionThrowsByValue) {
    try {
        TSYExcepcion::LanzarExcepcion("", 7, "INVALID PARAMETERS: It fails parameters", "ProgCom");
    } catch (const TSYExcepcion& e) {
        expectCampos(e, TSYExcepcion(-1, "", "", 7, "", "INVALID PARAMETERS: It fails parameters", "ProgCom"));
        expectCampos(TSYExcepcion(&e), e); // the copy the handlers make of a caught pointer
        // The only way to pass; going on after the try block means that nothing was thrown.
        return;
    }
    FAIL() << "nothing was thrown";
}
