// The password entry and the link's windows, offscreen.

#include "comms/devices/CPassword.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkAccess.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "platform/files.h"
#include "platform/help.h"
#include "tests/support/fxtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QDateEdit>
#include <QTimeEdit>

#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Widgets are found by object name, which in these dialogs is a number as text. A missing one is
// reported by name, but null is still returned, and a caller that uses it at once will crash after
// the report.
template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Saves a picture under the build folder for people to look at. The result of the save is not
// checked, so a picture that can't be written does not fail the test.
void shot(QWidget& w, const char* name) {
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    w.grab().save(QString::fromStdString((dir / name).string()));
}

} // namespace

TEST(CPasswordGetDlg, FiltersPunctuationAndSendsAnEmptyEntryAsTheDefault) {
    CPasswordGetDlg dlg(nullptr, 0, true);
    dlg.show();
    auto* edit = child<QLineEdit>(dlg, "1208");
    QTest::keyClicks(edit, "ab");
    QTest::keyClicks(edit, ".");
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    // The field already holds "ab", so 'c' and '1' fill it and the 'x' is dropped.
    QTest::keyClicks(edit, "c1x");
    EXPECT_EQ(edit->text(), QStringLiteral("abc1")); // four characters at most
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(child<QCheckBox>(dlg, "1231")->isEnabled());
    shot(dlg, "CPasswordGetDlg.png");
    dlg.accept();
    EXPECT_EQ(dlg.Entry(), "abc1");
    // The test never touches the check box, so this shows that it starts ticked when the dialog
    // allows remembering.
    EXPECT_TRUE(dlg.Remember());

    CPasswordGetDlg empty(nullptr, 1, false);
    EXPECT_FALSE(child<QCheckBox>(empty, "1231")->isEnabled());
    empty.accept();
    // Nothing was typed, so accepting hands out the factory password in place of an empty string.
    EXPECT_EQ(empty.Entry(), FactoryPassword());
}

TEST(CPasswordGetDlg, TheInstalledPromptRunsTheDialog) {
    InstallAccessDialogs();
    // Has to be queued before the password is asked: the question blocks in the dialog's own event
    // loop, and only there does this timer fire, find the open dialog, type into it and accept it.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CPasswordGetDlg*>(w)) {
                QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("1208")), "7531");
                dlg->accept();
            }
    });
    // Through CPassword's prompt: a write password asked and taken (the device itself stays silent).
    CCfgDevice device(0);
    g_pCurrentDevice = &device;
    CDevice silent;
    CPassword password(silent, device, 100);
    KvrFamily().interactive = true;
    EXPECT_TRUE(password.AskWritePassword());
    EXPECT_EQ(PasswordText(KvrFamily().writePassword), "7531");
    // The family's password, the current device and the prompt and window hooks are global and
    // outlive this test. The device is a local variable, so a pointer left behind would dangle for
    // the next test.
    KvrFamily().writePassword = MakePassword(FactoryPassword());
    g_pCurrentDevice = nullptr;
    SetPasswordPrompt({});
    CCommunication::SetConnectionUiFactory({});
    CCommunication::SetGraphicMonitorFactory({});
}

TEST(LinkDialogs, TheTransferWindowShowsProgressAndItsCancelAborts) {
    CCommunication link;
    CMonitor monitor(link);
    monitor.started("STD-PROG.STD", 2000);
    monitor.progress(500, 2000);
    monitor.log("Receiving STD-PROG.STD");
    auto& dlg = monitor.Dialog();
    // 500 of 2000 bytes is 25 percent; the two labels beside the bar show the total and the amount
    // received.
    EXPECT_EQ(child<QProgressBar>(dlg, "1141")->value(), 25);
    EXPECT_EQ(child<QLabel>(dlg, "1142")->text(), QStringLiteral("2000"));
    EXPECT_EQ(child<QLabel>(dlg, "1167")->text(), QStringLiteral("500"));
    EXPECT_EQ(child<QLabel>(dlg, "1131")->text(), QStringLiteral("Receiving STD-PROG.STD"));
    shot(dlg, "CMonitorInfoDlg.png");
    EXPECT_EQ(monitor.abortCode(), 0);
    // The button does not stop anything itself. It changes the monitor's abort code from 0 to
    // kAborted, the code by which the transfer learns of the cancel.
    child<QPushButton>(dlg, "2")->click();
    EXPECT_EQ(monitor.abortCode(), fx::comm::zmodem::kAborted);
}

