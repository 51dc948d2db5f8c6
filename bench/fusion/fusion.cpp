// What a view pays to merge the series of a device's files onto one time axis: Fusionar over the value and
// time-stamp lists of F files x V variables x R records (168 weekly files of a ten-minute year-long recording,
// 20 variables each), next to one plain copy of the same lists, the least any merge costs.
//
// The full size (52,560 records a file) needs about 9 GB; by default the records are cut to 1,314 a file. Set
// FXBENCH_FUSION_FULL=1 to run the full size as well.
#include "framework/driver/DrivFlexBasico.h"
#include "framework/driver/Tabla.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/CFusion.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

long llamadas = 0; // ProgCom calls the merge made

// A file: answers its definition (10013) for any variable.
class Fichero : public DrivFlexBasico {
public:
    Fichero() {
        TipoObjeto = 13;
        EntrarServicio(10013, "", "", 1, 1);
        EntrarParametro(10013, "Pagina", "", 0, 1);
        EntrarParametro(10013, "Propiedad", "", 0, 1);
    }
    int GestionarEncuesta(int, Comando*, TValorMultiple* r) override {
        ++llamadas;
        int32_t def[13] = {};
        def[1] = 5;
        def[12] = 37289;
        r->EntrarValor(def, 4, 13, TIPO_ENTERO);
        return 0;
    }
};

// The driver list: one element per file, named as a device names its files.
class Lista : public DrivFlexBasico {
public:
    explicit Lista(const std::vector<Fichero*>& f) : ficheros_(f) {
        Tabla t;
        t.EntrarPagina("Files", 0, 0);
        for (size_t i = 0; i < f.size(); ++i) {
            char nombre[32];
            std::snprintf(nombre, sizeof nombre, "S001%04zu.STD", i);
            t.EntrarPropiedad(static_cast<int>(i), 1, 1, 0, nombre, 0, 0, 0, 0, nullptr);
        }
        AddTabla(&t);
        EntrarServicio(306, "", "", 1, 1);
        EntrarParametro(306, "Posicion", "", 0, 0);
    }
    int GestionarEncuesta(int, Comando* c, TValorMultiple* r) override {
        ++llamadas;
        const int i = static_cast<int>((*c)[0]->DameDouble(0));
        Fichero* f = ficheros_.at(i);
        f->IncRef();
        fx::enterObject(r, f);
        return 0;
    }

private:
    std::vector<Fichero*> ficheros_;
};

struct Caso {
    std::vector<std::unique_ptr<Fichero>> ficheros;
    std::unique_ptr<Lista> lista;
    // Slot 0 values and slot 1 stamps, variable by variable, file by file.
    TValorMultiple valores, tiempos;
};

std::unique_ptr<Caso> caso(int ficheros, int variables, int registros) {
    auto c = std::make_unique<Caso>();
    std::vector<Fichero*> f;
    for (int i = 0; i < ficheros; ++i) {
        c->ficheros.push_back(std::make_unique<Fichero>());
        f.push_back(c->ficheros.back().get());
    }
    c->lista = std::make_unique<Lista>(f);
    std::vector<double> v(registros, 230.0);
    std::vector<TTiempo> t(registros);
    for (int i = 0; i < ficheros; ++i) {
        TTiempo x(2024, 1, 1, 0, 0, 0, -1);
        x.SumarDias(7 * i);
        for (TTiempo& s : t) {
            s = x;
            x.SumarSegundos(600);
        }
        for (int p = 0; p < variables; ++p) {
            c->valores.EntrarValor(v.data(), 8, registros, TIPO_DOBLE);
            c->tiempos.EntrarValor(t.data(), sizeof(TTiempo), registros, TIPO_TIEMPO);
        }
    }
    return c;
}

long picoKB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void contadores(benchmark::State& state, long antes) {
    const double n = double(state.range(0)) * double(state.range(1)) * double(state.range(2));
    state.counters["records"] = n;
    state.counters["ns_per_record"] =
        benchmark::Counter(n * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_MB"] = double(picoKB()) / 1024.0;
    state.counters["peak_rss_growth_MB"] = double(picoKB() - antes) / 1024.0;
}

void BM_Fusionar(benchmark::State& state) {
    const int f = static_cast<int>(state.range(0)), v = static_cast<int>(state.range(1));
    auto c = caso(f, v, static_cast<int>(state.range(2)));
    const long antes = picoKB();
    long porVuelta = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TValorMultiple valores = c->valores, tiempos = c->tiempos;
        CFusion fusion(c->lista.get());
        for (int i = 0; i < f; ++i)
            for (int p = 0; p < v; ++p)
                fusion.AnadirVariable(0, p, c->ficheros[i].get());
        fusion.EntrarLista(&valores, CFusion::kValores);
        fusion.EntrarLista(&tiempos, CFusion::kTiempos);
        llamadas = 0;
        state.ResumeTiming();
        fusion.Fusionar(true);
        benchmark::DoNotOptimize(valores.ObtNumArrays());
        porVuelta = llamadas;
        state.PauseTiming();
        if (fusion.NumeroVariables() != v) state.SkipWithError("the files did not merge");
        state.ResumeTiming();
    }
    state.counters["commands"] = double(porVuelta);
    contadores(state, antes);
}

void BM_CopiaPlana(benchmark::State& state) {
    auto c = caso(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                  static_cast<int>(state.range(2)));
    const long antes = picoKB();
    for (auto _ : state) {
        TValorMultiple valores, tiempos;
        valores = c->valores;
        tiempos = c->tiempos;
        benchmark::DoNotOptimize(valores.ObtNumArrays());
    }
    state.counters["commands"] = 0;
    contadores(state, antes);
}

void tamanyos(benchmark::internal::Benchmark* b) {
    b->Args({168, 20, 1314});
    if (const char* e = std::getenv("FXBENCH_FUSION_FULL"); e && *e == '1') b->Args({168, 20, 52560});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_CopiaPlana)->Apply(tamanyos);
BENCHMARK(BM_Fusionar)->Apply(tamanyos);

} // namespace

BENCHMARK_MAIN();
