// The variable maps: the cells of codes in every KVR map and the MRXC map, their row lists, and the KVR
// firmware-22 map's dependence on the hardware identity.
#include "comms/setup/CVarKVR.h"
#include "comms/devices/CVarMRXC.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Joins the return value and both output parameters of a cell lookup, so that one comparison
// checks all three. A false `ok` can still come with a real position, as code 1107 does in Ver6
// with (5, 14); (-1, -1) means the code has no cell.
struct Answer {
    bool ok;
    int column, row;
    bool operator==(const Answer& o) const { return ok == o.ok && column == o.column && row == o.row; }
};

// GoogleTest finds this operator through the namespace of Answer and prints readable values when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Answer& a) {
    return os << (a.ok ? "true" : "false") << " (" << a.column << ", " << a.row << ")";
}

// 77 appears in no expected answer, so a lookup that leaves an output parameter unset shows up as
// a mismatch, even when it returns false.
Answer general(const CVar& map, int code) {
    Answer a{false, 77, 77};
    a.ok = map.GetCell(code, a.column, a.row);
    return a;
}
Answer harmonic(const CVar& map, int code) {
    Answer a{false, 77, 77};
    a.ok = map.GetHarmonicCell(code, a.column, a.row);
    return a;
}
Answer extra(const CVar& map, int code) {
    Answer a{false, 77, 77};
    a.ok = map.GetExtraCell(code, a.column, a.row);
    return a;
}

// Rows as "group/layout" texts.
std::string text(const std::vector<const CVarRow*>& rows) {
    // Every row is followed by a space, the last one too, so the expected strings and repeat()
    // must end the same way.
    std::string s;
    for (const auto* r : rows)
        s += std::to_string(r->group) + "/" + std::to_string(r->layout) + " ";
    return s;
}
std::string rows(const CVar& m) {
    std::vector<const CVarRow*> r;
    m.GetRows(r);
    return text(r);
}
std::string harmonicRows(const CVar& m) {
    std::vector<const CVarRow*> r;
    m.GetHarmonicRows(r);
    return text(r);
}
std::string repeat(const std::string& row, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += row + " ";
    return s;
}

// Model kind 0 (top byte 1), its extended form (bit 21), and a model of kind 1 (top byte 5).
constexpr uint32_t kPlain = 0x01000000, kExtended = 0x01200000, kKind1 = 0x05000000;
// Neither bit overlaps the model bits above, so they can be OR-ed onto any of those words.
constexpr uint32_t kBit3 = 0x8, kBit19 = 1u << 19;

} // namespace

