// What the text export pays for a year of records: 300 columns x 52,560 rows through the table writer beside a
// bare std::to_chars writer of the same numbers; the Plt of a year of Pst with 2-hour and 7-day windows; the PXO
// grid of a year at 60 s with a one-month gap (its zero lines included); and the peak memory of exporting one and
// four years of ten-minute records to a file, beside the same text built whole in memory.
#include "bench/support/benchhome.h"
#include "bench/support/peer.h"
#include "platform/settings.h"
#include "tests/views/flat/FicheroTexto.h"
#include "views/flat/TExport.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <filesystem>
#include <memory>

namespace {

constexpr int kRegistros = 52560; // a year of 10-minute records
constexpr int kColumnas = 300;

const std::string& carpeta() {
    static const std::string c = [] {
        const std::string d = (std::filesystem::temp_directory_path() / "fluxara_bench_text_export").string();
        std::filesystem::create_directories(d);
        fxbench::usarCasaPropia(d);
        return d;
    }();
    return c;
}

std::unique_ptr<fxtest::FicheroTexto> ancha() {
    auto d = std::make_unique<fxtest::FicheroTexto>("WIDE.STD");
    d->tiempos = fxtest::cadaMinutos(TTiempo(2023, 1, 1, 0, 0, 0, -1), 10, kRegistros);
    std::vector<fxtest::ColumnaTexto> cs;
    for (int k = 0; k < kColumnas; ++k) {
        fxtest::ColumnaTexto c;
        c.q = k;
        c.nombre = "H" + std::to_string(k);
        c.decimales = 2;
        for (int i = 0; i < kRegistros; ++i) c.valores.push_back(0.01 * ((i * 31 + k * 7) % 10007));
        cs.push_back(std::move(c));
    }
    d->tabla("Harmonics", std::move(cs));
    return d;
}

void TablaAncha(benchmark::State& state) {
    auto d = ancha();
    const std::string ruta = carpeta() + "/wide.TXT";
    for (auto _ : state) {
        TValorMultiple nada;
        TExport e(nullptr, &nada);
        e.ExportarFichero(d.get(), ruta);
    }
    state.counters["values"] = static_cast<double>(kColumnas) * kRegistros;
}

// The floor: the same numbers with std::to_chars into one buffer, no stamps.
void ToCharsPelado(benchmark::State& state) {
    auto d = ancha();
    for (auto _ : state) {
        std::string out;
        char b[32];
        for (int i = 0; i < kRegistros; ++i) {
            for (const auto& c : d->columnas) {
                const auto r = std::to_chars(b, b + sizeof b, c.valores[i], std::chars_format::fixed, 2);
                out.append(b, r.ptr);
                out += ';';
            }
            out += "\r\n";
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void Plt(benchmark::State& state) {
    carpeta();
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\FLICKER")
        .writeDword("VENTANA", static_cast<int32_t>(state.range(0)));
    fxtest::FicheroTexto d("PST.STD");
    d.tiempos = fxtest::cadaMinutos(TTiempo(2023, 1, 1, 0, 0, 0, -1), 10, kRegistros);
    d.info.assign(kRegistros, 0);
    fxtest::ColumnaTexto c;
    c.nombre = "Plt";
    c.definicion[1] = 14;
    c.definicion[2] = 600;
    for (int i = 0; i < kRegistros; ++i) c.valores.push_back(0.3 + 0.001 * (i % 700));
    d.tabla("Flicker", {c});
    const std::string ruta = carpeta() + "/plt.TXT";
    for (auto _ : state) {
        TValorMultiple nada;
        TExport e(nullptr, &nada);
        e.ExportarFichero(&d, ruta);
    }
}

struct DialogosPXO : fx::flat::DialogosLinepump {
    std::string ruta;
    std::vector<int> ElegirFicheros(DrivFlex*, DrivFlex*) override { return {0}; }
    int ElegirOpcion(const std::string&, const std::vector<std::string>&) override { return 1; }
    std::string GuardarComo(const std::string&) override { return ruta; }
    bool ElegirFormato(bool, bool, bool, fx::flat::FormatoTexto&) override { return true; }
    bool ElegirOpcionesEventos(fx::flat::OpcionesEventos&) override { return true; }
    bool ConfigurarPlt(const fx::flat::AjustesPlt&) override { return true; }
    bool PedirDatosPXO(fx::flat::DatosPXO&) override { return true; }
};

void Pxo(benchmark::State& state) {
    carpeta();
    {
        FILE* f = std::fopen(fx::settings::scopeFile(fx::settings::Scope::Machine).c_str(), "w");
        std::fputs("[Software]\n\n[Software\\Tessaly]\n\n[Software\\Tessaly\\Fluxara]\n\"HASPXOEXPORT\"=dword:00000001\n",
                   f);
        std::fclose(f);
    }
    auto* d = new fxtest::FicheroTexto("PXO.STD");
    // A year of minutes without February.
    for (TTiempo t(2023, 1, 1, 0, 0, 0, -1); t.Anyo == 2023; t.SumarMinutos(1))
        if (t.Mes != 2) d->tiempos.push_back(t);
    fxtest::ColumnaTexto c;
    c.nombre = "V";
    c.definicion[2] = 60;
    c.valores.assign(d->tiempos.size(), 230.1);
    d->columnas.push_back(c);
    d->transformar[{0, 4}] = {0, 0};
    auto* lista = new fxtest::ListaTexto;
    lista->drivers.push_back(d);
    DialogosPXO dialogos;
    dialogos.ruta = carpeta() + "/pxo.TXT";
    fx::flat::DialogosLinepump* antes = fx::flat::instalarDialogos(&dialogos);
    for (auto _ : state) {
        auto* e = new TExport(nullptr, lista);
        if (e->DecRef()) delete e;
    }
    fx::flat::instalarDialogos(antes);
    if (lista->DecRef()) delete lista;
    if (d->DecRef()) delete d;
}

constexpr int kColumnasLargas = 20;

std::unique_ptr<fxtest::FicheroTexto> larga(int anyos) {
    const int n = anyos * kRegistros;
    auto d = std::make_unique<fxtest::FicheroTexto>("LONG.STD");
    d->tiempos = fxtest::cadaMinutos(TTiempo(2016, 1, 1, 0, 0, 0, -1), 10, n);
    std::vector<fxtest::ColumnaTexto> cs;
    for (int k = 0; k < kColumnasLargas; ++k) {
        fxtest::ColumnaTexto c;
        c.q = k;
        c.nombre = "V" + std::to_string(k);
        c.decimales = 2;
        c.valores.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) c.valores.push_back(200 + 0.01 * ((i * 31 + k * 7) % 5003));
        cs.push_back(std::move(c));
    }
    d->tabla("Voltage", std::move(cs));
    return d;
}

// The export of a long recording to its file: the peak above what was resident before it, against the size of
// the recording's values and of the file written. The export keeps one copy of each column's values while it
// writes; the text itself goes to disk a block at a time.
void ExportacionLarga(benchmark::State& state) {
    auto d = larga(static_cast<int>(state.range(0)));
    const std::string ruta = carpeta() + "/long.TXT";
    double pico = 0;
    for (auto _ : state) {
        fxbench::PicoResidente medida;
        TValorMultiple nada;
        TExport e(nullptr, &nada);
        e.ExportarFichero(d.get(), ruta);
        pico = medida.mb();
    }
    const double valores = double(d->columnas.size()) * double(d->tiempos.size()) * sizeof(double) / 1048576;
    state.counters["peak_MB"] = pico;
    state.counters["values_MB"] = valores;
    state.counters["file_MB"] = double(std::filesystem::file_size(ruta)) / 1048576;
    state.counters["peak_over_values"] = pico / valores;
    std::filesystem::remove(ruta);
}

// The peer: the same lines built whole in memory, then written (what an export that writes at the end holds).
void ExportacionEnMemoria(benchmark::State& state) {
    auto d = larga(static_cast<int>(state.range(0)));
    const std::string ruta = carpeta() + "/long_memory.TXT";
    double pico = 0;
    for (auto _ : state) {
        fxbench::PicoResidente medida;
        std::vector<std::vector<double>> copia;
        for (const auto& c : d->columnas) copia.push_back(c.valores);
        std::string out;
        char b[32];
        for (size_t i = 0; i < d->tiempos.size(); ++i) {
            out += "01/01/2016;00:00:00";
            for (const auto& c : copia) {
                const auto r = std::to_chars(b, b + sizeof b, c[i], std::chars_format::fixed, 2);
                out += ';';
                out.append(b, r.ptr);
            }
            out += "\r\n";
        }
        FILE* f = std::fopen(ruta.c_str(), "wb");
        if (f) {
            std::fwrite(out.data(), 1, out.size(), f);
            std::fclose(f);
        }
        pico = medida.mb();
    }
    const double valores = double(d->columnas.size()) * double(d->tiempos.size()) * sizeof(double) / 1048576;
    state.counters["peak_MB"] = pico;
    state.counters["values_MB"] = valores;
    state.counters["peak_over_values"] = pico / valores;
    std::filesystem::remove(ruta);
}

} // namespace

BENCHMARK(TablaAncha)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ToCharsPelado)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Plt)->Arg(7200)->Arg(604800)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Pxo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExportacionLarga)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExportacionEnMemoria)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
