// The Tervana recorder's download, variables and campaign dialogs, offscreen, over a scripted recorder on a
// memory line (manual clock), with the campaign files in the test's data folder.

#include "../memory_ports.h"
#include "../scripted_device.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "portables/link/Communication.h"
#include "portables/link/campaigns.h"
#include "portables/link/tervana.h"
#include "portables/plugin/TCampaignDlg.h"
#include "portables/plugin/TCampaignsDlg.h"
#include "portables/plugin/TSelectVarTervanaDlg.h"
#include "portables/plugin/TTDownloadTervanaDlg.h"
#include "portables/plugin/TWTervana.h"
#include "portables/plugin/TWXJ4.h"
#include "tests/portables/plugin/real_boxes.h"
#include "tests/support/fxtest.h"
#include "tests/support/keys.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Answer = fx::messages::Answer;
using Commands = std::vector<std::string>;

// One campaign text, 32 characters wide. From index 0: company A, measuring point type E, 111,
// 22222, 333, eight 4s, the SE number 5555 at 21 to 24, the zone U at 25, the clamp type 001 at 26
// to 28, then three spaces of padding.
const std::string kText = "AE11122222333444444445555U001   ";

// Members are built in the order written and destroyed in reverse, and that order matters: the
// ports take the clock's address, the line comes from the ports, and the device goes first at the
// end, while everything under it still stands.
struct TervanaDialogs : ::testing::Test {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports{&clock};
    std::shared_ptr<fx::comm::MemoryLine> line = ports.add();
    fxtest::ScriptedDevice recorder;
    fx::messages::Recorder messages;
    fieldkit::TDevTervana device;
    // Each test starts with no campaign copies and no campaign.ini, so whatever it finds there it
    // wrote itself. A failed Connect is fatal here, and googletest then skips the test body.
    void SetUp() override {
        recorder.attach(*line);
        ASSERT_TRUE(device.Connect(fieldkit::TCommPar{}));
        device.serial = "TV00000042";
        std::error_code ec;
        fs::remove_all(fs::path(fx::files::dataFolder()) / "Tervana", ec);
        fs::remove(fx::files::dataFile("campaign.ini"), ec);
        // Slots 0 to 8 answer "C0" to "C8" and slot 9 answers "ABC", so a slot read or shown in
        // the wrong place gives a different text.
        for (int n = 0; n < 10; ++n) recorder.replies["RLC" + std::to_string(n)] = n == 9 ? "ABC" : "C" + std::to_string(n);
    }
    // Both hooks outlive a test, while the lambdas put in them refer to the test's local
    // variables. They are cleared here so that they go even when an assertion ends a test early.
    void TearDown() override {
        fieldkit::setSaveDialog(nullptr);
        fieldkit::setDialogRunner(nullptr);
    }
    void acknowledge(const Commands& commands) {
        for (const auto& c : commands) recorder.replies[c] = "ACK";
    }
    // Finds a child by its object name. The check is EXPECT_ because the ASSERT_ macros can't be
    // used in a function that returns a value.
    template <class W>
    static W* get(QWidget& w, const char* name) {
        auto* child = w.findChild<W*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static std::string text(QWidget& w, const char* name) { return get<QLabel>(w, name)->text().toStdString(); }
    static void click(QWidget& w, const char* name) { get<QPushButton>(w, name)->click(); }
    // Only the texts, in the order they were reported. They pile up until a test clears
    // messages.messages, so a comparison covers everything since the last clear.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& m : messages.messages) out.push_back(m.text);
        return out;
    }
    // Worked out again at each call, so it follows device.serial when a test changes recorders.
    std::string cachePath() const { return fieldkit::CampaignCachePath(device.serial); }
};

