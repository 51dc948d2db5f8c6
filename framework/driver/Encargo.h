#pragma once
// A job addressed to a destination: it owns its handler and carries a state.

#include "framework/driver/Gestor.h"
#include "platform/export.h"

#include <cstdint>

class TValorMultiple;

class FX_EXPORT Encargo {
public:
    // A null handler is replaced by a plain Gestor. The job owns the handler and deletes it.
    Encargo(int destino, Gestor* gestor, int estado);
    virtual ~Encargo();
    Encargo(const Encargo&) = delete;
    Encargo& operator=(const Encargo&) = delete;

    virtual int Gestiona() = 0;
    virtual int DameDestinatario();
    virtual Gestor* DameGestor();
    virtual int Gestiona(TValorMultiple* valores) = 0;
    virtual void SetState(int estado);
    virtual int GetState();

private:
    Gestor* gestor_;
    int32_t destino_;
    int32_t estado_;
};
