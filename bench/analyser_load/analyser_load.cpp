// How long loading a J4M or J4I file takes (and, for J4I, its harmonic analysis) and how much memory it holds at
// its peak, against reading the same bytes.
#include "bench/support/benchhome.h"
#include "drivers/analyser/j4i/TArmonicos.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "drivers/analyser/j4m/TFileJ4m.h"
#include "drivers/common/filebytes.h"
#include "tests/fixtures/analyserfile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kCarpeta = FXBENCH_DATA_DIR;

long statusKb(const char* campo) {
    std::ifstream in("/proc/self/status");
    std::string linea;
    const size_t n = std::strlen(campo);
    while (std::getline(in, linea))
        if (linea.compare(0, n, campo) == 0)
            return std::strtol(linea.c_str() + n + 1, nullptr, 10);
    return -1;
}

long reiniciarPico() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS:");
}

// A file of n records written once, record by record, from the fixture writer.
std::string generar(const std::string& nombre, int n, bool j4i, uint8_t clase) {
    const std::string ruta = kCarpeta + "/" + nombre;
    if (fs::exists(ruta))
        return ruta;
    fs::create_directories(kCarpeta);
    std::ofstream out(ruta + ".tmp", std::ios::binary);
    fxfix::J4iRecord r;
    r.kind = clase;
    r.base.period = 600;
    r.base.currentScale = 1;
    for (int f = 0; f < 3; ++f)
        for (int j = 0; j < r.samples(); ++j) {
            const double t = 2 * 3.141592653589793 * j / r.samples() - f * 2.0944;
            r.voltage[f].push_back(int16_t(std::lround(8000 * std::sin(t) + 400 * std::sin(5 * t))));
            r.current[f].push_back(int16_t(std::lround(3000 * std::sin(t - 0.4) + 600 * std::sin(7 * t))));
        }
    for (int i = 0; i < n; ++i) {
        r.base.time = fxfix::timeWordZ(2024, 1 + i / 44640 % 12, 1 + i / 1440 % 28, i / 60 % 24, i % 60, 0);
        r.base.setField(10, 2300 + i % 7);
        fxfix::Bytes b;
        if (j4i)
            fxfix::appendJ4i(b, r);
        else
            fxfix::appendJ4m(b, r.base);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    out.close();
    fs::rename(ruta + ".tmp", ruta);
    return ruta;
}

void informar(benchmark::State& state, const std::string& ruta, double picoMb) {
    state.counters["file_MB"] = double(fs::file_size(ruta)) / (1 << 20);
    state.counters["peak_MB"] = picoMb;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(ruta)));
}

void BM_LecturaBruta(benchmark::State& state, const std::string& ruta) {
    double pico = 0;
    for (auto _ : state) {
        const long base = reiniciarPico();
        fx::filebase::OpenError e;
        auto f = fx::filebase::InputFile::open(ruta, e);
        fx::filebase::Bytes b;
        f.readAll(b);
        benchmark::DoNotOptimize(b.data.get());
        pico = double(statusKb("VmHWM:") - base) / 1024;
    }
    informar(state, ruta, pico);
}

void BM_CargaJ4m(benchmark::State& state, const std::string& ruta) {
    double pico = 0;
    for (auto _ : state) {
        const long base = reiniciarPico();
        TFileJ4m f(0, ruta);
        if (f.Cargar(ruta))
            state.SkipWithError("the J4M file does not load");
        benchmark::DoNotOptimize(f.DameNumeroRegistros());
        pico = double(statusKb("VmHWM:") - base) / 1024;
    }
    informar(state, ruta, pico);
}

void BM_CargaJ4iYAnalisis(benchmark::State& state, const std::string& ruta) {
    double pico = 0;
    for (auto _ : state) {
        const long base = reiniciarPico();
        TFileJ4i f(0, ruta);
        TArmonicos h;
        if (f.Cargar(ruta) || h.Calcular(f.DameRegistros()))
            state.SkipWithError("the J4I file does not load");
        benchmark::DoNotOptimize(h.TotalArmonicos);
        pico = double(statusKb("VmHWM:") - base) / 1024;
    }
    informar(state, ruta, pico);
}

} // namespace

int main(int argc, char** argv) {
    fxbench::usarCasaPropia(kCarpeta);
    const std::string j4m = generar("standard-1M.j4m", 1000000, false, 0);
    benchmark::RegisterBenchmark("raw_read/j4m_1M", BM_LecturaBruta, j4m)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load/j4m_1M", BM_CargaJ4m, j4m)->Unit(benchmark::kMillisecond);
    for (int n : {10000, 100000})
        for (uint8_t clase : {uint8_t(0), uint8_t(1)}) {
            const std::string nombre = "harmonics-" + std::to_string(n / 1000) + "k-kind" + std::to_string(clase);
            const std::string ruta = generar(nombre + ".j4i", n, true, clase);
            benchmark::RegisterBenchmark(("raw_read/" + nombre).c_str(), BM_LecturaBruta, ruta)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("load_and_analysis/" + nombre).c_str(), BM_CargaJ4iYAnalisis, ruta)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
