// The parameter editors' rules from tables: page rounding, packed dates, typing, ranges, acceptance and the
// memory partitions.

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/ParamEditing.h"
#include "comms/shell/DialmarkUtils.h"

#include <gtest/gtest.h>

#include "setup_fakes.h"

namespace {

// Runs the editors' free functions on rows built by row(), which sets the bounds only when both
// flags are true. Typed text goes with a row to an Accept function, whose verdict carries a
// refusal code or the value to store. The partition functions also read the shared KVR setup
// context, so their test changes it under a Context, and the order of its steps matters because
// accepted edits change the spare bytes there.
CParamLBObjNumeric row(int code, double value, double min, double max, bool hasMin = true, bool hasMax = true) {
    return setuptest::paramRow(code, value, min, max, hasMin && hasMax);
}

// The KVR setup context for a test, put back afterwards.
struct Context {
    CKvrSetupContext saved = KvrSetupContext();
    CKvrSetupContext& c = KvrSetupContext();
    ~Context() {
        // The fields are copied back first, then the version goes through its setter, the same way
        // the test changed it.
        c = saved;
        c.SetSetupVersion(saved.g_setupVersion, saved.g_eventOption);
    }
};

} // namespace

// A page is 4096 bytes. Mode 0 goes up once the part over a page passes a limit between 1842 and
// 1844 bytes, about 45% of a page. Mode 2 goes up for a single byte over, while modes 1 and 7 go
// down even with 4000 over. Exact pages and 0 stay as they are.
TEST(ParamEditing, RoundToPage) {
    struct Case {
        int64_t bytes;
        int mode;
        int64_t out;
    } cases[] = {{12288 + 1842, 0, 12288}, {12288 + 1844, 0, 16384}, {8192, 2, 8192}, {8193, 2, 12288},
                 {12288 + 4000, 1, 12288}, {12288 + 4000, 7, 12288}, {0, 0, 0},       {0, 2, 0}};
    for (const auto& c : cases) {
        int64_t b = c.bytes;
        RoundToPage(b, c.mode);
        EXPECT_EQ(b, c.out) << c.bytes << " mode " << c.mode;
    }
}

TEST(ParamEditing, PackDateTime) {
    const fx::datetime::Civil date{2024, 3, 5, 0, 0, 0}, time{0, 0, 0, 17, 8, 9};
    // The year is counted from 1992, so 2024 is stored as 32 and 1998 as 6. The day starts at bit
    // 17, so a time-only value has nothing from that bit upwards.
    EXPECT_EQ(PackDateTime(date, time, false), (32u << 26) | (3u << 22) | (5u << 17) | (17u << 12) | (8u << 6) | 9u);
    const uint32_t timeOnly = PackDateTime(date, time, true);
    EXPECT_EQ(timeOnly >> 17, 0u);
    EXPECT_EQ(timeOnly, (17u << 12) | (8u << 6) | 9u);
    EXPECT_EQ(PackDateTime({1998, 1, 2, 0, 0, 0}, {}, false) >> 26, 6u);
}

TEST(ParamEditing, Typing) {
    // A whole number loses its point but keeps the digits after it, so 1.5 becomes 15, and the
    // text is cut at 16 characters.
    const std::pair<const char*, const char*> whole[] = {{"12a", "12"}, {"-5", "-5"}, {"1.5", "15"},
                                                         {"12345678901234567", "1234567890123456"}};
    for (const auto& [typed, left] : whole)
        EXPECT_EQ(FilterWholeNumberTyping(typed).text, left) << typed;
    // A comma turns into a point, a second separator is dropped and a lone minus is removed.
    const std::pair<const char*, const char*> real[] = {{"1,5", "1.5"}, {"-", ""}, {"1.5.", "1.5"},
                                                        {"2.5,", "2.5"}, {"12a", "12"}};
    for (const auto& [typed, left] : real)
        EXPECT_EQ(FilterRealNumberTyping(typed).text, left) << typed;
    // One character was taken out, so the caret has to move back by one.
    EXPECT_EQ(FilterRealNumberTyping("1x").caretBack, 1);
}

