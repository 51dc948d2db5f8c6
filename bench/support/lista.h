#pragma once
// A recording opened as the main program opens a file: Rekord.qlx's driver, from the program folder, in the
// driver list of Folderscan.qlx.

#include "framework/driver/Fabricas.h"
#include "framework/driver/ObjGen.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/loader.h"

#include <string>
#include <type_traits>

namespace fxbench {

// The object a plug-in's factory makes; null when the library has none.
inline DrivFlex* crearObjeto(fx::loader::Library& l, DrivFlex* servidor = nullptr, DrivFlex* lista = nullptr) {
    auto fabrica = l.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica);
    return fabrica ? fabrica(nullptr, servidor, lista) : nullptr;
}

inline void enviarComando(DrivFlex* d, int codigo, const TValor& p) {
    Comando c(codigo);
    c.EntrarParam(&p);
    TValorMultiple r;
    d->ProgCom(&c, &r, 0, nullptr);
}

struct ListaAbierta {
    fx::loader::Library folderscan, rekord;
    DrivFlex* lista = nullptr; // null when a library is missing
};

// The recording at `ruta` opened under the name `alias` in a new driver list.
inline void abrirEnLista(ListaAbierta& a, const std::string& binarios, const std::string& ruta,
                         const std::string& alias) {
    fx::files::setProgramFolder(binarios);
    a.folderscan = fx::loader::Library::load("Folderscan.qlx");
    a.rekord = fx::loader::Library::load("Rekord.qlx");
    a.lista = a.folderscan ? crearObjeto(a.folderscan) : nullptr;
    DrivFlex* d = a.rekord ? crearObjeto(a.rekord) : nullptr;
    if (!a.lista || !d) {
        a.lista = nullptr;
        return;
    }
    const int32_t botones = 23;
    enviarComando(a.lista, 305, TValor(&botones, 4, 1, 0));
    enviarComando(d, 10000, TValor(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO));
    d->SetAlias(alias.c_str());
    TValor objeto;
    fx::enterObject(&objeto, d);
    enviarComando(a.lista, 302, objeto);
    d->DecRef();
}

} // namespace fxbench
