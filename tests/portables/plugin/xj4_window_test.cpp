// The XJ4 analyser's window, offscreen, over a scripted analyser on a memory line.

#include "../memory_ports.h"
#include "../scripted_device.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "portables/link/telegram.h"
#include "portables/plugin/TWXJ4.h"
#include "tests/support/fxtest.h"
#include "tests/portables/plugin/wait_watch.h"

#include "tests/support/keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QDialog>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <map>
#include <memory>

namespace {

using Analyser = fxtest::ScriptedDevice;

// Every test gets one memory line with the scripted analyser on it, a hand-driven clock and a
// recorder for the messages. Members are built in declaration order, and that order matters: ports
// takes the clock's address, and line comes from ports.
struct XJ4Window : ::testing::Test {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports{&clock};
    std::shared_ptr<fx::comm::MemoryLine> line = ports.add();
    Analyser analyser;
    fx::messages::Recorder recorder;
    fieldkit::TCommPar settings;
    void SetUp() override {
        analyser.attach(*line);
        // Replies are keyed by the command's text. A command without an entry gets no answer,
        // which is how the tests below make the analyser silent.
        analyser.replies["VER"] = "1.23";
        analyser.replies["RNS"] = "004711";
        analyser.replies["DIN"] = "    3";
        // An entry is a name padded to 8, the dot and extension, a size right-aligned in 9 and a
        // 14-character date and time. ZZ comes first and AB last, so a list left in the device's
        // order would fail the sorting test.
        analyser.replies["DIR00001"] = "ZZ      .J4I      100" "01/01/24 00:00";
        analyser.replies["DIR00002"] = "MM      .TXT       10" "01/01/24 00:00";
        analyser.replies["DIR00003"] = "AB      .J4M     1234" "02/ 3/24 10:05";
        settings.speed = 19200;
        settings.port = 1;
    }
    // The dialogs that tests install capture their locals by reference, so none may outlive its
    // test; TearDown also runs after a failed ASSERT.
    void TearDown() override { fieldkit::setSaveDialog(nullptr); }
};

// The label must exist: findChild's result is dereferenced unchecked, so a wrong name crashes the
// test instead of failing an expectation.
QString text(QWidget* w, const char* name) { return w->findChild<QLabel*>(QLatin1String(name))->text(); }

TEST_F(XJ4Window, ShowsIdentityAndTheSortedDirectory) {
    // Kept to show at the end that opening the window leaves the process's working folder as it
    // was.
    const auto folder = std::filesystem::current_path();
    // The constructor itself reads the identity and the directory, so the labels and rows can be
    // checked as soon as it returns.
    fieldkit::TWXJ4 window(nullptr, settings);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("XJ4 analyser")); // no OEM pack installed
    EXPECT_EQ(text(&window, "LVersion"), QStringLiteral("Version : 1.23"));
    EXPECT_EQ(text(&window, "LNumeroSerie"), QStringLiteral("Serial number : 004711"));
    EXPECT_EQ(text(&window, "LPuerto"), QStringLiteral("Port : COM 1"));
    EXPECT_EQ(text(&window, "LVelocidad"), QStringLiteral("Transmission speed : 19200 bps"));
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("AB.J4M"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("1234"));
    // The device sent "02/ 3/24 10:05"; the blank in the day is shown as a zero.
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("02/03/24 10:05"));
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("ZZ.J4I"));
    // Download is enabled by a selection: off with none, on once a row is selected.
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("BDescargar"))->isEnabled());
    list->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("BDescargar"))->isEnabled());
    EXPECT_EQ(std::filesystem::current_path(), folder);
    EXPECT_TRUE(recorder.messages.empty());
    window.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_xj4.png"));
}

TEST_F(XJ4Window, CaptionFromTheOemLibraryCutTo77Characters) {
    fxtest::TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(FXTEST_FIELDKIT_OEM) / "Brandpack.qlx", dir / "Brandpack.qlx");
    const std::string program = fx::files::programFolder();
    fx::files::setProgramFolder(dir.path().string());
    {
        fieldkit::TWXJ4 window(nullptr, settings);
        // The prefix "Acme XJ4 " is 9 characters, and 68 more make 77.
        EXPECT_EQ(window.windowTitle().toStdString(), "Acme XJ4 " + std::string(68, 'x'));
    }
    // The program folder is global to the process, so it is put back for later tests. The check
    // above is an EXPECT because a failing ASSERT would return before this line.
    fx::files::setProgramFolder(program);
}

