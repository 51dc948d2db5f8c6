// What the event and Plt tables cost per repaint or page, next to the floor of the same data touched once.
#include "views/shared/CListaEventos.h"
#include "views/shared/EventosRegistros.h"
#include "views/shared/FicherosFXR.h"
#include "views/shared/HistorialEventos.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/ConteoEventos.h"

#include "bench/support/pares.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times the work behind three tables on synthetic records: the Plt cells of a repaint, the paging
// of the events-duration table and the row selection of the events history. The input is generated
// before each loop and only read inside it. Two of the benchmarks have a floor that does less work
// on the same input, and main pairs them by name so that their times are reported together.
constexpr int kVentana_s = 7200;
constexpr int kColumnas = 6, kFilas = 50;

// Parallel columns with one entry per second; index k is the same record in each of the three.
struct Pst {
    std::vector<double> valores;
    std::vector<TTiempo> tiempos;
    std::vector<unsigned char> marcas;
};

// 1-s Pst records, a day of them.
Pst pst() {
    Pst p;
    TTiempo t(2024, 1, 1, 0, 0, 0, 0);
    for (int k = 0; k < 86400; ++k) {
        // Values cycle from 0.30 to 0.79 every 50 records, so no window is constant.
        p.valores.push_back(0.3 + 0.01 * (k % 50));
        p.tiempos.push_back(t);
        p.marcas.push_back(0);
        t.SumarSegundos(1);
    }
    return p;
}

// The 300 cells of a repaint of rows [40000, 40050): each scans back over its window.
void BM_PltRepaint(benchmark::State& st) {
    const Pst p = pst();
    // The window in records: its seconds divided by the 1-second spacing of pst. A different
    // spacing has to change this divisor too.
    const int T = kVentana_s / 1;
    for (auto _ : st) {
        double suma = 0;
        for (int f = 0; f < kFilas; ++f)
            for (int c = 0; c < kColumnas; ++c) {
                double plt = 0;
                // The column does not enter the call, so the six cells of a row repeat the same
                // calculation. Row 0 ends at record 40000, far enough in for a full window of 7200
                // records before it.
                CalcularPlt(40000 + f, p.valores.data(), p.tiempos.data(), T, p.marcas.data(), 0, kVentana_s, 0, &plt);
                suma += plt;
            }
        benchmark::DoNotOptimize(suma);
    }
}

// The floor: one running sum of cubes over the samples the repaint's windows cover, per column.
void BM_RunningSumOfCubes(benchmark::State& st) {
    const Pst p = pst();
    for (auto _ : st) {
        double total = 0;
        for (int c = 0; c < kColumnas; ++c) {
            double suma = 0;
            // 7250 steps per column, against 50 windows of 7200 records when each cell scans on
            // its own.
            for (int k = 40000 - kVentana_s; k < 40000 + kFilas; ++k) {
                const double v = p.valores[static_cast<size_t>(k)];
                suma += v * v * v;
                if (k >= 40000) {
                    total += std::cbrt(suma / kVentana_s);
                    const double w = p.valores[static_cast<size_t>(k - kVentana_s + 1)];
                    suma -= w * w * w;
                }
            }
        }
        benchmark::DoNotOptimize(total);
    }
}

// 10^5 event records a minute apart, phases in turn, sags and swells.
fx::views::eventos::RegistrosEventos registros(int n) {
    // Six columns of equal length, filled together. One record in four has the value 115, the
    // others 40 to 89, so values fall on both sides of the limits 1100 and 900, given in tenths.
    fx::views::eventos::RegistrosEventos r;
    TTiempo t(2024, 1, 1, 0, 0, 0, 0);
    for (int k = 0; k < n; ++k) {
        r.tiempos.push_back(t);
        r.duraciones.push_back(20.0 + k % 400);
        r.fases.push_back(1 + k % 3);
        r.valores.push_back(k % 4 == 0 ? 115.0 : 40.0 + k % 50);
        r.medios.push_back(80);
        r.previos.push_back(100);
        t.SumarMinutos(1);
    }
    return r;
}

