// The harmonics windows in Plotmill's registry of windows by data kind.
#include "framework/monitors/ServidorMonitores.h"
#include "views/graphs/RegistroVentanas.h"
#include "views/graphs/harmonics/TWMarcoGrafica.h"
#include "views/graphs/harmonics/TWMiGraficaArmonicos.h"
#include "views/shared/forms/TextosFiltros.h"
#include "views/shared/forms/TextosMenuRang.h"

namespace {

// The data kind is a template argument because the function pointer given to the registry has no
// parameter for it.
template <int tipo>
TWGraficaGenerica* crear(QWidget* owner, DrivFlex* grafica, ServidorMonitores* servidor,
                         fx::views::ColumnasSeries& c, DrivFlex* lista, const fx::strings::Table& textos) {
    using namespace fx::views;
    // The initialisers are positional and all of one pointer type, so a swapped pair would still
    // compile. The order must follow ListasGrafica: kTiemposPagina fills TiemposRegistro and
    // kFuentes fills Seleccion.
    const fx::graphs::ListasGrafica l{&c[kValores],     &c[kTiempos],   &c[kUnidades],     &c[kNombres],
                                      &c[kDefiniciones], &c[kIntervalos], &c[kTiemposPagina], &c[kEtiquetas],
                                      &c[kFuentes],     &c[kDecimales]};
    return fx::graphs::CrearVentanaArmonicos(tipo, owner, grafica, servidor, l, lista, textos);
}

// The windows' texts, the filter dialogs' and the print range's.
const fx::graphs::TextosFamilia kTextos{fx::graphs::textosVentanas(), fx::views::textosFiltros(),
                                        fx::views::textosMenuRang()};

// The number and the argument of crear must agree within an entry. kTextos stands above the
// entries because objects in one source file are initialised in order of definition.
const fx::graphs::RegistroVentana kARM{3, &crear<3>, kTextos};
const fx::graphs::RegistroVentana kARMH24{13, &crear<13>, kTextos};
const fx::graphs::RegistroVentana kARMAN{16, &crear<16>, kTextos};
const fx::graphs::RegistroVentana kARMH24Bandas{17, &crear<17>, kTextos};
const fx::graphs::RegistroVentana kIARM{21, &crear<21>, kTextos};

} // namespace
