/*
 * Sends a driver a command with integer parameters and reads its answer as a number, a list or a
 * text, falling back to a default or empty result.
 */
#include "views/flat/ComandosDriver.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>
#include <cmath>

namespace fx::flat {

void enviar(DrivFlex* d, int codigo, std::initializer_list<int32_t> parametros, TValorMultiple& r) {
    Comando c(codigo);
    for (int32_t p : parametros) {
        const TValor v(&p, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&v);
    }
    d->ProgCom(&c, &r, 0, nullptr);
}

int primerEntero(TValorMultiple& r, int def) {
    if (r.ObtNumArrays() < 1) return def;
    r.Posicionar(0);
    if (r.DameNumero() < 1) return def;
    const double v = r.DameDouble(0);
    // Clamped before the cast, which is undefined for a double outside int: 5e9 becomes
    // 2000000000.
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2e9, 2e9)) : def;
}

std::vector<int32_t> enteros(TValorMultiple& r) {
    if (r.ObtNumArrays() < 1) return {};
    r.Posicionar(0);
    return fx::wordsOf(&r);
}

std::string textoDe(TValorMultiple& r, int i) {
    if (i >= r.ObtNumArrays()) return {};
    r.Posicionar(i);
    int tam = 0;
    int num = 0;
    const auto* p = static_cast<const char*>(r.DamePuntero(&tam, &num));
    if (p == nullptr || tam != 1 || num <= 0) return {};
    // Limited to the bytes held, then cut at the first NUL; without one, find gives npos and the
    // whole text stays.
    const std::string s(p, std::min<size_t>(static_cast<size_t>(num), r.DameBytes()));
    return s.substr(0, s.find('\0'));
}

} // namespace fx::flat
