/*
 * Turns the KVR parameter page into rows and back. The setup version selects a list string, parse
 * looks its items up in the catalogue, and the place in the list becomes the parameter number.
 * SetSetup makes row objects of the shown descriptions and fills them from the image, GetSetup
 * writes them back, and AfterEdit handles one edited row. All three share value326_, which decides
 * the scale of codes 327 and 328, and AfterEdit adjusts the partition sizes that SetSetup put into
 * KvrSetupContext. SetSetup has to run first, and because it keeps a plain pointer, its image must
 * outlive the edits.
 */
#include "comms/setup/KvrParamRows.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CReadSetupKVR.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

namespace {

// The entries below are positional and give the maximum before the minimum: 1504b is code 301 with
// 5000 as upper limit, 500 as lower limit and 2300 as default. Where the two flags are false, the
// zeros in those places are not limits.
struct CatalogueEntry {
    const char* key;
    // Selects the conversions and checks in SetSetup, GetSetup and AfterEdit; it is not the
    // parameter number. Entries may share a code, as 1520a, 1520b and 1561 share 310, and a table
    // then holds one of them.
    int32_t code;
    bool numeric, hasMaximum, hasMinimum;
    double maximum, minimum, def;
    const char* defText;
};

// Every row description, named by its text id and letter.
const CatalogueEntry kCatalogue[] = {
    {"1500a", 316, true, true, true, 500000, 1, 1, ""},
    {"1500b", 426, true, false, false, 0, 0, 102, ""},
    {"1500c", 489, true, false, false, 0, 0, 1, ""},
    {"1500d", 495, true, false, false, 0, 0, 360, ""},
    {"1501a", 317, true, true, true, 999, 1, 1, ""},
    {"1501b", 317, true, true, true, 9999, 10, 10, ""},
    {"1502", 318, true, true, true, 10000, 1, 5, ""},
    {"1503", 319, true, true, true, 5, 5, 5, ""},
    {"1504a", 301, true, true, true, 500, 50, 220, ""},
    {"1504b", 301, true, true, true, 5000, 500, 2300, ""},
    {"1504c", 301, true, true, true, 50000, 5000, 23000, ""},
    {"1505", 302, true, true, true, 650, 450, 500, ""},
    {"1506", 323, true, true, true, 1, 0, 0, ""},
    {"1507", 334, true, true, true, 60, 1, 60, ""},
    {"1508", 335, true, true, true, 60, 1, 60, ""},
    {"1509a", 324, true, true, true, 1, 0, 0, ""},
    {"1509b", 324, true, true, true, 1, 0, 1, ""},
    {"1512", 304, true, true, true, 49, 0, 5, ""},
    {"1513", 325, true, true, true, 49, 0, 5, ""},
    {"1516", 305, true, true, true, 100, 0, 90, ""},
    {"1519", 0, false, false, false, 0, 0, 0, "STD-PROG.STD"},
    {"1520a", 310, true, true, true, 14400, 1, 900, ""},
    {"1520b", 310, true, true, true, 14400, 60, 600, ""},
    {"1521", 326, true, true, true, 10, 0, 0, ""},
    {"1522", 327, true, false, false, 0, 0, 0, ""},
    {"1523", 328, true, false, false, 0, 0, 0, ""},
    {"1524", 308, true, false, false, 0, 0, 0, ""},
    {"1525", 309, true, false, false, 0, 0, 0, ""},
    {"1528", 329, true, true, true, 100, 0, 20, ""},
    {"1529", 330, true, true, true, 100, 0, 20, ""},
    {"1532", 336, true, true, true, 100, 50, 75, ""},
    {"1533", 337, true, true, true, 3600, 1, 60, ""},
    {"1536", 338, true, true, true, 1500, 1000, 1100, ""},
    {"1537", 340, true, true, true, 970, 500, 900, ""},
    {"1538a", 341, true, true, true, 200, 10, 50, ""},
    {"1538b", 341, true, true, true, 200, 10, 100, ""},
    {"1539a", 359, true, true, true, 9999, 0, 100, ""},
    {"1539b", 359, true, true, true, 50, 0, 20, ""},
    {"1540a", 360, true, true, true, 9999, 0, 100, ""},
    {"1540b", 360, true, true, true, 50, 0, 20, ""},
    {"1541a", 361, true, true, true, 9999, 0, 100, ""},
    {"1541b", 361, true, true, true, 50, 0, 20, ""},
    {"1542", 9, false, false, false, 0, 0, 0, ""},
    {"1543", 10, false, false, false, 0, 0, 0, ""},
    {"1544", 349, true, true, true, 4096, 0, 0, ""},
    {"1545", 350, true, true, true, 4096, 0, 0, ""},
    {"1546", 351, true, true, true, 4096, 0, 64, ""},
    {"1547", 352, true, true, true, 4096, 0, 0, ""},
    {"1548", 353, true, true, true, 4096, 0, 0, ""},
    {"1549", 354, true, true, true, 4096, 0, 0, ""},
    {"1550", 355, true, true, true, 4096, 0, 0, ""},
    {"1551", 356, true, true, true, 4096, 0, 0, ""},
    {"1552", 357, true, true, true, 4096, 0, 0, ""},
    {"1553", 358, true, true, true, 4096, 0, 0, ""},
    {"1554a", -2, true, true, true, 14400, 15, 900, ""},
    {"1554b", -2, true, true, true, 9999, 15, 900, ""},
    {"1555", 377, true, true, true, 9999, 10, 10, ""},
    {"1556", 378, true, true, true, 1, 0, 0, ""},
    {"1557", 379, true, true, true, 1, 0, 0, ""},
    {"1558", 380, true, true, true, 750, 250, 500, ""},
    {"1559", 381, true, true, true, 1750, 1250, 1500, ""},
    {"1560", -3, false, false, false, 0, 0, 0, ""},
    {"1561", 310, true, true, true, 120, 1, 10, ""},
    {"1562", 390, true, true, true, 1, 0, 0, ""},
    {"1563", 389, true, true, true, 1, 0, 1, ""},
    {"1564", 816, true, true, true, 10000, 1, 5, ""},
    {"1565", 824, true, true, true, 5, 5, 5, ""},
    {"1566", 351, true, true, true, 4096, 0, 64, ""},
    {"1567a", -4, true, true, true, 120, 1, 10, ""},
    {"1567b", -5, false, false, false, 0, 0, 0, ""},
    {"1568", -6, true, false, false, 0, 0, 10, ""},
};

// The tables as the rows stand, position 0 first: "(x)" hidden, "-" reserved.
const char* const kBelow3 =
    "1500a, 1501a, 1502, (1503), 1504a, 1505, 1506, 1507, 1508, 1509a, -, -, 1512, 1513, -, -, 1516, -, -, (1519), 1520a, 1521, 1522, 1523, 1524, 1525, -, -, 1528, 1529, -, -, 1532, 1533, -, -, -, 1554a";
// Versions 3 and 5. 1544 to 1553 stand before 1520a, which moves from position 20 to 30. Row 1544
// (code 349) supplies stdMemoryKB_, for which the list above has no row.
const char* const k3And5 =
    "1500a, 1501a, 1502, (1503), 1504a, 1505, 1506, 1507, 1508, 1509a, -, -, 1512, 1513, -, -, 1516, -, -, (1519), 1544, 1545, (1546), (1547), (1548), (1549), (1550), (1551), (1552), (1553), 1520a, 1521, 1522, 1523, 1524, 1525, -, -, 1528, 1529, -, -, 1532, 1533, -, 1554a";
// Version 4. The rows of codes 326 to 328, 308 and 309 are hidden, so neither the value scaling
// nor the start and end check comes into play.
const char* const k4 =
    "1500a, 1501b, (1502), (1503), 1504b, 1505, (1506), 1507, 1508, 1509a, -, -, 1512, 1513, -, -, 1536, 1537, 1538a, 1539a, 1540a, 1541a, 1542, 1543, -, -, (1519), 1544, 1545, 1546, (1547), (1548), (1549), (1550), (1551), (1552), (1553), 1520b, (1521), (1522), (1523), (1524), (1525), -, -, 1554a";
// Versions 6 to 12 start from this list. Its period row is 1561, whose 1 to 120 SetSetup
// multiplies by 60.
const char* const k6 =
    "1500a, 1555, (1502), (1503), 1504b, 1505, (1506), 1509b, -, -, 1536, 1537, 1538b, 1539b, 1540b, 1541b, 1542, 1543, -, -, (1519), 1544, 1545, 1546, 1547, (1548), (1549), (1550), (1551), (1552), (1553), 1561, 1556, (1557), 1562, 1563, (1558), (1559), -, -, 1554b, (1560)";
// Versions 13 to 17. With 1500b in front and 1564 and 1565 added, 1502, 1564 and 1506 stand at 3,
// 5 and 9, the positions versionTable uncovers.
const char* const k13 =
    "(1500b), 1500a, 1555, (1502), (1503), (1564), (1565), 1504b, 1505, (1506), 1509b, -, -, 1536, 1537, 1538b, 1539b, 1540b, 1541b, 1542, 1543, -, -, (1519), 1544, 1545, 1546, 1547, (1548), (1549), (1550), (1551), (1552), (1553), 1561, 1556, (1557), 1562, 1563, (1558), (1559), -, -, 1554b, (1560)";
// Versions 18 and 19. 1500c in front moves those three rows to 4, 6 and 10.
const char* const k18 =
    "(1500c), (1500b), 1500a, 1555, (1502), (1503), (1564), (1565), 1504c, 1505, (1506), 1509b, -, -, 1536, 1537, 1538b, 1539b, 1540b, 1541b, 1542, 1543, -, -, (1519), 1544, 1545, 1566, 1547, 1548, (1549), (1550), (1551), (1552), (1553), 1561, 1556, (1557), 1562, 1563, (1558), (1559), -, -, 1554b, (1560)";
// Versions 20 and 21. 1500d as second item moves them on to 5, 7 and 11.
const char* const k20 =
    "(1500c), (1500d), (1500b), 1500a, 1555, (1502), (1503), (1564), (1565), 1504c, 1505, (1506), 1509b, -, -, 1536, 1537, 1538b, 1539b, 1540b, 1541b, 1542, 1543, -, -, (1519), 1544, 1545, 1566, 1547, 1548, (1549), (1550), (1551), (1552), (1553), 1561, 1556, (1557), 1562, 1563, (1558), (1559), -, -, 1554b, (1560)";
// KvrParamTable addresses this list by position: 5, 7 and 11 are 1502, 1564 and 1506, 9 is 1504c,
// 30 and 31 are 1548 and 1549, 45 and 47 are 1567a and 1568. An inserted item means renumbering
// there.
const char* const k22 =
    "(1500c), (1500d), (1500b), 1500a, 1555, 1502, (1503), 1564, (1565), 1504c, 1505, 1506, 1509b, -, -, 1536, 1537, 1538b, 1539b, 1540b, 1541b, 1542, 1543, -, -, (1519), 1544, 1545, 1566, 1547, 1548, 1549, (1550), (1551), (1552), (1553), 1561, 1556, (1557), 1562, 1563, (1558), (1559), -, -, 1567a, (1567b), 1568, 1554b, (1560)";

// The map is built on the first call and holds views and pointers into the static catalogue, so
// nothing is copied. A key without an entry throws std::out_of_range, which makes a misspelt list
// item fail when its table is parsed.
const CatalogueEntry& entry(std::string_view key) {
    static const std::map<std::string_view, const CatalogueEntry*> byKey = [] {
        std::map<std::string_view, const CatalogueEntry*> m;
        for (const CatalogueEntry& e : kCatalogue)
            m[e.key] = &e;
        return m;
    }();
    return *byKey.at(key);
}

// "(1504b)" gives name 1504, variant 'b' and shown false. A "-" keeps the defaults, so it is not
// shown and has code -1, yet still takes up its position. The item must not be empty, since its
// first character is read.
KvrRowDescription describe(std::string_view item, int position) {
    KvrRowDescription d;
    d.index = position;
    if (item == "-")
        return d;
    d.shown = item.front() != '(';
    if (!d.shown)
        item = item.substr(1, item.size() - 2);
    const CatalogueEntry& e = entry(item);
    d.name = std::stoi(std::string(item.substr(0, 4)));
    d.variant = item.size() > 4 ? item[4] : 0;
    d.numeric = e.numeric;
    d.hasMaximum = e.hasMaximum;
    d.hasMinimum = e.hasMinimum;
    d.maximum = e.maximum;
    d.minimum = e.minimum;
    d.def = e.def;
    d.defText = e.defText;
    d.code = e.code;
    return d;
}

// Items are separated by exactly a comma and one blank. Hidden and reserved items are kept as
// elements, because dropping one would shift the parameter numbers of all rows behind it.
KvrRowTable parse(const char* list) {
    KvrRowTable table;
    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t comma = rest.find(", ");
        const std::string_view item = rest.substr(0, comma);
        table.push_back(describe(item, static_cast<int>(table.size())));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    return table;
}

// Works on its own copy and uncovers rows by position, which must exist in that table; there is no
// range check.
KvrRowTable show(KvrRowTable t, std::initializer_list<int> positions) {
    for (int p : positions)
        t[static_cast<size_t>(p)].shown = true;
    return t;
}

// One hidden 1500b in front of a table of 42 rows.
KvrRowTable prefixed(const KvrRowTable& t) {
    KvrRowTable out{describe("(1500b)", 0)};
    for (KvrRowDescription d : t) {
        // The old rows move up by one, so their parameter numbers have to follow.
        d.index = static_cast<int32_t>(out.size());
        out.push_back(d);
    }
    return out;
}

KvrRowTable versionTable(int v) {
    if (v < 3)
        return parse(kBelow3);
    if (v == 3 || v == 5)
        return parse(k3And5);
    if (v == 4)
        return parse(k4);
    if (v == 6 || v == 7 || v == 9)
        return parse(k6);
    if (v == 8 || v == 10)
        return show(parse(k6), {2, 6});
    if (v == 11)
        return prefixed(parse(k6));
    // The rows are uncovered before the prefix goes on, as 2 and 6 are positions in the list
    // without it; afterwards they are 3 and 7.
    if (v == 12)
        return prefixed(show(parse(k6), {2, 6}));
    if (v == 13)
        return parse(k13);
    if (v == 14)
        return show(parse(k13), {3, 5, 9});
    if (v == 15 || v == 17 || v == 16) {
        KvrRowTable t = parse(k13);
        // Replaces 1504b by 1504c, raising the range from 500-5000 to 5000-50000. The position is
        // passed again because describe sets the parameter number from it.
        t[7] = describe("1504c", 7);
        t = show(std::move(t), {28});
        return v == 16 ? show(std::move(t), {3, 5, 9}) : t;
    }
    if (v == 18)
        return parse(k18);
    if (v == 19)
        return show(parse(k18), {4, 6, 10});
    KvrRowTable t = v == 20 || v == 21 ? parse(k20) : parse(k22);
    if (v == 21)
        t = show(std::move(t), {5, 7, 11});
    // Hidden rows whose parameters come in the other order.
    t[1].index = 2;
    t[2].index = 1;
    return t;
}

int whole(double v) { return static_cast<int>(std::trunc(v)); }

} // namespace

