// The event windows in Plotmill's registry of windows by data kind, and their texts in Plotmill's table.
#include "framework/monitors/ServidorMonitores.h"
#include "views/graphs/RegistroVentanas.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/graphs/events/TWMiGraficaEventos.h"
#include "views/graphs/events/TWMiGraficaTES.h"
#include "views/graphs/events/TWMiGraficaVEF.h"
#include "views/shared/eventsettings/TextosEventos.h"

namespace {

template <typename Ventana>
TWGraficaGenerica* crear(QWidget* owner, DrivFlex* grafica, ServidorMonitores* servidor,
                         fx::views::ColumnasSeries& c, DrivFlex* lista, const fx::strings::Table& textos) {
    using namespace fx::views;
    // The record times come as the page's times; each kind's window takes the columns it reads.
    const fx::graphs::ListasEventos l{&c[kValores],      &c[kTiempos],    &c[kUnidades], &c[kNombres],
                                      &c[kDefiniciones], &c[kIntervalos], &c[kEtiquetas], &c[kFuentes],
                                      &c[kTiemposPagina], &c[kDecimales]};
    return new Ventana(owner, grafica, servidor, l, lista, textos);
}

// The windows' texts, their frame's and those of their settings dialogs.
const fx::graphs::TextosFamilia kTextos{fx::graphs::textosVentanasEventos(), fx::graphs::textosVentanas(),
                                        fx::views::eventos::textosAjustesEventos()};
const fx::graphs::RegistroVentana kEH{10, &crear<TWMiGraficaEH>, kTextos};
const fx::graphs::RegistroVentana kED{11, &crear<TWMiGraficaED>, kTextos};
const fx::graphs::RegistroVentana kCBEMA{19, &crear<TWMiGraficaCBEMA>, kTextos};
const fx::graphs::RegistroVentana kTES{18, &crear<TWMiGraficaTES>, kTextos};
const fx::graphs::RegistroVentana kVEF{20, &crear<TWMiGraficaVEF>, kTextos};

} // namespace