TEST_F(TervanaDialogs, SizesAndTheirLimits) {
    // The reply is two six-digit numbers, the bytes used and the total: 000131 and 000999 show as
    // "131 of 999". The POF size has no reply yet, hence its placeholder below.
    recorder.replies["TAMTERVANA.STD"] = "000131000999";
    {
        fieldkit::TTDownloadTervanaDlg dialog(nullptr, &device);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Download setup"));
        EXPECT_EQ(text(dialog, "LSTDInfo"), "(131 of 999 bytes)");
        EXPECT_EQ(text(dialog, "LPOFInfo"), "<undefined>");
        dialog.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_tervana_download.png"));
    }
    // One press of download: the sizes the recorder reports, the boxes ticked, and the refusal
    // expected.
    struct Case {
        int stdSize, pofSize;
        bool std, pof;
        const char* refusal; // nullptr: accepted
    };
    // Each limit is tried on both sides: an STD file passes from 131 bytes (130 is refused), a POF
    // file from 35 (34 is refused). Only a ticked file is judged, so 131 with an unticked POF of 0
    // bytes is accepted.
    const Case cases[] = {
        {130, 999, true, false, "STD file couldn't be readed"}, {131, 0, true, false, nullptr},
        {999, 34, true, true, "POF file couldn't be readed"},   {999, 35, true, true, nullptr},
        {0, 35, false, true, nullptr},                          {0, 34, false, true, "POF file couldn't be readed"},
    };
    for (const Case& c : cases) {
        char stdReply[16], pofReply[16];
        // Puts the size in the recorder's own form: 34 becomes "000034000999", twelve characters,
        // which fit the buffer with their terminator.
        std::snprintf(stdReply, sizeof stdReply, "%06d000999", c.stdSize);
        std::snprintf(pofReply, sizeof pofReply, "%06d000999", c.pofSize);
        recorder.replies["TAMTERVANA.STD"] = stdReply;
        recorder.replies["TAMTERVANA.POF"] = pofReply;
        messages.messages.clear();
        fieldkit::TTDownloadTervanaDlg dialog(nullptr, &device);
        // A new dialog has STD ticked and POF not, so a click here unticks the first and the next
        // line's click ticks the second.
        if (!c.std) get<QCheckBox>(dialog, "CBSTD")->click();
        if (c.pof) get<QCheckBox>(dialog, "CBPOF")->click();
        click(dialog, "BLeer");
        // A refusal leaves the dialog open, and its result stays at the 0 that a QDialog starts
        // with.
        EXPECT_EQ(dialog.result(), c.refusal ? 0 : int(QDialog::Accepted)) << c.stdSize << " " << c.pofSize;
        EXPECT_EQ(shown(), c.refusal ? Commands{c.refusal} : Commands{}) << c.stdSize << " " << c.pofSize;
        EXPECT_EQ(dialog.downloadStd, c.std);
        EXPECT_EQ(dialog.downloadPof, c.pof);
    }
}

// The end must come strictly after the beginning, with date and time taken together, and the range
// fields are usable only once the partial box is ticked.
TEST_F(TervanaDialogs, PartialRange) {
    recorder.replies["TAMTERVANA.STD"] = "000500000999";
    struct Case {
        QDate endDate;
        QTime begin, end;
        bool accepted;
    };
    const QDate day(2024, 2, 1);
    // On one day, 10:00 to 09:00 and 10:00 to 10:00 are refused and 09:00 to 10:00 passes. 23:00
    // to 01:00 passes because the end is on the next day, which a comparison of the times alone
    // would refuse.
    const Case cases[] = {
        {day, QTime(10, 0), QTime(9, 0), false},
        {day, QTime(10, 0), QTime(10, 0), false},
        {day, QTime(9, 0), QTime(10, 0), true},
        {day.addDays(1), QTime(23, 0), QTime(1, 0), true},
    };
    for (const Case& c : cases) {
        messages.messages.clear();
        fieldkit::TTDownloadTervanaDlg dialog(nullptr, &device);
        EXPECT_FALSE(get<QDateEdit>(dialog, "DTPBeginDate")->isEnabled());
        get<QCheckBox>(dialog, "CBPartial")->click();
        EXPECT_TRUE(get<QDateEdit>(dialog, "DTPBeginDate")->isEnabled());
        get<QDateEdit>(dialog, "DTPBeginDate")->setDate(day);
        get<QTimeEdit>(dialog, "DTPBeginTime")->setTime(c.begin);
        get<QDateEdit>(dialog, "DTPEndDate")->setDate(c.endDate);
        get<QTimeEdit>(dialog, "DTPEndTime")->setTime(c.end);
        click(dialog, "BLeer");
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.begin.toString().toStdString();
        EXPECT_EQ(shown(), c.accepted ? Commands{} : Commands{"End date must be greater than end date"});
        if (c.accepted) {
            EXPECT_TRUE(dialog.partial);
            EXPECT_EQ(dialog.beginDate, day);
            EXPECT_EQ(dialog.endTime, c.end);
        }
    }
}

