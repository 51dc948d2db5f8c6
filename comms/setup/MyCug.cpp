/*
 * Keeps the state of check grids and applies clicks, keys and program checks to it. A fill turns
 * descriptors into labelled rows, whose kind joins cells into blocks or makes them unavailable. A
 * block's state is read from its first cell. Checks and unchecks run through toggle, which asks
 * the virtual CanChange before setting the flag; the register grids count there and may refuse.
 * Derived grids differ by layout, labels and small virtual answers. A layout must be set before
 * the row count, because rows are sized from its columns.
 */
#include "comms/setup/MyCug.h"

#include <algorithm>
#include <utility>

namespace {

MyCug::Caption literal(const char* text) { return {0, text}; }
MyCug::Caption textOf(int id, std::string suffix = {}) { return {id, std::move(suffix)}; }

// The captions must match the column count: three groups with a total give 3 * 4 = 12, one group
// without gives 3.
std::vector<MyCug::Caption> phases(int groups, bool withTotal) {
    std::vector<MyCug::Caption> out;
    for (int g = 0; g < groups; ++g) {
        for (const char* p : {"L1", "L2", "L3"})
            out.push_back(literal(p));
        if (withTotal)
            out.push_back(literal("III"));
    }
    return out;
}

MyCug::Layout twelveColumns() {
    MyCug::Layout l;
    l.columns = 12;
    l.headingRows = 2;
    l.groups = {{0, 3, textOf(400)}, {4, 7, textOf(398)}, {8, 11, textOf(399)}};
    l.columnCaptions = phases(3, true);
    // Every fourth column, the III column of its group, is slightly wider.
    for (int c = 0; c < 12; ++c)
        l.columnWidths_px.push_back(c % 4 == 3 ? 30 : 28);
    l.rowHeadingWidth_px = 230;
    return l;
}

MyCug::Layout threeColumns() {
    MyCug::Layout l;
    l.columns = 3;
    l.headingRows = 1;
    l.columnCaptions = phases(1, false);
    l.columnWidths_px = {110, 110, 110};
    l.rowHeadingWidth_px = 230;
    return l;
}

// The harmonic grids: 25-pixel rows, a 216-pixel heading, groups of L1, L2 and L3.
MyCug::Layout harmonicLayout(std::vector<MyCug::Group> groups, int width_px, int headingRows) {
    MyCug::Layout l;
    // An empty group list still gives three columns, which is how the flicker grid gets its single
    // set of phases. The size is read before the list is moved away below.
    l.columns = 3 * std::max<int>(1, int(groups.size()));
    l.headingRows = headingRows;
    l.groups = std::move(groups);
    l.columnCaptions = phases(l.columns / 3, false);
    l.columnWidths_px.assign(size_t(l.columns), width_px);
    l.rowHeight_px = 25;
    l.rowHeadingWidth_px = 216;
    return l;
}

} // namespace

// --- MyCug

MyCug::MyCug(int maximum) : max_(maximum) {}
MyCug::~MyCug() = default;

// Rows that already have the layout's width keep their cells and checks; new rows, or rows of
// another width, start as single unchecked cells, each its own block. Neither the count of checks
// nor the view is updated here, so a caller that drops checked rows has to see to both. A negative
// count gives no rows.
void MyCug::setRowCount(int rows) {
    rows_ = std::max(0, rows);
    cells_.resize(size_t(rows_));
    labels_.resize(size_t(rows_));
    for (int r = 0; r < rows_; ++r)
        if (int(cells_[size_t(r)].size()) != layout_.columns) {
            cells_[size_t(r)].assign(size_t(layout_.columns), Cell{});
            for (int c = 0; c < layout_.columns; ++c)
                cells_[size_t(r)][size_t(c)].first = cells_[size_t(r)][size_t(c)].last = c;
        }
}

