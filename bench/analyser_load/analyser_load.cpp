// How long loading a J4M or J4I file takes (and, for J4I, its harmonic analysis) and how much memory it holds at
// its peak, against reading the same bytes.
#include "bench/support/benchhome.h"
#include "drivers/analyser/j4i/TArmonicos.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "drivers/analyser/j4m/TFileJ4m.h"
#include "drivers/analyser/j4d/TFileGenJ4d.h"
#include "drivers/analyser/j4t/TFileGenJ4t.h"
#include "framework/values/TValorMultiple.h"
#include "drivers/common/filebytes.h"
#include "tools/recordings/analyserfile.h"
#include "tools/j4igen/j4igen.h"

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

// Writes sample recordings in four formats into the data folder and times two things for them: a
// raw read of the bytes and a load through the matching driver. main creates or reuses the files
// first, then registers the benchmarks with their paths. The benchmarks that report memory share
// one path: reset the process's peak, load, read the peak while the objects still live, and hand
// the figure to informar after the loop. That figure comes from the last iteration, because it is
// overwritten as the loop goes.
const std::string kCarpeta = FXBENCH_DATA_DIR;

// campo must include the colon, as in "VmRSS:". The parse starts one character after the label,
// strtol skips the remaining blanks and stops at " kB", so the result is in kB. Without a matching
// line the result is -1.
long statusKb(const char* campo) {
    std::ifstream in("/proc/self/status");
    std::string linea;
    const size_t n = std::strlen(campo);
    while (std::getline(in, linea))
        if (linea.compare(0, n, campo) == 0)
            return std::strtol(linea.c_str() + n + 1, nullptr, 10);
    return -1;
}

// The order matters. malloc_trim first returns free heap pages, so that memory left from an
// earlier iteration does not hide new growth. Writing 5 to clear_refs then lowers VmHWM to the
// current resident size, and the temporary stream is closed before VmRSS is read as the base.
long reiniciarPico() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS:");
}

