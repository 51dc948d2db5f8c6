/*
 * Loads a setup's variable list into the checked cells of a grid and writes the checked cells back
 * as codes. Each SetSetup picks a map for the device type or version, fills the code table from
 * it, lays out the grid and then checks the listed codes. GetSetup and the counts go the other way
 * through a walk over ascending code numbers, so the written order does not depend on the order of
 * clicks. Register pages clear the list before writing, while harmonic, flicker and tariff pages
 * append at the first free entry, so the register page has to write first.
 */
#include "comms/setup/VarPages.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CReadSetupKVR.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/setup/CVarKVR.h"
#include "comms/devices/CVarMRXC.h"
#include "comms/devices/CVarMRXD.h"
#include "comms/shell/DialmarkUtils.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// --- the code -> cell table

void VarCellTable::build(int first, int last, const Lookup& lookup) {
    // The table index is the code minus first_, so a table built for 905 to 967 would hold code
    // 905 at index 0. Rebuilding replaces each cell, which ends any reference that at() handed out
    // before.
    first_ = first;
    cells_.assign(size_t(last - first + 1), VarCell{});
    for (int code = first; code <= last; ++code) {
        VarCell& c = cells_[size_t(code - first)];
        c.own = lookup(code, c.column, c.row);
    }
}

// A code outside the built range, such as the end mark -1, yields a shared cell that reads as not
// offered, so callers need no range check of their own.
const VarCell& VarCellTable::at(int code) const {
    static const VarCell none;
    const long i = long(code) - first_;
    return i >= 0 && i < long(cells_.size()) ? cells_[size_t(i)] : none;
}

// --- MRXD and MRXC pages

namespace {

// Truncates toward zero, so 12.9 gives 12. NaN and infinity become -1, the same value that ends a
// list, so a load stops at such an entry.
int codeOf(double entry) { return std::isfinite(entry) ? int(std::trunc(entry)) : -1; }

} // namespace

MrxVarPage::MrxVarPage(Kind kind) : kind_(kind) {
    switch (kind) {
    case Kind::MrxdRegisters: grid_ = std::make_unique<MyCugVar>(126); break;
    case Kind::MrxdHarmonic: grid_ = std::make_unique<MyCugHarmonic>(90); break;
    case Kind::MrxcRegisters: grid_ = std::make_unique<MyCugVar>(180); break;
    case Kind::MrxcTarif: grid_ = std::make_unique<MyCugRate>(18); break;
    }
}

MrxVarPage::~MrxVarPage() = default;

int MrxVarPage::captionText() const {
    // Indexed by the enumerator's value, so the order here has to follow the order of Kind, as in
    // helpContext.
    const int texts[] = {517, 529, 254, 449};
    return texts[int(kind_)];
}

int MrxVarPage::helpContext() const {
    const int contexts[] = {94, 95, 27, 28};
    return contexts[int(kind_)];
}

// Without a map, GetSetup returns false and leaves the list alone, and CountSelected returns 0,
// until the next SetSetup.
void MrxVarPage::Finish() {
    map_.reset();
    grid_->ClearAll();
}