TEST_F(TervanaDialogs, EraseAndRunMode) {
    // These sizes must be in place before the dialog is built, since it reads them as it opens and
    // the delete questions quote them.
    recorder.replies["TAMTERVANA.STD"] = "000500000999";
    recorder.replies["TAMTERVANA.POF"] = "000100000999";
    fieldkit::TTDownloadTervanaDlg dialog(nullptr, &device);
    recorder.replies["CL0"] = "ACK";
    recorder.replies["CL1"] = "ERR";
    // Changed after the dialog has read 500: the question still says 500, and the label falls to 0
    // only because the sizes are asked again after the delete.
    recorder.replies["TAMTERVANA.STD"] = "000000000999";
    recorder.asked.clear();
    messages.answers = {Answer::Yes, Answer::Yes};
    click(dialog, "BBorrarSTD");
    // An accepted erase is followed by a fresh reading of both sizes, not just that of the erased
    // file.
    EXPECT_EQ(recorder.asked, (Commands{"CL0", "TAMTERVANA.STD", "TAMTERVANA.POF"}));
    EXPECT_EQ(text(dialog, "LSTDInfo"), "(0 of 999 bytes)");
    recorder.asked.clear();
    click(dialog, "BBorrarPOF");
    // A refused erase reads no sizes again, so the label keeps its 100 bytes.
    EXPECT_EQ(recorder.asked, Commands{"CL1"});
    EXPECT_EQ(text(dialog, "LPOFInfo"), "(100 of 999 bytes)");
    EXPECT_EQ(shown(), (Commands{"Delete the STD file of Tervana TV00000042? Its 500 bytes will be lost.",
                                 "STD file deleted successfully",
                                 "Delete the POF file of Tervana TV00000042? Its 100 bytes will be lost.",
                                 "POF file not deleted"}));
    // No is the default button, so an absent-minded Return deletes nothing.
    EXPECT_EQ(messages.messages[0].buttons, fx::messages::Buttons::YesNoDefaultNo);
    // In run mode neither the sizes nor an erase are asked.
    device.runState = 1;
    messages.messages.clear();
    recorder.asked.clear();
    // Opening the dialog and pressing delete give two refusals between them, and the recorder
    // hears nothing.
    fieldkit::TTDownloadTervanaDlg running(nullptr, &device);
    click(running, "BBorrarSTD");
    EXPECT_TRUE(recorder.asked.empty());
    EXPECT_EQ(shown(), (Commands{"This action requires hold mode", "This action requires hold mode"}));
}

