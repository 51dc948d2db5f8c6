/*
 * Computes the CRC one byte at a time from a table built at compile time, and appends it to a
 * frame or checks it in a reply.
 */
#include "platform/comm/modbus_crc.h"

#include <array>

namespace fx::comm {

namespace {

constexpr std::array<uint16_t, 256> makeTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        // Each step shifts out the lowest bit and applies the polynomial if it was set; entry 1
        // ends as 0xC0C1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = makeTable();

} // namespace

uint16_t modbusCrc(const uint8_t* bytes, size_t n) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ kTable[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

} // namespace fx::comm

void AppendModbusCrc(uint8_t* frame, size_t n) {
    const uint16_t crc = fx::comm::modbusCrc(frame, n);
    frame[n] = static_cast<uint8_t>(crc & 0xFF);
    frame[n + 1] = static_cast<uint8_t>(crc >> 8);
}

bool CheckModbusCrc(const uint8_t* reply, size_t n) {
    // With n = 2 the CRC covers bytes 0 to 4 and is compared with bytes 5 and 6, so the reply must
    // hold n + 5 bytes.
    const uint16_t crc = fx::comm::modbusCrc(reply, n + 3);
    return reply[n + 3] == static_cast<uint8_t>(crc & 0xFF) && reply[n + 4] == static_cast<uint8_t>(crc >> 8);
}
