// The windows against the device simulator (tools/fieldsim) on a pseudo-terminal: downloads through the windows
// arrive byte for byte by lrzsz's sz, and the clamp's speed change moves both ends.

#include "../fieldsim_process.h"

#include "platform/clock.h"
#include "platform/messages.h"
#include "portables/plugin/TWClamp.h"
#include "portables/plugin/TWXJ4.h"
#include "tests/portables/plugin/real_boxes.h"
#include "tests/support/fxtest.h"
#include "tests/support/keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <regex>
#include <set>
#include <vector>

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

// The clamp breaks off its memory file at a point of sz's stream (in its start, early, near the end): the failure
// names the clamp and the bytes that arrived, the file already at the chosen path stays as it was and nothing
// half-written is left beside it; the next download arrives whole.
TEST(SimWindows, AClampDownloadBrokenOffSaysTheBytesReceivedKeepsNothingHalfWrittenAndTheNextGoesWhole) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    const auto bytes = pattern(30000, 11);
    for (const int cut : {30, 4000, 27000}) {
        fxtest::TempDir dir;
        fs::create_directories(dir / "device");
        fxtest::writeFile(dir / "device" / "CLAMPMEM.STD", bytes);
        fxtest::FieldSim sim({"--kind", "clamp", "--file", (dir / "device" / "CLAMPMEM.STD").string(), "--cut",
                              std::to_string(cut)},
                             dir / "log");
        ASSERT_FALSE(sim.path().empty());
        fx::messages::Recorder recorder;
        fieldkit::TCommPar settings;
        settings.portName = sim.path();
        fieldkit::TWClamp window(nullptr, settings);
        const fs::path chosen = dir / "saved" / "clamp.std";
        fs::create_directories(chosen.parent_path());
        fxtest::writeText(chosen, "the earlier download");
        fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest&) { return chosen.string(); });
        // Once the clamp has said all it will, its silence is skipped on the suite's clock.
        QTimer silence;
        silence.setInterval(5);
        QObject::connect(&silence, &QTimer::timeout, [&] {
            if (recorder.messages.empty() && fxtest::readText(dir / "log").find("cut ") != std::string::npos)
                fx::clock::skipAhead(5000);
        });
        silence.start();
        fxtest::clickOn(*window.findChild<QPushButton*>(QStringLiteral("BLeer")));
        silence.stop();
        ASSERT_TRUE(logged(dir / "log", "cut " + std::to_string(cut))) << cut;
        ASSERT_EQ(recorder.messages.size(), 1u) << cut;
        const std::string said = recorder.messages[0].text;
        std::smatch got;
        if (cut < 100) {
            // Broken off before the file began: nothing was received.
            EXPECT_EQ(said, "Error: TSYCLAMP CL00004711 does not answer");
        } else {
            ASSERT_TRUE(std::regex_match(said, got, std::regex("Error: the transfer from TSYCLAMP CL00004711 "
                                                               "stopped after ([0-9]+) bytes")))
                << said;
            const long received = std::stol(got[1]);
            EXPECT_GT(received, 0) << said;
            EXPECT_LE(received, cut) << said;
        }
        EXPECT_EQ(fxtest::readText(chosen), "the earlier download") << cut;
        EXPECT_EQ(std::distance(fs::directory_iterator(chosen.parent_path()), fs::directory_iterator{}), 1) << cut;
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && w->objectName() == QStringLiteral("TTMonitorInfoDlg")) << cut;

        // Asked again, the clamp sends the whole file.
        recorder.messages.clear();
        fxtest::clickOn(*window.findChild<QPushButton*>(QStringLiteral("BLeer")));
        fieldkit::setSaveDialog(nullptr);
        EXPECT_TRUE(recorder.messages.empty()) << recorder.messages[0].text;
        EXPECT_EQ(fxtest::readFile(chosen), bytes) << cut;
        EXPECT_EQ(std::distance(fs::directory_iterator(chosen.parent_path()), fs::directory_iterator{}), 1) << cut;
    }
}

// The clamp holds a time trigger (08:00 to 18:30) and a memory file: keys erase nothing, Erase asks with the
// clamp named and Return keeps the file, and Send setup gives the trigger back as the clamp held it.
TEST(SimWindows, ClampKeysEraseNothingAndItsTimeTriggerSurvivesSendSetup) {
    using fxtest::BoxAnswerer;
    fxtest::TempDir dir;
    const auto bytes = pattern(30000, 7);
    fxtest::writeFile(dir / "CLAMPMEM.STD", bytes);
    const std::string held = "0064" "0001" "01E0" "0456" "0032" "003C" "0000" "0001" "0000" "0000" "0005" "0000";
    fxtest::FieldSim sim({"--kind", "clamp", "--file", (dir / "CLAMPMEM.STD").string(), "--setup", held},
                         dir / "log");
    ASSERT_FALSE(sim.path().empty());
    fxtest::RealBoxes boxes;
    fieldkit::TCommPar settings;
    settings.portName = sim.path();
    fieldkit::TWClamp window(nullptr, settings);
    fxtest::showActive(window);
    EXPECT_TRUE(window.findChild<QCheckBox*>(QStringLiteral("ChkBTime"))->isChecked());
    BoxAnswerer person({BoxAnswerer::key(Qt::Key_Return), BoxAnswerer::click(QMessageBox::Yes),
                        BoxAnswerer::key(Qt::Key_Return)});
    fxtest::pressAtEveryStop(window, Qt::Key_Return, 40);
    fxtest::press(window, Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return person.seen.size() == 1; }, 10000));
    EXPECT_EQ(person.seen[0].text,
              QStringLiteral("Erase the memory file CLAMPMEM.STD of TSYCLAMP CL00004711? Its 30000 bytes will be lost."));
    EXPECT_EQ(fxtest::readFile(dir / "CLAMPMEM.STD"), bytes);
    EXPECT_FALSE(logged(dir / "log", "9600 CLR"));
    // Send setup, Yes: the sequence erases (as its question said) and the trigger goes back unchanged.
    fxtest::clickOn(*window.findChild<QPushButton*>(QStringLiteral("BParametros")));
    ASSERT_EQ(person.seen.size(), 3u);
    EXPECT_EQ(person.seen[2].text, QStringLiteral("Setup has been changed correctly"));
    EXPECT_TRUE(logged(dir / "log", "9600 WSE" "0064" "0001" "01E0" "0456" "0032" "003C" "0000" "0001" "0000" "0000"
                                    "0005" + std::string(60, ' ') + "TSYCLAMP"));
    EXPECT_TRUE(window.findChild<QCheckBox*>(QStringLiteral("ChkBTime"))->isChecked());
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

