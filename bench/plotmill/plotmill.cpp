// What the graphs plug-in pays for a year of one-minute records, 12 series x 525,600 records: gathered from
// their drivers up to the first paint of the generic window (time and peak RSS), next to the drivers' own
// 10001/10002 reads of those series; the merge of those series onto one time axis next to one plain copy of the
// same lists (the floor); one cursor move at 1M points next to one cell read of the chart model.
//
// Run in a Release build: build-release/bench/bench_plotmill (offscreen). FXBENCH_PLOTMILL_RECORDS sets the
// records per series (default 525600).
#include "framework/driver/DrivFlex.h"
#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/chart/pegrp.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "views/graphs/TWMiGrafica.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/FusionSeries.h"
#include "views/shared/ReunionSeries.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace fx::views;

namespace {

constexpr int kSeries = 12;

int registros() {
    const char* e = std::getenv("FXBENCH_PLOTMILL_RECORDS");
    return e ? std::atoi(e) : 525600;
}

long picoMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

std::vector<TTiempo> sellos(int n, int desfase_s) {
    std::vector<TTiempo> t(n);
    TTiempo x(2024, 1, 1, 0, 0, 0, -1);
    x.SumarSegundos(desfase_s);
    for (TTiempo& s : t) {
        s = x;
        x.SumarSegundos(60);
    }
    return t;
}

TValor texto(const std::string& s) { return TValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO); }

// A file driver of one generic variable: answers the nine commands of the gathering from its own copies.
class Fichero : public DrivFlexBasico {
public:
    Fichero(int n, int desfase_s) {
        const std::vector<TTiempo> t = sellos(n, desfase_s);
        std::vector<double> v(n);
        for (int i = 0; i < n; ++i)
            v[i] = 230.0 + (i % 97) * 0.01;
        valores_ = TValor(v.data(), 8, n, TIPO_DOBLE);
        tiempos_ = TValor(t.data(), sizeof(TTiempo), n, TIPO_TIEMPO);
        const TTiempo par[2] = {t.front(), t.back()};
        intervalos_ = TValor(par, sizeof(TTiempo), 2, TIPO_TIEMPO);
        for (int codigo : {10001, 10002, 10003, 10004, 10013, 10014, 10015, 10021}) {
            EntrarServicio(codigo, "", "", 1, 1);
            EntrarParametro(codigo, "Pagina", "", 0, 1);
            EntrarParametro(codigo, "Propiedad", "", 0, 1);
        }
    }
    int GestionarEncuesta(int codigo, Comando*, TValorMultiple* r) override {
        const TValor* v = nullptr;
        std::vector<int32_t> def(13, 0);
        def[2] = 60;
        def[12] = 37289;
        const TValor d(def.data(), 4, 13, TIPO_ENTERO), u = texto("V"), nombre = texto("Vn L1");
        const int32_t dec = 2;
        const TValor decimales(&dec, 4, 1, TIPO_ENTERO);
        switch (codigo) {
        case 10001: v = &valores_; break;
        case 10002: v = &tiempos_; break;
        case 10003: v = &u; break;
        case 10004: v = &nombre; break;
        case 10013: v = &d; break;
        case 10014: v = &intervalos_; break;
        case 10021: v = &decimales; break;
        default: break;
        }
        if (v) {
            int tamanyo = 0, numero = 0;
            v->DameTamanyo(&tamanyo, &numero);
            r->EntrarValor(v->DamePuntero(), tamanyo, numero, v->DameTipo());
        }
        return 0;
    }

private:
    TValor valores_, tiempos_, intervalos_;
};

struct Ficheros {
    std::vector<std::unique_ptr<Fichero>> f;
    explicit Ficheros(int n) {
        // Half of the series a second apart from the others: the merge has shared and distinct stamps.
        for (int i = 0; i < kSeries; ++i)
            f.push_back(std::make_unique<Fichero>(n, i % 2));
    }
};

void enviar(DrivFlex* d, int codigo, TValorMultiple& r) {
    Comando c(codigo);
    const int32_t cero = 0;
    const TValor p(&cero, 4, 1, TIPO_ENTERO);
    c.EntrarParam(&p);
    c.EntrarParam(&p);
    d->ProgCom(&c, &r, 0, nullptr);
}

void contadores(benchmark::State& state, long antes, int n) {
    state.counters["records"] = double(n) * kSeries;
    state.counters["peak_rss_MB"] = double(picoMB());
    state.counters["peak_rss_growth_MB"] = double(picoMB() - antes);
}

// The drivers' own reads of values and stamps: the floor of any gathering.
void BM_LecturasDriver(benchmark::State& state) {
    const int n = registros();
    Ficheros f(n);
    const long antes = picoMB();
    for (auto _ : state) {
        TValorMultiple v, t;
        for (auto& d : f.f) {
            enviar(d.get(), 10001, v);
            enviar(d.get(), 10002, t);
        }
        benchmark::DoNotOptimize(v.ObtNumArrays());
    }
    contadores(state, antes, n);
}

// The gathering (selection form) and the generic window up to its first paint.
void BM_PrimeraPintura(benchmark::State& state) {
    const int n = registros();
    Ficheros f(n);
    const long antes = picoMB();
    for (auto _ : state) {
        TValorMultiple seleccion;
        for (auto& d : f.f)
            fx::enterWords(&seleccion, {0, 0, d->handle()});
        SeriesReunidas r;
        LeerDatosSeleccion(&seleccion, nullptr, r);
        auto* w = new TWMiGrafica(nullptr, nullptr, nullptr, r.columnas, nullptr);
        w->repaint();
        QApplication::processEvents();
        w->close();
        delete w;
    }
    contadores(state, antes, n);
}

