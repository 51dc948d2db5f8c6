/*
 * Runs jobs: each pairs a handler it owns with a private copy of a value list, and Gestiona()
 * hands that copy to the handler's Atender. Gestiona with a list only swaps the copy and runs
 * nothing. The state is stored for callers; running a job does not change it.
 */
#include "framework/driver/Encargo.h"

#include "framework/driver/Flujo.h"
#include "framework/driver/Interrupcion.h"
#include "framework/driver/ObjGen.h"
#include "framework/values/TValorMultiple.h"

namespace {

// Null becomes an empty list, so Atender receives a real object from either kind of job.
std::unique_ptr<TValorMultiple> copia(const TValorMultiple* valores)
{
    return valores ? std::make_unique<TValorMultiple>(*valores) : std::make_unique<TValorMultiple>();
}

} // namespace

Gestor::~Gestor() = default;

int Gestor::Atender(TValorMultiple*)
{
    return 0;
}

Encargo::Encargo(int destino, Gestor* gestor, int estado)
    : gestor_(gestor ? gestor : new Gestor), destino_(destino), estado_(estado)
{
}

Encargo::~Encargo()
{
    delete gestor_;
}

int Encargo::DameDestinatario()
{
    return destino_;
}

Gestor* Encargo::DameGestor()
{
    return gestor_;
}

void Encargo::SetState(int estado)
{
    estado_ = estado;
}

int Encargo::GetState()
{
    return estado_;
}

// The base is built first, so if copying the values throws, its destructor still deletes the
// handler.
Flujo::Flujo(int destino, Gestor* gestor, TValorMultiple* valores)
    : Encargo(destino, gestor, 0), valores_(copia(valores))
{
}

// The values go first, the handler with the Encargo part.
Flujo::~Flujo() = default;

int Flujo::Gestiona()
{
    return DameGestor()->Atender(valores_.get());
}

int Flujo::Gestiona(TValorMultiple* valores)
{
    // The copy is complete before the old list is released.
    valores_ = copia(valores);
    return 0;
}

Interrupcion::Interrupcion(ObjGen* fuente, int destino, Gestor* gestor, TValorMultiple* valores, int codigo)
    : Encargo(destino, gestor, 0), fuente_(fuente), valores_(copia(valores)), codigo_(codigo)
{
}

Interrupcion::~Interrupcion() = default;

int Interrupcion::Gestiona()
{
    // The handler runs even without a source; its answer only decides the callback. The source
    // must outlive the job.
    if (DameGestor()->Atender(valores_.get()) != 0 && fuente_)
        fuente_->Callback(codigo_, nullptr);
    return 0;
}

int Interrupcion::Gestiona(TValorMultiple* valores)
{
    valores_ = copia(valores);
    return 0;
}
