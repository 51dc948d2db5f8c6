#pragma once
// The KVR analyser's variable maps, one class per firmware generation (the setup page picks the class by the
// firmware version of the loaded setup). Each class answers with the routine of the class it is built on,
// unless it has its own.

#include "comms/devices/CVar.h"

#include <cstdint>
#include <vector>

// Which cell routine a map uses (the class whose table it answers with).
enum class KvrCellRoutine { Ver1, Ver4, Ver5, Ver6, Ver8, Ver9, Ver12, Ver13, Ver14 };

class CVarKVRVer1 : public CVar {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    bool GetCell(int code, int& column, int& row) const override;
};

class CVarKVRVer4 : public CVar {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    bool GetCell(int code, int& column, int& row) const override;
};

class CVarKVRVer5 : public CVar {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    bool GetCell(int code, int& column, int& row) const override;
};

class CVarKVRVer6 : public CVar {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    bool GetCell(int code, int& column, int& row) const override;
};

class CVarKVRVer8 : public CVar {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    bool GetCell(int code, int& column, int& row) const override;
    void GetHarmonicRows(std::vector<const CVarRow*>& list) const override;
    bool GetHarmonicCell(int code, int& column, int& row) const override;
};

class CVarKVRVer9 : public CVarKVRVer6 {
public:
    bool GetCell(int code, int& column, int& row) const override;
    void GetHarmonicRows(std::vector<const CVarRow*>& list) const override;
    bool GetHarmonicCell(int code, int& column, int& row) const override;
};

class CVarKVRVer10 : public CVarKVRVer8 {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
};

class CVarKVRVer11 : public CVarKVRVer9 {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    void GetHarmonicRows(std::vector<const CVarRow*>& list) const override;
    bool GetHarmonicCell(int code, int& column, int& row) const override;
};

class CVarKVRVer12 : public CVarKVRVer10 {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    bool GetCell(int code, int& column, int& row) const override;
};

class CVarKVRVer13 : public CVarKVRVer11 {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    bool GetCell(int code, int& column, int& row) const override;
};

class CVarKVRVer14 : public CVarKVRVer12 {
public:
    void GetRows(std::vector<const CVarRow*>& list) const override;
    bool GetCell(int code, int& column, int& row) const override;
};

class CVarKVRVer15 : public CVarKVRVer13 {
public:
    void GetHarmonicRows(std::vector<const CVarRow*>& list) const override;
};

class CVarKVRVer16 : public CVarKVRVer14 {
public:
    void GetHarmonicRows(std::vector<const CVarRow*>& list) const override;
};

// Firmware 22 and above: rows and cells follow the device's hardware identity, given here by its flag word (the
// first four bytes of the hardware vector, little-endian). The map adjusts a copy of its row tables that it
// owns, so maps of two devices live side by side.
class CVarKVRVer22 : public CVar {
public:
    explicit CVarKVRVer22(uint32_t hardwareFlags);
    void GetRows(std::vector<const CVarRow*>& list) const override;
    bool GetCell(int code, int& column, int& row) const override;
    void GetHarmonicRows(std::vector<const CVarRow*>& list) const override;
    bool GetHarmonicCell(int code, int& column, int& row) const override;
    void GetExtraRows(std::vector<const CVarRow*>& list) const override;
    bool GetExtraCell(int code, int& column, int& row) const override;

private:
    bool extended() const;
    bool bit3() const { return (flags_ & 0x8u) != 0; }
    bool modelKind0() const;

    uint32_t flags_;
    std::vector<CVarRow> rows_;
    std::vector<CVarRow> harmonicRows_;
    std::vector<CVarRow> extraRows_;
};
