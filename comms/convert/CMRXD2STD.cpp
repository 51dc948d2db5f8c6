#include "comms/convert/CMRXD2STD.h"

#include "comms/convert/CGenerateFile.h"
#include "comms/convert/MrxStdCodes.h"
#include "comms/convert/XCStdFile.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/files.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

enum class Kind { None, Single, Word, Pair };

double factorOf(int code) {
    if (code >= 1000) return 1;
    if (code >= 500 && code <= 799) return 0.1;
    if (code >= 300) return 1;
    const int k = code % 100;
    if (k <= 7 || k == 44 || (k >= 52 && k <= 55) || (k >= 63 && k <= 65)) return 0.1;
    if ((k >= 8 && k <= 35) || (k >= 45 && k <= 51) || k == 59) return 0.001;
    if (k >= 36 && k <= 43) return 0.01;
    return 1;
}

struct Entry {
    int code;
    Kind kind;
};

std::array<Entry, kMrxdVariableNumbers> makeTable() {
    std::array<Entry, kMrxdVariableNumbers> t{};
    for (auto& e : t) e = {-1, Kind::None};
    for (int i = 0; i < kMrxVariableNumbers; ++i) {
        const bool paired = i >= 132 && i <= 167;
        t[size_t(i)] = {kMrxStdCodes[i], !paired ? Kind::Single : i % 2 == 0 ? Kind::Pair : Kind::None};
    }
    const auto set = [&](int number, int code, Kind kind) { t[size_t(number)] = {code, kind}; };
    for (int i = 0; i < 3; ++i) {
        set(180 + i, 1012 + i, Kind::Single);
        set(183 + i, 52 + i, Kind::Single);
        set(372 + i, 63 + i, Kind::Single);
    }
    // Six groups of one single and fourteen words, each followed by sixteen numbers that are not converted.
    const int groups[][2] = {{186, 650}, {217, 700}, {248, 750}, {279, 500}, {310, 550}, {341, 600}};
    for (const auto& g : groups) {
        set(g[0], g[1], Kind::Single);
        for (int i = 1; i <= 14; ++i) set(g[0] + i, g[1] + i, Kind::Word);
    }
    set(375, 59, Kind::Single);
    set(376, 159, Kind::Single);
    set(377, 259, Kind::Single);
    return t;
}

const std::array<Entry, kMrxdVariableNumbers>& table() {
    static const auto t = makeTable();
    return t;
}

int periodKey(const fx::datetime::OleDate& date, bool weekly) {
    fx::datetime::Civil c;
    if (!date.toCivil(c)) return 0;
    if (!weekly) return c.year * 100 + c.month;
    int weekYear = 0;
    const int week = GetIsoWeek(date, weekYear);
    return weekYear * 100 + week;
}

// The source as the converter reads it: name, text, variable numbers and where each value lies in a record.
struct Source {
    std::string bytes;
    std::string name, text;
    std::vector<int> numbers;
    std::vector<int> offsets; // per number, the value's offset in a record (after the time word)
    size_t first = 0;         // the first record
    size_t length = 0;        // record length
};

bool loadSource(const std::string& path, Source& s, std::string& error) {
    auto bytes = fx::files::readAll(path);
    if (!bytes) {
        error = "cannot read " + path;
        return false;
    }
    s.bytes = std::move(*bytes);
    const auto* b = reinterpret_cast<const uint8_t*>(s.bytes.data());
    if (s.bytes.size() < 28) {
        error = "no MRXD header in " + path;
        return false;
    }
    const int n = be16(b + 24);
    s.first = 28 + 2 * size_t(n);
    if (s.first > s.bytes.size()) {
        error = "header of " + path + " names " + std::to_string(n) + " variables past its end";
        return false;
    }
    s.name.assign(s.bytes.data(), 10);
    s.text.assign(s.bytes.data() + 10, 6);
    size_t offset = 4;
    bool afterPair = false;
    for (int i = 0; i < n; ++i) {
        const int number = be16(b + 26 + 2 * i);
        if (number >= kMrxdVariableNumbers) {
            error = "unknown variable number " + std::to_string(number) + " in " + path;
            return false;
        }
        const MrxdVariable v = MrxdVariableOf(number);
        s.numbers.push_back(number);
        s.offsets.push_back(int(offset));
        // The number that completes a pair has its bytes in the pair's eight; any other slot holds four.
        const bool completesPair = afterPair && v.type < 0 && number == s.numbers[size_t(i) - 1] + 1;
        offset += v.type < 0 ? (completesPair ? 0u : 4u) : size_t(v.bytes);
        afterPair = v.bytes == 8;
    }
    s.length = offset + 2;
    // A length read wrongly would step every record off its time word.
    const size_t stated = be16(b + 20);
    if (stated != s.length) {
        error = "record length " + std::to_string(stated) + " in the header of " + path + ", but its " +
                std::to_string(n) + " variables take " + std::to_string(s.length) + " bytes";
        return false;
    }
    return true;
}

