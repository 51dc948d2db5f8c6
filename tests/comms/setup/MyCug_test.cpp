// The check grids without widgets: the cells each row kind makes, counting against the maximum (weighted on the
// KVR register grid), cell, heading and key actions, and the row numbering of the harmonic and flicker grids.
#include "comms/setup/MyCug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Rows {
    std::vector<CVarRow> rows;
    std::vector<const CVarRow*> list() const {
        std::vector<const CVarRow*> out;
        for (const CVarRow& r : rows)
            out.push_back(&r);
        return out;
    }
};

Rows rowsOf(std::vector<int> kinds) {
    Rows r;
    for (size_t i = 0; i < kinds.size(); ++i)
        r.rows.push_back({int32_t(10 + i), kinds[i]});
    return r;
}

// The row as text: '.' available, 'x' checked, '#' unavailable; a joined block as '[' ... ']' over its width.
std::string picture(const MyCug& g, int row) {
    std::string s;
    for (int c = 0; c < g.layout().columns; ++c) {
        const MyCug::Block b = g.blockOf(c, row);
        const char mark = g.isUnavailable(c, row) ? '#' : g.isCheckedCell(c, row) ? 'x' : '.';
        if (b.first == b.last)
            s += mark;
        else
            s += c == b.first ? '[' : c == b.last ? ']' : mark;
    }
    return s;
}

struct Recorder {
    std::vector<int> maxima;
    int batches = 0;
    void attach(MyCug& g) {
        g.onMaximum = [this](int m) { maxima.push_back(m); };
        g.onChanged = [this](int, int) { ++batches; };
    }
};

} // namespace

TEST(VariableGrid, RowKindsMakeTheirCells) {
    struct Case {
        int kind;
        const char* twelve;
    };
    const Case cases[] = {
        {0, "............"}, {1, "[..][..][..]"}, {2, "...[#######]"}, {3, "[..........]"},
        {4, "...#...#...#"}, {5, "...#...[###]"}, {6, "............"}, {7, "............"},
        {8, "............"}, {9, "............"}, // hidden and joined only in the KVR fill
    };
    for (const Case& c : cases) {
        MyCugVar g(100);
        const Rows r = rowsOf({c.kind});
        g.FillRows(r.list(), 3);
        EXPECT_EQ(picture(g, 0), c.twelve) << "kind " << c.kind;
    }
    MyCugVarKVR k(100);
    const Rows r = rowsOf({0, 8, 9, 1});
    k.FillRowsKVR(r.list(), 16);
    ASSERT_EQ(k.rowCount(), 3);
    EXPECT_EQ(picture(k, 1), "[.]........."); // kind 9: columns 0-2 as one block
    // A three-column grid passes over the marks of columns it does not have.
    k.SetLayout(true);
    const Rows r2 = rowsOf({0, 0, 2, 4, 5, 1});
    k.FillRowsKVR(r2.list(), 16);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(picture(k, row), "...") << row;
    EXPECT_EQ(picture(k, 5), "[.]"); // kind 1's first group, within the columns there are
}