TEST(LinkDialogs, AFileNameTheDeviceChoseIsShownAndLoggedAsPlainText) {
    CCommunication link;
    {
        CMonitor monitor(link);
        // The literal is split after "\x9b" because a hex escape takes every hex digit that
        // follows, and the '1' would become part of it.
        monitor.started("<h1>BIG</h1>\x9b" "1m.STD", 20);
        monitor.log("Receiving <b>x</b>\x1b[2J\x9b" "1m\r\nReceived 9 bytes");
        auto& dlg = monitor.Dialog();
        // A QLabel left at its default format guesses whether a text is rich text, and would
        // render the <h1> of a file name as a heading.
        for (const char* id : {"1129", "1131"}) EXPECT_EQ(child<QLabel>(dlg, id)->textFormat(), Qt::PlainText) << id;
        // Control bytes appear as a backslash, an 'x' and two hex digits, while the tags remain as
        // ordinary characters.
        EXPECT_EQ(child<QLabel>(dlg, "1129")->text(), QString::fromStdString(GetResourceSource()->LoadText(318)) + QStringLiteral("  <h1>BIG</h1>\\x9B1m.STD"));
        EXPECT_EQ(child<QLabel>(dlg, "1131")->text(),
                  QStringLiteral("Receiving <b>x</b>\\x1B[2J\\x9B1m\\x0D\\x0AReceived 9 bytes"));
    }
    // The monitor's scope has ended before the log is read. The line break inside the message is
    // escaped too, so one message stays one line and the only real "\r\n" is the one that closes
    // it. The whole file is compared, so lines left from an earlier transfer would show up here.
    EXPECT_EQ(fxtest::readText(fx::files::dataFile("DownFile.log")),
              "Receiving <b>x</b>\\x1B[2J\\x9B1m\\x0D\\x0AReceived 9 bytes\r\n");
}

TEST(LinkDialogs, TheConnectionWindowsCancel) {
    CConnectionInfoDlg dlg;
    dlg.Show(356, 357);
    dlg.SetStatus(358);
    shot(dlg, "CConnectionInfoDlg.png");
    EXPECT_FALSE(dlg.Cancelled());
    // The click both sets the flag that the connecting code can query and hides the window.
    child<QPushButton>(dlg, "2")->click();
    EXPECT_TRUE(dlg.Cancelled());
    EXPECT_FALSE(dlg.isVisible());
}

// The password change over a scripted KVR.
#include "comms/shell/CResourceSource.h"
#include "tests/comms/devices/kvr_bench.h"

namespace {

// Stands in for the user at the password prompt: answers are given from the front, and once none
// is left the prompt returns false, as when no password is entered. asks counts the refused
// questions as well.
struct ScriptedPrompt {
    std::deque<std::string> answers;
    int asks = 0;
    ScriptedPrompt() {
        // The installed function holds this object's address, so the object must stay where it is
        // while the prompt is in use. The destructor takes the function out again.
        SetPasswordPrompt([this](int, bool&, std::string& entry) {
            ++asks;
            if (answers.empty()) return false;
            entry = answers.front();
            answers.pop_front();
            return true;
        });
    }
    ~ScriptedPrompt() { SetPasswordPrompt({}); }
};

void fill(CPwdChangeDlg& dlg, const char* name, const char* text) {
    dlg.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QString::fromLatin1(text));
}

} // namespace

TEST(CPwdChangeDlg, BothSwitchesOffCloseAsCancelled) {
    kvrtest::Bench b;
    kvrtest::TestKvr kvr;
    CPwdChangeDlg dlg(kvr);
    dlg.show();
    shot(dlg, "CPwdChangeDlg.png");
    // With neither the read nor the write change ticked there is nothing to do, so accepting ends
    // as Rejected and no request leaves.
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(b.requests.empty());
}

