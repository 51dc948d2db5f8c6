#pragma once
// The console report of benchmarks that run next to their floor or peer in the same run, followed by one line a
// pair: "<what>: project X ms, peer Y ms, ratio Z" from the real time of each (the median of the repetitions of a
// name, its one run when it is not repeated).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace fxbench {

struct Par {
    std::string que, proyecto, peer; // benchmark names as the report prints them
    // When named, each side's time less that of its base (a run without the work compared, such as start-up).
    std::string baseProyecto = {}, basePeer = {};
};

class InformePares : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own report.
    explicit InformePares(std::vector<Par> pares)
        : ConsoleReporter(::isatty(::fileno(stdout)) ? OO_ColorTabular : OO_Tabular), pares_(std::move(pares)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                ms_[r.benchmark_name()].push_back(r.GetAdjustedRealTime() /
                                                  benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3);
    }

    // Every pair both of whose sides ran; false when none did.
    bool imprimir() const {
        bool alguno = false;
        for (const Par& p : pares_) {
            const auto a = ms_.find(p.proyecto), b = ms_.find(p.peer);
            if (a == ms_.end() || b == ms_.end())
                continue;
            double x = mediana(a->second), y = mediana(b->second);
            if (!p.baseProyecto.empty()) {
                const auto c = ms_.find(p.baseProyecto), d = ms_.find(p.basePeer);
                if (c == ms_.end() || d == ms_.end())
                    continue;
                x -= mediana(c->second);
                y -= mediana(d->second);
            }
            std::printf("%s: project %.3f ms, peer %.3f ms, ratio %.2f\n", p.que.c_str(), x, y, x / y);
            alguno = true;
        }
        return alguno;
    }

private:
    static double mediana(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    std::vector<Par> pares_;
    std::map<std::string, std::vector<double>> ms_; // [ms] of each run of a name, in order
};

// BENCHMARK_MAIN with the pair lines after the report.
inline int ejecutarConPares(int argc, char** argv, std::vector<Par> pares) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    InformePares informe(std::move(pares));
    benchmark::RunSpecifiedBenchmarks(&informe);
    std::fflush(stdout);
    informe.imprimir();
    benchmark::Shutdown();
    return 0;
}

} // namespace fxbench
