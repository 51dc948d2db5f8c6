#pragma once
// The row store behind every Dialmark list: columns, the row objects in sorted order, the sort column and the
// display direction, the selection. The list view holds no items of its own: it asks the store for the texts and
// icons it shows (owner data). A row class gives GetText(column) and GetImage().

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the store asks of the list that shows it.
class CListView {
public:
    virtual ~CListView();
    virtual void SetVirtualItemCount(int count) = 0;
    virtual void RedrawItems() = 0;
    // Display positions of the selected items, in item order.
    virtual std::vector<int> SelectedItems() const = 0;
};

inline constexpr int kFindWrap = 0x20;

// Proportional: every column but the last gets width x percent / 100, those widths summed in 16 bits; the last
// gets the rest. Fixed: every column its own width.
std::vector<int> FitColumnsToWidth(const std::vector<int>& widths, bool proportional, int width);
// Type-ahead: from `start` to the end, the first item whose text (column 0) shares the longest prefix (at least
// one character, case-sensitive) with `text`; again from 0 when nothing matched, start > 0 and `flags` has
// kFindWrap. -1 for no match or a start beyond the rows.
int FindListItem(int count, int start, std::string_view text, int flags,
                 const std::function<std::string(int item)>& itemText);

class CObjectListBoxDataBase {
public:
    struct CColumn {
        std::string title;
        int width = 0;  // percent or pixels
        int format = 0; // 0 left, 1 right, 2 centred
        virtual ~CColumn() = default;
    };

    explicit CObjectListBoxDataBase(bool proportional) : proportional_(proportional) {}
    virtual ~CObjectListBoxDataBase();

    virtual int RowCount() const = 0;
    // The row at a display position; an item beyond the rows gives no text and icon 0.
    virtual std::string GetItemText(int item, int column) const = 0;
    virtual int GetItemImage(int item) const = 0;
    // false without a sort column or a comparison for it.
    virtual bool Sort() = 0;
    virtual void CollectSelection() = 0;

    // The current column: only the display direction changes (false when it does not). Another column: sorts.
    bool SetSortColumn(int column, bool ascending);
    // Ascending for another column or when the display is descending; redraws when that changed anything.
    void ColumnClick(int column);
    int FindItem(int start, std::string_view text, int flags) const;
    std::vector<int> FitColumnsToWidth(int width) const;
    // Resets the list's item count; with `resort` sorts again and redraws.
    void UpdateItemCount(bool resort);

    const std::vector<CColumn>& Columns() const { return columns_; }
    int SortColumn() const { return sortColumn_; }
    bool Ascending() const { return ascending_; }
    bool Proportional() const { return proportional_; }
    CListView* List() const { return list_; }
    void SetList(CListView* list) { list_ = list; }

protected:
    // The index into the sorted rows of a display position.
    int RowIndex(int item) const { return ascending_ ? item : RowCount() - 1 - item; }
    std::vector<CColumn> columns_;
    int sortColumn_ = -1;
    bool ascending_ = true;
    bool proportional_;
    CListView* list_ = nullptr;
};

template <class Row>
class CObjectListBoxData : public CObjectListBoxDataBase {
public:
    // True when the first row may stay before the second.
    using Compare = std::function<bool(const Row&, const Row&)>;

    CObjectListBoxData(bool ownsRows, bool proportional) : CObjectListBoxDataBase(proportional), ownsRows_(ownsRows) {}
    ~CObjectListBoxData() override {
        if (ownsRows_)
            for (Row* r : rows)
                delete r;
    }

    void AddColumn(std::string_view title, int width, Compare compare, int format) {
        CColumn c;
        c.title = std::string(title);
        c.width = width;
        c.format = format;
        columns_.push_back(std::move(c));
        compares_.push_back(std::move(compare));
    }

    int RowCount() const override { return static_cast<int>(rows.size()); }
    const Row* ItemRow(int item) const {
        return item >= 0 && item < RowCount() ? rows[static_cast<size_t>(RowIndex(item))] : nullptr;
    }
    std::string GetItemText(int item, int column) const override {
        const Row* r = ItemRow(item);
        return r ? r->GetText(column) : std::string();
    }
    int GetItemImage(int item) const override {
        const Row* r = ItemRow(item);
        return r ? r->GetImage() : 0;
    }
    bool Sort() override {
        if (sortColumn_ < 0 || sortColumn_ >= static_cast<int>(compares_.size()) || !compares_[sortColumn_])
            return false;
        const Compare& mayStay = compares_[sortColumn_];
        // a goes first exactly when b may not stay before it; equal rows keep their order.
        std::stable_sort(rows.begin(), rows.end(), [&](const Row* a, const Row* b) { return !mayStay(*b, *a); });
        return true;
    }
    void CollectSelection() override {
        selection.clear();
        if (!list_)
            return;
        for (int item : list_->SelectedItems())
            if (item >= 0 && item < RowCount())
                selection.push_back(rows[static_cast<size_t>(RowIndex(item))]);
    }

    std::vector<Row*> rows;      // in sorted order; the owner adds and removes them
    std::vector<Row*> selection; // filled by CollectSelection

private:
    std::vector<Compare> compares_;
    bool ownsRows_;
};
