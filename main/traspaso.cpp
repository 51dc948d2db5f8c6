#include "main/traspaso.h"

#include "main/lineas.h"
#include "platform/files.h"

#include <filesystem>

namespace fx::fluxara {

std::string rutaAcciones() { return fx::files::dataFile(kNombreAcciones); }

bool esListaAcciones(const std::string& argumento) { return argumento.find(kNombreAcciones) != std::string::npos; }

std::string componerAcciones(const std::vector<std::string>& argumentos) {
    std::string lista;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (esArgumentoNumerico(a)) {
            lista += a;
        } else {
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
        if (a.empty() || a == "CLOSE" || esArgumentoNumerico(a) || a.front() == '/')
            absolutos.push_back(a);
        else
            absolutos.push_back((std::filesystem::path(carpeta) / a).string());
    }
    return absolutos;
}

bool escribirTraspaso(const std::vector<std::string>& argumentos, const std::string& destino, std::string* error) {
    auto fallo = [&](std::string porque) {
        if (error)
            *error = std::move(porque);
        return false;
    };
    if (destino.empty())
        return fallo("the data folder is not available");
    if (!argumentos.empty() && esListaAcciones(argumentos.front())) {
        auto bytes = fx::files::readAll(argumentos.front());
        if (!bytes)
            return fallo("cannot read " + argumentos.front());
        return fx::files::writeAtomic(destino, *bytes, 0600, error);
    }
    for (const std::string& a : argumentos)
        if (a.find_first_of("\r\n\"\x1a") != std::string::npos)
            return fallo("an argument holds a line break or a double quote, which a list line cannot carry: " + a);
    return fx::files::writeAtomic(destino, componerAcciones(argumentos), 0600, error);
}

} // namespace fx::fluxara
