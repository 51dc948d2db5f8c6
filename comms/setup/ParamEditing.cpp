/*
 * Turns text, a choice or a date from a row's editor into a verdict: a refusal with its text
 * number, or the value to store. Typing filters clean the text, a range function gives the bounds
 * in the units shown, and the accept function parses, compares, converts to stored units and tests
 * the row's own limits. Partition rows are different: their bounds come from the shared KVR memory
 * figures, and accepting one changes the free memory kept there.
 */
#include "comms/setup/ParamEditing.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"

#include <charconv>
#include <cmath>

namespace {

bool isTenths(int code) { return IsTenthsCode(code); }
bool isPartition(int code) { return IsPartitionCode(code); }
// These rows show 100 minus the stored value, so their bounds and limit texts change places.
bool isInverted(int code) { return code == 304 || code == 325; }

// The text must be a number to its last character, with a point as the decimal sign whatever the
// locale; a comma has to be replaced before it gets here.
bool parseReal(const std::string& text, double& v) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    return !text.empty() && ec == std::errc() && p == end;
}

// The row's limit test in stored units; 0 when it passes.
int limitTest(const CParamLBObjNumeric& row, double v) {
    // A stored value that is too large is shown as one that is too small, so the two texts are
    // exchanged.
    const bool inverted = isInverted(row.GetCode());
    if (row.HasMaximum() && v > row.Maximum())
        return inverted ? 5003 : 5002;
    if (row.HasMinimum() && v < row.Minimum())
        return inverted ? 5002 : 5003;
    return 0;
}

EditorVerdict refuse(int text, EntryRange range = {}) {
    EditorVerdict v;
    v.refusal = text;
    v.range = range;
    return v;
}

EditorVerdict accept(double result) {
    EditorVerdict v;
    v.accepted = true;
    v.result = result;
    return v;
}

} // namespace

// Works in pages of 4096 bytes. Mode 0 rounds up from 0.45 of a page: 6000 bytes leave 1904, or
// 0.46, and become 8192, while 5900 leave 0.44 and become 4096. Mode 2 rounds any remainder up,
// other modes round down.
void RoundToPage(int64_t& bytes, int mode) {
    const int64_t n = bytes / 4096;
    const double f = static_cast<double>(bytes - n * 4096) / 4096.0;
    if (mode == 0)
        bytes = (f >= 0.45 ? n + 1 : n) * 4096;
    else if (mode == 2)
        bytes = (f != 0 ? n + 1 : n) * 4096;
    else
        bytes = n * 4096;
}

// From the top bit down: 6 bits year, 4 month, 5 day, 5 hour, 6 minute, 6 second. With timeOnly
// the upper 15 bits stay 0, which marks a word without a date.
uint32_t PackDateTime(const fx::datetime::Civil& date, const fx::datetime::Civil& time, bool timeOnly) {
    uint32_t w = 0;
    if (!timeOnly) {
        // Counts years from 92, for two-digit and full years alike: 2005 gives 1913 % 100 = 13,
        // and 5 gives -87 + 100 = 13.
        const int year = ((date.year - 92) % 100 + 100) % 100;
        w |= static_cast<uint32_t>(year & 0x3F) << 26;
        w |= static_cast<uint32_t>(date.month & 0xF) << 22;
        w |= static_cast<uint32_t>(date.day & 0x1F) << 17;
    }
    w |= static_cast<uint32_t>(time.hour & 0x1F) << 12;
    w |= static_cast<uint32_t>(time.minute & 0x3F) << 6;
    w |= static_cast<uint32_t>(time.second & 0x3F);
    return w;
}

// Drops one unsuitable character per call: "1a2b" becomes "12b". The second result is 1 for that
// and 0 for a mere cut to 16 characters. A minus passes at any place; the parser refuses a
// misplaced one later.
TypedText FilterWholeNumberTyping(const std::string& typed) {
    if (typed.size() > 16)
        return {typed.substr(0, 16), 0};
    for (size_t i = 0; i < typed.size(); ++i)
        if (!(typed[i] >= '0' && typed[i] <= '9') && typed[i] != '-')
            return {typed.substr(0, i) + typed.substr(i + 1), 1};
    return {typed, 0};
}