// The destination open for appending, with the record index of every source value found once per file.
struct Dest {
    XCStdFile file;
    std::vector<int> index; // per source number; -1 when not converted or not in the file
    int time = -1;
};

} // namespace

bool MrxdMakeDate(const fx::datetime::Civil& c, fx::datetime::OleDate& date) {
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour < 0 || c.hour > 24 || c.minute < 0 ||
        c.minute > 60 || c.second < 0 || c.second > 60 || c.year < 1987 || c.year > 2087)
        return false;
    // Hour 24 and minute or second 60 roll over into the next unit, as the meter means them.
    constexpr double kOleFrom1970 = 25569;
    date.days = double(fx::datetime::daysFromCivil(c.year, c.month, c.day)) + kOleFrom1970 +
                (c.hour * 3600.0 + c.minute * 60.0 + c.second) / 86400.0;
    date.valid = true;
    return true;
}

bool MrxdDecodeDateTime(uint32_t word, int base, fx::datetime::OleDate& date) {
    const int yy = (base + int(word >> 26)) % 100;
    return MrxdMakeDate({yy < 88 ? 2000 + yy : 1900 + yy, int(word >> 22 & 0xF), int(word >> 17 & 0x1F),
                         int(word >> 12 & 0x1F), int(word >> 6 & 0x3F), int(word & 0x3F)},
                        date);
}

std::string MrxdTimeText(const fx::datetime::OleDate& date) {
    fx::datetime::Civil c;
    if (!date.toCivil(c)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", c.day, c.month, c.year % 100, c.hour, c.minute,
                  c.second);
    return text;
}

std::string MakeScratchFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "dialmark-XXXXXX").string();
    if (ec) pattern = "/tmp/dialmark-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    return ::mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

