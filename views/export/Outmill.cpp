// The factories of Outmill.qlx: the main program's menu (picker), the automation list and other plug-ins'
// views.
#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/export.h"
#include "views/export/TExportar.h"

namespace {
// Answers null for a null driver and for one that is no ServidorMonitores; TExportar checks its
// server for null before destroying itself through it.
ServidorMonitores* servidorDe(DrivFlex* d) {
    return dynamic_cast<ServidorMonitores*>(d);
}
} // namespace

// The __asm__ label fixes the exported symbol whatever the C++ name is. It has to stand on a
// declaration ahead of the definition, so these declarations must stay and match the definitions
// below.
extern "C" FX_EXPORT DrivFlex* outmillDameObjeto(void*, DrivFlex* servidor,
                                                 DrivFlex* lista) __asm__("_DameObjeto");
extern "C" FX_EXPORT DrivFlex* outmillDameObjeto1(void*, DrivFlex* servidor,
                                                  TValorMultiple* series) __asm__("_DameObjeto1");
extern "C" FX_EXPORT DrivFlex* outmillDameObjeto2(void*, DrivFlex* servidor, DrivFlex* lista,
                                                  TValorMultiple* seleccion) __asm__("_DameObjeto2");

// The caller receives the object: each TExportar factory releases it from its unique_ptr on
// return.
DrivFlex* outmillDameObjeto(void*, DrivFlex* servidor, DrivFlex* lista) {
    return TExportar::CrearSelector(servidorDe(servidor), lista);
}
DrivFlex* outmillDameObjeto1(void*, DrivFlex* servidor, TValorMultiple* series) {
    return TExportar::CrearLista(servidorDe(servidor), series);
}
DrivFlex* outmillDameObjeto2(void*, DrivFlex* servidor, DrivFlex* lista, TValorMultiple* seleccion) {
    return TExportar::CrearSeleccion(servidorDe(servidor), lista, seleccion);
}
