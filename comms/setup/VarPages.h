#pragma once
// What the variable pages do without widgets: a page turns the setup's variable list into checked cells of its
// grid through the family's variable map, checked cells back into the list, and counts the chosen variables (the
// KVR pages also the bytes one standard-file record takes). Each set-up asks the map once per code and keeps the
// answers in a code -> cell table, so counts and record sizes never search the map.
//
// A page never owns the setup link. A load that lists more variables than the grid's maximum reports one refusal
// (the grid's maximum message), and a list that cannot hold every chosen code stops at its end and reports it.

#include "comms/devices/CVar.h"
#include "comms/setup/MyCug.h"

#include <functional>
#include <memory>
#include <vector>

class CReadSetupMRXD;
class CReadSetupMRXC;
class CReadSetupKVR;

// One answer of a map: has its own cell (true), always recorded (false, 0, 0), a group cell (false with a cell),
// not offered (false, -1, -1).
struct VarCell {
    bool own = false;
    int column = -1, row = -1;
    bool offered() const { return column != -1 && row != -1; }
    bool always() const { return !own && column == 0 && row == 0; }
};

// The answers of one map lookup for codes first..last.
class VarCellTable {
public:
    using Lookup = std::function<bool(int code, int& column, int& row)>;
    void build(int first, int last, const Lookup& lookup);
    const VarCell& at(int code) const;

private:
    int first_ = 0;
    std::vector<VarCell> cells_;
};

// The four pages of the MRXD and MRXC setups; which one is a constructor argument.
class MrxVarPage {
public:
    enum class Kind { MrxdRegisters, MrxdHarmonic, MrxcRegisters, MrxcTarif };
    static constexpr int kMrxdEntries = 378;
    static constexpr int kMrxcEntries = 180;

    explicit MrxVarPage(Kind kind);
    ~MrxVarPage();

    MyCug& grid() { return *grid_; }
    // The border caption's text (517, 529, 254, 449) and the help context (94, 95, 27, 28).
    int captionText() const;
    int helpContext() const;
    // The meter's variable limit its setup dialog shows: 126 for the MRXD, 183 for the MRXC.
    int deviceMaximum() const { return kind_ == Kind::MrxdRegisters || kind_ == Kind::MrxdHarmonic ? 126 : 183; }

    bool SetSetup(const CReadSetupMRXD& setup);
    bool SetSetup(const CReadSetupMRXC& setup);
    // Register pages rewrite the whole list; the others append. False when the list could not hold every code
    // (it then ends at its last entry, and onListFull was told the number of entries).
    bool GetSetup(CReadSetupMRXD& setup);
    bool GetSetup(CReadSetupMRXC& setup);
    int CountSelected();
    // Drops the grid's choices and the map (the page can be set up again).
    void Finish();

    std::function<void(int entries)> onListFull;

private:
    template <class Setup>
    bool setSetup(const Setup& setup, std::unique_ptr<CVar> map);
    // Calls visit(code, pair) for every code that get-setup writes, in order.
    void walk(const std::function<void(int code, bool pair)>& visit) const;
    template <class Setup>
    bool getSetup(Setup& setup, int entries);

    Kind kind_;
    std::unique_ptr<MyCug> grid_;
    std::unique_ptr<CVar> map_;
    VarCellTable cells_;
    int count_ = 0;
};

// The code of a list entry as the pages compare it: group codes (0xE...) whole, others without the class bits that
// the setup image adds.
int KvrPlainCode(double entry);

// The byte size of a code in one standard-file record (the analyser's memory accounting); group codes take their
// group size from the setup (null: none loaded).
int KvrVariableBytes(int code, const CReadSetupKVR* setup);

// The device's hardware identity as the KVR pages need it (all 0 without a device record).
struct KvrHardwareInfo {
    uint32_t word = 0;          // the first hardware word
    bool secondWordBit1 = false;
    int modelClass() const;
};

