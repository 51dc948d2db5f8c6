/*
 * Translates between language codes, locale ids and names, lists the languages found beside the
 * program and stores the user's choice. Codes become ids through the table file, but ids become
 * codes and names through a built-in list, so an id taken from the table may be unknown to that
 * list. GuardarIdioma and EscribirLocales write different settings and neither calls the other, so
 * a complete change of language needs both.
 */
#include "main/idiomas.h"

#include "main/registro.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <QLocale>

#include <charconv>
#include <filesystem>
#include <set>

namespace fx::fluxara {

namespace {
constexpr const char* kClaveDialmark = "Software\\Tessaly\\Dialmark";
constexpr const char* kTablaIdiomas = "QLX.IEG";
constexpr size_t kLargoLinea = 98;

struct Lengua {
    int32_t primario; // the primary language of a locale id (its low 10 bits)
    const char* codigo;
    QLocale::Language qt;
};
// The abbreviations of the languages the suite ships, by primary language.
constexpr Lengua kLenguas[] = {
    {0x04, "ch", QLocale::Chinese},  {0x05, "cs", QLocale::Czech},   {0x07, "de", QLocale::German},
    {0x09, "en", QLocale::English},  {0x0A, "es", QLocale::Spanish}, {0x0C, "fr", QLocale::French},
    {0x10, "it", QLocale::Italian},  {0x13, "nl", QLocale::Dutch},   {0x15, "pl", QLocale::Polish},
    {0x16, "pt", QLocale::Portuguese}, {0x19, "ru", QLocale::Russian}, {0x1D, "sv", QLocale::Swedish},
    {0x0E, "hu", QLocale::Hungarian}, {0x1F, "tr", QLocale::Turkish}, {0x08, "el", QLocale::Greek},
};

// The mask drops the regional part: 3082 (0x0C0A) and 1034 (0x040A) both leave 0x0A and find "es".
// Null for a language not listed.
const Lengua* lengua(int32_t id) {
    for (const Lengua& l : kLenguas)
        if (l.primario == (id & 0x3FF))
            return &l;
    return nullptr;
}

struct Dialmark {
    const char* codigo;
    int32_t id;
};
// The ids equal the primary languages in kLenguas, but nl, sv, hu, tr and el have no entry here,
// so choosing one of them deletes Dialmark's value.
constexpr Dialmark kIdiomasDialmark[] = {{"es", 10}, {"en", 9},  {"de", 7}, {"it", 16}, {"fr", 12},
                                         {"pl", 21}, {"cs", 5},  {"ru", 25}, {"pt", 22}, {"ch", 4}};

// A missing table and an empty one both come back as an empty string, which LlenarIdiomas takes as
// no languages.
std::string tablaIdiomas() {
    const std::string ruta = fx::files::programFile(kTablaIdiomas);
    return ruta.empty() ? std::string() : fx::files::readAll(ruta).value_or(std::string());
}
} // namespace

int32_t BuscarCodigo(std::string codigo, const std::string& tabla) {
    codigo = fx::strings::upperCp1252(codigo);
    fx::files::LineReader lineas(tabla, {.maxChars = kLargoLinea});
    std::string linea;
    while (lineas.next(linea) && !linea.empty()) {
        const size_t coma = linea.find(',');
        // The whole field before the comma must be equal, so "EN" does not match "ENG,9". Only the
        // wanted code is put in capitals; the table's field is compared as written.
        if (coma == std::string::npos || linea.compare(0, coma, codigo) != 0)
            continue;
        int32_t id = 0;
        const char* inicio = linea.data() + coma + 1;
        // from_chars does not skip blanks itself. "ES, 3082" gives 3082; when no number can be
        // read, id keeps its 0 and that is returned.
        while (inicio < linea.data() + linea.size() && *inicio == ' ')
            ++inicio;
        std::from_chars(inicio, linea.data() + linea.size(), id);
        return id;
    }
    return -1;
}

std::vector<int32_t> LlenarIdiomas() {
    std::vector<int32_t> ids;
    const std::string tabla = tablaIdiomas();
    if (tabla.empty())
        return ids;
    if (const int32_t ingles = BuscarCodigo("EN", tabla); ingles >= 0)
        ids.push_back(ingles);
    const std::string programa(fx::files::baseName(fx::files::programPath()));
    // The directory is read in no defined order; the set sorts the names so the list comes out the
    // same each time.
    std::set<std::string> nombres;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and the list then holds at most English.
    for (const auto& e : std::filesystem::directory_iterator(fx::files::programFolder(), ec))
        nombres.insert(e.path().filename().string());
    for (const std::string& nombre : nombres) {
        // "<program>.<CODE>": the program's stem compared as the platform names files, without regard to case.
        const size_t punto = nombre.find('.');
        if (punto == std::string::npos ||
            !fx::strings::equalNoCase(std::string_view(nombre).substr(0, punto),
                                      std::string_view(programa).substr(0, programa.find('.'))))
            continue;
        // Everything after the first dot is the code: "fluxara.fr" gives "FR", while
        // "fluxara.fr.old" gives "FR.OLD", which must itself be in the table to count.
        const std::string codigo = fx::strings::upperCp1252(nombre.substr(punto + 1));
        // English was already placed at the front, whether or not a module for it exists; without
        // this it would be listed twice.
        if (codigo == "EN")
            continue;
        if (const int32_t id = BuscarCodigo(codigo, tabla); id >= 0)
            ids.push_back(id);
    }
    return ids;
}

std::string CodigoDeId(int32_t id) {
    // 33280 is 0x8200, whose low ten bits are 0x200 and match no entry of kLenguas, so it must be
    // caught before the lookup.
    if (id == kIdChecoPropio)
        return "cs";
    const Lengua* l = lengua(id);
    return l ? l->codigo : std::string();
}

std::string NombreDeId(int32_t id) {
    if (id == kIdChecoPropio)
        return "Czech";
    const Lengua* l = lengua(id);
    // An unknown id is shown as its number, so the list never has a blank entry for it.
    return l ? QLocale(l->qt).nativeLanguageName().toStdString() : std::to_string(id);
}

std::optional<int32_t> IdiomaDialmark(const std::string& codigo) {
    for (const Dialmark& d : kIdiomasDialmark)
        if (codigo == d.codigo)
            return d.id;
    return std::nullopt;
}

int32_t LeerIdioma() {
    return fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara).dword("IDIOMA", 0);
}

