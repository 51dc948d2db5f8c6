// What opening many files through one automation list costs, the whole program from its start to its close: 168
// one-day STD files of the sample generator in one ACTIONS.LIS ending in CLOSE, run by the real program from its
// program folder, next to a bare Qt program that shows an MDI main window and reads, checks and keeps the same
// files (bench_open_many_peer). Each side is also run with a list of CLOSE alone, and the pair of the list's own
// cost is each side's whole run less its empty one. Medians of nine interleaved rounds; the peak resident size of
// each process is a counter.
//
// Run in a Release build: build-release/bench/bench_open_many (offscreen).
#include "bench/support/pares.h"
#include "bench/support/proceso.h"
#include "drivers/std/reader/TFileSTD.h"
#include "tools/stdgen/stdgen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kCarpeta = FXBENCH_BUILD_DIR "/bench-data/open_many";
constexpr int kFicheros = 168;

struct Muestra {
    std::string lista, vacia; // the list of every file, the list of CLOSE alone
    std::string cabecera, registro, tiempo; // the layout the peer is given
    std::string ultimo;                     // the last file of the list
    int64_t registros = 0;                  // records of all the files
};

const Muestra& muestra() {
    static const Muestra m = [] {
        Muestra m;
        const std::string datos = kCarpeta + "/files";
        fs::create_directories(datos);
        std::ofstream lista(kCarpeta + "/ACTIONS.LIS", std::ios::binary);
        for (int i = 0; i < kFicheros; ++i) {
            char nombre[32];
            std::snprintf(nombre, sizeof nombre, "/D%03d.STD", i);
            const std::string ruta = datos + nombre;
            if (!fs::exists(ruta)) {
                fx::stdgen::Options o;
                o.dia = 1 + i % 28;
                o.mes = 1 + i / 28;
                fx::stdgen::Resumen r;
                std::string error;
                if (!fx::stdgen::generar(o, ruta + ".tmp", r, error)) {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    std::exit(1);
                }
                fs::rename(ruta + ".tmp", ruta);
            }
            lista << ruta << "\r\n";
            m.ultimo = ruta;
        }
        lista << "CLOSE\r\n";
        std::ofstream(kCarpeta + "/EMPTY.ACTIONS.LIS", std::ios::binary) << "CLOSE\r\n";
        m.lista = kCarpeta + "/ACTIONS.LIS";
        m.vacia = kCarpeta + "/EMPTY.ACTIONS.LIS";
        TFileSTD f(0, m.ultimo);
        if (f.Cargar(m.ultimo) != 0)
            std::exit(1);
        m.cabecera = std::to_string(f.DameSizeCabecera());
        m.registro = std::to_string(f.DameSizeRegistro(0));
        const TRegSTD& r0 = *f.DameRegistros().begin();
        const fx::stdfile::Disposicion& d = *r0.DameDisposicion();
        m.tiempo = std::to_string(d.campos[size_t(d.tiempo)].offset);
        m.registros = int64_t(f.DameRegistros().size()) * kFicheros;
        return m;
    }();
    return m;
}

using fxbench::Corrida;

// One process from its start to its end, its stdout into a file.
Corrida correr(std::vector<std::string> args) {
    return fxbench::correrProceso(std::move(args), kCarpeta + "/stdout.txt");
}

Corrida proyecto(const std::string& lista) { return correr({FXBENCH_BIN_DIR "/fluxara", lista}); }
Corrida peer(const std::string& lista) {
    const Muestra& m = muestra();
    return correr({FXBENCH_BUILD_DIR "/bench/bench_open_many_peer", lista, m.cabecera, m.registro, m.tiempo});
}

// The program filed the list's last file as the newest recent one.
bool abrioLaLista() {
    std::ifstream in(std::string(std::getenv("FLUXARA_CONFIG_HOME")) + "/user.ini");
    std::string texto((std::istreambuf_iterator<char>(in)), {});
    return texto.find(muestra().ultimo) != std::string::npos;
}

constexpr int kVueltas = 9;

// The four runs interleaved: 0 the project's list, 1 its empty list, 2 the peer's list, 3 its empty list.
const fxbench::Medianas& medianas() {
    static const fxbench::Medianas r = [] {
        const Muestra& m = muestra();
        return fxbench::medianasIntercaladas(
            kVueltas,
            {[&m] { return proyecto(m.lista); }, [&m] { return proyecto(m.vacia); }, [&m] { return peer(m.lista); },
             [&m] { return peer(m.vacia); }},
            [&m](size_t k, const Corrida& c) -> std::string {
                if (c.estado != 0)
                    return k < 2 ? "the program failed" : "the peer failed";
                if (k == 2 && c.salida != std::to_string(m.registros))
                    return "the peer kept " + c.salida + " records, not " + std::to_string(m.registros);
                if (k == 0 && !abrioLaLista())
                    return "the program did not file the list's last file as recent";
                return {};
            });
    }();
    return r;
}

void BM_Lista(benchmark::State& state, int k) { fxbench::informarCorrida(state, medianas(), size_t(k)); }

BENCHMARK_CAPTURE(BM_Lista, project, 0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lista, project_empty, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lista, peer, 2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lista, peer_empty, 3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fxbench::prepararCarpetas(kCarpeta);
    muestra();
    proyecto(muestra().lista); // the settings as a second run finds them
    const char* n = "/iterations:1/manual_time";
    auto nombre = [n](const char* caso) { return std::string("BM_Lista/") + caso + n; };
    return fxbench::ejecutarConPares(
        argc, argv,
        {{"open 168 one-day files through one ACTIONS.LIS, whole process", nombre("project"), nombre("peer")},
         {"the same, the list's own cost (less a run of CLOSE alone)", nombre("project"), nombre("peer"),
          nombre("project_empty"), nombre("peer_empty")}});
}
