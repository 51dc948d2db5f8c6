// The clamp recorder's window and its live readings, offscreen, over a scripted clamp on a memory line.

#include "../memory_ports.h"
#include "../scripted_device.h"

#include "platform/clock.h"
#include "platform/messages.h"
#include "portables/link/Communication.h"
#include "portables/link/telegram.h"
#include "portables/plugin/TTMonitorPLKForm.h"
#include "portables/plugin/TWClamp.h"
#include "portables/plugin/TWXJ4.h"
#include "tests/portables/plugin/real_boxes.h"
#include "tests/portables/plugin/wait_watch.h"
#include "tests/support/keys.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

using Answer = fx::messages::Answer;

// Setup groups: threshold 100, type 1, start and end off, 50 Hz, period 60, averages on, wait 5.
const std::string kSetupOff = "0064" "0001" "FFFF" "FFFF" "0032" "003C" "0000" "0001" "0000" "0000" "0005" "0000";

// Same layout as the live reading of the clamp tests: limit at 20, state at 68, 70 characters in
// all.
std::string reading(const std::string& word, const std::string& current, const std::string& limit,
                    const std::string& state) {
    return word + current + std::string(8, '0') + limit + std::string(44, '0') + state;
}

// The window asks the clamp for its identity, file, clock, setup and state while it is being
// constructed, so the replies are scripted in SetUp, before a test creates one. A test that needs
// another starting state changes the reply first and constructs the window afterwards. The clock
// is manual: time-outs pass on it without real waiting.
struct ClampWindow : ::testing::Test {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports{&clock};
    std::shared_ptr<fx::comm::MemoryLine> line = ports.add();
    fxtest::ScriptedDevice clamp;
    fx::messages::Recorder recorder;
    fieldkit::TCommPar settings;
    void SetUp() override {
        clamp.attach(*line);
        clamp.replies["IDF"] = "CL00004711";
        clamp.replies["VER"] = "2.01.7";
        clamp.replies["DIRCLAMPMEM.STD"] = "CLAMPMEM.STD" "01/12/26 08:00:00" " " "17/12/26 09:30:00";
        // Two six-character numbers: the bytes in use, padded with spaces, then the size of the
        // whole memory.
        clamp.replies["TAMCLAMPMEM.STD"] = "  1234" "065536";
        clamp.replies["RCL"] = "03/02/01 04:05:06";
        clamp.replies["RSE"] = kSetupOff;
        // The limit 01F4 is 500 A, the ceiling that the threshold edit is held to.
        clamp.replies["RMO"] = reading("04864146", "00FF", "01F4", "00");
        settings.speed = 19200;
    }
    // The save dialog is replaced for the whole process, by lambdas that capture a test's locals;
    // it must be put back before those locals are referred to again by a later window.
    void TearDown() override { fieldkit::setSaveDialog(nullptr); }
    template <class W>
    static W* get(QWidget& w, const char* name) {
        auto* child = w.findChild<W*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static QString label(QWidget& w, const char* name) { return get<QLabel>(w, name)->text(); }
    // Gives the texts alone, in the order shown; captions are looked up in the recorder where they
    // matter.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : recorder.messages) out.push_back(m.text);
        return out;
    }
};

