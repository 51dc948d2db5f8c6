// The device search over listed memory lines: which pass and setting finds a device, what is never asked, the
// saved settings first, cancel, and ports that cannot be opened.

#include "memory_ports.h"
#include "scripted_device.h"
#include "sim_device.h"

#include "platform/clock.h"
#include "platform/settings.h"
#include "portables/link/Communication.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using fx::comm::Parity;
using Mode = fxtest::SimDevice::Mode;

struct View : fieldkit::SearchView {
    std::vector<int> ports, speeds, parities, stops;
    int calls = 0;
    int cancelAt = -1; // the ProcessMessages call that finds the cancel flag set
    void ShowPort(int com, const std::string&) override { ports.push_back(com); }
    void ShowSpeed(int s) override { speeds.push_back(s); }
    void ShowParity(int p) override { parities.push_back(p); }
    void ShowStopBits(int s) override { stops.push_back(s); }
    bool ProcessMessages() override { return cancelAt >= 0 && ++calls >= cancelAt; }
};

struct Search : ::testing::Test {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports{&clock};
    fieldkit::TCommunication link;
    fieldkit::TCommPar found;
    View view;
};

TEST_F(Search, SettingsDecideThePass) {
    struct Case {
        int baud;
        Parity parity;
        int stop;
        std::vector<int> speedsShown;
    };
    const Case cases[] = {
        // Fast pass: 19200, 38400, then 9600 8N1.
        {9600, Parity::None, 1, {19200, 38400, 9600}},
        // Only the full pass tries parity and two stop bits.
        {9600, Parity::Even, 2, {19200, 38400, 9600, 9600}},
        {38400, Parity::Odd, 1, {19200, 38400, 9600, 9600, 19200, 38400}},
    };
    for (const auto& c : cases) {
        fxtest::MemoryPorts own(&clock);
        auto line = own.add();
        fxtest::SimDevice device;
        device.baud = c.baud;
        device.parity = c.parity;
        device.stopBits = c.stop;
        fxtest::attach(*line, device);
        View v;
        fieldkit::TCommPar par;
        EXPECT_EQ(link.Search(par, v), fieldkit::kClamp) << c.baud;
        EXPECT_EQ(v.speeds, c.speedsShown) << c.baud;
        EXPECT_EQ(par.speed, c.baud);
        EXPECT_EQ(par.parity, static_cast<int>(c.parity));
        EXPECT_EQ(par.stopBits, c.stop);
        EXPECT_EQ(par.port, 1);
        EXPECT_EQ(par.portName, "/dev/ttySIM0");
        EXPECT_EQ(device.commands(), (std::vector<std::string>{"VER", "RNS", "RCA"}));
    }
}

TEST_F(Search, EachModelByItsQuestion) {
    for (int kind : {1, 2, 3}) {
        fxtest::MemoryPorts own(&clock);
        fxtest::SimDevice device;
        device.kind = kind;
        device.baud = 19200;
        fxtest::attach(*own.add(), device);
        View v;
        EXPECT_EQ(link.Search(found, v), kind);
    }
}

TEST_F(Search, BadChecksumToTheFirstQuestionIsNoDevice) {
    fxtest::SimDevice device;
    device.kind = 1;
    device.baud = 19200;
    device.mode = Mode::BadChecksum;
    fxtest::attach(*ports.add(), device);
    EXPECT_EQ(link.Search(found, view), fieldkit::kNoDevice);
    const auto asked = device.commands();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "RNS"), asked.end());
    EXPECT_EQ(std::find(asked.begin(), asked.end(), "RCA"), asked.end());
    EXPECT_EQ(std::find(asked.begin(), asked.end(), "RSI"), asked.end());
}

TEST_F(Search, EchoingLineNeverIdentifies) {
    fxtest::SimDevice device;
    device.mode = Mode::Echo;
    auto line = ports.add();
    fxtest::attach(*line, device);
    EXPECT_EQ(link.Search(found, view), fieldkit::kNoDevice);
    EXPECT_NE(line->writtenText().find("$00VER71\n"), std::string::npos);
    EXPECT_EQ(line->writtenText().find("RNS"), std::string::npos);
}

TEST_F(Search, SavedSettingsFindTheDeviceWithoutOtherPorts) {
    ports.add();
    auto line = ports.add();
    fxtest::SimDevice device;
    device.baud = 38400;
    device.parity = Parity::Odd;
    device.stopBits = 2;
    fxtest::attach(*line, device);
    fieldkit::TCommPar saved;
    saved.port = 2;
    saved.portName = "/dev/ttySIM1";
    saved.speed = 38400;
    saved.parity = 1;
    saved.stopBits = 2;
    ASSERT_EQ(fieldkit::TCommunication::SaveSettings(saved), 1);
    EXPECT_EQ(link.Search(found, view), fieldkit::kClamp);
    EXPECT_EQ(ports.opened, std::vector<std::string>{"/dev/ttySIM1"});
    EXPECT_EQ(found.speed, 38400);
    EXPECT_EQ(found.portName, "/dev/ttySIM1");
}

