// What the summary of a quality study pays for its period search: the week and hour finders walking every
// period of a year of ten-minute stamps for 50 variables, resuming each scan where the previous period ended,
// next to one plain pass over the same stamps (the least any search costs); one harmonic block (12 variables,
// 40 orders) judged over a month; and the whole summary of three voltages over five years, hour by hour, next to
// one pass that only sums the same records.
#include "framework/values/TTiempo.h"
#include "tests/views/quality/Estudio.h"
#include "views/quality/EstudioCalidad.h"
#include "views/quality/ResumenCalidad.h"
#include "views/shared/RutinasVista.h"

#include "bench/support/peer.h"
#include "platform/datetime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kVariables = 50;
constexpr int kAnyo = 365 * 144;

// Stamps sit at the end of each ten-minute step: the first is 00:10 on 1 January 2006, and with
// kAnyo (52,560) records the last is 00:00 on 1 January 2007, one minute past the end limit
// written by parametros.
std::vector<TTiempo> sello(int n) {
    std::vector<TTiempo> t;
    t.reserve(n);
    TTiempo x(2006, 1, 1, 0, 10, 0, -1);
    for (int i = 0; i < n; ++i) {
        t.push_back(x);
        x.SumarSegundos(600);
    }
    return t;
}

// Rebuilds the four parameter lists from scratch; without the DeleteAll a second call would add
// four more behind the old ones. Each list has 21 fixed words: the start and end limits in words 8
// to 19, the grouping in word 20, and 95 in word 1.
void parametros(EstudioCalidad& m, int agrupacion, int triplesArmonicos) {
    m.Parametros.DeleteAll();
    for (int u = 0; u < 4; ++u) {
        std::vector<int32_t> w(21, 0);
        const int32_t limites[] = {1, 1, 2006, 0, 0, 0, 31, 12, 2006, 23, 59, 0};
        for (int i = 0; i < 12; ++i)
            w[8 + i] = limites[i];
        w[20] = agrupacion;
        w[1] = 95;
        // Just the third list gets triples, appended after the 21 fixed words, so triplesArmonicos
        // = 2 gives {0, 0, 1} and {0, 1, 1} and a list of 27 words.
        for (int k = 0; k < (u == 2 ? triplesArmonicos : 0); ++k)
            w.insert(w.end(), {0, k, 1});
        m.Parametros.EntrarValor(w.data(), 4, static_cast<int>(w.size()), TIPO_ENTERO);
    }
}

// Shared body of the week and hour searches. The parameters and the period count are prepared
// before the timed loop, so only the calls to BuscarRegistrosPeriodo are measured.
void Buscar(benchmark::State& state, int agrupacion) {
    const std::vector<TTiempo> t = sello(kAnyo);
    EstudioCalidad m;
    parametros(m, agrupacion, 0);
    m.Parametros.Posicionar(0);
    const int periodos = m.ContarPeriodos(agrupacion, true);
    for (auto _ : state) {
        int64_t registros = 0;
        for (int v = 0; v < kVariables; ++v) {
            // The resume point starts again at 0 for each variable, since every variable walks the
            // whole year. It moves only when a period is found, so a period without records leaves
            // the next scan starting at the same place.
            int desde = 0;
            for (int k = 0; k < periodos; ++k) {
                int primero = 0, ultimo = 0;
                if (m.BuscarRegistrosPeriodo(t.data(), kAnyo, k, agrupacion, primero, ultimo, desde, false)) {
                    // Both ends are inclusive, hence the + 1: records 6 to 11 count as 6. The next
                    // scan resumes on the last record found, not on the one after it.
                    registros += ultimo - primero + 1;
                    desde = ultimo;
                }
            }
        }
        benchmark::DoNotOptimize(registros);
    }
    // Items are stamps, not searches: 50 x 52,560 = 2,628,000 per iteration, the same figure as in
    // BM_PasadaLineal, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * int64_t(kVariables) * kAnyo);
}
void BM_BuscarSemanas(benchmark::State& s) {
    Buscar(s, kSemana);
}
// A year has 8,760 hours against some 53 weeks, so this run makes far more and far shorter
// searches than the weekly one over the same stamps.
void BM_BuscarHoras(benchmark::State& s) {
    Buscar(s, kHora);
}

// The floor: every stamp of every variable looked at once.
void BM_PasadaLineal(benchmark::State& state) {
    const std::vector<TTiempo> t = sello(kAnyo);
    for (auto _ : state) {
        int64_t horas = 0;
        for (int v = 0; v < kVariables; ++v)
            for (const TTiempo& x : t)
                horas += x.Hora;
        benchmark::DoNotOptimize(horas);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kVariables) * kAnyo);
}

