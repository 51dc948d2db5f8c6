#pragma once
// The rows of the setup parameter lists (KVR, MRXD and MRXC pages): a name and a value column, whose kind code
// decides the value text, the options of a choice, the editor that opens and how the edited value converts back.
// Codes 349-354 are the KVR memory partitions, sized against the KVR setup context.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the KVR setup dialog and parameter page keep while a KVR setup is edited.
struct CKvrSetupContext {
    int g_stdMemoryKB = 0;         // memory left for the standard file [KB]
    int g_stdCapacitySeconds = 0;  // recording the standard file holds [s]
    int g_freeMemoryBytes = 0;     // spare bytes beyond the partitions
    int g_partitionKB[5] = {};     // partitions 350-354 [KB]
    int g_stdRecordBytes = 0;      // one standard record [bytes]
    int g_memType = 0;             // 0-3
    int g_setupVersion = 0;        // firmware generation of the loaded setup
    int g_eventOption = 0;
    int g_kvrType = 2;             // analyser type 0-3
    int g_maxVariables = 300;      // most recorded variables the analyser takes
    bool g_code324On = false;      // parameter 324 is not 0
    // The generation and event option, also for the memory constants of the shell.
    void SetSetupVersion(int version, bool eventOption);
};
CKvrSetupContext& KvrSetupContext();

// A memory partition: a header of `header` bytes and records of `record` bytes, `minimum` of them always kept.
struct PartitionLayout {
    int header = 0, record = 1, minimum = 0;
};
// Codes 350-354 (event partition 351: 194/846 with the event option from generation 18, 194/34 without it,
// 162/32 before 18).
PartitionLayout GetPartitionLayout(int code);
// Records beyond the minimum of a partition of `kb` kilobytes: 0 for an empty partition.
int PartitionRecords(int code, int kb);

// The packed date word of codes 308 and 309: "--" for 0, "HH:mm" for a time of day alone, else the user's short
// date and "HH:mm:ss"; empty for a date the calendar cannot hold.
std::string FormatPackedDate(uint32_t packed);

// Codes shown and edited in tenths (338, 340, 341, 359-361, 380, 381), and the memory partitions 350-354.
bool IsTenthsCode(int code);
bool IsPartitionCode(int code);

// The editor of a code.
enum class ParamEditor { None, Text, Number, Double, Date, Combo };
ParamEditor EditorOf(int code);
// The option texts of a choice code (empty for other codes).
std::vector<std::string> ParamOptions(int code);

struct ParamDescription {
    std::string name;
    int32_t index = 0;
    bool hasMaximum = false, hasMinimum = false;
    double maximum = 0, minimum = 0;
    double value = 0, def = 0;
    int32_t code = 0;
};

class CParamLBObjNumeric;
class CParamLBObjText;
// Opens the editor of a row with its starting value; the result, or nothing for Cancel. The forms library
// installs the real editors; tests script them.
using ParamEditorRunner = std::function<std::optional<double>(ParamEditor, const CParamLBObjNumeric&, double start)>;
using TextEditorRunner = std::function<std::optional<std::string>(const CParamLBObjText&)>;
void SetParamEditors(ParamEditorRunner numeric, TextEditorRunner text);

class CParamLBObj {
public:
    CParamLBObj(int32_t index, int32_t code, std::string name);
    virtual ~CParamLBObj();
    virtual std::string GetText(int column) const;
    virtual void SetName(const std::string& name) { name_ = name; }
    virtual int GetImage() const { return 0; }
    // Opens the row's editor; false only when a numeric editor was cancelled.
    virtual bool Edit();
    virtual int32_t GetIndex() const { return index_; }
    virtual int32_t GetCode() const { return code_; }
    virtual double GetValue() const { return 0; }
    virtual void SetText(const std::string&) {}
    virtual void SetValue(double) {}
    virtual const std::string& GetName() const { return name_; }

private:
    int32_t index_;
    int32_t code_;
    std::string name_;
};

class CParamLBObjNumeric : public CParamLBObj {
public:
    explicit CParamLBObjNumeric(const ParamDescription& description);
    std::string GetText(int column) const override;
    bool Edit() override;
    double GetValue() const override { return value_; }
    void SetValue(double v) override { value_ = v; }

    bool HasMaximum() const { return hasMaximum_; }
    bool HasMinimum() const { return hasMinimum_; }
    double Maximum() const { return maximum_; }
    double Minimum() const { return minimum_; }
    double Default() const { return default_; }
    const std::vector<std::string>& Options() const { return options_; }
    // The value the file held when it lay outside the limits and the default took its place.
    const std::optional<double>& Replaced() const { return replaced_; }
    // That value as the list would show it.
    std::string ReplacedText() const;
    // The value the editor starts with, and the stored value of an editor's result.
    double EditorStart() const;
    double FromEditor(double result) const;

private:
    std::string option(double v) const;
    bool hasMaximum_, hasMinimum_;
    double maximum_, minimum_, default_, value_;
    std::optional<double> replaced_;
    std::vector<std::string> options_; // up to 61; the first empty one ends a choice
};

// The rows whose value from the file was replaced by the default, one line each ("name: held -> default", as
// the list shows them); empty when none was.
std::string ReplacedRowsReport(const std::vector<std::unique_ptr<CParamLBObj>>& rows);

class CParamLBObjText : public CParamLBObj {
public:
    CParamLBObjText(std::string name, int32_t index, std::string value, std::string second, int32_t code);
    std::string GetText(int column) const override;
    bool Edit() override;
    void SetText(const std::string& text) override { value_ = text; }
    const std::string& Second() const { return second_; }

private:
    std::string value_, second_;
};

// "%g", "%.0f", "%.8g" in the C locale.
std::string FormatG(double v, int precision = 6);
std::string FormatFixed0(double v);
