// How long an STD load takes and how much memory it holds at its peak, against reading the same bytes.
//
// The recording: a year of one-minute records from stdgen (harmonics up to order 40, about 350 MB), generated
// once into the build folder. A second file holds 100 000 of its records in reverse time order; two years of
// the same, and one and two years of records without harmonic orders (16/32-bit values only), show the peak
// per file size across lengths and layouts, of the load alone and of the load plus one series.
#include "bench/support/anyo.h"
#include "bench/support/benchhome.h"
#include "bench/support/peer.h"
#include "drivers/common/filebytes.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/plugin/TDFicheroSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/reader/stdlayout.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tools/stdgen/stdgen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kCarpeta = FXBENCH_DATA_DIR;
const std::string kAnyo = kCarpeta + "/year-60s-h40.std";
const std::string kInverso = kCarpeta + "/reversed-100k.std";
// Records of 16- and 32-bit values only (no harmonic orders): the layout where a kept record weighs most
// against its bytes, over one and two years.
const std::string kPequenyoAnyo = kCarpeta + "/year-60s-h0.std";
const std::string kPequenyoDosAnyos = kCarpeta + "/two-years-60s-h0.std";
const std::string kDosAnyos = kCarpeta + "/two-years-60s-h40.std";

using fxbench::generarSiFalta;

void prepararFicheros() {
    std::string error;
    if (fx::stdgen::muestraAnual(kCarpeta, error).empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    generarSiFalta(kPequenyoAnyo, 365 * 1440, 0);
    generarSiFalta(kPequenyoDosAnyos, 2 * 365 * 1440, 0);
    generarSiFalta(kDosAnyos, 2 * 365 * 1440, 40);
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

void informar(benchmark::State& state, const std::string& ruta, double picoMb) {
    const double mb = double(fs::file_size(ruta)) / (1 << 20);
    state.counters["file_MB"] = mb;
    state.counters["peak_MB"] = picoMb;
    state.counters["peak_per_file"] = picoMb / mb;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(ruta)));
}