TEST_F(ClampWindow, ShowsIdentityFileClockAndSetup) {
    // Remembered to show that opening the window leaves the working directory alone.
    const auto folder = std::filesystem::current_path();
    fieldkit::TWClamp window(nullptr, settings);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("CLAMPMEM"));
    EXPECT_EQ(label(window, "LNumeroSerie"), QStringLiteral("Serial number : CL00004711"));
    EXPECT_EQ(label(window, "LVersion"), QStringLiteral("Version : 2.01.7"));
    EXPECT_EQ(label(window, "LNombreFichero"), QStringLiteral("File name : CLAMPMEM.STD"));
    EXPECT_EQ(label(window, "LCreado"), QStringLiteral("Created : 01/12/26 08:00:00"));
    EXPECT_EQ(label(window, "LHasta"), QStringLiteral("To : 17/12/26 09:30:00"));
    EXPECT_EQ(label(window, "LTamano"), QStringLiteral("Size (Bytes) : 001234"));
    // 65536 bytes in all less 1234 in use is 64302, shown with six digits like the size.
    EXPECT_EQ(label(window, "LLibre"), QStringLiteral("Available file space (Bytes) : 064302"));
    // The clamp sends day, month and a two-digit year: 03/02/01 is 3 February 2001.
    EXPECT_EQ(get<QDateEdit>(window, "DTFecha")->date(), QDate(2001, 2, 3));
    EXPECT_EQ(get<QTimeEdit>(window, "DTHora")->time(), QTime(4, 5, 6));
    EXPECT_EQ(get<QComboBox>(window, "CBSpeed")->currentIndex(), 1);
    EXPECT_EQ(get<QComboBox>(window, "CBTipo")->currentIndex(), 2);
    EXPECT_EQ(get<QLineEdit>(window, "EUmbral")->text(), QStringLiteral("100"));
    EXPECT_EQ(get<QLineEdit>(window, "EPeriodo")->text(), QStringLiteral("60"));
    EXPECT_EQ(get<QLineEdit>(window, "EEspera")->text(), QStringLiteral("5"));
    EXPECT_TRUE(get<QCheckBox>(window, "CBPromedios")->isChecked());
    EXPECT_FALSE(get<QCheckBox>(window, "CBMaximos")->isChecked());
    // The frequency group 0032 is 50.
    EXPECT_TRUE(get<QRadioButton>(window, "RB50")->isChecked());
    // The time trigger is off: box cleared, its edits disabled.
    EXPECT_FALSE(get<QCheckBox>(window, "ChkBTime")->isChecked());
    EXPECT_FALSE(get<QSpinBox>(window, "EdHourBegin")->isEnabled());
    EXPECT_TRUE(get<QRadioButton>(window, "RBStop")->isChecked());
    EXPECT_EQ(std::filesystem::current_path(), folder);
    EXPECT_TRUE(recorder.messages.empty());
    // Kept as a picture to look at; nothing compares it.
    window.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_clamp.png"));
}

TEST_F(ClampWindow, SendSetupGoesOutWithTheTimeTriggerOff) {
    fieldkit::TWClamp window(nullptr, settings);
    // The same eleven groups that the clamp reported, in the same order, so a setup sent without
    // edits is the setup that was read. The twelfth group of the reply is not sent back.
    const std::string wse = std::string("WSE") + "0064" "0001" "FFFF" "FFFF" "0032" "003C" "0000" "0001" "0000"
                            "0000" "0005" + std::string(60, ' ') + "TSYCLAMP";
    for (const char* c : {"CLR", "ISSTSYCLAMP", "FSS"}) clamp.replies[c] = "ACK";
    clamp.replies[wse] = "ACK";
    // Drops the requests made while the window opened, so that the list starts with the button's
    // own.
    clamp.asked.clear();
    // One answer is enough: the first message is a question, the second just reports the result.
    recorder.answers = {Answer::Yes};
    get<QPushButton>(window, "BParametros")->click();
    // Compares the setup sequence alone; anything the window asks for after it lies outside these
    // four.
    const std::vector<std::string> sent(clamp.asked.begin(), clamp.asked.begin() + 4);
    EXPECT_EQ(sent, (std::vector<std::string>{"CLR", "ISSTSYCLAMP", wse, "FSS"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "TSYCLAMP CL00004711: Warning: program will send new setup, current file would be "
                              "losed. \u00BFDo you want continue? Its 1234 bytes will be lost.",
                              "Setup has been changed correctly"}));
    // A refusal in the sequence stops it and says so.
    clamp.replies["ISSTSYCLAMP"] = "ERR";
    clamp.asked.clear();
    recorder.messages.clear();
    recorder.answers = {Answer::Yes};
    get<QPushButton>(window, "BParametros")->click();
    // The sequence stops at the refused "ISSTSYCLAMP". "CLR" came before it and was acknowledged,
    // which is why the message must say that the memory file is already erased.
    EXPECT_EQ(clamp.count(wse), 0u);
    EXPECT_EQ(clamp.count("FSS"), 0u);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[1].text, "Error: TSYCLAMP CL00004711 refused the request. The setup was not sent, "
                                         "and the memory file was already erased.");
    // Answering No sends nothing.
    clamp.asked.clear();
    // The queued Yes has been used up, and with no answer queued the recorder answers No.
    get<QPushButton>(window, "BParametros")->click();
    EXPECT_TRUE(clamp.asked.empty());
}

