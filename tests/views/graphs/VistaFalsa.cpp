// A view plug-in for the chart window's hand-overs (built as Gridmill.qlx and as Outmill.qlx): its
// _DameObjeto2 records the source words it is given and answers an object whose release it sees.
#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TValorMultiple.h"
#include "platform/export.h"
#include "tests/views/graphs/VistaFalsa.h"

namespace {

EstadoVistaFalsa g_estado;

class Objeto : public DrivFlexBasico {
public:
    ~Objeto() override { ++g_estado.liberados; }
};

} // namespace

extern "C" FX_EXPORT DrivFlex* vistaFalsa(void*, DrivFlex* servidor, DrivFlex* lista, TValorMultiple* seleccion)
    __asm__("_DameObjeto2");
extern "C" FX_EXPORT EstadoVistaFalsa* estadoVistaFalsa();

DrivFlex* vistaFalsa(void*, DrivFlex*, DrivFlex* lista, TValorMultiple* seleccion) {
    g_estado.lista = lista;
    g_estado.fuentes.clear();
    for (int i = 0; seleccion && i < seleccion->ObtNumArrays(); ++i) {
        seleccion->Posicionar(i);
        g_estado.fuentes.push_back(fx::wordsOf(seleccion));
    }
    ++g_estado.llamadas;
    return new Objeto();
}

EstadoVistaFalsa* estadoVistaFalsa() { return &g_estado; }