// Some codes convert the typed number before it is stored. Code 304 stores 100 minus the entry, so
// 10 gives 90. Code 302 stores ten times the entry: 49.9 gives 499, while 66 would be 660, above
// 650. For code 338, 12.5 gives 125 and 20.5 is refused, as 205 exceeds 200.
TEST(ParamEditing, NumberEditorsRangesAndResults) {
    struct Case {
        CParamLBObjNumeric r;
        bool real;
        const char* text;
        int refusal;
        double result;
    } cases[] = {
        {row(304, 30, 10, 90), false, "10", 0, 90},   {row(304, 30, 10, 90), false, "90", 0, 10},
        {row(304, 30, 10, 90), false, "95", 5215, 0}, {row(302, 500, 450, 650), true, "49.9", 0, 499},
        {row(302, 500, 450, 650), true, "66", 5215, 0}, {row(301, 230, 50, 500), true, "230.7", 0, 230.7},
        {row(301, 230, 50, 500), true, "500.9", 5002, 0}, {row(338, 0, 0, 200), false, "12.5", 0, 125},
        {row(338, 0, 0, 200), false, "20.5", 5215, 0}, {row(999, 5, 0, 10), false, "x", 5214, 0},
        {row(327, 1, 0, 2), true, "5", 5002, 0},       {row(327, 1, 0, 2, false, false), true, "5", 0, 5},
    };
    for (auto& c : cases) {
        const EditorVerdict v = c.real ? AcceptRealNumber(c.r, c.text) : AcceptWholeNumber(c.r, c.text, 0, WholeNumberRange(c.r));
        EXPECT_EQ(v.refusal, c.refusal) << c.r.GetCode() << " " << c.text;
        EXPECT_EQ(v.accepted, c.refusal == 0);
        if (v.accepted) {
            EXPECT_DOUBLE_EQ(v.result, c.result) << c.r.GetCode() << " " << c.text;
        }
    }
    // The display of a 302 row: stored 500 shows 50, the bounds 45 and 65.
    const CParamLBObjNumeric hz = row(302, 500, 450, 650);
    EXPECT_EQ(RealNumberScale(hz), 10);
    EXPECT_EQ(RealNumberRange(hz).lower, 45);
    EXPECT_EQ(RealNumberRange(hz).upper, 65);
    EXPECT_EQ(WholeNumberRange(row(304, 30, 10, 90)).lower, 10);
}

TEST(ParamEditing, OptionsDatesAndTexts) {
    // With bounds, -1 falls below the minimum 0 and is refused; without them it passes through
    // unchanged.
    EXPECT_EQ(AcceptOption(row(3010, 0, 0, 30), -1).refusal, 5003);
    EXPECT_EQ(AcceptOption(row(3010, 0, 0, 30, false, false), -1).result, -1);
    EXPECT_EQ(AcceptOption(row(3010, 0, 0, 30), 5).result, 5);
    EXPECT_EQ(AcceptDate(row(308, 0, 0, 100), 200).refusal, 5002);
    EXPECT_EQ(AcceptDate(row(308, 0, 0, 100, false, false), 200).result, 200);
    const struct {
        int code;
        size_t length;
        bool ok;
    } texts[] = {{9, 8, true}, {9, 9, false}, {10, 16, true}, {10, 17, false}, {1000, 9, false},
                 {-3, 199, true}, {-3, 200, false}, {42, 16, true}, {42, 17, false}};
    for (const auto& t : texts) {
        // Starting at -1 shows that AcceptText also writes the refusal on success, as 0.
        int refusal = -1;
        EXPECT_EQ(AcceptText(t.code, std::string(t.length, 'a'), refusal), t.ok) << t.code << " " << t.length;
        EXPECT_EQ(refusal, t.ok ? 0 : 5031);
    }
    EXPECT_EQ(TextEditorLimit(1000), 8);
    EXPECT_EQ(TextEditorLimit(-3), 199);
    EXPECT_EQ(TextEditorLimit(42), 16);
}

