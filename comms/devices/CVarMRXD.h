#pragma once
// The MRXD meter's variable maps by setup version: the register grid's rows, the harmonic grid's rows and the
// cell of each variable code 0-377. Version 2 (firmware 1.03 on) adds two register rows, moves the energies two
// rows down and places codes 372-377.

#include "comms/devices/CVar.h"

#include <vector>

class CVarMRXD : public CVar {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    // False with (-1, -1) for a code without a cell.
    bool GetCell(int code, int& column, int& row) const override;
    void GetHarmonicRows(std::vector<const CVarRow*>& list) const override;

protected:
    virtual int version() const { return 1; }
};

class CVarMRXDVer2 : public CVarMRXD {
protected:
    int version() const override { return 2; }
};
