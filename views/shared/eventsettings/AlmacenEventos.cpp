/*
 * Builds a window's settings array in three layers and stores it back. leerPropiedades starts from
 * valoresPorDefecto, lets aplicarLlamador lay the caller's record over it, then reads the registry
 * values listed for the kind, each falling back to what the array already holds.
 * escribirPropiedades goes through the same list, so reading and writing agree on the name, key
 * and index of a value. Both depend on disposicion(tipo) for the array's length and for the places
 * that differ between kinds.
 */
#include "views/shared/eventsettings/AlmacenEventos.h"

#include "platform/settings.h"

namespace fx::views::eventos {

namespace {

// The length of the list a stored index must fall in; 0 goes with Lista::Ninguna, a value that is
// no list index and that leerPropiedades therefore takes unchecked.
int elementos(Lista l) {
    switch (l) {
    case Lista::TipoLinea:
        return kTiposLinea;
    case Lista::Color:
        return kColores;
    case Lista::TipoPunto:
        return kTiposPunto;
    case Lista::Ninguna:
        break;
    }
    return 0;
}

// Whether a window opened with this first selection entry takes its state from the caller, and then fills the
// array from the caller's record when it is long enough.
bool aplicarLlamador(Tipo tipo, std::span<const int32_t> e, std::vector<int32_t>& a) {
    const Disposicion& d = disposicion(tipo);
    const size_t n = e.size();
    const bool estado = n >= size_t(registro::kPalabrasEstado);
    const size_t necesarias = tipo == Tipo::CBEMA ? registro::kPalabrasCurva : registro::kPalabras;
    // An entry can be long enough for the state yet too short for the record: the array then keeps
    // its defaults, but the answer is still true, so leerPropiedades does not ask the registry for
    // the caller's values either.
    if (!estado || n < necesarias)
        return estado;
    a[kUmbralS] = e[registro::kNivelS];
    a[kUmbralH] = e[registro::kNivelH];
    a[kUmbralI] = e[registro::kNivelI];
    switch (tipo) {
    case Tipo::EH: // the events-history table's record
        a[d.compactar] = e[registro::kTablaCompactar];
        a[d.histeresis] = e[registro::kTablaHisteresis];
        a[d.trifasicos] = (e[registro::kTablaVista] & registro::kVistaTrifasica) ? 1 : 0;
        break;
    case Tipo::ED:
    case Tipo::CBEMA:
        a[d.compactar] = e[registro::kCompactar];
        a[d.histeresis] = e[registro::kHisteresis];
        // Any non-zero word becomes 32 here, whereas EH stores 0 or 1 from one flag bit and TES
        // and VEF copy the word as it is; code reading this element has to know the kind.
        a[d.trifasicos] = e[registro::kTrifasicos] != 0 ? 32 : 0;
        if (d.curva >= 0)
            a[d.curva] = e[registro::kCurva];
        break;
    case Tipo::TES:
    case Tipo::VEF:
        a[d.compactar] = e[registro::kCompactar];
        a[d.histeresis] = e[registro::kHisteresis];
        a[d.trifasicos] = e[registro::kTrifasicos];
        break;
    }
    return true;
}

// The TES dialog stores the compaction, the three-phase view and each phase's highlight and colour only.
bool escribeDialogo(Tipo tipo, const Valor& v) {
    if (tipo != Tipo::TES)
        return true;
    if (v.clave == Clave::Producto)
        return true;
    for (int f = 0; f < 3; ++f)
        if (v.indice == resaltar(f) || v.indice == colorPunto(f))
            return true;
    return false;
}

} // namespace

std::vector<int32_t> valoresPorDefecto(Tipo tipo, const Defectos& defectos) {
    const Disposicion& d = disposicion(tipo);
    // Elements that are not set below stay 0.
    std::vector<int32_t> a(size_t(d.longitud), 0);
    a[kColorLineaS] = 1;
    a[kUmbralS] = defectos.nivelS;
    a[kTipoLineaH] = 3;
    a[kColorLineaH] = 2;
    a[kUmbralH] = defectos.nivelH;
    a[kTipoLineaI] = 4;
    a[kColorLineaI] = 3;
    a[kUmbralI] = defectos.nivelI;
    for (int f = 0; f < 3; ++f) {
        a[resaltar(f)] = 1;
        a[tipoPunto(f)] = tipo == Tipo::VEF ? -1 : defectos.tiposPunto[f];
        a[colorPunto(f)] = f;
    }
    a[d.compactar] = 1;
    a[d.histeresis] = 20;
    // A negative index marks a kind without the curve elements; used as an index it would reach
    // outside the array.
    if (d.curva >= 0) {
        a[d.curva] = 1;
        a[d.verOk] = 1;
        a[d.verNoOk] = 1;
    }
    return a;
}

Lectura leerPropiedades(Tipo tipo, const Defectos& defectos, std::span<const int32_t> primeraEntrada) {
    Lectura r{valoresPorDefecto(tipo, defectos), false};
    const bool estado = aplicarLlamador(tipo, primeraEntrada, r.propiedades);
    const settings::Key producto = settings::Key::create(settings::Scope::User, kClaveProducto);
    if (!producto)
        return r;
    const settings::Key propia = producto.create(disposicion(tipo).subclave);
    if (!propia)
        return r;
    r.registro = true;
    for (const Valor& v : valores(tipo)) {
        if (v.delLlamador && estado)
            continue;
        // The VEF window has no dot types of its own to store when it makes its key.
        if (tipo == Tipo::VEF && v.lista == Lista::TipoPunto && propia.createdNow())
            continue;
        int32_t& x = r.propiedades[size_t(v.indice)];
        // What the array holds already is the fallback, both for the read and for an index outside
        // its list. The fallback itself is not checked, so the dot type -1 of VEF survives.
        const int32_t defecto = x;
        x = (v.clave == Clave::Producto ? producto : propia).dword(v.nombre, defecto);
        if (v.lista != Lista::Ninguna && (x < 0 || x >= elementos(v.lista)))
            x = defecto;
    }
    return r;
}

bool escribirPropiedades(Tipo tipo, std::span<const int32_t> propiedades) {
    // A short array is refused before a key is opened or a value written.
    if (propiedades.size() < size_t(disposicion(tipo).longitud))
        return false;
    const settings::Key producto = settings::Key::create(settings::Scope::User, kClaveProducto);
    const settings::Key propia = producto ? producto.create(disposicion(tipo).subclave) : settings::Key();
    if (!producto || !propia)
        return false;
    bool bien = true;
    // The write stands to the left of && so that one failed value does not keep the later ones
    // from being written; bien only remembers the failure.
    for (const Valor& v : valores(tipo))
        if (escribeDialogo(tipo, v))
            bien = (v.clave == Clave::Producto ? producto : propia)
                       .writeDword(v.nombre, propiedades[size_t(v.indice)]) &&
                   bien;
    return bien;
}

} // namespace fx::views::eventos