TEST_F(XJ4Window, SilentCountShowsTheErrorAndRefreshReadsAgain) {
    analyser.replies.erase("DIN");
    fieldkit::TWXJ4 window(nullptr, settings);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "Error: Communication with device have failed, please try again");
    EXPECT_EQ(recorder.messages[0].caption, "Error");
    // DIN goes out four times in all before the window gives up, yet only one message is shown.
    EXPECT_EQ(analyser.count("DIN"), 4u);
    analyser.replies["DIN"] = "    1";
    // Refresh asks for the count again on the same window; with DIN now 1, only DIR00001 is needed
    // and no second message appears.
    window.findChild<QPushButton*>(QStringLiteral("BRefrescar"))->click();
    EXPECT_EQ(window.findChild<QTreeWidget*>(QStringLiteral("Lista"))->topLevelItemCount(), 1);
    EXPECT_EQ(recorder.messages.size(), 1u);
}

TEST_F(XJ4Window, DownloadAsksPerRowAndGoesOnAfterARefusal) {
    // A download request is SZC followed by the name as the directory gives it, still padded to 8.
    // ERR is an answer, unlike silence: each request is counted once below, not repeated like DIN.
    analyser.replies["SZCAB      .J4M"] = "ERR";
    analyser.replies["SZCZZ      .J4I"] = "ERR";
    fieldkit::TWXJ4 window(nullptr, settings);
    std::vector<fieldkit::SaveRequest> asked;
    fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest& r) {
        asked.push_back(r);
        // The request is stored first, so size 2 means the second row, MM.TXT. The empty path
        // stands for a dismissed dialog: that row is never requested and the loop goes on to
        // ZZ.J4I.
        return asked.size() == 2 ? std::string() : "/tmp/never-written." + r.defaultExtension;
    });
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    for (int i = 0; i < 3; ++i) list->topLevelItem(i)->setSelected(true);
    window.findChild<QPushButton*>(QStringLiteral("BDescargar"))->click();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].fileName, "AB.J4M");
    EXPECT_EQ(asked[0].defaultExtension, "J4M");
    EXPECT_EQ(asked[0].filterIndex, 2);
    EXPECT_EQ(asked[0].folder, fieldkit::documentsFolder());
    EXPECT_EQ(asked[0].filters[0], "Disturbances (*.J4D *.j4d)");
    EXPECT_EQ(asked[1].filterIndex, 2); // "TXT" is none of the seven: the index stays
    EXPECT_EQ(asked[2].filterIndex, 5);
    EXPECT_EQ(analyser.count("SZCAB      .J4M"), 1u);
    EXPECT_EQ(analyser.count("SZCMM      .TXT"), 0u);
    EXPECT_EQ(analyser.count("SZCZZ      .J4I"), 1u);
    // Three rows give two messages: one for each ERR, none for the row whose dialog was dismissed.
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].text,
              "Error: In transfer protocol of the file\nError: XJ4 analyser 004711 refused the request");
    EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.J4M"));
}

// An analyser silent on the download's request: the transfer dialog, with its Cancel, is up while it is awaited,
// and its Cancel ends the wait within a second; the failure is said with the dialog gone.
TEST_F(XJ4Window, ASilentDownloadShowsTheTransferDialogWhoseCancelEndsIt) {
    fieldkit::TWXJ4 window(nullptr, settings);
    fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest&) { return std::string("/tmp/never-written.J4M"); });
    window.findChild<QTreeWidget*>(QStringLiteral("Lista"))->topLevelItem(0)->setSelected(true);
    int64_t cancelledAt = -1;
    QTimer person;
    person.setInterval(1);
    QObject::connect(&person, &QTimer::timeout, [&] {
        // Acts once, and not before the suite's clock reaches 1000 ms. The timer fires inside the
        // click on BDescargar, which returns only when the download has ended.
        if (cancelledAt >= 0 || clock.now_ms() < 1000) return;
        for (QDialog* d : window.findChildren<QDialog*>(QStringLiteral("TTMonitorInfoDlg"))) {
            auto* cancel = d->findChild<QPushButton*>(QStringLiteral("BCancel"));
            if (!d->isVisible() || cancel == nullptr) continue;
            EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
            // Taken before the click, so that whatever time the dialog needs to close counts
            // towards the limit checked below.
            cancelledAt = clock.now_ms();
            fxtest::clickOn(*cancel);
        }
    });
    person.start();
    fxtest::clickOn(*window.findChild<QPushButton*>(QStringLiteral("BDescargar")));
    person.stop();
    // Must hold first: with cancelledAt still -1 the difference below would measure nothing.
    ASSERT_GE(cancelledAt, 0);
    EXPECT_LT(clock.now_ms() - cancelledAt, 1000);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "Error: In transfer protocol of the file");
    // The dialog may still exist as a child of the window, so what is checked is that it is
    // hidden.
    for (QDialog* d : window.findChildren<QDialog*>(QStringLiteral("TTMonitorInfoDlg"))) EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.J4M"));
}

