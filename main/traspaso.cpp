/*
 * Turns the arguments of a second program instance into the list file that the running one reads.
 * absolutizar fixes relative paths, componerAcciones lays the arguments out as lines, and
 * escribirTraspaso checks the result and writes it. escribirTraspaso stores paths as it gets them,
 * so relative ones must go through absolutizar first. All checks come before the single write, so
 * a refused hand-over leaves the destination as it was.
 */
#include "main/traspaso.h"

#include "main/lineas.h"
#include "platform/files.h"

#include <filesystem>

namespace fx::fluxara {

std::string rutaAcciones() { return fx::files::dataFile(kNombreAcciones); }

bool esListaAcciones(const std::string& argumento) { return argumento.find(kNombreAcciones) != std::string::npos; }

// The arguments /d/a, 5, /d/b give the line "/d/a" 5 and then the line "/d/b". No arguments at all
// give a lone CR LF.
std::string componerAcciones(const std::vector<std::string>& argumentos) {
    std::string lista;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (esArgumentoNumerico(a)) {
            lista += a;
        } else {
            // The break goes before a path, not after it, so that the numbers that follow can
            // still join its line; the first argument needs none.
            if (i > 0)
                lista += "\r\n";
            lista += '"' + a + '"';
        }
        lista += ' ';
    }
    lista += "\r\n";
    return lista;
}

std::vector<std::string> absolutizar(const std::vector<std::string>& argumentos, const std::string& carpeta) {
    std::vector<std::string> absolutos;
    absolutos.reserve(argumentos.size());
    for (const std::string& a : argumentos) {
        // The test for empty comes first because front() needs at least one character.
        if (a.empty() || a == "CLOSE" || esArgumentoNumerico(a) || a.front() == '/')
            absolutos.push_back(a);
        else
            absolutos.push_back((std::filesystem::path(carpeta) / a).string());
    }
    return absolutos;
}

namespace {
// The first line of a list that the first instance would not take whole; empty when there is none.
std::string lineaDemasiadoLarga(const std::string& lista) {
    // Reading ends at Ctrl-Z, so what follows it is not measured. A line of exactly kLargoLinea
    // characters passes.
    fx::files::LineReader lineas(lista, {.stopAtCtrlZ = true});
    for (std::string l; lineas.next(l);)
        if (l.size() > static_cast<size_t>(kLargoLinea))
            return l;
    return {};
}
} // namespace

bool escribirTraspaso(const std::vector<std::string>& argumentos, const std::string& destino, std::string* error) {
    auto fallo = [&](std::string porque) {
        if (error)
            *error = std::move(porque);
        return false;
    };
    const std::string demasiado =
        "characters, which the running Fluxara cannot take (at most " + std::to_string(kLargoLinea) + "): ";
    if (destino.empty())
        return fallo("the data folder is not available");
    // A named list is copied byte for byte: only its line lengths are checked, and any further
    // arguments are not written.
    if (!argumentos.empty() && esListaAcciones(argumentos.front())) {
        auto bytes = fx::files::readAll(argumentos.front());
        if (!bytes)
            return fallo("cannot read " + argumentos.front());
        if (const std::string l = lineaDemasiadoLarga(*bytes); !l.empty())
            return fallo("a line of " + argumentos.front() + " has " + std::to_string(l.size()) + " " + demasiado +
                         l.substr(0, 60) + "...");
        return fx::files::writeAtomic(destino, *bytes, 0600, error);
    }
    for (const std::string& a : argumentos) {
        if (a.find_first_of("\r\n\"\x1a") != std::string::npos)
            return fallo("an argument holds a line break or a double quote, which a list line cannot carry: " + a);
        if (a.size() > static_cast<size_t>(kLargoRuta))
            return fallo("a path of more than " + std::to_string(kLargoRuta) +
                         " characters cannot be handed over: " + a.substr(0, 60) + "...");
    }
    // Each argument may be short enough and the line still too long, since quotes, blanks and any
    // number of numeric arguments add to it; hence this second check on the finished text.
    const std::string lista = componerAcciones(argumentos);
    if (const std::string l = lineaDemasiadoLarga(lista); !l.empty())
        return fallo("a hand-over line would have " + std::to_string(l.size()) + " " + demasiado + l.substr(0, 60) +
                     "...");
    return fx::files::writeAtomic(destino, lista, 0600, error);
}

} // namespace fx::fluxara
