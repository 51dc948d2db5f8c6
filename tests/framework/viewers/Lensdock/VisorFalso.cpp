// A viewer library for the shell's tests: it keeps to the viewer protocol (references on the shell and the
// data object, commands registered on the shell, the closing notice 404) without a window. Built several
// times with the entry points of the library it stands for.
#include "tests/framework/viewers/Lensdock/VisorFalso.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/export.h"

#include <cstring>
#include <string>

namespace {

EstadoFalso g_estado;

class FormaFalsa : public fx::ViewerForm {
public:
    FormaFalsa(DrivFlex* datos, DrivFlex* shell, bool modal) : datos_(datos), shell_(shell), modal_(modal) {
        if (datos_) datos_->IncRef();
        shell_->IncRef();
        shell_->EntrarServicio(402, "Cambiar Titulo", "", 4, 1);
        shell_->EntrarParametro(402, "Titulo", "Texto a usar", 0x2000, 0);
        shell_->EntrarServicio(400, "Dame Resultados", "", 4, 1);
        if (g_estado.fallarCreacion) {
            // A form undoes its own references on the data; the shell is the shell's business.
            soltarDatos();
            TSYExcepcion::LanzarExcepcion("Fake viewer", 14, "There are no elements to select", "Creator");
        }
        ++g_estado.creados;
        g_estado.ultima = this;
    }
    ~FormaFalsa() override {
        soltarDatos();
        ++g_estado.destruidos;
        if (g_estado.ultima == this) g_estado.ultima = nullptr;
    }

    int GestionarFlujo(int, Comando*, TValorMultiple*) override { return 0; }
    int GestionarInterrupcion(int, Comando*, TValorMultiple*, int, ObjGen*) override { return 0; }
    int EjecutarServicio(int codigo, Comando* comando, TValorMultiple* resultados) override {
        ++g_estado.servicios;
        if (codigo == 402) {
            const std::string t = DrivFlex::textParam(comando, 0);
            std::strncpy(g_estado.titulo, t.c_str(), sizeof g_estado.titulo - 1);
        } else if (codigo == 400) {
            const int32_t v = kResultadoFalso;
            resultados->EntrarValor(&v, 4, 1, 0);
        }
        return 0;
    }

    // The close handler of a viewer: the data goes, the shell hears of it; a modeless form frees itself.
    void Cerrar() override {
        ++g_estado.cerrados;
        if (g_estado.silencioso) return;
        soltarDatos();
        Comando aviso(404);
        TValorMultiple r;
        shell_->ProgCom(&aviso, &r, 0, nullptr);
        if (!modal_) delete this;
    }

private:
    void soltarDatos() {
        if (datos_ && datos_->DecRef()) delete datos_;
        datos_ = nullptr;
    }

    DrivFlex* datos_;
    DrivFlex* shell_;
    bool modal_;
};

} // namespace

extern "C" {

FX_EXPORT EstadoFalso* estadoFalso() __asm__("_EstadoFalso");
EstadoFalso* estadoFalso() {
    return &g_estado;
}

FX_EXPORT void cerrarFalso(fx::ViewerForm* forma) __asm__("_CerrarFalso");
void cerrarFalso(fx::ViewerForm* forma) {
    forma->Cerrar();
}

#ifdef FALSO_DAME_VIEWER
FX_EXPORT fx::ViewerForm* dameViewer(void*, DrivFlex* datos, DrivFlex* shell) __asm__("_DameViewer");
fx::ViewerForm* dameViewer(void*, DrivFlex* datos, DrivFlex* shell) {
    return new FormaFalsa(datos, shell, false);
}
#endif

#ifdef FALSO_DAME_MVIEWER
FX_EXPORT fx::ViewerForm* dameMViewer(void*, DrivFlex* datos, DrivFlex* shell) __asm__("_DameMViewer");
fx::ViewerForm* dameMViewer(void*, DrivFlex* datos, DrivFlex* shell) {
    return new FormaFalsa(datos, shell, true);
}
#endif

#ifdef FALSO_LANZAR
FX_EXPORT void lanzar(fx::ViewerForm*) __asm__("_Lanzar");
void lanzar(fx::ViewerForm*) {
    ++g_estado.lanzados;
}
#endif

#ifdef FALSO_LANZAR_MODAL
FX_EXPORT int lanzarModal(fx::ViewerForm* forma) __asm__("_LanzarModal");
int lanzarModal(fx::ViewerForm* forma) {
    ++g_estado.lanzadosModal;
    // The user closes the dialog before the modal run returns.
    if (!g_estado.modalNoCierra) forma->Cerrar();
    return g_estado.resultadoModal;
}
#endif

} // extern "C"