// Record counts are typed but kilobytes are stored. Here a record takes 222 bytes and the header
// another 222, and one further record is set aside.
TEST(ParamEditing, MemoryPartitions) {
    Context ctx;
    ctx.c.g_memType = 1;
    ctx.c.SetSetupVersion(18, false);
    ctx.c.g_stdMemoryKB = 100;
    ctx.c.g_stdRecordBytes = 0;
    ctx.c.g_freeMemoryBytes = 1000;
    ctx.c.g_partitionKB[3] = 64;
    const PartitionLayout l = GetPartitionLayout(353);
    ASSERT_EQ(l.minimum, 1);
    CParamLBObjNumeric events = row(353, 64, 0, 0, false, false);
    const double opened = events.EditorStart();
    const EntryRange range = WholeNumberRange(events);
    // (100 KB + 64 KB, rounded down to pages, - header - one record) / record.
    EXPECT_EQ(range.upper, static_cast<double>((164 * 1024 - 222 - 222) / 222));

    // Growing by more than the standard file's memory and the spare bytes is refused.
    const std::string big = std::to_string(static_cast<int>(opened) + 100);
    // The range was worked out with 100 KB and is still passed in, so the entry is refused for
    // memory, not for range. 100 more records need 22200 bytes, but only 10240 + 1000 are there.
    ctx.c.g_stdMemoryKB = 10;
    EXPECT_EQ(AcceptWholeNumber(events, big, opened, range).refusal, 5033);
    // A refused entry must leave the spare bytes untouched.
    EXPECT_EQ(ctx.c.g_freeMemoryBytes, 1000);
    // Within it, the growth takes the spare bytes, which never go below 0.
    ctx.c.g_stdMemoryKB = 100;
    const EditorVerdict grown = AcceptWholeNumber(events, big, opened, range);
    ASSERT_TRUE(grown.accepted);
    EXPECT_EQ(ctx.c.g_freeMemoryBytes, 0);
    // The count plus the extra record and the header is rounded in mode 0, which can go down. For
    // example, 393 records need 395 * 222 = 87690 bytes, 1674 over 21 pages, and so give 84 KB.
    int64_t expected = (1 + static_cast<int64_t>(opened) + 100) * 222 + 222;
    RoundToPage(expected, 0);
    EXPECT_EQ(grown.result, static_cast<double>(expected / 1024));
    // Shrinking is never refused, with no memory left at all, and gives the bytes back.
    ctx.c.g_stdMemoryKB = 0;
    const int smallest = static_cast<int>(range.lower);
    // The accepted growth left 0 spare bytes, so whatever is there afterwards came from this
    // shrink.
    const EditorVerdict shrunk = AcceptWholeNumber(events, std::to_string(smallest), opened, range);
    ASSERT_TRUE(shrunk.accepted);
    EXPECT_GT(ctx.c.g_freeMemoryBytes, 0);
    EXPECT_EQ(AcceptWholeNumber(events, std::to_string(smallest - 1), opened, range).refusal, 5215);

    // Code 352: a lower bound of 0 becomes 1, so 0 records are refused.
    ctx.c.SetSetupVersion(0, false);
    ctx.c.g_stdMemoryKB = 100;
    // Confirms that the layout itself gives 0, so the lower bound of 1 below comes from
    // WholeNumberRange.
    ASSERT_EQ(GetPartitionLayout(352).minimum, 0);
    CParamLBObjNumeric harmonics = row(352, 8, 0, 0, false, false);
    EXPECT_EQ(WholeNumberRange(harmonics).lower, 1);
    EXPECT_EQ(AcceptWholeNumber(harmonics, "0", harmonics.EditorStart(), WholeNumberRange(harmonics)).refusal, 5215);
}
