// A viewers shell for the graphs plug-in's tests: its modal picker (-3) records the title it is given (402),
// that it was run (Activar) and answers a preset selection to 400.
#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "platform/export.h"
#include "tests/views/graphs/LensdockFalso.h"

#include <string>

namespace {

// One instance serves the whole library and nothing here resets it, so the counters and orden keep
// growing from one picker to the next.
EstadoLensdockFalso g_estado;

class Selector : public DrivFlexBasico {
public:
    Selector() {
        EntrarServicio(402, "Cambiar Titulo", "", 4, 1);
        EntrarParametro(402, "Titulo", "Texto a usar", 0x2000, 0);
        EntrarServicio(400, "Dame Resultados", "", 4, 1);
        ++g_estado.creados;
    }
    ~Selector() override { ++g_estado.destruidos; }
    int Activar() override {
        g_estado.orden.push_back(1);
        return 0;
    }
    // Codes share orden with the 1 that Activar pushes: a 402, a run and a 400 leave 402, 1, 400.
    // With an empty seleccion, 400 leaves r untouched and still returns 0.
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* r) override {
        g_estado.orden.push_back(codigo);
        if (codigo == 402)
            g_estado.titulo = DrivFlex::textParam(comando, 0);
        else if (codigo == 400 && !g_estado.seleccion.empty())
            r->EntrarValor(g_estado.seleccion.data(), 4, static_cast<int>(g_estado.seleccion.size()), 0);
        return 0;
    }
};

} // namespace

// The assembler label sets the exported symbol to _DameObjeto, whatever the C++ name.
extern "C" FX_EXPORT DrivFlex* lensdockFalso(DrivFlex*, void*, int numero, DrivFlex* datos) __asm__("_DameObjeto");
extern "C" FX_EXPORT EstadoLensdockFalso* estadoLensdockFalso();

DrivFlex* lensdockFalso(DrivFlex*, void*, int numero, DrivFlex* datos) {
    g_estado.numero = numero;
    g_estado.datos = datos;
    // The new object is handed to the caller; destruidos goes up when it is deleted.
    return new Selector();
}

EstadoLensdockFalso* estadoLensdockFalso() { return &g_estado; }
