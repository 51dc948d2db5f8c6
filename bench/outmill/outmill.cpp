// What the advanced export pays: the dispatch of 200 event columns (overlapping and disjoint spans, chained
// in time order) and 200 PER columns of two drivers, next to one plain copy of the same gathered lists (the
// floor); the merge of 6 columns of FXBENCH_OUTMILL_ROWS rows (default 1e6) onto one time axis and the write
// of the file, next to a bare std::to_chars writer of the same values; the Plt export of a year of ten-minute
// Pst over 2-hour and 7-day windows, next to a bare writer of as many cells.
//
// Run in a Release build: build-release/bench/bench_outmill (offscreen).
#include "framework/driver/DrivFlex.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "views/export/Elector.h"
#include "views/export/TWExportarMedida.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/ReunionSeries.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace fx::views;

namespace {

// The variable is read at each call, so the export and its floor get the same row count as long as
// it is not changed between them.
int filas() {
    const char* e = std::getenv("FXBENCH_OUTMILL_ROWS");
    return e ? std::atoi(e) : 1000000;
}

// The closing zero is entered with the text: "V" goes in as two bytes.
void texto(TValorMultiple& l, const std::string& s) {
    l.EntrarValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO);
}

// Enters one column: one array in each list it fills, except kEtiquetas, which gets `etiquetas` of
// them. The lists are matched by position, so a list left out for one column would shift the
// following ones. t must not be empty, as its first and last stamps become the interval; with a
// single stamp both ends are equal.
void columna(ColumnasSeries& c, int tipo, int codigo, std::vector<TTiempo> t, int etiquetas, int32_t driver,
             int i) {
    const std::vector<double> v(t.size(), 1.0);
    c[kValores].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
    c[kTiempos].EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
    c[kTiemposPagina].EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
    texto(c[kUnidades], "V");
    texto(c[kNombres], "v" + std::to_string(i));
    // Thirteen words, all zero but the type at 1 and the code at 12.
    std::vector<int32_t> def(13, 0);
    def[1] = tipo;
    def[12] = codigo;
    c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
    const TTiempo iv[2] = {t.front(), t.back()};
    c[kIntervalos].EntrarValor(iv, sizeof(TTiempo), 2, TIPO_TIEMPO);
    for (int k = 0; k < etiquetas; ++k)
        texto(c[kEtiquetas], "l");
    fx::enterWords(&c[kFuentes], {0, i, driver});
    const int32_t dec = 1;
    c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
}

// Builds 400 columns: 200 of type 11 with two stamps and four labels each, all of driver 1, then
// 200 of type 6 with one stamp and two labels, alternating between drivers 1 and 2.
SeriesReunidas reunidas() {
    SeriesReunidas r;
    for (int i = 0; i < 200; ++i) {
        // Every third event span overlaps its predecessor; the others follow each other in reverse order.
        TTiempo desde(2024, 1, 1, 0, 0, 0, -1);
        desde.SumarHoras(i % 3 == 0 ? 2 * (200 - i) + 1 : 2 * (200 - i));
        TTiempo hasta = desde;
        hasta.SumarMinutos(30);
        columna(r.columnas, 11, 0, {desde, hasta}, 4, 1, i);
        r.grupos.push_back(1);
    }
    for (int i = 0; i < 200; ++i) {
        // Every fourth column carries the code 37273, so 50 of the 200; their i is even, which
        // puts them all on driver 1. The number 200 + i goes on from the first loop, so no name or
        // source number comes twice.
        columna(r.columnas, 6, i % 4 == 0 ? 37273 : 0, {TTiempo(2024, 1, 1, 0, 0, 0, -1)}, 2, 1 + i % 2,
                200 + i);
        // One entry per column, in step with columna; all the columns share group 1.
        r.grupos.push_back(1);
    }
    return r;
}

// A destination that draws nothing: it reads the number of arrays it is handed, so the result
// counts as used, and accepts the levels without asking. What is timed is thus the dispatch and
// not any window.
class Cuenta : public DestinoReparto {
public:
    void hacer(ColumnasSeries& g) override { benchmark::DoNotOptimize(g[kValores].ObtNumArrays()); }
    void avisarEjes() override {}
    bool elegirNiveles(TValorMultiple&) override { return true; }
};

// Accepts every pair, so no column is held back by this test.
bool cualquiera(std::string_view, std::string_view) {
    return true;
}