void BM_ReadPageCache(benchmark::State& state) {
    fxbench::PicoResidente pico;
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

int tamanyoRegistro(const std::string& ruta) {
    TFileSTD f(0, ruta);
    return f.Cargar(ruta) == 0 && f.DameNumeroRegistros() > 0 ? f.DameSizeRegistro(0) : 0;
}

void cargar(benchmark::State& state, const std::string& ruta) {
    fxbench::PicoResidente pico;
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
    const double mb = double(fs::file_size(ruta)) / (1 << 20);
    std::printf("load peak, %s (%d records, %d-byte records): peak %.1f MB, file %.1f MB, peak / file size %.3f "
                "(goal 1.15)\n",
                fs::path(ruta).filename().c_str(), registros, tamanyoRegistro(ruta), picoMb, mb, picoMb / mb);
}

void BM_LoadYear(benchmark::State& state) { cargar(state, kAnyo); }
void BM_LoadReversed100k(benchmark::State& state) { cargar(state, kInverso); }
void BM_LoadTwoYears(benchmark::State& state) { cargar(state, kDosAnyos); }
void BM_LoadSmallRecordsYear(benchmark::State& state) { cargar(state, kPequenyoAnyo); }
void BM_LoadSmallRecordsTwoYears(benchmark::State& state) { cargar(state, kPequenyoDosAnyos); }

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

// The driver object's load (10000) of `ruta`; its generator, null when it did not load.
const TFileGenSTD* cargarEnDriver(fx::rekord::TDFicheroSTD& d, const std::string& ruta) {
    Comando carga(10000);
    const TValor texto(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
    carga.EntrarParam(&texto);
    TValorMultiple nada;
    d.ProgCom(&carga, &nada, 0, nullptr);
    return d.DameGenerador();
}

// The recorded series of phase 1 voltage (10001) of the loaded file into `serie`.
void pedirSerie(fx::rekord::TDFicheroSTD& d, const TFileGenSTD& g, TValorMultiple& serie) {
    const int32_t pagina = g.DamePagina(0), variable = g.DameVariable(0, 4);
    const TValor p(&pagina, 4, 1, TIPO_ENTERO), v(&variable, 4, 1, TIPO_ENTERO);
    Comando c(10001);
    c.EntrarParam(&p);
    c.EntrarParam(&v);
    d.ProgCom(&c, &serie, 0, nullptr);
}

// Load (10000) plus one recorded series (10001, phase 1 voltage) through the driver object, against the numpy
// peer doing the same work on the same file in the same run (np.fromfile with one structured big-endian dtype,
// the record checks, one scaled series); and the load against reading the same bytes into warm memory.
// Each side's best of five runs.
double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const char* formatoNumpy(fx::stdfile::Clase c) {
    switch (c) {
    case fx::stdfile::Clase::Corto: return ">i2";
    case fx::stdfile::Clase::CortoSinSigno: return ">u2";
    case fx::stdfile::Clase::Entero: return ">i4";
    case fx::stdfile::Clase::EnteroSinSigno: return ">u4";
    default: return nullptr;
    }
}

void cargaYSerieContraNumpy(benchmark::State& state, const std::string& ruta) {
    using reloj = std::chrono::steady_clock;
    constexpr int kVueltas = 5;
    double cargaMs = 1e300, totalMs = 1e300, calienteMs = 1e300;
    double primero = 0;
    int registros = 0;
    for (auto _ : state) {
        for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
            const auto t0 = reloj::now();
            fx::rekord::TDFicheroSTD d(nullptr);
            const TFileGenSTD* g = cargarEnDriver(d, ruta);
            const auto t1 = reloj::now();
            if (!g) {
                state.SkipWithError("the recording does not load");
                return;
            }
            TValorMultiple serie;
            pedirSerie(d, *g, serie);
            const auto t2 = reloj::now();
            cargaMs = std::min(cargaMs, ms(t1 - t0));
            totalMs = std::min(totalMs, ms(t2 - t0));
            registros = g->Fichero().DameNumeroRegistros();
            if (serie.ObtNumArrays() > 0) {
                serie.Posicionar(0);
                primero = serie.DameDouble(0);
            }
        }
        // The same bytes into memory already touched.
        fx::filebase::OpenError e;
        auto f = fx::filebase::InputFile::open(ruta, e);
        std::vector<uint8_t> caliente(f.size());
        for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
            const auto t0 = reloj::now();
            f.readAt(0, caliente.data(), caliente.size());
            calienteMs = std::min(calienteMs, ms(reloj::now() - t0));
        }
    }

    // The peer reads the value the series comes from, scaled as the driver scaled it.
    TFileSTD f(0, ruta);
    f.Cargar(ruta);
    const TRegSTD& r0 = *f.DameRegistros().begin();
    const fx::stdfile::Disposicion& dis = *r0.DameDisposicion();
    const int indice = f.BuscarDescriptor(4, -1, true);
    const char* formato = indice >= 0 ? formatoNumpy(dis.campos[size_t(indice)].clase) : nullptr;
    const double crudo = indice >= 0 ? r0.DameDouble(indice) : 0;
    if (!formato || dis.tiempo < 0 || crudo == 0) {
        state.SkipWithError("the peer cannot read this layout");
        return;
    }
    char orden[1024];
    std::snprintf(orden, sizeof orden, "/usr/bin/python3 %s %s %d %d %u %u '%s' %.17g %d", FXBENCH_PEER_NUMPY,
                  ruta.c_str(), f.DameSizeCabecera(), f.DameSizeRegistro(0), dis.campos[size_t(dis.tiempo)].offset,
                  dis.campos[size_t(indice)].offset, formato, primero / crudo, kVueltas);
    double numpyMs = 0;
    int kept = 0;
    if (std::sscanf(fxbench::lineaDePeer(orden).c_str(), "%lf %d", &numpyMs, &kept) != 2)
        numpyMs = 0;
    if (numpyMs <= 0) {
        state.SkipWithError("the numpy peer did not run (python3-numpy on /usr/bin/python3)");
        return;
    }
    fxbench::contadoresNumpy(state, totalMs, numpyMs, registros, kept);
    state.counters["load_ms"] = cargaMs;
    state.counters["warm_read_ms"] = calienteMs;
    state.counters["load_to_warm_read"] = cargaMs / calienteMs;
    std::printf("load+series, %s: project %.1f ms, numpy %.1f ms, ratio %.2f; load %.1f ms, warm read %.1f ms, "
                "ratio %.2f\n",
                fs::path(ruta).filename().c_str(), totalMs, numpyMs, totalMs / numpyMs, cargaMs, calienteMs,
                cargaMs / calienteMs);
}

