/*
 * Turns the stored number of a setup parameter into list text, an editor's starting value and
 * back, with the parameter code choosing the rule. A numeric row checks its value against its
 * limits when built, then GetText, EditorStart and FromEditor convert it on request. Edit passes
 * the row to a runner installed through SetParamEditors, so this code needs no widgets. The
 * partition codes also read the shared KvrSetupContext, so their texts change with it and it must
 * be filled before they are shown.
 */
#include "comms/setup/CParamLBObj.h"

#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/FormatText.h"

#include <charconv>
#include <cmath>

namespace {

// Kept inside a function so that the runner exists on first use, whatever the order in which other
// static objects are built.
ParamEditorRunner& numericRunner() {
    static ParamEditorRunner r;
    return r;
}
TextEditorRunner& textRunner() {
    static TextEditorRunner r;
    return r;
}

std::string text(int id) { return GetResourceSource()->LoadText(id); }

// The codes whose stored value is directly the position in ParamOptions. 326, 3008 and 3010 also
// open a combo but are left out, because their values must first be converted to a position.
bool isChoice(int code) {
    switch (code) {
    case 323: case 324: case 378: case 379: case 389: case 390: case 1001: case 1002: case 3001: case 3002:
    case 3003: case 3009: case 3011: case -6:
        return true;
    default:
        return false;
    }
}

bool isTenths(int code) { return IsTenthsCode(code); }
bool isPartition(int code) { return IsPartitionCode(code); }

// Independent of the user's locale, so the decimal sign is a point. A number too long for the
// buffer, such as 1e70 in fixed form, gives an empty string.
std::string format(double v, std::chars_format f, int precision) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, f, precision);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace

bool IsTenthsCode(int code) {
    switch (code) {
    case 338: case 340: case 341: case 359: case 360: case 361: case 380: case 381:
        return true;
    default:
        return false;
    }
}

bool IsPartitionCode(int code) { return code >= 350 && code <= 354; }

std::string FormatG(double v, int precision) { return format(v, std::chars_format::general, precision); }
std::string FormatFixed0(double v) { return format(v, std::chars_format::fixed, 0); }

// Sets the context's own fields and the shell's pair together. Assigning g_setupVersion alone
// would leave the shell's memory constants on the old version.
void CKvrSetupContext::SetSetupVersion(int version, bool eventOption) {
    g_setupVersion = version;
    g_eventOption = eventOption;
    g_nKVRSetupVersion = version;
    g_bKVRSetupOption = eventOption;
}

CKvrSetupContext& KvrSetupContext() {
    static CKvrSetupContext context;
    return context;
}

PartitionLayout GetPartitionLayout(int code) {
    const CKvrSetupContext& c = KvrSetupContext();
    // For partitions 352 to 354 one record is reserved as soon as a setup version is known, and
    // none while it is 0.
    const int versioned = c.g_setupVersion != 0 ? 1 : 0;
    switch (code) {
    case 350: return {34, 6, GetMemTypeMinStdRecords(c.g_memType)};
    case 351:
        // One layout for the text, the editor's start and its acceptance.
        if (c.g_setupVersion >= 18)
            return {194, c.g_eventOption ? 846 : 34, GetMemTypeMinEventRecords(c.g_memType)};
        return {162, 32, GetMemTypeMinEventRecords(c.g_memType)};
    case 352: return {GetKVRTypeMemoryBase(c.g_kvrType), GetKVRTypeMemoryStep(c.g_kvrType), versioned};
    case 353: return {222, 222, versioned};
    case 354: return {128, 54, versioned};
    // The default layout has a record size of 1, so PartitionRecords does not divide by zero for
    // an unknown code.
    default: return {};
    }
}

// Takes the header off, counts whole records and subtracts the reserved ones. For code 353 with a
// version set, 1 KB gives (1024 - 222) / 222 = 3 records, less 1, so 2. The result is negative
// when the partition holds fewer than its minimum. The product is formed in 64 bits so that a
// large size does not overflow.
int PartitionRecords(int code, int kb) {
    if (kb == 0)
        return 0;
    const PartitionLayout l = GetPartitionLayout(code);
    return static_cast<int>((static_cast<int64_t>(kb) * 1024 - l.header) / l.record) - l.minimum;
}

