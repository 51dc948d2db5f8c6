// What the quality value windows cost: the voltage window's recount and a jump to its last row over 52,560
// ten-minute records and 2,592,000 one-second records (three phases), the text export of every row, the flicker
// window's recount over a year (one Plt per record and phase), and printing 50,000 rows to PDF. The floors: one
// plain pass over the same arrays, one CalcularPlt pass, one buffered write of the same bytes. Peak RSS is
// reported as a counter. And the results window's recalculation of a year grouped by hour, three voltages and two
// harmonic blocks, next to one pass that only sums the same records.
#include "bench/support/benchhome.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "tests/views/quality/Estudio.h"
#include "views/quality/ExportacionTexto.h"
#include "views/quality/forms/TWMiCalidadTension.h"
#include "views/quality/ValoresCalidad.h"
#include "views/quality/forms/TWValores.h"
#include "views/quality/forms/TextosNormas.h"
#include "views/quality/forms/TextosValores.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/TExpMenu.h"

#include <QApplication>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Builds synthetic power-quality records in memory and times the counting, export, flicker,
// printing and recalculation code over them, each next to a plain reference pass. Tablas owns the
// value lists and hands out pointers to them; a rule built on those pointers judges the records,
// and ModeloValores turns the rule's verdicts into rows that the rule then fills with text. anyo()
// and mes() keep one shared Tablas each, while the results window runs on its own EstudioAnyo. The
// data is built outside the timed loops, and main() creates the QApplication first because two of
// the benchmarks construct widgets.
const fx::strings::Table& fx::views::textosLibreria() {
    static const std::vector<fx::strings::Entry> e = fx::quality::textosFormularios();
    // The table receives a pointer into e, so e is static as well: it is built before t and
    // destroyed after it, which keeps the array behind the pointer alive.
    static const fx::strings::Table t("bench_quality_values", e.data(), e.size());
    return t;
}

