// A full firmware-22 KVR setup (1250 list entries, register, current-harmonic and flicker pages): count and
// record size from the pages' code-to-cell tables, against a walk that asks the map for each code on every count
// (aim: under 5 ms). A column heading click on a 30 x 12 grid as one batch, against one change per cell.
#include "comms/setup/CReadSetupKVR.h"
#include "comms/setup/CVarKVR.h"
#include "comms/setup/MyCug.h"
#include "comms/setup/VarPages.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uint32_t kHardware = 0x01080000; // model class 0, flicker option

void fullSetup(CReadSetupKVR& s) {
    s.SetHeader("KVR", "FW", "000022", 0);
    s.SetParam(46, 20);
    int i = 2;
    for (int code = 0; code < 1250 && i <= KvrVarRegisters::kLastEntry; ++code)
        s.SetVariable(i++, code);
    s.SetVariable(0, i - 1);
}

struct Pages {
    CReadSetupKVR setup;
    KvrVarRegisters regs;
    KvrVarHarmonic harm{KvrVarHarmonic::Kind::Current};
    KvrVarHarmonic flicker{KvrVarHarmonic::Kind::Flicker};
    Pages() {
        fullSetup(setup);
        KvrHardwareInfo hw;
        hw.word = kHardware;
        regs.SetHardware(hw);
        harm.SetHardware(hw);
        flicker.SetHardware(hw);
        regs.SetSetup(setup);
        harm.SetSetup(setup);
        flicker.SetSetup(setup);
    }
};

void CountWithCellTable(benchmark::State& state) {
    Pages p;
    for (auto _ : state) {
        int size = 0, total = 0;
        total += p.regs.CountSelected() + p.harm.CountSelected() + p.flicker.CountSelected();
        p.regs.GetRecordSize(&size);
        total += size;
        p.harm.GetRecordSize(&size);
        total += size;
        p.flicker.GetRecordSize(&size);
        benchmark::DoNotOptimize(total + size);
    }
}

// The floor: every count and record size asks the maps for each code again.
void CountAskingTheMapPerCode(benchmark::State& state) {
    Pages p;
    CVarKVRVer22 map(kHardware);
    for (auto _ : state) {
        int total = 0;
        for (int pass = 0; pass < 2; ++pass) // count, then record size
            for (int code = 0; code <= KvrVarRegisters::kLastEntry; ++code) {
                int c = -1, r = -1;
                if (map.GetCell(code, c, r) && p.regs.grid().IsChecked(c, r))
                    total += KvrVariableBytes(code, &p.setup);
                if (map.GetHarmonicCell(code, c, r) && p.harm.grid().IsChecked(c, r))
                    total += KvrVariableBytes(code, &p.setup);
                if (map.GetExtraCell(code, c, r) && p.flicker.grid().IsChecked(c, r))
                    total += KvrVariableBytes(code, &p.setup);
            }
        benchmark::DoNotOptimize(total);
    }
}

std::vector<CVarRow> rows30() { return std::vector<CVarRow>(30, CVarRow{0, 0}); }

void HeadingClickOneBatch(benchmark::State& state) {
    const std::vector<CVarRow> rows = rows30();
    std::vector<const CVarRow*> list;
    for (const CVarRow& r : rows)
        list.push_back(&r);
    MyCugVar grid(100000);
    grid.FillRows(list, 3);
    int batches = 0;
    grid.onChanged = [&](int, int) { ++batches; };
    for (auto _ : state)
        grid.columnHeadingClick(0, 11);
    benchmark::DoNotOptimize(batches);
}

void HeadingClickPerCell(benchmark::State& state) {
    const std::vector<CVarRow> rows = rows30();
    std::vector<const CVarRow*> list;
    for (const CVarRow& r : rows)
        list.push_back(&r);
    MyCugVar grid(100000);
    grid.FillRows(list, 3);
    int batches = 0;
    grid.onChanged = [&](int, int) { ++batches; };
    for (auto _ : state)
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 12; ++c)
                grid.cellClick(c, r);
    benchmark::DoNotOptimize(batches);
}

} // namespace

BENCHMARK(CountWithCellTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(CountAskingTheMapPerCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeadingClickOneBatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeadingClickPerCell)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
