// How long an STD load takes and how much memory it holds at its peak, against reading the same bytes.
//
// The recording: a year of one-minute records from stdgen (harmonics up to order 40, about 350 MB), generated
// once into the build folder. A second file holds 100 000 of its records in reverse time order.
#include "bench/support/benchhome.h"
#include "drivers/common/filebytes.h"
#include "drivers/std/reader/TFileSTD.h"
#include "tools/stdgen/stdgen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kCarpeta = FXBENCH_DATA_DIR;
const std::string kAnyo = kCarpeta + "/year-60s-h40.std";
const std::string kInverso = kCarpeta + "/reversed-100k.std";

long statusKb(const char* campo) {
    std::ifstream in("/proc/self/status");
    std::string linea;
    const size_t n = std::strlen(campo);
    while (std::getline(in, linea))
        if (linea.compare(0, n, campo) == 0)
            return std::strtol(linea.c_str() + n + 1, nullptr, 10);
    return -1;
}

// Gives freed memory back and resets the peak resident size, so that VmHWM afterwards minus the answer is the
// peak of what follows [kB].
long reiniciarPico() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS:");
}

void prepararFicheros() {
    std::string error;
    if (fx::stdgen::muestraAnual(kCarpeta, error).empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    if (!fs::exists(kInverso)) {
        TFileSTD f(0, kAnyo);
        if (f.Cargar(kAnyo) != 0)
            std::exit(1);
        const size_t H = size_t(f.DameSizeCabecera()), R = size_t(f.DameSizeRegistro(0));
        std::ofstream out(kInverso + ".tmp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(f.DameRegistro(0)->DameBytes()) - H, std::streamsize(H));
        for (int i = 100000 - 1; i >= 0; --i)
            out.write(reinterpret_cast<const char*>(f.DameRegistro(i)->DameBytes()), std::streamsize(R));
        out.close();
        fs::rename(kInverso + ".tmp", kInverso);
    }
}

// Peak resident memory above the start of one load [MB].
struct Pico {
    long basaKb = 0;
    void empezar() { basaKb = reiniciarPico(); }
    double mb() const { return double(statusKb("VmHWM:") - basaKb) / 1024; }
};

void informar(benchmark::State& state, const std::string& ruta, double picoMb) {
    const double mb = double(fs::file_size(ruta)) / (1 << 20);
    state.counters["file_MB"] = mb;
    state.counters["peak_MB"] = picoMb;
    state.counters["peak_per_file"] = picoMb / mb;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(ruta)));
}

void BM_ReadPageCache(benchmark::State& state) {
    Pico pico;
    double picoMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pico.empezar();
        state.ResumeTiming();
        {
            fx::filebase::OpenError e;
            auto f = fx::filebase::InputFile::open(kAnyo, e);
            fx::filebase::Bytes b;
            f.readAll(b);
            benchmark::DoNotOptimize(b.data.get()[b.size / 2]);
            state.PauseTiming();
            picoMb = std::max(picoMb, pico.mb());
            state.ResumeTiming();
        }
    }
    informar(state, kAnyo, picoMb);
}

void cargar(benchmark::State& state, const std::string& ruta) {
    Pico pico;
    double picoMb = 0;
    int registros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pico.empezar();
        state.ResumeTiming();
        TFileSTD f(0, ruta);
        if (f.Cargar(ruta) != 0) {
            state.SkipWithError("the recording does not load");
            return;
        }
        registros = f.DameNumeroRegistros();
        state.PauseTiming();
        picoMb = std::max(picoMb, pico.mb());
        state.ResumeTiming();
    }
    informar(state, ruta, picoMb);
    state.counters["records"] = registros;
}

void BM_LoadYear(benchmark::State& state) { cargar(state, kAnyo); }
void BM_LoadReversed100k(benchmark::State& state) { cargar(state, kInverso); }

// One value of every record, as a series read does.
void BM_SeriesOfOneVariable(benchmark::State& state) {
    TFileSTD f(0, kAnyo);
    f.Cargar(kAnyo);
    const int indice = f.BuscarDescriptor(4, -1, true);
    for (auto _ : state) {
        double suma = 0;
        for (const auto& r : f.DameRegistros())
            suma += r.DameDouble(indice);
        benchmark::DoNotOptimize(suma);
    }
    state.counters["records"] = f.DameNumeroRegistros();
}

BENCHMARK(BM_ReadPageCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadReversed100k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SeriesOfOneVariable)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    fxbench::usarCasaPropia(kCarpeta);
    prepararFicheros();
    // Warm the page cache, so both sides read from memory.
    {
        fx::filebase::OpenError e;
        auto f = fx::filebase::InputFile::open(kAnyo, e);
        fx::filebase::Bytes b;
        f.readAll(b);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
