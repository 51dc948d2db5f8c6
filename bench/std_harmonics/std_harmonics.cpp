// The harmonic analysis of STD wave forms: how long it takes and what it holds at its peak for 10 000 and
// 100 000 records of seven one-cycle arrays of 128 points, against what keeping every table would cost.
//
// The recordings are written once into the build folder (about 18 and 180 MB). Memory is the peak resident
// size above what the loaded file already holds.
#include "bench/support/benchhome.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/harmonics/stdharmonics.h"
#include "tests/fixtures/stdfile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace fx::stdfile;

namespace {

constexpr int kPuntos = 128;
constexpr int kArrays[] = {0, 1, 2, 3, 4, 5, 143};
const std::string kCarpeta = FXBENCH_DATA_DIR;

std::string ruta(int registros) { return kCarpeta + "/harmonics-" + std::to_string(registros) + ".std"; }

// Three-phase voltages and currents with a few harmonics that drift from record to record, and a neutral.
void escribir(int registros, const std::string& destino) {
    fxfix::StdFile f;
    f.header = {{fxfix::desc(fxfix::U16, 300), 2000}};
    f.variables = {fxfix::desc(fxfix::U32, 313)};
    for (int a : kArrays)
        f.variables.push_back(fxfix::arrayDesc(fxfix::WORDS, 8, a)); // 256 bytes, 128 points
    fxfix::Bytes bytes = fxfix::headerBytes(f);
    const uint16_t tamanyo = fxfix::recordSizeOf(f);
    for (int r = 0; r < registros; ++r) {
        std::vector<fxfix::Value> valores = {
            fxfix::timeWord(2023 + r / 525600, 1 + r / 43200 % 12, 1 + r / 1440 % 28, r / 60 % 24, r % 60, 0)};
        for (int k = 0; k < 7; ++k) {
            fxfix::Words w(kPuntos);
            const double amplitud = k < 3 ? 3000 : k < 6 ? 1500 + 10 * (r % 50) : 300;
            for (int i = 0; i < kPuntos; ++i) {
                const double x = 2 * M_PI * i / kPuntos - 2 * M_PI / 3 * (k % 3) + 0.001 * r;
                const double y = amplitud * (std::sin(x) + 0.05 * std::sin(3 * x + 0.2) + 0.03 * std::sin(5 * x) +
                                             0.01 * std::sin(11 * x + 0.0001 * r));
                w[static_cast<size_t>(i)] = int16_t(std::lround(y));
            }
            valores.push_back(w);
        }
        fxfix::appendRecord(f, fxfix::Record(valores), tamanyo, bytes);
    }
    std::ofstream(destino + ".tmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    fs::rename(destino + ".tmp", destino);
}

// VmHWM and VmRSS of the process [kB].
long memoria(const std::string& campo) {
    std::ifstream status("/proc/self/status");
    for (std::string linea; std::getline(status, linea);)
        if (linea.rfind(campo, 0) == 0) {
            std::istringstream in(linea.substr(campo.size()));
            long kb = -1;
            in >> kb;
            return kb;
        }
    return -1;
}

// The peak resident size from now on, above the present size [MB].
class Pico {
public:
    Pico() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // resets VmHWM to VmRSS
        base_ = memoria("VmRSS:");
    }
    double mb() const { return double(memoria("VmHWM:") - base_) / 1024; }

private:
    long base_ = 0;
};

// One loaded recording per size, kept for all the benchmarks of that size.
struct Cargado {
    std::unique_ptr<TFileSTD> fichero;
    std::unique_ptr<FuenteSTD> fuente;
};

const Cargado& cargado(int registros) {
    static std::map<int, Cargado> cargados;
    Cargado& c = cargados[registros];
    if (!c.fichero) {
        const std::string r = ruta(registros);
        if (!fs::exists(r))
            escribir(registros, r);
        c.fichero = std::make_unique<TFileSTD>(0, r);
        if (c.fichero->Cargar(r) != 0) {
            std::fprintf(stderr, "%s does not load\n", r.c_str());
            std::exit(1);
        }
        c.fuente = std::make_unique<FuenteSTD>(*c.fichero);
    }
    return c;
}

constexpr TablaOrdenes kTablas[] = {TablaOrdenes::Magnitudes, TablaOrdenes::Interarmonicos, TablaOrdenes::Fases,
                                    TablaOrdenes::FasesRelativas};
constexpr ValorRegistro kValores[] = {ValorRegistro::RMS, ValorRegistro::D, ValorRegistro::THD,
                                      ValorRegistro::Fundamental, ValorRegistro::FaseFundamental};

void contadores(benchmark::State& state, int registros, double picoMb) {
    const double w = double(registros) * ArmonicosPorPuntos(kPuntos);
    // Every table kept as doubles, as an analysis worked out whole at load would: per series the five
    // per-record values, the points of both families and four per-order tables.
    const double entero = 7 * (5.0 * registros + 2.0 * kPuntos * registros + 4 * w) * 8 / (1 << 20);
    state.counters["records"] = registros;
    state.counters["peak_MB"] = picoMb;
    state.counters["all_tables_MB"] = entero;
}

// Runs `trabajo` once per iteration and reports the largest peak above the loaded file.
template <class F> void medir(benchmark::State& state, int registros, int64_t elementos, F&& trabajo) {
    double picoMb = 0;
    for (auto _ : state) {
        Pico pico;
        trabajo();
        state.PauseTiming();
        picoMb = std::max(picoMb, pico.mb());
        state.ResumeTiming();
    }
    contadores(state, registros, picoMb);
    state.SetItemsProcessed(int64_t(state.iterations()) * elementos);
}

// Every table and value of every series, as the harmonics pages and export packs ask for them.
void BM_AnalisisCompleta(benchmark::State& state) {
    const int registros = static_cast<int>(state.range(0));
    const Cargado& c = cargado(registros);
    medir(state, registros, registros, [&] {
        TArmonicos a(*c.fuente);
        for (int s = 0; s < kSeriesOnda; ++s) {
            for (ValorRegistro v : kValores)
                benchmark::DoNotOptimize(a.DameValores(v, s).data());
            for (TablaOrdenes t : kTablas)
                benchmark::DoNotOptimize(a.DameTabla(t, s).data());
        }
    });
}

// One per-order table once the per-record values it refers to are kept: a page read again.
void BM_UnaTabla(benchmark::State& state) {
    const int registros = static_cast<int>(state.range(0));
    const Cargado& c = cargado(registros);
    TArmonicos a(*c.fuente);
    a.DameValores(ValorRegistro::FaseFundamental, 0);
    medir(state, registros, registros, [&] { benchmark::DoNotOptimize(a.DameTabla(TablaOrdenes::Fases, 3).data()); });
}

// The first read of a THD page: the per-record values of six series, worked out and kept.
void BM_ValoresSeisSeries(benchmark::State& state) {
    const int registros = static_cast<int>(state.range(0));
    const Cargado& c = cargado(registros);
    medir(state, registros, int64_t(registros) * 6, [&] {
        TArmonicos a(*c.fuente);
        for (int s = 0; s < 6; ++s)
            benchmark::DoNotOptimize(a.DameValores(ValorRegistro::THD, s).data());
    });
}

BENCHMARK(BM_AnalisisCompleta)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UnaTabla)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ValoresSeisSeries)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    fxbench::usarCasaPropia(kCarpeta);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