void BM_BloqueArmonicosMes(benchmark::State& state) {
    constexpr int R = 31 * 144, O = 40;
    const std::vector<TTiempo> t = sello(R);
    EstudioCalidad m;
    parametros(m, kMes, 2);
    for (int v = 0; v < 12; ++v) {
        // The first six variables hold 40 values per record (4,464 x 40 = 178,560) and the other
        // six hold one per record. All twelve share the same 4,464 stamps.
        std::vector<double> x(v < 6 ? R * O : R);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<double>(i % 7);
        m.Valores.EntrarValor(x.data(), 8, static_cast<int>(x.size()), TIPO_DOBLE);
        m.Tiempos.EntrarValor(t.data(), sizeof(TTiempo), R, TIPO_TIEMPO);
        int32_t def[13] = {};
        // Must agree with the 600-second step of sello.
        def[2] = 600;
        m.Definiciones.EntrarValor(def, 4, 13, TIPO_ENTERO);
        std::vector<uint8_t> marcas(R, 0);
        m.MarcasRegistro.EntrarValor(marcas.data(), 1, R, TIPO_BYTE);
    }
    for (int k = 0; k < 2; ++k)
        m.TiemposRegistro.EntrarValor(t.data(), sizeof(TTiempo), R, TIPO_TIEMPO);
    // Runs after the parameters and all lists are in place, and outside the timed loop, so that
    // only CalcularArmonicos is measured.
    m.CalcularBloques();
    m.LimiteTHDVn = m.LimiteTHDIn = 5;
    for (int j = 0; j < kOrdenesSerie; ++j)
        m.LimitesArmonicosVn[j] = m.LimitesArmonicosIn[j] = 4;
    ResultadoArmonicos r;
    for (auto _ : state) {
        // Declared inside the loop so that every iteration starts from position 0.
        int posicion = 0;
        benchmark::DoNotOptimize(m.CalcularArmonicos(0, 0, r, false, posicion));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(R));
}

// 262,800 records are 1,825 days, but 2006 to 2010 has 1,826 because 2008 is a leap year: the last
// stamp is 00:00 on 31 December 2010, inside the study limits.
constexpr int kCincoAnyos = 5 * 365 * 144;

// Three phase voltages of one file, every ten minutes over five years, a few records out of the band.
void cincoAnyos(EstudioCalidad& m) {
    fxtest::Cabecera c[4];
    const TTiempo b(2006, 1, 1, 0, 0, 0, -1), e(2010, 12, 31, 23, 59, 0, -1);
    for (auto& x : c)
        fxtest::limites(x, b, e, kHora);
    // Keep this entry in step with the arguments of the numpy peer in BM_ResumenContraNumpy: the
    // 90 is its share, and 10 % either side of 230 V gives its 207 and 253.
    c[0].en(1, 90).en(2, 10).en(3, 10).en(4, 2300).en(5, -1).en(6, -1);
    c[1].en(1, 95).en(2, 1000).en(3, 7200);
    c[3].en(1, 95).en(2, 20);
    const std::vector<TTiempo> t = fxtest::serie(TTiempo(2006, 1, 1, 0, 10, 0, -1), 600, kCincoAnyos);
    for (int fase = 0; fase < 3; ++fase) {
        fxtest::Variable v;
        v.tiempos = t;
        v.fase = fase;
        v.valores.resize(t.size());
        // Every 997th record falls to 190 V, below the 207 V bound, which makes 264 per phase at
        // the same places in all three; the rest run from 230 to 234 V. An hour of six records
        // with one of them out keeps 5/6 = 83.3 %, under the 90 % asked.
        for (size_t i = 0; i < t.size(); ++i)
            v.valores[i] = i % 997 == 0 ? 190.0 : 230.0 + static_cast<double>(i % 5);
        fxtest::anadir(m, v);
        const std::string nombre = "A (L" + std::to_string(fase + 1) + ")";
        m.Nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size() + 1), TIPO_TEXTO);
    }
    fxtest::parametros(m, c, {3, 0, 0, 0});
    m.CalcularBloques();
    m.Parametros.Posicionar(0);
    m.ContarPeriodos(kHora, true);
}

void BM_ResumenHorasCincoAnyos(benchmark::State& state) {
    EstudioCalidad m;
    cincoAnyos(m);
    // Turns each text id into its own digits, so the summary needs no text table here.
    const Textos textos = [](int id) { return std::to_string(id); };
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcularResumen(m, textos).size());
    state.SetItemsProcessed(state.iterations() * int64_t(3) * kCincoAnyos);
}