// An analyser silent as its window opens: the window's first reads show the wait naming the analyser, and its
// Cancel lets the window open within a second, its directory left for Refresh.
TEST_F(XJ4Window, ASilentAnalyserAtOpeningShowsTheWaitWhoseCancelEndsIt) {
    analyser.replies.clear();
    // Held outside the lambda so that the window, built while the wait is watched, is still alive
    // for the checks.
    std::unique_ptr<fieldkit::TWXJ4> window;
    const fxtest::WaitSeen seen =
        fxtest::cancelTheWait([&] { window = std::make_unique<fieldkit::TWXJ4>(nullptr, settings); });
    // Exactly one: after the Cancel the remaining reads must not bring up a second wait window.
    EXPECT_EQ(seen.shown, 1);
    EXPECT_GE(seen.shownAt_ms, 1000);
    EXPECT_EQ(seen.what.toStdString(), "XJ4 analyser: reading what the device holds");
    EXPECT_EQ(seen.caption, QStringLiteral("Waiting for the device"));
    EXPECT_EQ(seen.cancel, QStringLiteral("&Cancel"));
    EXPECT_LT(clock.now_ms() - seen.cancelledAt_ms, 1000);
    EXPECT_EQ(analyser.count("DIN"), 0u); // the directory waits for Refresh
}

// A device that counts 99999 entries and then falls silent: the window shows the read with a Cancel, and the
// person's Cancel ends it at once with the list as far as it came.
TEST_F(XJ4Window, TheDirectoryReadCanBeCancelled) {
    analyser.replies.clear();
    analyser.replies["DIN"] = "99999";
    // Entries are read from the highest index down, so DIR99999 is the first asked and the only
    // one answered.
    analyser.replies["DIR99999"] = "AB      .J4M     1234" "02/ 3/24 10:05";
    QString label, button;
    bool clicked = false;
    // The person presses Cancel while the analyser is asked for its second entry.
    line->respond([&](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) {
        const std::string text(w.begin(), w.end());
        // A telegram has three characters before the command, the first a '$', and three after it,
        // so 6 is the least length. DIR99998 travels as 14 characters, and substr(3, 8) gives it
        // back. Other writes are ignored.
        if (text.size() < 6 || text[0] != '$') return;
        const std::string command = text.substr(3, text.size() - 6);
        analyser.asked.push_back(command);
        if (auto it = analyser.replies.find(command); it != analyser.replies.end())
            l.feed(fieldkit::Telegram(it->second));
        // By now the first entry has arrived. The clicked flag keeps a repeated DIR99998 from
        // pressing Cancel again.
        if (command != "DIR99998" || clicked) return;
        // The dialog is sought among all widgets because the window is still inside its
        // constructor and the test has no pointer to it yet.
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(widget);
            if (!progress || progress->objectName() != QStringLiteral("PDirectorio") || !progress->isVisible()) continue;
            label = progress->labelText();
            if (auto* cancel = progress->findChild<QPushButton*>()) {
                button = cancel->text();
                cancel->click();
                clicked = true;
            }
        }
    });
    fieldkit::TWXJ4 window(nullptr, settings);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(label, QStringLiteral("Files"));
    EXPECT_EQ(button, QStringLiteral("&Cancel"));
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("AB.J4M"));
    // DIR99997 would be the next entry; not asking for it shows that the read stopped at the
    // Cancel.
    EXPECT_EQ(analyser.count("DIR99997"), 0u);
    // A read ended by the person is no failure, so unlike the silent count it raises no message.
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(XJ4Window, ClosingSavesTheLineSettings) {
    settings.portName = "/dev/ttySIM0";
    settings.parity = 2;
    { fieldkit::TWXJ4 window(nullptr, settings); }
    // The block above has already destroyed the window. Reading into a fresh TCommPar checks what
    // was stored, not the object the test passed in.
    fieldkit::TCommPar read;
    ASSERT_EQ(fieldkit::TCommunication::ReadSettings(read), 1);
    EXPECT_EQ(read.speed, 19200);
    EXPECT_EQ(read.parity, 2);
    EXPECT_EQ(read.portName, "/dev/ttySIM0");
}

} // namespace
