/*
 * Maps a data kind to the function that builds its table window and to the columns that window
 * reads. Registration and lookup share one registry held here, so a family must register before
 * its kind is asked for. The column mask is computed from the ordered list, so a change to a
 * kind's list reaches both.
 */
#include "views/tables/RegistroTablas.h"

#include "views/shared/RegistroVistas.h"

namespace fx::tables {
namespace {

fx::views::RegistroVistas<CrearTabla>& registro() {
    // Built on the first call, so static RegistroTabla objects in other source files can register
    // whatever the order in which the files are initialised.
    static fx::views::RegistroVistas<CrearTabla> r{nullptr, 0};
    return r;
}

} // namespace

void registrarTabla(int tipo, CrearTabla crear) { registro().registrar(tipo, crear); }

CrearTabla tablaDeTipo(int tipo) { return registro().deTipo(tipo); }

std::vector<fx::views::Columna> ordenColumnas(int tipo) {
    using namespace fx::views;
    switch (tipo) {
    case 11: // ED
    case 10: // EH
    case 19: // CBEMA
        return {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kEtiquetas, kFuentes};
    case 1: // FP
        return {kValores, kTiempos, kNombres, kDefiniciones, kIntervalos, kFuentes, kDecimales};
    case 3:  // ARM
    case 16: // ARMAN
    case 21: // IARM
        return {kValores,   kTiempos,  kUnidades, kNombres,  kDefiniciones,
                kIntervalos, kEtiquetas, kFuentes, kDecimales, kTiemposPagina};
    case 2:  // FO
    case 15: // FOAN
    case 6:  // PER
    case 13: // ARMH24
    case 17:
        return {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kFuentes, kDecimales,
                kTiemposPagina};
    case 14: // PLT
        return {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kEtiquetas, kFuentes,
                kDecimales};
    case 18: // TES
        // The same ten columns as kind 3, but with kTiemposPagina before kEtiquetas; the order is
        // part of the answer, so the cases can't be merged although their masks are equal.
        return {kValores,       kTiempos,  kUnidades, kNombres, kDefiniciones,
                kIntervalos, kTiemposPagina, kEtiquetas, kFuentes, kDecimales};
    case 20: // VEF
        return {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kTiemposPagina, kFuentes,
                kDecimales};
    default: // RMS (5), THD (4) and the generic window
        return {kValores, kTiempos, kUnidades, kNombres, kDefiniciones, kIntervalos, kFuentes, kDecimales};
    }
}

unsigned columnasDeTipo(int tipo) {
    unsigned m = 0;
    // The mask drops the order.
    for (fx::views::Columna c : ordenColumnas(tipo))
        m |= 1u << c;
    return m;
}

} // namespace fx::tables
