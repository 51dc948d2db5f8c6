// The row store of Dialmark's lists with the files a device offers for download: sort by name and by size,
// flip the display, and type-ahead, against std::stable_sort of the same keys alone.
#include "comms/shell/CObjectListBoxData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Times sorting, flipping and searching in the list's row store, with std::stable_sort on bare
// keys as the yardstick. files makes the rows, fill adds the two columns with their comparisons
// and gives the store pointers to the rows, and the benchmarks then drive it through ColumnClick
// and FindItem. FileRow supplies the text and image of a row. The vector of rows must outlive the
// store and must not grow after fill, or the pointers would dangle.
struct FileRow {
    std::string name;
    int size;
    std::string GetText(int column) const { return column == 0 ? name : std::to_string(size); }
    int GetImage() const { return 0; }
};

std::vector<FileRow> files(int n) {
    // The fixed seed gives each benchmark the same rows for the same n, so their times are
    // comparable.
    std::mt19937 random(42);
    std::vector<FileRow> rows;
    const char* kinds[] = {"STD", "EVE", "H24", "STP", "WAT"};
    for (int i = 0; i < n; ++i) {
        char name[32];
        // The number is padded to five digits, so 42 with the first kind gives "W00042.STD". Equal
        // widths make text order agree with number order.
        std::snprintf(name, sizeof name, "W%05u.%s", static_cast<unsigned>(random() % 100000), kinds[random() % 5]);
        rows.push_back({name, static_cast<int>(random() % 4000000)});
    }
    return rows;
}

void fill(CObjectListBoxData<FileRow>& data, std::vector<FileRow>& rows) {
    data.AddColumn("File", 70, [](const FileRow& a, const FileRow& b) { return a.name <= b.name; }, 0);
    data.AddColumn("Size", 0, [](const FileRow& a, const FileRow& b) { return a.size <= b.size; }, 1);
    for (auto& r : rows)
        data.rows.push_back(&r);
}

void SortByColumn(benchmark::State& state) {
    auto rows = files(static_cast<int>(state.range(0)));
    CObjectListBoxData<FileRow> data(false, true);
    fill(data, rows);
    int column = 0;
    for (auto _ : state) {
        data.ColumnClick(column);
        // Switches between 0 and 1, so each click names another column than the last one. Repeated
        // clicks on one column are what FlipDisplay times.
        column ^= 1;
        benchmark::DoNotOptimize(data.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StableSortOfKeys(benchmark::State& state) {
    const auto rows = files(static_cast<int>(state.range(0)));
    std::vector<std::string> names;
    std::vector<int> sizes;
    // The keys are copied out of the rows, so the sort moves plain strings or integers without the
    // store's pointers and comparison functions.
    for (const auto& r : rows) {
        names.push_back(r.name);
        sizes.push_back(r.size);
    }
    int column = 0;
    for (auto _ : state) {
        if (column == 0)
            std::stable_sort(names.begin(), names.end());
        else
            std::stable_sort(sizes.begin(), sizes.end());
        column ^= 1;
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FlipDisplay(benchmark::State& state) {
    auto rows = files(static_cast<int>(state.range(0)));
    CObjectListBoxData<FileRow> data(false, true);
    fill(data, rows);
    // The first click, outside the timing, sorts by name; the clicks in the loop repeat the same
    // column.
    data.ColumnClick(0);
    for (auto _ : state) {
        data.ColumnClick(0);
        benchmark::DoNotOptimize(data.Ascending());
    }
}

void TypeAhead(benchmark::State& state) {
    auto rows = files(static_cast<int>(state.range(0)));
    CObjectListBoxData<FileRow> data(false, true);
    fill(data, rows);
    data.ColumnClick(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.FindItem(1, "W9", kFindWrap));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(SortByColumn)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(StableSortOfKeys)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FlipDisplay)->Arg(10000);
BENCHMARK(TypeAhead)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