void BM_Dispatch(benchmark::State& state) {
    const SeriesReunidas modelo = reunidas();
    for (auto _ : state) {
        // A fresh copy each round, so that no round starts from what an earlier one left. The copy
        // is inside the timed part, which is why BM_DispatchFloorCopy times it alone: the
        // difference of the two is the dispatch.
        SeriesReunidas r = modelo;
        Cuenta c;
        CrearGraficas(r, c, &cualquiera, {true});
    }
}
BENCHMARK(BM_Dispatch)->Unit(benchmark::kMicrosecond);

void BM_DispatchFloorCopy(benchmark::State& state) {
    const SeriesReunidas modelo = reunidas();
    for (auto _ : state) {
        SeriesReunidas r = modelo;
        benchmark::DoNotOptimize(r.columnas[kValores].ObtNumArrays());
    }
}
BENCHMARK(BM_DispatchFloorCopy)->Unit(benchmark::kMicrosecond);

// Answers the export's questions at once, so that no dialog waits for a user: a fixed path in the
// temporary folder, the default format, and yes to levels and flicker with their arguments left as
// they came.
class Fichero : public fx::exportar::Elector {
public:
    std::optional<std::string> fichero(const fx::exportar::PeticionFichero&) override { return ruta; }
    std::optional<fx::exportar::Formato> formato() override { return fx::exportar::Formato{}; }
    bool niveles(TTWLevels&, TValorMultiple*) override { return true; }
    bool flicker(int&, int&, int&) override { return true; }
    std::string ruta = (std::filesystem::temp_directory_path() / "bench_outmill.txt").string();
};

// Six columns of one-second rows; every column misses every seventh of the others' stamps.
ColumnasSeries seis(int n) {
    // n must be at least 2: with a single row, column 0 would be empty and have no first or last
    // stamp for its interval.
    ColumnasSeries c;
    for (int s = 0; s < 6; ++s) {
        std::vector<TTiempo> t;
        std::vector<double> v;
        t.reserve(n);
        v.reserve(n);
        TTiempo x(2024, 1, 1, 0, 0, 0, -1);
        // The time advances on skipped rows too. Column 0 misses rows 0, 7, 14 and column 5 misses
        // 2, 9, 16; rows 1, 8, 15 are in all six. No row is missed by two columns, so the merged
        // axis has all n stamps.
        for (int i = 0; i < n; ++i, x.SumarSegundos(1))
            if ((i + s) % 7 != 0) {
                t.push_back(x);
                v.push_back(230.0 + (i % 100) * 0.1);
            }
        c[kValores].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
        c[kTiempos].EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
        texto(c[kUnidades], "V");
        texto(c[kNombres], "V" + std::to_string(s + 1) + " (FILE1)");
        std::vector<int32_t> def(13, 0);
        // The step of the rows in seconds, as 600 is for the ten-minute values in BM_ExportPlt.
        def[2] = 1;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        const TTiempo iv[2] = {t.front(), t.back()};
        c[kIntervalos].EntrarValor(iv, sizeof(TTiempo), 2, TIPO_TIEMPO);
        fx::enterWords(&c[kFuentes], {0, s, 0});
        const int32_t dec = 1;
        c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    }
    return c;
}

void BM_ExportSixColumns(benchmark::State& state) {
    ColumnasSeries c = seis(filas());
    Fichero f;
    // Constructing the TWExportarMedida below is the whole export, and it asks the elector
    // installed here. The former one must be put back before f goes out of scope, or the installed
    // pointer would outlive its object.
    fx::exportar::Elector* antes = fx::exportar::instalarElector(&f);
    for (auto _ : state)
        fx::exportar::TWExportarMedida e({}, c, fx::exportar::ReglasMedida{});
    // Read before the file is removed; it is the size of one export, not the sum of the rounds.
    state.counters["bytes"] = static_cast<double>(fx::files::fileSize(f.ruta));
    fx::exportar::instalarElector(antes);
    std::filesystem::remove(f.ruta);
}
BENCHMARK(BM_ExportSixColumns)->Unit(benchmark::kMillisecond);

