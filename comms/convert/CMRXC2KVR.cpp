#include "comms/convert/CMRXC2KVR.h"

#include "comms/convert/XCStdFile.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"

#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr int kMsgCannotOpen = 5022;
constexpr int kMsgCannotRead = 5023;
constexpr int kMsgCannotWrite = 5038;
constexpr size_t kMrxRecord = 200;
constexpr size_t kMxtHeader = 192;
constexpr size_t kMxxRecord = 10;
constexpr size_t kMxeRecord = 6;
constexpr size_t kMxpRecord = 9;
constexpr int kBaseYear = 92;

using Bytes = std::vector<uint8_t>;

void report(int id, std::string_view path = {}) {
    std::string text = GetResourceSource()->LoadText(id);
    if (!path.empty()) text.append(" ").append(path);
    ReportMessage(text);
}

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v >> 16);
    put16(p + 2, v);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string extensionOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::string withExtension(const std::string& path, const std::string& extension) {
    return path.substr(0, path.size() - extensionOf(path).size()) + extension;
}

// 1 a record, 0 the clean end of the file, -1 a short or damaged record (reported).
int readRecord(std::FILE* f, uint8_t* record, size_t n, const std::string& path) {
    if (!f) return 0;
    const size_t got = std::fread(record, 1, n, f);
    if (got == 0 && std::feof(f)) return 0;
    if (got != n || !IsBlockCheckValid(record, n)) {
        report(kMsgCannotRead, path);
        return -1;
    }
    return 1;
}

bool writeBlock(std::FILE* f, const Bytes& block, const std::string& path) {
    if (std::fwrite(block.data(), 1, block.size(), f) == block.size()) return true;
    report(kMsgCannotWrite, path);
    return false;
}

// The meter's variable numbers 0-179 as STD codes; the pairs' low halves (odd 133-167) have none.
constexpr int kNone = -1;
constexpr std::array<int, 180> kCodes = {
    4,    8,    12,   20,   28,   36,   5,    9,    14,   22,   30,   38,   6,    10,   16,   24,   32,   40,
    7,    11,   18,   26,   34,   42,   44,   45,   0,    1,    2,    3,    1000, 1001, 104,  108,  112,  120,
    128,  136,  105,  109,  114,  122,  130,  138,  106,  110,  116,  124,  132,  140,  107,  111,  118,  126,
    134,  142,  144,  145,  100,  101,  102,  103,  1100, 1101, 204,  208,  212,  220,  228,  236,  205,  209,
    214,  222,  230,  238,  206,  210,  216,  224,  232,  240,  207,  211,  218,  226,  234,  242,  244,  245,
    200,  201,  202,  203,  1200, 1201, 13,   21,   29,   15,   23,   31,   17,   25,   33,   19,   27,   35,
    113,  121,  129,  115,  123,  131,  117,  125,  133,  119,  127,  135,  213,  221,  229,  215,  223,  231,
    217,  225,  233,  219,  227,  235,  46,   kNone, 48, kNone, 50,   kNone, 47,   kNone, 49,  kNone, 51,  kNone,
    146,  kNone, 148, kNone, 150, kNone, 147,  kNone, 149, kNone, 151, kNone, 246,  kNone, 248, kNone, 250, kNone,
    247,  kNone, 249, kNone, 251, kNone, 37,   39,   41,   43,   137,  139,  141,  143,  237,  239,  241,  243,
};

bool isPair(int number) { return number >= 132 && number <= 167; }

struct Constant {
    uint16_t descriptor;
    Bytes value;
};