// A file written once: J4M records from the fixture writer, J4I recordings from the sample generator.
std::string generarJ4m(const std::string& nombre, int n) {
    const std::string ruta = kCarpeta + "/" + nombre;
    // An existing file is taken by name alone. After a change to n or to the record contents, the
    // old file must be deleted or the name changed, or the old data is measured.
    if (fs::exists(ruta))
        return ruta;
    fs::create_directories(kCarpeta);
    // The data goes to a .tmp name and is renamed after the close, so an interrupted run leaves no
    // partial file that the exists test above would accept.
    std::ofstream out(ruta + ".tmp", std::ios::binary);
    fxfix::J4mRecord r;
    r.period = 600;
    r.currentScale = 1;
    for (int i = 0; i < n; ++i) {
        // The day stays within 1 to 28, which every month has. Record 44640 is 31 days in: month
        // 2, day 1 + 31 % 28 = 4, so 4 February 00:00.
        r.time = fxfix::timeWordZ(2024, 1 + i / 44640 % 12, 1 + i / 1440 % 28, i / 60 % 24, i % 60, 0);
        r.setField(10, 2300 + i % 7);
        fxfix::Bytes b;
        fxfix::appendJ4m(b, r);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    out.close();
    fs::rename(ruta + ".tmp", ruta);
    return ruta;
}

std::string generarJ4i(const std::string& nombre, int n, int clase) {
    const std::string ruta = kCarpeta + "/" + nombre;
    if (fs::exists(ruta))
        return ruta;
    fs::create_directories(kCarpeta);
    fx::j4igen::Options o;
    o.registros = n;
    o.clase = clase;
    o.periodo = 60;
    fx::j4igen::Resumen resumen;
    std::string error;
    // A failure ends the whole program before the rename, so the final name does not appear and
    // the next run generates again.
    if (!fx::j4igen::generar(o, ruta + ".tmp", resumen, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    fs::rename(ruta + ".tmp", ruta);
    return ruta;
}

// A custom recording of W = 180 one-word codes (every one-word code of the page catalogue, then uncatalogued ones).
std::string generarJ4t(const std::string& nombre, int n) {
    const std::string ruta = kCarpeta + "/" + nombre;
    if (fs::exists(ruta))
        return ruta;
    fs::create_directories(kCarpeta);
    fxfix::J4tHeader h;
    // This pass finds 160 codes: 46 up to 45, then 52, 21 from 60 to 80, and 46 in each of the two
    // upper ranges.
    for (int c = 0; c < 256 && h.codes.size() < 180; ++c)
        if (!((c >= 46 && c <= 51) || c == 81) && (c <= 45 || c == 52 || (c >= 60 && c <= 80) ||
                                                     (c >= 100 && c <= 145) || (c >= 200 && c <= 245)))
            h.codes.push_back(uint8_t(c));
    // The 20 codes still needed are 53 to 59 and 82 to 94. Skipping 60 to 81 avoids repeating
    // codes of the first pass, and the loop ends before it reaches 100, where the next repeats
    // would begin.
    for (int c = 53; h.codes.size() < 180; ++c)
        if (c < 60 || c > 81)
            h.codes.push_back(uint8_t(c));
    h.words = 180;
    std::ofstream out(ruta + ".tmp", std::ios::binary);
    const fxfix::Bytes cabecera = fxfix::j4tFile(h, {});
    out.write(reinterpret_cast<const char*>(cabecera.data()), std::streamsize(cabecera.size()));
    fxfix::J4tRecord r;
    r.values.resize(180);
    for (int i = 0; i < n; ++i) {
        r.time = fxfix::timeWordZ(2024, 1 + i / 44640 % 12, 1 + i / 1440 % 28, i / 60 % 24, i % 60, 0);
        for (size_t w = 0; w < 180; ++w)
            r.values[w] = uint32_t(2300 + (i + int(w)) % 97);
        const fxfix::Bytes b = fxfix::j4tFile(h, {r});
        // j4tFile puts a header before the records, so the first 192 bytes of this one-record file
        // are dropped and the rest is appended. The 192 has to match the header length for 180
        // codes.
        out.write(reinterpret_cast<const char*>(b.data() + 192), std::streamsize(b.size() - 192));
    }
    out.close();
    fs::rename(ruta + ".tmp", ruta);
    return ruta;
}

// About 100 MB of disturbance captures, single-phase and three-phase by turns, 6000 samples each.
std::string generarJ4d(const std::string& nombre) {
    const std::string ruta = kCarpeta + "/" + nombre;
    if (fs::exists(ruta))
        return ruta;
    fs::create_directories(kCarpeta);
    std::ofstream out(ruta + ".tmp", std::ios::binary);
    fxfix::J4dRecord r;
    r.samples.resize(6000);
    // 8300 captures of 6000 two-byte samples make 99.6 million bytes of samples.
    for (int i = 0; i < 8300; ++i) {
        r.time = fxfix::timeWordZ(2024, 1 + i / 2000 % 12, 1 + i / 100 % 28, i / 60 % 24, i % 60, 0);
        // 1000 does not use bit 0x8000, so the OR leaves the scale intact: odd captures hold
        // 33768, even ones 1000.
        r.scale = 1000 | (i % 2 ? 0x8000u : 0u);
        // A sine of 128 samples per cycle around 512: sample 32 is 912 and sample 96 is 112.
        for (size_t j = 0; j < r.samples.size(); ++j)
            r.samples[j] = int16_t(512 + std::lround(400 * std::sin(2 * 3.141592653589793 * double(j) / 128)));
        fxfix::Bytes b;
        fxfix::appendJ4d(b, r);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    out.close();
    fs::rename(ruta + ".tmp", ruta);
    return ruta;
}

// Called after the loop, when the iteration count is final. Raw read and load of one file count
// the same bytes, so their throughputs compare directly.
void informar(benchmark::State& state, const std::string& ruta, double picoMb) {
    state.counters["file_MB"] = double(fs::file_size(ruta)) / (1 << 20);
    state.counters["peak_MB"] = picoMb;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(ruta)));
}

void BM_LecturaBruta(benchmark::State& state, const std::string& ruta) {
    double pico = 0;
    for (auto _ : state) {
        // The reset runs inside the timed loop, here and in the load benchmarks, so both sides of
        // the comparison carry its cost.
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
        // A non-zero result means failure. SkipWithError does not leave the function, so the rest
        // of this iteration still runs.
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
        // The analysis runs only when the load returned zero, since || stops at the first failure.
        // Both failures give the same message.
        if (f.Cargar(ruta) || h.Calcular(f.DameRegistros()))
            state.SkipWithError("the J4I file does not load");
        benchmark::DoNotOptimize(h.TotalArmonicos);
        pico = double(statusKb("VmHWM:") - base) / 1024;
    }
    informar(state, ruta, pico);
}

void BM_CargaJ4tYValores(benchmark::State& state, const std::string& ruta) {
    double pico = 0;
    for (auto _ : state) {
        const long base = reiniciarPico();
        // There is no separate load call here: the driver gets the path when it is built, and the
        // values are then asked of it.
        TFileGenJ4t g(ruta);
        TValorMultiple v;
        g.LeerValores(0, 0, &v);
        benchmark::DoNotOptimize(v.ObtNumArrays());
        pico = double(statusKb("VmHWM:") - base) / 1024;
    }
    informar(state, ruta, pico);
}

void BM_CargaJ4d(benchmark::State& state, const std::string& ruta) {
    double pico = 0;
    for (auto _ : state) {
        const long base = reiniciarPico();
        TFileGenJ4d g(ruta);
        benchmark::DoNotOptimize(g.DameNumeroPaginas());
        pico = double(statusKb("VmHWM:") - base) / 1024;
    }
    informar(state, ruta, pico);
}

// Each of the four channels read once from a loaded file.
void BM_ValoresJ4d(benchmark::State& state, const std::string& ruta) {
    // Loaded once outside the loop, so the timing covers the reading of values and not the load.
    TFileGenJ4d g(ruta);
    for (auto _ : state)
        for (int p = 0; p < 4; ++p) {
            TValorMultiple v;
            g.LeerValores(0, p, &v);
            benchmark::DoNotOptimize(v.ObtNumArrays());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(ruta)));
}

} // namespace