// The floor: the same values (no merge, every row present) written by std::to_chars into one buffer.
void BM_ExportFloorToChars(benchmark::State& state) {
    const int n = filas();
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = 230.0 + (i % 100) * 0.1;
    for (auto _ : state) {
        std::string out;
        // A row takes 57 bytes: 19 of date and time, six cells like ";230.0" and the line end.
        // With 60 reserved the string never grows while it is filled.
        out.reserve(static_cast<size_t>(n) * 60);
        char b[32];
        for (int i = 0; i < n; ++i) {
            out += "01/01/2024;00:00:00";
            for (int s = 0; s < 6; ++s) {
                out += ';';
                // to_chars writes no closing zero; the pointer it returns marks the end of the
                // text.
                out.append(b, std::to_chars(b, b + sizeof b, v[i], std::chars_format::fixed, 1).ptr);
            }
            out += "\r\n";
        }
        const std::string ruta =
            (std::filesystem::temp_directory_path() / "bench_outmill_floor.txt").string();
        // The write belongs to the floor, since the export it is compared with also ends in a
        // file.
        fx::files::writeAtomic(ruta, out);
        std::filesystem::remove(ruta);
    }
}
BENCHMARK(BM_ExportFloorToChars)->Unit(benchmark::kMillisecond);

// A year of ten-minute Pst, exported as Plt over a window of state.range(0) seconds handed by the view.
constexpr int kPstAnyo = 52560;

std::vector<double> pstAnyo() {
    std::vector<double> v(kPstAnyo);
    // 7919 shares no factor with 1000, so any 1000 rows in a row take each step from 0.300 to
    // 1.299 once, with neighbours far apart: 0.300, 1.219, 1.138. The largest product, about 416
    // million, still fits an int.
    for (int i = 0; i < kPstAnyo; ++i)
        v[i] = 0.3 + (i * 7919 % 1000) * 0.001;
    return v;
}

void BM_ExportPlt(benchmark::State& state) {
    ColumnasSeries c;
    const std::vector<double> v = pstAnyo();
    std::vector<TTiempo> t;
    TTiempo x(2024, 1, 1, 0, 0, 0, -1);
    for (int i = 0; i < kPstAnyo; ++i, x.SumarMinutos(10))
        t.push_back(x);
    c[kValores].EntrarValor(v.data(), 8, kPstAnyo, TIPO_DOBLE);
    c[kTiempos].EntrarValor(t.data(), sizeof(TTiempo), kPstAnyo, TIPO_TIEMPO);
    texto(c[kUnidades], "?");
    texto(c[kNombres], "Pst (Phase 1)");
    std::vector<int32_t> def(13, 0);
    def[2] = 600;
    c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
    const TTiempo iv[2] = {t.front(), t.back()};
    c[kIntervalos].EntrarValor(iv, sizeof(TTiempo), 2, TIPO_TIEMPO);
    // One integer mark per value, all zero, where the other columns enter text labels.
    const std::vector<int32_t> marcas(kPstAnyo, 0);
    c[kEtiquetas].EntrarValor(marcas.data(), 4, kPstAnyo, TIPO_ENTERO);
    // The seventh word is the window in seconds: 7200 spans 12 ten-minute values, 7 days span
    // 1008.
    fx::enterWords(&c[kFuentes], {0, 0, 0, 4, 0, 1000, static_cast<int32_t>(state.range(0)), 0});
    const int32_t dec = 2;
    c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    fx::exportar::ReglasMedida r;
    r.plt = true;
    r.periodoDeDatos = false;
    Fichero f;
    fx::exportar::Elector* antes = fx::exportar::instalarElector(&f);
    for (auto _ : state)
        fx::exportar::TWExportarMedida e({}, c, r);
    state.counters["bytes"] = static_cast<double>(fx::files::fileSize(f.ruta));
    fx::exportar::instalarElector(antes);
    std::filesystem::remove(f.ruta);
}
BENCHMARK(BM_ExportPlt)->Arg(7200)->Arg(7 * 86400)->Unit(benchmark::kMillisecond);

// The floor: the same count of two-decimal cells written by std::to_chars, no window computed.
void BM_ExportPltFloorToChars(benchmark::State& state) {
    const std::vector<double> v = pstAnyo();
    for (auto _ : state) {
        std::string out;
        // A row takes 26 bytes: 20 of date and time with their separators, four of the value and
        // two of the line end.
        out.reserve(static_cast<size_t>(kPstAnyo) * 32);
        char b[32];
        for (double d : v) {
            out += "01/01/2024;00:00:00;";
            out.append(b, std::to_chars(b, b + sizeof b, d, std::chars_format::fixed, 2).ptr);
            out += "\r\n";
        }
        const std::string ruta =
            (std::filesystem::temp_directory_path() / "bench_outmill_plt_floor.txt").string();
        fx::files::writeAtomic(ruta, out);
        std::filesystem::remove(ruta);
    }
}
BENCHMARK(BM_ExportPltFloorToChars)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication, which picks its platform when it is constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
