#pragma once
// What the KVR setup page tests share: setup images written without a device, and the hardware identity of a
// record.

#include "comms/devices/XCKVRHardware.h"
#include "comms/setup/CReadSetupKVR.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>
#include <string>

namespace setuptest {

// A setup image of version `v` (every parameter 0 unless given, recording `codes`) written without a device.
inline void writeSetup(const std::string& path, int v, uint32_t hardware, const std::map<int, double>& params = {},
                       const std::vector<int>& codes = {}) {
    CReadSetupKVR s;
    s.SetHardware(hardware);
    char text[8];
    std::snprintf(text, sizeof text, "%06d", v);
    s.SetHeader("0", "00", text, 0);
    for (int n = 0; n <= CReadSetupKVR::kExtendedLast; ++n)
        s.SetParam(n, 0);
    if (v >= 20)
        s.SetParam(1, 300);
    for (const auto& [n, value] : params)
        s.SetParam(n, value);
    s.SetVariable(0, static_cast<double>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i)
        s.SetVariable(static_cast<int>(i) + 2, codes[i]);
    ASSERT_TRUE(s.OpenForWrite(path));
    ASSERT_TRUE(s.Write());
    ASSERT_TRUE(s.Close());
}

// The hardware word of bytes 0-3 (little-endian), as the ".IDH" file keeps it.
inline void storeHardware(const CCfgDevice& device, uint32_t word) {
    const uint8_t v[8] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24), 0, 0, 0, 0};
    XCKVRHardware(device).SetVector(v, true);
}

constexpr uint32_t kModel(int code) { return uint32_t(code) << 24; }

} // namespace setuptest