template <class Setup>
bool MrxVarPage::setSetup(const Setup& setup, std::unique_ptr<CVar> map) {
    // The map has to be in place before the table is built, because the lookup reads map_. Codes 0
    // to 377 cover the whole MRXD list; the MRXC walks stay below 180.
    map_ = std::move(map);
    cells_.build(0, 377, [this](int code, int& c, int& r) { return map_->GetCell(code, c, r); });
    std::vector<const CVarRow*> rows;
    const bool mrxd = kind_ == Kind::MrxdRegisters || kind_ == Kind::MrxdHarmonic;
    if (kind_ == Kind::MrxdHarmonic)
        map_->GetHarmonicRows(rows);
    else if (kind_ == Kind::MrxcTarif)
        static_cast<CVarMRXC&>(*map_).GetTariffRows(rows);
    else
        map_->GetRows(rows);
    grid_->ClearAll();
    grid_->FillRows(rows, mrxd ? 101 : 201);
    // Quiet mode lasts for the whole load, so that refused checks are collected and taken once
    // after the loop.
    grid_->setQuiet(true);
    for (int i = 0; i < Setup::kListSize; ++i) {
        const int code = codeOf(setup.GetVariable(i));
        // The first -1 ends the list; entries behind it are not read.
        if (code == -1)
            break;
        const VarCell& cell = cells_.at(code);
        bool take = false;
        switch (kind_) {
        // The two MRXD pages split one list between them: 186 to 371 belong to the harmonic page,
        // and 0 to 185 and 372 to 377 to the register page. Each page passes over the other's
        // codes without a message.
        case Kind::MrxdRegisters: take = (code < 186 || (code >= 372 && code <= 377)) && cell.own && cell.offered(); break;
        case Kind::MrxdHarmonic: take = code >= 186 && code <= 371 && cell.own && cell.offered(); break;
        case Kind::MrxcRegisters: take = cell.own; break;
        // The tariff page takes codes that have a cell but not one of their own, which the MRXC
        // register page leaves out by asking for cell.own.
        case Kind::MrxcTarif: take = !cell.own && cell.offered(); break;
        }
        if (take)
            grid_->CheckVariable(cell.column, cell.row);
    }
    grid_->setQuiet(false);
    // One message for the whole load, not one per variable beyond the maximum.
    if (grid_->takeRefusals() > 0 && grid_->onMaximum)
        grid_->onMaximum(grid_->maximum());
    return true;
}

bool MrxVarPage::SetSetup(const CReadSetupMRXD& setup) {
    std::unique_ptr<CVar> map;
    // Version 2 changes the map of the register page alone; the harmonic page uses the same map
    // for each version.
    if (kind_ == Kind::MrxdRegisters && setup.GetSetupVersion() == 2)
        map = std::make_unique<CVarMRXDVer2>();
    else
        map = std::make_unique<CVarMRXD>();
    return setSetup(setup, std::move(map));
}

bool MrxVarPage::SetSetup(const CReadSetupMRXC& setup) { return setSetup(setup, std::make_unique<CVarMRXC>()); }

// Visits checked codes in ascending order for both GetSetup and CountSelected, so the count and
// the written list follow one set of rules. A visit with pair set stands for two list entries,
// code and code + 1.
void MrxVarPage::walk(const std::function<void(int, bool)>& visit) const {
    auto checked = [this](const VarCell& c) { return grid_->IsChecked(c.column, c.row); };
    switch (kind_) {
    case Kind::MrxdRegisters:
        for (int code = 0; code <= 377; ++code) {
            // Jumps over the harmonic range: after 185 the next code looked at is 372.
            if (code == 186)
                code = 372;
            const VarCell& c = cells_.at(code);
            if (!c.own || !checked(c))
                continue;
            // A checked code from 132 to 167 brings its successor along. With 132 checked, the
            // visit covers 132 and 133, code moves to 133 and the loop goes on at 134.
            const bool pair = code >= 132 && code <= 167;
            visit(code, pair);
            code += pair; // the pair's second code is not visited
        }
        break;
    case Kind::MrxdHarmonic:
        for (int code = 186; code <= 355; ++code)
            if (cells_.at(code).own && checked(cells_.at(code)))
                visit(code, false);
        break;
    case Kind::MrxcRegisters:
        for (int code = 0; code <= 179; ++code)
            if (cells_.at(code).own && checked(cells_.at(code)))
                visit(code, false);
        break;
    case Kind::MrxcTarif:
        for (int code = 132; code <= 179; ++code) {
            const VarCell& c = cells_.at(code);
            // The tariff codes also go in pairs, so a checked 140 stands for 140 and 141, and the
            // next cell asked for is that of 142.
            if (!c.own && c.offered() && checked(c)) {
                visit(code, true);
                ++code;
            }
        }
        break;
    }
}

