/*
 * Places variable codes in the register or harmonic grid, handing the ranges shared with the MRXC
 * meter to that class and working out the rest here. The virtual version() picks both the row
 * table and the matching row numbers, so the two must agree for each version. A cell does not say
 * which grid it belongs to: codes 186-355 count rows of GetHarmonicRows, the others rows of
 * GetRows.
 */
#include "comms/devices/CVarMRXD.h"

#include "comms/devices/CVarMRXC.h"

namespace {

const std::vector<CVarRow>& registerRows(int version) {
    static const auto make = [](int v) {
        std::vector<CVarRow> r;
        for (int g = 0; g <= 10; ++g) r.push_back({g, 0});
        r.push_back({11, 1});
        r.push_back({12, 1});
        r.push_back({34, 2});
        r.push_back({35, 2});
        if (v == 2) {
            r.push_back({33, 2});
            r.push_back({38, 1});
        }
        for (int g = 18; g <= 23; ++g) r.push_back({g, 3});
        return r;
    };
    // Both tables are built on the first call and kept, so pointers into either stay good when
    // objects of both versions are in use.
    static const std::vector<CVarRow> v1 = make(1), v2 = make(2);
    return version == 2 ? v2 : v1;
}

} // namespace

void CVarMRXD::GetRows(std::vector<const CVarRow*>& list) const {
    for (const auto& r : registerRows(version())) list.push_back(&r);
}

void CVarMRXD::GetHarmonicRows(std::vector<const CVarRow*>& list) const {
    static const std::vector<CVarRow> rows = [] {
        std::vector<CVarRow> r = {{36, 7}};
        r.insert(r.end(), 14, CVarRow{37, 7});
        return r;
    }();
    for (const auto& r : rows) list.push_back(&r);
}

bool CVarMRXD::GetCell(int code, int& column, int& row) const {
    column = row = -1;
    if (code < 0 || code > 377) return false;
    // The register codes of the MRXC meter, but for the last two of each block of 32, which this meter lacks.
    static const CVarMRXC mrxc;
    // Codes such as 30 and 31 must not pass: the other meter puts them in rows 13 and 14, which
    // codes 180-185 fill here.
    if ((code <= 131 && !(code <= 95 && code % 32 >= 30)) || (code >= 168 && code <= 179))
        return mrxc.GetCell(code, column, row);
    if (code >= 132 && code <= 142 && code % 2 == 0) {
        static const int v1[6] = {15, 17, 19, 16, 18, 20};
        column = 0;
        // Code 136 has index 2: row 19, or 21 in version 2, whose two extra rows sit before the
        // energies.
        row = v1[(code - 132) / 2] + (version() == 2 ? 2 : 0);
        return true;
    }
    if (code >= 180 && code <= 185) {
        column = (code - 180) % 3;
        row = code <= 182 ? 14 : 13;
        return true;
    }
    // Harmonic runs of 15, 31 codes apart: columns 3, 4, 5, 0, 1, 2.
    if (code >= 186 && code <= 355 && (code - 186) % 31 < 15) {
        static const int columnOf[6] = {3, 4, 5, 0, 1, 2};
        // Code 220 is 34 past the start: run 1, so column 4, and row 3.
        column = columnOf[(code - 186) / 31];
        row = (code - 186) % 31;
        return true;
    }
    if (code >= 372 && version() == 2) {
        static const int cells[6][2] = {{0, 15}, {1, 15}, {2, 15}, {0, 16}, {4, 16}, {8, 16}};
        column = cells[code - 372][0];
        row = cells[code - 372][1];
        return true;
    }
    column = row = -1;
    return false;
}