std::string FormatPackedDate(uint32_t packed) {
    if (packed == 0)
        return "--";
    fx::datetime::Civil c;
    // From the top, the word holds 6 bits of year, 4 of month, 5 of day, 5 of hour, 6 of minute
    // and 6 of second. The year counts from 1992: a field of 0 gives 92 and so 1992, 8 wraps to
    // 2000, 33 gives 2025 and the largest, 63, gives 2055.
    const int yy = static_cast<int>(((packed >> 26) + 92) % 100);
    c.year = yy > 87 ? 1900 + yy : 2000 + yy;
    c.month = static_cast<int>((packed >> 22) & 0xF);
    c.day = static_cast<int>((packed >> 17) & 0x1F);
    c.hour = static_cast<int>((packed >> 12) & 0x1F);
    c.minute = static_cast<int>((packed >> 6) & 0x3F);
    c.second = static_cast<int>(packed & 0x3F);
    if (c.month == 0 && c.day == 0) {
        // A time of day alone has no date to convert, so a valid one is filled in; only hours and
        // minutes are shown.
        c.year = 2000, c.month = 1, c.day = 1;
        return FormatTimeHHMM(fx::datetime::OleDate::fromCivil(c));
    }
    return FormatDateTimeLocal(fx::datetime::OleDate::fromCivil(c));
}

// Code 349 is a computed row and has no editor. A code not named here gets the number editor
// unless isChoice lists it.
ParamEditor EditorOf(int code) {
    switch (code) {
    case 301: case 302: case 317: case 377: case 327: case 328: case 3005: case 3006:
        return ParamEditor::Double;
    case 349:
        return ParamEditor::None;
    case 308: case 309:
        return ParamEditor::Date;
    case 326: case 3008: case 3010:
        return ParamEditor::Combo;
    default:
        return isChoice(code) ? ParamEditor::Combo : ParamEditor::Number;
    }
}

// The order of the texts is part of the data, since a position stands for a stored value: for code
// 378, 0 shows text 479 and 1 shows text 478. Reordering a list would change the meaning of stored
// setups.
std::vector<std::string> ParamOptions(int code) {
    std::vector<std::string> o;
    const auto ids = [&](std::initializer_list<int> list) {
        for (int id : list)
            o.push_back(text(id));
    };
    const auto range = [&](int from, int to) {
        for (int id = from; id <= to; ++id)
            o.push_back(text(id));
    };
    switch (code) {
    case 323: ids({307, 308}); break;
    case 324: ids({310, 309}); break;
    case 326: ids({405, 3032, 313, 284, 285, 286, 287, 3012, 3011}); break;
    case 378: case 379: case 390: case -6: ids({479, 478}); break;
    case 389: ids({508, 509}); break;
    case 1001:
        ids({405, 311, 313, 314, 285, 316, 287, 3012, 3011, 312});
        o.push_back("DC1");
        o.push_back("DC2");
        break;
    case 1002: ids({448, 447}); break;
    case 3001: ids({525, 526}); break;
    case 3002: ids({527, 528}); break;
    case 3003: ids({405, 284, 289, 283}); break;
    // Text ids are 4000 plus the stored value. Values 31 and 39 to 53 have no text, which is why
    // GetText, EditorStart and FromEditor shift by 1 and by 16 around these gaps.
    case 3008: range(4000, 4030); range(4032, 4038); range(4054, 4059); break;
    case 3009: ids({405}); range(4061, 4069); break;
    case 3010: range(4000, 4030); break;
    case 3011: o.push_back("0 mA"); o.push_back("4 mA"); break;
    default: break;
    }
    return o;
}

// Replaces both runners at once. With an empty numeric runner Edit fails on a row that has an
// editor; with an empty text runner it leaves the text as it is.
void SetParamEditors(ParamEditorRunner numeric, TextEditorRunner textEditor) {
    numericRunner() = std::move(numeric);
    textRunner() = std::move(textEditor);
}

