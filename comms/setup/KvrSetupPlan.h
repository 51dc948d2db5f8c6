#pragma once
// The rules of the KVR setup dialog that need no window: which pages a setup version shows, which harmonics
// page it uses, the memory type an analyser's "CAP" reply gives, and the memory summary.

#include <cstdint>
#include <string>
#include <vector>

enum class KvrPage { Parameters, Registers, Harmonics, VoltageHarmonics, Flicker };

// The pages behind tabs 1 to 3 of setup version `v` (`modelClass` and `flicker` of the hardware identity).
std::vector<KvrPage> KvrSetupTabs(int v, int modelClass, bool flicker);
// Tabs 1 to 3 before any setup is shown.
std::vector<KvrPage> KvrInitialTabs();
// The harmonics page the version's setup goes through (also when no tab shows it).
KvrPage KvrHarmonicsPage(int v, int modelClass);
// Whether the flicker page takes part in the setup (version 22 and above with the flicker option).
bool KvrUsesFlicker(int v, bool flicker);
// The memory type of a "CAP" capacity `c` for an analyser of setup version `v`.
int KvrMemTypeFromCapacity(int64_t c, int v, int modelClass);
// The setup generation the memory rules see: 0 for versions 1, 3, 4 and 5.
int KvrSetupGeneration(int v);

struct KvrMemorySummary {
    int64_t records = 0;     // standard records beyond the reserve (may be negative)
    int64_t capacity_s = 0;  // records x period
};
// `recordBytes` 0 (no variable recorded) gives no records.
KvrMemorySummary KvrMemory(int stdMemoryKB, int period_s, int recordBytes, int memType);
// Labels 1176, 1177 and 1417 (texts 394, 395 and 596).
std::string KvrRecordsLine(const KvrMemorySummary& m);
std::string KvrRecordingTimeLine(const KvrMemorySummary& m);
std::string KvrVariableCountLine(int selected, int setupGeneration, int maxVariables);
// The value of the `width` characters after a reply's address prefix ("$nn"); `fallback` when there are not
// that many or they are not a number.
int64_t KvrReplyNumber(const uint8_t* reply, int width, int64_t fallback);
