#pragma once
// A flow job: a handler run on the job's own copy of a value list.

#include "framework/driver/Encargo.h"
#include "platform/export.h"

#include <memory>

class FX_EXPORT Flujo : public Encargo {
public:
    // State 0; the values are copied (null: an empty list).
    Flujo(int destino, Gestor* gestor, TValorMultiple* valores);
    ~Flujo() override;

    // The handler's Atender on the job's values.
    int Gestiona() override;
    // Replaces the job's values by a copy; answers 0.
    int Gestiona(TValorMultiple* valores) override;

private:
    std::unique_ptr<TValorMultiple> valores_;
};
