#pragma once
// The family parameters of a configured device (its "SpecificDeviceParams" block): the KVR analyser keeps its
// memory type, battery time, setup generation, summer/winter change dates and hardware word; the MRXC, MRXD and
// Kolvane families keep nothing and write an empty block.

#include "comms/shell/CSetupDevice.h"
#include "platform/datetime.h"

#include <cstdint>

class CSetupKVR : public CSetupDevice {
public:
    CSetupKVR();
    ~CSetupKVR() override;
    bool Save(CCfgFile& file) const override;
    // Keys match exactly; a value of the wrong type reads as absent. false for an unterminated block.
    bool Load(CCfgFile& file) override;

    void SetMemType(int v) { MemType = v; }
    void SetBatteryTime(int v) { BatteryTime = v; }
    void SetKVRType(int v) { KVRType = v; }
    // false, and the old date kept, for an invalid date.
    bool SetChangeDate1(const fx::datetime::OleDate& d) { return setDate(ChangeDate1, d); }
    bool SetChangeDate2(const fx::datetime::OleDate& d) { return setDate(ChangeDate2, d); }
    bool SetChangeDate3(const fx::datetime::OleDate& d) { return setDate(ChangeDate3, d); }
    bool SetChangeDate4(const fx::datetime::OleDate& d) { return setDate(ChangeDate4, d); }
    // Bits 24 and 25 of the hardware word: 0 -> 2, 1 -> 0, 2 -> 1, 3 -> 3.
    int GetAnalyserType() const;

    int MemType = 0;
    int BatteryTime = 900; // [s]
    int KVRType = 0;       // 1 when the last setup loaded in the setup dialog was of generation 6 or newer
    fx::datetime::OleDate ChangeDate1, ChangeDate2, ChangeDate3, ChangeDate4;
    bool NextDate = false, CurrentDate = false;
    uint32_t HardVector = 2097152; // the first four hardware bytes, big-endian

private:
    void readKey(const CCfgFile& file);
    static bool setDate(fx::datetime::OleDate& to, const fx::datetime::OleDate& d);
};

// The families without parameters of their own: the block is skipped on reading and written empty.
class CSetupEmptyBlock : public CSetupDevice {
public:
    bool Save(CCfgFile& file) const override;
    bool Load(CCfgFile& file) override;
};
class CSetupMRXC : public CSetupEmptyBlock {};
class CSetupMRXD : public CSetupEmptyBlock {};
class CSetupKolvane : public CSetupEmptyBlock {};

// Registers the four families with CreateSetupDevice (the program calls it once at start; repeating is harmless).
void RegisterSetupFamilies();

// "%d/%m/%y %H:%M:%S" of a valid date, empty otherwise; the reading takes years below 79 as 20yy.
std::string ChangeDateText(const fx::datetime::OleDate& date);
fx::datetime::OleDate ChangeDateFromText(const std::string& text);
