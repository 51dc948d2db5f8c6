#pragma once
// The data kind a file driver gives one of its variables, as the table and chart builders read it.

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <cstdint>

namespace fxtest {

// Element 1 of the driver's 10013 answer for (pagina, propiedad); -1 when it gives none.
inline int tipoDe(DrivFlex* d, int pagina, int propiedad) {
    const int32_t p[2] = {pagina, propiedad};
    const TValor a(&p[0], 4, 1, TIPO_ENTERO), b(&p[1], 4, 1, TIPO_ENTERO);
    Comando c(10013);
    c.EntrarParam(&a);
    c.EntrarParam(&b);
    TValorMultiple r;
    d->ProgCom(&c, &r, 0, nullptr);
    if (r.ObtNumArrays() < 1)
        return -1;
    r.Posicionar(0);
    return r.DameNumero() > 1 ? static_cast<int>(r.DameDouble(1)) : -1;
}

} // namespace fxtest