TEST_F(ClampWindow, NoRecordBoxOrAPeriodOfOneSendsNothing) {
    fieldkit::TWClamp window(nullptr, settings);
    auto* maxima = get<QCheckBox>(window, "CBMaximos");
    // Turns maxima on and averages off, so that maxima is the one record box left checked.
    maxima->click();
    get<QCheckBox>(window, "CBPromedios")->click();
    EXPECT_TRUE(window.Device().maxima);
    auto* period = get<QLineEdit>(window, "EPeriodo");
    period->setText(QStringLiteral("1"));
    // Qt's setText does not emit textEdited, which stands for typing by a person, so the test
    // emits it by hand.
    emit period->textEdited(period->text());
    EXPECT_EQ(window.Device().period, 1);
    // A period of 1 is accepted but rules out maxima: the box is cleared and disabled, and the
    // device's field goes with it. No variable is then left to record.
    EXPECT_FALSE(maxima->isChecked());
    EXPECT_FALSE(maxima->isEnabled());
    EXPECT_FALSE(window.Device().maxima);
    clamp.asked.clear();
    get<QPushButton>(window, "BParametros")->click();
    // The check comes before the question and before "CLR", so a setup with nothing to record does
    // not cost the clamp its memory file.
    EXPECT_TRUE(clamp.asked.empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"Warning : You must select any variable to send"});
    EXPECT_EQ(recorder.messages[0].caption, "Error");
}

TEST_F(ClampWindow, NumericEditsRefuseWhatIsNotDigits) {
    fieldkit::TWClamp window(nullptr, settings);
    struct Case {
        const char* edit;
        const char* typed;
        const char* shown;
        const char* message; // nullptr: none
    };
    // The rows share one window, so each starts from what the row before left. Text that is not a
    // number, or a period or wait above its maximum, brings back the last good value with a
    // warning. A threshold above the clamp's limit is instead lowered to it without a message:
    // 5000 becomes 500.
    const Case cases[] = {
        {"EUmbral", "12a", "100", "Warning: Parameter is not a number"},
        {"EUmbral", "-1", "100", "Warning: Parameter is not a number"},
        {"EUmbral", "5000", "500", nullptr}, // above the reported limit (01F4)
        {"EPeriodo", "12a", "60", "Warning: Parameter is not a number"},
        {"EPeriodo", "10801", "60", "Warning: Parameter is greater than the maximum"},
        {"EEspera", "201", "5", "Warning: Parameter is greater than the maximum"},
        {"EEspera", "", "", nullptr},
    };
    clamp.asked.clear();
    for (const auto& c : cases) {
        recorder.messages.clear();
        auto* edit = get<QLineEdit>(window, c.edit);
        edit->setText(QLatin1String(c.typed));
        // Emitted by hand, because setText alone does not count as typing.
        emit edit->textEdited(edit->text());
        EXPECT_EQ(edit->text(), QLatin1String(c.shown)) << c.edit << " " << c.typed;
        EXPECT_EQ(messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.edit << " " << c.typed;
    }
    EXPECT_EQ(window.Device().threshold, 500);
    EXPECT_EQ(window.Device().period, 60);
    // The emptied edit stays empty on screen and counts as 0.
    EXPECT_EQ(window.Device().wait, 0);
    EXPECT_TRUE(clamp.asked.empty()); // nothing is sent before Send setup
}

TEST_F(ClampWindow, ClockEraseRunAndExit) {
    fieldkit::TWClamp window(nullptr, settings);
    // Changed after the window has opened, so the new date can come only from the button reading
    // the clock again.
    clamp.replies["RCL"] = "31/12/75 23:59:58";
    get<QPushButton>(window, "BActualizar")->click();
    EXPECT_EQ(get<QDateEdit>(window, "DTFecha")->date(), QDate(1975, 12, 31));
    get<QDateEdit>(window, "DTFecha")->setDate(QDate(2031, 3, 7));
    get<QTimeEdit>(window, "DTHora")->setTime(QTime(9, 5, 1));
    clamp.replies["WCL07/03/31 09:05:01"] = "ACK";
    clamp.asked.clear();
    get<QPushButton>(window, "BEnviar")->click();
    // The clock is sent in a single request, with no setup mode around it and no question first.
    EXPECT_EQ(clamp.asked, std::vector<std::string>{"WCL07/03/31 09:05:01"});
    EXPECT_TRUE(recorder.messages.empty());
    clamp.replies["CLR"] = "NAK";
    recorder.answers = {Answer::Yes};
    get<QPushButton>(window, "BBorrar")->click();
    // The failure message has two lines: what could not be done, then the cause with the clamp
    // named. "NAK" is reported as a refusal, just like "ERR".
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "Erase the memory file CLAMPMEM.STD of TSYCLAMP CL00004711? Its 1234 bytes will be lost.",
                              "Error: Unable to delete file\nError: TSYCLAMP CL00004711 refused the request"}));
    recorder.messages.clear();
    clamp.replies["RUN"] = "ERR";
    get<QRadioButton>(window, "RBRun")->click();
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: Unable to run device"});
    // The click has already moved the mark to Run; after the refusal it must go back to Stop,
    // since the clamp did not start.
    EXPECT_TRUE(get<QRadioButton>(window, "RBStop")->isChecked());
    recorder.messages.clear();
    // Shown so that isVisible can tell below whether Exit has closed the window.
    window.show();
    get<QPushButton>(window, "BAceptar")->click(); // on Stop: asked, answered No
    EXPECT_EQ(messages(), std::vector<std::string>{"Warning : Clamp is now on stop mode, do you want to continue?"});
    EXPECT_TRUE(window.isVisible());
    recorder.answers = {Answer::Yes};
    get<QPushButton>(window, "BAceptar")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// A recorder that is running (state 01): Run alone is checked, and Exit leaves without the stop-mode question.
