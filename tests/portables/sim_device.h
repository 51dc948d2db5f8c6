#pragma once
// A portable device on a memory line: answers "$" requests only when the line is set as the device is, in one of
// the modes the search must tell apart. Every request it saw is logged with the line settings it came at.

#include "platform/comm/memory_port.h"

#include <memory>
#include <string>
#include <vector>

namespace fxtest {

struct SimDevice {
    enum class Mode { Normal, Silent, Echo, BadChecksum };
    int kind = 2; // 1 XJ4, 2 clamp, 3 Tervana
    int baud = 9600;
    fx::comm::Parity parity = fx::comm::Parity::None;
    int stopBits = 1;
    Mode mode = Mode::Normal;
    struct Request {
        std::string command; // the data between address and checksum
        int baud;
    };
    std::vector<Request> log;
    std::vector<std::string> commands() const;
};

// Scripts `line` as `device` (which must outlive the line's use).
void attach(fx::comm::MemoryLine& line, SimDevice& device);

// A reply frame to address 00 with its checksum.
std::string reply(const std::string& data);

} // namespace fxtest
