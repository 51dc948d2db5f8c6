// The device buttons of the KVR and MRXD General pages over a scripted analyser: the checks before each dialog,
// which dialog opens, whether the link stays for its idle time, and the restart with its bounded polls.

#include "comms/devices/CDevice.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/devices/CSetupLink.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/CWSetupGeneralPages.h"
#include "comms/setup/ui/SetupDeviceButtons.h"
#include "comms/shell/DeviceRestart.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/messages.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <filesystem>

#include "setup_fakes.h"
#include "setup_ui_fakes.h"

using fx::messages::Recorder;
using setuptest::message;
using setuptest::Ports;
using setuptest::frame;
using setuptest::record;

namespace {


// A KVR at address 5 on COM1 in an open setup dialog, with the dialogs and waits recorded.
struct Bench {
    setuptest::ProgramTexts texts;
    Ports ports{{1}};
    Recorder rec;
    std::unique_ptr<CCfgDevice> device = record(6000);
    // This reply picks the clock dialog: "$05000014" leads to the plain one and "$05000015" to the
    // one with change dates. An empty string leaves "SET" unanswered.
    std::string set = frame("$05000015");
    std::string rte = frame("$05OK");
    bool answerVer = true;
    int bootAnswers = 0; // "BOOTVER" answered this many times, then silent
    std::vector<DeviceDialog> dialogs;
    // Samples g_bSetupDeviceDialogOpen from inside the runner, because the flag is down again once
    // the button's method returns and could not be checked afterwards.
    std::vector<bool> busyDuring;
    std::vector<int> waits;
    std::unique_ptr<CSetupDlg> dlg;

    // Byte 0 and byte 2 go into the option vector, which is written only if one of them is not
    // zero, so a plain Bench has no options. Both hooks and the scripted answers are in place
    // before the dialog is made.
    explicit Bench(uint8_t hardwareByte0 = 0, uint8_t hardwareByte2 = 0) {
        device->SetAddress(5);
        if (hardwareByte0 || hardwareByte2) {
            XCKVRHardware hardware(*device);
            const uint8_t v[8] = {hardwareByte0, 0, hardwareByte2, 0, 0, 0, 0, 0};
            hardware.SetVector(v, true);
        }
        // The tests run from the longer text to the shorter because they match substrings:
        // "BOOTVER" also contains "VER", and "ATDT" also starts with "AT". Swapping either pair
        // would give the wrong answer. A request that matches nothing, such as "RPS", gets
        // silence.
        ports.answer = [this](const std::string& r, const fx::comm::LineSettings&) -> std::string {
            // The modem's part of a call: dialling connects, its other commands are taken.
            if (r.rfind("ATDT", 0) == 0) return "CONNECT 9600\r\n";
            if (r.rfind("AT", 0) == 0) return "OK\r\n";
            // The counter drops at each poll, answered or not. With 2 the polls see 2 and 1 and
            // are answered, then 0 and below, which stay silent.
            if (r.find("BOOTVER") != std::string::npos)
                return bootAnswers-- > 0 ? frame("$00BOOT") : std::string();
            if (r.find("SET") != std::string::npos) return set;
            if (r.find("VER") != std::string::npos) return answerVer ? frame("$05010203") : std::string();
            if (r.find("RTE") != std::string::npos) return rte;
            if (r.find("INI") != std::string::npos) return frame("$05ACK");
            return {};
        };
        SetDeviceDialogRunner([this](DeviceDialog kind, CDevice&, CCfgDevice&, QWidget*) {
            dialogs.push_back(kind);
            busyDuring.push_back(CSetupLink::Current()->g_bSetupDeviceDialogOpen);
            return DeviceDialogResult{true, true};
        });
        // Moves the manual clock by the whole wait instead of sleeping, so a three-minute pause
        // costs no real time. Returning true means the wait ran to its end; false stands for a
        // cancelled one.
        SetRestartWaiter([this](int ms, const std::function<bool()>&) {
            waits.push_back(ms);
            ports.clock.advance(ms);
            return true;
        });
        dlg = std::make_unique<CSetupDlg>(device.get(), nullptr);
    }
    // The dialog goes first, while the record and the ports it works on still exist. Both hooks
    // capture this Bench, so they must be emptied before it is gone. The options file is removed
    // last, its path worked out from the record, which lives until the body ends.
    ~Bench() {
        dlg.reset();
        SetDeviceDialogRunner({});
        SetRestartWaiter({});
        std::filesystem::remove(XCKVRHardware(*device).FilePath());
    }
    CWSetupGeneralFamily& page() { return *dynamic_cast<CWSetupGeneralFamily*>(dlg->GeneralPage()); }
    bool linkOpen() { return dlg->Link().Link() != nullptr; }
    // Compares the whole recorded text with the text of the message number, so it tells that the
    // message was shown at least once, not how often or in what order.
    bool told(int id) const {
        for (const auto& m : rec.messages)
            if (m.text == message(id)) return true;
        return false;
    }
};

} // namespace

