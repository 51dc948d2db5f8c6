// A table or export plug-in that records the source records it is handed, under the real library's file name.
#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TValorMultiple.h"
#include "platform/export.h"

#include <cstdint>
#include <vector>

namespace {
std::vector<std::vector<int32_t>>& recibidos() {
    static std::vector<std::vector<int32_t>> r;
    return r;
}
} // namespace

extern "C" FX_EXPORT DrivFlex* dameObjeto2Falso(void*, DrivFlex*, DrivFlex*, TValorMultiple* registros)
    __asm__("_DameObjeto2");

DrivFlex* dameObjeto2Falso(void*, DrivFlex*, DrivFlex*, TValorMultiple* registros) {
    recibidos().clear();
    for (int i = 0; registros != nullptr && i < registros->ObtNumArrays(); ++i) {
        registros->Posicionar(i);
        int tam = -1, num = -1;
        const auto* p = static_cast<const int32_t*>(registros->DamePuntero(&tam, &num));
        recibidos().emplace_back(p, p + (tam == 4 && num > 0 ? num : 0));
    }
    return new DrivFlexBasico();
}

// What the last call received, for the tests.
extern "C" FX_EXPORT const std::vector<std::vector<int32_t>>* registrosRecibidos() {
    return &recibidos();
}
