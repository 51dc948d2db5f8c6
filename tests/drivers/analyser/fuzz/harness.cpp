// libFuzzer harness of the analyser file drivers: any bytes after the first as a whole file, first through every
// format's byte-level record reader, then loaded by the driver object of the format the first byte names (one per
// format for the process, loaded anew for each input) and read with the read, report and export commands over its
// pages, properties, tables and packs: one part of them all, chosen by the input (FXFUZZ_RAPIDO: one series of
// each page).
// Only the suite's exception may leave a command; an answer sized from a count in the file alone meets the
// fuzzer's malloc limit.
#include "drivers/analyser/eve/TDFicheroEVE.h"
#include "drivers/analyser/eve/TFileEVE.h"
#include "drivers/analyser/ggm/TDFicheroGGM.h"
#include "drivers/analyser/ggm/TFileGGM.h"
#include "drivers/analyser/j4d/TDFicheroJ4d.h"
#include "drivers/analyser/j4d/TFileJ4d.h"
#include "drivers/analyser/j4i/TDFicheroJ4i.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "drivers/analyser/j4m/TDFicheroJ4m.h"
#include "drivers/analyser/j4m/TFileJ4m.h"
#include "drivers/analyser/j4t/TDFicheroJ4t.h"
#include "drivers/analyser/j4t/TFileJ4t.h"
#include "tests/support/fuzzdriver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using fxfuzz::enviar;
using fxfuzz::entero;
using fxfuzz::sumidero;

// A few fields of the first records, so that the decoded values are used.
void sumarRegistros(const std::vector<TRegJ4m>& registros) {
    for (size_t n = 0; n < registros.size() && n < 64; ++n)
        for (int i = 0; i < 3; ++i)
            sumidero = sumidero + registros[n].DameCodigo(i) + registros[n].DameTension(i) +
                       registros[n].DameEnergiaActiva(i);
}

void sumarRegistros(const std::vector<TRegJ4i>& registros) {
    for (size_t n = 0; n < registros.size() && n < 64; ++n)
        for (int j = 0; j < registros[n].DameMuestras(); ++j)
            sumidero = sumidero + registros[n].DameMuestra(0, j) + registros[n].DameMuestra(5, j);
}

// The commands harness's sweep in this many parts, one per input.
constexpr unsigned kPartes = 64;

void leerComandos(fx::filedriver::TDFichero& d, std::span<const uint8_t> bytes, const char* extension) {
    const std::string ruta = fxfuzz::escribir(bytes, std::string("fuzz.") + extension);

    enviar(d, 10000, {}, &ruta);
    if (!d.Generador())
        return;
    const int paginas = d.GetPagesNumber();
#ifdef FXFUZZ_RAPIDO
    // The last series of each page and the report count: fast enough to matter.
    for (int pagina = 0; pagina < paginas; ++pagina)
        enviar(d, 10001, {pagina, d.GetPropertyNumber(pagina) - 1});
    enviar(d, 201, {});
    return;
#endif
    // One part of every read, report and pack command over the pages, properties, tables and packs; the counts
    // that the sweep follows are read on every input.
    fxfuzz::Reparto parte(bytes, kPartes);
    static constexpr int kLecturas[] = {10001, 10002, 10003, 10004, 10013, 10014, 10015, 10021};
    auto leer = [&](int pagina, int propiedad) {
        for (int codigo : kLecturas)
            parte.enviar(d, codigo, {pagina, propiedad});
    };
    for (int pagina = -4; pagina <= paginas; ++pagina) {
        // One page past the last, and a few properties past each page's, as out-of-range reads.
        // Every request reads the unit settings, so only the first few, the last and one past it.
        const int propiedades = pagina >= 0 && pagina < paginas ? d.GetPropertyNumber(pagina) : 2;
        for (int propiedad = -1; propiedad <= propiedades; ++propiedad)
            if (propiedad < 6 || propiedad >= propiedades - 1)
                leer(pagina, propiedad);
    }
    // The harmonic groups that stand apart from the pages.
    for (int grupo = -1; grupo <= 8; ++grupo)
        leer(12, grupo);
    for (int categoria = 0; categoria < 82; ++categoria)
        parte.enviar(d, 10022, {categoria, 0});
    parte.enviar(d, 10019, {});
    parte.enviar(d, 10020, {});
    // The report tables, cell by cell while they are small, with the tables before the first as well.
    TValorMultiple n = enviar(d, 201, {});
    const int tablas = entero(n);
    for (int t = -4; t < tablas && t < 16; ++t) {
        parte.enviar(d, 202, {t});
        TValorMultiple g = enviar(d, 203, {t});
        const int grupos = entero(g);
        for (int grupo = -1; grupo <= grupos && grupo < 10; ++grupo) {
            parte.enviar(d, 204, {t, grupo});
            parte.enviar(d, 205, {t, grupo});
            for (int columna = -1; columna < 3; ++columna)
                for (int fila = -1; fila < 2; ++fila)
                    for (int codigo = 206; codigo <= 210; ++codigo)
                        parte.enviar(d, codigo, {t, grupo, columna, fila});
        }
    }
    // The export packs and their columns.
    TValorMultiple p = enviar(d, 601, {});
    const int packs = entero(p);
    for (int k = -2; k <= packs && k < 16; ++k) {
        parte.enviar(d, 600, {k});
        parte.enviar(d, 602, {k});
        for (int columna = -1; columna < 6; ++columna) {
            parte.enviar(d, 603, {0, k, columna});
            parte.enviar(d, 604, {k, columna});
            parte.enviar(d, 605, {k, columna});
            parte.enviar(d, 606, {0, k, columna});
        }
    }
}