TEST_F(ClampWindow, ARunningRecorderShowsRunAlone) {
    // Set before the window is constructed, because the state is read as it opens.
    clamp.replies["RMO"] = reading("04864146", "00FF", "01F4", "01");
    fieldkit::TWClamp window(nullptr, settings);
    window.show();
    EXPECT_TRUE(get<QRadioButton>(window, "RBRun")->isChecked());
    EXPECT_FALSE(get<QRadioButton>(window, "RBStop")->isChecked());
    // Qt makes radio buttons with the same parent exclude one another unless they are grouped, so
    // checking Run must not clear the frequency buttons.
    EXPECT_TRUE(get<QRadioButton>(window, "RB50")->isChecked()); // the setup's frequency stays as read
    get<QPushButton>(window, "BAceptar")->click();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(recorder.messages.empty()) << messages().front();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ClampWindow, SpeedChangeStaysAtTheNewSpeedWhenLeavingSetupFails) {
    // Starts at 9600 so that choosing the second entry, 19200, is a real change.
    settings.speed = 9600;
    fieldkit::TWClamp window(nullptr, settings);
    clamp.replies["ISSTSYCLAMP"] = "ACK";
    clamp.replies["WRS0008119200"] = "ACK";
    clamp.asked.clear();
    auto* speed = get<QComboBox>(window, "CBSpeed");
    speed->setCurrentIndex(1);
    // Qt emits activated for a person's choice and not for setCurrentIndex, so the test emits it.
    emit speed->activated(1);
    // Request 0 is "ISSTSYCLAMP", which enters setup mode; the speed command comes second.
    EXPECT_EQ(clamp.asked[1], "WRS0008119200");
    EXPECT_EQ(line->line().baud, 19200);
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: Unable to out setup mode"});
    // The box stays on 19200 in spite of the error, because the clamp and the line already run at
    // that speed. Going back to 9600 would show a speed that no longer works.
    EXPECT_EQ(speed->currentIndex(), 1);
}

TEST_F(ClampWindow, DownloadAsksForAnStdNameAndReportsARefusal) {
    fieldkit::TWClamp window(nullptr, settings);
    std::vector<fieldkit::SaveRequest> asked;
    // Takes the place of the file dialog: it keeps what the window asked for and returns a path at
    // once.
    fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest& r) {
        asked.push_back(r);
        return std::string("/nonexistent/clamp.std");
    });
    clamp.replies["SZCCLAMPMEM.STD"] = "ERR";
    get<QPushButton>(window, "BLeer")->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fileName, "CLAMPMEM.STD");
    EXPECT_EQ(asked[0].defaultExtension, "std");
    EXPECT_EQ(asked[0].folder, fieldkit::documentsFolder());
    EXPECT_EQ(asked[0].filters, std::vector<std::string>{"STD Files (*.STD *.std)"});
    // A refusal is an answer, so the request is not repeated.
    EXPECT_EQ(clamp.count("SZCCLAMPMEM.STD"), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: TSYCLAMP CL00004711 refused the request"});
}

