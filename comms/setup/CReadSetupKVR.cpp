/*
 * Translates a setup image to and from a flat table of numbers and a few text buffers, driven by
 * descriptions instead of code per version. buildLayouts lists the blocks and fields of each
 * layout, LayoutOf picks one from the header's version, and readLayout and writeLayout walk the
 * same description in opposite directions. The version must be in place before the variable list
 * is used, because the list's position in the table depends on it. Writing also changes some codes
 * in the table to suit the layout's selector parameter.
 */
#include "comms/setup/CReadSetupKVR.h"

#include "comms/shell/DialmarkUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The three numeric kinds go to table_[param]. The text and record kinds go to their own buffers
// and the list to the positions from k on, so those leave param at -1.
enum class F { I32, U16, U8, Name, Short, Long, List, Record64, Record199 };
// Bits that may be combined. They shape the value on its way out; kTimes60 is the one that
// readLayout undoes as well.
enum Flag : int { kPlain = 0, kAlways5 = 1, kMultiple4 = 2, kTimes60 = 4, kOneOrTwo = 8 };

struct Field {
    int offset;
    F kind;
    int param = -1;
    int flags = kPlain;
};

struct Block {
    int size; // 0: the variable list, sized by its slot count
    std::vector<Field> fields;
};

// How list slots read from the file become table entries.
enum class ListRule { LowBits, KeepClassE, Layout22 };

// Makes any double fit for an integer field. Casting a NaN or a value out of range would be
// undefined, so those become 0 or the nearest limit; 7.9 gives 7 and -7.9 gives -7.
int32_t truncated(double v) {
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(t);
}

bool in(int v, int a, int b) { return v >= a && v <= b; }
// v in a..b, 100+a..100+b or 200+a..200+b.
bool inGroups(int v, int a, int b) { return in(v, a, b) || in(v, 100 + a, 100 + b) || in(v, 200 + a, 200 + b); }

} // namespace

// k is the table position of the list's first word. selector is the parameter that steers how
// Write adjusts list codes. zeroed names the positions that the numbering gives to text fields,
// which have no number to store.
struct KvrSetupLayout {
    int number;
    int k;
    int slots; // slot positions after slot 1; 0: N, parameter 1
    int selector;
    ListRule rule;
    std::vector<int> zeroed;
    std::vector<Block> blocks;
};

