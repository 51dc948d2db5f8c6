// A view plug-in for the automation's tests, built once per view library name (VISTA). Its "_DameObjeto1"
// appends one line to the file $FXTEST_VISTAS for each call: the library's name, then per entry its words with
// the driver resolved from its handle and asked for its alias through a virtual call.
#include "framework/driver/DrivFlex.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "platform/export.h"
#include "tests/framework/driver/prueba.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" FX_EXPORT DrivFlex* dameObjeto1(void*, DrivFlex*, TValorMultiple*) __asm__("_DameObjeto1");
extern "C" FX_EXPORT DrivFlex* dameObjeto1(void*, DrivFlex*, TValorMultiple* entradas) {
    std::string linea = VISTA;
    for (int i = 0; entradas && i < entradas->ObtNumArrays(); ++i) {
        entradas->Posicionar(i);
        const std::vector<int32_t> w = fx::wordsOf(entradas);
        linea += i ? ";" : " ";
        for (size_t k = 0; k < w.size(); ++k) {
            if (k)
                linea += ',';
            if (static_cast<int>(k) == fx::kEntryDriverWord) {
                DrivFlex* d = fx::entryDriver(w);
                linea += d ? d->Alias() + "#" + std::to_string(w[k]) : std::string("?");
            } else {
                linea += std::to_string(w[k]);
            }
        }
    }
    if (const char* ruta = std::getenv("FXTEST_VISTAS")) {
        if (std::FILE* f = std::fopen(ruta, "ab")) {
            std::fputs((linea + "\n").c_str(), f);
            std::fclose(f);
        }
    }
    if (const char* falla = std::getenv("FXTEST_VISTA_FALLA"); falla && std::string(falla) == VISTA)
        TSYExcepcion::LanzarExcepcion(VISTA, 9, "ERROR OF FILES: view test failure", "_DameObjeto1");
    return new DrivPrueba;
}