int main(int argc, char** argv) {
    fxbench::usarCasaPropia(kCarpeta);
    const std::string j4m = generarJ4m("standard-1M.j4m", 1000000);
    benchmark::RegisterBenchmark("raw_read/j4m_1M", BM_LecturaBruta, j4m)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load/j4m_1M", BM_CargaJ4m, j4m)->Unit(benchmark::kMillisecond);
    for (int n : {10000, 100000})
        for (int clase : {0, 1}) {
            // For n = 10000 and clase = 1 the name is "harmonics-10k-kind1", used both for the
            // file and in the benchmark names.
            const std::string nombre = "harmonics-" + std::to_string(n / 1000) + "k-kind" + std::to_string(clase);
            const std::string ruta = generarJ4i(nombre + ".j4i", n, clase);
            benchmark::RegisterBenchmark(("raw_read/" + nombre).c_str(), BM_LecturaBruta, ruta)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("load_and_analysis/" + nombre).c_str(), BM_CargaJ4iYAnalisis, ruta)
                ->Unit(benchmark::kMillisecond);
        }
    const std::string j4t = generarJ4t("custom-W180-100k.j4t", 100000);
    benchmark::RegisterBenchmark("raw_read/j4t_W180_100k", BM_LecturaBruta, j4t)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load_and_values/j4t_W180_100k", BM_CargaJ4tYValores, j4t)
        ->Unit(benchmark::kMillisecond);
    const std::string j4d = generarJ4d("captures-100MB.j4d");
    benchmark::RegisterBenchmark("raw_read/j4d_100MB", BM_LecturaBruta, j4d)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load/j4d_100MB", BM_CargaJ4d, j4d)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("values_4_channels/j4d_100MB", BM_ValoresJ4d, j4d)->Unit(benchmark::kMillisecond);
    // The command line is read after the files exist, so a benchmark filter does not spare their
    // generation.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
