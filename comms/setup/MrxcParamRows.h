#pragma once
// The rows of the MRXC parameter page: built from an MRXC setup, written back into it, the trigger limits of
// the two trigger values, and the start/end rule of the time trigger that the MRXD page shares.

#include <cstdint>
#include <memory>
#include <vector>

class CParamLBObj;
class CReadSetupMRXC;

using ParamRows = std::vector<std::unique_ptr<CParamLBObj>>;

// Period, name (read-only), file type, trigger, its maximum and minimum, time trigger start and end.
ParamRows MakeMrxcRows(const CReadSetupMRXC& setup);
// Writes the rows back (the name stays the setup's); with `sending`, an end before the start (compared as the
// words are written) refuses with text 5049 and nothing after the end row is written. 0 when written.
int WriteMrxcRows(const ParamRows& rows, CReadSetupMRXC& setup, bool sending);
// After an edit of a trigger value (codes 327, 328): a value outside the limits of trigger `trigger` takes the
// bound and gives its text (5002 above, 5003 below); 0 when it fits, for trigger 0 and for a trigger without
// limits (above 11).
int CheckMrxcTriggerValue(CParamLBObj& row, int trigger);
// The check of every family: the row's value times `factor` above `maximum` takes maximum / factor and gives
// 5002, below `minimum` takes minimum / factor and gives 5003; 0 when it fits.
int ClampTriggerValue(CParamLBObj& row, double minimum, double maximum, double factor);
// The time trigger's words as they are written: a start without a date keeps a dated end's time of day only,
// and a dated start without a dated end keeps only its own time of day.
void PairTriggerWords(uint32_t& start, uint32_t& end);
// Whether the end lies before the start once the two words are paired as they are written: a dated start and
// a time-of-day end, as a meter reports them, compare by their times of day.
bool TriggerEndBeforeStart(uint32_t start, uint32_t end);