TEST_F(TervanaDialogs, KeysDeleteNothingAndADeleteAsksNamingTheRecorder) {
    using fxtest::BoxAnswerer;
    recorder.replies["TAMTERVANA.STD"] = "000500000999";
    recorder.replies["TAMTERVANA.POF"] = "000100000999";
    acknowledge({"CL0", "CL1"});
    // The fixture's recorder of messages only takes prepared answers. Which button Return or
    // Escape presses can be seen only on real boxes, which stay in place until the test ends.
    fxtest::RealBoxes boxes;
    // Return downloads and Escape leaves, wherever the focus stands, the delete buttons included.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // Eight starting points for the focus, zero to seven Tabs in, for each key. The dialog is
        // built anew every time because the key closes it.
        for (int tabs = 0; tabs < 8; ++tabs) {
            fieldkit::TTDownloadTervanaDlg dialog(nullptr, &device);
            fxtest::showActive(dialog);
            for (int t = 0; t < tabs; ++t) fxtest::press(dialog, Qt::Key_Tab);
            // Opening the dialog asked for the sizes. Clearing after that leaves only what the key
            // itself causes.
            recorder.asked.clear();
            fxtest::press(dialog, key);
            EXPECT_EQ(dialog.result(), key == Qt::Key_Escape ? int(QDialog::Rejected) : int(QDialog::Accepted))
                << tabs;
            // The streamed text is evaluated only when the check fails, so front() is never called
            // on an empty list.
            EXPECT_TRUE(recorder.asked.empty()) << tabs << " " << recorder.asked.front();
        }
    }
    // Clicked, a delete asks first; Return and Escape answer No, a click on Yes deletes.
    fieldkit::TTDownloadTervanaDlg dialog(nullptr, &device);
    fxtest::showActive(dialog);
    // The answers are used in order, one per box: Return and Escape each refuse a delete, the
    // click on Yes allows the third, the next Return closes the box that reports success, and the
    // last refuses the POF delete.
    BoxAnswerer person({BoxAnswerer::key(Qt::Key_Return), BoxAnswerer::key(Qt::Key_Escape),
                        BoxAnswerer::click(QMessageBox::Yes), BoxAnswerer::key(Qt::Key_Return),
                        BoxAnswerer::key(Qt::Key_Return)});
    recorder.asked.clear();
    auto* deleteStd = get<QPushButton>(dialog, "BBorrarSTD");
    fxtest::clickOn(*deleteStd);
    fxtest::clickOn(*deleteStd);
    // Two questions have been answered No by now, and not even a size was asked.
    EXPECT_TRUE(recorder.asked.empty());
    fxtest::clickOn(*deleteStd);
    EXPECT_EQ(recorder.asked, (Commands{"CL0", "TAMTERVANA.STD", "TAMTERVANA.POF"}));
    fxtest::clickOn(*get<QPushButton>(dialog, "BBorrarPOF"));
    // An ACK for CL1 was ready, so the count of zero comes from the answer No and not from a
    // silent recorder.
    EXPECT_EQ(recorder.count("CL1"), 0u);
    ASSERT_EQ(person.seen.size(), 5u);
    const QString question = QStringLiteral("Delete the STD file of Tervana TV00000042? Its 500 bytes will be lost.");
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(person.seen[size_t(i)].text, question);
        EXPECT_EQ(person.seen[size_t(i)].caption, QStringLiteral("Warning"));
        // The ampersand is Qt's mark for the shortcut letter and is part of the button's text.
        EXPECT_EQ(person.seen[size_t(i)].returnPresses, QStringLiteral("&No"));
    }
    EXPECT_EQ(person.seen[3].text, QStringLiteral("STD file deleted successfully"));
    EXPECT_EQ(person.seen[4].text,
              QStringLiteral("Delete the POF file of Tervana TV00000042? Its 100 bytes will be lost."));
    // A delete, done or refused, leaves the dialog open for a download.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(TervanaDialogs, WindowDownloadsPofBeforeStd) {
    for (const auto& [c, v] : std::map<std::string, std::string>{
             {"IDF", "TV00000042"}, {"VER", "V1.00 "}, {"RCL", "03/02/26 04:05:06"}, {"RSI", "0"},
             {"RVN", "0898"}, {"RHN", "01F4"}, {"RPA", "0100"}, {"RCV", "0001"}, {"RCI", "0002"},
             {"RCH", "0003"}, {"RTR", "0384"}, {"RDS", "0000"}, {"RUV", "000A"}, {"RUQ", "0032"},
             {"RUU", "0014"}, {"RNC", "0003"}, {"RTT", "01/02/24 09:00:00 02/02/24 10:00:00"},
             {"TAMTERVANA.STD", "000500000999"}, {"TAMTERVANA.POF", "000100000999"}})
        recorder.replies[c] = v;
    // The window works with a device of its own, not the fixture's, which is why run mode is set
    // through window.Device() further down.
    fieldkit::TWTervana window(nullptr, fieldkit::TCommPar{});
    // The dialog with both files ticked, whole or between two instants.
    bool partial = false;
    // Plays the person at each dialog the window opens and hands back its result. It refers to
    // partial, so changing that variable later changes the next run without a new runner. The
    // clicks tick the boxes only because each dialog starts with them unticked.
    fieldkit::setDialogRunner([&](QDialog& d) {
        get<QCheckBox>(d, "CBPOF")->click();
        if (partial) {
            get<QCheckBox>(d, "CBPartial")->click();
            get<QDateEdit>(d, "DTPBeginDate")->setDate(QDate(2024, 2, 1));
            get<QTimeEdit>(d, "DTPBeginTime")->setTime(QTime(9, 0));
            get<QDateEdit>(d, "DTPEndDate")->setDate(QDate(2024, 2, 1));
            get<QTimeEdit>(d, "DTPEndTime")->setTime(QTime(10, 0));
        }
        click(d, "BLeer");
        return d.result();
    });
    std::vector<fieldkit::SaveRequest> asked;
    bool cancelPof = false;
    fieldkit::setSaveDialog([&](QWidget*, fieldkit::SaveRequest& r) {
        asked.push_back(r);
        // An empty path means that the person cancelled. Only the POF request is ever cancelled,
        // and only once cancelPof is set.
        return cancelPof && r.defaultExtension == "pof" ? std::string() : "/nonexistent/" + r.fileName;
    });
    // The space at the end is part of the command, and the counts below look for it too.
    recorder.replies["SZCTERVANA.POF "] = "ERR";
    recorder.replies["SZCTERVANA.STD "] = "ERR";
    recorder.asked.clear();
    click(window, "BLeer");
    // A failed POF ends the download: no STD.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fileName, "TERVANA.POF");
    EXPECT_EQ(asked[0].defaultExtension, "pof");
    EXPECT_EQ(asked[0].title, "Save as");
    EXPECT_EQ(asked[0].folder, fx::files::documentsFolder());
    EXPECT_EQ(asked[0].filters, Commands{"POF Files (*.POF *.pof)"});
    EXPECT_EQ(recorder.count("SZCTERVANA.STD "), 0u);
    // One message in two lines: what failed, then the cause with the recorder's name.
    EXPECT_EQ(shown(), Commands{"POF file couldn't be readed\nError: Tervana TV00000042 refused the request"});
    // A cancelled POF name still fetches the STD file.
    cancelPof = true;
    asked.clear();
    messages.messages.clear();
    recorder.asked.clear();
    click(window, "BLeer");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].fileName, "TERVANA.STD");
    EXPECT_EQ(asked[1].defaultExtension, "std");
    EXPECT_EQ(asked[1].filters, Commands{"STD Files (*.STD *.std)"});
    // Cancelling the name comes before any request for the file, so the POF command is never sent,
    // and the cancel itself adds no message.
    EXPECT_EQ(recorder.count("SZCTERVANA.POF "), 0u);
    EXPECT_EQ(recorder.count("SZCTERVANA.STD "), 1u);
    EXPECT_EQ(shown(), Commands{"STD file couldn't be readed\nError: Tervana TV00000042 refused the request"});
    // Between two instants: "SZP"; a failed partial STD asks its size once more.
    partial = true;
    // Both instants follow the file name as day/month/year and time, with nothing between them:
    // 09:00:00 runs straight into 01/02/24. The POF name is still being cancelled, so only the STD
    // file is fetched.
    const std::string szp = "SZPTERVANA.STD 01/02/24 09:00:0001/02/24 10:00:00";
    recorder.replies[szp] = "ERR";
    recorder.asked.clear();
    messages.messages.clear();
    click(window, "BLeer");
    // Guards the end() - 2 below, which needs at least two commands.
    ASSERT_GE(recorder.asked.size(), 2u);
    EXPECT_EQ(Commands(recorder.asked.end() - 2, recorder.asked.end()), (Commands{szp, "TAMTERVANA.STD"}));
    EXPECT_EQ(shown(), Commands{"STD file couldn't be readed\nError: Tervana TV00000042 refused the request"});
    // In run mode: refused, no dialog, no size asked.
    window.Device().runState = 1;
    bool opened = false;
    fieldkit::setDialogRunner([&](QDialog&) {
        opened = true;
        return 0;
    });
    recorder.asked.clear();
    messages.messages.clear();
    click(window, "BLeer");
    EXPECT_FALSE(opened);
    EXPECT_TRUE(recorder.asked.empty());
    EXPECT_EQ(shown(), Commands{"This action requires hold mode"});
}