// The header of a converted file, laid out by the STD rules (types 8 and 15 included, which the general builder
// does not write).
class Header {
public:
    Header(const uint8_t* text4) {
        std::memcpy(name_, "0000000001", 10);
        text_[0] = text_[1] = '0';
        std::memcpy(text_ + 2, text4, 4);
    }
    void constant(int type, int code, Bytes value) { constants_.push_back({StdDescriptor(type, code), std::move(value)}); }
    void rawConstant(uint16_t descriptor, Bytes value) { constants_.push_back({descriptor, std::move(value)}); }
    void variable(int type, int code) { variables_.push_back(StdDescriptor(type, code)); }
    int recordLength() const {
        int s = 0;
        for (uint16_t d : variables_) s += StdTypeWidth(d);
        return s % 2 == 0 ? s + 2 : s + 1;
    }
    Bytes bytes() const {
        Bytes b(name_, name_ + 10);
        b.insert(b.end(), text_, text_ + 6);
        b.resize(24 + 2 * constants_.size() + 2 + 2 * variables_.size());
        put16(&b[16], 0);
        put16(&b[20], static_cast<uint32_t>(recordLength()));
        put16(&b[22], static_cast<uint32_t>(constants_.size()));
        size_t at = 24;
        for (const auto& c : constants_) put16(&b[at], c.descriptor), at += 2;
        put16(&b[at], static_cast<uint32_t>(variables_.size()));
        at += 2;
        for (uint16_t d : variables_) put16(&b[at], d), at += 2;
        for (const auto& c : constants_) b.insert(b.end(), c.value.begin(), c.value.end());
        if (b.size() % 2 == 0) b.push_back(0); // the pad byte keeps the header's length even
        b.push_back(0);                         // the check byte
        put16(&b[18], static_cast<uint32_t>(b.size()));
        SetBlockCheck(b.data(), b.size(), 0);
        return b;
    }

private:
    uint8_t name_[10];
    uint8_t text_[6];
    std::vector<Constant> constants_;
    std::vector<uint16_t> variables_;
};

Bytes be32Bytes(uint32_t v) {
    Bytes b(4);
    put32(b.data(), v);
    return b;
}

// The constants every converted STD file carries: the base year, the three exponents, the name text and,
// narrow, the 16-bit setting.
void addConstants(Header& h, int e320, int e321, int e322, const uint8_t* setting, bool withSetting) {
    h.constant(0, kStdCodeBaseYear, be32Bytes(kBaseYear));
    h.constant(2, kStdCodeScale320, {uint8_t(e320)});
    h.constant(2, kStdCodeScale321, {uint8_t(e321)});
    h.constant(2, kStdCodeScale322, {uint8_t(e322)});
    char name[17];
    std::snprintf(name, sizeof name, "%-16s", "STD-PROG.STD");
    h.rawConstant(0xF400, Bytes(name, name + 16));
    if (withSetting) h.constant(4, 310, {setting[0], setting[1]});
}

// The maximum-demand slots of the three groups: the last record taken for each.
class DemandSlots {
public:
    explicit DemandSlots(CMXX2STD& mxx) : mxx_(mxx) {
        for (int g = 1; g <= 3; ++g) mxx_.Take(g, slot_[g - 1]);
    }
    // Each group's second variable by the kind of its first record (offset 2 when it has none).
    void declare(Header& h) const {
        for (int g = 0; g < 3; ++g) {
            const int kind = (slot_[g].flags >> 2) & 3;
            const int offset = kind == 1 ? 1 : kind == 2 ? 3 : 2;
            h.variable(0, 1002 + 100 * g);
            h.variable(0, 1002 + offset + 100 * g);
        }
    }
    // Takes the records older than `time` into the slots.
    void attach(uint32_t time) {
        for (int g = 1; g <= 3; ++g)
            while (mxx_.FirstTime(g) != 0 && mxx_.FirstTime(g) < time) mxx_.Take(g, slot_[g - 1]);
    }
    void write(uint8_t* block) const {
        for (int g = 0; g < 3; ++g) {
            put32(block + 8 * g, slot_[g].time);
            const bool none = ((slot_[g].flags >> 2) & 3) == 3;
            put32(block + 8 * g + 4, none ? 0 : static_cast<uint32_t>(slot_[g].value));
        }
    }

private:
    CMXX2STD& mxx_;
    CMXX2STD::Record slot_[3];
};

void finishRecord(Bytes& record) { SetBlockCheck(record.data(), record.size(), 0); }

} // namespace

