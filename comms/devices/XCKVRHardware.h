#pragma once
// The KVR hardware vector of one configured device (the "TAR" reply): its option bits and model kind, kept in
// "{GUID}.IDH" in the data folder (exactly the 8 bytes) so that they are known before the next connection.

#include <array>
#include <cstdint>
#include <string>

class CCfgDevice;

class XCKVRHardware {
public:
    explicit XCKVRHardware(const CCfgDevice& device);
    virtual ~XCKVRHardware();

    // Reads the IDH file; false (every field 0) when it is missing or shorter than 8 bytes.
    bool Load();
    // A vector equal to the stored one changes nothing (true). Otherwise it is decoded and, with `save`, written:
    // false when the write fails (the fields are updated all the same).
    bool SetVector(const uint8_t vector[8], bool save);
    bool Save() const;
    // Bytes 0-3 as a big-endian number ("HardVector").
    uint32_t GetVectorHigh() const;
    std::string FilePath() const;

    // w: bytes 0-3 little-endian.
    uint32_t Word() const { return word_; }
    bool OptionBit(int bit) const { return (word_ >> bit) & 1u; } // bits 4-8, 12, 19-21 are the named options
    bool NotBit3() const { return !OptionBit(3); }
    bool NotBit2() const { return !OptionBit(2); }
    int LowPair() const { return static_cast<int>(word_ & 3u); }
    bool AnyOfBits16To18() const { return (word_ & 0x70000u) != 0; }
    int ModelKind() const { return modelKind_; } // from byte 3: 0 or 5 -> 1, 7 -> 4, 8 -> 3, others 0
    bool B4Bit0() const { return vector_[4] & 1u; }
    bool B4Bit1() const { return (vector_[4] >> 1) & 1u; }
    // The extended variable set: model kind 0 with option bit 21.
    bool IsExtendedModel() const;

private:
    void decode();
    const CCfgDevice& device_;
    std::array<uint8_t, 8> vector_{};
    uint32_t word_ = 0;
    int modelKind_ = 0;
    bool loaded_ = false;
};