template <class Setup>
bool MrxVarPage::getSetup(Setup& setup, int entries) {
    if (!map_)
        return false;
    int p = 0;
    // Register pages fill the list with -1 first, which removes codes another page appended
    // earlier. The other pages look for the first -1 and go on from there, so they have to run
    // after the register page.
    if (kind_ == Kind::MrxdRegisters || kind_ == Kind::MrxcRegisters) {
        for (int i = 0; i < entries; ++i)
            setup.SetVariable(i, -1);
    } else {
        while (p < entries && codeOf(setup.GetVariable(p)) != -1)
            ++p;
    }
    bool full = false;
    walk([&](int code, bool pair) {
        // A pair is written whole or not at all: with 378 entries and p at 377, a pair would need
        // 379 and is refused. Once full is set, later codes are dropped too, even a single one
        // that would still fit.
        if (full || p + (pair ? 2 : 1) > entries) {
            full = true;
            return;
        }
        setup.SetVariable(p++, code);
        if (pair)
            setup.SetVariable(p++, code + 1);
    });
    if (full && onListFull)
        onListFull(entries);
    return !full;
}

bool MrxVarPage::GetSetup(CReadSetupMRXD& setup) { return getSetup(setup, kMrxdEntries); }
bool MrxVarPage::GetSetup(CReadSetupMRXC& setup) { return getSetup(setup, kMrxcEntries); }

// Counts what GetSetup would write, a pair as 2, without regard to the room left in the list.
int MrxVarPage::CountSelected() {
    if (!map_)
        return 0;
    int n = 0;
    walk([&](int, bool pair) { n += pair ? 2 : 1; });
    count_ = n;
    return n;
}

// --- KVR helpers

int KvrPlainCode(double entry) {
    // A group code has to keep its upper bits: 0xE600 stays 0xE600, where the mask would turn it
    // into 1536. For other entries the mask drops the bits above 0x1FFF, so 8692 (0x2000 + 500)
    // becomes 500. Negative values pass unchanged, which keeps -1 usable as the end mark.
    const int t = codeOf(entry);
    if (t < 0)
        return t;
    return (t & 0xF000) == 0xE000 ? t : t & 0x1FFF;
}

int KvrHardwareInfo::modelClass() const { return KVRModelKind(word); }

int KvrVariableBytes(int code, const CReadSetupKVR* setup) {
    auto in = [code](int a, int b) { return code >= a && code <= b; };
    if (in(0xE000, 0xEF05)) {
        // The second hex digit gives the group's size when no setup is given or its version is
        // below 11: 0xE600 has n = 6 and takes 4 * 6 * 6 = 144 bytes.
        const int n = (code >> 8) & 15;
        const int v = setup ? setup->GetVersion() : 0;
        if (!setup || v < 11)
            return 4 * n * n;
        // From version 11 on the size is the same for each group code and comes from a parameter,
        // whose position depends on the version: 0 up to 17, 1 for 18 and 19, 2 from 20. A value
        // of 128 there gives 256 bytes, and a value that is not finite gives 0.
        const int param = v <= 17 ? 0 : v <= 19 ? 1 : 2;
        const double p = setup->GetParam(param);
        return std::isfinite(p) ? int(2 * p) : 0;
    }
    if (in(46, 51))
        return 8;
    // The ranges leave gaps on purpose of the table: 501 to 549 take 2 bytes, while 550 matches no
    // range and falls through to 4.
    if (in(52, 54) || code == 314 || in(331, 333) || in(501, 549) || in(551, 599) || in(601, 649) || in(651, 699) ||
        in(701, 749) || in(751, 799) || in(803, 814) || in(1012, 1014) || in(1112, 1114) || in(1212, 1214))
        return 2;
    if (code == 366 || code == 901 || in(965, 967))
        return 1;
    return 4;
}

// --- KVR pages