namespace {

// The first block of layouts 1, 3 and 4.
Block firstBlockOld() {
    // Parameters 0 to 9 fill 28 of the 30 bytes, followed by a spare byte and the check. Parameter
    // 9, the last one, is the selector of these layouts.
    Block b{30, {}};
    for (int i = 0; i < 4; ++i)
        b.fields.push_back({4 * i, F::I32, i, i == 3 ? kAlways5 : kPlain});
    for (int i = 0; i < 6; ++i)
        b.fields.push_back({16 + 2 * i, F::U16, 4 + i});
    return b;
}

// A size of 6 leaves a spare byte and the check after the two values.
Block pair16(int size, int p) { return {size, {{0, F::U16, p}, {2, F::U16, p + 1}}}; }

// Blocks 2 and 3 of layouts 6 to 22, from their first parameters.
Block textBlock(int b) {
    // Six values, then texts of 8 and 16 bytes, end at 36; the spare byte and the check make 38.
    // In the numbering the texts take b + 6 and b + 7.
    Block blk{38, {}};
    for (int i = 0; i < 6; ++i)
        blk.fields.push_back({2 * i, F::U16, b + i});
    blk.fields.push_back({12, F::Short});
    blk.fields.push_back({20, F::Long});
    return blk;
}
Block recordingBlock(int c) {
    // Takes parameters c to c + 16 and ends at 46, before the spare byte and the check. The file
    // name has position c - 1 in the numbering.
    Block blk{48, {{0, F::Name}}};
    for (int i = 0; i < 10; ++i)
        blk.fields.push_back({16 + 2 * i, F::U16, c + i, kMultiple4});
    blk.fields.push_back({36, F::U16, c + 10, kTimes60});
    for (int i = 0; i < 4; ++i)
        blk.fields.push_back({38 + i, F::U8, c + 11 + i});
    blk.fields.push_back({42, F::U16, c + 15});
    blk.fields.push_back({44, F::U16, c + 16});
    return blk;
}

// A first block of layouts 6 to 22: 16-bit fields, then 32-bit ones, then 16-bit ones.
Block firstBlockNew(int size, int leading16, int count32, std::vector<int> always5, int trailing16) {
    // size must be 2 * leading16 + 4 * count32 + 2 * trailing16 + 2, the last two being the spare
    // byte and the check: 2 + 16 + 8 + 2 = 28 for layout 11. always5 holds parameter numbers, not
    // offsets.
    Block b{size, {}};
    int offset = 0, p = 0;
    for (int i = 0; i < leading16; ++i, offset += 2)
        b.fields.push_back({offset, F::U16, p++});
    for (int i = 0; i < count32; ++i, offset += 4, ++p)
        b.fields.push_back(
            {offset, F::I32, p, std::count(always5.begin(), always5.end(), p) ? int(kAlways5) : int(kPlain)});
    for (int i = 0; i < trailing16; ++i, offset += 2)
        b.fields.push_back({offset, F::U16, p++});
    return b;
}

std::vector<KvrSetupLayout> buildLayouts() {
    using L = KvrSetupLayout;
    std::vector<L> all;
    // Size 0 tells readLayout and writeLayout to work the size out from the slot count.
    const Block list{0, {{0, F::List}}};
    // Layout 1.
    all.push_back({1, 36, 100, 9, ListRule::LowBits, {},
                   {firstBlockOld(), pair16(6, 12), {4, {{0, F::U16, 16}}},
                    {38, {{0, F::Name}, {16, F::U16, 20}, {18, F::U16, 21, kOneOrTwo}, {20, F::I32, 22}, {24, F::I32, 23},
                          {28, F::I32, 24}, {32, F::I32, 25}}},
                    pair16(6, 28), pair16(6, 32), list}});
    // Layouts 3 and 4 share the recording block of ten multiples of four.
    auto recording58 = [](int p) {
        // The fields end at 56, before the spare byte and the check. Parameters p to p + 15 are
        // used.
        Block b{58, {{0, F::Name}}};
        for (int i = 0; i < 10; ++i)
            b.fields.push_back({16 + 2 * i, F::U16, p + i, kMultiple4});
        b.fields.push_back({36, F::U16, p + 10});
        b.fields.push_back({38, F::U16, p + 11, kOneOrTwo});
        for (int i = 0; i < 4; ++i)
            b.fields.push_back({40 + 4 * i, F::I32, p + 12 + i});
        return b;
    };
    all.push_back({3, 46, 100, 9, ListRule::KeepClassE, {19},
                   {firstBlockOld(), pair16(6, 12), {4, {{0, F::U16, 16}}}, recording58(20), pair16(6, 38),
                    pair16(6, 42), list}});
    // The same shape as textBlock(16), which puts the two texts at positions 22 and 23, both in
    // this layout's zeroed list.
    Block texts4{38, {}};
    for (int i = 0; i < 6; ++i)
        texts4.fields.push_back({2 * i, F::U16, 16 + i});
    texts4.fields.push_back({12, F::Short});
    texts4.fields.push_back({20, F::Long});
    all.push_back({4, 45, 100, 9, ListRule::LowBits, {22, 23, 26},
                   {firstBlockOld(), pair16(6, 12), texts4, recording58(27), list}});

    const Block record64{66, {{0, F::Record64}}};
    // Unlike record64 this block has no spare byte: 199 bytes of record, then the check.
    const Block record199{200, {{0, F::Record199}}};
    // The numbers passed in depend on one another. With the first block ending at its selector s,
    // b is s + 3, c is b + 11, k is c + 19 and zeroed is b + 6, b + 7 and b + 10. For layout 13
    // that is 10, 13, 24, 43 and {19, 20, 23}. A parameter added to the first block moves them
    // all.
    auto modern = [&](int number, int k, int slots, int selector, ListRule rule, Block first, int b, int c,
                      std::vector<int> zeroed, const Block& last) {
        return L{number, k, slots, selector, rule, std::move(zeroed),
                 {std::move(first), textBlock(b), recordingBlock(c), list, last}};
    };
    const Block first6 = firstBlockNew(26, 0, 4, {3}, 4);
    all.push_back(modern(6, 40, 300, 7, ListRule::LowBits, first6, 10, 21, {16, 17, 20}, record64));
    all.push_back(modern(7, 40, 300, 7, ListRule::LowBits, first6, 10, 21, {16, 17, 20}, record199));
    all.push_back(modern(11, 41, 300, 8, ListRule::KeepClassE, firstBlockNew(28, 1, 4, {4}, 4), 11, 22,
                         {17, 18, 21}, record199));
    all.push_back(modern(13, 43, 300, 10, ListRule::KeepClassE, firstBlockNew(36, 1, 6, {4, 6}, 4), 13, 24,
                         {19, 20, 23}, record199));
    all.push_back(modern(15, 43, 300, 10, ListRule::KeepClassE, firstBlockNew(38, 1, 7, {4, 6}, 3), 13, 24,
                         {19, 20, 23}, record199));
    all.push_back(modern(18, 44, 300, 11, ListRule::KeepClassE, firstBlockNew(40, 2, 7, {5, 7}, 3), 14, 25,
                         {20, 21, 24}, record199));
    all.push_back(modern(20, 45, 0, 12, ListRule::KeepClassE, firstBlockNew(42, 3, 7, {6, 8}, 3), 15, 26,
                         {21, 22, 25}, record199));
    all.push_back(modern(22, 45, 0, 12, ListRule::Layout22, firstBlockNew(42, 3, 7, {6, 8}, 3), 15, 26,
                         {21, 22, 25}, record199));
    return all;
}

const KvrSetupLayout& layoutOf(int number) {
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // returned reference. An unknown number gets layout 1, though LayoutOf returns only numbers in
    // the list.
    static const std::vector<KvrSetupLayout> all = buildLayouts();
    for (const auto& l : all)
        if (l.number == number)
            return l;
    return all.front();
}

// The extended model, flag bits 19 and 6: which layout-22 trailer sub-blocks a device has.
struct Trailer {
    bool p45, p46, p47;
};
Trailer trailerOf(uint32_t flags) { return {KVRIsExtendedModel(flags), (flags & (1u << 19)) != 0, (flags & (1u << 6)) != 0}; }

} // namespace

