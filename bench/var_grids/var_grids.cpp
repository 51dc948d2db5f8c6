// A full firmware-22 KVR setup (1250 list entries, register, current-harmonic and flicker pages): count and
// record size from the pages' code-to-cell tables, against a walk that asks the map for each code on every count
// and against the same walk searching a list of the map's answers linearly per code (aim: under 5 ms). A column
// heading click on a 30 x 12 grid as one batch, against one change per cell, in the grid alone and through the
// shown view (one dataChanged against a dataChanged per cell).
#include "bench/support/qtmain.h"
#include "comms/setup/CReadSetupKVR.h"
#include "comms/setup/CVarKVR.h"
#include "comms/setup/MyCug.h"
#include "comms/setup/VarPages.h"
#include "comms/setup/ui/MyCugView.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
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

// The map as a plain list of its answers, searched from the front for every code.
struct MapEntry {
    int code, column, row;
    bool own;
};

std::vector<MapEntry> entriesOf(const CVar& map, bool (CVar::*lookup)(int, int&, int&) const) {
    std::vector<MapEntry> out;
    for (int code = 0; code <= 0xEFFF; ++code) {
        int c = -1, r = -1;
        const bool own = (map.*lookup)(code, c, r);
        if (c != -1 && r != -1)
            out.push_back({code, c, r, own});
    }
    return out;
}

bool search(const std::vector<MapEntry>& entries, int code, int& column, int& row) {
    const auto it = std::find_if(entries.begin(), entries.end(), [code](const MapEntry& e) { return e.code == code; });
    if (it == entries.end())
        return false;
    column = it->column;
    row = it->row;
    return it->own;
}

void CountWithLinearMapSearch(benchmark::State& state) {
    Pages p;
    CVarKVRVer22 map(kHardware);
    const std::vector<MapEntry> regs = entriesOf(map, &CVar::GetCell), harm = entriesOf(map, &CVar::GetHarmonicCell),
                                flicker = entriesOf(map, &CVar::GetExtraCell);
    for (auto _ : state) {
        int total = 0;
        for (int pass = 0; pass < 2; ++pass) // count, then record size
            for (int code = 0; code <= KvrVarRegisters::kLastEntry; ++code) {
                int c = -1, r = -1;
                if (search(regs, code, c, r) && p.regs.grid().IsChecked(c, r))
                    total += KvrVariableBytes(code, &p.setup);
                if (search(harm, code, c, r) && p.harm.grid().IsChecked(c, r))
                    total += KvrVariableBytes(code, &p.setup);
                if (search(flicker, code, c, r) && p.flicker.grid().IsChecked(c, r))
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

// The shown view of a 30 x 12 grid; each iteration clicks the heading of all columns and lets the view repaint.
struct ShownGrid {
    std::vector<CVarRow> rows = rows30();
    MyCugVar grid{100000};
    std::unique_ptr<MyCugView> view;
    ShownGrid() {
        std::vector<const CVarRow*> list;
        for (const CVarRow& r : rows)
            list.push_back(&r);
        grid.FillRows(list, 3);
        view = std::make_unique<MyCugView>(grid);
        view->reload();
        view->resize(700, 900);
        view->show();
        QApplication::processEvents();
    }
};

void HeadingClickViewOneBatch(benchmark::State& state) {
    ShownGrid g;
    for (auto _ : state) {
        g.grid.columnHeadingClick(0, 11);
        QApplication::processEvents();
    }
    state.counters["batches"] = double(g.view->batches()) / double(state.iterations());
}

void HeadingClickViewDataChangedPerCell(benchmark::State& state) {
    ShownGrid g;
    g.grid.onChanged = nullptr;
    QAbstractItemModel* model = g.view->model();
    for (auto _ : state) {
        g.grid.columnHeadingClick(0, 11);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 12; ++c)
                emit model->dataChanged(model->index(r, c), model->index(r, c));
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(CountWithCellTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(CountAskingTheMapPerCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(CountWithLinearMapSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeadingClickOneBatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeadingClickPerCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeadingClickViewOneBatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeadingClickViewDataChangedPerCell)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return fxbench::ejecutarConQt(argc, argv);
}
