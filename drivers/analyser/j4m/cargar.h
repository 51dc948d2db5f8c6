#pragma once
// The load the J4M and J4I parsers share: the whole file, its records by the format's reader, then one current
// and one power scale for all of them.

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/j4m/normalizar.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fx::j4m {

template <class Registro>
using Lector = fx::analyser::Fallo (*)(std::span<const uint8_t>, std::vector<Registro>&, bool&);

// Nothing is kept after a failure; a failed close is told once the records were sound.
template <class Registro>
fx::analyser::Fallo CargarRegistros(const std::string& ruta, Lector<Registro> leer, std::vector<Registro>& registros,
                                    bool& neutro) {
    registros.clear();
    neutro = false;
    fx::filebase::Bytes bytes;
    bool cerrado = true;
    if (fx::analyser::Fallo f = fx::analyser::leerFichero(ruta, bytes, cerrado))
        return f;
    fx::analyser::Fallo f = leer(std::span<const uint8_t>(bytes.data.get(), bytes.size), registros, neutro);
    if (!f && !cerrado)
        f = {fx::analyser::kCategoriaFicheros, fx::analyser::kErrorCierre, fx::analyser::kFnCargarFichero};
    if (f) {
        registros.clear();
        neutro = false;
        return f;
    }
    std::vector<TRegJ4m*> punteros;
    punteros.reserve(registros.size());
    for (auto& r : registros)
        punteros.push_back(&r);
    NormalizarPotencias(punteros);
    NormalizarCorrientes(punteros, neutro);
    return {};
}

// The longest period [field 6]; -1 without records.
template <class Registro>
int PeriodoMaximo(const std::vector<Registro>& registros) {
    int maximo = -1;
    for (const auto& r : registros)
        maximo = std::max<int>(maximo, r.Periodo);
    return maximo;
}

} // namespace fx::j4m