namespace {

bool oneOf(int v, std::initializer_list<int> values) {
    for (int x : values)
        if (v == x)
            return true;
    return false;
}

// Keeps 4 to 7, 104 to 107, 204 to 207, 1006 to 1008, 1106 to 1108 and 1206 to 1208 out of the
// register walk, whatever their cells say.
bool neverVisited(int code) {
    const int low = code % 100;
    return (code < 300 && low >= 4 && low <= 7) || (code >= 1000 && code < 1300 && low >= 6 && low <= 8);
}

// Appends codes to the list from entry p; false (and the list ends at its last entry) when it cannot hold them.
class ListWriter {
public:
    ListWriter(CReadSetupKVR& setup, int p) : setup_(setup), p_(p) {}
    void put(int code) {
        // Entry 1249 is the last one written. Filling it does not set full_; the next code refused
        // does, so a list that fits exactly is not reported.
        if (p_ > KvrVarRegisters::kLastEntry) {
            full_ = true;
            return;
        }
        setup_.SetVariable(p_++, code);
        ++written_;
    }
    bool full() const { return full_; }
    int written() const { return written_; }

private:
    CReadSetupKVR& setup_;
    int p_;
    int written_ = 0;
    bool full_ = false;
};

int firstFree(const CReadSetupKVR& setup) {
    // Entries 0 and 1 are not code entries, so the search starts at 2. A list without a -1 gives
    // 1250, which makes ListWriter refuse the first code.
    int p = 2;
    while (p <= KvrVarRegisters::kLastEntry && setup.GetVariable(p) != -1)
        ++p;
    return p;
}

// The codes of the list as set-up reads them: entries 2 onward, at most "entry 0 - 1" of them, never past the list.
std::vector<int> listedCodes(const CReadSetupKVR& setup, bool counted) {
    std::vector<int> out;
    const double e0 = setup.GetVariable(0);
    int n = KvrVarRegisters::kLastEntry - 1;
    // Entry 0 counts entry 1 as well: a value of 4 means three codes, in entries 2 to 4. The clamp
    // keeps the count within 0 to 1248, and a value that is not finite reads as an empty list.
    // Without counting, the first -1 ends the list.
    if (counted)
        n = std::isfinite(e0) ? int(std::clamp(e0 - 1, 0.0, double(n))) : 0;
    for (int i = 0; i < n; ++i) {
        const int code = KvrPlainCode(setup.GetVariable(2 + i));
        if (!counted && code == -1)
            break;
        out.push_back(code);
    }
    return out;
}

// fillVersion is what the grid fills its rows by and can differ from the setup's version, as 16
// does for version 19.
struct KvrRegisterChoice {
    std::unique_ptr<CVar> map;
    bool threeColumns;
    int maximum;
    int fillVersion;
};

// Matches map, column layout, grid maximum and fill version to a setup version. The maximum is 99
// up to version 5 and 299 from 6 to 19; from 20 on it follows g_maxVariables, less one from 21.
// Versions above 21 share one map, which gets the hardware word.
KvrRegisterChoice registerChoice(int v, const KvrHardwareInfo& hw) {
    const int gmax = KvrSetupContext().g_maxVariables;
    auto make = [](auto* map, bool three, int maximum, int fill) {
        return KvrRegisterChoice{std::unique_ptr<CVar>(map), three, maximum, fill};
    };
    if (v < 4)
        return make(new CVarKVRVer1, false, 99, 3);
    switch (v) {
    case 4: return make(new CVarKVRVer4, false, 99, 4);
    case 5: return make(new CVarKVRVer5, false, 99, 5);
    case 6: case 7: return make(new CVarKVRVer6, false, 299, 7);
    case 8: return make(new CVarKVRVer8, true, 299, 8);
    case 9: return make(new CVarKVRVer9, false, 299, 9);
    case 10: return make(new CVarKVRVer10, true, 299, 10);
    case 11: return make(new CVarKVRVer11, false, 299, 11);
    case 12: return make(new CVarKVRVer12, true, 299, 12);
    case 13: return make(new CVarKVRVer13, false, 299, 13);
    case 14: return make(new CVarKVRVer14, true, 299, 14);
    case 15: case 17: case 18: return make(new CVarKVRVer15, false, 299, v);
    case 16: case 19: return make(new CVarKVRVer16, true, 299, 16);
    case 20: return make(new CVarKVRVer15, false, gmax, 20);
    case 21: return make(new CVarKVRVer16, true, gmax - 1, 16);
    default: return make(new CVarKVRVer22(hw.word), true, gmax - 1, 16);
    }
}

} // namespace

int KvrHarmonicOrders(int kvrType) {
    switch (kvrType) {
    case 0: return 15;
    case 1: return 25;
    case 3: return 50;
    default: return 40;
    }
}

KvrVarAccount::~KvrVarAccount() = default;

