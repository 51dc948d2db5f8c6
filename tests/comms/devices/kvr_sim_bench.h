#pragma once
// The KVR simulator on a pseudo-terminal in `dir`/device (devsim kvr with password 5926 and the given
// arguments) and a driver of the family connected to it through the port opener; uploads land in `dir`/device.

#include "comms/shell/CCfgDevice.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

template <class Driver>
struct KvrSimBench {
    fxtest::TempDir dir;
    std::unique_ptr<fxtest::PtyPeer> sim;
    CCfgDevice device{0};
    std::unique_ptr<Driver> kvr;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};

    explicit KvrSimBench(std::vector<std::string> args) {
        std::filesystem::create_directories(dir / "device");
        std::filesystem::create_directories(dir / "local");
        args.insert(args.begin(), {DEVSIM_PATH, "kvr", "--password", "5926"});
        sim = std::make_unique<fxtest::PtyPeer>(args, dir / "device", dir / "devsim.log");
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(sim->takePort());
        fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
        device.SetAddress(7);
        device.Download().SetGuid(NewGuid());
        kvr = std::make_unique<Driver>(device);
    }
    ~KvrSimBench() {
        kvr->Disconnect(true);
        fx::comm::setPortOpener({});
    }
    std::string log() { return fxtest::readText(dir / "devsim.log"); }
};