namespace {

constexpr int kAnyo = 365 * 144;
constexpr int kMesSegundos = 30 * 86400;

// Linux gives ru_maxrss in kilobytes, hence the single division by 1024. The figure is the
// high-water mark of the whole process and does not fall when memory is freed, so a benchmark also
// reports what earlier ones reached.
double picoMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Three phases around 230 V, one value in 50 outside the band, one in 400 beyond the thresholds, a few events.
struct Tablas {
    // parametros gets two entries, the voltage words and then the flicker words. The other five
    // get one entry per phase, in phase order, so position p means the same phase in each of them.
    TValorMultiple parametros, valores, tiempos, decimales, marcas, definiciones;
    int n;
    explicit Tablas(int registros, int paso) : n(registros) {
        std::vector<int32_t> w = {0, 95, 10, 10, 2300, 20, 20, 1};
        // EntrarValor is told to read 21 words, so the 8 given here, and the 5 of the flicker
        // block below, are filled up with zeros; a shorter vector would be read past its end.
        w.resize(21, 0);
        parametros.EntrarValor(w.data(), 4, 21, TIPO_ENTERO);
        std::vector<int32_t> f = {0, 95, 1000, 7200, 1};
        f.resize(21, 0);
        parametros.EntrarValor(f.data(), 4, 21, TIPO_ENTERO);
        std::vector<TTiempo> t(static_cast<size_t>(n));
        TTiempo x(2006, 1, 1, 0, 0, 0, -1);
        for (auto& s : t) {
            // The step is added before the stamp is stored, so a record carries the end of its
            // interval: with 600 the first is 00:10 on 1 January 2006 and the last of 52,560 is
            // midnight on 1 January 2007.
            x.SumarSegundos(paso);
            s = x;
        }
        for (int p = 0; p < 3; ++p) {
            std::vector<double> v(static_cast<size_t>(n));
            std::vector<uint8_t> m(static_cast<size_t>(n), 0);
            for (int i = 0; i < n; ++i) {
                // Phase 0 gets 260 at records 0, 50, 100, and 150 at 7, 407, 807; record 8 gets
                // 230.1. The two cases cannot meet, since i % 400 == 7 implies i % 50 == 7 and p
                // stays below 3.
                v[static_cast<size_t>(i)] = i % 50 == p ? 260 : i % 400 == 7 ? 150 : 230 + (i % 7) * 0.1;
                // Each phase has its own bit: 0x02, 0x04 and 0x08 for p = 0, 1 and 2. The marks
                // fall on records 3, 1000, 1997 and so on.
                if (i % 997 == 3) m[static_cast<size_t>(i)] = static_cast<uint8_t>(0x02 << p);
            }
            valores.EntrarValor(v.data(), 8, n, TIPO_DOBLE);
            tiempos.EntrarValor(t.data(), sizeof(TTiempo), n, TIPO_TIEMPO);
            marcas.EntrarValor(m.data(), 1, n, TIPO_BYTE);
            const int32_t d = 1;
            decimales.EntrarValor(&d, 4, 1, TIPO_ENTERO);
            int32_t def[13] = {};
            // Word 2 must agree with the spacing of the stamps above, which is why both come from
            // paso; word 11 holds the phase, 0 to 2.
            def[2] = paso;
            def[11] = p;
            definiciones.EntrarValor(def, 4, 13, TIPO_ENTERO);
        }
    }
    // The result holds the addresses of this object's lists, not copies, so the Tablas must stay
    // alive and in place while a rule or window made from it is in use.
    fx::quality::EntradaTension tension() {
        return {&parametros, &valores, &tiempos, &decimales, &marcas, &definiciones, 0, {"S (L1)", "S (L2)", "S (L3)"}, 1};
    }
};

Tablas& anyo() {
    static Tablas t(kAnyo, 600);
    return t;
}
// Built on the first call and kept until the process ends, so a run filtered to other benchmarks
// does not pay for it. The values alone take 3 x 2,592,000 x 8 bytes, about 62 MB.
Tablas& mes() {
    static Tablas t(kMesSegundos, 1);
    return t;
}

void Recontar(benchmark::State& state, Tablas& t) {
    fx::quality::ReglaTension r(t.tension(), {});
    fx::quality::ModeloValores m;
    for (auto _ : state) {
        // The range names its first and last record, hence n - 1. The rule is made once before the
        // loop, so only the recount and the filling of one row are timed.
        m.Recontar(r, 0, t.n - 1);
        fx::quality::FilaValores f;
        r.Rellenar(m.registro(m.filas() - 1), f); // the jump to the end
        benchmark::DoNotOptimize(f);
    }
    state.counters["rows"] = m.filas();
    state.counters["peak_rss_MB"] = picoMB();
}

// The floor: one pass over the three arrays, judging each value against the band.
void Pasada(benchmark::State& state, Tablas& t) {
    for (auto _ : state) {
        int64_t fuera = 0;
        for (int p = 0; p < 3; ++p) {
            // Posicionar chooses the phase whose data DamePuntero returns, so it has to come
            // first. The cast to double matches the TIPO_DOBLE used when the values were entered.
            t.valores.Posicionar(p);
            const auto* v = static_cast<const double*>(t.valores.DamePuntero());
            // The band is 230 V plus and minus 10 %, its limits counting as inside. Each value
            // adds 0 or 1: over the year a phase has 1,052 values of 260 and 132 of 150, so fuera
            // ends at 3 x 1,184 = 3,552.
            for (int i = 0; i < t.n; ++i)
                fuera += v[i] > 253 || v[i] < 207;
        }
        benchmark::DoNotOptimize(fuera);
    }
}

std::vector<std::vector<std::string>> filasExportadas(Tablas& t) {
    fx::quality::ReglaTension r(t.tension(), {});
    fx::quality::ModeloValores m;
    m.Recontar(r, 0, t.n - 1);
    std::vector<std::vector<std::string>> filas = {{"Date", "L1", "L2", "L3"}};
    fx::quality::FilaValores f;
    for (int i = 0; i < m.filas(); ++i) {
        r.Rellenar(m.registro(i), f);
        // The parentheses around the choice are needed: without them the date would be joined to
        // the empty string only, and a marked row would lose its date.
        std::vector<std::string> fila = {(f.imagen == 1 ? "(*) " : "") + f.fecha};
        fila.insert(fila.end(), f.celdas.begin(), f.celdas.end());
        filas.push_back(std::move(fila));
    }
    return filas;
}

std::string destino(const char* nombre) {
    const std::string c = std::string(FXBENCH_BUILD_DIR) + "/bench/quality_values";
    std::filesystem::create_directories(c);
    return c + "/" + nombre;
}

void BM_RecontarAnyo(benchmark::State& s) { Recontar(s, anyo()); }
void BM_PasadaAnyo(benchmark::State& s) { Pasada(s, anyo()); }
void BM_RecontarMesSegundos(benchmark::State& s) { Recontar(s, mes()); }
void BM_PasadaMesSegundos(benchmark::State& s) { Pasada(s, mes()); }

void BM_ExportarAnyo(benchmark::State& state) {
    Tablas& t = anyo();
    const std::string f = destino("year.txt");
    for (auto _ : state) {
        std::string error;
        // The rows are rebuilt inside the loop, so the time covers the recount, the filling of
        // each row and the writing of the file.
        fx::quality::EscribirExportacion(f, filasExportadas(t), ';', ',', &error);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f));
    state.counters["peak_rss_MB"] = picoMB();
}

