#include "views/flat/FormatoTexto.h"

#include "platform/files.h"
#include "platform/settings.h"

#include <QLocale>

#include <cctype>
#include <filesystem>

namespace fx::flat {

namespace {

// The first character of a picture that is no field letter nor quote: its separator.
int separadorDe(std::string_view dibujo, int def) {
    for (char c : dibujo)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '\'' && c != ' ')
            return static_cast<unsigned char>(c);
    return def;
}

} // namespace

ValoresExportar ValoresDeLocale(char decimal, std::string_view fecha, std::string_view hora) {
    ValoresExportar v;
    const char lista = decimal == ',' ? ';' : ',';
    v.Separacion = lista == ',' ? 0 : 1;
    v.Caracter = 0;
    v.Decimal = decimal == '.' ? 1 : 0;
    v.SeparacionFecha = separadorDe(fecha, '/');
    v.SeparacionHora = separadorDe(hora, ':');
    v.UnaColumna = 0;
    const size_t d = fecha.find('d');
    const size_t m = fecha.find('M');
    const size_t y = fecha.find('y');
    const bool todos = d != std::string_view::npos && m != std::string_view::npos && y != std::string_view::npos;
    v.FormatoFecha = todos && d < m && m < y ? 0 : todos && m < d && d < y ? 1 : 2;
    return v;
}

ValoresExportar ValoresDelUsuario() {
    const QLocale l = QLocale::system();
    const QString decimal = l.decimalPoint();
    const char d = decimal.size() == 1 && decimal[0] == QLatin1Char(',') ? ',' : '.';
    return ValoresDeLocale(d, l.dateFormat(QLocale::ShortFormat).toStdString(),
                           l.timeFormat(QLocale::ShortFormat).toStdString());
}

FormatoTexto DecodificarFormato(const ValoresExportar& v) {
    FormatoTexto f;
    if (v.Separacion == 0)
        f.Separador = ',';
    else if (v.Separacion == 2)
        f.Separador = ' ';
    else if (v.Separacion == 3 && v.Caracter != 0)
        f.Separador = static_cast<char>(v.Caracter);
    else
        f.Separador = ';';
    f.SeparadorDecimal = v.Decimal != 0 ? '.' : ',';
    f.SeparadorFecha = v.SeparacionFecha != 0 ? static_cast<char>(v.SeparacionFecha) : '/';
    f.SeparadorHora = v.SeparacionHora != 0 ? static_cast<char>(v.SeparacionHora) : ':';
    f.UnaColumna = v.UnaColumna == 1;
    f.FormatoFecha = v.FormatoFecha;
    return f;
}

FormatoTexto FormatoDelUsuario() { return DecodificarFormato(ValoresDelUsuario()); }

bool LeerFormato(FormatoTexto& f) {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveExportar);
    if (!clave) return false;
    const ValoresExportar d = ValoresDelUsuario();
    // dword() creates a missing value with its default and keeps a present one.
    ValoresExportar v;
    v.Separacion = clave.dword("SEPARACION", d.Separacion);
    v.Caracter = clave.dword("CARACTER", d.Caracter);
    v.Decimal = clave.dword("DECIMAL", d.Decimal);
    v.SeparacionFecha = clave.dword("SEPARACIONFECHA", d.SeparacionFecha);
    v.SeparacionHora = clave.dword("SEPARACIONHORA", d.SeparacionHora);
    v.UnaColumna = clave.dword("UNACOLUMNA", d.UnaColumna);
    v.FormatoFecha = clave.dword("FORMATOFECHA", d.FormatoFecha);
    f = DecodificarFormato(v);
    return true;
}

std::string DameCarpetaExportacion() {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveSuite);
    if (clave && !clave.createdNow())
        if (auto guardada = clave.readString("EXPORTPATH"); guardada && !guardada->empty())
            return fx::files::fromStored(*guardada);
    const std::string carpeta = fx::files::documentsFolder();
    if (clave) clave.writeString("EXPORTPATH", carpeta);
    return carpeta;
}

std::string NombreSalida(const std::string& carpeta, const std::string& alias) {
    std::string nombre(fx::files::baseName(alias));
    for (char& c : nombre)
        if (c == '.') c = '_';
    return (std::filesystem::path(carpeta) / (nombre + ".TXT")).string();
}

std::string NombrePropuesto(const std::string& alias) {
    const std::string nombre(fx::files::baseName(alias));
    return nombre.substr(0, nombre.find('.')) + ".TXT";
}

} // namespace fx::flat
