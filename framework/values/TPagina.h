#pragma once
// A page of a logical table: an optional name and an ordered list of owned variables.

#include "framework/values/TVariable.h"
#include "platform/export.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FX_EXPORT TPagina {
public:
    TPagina();
    // numVariables new variables without names, the integer and a copy of the name.
    TPagina(int numVariables, int valor, const char* nombre);
    TPagina(const TPagina& otra);
    TPagina& operator=(const TPagina& otra);
    TPagina(TPagina&&) noexcept;
    TPagina& operator=(TPagina&&) noexcept;
    ~TPagina();

    // Null outside the variables.
    TVariable* ObtVariable(int indice) const;
    // Assigns the variable at the index to *destino; nothing for a null destination or a bad index. Answers 1.
    int ObtVariable(int indice, TVariable* destino) const;
    // Assigns *origen to the variable at the index; nothing for a null source or a bad index. Answers 1.
    int ModVariable(const TVariable* origen, int indice);
    int AfegVariable();
    int ModNombrepag(const char* nombre);
    int NumVariables() const { return static_cast<int>(Variables.size()); }

    int ValorPag = 0;
    std::optional<std::string> Nombrepag;
    std::vector<std::unique_ptr<TVariable>> Variables;
};
