// libFuzzer harness of the command line: any bytes as the arguments (a NUL between two), read as the program
// reads them (the action form's groups of six, a list named first, relative paths made absolute), then handed
// over as a second instance hands them to the first one. Either nothing is written, or the list reads back
// whole: one line for the first argument and one for each later argument that is not a number, each such
// argument field 1 of its line as it was given.
#include "main/lineas.h"
#include "main/traspaso.h"
#include "platform/files.h"
#include "tests/fuzz/support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fxfuzz::clearScratch();
    std::vector<std::string> arguments;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t start = 0; size > 0 && start <= size && arguments.size() < 64;) {
        const void* nul = std::memchr(text + start, 0, size - start);
        const size_t end = nul ? static_cast<const char*>(nul) - text : size;
        arguments.emplace_back(text + start, end - start);
        start = end + 1;
    }

    if (!fx::fluxara::argumentosSinCodigo(arguments))
        for (const fx::fluxara::LineaAccion& l : fx::fluxara::gruposArgumentos(arguments))
            fxfuzz::sink = fxfuzz::sink + l.ruta.size() + l.codigo.size() + static_cast<size_t>(l.pagina) +
                           static_cast<size_t>(l.registro);
    fxfuzz::sink = fxfuzz::sink + (!arguments.empty() && fx::fluxara::esListaAcciones(arguments[0]));
    // A list named first is copied as it is; the copy is the list harness's.
    if (!arguments.empty() && fx::fluxara::esListaAcciones(arguments[0]))
        return 0;

    const std::vector<std::string> absolute = fx::fluxara::absolutizar(arguments, fxfuzz::scratch());
    const std::string target = fxfuzz::scratch() + "/ACTIONS.LIS";
    std::string error;
    if (!fx::fluxara::escribirTraspaso(absolute, target, &error)) {
        if (std::filesystem::exists(target) || error.empty())
            std::abort();
        return 0;
    }
    auto list = fx::fluxara::AbrirLista(target);
    if (!list)
        std::abort();
    std::vector<std::string> lines;
    for (std::string line; fx::fluxara::LeerLinea(*list, line);)
        lines.push_back(line);
    size_t at = 0; // the line of the argument
    for (size_t i = 0; i < absolute.size(); ++i) {
        const bool number = fx::fluxara::esArgumentoNumerico(absolute[i]);
        if (i > 0 && !number)
            ++at;
        if (at >= lines.size())
            std::abort(); // a line the first instance would not read
        if (!number && fx::fluxara::CampoLinea(1, lines[at]) != absolute[i])
            std::abort();
    }
    if (!absolute.empty() && lines.size() != at + 1)
        std::abort();
    return 0;
}