// One object per format for the process, as the program reloads a changed file through the object it has: a
// load replaces everything of the one before, and building an object (its command list and report grids) for
// every input cost more than reading the input.
template <class Driver>
void cargarDriver(std::span<const uint8_t> bytes, const char* extension) {
    static auto* d = new Driver(nullptr);
    leerComandos(*d, bytes, extension);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fxfuzz::prepararCarpeta("analyserfuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte names the one format whose driver loads the rest; every record reader reads it.
    if (size == 0)
        return 0;
    const int formato = data[0] % 6;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    bool neutro = false;
    {
        std::vector<TRegJ4m> registros;
        if (!fx::j4m::LeerRegistros(bytes, registros, neutro))
            sumarRegistros(registros);
    }
    {
        std::vector<TRegJ4i> registros;
        if (!fx::j4i::LeerRegistros(bytes, registros, neutro))
            sumarRegistros(registros);
    }
    {
        TCabJ4t cabecera;
        std::vector<TRegJ4t> registros;
        if (!fx::j4t::LeerFichero(bytes, cabecera, registros))
            for (size_t n = 0; n < registros.size() && n < 64; ++n)
                for (int k = -1; k <= cabecera.N; ++k)
                    sumidero = sumidero + registros[n].DameValor(k);
    }
    {
        std::vector<TRegGGM> registros;
        if (!fx::ggm::LeerRegistros(bytes, registros))
            for (size_t n = 0; n + 1 < registros.size() && n < 64; ++n)
                sumidero = sumidero + fx::ggm::Antes(registros[n], registros[n + 1], 1) +
                           fx::ggm::Texto(registros[n], 13).size();
    }
    {
        std::vector<TRegJ4d> registros;
        if (!fx::j4d::LeerRegistros(bytes, registros))
            for (size_t n = 0; n < registros.size() && n < 64; ++n) {
                registros[n].ConvertirMuestras();
                sumidero = sumidero + registros[n].DameMuestra(0) + registros[n].DameMuestra(-1);
            }
    }
    {
        TCabEVE cabecera;
        std::vector<TRegEVE> registros;
        if (!fx::eve::LeerFichero(bytes, cabecera, registros))
            sumidero = sumidero + double(registros.size()) + cabecera.DameAnyoBase() + cabecera.NumeroSerie.size();
    }
    auto carga = [formato](int k) { return formato == k; };
    if (carga(0))
        cargarDriver<fx::meanfile::TDFicheroJ4m>(bytes, "j4m");
    if (carga(1))
        cargarDriver<fx::incidex::TDFicheroEVE>(bytes, "eve");
    if (carga(2))
        cargarDriver<fx::dipfile::TDFicheroJ4d>(bytes, "j4d");
    if (carga(3))
        cargarDriver<fx::meterlog::TDFicheroGGM>(bytes, "ggm");
    if (carga(4))
        cargarDriver<fx::tallyfile::TDFicheroJ4t>(bytes, "j4t");
    if (carga(5))
        cargarDriver<fx::harmonix::TDFicheroJ4i>(bytes, "j4i");
    return 0;
}
