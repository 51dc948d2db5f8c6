#pragma once
// One request to a plug-in object: a command code and an ordered list of owned parameters.

#include "platform/export.h"

#include <vector>

class TValor;

class FX_EXPORT Comando {
public:
    explicit Comando(int codigo);
    Comando(const Comando& otro);
    Comando& operator=(const Comando& otro);
    ~Comando();

    // Appends a copy of the value (a TValorMultiple is copied as the value under its cursor).
    // A null value throws std::invalid_argument.
    void EntrarParam(const TValor* valor);
    // The parameter at the position, or null when there is none.
    TValor* operator[](int posicion) const;
    int NumParametros() const { return static_cast<int>(Parametros.size()); }

    int Codigo;

private:
    std::vector<TValor*> Parametros;
};