int MrxcVariableCode(int number) { return number >= 0 && number < 180 ? kCodes[size_t(number)] : -1; }

bool CMXX2STD::Load(std::FILE* file, const std::string& path) {
    for (auto& q : queues_) q.clear();
    uint8_t r[kMxxRecord];
    for (;;) {
        const int got = readRecord(file, r, sizeof r, path);
        if (got < 0) return false;
        if (got == 0 || be32(r) == 0) return true;
        const int group = r[8] & 3;
        if (group == 3) continue; // no such group
        queues_[group].push_back({be32(r), static_cast<int32_t>(be32(r + 4)), r[8]});
    }
}

uint32_t CMXX2STD::FirstTime(int group) const {
    if (group < 1 || group > 3 || queues_[group - 1].empty()) return 0;
    return queues_[group - 1].front().time;
}

bool CMXX2STD::Take(int group, Record& record) {
    if (group < 1 || group > 3 || queues_[group - 1].empty()) return false;
    record = queues_[group - 1].front();
    queues_[group - 1].pop_front();
    return true;
}

void CMRXC2KVR::File::close() {
    if (f) std::fclose(f);
    f = nullptr;
}

CMRXC2KVR::CMRXC2KVR(std::string sourcePath) : source_(std::move(sourcePath)) {}

CMRXC2KVR::~CMRXC2KVR() { CloseFiles(); }

