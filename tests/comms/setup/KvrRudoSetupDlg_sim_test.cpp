// The KVR-Rudo alarm and GPRS setup dialogs against the KVR simulator and lrzsz on a pseudo-terminal: a receive
// loads the analyser's image and keeps it as the device copy (owner-only); a send makes the analyser's rz
// receive exactly the saved image, applies it ("ASA", "ASG") and follows the restart.

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/setup/CReadAlarmKVR.h"
#include "comms/setup/ui/CSetupAlarmKVR.h"
#include "comms/setup/ui/CSetupGprsKVR.h"
#include "comms/setup/ui/SetupDeviceButtons.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkAccess.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/comms/devices/kvr_sim_bench.h"
#include "tests/comms/setup/kvrimage_fixtures.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace {

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777u : 0u;
}

// The simulator with the restart's dialogs and long pause recorded instead of shown.
struct Bench : KvrSimBench<CDeviceKVRRudo> {
    std::vector<DeviceDialog> dialogs;
    std::vector<int> waits;
    explicit Bench(std::vector<std::string> args) : KvrSimBench(std::move(args)) {
        SetDeviceDialogRunner([this](DeviceDialog kind, CDevice&, CCfgDevice&, QWidget*) {
            dialogs.push_back(kind);
            return DeviceDialogResult{true, false};
        });
        SetRestartWaiter([this](int ms, const std::function<bool()>&) {
            waits.push_back(ms);
            return true;
        });
    }
    ~Bench() {
        SetDeviceDialogRunner({});
        SetRestartWaiter({});
        for (const char* ext : {".ALM", ".GPR"})
            std::filesystem::remove(fx::files::dataFile(device.Download().GetGuidText() + ext));
    }
    bool told(int id) const {
        for (const auto& m : messages.messages)
            if (m.text == GetResourceSource()->LoadText(id))
                return true;
        return false;
    }
};

} // namespace