void BM_LoadAndSeriesAgainstNumpy(benchmark::State& state) { cargaYSerieContraNumpy(state, kAnyo); }
void BM_LoadAndSeriesAgainstNumpyTwoYears(benchmark::State& state) { cargaYSerieContraNumpy(state, kDosAnyos); }

BENCHMARK(BM_LoadAndSeriesAgainstNumpy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadAndSeriesAgainstNumpyTwoYears)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadPageCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadReversed100k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadTwoYears)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadSmallRecordsYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadSmallRecordsTwoYears)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SeriesOfOneVariable)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peak resident size of a load (10000) plus one recorded series (10001, phase 1 voltage) through the driver
// object, as a view opens a file and asks for its first series, against the file's size.
void cargaYSeriePico(benchmark::State& state, const std::string& ruta) {
    fxbench::PicoResidente pico;
    double picoMb = 0;
    int numeros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pico.empezar();
        state.ResumeTiming();
        {
            fx::rekord::TDFicheroSTD d(nullptr);
            const TFileGenSTD* g = cargarEnDriver(d, ruta);
            if (!g) {
                state.SkipWithError("the recording does not load");
                return;
            }
            TValorMultiple serie;
            pedirSerie(d, *g, serie);
            serie.Posicionar(0);
            numeros = serie.ObtNumArrays() > 0 ? serie.DameNumero() : 0;
            state.PauseTiming();
            picoMb = std::max(picoMb, pico.mb());
            state.ResumeTiming();
        }
    }
    if (numeros == 0) {
        state.SkipWithError("no series");
        return;
    }
    informar(state, ruta, picoMb);
    const double mb = double(fs::file_size(ruta)) / (1 << 20);
    std::printf("load+series peak, %s (%d values): peak %.1f MB, file %.1f MB, peak / file size %.3f (goal 1.10)\n",
                fs::path(ruta).filename().c_str(), numeros, picoMb, mb, picoMb / mb);
}

void BM_LoadAndSeriesPeakYear(benchmark::State& state) { cargaYSeriePico(state, kAnyo); }
void BM_LoadAndSeriesPeakTwoYears(benchmark::State& state) { cargaYSeriePico(state, kDosAnyos); }
void BM_LoadAndSeriesPeakSmallRecordsYear(benchmark::State& state) { cargaYSeriePico(state, kPequenyoAnyo); }
BENCHMARK(BM_LoadAndSeriesPeakYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAndSeriesPeakTwoYears)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAndSeriesPeakSmallRecordsYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// The recorded series (10001, phase 1 voltage) of the loaded year, asked again and again.
void BM_SeriesThroughTheDriver(benchmark::State& state) {
    fx::rekord::TDFicheroSTD d(nullptr);
    const TFileGenSTD* g = cargarEnDriver(d, kAnyo);
    if (!g) {
        state.SkipWithError("the recording does not load");
        return;
    }
    for (auto _ : state) {
        TValorMultiple serie;
        pedirSerie(d, *g, serie);
        benchmark::DoNotOptimize(serie.ObtNumArrays());
    }
}
BENCHMARK(BM_SeriesThroughTheDriver)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    fxbench::usarCasaPropia(kCarpeta);
    prepararFicheros();
    // Warm the page cache, so both sides read from memory.
    for (const std::string& ruta : {kAnyo, kDosAnyos}) {
        fx::filebase::OpenError e;
        auto f = fx::filebase::InputFile::open(ruta, e);
        fx::filebase::Bytes b;
        f.readAll(b);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