TEST_F(ClampWindow, FailuresNameTheClampAndTheirCause) {
    fieldkit::TWClamp window(nullptr, settings);
    fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest&) { return std::string("/nonexistent/clamp.std"); });
    // A download: refused, busy, unanswered, or answered by a sender that never starts.
    const struct {
        // The third case acknowledges the request but sends no file data, which reads to the
        // person the same as no answer at all.
        const char* szc; // nullptr: no answer
        const char* message;
    } downloads[] = {
        {"BSY", "Error: TSYCLAMP CL00004711 is busy"},
        {nullptr, "Error: TSYCLAMP CL00004711 does not answer"},
        {"ACK", "Error: TSYCLAMP CL00004711 does not answer"},
    };
    for (const auto& c : downloads) {
        if (c.szc) clamp.replies["SZCCLAMPMEM.STD"] = c.szc;
        else clamp.replies.erase("SZCCLAMPMEM.STD");
        recorder.messages.clear();
        get<QPushButton>(window, "BLeer")->click();
        EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << (c.szc ? c.szc : "silent");
    }
    // Setup refused before its "CLR": nothing was erased.
    clamp.replies["CLR"] = "BSY";
    recorder.messages.clear();
    recorder.answers = {Answer::Yes};
    get<QPushButton>(window, "BParametros")->click();
    ASSERT_EQ(recorder.messages.size(), 2u);
    // Here "CLR" itself was turned down, so the message must not claim that the file was erased,
    // unlike the refusal one step later in the sequence.
    EXPECT_EQ(recorder.messages[1].text, "Error: TSYCLAMP CL00004711 is busy. The setup was not sent.");
    // An erase the clamp does not answer: said so.
    clamp.replies.erase("CLR");
    // Cleared for each attempt, so that index 1 is this attempt's failure and index 0 its
    // question.
    recorder.messages.clear();
    recorder.answers = {Answer::Yes};
    get<QPushButton>(window, "BBorrar")->click();
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[1].text, "Error: Unable to delete file\nError: TSYCLAMP CL00004711 does not answer");
    // An erase whose reply came garbled but that emptied the memory: the sizes show it, no failure is said.
    clamp.replies["CLR"] = "AC?";
    // Six characters for the size, "     0", then 065536 for the memory: nothing is in use any
    // more. After an unclear reply the window trusts these sizes over the reply.
    clamp.replies["TAMCLAMPMEM.STD"] = "     0065536";
    recorder.messages.clear();
    recorder.answers = {Answer::Yes};
    get<QPushButton>(window, "BBorrar")->click();
    EXPECT_EQ(label(window, "LTamano"), QStringLiteral("Size (Bytes) : 000000"));
    ASSERT_EQ(recorder.messages.size(), 1u); // the question only
    // While a silent clamp is awaited the transfer dialog, with its Cancel, is up already.
    bool shown = false;
    // Runs when a request is written to the line, so a dialog it finds was opened before the wait
    // began. The flag keeps the first success if the request is repeated.
    line->respond([&](fx::comm::MemoryLine&, const fx::comm::Bytes& w) {
        if (std::string(w.begin(), w.end()).find("SZCCLAMPMEM.STD") == std::string::npos) return;
        for (QDialog* d : window.findChildren<QDialog*>(QStringLiteral("TTMonitorInfoDlg")))
            shown = shown || (d->isVisible() && d->findChild<QPushButton*>(QStringLiteral("BCancel")));
    });
    get<QPushButton>(window, "BLeer")->click();
    EXPECT_TRUE(shown);
}