TEST_F(TervanaDialogs, VariablesReadAndWritten) {
    // One character per variable, 46 in all, with '1' for a variable that is recorded. The first,
    // the eleventh and the last are set, and the last is CBCAM.
    std::string selection(46, '0');
    selection[0] = selection[10] = selection[45] = '1';
    recorder.replies["RSC00000000"] = selection;
    fieldkit::TSelectVarTervanaDlg dialog(nullptr, &device);
    std::vector<std::string> ticked;
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->isChecked()) ticked.push_back(box->objectName().toStdString());
    // The boxes come in the order the dialog holds them, so the names are sorted before they are
    // compared.
    std::sort(ticked.begin(), ticked.end());
    EXPECT_EQ(ticked, (Commands{"CBCAM", "CBTHD", "CBVI"}));
    EXPECT_EQ(dialog.Selection(), selection);
    dialog.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_tervana_variables.png"));
    // All cleared: refused, nothing sent.
    for (const char* name : {"CBVI", "CBTHD", "CBCAM"}) get<QCheckBox>(dialog, name)->click();
    recorder.asked.clear();
    click(dialog, "BAceptar");
    EXPECT_TRUE(recorder.asked.empty());
    EXPECT_EQ(shown(), Commands{"At least one var must be selected"});
    // Only "Active campaign".
    get<QCheckBox>(dialog, "CBCAM")->click();
    EXPECT_EQ(get<QCheckBox>(dialog, "CBCAM")->text(), QStringLiteral("Active campaign"));
    const std::string wsc = "WSC" + std::string(45, '0') + "1";
    acknowledge({"ISS", wsc, "FSS"});
    click(dialog, "BAceptar");
    // The write always stands between ISS, which enters setup mode, and FSS, which leaves it.
    EXPECT_EQ(recorder.asked, (Commands{"ISS", wsc, "FSS"}));
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // Run mode: refused before "ISS".
    device.runState = 1;
    messages.messages.clear();
    recorder.asked.clear();
    // The dialog was accepted above and its result is not reset, so from here on only the messages
    // and the commands tell a refusal from a success.
    click(dialog, "BAceptar");
    EXPECT_TRUE(recorder.asked.empty());
    EXPECT_EQ(shown(), Commands{"This action requires hold mode"});
    // A refused write: said, setup mode left.
    device.runState = 0;
    recorder.replies[wsc] = "ERR";
    messages.messages.clear();
    recorder.asked.clear();
    click(dialog, "BAceptar");
    EXPECT_EQ(recorder.asked, (Commands{"ISS", wsc, "FSS"}));
    EXPECT_EQ(shown(), Commands{"Variables to save couldn't be sended"});
}

