#pragma once
// The text format of the text export (separators, date order, one or two date/time columns) as the export
// format dialog stores it under the "EXPORTAR" key, the export folder ("EXPORTPATH") and the output names.

#include <string>
#include <string_view>

namespace fx::flat {

// The suite's key under HKCU and the export key below it.
inline constexpr const char* kClaveSuite = "Software\\Tessaly\\Fluxara";
inline constexpr const char* kClaveExportar = "Software\\Tessaly\\Fluxara\\EXPORTAR";

struct FormatoTexto {
    char Separador = ';';
    char SeparadorDecimal = ',';
    char SeparadorFecha = '/';
    char SeparadorHora = ':';
    bool UnaColumna = false;
    int FormatoFecha = 0; // 0 d-m-y, 1 m-d-y, 2 y-m-d, 3 y-d-m

    // Between date and time: a blank for one column, else the field separator.
    char EntreFechaHora() const { return UnaColumna ? ' ' : Separador; }
};

// The stored values the first run writes, from a locale: its decimal mark and its short date and time
// pictures ("dd.MM.yy", "HH:mm:ss"). The list separator follows the decimal mark (';' beside ',', else ',').
struct ValoresExportar {
    int Separacion = 0;
    int Caracter = 0;
    int Decimal = 1;
    int SeparacionFecha = '/';
    int SeparacionHora = ':';
    int UnaColumna = 0;
    int FormatoFecha = 0;
};
ValoresExportar ValoresDeLocale(char decimal, std::string_view fecha, std::string_view hora);
// The same from the user's locale.
ValoresExportar ValoresDelUsuario();
// The fields of stored values.
FormatoTexto DecodificarFormato(const ValoresExportar& v);

// Reads "EXPORTAR", creating missing values with the user's locale defaults and writing each value back.
// false (and `f` unchanged) when the key cannot be opened or created.
bool LeerFormato(FormatoTexto& f);
// The format when the settings cannot be read: the first-run defaults of the user's locale.
FormatoTexto FormatoDelUsuario();

// The export folder: "EXPORTPATH" of the suite key as a stored path; when it is missing or the suite key is
// new, the documents folder, written back as "EXPORTPATH".
std::string DameCarpetaExportacion();
// "<carpeta>/<alias with every '.' as '_'>.TXT".
std::string NombreSalida(const std::string& carpeta, const std::string& alias);
// The name the save dialogs propose: the alias up to its first '.' and ".TXT" (the whole alias without '.').
std::string NombrePropuesto(const std::string& alias);

} // namespace fx::flat
