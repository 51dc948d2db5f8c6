#pragma once
// Runs a call that must throw the suite's exception and answers it.

#include "framework/values/TSYExcepcion.h"

#include <gtest/gtest.h>

#include <optional>

template <class F>
std::optional<TSYExcepcion> excepcionDe(F&& llamada)
{
    try {
        llamada();
    } catch (const TSYExcepcion& e) {
        return e;
    }
    return std::nullopt;
}

// The fields the driver framework fills: category, error text, function name, and no library name.
inline void esperarError(const std::optional<TSYExcepcion>& e, int categoria, const char* texto,
                         const char* funcion)
{
    ASSERT_TRUE(e.has_value()) << "nothing was thrown";
    EXPECT_EQ(e->Codigo, categoria);
    EXPECT_EQ(e->DescripcionError, texto);
    EXPECT_EQ(e->NombreFuncion, funcion);
    EXPECT_EQ(e->NombreDll, "");
    EXPECT_EQ(e->IdObj, -1);
}