TEST(CPwdChangeDlg, ReadAndWriteChangesSendTheirCommands) {
    using kvrtest::frame;
    kvrtest::TestKvr kvr;
    {
        // New and repeat differ: 5046, nothing sent, the dialog stays.
        kvrtest::Bench b;
        CPwdChangeDlg dlg(kvr);
        dlg.findChild<QCheckBox*>(QStringLiteral("1209"))->setChecked(true);
        // The two entries differ in the last digit only. The comparison comes before any password
        // prompt or request.
        fill(dlg, "1213", "1234");
        fill(dlg, "1214", "1235");
        dlg.accept();
        EXPECT_EQ(dlg.result(), 0);
        ASSERT_EQ(b.messages.messages.size(), 1u);
        EXPECT_EQ(b.messages.messages[0].text, GetResourceSource()->LoadText(5046));
        EXPECT_TRUE(b.requests.empty());
    }
    {
        // The read password: the current write password is asked, and goes in the field and the command.
        kvrtest::Bench b;
        ScriptedPrompt prompt;
        // This is the one answer available, and it must be enough: the write password asked for
        // here serves both as the access password and as the unchanged half of the command.
        prompt.answers = {"9999"};
        b.replies = {frame("$07ACK")};
        CPwdChangeDlg dlg(kvr);
        dlg.findChild<QCheckBox*>(QStringLiteral("1209"))->setChecked(true);
        fill(dlg, "1213", "1234");
        fill(dlg, "1214", "1234");
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(b.requests.size(), 1u);
        // Behind "$07" stand the current write password 9999, then WPS, the new read password 1234
        // and the write password again.
        EXPECT_EQ(b.requests[0], frame("$079999WPS12349999"));
        // After the acknowledgement the family holds the new read password, so later requests use
        // it without asking.
        EXPECT_EQ(PasswordText(KvrFamily().readPassword), "1234");
    }
    {
        // The write password, refused by the device: 5044 and the dialog stays, the current one cleared.
        kvrtest::Bench b;
        b.replies = {frame("$07ERR")};
        CPwdChangeDlg dlg(kvr);
        dlg.findChild<QCheckBox*>(QStringLiteral("1210"))->setChecked(true);
        fill(dlg, "1220", "1111");
        fill(dlg, "1224", "2222");
        fill(dlg, "1228", "2222");
        dlg.accept();
        EXPECT_EQ(dlg.result(), 0);
        ASSERT_EQ(b.requests.size(), 1u);
        // The current write password 1111 goes in front. WPS always carries both passwords, so the
        // read password fills the first half although only the write password, 2222, is being
        // changed.
        EXPECT_EQ(b.requests[0], frame("$071111WPS59262222"));
        EXPECT_EQ(b.messages.messages.back().text, GetResourceSource()->LoadText(5044));
        // A first byte of 0 means no password is stored: one the device has just refused is not
        // kept for the next request.
        EXPECT_EQ(KvrFamily().writePassword[0], 0);
    }
}

