// The harmonic analysis of STD wave forms: how long it takes and what it holds at its peak for 10 000 and
// 100 000 records of seven one-cycle arrays of 128 points, against what keeping every table would cost.
//
// The recordings are written once into the build folder (about 18 and 180 MB). Memory is the peak resident
// size above what the loaded file already holds.
#include "bench/support/anyo.h"
#include "bench/support/benchhome.h"
#include "bench/support/pares.h"
#include "bench/support/peer.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "framework/values/TValorMultiple.h"
#include "drivers/std/reader/stdlayout.h"
#include "drivers/std/harmonics/stdharmonics.h"
#include "drivers/std/harmonics/stdharmseries.h"
#include "tools/recordings/stdfile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <algorithm>
#include <map>
#include <memory>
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
        fxbench::PicoResidente pico;
        trabajo();
        state.PauseTiming();
        picoMb = std::max(picoMb, pico.mb());
        state.ResumeTiming();
    }
    contadores(state, registros, picoMb);
    state.SetItemsProcessed(int64_t(state.iterations()) * elementos);
}

// Every table and value of every series, one transform per array: the per-record values first (as a page
// reads them), then every table of the series in one pass.
void analisisCompleta(const TArmonicos& a) {
    double suma = 0;
    for (int s = 0; s < kSeriesOnda; ++s) {
        for (ValorRegistro v : kValores)
            benchmark::DoNotOptimize(a.DameValores(v, s).data());
        a.RecorrerTablas(s, [&suma](int, const TArmonicos::TablasRegistro& t) {
            suma += t.magnitudes[2] + t.interarmonicos[2] + t.fases[2] + t.relativas[2];
        });
    }
    benchmark::DoNotOptimize(suma);
}

void BM_AnalisisCompleta(benchmark::State& state) {
    const int registros = static_cast<int>(state.range(0));
    const Cargado& c = cargado(registros);
    medir(state, registros, registros, [&] {
        TArmonicos a(*c.fuente);
        analisisCompleta(a);
    });
}

// The same as each table of each series asked for on its own, as the harmonics pages do.
void BM_AnalisisTablaATabla(benchmark::State& state) {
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

// Records per block of the numpy peer: each block's tables are worked out whole and let go, as the analysis walks
// its tables; the whole file at once would hold every table (about 3.5 GB for 100 000 records).
constexpr int kBloqueNumpy = 5000;

// The numpy peer (bench/std_harmonics/peer_numpy.py) on series `series` of the recording: every table and value
// of those series in blocks of kBloqueNumpy records, the best of `vueltas` runs [ms] and its peak [MB]. It reads
// the same words at the same offsets, scaled as the analysis scales them.
bool numpy(int registros, const std::vector<int>& series, int vueltas, double& ms, double& mb, int& kept) {
    const Cargado& c = cargado(registros);
    const TFileSTD& f = *c.fichero;
    const TRegSTD r0 = f.DameRegistros().front();
    const Disposicion& dis = *r0.DameDisposicion();
    TArmonicos a(*c.fuente);
    std::string offsets, escalas;
    for (int s : series) {
        const std::vector<int16_t> crudo = r0.DameArray(s);
        const std::vector<double> puntos = f.DameArmonicos(s, 0);
        double escala = 0;
        for (size_t i = 0; i < crudo.size() && escala == 0; ++i)
            if (crudo[i] != 0)
                escala = puntos[i] / crudo[i];
        escala *= s < 3 ? a.DameRelacionTension(0) : s < 6 ? a.DameRelacionCorriente(0) : a.DameRelacionNeutro(0);
        char e[64];
        std::snprintf(e, sizeof e, "%.17g", escala);
        if (!offsets.empty())
            offsets += ',', escalas += ',';
        offsets += std::to_string(dis.campos[size_t(dis.arrays[s])].offset);
        escalas += e;
    }
    const std::string orden = "/usr/bin/python3 " FXBENCH_PEER_NUMPY " " + ruta(registros) + " " +
                              std::to_string(f.DameSizeCabecera()) + " " + std::to_string(f.DameSizeRegistro(0)) +
                              " " + std::to_string(kPuntos) + " " + offsets + " " + escalas + " " +
                              std::to_string(vueltas) + " " + std::to_string(kBloqueNumpy);
    return std::sscanf(fxbench::lineaDePeer(orden).c_str(), "%lf %lf %d", &ms, &mb, &kept) == 3 && ms > 0;
}

// The records one side worked on and its peak, also against the file's size.
void contadoresPico(benchmark::State& state, int registros, int trabajados, double picoMb) {
    state.counters["records"] = trabajados;
    state.counters["peak_MB"] = picoMb;
    state.counters["peak_per_file"] = picoMb / (double(fs::file_size(ruta(registros))) / (1 << 20));
}

// The full analysis, each run on a fresh analysis, the best of three runs as the iteration's time (as the numpy
// peer reports its own), with its peak.
void BM_AnalisisContraNumpy(benchmark::State& state) {
    using reloj = std::chrono::steady_clock;
    constexpr int kVueltas = 3;
    const int registros = static_cast<int>(state.range(0));
    const Cargado& c = cargado(registros);
    double picoMb = 0;
    for (auto _ : state) {
        double proyectoMs = 1e300;
        for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
            fxbench::PicoResidente pico;
            const auto t0 = reloj::now();
            {
                TArmonicos a(*c.fuente);
                analisisCompleta(a);
            }
            const double ms = std::chrono::duration<double, std::milli>(reloj::now() - t0).count();
            if (ms < proyectoMs)
                proyectoMs = ms, picoMb = pico.mb();
        }
        state.SetIterationTime(proyectoMs / 1e3);
    }
    contadoresPico(state, registros, registros, picoMb);
}