TEST_F(TervanaDialogs, SetupModeNotTakenIsSaidWithTheRecorderAndItsCauseAndBusyIsNoAcceptance) {
    std::string selection(46, '0');
    selection[0] = '1';
    recorder.replies["RSC00000000"] = selection;
    const std::string wsc = "WSC" + selection;
    acknowledge({"FSS"});
    fieldkit::TSelectVarTervanaDlg variables(nullptr, &device);
    fieldkit::TCampaignsDlg campaigns(nullptr, &device);
    // The first three cases fail at ISS, each with its own cause in the message. In the last,
    // setup mode is entered and the write itself is answered "BSY", which counts as not written.
    const struct {
        const char* iss; // nullptr: no answer
        const char* wsc;
        const char* message;
    } cases[] = {
        {nullptr, "ACK", "Error: Tervana TV00000042 does not answer"},
        {"ERR", "ACK", "Error: Tervana TV00000042 refused the request"},
        {"BSY", "ACK", "Error: Tervana TV00000042 is busy"},
        {"ACK", "BSY", "Variables to save couldn't be sended"},
    };
    for (const auto& c : cases) {
        // Without a reply the recorder stays silent. The entry has to be erased because an earlier
        // case may have left one.
        if (c.iss) recorder.replies["ISS"] = c.iss;
        else recorder.replies.erase("ISS");
        recorder.replies[wsc] = c.wsc;
        messages.messages.clear();
        recorder.asked.clear();
        click(variables, "BAceptar");
        EXPECT_EQ(shown(), Commands{c.message}) << c.message;
        EXPECT_NE(variables.result(), int(QDialog::Accepted)) << c.message;
        EXPECT_EQ(recorder.count("FSS"), 1u) << c.message; // setup mode is always left
        // The selection goes out once after an ACK to ISS and otherwise not at all, so a "BSY" to
        // the write is not tried again either. A null iss is turned into an empty string before
        // the comparison.
        EXPECT_EQ(recorder.count(wsc), std::string(c.iss ? c.iss : "") == "ACK" ? 1u : 0u) << c.message;
    }
    // The campaigns' Record the same way.
    recorder.replies.erase("ISS");
    messages.messages.clear();
    click(campaigns, "BGrabar");
    EXPECT_EQ(shown(), Commands{"Error: Tervana TV00000042 does not answer"});
}