// A first comma becomes the point that the parser needs, and a second separator is dropped:
// "1.2.3" becomes "1.23". A minus is not accepted here.
TypedText FilterRealNumberTyping(const std::string& typed) {
    if (typed.size() > 16)
        return {typed.substr(0, 16), 0};
    std::string out = typed;
    bool point = false;
    for (size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (c >= '0' && c <= '9')
            continue;
        if ((c == '.' || c == ',') && !point) {
            c = '.';
            point = true;
            continue;
        }
        return {out.substr(0, i) + out.substr(i + 1), 1};
    }
    return {out, 0};
}

EntryRange WholeNumberRange(const CParamLBObjNumeric& row) {
    const int code = row.GetCode();
    // Stored limits of 10 to 40 are shown as 60 to 90.
    if (isInverted(code))
        return {100 - row.Maximum(), 100 - row.Minimum()};
    if (isTenths(code))
        return {row.Minimum() / 10, row.Maximum() / 10};
    if (!isPartition(code))
        return {row.Minimum(), row.Maximum()};
    const CKvrSetupContext& c = KvrSetupContext();
    const PartitionLayout l = GetPartitionLayout(code);
    // The most bytes this partition could take: the total less the reserve, plus what it already
    // occupies, rounded down to whole pages. The upper bound is the number of records that fit
    // beyond the minimum.
    int64_t a = static_cast<int64_t>(c.g_stdMemoryKB) * 1024 -
                static_cast<int64_t>(GetMemTypeReserve(c.g_memType)) * c.g_stdRecordBytes +
                static_cast<int64_t>(c.g_partitionKB[code - 350]) * 1024;
    RoundToPage(a, 1);
    const double upper = static_cast<double>((a - l.header - static_cast<int64_t>(l.minimum) * l.record) / l.record);
    // The lower bound is what the smallest whole pages hold beyond the minimum. With a header of
    // 96, records of 32 and a minimum of 130, 4256 bytes round up to 8192, which hold 253 records,
    // so the bound is 123.
    int64_t b = static_cast<int64_t>(l.minimum) * l.record + l.header;
    RoundToPage(b, 2);
    if ((b - l.header) / l.record < l.minimum)
        b += 4096;
    double lower = static_cast<double>((b - l.header) / l.record - l.minimum);
    if (code == 352 && lower == 0)
        lower = 1;
    return {lower, upper};
}

// The same code occurs with different limits, and the exact pair of limits selects the scale.
// Changing a row's limits can therefore change how its value is shown and stored. For code 301,
// limits of 500 to 5000 give 10, so 230.5 is stored as 2305.
double RealNumberScale(const CParamLBObjNumeric& row) {
    const double mn = row.Minimum(), mx = row.Maximum();
    switch (row.GetCode()) {
    case 301:
        if (mn == 500 && mx == 5000)
            return 10;
        if ((mn == 5000 && mx == 50000) || (mn == 62100 && mx == 75900))
            return 100;
        return 1;
    case 302: case 377: return 10;
    case 317: return mn == 10 && mx == 9999 ? 10 : 1;
    default: return 1;
    }
}

EntryRange RealNumberRange(const CParamLBObjNumeric& row) {
    const double f = RealNumberScale(row);
    return {row.Minimum() / f, row.Maximum() / f};
}

