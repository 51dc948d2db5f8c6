/*
 * Stores a KVR device's parameters as text keys in one block of a configuration file and reads
 * them back. Save writes the keys between BeginBlock and EndBlock; Load lets ReadBlockKeys call
 * readKey, which matches the current key and converts its value. Dates travel as text in the same
 * form as the retry times. The other families share a block without keys, and
 * RegisterSetupFamilies binds a device number to a factory for each family.
 */
#include "comms/setup/CSetupKVR.h"

#include "comms/setup/CRetries.h"
#include "comms/shell/CCfgFile.h"

#include <charconv>
#include <optional>
#include <string>

namespace {

// A whole decimal number and nothing else; HardVector is written unsigned but older files hold it signed.
std::optional<int64_t> wholeNumber(const std::string& text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // Requiring the parse to reach the end rejects text such as "12x", and the 64-bit result holds
    // signed and unsigned 32-bit values alike.
    if (ec != std::errc() || p != end || text.empty())
        return std::nullopt;
    return v;
}

bool readInt(const CCfgFile& f, int& to) {
    const auto v = wholeNumber(f.Value());
    // A malformed or out-of-range number leaves the target as it was, so a loaded object keeps its
    // default.
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return false;
    to = static_cast<int>(*v);
    return true;
}

bool readBool(const CCfgFile& f, bool& to) {
    if (f.Value() != "T" && f.Value() != "F")
        return false;
    to = f.Value() == "T";
    return true;
}

} // namespace

std::string ChangeDateText(const fx::datetime::OleDate& date) {
    fx::datetime::Civil c;
    if (!date.valid || !date.toCivil(c))
        return {};
    return FormatPCTime(c);
}

fx::datetime::OleDate ChangeDateFromText(const std::string& text) {
    fx::datetime::Civil c;
    // Empty text, which ChangeDateText gives for an invalid date, fails here and yields a
    // default-constructed date.
    if (!ParseTimeText(text, 79, c))
        return {};
    return fx::datetime::OleDate::fromCivil(c);
}

CSetupKVR::CSetupKVR() = default;
CSetupKVR::~CSetupKVR() = default;

bool CSetupKVR::setDate(fx::datetime::OleDate& to, const fx::datetime::OleDate& d) {
    if (!d.valid)
        return false;
    to = d;
    return true;
}

int CSetupKVR::GetAnalyserType() const {
    static const int kTypes[] = {2, 0, 1, 3};
    // The mask keeps the index within 0 to 3. The default word 2097152 has bits 24 and 25 clear,
    // so it gives type 2.
    return kTypes[(HardVector >> 24) & 3u];
}

bool CSetupKVR::Save(CCfgFile& f) const {
    f.BeginBlock(kSpecificDeviceParams);
    f.WriteInt("MemType", MemType);
    f.WriteInt("BatteryTime", BatteryTime);
    f.WriteInt("KVRType", KVRType);
    f.WriteString("HardVector", std::to_string(HardVector));
    f.WriteBool("NextDate", NextDate);
    f.WriteBool("CurrentDate", CurrentDate);
    f.WriteString("ChangeDate1", ChangeDateText(ChangeDate1));
    f.WriteString("ChangeDate2", ChangeDateText(ChangeDate2));
    f.WriteString("ChangeDate3", ChangeDateText(ChangeDate3));
    f.WriteString("ChangeDate4", ChangeDateText(ChangeDate4));
    return f.EndBlock();
}

bool CSetupKVR::Load(CCfgFile& f) {
    // Read into a fresh object, so that a block cut short leaves the defaults.
    CSetupKVR r;
    const bool closed = f.ReadBlockKeys([&] { r.readKey(f); });
    if (!closed)
        return false;
    *this = r;
    return true;
}

void CSetupKVR::readKey(const CCfgFile& f) {
    {
        fx::datetime::OleDate* dates[] = {&ChangeDate1, &ChangeDate2, &ChangeDate3, &ChangeDate4};
        if (f.IsKey("MemType"))
            readInt(f, MemType);
        else if (f.IsKey("BatteryTime"))
            readInt(f, BatteryTime);
        else if (f.IsKey("KVRType"))
            readInt(f, KVRType);
        else if (f.IsKey("HardVector")) {
            // The range spans both spellings of a 32-bit word: -1 and 4294967295 end up as the
            // same value through the unsigned cast.
            if (const auto v = wholeNumber(f.Value()); v && *v >= INT32_MIN && *v <= UINT32_MAX)
                HardVector = static_cast<uint32_t>(*v);
        } else if (f.IsKey("NextDate"))
            readBool(f, NextDate);
        else if (f.IsKey("CurrentDate"))
            readBool(f, CurrentDate);
        else
            for (int i = 0; i < 4; ++i)
                if (f.IsKey("ChangeDate" + std::to_string(i + 1)))
                    *dates[i] = ChangeDateFromText(f.GetString(64));
    }
}

bool CSetupEmptyBlock::Save(CCfgFile& f) const {
    f.BeginBlock(kSpecificDeviceParams);
    return f.EndBlock();
}

bool CSetupEmptyBlock::Load(CCfgFile& f) {
    // The empty callback discards the keys, but the result still tells whether the block was
    // closed.
    return f.ReadBlockKeys([] {});
}

void RegisterSetupFamilies() {
    RegisterSetupDevice(6000, [] { return std::make_unique<CSetupKVR>(); });
    RegisterSetupDevice(6004, [] { return std::make_unique<CSetupMRXC>(); });
    RegisterSetupDevice(6002, [] { return std::make_unique<CSetupMRXD>(); });
    RegisterSetupDevice(6001, [] { return std::make_unique<CSetupKolvane>(); });
}
