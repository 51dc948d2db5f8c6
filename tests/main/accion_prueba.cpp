// A plug-in of the menu actions' tests, built once per library name (NOMBRE). Its "_DameObjeto" appends a line
// to $FXTEST_ACCIONES with which arguments were null; its object appends one when it is deleted. With
// $FXTEST_RETENER naming this library the object keeps a second reference and survives the release.
#include "platform/export.h"
#include "tests/framework/driver/prueba.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
void anotar(const std::string& linea) {
    if (const char* ruta = std::getenv("FXTEST_ACCIONES"))
        if (std::FILE* f = std::fopen(ruta, "ab")) {
            std::fputs((linea + "\n").c_str(), f);
            std::fclose(f);
        }
}

class ObjetoAnotado : public DrivPrueba {
public:
    ~ObjetoAnotado() override { anotar(NOMBRE " liberado"); }
};

const char* nulo(const void* p) { return p ? "x" : "0"; }
} // namespace

extern "C" FX_EXPORT DrivFlex* dameObjeto(void*, DrivFlex*, DrivFlex*) __asm__("_DameObjeto");
extern "C" FX_EXPORT DrivFlex* dameObjeto(void* propietario, DrivFlex* servidor, DrivFlex* datos) {
    anotar(std::string(NOMBRE " (") + nulo(propietario) + "," + nulo(servidor) + "," + nulo(datos) + ")");
    auto* objeto = new ObjetoAnotado;
    if (const char* retener = std::getenv("FXTEST_RETENER"); retener && std::string(retener) == NOMBRE)
        objeto->IncRef();
    return objeto;
}
