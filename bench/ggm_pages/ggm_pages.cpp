// How long the three GGM report pages take to read whole (every value cell of each page, sorted by its key),
// against the exchange sort of the same tests by the three keys.
#include "bench/support/benchhome.h"
#include "drivers/analyser/ggm/TDFicheroGGM.h"
#include "drivers/analyser/ggm/TFileGGM.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kCarpeta = FXBENCH_DATA_DIR;

// Cuts as well as pads, so a field is exactly n characters whatever its text: "P-4999" at 18 gets
// 12 trailing spaces.
std::string ancho(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

std::string generar(int n) {
    // The row count in the name is the only key for reuse: a change to the seed or the row layout
    // shows only once the old file is deleted.
    const std::string ruta = kCarpeta + "/tests-" + std::to_string(n) + ".ggm";
    if (fs::exists(ruta))
        return ruta;
    fs::create_directories(kCarpeta);
    std::mt19937 azar(7);
    // Binary mode keeps the "\r\n" written at each row's end as it is on any platform.
    std::ofstream out(ruta, std::ios::binary);
    char fecha[32];
    for (int i = 0; i < n; ++i) {
        // Days stop at 28, so any month drawn gives a valid date; years run from 00 to 29.
        std::snprintf(fecha, sizeof fecha, "%02u/%02u/%02u %02u:%02u:%02u", unsigned(azar() % 28 + 1),
                      unsigned(azar() % 12 + 1), unsigned(azar() % 30), unsigned(azar() % 24), unsigned(azar() % 60),
                      unsigned(azar() % 60));
        out << fecha << ',' << ancho("P-" + std::to_string(azar() % 5000), 18) << ','
            << ancho("User " + std::to_string(azar() % 900), 18) << ',' << ancho("comment", 36) << ','
            << ancho("direct", 10) << ",20000,110,200,T ," << ancho(azar() % 2 ? "kWh" : "kvarh", 8)
            << ",1,1000,20,1234.5,1240.5,6,6.01,0.17,300,  ,A6.01," << i << ",\r\n";
    }
    return ruta;
}

// Parameter order matters: the text, if given, goes first, then the integers as listed.
void enviar(DrivFlex& d, int codigo, std::vector<int32_t> enteros, const std::string* texto = nullptr) {
    Comando c(codigo);
    if (texto) {
        // The size counts the terminating null, hence size() + 1.
        const TValor v(texto->c_str(), 1, int(texto->size() + 1), TIPO_TEXTO);
        c.EntrarParam(&v);
    }
    for (int32_t x : enteros) {
        const TValor v(&x, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&v);
    }
    // A new result for each command, so the time includes building and freeing it.
    TValorMultiple r;
    d.ProgCom(&c, &r, 0, nullptr);
    benchmark::DoNotOptimize(r.ObtNumArrays());
}

// The value cells of a page: (group, row, column).
constexpr int kCeldas[][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {3, 0, 0}, {3, 0, 1},
                              {3, 1, 0}, {3, 1, 1}, {3, 2, 0}, {3, 2, 1}, {3, 3, 0}, {3, 3, 1}, {3, 4, 0},
                              {3, 4, 1}, {5, 0, 0}, {7, 0, 0}, {7, 0, 1}, {7, 0, 2}};

void BM_Paginas(benchmark::State& state, const std::string& ruta) {
    // Made and given the file before the timed loop, so the loading is not measured.
    auto* d = new fx::meterlog::TDFicheroGGM(nullptr);
    enviar(*d, 10000, {}, &ruta);
    // One iteration sends 57 commands, 19 cells on each of 3 pages. The column goes before the
    // row, the reverse of the table: {7, 0, 2} on page 1 is sent as 1, 7, 2, 0.
    for (auto _ : state)
        for (int g = 0; g < 3; ++g)
            for (const auto& c : kCeldas)
                enviar(*d, 208, {g, c[0], c[2], c[1]});
    // A nonzero DecRef leaves the deletion to the caller.
    if (d->DecRef())
        delete d;
}

// The exchange sort, once per key.
void BM_OrdenPorIntercambio(benchmark::State& state, const std::string& ruta) {
    TFileGGM f(0, ruta);
    f.CargarFichero(ruta);
    // Holds copies that the loop below never changes or grows, so the pointers taken into it stay
    // valid.
    std::vector<TRegGGM> base;
    for (int i = 0; i < f.DameNumeroRegistros(); ++i)
        base.push_back(*f.DameRegistro(i));
    for (auto _ : state)
        for (int campo = 1; campo <= 3; ++campo) {
            // Refilled in file order for each key, so no sort starts from the previous one's
            // result.
            std::vector<const TRegGGM*> lista;
            for (const auto& r : base)
                lista.push_back(&r);
            // Compares every pair once: 10,000 records take 49,995,000 comparisons per key.
            for (size_t i = 0; i < lista.size(); ++i)
                for (size_t j = i + 1; j < lista.size(); ++j)
                    if (fx::ggm::Antes(*lista[j], *lista[i], campo))
                        std::swap(lista[i], lista[j]);
            benchmark::DoNotOptimize(lista.data());
        }
}

} // namespace

int main(int argc, char** argv) {
    fxbench::usarCasaPropia(kCarpeta);
    for (int n : {1000, 10000}) {
        const std::string ruta = generar(n);
        // Whole thousands only: 10000 becomes "10k", while 1500 would share "1k" with 1000.
        const std::string k = std::to_string(n / 1000) + "k";
        benchmark::RegisterBenchmark(("pages/" + k).c_str(), BM_Paginas, ruta)->Unit(benchmark::kMillisecond);
        // A single iteration, because the sort's cost grows with the square of n.
        benchmark::RegisterBenchmark(("exchange_sort/" + k).c_str(), BM_OrdenPorIntercambio, ruta)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
