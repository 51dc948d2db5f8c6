// The KVR parameter rows: the shown rows of every group of setup versions against a golden list written from the
// row tables, the hardware adjustment of the newest table, the unit conversions between image and rows, and the
// steps after an edit that keep the memory budget in step.

#include "comms/setup/KvrParamRows.h"
#include "comms/setup/KvrSetupPlan.h"
#include "comms/shell/DialmarkUtils.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CReadSetupKVR.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A setup of version `v` with every parameter 0 (no file behind it).
struct Image {
    CReadSetupKVR image;
    explicit Image(int v) {
        char text[8];
        std::snprintf(text, sizeof text, "%06d", v);
        image.SetHeader("", "", text, 0);
        for (int n = 0; n <= CReadSetupKVR::kExtendedLast; ++n)
            image.SetParam(n, 0);
    }
};

CParamLBObj* byCode(const KvrParamRows& rows, int code) {
    for (const auto& r : rows.Rows())
        if (r->GetCode() == code)
            return r.get();
    return nullptr;
}
size_t positionOf(const KvrParamRows& rows, int code) {
    for (size_t i = 0; i < rows.Rows().size(); ++i)
        if (rows.Rows()[i]->GetCode() == code)
            return i;
    return rows.Rows().size();
}

std::string key(const KvrRowDescription& d) {
    std::string k = std::to_string(d.name);
    if (d.variant)
        k += d.variant;
    return k;
}

std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// "versions|row|parameter|code|max|min|default" (text rows: "...|code|text|default").
std::map<int, std::vector<std::string>> golden() {
    std::ifstream in(std::string(FXTEST_SOURCE_DIR) + "/tests/comms/setup/fixtures/kvr_param_rows.txt");
    std::map<int, std::vector<std::string>> byVersion;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t bar = line.find('|');
        std::istringstream versions(line.substr(0, bar));
        int v;
        while (versions >> v)
            byVersion[v].push_back(line.substr(bar + 1));
    }
    return byVersion;
}

// The first `n` fields of a golden line.
std::string leading(const std::string& line, int n) {
    size_t end = 0;
    for (int i = 0; i < n && end != std::string::npos; ++i)
        end = line.find('|', end + (i ? 1 : 0));
    return line.substr(0, end);
}

std::string describe(const KvrRowDescription& d) {
    std::string s = key(d) + "|" + std::to_string(d.index) + "|" + std::to_string(d.code) + "|";
    if (!d.numeric)
        return s + "text|" + d.defText;
    return s + (d.hasMaximum ? number(d.maximum) : "none") + "|" + (d.hasMinimum ? number(d.minimum) : "none") + "|" +
           number(d.def);
}

// Model code in the top byte: 1 is model class 0, 0 model class 1.
constexpr uint32_t kClass0 = 0x01000000;
constexpr uint32_t kClass1 = 0x00000000;
constexpr uint32_t bit(int b) { return 1u << b; }

struct Context {
    Context() { KvrSetupContext() = CKvrSetupContext{}; }
    ~Context() { KvrSetupContext() = CKvrSetupContext{}; }
};

} // namespace