// The hardware word overrides the hidden marks of the list for the positions set here, in both
// directions. Without a word, or below version 22, the list stands as written.
KvrRowTable KvrParamTable(int version, std::optional<uint32_t> hardwareWord) {
    KvrRowTable t = versionTable(version);
    if (version < 22 || !hardwareWord)
        return t;
    const uint32_t w = *hardwareWord;
    const auto bit = [w](int b) { return ((w >> b) & 1u) != 0; };
    const bool classZero = KVRModelKind(w) == 0;
    for (int p : {5, 7, 11})
        t[static_cast<size_t>(p)].shown = classZero;
    for (int p : {31, 45})
        t[static_cast<size_t>(p)].shown = classZero && bit(21);
    KvrRowDescription& voltage = t[9];
    // With bit 20 the limits lie 10 percent either side of the default: 69000 less 6900 is 62100,
    // plus 6900 is 75900. The other branch repeats the limits of catalogue entry 1504c.
    if (bit(20)) {
        voltage.maximum = 75900;
        voltage.minimum = 62100;
        voltage.def = 69000;
    } else {
        voltage.maximum = 50000;
        voltage.minimum = 5000;
        voltage.def = 23000;
    }
    for (int p : {30, 47})
        t[static_cast<size_t>(p)].shown = bit(6);
    return t;
}

