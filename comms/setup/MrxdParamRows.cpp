/*
 * Builds the parameter rows from tables of definitions, then carries edited values back to a
 * setup. SetSetup copies the parameters into rows, dividing trigger limits and alarm values by the
 * factor of the variable they belong to, and keeps a pointer to the setup. AfterEdit uses that
 * pointer to write single edits through and to check or rename rows, and GetSetup multiplies the
 * scaled values again. Table order matters: a trigger or alarm variable stands before the values
 * scaled by it, and the start time before the end time.
 */
#include "comms/setup/MrxdParamRows.h"

#include "comms/setup/CParamLBObj.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/shell/CResourceSource.h"

#include <cmath>

namespace {

// index is the setup's parameter number, name a text id, and code selects the special handling in
// GetSetup and AfterEdit. With limits false the row still carries its minimum and maximum, but
// they are flagged as absent.
struct RowDef {
    int index, name, code;
    bool limits;
    double minimum, maximum, def;
};

// Always shown (rows 1-16), alarm 1, alarm 2, analogue output 1, analogue output 2.
const RowDef kBase[] = {
    {3, 1903, 324, true, 0, 1, 0},       {0, 1900, 316, true, 0, 999999, 1}, {1, 1901, 317, true, 0, 999, 1},
    {2, 1902, 318, true, 0, 10000, 5},   {31, 1504, 301, true, 50, 500, 250}, {32, 1505, 302, true, 450, 650, 500},
    {33, 391, 311, false, 1, 14400, 1},  {7, 1913, 3003, true, 0, 3, 0},     {8, 1914, 3004, true, 1, 60, 1},
    {9, 1912, 310, true, 1, 240, 1},     {5, 1905, 3001, true, 0, 1, 0},     {10, 1907, 3009, false, 0, 0, 0},
    {11, 1908, 327, false, 0, 0, 0},     {12, 1909, 328, false, 0, 0, 0},    {13, 1910, 308, false, 0, 0, 0},
    {14, 1911, 309, false, 0, 0, 0},
};
// The variable's row comes first, because GetSetup reads the variable back from the setup to scale
// the two value rows, and AfterEdit finds those rows directly after it.
const RowDef kAlarm1[] = {{18, 1918, 3008, true, 0, 60, 0}, {15, 1915, 3005, false, 0, 99999, 0},
                           {16, 1916, 3006, false, 0, 99999, 0}, {17, 1917, 3007, true, 0, 9999, 0}};
const RowDef kAlarm2[] = {{22, 1922, 3008, true, 0, 60, 0}, {19, 1919, 3005, false, 0, 99999, 0},
                           {20, 1920, 3006, false, 0, 99999, 0}, {21, 1921, 3007, true, 0, 9999, 0}};
const RowDef kAnalog1[] = {{23, 1923, 3010, true, 0, 48, 0}, {24, 1924, 3011, true, 0, 1, 0},
                            {25, 1925, 3012, true, 0, 9999, 0}, {26, 1926, 3013, true, 0, 9999, 0}};
const RowDef kAnalog2[] = {{27, 1927, 3010, true, 0, 48, 0}, {28, 1928, 3011, true, 0, 1, 0},
                            {29, 1929, 3012, true, 0, 9999, 0}, {30, 1930, 3013, true, 0, 9999, 0}};

// Needs the resource source to be in place before any row is built or renamed.
std::string text(int id) { return GetResourceSource()->LoadText(id); }

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool oneOf(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x)
            return true;
    return false;
}

// Alarm variables whose second value has no meaning.
bool locking(int v) { return in(v, 32, 38); }

// Variables that can go below zero get -99999 as the lower bound; the others start at 0.
double alarmMinimum(int v) {
    return oneOf(v, {3, 4, 5, 9, 10, 11, 15, 16, 17, 21, 22, 23, 26}) || locking(v) ? -99999 : 0;
}

// A name of 0 and a NAN minimum mean "take the table's"; NAN is used because 0 is itself a valid
// minimum.
std::unique_ptr<CParamLBObj> build(const RowDef& r, double value, int name = 0, double minimum = NAN) {
    ParamDescription d;
    d.name = text(name ? name : r.name);
    d.index = r.index;
    d.code = r.code;
    d.hasMinimum = d.hasMaximum = r.limits;
    d.minimum = std::isnan(minimum) ? r.minimum : minimum;
    d.maximum = r.maximum;
    d.def = r.def;
    d.value = value;
    return std::make_unique<CParamLBObjNumeric>(d);
}

} // namespace