TEST(CPinChangeDlg, ChangesThePinThenWaitsForTheRestartOnTheClock) {
    using kvrtest::frame;
    kvrtest::TestKvr kvr;
    {
        kvrtest::Bench b;
        // The refusal comes with the first command, so nothing follows it: one request, message
        // 5047, and no wait for a restart.
        b.replies = {frame("$07NAK")};
        CPinChangeDlg dlg(kvr);
        dlg.show();
        shot(dlg, "CPinChangeDlg.png");
        dlg.findChild<QLineEdit*>(QStringLiteral("1221"))->setText(QStringLiteral("1234"));
        dlg.findChild<QLineEdit*>(QStringLiteral("1225"))->setText(QStringLiteral("4321"));
        dlg.findChild<QLineEdit*>(QStringLiteral("1232"))->setText(QStringLiteral("4321"));
        dlg.accept();
        EXPECT_EQ(dlg.result(), 0);
        ASSERT_EQ(b.requests.size(), 1u);
        EXPECT_EQ(b.requests[0], frame("$07WPI1234**** 4321**** 0"));
        EXPECT_EQ(b.messages.messages.back().text, GetResourceSource()->LoadText(5047));
    }
    {
        kvrtest::Bench b;
        // One acknowledgement is for the PIN command and three are for the INI requests that
        // restart the analyser.
        b.replies = {frame("$07ACK"), frame("$07ACK"), frame("$07ACK"), frame("$07ACK")};
        // The progress window takes its picture from the program folder; without this the pixmap
        // check below would find none.
        fx::files::setProgramFolder(FXTEST_BIN_DIR); // the pictures
        CPinChangeDlg dlg(kvr);
        auto* pin = dlg.findChild<QLineEdit*>(QStringLiteral("1225"));
        // Typed key by key, so that the letter and the dot pass through the field's filter and are
        // dropped.
        QTest::keyClicks(pin, "4a3.21");
        EXPECT_EQ(pin->text(), QStringLiteral("4321")); // digits only
        dlg.findChild<QLineEdit*>(QStringLiteral("1232"))->setText(QStringLiteral("4321"));
        // This switch becomes the final digit of the command: 1 here, 0 in the block above where
        // it is left off.
        dlg.findChild<QCheckBox*>(QStringLiteral("1217"))->setChecked(true);
        // Time passes while the dialog waits: the test's clock, moved from the dialog's own event loop.
        QTimer ticker;
        QString shown;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // The progress window of its own, beside the dialog, while the analyser restarts.
            auto* progress = dlg.findChild<QWidget*>(QStringLiteral("292"));
            // An empty shown makes this part run once, at the first tick on which the window is
            // visible. Later ticks just move the clock.
            if (progress && progress->isVisible() && progress->isWindow() && shown.isEmpty()) {
                shown = progress->findChild<QLabel*>(QStringLiteral("1252"))->text();
                EXPECT_FALSE(progress->findChild<QLabel*>(QStringLiteral("1253"))->pixmap().isNull());
                shot(*progress, "CPinProgressWnd.png");
            }
            b.clock.advance(1000);
        });
        // An interval of 0 fires whenever an event loop is idle, which here means while accept()
        // waits in its own loop. Each tick adds 1000 ms, so the restart wait passes without real
        // waiting.
        ticker.start(0);
        // No event loop runs between this line and accept(), so no tick is lost from the measured
        // span.
        const int64_t start = b.clock.now_ms();
        dlg.accept();
        ticker.stop();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(shown.toStdString(), GetResourceSource()->LoadText(327));
        // The progress window is hidden at the end, not deleted, so it can still be found by name.
        EXPECT_FALSE(dlg.findChild<QWidget*>(QStringLiteral("292"))->isVisible());
        ASSERT_EQ(b.requests.size(), 4u);
        EXPECT_EQ(b.requests[0], frame("$07WPI5926**** 4321**** 1")); // the empty old PIN as the default
        for (int i = 1; i < 4; ++i) EXPECT_EQ(b.requests[i], frame("$07INI"));
        // Pins the full wait on the manual clock: 2000 ms on top of the restart time. A change to
        // the pauses between the requests shows up here.
        EXPECT_EQ(b.clock.now_ms() - start, 2000 + CPinChangeDlg::kRestart_ms);
        EXPECT_EQ(b.messages.messages.back().text, GetResourceSource()->LoadText(324));
    }
}

namespace {

// A driver that answers commands from a table and records them.
struct TableDriver : CDevice {
    std::map<std::string, std::string> answers; // by the command's first three letters; missing: no answer
    std::vector<std::string> sent;
    std::string clock = "15/06/26 10:20:30";
    bool SendCommand(std::string_view c, uint8_t* reply, int) override {
        // Recorded before the lookup, so that commands without an answer also appear in sent.
        sent.emplace_back(c);
        auto it = answers.find(std::string(c.substr(0, 3)));
        // A silent command leaves an empty string in the buffer, so the caller can't mistake an
        // older reply for a new one.
        reply[0] = 0;
        if (it == answers.end()) return false;
        // Copies the terminating zero as well. The buffer's size is not known here, so answers in
        // the table must fit the caller's buffer.
        std::memcpy(reply, it->second.c_str(), it->second.size() + 1);
        return true;
    }
    bool GetDateTime(std::string& t) override {
        t = clock;
        // An empty clock text plays a device that does not answer the time request.
        return !clock.empty();
    }
};

} // namespace

