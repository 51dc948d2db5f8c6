// A year of 15-minute Kolvane load curve (35 040 records) through CCargaToDBF into twelve monthly STD files and
// DBF tables, and shapelib alone writing the same rows into twelve tables: what the converter costs over the
// DBF floor. A second run over the same file, which finds every record held, is timed too.
#include "comms/convert/KolvaneConverters.h"
#include "comms/shell/CCfgDevice.h"
#include "platform/comm/modbus_crc.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Writes a synthetic year of load curve to a binary file and times its conversion into an empty
// folder and again into a folder already filled, beside a loop that writes the same rows straight
// through shapelib. rows() is the common origin: source() encodes its rows into the file the
// converter reads, and the shapelib loop takes them from memory. Each benchmark has its own output
// folder under kFolder, so none disturbs what another has written.
const std::string kFolder = std::string(FXBENCH_DATA_DIR) + "/kolvane-curves";
constexpr int kRecords = 365 * 96;

struct Row {
    int year, month, day, hour, minute;
    int32_t v[6];
};

// Row i lies on day i / 96 at quarter-hour i % 96: i = 101 is 2 January, 01:15, with values 101,
// 1101 and so on up to 5101.
std::vector<Row> rows() {
    std::vector<Row> r;
    const int64_t first = fx::datetime::daysFromCivil(2015, 1, 1);
    for (int i = 0; i < kRecords; ++i) {
        const fx::datetime::Civil d = fx::datetime::civilFromDays(first + i / 96);
        Row row{d.year, d.month, d.day, (i % 96) / 4, (i % 4) * 15, {}};
        for (int k = 0; k < 6; ++k) row.v[k] = 1000 * k + i;
        r.push_back(row);
    }
    return r;
}

// The static is initialised once per process, so both converter benchmarks read the same file. The
// stream is closed when the lambda returns, before a caller gets the path.
const std::string& source() {
    static const std::string path = [] {
        fs::create_directories(kFolder);
        const std::string p = kFolder + "/ZFL_CORH.KLE";
        std::ofstream out(p, std::ios::binary);
        for (const Row& row : rows()) {
            uint8_t r[64] = {};
            // Six slots of five bytes, the value in the first four with the low byte first and the
            // fifth left at zero: 1101 is stored as 4D 04 00 00 from byte 5.
            for (int k = 0; k < 6; ++k)
                for (int b = 0; b < 4; ++b) r[5 * k + b] = uint8_t(uint32_t(row.v[k]) >> (8 * b));
            const uint8_t when[5] = {uint8_t(row.minute), uint8_t(row.hour), uint8_t(row.day), uint8_t(row.month),
                                     uint8_t(row.year % 100)};
            std::copy(when, when + 5, r + 40);
            r[60] = r[61] = 'Z';
            // The checksum covers the 62 bytes before it, so it must come after all the other
            // fields are set; it is stored low byte first.
            const uint16_t c = fx::comm::modbusCrc(r, 62);
            r[62] = uint8_t(c & 0xFF);
            r[63] = uint8_t(c >> 8);
            out.write(reinterpret_cast<const char*>(r), 64);
        }
        return p;
    }();
    return path;
}

void place(CCfgDevice& d, const std::string& folder) {
    d.Download().SetSavePath(folder);
    d.Download().SetIdentifier("B");
}

void ConverterIntoStdAndDbf(benchmark::State& state) {
    const std::string src = source();
    const std::string out = kFolder + "/converted";
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared outside the timing, with a new device, so that each pass converts into an empty
        // folder.
        fs::remove_all(out);
        CCfgDevice d;
        place(d, out);
        state.ResumeTiming();
        CCargaToDBF c(src, d, 1, 0, 1);
        benchmark::DoNotOptimize(c.Convert());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void ConverterSecondRun(benchmark::State& state) {
    const std::string src = source();
    const std::string out = kFolder + "/held";
    fs::remove_all(out);
    CCfgDevice d;
    place(d, out);
    // This untimed run fills the folder. The loop never clears it, so each timed pass meets the
    // records already there.
    CCargaToDBF(src, d, 1, 0, 1).Convert();
    for (auto _ : state) {
        CCargaToDBF c(src, d, 1, 0, 1);
        benchmark::DoNotOptimize(c.Convert());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void ShapelibTablesAlone(benchmark::State& state) {
    const std::vector<Row> all = rows();
    const std::string out = kFolder + "/shapelib";
    const char* names[] = {"Ckwh_1", "Ckvarlh_1", "Ckvarch_1", "Ckwh_1z", "Ckvarlh_1z", "Ckvarch_1z"};
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        // DBFCreate makes no folders, so the output folder must exist first.
        fs::create_directories(out);
        state.ResumeTiming();
        DBFHandle h = nullptr;
        int month = 0, n = 0;
        for (const Row& r : all) {
            // Relies on rows in date order within one year. Month 0 matches no row, so the first
            // row opens the first table, 1501HB.dbf.
            if (r.month != month) {
                if (h) DBFClose(h);
                month = r.month;
                n = 0;
                char path[64];
                std::snprintf(path, sizeof path, "/%02d%02dHB.dbf", r.year % 100, r.month);
                h = DBFCreate((out + path).c_str());
                // The order of these calls fixes the field numbers used below: 0 for the date, 1
                // for the time, 2 to 7 for the values.
                DBFAddNativeFieldType(h, "Data", 'D', 8, 0);
                DBFAddNativeFieldType(h, "Time", 'C', 8, 0);
                for (const char* f : names) DBFAddNativeFieldType(h, f, 'N', 20, 0);
            }
            char date[16], time[16];
            std::snprintf(date, sizeof date, "%04d%02d%02d", r.year, r.month, r.day);
            std::snprintf(time, sizeof time, "%02d:%02d:00", r.hour, r.minute);
            DBFWriteStringAttribute(h, n, 0, date);
            DBFWriteStringAttribute(h, n, 1, time);
            for (int k = 0; k < 6; ++k) DBFWriteStringAttribute(h, n, 2 + k, std::to_string(r.v[k]).c_str());
            ++n;
        }
        // The loop closes a table only when the month changes, so December is still open here;
        // closing writes out its last record and header.
        if (h) DBFClose(h);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

BENCHMARK(ConverterIntoStdAndDbf)->Unit(benchmark::kMillisecond);
BENCHMARK(ConverterSecondRun)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapelibTablesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
