// What the energy study holds: ten years of one-minute records of the sample generator (harmonic orders up to
// its default 25, a 2.5 GB file), opened by Rekord.qlx in Folderscan.qlx's driver list as the main program opens
// a file, and every energy counter of it studied through Joulebook.qlx as the Graphs menu starts it: the Add
// button, every counter of the file chosen, OK twice, the study windows shown. The whole process's peak resident
// size and the study's own above the opened recording, against the recording's size.
#include "bench/support/anyo.h"
#include "bench/support/benchhome.h"
#include "bench/support/lista.h"
#include "bench/support/peer.h"
#include "bench/support/qtmain.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/loader.h"
#include "tools/stdgen/stdgen.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int64_t kDiezAnyosMinutos = 3650 * 1440;

// Runs `paso` on the next modal dialog, once it is open.
void alAbrir(std::function<void(QWidget*)> paso) {
    QTimer::singleShot(0, [paso] {
        if (QWidget* m = QApplication::activeModalWidget())
            paso(m);
        else
            alAbrir(paso);
    });
}

void pulsar(QWidget* w, const char* boton) {
    if (auto* b = w->findChild<QPushButton*>(QLatin1String(boton)))
        b->click();
}

// The process's peak resident size since it began [MB].
double picoProcesoMb() {
    std::ifstream f("/proc/self/status");
    std::string linea;
    while (std::getline(f, linea))
        if (linea.rfind("VmHWM:", 0) == 0)
            return std::stod(linea.substr(6)) / 1024;
    return 0;
}

void BM_EnergiaDiezAnyos(benchmark::State& state) {
    const std::string carpeta = std::string(FXBENCH_DATA_DIR) + "/energy_memory";
    std::filesystem::create_directories(carpeta);
    fxbench::usarCasaPropia(carpeta);
    const std::string ruta = carpeta + "/E0000001.STD";
    fxbench::generarSiFalta(ruta, kDiezAnyosMinutos, fx::stdgen::Options{}.armonicos);
    const auto t0 = std::chrono::steady_clock::now();
    fxbench::ListaAbierta abierta;
    fxbench::abrirEnLista(abierta, FXBENCH_BIN_DIR, ruta, "E0000001.STD");
    const auto t1 = std::chrono::steady_clock::now();
    fx::loader::Library joulebook = fx::loader::Library::load("Joulebook.qlx");
    DrivFlex* lista = abierta.lista;
    if (!lista || !joulebook) {
        state.SkipWithError("no Folderscan.qlx, Rekord.qlx or Joulebook.qlx in the program folder");
        return;
    }

    ServidorMonitores servidor(nullptr);
    const double ficheroMb = double(std::filesystem::file_size(ruta)) / 1048576;
    double estudioMb = 0, picoMb = 0, estudioS = 0;
    int elegidas = 0, ventanas = 0;
    for (auto _ : state) {
        fxbench::PicoResidente medida;
        alAbrir([&elegidas](QWidget* w) {
            alAbrir([&elegidas](QWidget* in) {
                if (auto* v = in->findChild<QListWidget*>(QStringLiteral("ListaVariables"))) {
                    v->selectAll();
                    elegidas = v->count();
                }
                pulsar(in, "Aceptar");
            });
            pulsar(w, "Agregar");
            pulsar(w, "Aceptar");
        });
        const auto t2 = std::chrono::steady_clock::now();
        DrivFlex* estudio = fxbench::crearObjeto(joulebook, &servidor, lista);
        estudioS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t2).count();
        estudioMb = medida.mb();
        picoMb = picoProcesoMb();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("TWMiEnergia") && w->isVisible()) {
                ++ventanas;
                w->close();
            }
        if (estudio && estudio->DecRef())
            delete estudio;
    }
    if (ventanas == 0) {
        state.SkipWithError("the study did not open");
        return;
    }
    state.counters["peak_MB"] = picoMb;
    state.counters["study_MB"] = estudioMb;
    state.counters["file_MB"] = ficheroMb;
    state.counters["peak_per_file"] = picoMb / ficheroMb;
    std::printf("energy study of ten years of one-minute records (%d counters, %d windows, a %.1f MB file): "
                "load %.1f s, study %.1f s; process peak %.1f MB, %.2fx the recording; the study's own %.1f MB above "
                "the opened recording, %.2fx\n",
                elegidas, ventanas, ficheroMb, std::chrono::duration<double>(t1 - t0).count(), estudioS, picoMb,
                picoMb / ficheroMb, estudioMb, estudioMb / ficheroMb);
}

} // namespace

BENCHMARK(BM_EnergiaDiezAnyos)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    return fxbench::ejecutarConQt(argc, argv);
}
