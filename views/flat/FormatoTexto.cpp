/*
 * Turns numbers and record stamps into the characters of the text export and supplies what
 * surrounds them: the stored or default format, the output folder and the file names. The writers
 * fill small stack buffers and append them to the caller's string. A format comes from the stored
 * settings through DeFormatoExportacion, with defaults taken from one process-wide locale, so that
 * locale has to be set before a format is read.
 */
#include "views/flat/FormatoTexto.h"

#include "framework/values/TTiempo.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "views/shared/RutinasVista.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace fx::flat {

namespace {

fx::views::LocaleExportacion& localeActual() {
    static fx::views::LocaleExportacion l;
    return l;
}

// `v` in at least `ancho` digits, as printf's "%0*d" writes a value of 0 or more.
char* digitos(char* p, int v, int ancho) {
    char b[12];
    char* f = std::to_chars(b, b + sizeof b, v).ptr;
    // Pads but does not cut: 7 in 2 digits gives 07, while 12345 in 4 keeps its five digits.
    for (int n = static_cast<int>(f - b); n < ancho; ++n) *p++ = '0';
    for (char* q = b; q < f; ++q) *p++ = *q;
    return p;
}

} // namespace

char* EscribirValor(char* p, double v, int decimales, char decimal) {
    constexpr double kLimite = 1.23456789e13;
    if (v == kSinDato || std::isnan(v) || v >= kLimite || v <= -kLimite) {
        *p = '?';
        return p + 1;
    }
    // 12 decimals become 9, while 16 and -1 both become 0.
    const int d = decimales < 0 || decimales > 15 ? 0 : decimales > 9 ? 9 : decimales;
    // Below the limit and with at most 9 decimals a value takes at most 25 characters.
    char* f = std::to_chars(p, p + kAnchoValor, v, std::chars_format::fixed, d).ptr;
    // The point stands d digits before the end: for 12.50 with d = 2 it is f[-3]. With d = 0 no
    // point was written, so there is nothing to replace.
    if (d > 0 && decimal != '.') f[-d - 1] = decimal;
    return f;
}

void AnadirValor(std::string& out, double v, int decimales, char decimal) {
    char b[kAnchoValor];
    out.append(b, EscribirValor(b, v, decimales, decimal));
}

void AnadirSello(std::string& out, const TTiempo& t, const FormatoTexto& f) {
    const char entre = f.EntreFechaHora();
    const auto normal = [](int v, int hasta) { return v >= 0 && v <= hasta; };
    // Anything out of the common ranges, or a separator that ends the C text, takes the general path.
    if (f.SeparadorFecha == '\0' || f.SeparadorHora == '\0' || entre == '\0' || f.SeparadorDecimal == '\0' ||
        f.FormatoFecha < 0 || !normal(t.Anyo, 9999) || !normal(t.Mes, 99) || !normal(t.Dia, 99) ||
        !normal(t.Hora, 99) || !normal(t.Minuto, 99) || !normal(t.Segundo, 99) ||
        !(t.Milisegundo == -1 || normal(t.Milisegundo, 999))) {
        out += t.ObtTexto(entre, f.SeparadorDecimal, f.SeparadorFecha, f.SeparadorHora, f.FormatoFecha);
        return;
    }
    // The longest stamp built here has 23 characters: 10 for the date, 1 between, 8 for the time
    // and 4 for the milliseconds. Wider fields have already gone to ObtTexto.
    char b[40];
    char* p = b;
    const char s = f.SeparadorFecha;
    const auto tres = [&](int a, int an, int m, int mn, int c, int cn) {
        p = digitos(p, a, an);
        *p++ = s;
        p = digitos(p, m, mn);
        *p++ = s;
        p = digitos(p, c, cn);
    };
    switch (f.FormatoFecha) {
    case 1: tres(t.Mes, 2, t.Dia, 2, t.Anyo, 4); break;
    case 2: tres(t.Anyo, 4, t.Mes, 2, t.Dia, 2); break;
    case 3: tres(t.Anyo, 4, t.Dia, 2, t.Mes, 2); break;
    default: tres(t.Dia, 2, t.Mes, 2, t.Anyo, 4); break;
    }
    *p++ = entre;
    p = digitos(p, t.Hora, 2);
    *p++ = f.SeparadorHora;
    p = digitos(p, t.Minuto, 2);
    *p++ = f.SeparadorHora;
    p = digitos(p, t.Segundo, 2);
    // -1 marks a stamp without milliseconds, so neither the separator nor the digits are written.
    if (t.Milisegundo != -1) {
        *p++ = f.SeparadorDecimal;
        p = digitos(p, t.Milisegundo, 3);
    }
    out.append(b, p);
}

void FijarLocaleExportacion(const fx::views::LocaleExportacion& locale) { localeActual() = locale; }

const fx::views::LocaleExportacion& LocaleExportacion() { return localeActual(); }

FormatoTexto DeFormatoExportacion(const fx::views::FormatoExportacion& x) {
    FormatoTexto f;
    f.Separador = x.separador;
    f.SeparadorDecimal = x.decimal;
    f.SeparadorFecha = x.separadorFecha;
    f.SeparadorHora = x.separadorHora;
    f.UnaColumna = x.unaColumna != 0;
    f.FormatoFecha = x.formatoFecha;
    return f;
}

FormatoTexto FormatoDelUsuario() {
    return DeFormatoExportacion(fx::views::FormatoGuardado(fx::views::AjustesPorDefecto(localeActual())));
}

bool LeerFormato(FormatoTexto& f) {
    const std::optional<fx::views::AjustesExportar> a = fx::views::LeerAjustesExportar(localeActual());
    if (!a) return false;
    f = DeFormatoExportacion(fx::views::FormatoGuardado(*a));
    return true;
}

std::string DameCarpetaExportacion() {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveSuite);
    // A key created just now holds no path yet, so it is not read; an empty stored path counts as
    // missing too.
    if (clave && !clave.createdNow())
        if (auto guardada = clave.readString("EXPORTPATH"); guardada && !guardada->empty())
            return fx::files::fromStored(*guardada);
    const std::string carpeta = fx::files::documentsFolder();
    // Without a key the documents folder is still the answer, but it is not stored.
    if (clave) clave.writeString("EXPORTPATH", carpeta);
    return carpeta;
}

std::string NombreSalida(const std::string& carpeta, const std::string& alias) {
    std::string nombre(fx::files::baseName(alias));
    // The dots are replaced before the extension is added, so its own dot stays: meter.1 gives
    // meter_1.TXT.
    for (char& c : nombre)
        if (c == '.') c = '_';
    return (std::filesystem::path(carpeta) / (nombre + ".TXT")).string();
}

std::string NombrePropuesto(const std::string& alias) {
    const std::string nombre(fx::files::baseName(alias));
    // a.b.c gives a.TXT; without a dot, find answers npos and substr keeps the whole name.
    return nombre.substr(0, nombre.find('.')) + ".TXT";
}

} // namespace fx::flat
