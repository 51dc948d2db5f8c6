// The variable pages without widgets: setup lists into checked cells and back, counts, list ends and the KVR
// record accounting, against the families' variable maps.
#include "comms/setup/VarPages.h"

#include "comms/setup/CReadSetupMRXC.h"
#include "comms/setup/CReadSetupMRXD.h"
#include "comms/setup/CVarMRXC.h"
#include "comms/setup/CVarMRXD.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class Setup>
void setList(Setup& s, const std::vector<int>& codes) {
    for (int i = 0; i < Setup::kListSize; ++i)
        s.SetVariable(i, i < int(codes.size()) ? codes[size_t(i)] : -1);
}

template <class Setup>
std::vector<int> listOf(const Setup& s) {
    std::vector<int> out;
    for (int i = 0; i < Setup::kListSize && s.GetVariable(i) != -1; ++i)
        out.push_back(int(s.GetVariable(i)));
    return out;
}

std::vector<int> ownCodes(const CVar& map, int first, int last, bool own = true) {
    std::vector<int> out;
    for (int code = first; code <= last; ++code) {
        int c = -1, r = -1;
        if (map.GetCell(code, c, r) == own && c != -1 && r != -1 && (own || r >= 0))
            out.push_back(code);
    }
    return out;
}

} // namespace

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

TEST(MrxVariablePages, MrxdPairCodesTakeOneCellAndTwoEntries) {
    CReadSetupMRXD s;
    setList(s, {134, 135, 200});
    MrxVarPage regs(MrxVarPage::Kind::MrxdRegisters), harm(MrxVarPage::Kind::MrxdHarmonic);
    ASSERT_TRUE(regs.SetSetup(s));
    ASSERT_TRUE(harm.SetSetup(s));
    EXPECT_EQ(regs.grid().GetCheckedCount(), 1);
    EXPECT_EQ(regs.CountSelected(), 2);
    EXPECT_EQ(harm.CountSelected(), 1);
    ASSERT_TRUE(regs.GetSetup(s));
    ASSERT_TRUE(harm.GetSetup(s));
    EXPECT_EQ(listOf(s), std::vector<int>({134, 135, 200}));
    // With no register chosen the harmonic codes start at entry 0.
    setList(s, {200, 217});
    ASSERT_TRUE(regs.SetSetup(s));
    ASSERT_TRUE(harm.SetSetup(s));
    ASSERT_TRUE(regs.GetSetup(s));
    ASSERT_TRUE(harm.GetSetup(s));
    EXPECT_EQ(listOf(s), std::vector<int>({200, 217}));
}

TEST(MrxVariablePages, MrxcTariffPairsFollowTheRegistersAndFillTheList) {
    CVarMRXC map;
    const std::vector<int> registers = ownCodes(map, 0, 179);
    std::vector<int> tariffs;
    for (int code = 132; code <= 179; ++code) {
        int c = -1, r = -1;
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
    regs.grid().onMaximum = [&](int m) { maxima.push_back(m); };
    ASSERT_TRUE(regs.SetSetup(s));
    ASSERT_TRUE(tarif.SetSetup(s));
    EXPECT_TRUE(maxima.empty());
    EXPECT_EQ(regs.CountSelected() + tarif.CountSelected(), 180);
    setList(s, {});
    ASSERT_TRUE(regs.GetSetup(s));
    ASSERT_TRUE(tarif.GetSetup(s));
    EXPECT_EQ(listOf(s), full);
    // One tariff cell: its even and odd code after the last register code.
    setList(s, {0, 1, tariffs[2]});
    ASSERT_TRUE(regs.SetSetup(s));
    ASSERT_TRUE(tarif.SetSetup(s));
    ASSERT_TRUE(regs.GetSetup(s));
    ASSERT_TRUE(tarif.GetSetup(s));
    EXPECT_EQ(listOf(s), std::vector<int>({0, 1, tariffs[2], tariffs[2] + 1}));
}

TEST(MrxVariablePages, TooManyCodesGiveOneMessageAndAFullListStops) {
    CVarMRXD map;
    std::vector<int> codes = ownCodes(map, 0, 185);
    ASSERT_GT(codes.size(), 126u);
    std::vector<int> written;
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
    EXPECT_EQ(maxima, std::vector<int>{126});
    EXPECT_EQ(regs.grid().GetCheckedCount(), 126);
    ASSERT_TRUE(regs.GetSetup(s));
    EXPECT_EQ(listOf(s), written);
    // Appending past the list's end stops there with one report.
    MrxVarPage harm(MrxVarPage::Kind::MrxdHarmonic);
    setList(s, {200, 217});
    ASSERT_TRUE(harm.SetSetup(s));
    setList(s, std::vector<int>(377, 1));
    int reports = 0;
    harm.onListFull = [&](int entries) {
        ++reports;
        EXPECT_EQ(entries, 378);
    };
    EXPECT_FALSE(harm.GetSetup(s));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(s.GetVariable(377), 200);
    EXPECT_EQ(s.GetVariable(378), -1);
}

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
    const Case cases[] = {{46, 8}, {51, 8}, {52, 2}, {314, 2}, {500, 4}, {501, 2}, {550, 4}, {800, 4}, {802, 4},
                          {803, 2}, {814, 2}, {366, 1}, {901, 1}, {902, 4}, {965, 1}, {1013, 2}, {0, 4},
                          {0xE600, 144}, {0xE000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(KvrVariableBytes(c.code, nullptr), c.bytes) << c.code;
    EXPECT_EQ(KvrPlainCode(46 + 0x8000), 46);
    EXPECT_EQ(KvrPlainCode(501 + 0x4000), 501);
    EXPECT_EQ(KvrPlainCode(0xE09C), 0xE09C);
    EXPECT_EQ(KvrPlainCode(-1), -1);
}