// The size is worked out anew at each call from the current setup, so taking a code off cancels
// its adding only while the setup's version and parameters stay the same.
void KvrVarAccount::AddVariableSize(int code, bool add) {
    const int size = KvrVariableBytes(code, setup_);
    recordSize_ += add ? size : -size;
    count_ += add ? 1 : -1;
}

// Recounts from the base values and the checked cells, which replaces whatever single
// AddVariableSize calls had added up.
int KvrVarAccount::CountSelected() {
    if (!mapped())
        return 0;
    count_ = baseCount_;
    recordSize_ = baseSize_;
    countedCodes([this](int code) { AddVariableSize(code, true); });
    return count_;
}

void KvrVarAccount::GetRecordSize(int* out) {
    if (!mapped()) {
        *out = 1;
        return;
    }
    recordSize_ = baseSize_;
    countedCodes([this](int code) { AddVariableSize(code, true); });
    // Rounds an odd size up by one: the register page's base of 4 plus a single one-byte code
    // gives 5, returned as 6.
    recordSize_ += recordSize_ & 1;
    *out = recordSize_;
}

// The count starts at 1, matching the 1 + codes that GetSetup writes into entry 0, and the record
// size starts at 4 bytes.
KvrVarRegisters::KvrVarRegisters() : KvrVarAccount(1, 4) {}
KvrVarRegisters::~KvrVarRegisters() = default;

// Ends counting and writing, since both ask for the map first. The checked cells and the setup
// pointer stay as they are.
void KvrVarRegisters::Finish() { map_.reset(); }

// Group codes such as 0xE000 lie beyond the table, so they are asked of the map directly. Without
// a map they read as not offered.
VarCell KvrVarRegisters::cellOf(int code) const {
    if (code >= 0 && code <= kLastEntry)
        return cells_.at(code);
    VarCell c;
    if (map_)
        c.own = map_->GetCell(code, c.column, c.row);
    return c;
}

bool KvrVarRegisters::SetSetup(CReadSetupKVR& setup) {
    recordSize_ = 4;
    count_ = 1;
    // The page keeps a pointer to the caller's setup, because later counts read its version and
    // parameters. The setup has to outlive that use.
    setup_ = &setup;
    // The choice reads hardware_, so SetHardware has to come before SetSetup when the version is
    // 22 or more.
    KvrRegisterChoice choice = registerChoice(setup.GetVersion(), hardware_);
    map_ = std::move(choice.map);
    cells_.build(0, kLastEntry, [this](int code, int& c, int& r) { return map_->GetCell(code, c, r); });
    grid_.SetLayout(choice.threeColumns);
    grid_.SetMaximum(choice.maximum);
    std::vector<const CVarRow*> rows;
    map_->GetRows(rows);
    grid_.ClearAll();
    grid_.FillRowsKVR(rows, choice.fillVersion);
    grid_.setQuiet(true);
    for (const int code : listedCodes(setup, true)) {
        const VarCell cell = cellOf(code);
        // The row test lets group cells in and keeps out codes that are recorded without a choice,
        // whose cell is 0, 0.
        if (cell.own || (cell.column >= 0 && cell.row > 0))
            grid_.CheckVariable(cell.column, cell.row);
        // The running size also takes codes that have nothing to check here: those recorded
        // without a choice, and codes 500 to 799, which the harmonic pages show but which take
        // room in the same record.
        if (cell.own || cell.always() || (cell.column >= 0 && cell.row > 0) ||
            (!cell.offered() && code >= 500 && code < 800))
            AddVariableSize(code, true);
    }
    grid_.setQuiet(false);
    if (grid_.takeRefusals() > 0 && grid_.onMaximum)
        grid_.onMaximum(grid_.maximum());
    return true;
}

bool KvrVarRegisters::groupChecked(int code) const {
    const VarCell c = cellOf(code);
    return !c.own && grid_.IsChecked(c.column, c.row);
}