// Stored value = shown value times this factor: for trigger 6 a stored 95 is shown as 0.95.
// Trigger 0 and triggers above 9 are left unscaled.
double MrxdTriggerFactor(int t) {
    if (oneOf(t, {1, 7, 9}))
        return 10;
    if (t == 6)
        return 100;
    if (in(t, 2, 5) || t == 8)
        return 1000;
    return 1;
}

// The sets do not overlap, so the order of the tests is free. A variable in none of them, such as
// 0 or 31, is unscaled; a variable added to one set must not stand in another.
double MrxdAlarmFactor(int v) {
    if (oneOf(v, {1, 7, 13, 19, 25}) || in(v, 27, 30) || in(v, 54, 59))
        return 10;
    if (oneOf(v, {2, 8, 14, 20, 53}))
        return 1000;
    if (oneOf(v, {6, 12, 18, 24}))
        return 100;
    if (oneOf(v, {3, 4, 5, 9, 10, 11, 15, 16, 17, 21, 22, 23, 26}) || locking(v))
        return 1000;
    return 1;
}

// The setup must outlive this object or be replaced by another call, since AfterEdit goes on using
// it.
void MrxdParamRows::SetSetup(CReadSetupMRXD& s) {
    setup_ = &s;
    rows_.clear();
    const int t = static_cast<int>(s.GetParam(10));
    for (const RowDef& r : kBase) {
        double v = s.GetParam(r.index);
        // Without a trigger its two limits are shown as 0, whatever the setup still holds.
        if (r.code == 327 || r.code == 328)
            v = t == 0 ? 0 : v / MrxdTriggerFactor(t);
        rows_.push_back(build(r, v));
    }
    const auto alarm = [&](const RowDef (&rows)[4], bool& locked) {
        const int variable = static_cast<int>(s.GetParam(rows[0].index));
        const double factor = MrxdAlarmFactor(variable);
        locked = locking(variable);
        rows_.push_back(build(rows[0], s.GetParam(rows[0].index)));
        const double first = variable == 0 ? 0 : s.GetParam(rows[1].index) / factor;
        const double second = variable == 0 ? 0 : s.GetParam(rows[2].index) / factor;
        // A locked alarm still gets four rows. The second value becomes a dashed placeholder with
        // its usual index and code, so the positions AfterEdit counts on and the indexes Editable
        // tests stay the same.
        if (locked) {
            rows_.push_back(build(rows[1], first, 392, -99999));
            ParamDescription d;
            d.name = "------";
            d.index = rows[2].index;
            d.code = rows[2].code;
            d.minimum = -99999;
            d.maximum = 99999;
            rows_.push_back(std::make_unique<CParamLBObjNumeric>(d));
        } else {
            rows_.push_back(build(rows[1], first, 0, alarmMinimum(variable)));
            rows_.push_back(build(rows[2], second, 0, alarmMinimum(variable)));
        }
        rows_.push_back(build(rows[3], s.GetParam(rows[3].index)));
    };
    const int type = s.GetSetupType();
    // Cleared here because the alarm step sets a flag only for an alarm that is shown; otherwise
    // the lock of an earlier setup would remain.
    locked1_ = locked2_ = false;
    // The low two bits give the number of alarms and the remaining bits the outputs. Type 9 is 8 +
    // 1: alarm 1 alone and both analogue outputs, so 16 + 4 + 8 = 28 rows. Type 6 is 4 + 2: both
    // alarms and one output.
    if ((type & 3) != 0)
        alarm(kAlarm1, locked1_);
    if ((type & 3) >= 2)
        alarm(kAlarm2, locked2_);
    const auto analog = [&](const RowDef (&rows)[4]) {
        for (const RowDef& r : rows)
            rows_.push_back(build(r, s.GetParam(r.index)));
    };
    if ((type & ~3) != 0)
        analog(kAnalog1);
    if ((type & ~3) > 4)
        analog(kAnalog2);
}

