// The variable pages without widgets: setup lists into checked cells and back, counts, list ends and the KVR
// record accounting, against the families' variable maps.
#include "comms/setup/VarPages.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CReadSetupKVR.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/setup/CVarKVR.h"
#include "comms/devices/CVarMRXC.h"
#include "comms/devices/CVarMRXD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Writes the whole list, not just the given codes: entries past the end of codes become -1, so
// nothing of an earlier list survives. With {0, 372, 377} entries 0 to 2 hold the codes and the
// rest hold -1. Codes past kListSize are dropped without notice.
template <class Setup>
void setList(Setup& s, const std::vector<int>& codes) {
    for (int i = 0; i < Setup::kListSize; ++i)
        s.SetVariable(i, i < int(codes.size()) ? codes[size_t(i)] : -1);
}

// Reads up to the first -1, which ends a list; entries behind it are not seen. The kListSize bound
// ends the loop when a full list has no -1.
template <class Setup>
std::vector<int> listOf(const Setup& s) {
    std::vector<int> out;
    for (int i = 0; i < Setup::kListSize && s.GetVariable(i) != -1; ++i)
        out.push_back(int(s.GetVariable(i)));
    return out;
}

// Collects, in ascending order, the codes from first to last, both included, that the map places
// in a cell and for which GetCell answers `own`.
std::vector<int> ownCodes(const CVar& map, int first, int last, bool own = true) {
    std::vector<int> out;
    for (int code = first; code <= last; ++code) {
        // Both start at -1 for each code, so a code the map leaves without a cell is told apart
        // from one it places, and no position carries over from the code before.
        int c = -1, r = -1;
        if (map.GetCell(code, c, r) == own && c != -1 && r != -1 && (own || r >= 0))
            out.push_back(code);
    }
    return out;
}

} // namespace

// Firmware 103 makes a version 2 setup and 100 a version 1 setup. The same three codes are loaded
// into both: version 2 keeps them, while version 1 has no cells for 372 and 377, so it counts one
// code and writes back only 0.
TEST(MrxVariablePages, SetupVersionTwoOffersItsExtraCodes) {
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        CReadSetupMRXD s;
        s.SetSetupVersionFromFirmware(version == 2 ? 103 : 100);
        setList(s, {0, 372, 377});
        MrxVarPage page(MrxVarPage::Kind::MrxdRegisters);
        ASSERT_TRUE(page.SetSetup(s));
        EXPECT_EQ(page.CountSelected(), version == 2 ? 3 : 1);
        ASSERT_TRUE(page.GetSetup(s));
        EXPECT_EQ(listOf(s), version == 2 ? std::vector<int>({0, 372, 377}) : std::vector<int>({0}));
    }
}

// A pair such as 134 and 135 is one checked cell but two list entries, so the grid's checked count
// and CountSelected differ. Code 200 belongs to the harmonic page and is not counted by the
// register page.
TEST(MrxVariablePages, MrxdPairCodesTakeOneCellAndTwoEntries) {
    CReadSetupMRXD s;
    setList(s, {134, 135, 200});
    MrxVarPage regs(MrxVarPage::Kind::MrxdRegisters), harm(MrxVarPage::Kind::MrxdHarmonic);
    ASSERT_TRUE(regs.SetSetup(s));
    ASSERT_TRUE(harm.SetSetup(s));
    EXPECT_EQ(regs.grid().GetCheckedCount(), 1);
    EXPECT_EQ(regs.CountSelected(), 2);
    EXPECT_EQ(harm.CountSelected(), 1);
    // The order matters: the register page writes from entry 0 and the harmonic page appends
    // behind the last code it finds.
    ASSERT_TRUE(regs.GetSetup(s));
    ASSERT_TRUE(harm.GetSetup(s));
    EXPECT_EQ(listOf(s), std::vector<int>({134, 135, 200}));
    // With no register chosen the harmonic codes start at entry 0.
    setList(s, {200, 217});
    ASSERT_TRUE(regs.SetSetup(s));
    ASSERT_TRUE(harm.SetSetup(s));
    // The register page is asked first even with nothing checked. Its write must end the old list
    // at entry 0, or the harmonic page would append to it and give 200, 217, 200, 217.
    ASSERT_TRUE(regs.GetSetup(s));
    ASSERT_TRUE(harm.GetSetup(s));
    EXPECT_EQ(listOf(s), std::vector<int>({200, 217}));
}