// --- the class

CReadSetupKVR::CReadSetupKVR() {
    std::fill(std::begin(table_), std::end(table_), 0.0);
    std::fill(std::begin(extended_), std::end(extended_), 0.0);
    // The first 64 positions start as the not-a-number whose bytes are all 0xFF.
    double marker;
    std::memset(&marker, 0xFF, sizeof marker);
    // truncated turns this marker into 0, so a plain field never set is written as 0. In layouts
    // 20 and 22 an unset parameter 1 thus gives no list length, and Write returns false.
    std::fill(table_, table_ + 64, marker);
    const char* name = "STD-PROG.STD";
    std::memcpy(fileName_, name, std::strlen(name));
}

CReadSetupKVR::~CReadSetupKVR() = default;

void CReadSetupKVR::SetHardware(uint32_t hardwareFlags) { hardwareFlags_ = hardwareFlags; }

bool CReadSetupKVR::OpenForRead(const std::string& path) { return file_.openRead(path); }

bool CReadSetupKVR::OpenForWrite(const std::string& path) { return file_.openWrite(path); }

bool CReadSetupKVR::Close() { return file_.close(0644); }

int CReadSetupKVR::GetVersion() const { return KvrDecimalOf(version_, sizeof version_); }

// The tests run upwards and depend on their order. Version 5 goes back to layout 3 and has to be
// caught before the v <= 10 test, which would give it layout 7.
int CReadSetupKVR::LayoutOf(int v) {
    if (v < 3)
        return 1;
    if (v == 3 || v == 5)
        return 3;
    if (v == 4)
        return 4;
    if (v == 6)
        return 6;
    if (v <= 10)
        return 7;
    if (v <= 12)
        return 11;
    if (v <= 14)
        return 13;
    if (v <= 17)
        return 15;
    if (v <= 19)
        return 18;
    if (v <= 21)
        return 20;
    return 22;
}

int CReadSetupKVR::ListStart(int version) { return layoutOf(LayoutOf(version)).k; }

void CReadSetupKVR::SetHeader(std::string_view identification, std::string_view firmware, std::string_view version,
                              int value) {
    // Cuts at the first zero byte or at the field width and fills the rest with zeros. A text as
    // long as the field leaves no terminator.
    auto copy = [](uint8_t* to, size_t n, std::string_view from) {
        std::memset(to, 0, n);
        from = from.substr(0, std::min(from.find('\0'), n));
        std::memcpy(to, from.data(), from.size());
    };
    copy(identification_, sizeof identification_, identification);
    copy(firmware_, sizeof firmware_, firmware);
    // The version decides the layout, so changing it also moves the place where GetVariable and
    // SetVariable find the list.
    copy(version_, sizeof version_, version);
    headerValue_ = value;
}