void GuardarIdioma(const std::optional<std::string>& codigo, int32_t indice) {
    const auto dialmark = fx::settings::Key::create(fx::settings::Scope::User, kClaveDialmark);
    // IdiomaDialmark compares exactly against small letters, hence the lowering. No code and an
    // unknown code both end as nullopt and take the delete branch.
    const std::optional<int32_t> id = codigo ? IdiomaDialmark(fx::strings::lowerCp1252(*codigo)) : std::nullopt;
    if (id)
        dialmark.writeDword("Language", *id);
    else
        dialmark.deleteValue("Language");
    fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara).writeDword("IDIOMA", indice);
}

void EscribirLocale(const std::string& nombre, const std::string& texto) {
    fx::settings::Key::create(fx::settings::Scope::User, fx::strings::kLocaleKey).writeString(nombre, texto);
}

void EscribirLocales(const std::string& codigo) {
    // The program is entered under its full path, the libraries below under their bare file names.
    EscribirLocale(fx::files::programPath(), codigo);
    std::set<std::string> bibliotecas;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fx::files::programFolder(), ec)) {
        const std::string nombre = e.path().filename().string();
        // The length test keeps the subtraction from wrapping round and demands a stem: "a.qlx"
        // passes, ".qlx" does not.
        if (nombre.size() > 4 && fx::strings::equalNoCase(std::string_view(nombre).substr(nombre.size() - 4), ".qlx"))
            bibliotecas.insert(nombre);
    }
    for (const std::string& nombre : bibliotecas)
        EscribirLocale(nombre, codigo);
}

} // namespace fx::fluxara
