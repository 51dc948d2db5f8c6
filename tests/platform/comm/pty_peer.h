#pragma once
// A program (sz, rz, a scripted peer) on the master side of a pseudo-terminal whose slave the test opens with
// fx::comm::openSerial, as a device on a serial line.

#include "platform/comm/port.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fxtest {

class PtyPeer {
public:
    // Starts argv[0] (found on PATH) in `cwd`, its standard input and output on the line; stderr to `log`. With
    // `ownModes`, the program's mode changes leave our side alone (ignoreModeChanges), as across a cable. With
    // `idleFd`, the program has that descriptor as its 3, named in DEVSIM_IDLE_FD (the simulator's idle reports).
    PtyPeer(const std::vector<std::string>& argv, const std::filesystem::path& cwd, const std::filesystem::path& log,
            bool ownModes = false, int idleFd = -1);
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    // The program's side as our serial port (nullptr when the pty could not be made).
    std::unique_ptr<fx::comm::Port> takePort() { return std::move(port_); }
    const std::string& slavePath() const { return slave_; }
    // Waits for the program's end; its exit status (-1 when killed by a signal).
    int wait();
    // Whether the program has ended (does not wait).
    bool exited();

private:
    int master_ = -1;
    int pid_ = -1;
    int status_ = -2;
    std::string slave_;
    std::unique_ptr<fx::comm::Port> port_;
};

// For a child about to exec a program on a pty's master side: its tcsetattr calls succeed and change nothing.
// Made on the master, they set the slave's modes, which are the other end's (sz's XON/XOFF mode on our line makes
// the kernel look at every byte we receive); across a serial cable each end's modes stay its own.
void ignoreModeChanges();

} // namespace fxtest