// The group codes to write depend on the version. Versions 11, 13, 15, 17, 18 and 20 get three
// codes from 0xE000; 12, 14, 16, 19, 21 and, from 22 on, model class 0 get six, from 0xE09C if the
// second word's bit is set. Versions below 11 get 0xE600 to 0xE605, and from 22 on the other model
// classes get none.
std::vector<int> KvrVarRegisters::groupCodesWritten() const {
    const int v = setup_ ? setup_->GetVersion() : 0;
    const int mc = hardware_.modelClass();
    auto run = [](int first, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            out.push_back(first + i);
        return out;
    };
    if (oneOf(v, {11, 13, 15, 17, 18, 20}))
        return groupChecked(0xE000) ? run(0xE000, 3) : std::vector<int>{};
    if (oneOf(v, {12, 14, 16, 19, 21}) || (v >= 22 && mc == 0))
        return groupChecked(0xE000) ? run(hardware_.secondWordBit1 ? 0xE09C : 0xE000, 6) : std::vector<int>{};
    if (v < 22)
        return groupChecked(0xE600) ? run(0xE600, 6) : std::vector<int>{};
    return {};
}

// One code repeated takes the same bytes as the run of neighbouring codes, as the size depends on
// the second hex digit or on a setup parameter. Six times 0xE600 at version 8 makes 6 * 144 = 864
// bytes.
std::vector<int> KvrVarRegisters::groupCodesCounted() const {
    const int v = setup_ ? setup_->GetVersion() : 0;
    if (setup_ && v >= 22 && hardware_.modelClass() != 0)
        return {};
    if (!setup_ || !oneOf(v, {11, 13, 15, 17, 18, 20}))
        return groupChecked(0xE600) ? std::vector<int>(6, 0xE600) : std::vector<int>{};
    return groupChecked(0xE000) ? std::vector<int>(3, 0xE000) : std::vector<int>{};
}

void KvrVarRegisters::walk(const std::function<void(int)>& visit, bool counting) const {
    for (int code = 0; code <= kLastEntry; ++code) {
        if (neverVisited(code))
            continue;
        const VarCell& c = cells_.at(code);
        // Codes recorded without a choice are visited whatever is checked, so they are in each
        // written list and in each count.
        if ((c.own && grid_.IsChecked(c.column, c.row)) || c.always())
            visit(code);
    }
    // Group codes come after the plain ones, whose numbers end at 1249.
    for (const int code : counting ? groupCodesCounted() : groupCodesWritten())
        visit(code);
}

int KvrVarRegisters::GetSetup(CReadSetupKVR& setup) {
    if (!map_)
        return 0;
    // Clears the codes of the harmonic and flicker pages too, so those pages have to append again
    // after this call.
    for (int i = 2; i <= kLastEntry; ++i)
        setup.SetVariable(i, -1);
    ListWriter out(setup, 2);
    walk([&](int code) { out.put(code); }, false);
    // With ten codes stored, entries 2 to 11 are filled and entry 0 becomes 11, from which a load
    // reads ten codes back. Refused codes are not in the count, and codes appended later by other
    // pages are not in it either.
    const int count = 1 + out.written();
    setup.SetVariable(0, count);
    if (out.full() && onListFull)
        onListFull(kLastEntry + 1);
    return count;
}

void KvrVarRegisters::OnFocus(bool code324On) {
    if (map_)
        grid_.SetRowName(0, code324On ? 0 : 1);
}

// --- harmonic and flicker pages

KvrVarHarmonic::KvrVarHarmonic(Kind kind) : KvrVarAccount(0, 0), kind_(kind) {
    const int gmax = KvrSetupContext().g_maxVariables;
    switch (kind) {
    case Kind::Current: grid_ = std::make_unique<MyCugHarmonic>(gmax); break;
    case Kind::Voltage: grid_ = std::make_unique<MyCugHarmonicV>(gmax); break;
    case Kind::Flicker: grid_ = std::make_unique<MyCugMultiFlicker>(gmax); break;
    }
    // The voltage grid gets one row more than it has orders, for the group codes: 15 orders make
    // 16 rows. The flicker grid gets its rows in SetSetup, from the setup's own parameter.
    if (kind != Kind::Flicker) {
        grid_->SetOrderCount(KvrHarmonicOrders(KvrSetupContext().g_kvrType));
        grid_->setRowCount(grid_->orderCount() + (kind == Kind::Voltage ? 1 : 0));
    }
}

