// The commands and replies of the password, PIN and clock dialogs, against hand-written texts.

#include "comms/shell/DialmarkAccess.h"

#include <gtest/gtest.h>

using fx::datetime::Civil;

namespace {
// The pointer reaches into the string's own storage, so the string must outlive the parse and stay
// unchanged meanwhile; n() gives the length that goes with it.
const uint8_t* b(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int n(const std::string& s) { return static_cast<int>(s.size()); }
} // namespace

TEST(DialmarkAccess, DeviceTimeTextsWithTheirPivots) {
    // The pivot splits the two-digit years: those below it fall in the 2000s, the others in the
    // 1900s. With 88, "87" gives 2087 and "88" gives 1988; with 79, "78" gives 2078 and "80" gives
    // 1980.
    struct Row {
        const char* text;
        int pivot;
        int year; // 0: refused
    } rows[] = {{"29/03/26 02:00:00", 88, 2026}, {"01/01/87 00:00:00", 88, 2087}, {"01/01/88 00:00:00", 88, 1988},
                {"01/01/80 00:00:00", 79, 1980}, {"01/01/78 00:00:00", 79, 2078}, {"29/02/25 00:00:00", 88, 0},
                {"31/04/25 00:00:00", 88, 0},    {"01/13/25 00:00:00", 88, 0},    {"01/01/25 24:00:00", 88, 0},
                {"1/01/25 00:00:00", 88, 0},     {"01-01-25 00:00:00", 88, 0},    {"", 88, 0}};
    for (const auto& r : rows) {
        const auto t = DeviceTextToCivil(r.text, r.pivot);
        EXPECT_EQ(t ? t->year : 0, r.year) << r.text;
    }
}

TEST(DialmarkAccess, ChangeDateCommands) {
    // The forward time has 17 minutes and 5 seconds, yet the command carries 02:00:00: only the
    // whole hour goes out.
    const Civil forward{2026, 3, 29, 2, 17, 5}, back{2026, 10, 25, 3, 0, 0};
    EXPECT_EQ(ChangeDateCommand(false, true, forward, back), "WCD29/03/26 02:00:00 0E10 25/10/26 03:00:00 F1F0");
    EXPECT_EQ(ChangeDateCommand(true, true, forward, back), "WCA29/03/26 02:00:00 0E10 25/10/26 03:00:00 F1F0");
    EXPECT_EQ(ChangeDateCommand(false, false, forward, back), "WCD00/00/00 00:00:00 0000 00/00/00 00:00:00 0000");
    EXPECT_EQ(ChangeDateCommand(true, false, forward, back), "WCA00/00/00 00:00:00 0000 00/00/00 00:00:00 0000");
}

TEST(DialmarkAccess, ChangeDateRepliesNeedFortySevenCharacters) {
    // The pieces add up to 3 + 17 + 6 + 17 + 5 + 3 = 51 characters. A length of 46 still covers
    // both dates but ends inside the last hex group, and is refused.
    const std::string reply = "$07" "29/03/26 02:00:00" " 0E10 " "25/10/26 03:00:00" " F1F0" "4B\n";
    ASSERT_EQ(reply.size(), 51u);
    std::optional<Civil> f, k;
    ASSERT_TRUE(ParseChangeDates(b(reply), n(reply), f, k));
    ASSERT_TRUE(f && k);
    EXPECT_EQ(f->month, 3);
    EXPECT_EQ(f->hour, 2);
    EXPECT_EQ(k->day, 25);
    EXPECT_FALSE(ParseChangeDates(b(reply), 46, f, k));
    // All-zero dates are a well-formed reply, so the parse succeeds, but both optionals must come
    // back empty although the first parse filled them.
    const std::string zeros = "$07" "00/00/00 00:00:00" " 0000 " "00/00/00 00:00:00" " 0000" "4B\n";
    ASSERT_TRUE(ParseChangeDates(b(zeros), n(zeros), f, k));
    EXPECT_FALSE(f);
    EXPECT_FALSE(k);
}

TEST(DialmarkAccess, DifRepliesAndThePeriodText) {
    // "$07" and the 12-character file name, the first record at 15, the last right after it at 32.
    const std::string reply = "$07STD-PROG.STD" "01/02/25 00:10:00" "15/03/25 13:20:30" "9C\n";
    std::optional<Civil> first, last;
    ASSERT_TRUE(ParseDifReply(b(reply), n(reply), first, last));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->month, 2);
    EXPECT_EQ(last->second, 30);
    EXPECT_FALSE(ParseDifReply(b(reply), 40, first, last)); // too short to hold the last time
    EXPECT_EQ(PeriodText(*first, *last), "01/02/25 00:10:0015/03/25 13:20:30");
}

TEST(DialmarkAccess, PasswordAndPinCommands) {
    EXPECT_EQ(PasswordChangeCommand("1234", "5678"), "WPS12345678");
    // A four-character PIN is padded with "****" to eight, old one first, and the flag goes out as
    // the last digit.
    EXPECT_EQ(PinCommand("1111", "2222", true), "WPI1111**** 2222**** 1");
    EXPECT_EQ(PinCommand("1111", "2222", false), "WPI1111**** 2222**** 0");
    EXPECT_EQ(PukCommand("12345678"), "WPU12345678");
    EXPECT_TRUE(IsPasswordText("aZ09"));
    EXPECT_TRUE(IsPasswordText(""));
    EXPECT_FALSE(IsPasswordText("ab.c"));
    EXPECT_FALSE(IsPasswordText("a b"));
    EXPECT_TRUE(IsMrxdPasswordText("0042"));
    EXPECT_FALSE(IsMrxdPasswordText("abcd"));
    EXPECT_FALSE(IsMrxdPasswordText("123"));
}

TEST(DialmarkAccess, RteCodesAndMrxcCompanions) {
    EXPECT_EQ(RteMessageText(0), 324);
    EXPECT_EQ(RteMessageText(20), 5057);
    // Code 3 becomes 5060 + 3. Code 20 has a text of its own outside that rule, and 39 would land
    // on 5099.
    EXPECT_EQ(RteMessageText(3), 5063);
    EXPECT_EQ(RteMessageText(39), 0); // 5099 is another message: the generic text instead
    // The companion's extension keeps the case of the one given. Mixed case such as "Mxe", and
    // extensions without a companion, give an empty name.
    EXPECT_EQ(MrxcCompanionFile("A0000001.MXE"), "A0000001.MXP");
    EXPECT_EQ(MrxcCompanionFile("a0000001.mxp"), "a0000001.mxe");
    EXPECT_EQ(MrxcCompanionFile("A0000001.MRX"), "A0000001.MXX");
    EXPECT_EQ(MrxcCompanionFile("A0000001.MXT"), "A0000001.MXX");
    EXPECT_EQ(MrxcCompanionFile("A0000001.Mxe"), "");
    EXPECT_EQ(MrxcCompanionFile("STD-PROG.STD"), "");
}