// Outside the grid this refers to a shared empty label, so the reference stays valid.
const MyCug::RowLabel& MyCug::rowLabel(int row) const {
    static const RowLabel none;
    return row >= 0 && row < rows_ ? labels_[size_t(row)] : none;
}

// Makes no range check; callers pass positions they have already tested or cut to the grid. cellAt
// is the form for positions from outside.
MyCug::Cell& MyCug::cell(int column, int row) { return cells_[size_t(row)][size_t(column)]; }

const MyCug::Cell* MyCug::cellAt(int column, int row) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= layout_.columns)
        return nullptr;
    return &cells_[size_t(row)][size_t(column)];
}

// Also dissolves joined blocks and makes unavailable cells available; the row labels stay. After
// this a row has its plain cells until the next fill.
void MyCug::ClearAll() {
    for (auto& row : cells_)
        for (size_t c = 0; c < row.size(); ++c)
            row[c] = Cell{false, false, int(c), int(c)};
    checked_ = 0;
    changed(0, rows_ - 1);
}

MyCug::RowLabel MyCug::labelFor(int, int nameCode) const { return {3000 + nameCode, -1}; }

// Each cell of a block holds the same first and last, so the block can be found from any of them.
// The end is cut to the grid: kind 3 asks for 0 to 11, and on three columns joins 0 to 2.
void MyCug::join(int row, int first, int last) {
    last = std::min(last, layout_.columns - 1);
    for (int c = first; c <= last; ++c) {
        cell(c, row).first = first;
        cell(c, row).last = last;
    }
}

// Availability is read from a block's first cell, so the range has to include that cell to have an
// effect.
void MyCug::markUnavailable(int row, int first, int last) {
    last = std::min(last, layout_.columns - 1);
    for (int c = first; c <= last; ++c)
        cell(c, row).unavailable = true;
}

void MyCug::applyKind(int row, int kind) {
    // Kinds 1 to 5 describe twelve columns; columns the grid does not have are passed over.
    switch (kind) {
    // On twelve columns this makes the blocks 0-3, 4-7 and 8-11; on three columns only the first
    // group exists and join cuts it to 0-2.
    case 1:
        for (int g = 0; g < 3; ++g)
            if (4 * g < layout_.columns)
                join(row, 4 * g, 4 * g + 3);
        break;
    case 2:
        if (layout_.columns > 3) {
            join(row, 3, 11);
            markUnavailable(row, 3, 11);
        }
        break;
    case 3:
        join(row, 0, 11);
        break;
    case 4:
        // Columns 3, 7 and 11 are the totals of the three groups.
        for (int c : {3, 7, 11})
            if (c < layout_.columns)
                markUnavailable(row, c, c);
        break;
    case 5:
        if (layout_.columns > 3)
            markUnavailable(row, 3, 3);
        if (layout_.columns > 7) {
            join(row, 7, 11);
            markUnavailable(row, 7, 11);
        }
        break;
    case 9:
        if (joinsKind9())
            join(row, 0, 2);
        break;
    default:
        break;
    }
}

// Labels and kinds are collected first, because the number of rows is known only after hidden
// descriptors have been passed over. Hidden ones do not count towards the limit, and labelFor
// receives the number of the row actually made.
bool MyCug::FillRows(const std::vector<const CVarRow*>& rows, int version) {
    version_ = version;
    filled_ = true;
    // Where the fill stops at the row count, a shorter list lowers that count and so the limit of
    // the next fill; the row count has to be set again before a longer list.
    const int limit = fillStopsAtRowCount() ? rows_ : int(rows.size());
    std::vector<RowLabel> labels;
    std::vector<int> kinds;
    for (const CVarRow* d : rows) {
        if (int(labels.size()) >= limit)
            break;
        if (d->layout == kRowHidden && hidesKind8())
            continue;
        labels.push_back(labelFor(int(labels.size()), d->group));
        kinds.push_back(d->layout);
    }
    // Emptying first makes setRowCount build every row anew; rows of the right width would
    // otherwise keep old checks and joins. The labels are stored after it, and the kinds applied
    // last, when the cells exist.
    cells_.clear();
    setRowCount(int(labels.size()));
    labels_ = std::move(labels);
    checked_ = 0;
    for (int r = 0; r < rows_; ++r)
        applyKind(r, kinds[size_t(r)]);
    changed(0, rows_ - 1);
    return true;
}

