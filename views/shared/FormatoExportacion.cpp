/*
 * Keeps the separators and date layout of an export as integers in the user's settings and turns
 * them into characters. The locale gives the defaults, LeerAjustesExportar lays the stored values
 * over them, and FormatoGuardado maps the result, with fixed characters where a stored code is out
 * of range. CeldaExportacion quotes a cell's text for a given separator.
 */
#include "views/shared/FormatoExportacion.h"

#include "platform/settings.h"

namespace fx::views {

namespace {

int32_t codigo(char c) {
    // Going through uint8_t keeps characters above 127 positive; a negative code would be refused
    // by `caracter`.
    return static_cast<uint8_t>(c);
}

char caracter(int32_t v, char sinValor) {
    return v > 0 && v < 256 ? static_cast<char>(static_cast<uint8_t>(v)) : sinValor;
}

} // namespace

AjustesExportar AjustesPorDefecto(const LocaleExportacion& l) {
    AjustesExportar a;
    a.separacion = l.separadorLista == ',' ? 0 : l.separadorLista == ';' ? 1 : l.separadorLista == ' ' ? 2 : 3;
    // The code counts only with choice 3: a tab as list separator gives 3 and 9, a semicolon 1 and
    // 0.
    a.caracter = a.separacion == 3 ? codigo(l.separadorLista) : 0;
    a.decimal = l.decimal == '.' ? 1 : 0;
    a.separacionFecha = codigo(l.separadorFecha);
    a.separacionHora = codigo(l.separadorHora);
    a.unaColumna = 0;
    a.formatoFecha = l.ordenFecha;
    return a;
}

std::optional<AjustesExportar> LeerAjustesExportar(const LocaleExportacion& locale) {
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveExportar);
    if (!k) return std::nullopt;
    const AjustesExportar d = AjustesPorDefecto(locale);
    AjustesExportar a = d;
    // A new key is filled with the defaults, which are answered even if that write fails.
    if (k.createdNow()) {
        GuardarAjustesExportar(a);
        return a;
    }
    a.separacion = k.dword("SEPARACION", d.separacion);
    a.decimal = k.dword("DECIMAL", d.decimal);
    a.caracter = k.dword("CARACTER", d.caracter);
    a.separacionFecha = k.dword("SEPARACIONFECHA", d.separacionFecha);
    a.separacionHora = k.dword("SEPARACIONHORA", d.separacionHora);
    a.unaColumna = k.dword("UNACOLUMNA", d.unaColumna);
    a.formatoFecha = k.dword("FORMATOFECHA", d.formatoFecha);
    return a;
}

bool GuardarAjustesExportar(const AjustesExportar& a) {
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveExportar);
    if (!k) return false;
    bool ok = k.writeDword("SEPARACION", a.separacion);
    // The write stands before `&& ok` so that it is still tried after an earlier one failed.
    ok = k.writeDword("DECIMAL", a.decimal) && ok;
    ok = k.writeDword("CARACTER", a.caracter) && ok;
    ok = k.writeDword("SEPARACIONFECHA", a.separacionFecha) && ok;
    ok = k.writeDword("SEPARACIONHORA", a.separacionHora) && ok;
    ok = k.writeDword("UNACOLUMNA", a.unaColumna) && ok;
    ok = k.writeDword("FORMATOFECHA", a.formatoFecha) && ok;
    return ok;
}

FormatoExportacion FormatoGuardado(const AjustesExportar& a) {
    FormatoExportacion f;
    // A stored 2 is a semicolon: the column names hold blanks, so a blank would split every heading.
    f.separador = a.separacion == 0 ? ',' : a.separacion == 3 ? caracter(a.caracter, ';') : ';';
    f.decimal = a.decimal != 0 ? '.' : ',';
    f.separadorFecha = caracter(a.separacionFecha, '/');
    f.separadorHora = caracter(a.separacionHora, ':');
    // Only 1 switches this on, whereas any nonzero decimal setting gives a point.
    f.unaColumna = a.unaColumna == 1 ? 1 : 0;
    f.formatoFecha = a.formatoFecha;
    return f;
}

std::string CeldaExportacion(std::string_view texto, char separador) {
    // Text without the separator, a quote or a line break goes out as it is; otherwise it is
    // wrapped and its quotes doubled, so a"b becomes "a""b".
    if (texto.find_first_of(std::string{separador, '"', '\r', '\n'}) == std::string_view::npos)
        return std::string(texto);
    std::string s = "\"";
    for (const char c : texto) {
        if (c == '"') s += '"';
        s += c;
    }
    return s + '"';
}

} // namespace fx::views
