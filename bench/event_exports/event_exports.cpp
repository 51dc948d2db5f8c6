// The event exports' costs over state.range(0) events spread over a year: the TES export of every event (two
// samples each) from the columns to the written file, next to the event list's own load and relation of the
// same events (the floor); the events-duration export of a year of 50k events grouped by hours (8760 lines),
// next to one plain pass that only buckets the same events by hour and cell; the tolerance-curve export of a view grouped by hours, which classifies every event
// once, next to the classification of every event for each of the year's 8760 hours.
//
// Run in a Release build: build-release/bench/bench_event_exports (offscreen).
#include "bench/support/benchhome.h"
#include "bench/support/electorfichero.h"
#include "framework/driver/DrivFlex.h"
#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "views/export/TWMiExportarCBEMA.h"
#include "views/export/TWMiExportarED.h"
#include "views/export/TWMiExportarTES.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/EventosRegistros.h"
#include "views/shared/FicherosFXR.h"
#include "views/shared/IntervalosGrafica.h"
#include "views/shared/ConteoEventos.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace fx::views;

namespace {

// Builds the column lists an export takes from synthetic events, then times the export against a
// cheaper or more naive pass over the same events. Each export benchmark prepares one model
// outside the loop and copies it in each iteration, because the export object takes a list it may
// change; that copy is part of the measured time. Constructing the export object runs the whole
// export. An ElectorFichero installed around the loop supplies the output file, and it must be
// uninstalled before it goes out of scope.
void texto(TValorMultiple& l, const std::string& s) {
    l.EntrarValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO);
}


// Event k: a year's k-th share, phases in turn, values across the three kinds.
struct Eventos {
    // Parallel columns: index k in each of the four vectors describes the same event, so they must
    // grow together.
    std::vector<TTiempo> inicios;
    std::vector<double> valores, duraciones, fases;
};
Eventos eventos(int n) {
    Eventos e;
    // Seconds between events over 365 days: 3153.6 for 10000 events, so event 1 starts at second
    // 3153 after truncation. The offset stays below 31,536,000 and fits an int.
    const double paso_s = 365.0 * 86400.0 / n;
    for (int k = 0; k < n; ++k) {
        TTiempo t(2024, 1, 1, 0, 0, 0, 0);
        t.SumarSegundos(static_cast<int>(k * paso_s));
        e.inicios.push_back(t);
        e.valores.push_back(5.0 + (k * 37 % 120));
        // Durations run from 20 to 3019. The product is an int: with the largest count used here,
        // 100000, it reaches about 792 million, and it would overflow from roughly 271,000 events
        // on.
        e.duraciones.push_back(20.0 + (k * 7919 % 3000));
        e.fases.push_back(1 + k % 3);
    }
    return e;
}

// Enters one 13-word definition in which only the type differs between exports. The 1100, 900 and
// 100 are the same limits the per-hour benchmark passes to CrearEventos, so both must change
// together.
void definicion(ColumnasSeries& c, int tipo) {
    std::vector<int32_t> def(13, 0);
    def[1] = tipo;
    def[6] = 100;
    def[7] = 900;
    def[8] = 1100;
    c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
}

// Lays the events out as sampled data: two samples per event in the value and time columns, with
// one page time and one entry in each of the six label columns per event.
ColumnasSeries tes(const Eventos& e) {
    ColumnasSeries c;
    std::vector<TTiempo> t;
    std::vector<double> v, iv, l[6];
    for (size_t k = 0; k < e.inicios.size(); ++k) {
        // First and last sample index of the event, both inclusive and stored as doubles. Event 3
        // owns samples 6 and 7, so the pair is read before and after the two samples are pushed.
        iv.push_back(double(v.size()));
        TTiempo x = e.inicios[k];
        for (int s = 0; s < 2; ++s, x.SumarSegundos(1)) {
            t.push_back(x);
            v.push_back(230.0 - s);
        }
        iv.push_back(double(v.size()) - 1);
        // The position in this array decides the label column, and the columns are entered in the
        // same order further down, so reordering the values changes what the export reads.
        const double p[6] = {e.valores[k], e.duraciones[k], e.fases[k], 60, 99, 0};
        for (int j = 0; j < 6; ++j)
            l[j].push_back(p[j]);
    }
    c[kValores].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
    c[kTiempos].EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
    texto(c[kUnidades], "V");
    texto(c[kNombres], "TES (FILE1)");
    definicion(c, 18);
    c[kIntervalos].EntrarValor(iv.data(), 8, static_cast<int>(iv.size()), TIPO_DOBLE);
    c[kTiemposPagina].EntrarValor(e.inicios.data(), sizeof(TTiempo), static_cast<int>(e.inicios.size()),
                                  TIPO_TIEMPO);
    for (auto& x : l)
        c[kEtiquetas].EntrarValor(x.data(), 8, static_cast<int>(x.size()), TIPO_DOBLE);
    fx::enterWords(&c[kFuentes], {0, 0, 0});
    const int32_t dec = 2;
    c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    return c;
}