double& CReadSetupKVR::slot(int position) {
    // Takes writes to positions outside the table, so SetVariable can assign without a test of its
    // own. It is cleared on each such call, so an earlier stray value is not seen again.
    static double sink;
    if (position < 0 || position >= kTableSize) {
        sink = 0;
        return sink;
    }
    return table_[position];
}

double CReadSetupKVR::GetParam(int n) const {
    if (n >= 0 && n < kExtendedFirst)
        return table_[n];
    if (n >= kExtendedFirst && n <= kExtendedLast)
        return extended_[n - kExtendedFirst];
    return 0;
}

bool CReadSetupKVR::SetParam(int n, double value) {
    if (n >= 0 && n < kExtendedFirst)
        table_[n] = value;
    else if (n >= kExtendedFirst && n <= kExtendedLast)
        extended_[n - kExtendedFirst] = value;
    // True even for a number in neither range, whose value is dropped.
    return true;
}

double CReadSetupKVR::GetVariable(int index) const {
    const int p = ListStart(GetVersion()) + index;
    return p >= 0 && p < kTableSize ? table_[p] : 0;
}

bool CReadSetupKVR::SetVariable(int index, double value) {
    // Index 0 is the first word of the list, not a code, and is stored as given. Certain codes
    // from index 1 on get a marker in the bits above the low twelve: 46 becomes 46 + 32768 =
    // 32814, and 366 becomes 8558. Reading masks such a word back to 46 or 366. Other values are
    // stored unchanged, fraction included.
    if (index > 0) {
        const int t = truncated(value);
        if (in(t, 46, 51))
            value = t + 0x8000;
        else if (in(t, 52, 54) || t == 314 || in(t, 331, 333) || in(t, 501, 549) || in(t, 551, 599) ||
                 in(t, 601, 649) || in(t, 651, 699) || in(t, 701, 749) || in(t, 751, 799) || in(t, 803, 814) ||
                 in(t, 1012, 1014) || in(t, 1112, 1114) || in(t, 1212, 1214))
            value = t + 0x4000;
        else if (t == 366 || in(t, 965, 967))
            value = t + 0x2000;
    }
    slot(ListStart(GetVersion()) + index) = value;
    return true;
}

std::string CReadSetupKVR::GetText(int kind) const {
    auto terminated = [](const uint8_t* p, size_t n) {
        size_t len = 0;
        while (len < n && p[len] != 0)
            ++len;
        return std::string(reinterpret_cast<const char*>(p), len);
    };
    switch (kind) {
    case kTextFileName: return terminated(fileName_, sizeof fileName_);
    case kTextShort: return terminated(shortText_, sizeof shortText_);
    case kTextLong: return terminated(longText_, sizeof longText_);
    // The record may contain zero bytes, so it is returned at full length instead of being cut at
    // the first zero.
    case kTextRecord: return std::string(reinterpret_cast<const char*>(record_), kRecordBytes);
    default: return {};
    }
}

bool CReadSetupKVR::SetText(std::string_view bytes, int kind) {
    auto copy = [bytes](uint8_t* to, size_t n) {
        std::memset(to, 0, n);
        const auto text = bytes.substr(0, std::min(bytes.find('\0'), n));
        std::memcpy(to, text.data(), text.size());
    };
    if (kind == kTextShort)
        copy(shortText_, sizeof shortText_);
    else if (kind == kTextLong)
        copy(longText_, sizeof longText_);
    else if (kind == kTextRecord) {
        // The record is copied with its zero bytes; the other kinds are cut at the first one.
        std::memset(record_, 0, sizeof record_);
        std::memcpy(record_, bytes.data(), std::min<size_t>(bytes.size(), kRecordBytes));
    } else
        copy(fileName_, sizeof fileName_);
    return true;
}

// --- reading

bool CReadSetupKVR::Read() {
    const std::vector<uint8_t>& bytes = file_.bytes();
    if (!file_.reading() || bytes.size() < 26 || !IsBlockCheckValid(bytes.data(), 26))
        return false;
    // The header fields are replaced before the blocks are checked, as GetVersion below needs the
    // new version. A later failure leaves them changed.
    std::memcpy(identification_, &bytes[0], 10);
    std::memcpy(firmware_, &bytes[10], 6);
    std::memcpy(version_, &bytes[16], 6);
    headerValue_ = int(KvrGet16(&bytes[22]));
    size_t pos = 26;
    return readLayout(layoutOf(LayoutOf(GetVersion())), pos);
}