std::string CMRXC2KVR::companion(const char* lowerExtension) const {
    const std::string ext = extensionOf(source_);
    const bool upper = !ext.empty() && std::isupper(static_cast<unsigned char>(ext.back()));
    std::string upperExt = lowerExtension;
    for (char& c : upperExt) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::error_code ec;
    for (const std::string& e : upper ? std::array<std::string, 2>{upperExt, lowerExtension}
                                      : std::array<std::string, 2>{lowerExtension, upperExt}) {
        const std::string p = withExtension(source_, e);
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

bool CMRXC2KVR::Open() {
    CloseFiles();
    const std::string ext = lower(extensionOf(source_));
    const auto open = [](File& file, const std::string& path, const char* mode) {
        file.path = path;
        file.f = std::fopen(path.c_str(), mode);
        if (!file.f) report(kMsgCannotOpen, path);
        return file.f != nullptr;
    };
    if (ext == ".mrx" || ext == ".mxt") {
        outputPath_ = withExtension(source_, ".STD");
        if (!open(src_, source_, "rb") || !open(out_, outputPath_, "wb")) return CloseFiles() && false;
        const std::string mxx = companion(".mxx");
        if (!mxx.empty() && !open(mxx_, mxx, "rb")) return CloseFiles() && false;
        return true;
    }
    if (ext == ".mxe" || ext == ".mxp") {
        outputPath_ = withExtension(source_, ".EVE");
        if (!open(ext == ".mxe" ? mxe_ : mxp_, source_, "rb")) return CloseFiles() && false;
        const std::string other = companion(ext == ".mxe" ? ".mxp" : ".mxe");
        if (!other.empty() && !open(ext == ".mxe" ? mxp_ : mxe_, other, "rb")) return CloseFiles() && false;
        return open(out_, outputPath_, "wb") || (CloseFiles() && false);
    }
    return false;
}

bool CMRXC2KVR::CloseFiles() {
    for (File* f : {&src_, &out_, &mxx_, &mxe_, &mxp_}) f->close();
    return true;
}

bool CMRXC2KVR::ConvertStd() { return true; }
bool CMRXC2KVR::ConvertEve() { return true; }

bool CMRX2STD::ConvertStd() {
    if (!src_.f || !out_.f) return false;
    CMXX2STD mxx;
    if (!mxx.Load(mxx_.f, mxx_.path)) return false;
    uint8_t first[kMrxRecord] = {};
    if (readRecord(src_.f, first, kMrxRecord, src_.path) < 0) return false;
    // One setting in every record fits the narrow layout (the setting a constant); any other needs the wide one,
    // where every record carries it. Look before writing, so that the file is written once.
    bool wide = false;
    for (uint8_t r[kMrxRecord]; !wide && std::fread(r, 1, kMrxRecord, src_.f) == kMrxRecord;)
        wide = IsBlockCheckValid(r, kMrxRecord) && (r[8] != first[8] || r[9] != first[9]);
    std::rewind(src_.f);

    DemandSlots slots(mxx);
    Header h(first + 13);
    addConstants(h, static_cast<int8_t>(first[4]), first[5] == 0 ? -3 : 0, first[6] == 0 ? 0 : first[6] == 1 ? 3 : 6,
                 first + 8, !wide);
    h.variable(0, kStdCodeTime);
    for (int c : {4, 5, 6, 7, 104, 105, 106, 204, 205, 206, 8, 9, 10, 11, 108, 109, 110, 208, 209, 210}) h.variable(0, c);
    for (int half = 0; half < 2; ++half) {
        for (int c = 12 + half; c <= 42 + half; c += 2) h.variable(0, c);
        for (int c = 46 + half; c <= 50 + half; c += 2) h.variable(8, c);
        if (half == 0)
            for (int c : {44, 1000, 1001}) h.variable(0, c);
    }
    slots.declare(h);
    if (wide) h.variable(4, 310);
    if (!writeBlock(out_.f, h.bytes(), out_.path)) return false;

    Bytes record(size_t(h.recordLength()), 0);
    for (uint8_t r[kMrxRecord];;) {
        const int got = readRecord(src_.f, r, kMrxRecord, src_.path);
        if (got <= 0) return got == 0;
        const bool secondHalf = r[7] & 1, more = r[7] & 2;
        slots.attach(be32(r));
        std::memcpy(&record[0], r, 4);
        std::memcpy(&record[4], r + 18, 80);
        std::memcpy(&record[secondHalf ? 184 : 84], r + 98, 88);
        std::memcpy(&record[172], r + 186, 12);
        slots.write(&record[272]);
        if (wide) std::memcpy(&record[296], r + 8, 2);
        if (!secondHalf && more) continue; // its second half follows
        finishRecord(record);
        if (!writeBlock(out_.f, record, out_.path)) return false;
        // A record built from one half must not carry the other half of the pair before it.
        std::fill(record.begin(), record.end(), 0);
    }
}

bool CMXT2STD::ConvertStd() {
    if (!src_.f || !out_.f) return false;
    CMXX2STD mxx;
    if (!mxx.Load(mxx_.f, mxx_.path)) return false;
    uint8_t head[kMxtHeader];
    if (std::fread(head, 1, kMxtHeader, src_.f) != kMxtHeader) {
        report(kMsgCannotRead, src_.path);
        return false;
    }
    const int n = head[11];
    for (int i = 0; i < n; ++i)
        if (n > 180 || head[12 + i] >= 180) {
            report(kMsgCannotRead, src_.path);
            return false;
        }
    // Where each selected number's value goes in the STD record: the field of a pair's even number is
    // 8 bytes, and the odd number, when its even one is selected too, fills the low word.
    std::vector<int> at(size_t(n), -1);
    const size_t sourceLength = 4 * size_t(n) + 10;
    Bytes first(sourceLength, 0);
    const long start = std::ftell(src_.f);
    if (readRecord(src_.f, first.data(), sourceLength, src_.path) < 0) return false;
    std::fseek(src_.f, start, SEEK_SET);
    const uint8_t scale = first[4];
    Header h(head + 6);
    addConstants(h, scale & 3, scale & 4 ? 0 : -3, ((scale >> 4) & 3) == 0 ? 0 : ((scale >> 4) & 3) == 1 ? 3 : 6,
                 head + 4, true);
    h.variable(0, kStdCodeTime);
    int offset = 4;
    for (int i = 0; i < n; ++i) {
        const int number = head[12 + i];
        if (isPair(number) && number % 2 == 1) continue;
        h.variable(isPair(number) ? 8 : 0, kCodes[size_t(number)]);
        at[size_t(i)] = offset;
        offset += isPair(number) ? 8 : 4;
    }
    for (int i = 0; i < n; ++i) {
        const int number = head[12 + i];
        if (!isPair(number) || number % 2 == 0) continue;
        for (int j = 0; j < n; ++j)
            if (head[12 + j] == number - 1 && at[size_t(j)] >= 0) at[size_t(i)] = at[size_t(j)] + 4;
    }
    DemandSlots slots(mxx);
    slots.declare(h);
    if (!writeBlock(out_.f, h.bytes(), out_.path)) return false;

    Bytes record(size_t(h.recordLength()), 0), r(sourceLength);
    for (;;) {
        const int got = readRecord(src_.f, r.data(), sourceLength, src_.path);
        if (got <= 0) return got == 0;
        const uint8_t s = r[4];
        if ((s & 0x0B) != 0 || (s & 0x30) == 0x30) continue; // refused scale
        slots.attach(be32(r.data()));
        std::fill(record.begin(), record.end(), 0);
        std::memcpy(&record[0], r.data(), 4);
        for (int i = 0; i < n; ++i)
            if (at[size_t(i)] >= 0) std::memcpy(&record[size_t(at[size_t(i)])], &r[7 + 4 * size_t(i)], 4);
        slots.write(&record[size_t(offset)]);
        finishRecord(record);
        if (!writeBlock(out_.f, record, out_.path)) return false;
    }
}

bool CMXEP2EVE::ConvertEve() {
    if (!out_.f) return false;
    Bytes head(34, 0);
    std::memcpy(&head[0], "0000000001", 10);
    std::memcpy(&head[10], "000001", 6);
    char name[13];
    std::snprintf(name, sizeof name, "%-12s", "STD-PRG.EVE");
    std::memcpy(&head[16], name, 12);
    put16(&head[28], 0);
    put16(&head[30], kBaseYear);
    SetBlockCheck(head.data(), head.size(), 0);
    if (!writeBlock(out_.f, head, out_.path)) return false;

    uint8_t e[kMxeRecord], p[kMxpRecord];
    // The next record of each file; a time word of 0 means that file is done.
    const auto next = [](File& file, uint8_t* r, size_t n, uint32_t& time) {
        const int got = readRecord(file.f, r, n, file.path);
        time = got == 1 ? be32(r) : 0;
        return got >= 0;
    };
    const auto event = [&](const uint8_t* time, int code) {
        Bytes r(time, time + 4);
        r.push_back(uint8_t(code));
        r.push_back(0);
        SetBlockCheck(r.data(), r.size(), 0);
        return writeBlock(out_.f, r, out_.path);
    };
    uint32_t te = 0, tp = 0;
    if (!next(mxe_, e, sizeof e, te) || !next(mxp_, p, sizeof p, tp)) return false;
    while (te != 0 || tp != 0) {
        if (tp != 0 && (te == 0 || tp <= te)) {
            const int c = p[4] << 8 | p[5], d = p[6] << 8 | p[7];
            if (c != 0 && !event(p, c <= 5 ? 40 + c : 41)) return false;
            if (d != 0 && !event(p, d <= 5 ? 46 + d : 47)) return false;
            if (!next(mxp_, p, sizeof p, tp)) return false;
        } else {
            if (!event(e, e[4] == 0 ? 1 : 0)) return false;
            if (!next(mxe_, e, sizeof e, te)) return false;
        }
    }
    return true;
}

std::unique_ptr<CMRXC2KVR> MakeMrxcConverter(const std::string& sourcePath) {
    const std::string ext = lower(extensionOf(sourcePath));
    if (ext == ".mrx") return std::make_unique<CMRX2STD>(sourcePath);
    if (ext == ".mxt") return std::make_unique<CMXT2STD>(sourcePath);
    if (ext == ".mxe" || ext == ".mxp") return std::make_unique<CMXEP2EVE>(sourcePath);
    return nullptr;
}
