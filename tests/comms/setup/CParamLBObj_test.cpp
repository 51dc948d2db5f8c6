// The rows of the setup parameter lists: value texts, options, clamping, editor values and the memory
// partitions, from tables.

#include "comms/setup/CParamLBObj.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bounds and their flags are separate: a row with both flags off is not clamped, yet its
// minimum and maximum can still set the scale of its text, as the code 301 cases show.
ParamDescription row(int code, double value, double min = 0, double max = 0, bool hasMin = false,
                     bool hasMax = false, double def = 0) {
    ParamDescription d;
    d.name = "P";
    d.index = 7;
    d.code = code;
    d.value = value;
    d.minimum = min, d.maximum = max;
    d.hasMinimum = hasMin, d.hasMaximum = hasMax;
    d.def = def;
    return d;
}

// Option texts "T<id>" from a language module, so that a choice shows which text it took.
struct OptionTexts {
    fxtest::TempDir prog;
    // The modules must be written and the program folder set before the language is loaded, since
    // the load reads them from there.
    OptionTexts() {
        std::string module;
        for (int id : {405, 3032, 313, 284, 285, 286, 287, 3012, 3011, 307, 308})
            module += std::to_string(id) + "=T" + std::to_string(id) + "\r\n";
        for (int id = 4000; id <= 4069; ++id)
            module += std::to_string(id) + "=T" + std::to_string(id) + "\r\n";
        fxtest::writeText(prog / "Dmark.0A03", module);
        fxtest::writeText(prog / "CommonLng.0A03", "208=&Aceptar\r\n");
        fx::files::setProgramFolder(prog.path().string());
        GetResourceSource()->LoadLanguage(3082);
    }
    // The resource source and the program folder are shared by the whole test program, so both are
    // put back. The member prog is destroyed after this body, when the folder setting no longer
    // points to it.
    ~OptionTexts() {
        GetResourceSource()->LoadLanguage(1033);
        fx::files::setProgramFolder("");
    }
};

// An editor that answers `answer` (nothing: Cancel) and remembers what it was given.
struct Editor {
    std::optional<double> answer;
    ParamEditor kind = ParamEditor::None;
    double start = -999;
    Editor() {
        // The editor functions are global and this one captures the object, so an Editor has to
        // stay alive, and in place, as long as it is registered.
        SetParamEditors(
            [this](ParamEditor k, const CParamLBObjNumeric&, double s) {
                kind = k, start = s;
                return answer;
            },
            {});
    }
    // Unregisters the function before the object it points to is gone.
    ~Editor() { SetParamEditors({}, {}); }
};

std::string t(int id) { return "T" + std::to_string(id); }

} // namespace