TEST_F(ClampWindow, LiveReadingsErrorAfterFourTimeOutsThenRecover) {
    fieldkit::TWClamp window(nullptr, settings);
    fieldkit::TTMonitorPLKForm form(&window, &window.Device());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Monitoring CLAMPMEM"));
    // The due times below are counted from here, because opening the main window may already have
    // moved the clock.
    const int64_t shown = clock.now_ms();
    form.show();
    // The readings are polled 75 ms apart, so this brings the first one.
    clock.advanceTo(shown + 75);
    EXPECT_EQ(label(form, "LFecha"), QStringLiteral("03/02/2001 04:05:06"));
    EXPECT_EQ(label(form, "LCorriente"), QStringLiteral("255 A"));
    form.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_clamp_monitor.png"));
    clamp.replies.erase("RMO");
    clamp.asked.clear();
    clock.advanceTo(shown + 150);
    // The poll due at 150 ms waits four times 1000 ms inside advanceTo, which leaves the clock
    // 4000 ms beyond the time asked for.
    EXPECT_EQ(clock.now_ms(), shown + 150 + 4000);
    EXPECT_EQ(clamp.count("RMO"), 4u);
    EXPECT_EQ(label(form, "LFecha"), QStringLiteral("Error"));
    EXPECT_EQ(label(form, "LCorriente"), QStringLiteral("Error"));
    // The clock word is one higher than before, which is one second later; 0010 is 16 A.
    clamp.replies["RMO"] = reading("04864147", "0010", "01F4", "00");
    // The next poll comes 75 ms after the failed one ended. Polls that fell due during the long
    // wait are not made up, and a failure does not stop the polling.
    clock.advanceTo(shown + 150 + 4000 + 75);
    EXPECT_EQ(label(form, "LFecha"), QStringLiteral("03/02/2001 04:05:07"));
    EXPECT_EQ(label(form, "LCorriente"), QStringLiteral("16 A"));
    form.accept();
    // -1 means that no timer is pending on the manual clock.
    EXPECT_EQ(clock.nextDue_ms(), -1); // closed: no more polling
}

} // namespace

namespace {

using fxtest::BoxAnswerer;

TEST_F(ClampWindow, KeysEraseNothingEveryLossAsksFirstAndTheTimeTriggerComesBackAsRead) {
    // Trigger between 08:00 (01E0) and 18:30 (0456).
    clamp.replies["RSE"] = "0064" "0001" "01E0" "0456" "0032" "003C" "0000" "0001" "0000" "0000" "0005" "0000";
    for (const char* c : {"CLR", "ISSTSYCLAMP", "FSS"}) clamp.replies[c] = "ACK";
    // The trigger times are minutes of the day: 01E0 is 480, or 8 x 60, and 0456 is 1110, or 18 x
    // 60 + 30. They must go back unchanged.
    const std::string wse = std::string("WSE") + "0064" "0001" "01E0" "0456" "0032" "003C" "0000" "0001" "0000"
                            "0000" "0005" + std::string(60, ' ') + "TSYCLAMP";
    clamp.replies[wse] = "ACK";
    // This test needs message boxes that take key presses and have a default button, which the
    // recorder used elsewhere does not show.
    fxtest::RealBoxes boxes;
    fieldkit::TWClamp window(nullptr, settings);
    fxtest::showActive(window);
    EXPECT_TRUE(get<QCheckBox>(window, "ChkBTime")->isChecked());
    for (const auto& [name, value] :
         {std::pair{"EdHourBegin", 8}, {"EdMinBegin", 0}, {"EdHourEnd", 18}, {"EdMinEnd", 30}}) {
        EXPECT_EQ(get<QSpinBox>(window, name)->value(), value) << name;
        EXPECT_TRUE(get<QSpinBox>(window, name)->isEnabled()) << name;
    }

    // The answers are used in order: three for the erase questions (Return, Escape, Yes), two for
    // the setup questions (Return, Yes), and a last Return to close the report that the setup was
    // changed.
    BoxAnswerer person({BoxAnswerer::key(Qt::Key_Return), BoxAnswerer::key(Qt::Key_Escape),
                        BoxAnswerer::click(QMessageBox::Yes), BoxAnswerer::key(Qt::Key_Return),
                        BoxAnswerer::click(QMessageBox::Yes), BoxAnswerer::key(Qt::Key_Return)});
    clamp.asked.clear();
    // Return, wherever the focus stands, presses no button.
    fxtest::pressAtEveryStop(window, Qt::Key_Return, 40);
    EXPECT_TRUE(clamp.asked.empty()) << clamp.asked.front();
    EXPECT_TRUE(person.seen.empty());

    // Erase by its mnemonic, twice: asked, Return and Escape answer No; then a click and Yes.
    const QString erase =
        QStringLiteral("Erase the memory file CLAMPMEM.STD of TSYCLAMP CL00004711? Its 1234 bytes will be lost.");
    // A mnemonic clicks its button a moment later, as the button shows the press.
    for (size_t asked = 1; asked <= 2; ++asked) {
        fxtest::press(window, Qt::Key_R, Qt::AltModifier);
        // Waits for the box to have been seen and answered, so that the second press does not
        // arrive while the first question is still open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return person.seen.size() == asked; }, 5000)) << asked;
    }
    // Both questions were answered No, by Return on the default button and by Escape, so nothing
    // may have been erased yet.
    EXPECT_EQ(clamp.count("CLR"), 0u);
    fxtest::clickOn(*get<QPushButton>(window, "BBorrar"));
    // The click returns after the box has been answered, so the request can be counted straight
    // away.
    EXPECT_EQ(clamp.count("CLR"), 1u);
    ASSERT_EQ(person.seen.size(), 3u);
    for (const fxtest::SeenBox& b : person.seen) {
        EXPECT_EQ(b.text, erase);
        EXPECT_EQ(b.caption, QStringLiteral("Warning"));
        // No must be the default in all three boxes, so that a stray Return keeps the file.
        EXPECT_EQ(b.returnPresses, QStringLiteral("&No"));
    }

    // Send setup: asked the same way; sent, the trigger goes out as the clamp held it.
    clamp.asked.clear();
    fxtest::press(window, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return person.seen.size() == 4; }, 5000));
    EXPECT_TRUE(clamp.asked.empty());
    fxtest::clickOn(*get<QPushButton>(window, "BParametros"));
    EXPECT_EQ(clamp.count(wse), 1u);
    // Three erase boxes and three from the setup: index 3 is the question answered by Return, 4
    // the one answered Yes, and 5 the report.
    ASSERT_EQ(person.seen.size(), 6u);
    EXPECT_EQ(person.seen[3].text.toStdString(),
              "TSYCLAMP CL00004711: Warning: program will send new setup, current file would be losed. \u00BFDo you "
              "want continue? Its 1234 bytes will be lost.");
    EXPECT_EQ(person.seen[3].returnPresses, QStringLiteral("&No"));
    EXPECT_EQ(person.seen[5].text, QStringLiteral("Setup has been changed correctly"));
    // Sending must leave the trigger on, as the clamp holds it.
    EXPECT_TRUE(get<QCheckBox>(window, "ChkBTime")->isChecked());

    // Escape leaves the window and sends nothing.
    clamp.asked.clear();
    // No box is due here: Escape closes the window without a question and without a request.
    fxtest::press(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(clamp.asked.empty());
}

