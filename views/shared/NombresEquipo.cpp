/*
 * Recognises device file names by their length and by fixed character positions, and cuts the
 * device's key out of them. DameClaveEquipo goes by length alone, so a caller that needs a genuine
 * device name has to ask EsNombreEquipo first.
 */
#include "views/shared/NombresEquipo.h"

#include "platform/strings.h"

#include <array>

namespace {

constexpr size_t kCorto = 12;
constexpr size_t kLargo = 26;
constexpr size_t kExtension = 4;

constexpr std::array<std::string_view, 5> kExtensiones = {".STD", ".EVQ", ".STP", ".H24", ".WAT"};

// Tests the half-open range [desde, hasta) without checking it against the size of s, so the
// caller must compare the length first.
bool digitos(std::string_view s, size_t desde, size_t hasta) {
    for (size_t i = desde; i < hasta; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

} // namespace

bool EsNombreEquipo(std::string_view nombre) {
    const std::string m = fx::strings::upperCp1252(nombre);
    bool forma = false;
    if (m.size() == kCorto)
        forma = (m[0] == 'S' || m[0] == 'M') && digitos(m, 4, 8);
    else if (m.size() == kLargo)
        forma = digitos(m, 0, 9) && (m[9] == 'A' || m[9] == 'B' || m[9] == 'G');
    if (!forma) return false;
    const std::string_view final = std::string_view(m).substr(m.size() - kExtension);
    for (std::string_view e : kExtensiones)
        if (final == e) return true;
    return false;
}

std::string DameClaveEquipo(std::string_view nombre) {
    if (nombre.size() == kCorto) return std::string(nombre.substr(1, 3));
    if (nombre.size() == kLargo) return std::string(nombre.substr(0, 10));
    return std::string(nombre);
}
