// The KVR-Rudo alarm and GPRS images between the driver and the simulator on a pseudo-terminal with lrzsz: what
// the reader wrote reaches the analyser's rz byte for byte and is applied ("ASA", "ASG"); what the analyser's sz
// sends reads back as the image; the simulator's "RTE" and "BUSY" answers.

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/setup/CReadAlarmKVR.h"
#include "comms/setup/CReadGPRSKVR.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/comms/setup/kvrimage_fixtures.h"
#include "tests/support/fxtest.h"
#include "tests/comms/devices/kvr_sim_bench.h"

#include <gtest/gtest.h>

namespace {

using RudoBench = KvrSimBench<CDeviceKVRRudo>;

} // namespace

TEST(KvrRudoImages, SavedImagesReachRzWholeAndAreApplied) {
    // Checking before the bench is built lets a machine without sz or rz skip the test instead of
    // failing in a transfer.
    if (!haveZmodemPeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    RudoBench b({});
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    // The alarm image as the dialog saves it.
    CReadAlarmKVR alarm;
    ASSERT_TRUE(alarm.OpenRead(kvrImageFixtures() + "/layout1.alm"));
    ASSERT_TRUE(alarm.Read());
    // The parsed image stays in the object after Close, so the same object can be opened for
    // writing and saved under the new path.
    alarm.Close();
    const std::string localAlarm = (b.dir / "local" / "STD-PROG.ALM").string();
    ASSERT_TRUE(alarm.OpenWrite(localAlarm));
    ASSERT_TRUE(alarm.Write());
    // Close is what puts the written image on disk, so it has to come before the driver is given
    // the path.
    ASSERT_TRUE(alarm.Close());
    EXPECT_TRUE(b.kvr->SendAlarmFile(localAlarm)) << b.log();
    // The device's copy is compared with the saved file, not with the generated one, so this
    // checks the transfer alone.
    EXPECT_EQ(fxtest::readFile(b.dir / "device" / "STD-PROG.ALM"), fxtest::readFile(localAlarm));
    // The GPRS image.
    CReadGPRSKVR gprs;
    // The same hardware word, 0, goes to OpenRead and OpenWrite, so the image is written for the
    // model it was read for.
    ASSERT_TRUE(gprs.OpenRead(kvrImageFixtures() + "/layout1.gpr", 0));
    ASSERT_TRUE(gprs.Read());
    gprs.Close();
    const std::string localGprs = (b.dir / "local" / "STD-PROG.GPR").string();
    ASSERT_TRUE(gprs.OpenWrite(localGprs, 0));
    ASSERT_TRUE(gprs.Write());
    ASSERT_TRUE(gprs.Close());
    EXPECT_TRUE(b.kvr->SendGprsFile(localGprs)) << b.log();
    EXPECT_EQ(fxtest::readFile(b.dir / "device" / "STD-PROG.GPR"), fxtest::readFile(localGprs));
    // The list covers both transfers: neither the alarm nor the GPRS image may have raised a
    // message.
    EXPECT_TRUE(b.messages.messages.empty());
}

TEST(KvrRudoImages, ReceivedImagesReadBack) {
    if (!haveZmodemPeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    RudoBench b({});
    fxtest::writeFile(b.dir / "device" / "STD-PROG.ALM", fxtest::readFile(kvrImageFixtures() + "/layout0.alm"));
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    const std::string local = (b.dir / "local" / "received.alm").string();
    // The local name differs from the device's STD-PROG.ALM, so the target path does not choose
    // which file is fetched.
    ASSERT_TRUE(b.kvr->ReceiveAlarmFile(local)) << b.log();
    CReadAlarmKVR alarm;
    ASSERT_TRUE(alarm.OpenRead(local));
    ASSERT_TRUE(alarm.Read());
    EXPECT_EQ(alarm.GetLayout(), 0);
    EXPECT_EQ(alarm.alarms[3].code, 103u);
}

TEST(KvrRudoImages, SimulatorAnswersRteAndBusy) {
    if (!haveZmodemPeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    RudoBench b({"--rte", "20", "--busy"});
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    uint8_t reply[256] = {};
    ASSERT_TRUE(b.kvr->SendCommand("RTE", reply, 7000)) << b.log();
    // The value starts after three bytes of the reply; its two characters must be the "20" given
    // with --rte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply) + 3, 2), "20");
    const std::string local = (b.dir / "local" / "STD-PROG.ALM").string();
    fxtest::writeFile(local, fxtest::readFile(kvrImageFixtures() + "/layout0.alm"));
    // With --busy the link still connects and answers RTE, but the image is refused: the call
    // returns false and exactly one message is raised.
    EXPECT_FALSE(b.kvr->SendAlarmFile(local));
    ASSERT_EQ(b.messages.messages.size(), 1u);
    EXPECT_EQ(b.messages.messages[0].text, GetResourceSource()->LoadText(5095));
}
