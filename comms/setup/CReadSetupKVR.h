#pragma once
// One main setup image of a KVR analyser ("STD-PROG.SET" or a ".set" copy): a 26-byte header and the blocks of
// the layout that the header's setup version chooses, each ending in its check byte, read and written field by
// field. Parameters are numbered as the layouts place them: 0 to 44 the table positions (the variable list
// starts at position k, which depends on the version), 45 to 300 the extended parameters.
//
// A write is composed in memory and replaces the file only when Close follows a successful Write, so a failed
// or abandoned write leaves the previous file whole. Texts stay raw bytes (Windows-1252).

#include "comms/setup/KvrImageHeader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct KvrSetupLayout;

class CReadSetupKVR {
public:
    static constexpr int kTableSize = 2048;
    static constexpr int kExtendedFirst = 45;
    static constexpr int kExtendedLast = 300;
    static constexpr int kRecordBytes = 199;
    static constexpr size_t kMaxTrailing = 64 * 1024;

    // Text kinds of GetText and SetText.
    enum TextKind { kTextFileName = 0, kTextShort = 9, kTextLong = 10, kTextRecord = -3 };

    CReadSetupKVR();
    virtual ~CReadSetupKVR();
    CReadSetupKVR(const CReadSetupKVR&) = delete;
    CReadSetupKVR& operator=(const CReadSetupKVR&) = delete;

    // The device's hardware flag word (the first four bytes of its hardware vector, little-endian): the layout-22
    // trailer carries p45 for an extended model, p46 with flag bit 19 and p47 with flag bit 6.
    void SetHardware(uint32_t hardwareFlags);

    // Opens an existing file read-only and takes its bytes; false when it cannot be read.
    bool OpenForRead(const std::string& path);
    // Prepares a write of the file (its folder must be writable); nothing on disk changes until Close.
    bool OpenForWrite(const std::string& path);
    // Ends the file use; after a successful Write it replaces the file at once (false when that failed). False
    // when no file is open.
    bool Close();
    // False on a short file, a failed check, a list length out of range or an oversized trailer.
    bool Read();
    // False when the layout cannot hold the list (a count above 100 in layouts 1 and 3); nothing is written then.
    bool Write();

    int GetVersion() const;
    // Texts of at most 10, 6 and 6 bytes (cut at a zero byte); the value goes into header bytes 22-23.
    void SetHeader(std::string_view identification, std::string_view firmware, std::string_view version, int value);

    // Numbers above 300 (and below 0) read 0 and store nothing.
    double GetParam(int n) const;
    bool SetParam(int n, double value);
    // List entry index (table position k + index); 0 outside the table.
    double GetVariable(int index) const;
    // Above index 0 the code gains its class bit (0x8000 energies, 0x4000, 0x2000) first.
    bool SetVariable(int index, double value);
    std::string GetText(int kind) const;
    bool SetText(std::string_view bytes, int kind);

    // The first table position of the variable list for a setup version.
    static int ListStart(int version);
    // The layout number (1, 3, 4, 6, 7, 11, 13, 15, 18, 20, 22) of a setup version.
    static int LayoutOf(int version);

    // Written as the eighth character of the recording file name in layouts 15 to 22: G, or A or B.
    char RecordingLetter = 'G';

private:
    // Slot positions after slot 1 of the layout's list; -1 when parameter 1 gives a length out of range.
    int listSlots(const KvrSetupLayout& layout) const;
    bool readLayout(const KvrSetupLayout& layout, size_t& pos);
    bool writeLayout(const KvrSetupLayout& layout, std::vector<uint8_t>& out);
    double& slot(int position);

    KvrImageFile file_;

    uint8_t identification_[10] = {};
    uint8_t firmware_[6] = {};
    uint8_t version_[6] = {};
    int headerValue_ = 0;
    double table_[kTableSize];
    double extended_[kExtendedLast - kExtendedFirst + 1];
    uint8_t fileName_[16] = {};
    uint8_t shortText_[8] = {};
    uint8_t longText_[16] = {};
    uint8_t record_[kRecordBytes + 1] = {};
    std::vector<uint8_t> trailing_;
    uint32_t hardwareFlags_ = 0;
};
