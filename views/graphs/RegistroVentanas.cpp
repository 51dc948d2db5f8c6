#include "views/graphs/RegistroVentanas.h"

#include "views/graphs/TextosPlotmill.h"

#include <map>

namespace fx::graphs {
namespace {

// Function-local, so that registrations from static objects of other files find it built.
std::map<int, CrearVentana>& registro() {
    static std::map<int, CrearVentana> r;
    return r;
}

constexpr unsigned bit(int k) { return 1u << k; }

} // namespace

void registrarVentana(int tipo, CrearVentana crear) {
    if (crear)
        registro()[tipo] = crear;
    else
        registro().erase(tipo);
}

void registrarVentana(int tipo, CrearVentana crear, TextosFamilia textos) {
    for (std::span<const fx::strings::Entry> t : textos)
        registrarTextos(t);
    registrarVentana(tipo, crear);
}

CrearVentana ventanaDeTipo(int tipo) {
    auto it = registro().find(tipo);
    return it == registro().end() ? nullptr : it->second;
}

unsigned columnasDeTipo(int tipo) {
    using namespace fx::views;
    constexpr unsigned seis = bit(kValores) | bit(kTiempos) | bit(kUnidades) | bit(kNombres) | bit(kDefiniciones) |
                              bit(kIntervalos);
    switch (tipo) {
    case 2:  // FO
    case 15: // FOAN
    case 3:  // ARM
    case 16: // ARMAN
    case 6:  // PER
    case 18: // TES
    case 21: // IARM
        return kTodasColumnas;
    case 1: // FP
        return bit(kValores) | bit(kTiempos) | bit(kNombres) | bit(kDefiniciones) | bit(kIntervalos) |
               bit(kFuentes) | bit(kDecimales);
    case 10: // EH
    case 11: // ED
    case 19: // CBEMA
        return seis | bit(kEtiquetas) | bit(kFuentes);
    case 4:  // THD
    case 5:  // RMS
    case 14: // PLT
        return seis | bit(kEtiquetas) | bit(kFuentes) | bit(kDecimales);
    case 13: // ARMH24
    case 17:
    case 20: // VEF
        return seis | bit(kTiemposPagina) | bit(kFuentes) | bit(kDecimales);
    default: // the generic window
        return seis | bit(kFuentes) | bit(kDecimales);
    }
}

} // namespace fx::graphs