// Rows are written in table order, so parameter 10 and the alarm variables already hold their new
// values when the rows scaled by them are reached.
int MrxdParamRows::GetSetup(CReadSetupMRXD& s, bool sending) const {
    uint32_t start = 0;
    for (const auto& row : rows_) {
        const int n = row->GetIndex();
        const double x = row->GetValue();
        switch (row->GetCode()) {
        case 327:
        case 328: s.SetParam(n, x * MrxdTriggerFactor(static_cast<int>(s.GetParam(10)))); break;
        // The start is only remembered here and written together with the end, so a refused pair
        // leaves both words in the setup as they were. The step through int64_t keeps the
        // conversion of a negative value defined.
        case 308: start = static_cast<uint32_t>(static_cast<int64_t>(x)); break;
        case 309: {
            uint32_t end = static_cast<uint32_t>(static_cast<int64_t>(x));
            if (sending && TriggerEndBeforeStart(start, end))
                return 5049;
            // Two words count as a time trigger only together: if either is 0, both are written as
            // 0. Otherwise they are paired on copies, so the rows keep what was entered.
            uint32_t first = start;
            if (first == 0 || end == 0)
                first = end = 0;
            else
                PairTriggerWords(first, end);
            s.SetParam(n - 1, first);
            s.SetParam(n, end);
            break;
        }
        // The offset leads to the alarm's variable: 15 + 3 and 16 + 2 both give 18, and 19 + 3 and
        // 20 + 2 give 22. Renumbering the rows would break this.
        case 3005: s.SetParam(n, x * MrxdAlarmFactor(static_cast<int>(s.GetParam(n + 3)))); break;
        case 3006: s.SetParam(n, x * MrxdAlarmFactor(static_cast<int>(s.GetParam(n + 2)))); break;
        default: s.SetParam(n, x); break;
        }
    }
    return 0;
}

bool MrxdParamRows::Editable(size_t row) const {
    if (row >= rows_.size())
        return false;
    const CParamLBObj& r = *rows_[row];
    // 16 and 20 are the second value rows of alarm 1 and alarm 2.
    return !(r.GetCode() == 3006 && ((r.GetIndex() == 16 && locked1_) || (r.GetIndex() == 20 && locked2_)));
}

int MrxdParamRows::AfterEdit(size_t at) {
    if (at >= rows_.size() || !setup_)
        return 0;
    CParamLBObj& row = *rows_[at];
    const int n = row.GetIndex();
    switch (row.GetCode()) {
    case 327:
    case 328: {
        // Indexed by trigger; entry 0 only fills the place. The limits are in tenths of the shown
        // value: trigger 7 allows 400 to 999, so an entered 35 gives 350, becomes 40 and returns
        // 5003.
        static const double kMin[10] = {0, 0, 0, -9999999, -9999999, -9999999, -10, 400, 0, 0};
        static const double kMax[10] = {0, 999999, 9999999, 9999999, 9999999, 9999999, 10, 999, 9999999, 999999};
        const int t = static_cast<int>(setup_->GetParam(10));
        // A trigger beyond the table has no limits to hold the value to.
        if (t <= 0 || t > 9)
            return 0;
        return ClampTriggerValue(row, kMin[t], kMax[t], 10);
    }
    case 3008: {
        bool& locked = n == 18 ? locked1_ : locked2_;
        locked = false;
        // Guards the access to the two value rows that follow the variable's row.
        if (at + 2 >= rows_.size())
            return 0;
        CParamLBObj& first = *rows_[at + 1];
        CParamLBObj& second = *rows_[at + 2];
        const int v = static_cast<int>(row.GetValue());
        const auto plainNames = [&] {
            // The text ids follow from the index: 18 gives 1915 and 1916, 22 gives 1919 and 1920,
            // the names the tables hold for those value rows.
            first.SetName(text(n + 1897));
            second.SetName(text(n + 1898));
        };
        if (v == 0) {
            plainNames();
            first.SetValue(0);
            second.SetValue(0);
        } else if ((v > 0 && v < 31) || v == 35 || v > 53) {
            setup_->SetParam(n, v);
            plainNames();
        } else if (locking(v)) {
            setup_->SetParam(n, v);
            locked = true;
            first.SetName(text(392));
            second.SetName("-------");
            second.SetValue(0);
        } else {
            plainNames();
            setup_->SetParam(n, 0);
        }
        return 0;
    }
    default:
        // Writing at once keeps the setup current for later edits: a newly chosen trigger in
        // parameter 10 decides the limits applied to the next trigger value.
        setup_->SetParam(n, row.GetValue());
        return 0;
    }
}
