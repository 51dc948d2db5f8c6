// What the text export pays for a year of records: a year of ten-minute records of the sample generator opened
// by Rekord.qlx and exported by Linepump.qlx's automation entry (as an ACTIONS.LIS line runs it) beside a bare
// std::to_chars writer of the byte-identical table from the driver's columns held in memory; 300 columns x
// 52,560 rows through the table writer beside a bare std::to_chars writer of the same numbers; the Plt of a year of Pst with 2-hour and 7-day windows; the PXO
// grid of a year at 60 s with a one-month gap (its zero lines included); and the peak memory of exporting one and
// four years of ten-minute records to a file, beside the same text built whole in memory.
#include "bench/support/benchhome.h"
#include "bench/support/pares.h"
#include "bench/support/peer.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "tests/views/flat/FicheroTexto.h"
#include "tools/stdgen/stdgen.h"
#include "views/flat/ComandosDriver.h"
#include "views/flat/TExport.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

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

// ---- a year over the real driver ----

std::string leer(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The recording, its driver and the plug-in; the general table's columns as the driver answers them whole.
struct Anual {
    fx::loader::Library rekord, linepump;
    DrivFlex* d = nullptr;
    struct Col {
        std::string nombre, texto;
        std::vector<double> v;
        int decimales = 0;
    };
    std::vector<Col> cols;
    std::vector<TTiempo> t;
    std::string salida; // the export's file

    static TValorMultiple pedir(DrivFlex* d, int codigo, std::initializer_list<int32_t> ps) {
        TValorMultiple r;
        fx::flat::enviar(d, codigo, ps, r);
        r.Posicionar(0);
        return r;
    }

    Anual() {
        const std::string ruta = carpeta() + "/ANUAL.STD";
        if (!std::filesystem::exists(ruta)) {
            fx::stdgen::Options o;
            o.periodo = 600;
            o.registros = kRegistros;
            o.armonicos = 0;
            o.sinCodigos = {63, 64, 65}; // no Pst: the Plt windows are not the writer's work
            fx::stdgen::Resumen resumen;
            std::string error;
            if (!fx::stdgen::generar(o, ruta, resumen, error)) std::fprintf(stderr, "%s\n", error.c_str());
        }
        fx::files::setProgramFolder(FXBENCH_BIN_DIR);
        rekord = fx::loader::Library::load("Rekord.qlx");
        linepump = fx::loader::Library::load("Linepump.qlx");
        if (!rekord || !linepump) {
            std::fprintf(stderr, "plug-ins: %s %s\n", rekord.status().message.c_str(),
                         linepump.status().message.c_str());
            return;
        }
        d = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica)(nullptr, nullptr, nullptr);
        d->SetAlias("ANUAL.STD");
        {
            const TValor v(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
            Comando c(10000);
            c.EntrarParam(&v);
            TValorMultiple r;
            d->ProgCom(&c, &r, 0, nullptr);
        }
        TValorMultiple pack = pedir(d, 600, {0});
        std::vector<int32_t> pares(static_cast<size_t>(pack.DameNumero()));
        std::memcpy(pares.data(), pack.DamePuntero(), pares.size() * 4);
        for (size_t j = 0; j + 1 < pares.size(); j += 2) {
            const int32_t p = pares[j], q = pares[j + 1];
            Col c;
            c.nombre = static_cast<const char*>(pedir(d, 603, {0, p, q}).DamePuntero());
            TValorMultiple x = pedir(d, 604, {p, q});
            if (x.DameTipo() == TIPO_TEXTO) {
                c.texto = static_cast<const char*>(x.DamePuntero());
            } else {
                c.v.resize(static_cast<size_t>(x.DameNumero()));
                std::memcpy(c.v.data(), x.DamePuntero(), c.v.size() * 8);
            }
            c.decimales = static_cast<int>(pedir(d, 10021, {p, q}).DameDouble(0));
            cols.push_back(std::move(c));
        }
        TValorMultiple r = pedir(d, 10002, {});
        t.resize(static_cast<size_t>(r.DameNumero()));
        std::memcpy(static_cast<void*>(t.data()), r.DamePuntero(), t.size() * sizeof(TTiempo));
        // ';' fields, ',' decimals, day/month/year.
        const auto k = fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveExportar);
        k.writeDword("SEPARACION", 1);
        k.writeDword("DECIMAL", 0);
        k.writeDword("SEPARACIONFECHA", '/');
        k.writeDword("SEPARACIONHORA", ':');
        k.writeDword("UNACOLUMNA", 0);
        k.writeDword("FORMATOFECHA", 0);
        std::filesystem::create_directories(carpeta() + "/salida");
        fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveSuite)
            .writeString("EXPORTPATH", carpeta() + "/salida");
        salida = carpeta() + "/salida/ANUAL_STD.TXT";
    }

    // The default two-hour Plt window, whatever the Plt benchmark left.
    static void ventanaPorDefecto() {
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\FLICKER")
            .writeDword("VENTANA", 7200);
    }
};