TEST(KvrVariableMaps, CellsOfTheFirmwareGenerations) {
    struct Case {
        const char* map;
        std::function<std::unique_ptr<CVar>()> make;
        int code;
        Answer expected;
    };
    // The argument is passed for its type alone: decltype does not evaluate `tag`, so the inner
    // lambda needs no capture, and each call builds a new map.
    auto ver = [](auto tag) { return [] { return std::unique_ptr<CVar>(new decltype(tag)); }; };
    // Many positions can be checked against the row lists in the next test, counting from 0. Ver5
    // appends 31/3 to the 24 rows of Ver1, which puts code 58880 in row 24. Ver12 has 31/9 after
    // 22 rows, so 57344 is in row 22. A map labelled "as" another is expected to answer like that
    // one.
    const std::vector<Case> cases = {
        {"Ver6", ver(CVarKVRVer6()), 0, {true, 0, 1}},
        {"Ver6", ver(CVarKVRVer6()), 104, {true, 4, 0}},
        {"Ver6", ver(CVarKVRVer6()), 213, {true, 8, 4}},
        {"Ver6", ver(CVarKVRVer6()), 1107, {false, 5, 14}},
        {"Ver6", ver(CVarKVRVer6()), 366, {false, 0, 0}},
        {"Ver6", ver(CVarKVRVer6()), 381, {false, -1, -1}},
        {"Ver6", ver(CVarKVRVer6()), 510, {false, 0, 0}},
        {"Ver6", ver(CVarKVRVer6()), 46, {true, 0, 15}},
        {"Ver6", ver(CVarKVRVer6()), 153, {true, 4, 2}},
        {"Ver1", ver(CVarKVRVer1()), 0, {true, 0, 0}},
        {"Ver1", ver(CVarKVRVer1()), 332, {true, 1, 17}},
        {"Ver1", ver(CVarKVRVer1()), 366, {false, -1, -1}},
        {"Ver1", ver(CVarKVRVer1()), 44, {true, 0, 12}},
        {"Ver1", ver(CVarKVRVer1()), 145, {true, 4, 11}},
        {"Ver1", ver(CVarKVRVer1()), 243, {true, 11, 10}},
        {"Ver8", ver(CVarKVRVer8()), 1013, {false, 1, 14}},
        {"Ver8", ver(CVarKVRVer8()), 1006, {false, -1, -1}},
        {"Ver8", ver(CVarKVRVer8()), 800, {false, 0, 0}},
        {"Ver10 as Ver8", ver(CVarKVRVer10()), 51, {true, 0, 21}},
        {"Ver9", ver(CVarKVRVer9()), 46, {false, -1, -1}},
        {"Ver9", ver(CVarKVRVer9()), 52, {true, 0, 21}},
        {"Ver11 as Ver9", ver(CVarKVRVer11()), 1206, {false, 8, 14}},
        {"Ver4", ver(CVarKVRVer4()), 314, {false, 0, 0}},
        {"Ver4", ver(CVarKVRVer4()), 0, {true, 0, 0}},
        {"Ver4", ver(CVarKVRVer4()), 800, {false, -1, -1}},
        {"Ver5", ver(CVarKVRVer5()), 58880, {false, 0, 24}},
        {"Ver5", ver(CVarKVRVer5()), 57344, {false, -1, -1}},
        {"Ver12", ver(CVarKVRVer12()), 57344, {false, 0, 22}},
        {"Ver12", ver(CVarKVRVer12()), 59, {false, -1, -1}},
        {"Ver13", ver(CVarKVRVer13()), 1015, {false, 0, 23}},
        {"Ver13", ver(CVarKVRVer13()), 58880, {false, -1, -1}},
        {"Ver14", ver(CVarKVRVer14()), 59, {true, 0, 24}},
        {"Ver15 as Ver13", ver(CVarKVRVer15()), 1015, {false, 0, 23}},
        {"Ver16 as Ver14", ver(CVarKVRVer16()), 58880, {false, 0, 22}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(general(*c.make(), c.code), c.expected) << c.map << " code " << c.code;

    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    // Ver11 puts a 31/9 row before the harmonic rows, so 57344 takes row 0 and code 500 starts at
    // row 1.
    EXPECT_EQ(harmonic(CVarKVRVer11(), 500), (Answer{true, 0, 1}));
    EXPECT_EQ(harmonic(CVarKVRVer11(), 57344), (Answer{false, 0, 0}));
    EXPECT_EQ(harmonic(CVarKVRVer11(), 650), (Answer{false, -1, -1}));
    // Codes run down columns of 50 from 500: 799 - 500 = 299 = 5 * 50 + 49, hence column 5, row
    // 49. Ver9 ends at 649, the last row of column 2.
    EXPECT_EQ(harmonic(CVarKVRVer8(), 799), (Answer{true, 5, 49}));
    EXPECT_EQ(harmonic(CVarKVRVer9(), 649), (Answer{true, 2, 49}));
    EXPECT_EQ(harmonic(CVarKVRVer9(), 700), (Answer{false, -1, -1}));
    EXPECT_EQ(harmonic(CVarKVRVer6(), 500), (Answer{false, -1, -1}));
    EXPECT_EQ(extra(CVarKVRVer14(), 905), (Answer{false, -1, -1}));
}

TEST(KvrVariableMaps, RowLists) {
    // The lists build on one another, and order matters because a row's place in the list is what
    // the cell lookups return.
    const std::string head = "32/0 32/8 2/0 3/0 4/0 5/0 6/0 7/0 8/0 9/0 10/0 ";
    const std::string ver1 = head + "11/1 12/1 13/1 14/4 15/2 16/2 17/2 18/3 19/3 20/3 21/3 22/3 23/3 ";
    const std::string ver4 = head + "11/1 12/1 13/1 14/4 18/3 19/3 20/3 21/3 22/3 23/3 24/5 25/2 ";
    const std::string ver8 = head + "11/9 12/9 34/0 35/0 33/0 ";
    const std::string ver10 = ver8 + "18/9 19/9 20/9 21/9 22/9 23/9 ";
    const std::string ver14 = ver10 + "31/9 39/9 38/9 ";
    std::vector<const CVarRow*> r;
    CVarKVRVer1().GetRows(r);
    // 11 rows from `head` and 13 more. The map is a temporary that is gone by now, so the row
    // pointers in `r` are counted but not followed.
    EXPECT_EQ(r.size(), 24u);
    EXPECT_EQ(rows(CVarKVRVer1()), ver1);
    EXPECT_EQ(rows(CVarKVRVer5()), ver1 + "31/3 ");
    EXPECT_EQ(rows(CVarKVRVer4()), ver4);
    EXPECT_EQ(rows(CVarKVRVer6()), ver4);
    EXPECT_EQ(rows(CVarKVRVer9()), ver4);
    EXPECT_EQ(rows(CVarKVRVer11()), ver4);
    EXPECT_EQ(rows(CVarKVRVer13()), ver4 + "39/3 ");
    EXPECT_EQ(rows(CVarKVRVer15()), ver4 + "39/3 ");
    EXPECT_EQ(rows(CVarKVRVer8()), ver8);
    EXPECT_EQ(rows(CVarKVRVer10()), ver10);
    EXPECT_EQ(rows(CVarKVRVer12()), ver10 + "31/9 ");
    EXPECT_EQ(rows(CVarKVRVer14()), ver14);
    EXPECT_EQ(rows(CVarKVRVer16()), ver14);
    // The two added rows take places 25 and 26; code 155 is expected at row 26 in the firmware-22
    // cases.
    EXPECT_EQ(rows(CVarKVRVer22(kPlain)), ver14 + "14/8 13/8 ");

    // One 36/7 row plus 39 or 49 rows of 37/7 gives 40 or 50 rows.
    const std::string h40 = "36/7 " + repeat("37/7", 39), h50 = "36/7 " + repeat("37/7", 49);
    EXPECT_EQ(harmonicRows(CVarKVRVer6()), "");
    EXPECT_EQ(harmonicRows(CVarKVRVer8()), h40);
    EXPECT_EQ(harmonicRows(CVarKVRVer9()), h40);
    EXPECT_EQ(harmonicRows(CVarKVRVer11()), "31/9 " + h40);
    EXPECT_EQ(harmonicRows(CVarKVRVer13()), "31/9 " + h40);
    EXPECT_EQ(harmonicRows(CVarKVRVer14()), h40);
    EXPECT_EQ(harmonicRows(CVarKVRVer15()), "31/9 " + h50);
    EXPECT_EQ(harmonicRows(CVarKVRVer16()), h50);
    EXPECT_EQ(harmonicRows(CVarKVRVer22(kPlain)), h50);
    EXPECT_EQ(harmonicRows(CVarKVRVer22(kKind1)), "31/9 " + h50);
    // Bit 3 changes the layout of group 31 from 9 to 8 here, as it does in the general rows.
    EXPECT_EQ(harmonicRows(CVarKVRVer22(kKind1 | kBit3)), "31/8 " + h50);
}

TEST(KvrVariableMaps, Firmware22FollowsTheHardware) {
    // Two maps side by side: the extended model hides rows 18-23 in its own table only.
    auto extended = std::make_unique<CVarKVRVer22>(kExtended);
    const CVarKVRVer22 plain(kPlain);
    EXPECT_NE(rows(*extended).find("18/8 19/8 20/8 21/8 22/8 23/8 31/9"), std::string::npos);
    EXPECT_NE(rows(plain).find("18/9 19/9 20/9 21/9 22/9 23/9 31/9"), std::string::npos);
    // The extended map is destroyed first, then a fresh plain map is built: its rows must still
    // have layout 9, so no layout change may outlive the map that made it.
    extended.reset();
    EXPECT_NE(rows(CVarKVRVer22(kPlain)).find("18/9 19/9"), std::string::npos);
    EXPECT_NE(rows(CVarKVRVer22(kPlain | kBit3)).find("23/9 31/8 39/9"), std::string::npos);

    struct Case {
        uint32_t flags;
        int code;
        Answer expected;
    };
    // Hidden rows move the later ones up. Code 59 is in row 24 on the plain model, in row 18 once
    // the extended model hides six rows, and in row 17 when bit 3 hides group 31 too. On the plain
    // model with bit 3, 1015 likewise goes from 23 to 22, while 58880 loses its cell.
    for (const auto& c : std::vector<Case>{
             {kExtended, 46, {false, -1, -1}}, {kExtended, 51, {true, 0, 21}}, {kExtended, 59, {true, 0, 18}},
             {kExtended | kBit3, 59, {true, 0, 17}}, {kExtended, 1015, {false, 0, 17}},
             {kExtended | kBit3, 1015, {false, 0, 16}}, {kExtended, 903, {false, 0, 0}},
             {kExtended, 57344, {false, 0, 16}}, {kPlain, 903, {false, -1, -1}}, {kPlain, 46, {true, 0, 16}},
             {kPlain, 59, {true, 0, 24}}, {kPlain | kBit3, 59, {true, 0, 23}}, {kPlain, 155, {true, 4, 26}},
             {kPlain, 1015, {false, 0, 23}}, {kPlain | kBit3, 1015, {false, 0, 22}},
             {kPlain, 58880, {false, 0, 22}}, {kPlain | kBit3, 58880, {false, -1, -1}},
             {kPlain, 1014, {false, 2, 14}}, {kPlain, 245, {true, 8, 11}}, {kPlain, 366, {false, 0, 0}}})
        EXPECT_EQ(general(CVarKVRVer22(c.flags), c.code), c.expected) << std::hex << c.flags << std::dec << " " << c.code;

    EXPECT_EQ(harmonic(CVarKVRVer22(kPlain), 799), (Answer{true, 5, 49}));
    // Kind 1 has the leading group 31 row, so 58880 takes row 0 and 500 moves to row 1; 799 has no
    // cell there.
    EXPECT_EQ(harmonic(CVarKVRVer22(kKind1), 500), (Answer{true, 0, 1}));
    EXPECT_EQ(harmonic(CVarKVRVer22(kKind1), 58880), (Answer{false, 0, 0}));
    EXPECT_EQ(harmonic(CVarKVRVer22(kKind1), 799), (Answer{false, -1, -1}));

    // The third grid opens with bit 19.
    EXPECT_EQ(extra(CVarKVRVer22(kPlain | kBit19), 905), (Answer{true, 0, 0}));
    // Columns hold 20 codes from 905: 964 - 905 = 59 = 2 * 20 + 19, so this is the last cell of
    // column 2. Code 965 follows it and answers false with (0, 0), which differs from the (-1, -1)
    // given when bit 19 is clear.
    EXPECT_EQ(extra(CVarKVRVer22(kPlain | kBit19), 964), (Answer{true, 2, 19}));
    EXPECT_EQ(extra(CVarKVRVer22(kPlain | kBit19), 965), (Answer{false, 0, 0}));
    EXPECT_EQ(extra(CVarKVRVer22(kPlain), 905), (Answer{false, -1, -1}));
    EXPECT_EQ(extra(CVarKVRVer22(kPlain), 965), (Answer{false, -1, -1}));
    std::vector<const CVarRow*> r;
    // A named map stays alive while text() follows the row pointers.
    const CVarKVRVer22 third(kPlain | kBit19);
    third.GetExtraRows(r);
    EXPECT_EQ(text(r), repeat("40/7", 20));
}

TEST(MrxcVariableMap, CellsAndRows) {
    const CVarMRXC map;
    struct Case {
        int code;
        Answer expected;
    };
    // The list below has 15 rows, so row 14, reached by codes 31 and 95, is the last. The cases
    // also cover both ends: 179 has a cell, while 180 and the negative code -1 must give (-1, -1).
    for (const auto& c : std::vector<Case>{{17, {true, 2, 9}}, {60, {true, 6, 1}}, {131, {true, 11, 8}},
                                           {166, {false, 5, 2}}, {167, {false, -1, -1}}, {179, {true, 11, 10}},
                                           {0, {true, 0, 0}}, {24, {true, 0, 12}}, {31, {true, 0, 14}},
                                           {95, {true, 8, 14}}, {96, {true, 0, 4}}, {132, {false, 0, 0}},
                                           {180, {false, -1, -1}}, {-1, {false, -1, -1}}})
        EXPECT_EQ(general(map, c.code), c.expected) << c.code;
    EXPECT_EQ(rows(map), "0/0 1/0 2/0 3/0 4/0 5/0 6/0 7/0 8/0 9/0 10/0 11/1 12/1 26/1 27/1 ");
    // The tariff rows come from their own call, and none of their groups 28 to 30 appears in the
    // general list.
    std::vector<const CVarRow*> t;
    map.GetTariffRows(t);
    EXPECT_EQ(text(t), "28/6 29/6 30/6 ");
}
