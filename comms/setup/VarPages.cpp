#include "comms/setup/VarPages.h"

#include "comms/setup/CReadSetupKVR.h"
#include "comms/setup/CReadSetupMRXC.h"
#include "comms/setup/CReadSetupMRXD.h"
#include "comms/setup/CVarMRXC.h"
#include "comms/setup/CVarMRXD.h"
#include "comms/shell/DialmarkUtils.h"

#include <cmath>

// --- the code -> cell table

void VarCellTable::build(int first, int last, const Lookup& lookup) {
    first_ = first;
    cells_.assign(size_t(last - first + 1), VarCell{});
    for (int code = first; code <= last; ++code) {
        VarCell& c = cells_[size_t(code - first)];
        c.own = lookup(code, c.column, c.row);
    }
}

const VarCell& VarCellTable::at(int code) const {
    static const VarCell none;
    const long i = long(code) - first_;
    return i >= 0 && i < long(cells_.size()) ? cells_[size_t(i)] : none;
}

// --- MRXD and MRXC pages

namespace {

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
    const int texts[] = {517, 529, 254, 449};
    return texts[int(kind_)];
}

int MrxVarPage::helpContext() const {
    const int contexts[] = {94, 95, 27, 28};
    return contexts[int(kind_)];
}

void MrxVarPage::Finish() {
    map_.reset();
    grid_->ClearAll();
}

template <class Setup>
bool MrxVarPage::setSetup(Setup& setup, std::unique_ptr<CVar> map) {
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
    grid_->setQuiet(true);
    for (int i = 0; i < Setup::kListSize; ++i) {
        const int code = codeOf(setup.GetVariable(i));
        if (code == -1)
            break;
        const VarCell& cell = cells_.at(code);
        bool take = false;
        switch (kind_) {
        case Kind::MrxdRegisters: take = (code < 186 || (code >= 372 && code <= 377)) && cell.own && cell.offered(); break;
        case Kind::MrxdHarmonic: take = code >= 186 && code <= 371 && cell.own && cell.offered(); break;
        case Kind::MrxcRegisters: take = cell.own; break;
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

bool MrxVarPage::SetSetup(CReadSetupMRXD& setup) {
    std::unique_ptr<CVar> map;
    if (kind_ == Kind::MrxdRegisters && setup.GetSetupVersion() == 2)
        map = std::make_unique<CVarMRXDVer2>();
    else
        map = std::make_unique<CVarMRXD>();
    return setSetup(setup, std::move(map));
}

bool MrxVarPage::SetSetup(CReadSetupMRXC& setup) { return setSetup(setup, std::make_unique<CVarMRXC>()); }

void MrxVarPage::walk(const std::function<void(int, bool)>& emit) const {
    auto checked = [this](const VarCell& c) { return grid_->IsChecked(c.column, c.row); };
    switch (kind_) {
    case Kind::MrxdRegisters:
        for (int code = 0; code <= 377; ++code) {
            if (code == 186)
                code = 372;
            const VarCell& c = cells_.at(code);
            if (!c.own || !checked(c))
                continue;
            const bool pair = code >= 132 && code <= 167;
            emit(code, pair);
            code += pair; // the pair's second code is not visited
        }
        break;
    case Kind::MrxdHarmonic:
        for (int code = 186; code <= 355; ++code)
            if (cells_.at(code).own && checked(cells_.at(code)))
                emit(code, false);
        break;
    case Kind::MrxcRegisters:
        for (int code = 0; code <= 179; ++code)
            if (cells_.at(code).own && checked(cells_.at(code)))
                emit(code, false);
        break;
    case Kind::MrxcTarif:
        for (int code = 132; code <= 179; ++code) {
            const VarCell& c = cells_.at(code);
            if (!c.own && c.offered() && checked(c)) {
                emit(code, true);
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
    if (kind_ == Kind::MrxdRegisters || kind_ == Kind::MrxcRegisters) {
        for (int i = 0; i < entries; ++i)
            setup.SetVariable(i, -1);
    } else {
        while (p < entries && codeOf(setup.GetVariable(p)) != -1)
            ++p;
    }
    bool full = false;
    walk([&](int code, bool pair) {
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
    const int t = codeOf(entry);
    if (t < 0)
        return t;
    return (t & 0xF000) == 0xE000 ? t : t & 0x1FFF;
}

int KvrHardwareInfo::modelClass() const { return KVRModelKind(word); }

int KvrVariableBytes(int code, const CReadSetupKVR* setup) {
    auto in = [code](int a, int b) { return code >= a && code <= b; };
    if (in(0xE000, 0xEF05)) {
        const int n = (code >> 8) & 15;
        const int v = setup ? setup->GetVersion() : 0;
        if (!setup || v < 11)
            return 4 * n * n;
        const int param = v <= 17 ? 0 : v <= 19 ? 1 : 2;
        const double p = setup->GetParam(param);
        return std::isfinite(p) ? int(2 * p) : 0;
    }
    if (in(46, 51))
        return 8;
    if (in(52, 54) || code == 314 || in(331, 333) || in(501, 549) || in(551, 599) || in(601, 649) || in(651, 699) ||
        in(701, 749) || in(751, 799) || in(803, 814) || in(1012, 1014) || in(1112, 1114) || in(1212, 1214))
        return 2;
    if (code == 366 || code == 901 || in(965, 967))
        return 1;
    return 4;
}