// What the KVR pages share: the record size and variable count of the codes the page would write.
class KvrVarAccount {
public:
    virtual ~KvrVarAccount();
    // 0 without a map.
    int CountSelected();
    // 1 without a map; otherwise even.
    void GetRecordSize(int* out);
    // The code's byte size added to (or taken from) the record size, 1 to (from) the count.
    void AddVariableSize(int code, bool add);

protected:
    KvrVarAccount(int baseCount, int baseSize) : baseCount_(baseCount), baseSize_(baseSize) {}
    virtual bool mapped() const = 0;
    // Calls visit for every code the count covers.
    virtual void countedCodes(const std::function<void(int code)>& visit) const = 0;

    CReadSetupKVR* setup_ = nullptr;
    int recordSize_ = 0;
    int count_ = 0;
    int baseCount_, baseSize_;
};

// The KVR register page: the KVR list holds the count in entry 0, a fixed entry 1 the pages never touch, and the
// codes from entry 2 to 1249.
class KvrVarRegisters : public KvrVarAccount {
public:
    static constexpr int kLastEntry = 1249;

    KvrVarRegisters();
    ~KvrVarRegisters();

    MyCugVarKVR& grid() { return grid_; }
    int captionText() const { return 254; }
    int helpContext() const { return 8; }
    void SetHardware(const KvrHardwareInfo& hardware) { hardware_ = hardware; }

    bool SetSetup(CReadSetupKVR& setup);
    // The count written into entry 0.
    int GetSetup(CReadSetupKVR& setup);
    // The name of grid row 0 (text 3000 with code 324 on, else 3001), when the page has a map.
    void OnFocus(bool code324On);
    // Drops the map only.
    void Finish();
    bool hasMap() const { return map_ != nullptr; }

    std::function<void(int entries)> onListFull;

private:
    // The codes get-setup writes after the plain ones, and those the count adds.
    std::vector<int> groupCodesWritten() const;
    std::vector<int> groupCodesCounted() const;
    bool groupChecked(int code) const;
    VarCell cellOf(int code) const;
    void walk(const std::function<void(int code)>& visit, bool counting) const;
    bool mapped() const override { return map_ != nullptr; }
    void countedCodes(const std::function<void(int code)>& visit) const override { walk(visit, true); }

    MyCugVarKVR grid_{99};
    std::unique_ptr<CVar> map_;
    VarCellTable cells_;
    KvrHardwareInfo hardware_;
};

// The KVR harmonic and flicker pages, which append their codes after the register page's.
class KvrVarHarmonic : public KvrVarAccount {
public:
    enum class Kind { Current, Voltage, Flicker };
    explicit KvrVarHarmonic(Kind kind);
    ~KvrVarHarmonic();

    MyCug& grid() { return *grid_; }
    Kind kind() const { return kind_; }
    // The border caption's text: 529 for harmonics, 659 for flicker.
    int captionText() const { return kind_ == Kind::Flicker ? 659 : 529; }
    int helpContext() const { return 95; }
    void SetHardware(const KvrHardwareInfo& hardware) { hardware_ = hardware; }

    bool SetSetup(CReadSetupKVR& setup);
    // The number of codes appended.
    int GetSetup(CReadSetupKVR& setup);
    // Drops the map; the setup link is not the page's.
    void Finish();

    std::function<void(int entries)> onListFull;

private:
    void walk(const std::function<void(int code)>& visit, bool counting) const;
    bool checkedCell(const VarCell& c) const;
    VarCell cellOf(int code) const;
    bool mapped() const override { return map_ != nullptr; }
    void countedCodes(const std::function<void(int code)>& visit) const override { walk(visit, true); }

    Kind kind_;
    std::unique_ptr<MyCugHarmonic> grid_;
    std::unique_ptr<CVar> map_;
    VarCellTable cells_;
    KvrHardwareInfo hardware_;
};

// Rows N of the harmonic grids by analyser type: 0: 15, 1: 25, 3: 50, other: 40.
int KvrHarmonicOrders(int kvrType);