// The 144 register codes take one entry each and the 18 tariff cells two each, so the list holds
// 144 + 36 = 180 entries, with the tariff pairs behind the registers.
TEST(MrxVariablePages, MrxcTariffPairsFollowTheRegistersAndFillTheList) {
    CVarMRXC map;
    const std::vector<int> registers = ownCodes(map, 0, 179);
    std::vector<int> tariffs;
    for (int code = 132; code <= 179; ++code) {
        int c = -1, r = -1;
        // GetCell answering false while still giving a cell marks a code that the tariff page
        // shows instead of the register page.
        if (!map.GetCell(code, c, r) && c != -1 && r != -1)
            tariffs.push_back(code);
    }
    ASSERT_EQ(registers.size(), 144u);
    ASSERT_EQ(tariffs.size(), 18u);
    std::vector<int> full = registers;
    for (int t : tariffs) {
        full.push_back(t);
        full.push_back(t + 1);
    }
    CReadSetupMRXC s;
    setList(s, full);
    MrxVarPage regs(MrxVarPage::Kind::MrxcRegisters), tarif(MrxVarPage::Kind::MrxcTarif);
    std::vector<int> maxima;
    // The callback is set before the load because SetSetup itself can raise it. It must stay
    // silent here: a full set of register codes is still within the maximum.
    regs.grid().onMaximum = [&](int m) { maxima.push_back(m); };
    ASSERT_TRUE(regs.SetSetup(s));
    ASSERT_TRUE(tarif.SetSetup(s));
    EXPECT_TRUE(maxima.empty());
    EXPECT_EQ(regs.CountSelected() + tarif.CountSelected(), 180);
    // The list is emptied so that what is read back can only come from the checks the pages hold.
    setList(s, {});
    ASSERT_TRUE(regs.GetSetup(s));
    ASSERT_TRUE(tarif.GetSetup(s));
    EXPECT_EQ(listOf(s), full);
    // One tariff cell: its even and odd code after the last register code.
    setList(s, {0, 1, tariffs[2]});
    // Only the first code of the tariff pair is in the list. That is enough to check its cell, and
    // the write adds the partner, so three entries come back as four.
    ASSERT_TRUE(regs.SetSetup(s));
    ASSERT_TRUE(tarif.SetSetup(s));
    ASSERT_TRUE(regs.GetSetup(s));
    ASSERT_TRUE(tarif.GetSetup(s));
    EXPECT_EQ(listOf(s), std::vector<int>({0, 1, tariffs[2], tariffs[2] + 1}));
}

// Two separate limits are tested: the grid's maximum of 126 checked cells while loading, and the
// 378 entries of the setup's list while writing.
TEST(MrxVariablePages, TooManyCodesGiveOneMessageAndAFullListStops) {
    CVarMRXD map;
    std::vector<int> codes = ownCodes(map, 0, 185);
    ASSERT_GT(codes.size(), 126u);
    std::vector<int> written;
    // The expected list is built from the first 126 cells. Codes 132 to 167 are pair codes, so
    // each of those cells adds a second entry and the written list is longer than 126.
    for (size_t i = 0; i < 126; ++i) {
        written.push_back(codes[i]);
        if (codes[i] >= 132 && codes[i] <= 167)
            written.push_back(codes[i] + 1);
    }
    CReadSetupMRXD s;
    setList(s, codes);
    MrxVarPage regs(MrxVarPage::Kind::MrxdRegisters);
    std::vector<int> maxima;
    regs.grid().onMaximum = [&](int m) { maxima.push_back(m); };
    ASSERT_TRUE(regs.SetSetup(s));
    // The vector holds a single 126: one call for the whole load. The codes over the limit stay
    // unchecked and are missing from the written list.
    EXPECT_EQ(maxima, std::vector<int>{126});
    EXPECT_EQ(regs.grid().GetCheckedCount(), 126);
    ASSERT_TRUE(regs.GetSetup(s));
    EXPECT_EQ(listOf(s), written);
    // Appending past the list's end stops there with one report.
    MrxVarPage harm(MrxVarPage::Kind::MrxdHarmonic);
    setList(s, {200, 217});
    ASSERT_TRUE(harm.SetSetup(s));
    // Entries 0 to 376 are now taken and only entry 377 is free. The harmonic page still holds its
    // two checks, so 200 fits and 217 does not.
    setList(s, std::vector<int>(377, 1));
    int reports = 0;
    harm.onListFull = [&](int entries) {
        ++reports;
        EXPECT_EQ(entries, 378);
    };
    // A write that runs out of room answers false but keeps what it has already written: 200 stays
    // in entry 377. Reading entry 378, past the end, gives -1.
    EXPECT_FALSE(harm.GetSetup(s));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(s.GetVariable(377), 200);
    EXPECT_EQ(s.GetVariable(378), -1);
}

