// Automatic calls of an MRXD meter through the real driver and the real data-file writers, against devsim's
// meter on a memory line: whatever fails or stops short on the way, every record the meter held ends in the
// data files exactly once, and a call counts as done only when nothing is left to fetch.

#include "comms/monitor/CAutoCall.h"
#include "comms/monitor/CAutoConnect.h"
#include "tests/comms/devices/mrxd_bench.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mrxdtest;

namespace {

struct MrxdCall : Bench {
    std::vector<CCfgDevice*> list{&device};
    MrxdCall() {
        device.SetName("Meter");
        device.SetType(text(6002));
        device.Download().SetSincronize(0);
    }
    // One call; true when it counts as done (the scheduler does not try again).
    bool run() {
        CAutoConnect::Hooks hooks;
        hooks.runCall = [](CCfgDevice&) -> std::unique_ptr<CDevice> { return nullptr; };
        hooks.pause = [](int) {};
        CAutoConnect sched(&list, std::move(hooks));
        CAutoCall call(sched, [](CCfgDevice& d, int, const std::atomic<bool>&) -> std::unique_ptr<CDevice> {
            return std::make_unique<CDeviceMRXD>(d);
        });
        auto driver = call.RunCall(device);
        EXPECT_TRUE(driver);
        if (driver) driver->Disconnect(true);
        return driver && !sched.CallFailed();
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir / "j.smith" / "Field data")) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    int events() const { return int((fs::file_size(dir / "j.smith" / "Field data" / "M0090315.EVE") - 34) / 6); }
};

} // namespace

TEST(AutoCallMrxd, AFailedRecordIsFetchedByTheNextCallAndNothingNewIsNoFailure) {
    MrxdCall b;
    // The first call: 20 records and an event memory that holds nothing yet.
    b.sim.setStdFile(stdFile(20), 20, 20);
    b.sim.setEventFile(eventFile(0), 0, 0);
    EXPECT_TRUE(b.run()) << "no new event is no failure";
    EXPECT_EQ(b.saved(), range(1, 20));

    // 40 more records and 5 events; record 45 fails three times.
    b.sim.setStdFile(stdFile(60), 60, 60);
    b.sim.setEventFile(eventFile(5), 5, 5);
    b.sim.silent = [](const Bytes& r) { return r[1] == 0x23 && r[2] == 0x20 && first24(r) == 45; };
    EXPECT_FALSE(b.run()) << "tried again for the rest";
    EXPECT_EQ(b.saved(), range(1, 20));
    std::vector<std::string> said;
    for (const auto& m : b.messages.messages) said.push_back(m.text);
    EXPECT_NE(std::find(said.begin(), said.end(), text(5120) + " STD-PROG.STD"), said.end());

    // The good call.
    b.sim.silent = nullptr;
    EXPECT_TRUE(b.run());
    EXPECT_EQ(b.saved(), range(1, 60)) << "every record once";
    EXPECT_EQ(b.events(), 5);
    EXPECT_EQ(b.files(), (std::vector<std::string>{"M009.INF", "M0090315.EVE", "M0090315.STD"}))
        << "no temporary or half-written file left";
    // Again with nothing new: done, and nothing doubles.
    EXPECT_TRUE(b.run());
    EXPECT_EQ(b.saved(), range(1, 60));
    EXPECT_EQ(b.events(), 5);
}

// An event walk cut short merges nothing and counts as not done; the next call brings every event once.
TEST(AutoCallMrxd, ACutEventWalkMergesNothingAndTheNextCallBringsEveryEventOnce) {
    MrxdCall b;
    b.sim.setStdFile(stdFile(20), 20, 20);
    b.sim.setEventFile(eventFile(5), 5, 5);
    EXPECT_TRUE(b.run());
    EXPECT_EQ(b.events(), 5);
    const Bytes held = fxtest::readFile(b.dir / "j.smith" / "Field data" / "M0090315.EVE");

    b.sim.setEventFile(eventFile(60), 60, 60);
    b.sim.silent = [](const Bytes& r) { return r[1] == 0x23 && r[2] == 0x60 && first24(r) == 41; };
    EXPECT_FALSE(b.run()) << "tried again for the rest";
    EXPECT_EQ(fxtest::readFile(b.dir / "j.smith" / "Field data" / "M0090315.EVE"), held);
    std::vector<std::string> said;
    for (const auto& m : b.messages.messages) said.push_back(m.text);
    EXPECT_NE(std::find(said.begin(), said.end(), text(5120) + " STD-PROG.EVE"), said.end());

    b.sim.silent = nullptr;
    EXPECT_TRUE(b.run());
    EXPECT_EQ(b.events(), 60) << "every event once";
    EXPECT_EQ(b.files(), (std::vector<std::string>{"M009.INF", "M0090315.EVE", "M0090315.STD"}));
}
