/*
 * Maps a data kind to the constructor of its chart window, and to the mask of series columns that
 * window needs. The table is a function-local static, built on first use, so static
 * RegistroVentana objects in other source files can register before anything in this file has run.
 * A per-graph object trims its columns with the mask, then calls the constructor found for the
 * same kind.
 */
#include "views/graphs/RegistroVentanas.h"

#include "views/graphs/TextosPlotmill.h"

namespace fx::graphs {
namespace {

fx::views::RegistroVistas<CrearVentana>& registro() {
    static fx::views::RegistroVistas<CrearVentana> r{&registrarTextos, fx::views::kSinGenerico};
    return r;
}

constexpr unsigned bit(int k) { return 1u << k; }

} // namespace

void registrarVentana(int tipo, CrearVentana crear) { registro().registrar(tipo, crear); }

void registrarVentana(int tipo, CrearVentana crear, TextosFamilia textos) {
    registro().registrar(tipo, crear, textos);
}

CrearVentana ventanaDeTipo(int tipo) { return registro().deTipo(tipo); }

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
    // Spelled out bit by bit because this kind goes without kUnidades, which seis would bring in.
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
