#pragma once
// Modbus RTU requests by command table: the frame of a table entry (address, function, register, count or coil
// value, optional byte count and data, CRC low byte first) and one request-reply exchange on a link. The Modbus
// families (MRXD, Kolvane) keep their tables and their own reply rules; the CRC is platform/comm/modbus_crc.h.

#include <cstddef>
#include <cstdint>
#include <vector>

class CLink;

// One entry of a family's command table, the six stored words.
struct ModbusCommand {
    uint16_t Register;      // register or coil address
    uint16_t Value;         // register or coil count; 0xFF00 for a coil switched on (function 0x05)
    uint16_t RequestLength; // bytes after the six-byte head: 0, or 1 + the data byte count (function 0x10)
    uint16_t Function;      // only the low byte is sent
    uint16_t ReplyLength;   // reply bytes without the CRC; 0: no reply expected
    uint16_t Flags;         // carried by the tables, read by nothing
};

// The request frame of `command` for `address` (8 + RequestLength bytes); `data` supplies RequestLength - 1 bytes
// in device order, copied unchanged (unused when RequestLength is 0).
std::vector<uint8_t> BuildModbusRequest(int address, const ModbusCommand& command, const uint8_t* data);

// What a family does when an entry expects no reply.
enum class ModbusNoReply {
    ReturnAtOnce, // succeed once the frame is written
    ReadCrcOnly,  // read the two bytes anyway: success only when both are 0xFF (the wait is the visible effect)
};

// Missing: not sent, or the reply did not arrive whole in time. Exception: the device refused the request with
// an exception frame (address, function + 0x80, code at reply[2], CRC).
enum class ModbusReply { Ok, Missing, BadCrc, Exception };

// Sends `frame` and reads `replyLength` + 2 bytes into `reply` within `timeout_ms`, under the link's
// transaction; Ok when all arrived and the CRC over the first `replyLength` bytes holds. An exception frame ends
// the read at its five bytes. Bytes that arrived before a failure stay in `reply`.
ModbusReply ModbusTransact(CLink& link, const std::vector<uint8_t>& frame, uint8_t* reply, int replyLength,
                           int timeout_ms);
inline bool ModbusExchange(CLink& link, const std::vector<uint8_t>& frame, uint8_t* reply, int replyLength,
                           int timeout_ms) {
    return ModbusTransact(link, frame, reply, replyLength, timeout_ms) == ModbusReply::Ok;
}

// The request of one table entry: the frame for `address`, then the reply rule of `noReply`. `reply` holds at
// least command.ReplyLength + 2 bytes; `outcome`, when given, tells how it ended.
bool ModbusRequest(CLink& link, int address, const ModbusCommand& command, const uint8_t* data, uint8_t* reply,
                   int timeout_ms, ModbusNoReply noReply, ModbusReply* outcome = nullptr);
