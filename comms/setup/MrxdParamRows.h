#pragma once
// The rows of the MRXD parameter page: built from an MRXD setup by its "SetupType", the trigger limits and
// alarm values scaled by the variable chosen for them, written back into the setup, and the steps after an edit
// (trigger limits checked, an alarm variable renaming or locking its value rows).

#include "comms/setup/MrxcParamRows.h"

class CReadSetupMRXD;

class MrxdParamRows {
public:
    void SetSetup(CReadSetupMRXD& setup);
    // With `sending`, an end word before the start word refuses with 5049 (the rows before it stay written).
    // 0 when written.
    int GetSetup(CReadSetupMRXD& setup, bool sending) const;
    // Whether row `row` may open its editor (not the second value row of a locked alarm).
    bool Editable(size_t row) const;
    // The step after the editor of row `row` ran (also when it was cancelled): the text to show, or 0.
    int AfterEdit(size_t row);

    const ParamRows& Rows() const { return rows_; }
    bool AlarmLocked(int alarm) const { return alarm == 1 ? locked1_ : locked2_; }

private:
    ParamRows rows_;
    CReadSetupMRXD* setup_ = nullptr;
    bool locked1_ = false, locked2_ = false;
};

// The factor between a trigger limit's shown and stored value for trigger `t`, and an alarm value's for
// alarm variable `v`.
double MrxdTriggerFactor(int t);
double MrxdAlarmFactor(int v);
