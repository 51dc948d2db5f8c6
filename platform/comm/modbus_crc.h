#pragma once
// The CRC-16 of Modbus RTU frames (initial value 0xFFFF, reflected polynomial 0xA001), the one CRC of every
// Modbus frame of the suite. On the wire it follows the frame low byte first.

#include <cstddef>
#include <cstdint>

namespace fx::comm {

uint16_t modbusCrc(const uint8_t* bytes, size_t n);

} // namespace fx::comm

// Writes the CRC of the n bytes after them (frame must hold n + 2 bytes); n = 0 writes FF FF.
void AppendModbusCrc(uint8_t* frame, size_t n);
// True when the two bytes after the 3-byte reply header and its n data bytes are the CRC of those 3 + n bytes.
bool CheckModbusCrc(const uint8_t* reply, size_t n);