// A position outside the grid is its own block, so loops that step to last + 1 always advance.
MyCug::Block MyCug::blockOf(int column, int row) const {
    const Cell* c = cellAt(column, row);
    return c ? Block{c->first, c->last} : Block{column, column};
}

bool MyCug::isUnavailable(int column, int row) const {
    const Cell* c = cellAt(column, row);
    return c && cellAt(c->first, row)->unavailable;
}

bool MyCug::isCheckedCell(int column, int row) const {
    const Cell* c = cellAt(column, row);
    return c && cellAt(c->first, row)->checked;
}

bool MyCug::IsChecked(int column, int row) const { return isCheckedCell(column, row); }

bool MyCug::CanChange(bool, int, int) { return true; }

// Returns false so that a gate can end with it directly. While quiet the callback is not called,
// and the refusals add up until takeRefusals fetches and resets them.
bool MyCug::refuse() {
    if (quiet_)
        ++refusals_;
    else if (onMaximum)
        onMaximum(max_);
    return false;
}

void MyCug::setLabel(int row, RowLabel label) {
    if (row < 0 || row >= rows_)
        return;
    labels_[size_t(row)] = label;
    changed(row, row);
}

int MyCug::takeRefusals() { return std::exchange(refusals_, 0); }

// The range test also drops the call for a grid without rows, where the range would be 0 to -1.
void MyCug::changed(int first, int last) {
    if (onChanged && first <= last)
        onChanged(first, last);
}

// False means only that the maximum refused. A position outside, an unavailable block or a check
// left alone gives true, so the heading loops run on past them.
bool MyCug::toggle(int column, int row, bool keepChecked) {
    const Cell* c = cellAt(column, row);
    if (!c)
        return true;
    const int first = c->first;
    Cell& head = cell(first, row);
    if (head.unavailable)
        return true;
    if (head.checked) {
        if (!keepChecked) {
            // Called for its effect on the count; an uncheck cannot be refused, so the answer is
            // not used. Flag and count must change together here.
            CanChange(false, first, row);
            head.checked = false;
        }
        return true;
    }
    if (!CanChange(true, first, row))
        return false;
    head.checked = true;
    return true;
}

bool MyCug::CheckCell(int column, int row) {
    const Cell* c = cellAt(column, row);
    // Returning early when there is nothing to do also spares the view a needless notice.
    if (!c || isUnavailable(column, row) || isCheckedCell(column, row))
        return true;
    const bool ok = toggle(column, row, true);
    if (ok)
        changed(row, row);
    return ok;
}

// A refusal is not returned, but it still reaches onMaximum or the quiet counter.
bool MyCug::CheckVariable(int column, int row) {
    CheckCell(column, row);
    return true;
}

void MyCug::cellClick(int column, int row) {
    if (!filled_ || !cellAt(column, row) || isUnavailable(column, row))
        return;
    if (toggle(column, row, false))
        changed(row, row);
}

void MyCug::rowHeadingClick(int row) {
    if (!filled_ || row < 0 || row >= rows_)
        return;
    std::vector<Block> blocks;
    int marked = 0;
    for (int c = 0; c < layout_.columns; c = blockOf(c, row).last + 1) {
        blocks.push_back(blockOf(c, row));
        // Unavailable blocks count as marked. A row of kind 2 has the blocks 0, 1, 2 and 3-11:
        // with nothing checked, 1 of 4 is marked, so the click checks the other three; then 4 of 4
        // are marked and the next click clears them.
        marked += isUnavailable(c, row) || isCheckedCell(c, row);
    }
    const bool keep = marked > 0 && marked < int(blocks.size());
    // Stops at the first refusal, so the maximum is reported once; checks made before it stay.
    for (const Block& b : blocks)
        if (!toggle(b.first, row, keep))
            break;
    changed(row, row);
}