KvrVarHarmonic::~KvrVarHarmonic() = default;

void KvrVarHarmonic::Finish() { map_.reset(); }

// Flicker codes are looked up among the map's extra cells and the other kinds among its harmonic
// cells. Group codes lie beyond the table and go to the map directly.
VarCell KvrVarHarmonic::cellOf(int code) const {
    if (code >= 0 && code <= KvrVarRegisters::kLastEntry)
        return cells_.at(code);
    VarCell c;
    if (map_)
        c.own = kind_ == Kind::Flicker ? map_->GetExtraCell(code, c.column, c.row)
                                       : map_->GetHarmonicCell(code, c.column, c.row);
    return c;
}

bool KvrVarHarmonic::checkedCell(const VarCell& c) const { return grid_->IsChecked(c.column, c.row); }

bool KvrVarHarmonic::SetSetup(CReadSetupKVR& setup) {
    const int v = setup.GetVersion();
    // The model class and the hardware word decide between maps from version 22 on, so SetHardware
    // has to be called before this.
    const int mc = hardware_.modelClass();
    const int n = KvrHarmonicOrders(KvrSetupContext().g_kvrType);
    int orders = -1, fill = 0; // orders -1: order and row count stay
    std::unique_ptr<CVar> map;
    switch (kind_) {
    case Kind::Current:
        if (oneOf(v, {16, 19, 21}))
            map = std::make_unique<CVarKVRVer16>(), orders = n, fill = 16;
        else if (v >= 22 && mc == 0)
            map = std::make_unique<CVarKVRVer22>(hardware_.word), orders = n, fill = 16;
        else
            map = std::make_unique<CVarKVRVer8>(), fill = 8;
        break;
    case Kind::Voltage:
        if (oneOf(v, {15, 17, 18, 20}))
            map = std::make_unique<CVarKVRVer15>(), orders = n, fill = 15;
        else if (oneOf(v, {11, 13}))
            map = std::make_unique<CVarKVRVer11>(), orders = 40, fill = 11;
        else if (v >= 22 && mc != 0)
            map = std::make_unique<CVarKVRVer22>(hardware_.word), orders = n, fill = 15;
        else
            map = std::make_unique<CVarKVRVer9>(), fill = 9;
        break;
    // The early return comes before setup_ and map_ are assigned, so the page stays as it was. On
    // a page without a map, the count is then 0 and GetSetup appends nothing.
    case Kind::Flicker: {
        // Only a setup of firmware 22 on, with the flicker option, has flicker values.
        if (v < 22 || !((hardware_.word >> 19) & 1u))
            return true;
        map = std::make_unique<CVarKVRVer22>(hardware_.word);
        const double p46 = setup.GetParam(46);
        // Holds the number of orders within 1 to 20: 2.7 gives 2, 0 gives 1, 30 gives 20, and a
        // value that is not finite gives 1.
        orders = std::isfinite(p46) ? int(std::clamp(std::trunc(p46), 1.0, 20.0)) : 1;
        fill = 15;
        break;
    }
    }
    // The setup is kept by pointer for later counts and has to stay alive as long. The map moves
    // in before the table is built, because the lookup reads map_.
    setup_ = &setup;
    map_ = std::move(map);
    recordSize_ = 0;
    count_ = 0;
    cells_.build(0, KvrVarRegisters::kLastEntry, [this](int code, int& c, int& r) {
        return kind_ == Kind::Flicker ? map_->GetExtraCell(code, c, r) : map_->GetHarmonicCell(code, c, r);
    });
    std::vector<const CVarRow*> rows;
    if (kind_ == Kind::Flicker)
        map_->GetExtraRows(rows);
    else
        map_->GetHarmonicRows(rows);
    if (orders > 0) {
        grid_->SetOrderCount(orders);
        grid_->setRowCount(orders + (kind_ == Kind::Voltage ? 1 : 0));
    }
    grid_->ClearAll();
    grid_->FillRows(rows, fill);
    // Reads up to the first -1 and not by entry 0, which does not cover the codes these pages
    // append.
    for (const int code : listedCodes(setup, false)) {
        const VarCell c = cellOf(code);
        switch (kind_) {
        case Kind::Current:
            // Checks the cell without adding bytes. CountSelected and GetRecordSize work the
            // totals out from the checked cells later.
            if (code >= 500 && code <= 799 && c.own && c.offered())
                grid_->CheckVariable(c.column, c.row);
            break;
        case Kind::Voltage:
            if (code >= 500 && code <= 799) {
                if (c.own && c.offered())
                    grid_->CheckVariable(c.column, c.row);
                else if (!c.own && c.column >= 0 && c.row > 0) {
                    // A code with a group cell is checked and also added to the running size,
                    // unlike the codes with a cell of their own above.
                    grid_->CheckVariable(c.column, c.row);
                    AddVariableSize(code, true);
                }
            } else if (c.always()) {
                grid_->CheckVariable(0, 0); // the group codes check the group row
                AddVariableSize(code, true);
            }
            break;
        case Kind::Flicker:
            // Codes 905 to 964 are flicker values the user chooses; outside that range, codes
            // recorded without a choice add their bytes but check nothing.
            if (code >= 905 && code <= 964 && c.own && c.offered()) {
                grid_->CheckVariable(c.column, c.row);
                AddVariableSize(code, true);
            } else if (!(code >= 905 && code <= 964) && c.always()) {
                AddVariableSize(code, true);
            }
            break;
        }
    }
    return true;
}