TEST_F(Search, StaleSavedSettingsCostOneIdentification) {
    fieldkit::TCommPar saved;
    saved.port = 1;
    saved.portName = "/dev/ttySIM0";
    saved.speed = 38400;
    ASSERT_EQ(fieldkit::TCommunication::SaveSettings(saved), 1);
    fxtest::SimDevice device;
    fxtest::attach(*ports.add(), device);
    EXPECT_EQ(link.Search(found, view), fieldkit::kClamp);
    EXPECT_EQ(found.speed, 9600);
}

TEST_F(Search, CancelAnswersMinusOne) {
    fxtest::SimDevice device;
    device.mode = Mode::Silent;
    fxtest::attach(*ports.add(), device);
    view.cancelAt = 5;
    EXPECT_EQ(link.Search(found, view), fieldkit::kCancelled);
    // Within one slice of the cancel: no further identification.
    EXPECT_EQ(clock.now_ms(), 10);
}

TEST_F(Search, HeldPortIsSkippedButShown) {
    ports.add(/*busy=*/true);
    fxtest::SimDevice device;
    fxtest::attach(*ports.add(), device);
    EXPECT_EQ(link.Search(found, view), fieldkit::kClamp);
    EXPECT_EQ(view.ports.front(), 1);
    EXPECT_EQ(found.port, 2);
    EXPECT_EQ(found.portName, "/dev/ttySIM1");
}

// COM n is the line the Ports key names, as Dialmark opens it, whether the scan lists that line or not; a
// listed line that no number reaches takes the lowest free number.
TEST_F(Search, ThePortsKeyNamesTheLineOfItsNumber) {
    const auto fluxara = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    const auto mapa = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Dialmark\\Ports");
    struct Limpieza {
        const fx::settings::Key& fluxara;
        const fx::settings::Key& mapa;
        ~Limpieza() {
            fluxara.deleteValue("COM");
            mapa.deleteValue("COM1");
        }
    } limpieza{fluxara, mapa};
    fluxara.deleteValue("COM"); // no saved settings: the search goes by the lines
    fxtest::SimDevice silent;
    silent.mode = Mode::Silent;
    fxtest::attach(*ports.add(), silent);
    fxtest::SimDevice device;
    fxtest::attach(*ports.addUnlisted("/dev/pts/77"), device);
    fx::comm::mapComPort(1, "/dev/pts/77");

    EXPECT_EQ(link.Search(found, view), fieldkit::kClamp);
    EXPECT_EQ(view.ports.front(), 1);
    EXPECT_EQ(found.port, 1);
    EXPECT_EQ(found.portName, "/dev/pts/77");
    fieldkit::TCommPar uno, dos;
    uno.port = 1;
    dos.port = 2;
    EXPECT_EQ(fieldkit::PortPath(uno), "/dev/pts/77");
    EXPECT_EQ(fieldkit::PortPath(dos), "/dev/ttySIM0");
}

// A clamp refuses the XJ4's serial-number request with "ERR": a refusal is no identity, the next question is.
TEST_F(Search, AnErrReplyIsNoIdentity) {
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").deleteValue("COM");
    fxtest::ScriptedDevice clamp;
    clamp.replies["VER"] = "2.01.7";
    clamp.replies["RNS"] = "ERR";
    clamp.replies["RCA"] = "CL00004711";
    clamp.attach(*ports.add());
    EXPECT_EQ(link.Search(found, view), fieldkit::kClamp);
    EXPECT_EQ(clamp.asked, (std::vector<std::string>{"VER", "RNS", "RCA"}));
    // A device that refuses every question is none.
    fxtest::ScriptedDevice ninguno;
    ninguno.replies = {{"VER", "2.01.7"}, {"RNS", "ERR"}, {"RCA", "ERR"}, {"RSI", "ERR"}};
    fxtest::MemoryPorts otros(&clock);
    ninguno.attach(*otros.add());
    EXPECT_EQ(link.Search(found, view), fieldkit::kNoDevice);
}

TEST_F(Search, NoDeviceAfterBothPasses) {
    fxtest::SimDevice device;
    device.mode = Mode::Silent;
    fxtest::attach(*ports.add(), device);
    EXPECT_EQ(link.Search(found, view), fieldkit::kNoDevice);
    // 3 settings in the fast pass, 18 in the full one, a second each.
    EXPECT_EQ(clock.now_ms(), 21 * 1000);
    EXPECT_EQ(device.log.size(), 2u); // only its own 9600 8N1 reached it, once in each pass
}

} // namespace