TEST(SetupDeviceButtons, KvrClockByFirmwareAndKeepsTheLink) {
    const std::pair<const char*, DeviceDialog> cases[] = {{"$05000014", DeviceDialog::Clock},
                                                          {"$05000015", DeviceDialog::ClockWithChangeDates}};
    for (const auto& [reply, kind] : cases) {
        Bench b;
        b.set = frame(reply);
        b.page().OnSetClock();
        ASSERT_EQ(b.dialogs, std::vector<DeviceDialog>{kind});
        EXPECT_EQ(b.busyDuring, std::vector<bool>{true});
        EXPECT_FALSE(b.dlg->Link().g_bSetupDeviceDialogOpen);
        EXPECT_TRUE(b.linkOpen());
        // The countdown stands at the page's full idle time after the dialog, not at what was left
        // of it before.
        EXPECT_EQ(b.dlg->Link().g_nSetupIdleSeconds, b.page().m_nDisconnectTimer);
        // The next operation reuses the open link.
        const int before = b.ports.count("RPS");
        // The count of "RPS" is compared with its value just before the second click, so the check
        // holds however many the first connection needed.
        b.page().OnSetClock();
        EXPECT_EQ(b.ports.count("RPS"), before);
        EXPECT_EQ(b.dialogs.size(), 2u);
    }
    Bench silent;
    silent.set.clear();
    silent.page().OnSetClock();
    EXPECT_TRUE(silent.dialogs.empty());
    // An unanswered "SET" is sent at least twice before the page gives up. Unlike a refused check,
    // which leaves the link open, this silence closes it.
    EXPECT_GE(silent.ports.count("SET"), 2);
    EXPECT_FALSE(silent.linkOpen());
}

