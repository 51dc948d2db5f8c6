// The Tervana recorder's window and its live values, offscreen, over a scripted recorder on a memory line
// (manual clock).

#include "../memory_ports.h"
#include "../scripted_device.h"

#include "platform/clock.h"
#include "platform/messages.h"
#include "portables/link/Communication.h"
#include "portables/link/telegram.h"
#include "portables/plugin/TTervanaMonitor.h"
#include "portables/plugin/TWTervana.h"
#include "portables/plugin/TWXJ4.h"
#include "tests/portables/plugin/real_boxes.h"
#include "tests/portables/plugin/wait_watch.h"
#include "tests/support/keys.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <clocale>
#include <filesystem>

namespace {

using Answer = fx::messages::Answer;
using Commands = std::vector<std::string>;

// What the scripted recorder answers, by command. Most numbers are four hex digits: "RVN" 0898 is
// 2200, shown as 220.0 volts, and "RTR" 0384 is 900. "RNC" names the campaign slot in use, so the
// window goes on to ask for "RLC3". A command without an entry gets no answer at all, and tests
// erase entries to make the recorder fall silent.
const std::map<std::string, std::string> kRecorder = {
    {"IDF", "TV00000042"}, {"VER", "V1.00 "}, {"RCL", "03/02/26 04:05:06"},
    {"RSI", "0"},    {"RVN", "0898"}, {"RHN", "01F4"}, {"RPA", "0100"}, {"RCV", "0001"},
    {"RCI", "0002"}, {"RCH", "0003"}, {"RTR", "0384"}, {"RDS", "0000"}, {"RUV", "000A"},
    {"RUQ", "0032"}, {"RUU", "0014"}, {"RNC", "0003"}, {"RLC3", "AE11122222333444444445555U001   "},
    {"RTT", "01/02/24 09:00:00 02/02/24 10:00:00"},
};

// The setup the window sends for kRecorder as read, the trigger given.
Commands setupSent(const std::string& trigger, const std::string& campaign = "AE11122222333444444445555U001   ") {
    // Each value goes back under the W form of its command as it was read, between "ISS" and
    // "FSS". Tests compare the whole list, so the order counts. One test also overwrites entries
    // 12 and 13, the slot number and the campaign text, and a command put in before them would
    // shift those indexes.
    return {"ISS",     "WVN0898", "WHN01F4", "WPA0100", "WCV0001", "WCI0002", "WCH0003", "WTR0384",
            "WDS0000", "WUV000A", "WUQ0032", "WUU0014", "WNC0003", "WLC0003" + campaign, trigger, "FSS"};
}

// The window under test talks over the memory line to the scripted recorder, which answers from
// "replies" and notes each command in "asked". Timeouts and timers run on the manual clock, so a
// wait of 20 seconds costs the test no such time. The clock is declared before the ports, which
// take its address. Opening a window fills "asked" with its first read, so tests clear the list
// before the action they look at.
struct TervanaWindow : ::testing::Test {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports{&clock};
    std::shared_ptr<fx::comm::MemoryLine> line = ports.add();
    fxtest::ScriptedDevice recorder;
    fx::messages::Recorder messages;
    fieldkit::TCommPar settings;
    void SetUp() override {
        recorder.attach(*line);
        recorder.replies = kRecorder;
        settings.speed = 19200;
    }
    void TearDown() override {
        fieldkit::setSaveDialog(nullptr);
        fieldkit::setDialogRunner(nullptr);
    }
    // Gives an "ACK" to exactly these commands. One sent with another value has no entry, stays
    // unanswered and makes the send fail, so a wrong telegram cannot pass unnoticed.
    void acknowledge(const Commands& commands) {
        for (const auto& c : commands) recorder.replies[c] = "ACK";
    }
    template <class W>
    static W* get(QWidget& w, const char* name) {
        // A missing child is reported by its name here. EXPECT is used because ASSERT cannot stand
        // in a function that returns a value.
        auto* child = w.findChild<W*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static std::string text(QWidget& w, const char* name) { return get<QLabel>(w, name)->text().toStdString(); }
    // The texts of all messages so far, in order. Comparing the whole list with the one expected
    // text also catches a message too many.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& m : messages.messages) out.push_back(m.text);
        return out;
    }
    void click(QWidget& w, const char* name) { get<QPushButton>(w, name)->click(); }
};

TEST_F(TervanaWindow, ShowsIdentityClockAndTheBlock) {
    // Taken before the window opens, to check below that opening and reading leave the process's
    // working folder as it was.
    const auto folder = std::filesystem::current_path();
    fieldkit::TWTervana window(nullptr, settings);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tervana setup"));
    EXPECT_EQ(text(window, "LNumeroSerie"), "Serial number : TV00000042");
    EXPECT_EQ(text(window, "LVersion"), "Version : V1.00 ");
    // The recorder writes day/month/year: "03/02/26" is 3 February 2026. Taken as month first it
    // would come out as 2 March.
    EXPECT_EQ(get<QDateEdit>(window, "DTDate")->date(), QDate(2026, 2, 3));
    EXPECT_EQ(get<QTimeEdit>(window, "DTTime")->time(), QTime(4, 5, 6));
    // 0898 hex is 2200 in tenths of a volt. The fields that follow come from hex in the same way,
    // such as 0032 as 50, but the primary current does not: its "0100" shows as 100 and not as
    // 256.
    EXPECT_EQ(get<QLineEdit>(window, "ETensionNominal")->text(), QStringLiteral("220.0"));
    EXPECT_EQ(get<QLineEdit>(window, "EPeriodo")->text(), QStringLiteral("900"));
    EXPECT_EQ(get<QLineEdit>(window, "EPrimarioCorriente")->text(), QStringLiteral("100"));
    EXPECT_EQ(get<QLineEdit>(window, "ECteTiempoHz")->text(), QStringLiteral("3"));
    EXPECT_EQ(get<QLineEdit>(window, "EUmbralC")->text(), QStringLiteral("50"));
    // 01F4 hex is 500 tenths, 50.0 Hz, which selects this button.
    EXPECT_TRUE(get<QRadioButton>(window, "RB50")->isChecked());
    EXPECT_TRUE(get<QRadioButton>(window, "RBTHD")->isChecked());
    // "RSI" answered "0", which is hold mode. The answer "1" selects RBRun and blocks most
    // actions, as the run mode test shows.
    EXPECT_TRUE(get<QRadioButton>(window, "RBStop")->isChecked());
    EXPECT_EQ(get<QComboBox>(window, "CBCampanya")->currentIndex(), 3);
    EXPECT_EQ(text(window, "LCampanya"), "AE11122222333444444445555U001   ");
    EXPECT_TRUE(get<QCheckBox>(window, "ChkBTime")->isChecked());
    EXPECT_EQ(get<QDateEdit>(window, "DTPBeginDate")->date(), QDate(2024, 2, 1));
    EXPECT_EQ(get<QTimeEdit>(window, "DTPEndTime")->time(), QTime(10, 0, 0));
    EXPECT_EQ(get<QComboBox>(window, "CVelocidad")->currentIndex(), 1);
    EXPECT_EQ(std::filesystem::current_path(), folder);
    EXPECT_TRUE(messages.messages.empty());
    // Keeps a picture of the window for someone to look at. Its result is not checked, so a failed
    // save does not fail the test.
    window.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_tervana.png"));
    // A speed of 38400 selects no item; a failed read says so.
    settings.speed = 38400;
    // Without its entry "RUV" goes unanswered in the middle of the block. The user gets one
    // message for the whole read and not one per value.
    recorder.replies.erase("RUV");
    fieldkit::TWTervana other(nullptr, settings);
    EXPECT_EQ(get<QComboBox>(other, "CVelocidad")->currentIndex(), -1);
    EXPECT_EQ(shown(), Commands{"Tervana setup couldn't be readed"});
}

TEST_F(TervanaWindow, NominalVoltageChecksWhateverTheLocale) {
    // Copied into a string because the pointer from setlocale() may be overwritten by the next
    // call, and the last line of the test needs the old name.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // German writes the decimal comma, so a conversion that follows the C locale would stop at the
    // point in "280.1" and take it for 280, within the range. Where this locale is not installed,
    // setlocale() changes nothing and the checks run in the current one.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    fieldkit::TWTervana window(nullptr, settings);
    struct Case {
        const char* typed;
        bool passes;
    };
    // The upper limit itself passes and a tenth above it does not. 179.99 fails, so the value is
    // not rounded to 180.0 before the check. A comma is as good as a point, and an empty field is
    // out of range.
    for (const Case& c : {Case{"280.0", true}, Case{"280.1", false}, Case{"179.99", false}, Case{"250,5", true},
                          Case{"", false}}) {
        messages.messages.clear();
        get<QLineEdit>(window, "ETensionNominal")->setText(QLatin1String(c.typed));
        // False in every case, since no answer is queued and the question then counts as answered
        // No. Which of the two texts appears tells whether the voltage passed.
        EXPECT_FALSE(window.CheckSetup()) << c.typed; // answered No
        EXPECT_EQ(shown(), Commands{c.passes ? "Tervana TV00000042: Files stored in device will be removed. Continue?"
                                             : "Nominal voltage out of range (180.0 - 280.0)"})
            << c.typed;
    }
    // Only Yes sends; with the trigger cleared it goes out disabled.
    get<QLineEdit>(window, "ETensionNominal")->setText(QStringLiteral("220.0"));
    get<QCheckBox>(window, "ChkBTime")->click();
    const Commands sent = setupSent("WTT00/00/00 00:00:00 00/00/00 00:00:00");
    acknowledge(sent);
    recorder.asked.clear();
    click(window, "BParametros");
    // The first click gets no Yes, so not even "ISS" goes out. The second, with Yes queued, sends
    // the full list.
    EXPECT_TRUE(recorder.asked.empty());
    messages.answers = {Answer::Yes};
    click(window, "BParametros");
    EXPECT_EQ(recorder.asked, sent);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(TervanaWindow, RunModeRefusesBeforeAnyTelegram) {
    // Set before the window opens, because the window learns the mode from its first read.
    recorder.replies["RSI"] = "1";
    fieldkit::TWTervana window(nullptr, settings);
    EXPECT_TRUE(get<QRadioButton>(window, "RBRun")->isChecked());
    bool dialog = false;
    fieldkit::setDialogRunner([&](QDialog&) {
        dialog = true;
        return 0;
    });
    recorder.asked.clear();
    for (const char* button : {"BEnviarPC", "BEnviar", "BParametros", "BLeer"}) {
        messages.messages.clear();
        // Yes is queued so that a question, where a button asks one, cannot be what stops the
        // action. The refusal is then looked for as the last message, after any question.
        messages.answers = {Answer::Yes};
        click(window, button);
        EXPECT_EQ(shown().back(), "This action requires hold mode") << button;
    }
    messages.messages.clear();
    auto* speed = get<QComboBox>(window, "CVelocidad");
    // The signal comes without a change of index, as if item 0 had been chosen. The box must still
    // stand at item 1, the speed in use.
    emit speed->activated(0);
    EXPECT_EQ(shown(), Commands{"This action requires hold mode"});
    EXPECT_EQ(speed->currentIndex(), 1);
    EXPECT_TRUE(recorder.asked.empty());
    EXPECT_FALSE(dialog);
    // Reading the clock works in run mode.
    recorder.replies["RCL"] = "31/12/75 23:59:58";
    messages.messages.clear();
    click(window, "BActualizar");
    EXPECT_EQ(get<QDateEdit>(window, "DTDate")->date(), QDate(1975, 12, 31));
    recorder.replies["RCL"] = "01/01/74 00:00:00";
    click(window, "BActualizar");
    EXPECT_EQ(get<QDateEdit>(window, "DTDate")->date(), QDate(2074, 1, 1));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(TervanaWindow, SpeedChangeAndItsRefusal) {
    settings.speed = 9600;
    fieldkit::TWTervana window(nullptr, settings);
    // The new speed stands at the end of the "WRS" command, here 19200. The change is bracketed by
    // "ISS" and "FSS" like any other write.
    acknowledge({"ISS", "WRS0008119200", "FSS"});
    recorder.asked.clear();
    auto* speed = get<QComboBox>(window, "CVelocidad");
    speed->setCurrentIndex(1);
    emit speed->activated(1);
    EXPECT_EQ(recorder.asked, (Commands{"ISS", "WRS0008119200", "FSS"}));
    // The port and the window's settings must both follow. If either stayed at 9600, the two ends
    // would no longer understand each other or the next opening would use the old speed.
    EXPECT_EQ(line->line().baud, 19200);
    EXPECT_EQ(window.Settings().speed, 19200);
    EXPECT_TRUE(messages.messages.empty());
    // The way back to 9600 is refused. "FSS" is sent all the same, the port stays at 19200, and
    // the box returns to item 1 so that it shows the speed really in use.
    recorder.replies["WRS0008109600"] = "ERR";
    recorder.asked.clear();
    speed->setCurrentIndex(0);
    emit speed->activated(0);
    EXPECT_EQ(recorder.asked, (Commands{"ISS", "WRS0008109600", "FSS"}));
    EXPECT_EQ(line->line().baud, 19200);
    EXPECT_EQ(speed->currentIndex(), 1);
    EXPECT_EQ(shown(), Commands{"Communications speed couldn't be changed"});
}

TEST_F(TervanaWindow, CampaignTextSentIsTheLastOneRead) {
    fieldkit::TWTervana window(nullptr, settings);
    auto* campaign = get<QComboBox>(window, "CBCampanya");
    // A failed read shows the placeholder; the next send still carries the text read before.
    campaign->setCurrentIndex(5);
    emit campaign->activated(5);
    EXPECT_EQ(text(window, "LCampanya"), "<undefined>");
    EXPECT_EQ(shown(), Commands{"Selected campaign description couldn't be readed"});
    Commands sent = setupSent("WTT01/02/24 09:00:00 02/02/24 10:00:00");
    // Entries 12 and 13 of the list: the slot number is the newly chosen 5, while the text is
    // still the one read from slot 3. The placeholder in the label is never sent.
    sent[12] = "WNC0005";
    sent[13] = "WLC0005AE11122222333444444445555U001   ";
    acknowledge(sent);
    recorder.asked.clear();
    messages.answers = {Answer::Yes};
    click(window, "BParametros");
    EXPECT_EQ(recorder.asked, sent);
    // A short reply is filled with blanks, in the label and in the next send.
    recorder.replies["RLC5"] = "ABC";
    emit campaign->activated(5);
    EXPECT_EQ(text(window, "LCampanya"), "ABC" + std::string(29, ' '));
    EXPECT_EQ(window.Device().campaignText, "ABC" + std::string(29, ' '));
    // A text that cannot travel in a telegram is refused before anything is sent.
    for (const char* reply : {"AB$C", "Atl\xE1ntica"}) {
        recorder.replies["RLC5"] = reply;
        emit campaign->activated(5);
        recorder.asked.clear();
        messages.messages.clear();
        messages.answers = {Answer::Yes};
        click(window, "BParametros");
        EXPECT_TRUE(recorder.asked.empty()) << reply;
        EXPECT_EQ(shown().back(), "Setup couldn't be sended to device") << reply;
    }
}

TEST_F(TervanaWindow, FailedSendStillLeavesSetupMode) {
    fieldkit::TWTervana window(nullptr, settings);
    // The first write is accepted and the second refused. The list expected below stops at
    // "WHN01F4" and goes straight to "FSS", so the later values are not tried and the recorder is
    // not left in setup mode.
    acknowledge({"ISS", "WVN0898", "FSS"});
    recorder.replies["WHN01F4"] = "ERR";
    recorder.asked.clear();
    messages.answers = {Answer::Yes};
    click(window, "BParametros");
    EXPECT_EQ(recorder.asked, (Commands{"ISS", "WVN0898", "WHN01F4", "FSS"}));
    EXPECT_EQ(shown().back(), "Setup couldn't be sended to device");
    // "ISS" refused: said with the recorder named, "FSS" sent.
    recorder.replies["ISS"] = "ERR";
    recorder.asked.clear();
    messages.messages.clear();
    messages.answers = {Answer::Yes};
    click(window, "BParametros");
    // No value is written after a refused "ISS", yet "FSS" still follows.
    EXPECT_EQ(recorder.asked, (Commands{"ISS", "FSS"}));
    // The question and the error. ASSERT, because the next line takes the second entry.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1], "Error: Tervana TV00000042 refused the request");
}

TEST_F(TervanaWindow, LiveValuesAndTheirPasses) {
    // Raw answers for the live values, with the scale differing by command: "RII" 000003E8 is 1000
    // and shows as 1.000, "CFI" 0062 is 98 and shows as 0.98, "RDI" 0012 is 18 and shows as 1.8.
    // "WAI" FFFFFF9C is a signed 32-bit number, -100.
    const std::map<std::string, std::string> live = {
        {"RVI", "0898"}, {"RII", "000003E8"}, {"WAI", "FFFFFF9C"}, {"WRI", "00000010"},
        {"WPI", "00000011"}, {"CFI", "0062"}, {"RHI", "01F4"}, {"RFI", "0005"},
        {"RDI", "0012"}, {"RVQ", "03E8"}, {"RUS", "00000002"}, {"RUI", "00000001"}};
    fieldkit::TWTervana window(nullptr, settings);
    // Before its first value each label shows its command.
    {
        // None of the live commands has an answer yet, so the first pass brings no value and the
        // labels keep their initial texts. The block closes this monitor before the second one
        // opens on the same device.
        fieldkit::TTervanaMonitor monitor(&window, &window.Device());
        EXPECT_EQ(text(monitor, "LRVI"), "RVI");
        EXPECT_EQ(text(monitor, "LRUI"), "RUI");
        monitor.done(QDialog::Accepted);
    }
    for (const auto& [c, v] : live) recorder.replies[c] = v;
    // Opened with the answers in place. The first pass is over when the constructor returns, so
    // the labels can be read at once.
    fieldkit::TTervanaMonitor monitor(&window, &window.Device());
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Monitoring"));
    EXPECT_EQ(text(monitor, "LTension"), "Voltage (V)");
    const Commands expected = {"220.0", "1.000", "-100", "16", "17", "0.98", "50.0", "0.5", "1.8", "100.0", "2", "1"};
    const char* labels[] = {"LRVI", "LRII", "LWAI", "LWRI", "LWPI", "LCFI", "LRHI", "LRFI", "LRDI", "LRVQ", "LRUS", "LRUI"};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(text(monitor, labels[i]), expected[i]) << labels[i];
    monitor.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_tervana_monitor.png"));
    // Second pass: "RHI" silent; the values before it change, those from it on keep their texts.
    const int64_t first = clock.now_ms();
    EXPECT_EQ(clock.nextDue_ms(), first + 1000);
    recorder.replies["RVI"] = "0899";
    // 614.39 shows that this value is read without a sign: EFFF is 61439, while as a signed 16-bit
    // number it would come out negative.
    recorder.replies["CFI"] = "EFFF";
    // Would show as 0.6 if it were asked for. The label staying at 0.5 shows that the pass ended
    // at the silent "RHI".
    recorder.replies["RFI"] = "0006";
    recorder.replies.erase("RHI");
    recorder.asked.clear();
    clock.advanceTo(first + 999);
    EXPECT_TRUE(recorder.asked.empty());
    clock.advanceTo(first + 1000);
    // One request and three repeats before the pass gives up. At 5000 ms each they take the 20
    // seconds that the clock shows below.
    EXPECT_EQ(recorder.count("RHI"), 4u);
    EXPECT_EQ(recorder.count("RFI"), 0u);
    EXPECT_EQ(text(monitor, "LRVI"), "220.1");
    EXPECT_EQ(text(monitor, "LCFI"), "614.39");
    EXPECT_EQ(text(monitor, "LRHI"), "50.0");
    EXPECT_EQ(text(monitor, "LRFI"), "0.5");
    // The next pass starts 1000 ms after this one ended, not on the old beat.
    const int64_t ended = clock.now_ms();
    EXPECT_EQ(ended, first + 1000 + 4 * 5000);
    // Counted from the end of the pass, so a slow recorder gets its full second of rest and passes
    // cannot pile up.
    EXPECT_EQ(clock.nextDue_ms(), ended + 1000);
    recorder.asked.clear();
    clock.advanceTo(ended + 999);
    EXPECT_TRUE(recorder.asked.empty());
    clock.advanceTo(ended + 1000);
    EXPECT_EQ(recorder.count("RVI"), 1u);
    monitor.done(QDialog::Accepted);
    // Nothing is due any more: closing the monitor also stops its timer, which would otherwise go
    // on asking the device.
    EXPECT_EQ(clock.nextDue_ms(), -1);
}

} // namespace

namespace {

TEST_F(TervanaWindow, KeysSendNothingAndSendSetupAsksNamingTheRecorder) {
    using fxtest::BoxAnswerer;
    // This test needs real message boxes, since the keys and the default button are what it
    // checks. The recorded answers used elsewhere would pass them by.
    fxtest::RealBoxes boxes;
    fieldkit::TWTervana window(nullptr, settings);
    fxtest::showActive(window);
    // The keys are used up in order, Return for the first box and Escape for the second. That
    // "seen" is still empty after the round of Return presses shows that no box came up there.
    BoxAnswerer person({BoxAnswerer::key(Qt::Key_Return), BoxAnswerer::key(Qt::Key_Escape)});
    recorder.asked.clear();
    // Return, wherever the focus stands, presses no button.
    fxtest::pressAtEveryStop(window, Qt::Key_Return, 40);
    EXPECT_TRUE(recorder.asked.empty()) << recorder.asked.front();
    EXPECT_TRUE(person.seen.empty());
    // Send setup removes the recorder's files: asked first, and Return and Escape answer No.
    for (int i = 0; i < 2; ++i) fxtest::clickOn(*get<QPushButton>(window, "BParametros"));
    EXPECT_TRUE(recorder.asked.empty()) << recorder.asked.front();
    ASSERT_EQ(person.seen.size(), 2u);
    for (const fxtest::SeenBox& b : person.seen) {
        EXPECT_EQ(b.text, QStringLiteral("Tervana TV00000042: Files stored in device will be removed. Continue?"));
        // The button that Return would press. With No as the default, a careless Return cannot
        // remove the files.
        EXPECT_EQ(b.returnPresses, QStringLiteral("&No"));
    }
    fxtest::press(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(recorder.asked.empty());
}

// A recorder that falls silent: Refresh, Read clock and Send clock each show, past a second, the wait naming the
// recorder and what is awaited, and the wait's Cancel ends it within a second.
TEST_F(TervanaWindow, AWaitOverASecondSaysWhatItAwaitsAndItsCancelEndsIt) {
    fieldkit::TWTervana window(nullptr, settings);
    fxtest::showActive(window);
    // Silenced after the window has opened, so the serial number is already known and the wait can
    // name the recorder.
    recorder.replies.clear();
    const struct {
        const char* button;
        const char* what;
    } cases[] = {
        {"BRefrescar", "Tervana TV00000042: reading what the device holds"},
        {"BActualizar", "Tervana TV00000042: reading what the device holds"},
        {"BEnviar", "Tervana TV00000042: sending to the device"},
    };
    for (const auto& c : cases) {
        const int64_t began = clock.now_ms();
        // Runs the click and cancels the wait that it brings up, noting what the wait window said
        // and when it came and went.
        const fxtest::WaitSeen seen =
            fxtest::cancelTheWait([&] { fxtest::clickOn(*get<QPushButton>(window, c.button)); });
        EXPECT_EQ(seen.shown, 1) << c.button;
        // The wait must not flash up for short exchanges, so it appears no sooner than 1000 ms
        // after the click and less than 100 ms later than that.
        EXPECT_GE(seen.shownAt_ms - began, 1000) << c.button;
        EXPECT_LT(seen.shownAt_ms - began, 1100) << c.button;
        // One unanswered request lasts 5000 ms, as the live values test shows, so ending within a
        // second means that Cancel breaks into the running request and does not sit it out.
        EXPECT_LT(clock.now_ms() - seen.cancelledAt_ms, 1000) << c.button;
        EXPECT_EQ(seen.what.toStdString(), c.what);
        EXPECT_EQ(seen.caption, QStringLiteral("Waiting for the device"));
        EXPECT_EQ(seen.cancel, QStringLiteral("&Cancel"));
        // A window left standing here would disturb the next case.
        EXPECT_FALSE(fxtest::aWaitWindowIsUp()) << c.button;
    }
}

} // namespace
