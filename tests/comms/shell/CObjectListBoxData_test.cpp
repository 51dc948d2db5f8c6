/*
 * Tests a virtual list whose rows live in a CObjectListBoxData and are looked up by display
 * position. A Store fills one with six rows and connects it to a fake control that records item
 * counts and redraws. Column clicks set the sort column and direction, and item texts, type-ahead
 * search and selection then follow the resulting display order, not the order of insertion.
 * Separate tests cover the width calculation, which needs no list, and who deletes the rows.
 */
#include "comms/shell/CObjectListBoxData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Row's constructor and destructor keep this count, which lets the ownership test see whether a
// store deleted its rows.
int g_liveRows = 0;

struct Row {
    std::string name;
    int size;
    int id;
    Row(std::string n, int s, int i) : name(std::move(n)), size(s), id(i) { ++g_liveRows; }
    ~Row() { --g_liveRows; }
    std::string GetText(int column) const { return column == 0 ? name : std::to_string(column == 1 ? size : id); }
    int GetImage() const { return id % 3; }
};

struct FakeList : CListView {
    // Starts at -1, which no row count can be, so a reported count differs from no report.
    int count = -1;
    int redraws = 0;
    std::vector<int> selected;
    void SetVirtualItemCount(int n) override { count = n; }
    void RedrawItems() override { ++redraws; }
    std::vector<int> SelectedItems() const override { return selected; }
};

struct Store {
    int compares = 0;
    CObjectListBoxData<Row> data{true, true};
    FakeList list;
    Store() {
        // The comparisons use <=, so an equal pair counts as already in order and keeps its place.
        // They capture this, so a Store must not be copied or moved.
        data.AddColumn("Name", 50, [this](const Row& a, const Row& b) { ++compares; return a.name <= b.name; }, 0);
        data.AddColumn("Size", 25, [this](const Row& a, const Row& b) { ++compares; return a.size <= b.size; }, 1);
        data.AddColumn("Id", 25, [this](const Row& a, const Row& b) { ++compares; return a.id <= b.id; }, 2);
        data.AddColumn("None", 0, nullptr, 0);
        data.SetList(&list);
        const std::pair<const char*, int> rows[] = {{"beta", 20}, {"alpha", 10}, {"delta", 20}, {"alphabet", 5},
                                                    {"gamma", 10}, {"Alpha", 20}};
        int id = 0;
        for (const auto& [n, s] : rows)
            data.rows.push_back(new Row(n, s, id++));
    }
    // Reads the ids from top to bottom of the display; column 2 holds the id.
    std::vector<int> ids() const {
        std::vector<int> out;
        for (int i = 0; i < data.RowCount(); ++i)
            out.push_back(std::stoi(data.GetItemText(i, 2)));
        return out;
    }
};

} // namespace

TEST(ListBoxColumns, FitToWidth) {
    // Widths are percentages of the total: 25% of 400 is 100, 15% is 60 and 13% is 52. The last
    // column takes what remains, 400 - 312 = 88.
    EXPECT_EQ(FitColumnsToWidth({25, 25, 15, 13, 0}, true, 400), (std::vector<int>{100, 100, 60, 52, 88}));
    EXPECT_EQ(FitColumnsToWidth({25, 25, 15, 13, 0}, false, 400), (std::vector<int>{25, 25, 15, 13, 0}));
    EXPECT_EQ(FitColumnsToWidth({100}, true, 400), (std::vector<int>{400}));
    EXPECT_EQ(FitColumnsToWidth({}, true, 400), (std::vector<int>{}));
    EXPECT_EQ(FitColumnsToWidth({10, 10, 0}, true, 0), (std::vector<int>{0, 0, 0}));
    // The widths before the last are summed in 16 bits: 70000 + 70000 = 140000 counts as 8928.
    EXPECT_EQ(FitColumnsToWidth({50, 50, 0}, true, 140000), (std::vector<int>{70000, 70000, 131072}));
}

