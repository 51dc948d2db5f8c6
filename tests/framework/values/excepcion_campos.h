/*
 * Checks the seven fields one by one with non-fatal expectations, so a mismatch in one still lets
 * the others be reported and the calling test carries on.
 */
#pragma once
// Compares every field of the suite's exception.

#include "framework/values/TSYExcepcion.h"

#include <gtest/gtest.h>

inline void expectCampos(const TSYExcepcion& got, const TSYExcepcion& want) {
    EXPECT_EQ(got.IdObj, want.IdObj);
    EXPECT_EQ(got.NombreDll, want.NombreDll);
    EXPECT_EQ(got.Descripcion, want.Descripcion);
    EXPECT_EQ(got.Codigo, want.Codigo);
    EXPECT_EQ(got.Nemotecnico, want.Nemotecnico);
    EXPECT_EQ(got.DescripcionError, want.DescripcionError);
    EXPECT_EQ(got.NombreFuncion, want.NombreFuncion);
}
