#include "views/flat/FormatoTexto.h"

#include "platform/files.h"
#include "platform/settings.h"

#include <filesystem>

namespace fx::flat {

namespace {

fx::views::LocaleExportacion& localeActual() {
    static fx::views::LocaleExportacion l;
    return l;
}

} // namespace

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
