#pragma once
// How a text export is written (field separator, decimal character, date and time separators, one column for
// date and time, date order) and its store in the EXPORTAR key, which every exporting plug-in shares.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fx::views {

// The key the export settings live in.
inline constexpr const char* kClaveExportar = "Software\\Tessaly\\Fluxara\\EXPORTAR";

// Date orders, as FORMATOFECHA stores them.
enum OrdenFecha : int32_t { kDMA = 0, kMDA = 1, kAMD = 2, kADM = 3 };

// The six choices of one export; characters are Windows-1252 bytes.
struct FormatoExportacion {
    char separador = 0;
    char decimal = 0;
    char separadorFecha = 0;
    char separadorHora = 0;
    uint8_t unaColumna = 0;
    int32_t formatoFecha = 0;
};

// What the user's locale says, for the values that are not stored yet.
struct LocaleExportacion {
    char separadorLista = ';';
    char decimal = ',';
    char separadorFecha = '/';
    char separadorHora = ':';
    int32_t ordenFecha = kDMA; // of the long date
};

// The stored values, as REG_DWORDs. SEPARACION: 0 ',', 1 ';', 2 blank, 3 the CARACTER character; DECIMAL 0 ','
// and 1 '.'; the separators of date and time as character codes (0 for none); UNACOLUMNA 1 or 0; FORMATOFECHA an
// OrdenFecha.
struct AjustesExportar {
    int32_t separacion = 1;
    int32_t decimal = 0;
    int32_t caracter = 0;
    int32_t separacionFecha = 0;
    int32_t separacionHora = 0;
    int32_t unaColumna = 0;
    int32_t formatoFecha = kDMA;
};

AjustesExportar AjustesPorDefecto(const LocaleExportacion& locale);

// The stored settings: a new key gets the defaults, a present one each value over its default, and all seven
// values exist afterwards. nullopt when the key cannot be opened or created.
std::optional<AjustesExportar> LeerAjustesExportar(const LocaleExportacion& locale);
// false when the key cannot be opened or written.
bool GuardarAjustesExportar(const AjustesExportar& ajustes);

// The format as an export that does not ask takes it from the stored values: SEPARACION 0 ',', 3 the CARACTER
// character or ';' without one, any other (2 too) ';'; DECIMAL not 0 '.'; a date separator 0 '/', a time
// separator 0 ':'.
FormatoExportacion FormatoGuardado(const AjustesExportar& ajustes);

// One field of a delimited line: quoted (quotes inside doubled) when it holds the separator, a quote or a line
// end, so that every row has as many fields as its header; any other text as it stands.
std::string CeldaExportacion(std::string_view texto, char separador);

} // namespace fx::views