// Builds the list without compacting or counting. The paging benchmark repeats this same
// CrearEventos call in its loop, so the difference between the two is the cost of the table
// itself.
void BM_EventListAlone(benchmark::State& st) {
    const auto r = registros(int(st.range(0)));
    for (auto _ : st) {
        CListaEventos lista;
        fx::views::eventos::CrearEventos(lista, r, 1100, 900, 100);
        benchmark::DoNotOptimize(lista.DameNumeroEventos());
    }
}

// Building the list and counting ten pages of a tenth of the records each, as the table's paging does.
void BM_DurationTablePaging(benchmark::State& st) {
    const auto r = registros(int(st.range(0)));
    std::vector<fx::views::fxr::Intervalo> intervalos;
    std::vector<fx::views::fxr::Banda> bandas;
    // Both texts start with a 3 and then hold that many groups, five numbers for an interval and
    // two for a band. They are parsed before the loop and so not timed.
    fx::views::fxr::LeerIntervalos("3,0,0,20,0,40,20,0,1,2,30,1,2,1,3,30\n", intervalos);
    fx::views::fxr::LeerUmbrales("3,11000,99990,9000,11000,1000,9000,\r\n", bandas);
    for (auto _ : st) {
        CListaEventos lista;
        fx::views::eventos::CrearEventos(lista, r, 1100, 900, 100);
        lista.SetHisteresis(20);
        lista.Compactar();
        const fx::tables::UbicadorRegistros u(r.tiempos, r.fases);
        // Whole records per page. With 100000 records page 3 covers 30000 to 39999, since both
        // ends are inclusive. A count that is not a multiple of ten would leave its last records
        // out of the pages.
        const int paso = static_cast<int>(r.tiempos.size()) / 10;
        for (int pagina = 0; pagina < 10; ++pagina) {
            // A new count for each page, sized by the two tables, so nothing carries over from the
            // page before.
            fx::tables::Conteo c;
            c.Iniciar(static_cast<int>(bandas.size()), static_cast<int>(intervalos.size()));
            fx::tables::ContarPagina(lista, u, pagina * paso, (pagina + 1) * paso - 1, c, [&](const CEvento& e) {
                return fx::tables::ClasificarED(bandas, intervalos, e.ValorExtremo, e.Duracion);
            });
            benchmark::DoNotOptimize(c.cuentas.data());
        }
    }
}

// The events-history rows of one page of a tenth of the events.
void BM_HistoryPageRows(benchmark::State& st) {
    const auto r = registros(int(st.range(0)));
    CListaEventos lista;
    fx::views::eventos::CrearEventos(lista, r, 1100, 900, 100);
    const fx::views::historial::AjustesEH a{1100, 900, 100, 1, 20, 127};
    // Applied once, before the loop, so that only the selection of visible rows is timed.
    fx::views::historial::AplicarAjustes(lista, a);
    // Records 50000 and 60000 of 100000, a stretch from the middle of the list instead of its
    // start.
    const TTiempo desde = r.tiempos[r.tiempos.size() / 2], hasta = r.tiempos[r.tiempos.size() / 2 + r.tiempos.size() / 10];
    for (auto _ : st) {
        const std::vector<int> filas = fx::views::historial::EventosVisibles(lista, a, true, desde, hasta);
        benchmark::DoNotOptimize(filas.data());
    }
}

} // namespace

BENCHMARK(BM_PltRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunningSumOfCubes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventListAlone)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DurationTablePaging)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryPageRows)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The pairs are looked up by registered name, which includes the argument: changing
    // Arg(100000) above means changing the /100000 here.
    return fxbench::ejecutarConPares(
        argc, argv,
        {{"Plt repaint (50 rows x 6 columns, T = 7200)", "BM_PltRepaint", "BM_RunningSumOfCubes"},
         {"events-duration paging (10^5 events, 10 pages)", "BM_DurationTablePaging/100000",
          "BM_EventListAlone/100000"}});
}