int CReadSetupKVR::listSlots(const KvrSetupLayout& layout) const {
    if (layout.slots != 0)
        return layout.slots;
    // Layouts 20 and 22 take the length from parameter 1; the list and its marks must fit the table.
    const int n = truncated(table_[1]);
    // The highest position touched is k + n + 4, the closing mark, so n + 5 positions from k must
    // fit. -1 makes both reading and writing fail.
    return n < 1 || layout.k + n + 5 > kTableSize ? -1 : n;
}

bool CReadSetupKVR::readLayout(const KvrSetupLayout& layout, size_t& pos) {
    const std::vector<uint8_t>& bytes = file_.bytes();
    // Declared outside the loop because the closing mark after it needs the length found at the
    // list block.
    int slots = layout.slots;
    for (const Block& block : layout.blocks) {
        const bool isList = block.size == 0;
        // Parameter 1 of the first block has been read by now.
        if (isList && (slots = listSlots(layout)) < 0)
            return false;
        const size_t size = isList ? size_t(4 + 2 * slots) : size_t(block.size);
        // Each block is checked whole before its fields are stored, but the blocks before a bad
        // one have already changed the table.
        if (bytes.size() - pos < size || !IsBlockCheckValid(&bytes[pos], size))
            return false;
        const uint8_t* b = &bytes[pos];
        for (const Field& f : block.fields) {
            switch (f.kind) {
            case F::I32: table_[f.param] = KvrGet32(b + f.offset); break;
            // A stored 90 becomes 1.5, and writeLayout multiplies by 60 again.
            case F::U16: table_[f.param] = f.flags & kTimes60 ? KvrGet16(b + f.offset) / 60.0 : KvrGet16(b + f.offset); break;
            case F::U8: table_[f.param] = b[f.offset]; break;
            case F::Name: std::memcpy(fileName_, b + f.offset, 16); break;
            case F::Short: std::memcpy(shortText_, b + f.offset, 8); break;
            case F::Long: std::memcpy(longText_, b + f.offset, 16); break;
            case F::Record64:
                std::memcpy(record_, b, 64);
                // Ends the 64 bytes, so what a longer record left just behind them does not follow
                // on.
                record_[64] = 0;
                break;
            case F::Record199:
                std::memcpy(record_, b, kRecordBytes);
                record_[kRecordBytes] = 0;
                break;
            case F::List:
                // slots + 2 words fill the block exactly, so the last entry is made from the
                // closing spare and check bytes.
                for (int i = 0; i < slots + 2; ++i) {
                    const uint32_t raw = KvrGet16(b + 2 * i);
                    // The low twelve bits are the code. Except under LowBits, a word whose top
                    // four bits are 0xE is kept whole: 0xE001 stays 57345 and skips the shifts
                    // below.
                    int v = int(raw & 0x0FFF);
                    if (layout.rule != ListRule::LowBits && (raw >> 12) == 0xE)
                        v = int(raw);
                    else if (layout.rule == ListRule::Layout22) {
                        // Both code ranges fold to 0 to 2 and lose their hundreds: 1107 and 157
                        // both give 1. A result of 0 to 2 matches none of the later bases, so
                        // nothing is subtracted twice.
                        for (const int base : {1006, 1106, 1206, 56, 156, 256})
                            if (in(v, base, base + 2))
                                v -= base;
                    } else if (inGroups(v, 1006, 1008)) {
                        // Brings 1006 to 56, 1107 to 157 and 1208 to 258, which keeps the
                        // hundreds.
                        v -= 950;
                    }
                    table_[layout.k + i] = v;
                }
                break;
            }
        }
        pos += size;
        if (isList) {
            for (const int p : layout.zeroed)
                table_[p] = 0;
            // Marks behind the list: 0 at k + 304 in layout 6, -1 at k + 303 in the other lists of
            // 300, -1 at k + slots + 3 in lists of variable length. Lists of 100 get none.
            if (layout.number == 6)
                table_[layout.k + 304] = 0;
            else if (layout.slots == 300)
                table_[layout.k + 303] = -1;
            else if (layout.slots == 0)
                table_[layout.k + slots + 3] = -1;
        }
    }
    if (layout.slots == 0)
        table_[layout.k + slots + 4] = 0;
    if (layout.number != 22)
        return true;

    // Clears values from an earlier read, so a sub-block this device lacks reads as 0.
    std::fill(extended_, extended_ + 32, 0.0);
    if (bytes.size() - pos > kMaxTrailing)
        return false;
    // Stored before the sub-blocks are checked, so a failed check below leaves the new trailer in
    // place.
    trailing_.assign(bytes.begin() + std::ptrdiff_t(pos), bytes.end());
    if (trailing_.size() <= 2)
        return true;
    const Trailer has = trailerOf(hardwareFlags_);
    const uint8_t* t = trailing_.data();
    const size_t n = trailing_.size();
    // The sub-blocks have fixed places, at bytes 0 to 3, 4 to 5 and 6 to 7, whether or not the
    // device has the ones before. One it has must be present with a valid check; one it lacks is
    // skipped unchecked.
    if (has.p45) {
        if (n < 4 || !IsBlockCheckValid(t, 4))
            return false;
        extended_[0] = KvrGet16(t);
    }
    if (has.p46) {
        if (n < 6 || !IsBlockCheckValid(t + 4, 2))
            return false;
        extended_[1] = t[4];
    }
    if (has.p47) {
        if (n < 8 || !IsBlockCheckValid(t + 6, 2))
            return false;
        extended_[2] = t[6];
    }
    return true;
}