TEST(KvrRudoSetupDlgSim, AlarmsReceivedKeptSentWholeAppliedAndRestarted) {
    if (!haveZmodemPeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    Bench b({"--rte", "3"});
    // The generated image with variables the pages know (a digital input each: no range to pass).
    {
        CReadAlarmKVR image;
        ASSERT_TRUE(image.OpenRead(kvrImageFixtures() + "/layout1.alm"));
        ASSERT_TRUE(image.Read());
        image.Close();
        for (auto& alarm : image.alarms)
            alarm.code = 462;
        ASSERT_TRUE(image.OpenWrite((b.dir / "device" / "STD-PROG.ALM").string()));
        ASSERT_TRUE(image.Write());
        ASSERT_TRUE(image.Close());
    }
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    CSetupAlarmKVR dlg(b.kvr.get(), b.device);
    dlg.OnReceive();
    ASSERT_EQ(dlg.Layout(), 1) << b.log();
    EXPECT_EQ(dlg.Image().csCode, 7u);
    EXPECT_EQ(modeOf(dlg.DeviceCopyFile()), 0600u);

    std::filesystem::remove(b.dir / "device" / "STD-PROG.ALM");
    dlg.OnSend();
    EXPECT_EQ(fxtest::readFile(b.dir / "device" / "STD-PROG.ALM"), fxtest::readFile(dlg.ExchangeFile())) << b.log();
    EXPECT_EQ(fxtest::readFile(dlg.DeviceCopyFile()), fxtest::readFile(dlg.ExchangeFile()));
    const std::string log = b.log();
    EXPECT_NE(log.find("heard ASA"), std::string::npos) << log;
    EXPECT_LT(log.find("heard ASA"), log.find("heard INI"));
    EXPECT_EQ(b.waits, std::vector<int>{180000});
    EXPECT_EQ(b.dialogs, std::vector<DeviceDialog>{DeviceDialog::RestartDone});
    EXPECT_TRUE(b.told(5063));
}

TEST(KvrRudoSetupDlgSim, GprsReceivedKeptSentWholeAndApplied) {
    if (!haveZmodemPeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    Bench b({});
    fxtest::writeFile(b.dir / "device" / "STD-PROG.GPR", fxtest::readFile(kvrImageFixtures() + "/layout1.gpr"));
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    CSetupGprsKVR dlg(b.kvr.get(), b.device);
    dlg.OnReceive();
    ASSERT_EQ(dlg.Layout(), 1) << b.log();
    EXPECT_EQ(modeOf(dlg.DeviceCopyFile()), 0600u);
    EXPECT_EQ(modeOf(dlg.ExchangeFile()), 0600u);

    // Without synchronisation the image goes at once.
    dlg.findChild<QCheckBox*>(QStringLiteral("1387"))->setChecked(false);
    std::filesystem::remove(b.dir / "device" / "STD-PROG.GPR");
    dlg.OnSend();
    EXPECT_FALSE(dlg.Sending());
    EXPECT_EQ(fxtest::readFile(b.dir / "device" / "STD-PROG.GPR"), fxtest::readFile(dlg.ExchangeFile())) << b.log();
    EXPECT_NE(b.log().find("heard ASG"), std::string::npos);
    EXPECT_TRUE(b.told(648));
}

// The SIM PIN dialogs: a wrong old PIN is refused and changes nothing; the right one changes
// the SIM's PIN (the next change must give the new one), the analyser is followed through its restart and the
// SIM state after it is said.
TEST(KvrRudoSetupDlgSim, ThePinDialogsChangeTheSimsPinAndFollowTheRestart) {
    Bench b({"--rte", "0", "--pin", "1111"});
    ASSERT_EQ(b.kvr->Connect(1), 1) << b.log();
    g_pCurrentDevice = &b.device;
    // The three minutes of the restart pass on the suite's clock, moved on beside the dialog.
    fx::clock::Manual clock;
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done) {
            clock.advance(100);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The dialog over the serial line, or over the modem (`modem`); a PUK unblocks a new SIM first.
    const auto change = [&](const char* oldPin, const char* newPin, bool modem = false, const char* puk = nullptr) {
        b.messages.messages.clear();
        std::unique_ptr<CPinChangeDlg> made = modem ? std::make_unique<CPinChangeDlg>(*b.kvr)
                                                    : std::make_unique<CPinChange232Dlg>(*b.kvr);
        CPinChangeDlg& dlg = *made;
        if (puk) {
            dlg.findChild<QCheckBox*>(QStringLiteral("1218"))->setChecked(true);
            dlg.findChild<QLineEdit*>(QStringLiteral("1229"))->setText(QString::fromLatin1(puk));
        }
        dlg.findChild<QLineEdit*>(QStringLiteral("1221"))->setText(QString::fromLatin1(oldPin));
        dlg.findChild<QLineEdit*>(QStringLiteral("1225"))->setText(QString::fromLatin1(newPin));
        dlg.findChild<QLineEdit*>(QStringLiteral("1232"))->setText(QString::fromLatin1(newPin));
        dlg.findChild<QPushButton*>(QStringLiteral("1"))->click();
        std::vector<std::string> said;
        for (const auto& m : b.messages.messages) said.push_back(m.text);
        return std::pair{dlg.result() == QDialog::Accepted, said};
    };
    const std::string refused = GetResourceSource()->LoadText(5047);
    const std::string back = GetResourceSource()->LoadText(328);
    const std::string ready = GetResourceSource()->LoadText(RteMessageText(0));
    EXPECT_EQ(change("9999", "2222"), std::pair(false, std::vector<std::string>{refused})) << b.log();
    EXPECT_EQ(change("1111", "2222"), std::pair(true, std::vector<std::string>{back, ready})) << b.log();
    EXPECT_EQ(change("1111", "3333"), std::pair(false, std::vector<std::string>{refused})) << b.log();
    EXPECT_EQ(change("2222", "3333"), std::pair(true, std::vector<std::string>{back, ready})) << b.log();
    // A new SIM: a wrong PUK is refused, the right one lets the new PIN in whatever the old.
    EXPECT_EQ(change("", "4444", false, "87654321"), std::pair(false, std::vector<std::string>{GetResourceSource()->LoadText(5005)}))
        << b.log();
    EXPECT_EQ(change("", "4444", false, "12345678"), std::pair(true, std::vector<std::string>{back, ready})) << b.log();
    // Over the modem: the change, then the wait for the modem's restart and the change said.
    EXPECT_EQ(change("1111", "5555", true), std::pair(false, std::vector<std::string>{refused})) << b.log();
    EXPECT_EQ(change("4444", "5555", true), std::pair(true, std::vector<std::string>{GetResourceSource()->LoadText(324)}))
        << b.log();
    EXPECT_EQ(change("5555", "6666"), std::pair(true, std::vector<std::string>{back, ready})) << b.log();
    done = true;
    ticker.join();
    const std::string log = b.log();
    EXPECT_NE(log.find("heard WPI1111**** 2222**** 0"), std::string::npos) << log;
    EXPECT_NE(log.find("heard WFIFF"), std::string::npos) << log;
    EXPECT_NE(log.find("heard WPU12345678"), std::string::npos) << log;
    EXPECT_NE(log.find("heard WPI4444**** 4444**** 0"), std::string::npos) << log;
    EXPECT_NE(log.find("heard INI"), std::string::npos) << log;
    EXPECT_NE(log.find("heard RTE"), std::string::npos) << log;
    g_pCurrentDevice = nullptr;
}
