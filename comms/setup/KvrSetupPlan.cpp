/*
 * Derives what the KVR setup dialog shows from plain numbers, keeping no state between calls.
 * Version, model class and flicker option select the pages and the memory type. KvrMemory turns
 * memory size, record size and period into a summary, which the line functions format as text.
 * KvrReplyNumber reads a fixed-width number out of a device reply.
 */
#include "comms/setup/KvrSetupPlan.h"

#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/FormatText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

bool oneOf(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x)
            return true;
    return false;
}

bool voltageOnly(int v) { return oneOf(v, {9, 11, 13, 15, 17, 18, 20}); }

} // namespace

std::vector<KvrPage> KvrSetupTabs(int v, int modelClass, bool flicker) {
    if (oneOf(v, {4, 6, 7}))
        return {};
    if (v < 4 || v == 5)
        return {KvrPage::Registers};
    // Versions 8 to 21 go by the version alone; from 22 on the model class decides.
    if (v < 22)
        return voltageOnly(v) ? std::vector<KvrPage>{KvrPage::VoltageHarmonics}
                              : std::vector<KvrPage>{KvrPage::Registers, KvrPage::Harmonics};
    std::vector<KvrPage> tabs = modelClass == 0 ? std::vector<KvrPage>{KvrPage::Registers, KvrPage::Harmonics}
                                                : std::vector<KvrPage>{KvrPage::VoltageHarmonics};
    if (flicker)
        tabs.push_back(KvrPage::Flicker);
    return tabs;
}

std::vector<KvrPage> KvrInitialTabs() { return {KvrPage::Registers, KvrPage::Harmonics, KvrPage::Flicker}; }

KvrPage KvrHarmonicsPage(int v, int modelClass) {
    return voltageOnly(v) || (v >= 22 && modelClass != 0) ? KvrPage::VoltageHarmonics : KvrPage::Harmonics;
}

bool KvrUsesFlicker(int v, bool flicker) { return v >= 22 && flicker; }

// The same capacity gives different types: 20480 is 2 up to version 5, 1 for the small cases and
// otherwise 3. Unlisted capacities also give 3.
int KvrMemTypeFromCapacity(int64_t c, int v, int modelClass) {
    const bool small = v == 17 || (v == 22 && modelClass == 3);
    switch (c) {
    case 12288: return 0;
    case 16384: return small ? 0 : 1;
    case 20480: return v <= 5 ? 2 : small ? 1 : 3;
    default: return 3;
    }
}

int KvrSetupGeneration(int v) { return oneOf(v, {1, 3, 4, 5}) ? 0 : v; }

KvrMemorySummary KvrMemory(int stdMemoryKB, int period_s, int recordBytes, int memType) {
    KvrMemorySummary m;
    // Widened before multiplying, so large sizes do not overflow int. 1024 KB with 100-byte
    // records gives 10485, before the reserve is taken off.
    const int64_t fit = recordBytes > 0 ? int64_t{stdMemoryKB} * 1024 / recordBytes : 0;
    m.records = fit - GetMemTypeReserve(memType);
    m.capacity_s = m.records * period_s;
    return m;
}

std::string KvrRecordsLine(const KvrMemorySummary& m) { return FormatText(394, {m.records > 0 ? m.records : 0}); }

std::string KvrRecordingTimeLine(const KvrMemorySummary& m) {
    // No records fit: no time either, as the records line says 0.
    const int64_t t = std::max<int64_t>(0, m.capacity_s);
    // Days, hours and minutes, seconds dropped: 100000 gives 1, 3 and 46.
    return FormatText(395, {t / 86400, t % 86400 / 3600, t % 3600 / 60});
}

std::string KvrVariableCountLine(int selected, int setupGeneration, int maxVariables) {
    return FormatText(596, {int64_t{selected}, int64_t{setupGeneration != 0 ? maxVariables : 100}});
}

int64_t KvrReplyNumber(const uint8_t* reply, int width, int64_t fallback) {
    const char* text = reinterpret_cast<const char*>(reply);
    const size_t n = strnlen(text, 256);
    if (n < 3 + static_cast<size_t>(width))
        return fallback;
    const char* first = text + 3;
    const char* last = first + width;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
    // Reading ends at the first non-digit, so "12a" gives 12, while an overflow gives the
    // fallback.
    while (first < last && *first == ' ')
        ++first;
    if (first < last && *first == '+')
        ++first;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    return ec == std::errc() && end != first ? v : fallback;
}
