/*
 * Turns a code into the column and row of a grid cell and lists the rows of that grid, for a
 * family of firmware maps. Each map pairs a row table from table() with a lookup whose row numbers
 * are positions in that table, so the two have to change together. For the main grid kvrCell asks
 * specialCell first, then commonCell or furtherCell. The firmware 22 map adjusts its own copies of
 * the tables and passes its flags along as Hardware. Row lists hold pointers, so they depend on
 * the life of the table behind them.
 */
#include "comms/setup/CVarKVR.h"

#include "comms/shell/DialmarkUtils.h"

#include <array>

namespace {

using Rows = std::vector<CVarRow>;

Rows join(Rows a, const Rows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Rows span(int from, int to, int layout) {
    Rows r;
    for (int g = from; g <= to; ++g)
        r.push_back({g, layout});
    return r;
}

// The result has rows37 + 1 rows, and one more with extraFirst: 39 gives 40 or 41. The extra row
// pushes the others down by one, which harmonicB1 allows for.
Rows harmonicRows(int rows37, bool extraFirst) {
    Rows r;
    if (extraFirst)
        r.push_back({31, 9});
    r.push_back({36, 7});
    for (int i = 0; i < rows37; ++i)
        r.push_back({37, 7});
    return r;
}

// The row tables of the maps, built once.
enum Table { T1, T4, T5, T8, T10, T12, T13, T14, T22, H40, H40X, H50, H50X, TableCount };

// A row's place in its table is the row number the cell functions return. In T4 groups 18 to 23
// stand at 15 to 20, and furtherCell sends codes 46 to 51 of Ver4 there. Inserting or removing a
// row shifts those behind it, and the numbers in furtherCell and specialCell have to follow.
const Rows& table(Table t) {
    // The tables last until the program ends, so pointers that append takes from them stay usable.
    // C++ runs the initialiser once even if several threads arrive together.
    static const std::array<Rows, TableCount> all = [] {
        std::array<Rows, TableCount> a;
        // Every map starts with the first row, a hidden one, and groups 2 to 10.
        const Rows head = join({{32, 0}, {32, 8}}, span(2, 10, 0));
        const Rows mid = join(join(head, span(11, 13, 1)), {{14, 4}});
        a[T1] = join(join(mid, span(15, 17, 2)), span(18, 23, 3));
        a[T4] = join(join(mid, span(18, 23, 3)), {{24, 5}, {25, 2}});
        // Tables extend earlier ones, so the order matters: one read before it is filled is an
        // empty list. T5 adds its row at index 24, behind the 24 rows of T1.
        a[T5] = join(a[T1], {{31, 3}});
        a[T8] = join(head, {{11, 9}, {12, 9}, {34, 0}, {35, 0}, {33, 0}});
        a[T10] = join(a[T8], span(18, 23, 9));
        a[T12] = join(a[T10], {{31, 9}});
        a[T13] = join(a[T4], {{39, 3}});
        a[T14] = join(a[T12], {{39, 9}, {38, 9}});
        a[T22] = join(a[T14], {{14, 8}, {13, 8}});
        a[H40] = harmonicRows(39, false);
        a[H40X] = harmonicRows(39, true);
        a[H50] = harmonicRows(49, false);
        a[H50X] = harmonicRows(49, true);
        return a;
    }();
    return all[t];
}

// Adds to the list without clearing it. The pointers lead straight into `rows`, so that vector
// must outlive the list and must not grow meanwhile.
void append(const Rows& rows, std::vector<const CVarRow*>& list) {
    for (const auto& r : rows)
        list.push_back(&r);
}

// Lets a lookup set the position and answer in one return. False has several meanings: none()
// pairs it with -1, -1, always() with 0, 0, and specialCell also returns it with a real position.
bool cell(int c, int r, int& column, int& row, bool result) {
    column = c;
    row = r;
    return result;
}
bool none(int& column, int& row) { return cell(-1, -1, column, row, false); }
bool always(int& column, int& row) { return cell(0, 0, column, row, false); }

// Ver22's view of the hardware, or none for the older maps.
struct Hardware {
    // The other two flags count only when this one is set; maps other than Ver22 pass {}, which
    // leaves all three false.
    bool is22 = false;
    bool extended = false;
    bool bit3 = false;
};

using R = KvrCellRoutine;

// A routine at or after Ver6 (every map but Ver1, Ver4 and Ver5).
bool fromVer6(R r) { return r != R::Ver1 && r != R::Ver4 && r != R::Ver5; }

// Codes 0-45, 100-145 and 200-245, alike in every map.
bool commonCell(R r, int code, int& column, int& row) {
    // The hundreds pick a block of four columns, the rest a place in it. Code 125 gives p 1, n 25,
    // k 1 and m 5, so column 4 + 2 and row 3 + 2 + 1. The caller must keep n at 45 or below, as
    // the last line takes whatever is left.
    const int p = code / 100, n = code % 100;
    const int r0 = (r == R::Ver1 || r == R::Ver4 || r == R::Ver5) ? 0 : 1;
    if (n <= 3)
        return cell(4 * p + n, r0, column, row, true);
    // In block 0 these codes fall on the cells of 0 to 3, so a cell does not lead back to a single
    // code.
    if (n <= 7)
        return cell(4 * p + n - 4, p == 0 ? r0 : 0, column, row, true);
    if (n <= 11)
        return cell(4 * p + n - 8, 2, column, row, true);
    if (n <= 43) {
        const int k = (n - 12) / 8, m = (n - 12) % 8;
        return cell(4 * p + m / 2, 3 + 2 * k + m % 2, column, row, true);
    }
    return cell(4 * p, n == 44 ? 12 : 11, column, row, true);
}

// Codes 55 to 58 of the three groups, alike in the maps of firmware 1 to 7, 9 and 13.
bool sharedRow13And14(int code, int& column, int& row) {
    const int p = code / 100, n = code % 100;
    if (p > 2 || n < 55 || n > 58)
        return false;
    return n == 55 ? cell(4 * p, 13, column, row, true) : cell(4 * p + n - 56, 14, column, row, true);
}

// The codes after 45 of each map.
bool furtherCell(R r, const Hardware& hw, int code, int& column, int& row) {
    auto in = [code](int a, int b) { return code >= a && code <= b; };
    if (hw.is22 && hw.extended) {
        if (in(46, 50))
            return none(column, row);
        if (code == 51)
            return cell(0, 21, column, row, true);
        if (in(52, 54))
            return cell(code - 52, 13, column, row, true);
        if (code == 55 || code == 155 || code == 255)
            return cell(code / 100 * 4, 26, column, row, true);
        if (in(63, 65))
            return cell(code - 63, 15, column, row, true);
        // Group 38 stands at index 24 of T22. Without the six rows of groups 18 to 23, which an
        // extended device hides, that makes 18, and 17 when bit3 hides group 31 as well.
        if (code == 59)
            return cell(0, hw.bit3 ? 17 : 18, column, row, true);
        return none(column, row);
    }
    switch (r) {
    case R::Ver1:
    case R::Ver5:
        if (in(46, 51))
            return cell(0, 18 + code - 46, column, row, true);
        if (sharedRow13And14(code, column, row))
            return true;
        if (in(85, 87))
            return cell(code - 85, 15, column, row, true);
        if (in(88, 90))
            return cell(code - 88, 16, column, row, true);
        if (in(331, 333))
            return cell(code - 331, 17, column, row, true);
        return none(column, row);
    case R::Ver4:
    case R::Ver6:
    case R::Ver9:
    case R::Ver13:
        // Has to come before the next test, which also covers 46 to 51. Code 52 still goes on to
        // row 21 for these two maps.
        if (in(46, 51) && (r == R::Ver9 || r == R::Ver13))
            return none(column, row);
        if (in(46, 52))
            return cell(0, 15 + code - 46, column, row, true);
        if (in(53, 54))
            return cell(code - 52, 21, column, row, true);
        if (sharedRow13And14(code, column, row))
            return true;
        if (in(63, 65))
            return cell(code - 63, 22, column, row, true);
        if (in(152, 154))
            return cell(4, code - 151, column, row, true);
        return none(column, row);
    case R::Ver8:
    case R::Ver12:
    case R::Ver14:
        if (in(46, 51))
            return cell(0, 16 + code - 46, column, row, true);
        if (in(52, 54))
            return cell(code - 52, 13, column, row, true);
        if (in(63, 65))
            return cell(code - 63, 15, column, row, true);
        if (code == 59 && r == R::Ver14)
            return cell(0, hw.is22 && hw.bit3 ? 23 : 24, column, row, true);
        if (hw.is22 && (code == 55 || code == 155 || code == 255))
            return cell(code / 100 * 4, 26, column, row, true);
        return none(column, row);
    }
    return none(column, row);
}

// The answers that are not a selectable cell; `handled` false when the code is none of them.
bool specialCell(R r, const Hardware& hw, int code, int& column, int& row, bool& handled) {
    // Set first and withdrawn at the end, so a return in between counts as handled although it
    // returns false.
    handled = true;
    auto in = [code](int a, int b) { return code >= a && code <= b; };
    if (code == 366 && r != R::Ver1 && r != R::Ver5)
        return always(column, row);
    if (code == 314 && r == R::Ver4)
        return always(column, row);
    if ((in(500, 524) || in(550, 574) || in(600, 624)) && (r == R::Ver4 || r == R::Ver6))
        return always(column, row);
    if (in(800, 808) && fromVer6(r))
        return always(column, row);
    if (in(902, 904) && hw.is22 && hw.extended)
        return always(column, row);
    if ((in(1006, 1008) || in(1106, 1108) || in(1206, 1208)) &&
        (r == R::Ver4 || r == R::Ver5 || r == R::Ver6 || r == R::Ver9 || r == R::Ver13)) {
        // Taking 950 off turns 1006, 1106 and 1206 into 56, 156 and 256, so these codes share the
        // cells of row 14. The result of furtherCell is dropped because the position is reported
        // without being selectable.
        furtherCell(r, hw, code - 950, column, row);
        return false;
    }
    if (in(1012, 1014) && (r == R::Ver8 || r == R::Ver12 || r == R::Ver14))
        return cell(code - 1012, 14, column, row, false);
    if (code == 1015 && (r == R::Ver13 || r == R::Ver14)) {
        if (!hw.is22)
            return cell(0, 23, column, row, false);
        // Group 39 stands at row 23. An extended device hides six rows before it, hence 17, and
        // bit3 hides one more, hence the - 1.
        const int base = hw.extended ? 17 : 23;
        return cell(0, hw.bit3 ? base - 1 : base, column, row, false);
    }
    if (code == 57344 || code == 58880) {
        if (code == 58880 && r == R::Ver5)
            return cell(0, 24, column, row, false);
        // Both codes lead to group 31, at row 22, or 16 when the six rows before it are hidden.
        // With bit3 that row is hidden itself, so the answer is none.
        if ((r == R::Ver12 || (r == R::Ver14 && !hw.is22)) || (hw.is22 && !hw.bit3))
            return cell(0, hw.is22 && hw.extended ? 16 : 22, column, row, false);
        return none(column, row);
    }
    handled = false;
    return false;
}

bool kvrCell(R r, const Hardware& hw, int code, int& column, int& row) {
    bool handled = false;
    const bool special = specialCell(r, hw, code, column, row, handled);
    if (handled)
        return special;
    // Division and remainder keep the sign in C++, so a negative code would pass the next test: -1
    // would give column -1.
    if (code < 0)
        return none(column, row);
    if (code < 300 && code % 100 <= 45)
        return commonCell(r, code, column, row);
    return furtherCell(r, hw, code, column, row);
}

bool harmonicA(int code, int& column, int& row) {
    if (code < 500 || code > 799)
        return none(column, row);
    return cell((code - 500) / 50, (code - 500) % 50, column, row, true);
}
bool harmonicB(int code, int& column, int& row) {
    if (code < 500 || code > 649)
        return none(column, row);
    return cell((code - 500) / 50, (code - 500) % 50, column, row, true);
}
bool harmonicB1(int code, int& column, int& row, bool both) {
    if (code == 57344 || (both && code == 58880))
        return always(column, row);
    if (code < 500 || code > 649)
        return none(column, row);
    // Row 0 belongs to the extra first row of H40X and H50X, so code 500 starts at row 1.
    return cell((code - 500) / 50, (code - 500) % 50 + 1, column, row, true);
}

} // namespace

void CVarKVRVer1::GetRows(std::vector<const CVarRow*>& list) const { append(table(T1), list); }
bool CVarKVRVer1::GetCell(int code, int& column, int& row) const { return kvrCell(R::Ver1, {}, code, column, row); }
void CVarKVRVer4::GetRows(std::vector<const CVarRow*>& list) const { append(table(T4), list); }
bool CVarKVRVer4::GetCell(int code, int& column, int& row) const { return kvrCell(R::Ver4, {}, code, column, row); }
void CVarKVRVer5::GetRows(std::vector<const CVarRow*>& list) const { append(table(T5), list); }
bool CVarKVRVer5::GetCell(int code, int& column, int& row) const { return kvrCell(R::Ver5, {}, code, column, row); }
void CVarKVRVer6::GetRows(std::vector<const CVarRow*>& list) const { append(table(T4), list); }
bool CVarKVRVer6::GetCell(int code, int& column, int& row) const { return kvrCell(R::Ver6, {}, code, column, row); }

void CVarKVRVer8::GetRows(std::vector<const CVarRow*>& list) const { append(table(T8), list); }
// Ver10 inherits this lookup and replaces only the rows; T10 has groups 18 to 23 at 16 to 21,
// where codes 46 to 51 point.
bool CVarKVRVer8::GetCell(int code, int& column, int& row) const { return kvrCell(R::Ver8, {}, code, column, row); }
void CVarKVRVer8::GetHarmonicRows(std::vector<const CVarRow*>& list) const { append(table(H40), list); }
bool CVarKVRVer8::GetHarmonicCell(int code, int& column, int& row) const { return harmonicA(code, column, row); }

bool CVarKVRVer9::GetCell(int code, int& column, int& row) const { return kvrCell(R::Ver9, {}, code, column, row); }
void CVarKVRVer9::GetHarmonicRows(std::vector<const CVarRow*>& list) const { append(table(H40), list); }
bool CVarKVRVer9::GetHarmonicCell(int code, int& column, int& row) const { return harmonicB(code, column, row); }

void CVarKVRVer10::GetRows(std::vector<const CVarRow*>& list) const { append(table(T10), list); }

void CVarKVRVer11::GetRows(std::vector<const CVarRow*>& list) const { append(table(T4), list); }
void CVarKVRVer11::GetHarmonicRows(std::vector<const CVarRow*>& list) const { append(table(H40X), list); }
bool CVarKVRVer11::GetHarmonicCell(int code, int& column, int& row) const {
    return harmonicB1(code, column, row, false);
}

void CVarKVRVer12::GetRows(std::vector<const CVarRow*>& list) const { append(table(T12), list); }
bool CVarKVRVer12::GetCell(int code, int& column, int& row) const { return kvrCell(R::Ver12, {}, code, column, row); }
void CVarKVRVer13::GetRows(std::vector<const CVarRow*>& list) const { append(table(T13), list); }
bool CVarKVRVer13::GetCell(int code, int& column, int& row) const { return kvrCell(R::Ver13, {}, code, column, row); }
void CVarKVRVer14::GetRows(std::vector<const CVarRow*>& list) const { append(table(T14), list); }
bool CVarKVRVer14::GetCell(int code, int& column, int& row) const { return kvrCell(R::Ver14, {}, code, column, row); }
void CVarKVRVer15::GetHarmonicRows(std::vector<const CVarRow*>& list) const { append(table(H50X), list); }
// Ver16 inherits harmonicA through Ver8, which counts from row 0, so its list must not begin with
// the extra row.
void CVarKVRVer16::GetHarmonicRows(std::vector<const CVarRow*>& list) const { append(table(H50), list); }

// --- firmware 22

CVarKVRVer22::CVarKVRVer22(uint32_t hardwareFlags)
    : flags_(hardwareFlags), rows_(table(T22)), harmonicRows_(modelKind0() ? table(H50) : table(H50X)),
      extraRows_(20, CVarRow{40, 7}) {
    // The rows this device lacks are hidden in this map's own copy of the tables.
    for (auto& r : rows_) {
        // These are the six rows at index 16 to 21. Only the layout changes and the row stays in
        // the list, so its length is the same for every device.
        if (extended() && r.group >= 18 && r.group <= 23 && r.layout == 9)
            r.layout = kRowHidden;
        if (bit3() && r.group == 31 && r.layout == 9)
            r.layout = kRowHidden;
    }
    // For a model kind other than 0 the list is H50X, whose front is the group 31 row. With kind 0
    // the front is the group 36 row, which has to stay visible.
    if (!modelKind0() && bit3())
        harmonicRows_.front().layout = kRowHidden;
}

// The constructor calls this while it sets up harmonicRows_, so flags_ must stay declared ahead of
// that member.
bool CVarKVRVer22::modelKind0() const { return KVRModelKind(flags_) == 0; }
bool CVarKVRVer22::extended() const { return KVRIsExtendedModel(flags_); }

void CVarKVRVer22::GetRows(std::vector<const CVarRow*>& list) const { append(rows_, list); }
bool CVarKVRVer22::GetCell(int code, int& column, int& row) const {
    return kvrCell(R::Ver14, {true, extended(), bit3()}, code, column, row);
}
void CVarKVRVer22::GetHarmonicRows(std::vector<const CVarRow*>& list) const { append(harmonicRows_, list); }
bool CVarKVRVer22::GetHarmonicCell(int code, int& column, int& row) const {
    // Has to match the choice of table in the constructor, as the two lookups count rows from 0
    // and from 1.
    return modelKind0() ? harmonicA(code, column, row) : harmonicB1(code, column, row, true);
}
void CVarKVRVer22::GetExtraRows(std::vector<const CVarRow*>& list) const { append(extraRows_, list); }
bool CVarKVRVer22::GetExtraCell(int code, int& column, int& row) const {
    if ((flags_ & (1u << 19)) == 0)
        return none(column, row);
    // Sixty codes run across three columns and down twenty rows: 964 gives 59, so column 2 and row
    // 19, the last of extraRows_.
    if (code >= 905 && code <= 964)
        return cell((code - 905) % 3, (code - 905) / 3, column, row, true);
    if (code >= 965 && code <= 967)
        return always(column, row);
    return none(column, row);
}