bool KvrParamRows::SetSetup(CReadSetupKVR& image, int memType, int batteryTime_s,
                            std::optional<uint32_t> hardwareWord) {
    image_ = &image;
    version_ = image.GetVersion();
    // The lists below version 3 have no code 349 row that could set this.
    if (version_ < 3)
        stdMemoryKB_ = 1024;
    CKvrSetupContext& c = KvrSetupContext();
    const int freeKB = c.g_freeMemoryBytes / 1024;
    rows_.clear();
    const KvrRowTable table = KvrParamTable(version_, hardwareWord);
    for (size_t i = 0; i < table.size(); ++i) {
        const KvrRowDescription& r = table[i];
        // Parameters without a row are skipped here, so GetSetup leaves them in the image as they
        // were.
        if (!r.shown || r.code == -1)
            continue;
        const std::string name = GetResourceSource()->LoadText(r.name);
        if (!r.numeric) {
            rows_.push_back(std::make_unique<CParamLBObjText>(name, r.index, image.GetText(r.code), r.defText, r.code));
            continue;
        }
        ParamDescription d;
        d.name = name;
        d.index = r.index;
        d.hasMaximum = r.hasMaximum;
        d.hasMinimum = r.hasMinimum;
        d.maximum = r.maximum;
        d.minimum = r.minimum;
        d.def = r.def;
        d.code = r.code;
        // Reads by table position, which equals r.index for each row that gets here; the two rows
        // with swapped numbers in versions 20 and above are hidden.
        const double v = image.GetParam(static_cast<int>(i));
        d.value = v;
        switch (r.code) {
        // The caller's battery time takes the place of the image value.
        case -2: d.value = batteryTime_s; break;
        case -4: d.value = v / 60; break;
        case 327:
        // value326_ is already current, because the 326 row stands before 327 and 328 in the
        // lists. With 7 an image value of 50 shows as 0.5, with 8 a value of 500 shows as 50;
        // GetSetup multiplies by the same factors.
        case 328: d.value = value326_ == 7 ? v / 100 : value326_ == 8 ? v / 10 : v; break;
        case 349: d.minimum = GetMemTypeReserve(memType); break;
        case 350: d.minimum = GetMemTypeMinStdRecords(memType); break;
        case 351: d.minimum = GetMemTypeMinEventRecords(memType); break;
        case 352:
        case 353:
        case 354: d.minimum = HasSetupVersion() ? 1 : 0; break;
        default: break;
        }
        rows_.push_back(std::make_unique<CParamLBObjNumeric>(d));
        // The page's memory and period follow what the row holds: an image value outside the row's limits has
        // given way to the default, which the row shows and writes back.
        const double kept = rows_.back()->GetValue();
        // A size of 0 counts as the whole free memory.
        const int partition = whole(kept) != 0 ? whole(kept) : freeKB;
        switch (r.code) {
        case 349: stdMemoryKB_ = partition; break;
        case 350:
        case 351:
        case 352:
        case 353:
        case 354: c.g_partitionKB[r.code - 350] = partition; break;
        // From version 6 the row counts in units of 60 seconds, so 10 becomes 600; before that it
        // holds seconds.
        case 310: period_s_ = version_ >= 6 ? whole(kept * 60) : whole(kept); break;
        case 324: c.g_code324On = kept != 0; break;
        case 326: value326_ = whole(kept); break;
        default: break;
        }
    }
    return true;
}

