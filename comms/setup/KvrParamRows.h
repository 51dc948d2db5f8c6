#pragma once
// The rows of the KVR parameter page: the row table of each group of setup versions (the newest adjusted to the
// analyser's hardware), the rows built from a setup image, written back into it, and the steps after an edit
// that keep the memory budget of the KVR setup context in step with the rows.

#include "comms/setup/MrxcParamRows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CReadSetupKVR;

struct KvrRowDescription {
    int32_t index = 0;     // parameter number of GetParam/SetParam
    int32_t name = 0;      // text id
    char variant = 0;      // the letter telling several descriptions of one name apart ('a', 'b', ...; 0 none)
    bool shown = false;
    bool numeric = false;  // false for text rows and reserved positions
    bool hasMaximum = false, hasMinimum = false;
    double maximum = 0, minimum = 0, def = 0;
    const char* defText = "";
    int32_t code = -1;     // -1: reserved position
};
using KvrRowTable = std::vector<KvrRowDescription>;

// The table of a setup version (a negative or unreadable one takes the first). For version 22 and above with a
// hardware word, adjusted to it: model class, bits 6, 20 and 21.
KvrRowTable KvrParamTable(int version, std::optional<uint32_t> hardwareWord);

// What an edit of a row asks of the page and its host.
struct KvrEditOutcome {
    int message = 0;             // text id to show (0 none)
    bool memoryChanged = false;  // the host rewrites its memory summary
};

class KvrParamRows {
public:
    // Builds the rows of `image` (kept for the edits, not owned); always true.
    bool SetSetup(CReadSetupKVR& image, int memType, int batteryTime_s, std::optional<uint32_t> hardwareWord);
    // Writes the rows back; with a driver (sending), an end word before the start word refuses with 5049 in
    // `refusal` (rows before the end row stay written). The start word is the code-308 row's in either case.
    bool GetSetup(CReadSetupKVR& image, bool withDriver, int& batteryTime_s, int& refusal) const;
    // The step after the editor of row `row` ran (also when it was cancelled).
    KvrEditOutcome AfterEdit(size_t row);

    const ParamRows& Rows() const { return rows_; }
    int StdMemoryKB() const { return stdMemoryKB_; }
    int RecordingPeriod_s() const { return period_s_; }
    int Version() const { return version_; }

private:
    ParamRows rows_;
    CReadSetupKVR* image_ = nullptr;
    int stdMemoryKB_ = 0;
    int period_s_ = 0;
    int value326_ = 0;
    int version_ = 1;
};

// Codes 327 and 328 against the limits of the 326 value `u`: a value beyond a bound takes the bound and gives
// 5002 (above) or 5003 (below); 0 when it fits or `u` has no limits.
int CheckKvrTriggerValue(CParamLBObj& row, int u);
