#pragma once
// The text format of the text export (separators, date order, one or two date/time columns) as the export
// format dialog stores it under the "EXPORTAR" key, the export folder ("EXPORTPATH") and the output names.

#include "views/shared/FormatoExportacion.h"

#include <cstddef>
#include <string>

class TTiempo;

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

// The locale defaults of values not stored yet; the plug-in sets the user's (the export format dialog's reading
// of the locale) before it exports. Until then: ';' fields, ',' decimals, '/' and ':', day-month-year.
void FijarLocaleExportacion(const fx::views::LocaleExportacion& locale);
const fx::views::LocaleExportacion& LocaleExportacion();

// A value of the export as the data views show it (FormatearValor: "?" for no data, NaN and beyond 1.23456789e13;
// 0-9 decimals, where more than 15 or fewer than 0 mean none), with `decimal` as separator, appended to `out`
// without a string of its own.
void AnadirValor(std::string& out, double valor, int decimales, char decimal);
// The same written at `p`, which has room for kAnchoValor characters; answers the end.
inline constexpr size_t kAnchoValor = 32;
char* EscribirValor(char* p, double valor, int decimales, char decimal);
// A record stamp as TTiempo::ObtTexto writes it with the format's separators and date order, appended.
void AnadirSello(std::string& out, const TTiempo& t, const FormatoTexto& f);

// Reads "EXPORTAR" as the export format dialog stores it, creating missing values with the locale defaults.
// false (and `f` unchanged) when the key cannot be opened or created.
bool LeerFormato(FormatoTexto& f);
// The format when the settings cannot be read: the first-run defaults of the locale.
FormatoTexto FormatoDelUsuario();
// The fields of the dialog's six choices.
FormatoTexto DeFormatoExportacion(const fx::views::FormatoExportacion& f);

// The export folder: "EXPORTPATH" of the suite key as a stored path; when it is missing or the suite key is
// new, the documents folder, written back as "EXPORTPATH".
std::string DameCarpetaExportacion();
// "<carpeta>/<alias with every '.' as '_'>.TXT".
std::string NombreSalida(const std::string& carpeta, const std::string& alias);
// The name the save dialogs propose: the alias up to its first '.' and ".TXT" (the whole alias without '.').
std::string NombrePropuesto(const std::string& alias);

} // namespace fx::flat