Anual& anual() {
    static Anual a;
    return a;
}

void LinepumpAnual(benchmark::State& state) {
    Anual& a = anual();
    if (a.d == nullptr) {
        state.SkipWithError("no plug-ins");
        return;
    }
    fxbench::PicoResidente medida;
    for (auto _ : state) {
        TValorMultiple peticion;
        fx::enterWords(&peticion, {0, 0, a.d->handle(), 0, 0});
        DrivFlex* e = a.linepump.entry<std::remove_pointer_t<FabricaEntradas>>(kSimboloFabricaEntradas)(
            nullptr, nullptr, &peticion);
        if (e->DecRef()) delete e;
    }
    state.counters["rows"] = static_cast<double>(a.t.size());
    state.counters["columns"] = static_cast<double>(a.cols.size());
    state.counters["file_MB"] = double(std::filesystem::file_size(a.salida)) / 1048576;
    // Above what the opened recording holds, against the recording's own size.
    const double recording = double(std::filesystem::file_size(carpeta() + "/ANUAL.STD")) / 1048576;
    state.counters["peak_MB"] = medida.mb();
    state.counters["peak_over_recording"] = medida.mb() / recording;
}

// The peer: the same table from the columns in memory, std::to_chars into a block written as it fills.
void ToCharsAnual(benchmark::State& state) {
    Anual& a = anual();
    const std::string ruta = carpeta() + "/anual_peer.TXT";
    fxbench::PicoResidente medida;
    for (auto _ : state) {
        FILE* f = std::fopen(ruta.c_str(), "wb");
        std::string out;
        out.reserve(1 << 21);
        out += "Date;Time";
        for (const auto& c : a.cols) (out += ';') += c.nombre;
        out += "\r\n";
        char b[40];
        const auto dos = [&](char* p, int v) {
            p[0] = char('0' + v / 10);
            p[1] = char('0' + v % 10);
        };
        for (size_t i = 0; i < a.t.size(); ++i) {
            const TTiempo& x = a.t[i];
            dos(b, x.Dia), b[2] = '/', dos(b + 3, x.Mes), b[5] = '/';
            dos(b + 6, x.Anyo / 100), dos(b + 8, x.Anyo % 100), b[10] = ';';
            dos(b + 11, x.Hora), b[13] = ':', dos(b + 14, x.Minuto), b[16] = ':', dos(b + 17, x.Segundo);
            out.append(b, 19);
            for (const auto& c : a.cols) {
                out += ';';
                if (c.v.empty()) {
                    out += c.texto;
                    continue;
                }
                const double v = c.v[i];
                if (v == -9999.9 || std::isnan(v) || std::fabs(v) >= 1.23456789e13) {
                    out += '?';
                    continue;
                }
                const int dec = c.decimales < 0 || c.decimales > 15 ? 0 : std::min(c.decimales, 9);
                char* e = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, dec).ptr;
                if (dec > 0) e[-dec - 1] = ',';
                out.append(b, e);
            }
            out += "\r\n";
            if (out.size() >= (1 << 20)) {
                std::fwrite(out.data(), 1, out.size(), f);
                out.clear();
            }
        }
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
    state.counters["peak_MB"] = medida.mb();
    // The same bytes as the export's table (which the export's file goes on from with its properties).
    const std::string peer = leer(ruta), proyecto = leer(a.salida);
    state.counters["identical"] = proyecto.compare(0, peer.size(), peer) == 0 ? 1 : 0;
}