TEST(CSendDateTimeDlg, ChangeDatesGoOutInTheDeviceLayout) {
    fx::messages::Recorder messages(fx::messages::Answer::Ok);
    TableDriver driver;
    driver.answers = {{"WCD", "$07ACK"}, {"WCA", "$07ACK"}};
    CSendDateTimeDlg dlg(driver, true);
    int stored = 0;
    dlg.OnStoreChangeDates([&](const ChangeDates&) { ++stored; });
    // Both switches are still off, so zeros go out for both pairs, the current one (WCD) before
    // the next one (WCA). Once both are acknowledged the store callback runs a single time and
    // message 600 is shown.
    dlg.SendChangeDates();
    ASSERT_EQ(driver.sent.size(), 2u);
    EXPECT_EQ(driver.sent[0], "WCD00/00/00 00:00:00 0000 00/00/00 00:00:00 0000");
    EXPECT_EQ(driver.sent[1], "WCA00/00/00 00:00:00 0000 00/00/00 00:00:00 0000");
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(messages.messages.back().text, GetResourceSource()->LoadText(600));

    ChangeDates d;
    d.currentOn = true;
    d.currentForward = {2026, 3, 29, 2, 0, 0};
    d.currentBack = {2026, 10, 25, 3, 0, 0};
    dlg.SetChangeDates(d);
    // Emptied so that index 0 is the first command of the second round.
    driver.sent.clear();
    dlg.SendChangeDates();
    EXPECT_EQ(driver.sent.at(0), "WCD29/03/26 02:00:00 0E10 25/10/26 03:00:00 F1F0");
    dlg.show();
    shot(dlg, "CSendDateTimeDlg.png");
}

TEST(CSendDateTimeDlg, ReadingChangeDatesAndTheClock) {
    fx::messages::Recorder messages(fx::messages::Answer::Ok);
    TableDriver driver;
    // The second reply stops after its first date: 3 + 17 + 5 = 25 characters, well under the 47
    // that the parser needs.
    driver.answers = {{"RCD", "$07" "29/03/26 02:00:00 0E10 25/10/26 03:00:00 F1F04B\n"},
                      {"RCA", "$07" "28/03/27 02:00:00 0E10"}};
    CSendDateTimeDlg dlg(driver, true);
    dlg.ReadChangeDates();
    auto* current = dlg.findChild<QCheckBox*>(QStringLiteral("1417"));
    auto* next = dlg.findChild<QCheckBox*>(QStringLiteral("1416"));
    // The two replies are judged separately: the good one fills its dates and ticks its switch
    // although the other is refused, and the refusal is still reported with 5005.
    EXPECT_TRUE(current->isChecked());
    EXPECT_FALSE(next->isChecked()); // the short reply is refused
    EXPECT_EQ(messages.messages.back().text, GetResourceSource()->LoadText(5005));
    EXPECT_EQ(dlg.findChild<QDateEdit*>(QStringLiteral("1169"))->date(), QDate(2026, 10, 25));
    // The date field of the pair that stayed off is disabled.
    EXPECT_FALSE(dlg.findChild<QDateEdit*>(QStringLiteral("1171"))->isEnabled());

    dlg.ReadDeviceClock();
    EXPECT_EQ(dlg.findChild<QDateEdit*>(QStringLiteral("1162"))->date(), QDate(2026, 6, 15));
    EXPECT_EQ(dlg.findChild<QTimeEdit*>(QStringLiteral("1163"))->time(), QTime(10, 20, 30));
    // From here the driver reports no time. The old messages are dropped first, so that exactly
    // one new message can be counted.
    driver.clock.clear();
    messages.messages.clear();
    dlg.ReadDeviceClock();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, GetResourceSource()->LoadText(5005));
}

namespace {

// Adds downloads to the table driver: each one is recorded as a single text and succeeds at once,
// with a fixed newest time handed back.
struct DownloadDriver : TableDriver {
    std::vector<std::string> downloads; // "local|device|period"
    bool DownloadFileFrom(const std::string& local, const std::string& device, const std::string& from,
                          std::string& newest, bool) override {
        downloads.push_back(local + "|" + device + "|" + from);
        newest = "15/03/25 13:20:30";
        return true;
    }
};

} // namespace