// The summary against its numpy peer (peer_numpy.py: each phase's accepted and within values counted hour by hour
// with np.add.reduceat, the share judged), the same records written once for it; rounds of the project's median of
// kVueltas runs next to the peer's median of as many, interleaved; the median round is reported.
void BM_ResumenContraNumpy(benchmark::State& state) {
    // Both counts are odd, so the element at size / 2 of a sorted list is the true median.
    constexpr int kVueltas = 5, kRondas = 7;
    EstudioCalidad m;
    cincoAnyos(m);
    const std::string ruta = std::string(FXBENCH_DATA_DIR) + "/resumen_cinco_anyos.bin";
    {
        std::filesystem::create_directories(FXBENCH_DATA_DIR);
        std::vector<const double*> x(3);
        for (int v = 0; v < 3; ++v) {
            m.Valores.Posicionar(v);
            x[v] = static_cast<const double*>(m.Valores.DamePuntero());
        }
        // The first stamp list serves for all three phases, because cincoAnyos gives them
        // identical stamps.
        m.Tiempos.Posicionar(0);
        const auto* t = static_cast<const TTiempo*>(m.Tiempos.DamePuntero());
        std::vector<char> bytes;
        bytes.reserve(size_t(kCincoAnyos) * 32);
        auto poner = [&](const void* p, size_t n) { bytes.insert(bytes.end(), (const char*)p, (const char*)p + n); };
        // Each record is 32 bytes in the machine's own byte order: the stamp in seconds as a
        // 64-bit integer, then three doubles, one per phase. The peer reads this layout, so both
        // sides must change together.
        for (int i = 0; i < kCincoAnyos; ++i) {
            const int64_t segundos =
                fx::datetime::daysFromCivil(t[i].Anyo, t[i].Mes, t[i].Dia) * 86400 + t[i].Hora * 3600 +
                t[i].Minuto * 60 + t[i].Segundo;
            poner(&segundos, 8);
            for (int v = 0; v < 3; ++v)
                poner(&x[v][i], 8);
        }
        // The temporary stream closes at the end of this statement, so the data is flushed before
        // the peer opens the file.
        std::ofstream(ruta, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    const Textos textos = [](int id) { return std::to_string(id); };
    // The voltage entry: 90 % within 230 V +-10 %, no range, the no-data mark of the study.
    const std::string orden = "/usr/bin/python3 " FXBENCH_PEER_NUMPY " " + ruta + " 3 207 253 -1e308 1e308 90 " +
                              std::to_string(kSinDato) + " " + std::to_string(kVueltas);
    std::vector<double> proyecto, numpy, ratios;
    size_t filas = 0;
    int fallos = -1;
    for (auto _ : state) {
        // Each round times the project and then the peer, so a slow drift in machine load touches
        // both sides of that round's ratio.
        for (int r = 0; r < kRondas; ++r) {
            std::vector<double> ms;
            for (int k = 0; k < kVueltas; ++k) {
                const auto a = std::chrono::steady_clock::now();
                filas = CalcularResumen(m, textos).size();
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
            }
            double peerMs = 0;
            int conDatos = 0;
            // All three fields must parse and the time must be positive, which also protects the
            // division by peerMs below.
            if (std::sscanf(fxbench::lineaDePeer(orden).c_str(), "%lf %d %d", &peerMs, &fallos, &conDatos) != 3 ||
                peerMs <= 0) {
                state.SkipWithError("the numpy peer did not run (python3-numpy on /usr/bin/python3)");
                return;
            }
            std::sort(ms.begin(), ms.end());
            proyecto.push_back(ms[ms.size() / 2]);
            numpy.push_back(peerMs);
            ratios.push_back(proyecto.back() / peerMs);
        }
        // Manual time is in seconds, hence the division; it takes the project median of the last
        // round, while the counters below use the medians over all rounds.
        state.SetIterationTime(proyecto.back() / 1e3);
    }
    // Takes its list by value, so sorting leaves the round order of the caller intact. It needs at
    // least one element.
    auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    fxbench::contadoresNumpy(state, mediana(proyecto), mediana(numpy), 3 * kCincoAnyos, 3 * kCincoAnyos);
    // The median of the per-round ratios, which can differ from the ratio of the two medians.
    state.counters["ratio_to_numpy"] = mediana(ratios);
    state.counters["failing_rows"] = double(filas);
    state.counters["peer_failing_hours"] = fallos;
    std::printf("quality summary, three voltages x five years by hours: project %.1f ms, numpy %.1f ms, ratio %.2f "
                "(median of %d interleaved rounds; %zu rows, the peer's failing hours %d)\n",
                mediana(proyecto), mediana(numpy), mediana(ratios), kRondas, filas, fallos);
}

// The floor of the summary: the same records summed once.
void BM_SumaCincoAnyos(benchmark::State& state) {
    EstudioCalidad m;
    cincoAnyos(m);
    for (auto _ : state) {
        double suma = 0;
        for (int v = 0; v < 3; ++v) {
            m.Valores.Posicionar(v);
            const double* x = static_cast<const double*>(m.Valores.ObtArray()->DamePuntero());
            for (int i = 0; i < kCincoAnyos; ++i)
                suma += x[i];
        }
        benchmark::DoNotOptimize(suma);
    }
    // Same item count as BM_ResumenHorasCincoAnyos, 788,400 values per iteration, so the rates can
    // be set side by side.
    state.SetItemsProcessed(state.iterations() * int64_t(3) * kCincoAnyos);
}

} // namespace

BENCHMARK(BM_ResumenHorasCincoAnyos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumaCincoAnyos)->Unit(benchmark::kMillisecond);
// UseManualTime goes with the SetIterationTime call in the body. One iteration is enough, as it
// already holds 7 rounds of 5 project runs.
BENCHMARK(BM_ResumenContraNumpy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_BuscarSemanas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscarHoras)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasadaLineal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BloqueArmonicosMes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