TEST(CParamLBObj, ValueTexts) {
    OptionTexts texts;
    // For code 301 the scale follows the bounds: 230, 2300 and 23000 with maxima 500, 5000 and
    // 50000 are all shown as 230. Codes 304 and 325 show the complement to 100, so 30 reads 70.
    // For code 326 the stored 1 and 2 share a text, and 4 is the third choice.
    struct Case {
        ParamDescription d;
        std::string text;
        // What the editor opens with, which need not be the number in the text: code 302 shows
        // 49.9 but starts from 499, and code 338 shows 25 but starts from 25.3. For option rows it
        // is the position in the list.
        double start;
    } cases[] = {
        {row(301, 230, 50, 500), "230", 230},
        {row(301, 2300, 500, 5000), "230", 2300},
        {row(301, 23000, 5000, 50000), "230", 23000},
        {row(302, 499), "49.9", 499},
        {row(304, 30), "70", 70},
        {row(325, 0), "100", 100},
        {row(338, 253), "25", 25.3},
        {row(317, 125, 10, 9999), "12.5", 125},
        {row(327, 1.23456789012), "1.2345679", 1.23456789012},
        {row(323, 1), t(308), 1},
        {row(326, 1), t(3032), 1},
        {row(326, 2), t(3032), 1},
        {row(326, 4), t(284), 3},
        {row(3010, 40), t(4000), 0},
        {row(3010, 12), t(4012), 12},
        {row(3008, 35), t(4035), 34},
        {row(3008, 56), t(4056), 40},
        {row(3008, 31), t(4000), 0},
        {row(3008, 45), t(4000), 0},
        {row(323, 5), "5", 5},  // names no option: its number
        {row(323, -1), "-1", -1},
        {row(999, 12.6), "13", 12.6},
    };
    for (const auto& c : cases) {
        CParamLBObjNumeric r(c.d);
        EXPECT_EQ(r.GetText(0), "P");
        EXPECT_EQ(r.GetText(1), c.text) << c.d.code << " " << c.d.value;
        EXPECT_DOUBLE_EQ(r.EditorStart(), c.start) << c.d.code << " " << c.d.value;
        EXPECT_EQ(r.GetText(2), "");
    }
    // Every 3008 value of a text of its own shows text 4000 + v.
    for (int v = 0; v <= 59; ++v) {
        // Values 31 and 39 to 53 have no text of their own and fall back to 4000. The list closes
        // these gaps, so positions run behind the values: 35 is position 34, and 56 is position
        // 40.
        const bool own = v <= 30 || (v >= 32 && v <= 38) || v >= 54;
        EXPECT_EQ(CParamLBObjNumeric(row(3008, v)).GetText(1), own ? t(4000 + v) : t(4000)) << v;
    }
}