TEST(CSelectDateTimeDlg, ProposesTheFileSpanAndDownloadsThePeriodWithTheCompanion) {
    fx::messages::Recorder messages(fx::messages::Answer::Ok);
    DownloadDriver driver;
    driver.answers = {{"DIF", "$07A0000001.MXE" "01/02/25 00:10:00" "15/03/25 13:20:30" "9C\n"}};
    CSelectDateTimeDlg dlg(driver, "/tmp/x/a0000001.mxe", "A0000001.MXE");
    // Nothing has been clicked yet: the constructor itself asks for the file's span and fills the
    // pickers from the reply.
    EXPECT_EQ(driver.sent.at(0), "DIFA0000001.MXE");
    EXPECT_EQ(dlg.findChild<QDateEdit*>(QStringLiteral("1136"))->date(), QDate(2025, 2, 1));
    EXPECT_EQ(dlg.findChild<QTimeEdit*>(QStringLiteral("1134"))->time(), QTime(13, 20, 30));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(driver.downloads.size(), 2u);
    // The third part holds both ends of the period, 34 characters with no separator between them.
    EXPECT_EQ(driver.downloads[0], "/tmp/x/a0000001.mxe|A0000001.MXE|01/02/25 00:10:0015/03/25 13:20:30");
    // The companion is derived separately for the local and the device name, so each keeps its own
    // case: mxe gives mxp, MXE gives MXP. The period is the same for both.
    EXPECT_EQ(driver.downloads[1], "/tmp/x/a0000001.mxp|A0000001.MXP|01/02/25 00:10:0015/03/25 13:20:30");
    dlg.show();
    shot(dlg, "CSelectDateTimeDlg.png");

    // Without a "DIF" answer the pickers keep their defaults and OK still works.
    DownloadDriver silent;
    // A .STD file has no companion, so one download is expected here where the .MXE file had two.
    CSelectDateTimeDlg plain(silent, "/tmp/x/s.std", "STD-PROG.STD");
    plain.accept();
    EXPECT_EQ(plain.result(), QDialog::Accepted);
    EXPECT_EQ(silent.downloads.size(), 1u);
}

namespace {

// The analyser through its restart: BOOTVER answers `bootAnswers` times, then stays silent; every silent
// request costs its time-out on the manual clock.
struct RestartingDriver : TableDriver {
    // Hides the clock text of TableDriver, which GetDateTime goes on using. It must be set before
    // a request that stays silent, because such a request moves this clock.
    fx::clock::Manual* clock = nullptr;
    int bootAnswers = 2;
    bool SendCommand(std::string_view c, uint8_t* reply, int timeout_ms) override {
        // BOOTVER bypasses the table because its answer changes over time. Only the return value
        // tells an answer from silence; the reply buffer is not written.
        if (c == "BOOTVER") {
            sent.emplace_back(c);
            const bool answers = bootAnswers-- > 0;
            if (!answers) clock->advance(timeout_ms);
            return answers;
        }
        // All other commands use the table, with the time-out added when there is no answer, so
        // that a wait bounded by the clock can end.
        const bool ok = TableDriver::SendCommand(c, reply, timeout_ms);
        if (!ok) clock->advance(timeout_ms);
        return ok;
    }
};

} // namespace

TEST(CPinChange232Dlg, APukOfSevenDigitsSendsNothing) {
    fx::messages::Recorder messages(fx::messages::Answer::Ok);
    RestartingDriver driver;
    CPinChange232Dlg dlg(driver);
    // Switching to the PUK disables the field of the old PIN, since the PUK takes its place.
    dlg.findChild<QCheckBox*>(QStringLiteral("1218"))->setChecked(true);
    EXPECT_FALSE(dlg.findChild<QLineEdit*>(QStringLiteral("1221"))->isEnabled());
    // One digit short of the eight used in the next test. The check comes before the first
    // command, so the driver sees nothing and needs no clock.
    dlg.findChild<QLineEdit*>(QStringLiteral("1229"))->setText(QStringLiteral("1234567"));
    dlg.show();
    shot(dlg, "CPinChange232Dlg.png");
    dlg.accept();
    EXPECT_TRUE(driver.sent.empty());
    EXPECT_EQ(messages.messages.back().text, GetResourceSource()->LoadText(5059));
}