// A clamp that falls silent: each wait past a second shows the window saying, with the clamp named, what is
// awaited, and its Cancel ends the wait (and what the button does after it) within a second. The window's own
// reads when it opens show the same.
TEST_F(ClampWindow, AWaitOverASecondSaysWhatItAwaitsAndItsCancelEndsIt) {
    const struct {
        const char* button;
        bool asks; // an erase: the question comes first, answered Yes
        const char* what;
    } cases[] = {
        {"BRefrescar", false, "TSYCLAMP CL00004711: reading what the device holds"},
        {"BActualizar", false, "TSYCLAMP CL00004711: reading what the device holds"},
        {"BEnviar", false, "TSYCLAMP CL00004711: sending to the device"},
        {"BEnviarPC", false, "TSYCLAMP CL00004711: sending to the device"},
        {"RBRun", false, "TSYCLAMP CL00004711: sending to the device"},
        {"BBorrar", true, "TSYCLAMP CL00004711: erasing"},
        {"BParametros", true, "TSYCLAMP CL00004711: sending to the device"},
    };
    fieldkit::TWClamp window(nullptr, settings);
    fxtest::showActive(window);
    // Cleared after the window has opened normally; from here on the clamp answers nothing and
    // each button runs into a wait.
    clamp.replies.clear();
    for (const auto& c : cases) {
        recorder.messages.clear();
        // Emptied first, so that no answer left by an earlier button can reply to a question this
        // one should not ask.
        recorder.answers.clear();
        if (c.asks) recorder.answers = {Answer::Yes};
        const int64_t began = clock.now_ms();
        const fxtest::WaitSeen seen = fxtest::cancelTheWait([&] { fxtest::clickOn(*get<QAbstractButton>(window, c.button)); });
        const int64_t ended = clock.now_ms();
        // One window for the whole press: after the Cancel, the repeats and any requests that
        // would follow must not open another.
        EXPECT_EQ(seen.shown, 1) << c.button;
        // These two bounds put the window's appearance between 1000 and 1100 ms after the press,
        // in the manual clock's time.
        EXPECT_GE(seen.shownAt_ms - began, 1000) << c.button;
        EXPECT_LT(seen.shownAt_ms - began, 1100) << c.button;
        // Without the Cancel a silent request would take four waits of 1000 ms, so ending within
        // one second shows that the repeats were dropped too.
        EXPECT_LT(ended - seen.cancelledAt_ms, 1000) << c.button;
        EXPECT_EQ(seen.what.toStdString(), c.what) << c.button;
        EXPECT_EQ(seen.caption, QStringLiteral("Waiting for the device"));
        EXPECT_EQ(seen.cancel, QStringLiteral("&Cancel"));
        EXPECT_FALSE(fxtest::aWaitWindowIsUp()) << c.button;
    }
    // The download's wait: its transfer dialog is up from the request on, and its Cancel ends the wait as well.
    {
        fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest&) { return std::string("/nonexistent/clamp.std"); });
        int64_t cancelledAt = -1;
        // A real Qt timer plays the person. It can fire only if the wait lets Qt's events run,
        // which is also what makes the Cancel button usable.
        QTimer person;
        person.setInterval(1);
        QObject::connect(&person, &QTimer::timeout, [&] {
            // Cancels once; the timer may fire again while the dialog is closing.
            if (cancelledAt >= 0) return;
            for (QDialog* d : window.findChildren<QDialog*>(QStringLiteral("TTMonitorInfoDlg")))
                if (auto* cancel = d->findChild<QPushButton*>(QStringLiteral("BCancel")); d->isVisible() && cancel) {
                    cancelledAt = clock.now_ms();
                    fxtest::clickOn(*cancel);
                }
        });
        recorder.messages.clear();
        person.start();
        fxtest::clickOn(*get<QPushButton>(window, "BLeer"));
        person.stop();
        // Still -1 if no visible transfer dialog with a Cancel button turned up.
        ASSERT_GE(cancelledAt, 0);
        EXPECT_LT(clock.now_ms() - cancelledAt, 1000);
        EXPECT_EQ(clamp.count("SZCCLAMPMEM.STD"), 1u); // not asked again after the Cancel
    }
    // A wait shorter than a second shows nothing.
    clamp.replies["RCL"] = "03/02/01 04:05:06";
    // The clock request is answered again and at once, so there is no window to cancel and the
    // helper finds none.
    const fxtest::WaitSeen quick = fxtest::cancelTheWait([&] { fxtest::clickOn(*get<QPushButton>(window, "BActualizar")); });
    EXPECT_EQ(quick.shown, 0);

    // The window opening on a silent clamp: its reads say so, and Cancel lets it open at once.
    const int64_t began = clock.now_ms();
    // Held outside the lambda, because the constructor does the waiting and the window must live
    // on after the lambda returns.
    std::unique_ptr<fieldkit::TWClamp> opened;
    clamp.replies.clear();
    const fxtest::WaitSeen opening = fxtest::cancelTheWait([&] { opened = std::make_unique<fieldkit::TWClamp>(nullptr, settings); });
    // There is no serial number in this text: the clamp has not yet answered the request that
    // would give it.
    EXPECT_EQ(opening.what.toStdString(), "TSYCLAMP: reading what the device holds");
    EXPECT_LT(opening.shownAt_ms - began, 1100);
    EXPECT_LT(clock.now_ms() - opening.cancelledAt_ms, 1000);
}

