#pragma once
// The MRXC meter's variable map: the register grid (12 columns, 15 rows), the tariff grid and the cell of each
// recorded-variable code 0-179. Tariff codes (132-167) come in pairs: the even code names a tariff cell and
// answers false, the odd one is the pair's low half and has no cell.

#include "comms/devices/CVar.h"

#include <vector>

class CVarMRXC : public CVar {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    bool GetCell(int code, int& column, int& row) const override;
    virtual void GetTariffRows(std::vector<const CVarRow*>& list) const;
};
