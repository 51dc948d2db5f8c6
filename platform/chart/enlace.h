#pragma once
// The chart library's entry points as the windows and objects that draw or change a chart hold them, bound by
// name from the library they loaded (fx::chart::kLibreria). A holder derives from it, so that its calls read
// as calls of the library's own functions; each says which of them it cannot do without.

#include "platform/chart/pegrp.h"
#include "platform/loader.h"

#include <type_traits>

namespace fx::chart {

struct Entradas {
    decltype(&::PEcreate) PEcreate = nullptr;
    decltype(&::PEdestroy) PEdestroy = nullptr;
    decltype(&::PEnset) PEnset = nullptr;
    decltype(&::PEnget) PEnget = nullptr;
    decltype(&::PEvset) PEvset = nullptr;
    decltype(&::PEvget) PEvget = nullptr;
    decltype(&::PEvsetcell) PEvsetcell = nullptr;
    decltype(&::PEvgetcell) PEvgetcell = nullptr;
    decltype(&::PEvgetcellEx) PEvgetcellEx = nullptr;
    decltype(&::PEszset) PEszset = nullptr;
    decltype(&::PEszget) PEszget = nullptr;
    decltype(&::PEreinitialize) PEreinitialize = nullptr;
    decltype(&::PEresetimage) PEresetimage = nullptr;
    decltype(&::PEresetimageEx) PEresetimageEx = nullptr;
    decltype(&::PEgetmeta) PEgetmeta = nullptr;
    decltype(&::PEcreateserialdate) PEcreateserialdate = nullptr;
    decltype(&::PEdecipherserialdate) PEdecipherserialdate = nullptr;
    decltype(&::PEprintgraph) PEprintgraph = nullptr;

    // Every entry point from `biblioteca`; each null when it is null, not loaded or lacks the name.
    void enlazarEntradas(const fx::loader::Library* biblioteca) {
        auto uno = [biblioteca](auto& destino, const char* nombre) {
            void* p = biblioteca != nullptr && biblioteca->isLoaded() ? biblioteca->find(nombre) : nullptr;
            destino = reinterpret_cast<std::remove_reference_t<decltype(destino)>>(p);
        };
        uno(PEcreate, "PEcreate");
        uno(PEdestroy, "PEdestroy");
        uno(PEnset, "PEnset");
        uno(PEnget, "PEnget");
        uno(PEvset, "PEvset");
        uno(PEvget, "PEvget");
        uno(PEvsetcell, "PEvsetcell");
        uno(PEvgetcell, "PEvgetcell");
        uno(PEvgetcellEx, "PEvgetcellEx");
        uno(PEszset, "PEszset");
        uno(PEszget, "PEszget");
        uno(PEreinitialize, "PEreinitialize");
        uno(PEresetimage, "PEresetimage");
        uno(PEresetimageEx, "PEresetimageEx");
        uno(PEgetmeta, "PEgetmeta");
        uno(PEcreateserialdate, "PEcreateserialdate");
        uno(PEdecipherserialdate, "PEdecipherserialdate");
        uno(PEprintgraph, "PEprintgraph");
    }
    // All null, before the library is let go.
    void soltarEntradas() { *this = Entradas{}; }
};

} // namespace fx::chart