// The floor: the same bytes in one buffered write.
void BM_EscrituraAnyo(benchmark::State& state) {
    // The text is prepared before the loop, leaving only open, write and close in the measurement.
    // Mode "wb" empties the file first, so each pass writes the same number of bytes.
    const std::string bytes = fx::quality::LineasExportadas(filasExportadas(anyo()), ';', ',');
    const std::string f = destino("year_plain.txt");
    for (auto _ : state) {
        FILE* out = std::fopen(f.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

void BM_FlickerAnyo(benchmark::State& state) {
    Tablas& t = anyo();
    // The rule is fed the voltage lists, so its results mean nothing as flicker; what counts is
    // the number of records. The 600 matches the step of anyo().
    fx::quality::EntradaFlicker e{&t.parametros, &t.valores, &t.tiempos, &t.marcas, 0, 0, 600, 0, t.n - 1,
                                  {true, true, true}};
    fx::quality::ReglaFlicker r(e, {});
    fx::quality::ModeloValores m;
    for (auto _ : state) {
        m.Recontar(r, 0, t.n - 1);
        fx::quality::FilaValores f;
        r.Rellenar(m.registro(m.filas() - 1), f);
        benchmark::DoNotOptimize(f);
    }
    state.counters["rows"] = m.filas();
}

// The floor: one CalcularPlt per record and phase.
void BM_CalcularPltAnyo(benchmark::State& state) {
    Tablas& t = anyo();
    for (auto _ : state) {
        double suma = 0;
        for (int p = 0; p < 3; ++p) {
            t.valores.Posicionar(p);
            const auto* v = static_cast<const double*>(t.valores.DamePuntero());
            t.tiempos.Posicionar(p);
            const auto* s = static_cast<const TTiempo*>(t.tiempos.DamePuntero());
            t.marcas.Posicionar(p);
            const auto* mk = static_cast<const uint8_t*>(t.marcas.DamePuntero());
            for (int i = 0; i < t.n; ++i) {
                double plt = 0;
                // Twelve records of 600 seconds make the 7200 seconds passed along with them. plt
                // is reset before each call, so no result carries over from the previous record.
                CalcularPlt(i, v, s, 12, mk, 1, 7200, p, &plt);
                suma += plt;
            }
        }
        benchmark::DoNotOptimize(suma);
    }
}

void BM_Pdf50000(benchmark::State& state) {
    // Declared before the window so that it is destroyed after it, because the window works on
    // pointers into t.
    Tablas t(50000, 600);
    TWValoresTension w(nullptr, t.tension(), 0, t.n - 1, QStringLiteral("Year"));
    w.resize(640, 480);
    for (auto _ : state) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(destino("rows.pdf")));
        w.ImprimirEn(impresora);
    }
    state.counters["rows"] = w.modelo().rowCount();
    state.counters["peak_rss_MB"] = picoMB();
}

// A year of ten-minute records: three voltages, then two harmonic blocks of six order arrays (40 orders) and six
// THD series; one record-stamp entry per triplet.
struct EstudioAnyo {
    EstudioCalidad m;
    static constexpr int kOrdenes = 40;
    EstudioAnyo() {
        fxtest::Cabecera c[4];
        const TTiempo b(2006, 1, 1, 0, 0, 0, -1), e(2006, 12, 31, 23, 59, 0, -1);
        for (auto& x : c)
            fxtest::limites(x, b, e, 4);
        c[0].en(1, 95).en(2, 10).en(3, 10).en(4, 2300).en(5, -1).en(6, -1);
        c[1].en(1, 95).en(2, 1000).en(3, 3600);
        c[2].en(1, 95).en(2, -1).en(3, 0);
        c[3].en(1, 95).en(2, 20);
        const std::vector<TTiempo> t = fxtest::serie(TTiempo(2006, 1, 1, 0, 10, 0, -1), 600, kAnyo);
        auto variable = [&](const std::string& nombre, size_t valores, int fase) {
            fxtest::Variable v;
            v.tiempos = t;
            v.fase = fase;
            // Harmonic arrays hold 52,560 x 40 = 2,102,400 values but still only 52,560 stamps,
            // one stamp for 40 orders.
            v.valores.resize(valores);
            for (size_t i = 0; i < valores; ++i)
                v.valores[i] = i % 997 == 0 ? 190.0 : 230.0 + static_cast<double>(i % 5);
            fxtest::anadir(m, v);
            m.Nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size() + 1), TIPO_TEXTO);
            const int32_t d = 1;
            m.Decimales.EntrarValor(&d, 4, 1, TIPO_ENTERO);
        };
        for (int f = 0; f < 3; ++f)
            variable("V (L" + std::to_string(f + 1) + ")", kAnyo, f);
        // The order of these calls is the order of the lists, so voltages, harmonics and THD must
        // keep their places. v % 3 runs through the phases twice in each block: 0, 1, 2, 0, 1, 2.
        for (int k = 0; k < 2; ++k)
            for (int v = 0; v < 6; ++v)
                variable("H (L" + std::to_string(v % 3 + 1) + ")", size_t(kAnyo) * kOrdenes, v % 3);
        for (int k = 0; k < 2; ++k)
            for (int v = 0; v < 6; ++v)
                variable("THD (L" + std::to_string(v % 3 + 1) + ")", kAnyo, v % 3);
        // The counts have to agree with the loops above: 3 voltages and 2 harmonic blocks.
        fxtest::parametros(m, c, {3, 0, 2, 0});
        for (int k = 0; k < 5; ++k)
            m.TiemposRegistro.EntrarValor(t.data(), sizeof(TTiempo), kAnyo, TIPO_TIEMPO);
    }
};

