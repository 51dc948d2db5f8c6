/*
 * Turns a graph kind number into the matching trend or waveform window and enters those kinds in
 * the plug-in's register of windows. A registration carries a kind, a creator function and the
 * texts. The creator picks the columns it needs out of the gathered series and passes them to
 * CrearVentanaTendencia, whose switch calls the constructor. A kind number therefore stands both
 * in the switch and in a registration, and a new kind needs the two.
 */
#include "views/graphs/trend/VentanasTendencia.h"

#include "framework/monitors/ServidorMonitores.h"
#include "views/graphs/RegistroVentanas.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/graphs/trend/TextosTendencia.h"

#include "views/graphs/trend/TWMiGraficaFO.h"
#include "views/graphs/trend/TWMiGraficaFP.h"
#include "views/graphs/trend/TWMiGraficaPER.h"
#include "views/graphs/trend/TWMiGraficaPLT.h"
#include "views/graphs/trend/TWMiGraficaRMS.h"
#include "views/graphs/trend/TWMiGraficaTHD.h"
#include "views/shared/forms/TWFlicker.h"
#include "views/shared/forms/TextosFiltros.h"
#include "views/shared/forms/TextosMenuRang.h"

// The constructors take different sets of columns: kinds 2, 15 and 6 also receive `capturas`,
// while the others drop it without notice. The window comes back as a raw pointer, with `owner`
// passed on to its constructor.
TWGraficaGenerica* CrearVentanaTendencia(int tipo, QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                                         const ColumnasTendencia& c, const TValorMultiple* capturas,
                                         DrivFlex* llamador, const fx::strings::Table& textos) {
    switch (tipo) {
    case 2:
        return new TWMiGraficaFO(owner, grafica, servidor, c.valores, c.tiempos, c.unidades, c.nombres,
                                 c.definiciones, c.intervalos, capturas, c.etiquetas, c.fuentes, c.decimales, llamador,
                                 textos);
    case 15:
        return new TWMiGraficaFOAN(owner, grafica, servidor, c.valores, c.tiempos, c.unidades, c.nombres,
                                   c.definiciones, c.intervalos, capturas, c.etiquetas, c.fuentes, c.decimales,
                                   llamador, textos);
    case 6:
        return new TWMiGraficaPER(owner, grafica, servidor, c.valores, c.tiempos, c.unidades, c.nombres,
                                  c.definiciones, c.intervalos, capturas, c.etiquetas, c.fuentes, c.decimales,
                                  llamador, textos);
    case 1:
        // Kind 1 is the one constructor here that is given neither units nor labels.
        return new TWMiGraficaFP(owner, grafica, servidor, c.valores, c.tiempos, c.nombres, c.definiciones,
                                 c.intervalos, c.fuentes, c.decimales, llamador, textos);
    case 4:
        return new TWMiGraficaTHD(owner, grafica, servidor, c.valores, c.tiempos, c.unidades, c.nombres,
                                  c.definiciones, c.intervalos, c.etiquetas, c.fuentes, c.decimales, llamador,
                                  textos);
    case 14:
        return new TWMiGraficaPLT(owner, grafica, servidor, c.valores, c.tiempos, c.unidades, c.nombres,
                                  c.definiciones, c.intervalos, c.etiquetas, c.fuentes, c.decimales, llamador,
                                  textos);
    case 5:
        return new TWMiGraficaRMS(owner, grafica, servidor, c.valores, c.tiempos, c.unidades, c.nombres,
                                  c.definiciones, c.intervalos, c.etiquetas, c.fuentes, c.decimales, llamador,
                                  textos);
    default:
        return nullptr;
    }
}

namespace {

using fx::views::ColumnasSeries;

// The kind is a template argument, so that each instance is a plain function with the same
// signature and its address can be stored in a registration.
template <int Tipo>
TWGraficaGenerica* crear(QWidget* owner, DrivFlex* grafica, ServidorMonitores* servidor, ColumnasSeries& c,
                         DrivFlex* lista, const fx::strings::Table& textos) {
    using namespace fx::views;
    // Filled by position, so the order must follow the members of ColumnasTendencia: two columns
    // swapped here would still compile, since all are of the same type.
    const ColumnasTendencia columnas{&c[kValores],    &c[kTiempos],   &c[kUnidades], &c[kNombres],  &c[kDefiniciones],
                                     &c[kIntervalos], &c[kEtiquetas], &c[kFuentes],  &c[kDecimales]};
    return CrearVentanaTendencia(Tipo, owner, grafica, servidor, columnas, &c[kTiemposPagina], lista, textos);
}

// The windows' texts and those of the dialogs they open: filters, Plt, print range.
const fx::graphs::TextosFamilia kTextos{std::span(fx::trend::kTextos, fx::trend::kNumeroTextos),
                                        fx::views::textosFiltros(), fx::views::textosFlicker(),
                                        fx::views::textosMenuRang()};
// Objects at namespace scope in one source file are initialised in the order they are written, so
// kTextos has to stay above the registrations that take it. The number in the braces and the
// template argument must agree.
const fx::graphs::RegistroVentana registroFP{1, &crear<1>, kTextos};
const fx::graphs::RegistroVentana registroFO{2, &crear<2>, kTextos};
const fx::graphs::RegistroVentana registroFOAN{15, &crear<15>, kTextos};
const fx::graphs::RegistroVentana registroTHD{4, &crear<4>, kTextos};
const fx::graphs::RegistroVentana registroRMS{5, &crear<5>, kTextos};
const fx::graphs::RegistroVentana registroPER{6, &crear<6>, kTextos};
const fx::graphs::RegistroVentana registroPLT{14, &crear<14>, kTextos};

} // namespace