// --- writing

bool CReadSetupKVR::Write() {
    if (!file_.writing())
        return false;
    std::vector<uint8_t> out(26, 0);
    std::memcpy(&out[0], identification_, 10);
    std::memcpy(&out[10], firmware_, 6);
    std::memcpy(&out[16], version_, 6);
    KvrPut16(&out[22], uint32_t(headerValue_));
    out[25] = ComputeBlockCheck(out.data(), 26);
    // On failure nothing is committed, and the partly filled buffer is dropped.
    if (!writeLayout(layoutOf(LayoutOf(GetVersion())), out))
        return false;
    file_.commit(std::move(out));
    return true;
}

bool CReadSetupKVR::writeLayout(const KvrSetupLayout& layout, std::vector<uint8_t>& out) {
    // Taken once, before any field is handled, so the whole image follows one setting.
    const int selector = truncated(table_[layout.selector]);
    const int slots = listSlots(layout);
    if (slots < 0)
        return false;
    for (const Block& block : layout.blocks) {
        const bool isList = block.size == 0;
        // In layouts 1 and 3 the first list word may not exceed the 100 slots.
        if (isList && layout.slots == 100 && layout.number != 4 && truncated(table_[layout.k]) > 100)
            return false;
        const size_t size = isList ? size_t(4 + 2 * slots) : size_t(block.size);
        std::vector<uint8_t> b(size, 0);
        for (const Field& f : block.fields) {
            // Text, record and list fields have param -1; for them this refers to position 0,
            // which stays unchanged because they carry no flags.
            double& v = table_[std::max(f.param, 0)];
            uint32_t value = uint32_t(truncated(v));
            // The table keeps its own value; the 5 goes to the file alone.
            if (f.flags & kAlways5)
                value = 5;
            if (f.flags & kMultiple4) {
                const int r = RoundToInt(v);
                // Drops the remainder: 11 gives 8, and 12 stays 12.
                value = uint32_t(r - r % 4);
            }
            if (f.flags & kTimes60)
                value = uint32_t(RoundToInt(v * 60));
            if (f.flags & kOneOrTwo) {
                // A 1 or 2 is replaced according to the selector, in the table too, so a later
                // GetParam shows what was written. Other values go out unchanged.
                if (value == 1 || value == 2)
                    v = value = selector != 0 ? 2 : 1;
            }
            switch (f.kind) {
            case F::I32: KvrPut32(&b[size_t(f.offset)], value); break;
            case F::U16: KvrPut16(&b[size_t(f.offset)], value); break;
            case F::U8: b[size_t(f.offset)] = uint8_t(value); break;
            case F::Name:
                // Stops at the first zero byte, so whatever follows it in fileName_ is written as
                // zeros.
                for (size_t i = 0; i < 16 && fileName_[i] != 0; ++i)
                    b[size_t(f.offset) + i] = fileName_[i];
                // From layout 15 on the eighth character of the written name is the recording
                // letter, even when the name is shorter. fileName_ itself keeps its own.
                if (layout.number >= 15)
                    b[size_t(f.offset) + 7] = uint8_t(RecordingLetter);
                break;
            case F::Short: std::memcpy(&b[size_t(f.offset)], shortText_, 8); break;
            case F::Long: std::memcpy(&b[size_t(f.offset)], longText_, 16); break;
            case F::Record64: std::memcpy(b.data(), record_, 64); break;
            case F::Record199: std::memcpy(b.data(), record_, kRecordBytes); break;
            case F::List: {
                KvrPut16(&b[0], uint32_t(truncated(table_[layout.k])));
                // The second word is 313 whatever the table holds at k + 1, so the loop starts at
                // 2. Its last word ends at byte 2 * slots + 1, which leaves the two closing bytes
                // free.
                KvrPut16(&b[2], 313);
                for (int i = 2; i <= slots; ++i) {
                    // A reference, so each adjustment below stays in the table. next has not been
                    // adjusted yet, because the loop runs upwards.
                    double& e = table_[layout.k + i];
                    const int t = truncated(e);
                    const int next = truncated(table_[layout.k + i + 1]);
                    const bool low = inGroups(t, 0, 3);
                    if (layout.number == 1) {
                        // 0 can be a code or an empty slot; a nonzero follower marks it as a code.
                        // With the selector set, 2 becomes 6, 101 becomes 105, and a 0 before an
                        // empty slot stays 0.
                        if (selector != 0 && ((low && t != 0) || (t == 0 && next != 0)))
                            e = t + 4;
                        else if (selector == 0 && inGroups(t, 4, 7))
                            e = t - 4;
                    } else if (layout.number == 22) {
                        // 157 gives 157 - (100 + 56) = 1 and loses its hundred, as in reading this
                        // layout, while in the next branch 105 gives 101 and keeps it.
                        if (selector == 0 && inGroups(t, 56, 58))
                            e = t - (t / 100 * 100 + 56);
                        else if (selector == 0 && inGroups(t, 4, 7))
                            e = t - 4;
                        else if (selector != 0 && low && next != 0)
                            e = t + 4;
                    } else if (selector != 0) {
                        if (inGroups(t, 1006, 1008))
                            e = t - 950;
                        else if ((low && t != 0) || (t == 0 && next != 0))
                            e = t + 4;
                    } else if (inGroups(t, 56, 58)) {
                        // Undoes the shift made in reading: 56 goes out as 1006 and 157 as 1107.
                        // With the selector set they go out as 56 and 157.
                        e = t + 950;
                    } else if (inGroups(t, 4, 7)) {
                        e = t - 4;
                    }
                    // -1 is a mark in the table, not a code, and becomes an empty slot.
                    if (e == -1)
                        e = 0;
                    KvrPut16(&b[size_t(2 * i)], uint32_t(truncated(e)));
                }
                break;
            }
            }
        }
        // Computed after all fields of the block are in place, over the spare byte as well.
        b[size - 1] = ComputeBlockCheck(b.data(), size);
        out.insert(out.end(), b.begin(), b.end());
    }
    if (layout.number != 22 || trailing_.empty())
        return true;
    // The trailer's known sub-blocks are rebuilt from the parameters; the rest goes back as it was read.
    std::vector<uint8_t> t = trailing_;
    // A trailer of one or two bytes holds no sub-block and is copied as it is, the same limit as
    // in reading.
    if (t.size() > 2) {
        const Trailer has = trailerOf(hardwareFlags_);
        // Sub-blocks are updated, never added: if the trailer is too short for one, its parameter
        // is not written. That can happen when SetHardware names another device after reading.
        if (has.p45 && t.size() >= 4) {
            KvrPut16(&t[0], uint32_t(truncated(extended_[0])));
            // The spare byte is cleared before the check is computed, so the check matches what is
            // written.
            t[2] = 0;
            t[3] = ComputeBlockCheck(&t[0], 4);
        }
        if (has.p46 && t.size() >= 6) {
            t[4] = uint8_t(truncated(extended_[1]));
            t[5] = ComputeBlockCheck(&t[4], 2);
        }
        if (has.p47 && t.size() >= 8) {
            t[6] = uint8_t(truncated(extended_[2]));
            t[7] = ComputeBlockCheck(&t[6], 2);
        }
    }
    out.insert(out.end(), t.begin(), t.end());
    return true;
}