CParamLBObj::CParamLBObj(int32_t index, int32_t code, std::string name)
    : index_(index), code_(code), name_(std::move(name)) {}
CParamLBObj::~CParamLBObj() = default;
std::string CParamLBObj::GetText(int) const { return {}; }
bool CParamLBObj::Edit() { return true; }

CParamLBObjNumeric::CParamLBObjNumeric(const ParamDescription& d)
    : CParamLBObj(d.index, d.code, d.name), hasMaximum_(d.hasMaximum), hasMinimum_(d.hasMinimum),
      maximum_(d.maximum), minimum_(d.minimum), default_(d.def), value_(d.value), options_(ParamOptions(d.code)) {
    // A value from a file outside its limits takes the default; a partition keeps a size below its minimum.
    const bool above = hasMaximum_ && value_ > maximum_;
    // The lower limit is waived for codes 349 to 354 only; their upper limit still applies.
    const bool below = hasMinimum_ && !(d.code >= 349 && d.code <= 354) && value_ < minimum_;
    if (above || below) {
        // Keeps the rejected value for ReplacedRowsReport. With a maximum of 100 and a default of
        // 50, a value of 120 is remembered here and the row then holds 50.
        replaced_ = value_;
        value_ = default_;
    }
}

std::string CParamLBObjNumeric::ReplacedText() const {
    if (!replaced_)
        return {};
    // Formats through a copy, so the old value gets the same limits, options and units as the
    // current one and the row itself stays unchanged.
    CParamLBObjNumeric held(*this);
    held.value_ = *replaced_;
    return held.GetText(1);
}

std::string ReplacedRowsReport(const std::vector<std::unique_ptr<CParamLBObj>>& rows) {
    std::string report;
    for (const auto& row : rows) {
        // Text rows and null entries both give a null pointer here and are skipped.
        const auto* n = dynamic_cast<const CParamLBObjNumeric*>(row.get());
        if (!n || !n->Replaced())
            continue;
        report += n->GetName() + ": " + n->ReplacedText() + " -> " + n->GetText(1) + "\n";
    }
    if (!report.empty())
        report.pop_back();
    return report;
}

std::string CParamLBObjNumeric::option(double v) const {
    // The fraction is dropped, and options count only up to the first empty text. With two
    // options, 1.7 shows the second one and 2 shows "2".
    const double k = std::trunc(v);
    size_t filled = 0;
    while (filled < options_.size() && !options_[filled].empty())
        ++filled;
    // A value that names no option shows its number.
    if (k < 0 || k >= static_cast<double>(filled))
        return FormatFixed0(v);
    return options_[static_cast<size_t>(k)];
}

// Column 0 is the name, column 1 the value, and other columns are empty. The choice, tenths and
// partition groups are tested first, so the switch handles only the codes outside them.
std::string CParamLBObjNumeric::GetText(int column) const {
    if (column == 0)
        return GetName();
    if (column != 1)
        return {};
    const int code = GetCode();
    const double v = value_;
    if (isChoice(code))
        return option(v);
    if (isTenths(code))
        return FormatFixed0(v / 10);
    if (isPartition(code)) {
        const int records = PartitionRecords(code, static_cast<int>(v));
        // The text for 0 appears for an empty partition and also for one that holds exactly its
        // minimum.
        return records == 0 ? text(258) : FormatG(records);
    }
    switch (code) {
    // The limits reveal the unit of the stored number: with limits 500 to 5000, 2300 shows 230,
    // and with 5000 to 50000, 23000 shows 230 as well. Other limits show the number unscaled.
    case 301:
        if (maximum_ == 5000 && minimum_ == 500)
            return FormatG(v / 10);
        if ((maximum_ == 50000 && minimum_ == 5000) || (maximum_ == 75900 && minimum_ == 62100))
            return FormatG(v / 100);
        return FormatG(v);
    case 302: case 377: return FormatG(v / 10);
    // Stored as the remainder to 100: 30 is shown as 70.
    case 304: case 325: return FormatFixed0(100 - v);
    // The step through int64 lets a word held as a negative number wrap to the same 32 bits; a
    // direct cast of a negative double to unsigned is undefined.
    case 308: case 309: return FormatPackedDate(static_cast<uint32_t>(static_cast<int64_t>(v)));
    case 317: return maximum_ == 9999 && minimum_ == 10 ? FormatG(v / 10) : FormatG(v);
    // Stored values 1 and 2 share the option at position 1, so everything above moves down by one:
    // 3 shows position 2.
    case 326: return option(v > 2 ? v - 1 : (v == 1 || v == 2) ? 1 : v);
    case 327: case 328: case 3005: case 3006: return FormatG(v, 8);
    case 349: {
        const CKvrSetupContext& c = KvrSetupContext();
        if (c.g_stdMemoryKB == 0)
            return text(258);
        // Whole days and hours, the rest dropped: 100000 s gives 1 day and 3 hours.
        const int days = c.g_stdCapacitySeconds / 86400;
        const int hours = (c.g_stdCapacitySeconds % 86400) / 3600;
        return FormatText(416, {int64_t{days}, int64_t{hours}});
    }
    case 3008: return option(v < 31 ? v : (v > 31 && v < 39) ? v - 1 : v > 53 ? v - 16 : 0);
    case 3010: return option(v < 31 ? v : 0);
    default: return FormatFixed0(v);
    }
}