TEST(SetupDeviceButtons, KvrPasswordPinAlarmsAndGprsChecks) {
    {
        Bench b; // "RPS" is never answered here
        b.page().OnChangePassword();
        EXPECT_TRUE(b.told(5045));
        EXPECT_TRUE(b.dialogs.empty());
        EXPECT_TRUE(b.linkOpen());
    }
    for (const char* reply : {"$05 NO GSM", "$0520"}) {
        Bench b;
        b.rte = frame(reply);
        b.page().OnChangePin();
        EXPECT_TRUE(b.told(5057)) << reply;
        EXPECT_TRUE(b.dialogs.empty());
        EXPECT_TRUE(b.linkOpen());
    }
    for (bool modem : {true, false}) {
        Bench b;
        // The clock keeps the link open, so the PIN runs on it whatever the modem box says.
        b.page().OnSetClock();
        // The box is found by its control number as object name. click() toggles it, so this
        // relies on the box being clear at the start.
        if (modem) b.page().findChild<QCheckBox*>(QStringLiteral("1159"))->click();
        b.page().OnChangePin();
        // Stops the test here if a dialog is missing, since the next line reads the second entry.
        ASSERT_EQ(b.dialogs.size(), 2u);
        EXPECT_EQ(b.dialogs[1], modem ? DeviceDialog::PinModem : DeviceDialog::Pin232);
        EXPECT_EQ(b.busyDuring, (std::vector<bool>{true, true}));
        // The PIN dialog ends with the link closed, whereas the clock dialog before it left the
        // link open.
        EXPECT_FALSE(b.linkOpen());
    }
    {
        Bench b; // no options
        b.page().OnSetupAlarms();
        b.page().OnSetupGprs();
        EXPECT_TRUE(b.told(5085));
        EXPECT_TRUE(b.told(5098));
        EXPECT_TRUE(b.dialogs.empty());
        EXPECT_TRUE(b.linkOpen());
    }
    Bench b(0x90); // alarm (bit 4) and GPRS (bit 7) options
    b.page().OnSetupAlarms();
    // A dialog that ran closes the link, while the refusals above kept it. The GPRS button that
    // follows therefore has to connect again by itself.
    EXPECT_FALSE(b.linkOpen());
    b.page().OnSetupGprs();
    EXPECT_EQ(b.dialogs, (std::vector<DeviceDialog>{DeviceDialog::Alarms, DeviceDialog::Gprs}));
    EXPECT_FALSE(b.linkOpen());
}

TEST(SetupDeviceButtons, MrxdClockWithoutAConnectionOpensNothing) {
    struct Refusing : CDevice {
        // Connect reports its own failure and returns -1. The page must open no dialog and add no
        // message of its own, which the count of exactly one message below checks.
        int Connect(int) override {
            fx::messages::show(message(5043), "");
            return -1;
        }
    };
    SetSetupDriverFactory(6002, [](CCfgDevice&, CLink*) { return std::make_unique<Refusing>(); });
    setuptest::ProgramTexts texts;
    Ports ports({1});
    Recorder rec;
    std::vector<DeviceDialog> dialogs;
    SetDeviceDialogRunner([&](DeviceDialog kind, CDevice&, CCfgDevice&, QWidget*) {
        dialogs.push_back(kind);
        return DeviceDialogResult{};
    });
    auto device = record(6002);
    {
        // The inner block ends the dialog before the factory and the runner are reset. Both are
        // global, and the runner refers to the local `dialogs`, so neither may outlast this test.
        CSetupDlg dlg(device.get(), nullptr);
        auto& page = *dynamic_cast<CWSetupGeneralFamily*>(dlg.GeneralPage());
        page.OnSetClock();
        EXPECT_TRUE(dialogs.empty());
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, message(5043));
        EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("1163")), nullptr); // clock and password only
    }
    SetSetupDriverFactory(6002, {});
    SetDeviceDialogRunner({});
}

TEST(SetupDeviceButtons, RestartWithoutTheRestartFlag) {
    Bench b;
    b.page().OnResetDevice();
    // Without the flag there is a single pause of 4000 ms between "INI" and the "VER" check, and
    // success brings neither a message nor the RestartDone dialog.
    EXPECT_EQ(b.waits, std::vector<int>{4000});
    EXPECT_EQ(b.ports.count("INI"), 1);
    EXPECT_GE(b.ports.count("VER"), 1);
    EXPECT_EQ(b.ports.count("BOOTVER"), 0);
    EXPECT_TRUE(b.dialogs.empty());
    EXPECT_FALSE(b.told(5213));
    EXPECT_FALSE(b.linkOpen());
}