void MyCug::columnHeadingClick(int first, int last) {
    if (!filled_)
        return;
    std::vector<std::pair<int, int>> blocks; // (column, row) of each available block in the range
    int checked = 0;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < layout_.columns; c = blockOf(c, r).last + 1) {
            const Block b = blockOf(c, r);
            // A block counts as soon as it overlaps the range: in a row joined over 0 to 11, a
            // click on columns 4 to 7 switches the whole row. Unlike in a row heading click,
            // unavailable blocks are left out of the comparison.
            if (b.last < first || b.first > last || isUnavailable(c, r))
                continue;
            blocks.emplace_back(b.first, r);
            checked += isCheckedCell(c, r);
        }
    if (blocks.empty())
        return;
    // A partly checked selection is completed, while a fully checked or empty one is switched:
    // with 2 of 5 checked, the other 3 are checked.
    const bool keep = checked > 0 && checked < int(blocks.size());
    int lastRow = blocks.front().second;
    for (const auto& [c, r] : blocks) {
        if (!toggle(c, r, keep))
            break;
        // Blocks are gathered row by row, so the first and the last one handled bound the rows to
        // redraw, even when a refusal ends the loop early.
        lastRow = r;
    }
    changed(blocks.front().second, lastRow);
}

// Moves from block to block and leaves the position on a block's first cell. Going up from column
// 5 into a row joined over 4 to 7 gives column 4, and further moves start from there. At an edge
// the position stays.
void MyCug::key(Key k, int& column, int& row) {
    if (!cellAt(column, row))
        return;
    const Block b = blockOf(column, row);
    switch (k) {
    case Key::Enter:
        cellClick(column, row);
        break;
    case Key::Left:
        if (b.first > 0)
            column = blockOf(b.first - 1, row).first;
        break;
    case Key::Right:
        if (b.last < layout_.columns - 1)
            column = b.last + 1;
        break;
    case Key::Up:
        if (row > 0)
            column = blockOf(column, --row).first;
        break;
    case Key::Down:
        if (row < rows_ - 1)
            column = blockOf(column, ++row).first;
        break;
    }
}

// --- MyCugVar

MyCugVar::MyCugVar(int maximum) : MyCug(maximum) {
    layout_ = twelveColumns();
    setRowCount(30);
}

bool MyCugVar::SetRowName(int, int) { return false; }
void MyCugVar::SetLayout(bool) {}

int MyCugVar::weight(int) const { return 1; }

// The weight is tested before it is added: with 5 counted and a maximum of 10, a row weighing 6 is
// refused. An uncheck must give back the same weight, so the version that decides weights may
// change only where the count restarts, as FillRows does.
bool MyCugVar::CanChange(bool check, int, int row) {
    const int w = weight(row);
    if (!check) {
        checked_ -= w;
        return true;
    }
    if (checked_ + w > max_)
        return refuse();
    checked_ += w;
    return true;
}

// --- MyCugVarKVR

MyCugVarKVR::MyCugVarKVR(int maximum) : MyCugVar(maximum) {}

bool MyCugVarKVR::SetRowName(int row, int nameCode) {
    if (row < 0 || row >= rowCount())
        return false;
    setLabel(row, {3000 + nameCode, -1});
    return true;
}

void MyCugVarKVR::SetLayout(bool three) {
    layout_ = three ? threeColumns() : twelveColumns();
    // Going through 0 rows discards them all; rows of an unchanged width would otherwise keep
    // their checks while the count restarts at 0.
    setRowCount(0);
    setRowCount(30);
    checked_ = 0;
    changed(0, 29);
}