// Gives the editor the number in the form the list shows, or the option position for 326, 3008 and
// 3010. These conversions must stay in step with GetText.
double CParamLBObjNumeric::EditorStart() const {
    const int code = GetCode();
    const double v = value_;
    if (isTenths(code))
        return v / 10;
    if (isPartition(code))
        return v == 0 ? -GetPartitionLayout(code).minimum : PartitionRecords(code, static_cast<int>(v));
    switch (code) {
    case 304: case 325: return 100 - v;
    case 326: return v > 2 ? v - 1 : (v == 1 || v == 2) ? 1 : v;
    case 3008: return v < 31 ? v : (v > 31 && v < 39) ? v - 1 : v > 53 ? v - 16 : 0;
    case 3010: return v < 31 ? v : 0;
    default: return v;
    }
}

// Undoes only the option positions. For other codes the result is stored as it comes, so a runner
// must return it in stored units even where EditorStart scaled the start, as it does for the
// tenths codes.
double CParamLBObjNumeric::FromEditor(double r) const {
    switch (GetCode()) {
    // Position 1 stands for two stored values, and g_code324On decides between them: 2 when it is
    // set, else 1. Position 2 becomes 3.
    case 326: return r > 1 ? r + 1 : (r == 1 && KvrSetupContext().g_code324On) ? 2 : r;
    // Closes the gaps in reverse: position 31 becomes 32, 37 becomes 38 and 38 becomes 54.
    case 3008: return r < 31 ? r : r < 38 ? r + 1 : r + 16;
    case 3010: return r >= 31 ? 0 : r;
    default: return r;
    }
}

// A row without an editor counts as done and returns true. A missing runner or a cancelled editor
// returns false and leaves the value unchanged; an accepted result is not checked against the
// limits here.
bool CParamLBObjNumeric::Edit() {
    const ParamEditor editor = EditorOf(GetCode());
    if (editor == ParamEditor::None)
        return true;
    if (!numericRunner())
        return false;
    const std::optional<double> result = numericRunner()(editor, *this, EditorStart());
    if (!result)
        return false;
    value_ = FromEditor(*result);
    return true;
}

CParamLBObjText::CParamLBObjText(std::string name, int32_t index, std::string value, std::string second, int32_t code)
    : CParamLBObj(index, code, std::move(name)), value_(std::move(value)), second_(std::move(second)) {}

std::string CParamLBObjText::GetText(int column) const {
    return column == 0 ? GetName() : column == 1 ? value_ : std::string();
}

bool CParamLBObjText::Edit() {
    // Rows with code 0 or 1000 are read-only. Unlike the numeric row, this one returns true after
    // a cancelled edit too, with the old text kept.
    if (GetCode() == 0 || GetCode() == 1000 || !textRunner())
        return true;
    if (const auto edited = textRunner()(*this))
        value_ = *edited;
    return true;
}
