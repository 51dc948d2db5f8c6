#pragma once
// An interrupt job: like a flow job, and it calls its source back when the handler reports success.

#include "framework/driver/Encargo.h"
#include "platform/export.h"

#include <cstdint>
#include <memory>

class ObjGen;

class FX_EXPORT Interrupcion : public Encargo {
public:
    // State 0; the values are copied (null: an empty list). The source is not owned and takes no reference.
    Interrupcion(ObjGen* fuente, int destino, Gestor* gestor, TValorMultiple* valores, int codigo);
    ~Interrupcion() override;

    // Runs the handler on the job's values; when it answers non-zero, calls the source's Callback with the
    // callback code and null. Answers 0.
    int Gestiona() override;
    // Replaces the job's values by a copy; answers 0.
    int Gestiona(TValorMultiple* valores) override;

private:
    ObjGen* fuente_;
    std::unique_ptr<TValorMultiple> valores_;
    int32_t codigo_;
};
