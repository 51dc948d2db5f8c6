/*
 * Reads and writes the energy views' settings under one per-user key, which each public read or
 * write opens afresh through clave(). Chart settings and the step pass through leer(), which
 * checks their range, while the register units come back as stored. When the key does not open,
 * readers give defaults and writers return false. The last three functions turn stored option
 * numbers into drawing values, with a fallback option for those out of range.
 */
#include "views/energy/AjustesEnergia.h"

#include "platform/settings.h"
#include "views/shared/ReglasGrafica.h"

#include <string>

namespace fx::energia {

namespace {

std::string nombre(const char* base, int n) { return std::string(base) + std::to_string(n); }

// An out-of-range value gives the default, not the nearest bound: with limits 0 and 999, a stored
// 1000 yields defecto.
int32_t leer(const fx::settings::Key& k, const std::string& nombre, int32_t defecto, int32_t minimo,
             int32_t maximo) {
    const int32_t v = k.dword(nombre, defecto);
    return v < minimo || v > maximo ? defecto : v;
}

fx::settings::Key clave() { return fx::settings::Key::create(fx::settings::Scope::User, kClaveProducto); }

} // namespace

AjustesGrafico LeerAjustes() {
    AjustesGrafico a;
    const fx::settings::Key k = clave();
    if (!k.isOpen()) return a;
    // Stays at its initial value on the early return, so callers can tell defaults from settings
    // read.
    a.claveAbierta = true;
    // The values in this order; a new key gets them all with their defaults, an existing one the missing ones.
    for (int i = 0; i < kMaxSeries; ++i) {
        // Value names count from 1 and the arrays from 0: i = 0 reads Color1 and Tipo1.
        a.colores[i] = leer(k, nombre("Color", i + 1), kColoresDefecto[i], 0, kNumColoresSerie - 1);
        a.tipos[i] = leer(k, nombre("Tipo", i + 1), kTiposDefecto[i], 0, kNumTiposLinea - 1);
    }
    a.escritorio = leer(k, "Desk Color", kEscritorioDefecto, 0, kNumColoresSuperficie - 1);
    a.fondo = leer(k, "Back Color", kFondoDefecto, 0, kNumColoresSuperficie - 1);
    a.texto = leer(k, "Text Color", kTextoDefecto, 0, kNumColoresSuperficie - 1);
    a.fuentes[0] = leer(k, "Main Font", kFuenteDefecto, -1, INT32_MAX);
    a.fuentes[1] = leer(k, "Subtitle Font", kFuenteDefecto, -1, INT32_MAX);
    a.fuentes[2] = leer(k, "Label Font", kFuenteDefecto, -1, INT32_MAX);
    return a;
}

int32_t LeerPasoEnergias() {
    const fx::settings::Key k = clave();
    if (!k.isOpen()) return kPasoDefecto;
    return leer(k, "PASOSENERGIAS", kPasoDefecto, 0, 999);
}

// The range is not checked here; a step outside 0 to 999 is stored, but LeerPasoEnergias then
// returns kPasoDefecto.
bool GuardarPasoEnergias(int32_t paso) { return EscribirValor("PASOSENERGIAS", paso); }

void LeerUnidadesRegistro(int32_t* unidadWh, int32_t* unidadVarh) {
    *unidadWh = 0;
    *unidadVarh = 0;
    const fx::settings::Key k = clave();
    if (!k.isOpen()) return;
    *unidadWh = k.dword("UNIDADWH", 0);
    *unidadVarh = k.dword("UNIDADVARH", 0);
}

bool EscribirValor(const char* nombre_, int32_t valor) {
    const fx::settings::Key k = clave();
    return k.isOpen() && k.writeDword(nombre_, valor);
}

// defecto must be a valid option, since its result is dereferenced untested.
int32_t ColorSerie(int32_t opcion, int32_t defecto) {
    if (const auto c = fx::graphs::ColorSerie(opcion)) return *c;
    return *fx::graphs::ColorSerie(defecto);
}

int32_t ColorSuperficie(int32_t opcion, int32_t defecto) {
    if (opcion < 0 || opcion >= kNumColoresSuperficie) opcion = defecto;
    return fx::graphs::ColorEscritorio(opcion);
}

int32_t TipoLineaGrafico(int32_t opcion, int32_t defecto) {
    if (const auto t = fx::graphs::TipoLinea(opcion)) return *t;
    return *fx::graphs::TipoLinea(defecto);
}

} // namespace fx::energia