bool MyCugVarKVR::FillRowsKVR(const std::vector<const CVarRow*>& rows, int version) {
    // The flag lets this fill hide descriptors and join kind 9, and is taken back so that a plain
    // FillRows on the same grid does neither.
    kvrFill_ = true;
    const bool ok = FillRows(rows, version);
    kvrFill_ = false;
    return ok;
}

bool MyCugVarKVR::CheckVariable(int column, int row) { return MyCug::CheckVariable(column, gridRow(row)); }

// The test is needed because gridRow would turn a negative row into grid row 0.
bool MyCugVarKVR::IsChecked(int column, int row) const { return row >= 0 && MyCug::IsChecked(column, gridRow(row)); }

// The row is a grid row, since CanChange passes on the row being toggled; grid row 23 is row 24 of
// the map. The weight holds for each block checked in that row.
int MyCugVarKVR::weight(int row) const {
    switch (version_) {
    case 5: case 11: case 13: case 15: case 17: case 18: case 20:
        return row == 23 ? 6 : 1;
    case 12: case 14: case 16: case 19: case 21:
        return row == 22 ? 6 : 1;
    default:
        return 1;
    }
}

// --- the other grids

MyCugRate::MyCugRate(int maximum) : MyCug(maximum) {
    layout_.columns = 6;
    layout_.headingRows = 2;
    layout_.groups = {{0, 1, textOf(431, " 1")}, {2, 3, textOf(431, " 2")}, {4, 5, textOf(431, " 3")}};
    for (int t = 0; t < 3; ++t) {
        layout_.columnCaptions.push_back({290, {}, true});
        layout_.columnCaptions.push_back({291, {}, true});
    }
    layout_.columnWidths_px.assign(6, 60);
    layout_.rowHeight_px = 25;
    layout_.rowHeadingWidth_px = 216;
    setRowCount(8);
}

// Uses the protected constructor, which sets only the maximum and the order count; derived grids
// call that one directly and set their own layout and rows.
MyCugHarmonic::MyCugHarmonic(int maximum) : MyCugHarmonic(maximum, 15) {
    layout_ = harmonicLayout({{0, 2, textOf(3032)}, {3, 5, textOf(313)}}, 60, 2);
    setRowCount(orders_);
}

MyCugHarmonic::MyCugHarmonic(int maximum, int orders) : MyCug(maximum), orders_(orders) {}

MyCug::RowLabel MyCugHarmonic::labelFor(int r, int nameCode) const {
    // Row 1 is numbered 2 and row 14 is numbered 15; -1 leaves row 0 without a number.
    return {3000 + nameCode, r == 0 ? -1 : r + 1};
}

MyCugHarmonicV::MyCugHarmonicV(int maximum) : MyCugHarmonic(maximum, 15) {
    layout_ = harmonicLayout({{0, 2, textOf(3032)}}, 120, 2);
    setRowCount(orders_ + 1);
}

MyCug::RowLabel MyCugHarmonicV::labelFor(int r, int nameCode) const {
    // One row later than in the base grid: row 2 gives (2 - 1) % 15 + 1 = 2 and row 15 gives 15.
    // The test on the order count keeps the remainder from dividing by zero.
    return {3000 + nameCode, r <= 1 || orders_ <= 0 ? -1 : (r - 1) % orders_ + 1};
}

MyCugMultiFlicker::MyCugMultiFlicker(int maximum) : MyCugHarmonic(maximum, 20) {
    layout_ = harmonicLayout({}, 120, 1);
    setRowCount(orders_);
}

MyCug::RowLabel MyCugMultiFlicker::labelFor(int r, int nameCode) const {
    // Row 0 is numbered 1 and row 19 is numbered 20; with 20 orders a row 20 would start again at
    // 1.
    return {3000 + nameCode, orders_ <= 0 ? -1 : r % orders_ + 1};
}