struct Listas {
    TValorMultiple tiempos, valores, intervalos;
};

Listas listas(int n) {
    Listas l;
    for (int i = 0; i < kSeries; ++i) {
        const std::vector<TTiempo> t = sellos(n, i % 2);
        std::vector<double> v(n, 230.0);
        l.tiempos.EntrarValor(t.data(), sizeof(TTiempo), n, TIPO_TIEMPO);
        l.valores.EntrarValor(v.data(), 8, n, TIPO_DOBLE);
        const TTiempo par[2] = {t.front(), t.back()};
        l.intervalos.EntrarValor(par, sizeof(TTiempo), 2, TIPO_TIEMPO);
    }
    return l;
}

void BM_Fusionar(benchmark::State& state) {
    const int n = registros();
    const Listas base = listas(n);
    const long antes = picoMB();
    for (auto _ : state) {
        state.PauseTiming();
        Listas l;
        l.tiempos = base.tiempos;
        l.valores = base.valores;
        l.intervalos = base.intervalos;
        state.ResumeTiming();
        benchmark::DoNotOptimize(FusionarSeries(&l.tiempos, &l.valores, &l.intervalos));
    }
    contadores(state, antes, n);
}

void BM_CopiaPlana(benchmark::State& state) {
    const int n = registros();
    const Listas base = listas(n);
    const long antes = picoMB();
    for (auto _ : state) {
        Listas l;
        l.tiempos = base.tiempos;
        l.valores = base.valores;
        benchmark::DoNotOptimize(l.valores.ObtNumArrays());
    }
    contadores(state, antes, n);
}

// The merge of 10 files of one series, 50,000 one-minute records each with 100 recording intervals, the files
// overlapping by half: the boundary search of every row over 1,000 boundaries. Next to it, one plain copy of the
// same lists (the floor).
Listas archivos() {
    Listas l;
    for (int f = 0; f < 10; ++f) {
        const std::vector<TTiempo> t = sellos(50000, f * 25000 * 60);
        std::vector<double> v(t.size(), 230.0 + f);
        std::vector<TTiempo> pares;
        for (int k = 0; k < 100; ++k) {
            pares.push_back(t[k * 500]);
            pares.push_back(t[k * 500 + 499]);
        }
        l.tiempos.EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
        l.valores.EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
        l.intervalos.EntrarValor(pares.data(), sizeof(TTiempo), static_cast<int>(pares.size()), TIPO_TIEMPO);
    }
    return l;
}

void BM_FusionarArchivosIntervalos(benchmark::State& state) {
    const Listas base = archivos();
    for (auto _ : state) {
        state.PauseTiming();
        Listas l;
        l.tiempos = base.tiempos;
        l.valores = base.valores;
        l.intervalos = base.intervalos;
        state.ResumeTiming();
        benchmark::DoNotOptimize(FusionarSeries(&l.tiempos, &l.valores, &l.intervalos));
    }
}

void BM_CopiaPlanaArchivos(benchmark::State& state) {
    const Listas base = archivos();
    for (auto _ : state) {
        Listas l;
        l.tiempos = base.tiempos;
        l.valores = base.valores;
        l.intervalos = base.intervalos;
        benchmark::DoNotOptimize(l.valores.ObtNumArrays());
    }
}

// One cursor move over 2 series x 500,000 points (no intervals), next to one cell read of the chart.
struct Cursor {
    std::unique_ptr<TWMiGrafica> w;
    fx::loader::Library lib = fx::loader::Library::load(fx::chart::kLibreria);
    Cursor() {
        ColumnasSeries c;
        for (int s = 0; s < 2; ++s) {
            const std::vector<TTiempo> t = sellos(500000, 0);
            std::vector<double> v(t.size(), 1.0 + s);
            c[kValores].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
            c[kTiempos].EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
            const TValor u = texto("V");
            c[kUnidades].EntrarValor(u.DamePuntero(), 1, 2, TIPO_TEXTO);
            c[kNombres].EntrarValor(u.DamePuntero(), 1, 2, TIPO_TEXTO);
            std::vector<int32_t> def(13, 0);
            def[2] = 60;
            c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
            const TTiempo par[2] = {t.front(), t.back()};
            c[kIntervalos].EntrarValor(par, sizeof(TTiempo), 2, TIPO_TIEMPO);
            fx::enterWords(&c[kFuentes], {0, 0, 0, 4});
            const int32_t dec = 2;
            c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
        }
        w = std::make_unique<TWMiGrafica>(nullptr, nullptr, nullptr, c, nullptr);
    }
};

void BM_MovimientoCursor(benchmark::State& state) {
    Cursor c;
    auto nset = c.lib.entry<std::remove_pointer_t<decltype(&::PEnset)>>("PEnset");
    int p = 0;
    for (auto _ : state) {
        nset(c.w->DameHandleGrafica(), fx::chart::kPuntoCursor, p = (p + 7919) % 500000);
        c.w->GestionarMensaje(fx::chart::kNotificaCursor);
    }
}

void BM_LecturaCelda(benchmark::State& state) {
    Cursor c;
    auto celda = c.lib.entry<std::remove_pointer_t<decltype(&::PEvgetcellEx)>>("PEvgetcellEx");
    int p = 0;
    double v = 0;
    for (auto _ : state) {
        celda(c.w->DameHandleGrafica(), fx::chart::kDatosY, 1, p = (p + 7919) % 500000, &v);
        benchmark::DoNotOptimize(v);
    }
}

} // namespace

BENCHMARK(BM_LecturasDriver)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PrimeraPintura)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CopiaPlana)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Fusionar)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopiaPlanaArchivos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FusionarArchivosIntervalos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LecturaCelda)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovimientoCursor)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fx::files::setProgramFolder(FXBENCH_BIN_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