TEST_F(TervanaDialogs, CampaignsAreReadOnceAndKeptPerRecorder) {
    Commands rlc;
    for (int n = 0; n < 10; ++n) rlc.push_back("RLC" + std::to_string(n));
    {
        fieldkit::TCampaignsDlg dialog(nullptr, &device);
        // Nothing was cleared since SetUp, so this also shows that connecting asked the recorder
        // nothing.
        EXPECT_EQ(recorder.asked, rlc);
        // Texts are filled with spaces to 32 characters: two and thirty here, three and
        // twenty-nine for "ABC".
        EXPECT_EQ(get<QLineEdit>(dialog, "E0")->text(), QStringLiteral("C0") + QString(30, QLatin1Char(' ')));
        EXPECT_EQ(get<QLineEdit>(dialog, "E9")->text(), QStringLiteral("ABC") + QString(29, QLatin1Char(' ')));
        dialog.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_tervana_campaigns.png"));
    }
    // The copy holds ten sections, each a "[Cn]" line and the padded text, both ended by CR LF.
    std::string expected;
    for (int n = 0; n < 10; ++n) {
        std::string t = n == 9 ? "ABC" : "C" + std::to_string(n);
        t.resize(32, ' ');
        expected += "[C" + std::to_string(n) + "]\r\n" + t + "\r\n";
    }
    EXPECT_EQ(fxtest::readText(cachePath()), expected);
    // Read again from the copy, not from the recorder.
    recorder.asked.clear();
    { fieldkit::TCampaignsDlg again(nullptr, &device); }
    EXPECT_TRUE(recorder.asked.empty());
    // Another recorder never sees this one's copy.
    device.serial = "TV00000043";
    { fieldkit::TCampaignsDlg other(nullptr, &device); }
    EXPECT_EQ(recorder.asked, rlc);
    // A read that fails at the seventh slot leaves no copy.
    device.serial = "TV00000044";
    // Slots count from 0, so RLC6 is the seventh. It is asked four times before the reading gives
    // up, and the slots after it are not tried.
    recorder.replies.erase("RLC6");
    recorder.asked.clear();
    { fieldkit::TCampaignsDlg failing(nullptr, &device); }
    EXPECT_EQ(recorder.count("RLC6"), 4u);
    EXPECT_EQ(recorder.count("RLC7"), 0u);
    EXPECT_FALSE(fs::exists(cachePath()));
    // The messages were never cleared in this test, so this also shows that the earlier readings
    // reported nothing.
    EXPECT_EQ(shown(), Commands{"Campaigns couldn't be readed from device"});
}

TEST_F(TervanaDialogs, CampaignsSavedToTheRecorderAndTheCopy) {
    fieldkit::TCampaignsDlg dialog(nullptr, &device);
    // Slot 2 edited through the campaign dialog.
    fieldkit::setDialogRunner([&](QDialog& d) {
        auto* company = get<QComboBox>(d, "CBEmpresa");
        company->setCurrentIndex(1);
        EXPECT_EQ(get<QLineEdit>(d, "EEmpresa")->text(), QStringLiteral("N"));
        click(d, "BAceptar");
        return d.result();
    });
    click(dialog, "B2");
    // The slot held "C2", which is no composed campaign, so the dialog started from its defaults
    // and only the company differs from kText.
    EXPECT_EQ(dialog.Texts()[2], "NE11122222333444444445555U001   ");
    // Twelve commands: ISS, the ten slots in order with their number and full text, and FSS.
    Commands sent = {"ISS"};
    for (int n = 0; n < 10; ++n) sent.push_back("WLC" + std::to_string(n) + dialog.Texts()[static_cast<size_t>(n)]);
    sent.push_back("FSS");
    acknowledge(sent);
    recorder.asked.clear();
    click(dialog, "BGrabar");
    EXPECT_EQ(recorder.asked, sent);
    EXPECT_TRUE(messages.messages.empty());
    fieldkit::CampaignTexts copy;
    ASSERT_TRUE(fieldkit::ParseCampaignsFile(fxtest::readText(cachePath()), copy));
    EXPECT_EQ(copy, dialog.Texts());
    // A refused slot: said, setup mode left, the copy as it was.
    const std::string before = fxtest::readText(cachePath());
    // With ISS at index 0, sent[4] is the write of slot 3. Its refusal stops the remaining slots,
    // but FSS still follows.
    recorder.replies[sent[4]] = "ERR";
    recorder.asked.clear();
    click(dialog, "BGrabar");
    EXPECT_EQ(recorder.asked, (Commands{sent[0], sent[1], sent[2], sent[3], sent[4], "FSS"}));
    EXPECT_EQ(shown(), Commands{"Campaigns couldn't be sended to device"});
    EXPECT_EQ(fxtest::readText(cachePath()), before);
    // Run mode: nothing sent.
    device.runState = 1;
    recorder.asked.clear();
    click(dialog, "BGrabar");
    EXPECT_TRUE(recorder.asked.empty());
}

