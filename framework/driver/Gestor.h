#pragma once
// The handler of a job: what a flow or interrupt job runs on its values.

#include "platform/export.h"

class TValorMultiple;

class FX_EXPORT Gestor {
public:
    Gestor() = default;
    virtual ~Gestor();
    // 0 in the plain handler.
    virtual int Atender(TValorMultiple* valores);
};