// Its peer: numpy.fft on the same records and series in blocks (bench/std_harmonics/peer_numpy.py), its best of
// three runs as the iteration's time, with its peak.
void BM_NumpyEnBloques(benchmark::State& state) {
    constexpr int kVueltas = 3;
    const int registros = static_cast<int>(state.range(0));
    double numpyMb = 0;
    int kept = 0;
    for (auto _ : state) {
        double numpyMs = 0;
        if (!numpy(registros, {0, 1, 2, 3, 4, 5, 6}, kVueltas, numpyMs, numpyMb, kept)) {
            state.SkipWithError("the numpy peer did not run (python3-numpy on /usr/bin/python3)");
            return;
        }
        state.SetIterationTime(numpyMs / 1e3);
    }
    contadoresPico(state, registros, kept, numpyMb);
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

// A page read of the year of one-minute records, as a view (10001) or a report cell asks the table generator: the
// recorded harmonics of the six phases (1001, 1), and the order labels of a harmonics report table (-3): the
// peak against the answer, which is built once, in place.
void leerPagina(benchmark::State& state, int32_t pagina, int32_t propiedad) {
    static TFileGenSTD generador(fxbench::muestraAnual(kCarpeta));
    double picoMb = 0, respuestaMb = 0;
    for (auto _ : state) {
        fxbench::PicoResidente pico;
        TValorMultiple r;
        generador.LeerValores(pagina, propiedad, &r);
        state.PauseTiming();
        picoMb = std::max(picoMb, pico.mb());
        respuestaMb = 0;
        for (int i = 0; i < r.ObtNumArrays(); ++i) {
            r.Posicionar(i);
            respuestaMb += double(r.DameBytes()) / (1 << 20);
        }
        state.ResumeTiming();
    }
    if (respuestaMb == 0) {
        state.SkipWithError("the page answered nothing");
        return;
    }
    state.counters["answer_MB"] = respuestaMb;
    state.counters["peak_MB"] = picoMb;
    state.counters["peak_per_answer"] = picoMb / respuestaMb;
    std::printf("page (%d, %d) of a year: answer %.1f MB, peak %.1f MB, peak / answer %.2f\n", pagina, propiedad,
                respuestaMb, picoMb, picoMb / respuestaMb);
}

// A page that needs several tables, on the 100 000 wave-form records: the order labels of IL1's harmonics report
// table (-3, 3), from the relative phases of IL1 and of VL1 and VL1's fundamental phase. The page answer walks
// the analysis once; the same tables asked one at a time, as the pages asked them (record by record, each
// current record's voltage reference worked out again), then composed; and the numpy peer working out every table
// of the same two series. Each side's best of three runs, on a fresh analysis.
void BM_LabelsPageAgainstNumpy(benchmark::State& state) {
    using reloj = std::chrono::steady_clock;
    constexpr int kVueltas = 3;
    constexpr int registros = 100000;
    const Cargado& c = cargado(registros);
    double paginaMs = 1e300, tablasMs = 1e300, picoMb = 0;
    bool iguales = true;
    for (auto _ : state) {
        for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
            TFileGenSTD generador(ruta(registros));
            fxbench::PicoResidente pico;
            const auto t0 = reloj::now();
            TValorMultiple r;
            generador.LeerValores(-3, 3, &r);
            const double ms = std::chrono::duration<double, std::milli>(reloj::now() - t0).count();
            if (ms < paginaMs)
                paginaMs = ms, picoMb = pico.mb();

            const TArmonicos a(*c.fuente);
            const auto t1 = reloj::now();
            const size_t g = static_cast<size_t>(a.DameNumeroArmonicos(0)), porRegistro = g - 2;
            std::vector<double> propio(registros * porRegistro), otro(registros * porRegistro), bloque(g);
            for (int k = 0; k < registros; ++k) {
                a.DameBloque(TablaOrdenes::FasesRelativas, 3, k, bloque);
                std::copy(bloque.begin() + 2, bloque.end(), propio.begin() + ptrdiff_t(k * porRegistro));
                a.DameBloque(TablaOrdenes::FasesRelativas, 0, k, bloque);
                std::copy(bloque.begin() + 2, bloque.end(), otro.begin() + ptrdiff_t(k * porRegistro));
            }
            const std::string t = ComponerEtiquetas(propio, otro, registros, static_cast<int>(porRegistro));
            tablasMs = std::min(tablasMs, std::chrono::duration<double, std::milli>(reloj::now() - t1).count());
            r.Posicionar(0);
            iguales = iguales && r.ObtArray() && r.ObtArray()->DameBytes() == t.size() &&
                      std::equal(t.begin(), t.end(), static_cast<const char*>(r.ObtArray()->DamePuntero()));
        }
    }
    double numpyMs = 0, numpyMb = 0;
    int kept = 0;
    if (!numpy(registros, {0, 3}, kVueltas, numpyMs, numpyMb, kept)) {
        state.SkipWithError("the numpy peer did not run (python3-numpy on /usr/bin/python3)");
        return;
    }
    if (!iguales) {
        state.SkipWithError("the page's labels differ from the tables asked one at a time");
        return;
    }
    fxbench::contadoresNumpy(state, paginaMs, numpyMs, registros, kept);
    state.counters["table_by_table_ms"] = tablasMs;
    state.counters["peak_MB"] = picoMb;
    const double ficheroMb = double(fs::file_size(ruta(registros))) / (1 << 20);
    std::printf("labels page (-3, 3), %d records: project %.1f ms, numpy (every table of VL1 and IL1) %.1f ms, "
                "ratio %.2f; table by table %.1f ms, ratio %.2f; peak / file size %.3f (numpy %.3f)\n",
                registros, paginaMs, numpyMs, paginaMs / numpyMs, tablasMs, paginaMs / tablasMs, picoMb / ficheroMb,
                numpyMb / ficheroMb);
}

void BM_RecordedHarmonicsPage(benchmark::State& state) { leerPagina(state, 1001, 1); }
void BM_ReportOrderLabels(benchmark::State& state) { leerPagina(state, -3, 0); }

BENCHMARK(BM_RecordedHarmonicsPage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReportOrderLabels)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LabelsPageAgainstNumpy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AnalisisContraNumpy)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_NumpyEnBloques)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_AnalisisCompleta)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AnalisisTablaATabla)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UnaTabla)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ValoresSeisSeries)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    fxbench::usarCasaPropia(kCarpeta);
    return fxbench::ejecutarConPares(
        argc, argv,
        {{"full harmonic analysis, 100000 records (numpy in blocks of 5000)",
          "BM_AnalisisContraNumpy/100000/iterations:1/manual_time", "BM_NumpyEnBloques/100000/iterations:1/manual_time"}});
}
