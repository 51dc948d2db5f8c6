#pragma once
// The year of one-minute STD records the STD benchmarks share: generated once into the benchmark's data folder
// and loaded once into a driver object, as the main program loads it.

#include "bench/support/benchhome.h"
#include "drivers/std/plugin/TDFicheroSTD.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tools/stdgen/stdgen.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fxbench {

// The sample's path, made when missing; the benchmark's own settings folders are set first. Ends the process
// when the sample cannot be made.
inline std::string muestraAnual(const std::string& carpeta) {
    usarCasaPropia(carpeta);
    std::string error;
    std::string ruta = fx::stdgen::muestraAnual(carpeta, error);
    if (ruta.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return ruta;
}

// A recording of one-minute records at `ruta`, generated (aside, then renamed) when missing. Ends the process when
// it cannot be made.
inline void generarSiFalta(const std::string& ruta, int64_t registros, int armonicos) {
    if (std::filesystem::exists(ruta))
        return;
    fx::stdgen::Options o;
    o.periodo = 60;
    o.registros = registros;
    o.armonicos = armonicos;
    fx::stdgen::Resumen r;
    std::string error;
    if (!fx::stdgen::generar(o, ruta + ".tmp", r, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    std::filesystem::rename(ruta + ".tmp", ruta);
}

// A benchmark's main: the sample made or found (its path into `ruta`), then the registered benchmarks.
inline int correrConMuestra(int argc, char** argv, const std::string& carpeta, std::string& ruta) {
    ruta = muestraAnual(carpeta);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One driver object with the file loaded (command 10000), kept for the whole run.
inline fx::rekord::TDFicheroSTD& driverCargado(const std::string& ruta) {
    static auto* d = [&ruta] {
        auto* o = new fx::rekord::TDFicheroSTD(nullptr);
        Comando c(10000);
        const TValor texto(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
        c.EntrarParam(&texto);
        TValorMultiple r;
        o->ProgCom(&c, &r, 0, nullptr);
        return o;
    }();
    return *d;
}

} // namespace fxbench
