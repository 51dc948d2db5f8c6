#pragma once
// One setup of the MRXD meter: transformer ratios, display, demand, trigger and its time window, two alarms,
// two analogue outputs, nominal values and the recorded variables, kept as the block "MRXDSetup" of a settings
// file (the keys "MaxDemmand" and "Fondo" are spelled as the files have them). Parameters are numbered 0-33 as
// the setup pages address them.

#include <cstdint>
#include <memory>
#include <string>

class CCfgFile;
class CVar;

class CReadSetupMRXD {
public:
    static constexpr int kListSize = 512;
    static constexpr int kMaxSentCodes = 126; // the meter's list write carries at most this many

    CReadSetupMRXD();
    virtual ~CReadSetupMRXD();
    CReadSetupMRXD(const CReadSetupMRXD&) = delete;
    CReadSetupMRXD& operator=(const CReadSetupMRXD&) = delete;

    bool Open(const std::string& path);
    bool Close();
    // False for a missing file, another first block or an unknown key of the outer block; an unknown key in a
    // nested block only skips that block.
    bool Load();
    // False when the file cannot be written, or when the list holds more than 126 codes (the file is then
    // written in full all the same).
    bool Save();

    // 0 PrimaryVoltage, 1 SecondaryVoltage, 2 PrimaryCurrent, 3 FourWires, 4 DefaultPage, 5 THDORD, 6 Scale,
    // 7 MaxDemmand, 8 MaxDemmandPeriod, 9 Period [min], 10 Trigger, 11 MaxTriggerValue, 12 MinTriggerValue,
    // 13 BeginTimeTrigger, 14 EndTimeTrigger, 15-18 alarm 1 (maximum, minimum, delay, variable), 19-22 alarm 2,
    // 23-26 analogue output 1 (variable, scale, zero, full scale), 27-30 output 2, 31 Vnom, 32 Hznom,
    // 33 IntPeriod. Other n: 0 / ignored. Setting 13 or 14 makes the time trigger active exactly when both are
    // non-zero.
    double GetParam(int n) const;
    bool SetParam(int n, double value);
    bool TimeTriggerActive() const { return timeTriggerActive_; }
    int GetSetupType() const { return setupType_; }
    void SetSetupType(int type) { setupType_ = type; }
    int GetSetupVersion() const { return setupVersion_; }
    // Firmware x 100: below 103 version 1, else 2.
    void SetSetupVersionFromFirmware(int firmware100);
    // The map of the version: CVarMRXD or CVarMRXDVer2.
    std::unique_ptr<CVar> MakeVariableMap() const;

    // Entry i of the list (-1 after the last code and outside the list).
    double GetVariable(int i) const;
    void SetVariable(int i, double code);
    // The codes before the first -1.
    int VariableCount() const;

private:
    bool readNested(CCfgFile& file);
    std::unique_ptr<CCfgFile> file_;
    std::string path_;
    double list_[kListSize];
    double p_[34] = {};
    bool timeTriggerActive_ = false;
    int setupType_ = 6, setupVersion_ = 1;
};