void RemoveScratchFolder(const std::string& folder) {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

MrxdVariable MrxdVariableOf(int number) {
    if (number < 0 || number >= kMrxdVariableNumbers) return {};
    const Entry& e = table()[size_t(number)];
    switch (e.kind) {
    case Kind::Single:
        return {e.code, 0, 4, factorOf(e.code)};
    case Kind::Word:
        return {e.code, 4, 4, factorOf(e.code)};
    case Kind::Pair:
        return {e.code, 1, 8, factorOf(e.code)};
    case Kind::None:
        break;
    }
    return {};
}

CMRXD2STD::CMRXD2STD(std::string destination, int period_s, int c320, int c321, int c322, double primaryVoltage,
                     double secondaryVoltage, double primaryCurrent, bool fourWire, int thdOrder,
                     double nominalVoltage10, double nominalFrequency)
    : destination_(std::move(destination)), period_s_(period_s), c320_(c320), c321_(c321), c322_(c322),
      thdOrder_(thdOrder), primaryVoltage_(primaryVoltage), secondaryVoltage_(secondaryVoltage),
      primaryCurrent_(primaryCurrent), nominalVoltage10_(nominalVoltage10), nominalFrequency_(nominalFrequency),
      fourWire_(fourWire) {}

std::string CMRXD2STD::Convert(const std::string& sourcePath, const CCfgDevice& device, bool group) {
    error_.clear();
    Source src;
    if (!loadSource(sourcePath, src, error_)) return {};

    XCStdHeaderBuilder builder(src.name, src.text, true);
    builder.AddConstant(310, 5, period_s_);
    builder.AddConstant(320, 2, c320_);
    builder.AddConstant(321, 2, c321_);
    builder.AddConstant(393, 2, c321_);
    builder.AddConstant(322, 2, c322_);
    builder.AddConstant(307, 2, thdOrder_);
    builder.AddConstant(316, 0, primaryVoltage_);
    builder.AddConstant(317, 0, secondaryVoltage_);
    builder.AddConstant(318, 0, primaryCurrent_);
    builder.AddConstant(324, 4, fourWire_ ? 1 : 0);
    builder.AddConstant(301, 0, nominalVoltage10_);
    builder.AddConstant(302, 0, nominalFrequency_);
    for (const int number : src.numbers) {
        const MrxdVariable v = MrxdVariableOf(number);
        if (v.type >= 0) builder.AddVariable(v.code, v.type);
    }

    const std::string scratch = MakeScratchFolder();
    if (scratch.empty()) {
        error_ = "cannot make a temporary folder";
        return {};
    }
    struct Cleanup {
        std::string folder;
        ~Cleanup() { RemoveScratchFolder(folder); }
    } cleanup{scratch};
    // The header this source would give, to compare existing destinations with.
    XCStdFile aux;
    const std::string auxPath = scratch + "/0stdAux0.std";
    if (!CreateStdFile(auxPath, builder) || !aux.Open(auxPath, true)) {
        error_ = "cannot write " + auxPath;
        return {};
    }
    const auto matches = [&](const XCStdFile& f) { return SameStdLayout(aux, f); };

    std::unique_ptr<Dest> dest;
    double newest = 0;
    bool haveNewest = false;
    const auto closeDest = [&]() {
        if (!dest) return true;
        const bool committed = dest->file.Commit();
        const std::string why = dest->file.Error();
        if (dest->file.LastRecord() >= 0) {
            newest = dest->file.LastTime();
            haveNewest = true;
        } else {
            haveNewest = false;
        }
        dest->file.Close();
        dest.reset();
        if (!committed) error_ = why.empty() ? "cannot flush the STD file" : why;
        return committed;
    };
    const auto openDest = [&](const std::string& path) {
        closeDest();
        dest = std::make_unique<Dest>();
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            if (dest->file.Open(path, false) && matches(dest->file)) {
                // kept as it is
            } else {
                dest->file.Close();
                if (BackupDataFile(path).empty()) {
                    error_ = "cannot move " + path + " aside";
                    return false;
                }
            }
        }
        if (!dest->file.IsOpen() && (!CreateStdFile(path, builder) || !dest->file.Open(path, false))) {
            error_ = "cannot write " + path;
            return false;
        }
        dest->time = dest->file.FindVariable(kStdCodeTime);
        for (const int number : src.numbers) {
            const MrxdVariable v = MrxdVariableOf(number);
            dest->index.push_back(v.type >= 0 ? dest->file.FindVariable(v.code) : -1);
        }
        return true;
    };

    if (!group && !openDest(destination_)) return {};
    const bool weekly = device.Download().GetGroupWeekly() != 0;
    const CGenerateFile namer(sourcePath, device);
    const auto* bytes = reinterpret_cast<const uint8_t*>(src.bytes.data());
    int period = -1;
    int64_t previous = 0;
    bool havePrevious = false;
    for (size_t at = src.first; at + src.length <= src.bytes.size(); at += src.length) {
        const uint8_t* r = bytes + at;
        fx::datetime::OleDate t;
        if (!MrxdDecodeDateTime(be32(r), 92, t)) continue;
        const int64_t seconds = StdTimeSeconds(t.days);
        if (group) {
            if (havePrevious && seconds <= previous) continue;
            previous = seconds;
            havePrevious = true;
            const int key = periodKey(t, weekly);
            if (!dest || key != period) {
                period = key;
                std::string path, bare;
                namer.BuildFileName(t, kGenerateStd, path, bare);
                CGenerateINF().Write(device, bare);
                if (!openDest(path)) return {};
            }
        }
        XCStdFile& f = dest->file;
        // Records already held are passed over (the file refuses a time that is not later anyway).
        if (f.LastRecord() >= 0 && seconds <= StdTimeSeconds(f.LastTime())) continue;
        f.NewRecord();
        f.SetValue(dest->time, t.days);
        for (size_t i = 0; i < src.numbers.size(); ++i) {
            const int index = dest->index[i];
            if (index < 0) continue;
            const MrxdVariable v = MrxdVariableOf(src.numbers[i]);
            const uint8_t* value = r + src.offsets[i];
            double raw = double(int32_t(be32(value)));
            if (v.bytes == 8) raw = raw * 1000 + double(int32_t(be32(value + 4)));
            f.SetValue(index, raw * v.factor);
        }
        if (!f.WriteRecord()) {
            error_ = f.Error().empty() ? "cannot write " + f.FileName() : f.Error();
            closeDest();
            return {};
        }
    }
    if (!closeDest()) return {};
    return haveNewest ? MrxdTimeText({newest, true}) : std::string();
}
