#include "main/lineas.h"

#include "platform/files.h"
#include "platform/numbers.h"

#include <array>
#include <cstdio>

namespace fx::fluxara {

namespace {
bool esSeparador(char c) { return c == ',' || c == ' '; }
} // namespace

std::optional<fx::files::LineReader> AbrirLista(const std::string& ruta) {
    return fx::files::LineReader::open(ruta, {.stopAtCtrlZ = true});
}

bool LeerLinea(fx::files::LineReader& lista, std::string& linea) {
    for (;;) {
        if (!lista.next(linea)) {
            linea.clear();
            break;
        }
        if (linea.size() <= static_cast<size_t>(kLargoLinea))
            break;
        std::fprintf(stderr, "fluxara: a list line of more than %d characters is skipped: %.60s...\n", kLargoLinea,
                     linea.c_str());
    }
    return !linea.empty();
}

std::string CampoLinea(int n, const std::string& linea) {
    size_t i = 0;
    bool entreComillas = false;
    while (n > 1 && i < linea.size()) {
        char c = linea[i++];
        if (c == '"')
            entreComillas = !entreComillas;
        else if (!entreComillas && esSeparador(c))
            --n;
    }
    std::string campo;
    for (; i < linea.size(); ++i) {
        char c = linea[i];
        if (c == '"') {
            entreComillas = !entreComillas;
            continue;
        }
        if (!entreComillas && esSeparador(c))
            break;
        campo += c;
    }
    return campo;
}

std::int64_t TamanoFichero(const std::string& ruta) { return fx::files::fileSize(ruta); }

bool esArgumentoNumerico(const std::string& argumento) {
    constexpr int kNoNumero = -9999;
    std::string_view texto(argumento);
    while (!texto.empty() && texto.front() == ' ')
        texto.remove_prefix(1);
    return fx::numbers::parseInt32(texto).value_or(kNoNumero) != kNoNumero;
}

bool argumentosSinCodigo(const std::vector<std::string>& argumentos) {
    if (argumentos.size() <= 1)
        return true;
    static const std::array<const char*, 6> codigos{"0", "1", "2", "3", "4", "5"};
    for (const char* c : codigos)
        if (argumentos[1] == c)
            return false;
    return true;
}

} // namespace fx::fluxara
