#pragma once
// The rules of the parameter editors: the page rounding of the KVR memory, the packed date word, what each
// editor lets the user type, its entry range and what it accepts. The forms only show and read controls.

#include "platform/datetime.h"

#include <cstdint>
#include <string>

class CParamLBObjNumeric;

// A byte count to a multiple of 4096 in place: mode 0 up from a fraction of 0.45, mode 2 up from any
// fraction, every other mode down.
void RoundToPage(int64_t& bytes, int mode);
// Year field (year - 92) mod 100 (1992-2055), month and day unless `timeOnly`; hour, minute, second always.
uint32_t PackDateTime(const fx::datetime::Civil& date, const fx::datetime::Civil& time, bool timeOnly);

// Typing: the text as the editor leaves it after a change, and where the caret goes (-1: unchanged).
struct TypedText {
    std::string text;
    int caretBack = 0; // characters the caret moves back
};
TypedText FilterWholeNumberTyping(const std::string& typed);
TypedText FilterRealNumberTyping(const std::string& typed);

struct EntryRange {
    double lower = 0, upper = 0;
};
// The whole-number editor's range in the units the user edits (partitions: records beyond the minimum).
EntryRange WholeNumberRange(const CParamLBObjNumeric& row);
// The real-number editor's display scale and range.
double RealNumberScale(const CParamLBObjNumeric& row);
EntryRange RealNumberRange(const CParamLBObjNumeric& row);

// An editor's OK: accepted with the result in stored units, or refused with the text to show (5002, 5003,
// 5031, 5033, 5214 not a number, 5215 outside the range: FormatText with the two bounds).
struct EditorVerdict {
    bool accepted = false;
    double result = 0;
    int refusal = 0;
    EntryRange range; // of a 5215 refusal
};
// `range`: the whole-number editor's range as it was when the editor opened.
EditorVerdict AcceptWholeNumber(const CParamLBObjNumeric& row, const std::string& text, double opened,
                                const EntryRange& range);
EditorVerdict AcceptRealNumber(const CParamLBObjNumeric& row, const std::string& text);
EditorVerdict AcceptOption(const CParamLBObjNumeric& row, int selected);
EditorVerdict AcceptDate(const CParamLBObjNumeric& row, uint32_t packed);
// The text editor: how many characters the box takes and what OK accepts.
int TextEditorLimit(int code);
bool AcceptText(int code, const std::string& text, int& refusal);
// The range line: text 414 and the upper bound ("--" without a maximum), text 415 and the lower bound.
std::string RangeLine(const CParamLBObjNumeric& row, const EntryRange& range);