TEST_F(TervanaDialogs, ADollarInACampaignIsNeverSent) {
    // SetUp removed the folder, and the copy is written here before any dialog could create it.
    fs::create_directories(fs::path(cachePath()).parent_path());
    fieldkit::CampaignTexts texts;
    texts[4] = "AB$CD";
    // With a copy in place the dialog takes its texts from there, so the dollar gets in without
    // passing through the recorder or the campaign dialog.
    fxtest::writeText(cachePath(), fieldkit::CampaignsFile(texts));
    fieldkit::TCampaignsDlg dialog(nullptr, &device);
    EXPECT_EQ(dialog.Texts()[4], "AB$CD");
    recorder.asked.clear();
    click(dialog, "BGrabar");
    // All the texts are checked before ISS: even slots 0 to 3, which come before the bad one, are
    // not sent.
    EXPECT_TRUE(recorder.asked.empty());
    EXPECT_EQ(shown(), Commands{"Campaigns couldn't be sended to device"});
}

TEST_F(TervanaDialogs, CampaignDialogComposesFromTheClassification) {
    {
        fieldkit::TCampaignDlg dialog(nullptr, kText);
        // The default classification is written once, byte for byte.
        EXPECT_EQ(fxtest::readText(fx::files::dataFile("campaign.ini")),
                  fxtest::readText(FXTEST_SOURCE_DIR "/tests/portables/fixtures/campaign.ini"));
        EXPECT_EQ(get<QComboBox>(dialog, "CBEmpresa")->currentText(), QStringLiteral("Atl\u00E1ntica:A"));
        EXPECT_EQ(get<QComboBox>(dialog, "CBTipoPuntoMedida")->currentText(), QStringLiteral("Estaci\u00F3n Trans.:E"));
        EXPECT_EQ(get<QLineEdit>(dialog, "ETipoPinza")->text(), QStringLiteral("001"));
        // The label leaves out the three spaces at the end of the text.
        EXPECT_EQ(text(dialog, "LCampaign"), "AE11122222333444444445555U001");
        dialog.grab().save(QStringLiteral(FXTEST_BUILD_DIR "/tests/fieldkit_tervana_campaign.png"));
        // Typed fields compose; a field short of its width shows the placeholder and refuses OK with its text.
        get<QComboBox>(dialog, "CBTipoPinza")->setCurrentIndex(8);
        // Two digits where the SE number needs four, so the whole text becomes undefined.
        get<QLineEdit>(dialog, "ENumeroSE")->setText(QStringLiteral("98"));
        EXPECT_EQ(text(dialog, "LCampaign"), "<undefined>");
        click(dialog, "BAceptar");
        EXPECT_EQ(shown(), Commands{"Incorrect SE number field"});
        // Text() changes only when OK is accepted, although the clamp type was already changed in
        // the dialog.
        EXPECT_EQ(dialog.Text(), kText);
        get<QLineEdit>(dialog, "ENumeroSE")->setText(QStringLiteral("9876"));
        click(dialog, "BAceptar");
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        // 5555 became 9876 and 001 became 009, and the text is padded to 32 characters again.
        EXPECT_EQ(dialog.Text(), "AE11122222333444444449876U009   ");
    }
    // A zone that no entry has: the defaults.
    std::string unknown = kText;
    // Index 25 is the zone: 2 + 3 + 5 + 3 + 8 + 4 characters stand before it.
    unknown[25] = 'X';
    {
        fieldkit::TCampaignDlg dialog(nullptr, unknown);
        EXPECT_EQ(get<QLineEdit>(dialog, "EPeriodoControl")->text(), QStringLiteral("111"));
        EXPECT_EQ(get<QLineEdit>(dialog, "EZona")->text(), QStringLiteral("U"));
    }
    // A section without entries: no code, the placeholder, OK refused.
    fxtest::writeText(fx::files::dataFile("campaign.ini"), "[EMPRESA]\r\nE=Uno:A\r\n[PUNTO]\r\nP=Dos:B\r\n[ZONA]\r\n[PINZA]\r\nX=001:5");
    // This file replaces the default one, and the dialog uses it as it finds it. The zone section
    // is empty, so no zone code can be chosen and no text composed.
    fieldkit::TCampaignDlg empty(nullptr, kText);
    EXPECT_EQ(get<QLineEdit>(empty, "EZona")->text(), QString());
    EXPECT_EQ(text(empty, "LCampaign"), "<undefined>");
    click(empty, "BAceptar");
    EXPECT_NE(empty.result(), int(QDialog::Accepted));
    EXPECT_EQ(empty.Text(), kText);
}

} // namespace
