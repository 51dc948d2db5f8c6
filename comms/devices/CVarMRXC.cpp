/*
 * Turns a variable code into a grid cell by arithmetic on code ranges and lists the rows of the
 * two grids. A cell's row counts positions in the register or tariff row table, so the order of
 * those tables and the row numbers in GetCell must change together. The listed pointers lead into
 * function-local static tables, which are not altered once built.
 */
#include "comms/devices/CVarMRXC.h"

namespace {

const std::vector<CVarRow>& registerRows() {
    static const std::vector<CVarRow> rows = [] {
        std::vector<CVarRow> r;
        for (int g = 0; g <= 10; ++g)
            r.push_back({g, 0});
        for (int g : {11, 12, 26, 27})
            r.push_back({g, 1});
        return r;
    }();
    return rows;
}

const std::vector<CVarRow>& tariffRows() {
    static const std::vector<CVarRow> rows = {{28, 6}, {29, 6}, {30, 6}};
    return rows;
}

// The cell of the first 32 codes; the next two blocks of 32 repeat it four and eight columns on.
void baseCell(int code, int& column, int& row) {
    static const int rowOf[6] = {0, 2, 3, 5, 7, 9};
    if (code <= 23) {
        column = code / 6;
        row = rowOf[code % 6];
    } else if (code == 24 || code == 25) {
        column = 0;
        row = code == 24 ? 12 : 11;
    } else if (code <= 29) {
        column = code - 26;
        row = 1;
    } else {
        column = 0;
        row = code == 30 ? 13 : 14;
    }
}

} // namespace

void CVarMRXC::GetRows(std::vector<const CVarRow*>& list) const {
    for (const auto& r : registerRows())
        list.push_back(&r);
}

void CVarMRXC::GetTariffRows(std::vector<const CVarRow*>& list) const {
    for (const auto& r : tariffRows())
        list.push_back(&r);
}

bool CVarMRXC::GetCell(int code, int& column, int& row) const {
    column = row = -1;
    if (code < 0 || code > 179)
        return false;
    if (code <= 95) {
        // Code 40 is 8 within the second block: baseCell gives column 1, row 3, and the shift by
        // four makes it column 5.
        baseCell(code % 32, column, row);
        column += 4 * (code / 32);
        return true;
    }
    if (code <= 131) {
        static const int rowOf[3] = {4, 6, 8};
        column = (code - 96) / 3;
        row = rowOf[(code - 96) % 3];
        return true;
    }
    if (code <= 167) {
        if (code % 2 == 0) {
            // Code 140 gives k = 4, hence column 1, row 1, set although the answer is false; an
            // odd code leaves both at -1.
            const int k = (code - 132) / 2;
            column = k / 3;
            row = k % 3;
        }
        return false;
    }
    column = code - 168;
    row = 10;
    return true;
}
