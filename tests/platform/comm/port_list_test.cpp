// The serial lines of the machine as the line settings offer them: under the COM number that reaches each, with
// what sysfs says it is, and a line that no number reaches yet under a free one that a choice maps to it.
#include "platform/comm/port_list.h"

#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Lines : ::testing::Test {
    fxtest::TempDir sys;
    void SetUp() override {
        const fs::path tty = sys.path() / "class" / "tty";
        // A USB adapter with its maker and product, a modem known by its interface only, a built-in port by its
        // driver, and a line sysfs knows nothing of.
        fs::create_directories(tty / "ttyUSB0" / "device");
        fxtest::writeText(tty / "ttyUSB0" / "product", "FT232R USB UART\n");
        fxtest::writeText(tty / "ttyUSB0" / "manufacturer", "FTDI\n");
        fs::create_directories(tty / "ttyACM0" / "device");
        fxtest::writeText(tty / "ttyACM0" / "device" / "interface", "CDC Abstract Control Model\n");
        fs::create_directories(tty / "ttyS0" / "device");
        fs::create_symlink("../../../bus/platform/drivers/serial8250", tty / "ttyS0" / "device" / "driver");
        fx::comm::setPortLister(
            [] { return std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0"}; });
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Dialmark\\Ports")
            .writeString("COM4", "/dev/ttyACM0");
    }
    void TearDown() override {
        fx::comm::setPortLister(nullptr);
        if (auto k = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Dialmark"))
            k.deleteSubKey("Ports");
    }
};

std::string row(const fx::comm::ComChoice& c) {
    return "COM" + std::to_string(c.comm) + " " + c.path + " (" + c.description + ")" + (c.mapped ? "" : " new");
}

TEST_F(Lines, EachLineUnderTheNumberThatReachesItTheOthersUnderFreeOnes) {
    std::vector<std::string> rows;
    for (const fx::comm::ComChoice& c : fx::comm::comChoices({}, sys.path().string()))
        rows.push_back(row(c));
    EXPECT_EQ(rows, (std::vector<std::string>{"COM1 /dev/ttyS0 (serial8250)",
                                              "COM2 /dev/ttyUSB0 (FTDI FT232R USB UART) new",
                                              "COM3 /dev/ttyUSB1 () new",
                                              "COM4 /dev/ttyACM0 (CDC Abstract Control Model)"}));
    // Chosen, a new line keeps its number in the Ports key, and that number opens it.
    fx::comm::mapComPort(2, "/dev/ttyUSB0");
    EXPECT_EQ(fx::comm::comPortPath(2), "/dev/ttyUSB0");
    rows.clear();
    for (const fx::comm::ComChoice& c : fx::comm::comChoices({}, sys.path().string()))
        rows.push_back(row(c));
    EXPECT_EQ(rows.at(1), "COM2 /dev/ttyUSB0 (FTDI FT232R USB UART)");
    EXPECT_EQ(rows.at(2), "COM3 /dev/ttyUSB1 () new");
}

// A number is free only when nothing holds it: its default line is not listed, the Ports key does not name it
// and it does not open now.
TEST_F(Lines, ANumberIsFreeWhenNothingHoldsIt) {
    fx::comm::setPortLister([] { return std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyS1", "/dev/ttyUSB1"}; });
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Dialmark\\Ports")
        .writeString("COM3", "/dev/pts/9");
    const std::vector<fx::comm::ComChoice> c = fx::comm::comChoices({1}, sys.path().string());
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].comm, 2); // COM1 opens, COM2 reaches /dev/ttyS1, COM3 and COM4 are the Ports key's
    EXPECT_EQ(c[0].path, "/dev/ttyS1");
    EXPECT_TRUE(c[0].mapped);
    EXPECT_EQ(c[1].comm, 5);
    EXPECT_EQ(c[1].path, "/dev/ttyUSB0");
    EXPECT_FALSE(c[1].mapped);
    EXPECT_EQ(c[2].comm, 6);
    EXPECT_EQ(c[2].path, "/dev/ttyUSB1");
}

} // namespace

// What a search by COM number goes over: the listed lines as comChoices numbers them, and a line the Ports key
// names that the scan does not list (a pseudo-terminal); comLinePath answers each number's line.
TEST_F(Lines, ComLinesAddTheUnlistedLinesOfThePortsKey) {
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Dialmark\\Ports")
        .writeString("COM7", "/dev/pts/9");
    std::vector<std::string> rows;
    for (const fx::comm::ComChoice& c : fx::comm::comLines({}, sys.path().string()))
        rows.push_back(row(c));
    EXPECT_EQ(rows, (std::vector<std::string>{"COM1 /dev/ttyS0 (serial8250)",
                                              "COM2 /dev/ttyUSB0 (FTDI FT232R USB UART) new",
                                              "COM3 /dev/ttyUSB1 () new",
                                              "COM4 /dev/ttyACM0 (CDC Abstract Control Model)",
                                              "COM7 /dev/pts/9 ()"}));
    EXPECT_EQ(fx::comm::comLinePath(7), "/dev/pts/9");
    EXPECT_EQ(fx::comm::comLinePath(2), "/dev/ttyUSB0");
    EXPECT_EQ(fx::comm::comLinePath(9), "/dev/ttyS8"); // nothing reaches it: the default line
}

// Every possible built-in port has a node; sysfs gives a type to those with a UART (0: none), and says nothing of
// other lines. Read from sysfs, no line is opened.
TEST(SerialLines, ABuiltInPortIsListedWhenSysfsGivesItsUartAType) {
    fxtest::TempDir sys;
    const fs::path tty = sys.path() / "class" / "tty";
    fs::create_directories(tty / "ttyS0");
    fxtest::writeText(tty / "ttyS0" / "type", "4\n");
    fs::create_directories(tty / "ttyS1");
    fxtest::writeText(tty / "ttyS1" / "type", "0\n");
    fs::create_directories(tty / "ttyS2");
    const struct {
        const char* path;
        bool listed;
    } cases[] = {{"/dev/ttyS0", true}, {"/dev/ttyS1", false}, {"/dev/ttyS2", true}, {"/dev/ttyUSB0", true},
                 {"/dev/ttySX", true}};
    for (const auto& c : cases) EXPECT_EQ(fx::comm::hasUart(c.path, sys.path().string()), c.listed) << c.path;
}