TEST(CParamLBObj, ClampingTakesTheDefaultButPartitionsKeepSmallSizes) {
    // A value beyond a flagged bound is replaced by the default, not by the bound: 11 over a
    // maximum of 10 becomes 5. An unflagged bound is ignored, and a value equal to the bound
    // stays. Codes 349 and 351 keep a value below their minimum, while 352 is still held to its
    // maximum.
    struct Case {
        ParamDescription d;
        double value;
    } cases[] = {
        {row(999, 11, 0, 10, false, true, 5), 5},  {row(999, 10, 0, 10, false, true, 5), 10},
        {row(999, 1, 2, 0, true, false, 5), 5},    {row(999, 1, 2, 10, false, false, 5), 1},
        {row(351, 1, 2, 0, true, false, 5), 1},    {row(349, 1, 2, 0, true, false, 5), 1},
        {row(352, 99, 0, 50, false, true, 7), 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CParamLBObjNumeric(c.d).GetValue(), c.value) << c.d.code << " " << c.d.value;
}

TEST(CParamLBObj, EditingConvertsTheChoiceBack) {
    Editor editor;
    // The answer is a list position and goes back to a stored value: for code 3008, 31 becomes 32
    // and 40 becomes 56. Code 326 stores choice 1 as 2 when the code 324 flag is on, otherwise as
    // 1. Without an answer Edit() returns false and the value stays. The 70 for code 304 is stored
    // as it comes, because the dialog has already taken the complement.
    struct Case {
        int code;
        double value;
        std::optional<double> answer;
        bool code324;
        double stored;
        bool ok;
    } cases[] = {
        {3010, 40, 5, false, 5, true},      {3010, 40, {}, false, 40, false}, {3010, 12, 31, false, 0, true},
        {326, 1, 1, true, 2, true},         {326, 1, 1, false, 1, true},      {326, 1, 3, false, 4, true},
        {3008, 56, {}, false, 56, false},   {3008, 2, 31, false, 32, true},   {3008, 2, 40, false, 56, true},
        {304, 30, 70, false, 70, true},     {999, 3, 4, false, 4, true},
    };
    for (const auto& c : cases) {
        // The flag lives in the shared context, so it has to be set before Edit() converts the
        // choice, and is cleared after the loop for later tests.
        KvrSetupContext().g_code324On = c.code324;
        CParamLBObjNumeric r(row(c.code, c.value));
        editor.answer = c.answer;
        EXPECT_EQ(r.Edit(), c.ok) << c.code;
        EXPECT_EQ(r.GetValue(), c.stored) << c.code << " " << c.value;
    }
    KvrSetupContext().g_code324On = false;
    // 349 opens nothing; the editors by code.
    editor.kind = ParamEditor::Text;
    // The kind was preset to Text, which no numeric row here asks for; finding it unchanged shows
    // that no editor was called, although Edit() reports true.
    CParamLBObjNumeric memory(row(349, 0));
    EXPECT_TRUE(memory.Edit());
    EXPECT_EQ(editor.kind, ParamEditor::Text);
    const std::pair<int, ParamEditor> editors[] = {{301, ParamEditor::Double}, {3006, ParamEditor::Double},
                                                   {304, ParamEditor::Number}, {350, ParamEditor::Number},
                                                   {308, ParamEditor::Date},   {3009, ParamEditor::Combo},
                                                   {-6, ParamEditor::Combo},   {12345, ParamEditor::Number}};
    for (const auto& [code, kind] : editors)
        EXPECT_EQ(EditorOf(code), kind) << code;
    // Text rows 0 and 1000 are read-only.
    int opened = 0;
    // Replaces both functions, so the numeric editor above is no longer registered. The counter
    // shows which of the two rows below really opened one: the read-only row also returns true
    // from Edit() but keeps its text.
    SetParamEditors({}, [&](const CParamLBObjText&) { return ++opened, std::optional<std::string>("new"); });
    CParamLBObjText name("Name", 1, "old", "", 1000);
    EXPECT_TRUE(name.Edit());
    EXPECT_EQ(name.GetText(1), "old");
    CParamLBObjText other("Other", 1, "old", "", 9);
    EXPECT_TRUE(other.Edit());
    EXPECT_EQ(other.GetText(1), "new");
    EXPECT_EQ(opened, 1);
}

TEST(CParamLBObj, MemoryRowsAndPartitions) {
    CKvrSetupContext& c = KvrSetupContext();
    // This test rewrites the shared context, so a copy is kept to restore at the end.
    const CKvrSetupContext saved = c;
    c.g_memType = 1;
    c.SetSetupVersion(18, false);
    c.g_stdMemoryKB = 0;
    // With no standard memory the row shows text 258, whatever its own value, here 77.
    EXPECT_EQ(CParamLBObjNumeric(row(349, 77)).GetText(1), GetResourceSource()->LoadText(258));
    c.g_stdMemoryKB = 100;
    c.g_stdCapacitySeconds = 200000;
    // The capacity is given in whole days and hours: 200000 s is 2 days (172800 s) and 27200 s,
    // which holds 7 full hours; the rest is dropped. The row's own 77 does not appear.
    EXPECT_EQ(CParamLBObjNumeric(row(349, 77)).GetText(1), FormatText(416, {int64_t{2}, int64_t{7}}));

    // The event partition: one layout by generation and option.
    EXPECT_EQ(GetPartitionLayout(351).header, 194);
    EXPECT_EQ(GetPartitionLayout(351).record, 34);
    // The event option enlarges the record from 34 to 846 in version 18. In version 15 the option
    // is on as well, but the record is 32 and the header 162.
    c.SetSetupVersion(18, true);
    EXPECT_EQ(GetPartitionLayout(351).record, 846);
    c.SetSetupVersion(15, true);
    EXPECT_EQ(GetPartitionLayout(351).header, 162);
    EXPECT_EQ(GetPartitionLayout(351).record, 32);

    const int minimum = GetMemTypeMinStdRecords(1);
    EXPECT_EQ(GetPartitionLayout(350).minimum, minimum);
    CParamLBObjNumeric empty(row(350, 0));
    EXPECT_EQ(empty.GetText(1), GetResourceSource()->LoadText(258));
    // The editor works with the records above the minimum, so an empty partition starts at minus
    // the minimum.
    EXPECT_EQ(empty.EditorStart(), -minimum);
    CParamLBObjNumeric sized(row(350, 64));
    // 64 KB less a header of 34, in records of 6: (65536 - 34) / 6 = 10917 records, shown less the
    // minimum.
    EXPECT_EQ(sized.GetText(1), FormatG((64 * 1024 - 34) / 6 - minimum));
    EXPECT_EQ(GetPartitionLayout(353).minimum, 1);
    c.SetSetupVersion(0, false);
    EXPECT_EQ(GetPartitionLayout(353).minimum, 0);
    // The copy brings the fields back, and SetSetupVersion is then called with the saved pair, the
    // same way the test changed them. The checks above are EXPECTs, which do not leave the test on
    // failure, so this point is reached.
    c = saved;
    c.SetSetupVersion(saved.g_setupVersion, saved.g_eventOption);
}

TEST(CParamLBObj, PackedDates) {
    EXPECT_EQ(FormatPackedDate(0), "--");
    fx::datetime::Civil time{2000, 1, 1, 13, 45, 0};
    // No bits from 17 up, so the text is the time without a date; the 2000-01-01 above is just a
    // carrier for the formatter.
    const uint32_t timeOnly = (13u << 12) | (45u << 6);
    EXPECT_EQ(FormatPackedDate(timeOnly), FormatTimeHHMM(fx::datetime::OleDate::fromCivil(time)));
    const fx::datetime::Civil dated{2024, 3, 5, 17, 8, 9};
    // The year counts from 1992, so 32 is 2024; month, day, hour, minute and second follow from
    // bits 22, 17, 12, 6 and 0.
    const uint32_t packed = (32u << 26) | (3u << 22) | (5u << 17) | (17u << 12) | (8u << 6) | 9u;
    EXPECT_EQ(FormatPackedDate(packed), FormatDateTimeLocal(fx::datetime::OleDate::fromCivil(dated)));
    EXPECT_NE(FormatPackedDate(packed).find("17:08:09"), std::string::npos);
    // A year field above 87 in two digits is 19yy: 1992 + 6 = 1998.
    const uint32_t old = (6u << 26) | (1u << 22) | (2u << 17);
    EXPECT_EQ(FormatPackedDate(old), FormatDateTimeLocal(fx::datetime::OleDate::fromCivil({1998, 1, 2, 0, 0, 0})));
    // Day 31 of February is no date.
    EXPECT_EQ(FormatPackedDate((32u << 26) | (2u << 22) | (31u << 17)), "");
    // The row holds its value as a double, which keeps this word exactly although it is above the
    // signed 32-bit range.
    CParamLBObjNumeric r(row(308, packed));
    EXPECT_EQ(r.GetText(1), FormatPackedDate(packed));
}

TEST(CParamLBObj, ReplacedValuesAreReportedWithWhatTheyHeld) {
    // 230 is under the minimum of 500, so the default 2300 replaces it. With these bounds the text
    // is a tenth of the value, hence "23 -> 230" in the report.
    ParamDescription voltage = row(301, 230, 500, 5000, true, true, 2300);
    voltage.name = "Nominal voltage";
    ParamDescription kept = row(999, 7, 0, 10, true, true, 5);
    kept.name = "Kept";
    ParamDescription partition = row(351, 1, 2, 0, true, false, 5); // a partition keeps its small size
    partition.name = "Partition";
    std::vector<std::unique_ptr<CParamLBObj>> rows;
    for (const ParamDescription& d : {voltage, kept, partition}) rows.push_back(std::make_unique<CParamLBObjNumeric>(d));
    // A text row in the list adds no line to the report.
    rows.push_back(std::make_unique<CParamLBObjText>("Identifier", 0, "X", "", 9));
    EXPECT_EQ(ReplacedRowsReport(rows), "Nominal voltage: 23 -> 230");
    // Without the replaced row the report must be empty: 7 lies within 0 to 10, and the
    // partition's 1 was kept, not replaced.
    rows.erase(rows.begin());
    EXPECT_EQ(ReplacedRowsReport(rows), "");
}
