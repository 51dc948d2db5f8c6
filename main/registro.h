#pragma once
// The main window's registry values under HKCU Software\Tessaly\Fluxara.

#include <cstdint>
#include <string>

namespace fx::fluxara {

inline constexpr const char* kClaveFluxara = "Software\\Tessaly\\Fluxara";

// Left, top, right and bottom edge of the normal window [px]; all four 0: maximised.
struct Posicion {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool maximizada() const { return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0; }
    bool operator==(const Posicion&) const = default;
};

struct Rectangulo {
    int izquierda = 0, arriba = 0, ancho = 0, alto = 0; // [px]
};

void GuardarCarpetaPrograma(const std::string& carpeta);
void GuardarPrioridadArmonicos(int valor);
// DESCARTARINCOMPLETOS read over 1 (and written back); true when it is 1.
bool LeerDescartarIncompletos();
// X1, Y1, X2, Y2 read over 0 (and written back).
Posicion LeerPosicionVentana();
void GuardarPosicionVentana(const Posicion& posicion);

// LastItemIndex: the Open dialog's filter index (from 1), read over 1 (and written back).
int32_t LeerUltimoFiltro();
void GuardarUltimoFiltro(int32_t indice);
// NOVERWIZZARD read over 0 (and written back); true when the start wizard is to be offered (the value is 0).
bool OfrecerAsistente();
void GuardarNoMostrarAsistente(bool noMostrar);

// What the close stores: the window's edges, or four zeros when it is maximised or minimised or does not lie
// wholly inside the desktop.
Posicion posicionAGuardar(const Rectangulo& ventana, bool maximizada, bool minimizada, const Rectangulo& escritorio);

// The language variant of the charting library's texts: the per-module locale value of the program when there
// is one (upper-cased: "ES", "PT", "DE", "FR" or "IT"; anything else gives none), else the user's language.
// Empty: the library's own texts.
std::string idiomaGraficos(const std::string& valorLocale, const std::string& idiomaUsuario);

} // namespace fx::fluxara
