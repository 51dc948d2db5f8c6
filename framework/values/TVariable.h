#pragma once
// A variable of a logical table's page: an optional name and an integer kept for the owner.

#include "platform/export.h"

#include <cstddef>
#include <optional>
#include <string>

class FX_EXPORT TVariable {
public:
    explicit TVariable(const char* nombre = nullptr, int valor = 0);

    // A null name leaves the variable without a name.
    void ModNombrevar(const char* nombre);
    // Copies the name, cut to fit and terminated, into a buffer of tamanyo bytes; without a name, a buffer or
    // room it writes nothing. Answers 1.
    int ObtNombrevar(char* texto, std::size_t tamanyo) const;

    std::optional<std::string> Nombrevar;
    int ValorVar = 0;
};