// opened is the value the editor started with, in the units typed; only partitions use it, to find
// the change in size. The range must be in shown units, as WholeNumberRange gives it.
EditorVerdict AcceptWholeNumber(const CParamLBObjNumeric& row, const std::string& text, double opened,
                                const EntryRange& range) {
    double e = 0;
    if (!parseReal(text, e))
        return refuse(5214);
    const int code = row.GetCode();
    const bool inRange = isTenths(code) ? e >= range.lower && e <= range.upper
                                        : std::trunc(e) >= std::trunc(range.lower) &&
                                              std::trunc(e) <= std::trunc(range.upper);
    if (!inRange)
        return refuse(5215, range);
    if (isTenths(code))
        e *= 10;
    else if (isInverted(code))
        e = 100 - e;
    else if (isPartition(code)) {
        CKvrSetupContext& c = KvrSetupContext();
        const PartitionLayout l = GetPartitionLayout(code);
        // The entry counts records beyond the minimum. With a header of 96, records of 32 and a
        // minimum of 130, an entry of 200 needs 10656 bytes, or 2.6 pages, and becomes 12288.
        int64_t n = (static_cast<int64_t>(l.minimum) + static_cast<int64_t>(e)) * l.record + l.header;
        RoundToPage(n, 0);
        const int64_t o = (static_cast<int64_t>(l.minimum) + static_cast<int64_t>(opened)) * l.record + l.header;
        if (static_cast<int64_t>(c.g_stdMemoryKB) * 1024 + c.g_freeMemoryBytes < n - o)
            return refuse(5033);
        // Rounding to the nearer page may cut below the minimum: in the same layout an entry of 0
        // needs 4256 bytes and rounds to 4096, room for 125 records, so a page is added.
        if (l.minimum > static_cast<double>(n - l.header) / l.record)
            n += 4096;
        // Accepting has this lasting effect, so it must happen once per edit; a refusal above
        // leaves the figures alone. A smaller partition gives memory back, and the result is held
        // between 0 and the largest int.
        const int64_t left = c.g_freeMemoryBytes - (n - o);
        c.g_freeMemoryBytes = left < 0 ? 0 : static_cast<int>(std::min<int64_t>(left, INT32_MAX));
        // The result is in kilobytes, not records, and skips the row's limit test; n is a whole
        // number of pages, so the division is exact.
        return accept(static_cast<double>(n / 1024));
    }
    if (const int limit = limitTest(row, e))
        return refuse(limit);
    return accept(e);
}

EditorVerdict AcceptRealNumber(const CParamLBObjNumeric& row, const std::string& text) {
    double x = 0;
    if (!parseReal(text, x))
        return refuse(5214);
    const int code = row.GetCode();
    const double f = RealNumberScale(row);
    const EntryRange range = RealNumberRange(row);
    // The two trigger values have bounds that depend on the chosen trigger, so they are held to
    // them after the edit, not here; limits set on the row itself still apply below.
    if (code != 327 && code != 328) {
        const bool whole = (code == 301 || code == 317) && f == 1;
        const bool inRange = whole ? std::trunc(x) >= std::trunc(range.lower) && std::trunc(x) <= std::trunc(range.upper)
                                   : x >= range.lower && x <= range.upper;
        if (!inRange)
            return refuse(5215, range);
    }
    const double v = x * f;
    if (const int limit = limitTest(row, v))
        return refuse(limit);
    return accept(v);
}

EditorVerdict AcceptOption(const CParamLBObjNumeric& row, int selected) {
    if (const int limit = limitTest(row, selected))
        return refuse(limit);
    return accept(selected);
}

// The fields run from year down to second, so comparing packed words as numbers compares them in
// order of time.
EditorVerdict AcceptDate(const CParamLBObjNumeric& row, uint32_t packed) {
    if (const int limit = limitTest(row, packed))
        return refuse(limit);
    return accept(packed);
}

int TextEditorLimit(int code) {
    switch (code) {
    case 9: case 1000: return 8;
    case -3: return 199;
    default: return 16;
    }
}

// refusal is written in both cases, 0 on success, so a caller need not clear it. The length is
// counted in bytes.
bool AcceptText(int code, const std::string& text, int& refusal) {
    // Codes without a rule of their own take what the box allows.
    const size_t limit = static_cast<size_t>(code == 10 ? 16 : TextEditorLimit(code));
    refusal = text.size() > limit ? 5031 : 0;
    return refusal == 0;
}

// Names the upper bound first. The row decides whether a bound is shown or replaced by dashes,
// while the figures come from the range and so are in the units the user types.
std::string RangeLine(const CParamLBObjNumeric& row, const EntryRange& range) {
    const CResourceSource* t = GetResourceSource();
    return t->LoadText(414) + (row.HasMaximum() ? FormatFixed0(range.upper) : std::string("--")) + " " +
           t->LoadText(415) + (row.HasMinimum() ? FormatFixed0(range.lower) : std::string("--"));
}
