/*
 * Builds the MRXC parameter rows from a setup and writes them back, and holds the checks on
 * trigger values. The row code decides how WriteMrxcRows treats a row, and the start row has to
 * come before the end row because its word is held until then. ClampTriggerValue also serves the
 * KVR rows.
 */
#include "comms/setup/MrxcParamRows.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/shell/CResourceSource.h"

#include <cmath>

namespace {

std::unique_ptr<CParamLBObj> numeric(const CReadSetupMRXC& s, int index, int name, int code, bool limits, double min,
                                     double max, double def) {
    ParamDescription d;
    d.name = GetResourceSource()->LoadText(name);
    d.index = index;
    d.code = code;
    d.hasMinimum = d.hasMaximum = limits;
    d.minimum = min;
    d.maximum = max;
    d.def = def;
    d.value = s.GetParam(index);
    return std::make_unique<CParamLBObjNumeric>(d);
}

bool dated(uint32_t word) { return (word & 0xFFF00000u) != 0; }

} // namespace

// Parameter 5 gets no row, so writing the rows back leaves it alone.
ParamRows MakeMrxcRows(const CReadSetupMRXC& s) {
    ParamRows rows;
    rows.push_back(numeric(s, 0, 1750, 310, true, 1, 14400, 900));
    rows.push_back(std::make_unique<CParamLBObjText>(GetResourceSource()->LoadText(1757), 8, s.GetName(), "STD_PROG",
                                                     1000));
    rows.push_back(numeric(s, 1, 1751, 1002, true, 0, 1, 0));
    rows.push_back(numeric(s, 2, 1752, 1001, true, 0, 12, 0));
    rows.push_back(numeric(s, 3, 1753, 327, false, 0, 0, 0));
    rows.push_back(numeric(s, 4, 1754, 328, false, 0, 0, 0));
    rows.push_back(numeric(s, 6, 1755, 308, false, 0, 0, 0));
    rows.push_back(numeric(s, 7, 1756, 309, false, 0, 0, 0));
    return rows;
}

// When just one word has a bit set in its top twelve, that word is cut to its low 17 bits to make
// the two comparable. Start 0xE10 with end 0x101C20 turns the end into 0x1C20.
void PairTriggerWords(uint32_t& start, uint32_t& end) {
    if (!dated(start) && dated(end))
        end &= 0x1FFFFu;
    else if (dated(start) && !dated(end))
        start &= 0x1FFFFu;
}

// The words are copies, so the caller's stay unpaired. Equal words pass.
bool TriggerEndBeforeStart(uint32_t start, uint32_t end) {
    PairTriggerWords(start, end);
    return end < start;
}

int WriteMrxcRows(const ParamRows& rows, CReadSetupMRXC& setup, bool sending) {
    uint32_t start = 0;
    for (const auto& row : rows) {
        const double x = row->GetValue();
        switch (row->GetCode()) {
        case 308:
            // Going through int64_t keeps a negative value defined: -1 becomes 0xFFFFFFFF.
            start = static_cast<uint32_t>(static_cast<int64_t>(x));
            break;
        case 309: {
            uint32_t end = static_cast<uint32_t>(static_cast<int64_t>(x));
            // Returns before either word is written, though earlier rows already are.
            if (sending && TriggerEndBeforeStart(start, end))
                return 5049;
            uint32_t s = start;
            PairTriggerWords(s, end);
            setup.SetParam(row->GetIndex() - 1, s);
            setup.SetParam(row->GetIndex(), end);
            break;
        }
        case 0:
            setup.SetName(row->GetText(1));
            break;
        case 1000:
            break; // the name stays the setup's
        default:
            setup.SetParam(row->GetIndex(), x);
            break;
        }
    }
    return 0;
}

// The range -100 to 100 belongs to trigger 6 here and 400 to 999 to trigger 7, one lower than in
// the KVR table.
int CheckMrxcTriggerValue(CParamLBObj& row, int trigger) {
    static const double kMin[12] = {0, 0, 0, -9999999, -9999999, -9999999, -100, 400, 0, 0, 0, 0};
    static const double kMax[12] = {0, 999999, 9999999, 9999999, 9999999, 9999999, 100, 999, 9999999, 999999, 100, 100};
    // Trigger 0 records without a trigger; one beyond the table has no limits to hold it to.
    if (trigger <= 0 || trigger > 11)
        return 0;
    return ClampTriggerValue(row, kMin[trigger], kMax[trigger], 1);
}

// The limits apply to the row value times factor, so a limit is divided by it before going into
// the row. The factor must be positive.
int ClampTriggerValue(CParamLBObj& row, double minimum, double maximum, double factor) {
    const double compared = row.GetValue() * factor;
    if (compared > maximum) {
        row.SetValue(maximum / factor);
        return 5002;
    }
    if (compared < minimum) {
        row.SetValue(minimum / factor);
        return 5003;
    }
    return 0;
}
