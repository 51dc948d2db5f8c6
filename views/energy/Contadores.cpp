/*
 * Wraps the int parameters of a query in a command, sends it to a driver and reads the first array
 * of the answer. The driver lookup and the counter test both go through the same sender, and both
 * take an answer without arrays as a no.
 */
#include "views/energy/Contadores.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <cstring>

namespace fx::energia {

void Enviar(DrivFlex* destino, int codigo, std::initializer_list<int32_t> parametros, TValorMultiple* r) {
    Comando c(codigo);
    for (int32_t p : parametros) {
        const TValor v(&p, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&v);
    }
    destino->ProgCom(&c, r, 0, nullptr);
}

DrivFlex* DriverEn(DrivFlex* lista, int posicion) {
    TValorMultiple r;
    Enviar(lista, 306, {posicion}, &r);
    if (r.ObtNumArrays() < 1) return nullptr;
    r.Posicionar(0);
    return fx::driverOf(r.ObtArray());
}

// DecRef answers true when the object is to be deleted, which is done here.
ReferenciaDriver::~ReferenciaDriver() {
    if (d != nullptr && d->DecRef()) delete d;
}

bool EsContador(DrivFlex* driver, int pagina, int propiedad) {
    constexpr int32_t kPrimero = 37176;
    constexpr int32_t kUltimo = 37193;
    TValorMultiple r;
    Enviar(driver, 10013, {pagina, propiedad}, &r);
    if (r.ObtNumArrays() < 1) return false;
    r.Posicionar(0);
    int tam = 0;
    int num = 0;
    const void* p = r.DamePuntero(&tam, &num);
    // The code is the 13th int, at byte 48, so fewer than 13 elements or another element size
    // cannot be read.
    if (p == nullptr || tam != 4 || num < 13) return false;
    int32_t codigo = 0;
    std::memcpy(&codigo, static_cast<const char*>(p) + 12 * 4, 4);
    return codigo >= kPrimero && codigo <= kUltimo;
}

} // namespace fx::energia
