// The Tervana recorder's window against the device simulator (tools/fieldsim) on a pseudo-terminal: files
// arrive byte for byte by lrzsz's sz, the parameter block and the campaigns go round, the speed change moves both
// ends, and the live values come from the recorder. The simulator keeps real time; nothing here asserts one.

#include "../fieldsim_process.h"

#include "platform/messages.h"
#include "portables/plugin/TCampaignsDlg.h"
#include "portables/plugin/TTervanaMonitor.h"
#include "portables/plugin/TWTervana.h"
#include "portables/plugin/TWXJ4.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

namespace fs = std::filesystem;
using Answer = fx::messages::Answer;

// Fills byte i with i * seed + 5 + i / 253, cut to eight bits: with seed 7 the first two are 5 and
// 12. The last term makes bytes 256 apart differ by 1 or 2, so the data never repeats with the
// byte counter, and a block lost or doubled in the transfer shows in the comparison.
fxtest::Bytes pattern(size_t n, int seed) {
    fxtest::Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * seed + 5 + i / 253);
    return bytes;
}

using fxtest::logLines;

// Index of the first line equal to the given text as a whole, trailing blanks included. A missing
// line gives lines.size(), so "at(...) < lines.size()" means that it is there, and an index must
// pass that check before it is used.
size_t at(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// The recorder of messages takes what the window would tell the user and supplies the queued
// answers, so an empty list after a click means that the action ran without complaint. Each test
// starts its own simulator, whose log in the temporary folder shows every command with the speed
// it came in at.
struct TervanaSim : ::testing::Test {
    fxtest::TempDir dir;
    fx::messages::Recorder messages;
    // The dialog and save hooks are lambdas that hold the test's locals by reference. They are
    // taken out here so that no later test calls into variables that are gone.
    void TearDown() override {
        fieldkit::setSaveDialog(nullptr);
        fieldkit::setDialogRunner(nullptr);
    }
    std::string firstMessage() const { return messages.messages.empty() ? std::string() : messages.messages[0].text; }
};

TEST_F(TervanaSim, FilesArriveByteForBytePofFirst) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    // The two files differ in length and seed, so one saved under the other's name fails the
    // comparison.
    const auto stdBytes = pattern(20000, 7);
    const auto pofBytes = pattern(3000, 13);
    fxtest::writeFile(dir / "TERVANA.STD", stdBytes);
    fxtest::writeFile(dir / "TERVANA.POF", pofBytes);
    fxtest::FieldSim sim({"--kind", "tervana", "--file", (dir / "TERVANA.STD").string(), "--pof",
                          (dir / "TERVANA.POF").string()},
                         dir / "log");
    ASSERT_FALSE(sim.path().empty());
    fieldkit::TCommPar settings;
    settings.portName = sim.path();
    // The constructor already talks to the recorder, so the port name must be set before it, and a
    // failure to read would have left a message by the next line.
    fieldkit::TWTervana window(nullptr, settings);
    ASSERT_TRUE(messages.messages.empty()) << firstMessage();
    bool partial = false;
    // Plays the user in the download dialog. It reads "partial" through a reference when the
    // dialog opens, so this one runner serves both the whole download and the one between two
    // instants.
    fieldkit::setDialogRunner([&](QDialog& d) {
        d.findChild<QCheckBox*>(QStringLiteral("CBPOF"))->click();
        if (partial) {
            d.findChild<QCheckBox*>(QStringLiteral("CBPartial"))->click();
            auto* end = d.findChild<QDateEdit*>(QStringLiteral("DTPEndDate"));
            end->setDate(end->date().addDays(1));
        }
        d.findChild<QPushButton*>(QStringLiteral("BLeer"))->click();
        return d.result();
    });
    // The name comes from the extension that the window proposes for each file, which keeps the
    // POF and the STD apart: "saved.pof" and "saved.std", then "range.pof" for the second
    // download.
    fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest& r) {
        return (dir / ((partial ? "range." : "saved.") + r.defaultExtension)).string();
    });
    window.findChild<QPushButton*>(QStringLiteral("BLeer"))->click();
    ASSERT_TRUE(messages.messages.empty()) << firstMessage() << "\n" << fxtest::readText(dir / "log");
    EXPECT_EQ(fxtest::readFile(dir / "saved.pof"), pofBytes);
    EXPECT_EQ(fxtest::readFile(dir / "saved.std"), stdBytes);
    auto lines = logLines(dir / "log");
    EXPECT_LT(at(lines, "9600 SZCTERVANA.POF "), at(lines, "9600 SZCTERVANA.STD "));
    // Needed beside the order check above: with no STD line at all, its index would be
    // lines.size() and the POF would still count as earlier.
    EXPECT_LT(at(lines, "9600 SZCTERVANA.STD "), lines.size());
    // Between two instants: "SZP" with the pickers' instants.
    partial = true;
    window.findChild<QPushButton*>(QStringLiteral("BLeer"))->click();
    EXPECT_TRUE(messages.messages.empty()) << firstMessage();
    EXPECT_EQ(fxtest::readFile(dir / "range.pof"), pofBytes);
    lines = logLines(dir / "log");
    const auto szp = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.rfind("9600 SZPTERVANA.POF ", 0) == 0; });
    ASSERT_NE(szp, lines.end());
    // The instants depend on the pickers, so the length alone is checked: 20 characters up to the
    // blank after the name, then two instants of 17, which makes 54.
    EXPECT_EQ(szp->size(), std::string("9600 SZPTERVANA.POF dd/mm/yy hh:mm:ssdd/mm/yy hh:mm:ss").size());
}