// An analyser whose directory count is a little above the recordings it holds answers "ERR" for the entries past
// them: the window still lists every recording, and downloads it.
TEST(SimWindows, XJ4CountAboveItsRecordingsListsThemAll) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    fxtest::TempDir dir;
    fs::create_directories(dir / "device");
    fs::create_directories(dir / "j.smith" / "Field data");
    std::vector<std::string> args = {"--kind", "xj4", "--count", "7", "--files"};
    for (const char* name : {"AA.J4M", "BB.J4D", "CC.J4I", "DD.J4T"}) {
        fxtest::writeFile(dir / "device" / name, pattern(2000, name[0]));
        args.push_back((dir / "device" / name).string());
    }
    fxtest::FieldSim sim(args, dir / "log");
    ASSERT_FALSE(sim.path().empty());
    fx::messages::Recorder recorder;
    fieldkit::TCommPar settings;
    settings.portName = sim.path();
    fieldkit::TWXJ4 window(nullptr, settings);
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    std::set<std::string> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) rows.insert(list->topLevelItem(i)->text(0).toStdString());
    EXPECT_EQ(rows, (std::set<std::string>{"AA.J4M", "BB.J4D", "CC.J4I", "DD.J4T"}));
    EXPECT_TRUE(logged(dir / "log", "9600 DIR00005"));
    ASSERT_EQ(list->topLevelItemCount(), 4);
    list->topLevelItem(0)->setSelected(true);
    std::string chosen;
    fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest& r) {
        chosen = r.fileName;
        return (dir / "j.smith" / "Field data" / r.fileName).string();
    });
    window.findChild<QPushButton*>(QStringLiteral("BDescargar"))->click();
    fieldkit::setSaveDialog(nullptr);
    EXPECT_EQ(fxtest::readFile(dir / "j.smith" / "Field data" / chosen), fxtest::readFile(dir / "device" / chosen));
    EXPECT_TRUE(recorder.messages.empty());
}

// An analyser that lists its recordings as "../../ab.J4D" and "/abs.J4D": the save dialog is offered plain names,
// Save puts both in the folder it shows, and the device is still asked for the names it listed.
TEST(SimWindows, XJ4NamesNeverChooseTheFolderTheyAreSavedIn) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    fxtest::TempDir dir;
    fs::create_directories(dir / "device");
    const auto folder = dir / "docs" / "a" / "b";
    fs::create_directories(folder);
    const std::string up = (dir / "device" / "up.j4d").string(), abs = (dir / "device" / "abs.j4d").string();
    fxtest::writeFile(up, pattern(4000, 5));
    fxtest::writeFile(abs, pattern(3000, 9));
    fxtest::FieldSim sim({"--kind", "xj4", "--files", up, abs, "--listed", up + "=../../ab.J4D", abs + "=/abs.J4D"},
                         dir / "log");
    ASSERT_FALSE(sim.path().empty());
    fx::messages::Recorder recorder;
    fieldkit::TCommPar settings;
    settings.portName = sim.path();
    fieldkit::TWXJ4 window(nullptr, settings);
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) list->topLevelItem(i)->setSelected(true);
    std::vector<std::string> proposed;
    // The person presses Save on what the dialog proposes, in the folder it shows.
    fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest& r) {
        proposed.push_back(r.fileName);
        return (folder / r.fileName).lexically_normal().string();
    });
    window.findChild<QPushButton*>(QStringLiteral("BDescargar"))->click();
    fieldkit::setSaveDialog(nullptr);
    std::sort(proposed.begin(), proposed.end());
    EXPECT_EQ(proposed, (std::vector<std::string>{"ab.J4D", "abs.J4D"}));
    EXPECT_EQ(fxtest::readFile(folder / "ab.J4D"), fxtest::readFile(up));
    EXPECT_EQ(fxtest::readFile(folder / "abs.J4D"), fxtest::readFile(abs));
    std::set<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(dir / "docs"))
        written.insert(fs::relative(e.path(), dir / "docs").string());
    EXPECT_EQ(written, (std::set<std::string>{"a", "a/b", "a/b/ab.J4D", "a/b/abs.J4D"}));
    EXPECT_TRUE(logged(dir / "log", "9600 SZC../../ab.J4D"));
    EXPECT_TRUE(logged(dir / "log", "9600 SZC/abs    .J4D"));
    EXPECT_TRUE(recorder.messages.empty());
}

} // namespace
