/*
 * Supplies the empty defaults of a variable map: no rows are appended and no code has a cell, so a
 * derived map overrides what it offers.
 */
#include "comms/devices/CVar.h"

CVar::~CVar() = default;
void CVar::GetRows(std::vector<const CVarRow*>&) const {}
bool CVar::GetCell(int, int&, int&) const { return false; }
void CVar::GetHarmonicRows(std::vector<const CVarRow*>&) const {}
void CVar::GetExtraRows(std::vector<const CVarRow*>&) const {}

bool CVar::GetHarmonicCell(int, int& column, int& row) const {
    column = row = -1;
    return false;
}

bool CVar::GetExtraCell(int, int& column, int& row) const {
    column = row = -1;
    return false;
}
