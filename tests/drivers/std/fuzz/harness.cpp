// libFuzzer harness of the STD driver: any bytes as a whole file, through the reader's byte-level part (the
// header, the record loop and every per-record reading the table generator relies on), then loaded by the
// driver object (one for the process, loaded anew for each input) and read with the read commands over its pages
// and properties: one part of them all, chosen by the input (FXFUZZ_RAPIDO: one series of each page). Only the
// suite's exception may leave a command; an answer sized from a header value alone meets the fuzzer's malloc
// limit.
#include "drivers/std/reader/TCabSTD.h"
#include "drivers/std/reader/TRegSTD.h"
#include "drivers/std/plugin/TDFicheroSTD.h"
#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdrecords.h"
#include "tests/support/fuzzdriver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using fxfuzz::enviar;
using fxfuzz::entero;
using fxfuzz::sumidero;

void leerBytes(std::span<const uint8_t> bytes) {
    fx::stdfile::FalloCabecera fallo;
    auto cab = TCabSTD::Leer(bytes, fallo);
    if (!cab)
        return;
    for (int i = 0; i < cab->DameNumeroValores(); ++i)
        sumidero = sumidero + cab->DameDouble(i);
    sumidero = sumidero + cab->BuscarDescriptor(313, -1, true) + cab->BuscarDescriptor(0, 14, true) +
               cab->EsDistorsionTHD() + cab->DameBytesExtra().size();
    for (bool descartar : {false, true}) {
        fx::stdfile::Opciones opciones;
        opciones.descartarIncompletos = descartar;
        fx::stdfile::Registros regs;
        if (fx::stdfile::LeerRegistros(*cab, bytes, opciones, regs) != fx::stdfile::FalloRegistros::Ninguno)
            continue;
        size_t n = 0;
        for (const auto& r : regs.registros) {
            if (++n > 64)
                break;
            for (int i = -1; i <= r.DameNumeroValores(); ++i)
                sumidero = sumidero + r.DameDouble(i) + r.TieneValor(i);
            for (int k = -1; k <= fx::stdfile::kArraysFijos; ++k)
                for (int16_t p : r.DameArray(k))
                    sumidero = sumidero + p;
            int32_t ranuras[12];
            if (r.DameMaximaDemanda(ranuras))
                sumidero = sumidero + ranuras[0] + ranuras[11];
            for (uint8_t b : r.DameDatosExtra())
                sumidero = sumidero + b;
            sumidero = sumidero + fx::stdfile::DameMilisegundos(r) + r.DameInformacion();
        }
    }
}

// One object for the process: a load replaces everything of the one before (the program reloads a changed file
// through the same object), and building the command list for every input cost more than reading the input.
fx::rekord::TDFicheroSTD& driver() {
    static auto* d = new fx::rekord::TDFicheroSTD(nullptr);
    return *d;
}

// The commands harness's sweep in this many parts, one per input.
constexpr unsigned kPartes = 64;

void leerComandos(std::span<const uint8_t> bytes) {
    const std::string ruta = fxfuzz::escribir(bytes, "fuzz.std");

    fx::rekord::TDFicheroSTD& d = driver();
    enviar(d, 10000, {}, &ruta);
    if (!d.DameGenerador())
        return;
    const int paginas = d.GetPagesNumber();
#ifdef FXFUZZ_RAPIDO
    // The last series of each page, the harmonics tables and the report count: fast enough to matter.
    for (int pagina = 0; pagina < paginas; ++pagina)
        enviar(d, 10001, {pagina, d.GetPropertyNumber(pagina) - 1});
    for (int grupo = 1000; grupo <= 9000; grupo += 4000)
        enviar(d, 10001, {13000, grupo});
    enviar(d, 201, {});
    return;
#endif
    // One part of every read command over the pages and properties, the special pages and the report cells; the
    // counts that the sweep follows are read on every input.
    fxfuzz::Reparto parte(bytes, kPartes);
    static constexpr int kLecturas[] = {10001, 10002, 10003, 10004, 10013, 10014, 10015, 10021};
    auto leer = [&](int pagina, int propiedad) {
        for (int codigo : kLecturas)
            parte.enviar(d, codigo, {pagina, propiedad});
    };
    for (int pagina = -4; pagina <= paginas; ++pagina) {
        // One page past the last, and a few properties past each page's, as out-of-range reads.
        const int propiedades = pagina >= 0 && pagina < paginas ? d.GetPropertyNumber(pagina) : 2;
        for (int propiedad = -1; propiedad <= propiedades && propiedad < 70; ++propiedad)
            leer(pagina, propiedad);
    }
    // The special pages of the command set.
    leer(1000, 1000);
    leer(1525, 1525);
    leer(1001, 1);
    leer(1001, 2);
    for (int grupo = 1000; grupo <= 9000; grupo += 1000)
        for (int k = 0; k <= 7; ++k)
            leer(13000, grupo + k);
    for (int categoria = 0; categoria < 82; ++categoria)
        parte.enviar(d, 10022, {categoria, 0});
    parte.enviar(d, 10019, {});
    parte.enviar(d, 10020, {});
    // The report tables, cell by cell while they are small.
    TValorMultiple n = enviar(d, 201, {});
    const int tablas = entero(n);
    for (int t = 0; t < tablas && t < 16; ++t) {
        TValorMultiple g = enviar(d, 203, {t});
        const int grupos = entero(g);
        for (int grupo = 0; grupo < grupos && grupo < 10; ++grupo)
            for (int columna = 0; columna < 3; ++columna)
                for (int fila = 0; fila < 2; ++fila)
                    for (int codigo = 206; codigo <= 210; ++codigo)
                        parte.enviar(d, codigo, {t, grupo, columna, fila});
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fxfuzz::prepararCarpeta("stdfuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    leerBytes(bytes);
    leerComandos(bytes);
    return 0;
}