// The second list shares no code with the first, so checks left over from the first load would
// show as a count of 4 instead of 1. Finish empties the page again.
TEST(MrxVariablePages, AReloadReplacesTheChecks) {
    CReadSetupMRXC s;
    setList(s, {0, 1, 2});
    MrxVarPage regs(MrxVarPage::Kind::MrxcRegisters);
    ASSERT_TRUE(regs.SetSetup(s));
    EXPECT_EQ(regs.CountSelected(), 3);
    setList(s, {5});
    ASSERT_TRUE(regs.SetSetup(s));
    EXPECT_EQ(regs.CountSelected(), 1);
    EXPECT_EQ(regs.grid().GetCheckedCount(), 1);
    regs.Finish();
    EXPECT_EQ(regs.CountSelected(), 0);
}

TEST(KvrVariableBytes, SizesOfTheCodes) {
    struct Case {
        int code, bytes;
    };
    // Neighbouring codes with different sizes pin the borders of the ranges: 51 takes 8 bytes and
    // 52 takes 2, 802 takes 4 and 803 takes 2, 901 takes 1 and 902 takes 4. The group codes do not
    // share one size: 0xE600 counts 144 bytes and 0xE000 none.
    const Case cases[] = {{46, 8}, {51, 8}, {52, 2}, {314, 2}, {500, 4}, {501, 2}, {550, 4}, {800, 4}, {802, 4},
                          {803, 2}, {814, 2}, {366, 1}, {901, 1}, {902, 4}, {965, 1}, {1013, 2}, {0, 4},
                          {0xE600, 144}, {0xE000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(KvrVariableBytes(c.code, nullptr), c.bytes) << c.code;
    // The plain code is what is left without the added 0x8000 or 0x4000. Group codes such as
    // 0xE09C have both of these bits set as part of their value and must come back whole, as must
    // -1, the end of a list.
    EXPECT_EQ(KvrPlainCode(46 + 0x8000), 46);
    EXPECT_EQ(KvrPlainCode(501 + 0x4000), 501);
    EXPECT_EQ(KvrPlainCode(0xE09C), 0xE09C);
    EXPECT_EQ(KvrPlainCode(-1), -1);
}

namespace {

// Builds a KVR setup list. Entry 0 holds the count, which includes entry 1, the codes start at
// entry 2, and the rest up to kLastEntry is -1. For {0, 510} the entries are 3, 313, 0, 510, -1
// and so on. Codes that do not fit are dropped.
void kvrSetup(CReadSetupKVR& s, int version, const std::vector<int>& codes) {
    char v[8];
    // The version goes into the header as six digits with leading zeros, so 16 becomes 000016; the
    // buffer has room for these and the closing zero.
    std::snprintf(v, sizeof v, "%06d", version);
    s.SetHeader("KVR", "FW", v, 0);
    s.SetVariable(0, double(codes.size() + 1));
    s.SetVariable(1, 313);
    for (int i = 2; i <= KvrVarRegisters::kLastEntry; ++i)
        s.SetVariable(i, i - 2 < int(codes.size()) ? codes[size_t(i - 2)] : -1);
}

// Skips the count and entry 1 and reduces each entry to its plain code, so that tests compare
// codes whether or not a page has added bits to them.
std::vector<int> kvrList(const CReadSetupKVR& s) {
    std::vector<int> out;
    for (int i = 2; i <= KvrVarRegisters::kLastEntry && s.GetVariable(i) != -1; ++i)
        out.push_back(KvrPlainCode(s.GetVariable(i)));
    return out;
}

// Clicks the cell the map gives a code (map rows, as set-up checks them).
void checkMapCell(KvrVarRegisters& page, const CVar& map, int code) {
    // The answer of GetCell is not used, only the cell it gives. A failed ASSERT leaves just this
    // helper; the calling test goes on without the click.
    int c = -1, r = -1;
    map.GetCell(code, c, r);
    ASSERT_NE(c, -1) << code;
    // Map rows and grid rows are numbered differently, so the row goes through gridRow before the
    // click.
    page.grid().cellClick(c, MyCugVarKVR::gridRow(r));
}

} // namespace

// The setup's version decides the number of columns and the most variables that can be checked.
// Neither simply grows with the version: 15 and 20 have 12 columns while 8, 16 and 21 have 3.
TEST(KvrRegisterPage, VersionsChooseMapLayoutAndMaximum) {
    // This context is shared between tests and keeps its value afterwards, so the limit is set
    // here and not taken over from whichever test ran before.
    KvrSetupContext().g_maxVariables = 300;
    struct Case {
        int version, columns, maximum;
    };
    const Case cases[] = {{2, 12, 99}, {5, 12, 99}, {8, 3, 299}, {15, 12, 299}, {16, 3, 299},
                          {20, 12, 300}, {21, 3, 299}, {22, 3, 299}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CReadSetupKVR s;
        kvrSetup(s, c.version, {});
        KvrVarRegisters page;
        ASSERT_TRUE(page.SetSetup(s));
        EXPECT_EQ(page.grid().layout().columns, c.columns);
        EXPECT_EQ(page.grid().maximum(), c.maximum);
        int size = 0;
        page.GetRecordSize(&size);
        // Even with no code in the list a loaded page reports a record of at least 4 bytes, and an
        // even number of them.
        EXPECT_GE(size, 4);
        EXPECT_EQ(size % 2, 0);
    }
}

TEST(KvrRegisterPage, ListRoundTripsAndKeepsEntryOne) {
    CReadSetupKVR s;
    CVarKVRVer15 map;
    // The canonical list: 30 codes with cells of their own and every code that is always recorded, ascending.
    std::vector<int> codes, always;
    for (int code = 0; code < 1250; ++code) {
        int c = -1, r = -1;
        // Leaves out codes the register page does not go through, such as 104 to 107 and 1006 to
        // 1008. In the canonical list they would be missing after the write and fail the
        // comparison.
        if ((code < 300 && code % 100 >= 4 && code % 100 <= 7) || (code >= 1000 && code % 100 >= 6 && code % 100 <= 8))
            continue;
        const bool own = map.GetCell(code, c, r);
        // A code that is not its own but is given cell 0, 0 is one that is always recorded. The
        // limit of 30 is on the list so far, both kinds together; once it is reached only
        // always-recorded codes are still added.
        if ((own && codes.size() < 30) || (!own && c == 0 && r == 0))
            codes.push_back(code);
        if (!own && c == 0 && r == 0)
            always.push_back(code);
    }
    kvrSetup(s, 15, codes);
    // A value other than the 313 of kvrSetup, so that a page writing its own fixed value into
    // entry 1 would be noticed.
    s.SetVariable(1, 4242);
    KvrVarRegisters page;
    ASSERT_TRUE(page.SetSetup(s));
    const int count = page.GetSetup(s);
    // The register page's count includes entry 1, hence one more than the codes; the same number
    // goes into entry 0.
    EXPECT_EQ(count, int(codes.size()) + 1);
    EXPECT_EQ(page.CountSelected(), count);
    EXPECT_EQ(kvrList(s), codes);
    EXPECT_EQ(s.GetVariable(1), 4242);
    EXPECT_EQ(s.GetVariable(0), count);
    // A count in entry 0 beyond the list is bounded by it; codes without a cell are dropped.
    kvrSetup(s, 15, {0, 46, 99999});
    s.SetVariable(0, 1e9);
    ASSERT_TRUE(page.SetSetup(s));
    page.GetSetup(s);
    // What remains is code 0 and the always-recorded codes. Code 46 comes back only if it is among
    // those. Sorting and removing doubles covers the case that 0 is one of them too.
    std::vector<int> expected = always;
    expected.insert(expected.begin(), 0);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(kvrList(s), expected);
}

// One checked group cell stands for six consecutive codes. On version 14 the hardware bit chooses
// where they begin: 0xE000 to 0xE005 without it, 0xE09C to 0xE0A1 with it.
TEST(KvrRegisterPage, GroupCellsWriteTheirGroupCodes) {
    struct Case {
        int version;
        bool bit1;
        int first, n, bytesEach;
    };
    const Case cases[] = {{14, false, 0xE000, 6, 0}, {14, true, 0xE09C, 6, 0}, {5, false, 0xE600, 6, 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version * 10 + c.bit1);
        CReadSetupKVR s;
        kvrSetup(s, c.version, {});
        KvrVarRegisters page;
        KvrHardwareInfo hw;
        hw.secondWordBit1 = c.bit1;
        // The hardware is given before the setup is loaded, as it helps decide which codes the
        // page writes.
        page.SetHardware(hw);
        ASSERT_TRUE(page.SetSetup(s));
        // Taken before the click as a base, because a page with nothing checked still writes the
        // always-recorded codes.
        const int before = page.GetSetup(s);
        int sizeBefore = 0;
        page.GetRecordSize(&sizeBefore);
        // Both version 14 cases click the cell of 0xE000, even where the codes written start at
        // 0xE09C: the cell is the same and only the hardware bit differs.
        if (c.version == 14)
            checkMapCell(page, CVarKVRVer14(), 0xE000);
        else
            checkMapCell(page, CVarKVRVer5(), 0xE600);
        EXPECT_EQ(page.GetSetup(s), before + c.n);
        std::vector<int> list = kvrList(s);
        // Must stop the test here, since the next line steps back n places from the end of the
        // list.
        ASSERT_GE(list.size(), size_t(c.n));
        std::vector<int> tail(list.end() - c.n, list.end()), expected;
        for (int i = 0; i < c.n; ++i)
            expected.push_back(c.first + i);
        EXPECT_EQ(tail, expected);
        // On version 5 the six codes add 6 * 144 = 864 bytes to the record. The version 14 cases
        // carry 0 and skip this check.
        if (c.bytesEach) {
            int size = 0;
            page.GetRecordSize(&size);
            EXPECT_EQ(size - sizeBefore, c.n * c.bytesEach);
        }
    }
    // Version 2's map gives the group code no cell: none is written.
    CReadSetupKVR s;
    kvrSetup(s, 2, {});
    KvrVarRegisters page;
    ASSERT_TRUE(page.SetSetup(s));
    page.grid().rowHeadingClick(0);
    page.GetSetup(s);
    for (int code : kvrList(s))
        EXPECT_LT(code, 0xE000);
}

// A page can be focused and asked for its figures before a setup is loaded: it counts no codes and
// gives a record size of 1. After loading, the text of the first row depends on the focus
// argument, 3000 for true and 3001 for false.
TEST(KvrRegisterPage, FirstRowNameFollowsCode324AndMapLessPagesAnswerZero) {
    KvrVarRegisters page;
    page.OnFocus(true);
    EXPECT_EQ(page.CountSelected(), 0);
    int size = 0;
    page.GetRecordSize(&size);
    EXPECT_EQ(size, 1);
    CReadSetupKVR s;
    kvrSetup(s, 16, {});
    ASSERT_TRUE(page.SetSetup(s));
    page.OnFocus(true);
    EXPECT_EQ(page.grid().rowLabel(0).textId, 3000);
    page.OnFocus(false);
    EXPECT_EQ(page.grid().rowLabel(0).textId, 3001);
    page.Finish();
    EXPECT_EQ(page.CountSelected(), 0);
}

TEST(KvrHarmonicPages, RowCountsFollowVersionAndAnalyserType) {
    // The analyser type is shared state that is read when a page is created, so it has to be set
    // before the pages below.
    KvrSetupContext().g_kvrType = 1;
    struct Case {
        KvrVarHarmonic::Kind kind;
        int version, rows;
    };
    const Case cases[] = {{KvrVarHarmonic::Kind::Current, 16, 25}, {KvrVarHarmonic::Kind::Voltage, 15, 26},
                          {KvrVarHarmonic::Kind::Voltage, 13, 41}, {KvrVarHarmonic::Kind::Current, 12, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CReadSetupKVR s;
        kvrSetup(s, c.version, {});
        KvrVarHarmonic page(c.kind);
        ASSERT_TRUE(page.SetSetup(s));
        EXPECT_EQ(page.grid().rowCount(), c.rows);
    }
    // The page is created under type 0 and loaded under type 1. It keeps its 15 rows, where a
    // version 12 page created under type 1 has 25, so for this version loading does not work out
    // the rows again.
    KvrSetupContext().g_kvrType = 0;
    KvrVarHarmonic created(KvrVarHarmonic::Kind::Current); // 15 rows when created
    KvrSetupContext().g_kvrType = 1;
    CReadSetupKVR s;
    kvrSetup(s, 12, {});
    ASSERT_TRUE(created.SetSetup(s));
    EXPECT_EQ(created.grid().rowCount(), 15);
    KvrSetupContext().g_kvrType = 2;
}

// A harmonic page counts and writes only its own codes and appends them to the list it is given.
// Its GetSetup answers the number appended, unlike the register page, whose count covers the whole
// list and entry 1.
TEST(KvrHarmonicPages, CodesAppendAfterTheRegistersWithTheGroupCodes) {
    CReadSetupKVR s;
    kvrSetup(s, 20, {0, 510});
    KvrVarHarmonic page(KvrVarHarmonic::Kind::Voltage);
    ASSERT_TRUE(page.SetSetup(s));
    EXPECT_EQ(page.CountSelected(), 1);
    kvrSetup(s, 20, {0});
    EXPECT_EQ(page.GetSetup(s), 1);
    EXPECT_EQ(kvrList(s), std::vector<int>({0, 510}));
    page.grid().cellClick(0, 0); // the group row
    // The list is cut back to the register code before each write. Since the page appends, 510
    // would otherwise be in the list twice.
    kvrSetup(s, 20, {0});
    // Four codes are appended: 510, still checked from the load, and the three codes of the group
    // cell.
    EXPECT_EQ(page.GetSetup(s), 4);
    EXPECT_EQ(kvrList(s), std::vector<int>({0, 510, 0xE000, 0xE001, 0xE002}));
    // Nothing checked appends nothing.
    KvrVarHarmonic current(KvrVarHarmonic::Kind::Current);
    kvrSetup(s, 16, {0});
    ASSERT_TRUE(current.SetSetup(s));
    EXPECT_EQ(current.GetSetup(s), 0);
    EXPECT_EQ(kvrList(s), std::vector<int>({0}));
}

// Parameter 46 gives the number of rows, held between 1 and 20: 10 stays 10, 0 becomes 1 and 500
// becomes 20.
TEST(KvrHarmonicPages, FlickerRowsComeFromParameter46Clamped) {
    struct Case {
        double p46;
        int rows;
    };
    for (const Case c : {Case{10, 10}, Case{0, 1}, Case{500, 20}}) {
        SCOPED_TRACE(c.p46);
        CReadSetupKVR s;
        kvrSetup(s, 22, {906});
        s.SetParam(46, c.p46);
        KvrVarHarmonic page(KvrVarHarmonic::Kind::Flicker);
        KvrHardwareInfo hw;
        // Bit 19 of the hardware word is the flicker option. Without it the load still succeeds
        // but checks nothing, as the end of the test shows.
        hw.word = 1u << 19;
        page.SetHardware(hw);
        ASSERT_TRUE(page.SetSetup(s));
        EXPECT_EQ(page.grid().rowCount(), c.rows);
        // Rows are labelled from 1, so the last label equals the row count.
        EXPECT_EQ(page.grid().rowLabel(c.rows - 1).number, c.rows);
        EXPECT_TRUE(page.grid().IsChecked(1, 0));
    }
    // Without the flicker option the page reads nothing.
    CReadSetupKVR s;
    kvrSetup(s, 22, {906});
    KvrVarHarmonic page(KvrVarHarmonic::Kind::Flicker);
    ASSERT_TRUE(page.SetSetup(s));
    EXPECT_EQ(page.CountSelected(), 0);
}

TEST(KvrRegisterPage, EveryVersionGroupGivesBackItsCanonicalList) {
    // Per version: the first 25 codes with cells of their own and every always-recorded code, ascending, read
    // into the grid and written back unchanged.
    const uint32_t hardware = 0x01000000; // model class 0
    for (const int version : {2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22}) {
        SCOPED_TRACE(version);
        KvrSetupContext().g_maxVariables = 300;
        // An empty setup is loaded and written first, which makes the page itself tell which codes
        // it always records for this version.
        CReadSetupKVR probe;
        kvrSetup(probe, version, {});
        KvrVarRegisters page;
        KvrHardwareInfo hw;
        hw.word = hardware;
        page.SetHardware(hw);
        ASSERT_TRUE(page.SetSetup(probe));
        page.GetSetup(probe);
        const std::vector<int> always = kvrList(probe); // nothing checked: the always-recorded codes
        std::unique_ptr<CVar> map;
        // Several versions share a map, and the numbers of version and class need not agree:
        // version 2 uses CVarKVRVer1, version 7 CVarKVRVer6, and 20 the map of 15. Only the last
        // map also takes the hardware word, which must be the one given to the page.
        switch (version) {
        case 2: map = std::make_unique<CVarKVRVer1>(); break;
        case 4: map = std::make_unique<CVarKVRVer4>(); break;
        case 5: map = std::make_unique<CVarKVRVer5>(); break;
        case 7: map = std::make_unique<CVarKVRVer6>(); break;
        case 8: map = std::make_unique<CVarKVRVer8>(); break;
        case 9: map = std::make_unique<CVarKVRVer9>(); break;
        case 10: map = std::make_unique<CVarKVRVer10>(); break;
        case 11: map = std::make_unique<CVarKVRVer11>(); break;
        case 12: map = std::make_unique<CVarKVRVer12>(); break;
        case 13: map = std::make_unique<CVarKVRVer13>(); break;
        case 14: map = std::make_unique<CVarKVRVer14>(); break;
        case 15: case 20: map = std::make_unique<CVarKVRVer15>(); break;
        case 16: case 19: case 21: map = std::make_unique<CVarKVRVer16>(); break;
        default: map = std::make_unique<CVarKVRVer22>(hardware); break;
        }
        std::vector<int> canonical;
        int own = 0;
        for (int code = 0; code < 1250; ++code) {
            int c = -1, r = -1;
            const bool mine = map->GetCell(code, c, r);
            const bool visited = !((code < 300 && code % 100 >= 4 && code % 100 <= 7) ||
                                   (code >= 1000 && code < 1300 && code % 100 >= 6 && code % 100 <= 8));
            // A cell in a column the grid does not have cannot be chosen.
            const bool shown = mine && c < page.grid().layout().columns;
            // The counter moves only for codes that are visited and shown, so the first 25 of
            // these pass. Later ones get in only if they are always recorded, and a code that is
            // both is added once.
            if (visited && ((shown && own++ < 25) || std::count(always.begin(), always.end(), code)))
                canonical.push_back(code);
        }
        CReadSetupKVR s;
        kvrSetup(s, version, canonical);
        // The page that served the probe is loaded again, so this also relies on a load replacing
        // the earlier state.
        ASSERT_TRUE(page.SetSetup(s));
        EXPECT_EQ(page.GetSetup(s), int(canonical.size()) + 1);
        EXPECT_EQ(kvrList(s), canonical);
    }
}

TEST(MrxVariablePages, BothMrxdVersionsGiveBackTheirCanonicalList) {
    // The first 120 register codes with cells (pair codes as two entries) and every harmonic code, in the order
    // the pages write them, read into the grids and written back unchanged.
    for (const int firmware : {100, 103}) {
        SCOPED_TRACE(firmware);
        std::unique_ptr<CVar> map;
        if (firmware == 103)
            map = std::make_unique<CVarMRXDVer2>();
        else
            map = std::make_unique<CVarMRXD>();
        // The codes 372 to 377 have cells only in the version 2 map. They are placed behind the
        // others, so they are used only if fewer than 120 register codes come before them.
        std::vector<int> registers = ownCodes(*map, 0, 185), extra = ownCodes(*map, 372, 377);
        registers.insert(registers.end(), extra.begin(), extra.end());
        EXPECT_EQ(extra.size(), firmware == 103 ? 6u : 0u);
        std::vector<int> canonical;
        // 120 cells stay below the grid's maximum of 126, so no code is refused while loading. The
        // limit counts cells; pair codes make the list longer.
        for (size_t i = 0; i < registers.size() && i < 120; ++i) {
            canonical.push_back(registers[i]);
            if (registers[i] >= 132 && registers[i] <= 167)
                canonical.push_back(registers[i] + 1);
        }
        for (int code : ownCodes(*map, 186, 355))
            canonical.push_back(code);
        CReadSetupMRXD s;
        s.SetSetupVersionFromFirmware(firmware);
        setList(s, canonical);
        MrxVarPage regs(MrxVarPage::Kind::MrxdRegisters), harm(MrxVarPage::Kind::MrxdHarmonic);
        ASSERT_TRUE(regs.SetSetup(s));
        ASSERT_TRUE(harm.SetSetup(s));
        // CountSelected counts list entries, two for a pair cell, so the two pages together must
        // match the length of the list.
        EXPECT_EQ(regs.CountSelected() + harm.CountSelected(), int(canonical.size()));
        setList(s, {});
        ASSERT_TRUE(regs.GetSetup(s));
        ASSERT_TRUE(harm.GetSetup(s));
        EXPECT_EQ(listOf(s), canonical);
    }
}

TEST(KvrHarmonicPages, EveryPageGivesBackItsCanonicalList) {
    // Every code a page shows (its rows depend on version and analyser type), then its group codes, appended
    // after the register codes, read into the grid and written back unchanged.
    KvrSetupContext().g_kvrType = 1;
    const uint32_t flickerOption = 1u << 19;
    struct Case {
        KvrVarHarmonic::Kind kind;
        int version;
        std::vector<int> groupCodes;
    };
    const Case cases[] = {
        {KvrVarHarmonic::Kind::Current, 16, {}},
        {KvrVarHarmonic::Kind::Current, 12, {}},
        {KvrVarHarmonic::Kind::Voltage, 15, {0xE000, 0xE001, 0xE002}},
        {KvrVarHarmonic::Kind::Voltage, 13, {0xE000, 0xE001, 0xE002}},
        {KvrVarHarmonic::Kind::Voltage, 16, {}}, // the version-9 map: no group cell
        {KvrVarHarmonic::Kind::Flicker, 22, {965, 966, 967}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version * 10 + int(c.kind));
        CReadSetupKVR probe;
        kvrSetup(probe, c.version, {0});
        // 20 is the upper limit for the flicker rows, so the flicker page shows as many codes as
        // it can. The other kinds do not take their rows from it.
        probe.SetParam(46, 20);
        KvrVarHarmonic page(c.kind);
        KvrHardwareInfo hw;
        hw.word = flickerOption; // model class 0
        page.SetHardware(hw);
        // Loading the probe settles the grid's rows and columns, which are needed below to decide
        // which codes can be in the list at all.
        ASSERT_TRUE(page.SetSetup(probe));
        // The map depends on the kind of page as well as on the version: at version 16 the current
        // page uses CVarKVRVer16 but the voltage page CVarKVRVer9.
        std::unique_ptr<CVar> map;
        if (c.kind == KvrVarHarmonic::Kind::Flicker)
            map = std::make_unique<CVarKVRVer22>(flickerOption);
        else if (c.version == 15)
            map = std::make_unique<CVarKVRVer15>();
        else if (c.version == 13)
            map = std::make_unique<CVarKVRVer11>();
        else if (c.version == 16 && c.kind == KvrVarHarmonic::Kind::Current)
            map = std::make_unique<CVarKVRVer16>();
        else if (c.version == 16)
            map = std::make_unique<CVarKVRVer9>();
        else
            map = std::make_unique<CVarKVRVer8>();
        // Code 0 stands for the register codes that come first in the list. It has to stay in
        // place although this page neither shows nor counts it.
        std::vector<int> canonical{0};
        const bool flicker = c.kind == KvrVarHarmonic::Kind::Flicker;
        for (int code = flicker ? 905 : 500; code <= (flicker ? 964 : 799); ++code) {
            int col = -1, row = -1;
            const bool own = flicker ? map->GetExtraCell(code, col, row) : map->GetHarmonicCell(code, col, row);
            // A code whose cell lies outside the grid cannot be checked and would be lost on the
            // way back, so it is left out.
            if (own && row < page.grid().rowCount() && col < page.grid().layout().columns)
                canonical.push_back(code);
        }
        // Guards against an empty comparison: if the map gave no cells, the round trip would pass
        // without testing anything.
        ASSERT_GT(canonical.size(), 20u);
        canonical.insert(canonical.end(), c.groupCodes.begin(), c.groupCodes.end());
        CReadSetupKVR s;
        kvrSetup(s, c.version, canonical);
        // This is a new setup object, so it needs parameter 46 as well; the rows of the flicker
        // page follow the setup being loaded.
        s.SetParam(46, 20);
        ASSERT_TRUE(page.SetSetup(s));
        // Leaves only the register code in the list while the page keeps its checks, so the codes
        // read back come from the grid. One less than the canonical list is appended, as 0 is
        // already there.
        kvrSetup(s, c.version, {0});
        EXPECT_EQ(page.GetSetup(s), int(canonical.size()) - 1);
        EXPECT_EQ(kvrList(s), canonical);
    }
    KvrSetupContext().g_kvrType = 2;
}
