// The windows against the device simulator (tools/fieldsim) on a pseudo-terminal: downloads through the windows
// arrive byte for byte by lrzsz's sz, and the clamp's speed change moves both ends.

#include "../fieldsim_process.h"

#include "platform/messages.h"
#include "portables/plugin/TWClamp.h"
#include "portables/plugin/TWXJ4.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

namespace fs = std::filesystem;

fxtest::Bytes pattern(size_t n, int seed) {
    fxtest::Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * seed + 3 + i / 251);
    return bytes;
}

bool logged(const fs::path& log, const std::string& line) {
    return fxtest::readText(log).find(line + "\n") != std::string::npos;
}

TEST(SimWindows, ClampDownloadIsByteIdenticalAndTheSpeedChangeMovesBothEnds) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    fxtest::TempDir dir;
    const auto bytes = pattern(30000, 7);
    fxtest::writeFile(dir / "CLAMPMEM.STD", bytes);
    fxtest::FieldSim sim({"--kind", "clamp", "--file", (dir / "CLAMPMEM.STD").string()}, dir / "log");
    ASSERT_FALSE(sim.path().empty());
    fx::messages::Recorder recorder;
    fieldkit::TCommPar settings;
    settings.portName = sim.path();
    fieldkit::TWClamp window(nullptr, settings);
    fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest&) { return (dir / "saved.std").string(); });
    window.findChild<QPushButton*>(QStringLiteral("BLeer"))->click();
    fieldkit::setSaveDialog(nullptr);
    EXPECT_EQ(fxtest::readFile(dir / "saved.std"), bytes);
    auto* speed = window.findChild<QComboBox*>(QStringLiteral("CBSpeed"));
    speed->setCurrentIndex(1);
    emit speed->activated(1);
    EXPECT_TRUE(logged(dir / "log", "9600 WRS0008119200"));
    EXPECT_TRUE(logged(dir / "log", "19200 FSS"));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.messages[0].text;
}

TEST(SimWindows, XJ4RowsDownloadedExceptTheCancelledOne) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    fxtest::TempDir dir;
    fs::create_directories(dir / "device");
    fs::create_directories(dir / "saved");
    const char* names[] = {"AA.J4M", "BB.J4D", "CC.J4I"};
    std::vector<std::string> args = {"--kind", "xj4", "--files"};
    for (int i = 0; i < 3; ++i) {
        fxtest::writeFile(dir / "device" / names[i], pattern(5000 + 3000 * i, 11 + i));
        args.push_back((dir / "device" / names[i]).string());
    }
    fxtest::FieldSim sim(args, dir / "log");
    ASSERT_FALSE(sim.path().empty());
    fx::messages::Recorder recorder;
    fieldkit::TCommPar settings;
    settings.portName = sim.path();
    fieldkit::TWXJ4 window(nullptr, settings);
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    ASSERT_EQ(list->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) list->topLevelItem(i)->setSelected(true);
    fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest& r) {
        return r.fileName == "BB.J4D" ? std::string() : (dir / "saved" / r.fileName).string();
    });
    window.findChild<QPushButton*>(QStringLiteral("BDescargar"))->click();
    fieldkit::setSaveDialog(nullptr);
    EXPECT_EQ(fxtest::readFile(dir / "saved" / "AA.J4M"), fxtest::readFile(dir / "device" / "AA.J4M"));
    EXPECT_FALSE(fs::exists(dir / "saved" / "BB.J4D"));
    EXPECT_EQ(fxtest::readFile(dir / "saved" / "CC.J4I"), fxtest::readFile(dir / "device" / "CC.J4I"));
    EXPECT_TRUE(logged(dir / "log", "9600 SZCAA      .J4M"));
    EXPECT_FALSE(logged(dir / "log", "9600 SZCBB      .J4D"));
    EXPECT_TRUE(recorder.messages.empty());
}

} // namespace
