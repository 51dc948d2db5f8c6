#pragma once
// A noisy line between two Zmodem ends: a relay process copies bytes between our serial port (a pseudo-terminal)
// or a first program and a program (sz, rz) on pipes, and damages the stream on the way: a flipped or dropped
// byte now and then, or nothing at all past a point (a peer that falls silent). Damage falls at seeded positions,
// spaced at least half their mean distance apart.

#include "platform/comm/port.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fxtest {

struct Noise {
    int64_t every = 0;       // one damaged byte per `every` bytes on average; 0 leaves the stream whole
    int64_t silentAfter = -1; // past this many bytes nothing more gets through (-1: never)
    unsigned seed = 1;
};

struct Program {
    std::vector<std::string> argv;
    std::filesystem::path cwd;
};

class NoisyRelay {
public:
    // Our port on one side, `peer` on the other; `toPeer` damages what we send, `fromPeer` what it sends.
    NoisyRelay(const Program& peer, Noise toPeer, Noise fromPeer, const std::filesystem::path& log);
    // Two programs: `first`'s output reaches `peer` through `toPeer`.
    NoisyRelay(const Program& first, const Program& peer, Noise toPeer, Noise fromPeer,
               const std::filesystem::path& log);
    ~NoisyRelay();
    NoisyRelay(const NoisyRelay&) = delete;
    NoisyRelay& operator=(const NoisyRelay&) = delete;

    std::unique_ptr<fx::comm::Port> takePort() { return std::move(port_); }
    // Waits for the programs' end: 0 when the peer succeeded, else 1; the first program's the same way in
    // `first`. With `limit_s` >= 0, both count as failed and are ended after that many real seconds.
    int wait(int* first = nullptr, int limit_s = -1);

private:
    void start(const Program* first, const Program& peer, Noise toPeer, Noise fromPeer,
               const std::filesystem::path& log);
    int pid_ = -1;
    int status_ = -2;
    int master_ = -1;
    std::unique_ptr<fx::comm::Port> port_;
};

} // namespace fxtest
