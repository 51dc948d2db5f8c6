/*
 * Stores and reads the main window's settings as named values under one per-user key, which each
 * of those functions opens afresh, so nothing is cached here. Reads supply a default for a value
 * that is not there. posicionAGuardar and idiomaGraficos touch no settings: the first turns the
 * window's state into a Posicion fit for GuardarPosicionVentana, the second picks a language code.
 */
#include "main/registro.h"

#include "platform/settings.h"
#include "platform/strings.h"

#include <array>

namespace fx::fluxara {

namespace {
fx::settings::Key clave() { return fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara); }
} // namespace

void GuardarCarpetaPrograma(const std::string& carpeta) { clave().writeString("PATH", carpeta); }

void GuardarPrioridadArmonicos(int valor) { clave().writeDword("ARMPRIORITY", valor); }

bool LeerDescartarIncompletos() { return clave().dword("DESCARTARINCOMPLETOS", 1) == 1; }

int32_t LeerUltimoFiltro() { return clave().dword("LastItemIndex", 1); }

void GuardarUltimoFiltro(int32_t indice) { clave().writeDword("LastItemIndex", indice); }

bool OfrecerAsistente() { return clave().dword("NOVERWIZZARD", 0) == 0; }

void GuardarNoMostrarAsistente(bool noMostrar) { clave().writeDword("NOVERWIZZARD", noMostrar ? 1 : 0); }

Posicion LeerPosicionVentana() {
    auto k = clave();
    return {k.dword("X1", 0), k.dword("Y1", 0), k.dword("X2", 0), k.dword("Y2", 0)};
}

void GuardarPosicionVentana(const Posicion& p) {
    auto k = clave();
    k.writeDword("X1", p.x1);
    k.writeDword("Y1", p.y1);
    k.writeDword("X2", p.x2);
    k.writeDword("Y2", p.y2);
}

// On a desktop of 1024 x 768 at 0, 0, a window of 800 x 600 at 100, 50 gives 100, 50, 900, 650.
// Moved to x = 300, its right edge is 1100, past 1024, so it gives four zeros, which
// Posicion::maximizada() takes as maximised.
Posicion posicionAGuardar(const Rectangulo& v, bool maximizada, bool minimizada, const Rectangulo& e) {
    Posicion p{v.izquierda, v.arriba, v.izquierda + v.ancho, v.arriba + v.alto};
    bool dentro = p.x1 >= e.izquierda && p.y1 >= e.arriba && p.x2 <= e.izquierda + e.ancho &&
                  p.y2 <= e.arriba + e.alto;
    if (maximizada || minimizada || !dentro)
        return {};
    return p;
}

std::string idiomaGraficos(const std::string& valorLocale, const std::string& idiomaUsuario) {
    static const std::array<const char*, 5> variantes{"ES", "PT", "DE", "FR", "IT"};
    if (!valorLocale.empty()) {
        std::string v = fx::strings::upperCp1252(valorLocale);
        for (const char* c : variantes)
            if (v == c)
                return v;
        // An unlisted locale ends the search: "EN" gives none even when the user's language is
        // "es".
        return {};
    }
    // Only the first two characters count: "es_ES" gives "ES".
    std::string u = fx::strings::upperCp1252(idiomaUsuario.substr(0, 2));
    for (const char* c : variantes)
        if (u == c)
            return u;
    return {};
}

} // namespace fx::fluxara