TEST(KvrParamRows, ShownRowsOfEveryVersionGroupMatchTheGoldenList) {
    Context context;
    const auto expected = golden();
    ASSERT_EQ(expected.size(), 24u);
    for (const auto& [version, lines] : expected) {
        SCOPED_TRACE("version " + std::to_string(version));
        std::vector<std::string> shown;
        for (const KvrRowDescription& d : KvrParamTable(version, std::nullopt))
            if (d.shown && d.code != -1)
                shown.push_back(describe(d));
        EXPECT_EQ(shown, lines);

        // The rows of a blank image follow the shown descriptions one for one.
        Image image(version);
        KvrParamRows rows;
        rows.SetSetup(image.image, 0, 900, std::nullopt);
        ASSERT_EQ(rows.Rows().size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(leading(lines[i], 1) + "|" + std::to_string(rows.Rows()[i]->GetIndex()) + "|" +
                          std::to_string(rows.Rows()[i]->GetCode()),
                      leading(lines[i], 3));
    }
}

TEST(KvrParamRows, OldAndUnreadableVersionsTakeTheFirstTableAndOneMegabyte) {
    Context context;
    for (int v : {2, 0, -1}) {
        Image image(v);
        KvrParamRows rows;
        rows.SetSetup(image.image, 0, 900, std::nullopt);
        EXPECT_EQ(rows.Rows().size(), 23u) << v;
        EXPECT_EQ(rows.StdMemoryKB(), 1024) << v;
    }
}

TEST(KvrParamRows, NewestTableFollowsTheHardwareOfEachAnalyser) {
    Context context;
    const auto shown = [](uint32_t word) {
        std::vector<std::string> names;
        for (const KvrRowDescription& d : KvrParamTable(23, word))
            if (d.shown && d.code != -1)
                names.push_back(key(d));
        return names;
    };
    const auto has = [](const std::vector<std::string>& names, const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    const std::vector<std::string> modelDependent = {"1502", "1564", "1506", "1549", "1567a"};

    const auto class1 = shown(kClass1 | bit(21));
    for (const auto& n : modelDependent)
        EXPECT_FALSE(has(class1, n)) << n;
    // A later analyser of model class 0 with bit 21 shows them all again.
    const auto class0 = shown(kClass0 | bit(21));
    for (const auto& n : modelDependent)
        EXPECT_TRUE(has(class0, n)) << n;
    const auto class0Plain = shown(kClass0);
    EXPECT_TRUE(has(class0Plain, "1502"));
    EXPECT_FALSE(has(class0Plain, "1549"));
    EXPECT_FALSE(has(class0Plain, "1567a"));

    EXPECT_FALSE(has(class0, "1548"));
    EXPECT_FALSE(has(class0, "1568"));
    EXPECT_TRUE(has(shown(kClass0 | bit(6)), "1548"));
    EXPECT_TRUE(has(shown(kClass0 | bit(6)), "1568"));

    // Bit 20: the nominal voltage row's range moves, and 23000 from the image falls back to the default.
    for (const auto& [word, shownValue] : {std::pair{kClass0 | bit(20), 69000.0}, std::pair{kClass0, 23000.0}}) {
        Image image(22);
        image.image.SetParam(9, 23000);
        KvrParamRows rows;
        rows.SetSetup(image.image, 0, 900, word);
        auto* voltage = dynamic_cast<CParamLBObjNumeric*>(byCode(rows, 301));
        ASSERT_NE(voltage, nullptr);
        EXPECT_EQ(voltage->GetValue(), shownValue);
        if (word & bit(20)) {
            EXPECT_EQ(voltage->Minimum(), 62100);
            EXPECT_EQ(voltage->Maximum(), 75900);
        }
    }
}

TEST(KvrParamRows, ImageValuesConvertBothWays) {
    Context context;
    {
        // Code -4 counts minutes on the page and seconds in the image.
        Image image(22);
        image.image.SetParam(45, 600);
        KvrParamRows rows;
        rows.SetSetup(image.image, 0, 900, kClass0 | bit(21));
        EXPECT_EQ(byCode(rows, -4)->GetValue(), 10);
        int battery = 0, refusal = 0;
        image.image.SetParam(45, 0);
        ASSERT_TRUE(rows.GetSetup(image.image, false, battery, refusal));
        EXPECT_EQ(image.image.GetParam(45), 600);
    }
    // The recording period: minutes from version 6, seconds before. A value outside the row's limits (a version-13
    // image holding 0, a version-5 one 20000) gives way to the row's default, and so does the period: the recording
    // time follows what the row shows and writes back.
    const struct {
        int version, position;
        double value;
        int period;
    } periods[] = {{6, 31, 10, 600}, {5, 30, 900, 900}, {13, 34, 15, 900}, {13, 34, 0, 600}, {5, 30, 20000, 900}};
    for (const auto& p : periods) {
        Image image(p.version);
        image.image.SetParam(p.position, p.value);
        KvrParamRows rows;
        rows.SetSetup(image.image, 0, 900, std::nullopt);
        EXPECT_EQ(rows.RecordingPeriod_s(), p.period) << p.version;
    }
    {
        // The battery time comes from the record, goes back to it and into the image.
        Image image(22);
        KvrParamRows rows;
        rows.SetSetup(image.image, 0, 900, kClass0);
        CParamLBObj* battery = byCode(rows, -2);
        EXPECT_EQ(battery->GetValue(), 900);
        battery->SetValue(1200);
        int out = 0, refusal = 0;
        ASSERT_TRUE(rows.GetSetup(image.image, false, out, refusal));
        EXPECT_EQ(out, 1200);
        EXPECT_EQ(image.image.GetParam(battery->GetIndex()), 1200);
    }
    {
        // Codes 327 and 328 in hundredths (326 = 7) and tenths (326 = 8).
        for (const auto& [u, stored, shown] : {std::tuple{7, -150.0, -1.5}, std::tuple{8, 4500.0, 450.0},
                                               std::tuple{3, 77.0, 77.0}}) {
            Image image(3);
            image.image.SetParam(31, u);
            image.image.SetParam(32, stored);
            KvrParamRows rows;
            rows.SetSetup(image.image, 0, 900, std::nullopt);
            EXPECT_EQ(byCode(rows, 327)->GetValue(), shown) << u;
            image.image.SetParam(32, 0);
            int battery = 0, refusal = 0;
            ASSERT_TRUE(rows.GetSetup(image.image, false, battery, refusal));
            EXPECT_EQ(image.image.GetParam(32), stored) << u;
        }
    }
}

TEST(KvrParamRows, MemoryRowsFollowTheFreeMemoryWhenEmpty) {
    Context context;
    // Empty rows take the free memory; above the rows' 4096 KB they hold their default 0, which does the same.
    const struct {
        int freeBytes, version, first;
        double records, partition;
        int recordsKB, partitionKB;
    } cases[] = {{1024, 22, 26, 0, 0, 1, 1},
                 {5 * 1024 * 1024 + 100, 22, 26, 0, 0, 5120, 5120},
                 {1024, 22, 26, 2048, 64, 2048, 64},
                 {2048 * 1024, 13, 24, 9000, 5000, 2048, 2048}};
    for (const auto& c : cases) {
        KvrSetupContext().g_freeMemoryBytes = c.freeBytes;
        Image image(c.version);
        image.image.SetParam(c.first, c.records);
        image.image.SetParam(c.first + 1, c.partition);
        KvrParamRows rows;
        rows.SetSetup(image.image, 0, 900, kClass0);
        EXPECT_EQ(rows.StdMemoryKB(), c.recordsKB) << c.version << " " << c.records;
        EXPECT_EQ(KvrSetupContext().g_partitionKB[0], c.partitionKB) << c.version << " " << c.records;
    }
}

TEST(KvrParamRows, EditStepsKeepTheBudgetAndCheckTheirLimits) {
    Context context;
    {
        // A partition grows from 64 to 128 KB: the standard records lose 64.
        Image image(22);
        image.image.SetParam(26, 2048);
        image.image.SetParam(27, 64);
        KvrParamRows rows;
        rows.SetSetup(image.image, 0, 900, kClass0);
        const size_t at = positionOf(rows, 350);
        rows.Rows()[at]->SetValue(128);
        const KvrEditOutcome out = rows.AfterEdit(at);
        EXPECT_TRUE(out.memoryChanged);
        EXPECT_EQ(rows.StdMemoryKB(), 2048 - 64);
        EXPECT_EQ(KvrSetupContext().g_stdMemoryKB, 2048 - 64);
        EXPECT_EQ(KvrSetupContext().g_partitionKB[0], 128);
        EXPECT_EQ(image.image.GetParam(27), 128);

        // The standard-records row has no editor: it only explains.
        EXPECT_EQ(rows.AfterEdit(positionOf(rows, 349)).message, 5041);

        // The period in minutes from version 6.
        const size_t period = positionOf(rows, 310);
        rows.Rows()[period]->SetValue(15);
        EXPECT_TRUE(rows.AfterEdit(period).memoryChanged);
        EXPECT_EQ(rows.RecordingPeriod_s(), 900);
    }
    {
        // The nominal frequency from version 8: 50 or 60 Hz only, also after a cancelled editor (value unchanged).
        for (const auto& [value, message, after] :
             {std::tuple{550.0, 5053, 500.0}, std::tuple{600.0, 0, 600.0}, std::tuple{500.0, 0, 500.0}}) {
            Image image(8);
            image.image.SetParam(5, value);
            KvrParamRows rows;
            rows.SetSetup(image.image, 0, 900, std::nullopt);
            const size_t at = positionOf(rows, 302);
            EXPECT_EQ(rows.AfterEdit(at).message, message) << value;
            EXPECT_EQ(rows.Rows()[at]->GetValue(), after);
            EXPECT_EQ(image.image.GetParam(5), value); // the write stores it
        }
    }
    {
        // Trigger values against the limits of the 326 value.
        const struct {
            int u;
            double entered;
            int message;
            double after;
        } cases[] = {{8, 120, 5002, 99.9}, {7, -2, 5003, -1}, {0, 1e9, 0, 1e9}, {8, 40, 0, 40}, {7, 1, 0, 1}};
        for (const auto& c : cases) {
            Image image(3);
            image.image.SetParam(31, c.u);
            KvrParamRows rows;
            rows.SetSetup(image.image, 0, 900, std::nullopt);
            const size_t at = positionOf(rows, 327);
            rows.Rows()[at]->SetValue(c.entered);
            EXPECT_EQ(rows.AfterEdit(at).message, c.message) << c.u;
            EXPECT_DOUBLE_EQ(rows.Rows()[at]->GetValue(), c.after) << c.u;
            EXPECT_EQ(image.image.GetParam(32), 0) << "written by GetSetup only";
        }
    }
}

TEST(KvrParamRows, StartAndEndWordsAreWrittenAsAPair) {
    Context context;
    Image image(3);
    image.image.SetParam(34, 5000);
    image.image.SetParam(35, 4000);
    KvrParamRows rows;
    rows.SetSetup(image.image, 0, 900, std::nullopt);
    int battery = 0, refusal = 0;
    // Sending: an end before the start refuses.
    EXPECT_FALSE(rows.GetSetup(image.image, true, battery, refusal));
    EXPECT_EQ(refusal, 5049);
    // Saving to a file: the start row still supplies the start word.
    image.image.SetParam(34, 0);
    EXPECT_TRUE(rows.GetSetup(image.image, false, battery, refusal));
    EXPECT_EQ(image.image.GetParam(34), 5000);
    EXPECT_EQ(image.image.GetParam(35), 4000);
    byCode(rows, 309)->SetValue(5000);
    EXPECT_TRUE(rows.GetSetup(image.image, true, battery, refusal));
}

TEST(KvrSetupPlan, MemoryTypeOfTheCapacityReply) {
    const struct {
        int64_t capacity;
        int version, modelClass, memType;
    } cases[] = {
        {12288, 12, 0, 0}, {16384, 12, 0, 1}, {16384, 17, 0, 0}, {16384, 22, 3, 0}, {16384, 22, 1, 1},
        {20480, 5, 0, 2},  {20480, 12, 0, 3}, {20480, 17, 0, 1}, {20480, 22, 3, 1}, {20480, 23, 3, 3},
        {8192, 12, 0, 3},  {0, 5, 0, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KvrMemTypeFromCapacity(c.capacity, c.version, c.modelClass), c.memType)
            << c.capacity << " v" << c.version << " class " << c.modelClass;
}

TEST(KvrSetupPlan, RepliesReadAfterTheAddressPrefix) {
    const auto reply = [](const char* text) { return reinterpret_cast<const uint8_t*>(text); };
    EXPECT_EQ(KvrReplyNumber(reply("$07 900AB\n"), 4, -1), 900);
    EXPECT_EQ(KvrReplyNumber(reply("$07-012AB\n"), 4, -1), -12);
    EXPECT_EQ(KvrReplyNumber(reply("$070000020480AB\n"), 10, -1), 20480);
    EXPECT_EQ(KvrReplyNumber(reply("$07000017"), 6, -1), 17);
    // Short or not a number: the fallback.
    EXPECT_EQ(KvrReplyNumber(reply("$0712"), 6, 1024), 1024);
    EXPECT_EQ(KvrReplyNumber(reply("$07NO GSM"), 6, 1024), 1024);
}

TEST(KvrSetupPlan, HarmonicsVariantAndFlickerOfEachVersion) {
    for (int v : {9, 11, 13, 15, 17, 18, 20})
        EXPECT_EQ(KvrHarmonicsPage(v, 0), KvrPage::VoltageHarmonics) << v;
    for (int v : {2, 5, 8, 10, 12, 14, 16, 19, 21})
        EXPECT_EQ(KvrHarmonicsPage(v, 1), KvrPage::Harmonics) << v;
    EXPECT_EQ(KvrHarmonicsPage(22, 0), KvrPage::Harmonics);
    EXPECT_EQ(KvrHarmonicsPage(23, 4), KvrPage::VoltageHarmonics);
    EXPECT_FALSE(KvrUsesFlicker(21, true));
    EXPECT_TRUE(KvrUsesFlicker(22, true));
    EXPECT_EQ(KvrSetupGeneration(5), 0);
    EXPECT_EQ(KvrSetupGeneration(2), 2);
    // No record size: no records, never a division by zero.
    EXPECT_EQ(KvrMemory(1024, 900, 0, 0).records, -GetMemTypeReserve(0));
}
