// The harmonics export (kind 3) of six series of FXBENCH_HARMONICS_SPECTRA spectra (default a year of ten-minute
// spectra, 52,560) of 50 orders each, from the columns to the written file, next to a bare std::to_chars writer
// of the same cells into one buffer written at once (the floor).
//
// Run in a Release build: build-release/bench/bench_harmonics_export (offscreen).
#include "bench/support/benchhome.h"
#include "bench/support/electorfichero.h"
#include "framework/driver/DrivFlex.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "views/export/TWMiExportarArmonicos.h"
#include "views/shared/ColumnasSeries.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace fx::views;

namespace {

// Builds six series of harmonic spectra in memory and times turning them into a text file, once
// through the exporter and once through a bare loop. seis() fills the column lists for the
// exporter; the loop holds no lists and gets each order's value from valor() with the same series
// and index. The Elector installed around the export run ties it to a file whose size is read
// afterwards. main() sets the Qt platform and the home folder before it creates the QApplication.
constexpr int kOrdenes = 50;

// Without the variable the count is 52560; atoi gives 0 for text that is no number, which leaves
// the lists empty.
int espectros() {
    const char* e = std::getenv("FXBENCH_HARMONICS_SPECTRA");
    return e ? std::atoi(e) : 52560;
}

// The count takes in the terminating null, so "V" is entered as 2 characters.
void texto(TValorMultiple& l, const std::string& s) {
    l.EntrarValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO);
}


double valor(int s, int k) {
    return 0.1 + ((s * 131 + k * 7919) % 5000) * 0.001;
}

ColumnasSeries seis(int n) {
    ColumnasSeries c;
    std::vector<double> ordenes, limites;
    std::vector<TTiempo> sellos;
    TTiempo x(2024, 1, 1, 0, 0, 0, -1);
    for (int r = 0; r < n; ++r, x.SumarMinutos(10)) {
        // First and last position of spectrum r in the flat value list, both inclusive: 0 and 49
        // for r = 0, 50 and 99 for r = 1.
        limites.push_back(double(r) * kOrdenes);
        limites.push_back(double(r + 1) * kOrdenes - 1);
        sellos.push_back(x);
        for (int o = 1; o <= kOrdenes; ++o)
            ordenes.push_back(o + 1);
    }
    const char* nombres[6] = {"V1 (FILE1)", "V2 (FILE1)", "V3 (FILE1)", "I1 (FILE1)", "I2 (FILE1)", "I3 (FILE1)"};
    for (int s = 0; s < 6; ++s) {
        std::vector<double> v(static_cast<size_t>(n) * kOrdenes), f(static_cast<size_t>(n));
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = valor(s, static_cast<int>(k));
        for (int r = 0; r < n; ++r)
            f[size_t(r)] = s < 3 ? 230.0 + r % 7 : 5.0 + r % 3;
        c[kValores].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
        // kTiempos takes the orders here, 2 to 51 for each spectrum; the stamps go into
        // kTiemposPagina.
        c[kTiempos].EntrarValor(ordenes.data(), 8, static_cast<int>(ordenes.size()), TIPO_DOBLE);
        texto(c[kUnidades], s < 3 ? "V" : "A");
        texto(c[kNombres], nombres[s]);
        std::vector<int32_t> def(13, 0);
        def[1] = 3;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        c[kIntervalos].EntrarValor(limites.data(), 8, static_cast<int>(limites.size()), TIPO_DOBLE);
        c[kTiemposPagina].EntrarValor(sellos.data(), sizeof(TTiempo), n, TIPO_TIEMPO);
        c[kEtiquetas].EntrarValor(f.data(), 8, n, TIPO_DOBLE);
        fx::enterWords(&c[kFuentes], {0, s, 0});
        // Two decimals, like the precision given to std::to_chars in the floor; change both
        // together or the two runs format different cells.
        const int32_t dec = 2;
        c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    }
    return c;
}

void BM_ExportHarmonics(benchmark::State& state) {
    ColumnasSeries c = seis(espectros());
    fxbench::ElectorFichero f("bench_harmonics_export.txt");
    // f is local to this function, so the previous Elector has to be put back before f is
    // destroyed.
    fx::exportar::Elector* antes = fx::exportar::instalarElector(&f);
    for (auto _ : state)
        fx::exportar::TWMiExportarArmonicos e({}, c, fx::exportar::TWMiExportarArmonicos::Clase::ARM);
    state.counters["bytes"] = static_cast<double>(fx::files::fileSize(f.ruta));
    fx::exportar::instalarElector(antes);
    std::filesystem::remove(f.ruta);
}
BENCHMARK(BM_ExportHarmonics)->Unit(benchmark::kMillisecond);

void BM_ExportHarmonicsFloorToChars(benchmark::State& state) {
    const int n = espectros();
    for (auto _ : state) {
        std::string out;
        // Seven bytes fit the widest cell, ";230.00"; the order cells are shorter, and their spare
        // room covers the 21 bytes of stamp and line end.
        out.reserve(static_cast<size_t>(n) * 6 * (kOrdenes + 1) * 7);
        char b[32];
        for (int r = 0; r < n; ++r) {
            out += "01/01/2024;00:00:00";
            for (int s = 0; s < 6; ++s) {
                out += ';';
                out.append(b, std::to_chars(b, b + sizeof b, 230.0 + r % 7, std::chars_format::fixed, 2).ptr);
                for (int o = 0; o < kOrdenes; ++o) {
                    out += ';';
                    // The index is the position k in seis(): r = 2, o = 3 gives value 103.
                    out.append(b, std::to_chars(b, b + sizeof b, valor(s, r * kOrdenes + o),
                                                std::chars_format::fixed, 2).ptr);
                }
            }
            out += "\r\n";
        }
        const std::string ruta = (std::filesystem::temp_directory_path() / "bench_harmonics_floor.txt").string();
        fx::files::writeAtomic(ruta, out);
        std::filesystem::remove(ruta);
    }
}
BENCHMARK(BM_ExportHarmonicsFloorToChars)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    fxbench::usarCasaPropia((std::filesystem::temp_directory_path() / "bench_harmonics_export").string());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
