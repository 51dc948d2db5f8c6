/*
 * Keeps one meter setup as an array of numbered parameters, a code list and a few separate
 * settings, and exchanges them with a block-structured text file. Open only prepares the reader
 * and the path; Load and Save open the file themselves and fail before that call. Load finds outer
 * keys through kKeys and leaves inner blocks to readNested, while Save writes the same names from
 * the same parameter numbers. The setup version, from the file or the firmware, selects the
 * variable map.
 */
#include "comms/devices/CReadSetupMRXD.h"

#include "comms/devices/CVarMRXD.h"
#include "comms/shell/CCfgFile.h"
#include "comms/shell/DialmarkUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

// The key read may be a leading part of the keyword ("Per" reads as "Period").
bool matches(const CCfgFile& file, std::string_view keyword) {
    const std::string& key = file.Name();
    return !key.empty() && keyword.substr(0, key.size()) == key;
}

constexpr int kFourWires = 3, kBegin = 13, kEnd = 14, kVnom = 31;

// The outer keys in the order a leading part is matched, with their parameters (-1: read apart).
struct Key {
    const char* name;
    // Negative numbers are no index into p_; Load has to branch on them before it stores a value.
    int param;
};
// The first fit wins, so "MaxDemmand" must stand before "MaxDemmandPeriod", of which it is a
// leading part; "P" is read as PrimaryVoltage.
constexpr Key kKeys[] = {
    {"PrimaryVoltage", 0},   {"SecondaryVoltage", 1}, {"PrimaryCurrent", 2},  {"FourWires", 3},
    {"DefaultPage", 4},      {"THDORD", 5},           {"Scale", 6},           {"MaxDemmand", 7},
    {"MaxDemmandPeriod", 8}, {"Period", 9},           {"Trigger", 10},        {"MaxTriggerValue", 11},
    {"MinTriggerValue", 12}, {"TimeTriggerActive", -1}, {"BeginTimeTrigger", 13}, {"EndTimeTrigger", 14},
    {"SetupType", -2},       {"SetupVersion", -3},    {"Vnom", 31},           {"Hznom", 32},
    {"IntPeriod", 33},
};

// Parameters held as whole numbers.
bool isInteger(int n) { return (n >= 0 && n <= 8 && n != kFourWires) || (n >= 15 && n <= 30); }

} // namespace

CReadSetupMRXD::CReadSetupMRXD() {
    // The list has no initialiser of its own; without the fill VariableCount would scan undefined
    // values.
    std::fill(std::begin(list_), std::end(list_), -1.0);
    p_[31] = 2500.0;
    p_[32] = 500.0;
    p_[33] = 600.0;
}

CReadSetupMRXD::~CReadSetupMRXD() = default;

bool CReadSetupMRXD::Open(const std::string& path) {
    file_ = std::make_unique<CCfgFile>(32768);
    path_ = path;
    return true;
}

bool CReadSetupMRXD::Close() {
    file_.reset();
    return true;
}

double CReadSetupMRXD::GetParam(int n) const { return n >= 0 && n <= 33 ? p_[n] : 0; }

bool CReadSetupMRXD::SetParam(int n, double value) {
    if (n < 0 || n > 33) return true;
    // Whole-number parameters drop their fraction here, so 12.9 for parameter 0 is kept as 12.
    // Others, such as 9 or 31, keep it in memory.
    p_[n] = n == kFourWires ? (value != 0 ? 1 : 0) : isInteger(n) ? std::trunc(value) : value;
    // Derived after the store so that it sees the new value; setting either end to 0 switches the
    // trigger off.
    if (n == kBegin || n == kEnd) timeTriggerActive_ = p_[kBegin] != 0 && p_[kEnd] != 0;
    return true;
}

void CReadSetupMRXD::SetSetupVersionFromFirmware(int firmware100) { setupVersion_ = firmware100 < 103 ? 1 : 2; }

std::unique_ptr<CVar> CReadSetupMRXD::MakeVariableMap() const {
    // Load and SetSetupVersionFromFirmware store nothing but 1 or 2, so the other map stands for
    // version 1.
    if (setupVersion_ == 2) return std::make_unique<CVarMRXDVer2>();
    return std::make_unique<CVarMRXD>();
}

double CReadSetupMRXD::GetVariable(int i) const { return i >= 0 && i < kListSize ? list_[i] : -1.0; }

void CReadSetupMRXD::SetVariable(int i, double code) {
    if (i >= 0 && i < kListSize) list_[i] = code;
}

int CReadSetupMRXD::VariableCount() const {
    // The bound is needed because all 512 entries can hold codes, and then no -1 ends the list.
    int n = 0;
    while (n < kListSize && list_[n] != -1) ++n;
    return n;
}

