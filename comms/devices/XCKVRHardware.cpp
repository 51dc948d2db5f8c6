/*
 * Keeps a device's eight-byte hardware vector in memory and on disk. The constructor reads the
 * file and SetVector takes a newer vector; both run decode on new bytes, so word_ and modelKind_
 * follow them. The CCfgDevice is held by reference and must outlive the object.
 */
#include "comms/devices/XCKVRHardware.h"

#include "comms/shell/CCfgDevice.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>

XCKVRHardware::XCKVRHardware(const CCfgDevice& device) : device_(device) { Load(); }
XCKVRHardware::~XCKVRHardware() = default;

std::string XCKVRHardware::FilePath() const { return fx::files::dataFile(device_.Download().GetGuidText() + ".IDH"); }

bool XCKVRHardware::Load() {
    std::FILE* f = std::fopen(FilePath().c_str(), "rb");
    if (!f) return false;
    std::array<uint8_t, 8> v{};
    const size_t n = std::fread(v.data(), 1, v.size(), f);
    std::fclose(f);
    if (n != v.size()) return false;
    vector_ = v;
    loaded_ = true;
    decode();
    return true;
}

void XCKVRHardware::decode() {
    word_ = vector_[0] | (vector_[1] << 8) | (vector_[2] << 16) | (static_cast<uint32_t>(vector_[3]) << 24);
    modelKind_ = KVRModelKind(word_);
}

bool XCKVRHardware::SetVector(const uint8_t vector[8], bool save) {
    // Without loaded_, a first vector of eight zeros would match the initial array and never be
    // saved.
    if (loaded_ && std::equal(vector, vector + 8, vector_.begin())) return true;
    std::copy(vector, vector + 8, vector_.begin());
    loaded_ = true;
    decode();
    return save ? Save() : true;
}

bool XCKVRHardware::Save() const {
    std::FILE* f = std::fopen(FilePath().c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(vector_.data(), 1, vector_.size(), f) == vector_.size();
    return std::fclose(f) == 0 && ok;
}

// The same bytes in the opposite order to word_: 01 02 03 04 give 0x01020304 here and 0x04030201
// there.
uint32_t XCKVRHardware::GetVectorHigh() const {
    return (static_cast<uint32_t>(vector_[0]) << 24) | (vector_[1] << 16) | (vector_[2] << 8) | vector_[3];
}

bool XCKVRHardware::IsExtendedModel() const { return KVRIsExtendedModel(word_); }
