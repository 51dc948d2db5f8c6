#include "comms/devices/ModbusRtu.h"

#include "comms/shell/CCommunication.h"
#include "platform/clock.h"
#include "platform/comm/modbus_crc.h"

#include <algorithm>

std::vector<uint8_t> BuildModbusRequest(int address, const ModbusCommand& c, const uint8_t* data) {
    std::vector<uint8_t> frame(8 + size_t(c.RequestLength), 0);
    frame[0] = uint8_t(address);
    frame[1] = uint8_t(c.Function);
    frame[2] = uint8_t(c.Register >> 8);
    frame[3] = uint8_t(c.Register);
    frame[4] = uint8_t(c.Value >> 8);
    frame[5] = uint8_t(c.Value);
    if (c.RequestLength > 0) {
        frame[6] = uint8_t(c.RequestLength - 1);
        for (size_t i = 0; data && i + 1 < c.RequestLength; ++i) frame[7 + i] = data[i];
    }
    AppendModbusCrc(frame.data(), 6 + size_t(c.RequestLength));
    return frame;
}

ModbusReply ModbusTransact(CLink& link, const std::vector<uint8_t>& frame, uint8_t* reply, int replyLength,
                           int timeout_ms) {
    auto lock = link.Transaction();
    // A stopped caller waits for no reply, so it asks for none either.
    if (CLink::ThreadStopRequested() || !link.Send(frame.data(), frame.size())) return ModbusReply::Missing;
    const int64_t due = fx::clock::now_ms() + timeout_ms;
    // Address and function first: a refusal is five bytes long, and waiting for the whole reply's length would
    // only run out the time-out.
    if (!link.Read(reply, 2, timeout_ms)) return ModbusReply::Missing;
    const int left = int(std::max<int64_t>(0, due - fx::clock::now_ms()));
    if (frame.size() > 1 && reply[1] == (frame[1] | 0x80)) {
        if (!link.Read(reply + 2, 3, left)) return ModbusReply::Missing;
        return CheckModbusCrc(reply, 0) ? ModbusReply::Exception : ModbusReply::BadCrc;
    }
    if (replyLength > 0 && !link.Read(reply + 2, replyLength, left)) return ModbusReply::Missing;
    // The CRC covers the whole reply before it; CheckModbusCrc counts from after the three-byte head.
    return CheckModbusCrc(reply, size_t(replyLength - 3)) ? ModbusReply::Ok : ModbusReply::BadCrc;
}

bool ModbusRequest(CLink& link, int address, const ModbusCommand& command, const uint8_t* data, uint8_t* reply,
                   int timeout_ms, ModbusNoReply noReply, ModbusReply* outcome) {
    const std::vector<uint8_t> frame = BuildModbusRequest(address, command, data);
    if (command.ReplyLength == 0 && noReply == ModbusNoReply::ReturnAtOnce) {
        auto lock = link.Transaction();
        const bool sent = link.Send(frame.data(), frame.size());
        if (outcome) *outcome = sent ? ModbusReply::Ok : ModbusReply::Missing;
        return sent;
    }
    const ModbusReply r = ModbusTransact(link, frame, reply, command.ReplyLength, timeout_ms);
    if (outcome) *outcome = r;
    return r == ModbusReply::Ok;
}