bool CReadSetupMRXD::readNested(CCfgFile& file) {
    // Alarm and analogue-output blocks: four integer keys each, into consecutive parameters.
    struct Nested {
        const char* block;
        // Parameter number of the block's first key; key k goes to first + k, so "Delay" of
        // "Alarm2" lands in 19 + 2 = 21.
        int first;
        const char* keys[4];
    };
    static const Nested nested[] = {
        {"Alarm1", 15, {"MaxValue", "MinValue", "Delay", "VariableNumber"}},
        {"Alarm2", 19, {"MaxValue", "MinValue", "Delay", "VariableNumber"}},
        {"Analog1", 23, {"VariableNumber", "Scale", "Zero", "Fondo"}},
        {"Analog2", 27, {"VariableNumber", "Scale", "Zero", "Fondo"}},
    };
    const bool variables = matches(file, "Variables");
    const Nested* block = nullptr;
    for (const auto& n : nested)
        if (matches(file, n.block)) block = &n;
    // An unknown block is no error: the load goes on if it can be skipped.
    if (!variables && !block) return file.SkipBlock();
    while (file.ReadNext()) {
        if (file.TokenKind() == CfgTokenEndBlock) return true;
        if (file.TokenKind() == CfgTokenBeginBlock) {
            if (!file.SkipBlock()) return false;
            continue;
        }
        if (file.TokenKind() != CfgTokenKeyValue) continue;
        if (variables && matches(file, "Values")) {
            // Cleared first, so a shorter list leaves no codes of the previous one behind.
            std::fill(std::begin(list_), std::end(list_), -1.0);
            const std::string text = file.GetString(1024);
            int n = 0;
            // Three characters and a comma per code: "001,120" gives 1 and 120. Codes beyond the
            // 512th are dropped without failing the load.
            for (size_t at = 0; at < text.size() && n < kListSize; at += 4) list_[n++] = AsciiToIntSigned(text.substr(at, 3));
            continue;
        }
        int k = 0;
        while (block && k < 4 && !matches(file, block->keys[k])) ++k;
        // In "Variables" this is reached by any key that does not fit "Values". Parameters already
        // read from the block stay.
        if (!block || k == 4) return file.SkipBlock();
        int v = 0;
        file.GetInt(v);
        p_[block->first + k] = v;
    }
    return true;
}

bool CReadSetupMRXD::Load() {
    if (!file_ || !file_->OpenRead(path_)) return false;
    CCfgFile& file = *file_;
    struct Closer {
        CCfgFile& f;
        ~Closer() { f.Close(); }
    } closer{file};
    if (!file.ReadNext() || file.TokenKind() != CfgTokenBeginBlock || !matches(file, "MRXDSetup")) return false;
    while (file.ReadNext()) {
        switch (file.TokenKind()) {
        case CfgTokenEndBlock:
            return true;
        case CfgTokenKeyValue: {
            const Key* key = nullptr;
            for (const Key& k : kKeys)
                if (!key && matches(file, k.name)) key = &k;
            if (!key) {
                file.SkipBlock();
                return false;
            }
            int v = 0;
            bool b = false;
            if (key->param == kFourWires || key->param == -1) file.GetBool(b);
            else file.GetInt(v);
            // Of the two values read above, the one not fetched keeps its default. Any version but
            // 2 counts as 1. Vnom is stored in tenths, so 2300 in the file becomes 230.0.
            if (key->param == -1) timeTriggerActive_ = b; // as stored, not derived
            else if (key->param == -2) setupType_ = v;
            else if (key->param == -3) setupVersion_ = v == 2 ? 2 : 1;
            else if (key->param == kFourWires) p_[kFourWires] = b ? 1 : 0;
            else p_[key->param] = key->param == kVnom ? v / 10.0 : v;
            break;
        }
        case CfgTokenBeginBlock:
            if (!readNested(file)) return false;
            break;
        default:
            break;
        }
    }
    // A file that ends without closing the outer block is accepted.
    return true;
}

bool CReadSetupMRXD::Save() {
    std::string values;
    const int n = VariableCount();
    for (int i = 0; i < n; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%03d,", int(list_[i]));
        values += code;
    }
    if (!values.empty()) values.pop_back();
    if (!file_ || !file_->OpenWrite(path_)) return false;
    CCfgFile& file = *file_;
    // Fractions that SetParam let through are cut here: a period of 2.5 is written as 2.
    const auto integer = [&](int param) { return int(std::trunc(p_[param])); };
    file.BeginBlock("MRXDSetup");
    file.WriteInt("SetupVersion", setupVersion_);
    file.WriteInt("PrimaryVoltage", integer(0));
    file.WriteInt("SecondaryVoltage", integer(1));
    file.WriteInt("PrimaryCurrent", integer(2));
    file.WriteBool("FourWires", p_[kFourWires] != 0);
    file.WriteInt("DefaultPage", integer(4));
    file.WriteInt("THDORD", integer(5));
    file.WriteInt("Scale", integer(6));
    file.WriteInt("MaxDemmand", integer(7));
    file.WriteInt("MaxDemmandPeriod", integer(8));
    file.WriteInt("Period", integer(9));
    file.WriteInt("Trigger", integer(10));
    file.WriteInt("MaxTriggerValue", integer(11));
    file.WriteInt("MinTriggerValue", integer(12));
    file.WriteBool("TimeTriggerActive", timeTriggerActive_);
    file.WriteInt("BeginTimeTrigger", integer(13));
    file.WriteInt("EndTimeTrigger", integer(14));
    file.WriteInt("SetupType", setupType_);
    // The inverse of the division in Load: 230.5 is written as 2305.
    file.WriteInt("Vnom", int(std::trunc(p_[kVnom] * 10)));
    file.WriteInt("Hznom", integer(32));
    file.WriteInt("IntPeriod", integer(33));
    file.BeginBlock("Variables");
    file.WriteString("Values", values);
    file.EndBlock();
    const char* blocks[] = {"Alarm1", "Alarm2", "Analog1", "Analog2"};
    const char* alarmKeys[] = {"MaxValue", "MinValue", "Delay", "VariableNumber"};
    const char* analogKeys[] = {"VariableNumber", "Scale", "Zero", "Fondo"};
    for (int b = 0; b < 4; ++b) {
        file.BeginBlock(blocks[b]);
        // Must agree with the first numbers in readNested: "Scale" of "Analog1" has b = 2 and k =
        // 1, hence parameter 15 + 8 + 1 = 24.
        for (int k = 0; k < 4; ++k) file.WriteInt(b < 2 ? alarmKeys[k] : analogKeys[k], integer(15 + 4 * b + k));
        file.EndBlock();
    }
    file.EndBlock();
    // Close stands first so that it runs even when the list is too long.
    return file.Close() && n <= kMaxSentCodes;
}
