#pragma once
// Variable maps of the device families: which rows the setup pages' selection grids have, and which grid cell
// shows a recorded-variable code. A row descriptor is a label group (caption text 3000 + group) and a layout
// code telling the grid how it joins or greys the row's cells (8: the row is not shown and takes no grid row).
// A cell is (column, row), the row counted among the shown rows.
//
// GetCell answers true with the cell of a selectable code; false with (0, 0) for a code that is always
// recorded; false with (-1, -1) for a code that does not exist on this firmware; false with another cell for
// the few special codes a map names.

#include <cstdint>
#include <vector>

struct CVarRow {
    int32_t group;
    int32_t layout;
};

inline constexpr int32_t kRowHidden = 8;

class CVar {
public:
    virtual ~CVar();
    // Appends the general grid's row descriptors in table order (the descriptors live as long as the map).
    virtual void GetRows(std::vector<const CVarRow*>& list) const;
    // The base answers false and leaves the outputs as they are.
    virtual bool GetCell(int code, int& column, int& row) const;
    virtual void GetHarmonicRows(std::vector<const CVarRow*>& list) const;
    virtual bool GetHarmonicCell(int code, int& column, int& row) const;
    virtual void GetExtraRows(std::vector<const CVarRow*>& list) const;
    virtual bool GetExtraCell(int code, int& column, int& row) const;
};
