// How long the event times and the event texts of a large EVE file take, against reading its bytes.
#include "bench/support/benchhome.h"
#include "drivers/analyser/eve/TDFicheroEVE.h"
#include "drivers/common/filebytes.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tools/recordings/analyserfile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Times three passes over one generated recording: a plain read of its bytes, and two commands
// sent to a driver object. main makes the recording first and hands its path to the registered
// benchmarks. BM_Comando opens it with command 10000 before its loop, so only the command under
// test is timed. The file stays on disk and later runs take it as it is, so a change to the
// generator needs the old one deleted.
const std::string kCarpeta = FXBENCH_DATA_DIR;

std::string generar(int n) {
    const std::string ruta = kCarpeta + "/events-1M.eve";
    if (fs::exists(ruta))
        return ruta;
    fs::create_directories(kCarpeta);
    std::vector<fxfix::EveRecord> eventos(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The day stays within 1 to 28, so it exists in every month. Record 100000 gets month 2,
        // day 6, 10:40. The stamps do not rise throughout: the hour wraps after 1440 records while
        // the day holds for 3000.
        eventos[size_t(i)].time =
            fxfix::timeWordZ(2024, 1 + i / 80000 % 12, 1 + i / 3000 % 28, i / 60 % 24, i % 60, 0);
        eventos[size_t(i)].code = uint8_t(i % 220);
    }
    const fxfix::Bytes b = fxfix::eveFile({}, eventos);
    std::ofstream(ruta, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return ruta;
}

TValorMultiple enviar(DrivFlex& d, int codigo, std::vector<int32_t> enteros, const std::string* texto = nullptr) {
    Comando c(codigo);
    if (texto) {
        // The size counts the terminating zero, and the text goes in before the integers as the
        // first parameter.
        const TValor v(texto->c_str(), 1, int(texto->size() + 1), TIPO_TEXTO);
        c.EntrarParam(&v);
    }
    for (int32_t x : enteros) {
        const TValor v(&x, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&v);
    }
    TValorMultiple r;
    d.ProgCom(&c, &r, 0, nullptr);
    return r;
}

void BM_LecturaBruta(benchmark::State& state, const std::string& ruta) {
    for (auto _ : state) {
        fx::filebase::OpenError e;
        auto f = fx::filebase::InputFile::open(ruta, e);
        fx::filebase::Bytes b;
        f.readAll(b);
        benchmark::DoNotOptimize(b.data.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(ruta)));
}

void BM_Comando(benchmark::State& state, const std::string& ruta, int codigo) {
    auto* d = new fx::incidex::TDFicheroEVE(nullptr);
    enviar(*d, 10000, {}, &ruta);
    for (auto _ : state) {
        TValorMultiple r = enviar(*d, codigo, {0, 2, 0, 0});
        benchmark::DoNotOptimize(r.ObtNumArrays());
    }
    // The object is reference counted, so it is deleted only when DecRef reports that no holder is
    // left.
    if (d->DecRef())
        delete d;
}

} // namespace

int main(int argc, char** argv) {
    fxbench::usarCasaPropia(kCarpeta);
    const std::string ruta = generar(1000000);
    benchmark::RegisterBenchmark("raw_read/eve_1M", BM_LecturaBruta, ruta)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("times_10002/eve_1M", BM_Comando, ruta, 10002)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("texts_208/eve_1M", BM_Comando, ruta, 208)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