TEST(CPinChange232Dlg, ANewSimIsUnblockedAndFollowedThroughItsRestart) {
    // Both codes lead through the same sequence and differ just in the closing message: 3 has a
    // text of its own, while 39 gets the generic one with the number in brackets.
    for (const char* rte : {"$0703", "$0739"}) {
        fx::clock::Manual clock;
        fx::messages::Recorder messages(fx::messages::Answer::Ok);
        RestartingDriver driver;
        driver.clock = &clock;
        driver.answers = {{"WFI", "$07ACK"}, {"WPU", "$07ACK"}, {"WPI", "$07ACK"}, {"INI", "$07ACK"},
                          {"VER", "$07V12"}, {"RTE", rte}};
        CCfgDevice device(0);
        // An address is set so that the check at the end can prove it is the same after the
        // restart.
        device.SetAddress(7);
        g_pCurrentDevice = &device;
        CPinChange232Dlg dlg(driver);
        dlg.findChild<QCheckBox*>(QStringLiteral("1218"))->setChecked(true);
        dlg.findChild<QLineEdit*>(QStringLiteral("1229"))->setText(QStringLiteral("12345678"));
        dlg.findChild<QLineEdit*>(QStringLiteral("1225"))->setText(QStringLiteral("4321"));
        dlg.findChild<QLineEdit*>(QStringLiteral("1232"))->setText(QStringLiteral("4321"));
        QTimer ticker;
        // Covers the pauses between requests, in which no command is sent and the driver therefore
        // does not move the clock.
        QObject::connect(&ticker, &QTimer::timeout, [&] { clock.advance(1000); });
        ticker.start(0);
        dlg.accept();
        ticker.stop();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // With a PUK the new PIN fills both halves of WPI. After INI two BOOTVER requests are
        // answered and the third is not: that silence shows that the restart has begun, and only
        // then do VER and RTE follow.
        const std::vector<std::string> expected = {"WFIFF", "WPU12345678", "WPI4321**** 4321**** 0", "INI",
                                                   "BOOTVER", "BOOTVER", "BOOTVER", "VER", "RTE"};
        EXPECT_EQ(driver.sent, expected);
        EXPECT_EQ(device.GetAddress(), 7); // put back after the boot
        const std::string last = messages.messages.back().text;
        if (std::string(rte) == "$0703")
            EXPECT_EQ(last, GetResourceSource()->LoadText(5063));
        else
            EXPECT_NE(last.find("(39)"), std::string::npos) << last;
        // The device ends with this turn of the loop, so the global pointer is cleared first.
        g_pCurrentDevice = nullptr;
    }
}

TEST(AccessDialogs, F1OpensEachDialogsHelpTopic) {
    TableDriver driver;
    CCfgDevice kvr(0), mrxd(2);
    struct Case {
        const char* what;
        // A factory instead of a finished dialog: the current device has to be set before the
        // dialog is built, and it differs from row to row.
        std::function<std::unique_ptr<QDialog>()> make;
        CCfgDevice* current;
        int topic;
    };
    // The clock dialog opens topic 65 for the KVR and 91 for the MRXD. The period dialog goes by
    // the file's extension: 19 for .MXE, 34 for .STD.
    const Case cases[] = {
        {"password change", [&] { return std::make_unique<CPwdChangeDlg>(driver); }, &kvr, 65},
        {"PIN change", [&] { return std::make_unique<CPinChangeDlg>(driver); }, &kvr, 65},
        {"PIN over the serial line", [&] { return std::make_unique<CPinChange232Dlg>(driver); }, &kvr, 65},
        {"clock of a KVR", [&] { return std::make_unique<CSendDateTimeDlg>(driver, true); }, &kvr, 65},
        {"clock of an MRXD", [&] { return std::make_unique<CSendDateTimeDlg>(driver, false); }, &mrxd, 91},
        {"period of an MRXC file",
         [&] { return std::make_unique<CSelectDateTimeDlg>(driver, "/tmp/x", "STD-PROG.MXE"); }, &kvr, 19},
        {"period of another file",
         [&] { return std::make_unique<CSelectDateTimeDlg>(driver, "/tmp/x", "STD-PROG.STD"); }, &kvr, 34},
    };
    for (const Case& c : cases) {
        // Installed before the dialog is made, so that a message raised while it is being built is
        // recorded too; the driver's table is empty and answers no command.
        fx::messages::Recorder messages(fx::messages::Answer::Ok);
        g_pCurrentDevice = c.current;
        auto dlg = c.make();
        fx::help::Recorder help;
        QTest::keyClick(dlg.get(), Qt::Key_F1);
        EXPECT_EQ(help.topics, std::vector<int>{c.topic}) << c.what;
    }
    g_pCurrentDevice = nullptr;
}

