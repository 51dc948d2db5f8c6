// The harmonics windows in Plotmill's registry of windows by data kind.
#include "framework/monitors/ServidorMonitores.h"
#include "views/graphs/RegistroVentanas.h"
#include "views/graphs/harmonics/TWMiGraficaArmonicos.h"

namespace {

template <int tipo>
TWGraficaGenerica* crear(QWidget* owner, DrivFlex* grafica, ServidorMonitores* servidor,
                         fx::views::ColumnasSeries& c, DrivFlex* lista, const fx::strings::Table& textos) {
    using namespace fx::views;
    const fx::graphs::ListasGrafica l{&c[kValores],     &c[kTiempos],   &c[kUnidades],     &c[kNombres],
                                      &c[kDefiniciones], &c[kIntervalos], &c[kTiemposPagina], &c[kEtiquetas],
                                      &c[kFuentes],     &c[kDecimales]};
    return fx::graphs::CrearVentanaArmonicos(tipo, owner, grafica, servidor, l, lista, textos);
}

const fx::graphs::RegistroVentana kARM{3, &crear<3>};
const fx::graphs::RegistroVentana kARMH24{13, &crear<13>};
const fx::graphs::RegistroVentana kARMAN{16, &crear<16>};
const fx::graphs::RegistroVentana kARMH24Bandas{17, &crear<17>};
const fx::graphs::RegistroVentana kIARM{21, &crear<21>};

} // namespace
