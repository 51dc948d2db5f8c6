/*
 * Holds the layouts of the event windows' settings array and builds the records these windows
 * exchange. disposicion gives the positions that differ by kind, and valores combines them with
 * the common names into the list of registry values. LeerOEscribir then carries a single value
 * between a registry key and a variable. registroDe gives access to a received record, while
 * registroGrafica and registroTabla build the outgoing ones.
 */
#include "views/shared/PropiedadesEventos.h"

#include "framework/values/TValorMultiple.h"
#include "platform/settings.h"

#include <initializer_list>

namespace fx::views::eventos {

namespace {

// The numbers after the sub-key follow the field order of Disposicion. Each length is one more
// than the highest position in use: 24 gives 25 here, 23 gives 24 for ED and 26 gives 27 for
// CBEMA. A new element must raise it.
constexpr Disposicion kEH{25, "PROPIEDADESEH", 21, 22, 23, 24, -1, -1, -1};
constexpr Disposicion kED{24, "PROPIEDADESED", -1, 21, 22, 23, -1, -1, -1};
constexpr Disposicion kTES{25, "PROPIEDADESTES", 21, 22, 23, 24, -1, -1, -1};
constexpr Disposicion kCBEMA{27, "PROPIEDADESCBEMA", -1, 21, 22, 23, 24, 25, 26};
constexpr Disposicion kVEF{25, "PROPIEDADESVEF", 21, 22, 23, 24, -1, -1, -1};

// The thresholds at elements 1, 5 and 9 have no entry, so a walk over these values never reaches
// them.
const Valor kComunes[] = {
    {"VERS", kVerS, Clave::Propia, Lista::Ninguna},
    {"TIPOLS", kTipoLineaS, Clave::Propia, Lista::TipoLinea},
    {"COLORLS", kColorLineaS, Clave::Propia, Lista::Color},
    {"VERH", kVerH, Clave::Propia, Lista::Ninguna},
    {"TIPOLH", kTipoLineaH, Clave::Propia, Lista::TipoLinea},
    {"COLORLH", kColorLineaH, Clave::Propia, Lista::Color},
    {"VERI", kVerI, Clave::Propia, Lista::Ninguna},
    {"TIPOLI", kTipoLineaI, Clave::Propia, Lista::TipoLinea},
    {"COLORLI", kColorLineaI, Clave::Propia, Lista::Color},
    {"RESALTAR1", resaltar(0), Clave::Propia, Lista::Ninguna},
    {"TIPOP1", tipoPunto(0), Clave::Propia, Lista::TipoPunto},
    {"COLORP1", colorPunto(0), Clave::Propia, Lista::Color},
    {"RESALTAR2", resaltar(1), Clave::Propia, Lista::Ninguna},
    {"TIPOP2", tipoPunto(1), Clave::Propia, Lista::TipoPunto},
    {"COLORP2", colorPunto(1), Clave::Propia, Lista::Color},
    {"RESALTAR3", resaltar(2), Clave::Propia, Lista::Ninguna},
    {"TIPOP3", tipoPunto(2), Clave::Propia, Lista::TipoPunto},
    {"COLORP3", colorPunto(2), Clave::Propia, Lista::Color},
};

// The windows' reading order: the common values and the kind's own, the shared three, then what follows them.
std::vector<Valor> lista(std::initializer_list<Valor> propios, const Disposicion& d,
                         std::initializer_list<Valor> finales) {
    std::vector<Valor> v(std::begin(kComunes), std::end(kComunes));
    v.insert(v.end(), propios);
    // These three share one stored value across the kinds, though their position in the array
    // differs: COMPACTAR is element 22 for EH but 21 for ED. The closing true sets delLlamador.
    v.push_back({"COMPACTAR", d.compactar, Clave::Producto, Lista::Ninguna, true});
    v.push_back({"HISTERESIS", d.histeresis, Clave::Producto, Lista::Ninguna, true});
    v.push_back({"VERTRIFASICOS", d.trifasicos, Clave::Producto, Lista::Ninguna, true});
    v.insert(v.end(), finales);
    return v;
}

} // namespace

const Disposicion& disposicion(Tipo tipo) {
    switch (tipo) {
    case Tipo::EH:
        return kEH;
    case Tipo::ED:
        return kED;
    case Tipo::TES:
        return kTES;
    case Tipo::CBEMA:
        return kCBEMA;
    case Tipo::VEF:
        break;
    }
    return kVEF;
}

std::span<const Valor> valores(Tipo tipo) {
    // The TES and VEF windows read the names of the events history in the same order.
    static const std::vector<Valor> eh =
        lista({{"VERDURACIONES", kEH.verDuraciones, Clave::Propia, Lista::Ninguna}}, kEH, {});
    static const std::vector<Valor> ed = lista({}, kED, {});
    static const std::vector<Valor> cbema =
        lista({{"VEROK", kCBEMA.verOk, Clave::Propia, Lista::Ninguna},
               {"VERNOOK", kCBEMA.verNoOk, Clave::Propia, Lista::Ninguna}},
              kCBEMA, {{"CURVA", kCBEMA.curva, Clave::Propia, Lista::Ninguna, true}});
    switch (tipo) {
    case Tipo::ED:
        return ed;
    case Tipo::CBEMA:
        return cbema;
    // One list serves three kinds because kTES and kVEF have the same positions as kEH. If one of
    // them moved an element, it would need a list of its own.
    case Tipo::EH:
    case Tipo::TES:
    case Tipo::VEF:
        break;
    }
    return eh;
}

void LeerOEscribir(const fx::settings::Key& k, const char* nombre, int32_t& v) {
    if (!k) return;
    // A stored value wins over v and a missing one is created from v, so v must already hold the
    // default when this is called.
    if (const auto leido = k.readDword(nombre)) v = *leido;
    else k.writeDword(nombre, v);
}

int32_t* registroDe(TValorMultiple* lista, int palabras) {
    if (!lista || lista->ObtNumArrays() < 1)
        return nullptr;
    lista->Posicionar(0);
    int tamanyo = 0, numero = 0;
    void* p = lista->DamePuntero(&tamanyo, &numero);
    // The cast is made only for 4-byte elements in sufficient number; a shorter record gives null,
    // so the caller can index up to palabras - 1 after a single null test.
    return p && tamanyo == 4 && numero >= palabras ? static_cast<int32_t*>(p) : nullptr;
}

std::vector<int32_t> registroGrafica(Tipo tipo, const int32_t* propiedades, int32_t pagina, int32_t propiedad,
                                     int32_t driver, int32_t agrupacion, int32_t intervalo) {
    const Disposicion& d = disposicion(tipo);
    // The order must match the indices in registro, from kPagina at 0 to kTrifasicos at 10.
    // propiedades is read without a length check and must cover the kind's whole layout.
    std::vector<int32_t> r{pagina,
                           propiedad,
                           driver,
                           agrupacion,
                           intervalo,
                           propiedades[kUmbralS],
                           propiedades[kUmbralH],
                           propiedades[kUmbralI],
                           propiedades[d.compactar],
                           propiedades[d.histeresis],
                           propiedades[d.trifasicos]};
    // Of the layouts above only CBEMA has a curve, so its record has 12 words and the others have
    // 11.
    if (d.curva >= 0)
        r.push_back(propiedades[d.curva]);
    return r;
}

std::vector<int32_t> registroTabla(int32_t pagina, int32_t propiedad, int32_t driver, int32_t agrupacion,
                                   int32_t intervalo, int32_t nivelS, int32_t nivelH, int32_t nivelI,
                                   int32_t histeresis_ms, int32_t vista, int32_t compactar) {
    // The first eight words agree with registroGrafica, but from word 8 on the order is
    // hysteresis, view flags, compactar. Both records can be 11 words long, so the length does not
    // tell a reader which one it holds.
    return {pagina, propiedad, driver,        agrupacion, intervalo, nivelS,
            nivelH, nivelI,    histeresis_ms, vista,      compactar};
}

} // namespace fx::views::eventos
