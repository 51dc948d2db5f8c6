#pragma once
// The check grids of the variable pages, without widgets: one row per row descriptor of a variable map, one
// column per phase or group of values; a cell is available, checked or unavailable, and cells of a row may be
// joined into one block that behaves as one cell. The grids count checks (the register grids against a maximum,
// weighted on the KVR register grid), and answer cell, heading and key actions. The view (ui/MyCugView.h) draws
// a grid and forwards the user's clicks and keys; every action tells it once which rows changed.

#include "comms/devices/CVar.h"

#include <functional>
#include <string>
#include <vector>

class MyCug {
public:
    // Heading texts: a text id with a suffix, or a literal text (id 0).
    struct Caption {
        int textId = 0;
        std::string text;
        // The text names a quantity with "%s" (the tariff window's "%s plus"); under a heading the rows name
        // it, so it is filled with nothing.
        bool nameless = false;
    };
    struct Group {
        int first, last;
        Caption caption;
    };
    struct Layout {
        int columns = 0;
        int headingRows = 1; // 1 or 2 (group captions on the upper one)
        std::vector<Group> groups;
        std::vector<Caption> columnCaptions;
        std::vector<int> columnWidths_px;
        int rowHeight_px = 0; // 0: the view's default
        int rowHeadingWidth_px = 0;
    };
    // A row heading: text textId, then a blank and the number when number >= 0.
    struct RowLabel {
        int textId = 0;
        int number = -1;
    };
    struct Block {
        int first, last;
    };
    enum class Key { Enter, Left, Right, Up, Down };

    explicit MyCug(int maximum);
    virtual ~MyCug();

    const Layout& layout() const { return layout_; }
    int rowCount() const { return rows_; }
    void setRowCount(int rows);
    const RowLabel& rowLabel(int row) const;

    // Replaces every row by the descriptors' (a hidden descriptor makes no row where the grid knows it). The
    // checks start empty.
    virtual bool FillRows(const std::vector<const CVarRow*>& rows, int version);
    // Checks the cell of a variable (the map's row); true whatever the maximum answered.
    virtual bool CheckVariable(int column, int row);
    virtual bool IsChecked(int column, int row) const;
    int GetCheckedCount() const { return checked_; }
    void ClearAll();
    void SetMaximum(int n) { max_ = n; }
    int maximum() const { return max_; }
    // False when the maximum refused.
    bool CheckCell(int column, int row);

    // Grid rows and columns from here on.
    bool isUnavailable(int column, int row) const;
    bool isCheckedCell(int column, int row) const;
    Block blockOf(int column, int row) const;
    bool filled() const { return filled_; }

    // User actions (nothing before the first fill): a click on a data cell, on a row heading, on the column
    // headings of columns first..last (a group caption gives its group); a key on the current cell, which answers
    // the new current cell.
    void cellClick(int column, int row);
    void rowHeadingClick(int row);
    void columnHeadingClick(int first, int last);
    void key(Key k, int& column, int& row);

    // Told of each change, once per action: the first and last row that changed.
    std::function<void(int firstRow, int lastRow)> onChanged;
    // Told when the maximum refuses a check, with the maximum (the page shows text 5001). While quiet, refusals
    // are only counted.
    std::function<void(int maximum)> onMaximum;
    void setQuiet(bool quiet) { quiet_ = quiet; }
    int takeRefusals();

protected:
    // The gate of every check and uncheck, and the only place where the count changes.
    virtual bool CanChange(bool check, int column, int row);
    // The row's text and number when the fill makes row r from a descriptor of this name code.
    virtual RowLabel labelFor(int r, int nameCode) const;
    // Whether the fill stops at the current row count (the harmonic grids).
    virtual bool fillStopsAtRowCount() const { return false; }
    virtual bool hidesKind8() const { return false; }
    virtual bool joinsKind9() const { return false; }
    void applyKind(int row, int kind);
    void join(int row, int first, int last);
    void markUnavailable(int row, int first, int last);
    bool refuse(); // reports a refusal; always false
    void setLabel(int row, RowLabel label);
    void changed(int first, int last);

    Layout layout_;
    int checked_ = 0;
    int max_;
    int version_ = 3;
    bool filled_ = false;

private:
    struct Cell {
        bool checked = false;
        bool unavailable = false;
        int first = 0, last = 0; // the block
    };
    Cell& cell(int column, int row);
    const Cell* cellAt(int column, int row) const;
    // Checks or unchecks the block; keepChecked leaves a checked block alone. False when refused.
    bool toggle(int column, int row, bool keepChecked);

    std::vector<std::vector<Cell>> cells_;
    std::vector<RowLabel> labels_;
    int rows_ = 0;
    bool quiet_ = false;
    int refusals_ = 0;
};

// Twelve columns in three groups (L1, L2, L3, III), counted checks against a maximum: MRXD and MRXC registers.
class MyCugVar : public MyCug {
public:
    explicit MyCugVar(int maximum);
    virtual bool SetRowName(int row, int nameCode);
    virtual void SetLayout(bool threeColumns);

protected:
    bool CanChange(bool check, int column, int row) override;
    virtual int weight(int row) const;
};

// The KVR register grid: twelve or three columns, the list's second descriptor hidden, one row weighing 6.
class MyCugVarKVR : public MyCugVar {
public:
    explicit MyCugVarKVR(int maximum);
    bool SetRowName(int row, int nameCode) override;
    void SetLayout(bool threeColumns) override;
    bool FillRowsKVR(const std::vector<const CVarRow*>& rows, int version);
    // Rows of the map: 0 and 1 are grid row 0, r >= 2 is grid row r - 1.
    bool CheckVariable(int column, int row) override;
    bool IsChecked(int column, int row) const override;
    static int gridRow(int mapRow) { return mapRow <= 1 ? 0 : mapRow - 1; }

protected:
    int weight(int row) const override;
    bool hidesKind8() const override { return kvrFill_; }
    bool joinsKind9() const override { return kvrFill_; }

private:
    bool kvrFill_ = false;
};

// The MRXC tariff grid: three tariffs of two columns.
class MyCugRate : public MyCug {
public:
    explicit MyCugRate(int maximum);
};

// Current harmonics: one row per order (row 0 unnumbered, then the orders 2 to N), voltage and current groups.
class MyCugHarmonic : public MyCug {
public:
    explicit MyCugHarmonic(int maximum);
    // The number of orders N; a page that changes it after creation sets the row count itself.
    void SetOrderCount(int n) { orders_ = n; }
    int orderCount() const { return orders_; }

protected:
    MyCugHarmonic(int maximum, int orders);
    RowLabel labelFor(int r, int nameCode) const override;
    bool fillStopsAtRowCount() const override { return true; }
    bool joinsKind9() const override { return true; }
    int orders_;
};

// Voltage harmonics: rows 0 and 1 unnumbered, then the orders.
class MyCugHarmonicV : public MyCugHarmonic {
public:
    explicit MyCugHarmonicV(int maximum);

protected:
    RowLabel labelFor(int r, int nameCode) const override;
};

// Flicker values, numbered 1 to 20.
class MyCugMultiFlicker : public MyCugHarmonic {
public:
    explicit MyCugMultiFlicker(int maximum);

protected:
    RowLabel labelFor(int r, int nameCode) const override;
};