// Undoes the conversions of SetSetup row by row, using value326_ as last loaded or edited.
bool KvrParamRows::GetSetup(CReadSetupKVR& image, bool withDriver, int& batteryTime_s, int& refusal) const {
    refusal = 0;
    double start = 0;
    for (const auto& row : rows_) {
        const int n = row->GetIndex();
        const double x = row->GetValue();
        switch (row->GetCode()) {
        case 9:
        case 10: image.SetText(row->GetText(1), row->GetCode()); break;
        case -4: image.SetParam(n, x * 60); break;
        case -2:
            batteryTime_s = whole(x);
            image.SetParam(n, x);
            break;
        // Not written yet: the 309 row writes both words, so a refusal leaves the pair in the
        // image untouched. This needs the 308 row ahead of 309 and its parameter number one lower.
        case 308: start = std::trunc(x); break;
        case 309:
            if (withDriver && x < start) {
                refusal = 5049;
                return false;
            }
            image.SetParam(n - 1, start);
            image.SetParam(n, x);
            break;
        case 327:
        case 328: image.SetParam(n, value326_ == 8 ? x * 10 : value326_ == 7 ? x * 100 : x); break;
        default: image.SetParam(n, x); break;
        }
    }
    return true;
}

// The limits for 7 and 8 are in image units, hence the factors. With u 7 a row value of 1.5 is
// compared as 150, exceeds 100 and becomes 1; with u 8 a value of 35 is compared as 350, falls
// below 400 and becomes 40.
int CheckKvrTriggerValue(CParamLBObj& row, int u) {
    static const double kMin[10] = {0, 0, 0, 0, -9999999, -9999999, -9999999, -100, 400, 0};
    static const double kMax[10] = {0, 999999, 999999, 9999999, 9999999, 9999999, 9999999, 100, 999, 9999999};
    if (u <= 0 || u > 9)
        return 0;
    return ClampTriggerValue(row, kMin[u], kMax[u], u == 7 ? 100 : u == 8 ? 10 : 1);
}

