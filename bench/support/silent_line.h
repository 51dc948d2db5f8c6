#pragma once
// A pseudo-terminal whose other side never answers (and never hangs up), opened as COM1 while it lives: the line
// of a device that is silent.

#include "platform/comm/port.h"

#include <pty.h>
#include <unistd.h>

#include <string>

namespace fxbench {

struct SilentLine {
    int master = -1;
    std::string slave;
    SilentLine() {
        int fd = -1;
        char name[256] = {};
        if (openpty(&master, &fd, name, nullptr, nullptr) != 0) return;
        slave = name;
        ::close(fd);
        fx::comm::setPortOpener([this](int comm, std::string* error) -> std::unique_ptr<fx::comm::Port> {
            return comm == 1 ? fx::comm::openSerial(slave, error) : nullptr;
        });
    }
    ~SilentLine() {
        fx::comm::setPortOpener({});
        if (master >= 0) ::close(master);
    }
    SilentLine(const SilentLine&) = delete;
    SilentLine& operator=(const SilentLine&) = delete;
};

} // namespace fxbench
