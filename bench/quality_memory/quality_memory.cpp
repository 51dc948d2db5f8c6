// What the quality study holds: a year of one-minute records of the sample generator (no harmonic orders, so the
// voltages, flicker and unbalance), opened by Rekord.qlx in Folderscan.qlx's driver list as the main program opens
// a file, studied through the input form's statistics button with the shipped norm, its result window shown; the
// peak resident size above the opened recording, against the recording's size.
#include "bench/support/anyo.h"
#include "bench/support/benchhome.h"
#include "bench/support/lista.h"
#include "bench/support/peer.h"
#include "bench/support/qtmain.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/TValorMultiple.h"
#include "views/quality/forms/TWCalidadIn.h"
#include "views/quality/forms/TWMiCalidadTension.h"
#include "views/quality/forms/TextosNormas.h"
#include "views/quality/forms/TextosValores.h"
#include "views/quality/plugin/TCalidad.h"
#include "views/shared/RutinasVista.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

const fx::strings::Table& fx::views::textosLibreria() {
    static const std::vector<fx::strings::Entry> e = fx::quality::textosFormularios();
    static const fx::strings::Table t("bench_quality_memory", e.data(), e.size());
    return t;
}

namespace {

constexpr int64_t kAnyoMinutos = 365 * 1440;

void BM_EstudioAnyoMinutos(benchmark::State& state) {
    const std::string carpeta = std::string(FXBENCH_DATA_DIR) + "/quality_memory";
    std::filesystem::create_directories(carpeta);
    fxbench::usarCasaPropia(carpeta);
    const std::string ruta = carpeta + "/Q0000001.STD";
    fxbench::generarSiFalta(ruta, kAnyoMinutos, 0);
    fxbench::ListaAbierta abierta;
    fxbench::abrirEnLista(abierta, FXBENCH_BIN_DIR, ruta, "Q0000001.STD");
    DrivFlex* lista = abierta.lista;
    if (!lista) {
        state.SkipWithError("no Folderscan.qlx or Rekord.qlx in the program folder");
        return;
    }

    ServidorMonitores servidor(nullptr);
    const double ficheroMb = double(std::filesystem::file_size(ruta)) / 1048576;
    double picoMb = 0;
    int variables = 0;
    for (auto _ : state) {
        fxbench::PicoResidente medida;
        QTimer::singleShot(0, [] {
            if (auto* form = qobject_cast<TWCalidadIn*>(QApplication::activeModalWidget()))
                form->findChild<QPushButton*>(QStringLiteral("BEstadisticas"))->click();
        });
        auto estudio = std::make_unique<TCalidad>(&servidor, lista);
        picoMb = medida.mb();
        if (!estudio->Estudio || !estudio->Estudio->Ventana) {
            state.SkipWithError("the study did not open");
            return;
        }
        variables = estudio->Estudio->Ventana->Estudio.Valores.ObtNumArrays();
        estudio->Estudio->Ventana->close();
    }
    state.counters["peak_MB"] = picoMb;
    state.counters["file_MB"] = ficheroMb;
    state.counters["peak_per_file"] = picoMb / ficheroMb;
    state.counters["variables"] = variables;
    std::printf("quality study of a year of one-minute records (%d variables, a %.1f MB file): peak %.1f MB above "
                "the opened recording, %.2fx the recording\n",
                variables, ficheroMb, picoMb, picoMb / ficheroMb);
}

} // namespace

BENCHMARK(BM_EstudioAnyoMinutos)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    return fxbench::ejecutarConQt(argc, argv);
}