TEST(ListBoxSort, StableByColumnAndFlippedOnSecondClick) {
    Store s;
    EXPECT_FALSE(s.data.Sort()); // no sort column yet
    s.data.ColumnClick(1);       // by size, equal sizes keep their order
    EXPECT_EQ(s.ids(), (std::vector<int>{3, 1, 4, 0, 2, 5}));
    EXPECT_EQ(s.list.redraws, 1);
    const int comparesAfterSort = s.compares;
    s.data.ColumnClick(1); // the same column again: only the display flips
    EXPECT_EQ(s.compares, comparesAfterSort);
    EXPECT_FALSE(s.data.Ascending());
    // The flip mirrors the whole display, so rows of equal size are reversed too: 5, 2, 0 for size
    // 20.
    EXPECT_EQ(s.ids(), (std::vector<int>{5, 2, 0, 4, 1, 3}));
    EXPECT_EQ(s.list.redraws, 2);
    s.data.ColumnClick(0); // another column sorts ascending
    EXPECT_TRUE(s.data.Ascending());
    EXPECT_EQ(s.ids(), (std::vector<int>{5, 1, 3, 0, 2, 4}));
    // A column without a comparison changes nothing and does not redraw.
    const int redraws = s.list.redraws;
    s.data.ColumnClick(3);
    EXPECT_EQ(s.ids(), (std::vector<int>{5, 1, 3, 0, 2, 4}));
    EXPECT_EQ(s.list.redraws, redraws);
    EXPECT_FALSE(s.data.SetSortColumn(3, true));
}

TEST(ListBoxSort, ItemsBeyondTheRowsAndSelection) {
    Store s;
    EXPECT_EQ(s.data.GetItemText(6, 0), "");
    EXPECT_EQ(s.data.GetItemImage(6), 0);
    EXPECT_EQ(s.data.GetItemText(-1, 0), "");
    EXPECT_EQ(s.data.GetItemImage(5), 5 % 3);
    s.data.SetSortColumn(2, false); // ids descending
    // With ids descending, positions 0 and 2 hold ids 5 and 3; position 9 is past the six rows and
    // is dropped.
    s.list.selected = {0, 2, 9};
    s.data.CollectSelection();
    ASSERT_EQ(s.data.selection.size(), 2u);
    EXPECT_EQ(s.data.selection[0]->id, 5);
    EXPECT_EQ(s.data.selection[1]->id, 3);
    s.data.UpdateItemCount(false);
    EXPECT_EQ(s.list.count, 6);
}

TEST(ListBoxFind, TypeAhead) {
    Store s;
    s.data.ColumnClick(0); // Alpha alpha alphabet beta delta gamma
    struct Case {
        int start;
        const char* text;
        int flags;
        int want;
    };
    // A start of 6, equal to the row count, can still wrap to the top, whereas 7 finds nothing
    // even with kFindWrap.
    const Case cases[] = {
        {0, "alphab", 0, 2},       // longest common prefix
        {0, "alpha", 0, 1},        // the first of equal prefixes
        {0, "Alp", 0, 0},          // case-sensitive
        {0, "zeta", 0, -1},        // no first character in common
        {3, "alpha", 0, -1},       // nothing from 3 on, no wrap
        {3, "alpha", kFindWrap, 1},
        {0, "a", kFindWrap, 1},
        {3, "d", 0, 4},
        {7, "alpha", kFindWrap, -1}, // beyond the rows
        {6, "alpha", kFindWrap, 1},
        {0, "", 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.data.FindItem(c.start, c.text, c.flags), c.want) << c.start << " " << c.text;
}

TEST(ListBoxRows, OwnershipFollowsTheStore) {
    g_liveRows = 0;
    { Store owning; }
    EXPECT_EQ(g_liveRows, 0);
    std::vector<std::unique_ptr<Row>> mine;
    {
        // The rows stay owned by mine, so destroying this store must leave all three alive. Growth
        // of that vector moves only the unique_ptrs, and the borrowed addresses stay valid.
        CObjectListBoxData<Row> borrowing(false, false);
        for (int i = 0; i < 3; ++i) {
            mine.push_back(std::make_unique<Row>("r", i, i));
            borrowing.rows.push_back(mine.back().get());
        }
    }
    EXPECT_EQ(g_liveRows, 3);
    mine.clear();
    EXPECT_EQ(g_liveRows, 0);
}
