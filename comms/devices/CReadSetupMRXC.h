#pragma once
// One setup of the MRXC meter: recording period, name, file type, trigger with its two limits, a time window
// and the recorded variables, kept as the block "MRXCSetup" of a settings file. The window's begin and end are
// 32-bit time words (years after 1992 in bits 31-26, month, day, hour, minute, second); a word whose month and
// day are 0 is a time of day, the word 0 no time at all.
//
// The variable list holds at most 255 codes and always keeps a -1 end.

#include "platform/datetime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CCfgFile;

class CReadSetupMRXC {
public:
    static constexpr int kListSize = 256;
    static constexpr int kMaxCodes = kListSize - 1;

    CReadSetupMRXC();
    virtual ~CReadSetupMRXC();
    CReadSetupMRXC(const CReadSetupMRXC&) = delete;
    CReadSetupMRXC& operator=(const CReadSetupMRXC&) = delete;

    bool SetFile(const std::string& path);
    bool CloseFile();
    // False for a missing file, another first block, an unknown key, a "Variables" block while FileType is 0,
    // a block that cannot be skipped, or more codes than the list holds (the first 255 are kept); what was
    // read before stays.
    bool Load();
    // False when the file cannot be written or the list does not fit its text (nothing is written then).
    bool Save();

    // Parameters 0 Period, 1 FileType, 2 Trigger, 3 MaxTriggerValue, 4 MinTriggerValue, 5 TimeTriggerActive
    // (0 or 1), 6 BeginTimeTrigger, 7 EndTimeTrigger; others 0 / ignored.
    double GetParam(int n) const;
    bool SetParam(int n, double value);
    std::string GetName() const { return name_; }
    // At most 63 characters are kept.
    void SetName(std::string_view text);
    // Entry i of the list (-1 past its end or outside it); setting entry 255 or beyond is ignored.
    double GetVariable(int i) const;
    void SetVariable(int i, double code);
    // n 6 or 7: the parameter becomes the time word of the text; other n: false.
    bool SetTimeParam(int n, std::string_view text);

    // "dd/mm/yy hh:mm:ss"; "00/00/00 hh:mm:ss" for a time of day; "00/00/00 00:00:00" for 0.
    static std::string FormatTimeWord(uint32_t word);
    // The time word of "dd/mm/yy hh:mm:ss" (yy up to 87 is 20yy, else 19yy); 0 when every field is 0.
    static uint32_t ParseTimeText(std::string_view text);
    // An invalid date gives year 1992 with month and day 0; an invalid time of day gives 00:00:00.
    static uint32_t PackTimeWord(const fx::datetime::OleDate& date, const fx::datetime::OleDate& timeOfDay);

private:
    bool readVariables(CCfgFile& file, bool& overflow);
    bool parseValues(std::string_view text);

    std::unique_ptr<CCfgFile> file_;
    double list_[kListSize];
    std::string path_;
    double period_ = 0, fileType_ = 0, trigger_ = 0, maxTrigger_ = 0, minTrigger_ = 0;
    bool timeTriggerActive_ = false;
    double beginTime_ = 0, endTime_ = 0;
    std::string name_;
};