void KvrVarHarmonic::walk(const std::function<void(int)>& visit, bool counting) const {
    if (kind_ == Kind::Flicker) {
        // Runs to 967, past the choosable codes, so that those recorded without a choice are
        // written and counted as well. Codes 965 to 967 take one byte each.
        for (int code = 905; code <= 967; ++code) {
            const VarCell& c = cells_.at(code);
            if ((c.own && c.offered() && checkedCell(c)) || c.always())
                visit(code);
        }
        return;
    }
    for (int code = 500; code <= 799; ++code) {
        const VarCell& c = cells_.at(code);
        if (c.own && c.offered() && checkedCell(c))
            visit(code);
    }
    // Group codes are handled by the voltage page alone; the current page is done here.
    if (kind_ != Kind::Voltage)
        return;
    const int v = setup_ ? setup_->GetVersion() : 0;
    const int mc = hardware_.modelClass();
    auto groupChecked = [this](int code) {
        const VarCell c = cellOf(code);
        return !c.own && checkedCell(c);
    };
    auto run = [&](int first, int n) {
        for (int i = 0; i < n; ++i)
            visit(first + i);
    };
    if (counting) {
        // Decides whether the count tries the six-code group first. The repeated code stands for
        // its neighbours, which have the same size.
        const bool threeGroup = setup_ && (oneOf(v, {11, 13, 15, 17, 18, 20}) || (v >= 22 && mc != 0));
        if (!threeGroup && groupChecked(0xE600))
            for (int i = 0; i < 6; ++i)
                visit(0xE600);
        else if (groupChecked(0xE000))
            for (int i = 0; i < 3; ++i)
                visit(0xE000);
        return;
    }
    if (!groupChecked(0xE000))
        return;
    // Picks the run by version and model class: six codes, three codes, or for class 1 from
    // version 22 on three codes whose start depends on the second word's bit. Versions below 11
    // match none of these and write no group code.
    if (oneOf(v, {12, 14, 16, 19, 21}) || (v >= 22 && mc == 0))
        run(0xE000, 6);
    else if (oneOf(v, {11, 13, 15, 17, 18, 20}) || (v >= 22 && mc > 1))
        run(0xE000, 3);
    else if (v >= 22 && mc == 1)
        run(hardware_.secondWordBit1 ? 0xE09C : 0xE000, 3);
}

int KvrVarHarmonic::GetSetup(CReadSetupKVR& setup) {
    if (!map_)
        return 0;
    // Goes on at the first -1 the register page left. Calling this twice without the register
    // page's GetSetup in between would append the codes a second time.
    ListWriter out(setup, firstFree(setup));
    walk([&](int code) { out.put(code); }, false);
    if (out.full() && onListFull)
        onListFull(KvrVarRegisters::kLastEntry + 1);
    return out.written();
}

