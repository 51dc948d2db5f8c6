// A fake plug-in (its file name set by FALSO_NOMBRE): Lensdock's viewer factory and the tables' or export's
// selection factory, each making an object that records its commands and its end.
#include "framework/driver/DrivFlexBasico.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "platform/export.h"
#include "tests/views/graphs/harmonics/falsos.h"

namespace {

RegistroFalso& registro() {
    static RegistroFalso r;
    return r;
}

class ObjetoFalso : public DrivFlexBasico {
public:
    ~ObjetoFalso() override { registro().sucesos.push_back("borrado"); }
    int ProgCom(Comando* c, TValorMultiple*, int, ObjGen*) override {
        std::string s = std::to_string(c->Codigo);
        if (c->Codigo == 402) s += " " + DrivFlex::textParam(c, 0);
        registro().sucesos.push_back(s);
        return 0;
    }
};

} // namespace

extern "C" {

FX_EXPORT RegistroFalso* registroFalso() {
    return &registro();
}

FX_EXPORT DrivFlex* dameVisor(DrivFlex*, void*, int numero, DrivFlex*) __asm__("_DameObjeto");
FX_EXPORT DrivFlex* dameVisor(DrivFlex*, void*, int numero, DrivFlex*) {
    registro().numeroVisor = numero;
    return new ObjetoFalso;
}

FX_EXPORT DrivFlex* dameSeleccion(void*, DrivFlex*, DrivFlex*, TValorMultiple* s) __asm__("_DameObjeto2");
FX_EXPORT DrivFlex* dameSeleccion(void*, DrivFlex*, DrivFlex*, TValorMultiple* s) {
    ++registro().llamadas;
    for (int i = 0; i < s->ObtNumArrays(); ++i) {
        s->Posicionar(i);
        registro().registros.push_back(fx::wordsOf(s->ObtArray()));
    }
    return new ObjetoFalso;
}
}