// Years of ten-minute records of the sample generator (with Pst and flicker; the second argument 1: with 25
// recorded harmonic orders and wave forms, so the three harmonics packs too) opened by Rekord.qlx and exported by
// Linepump.qlx: the peak resident memory above what the opened recording holds, against the size of the general
// table's values and of the file written.
void ExportacionRekord(benchmark::State& state) {
    const int anyos = static_cast<int>(state.range(0));
    const bool ondas = state.range(1) != 0;
    const std::string ruta = carpeta() + "/ANYOS" + std::to_string(anyos) + (ondas ? "_ONDAS" : "") + ".STD";
    if (!std::filesystem::exists(ruta)) {
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = int64_t(anyos) * kRegistros;
        o.armonicos = ondas ? 25 : 0;
        o.ondas = ondas;
        fx::stdgen::Resumen resumen;
        std::string error;
        if (!fx::stdgen::generar(o, ruta + ".tmp", resumen, error) ||
            (std::filesystem::rename(ruta + ".tmp", ruta), false)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    Anual& a = anual(); // the plug-ins and the export settings
    if (a.d == nullptr) {
        state.SkipWithError("no plug-ins");
        return;
    }
    Anual::ventanaPorDefecto();
    DrivFlex* d = a.rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica)(nullptr, nullptr, nullptr);
    d->SetAlias("ANYOS.STD");
    {
        const TValor v(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
        Comando c(10000);
        c.EntrarParam(&v);
        TValorMultiple r;
        d->ProgCom(&c, &r, 0, nullptr);
    }
    TValorMultiple pack = Anual::pedir(d, 600, {0});
    const double columnas = pack.DameNumero() / 2;
    TValorMultiple tiempos = Anual::pedir(d, 10002, {});
    const double registros = tiempos.DameNumero();
    double pico = 0;
    for (auto _ : state) {
        fxbench::PicoResidente medida;
        TValorMultiple peticion;
        fx::enterWords(&peticion, {0, 0, d->handle(), 0, 0});
        DrivFlex* e = a.linepump.entry<std::remove_pointer_t<FabricaEntradas>>(kSimboloFabricaEntradas)(
            nullptr, nullptr, &peticion);
        if (e->DecRef()) delete e;
        pico = medida.mb();
    }
    const std::string salida = carpeta() + "/salida/ANYOS_STD.TXT";
    state.counters["peak_MB"] = pico;
    state.counters["values_MB"] = columnas * registros * sizeof(double) / 1048576;
    state.counters["file_MB"] = double(std::filesystem::file_size(salida)) / 1048576;
    std::filesystem::remove(salida);
    if (d->DecRef()) delete d;
}

BENCHMARK(TablaAncha)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ToCharsPelado)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Plt)->Arg(7200)->Arg(604800)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Pxo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExportacionLarga)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExportacionEnMemoria)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExportacionRekord)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Repeated, as the machine's load varies: the pair compares the medians.
BENCHMARK(LinepumpAnual)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(ToCharsAnual)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

int main(int argc, char** argv) {
    return fxbench::ejecutarConPares(
        argc, argv,
        {{"a year of ten-minute data, text export", "LinepumpAnual/iterations:1/repeats:7",
          "ToCharsAnual/iterations:1/repeats:7"},
         {"300 columns x a year through the table writer", "TablaAncha/iterations:1", "ToCharsPelado/iterations:1"},
         {"ten years to a file, peak MB against the same text in memory", "ExportacionLarga/10/iterations:1",
          "ExportacionEnMemoria/10/iterations:1"}});
}
