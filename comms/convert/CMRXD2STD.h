#pragma once
// The MRXD meter's record file (as downloaded) into STD record files: a header of name, text and the meter's
// variable numbers, then records of a device time word and the values in that order. Records go into the file
// the driver names, or, grouped, into the device's monthly or weekly STD files in its save folder; a destination
// built from another variable list is moved to a numbered backup and started anew.

#include "platform/datetime.h"

#include <cstdint>
#include <string>

class CCfgDevice;

// The MRXD device word: years after `base` in bits 31-26, month 22-25 (1-12), day 17-21 (1-31), hour 12-16
// (0-24), minute 6-11 (0-60), second 0-5 (0-60); the year is 20yy below 88, else 19yy, within 1987-2087. False
// leaves `date` untouched. (The shell's PackedToDateTime has narrower ranges.)
bool MrxdDecodeDateTime(uint32_t word, int base, fx::datetime::OleDate& date);
// The date of fields in the meter's ranges (as above, with a four-digit year); false leaves `date` untouched.
bool MrxdMakeDate(const fx::datetime::Civil& fields, fx::datetime::OleDate& date);
// "%d/%m/%y %H:%M:%S" (two digits each, never the locale's form: the text is parsed back at fixed offsets).
std::string MrxdTimeText(const fx::datetime::OleDate& date);

// A new folder of the user's alone (0700) under the system's temporary folder, for the transfer and auxiliary
// files of one download; empty when it cannot be made.
std::string MakeScratchFolder();
// Removes the folder and what it holds.
void RemoveScratchFolder(const std::string& folder);

// One variable number of the meter: its STD code, STD type (-1: not converted), bytes in a record (4 or 8; 0
// for one not converted: the number that completes a pair has none, any other takes 4 it does not use) and
// the factor of its raw value.
struct MrxdVariable {
    int code = -1;
    int type = -1;
    int bytes = 0;
    double factor = 1;
};
inline constexpr int kMrxdVariableNumbers = 378;
// Numbers past the table give the default (not converted, no bytes).
MrxdVariable MrxdVariableOf(int number);

class CMRXD2STD {
public:
    // The destination path, then the values of the constants 310 (period [s]), 320, 321 (also 393), 322, 316
    // (primary voltage), 317 (secondary voltage), 318 (primary current), 324 (four-wire), 307 (THD order), 301
    // (nominal voltage x 10) and 302 (nominal frequency).
    CMRXD2STD(std::string destination, int period_s, int c320, int c321, int c322, double primaryVoltage,
              double secondaryVoltage, double primaryCurrent, bool fourWire, int thdOrder, double nominalVoltage10,
              double nominalFrequency);

    // The newest record time of the destination written last, "%d/%m/%y %H:%M:%S"; empty when no destination
    // holds a valid record or on a failure (then Failed() says so and names the file in Error()).
    std::string Convert(const std::string& sourcePath, const CCfgDevice& device, bool group);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

private:
    std::string destination_;
    int period_s_, c320_, c321_, c322_, thdOrder_;
    double primaryVoltage_, secondaryVoltage_, primaryCurrent_, nominalVoltage10_, nominalFrequency_;
    bool fourWire_;
    std::string error_;
};
