#include "views/export/RegistroExportadores.h"

#include <map>

namespace fx::exportar {
namespace {

std::map<int, CrearExportador>& registro() {
    static std::map<int, CrearExportador> r;
    return r;
}

// The kinds whose exporter is built here.
CrearExportador propio(int) { return nullptr; }

} // namespace

void registrarExportador(int tipo, CrearExportador crear) {
    if (crear)
        registro()[tipo] = crear;
    else
        registro().erase(tipo);
}

CrearExportador exportadorDeTipo(int tipo) {
    const auto it = registro().find(tipo);
    return it != registro().end() ? it->second : propio(tipo);
}

} // namespace fx::exportar