TEST_F(TervanaSim, SetupCampaignsAndSpeedGoRound) {
    fxtest::FieldSim sim({"--kind", "tervana"}, dir / "log");
    ASSERT_FALSE(sim.path().empty());
    fieldkit::TCommPar settings;
    settings.portName = sim.path();
    fieldkit::TWTervana window(nullptr, settings);
    ASSERT_TRUE(messages.messages.empty()) << firstMessage();
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("ETensionNominal"))->text(), QStringLiteral("220.0"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LCampanya"))->text(),
              QStringLiteral("C3") + QString(30, QLatin1Char(' ')));
    // New values sent and read back.
    window.findChild<QLineEdit*>(QStringLiteral("ETensionNominal"))->setText(QStringLiteral("230,5"));
    window.findChild<QLineEdit*>(QStringLiteral("EPeriodo"))->setText(QStringLiteral("60"));
    window.findChild<QCheckBox*>(QStringLiteral("ChkBTime"))->click();
    messages.answers = {Answer::Yes};
    window.findChild<QPushButton*>(QStringLiteral("BParametros"))->click();
    ASSERT_EQ(messages.messages.size(), 1u); // the question only
    // Refresh loads the fields from the recorder again, so the values checked below are what it
    // stored and not what was typed. The message count stays at 1 because a read that works says
    // nothing.
    window.findChild<QPushButton*>(QStringLiteral("BRefrescar"))->click();
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("ETensionNominal"))->text(), QStringLiteral("230.5"));
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("EPeriodo"))->text(), QStringLiteral("60"));
    EXPECT_FALSE(window.findChild<QCheckBox*>(QStringLiteral("ChkBTime"))->isChecked());
    // The campaigns dialog reads the ten slots and saves them back.
    fieldkit::setDialogRunner([&](QDialog& d) {
        auto* campaigns = dynamic_cast<fieldkit::TCampaignsDlg*>(&d);
        // EXPECT and the test for null stand in for ASSERT, which cannot be used in a lambda that
        // returns a value.
        EXPECT_NE(campaigns, nullptr);
        if (campaigns) {
            EXPECT_EQ(campaigns->Texts()[9], "C9" + std::string(30, ' '));
        }
        d.findChild<QPushButton*>(QStringLiteral("BGrabar"))->click();
        return int(QDialog::Accepted);
    });
    window.findChild<QPushButton*>(QStringLiteral("BCampanya"))->click();
    EXPECT_EQ(messages.messages.size(), 1u) << messages.messages.back().text;
    // 19200: "ISS", "WRS", "FSS" at the old speed, then both ends at the new one.
    auto* speed = window.findChild<QComboBox*>(QStringLiteral("CVelocidad"));
    speed->setCurrentIndex(1);
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the test
    // emits it to start the speed change.
    emit speed->activated(1);
    // Reading the clock puts one more command on the line. That it is logged as "19200 RCL" shows
    // that both ends moved to the new speed.
    window.findChild<QPushButton*>(QStringLiteral("BActualizar"))->click();
    EXPECT_EQ(messages.messages.size(), 1u) << messages.messages.back().text;
    const auto lines = logLines(dir / "log");
    const size_t wrs = at(lines, "9600 WRS0008119200");
    ASSERT_LT(wrs, lines.size());
    EXPECT_EQ(lines[wrs - 1], "9600 ISS");
    EXPECT_EQ(lines[wrs + 1], "9600 FSS");
    EXPECT_EQ(lines.back(), "19200 RCL");
    // The dialog was saved without edits, so slot 9 goes back with the text that was read from it,
    // its 30 blanks included.
    EXPECT_LT(at(lines, "9600 WLC9C9" + std::string(30, ' ')), lines.size());
    // Live values from the recorder.
    fieldkit::TTervanaMonitor monitor(&window, &window.Device());
    EXPECT_EQ(monitor.findChild<QLabel*>(QStringLiteral("LRVI"))->text(), QStringLiteral("220.0"));
    EXPECT_EQ(monitor.findChild<QLabel*>(QStringLiteral("LWAI"))->text(), QStringLiteral("-100"));
    EXPECT_EQ(monitor.findChild<QLabel*>(QStringLiteral("LCFI"))->text(), QStringLiteral("0.98"));
    monitor.done(QDialog::Accepted);
}

} // namespace