// The window as it opens: every control a person reads or presses, the bottom row's Run, Stop, Monitor and Exit
// among them, lies whole inside the window, at least at its own smallest size, with its text.
TEST_F(ClampWindow, EveryControlLiesWholeInsideTheWindow) {
    fieldkit::TWClamp window(nullptr, settings);
    fxtest::showActive(window);
    int seen = 0;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w);
        // Skips hidden controls and Qt's own inner parts, such as the line edit inside a spin box,
        // whose names start with "qt_".
        if (!control || !w->isVisible() || w->objectName().startsWith(QStringLiteral("qt_"))) continue;
        ++seen;
        // Mapped to the window's coordinates, because a control may lie inside a group box or
        // another container.
        const QRect at(w->mapTo(&window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(window.rect().contains(at)) << w->objectName().toStdString();
        // Below its minimum size hint a control would cut off its text, even while its frame lies
        // inside the window.
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_FALSE(b->text().isEmpty()) << w->objectName().toStdString();
        }
    }
    for (const char* name : {"RBRun", "RBStop", "BMonitorizar", "BAceptar"})
        EXPECT_NE(window.findChild<QAbstractButton*>(QLatin1String(name)), nullptr) << name;
    // Keeps the loop from passing with few or no controls examined, for instance if the window
    // were not shown.
    EXPECT_GT(seen, 30);
}

} // namespace
