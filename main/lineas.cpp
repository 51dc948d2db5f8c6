/*
 * Turns automation lists and command-line arguments into LineaAccion records. LeerLinea pulls
 * lines from the reader that AbrirLista opens, CampoLinea cuts out one field at a time and
 * leerEntero converts the numeric ones, so interpretarLinea and gruposArgumentos give the same
 * kind of record from either source. The reading position lives in the caller's LectorLista.
 */
#include "main/lineas.h"

#include "main/lectorlista.h"
#include "platform/files.h"
#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace fx::fluxara {

namespace {
bool esSeparador(char c) { return c == ',' || c == ' '; }
} // namespace

std::optional<LectorLista> AbrirLista(const std::string& ruta) {
    return LectorLista::abrir(ruta, static_cast<size_t>(kLargoLinea));
}

bool LeerLinea(LectorLista& lista, std::string& linea) {
    for (;;) {
        if (!lista.next(linea)) {
            // Clearing the line makes the end of the data come out as false below.
            linea.clear();
            break;
        }
        // A UTF-8 byte-order mark (what Windows Notepad writes first) would make an absolute path relative.
        if (linea.compare(0, 3, "\xEF\xBB\xBF") == 0)
            linea.erase(0, 3);
        // A cut line goes round the loop again instead of returning, so it does not end the
        // caller's loop as an empty line would.
        if (!lista.cortada())
            break;
        std::fprintf(stderr, "fluxara: a list line of more than %d characters is skipped: %.60s...\n", kLargoLinea,
                     linea.c_str());
    }
    return !linea.empty();
}

std::string CampoLinea(int n, const std::string& linea) {
    size_t i = 0;
    bool entreComillas = false;
    // Each separator outside quotes uses up one field: with "a,b",4 and n = 2 the quoted comma is
    // passed over and the next one leaves i at the 4. Separators are not merged, so in a, b field
    // 2 is empty and b is field 3.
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

int32_t leerEntero(const std::string& campo) {
    size_t i = 0;
    while (i < campo.size() && (campo[i] == ' ' || (campo[i] >= '\t' && campo[i] <= '\r')))
        ++i;
    bool negativo = false;
    if (i < campo.size() && (campo[i] == '+' || campo[i] == '-'))
        negativo = campo[i++] == '-';
    int64_t valor = 0;
    // The cap of 2^32 keeps the next multiplication far inside 64 bits and still lies beyond both
    // 32-bit limits, so 99999999999 ends as 2147483647 and -99999999999 as -2147483648.
    for (; i < campo.size() && campo[i] >= '0' && campo[i] <= '9'; ++i)
        valor = std::min<int64_t>(valor * 10 + (campo[i] - '0'), int64_t{1} << 32);
    valor = negativo ? -valor : valor;
    return static_cast<int32_t>(std::clamp<int64_t>(valor, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

LineaAccion interpretarLinea(const std::string& linea) {
    LineaAccion l;
    l.ruta = CampoLinea(1, linea);
    l.codigo = CampoLinea(2, linea);
    l.pagina = leerEntero(CampoLinea(3, linea));
    l.propiedad = leerEntero(CampoLinea(4, linea));
    l.agrupacion = leerEntero(CampoLinea(5, linea));
    l.registro = leerEntero(CampoLinea(6, linea));
    return l;
}

std::vector<LineaAccion> gruposArgumentos(const std::vector<std::string>& a) {
    const auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
    std::vector<LineaAccion> grupos;
    // Eight arguments give two groups: the second takes arguments 6 and 7, and its four numbers
    // are read from empty strings as 0.
    for (size_t g = 0; g < a.size(); g += 6)
        grupos.push_back({arg(g), arg(g + 1), leerEntero(arg(g + 2)), leerEntero(arg(g + 3)), leerEntero(arg(g + 4)),
                          leerEntero(arg(g + 5))});
    return grupos;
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
    // The comparison is on the whole text, so "4" is a code but "04" is not.
    static const std::array<const char*, 6> codigos{"0", "1", "2", "3", "4", "5"};
    for (const char* c : codigos)
        if (argumentos[1] == c)
            return false;
    return true;
}

} // namespace fx::fluxara
