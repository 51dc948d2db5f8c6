// libFuzzer harness of the quality study's files: any bytes as FILTROS.NRM (listed, each filter found by name and
// its two value lines read, a filter saved over the file) and as NORMAS.NRM (records read one by one, one saved
// again).
#include "tests/fuzz/support.h"
#include "views/quality/FicheroNormas.h"
#include "views/shared/FicheroFiltros.h"
#include "views/shared/LectorTexto.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string filtros = fxfuzz::asFile(data, size, "FILTROS.NRM");
    fxfuzz::asFile(data, size, kFicheroNormas);
    bool completo = false;
    const std::vector<FiltroListado> lista = LeerFiltros("FILTROS.NRM", completo);
    for (size_t i = 0; i < lista.size() && i < 4; ++i) {
        LectorTexto f(std::string(reinterpret_cast<const char*>(data), size));
        if (BuscarFiltro(f, lista[i].nombre) != Busqueda::Encontrado)
            continue;
        for (int linea = 0; linea < 2; ++linea) {
            LineaFiltro l;
            if (!LeerLineaFiltro(f, 50, linea == 0, l))
                break;
            fxfuzz::sink = fxfuzz::sink + l.armonicos.size();
        }
    }
    std::string error;
    if (!lista.empty())
        GuardarFiltro("FILTROS.NRM", lista.back().nombre, RegistroFiltro(lista.back().nombre, "1,5", "1,5"), error);
    Norma n;
    int leidas = 0;
    for (int i = 0; i < 8; ++i)
        if (LeerNorma(i, n))
            ++leidas;
    if (leidas > 0)
        GuardarNorma(n.nombre, RegistroNorma(n), error);
    fxfuzz::sink = fxfuzz::sink + leidas + ExisteNorma("EN50160");
    return 0;
}