// An index past the last row gives an empty outcome. Otherwise the value goes straight into the
// image, unless its case clears store and leaves the writing to GetSetup.
KvrEditOutcome KvrParamRows::AfterEdit(size_t index) {
    KvrEditOutcome out;
    if (index >= rows_.size())
        return out;
    CParamLBObj& row = *rows_[index];
    const double x = row.GetValue();
    const int code = row.GetCode();
    CKvrSetupContext& c = KvrSetupContext();
    bool store = true;
    switch (code) {
    case 324: c.g_code324On = x != 0; break;
    case 349: out.message = 5041; break;
    case 350: case 351: case 352: case 353: case 354: {
        const int k = code - 350;
        const int now = whole(x);
        // The partition's change is taken from the standard memory: growing from 64 to 100 lowers
        // it by 36. The old size must be read before it is overwritten below.
        stdMemoryKB_ += c.g_partitionKB[k] - now;
        c.g_stdMemoryKB = stdMemoryKB_;
        c.g_partitionKB[k] = now;
        out.memoryChanged = true;
        break;
    }
    case 310:
        period_s_ = version_ >= 6 ? whole(x * 60) : whole(x);
        out.memoryChanged = true;
        break;
    case 326: value326_ = whole(x); break;
    case 327:
    case 328:
        out.message = CheckKvrTriggerValue(row, value326_);
        // The row holds the scaled number, and storing it here would skip the factor that GetSetup
        // applies.
        store = false;
        break;
    case 302:
        if (version_ >= 8) {
            // From version 8 two values are accepted; 550 lies within the row's limits but is
            // still set back to 500.
            if (x != 500 && x != 600) {
                out.message = 5053;
                row.SetValue(500);
            }
            store = false;
        }
        break;
    default: break;
    }
    if (store && image_)
        image_->SetParam(row.GetIndex(), row.GetValue());
    return out;
}