TEST(VariableGrid, UncheckingAWeighedBlockLowersTheCountByItsWeight) {
    struct Case {
        int version;
        int weighedRow; // -1: none
    };
    const Case cases[] = {{5, 23}, {11, 23}, {13, 23}, {15, 23}, {17, 23}, {18, 23}, {20, 23},
                          {12, 22}, {14, 22}, {16, 22}, {19, 22}, {21, 22}, {3, -1},  {22, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        MyCugVarKVR g(1000);
        const Rows r = rowsOf(std::vector<int>(26, 1));
        g.FillRows(r.list(), c.version);
        for (int row : {21, 22, 23}) {
            g.cellClick(0, row);
            const int w = row == c.weighedRow ? 6 : 1;
            EXPECT_EQ(g.GetCheckedCount(), w);
            g.cellClick(2, row); // the same kind-1 block
            EXPECT_EQ(g.GetCheckedCount(), 0);
        }
    }
}

TEST(VariableGrid, TheMaximumRefusesWithOneMessageAndNothingChanges) {
    MyCugVar g(126);
    Recorder rec;
    rec.attach(g);
    const Rows r = rowsOf(std::vector<int>(11, 0));
    g.FillRows(r.list(), 3);
    for (int row = 0; row < 11; ++row)
        for (int c = 0; c < 12; ++c)
            if (row * 12 + c < 126)
                g.cellClick(c, row);
    ASSERT_EQ(g.GetCheckedCount(), 126);
    EXPECT_TRUE(rec.maxima.empty());
    g.cellClick(6, 10);
    EXPECT_EQ(rec.maxima, std::vector<int>{126});
    EXPECT_FALSE(g.isCheckedCell(6, 10));
    EXPECT_EQ(g.GetCheckedCount(), 126);
    // A row heading stops at the refusal, with one message.
    g.rowHeadingClick(10);
    EXPECT_EQ(rec.maxima.size(), 2u);
    EXPECT_EQ(picture(g, 10), "xxxxxx......"); // the row had some: nothing more fits
    g.cellClick(0, 0);
    EXPECT_EQ(g.GetCheckedCount(), 125);
    g.cellClick(6, 10);
    EXPECT_TRUE(g.isCheckedCell(6, 10));
    EXPECT_EQ(g.GetCheckedCount(), 126);
    // Quiet: refusals are counted for one message by the page.
    g.setQuiet(true);
    EXPECT_FALSE(g.CheckCell(7, 10));
    EXPECT_FALSE(g.CheckCell(8, 10));
    EXPECT_EQ(g.takeRefusals(), 2);
    EXPECT_EQ(rec.maxima.size(), 2u);
}

TEST(VariableGrid, RowHeadingsToggleTheRowInOneBatch) {
    MyCugVar g(1000);
    Recorder rec;
    rec.attach(g);
    const Rows r = rowsOf({0, 5, 2});
    g.FillRows(r.list(), 3);
    g.cellClick(1, 0);
    rec.batches = 0;
    g.rowHeadingClick(0); // some -> all
    EXPECT_EQ(picture(g, 0), "xxxxxxxxxxxx");
    g.rowHeadingClick(0); // all -> none
    EXPECT_EQ(picture(g, 0), "............");
    g.rowHeadingClick(0); // none -> all
    EXPECT_EQ(picture(g, 0), "xxxxxxxxxxxx");
    EXPECT_EQ(rec.batches, 3);
    EXPECT_EQ(g.GetCheckedCount(), 12);
    g.rowHeadingClick(1); // unavailable cells count as marked: the rest is checked
    EXPECT_EQ(picture(g, 1), "xxx#xxx[###]");
    g.rowHeadingClick(1);
    EXPECT_EQ(picture(g, 1), "...#...[###]");
    EXPECT_EQ(g.GetCheckedCount(), 12);
}

TEST(VariableGrid, AGroupCaptionActsOnItsColumnsAndABlockOnce) {
    MyCugVar g(1000);
    Recorder rec;
    rec.attach(g);
    const Rows r = rowsOf({0, 1, 3, 4});
    g.FillRows(r.list(), 3);
    rec.batches = 0;
    g.columnHeadingClick(4, 7); // text 398
    EXPECT_EQ(rec.batches, 1);
    EXPECT_EQ(picture(g, 0), "....xxxx....");
    EXPECT_EQ(picture(g, 1), "[..][xx][..]");
    EXPECT_EQ(picture(g, 2), "[xxxxxxxxxx]");
    EXPECT_EQ(picture(g, 3), "...#xxx#...#");
    EXPECT_EQ(g.GetCheckedCount(), 4 + 1 + 1 + 3);
    g.columnHeadingClick(4, 7);
    EXPECT_EQ(g.GetCheckedCount(), 0);
    g.cellClick(0, 0);
    g.columnHeadingClick(0, 0); // one column: 4 blocks, one checked -> all
    EXPECT_EQ(g.GetCheckedCount(), 4);
    EXPECT_EQ(picture(g, 1), "[xx][..][..]");
    EXPECT_EQ(picture(g, 3), "x..#...#...#");
}

TEST(VariableGrid, UnavailableRowsAndUnfilledGridsDoNotChange) {
    MyCugVar g(1000);
    Recorder rec;
    rec.attach(g);
    g.cellClick(0, 0);
    g.rowHeadingClick(0);
    g.columnHeadingClick(0, 11);
    int c = 0, row = 0;
    g.key(MyCug::Key::Enter, c, row);
    EXPECT_EQ(g.GetCheckedCount(), 0);
    EXPECT_EQ(rec.batches, 0);
    EXPECT_FALSE(g.isCheckedCell(0, 0));
    // A row whose every cell is unavailable.
    MyCugRate rate(0);
    const Rows r = rowsOf({0});
    rate.FillRows(r.list(), 3);
    MyCugVar v(1000);
    const Rows r2 = rowsOf({2});
    v.FillRows(r2.list(), 3);
    v.cellClick(0, 0);
    v.cellClick(1, 0);
    v.cellClick(2, 0);
    v.rowHeadingClick(0); // all marked -> none
    EXPECT_EQ(picture(v, 0), "...[#######]");
    v.cellClick(5, 0);
    EXPECT_EQ(picture(v, 0), "...[#######]");
}

TEST(VariableGrid, KeysClickAndStepBlockToBlock) {
    MyCugVar g(1000);
    const Rows r = rowsOf({1, 0, 5});
    g.FillRows(r.list(), 3);
    int c = 5, row = 0;
    g.key(MyCug::Key::Enter, c, row);
    EXPECT_EQ(picture(g, 0), "[..][xx][..]");
    g.key(MyCug::Key::Right, c, row);
    EXPECT_EQ(c, 8);
    g.key(MyCug::Key::Right, c, row); // the last block
    EXPECT_EQ(c, 8);
    g.key(MyCug::Key::Left, c, row);
    EXPECT_EQ(c, 4);
    g.key(MyCug::Key::Left, c, row);
    EXPECT_EQ(c, 0);
    c = 6;
    g.key(MyCug::Key::Up, c, row); // the top row
    EXPECT_EQ(row, 0);
    c = 10, row = 1;
    g.key(MyCug::Key::Down, c, row);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(c, 7);
    g.key(MyCug::Key::Up, c, row);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(c, 7);
    g.key(MyCug::Key::Up, c, row);
    EXPECT_EQ(c, 4);
}

TEST(VariableGrid, HarmonicRowsAreNumbered) {
    const Rows forty = rowsOf(std::vector<int>(40, 0));
    MyCugHarmonic h(10);
    h.FillRows(forty.list(), 8);
    ASSERT_EQ(h.rowCount(), 15);
    EXPECT_EQ(h.rowLabel(0).number, -1);
    EXPECT_EQ(h.rowLabel(1).number, 2);
    EXPECT_EQ(h.rowLabel(14).number, 15);
    EXPECT_EQ(h.rowLabel(14).textId, 3000 + 10 + 14);
    MyCugHarmonicV v(10);
    v.FillRows(forty.list(), 9);
    ASSERT_EQ(v.rowCount(), 16);
    EXPECT_EQ(v.rowLabel(0).number, -1);
    EXPECT_EQ(v.rowLabel(1).number, -1);
    EXPECT_EQ(v.rowLabel(2).number, 2);
    EXPECT_EQ(v.rowLabel(15).number, 15);
    MyCugMultiFlicker f(10);
    f.FillRows(forty.list(), 15);
    ASSERT_EQ(f.rowCount(), 20);
    EXPECT_EQ(f.rowLabel(0).number, 1);
    EXPECT_EQ(f.rowLabel(19).number, 20);
    // A page that changes the order count sets the row count itself.
    h.SetOrderCount(25);
    h.setRowCount(25);
    h.FillRows(forty.list(), 16);
    EXPECT_EQ(h.rowCount(), 25);
    EXPECT_EQ(h.rowLabel(24).number, 25);
    EXPECT_EQ(picture(h, 0), "......");
}

TEST(VariableGrid, TheKvrListHidesItsSecondDescriptor) {
    MyCugVarKVR g(1000);
    const Rows r = rowsOf({0, 8, 0, 0, 0, 0, 0});
    g.FillRowsKVR(r.list(), 16);
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(g.rowLabel(1).textId, 3012);
    g.CheckVariable(2, 5);
    EXPECT_TRUE(g.isCheckedCell(2, 4));
    EXPECT_TRUE(g.IsChecked(2, 5));
    g.CheckVariable(1, 1); // map rows 0 and 1 are grid row 0
    EXPECT_TRUE(g.IsChecked(1, 0));
    EXPECT_FALSE(g.IsChecked(1, -1));
    EXPECT_TRUE(g.SetRowName(0, 0));
    EXPECT_EQ(g.rowLabel(0).textId, 3000);
    MyCugVar plain(10);
    EXPECT_FALSE(plain.SetRowName(0, 0));
    // A plain register grid makes a row of every descriptor.
    plain.FillRows(r.list(), 3);
    EXPECT_EQ(plain.rowCount(), 7);
    // A refill replaces the checks.
    g.FillRowsKVR(r.list(), 16);
    EXPECT_FALSE(g.IsChecked(2, 5));
    EXPECT_EQ(g.GetCheckedCount(), 0);
}

TEST(VariableGrid, LayoutsOfTheGridClasses) {
    MyCugVarKVR k(1);
    EXPECT_EQ(k.layout().columns, 12);
    EXPECT_EQ(k.rowCount(), 30);
    EXPECT_EQ(k.layout().groups[1].caption.textId, 398);
    k.SetLayout(true);
    EXPECT_EQ(k.layout().columns, 3);
    EXPECT_EQ(k.layout().headingRows, 1);
    EXPECT_EQ(k.rowCount(), 30);
    MyCugRate rate(1);
    EXPECT_EQ(rate.rowCount(), 8);
    EXPECT_EQ(rate.layout().groups[2].caption.text, " 3");
    MyCugHarmonicV v(1);
    EXPECT_EQ(v.rowCount(), 16);
    EXPECT_EQ(v.layout().columns, 3);
    MyCugMultiFlicker f(1);
    EXPECT_EQ(f.layout().headingRows, 1);
}
