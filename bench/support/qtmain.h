#pragma once
// The main of a benchmark that needs a QApplication: offscreen unless the environment names a platform.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace fxbench {

inline int ejecutarConQt(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace fxbench