TEST(AccessDialogs, EveryRefusalHasItsText) {
    // 600 is here as well, although it is the text shown once both change-date commands are
    // acknowledged. An id without text would leave the user with an empty box.
    for (int id : {600, 5044, 5046, 5047, 5050, 5055, 5056, 5058, 5059, 5099})
        EXPECT_FALSE(GetResourceSource()->LoadText(id).empty()) << id;
}

TEST(AccessDialogs, OutcomesReadAsWhatHappened) {
    {
        // A two-digit old PIN is the user's slip, not the modem's: nothing goes out and the box says the rule.
        TableDriver driver;
        fx::messages::Recorder messages(fx::messages::Answer::Ok);
        CPinChangeDlg dlg(driver);
        dlg.findChild<QLineEdit*>(QStringLiteral("1221"))->setText(QStringLiteral("12"));
        dlg.findChild<QLineEdit*>(QStringLiteral("1225"))->setText(QStringLiteral("4321"));
        dlg.findChild<QLineEdit*>(QStringLiteral("1232"))->setText(QStringLiteral("4321"));
        dlg.accept();
        EXPECT_TRUE(driver.sent.empty());
        ASSERT_FALSE(messages.messages.empty());
        // The wording itself is compared, so this holds for the English texts.
        EXPECT_EQ(messages.messages.back().text, "The PIN has four characters");
    }
    // The PIN change's end, and a SIM that answers ready, read as a success.
    EXPECT_EQ(GetResourceSource()->LoadText(RteMessageText(0)), "The PIN has been changed");
    // Every restart of the analyser (alarms, GPRS, General > Restart) shows these: none speaks of a PIN.
    for (int id : {327, 328, 329}) {
        const std::string text = GetResourceSource()->LoadText(id);
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_EQ(text.find("PIN"), std::string::npos) << id << ": " << text;
    }
}

// A box can open over the transfer window of a wait that has just ended, while the window's deletion is still on
// its way: the box runs to its answer, and the window goes after it.
TEST(LinkDialogs, ABoxOverAnEndedTransfersWindowRunsToItsAnswerAndTheWindowGoesAfterIt) {
    CCommunication link;
    auto aside = std::make_unique<CMonitorAside>(link);
    aside->started("STD-PROG.SET", 100);
    // Lets the transfer window appear, so that the search below can find it among the top-level
    // windows.
    QApplication::processEvents();
    // A QPointer becomes null when its object is destroyed, which makes it safe to ask later
    // whether the window still exists.
    QPointer<CMonitorInfoDlg> window;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CMonitorInfoDlg*>(w)) window = d;
    ASSERT_TRUE(window);
    aside.reset(); // the window's deletion is posted
    // Starts as false, so the check also fails if the timer's function never runs.
    bool windowDuringTheBox = false;
    {
        // The box lives on the stack but has the window as its parent. If the window were deleted
        // now, it would delete the box with it, in the middle of exec().
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Setup"), QStringLiteral("Some values were replaced"),
                        QMessageBox::Ok, window.data());
        // With the box as context the call is dropped should the box go first. It runs inside the
        // loop of exec(), while the box is open.
        QTimer::singleShot(0, &box, [&] {
            QApplication::processEvents(); // the posted deletion arrives while the box runs
            // Noted before the click, while the box still depends on its parent.
            windowDuringTheBox = !window.isNull();
            box.button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(box.exec(), QMessageBox::Ok);
    }
    EXPECT_TRUE(windowDuringTheBox);
    // The box has left its scope and is no longer a child of the window, so the pending deletion
    // can now take the window alone.
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
}
