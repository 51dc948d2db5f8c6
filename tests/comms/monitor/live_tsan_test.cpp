// A KVR-Rudo energy window closed while its worker is in the middle of a cycle against the simulator on a
// pseudo-terminal, under ThreadSanitizer: the reports, the copy of the record and the stop share nothing
// unguarded.

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/monitor/CMonitoringKVRDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "tests/comms/monitor/live_support.h"

using namespace livetest;

TEST(KvrLiveThreads, CloseDuringACycle) {
    Sim sim({DEVSIM_PATH, "kvr", "--password", "5926", "--set", "12"});
    CCfgDevice device{0};
    device.SetType(GetResourceSource()->LoadText(6000));
    device.SetAddress(7);
    CDeviceKVRRudo driver(device);
    ASSERT_EQ(driver.Connect(1), 1);
    for (int round = 0; round < 3; ++round) {
        Started<CMonitoringKVRDlg> w(KvrFamily().run, [&](LiveConnection& c) {
            return std::make_unique<CMonitoringKVRDlg>(299, device, driver, c, nullptr);
        });
        ASSERT_TRUE(w.waitFor(1366, "     1234.567"));
        // The next cycle is under way (its "MON" heard): close now.
        const size_t heard = sim.log().size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.log().size() > heard; }, kBound_ms));
        w.window.reject();
        EXPECT_FALSE(w.connection.Running() && w.connection.Polling());
    }
    driver.Disconnect(true);
}