void BM_ExportTES(benchmark::State& state) {
    const Eventos e = eventos(static_cast<int>(state.range(0)));
    const ColumnasSeries modelo = tes(e);
    fxbench::ElectorFichero f("bench_event_exports.txt");
    fx::exportar::Elector* antes = fx::exportar::instalarElector(&f);
    for (auto _ : state) {
        ColumnasSeries c = modelo;
        fx::exportar::TWMiExportarTES x({}, c);
    }
    // Read after the loop and before the file is removed, so it gives the size the last export
    // left.
    state.counters["bytes"] = static_cast<double>(fx::files::fileSize(f.ruta));
    // Puts back the previous elector while f is still alive; otherwise the installed pointer would
    // dangle after return.
    fx::exportar::instalarElector(antes);
    std::filesystem::remove(f.ruta);
}
BENCHMARK(BM_ExportTES)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ExportTESFloorListLoad(benchmark::State& state) {
    const Eventos e = eventos(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CListaEventos l;
        for (size_t k = 0; k < e.inicios.size(); ++k)
            l.AnadirEvento(e.inicios[k], e.duraciones[k], static_cast<uint8_t>(e.fases[k]),
                           static_cast<uint8_t>(fx::views::eventos::TipoEvento(e.valores[k], 110, 90, 10)), 99,
                           60, e.valores[k], 1);
        // Inside the loop because the floor covers both loading and relating, on a list that
        // starts empty in each iteration.
        l.RelacionarEventos();
        benchmark::DoNotOptimize(l.DameNumeroEventos());
    }
}
BENCHMARK(BM_ExportTESFloorListLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One record per event, with the event's value as the sample itself. Unlike in tes, the interval
// column holds two stamps, the first and last start, so e must not be empty. Callers append their
// view state through estado; an empty one leaves just the three zeros.
ColumnasSeries curvas(const Eventos& e, std::vector<int32_t> estado) {
    ColumnasSeries c;
    c[kValores].EntrarValor(e.valores.data(), 8, static_cast<int>(e.valores.size()), TIPO_DOBLE);
    c[kTiempos].EntrarValor(e.inicios.data(), sizeof(TTiempo), static_cast<int>(e.inicios.size()), TIPO_TIEMPO);
    texto(c[kUnidades], "%");
    texto(c[kNombres], "Curves (FILE1)");
    definicion(c, 19);
    const TTiempo iv[2] = {e.inicios.front(), e.inicios.back()};
    c[kIntervalos].EntrarValor(iv, sizeof(TTiempo), 2, TIPO_TIEMPO);
    const std::vector<double> otros(e.valores.size(), 60.0);
    // The order is duration, phase and two constant columns of 60; each must be as long as the
    // value column.
    for (const auto* x : {&e.duraciones, &e.fases, &otros, &otros})
        c[kEtiquetas].EntrarValor(x->data(), 8, static_cast<int>(x->size()), TIPO_DOBLE);
    std::vector<int32_t> fuente = {0, 0, 0};
    fuente.insert(fuente.end(), estado.begin(), estado.end());
    fx::enterWords(&c[kFuentes], fuente);
    return c;
}

// The view of the year's last hour, grouped by hours.
void BM_ExportCurvesHourly(benchmark::State& state) {
    const Eventos e = eventos(static_cast<int>(state.range(0)));
    // Level 3 is also the one given to LimitesPorNivel below for hours. 8783 is the last
    // zero-based hour of a leap year, 366 * 24 - 1.
    const ColumnasSeries modelo = curvas(e, {3, 8783});
    fxbench::ElectorFichero f("bench_event_exports.txt");
    fx::exportar::Elector* antes = fx::exportar::instalarElector(&f);
    for (auto _ : state) {
        ColumnasSeries c = modelo;
        fx::exportar::TWMiExportarCBEMA x({}, c);
    }
    fx::exportar::instalarElector(antes);
    std::filesystem::remove(f.ruta);
}
BENCHMARK(BM_ExportCurvesHourly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every event located and classified again for each hour, counting those of the hour.
void BM_ExportCurvesPerIntervalClassification(benchmark::State& state) {
    const Eventos e = eventos(static_cast<int>(state.range(0)));
    fx::views::eventos::RegistrosEventos r;
    r.tiempos = e.inicios;
    r.valores = e.valores;
    r.duraciones = e.duraciones;
    r.fases = e.fases;
    CListaEventos lista;
    fx::views::eventos::CrearEventos(lista, r, 1100, 900, 100);
    // The hysteresis is set before Compactar, and the list is ready before the loop, so only the
    // counting is timed.
    lista.SetHisteresis(20);
    lista.Compactar();
    const std::vector<Limite> horas = LimitesPorNivel(r.tiempos.data(), static_cast<int>(r.tiempos.size()), 3);
    const fx::tables::UbicadorRegistros u(r.tiempos, r.fases);
    for (auto _ : state) {
        fx::tables::Conteo c;
        // One row by two columns, set up once per iteration: the counts of all the hours add up in
        // the same two cells.
        c.Iniciar(1, 2);
        for (const Limite& h : horas)
            fx::tables::ContarPagina(lista, u, h.primero, h.ultimo, c, [](const CEvento& x) -> std::array<int, 2> {
                return {0, fx::tables::ClasificarCurva(1, x.ValorExtremo, x.Duracion)};
            });
        benchmark::DoNotOptimize(c.cuentas.data());
    }
    // Shows how many passes over the list one iteration made, which is what the time scales with.
    state.counters["hours"] = static_cast<double>(horas.size());
}
// At 100k events this takes minutes an iteration; 10k shows the difference.
BENCHMARK(BM_ExportCurvesPerIntervalClassification)->Arg(10000)->Unit(benchmark::kMillisecond);

// The export object answering the hourly grouping.
class PorHoras : public DrivFlexBasico {
public:
    using DrivFlexBasico::GetProperty;
    // Answers just property 3 of page 0, with the value 3. Anything else returns 0 and leaves
    // valor untouched.
    int GetProperty(int pagina, int propiedad, int* valor) override {
        if (pagina != 0 || propiedad != 3) return 0;
        *valor = 3;
        return 1;
    }
};

// The rows join end to end: the third and fourth values of each are the first two of the next.
const std::vector<fx::views::fxr::Intervalo> kIntervalosED = {{0, 0, 100, 0, 25}, {100, 0, 1, 1, 25}, {1, 1, 10, 1, 25}, {10, 1, 1, 3, 25}};
// Limits in hundredths, as the 0.01 factor in the floor shows: 7000 to 9000 is 70 to 90. Nothing
// covers 90 to 110, so a value of 100 has no band.
const std::vector<std::pair<int32_t, int32_t>> kBandasED = {{0, 1000}, {1000, 7000}, {7000, 9000}, {11000, 20000}};

void BM_ExportEDHourly(benchmark::State& state) {
    // Both tables are stored before any export runs, and the floor classifies with the same two
    // constants, so the two benchmarks sort events into the same cells.
    fx::views::fxr::GuardarIntervalos(kIntervalosED);
    fx::views::fxr::GuardarUmbrales(kBandasED);
    const Eventos e = eventos(static_cast<int>(state.range(0)));
    ColumnasSeries modelo = curvas(e, {});
    // curvas has already entered a definition of type 19. Entering another adds to the list, so
    // the old one is deleted first.
    modelo[kDefiniciones].DeleteAll();
    definicion(modelo, 11);
    fxbench::ElectorFichero f("bench_event_exports.txt");
    // Created once and shared by all the iterations. It supplies the grouping that curvas got
    // through estado in the other export, and is released through its reference count after the
    // last export.
    auto* padre = new PorHoras;
    fx::exportar::Elector* antes = fx::exportar::instalarElector(&f);
    for (auto _ : state) {
        ColumnasSeries c = modelo;
        fx::exportar::TWMiExportarED x({nullptr, padre}, c);
    }
    state.counters["bytes"] = static_cast<double>(fx::files::fileSize(f.ruta));
    fx::exportar::instalarElector(antes);
    std::filesystem::remove(f.ruta);
    if (padre->DecRef()) delete padre;
}
BENCHMARK(BM_ExportEDHourly)->Arg(50000)->Unit(benchmark::kMillisecond);

// The floor: each event's hour from its stamp and its cell from the two files' rows, counted in one array.
void BM_ExportEDFloorBucketByHour(benchmark::State& state) {
    const Eventos e = eventos(static_cast<int>(state.range(0)));
    std::vector<fx::views::fxr::Banda> bandas;
    for (const auto& [a, b] : kBandasED)
        bandas.push_back({a * 0.01, b * 0.01});
    const double inicio = e.inicios.front().ObtenerFechaHora();
    for (auto _ : state) {
        // Hours by bands by intervals by three phases: 8784 * 4 * 4 * 3 = 421,632 counters, zeroed
        // in each iteration. The events span 365 days, so their hours stay below 8760 and within
        // the array.
        std::vector<int32_t> cuentas(8784 * kIntervalosED.size() * bandas.size() * 3, 0);
        for (size_t k = 0; k < e.inicios.size(); ++k) {
            // The stamps convert to days, so the difference times 24, truncated, is the zero-based
            // hour.
            const auto hora = static_cast<size_t>((e.inicios[k].ObtenerFechaHora() - inicio) * 24);
            const int i = fx::views::fxr::ClasificarDuracion(kIntervalosED, e.duraciones[k]);
            const int b = fx::views::fxr::ClasificarValor(bandas, e.valores[k]);
            // A negative index means no interval or band matched, and such an event is left
            // uncounted. With hour 2, band 1, interval 3 and phase 2 the slot is ((2 * 4 + 1) * 4
            // + 3) * 3 + 2 - 1 = 118.
            if (i >= 0 && b >= 0)
                ++cuentas[((hora * bandas.size() + size_t(b)) * kIntervalosED.size() + size_t(i)) * 3 +
                          size_t(e.fases[k]) - 1];
        }
        benchmark::DoNotOptimize(cuentas.data());
    }
}
BENCHMARK(BM_ExportEDFloorBucketByHour)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    fxbench::usarCasaPropia((std::filesystem::temp_directory_path() / "bench_event_exports").string());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
