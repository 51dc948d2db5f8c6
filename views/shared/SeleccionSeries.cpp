/*
 * Runs a picker created by the viewers library and copies its answer to the caller. The factory is
 * looked up first, then the driver list is checked for something to pick, and only then is the
 * picker created. Its title is sent before it is activated and its results are asked for
 * afterwards, both as commands to page 0.
 */
#include "views/shared/SeleccionSeries.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/driver/TextosComunes.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <type_traits>

namespace fx::views {

bool HayElementos(DrivFlex* lista, int categoria) {
    if (!lista)
        return false;
    for (int p = 0; p < lista->GetPagesNumber(); ++p)
        if (lista->GetPageCat(p) == categoria && lista->GetPropertyNumber(p) > 0)
            return true;
    return false;
}

bool HaySeleccion(TValorMultiple& seleccion) {
    if (seleccion.ObtNumArrays() < 1)
        return false;
    seleccion.Posicionar(0);
    return seleccion.DameNumero() != 0;
}

void SeleccionarVariables(TValorMultiple* resultado, ServidorMonitores* servidor, DrivFlex* lista, void* propietario,
                          const fx::strings::Table& t, const TextosSeleccion& ids) {
    fx::loader::Library shell = fx::loader::Library::load(fx::viewers::kLibreria);
    auto* fabrica = shell ? shell.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica) : nullptr;
    // Comes before the check of the list, so a missing library is reported even when nothing is
    // open.
    if (!fabrica)
        fx::driver::lanzarDe(t, 11, ids.sinLensdock, ids.funcion);
    if (!HayElementos(lista, 4)) {
        fx::messages::show(t.text(ids.sinElementos), t.text(ids.aviso), fx::messages::Kind::Warning);
        return;
    }
    DrivFlex* visor = fabrica(servidor, propietario, fx::viewers::kVisorVariables, lista);
    if (!visor)
        return;
    // Gives up this function's reference on every way out, and deletes the picker when DecRef
    // answers that it may. Being declared after `shell`, it is destroyed before it.
    struct Soltar {
        DrivFlex* v;
        ~Soltar() {
            if (v->DecRef())
                delete v;
        }
    } soltar{visor};
    const std::string titulo = t.text(ids.titulo);
    // The size counts the terminating zero, so the receiver gets a complete C string.
    const TValor p(titulo.c_str(), 1, static_cast<int>(titulo.size() + 1), TIPO_TEXTO);
    Comando cambiar(fx::viewers::kCambiarTitulo);
    cambiar.EntrarParam(&p);
    TValorMultiple nada;
    visor->ProgCom(&cambiar, &nada, 0, nullptr);
    visor->Activar();
    Comando dame(fx::viewers::kDameResultados);
    visor->ProgCom(&dame, resultado, 0, nullptr);
}

} // namespace fx::views
