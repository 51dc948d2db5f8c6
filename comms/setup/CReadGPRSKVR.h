#pragma once
// The GPRS image of a KVR-Rudo analyser ("STD-PROG.GPR", device copies "{GUID}.GPR", exports ".gpr"): the
// 26-byte image header and blocks that each end in their own check byte. Version 0 is layout 0 (blocks 1-4 and
// whatever trails them, where an extended model keeps its WAT flag), every other version layout 1 (blocks 1-11).
//
// The APN and FTP passwords stand in the image in clear because the analyser reads them so: every file this
// class writes is owner-only (0600), and nothing here logs them. Writes replace the file only on Close after a
// successful Write.

#include "comms/setup/KvrImageHeader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CReadGPRSKVR {
public:
    static constexpr size_t kLayout0Size = KvrImageHeader::kSize + 76 + 52 + 8 + 6; // without trailing bytes
    static constexpr size_t kLayout1Size = 352;
    static constexpr size_t kMaxTrailing = 64 * 1024;
    static constexpr int kHostSize = 40;

    struct SyncHost {
        uint8_t name[kHostSize] = {}; // address or host name
        uint32_t word = 0;            // 16-bit, carried unchanged
    };

    CReadGPRSKVR();
    ~CReadGPRSKVR();
    CReadGPRSKVR(const CReadGPRSKVR&) = delete;
    CReadGPRSKVR& operator=(const CReadGPRSKVR&) = delete;

    // hardwareWord: the device's hardware word (XCKVRHardware::Word, 0 without a device); an extended model
    // carries the WAT flag.
    bool OpenRead(const std::string& path, uint32_t hardwareWord);
    bool OpenWrite(const std::string& path, uint32_t hardwareWord);
    bool Close();
    // False on a short block, a failed check in blocks 1-9, a failing WAT pair of an extended model in layout 0,
    // or more than 64 KiB of trailing bytes. A failing block changes none of its fields.
    bool Read();
    bool Write();

    int GetVersion() const { return header.versionValue(); }
    int GetLayout() const { return GetVersion() == 0 ? 0 : 1; }
    void SetHeader(std::string_view identification, std::string_view firmware, std::string_view version, int value);

    KvrImageHeader header;
    // Block 1.
    uint8_t apnServer[25] = {}, apnUser[25] = {}, apnPassword[25] = {};
    // Block 2: a dotted IPv4 text.
    uint8_t ftpServer[18] = {}, ftpUser[16] = {}, ftpPassword[16] = {};
    // Block 3: packed time of the first transfer (DateTimeToPacked) and the period [h], 1 to 24.
    uint32_t firstTransfer = 0;
    uint32_t period_h = 1;
    // Block 4.
    uint8_t uploadStd = 0, uploadEvent = 0, uploadEvq = 0, uploadH24 = 0, uploadStp = 0;
    // Block 5 (layout 1) or the first trailing byte (layout 0, extended model); 0 for other models.
    uint8_t uploadWat = 0;
    // Blocks 6 to 11 (layout 1).
    SyncHost syncHost[2];
    int timeZone_q = 0; // quarter hours from UTC, -48 to +48
    uint8_t ftpEnabled = 0, syncEnabled = 0;
    SyncHost defaultHost[2];
    // Layout 0: what follows block 4, kept whole and written back.
    std::vector<uint8_t> trailing;

private:
    bool extended() const;

    KvrImageFile file_;
    uint32_t hardwareWord_ = 0;
};

// The time-zone choices of the GPRS setup: 97 entries from "-12:00" to "+12:00" in quarter hours; entry i is
// stored as i - 48.
inline constexpr int kGprsTimeZones = 97;
std::string GprsTimeZoneText(int entry);
int GprsTimeZoneValue(int entry);
// The entry of a stored value (clamped to the list).
int GprsTimeZoneEntry(int quarterHours);
