// A file driver for the open road's tests. Command 10000 "reads" the file named by its text parameter: a file
// whose content begins with "FALLA <n>" makes it throw TSYExcepcion of category n, one that says "FORMA MALA" makes
// it build a value of an impossible shape (a plug-in's own mistake), any other file loads.
// Counters of the library tell the tests what became of the objects.
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/export.h"
#include "platform/files.h"
#include "tests/framework/driver/prueba.h"

#include <cstdlib>

namespace {
int gVivos = 0;
int gCreados = 0;
int gCargas = 0;

class DriverPrueba : public DrivPrueba {
public:
    DriverPrueba() {
        ++gVivos;
        ++gCreados;
        GenerarListaComandos();
    }
    ~DriverPrueba() override { --gVivos; }

    int GenerarListaComandos() override {
        EntrarServicio(10000, "Cargar Fichero", "Carga un fichero en memoria a partir del nombre", 1, 1);
        EntrarParametro(10000, "Nombre del fichero", "Nombre del fichero que se va a abrir", TIPO_TEXTO, 0);
        return 0;
    }

    int atender(const char* via, int codigo, Comando* comando, TValorMultiple* resultados) override {
        DrivPrueba::atender(via, codigo, comando, resultados);
        if (codigo == 10000) {
            ++gCargas;
            const std::string contenido = fx::files::readAll(textParam(comando, 0)).value_or("");
            if (contenido.rfind("FALLA ", 0) == 0)
                TSYExcepcion::LanzarExcepcion("DriverPrueba", std::atoi(contenido.c_str() + 6),
                                              "ERROR OF FILES: bad test file", "Cargar Fichero");
            if (contenido == "FORMA MALA") {
                const uint8_t bytes[300] = {};
                resultados->EntrarValor(bytes, 300, 1, TIPO_BYTE);
            }
        }
        return 1;
    }
};
} // namespace

extern "C" FX_EXPORT DrivFlex* dameObjeto(void*, DrivFlex*, DrivFlex*) __asm__("_DameObjeto");
extern "C" FX_EXPORT DrivFlex* dameObjeto(void*, DrivFlex*, DrivFlex*) {
#ifdef SIN_OBJETO
    return nullptr;
#else
    return new DriverPrueba;
#endif
}

extern "C" FX_EXPORT int fxprueba_vivos() { return gVivos; }
extern "C" FX_EXPORT int fxprueba_creados() { return gCreados; }
extern "C" FX_EXPORT int fxprueba_cargas() { return gCargas; }