TEST(SetupDeviceButtons, RestartFollowsTheBootLoader) {
    // Byte 2 holds bits 16 to 23, so 0x01 there is bit 2 * 8 + 0 = 16.
    Bench b(0, 0x01); // bit 16: the restart flag
    b.bootAnswers = 2;
    // Replaces the waiter set by Bench, keeping its recording and clock step and adding a picture
    // of the wait window, which can only be caught while the wait runs.
    SetRestartWaiter([&b](int ms, const std::function<bool()>&) {
        if (auto* window = b.page().findChild<QDialog*>(QStringLiteral("CResetWaitDlg")))
            setuptest::screenshot(*window, "setup_reset_wait.png");
        b.waits.push_back(ms);
        b.ports.clock.advance(ms);
        return true;
    });
    b.page().OnResetDevice();
    // Answered twice, then silent once: three polls, all at address 00.
    EXPECT_EQ(b.ports.count("BOOTVER"), 3);
    // Equal counts with and without the "$00" prefix prove that no poll went to address 5, and the
    // next check that the record has its own address back.
    EXPECT_EQ(b.ports.count("$00BOOTVER"), 3);
    EXPECT_EQ(b.device->GetAddress(), 5);
    EXPECT_EQ(b.waits, std::vector<int>{180000});
    EXPECT_EQ(b.dialogs, std::vector<DeviceDialog>{DeviceDialog::RestartDone});
    // "BOOTVER" is counted under "VER" as well, so the polls are taken off to leave the version
    // requests sent after the restart.
    EXPECT_GE(b.ports.count("VER") - b.ports.count("BOOTVER"), 1);
    EXPECT_FALSE(b.told(5213));
}

TEST(SetupDeviceButtons, RestartOverTheModemHangsUpWaitsAndRedials) {
    Bench b(0, 0x01); // bit 16: the restart flag
    b.device->CommPar().PhoneActive = true;
    b.device->CommPar().PhoneNumber = "5550100";
    b.page().OnResetDevice();
    // Dialled, "INI", no boot-loader polls, hung up, the restart pause, the message, dialled again, "VER".
    const auto& r = b.ports.requests;
    // Returns the index of the first match at or after `from`, or r.size() if there is none. A
    // search that starts at r.size() also returns r.size(), so one missing step carries through to
    // `ver`, and the single check on it covers the whole order.
    const auto first = [&](const std::string& what, size_t from) {
        for (size_t i = from; i < r.size(); ++i)
            if (r[i].find(what) != std::string::npos) return i;
        return r.size();
    };
    const size_t dial = first("ATDT5550100", 0), ini = first("INI", dial), hangUp = first("ATH0", ini),
                 redial = first("ATDT5550100", hangUp), ver = first("VER", redial);
    EXPECT_LT(ver, r.size()) << "dial " << dial << ", INI " << ini << ", ATH0 " << hangUp << ", redial " << redial;
    EXPECT_EQ(b.ports.count("BOOTVER"), 0);
    EXPECT_EQ(b.waits, std::vector<int>{180000});
    EXPECT_EQ(b.dialogs, std::vector<DeviceDialog>{DeviceDialog::RestartDone});
    EXPECT_FALSE(b.told(5213));
    EXPECT_EQ(b.device->GetAddress(), 5);
}

TEST(SetupDeviceButtons, RestartPollsGiveUpAtTheBound) {
    {
        Bench b(0, 0x01);
        // Silence counts as the end of the boot loader only after it has answered. With no answer
        // at all the polls run on to the bound and end in message 5213.
        b.bootAnswers = 0; // the boot loader never answers
        const int64_t start = b.ports.clock.now_ms();
        b.page().OnResetDevice();
        EXPECT_TRUE(b.told(5213));
        EXPECT_EQ(b.ports.clock.now_ms() - start, 322750); // the polls up to the bound, then the close
        EXPECT_TRUE(b.dialogs.empty());
        EXPECT_EQ(b.device->GetAddress(), 5);
        EXPECT_FALSE(b.linkOpen());
    }
    Bench b;
    b.answerVer = false;
    b.page().OnResetDevice();
    EXPECT_TRUE(b.told(5213));
    EXPECT_FALSE(b.linkOpen());
    // A cancelled wait ends it too.
    Bench c;
    // Set after `c` is built, because the constructor of Bench installs its own waiter and would
    // overwrite this one.
    SetRestartWaiter([](int, const std::function<bool()>&) { return false; });
    c.page().OnResetDevice();
    EXPECT_TRUE(c.told(5213));
}
