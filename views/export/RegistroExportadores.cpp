#include "views/export/RegistroExportadores.h"

#include "views/export/TWExportarMedida.h"

#include <map>

namespace fx::exportar {
namespace {

std::map<int, CrearExportador>& registro() {
    static std::map<int, CrearExportador> r;
    return r;
}

template <int Titulo, bool Seis, ReglasMedida::Unidad U, bool Periodo>
std::unique_ptr<TWExportarGenerica> medida(const ContextoExportacion& contexto,
                                           fx::views::ColumnasSeries& c) {
    ReglasMedida r;
    r.titulo = Titulo;
    r.seisConDatos = Seis;
    r.unidad = U;
    r.periodoDeDatos = Periodo;
    return std::make_unique<TWExportarMedida>(contexto, c, r);
}

CrearExportador propio(int tipo) {
    using U = ReglasMedida::Unidad;
    switch (tipo) {
    case 0:
        return &medida<-1, false, U::SalvoVaciaBlancoInterrogacion, true>;
    default:
        return nullptr;
    }
}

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