void BM_RecalcularHorasAnyo(benchmark::State& state) {
    EstudioAnyo e;
    // The window gets pointers to the study's lists, so e is declared first and outlives it.
    // Building both stays outside the timed loop.
    TWMiCalidadTension w(nullptr, nullptr, &e.m.Valores, &e.m.Tiempos, &e.m.TiemposRegistro, &e.m.Unidades,
                         &e.m.Nombres, &e.m.Definiciones, &e.m.Decimales, &e.m.MarcasRegistro, &e.m.Parametros);
    for (auto _ : state)
        w.Recalcular(true);
    state.counters["peak_rss_MB"] = picoMB();
}

// Its floor: every value of the same arrays summed once.
void BM_SumaEstudioAnyo(benchmark::State& state) {
    EstudioAnyo e;
    for (auto _ : state) {
        double suma = 0;
        for (int v = 0; v < e.m.Valores.ObtNumArrays(); ++v) {
            e.m.Valores.Posicionar(v);
            const TValor* a = e.m.Valores.ObtArray();
            const double* x = static_cast<const double*>(a->DamePuntero());
            // The length is asked of each array, because the harmonic ones are 40 times as long as
            // the others.
            for (int i = 0, n = a->DameNumero(); i < n; ++i)
                suma += x[i];
        }
        benchmark::DoNotOptimize(suma);
    }
}

// Benchmarks run in the order of registration by default, and the peak memory only rises. Here the
// results window reads its counter before anyo() and mes() exist; moving these lines changes the
// reported peaks.
BENCHMARK(BM_RecalcularHorasAnyo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumaEstudioAnyo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecontarAnyo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasadaAnyo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecontarMesSegundos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PasadaMesSegundos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportarAnyo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EscrituraAnyo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FlickerAnyo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CalcularPltAnyo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Pdf50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
    // when the QApplication is built, so it must be set before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fxbench::usarCasaPropia(std::string(FXBENCH_BUILD_DIR) + "/bench/quality_values");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
