#pragma once
// The chart settings of the energy study under HKCU Software\Tessaly\Fluxara, shared by its window and its
// plug-in object (and, by name, with the graphs plug-in): series colours and line types, the three surface
// colours, the three fonts and the large step. One table of defaults serves both. A value outside its option
// list reads as its default.

#include <array>
#include <cstdint>

namespace fx::energia {

inline constexpr const char* kClaveProducto = "Software\\Tessaly\\Fluxara";
inline constexpr int kMaxSeries = 12;

inline constexpr std::array<int32_t, 12> kColoresDefecto = {3, 1, 12, 15, 14, 13, 11, 10, 5, 3, 1, 12};
inline constexpr std::array<int32_t, 12> kTiposDefecto = {0, 4, 3, 5, 6, 0, 4, 3, 5, 6, 0, 4};
inline constexpr std::array<int32_t, 12> kTiposPunto = {3, 5, 7, 9, 11, 2, 4, 3, 5, 7, 9, 11};
inline constexpr int32_t kEscritorioDefecto = 7;
inline constexpr int32_t kFondoDefecto = 7;
inline constexpr int32_t kTextoDefecto = 0;
inline constexpr int32_t kFuenteDefecto = -1; // choose one from the font list
inline constexpr int32_t kPasoDefecto = 10;

inline constexpr int kNumColoresSerie = 16;
inline constexpr int kNumColoresSuperficie = 17;
inline constexpr int kNumTiposLinea = 7;

struct AjustesGrafico {
    std::array<int32_t, 12> colores = kColoresDefecto;
    std::array<int32_t, 12> tipos = kTiposDefecto;
    int32_t escritorio = kEscritorioDefecto;
    int32_t fondo = kFondoDefecto;
    int32_t texto = kTextoDefecto;
    std::array<int32_t, 3> fuentes = {kFuenteDefecto, kFuenteDefecto, kFuenteDefecto}; // main, subtitle, label
    bool claveAbierta = false;
};

// Reads the settings, creating the key when missing: a new key gets all 30 values with their defaults, an
// existing one each missing value. A key that cannot be opened leaves the defaults and writes nothing.
AjustesGrafico LeerAjustes();

// "PASOSENERGIAS" (default 10, written when missing) and its writing; the default without a key.
int32_t LeerPasoEnergias();
bool GuardarPasoEnergias(int32_t paso);

// "UNIDADWH" and "UNIDADVARH" (0 when missing, written back).
void LeerUnidadesRegistro(int32_t* unidadWh, int32_t* unidadVarh);

// Writes one DWORD under the suite key (created when missing); false when it cannot.
bool EscribirValor(const char* nombre, int32_t valor);

// 0x00BBGGRR colours of the options; an option outside its list takes the colour of `defecto`.
int32_t ColorSerie(int32_t opcion, int32_t defecto);
int32_t ColorSuperficie(int32_t opcion, int32_t defecto);
// The chart's line type of a line-type option (0, 5, 6, 1, 2, 3, 4).
int32_t TipoLineaGrafico(int32_t opcion, int32_t defecto);

} // namespace fx::energia
