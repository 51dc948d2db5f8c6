// The KVR download dialog offscreen over a scripted analyser: the directory, Escape, deleting, the download
// choices, and a screenshot.

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CPassword.h"
#include "comms/devices/ui/CDownFileKVRDlg.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "comms/shell/CResourceSource.h"
#include "platform/files.h"
#include "platform/help.h"
#include "tests/support/fxtest.h"
#include "tests/comms/devices/column_shares.h"

#include "kvr_bench.h"
#include "period_person.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <utility>
#include <vector>

using namespace kvrtest;

namespace {

std::string dirReply(const std::string& name, int size) {
    char body[64];
    std::snprintf(body, sizeof body, "$07%-12s%08d%-15s", name.c_str(), size, "05/03/07 10:15");
    return frame(body);
}

// A directory of two files, answered on every reading; `answers` (a part of the request, the reply body) come
// first, in their order, and "DEL" is taken when none of them names it.
struct DialogBench : Bench {
    ScriptedLink files{link};
    std::unique_ptr<CDeviceKVR> kvr;
    std::vector<std::pair<std::string, std::string>> answers;
    DialogBench() {
        device.Download().SetGuid(NewGuid());
        kvr = std::make_unique<CDeviceKVR>(device, files);
        line->respond([this](MemoryLine& l, const fx::comm::Bytes& w) {
            const std::string r(w.begin(), w.end());
            requests.push_back(r);
            for (const auto& [part, reply] : answers)
                if (r.find(part) != std::string::npos) {
                    l.feed(frame(reply));
                    return;
                }
            if (r.find("DIN") != std::string::npos) l.feed(frame("$0700002"));
            else if (r.find("DIR00002") != std::string::npos) l.feed(dirReply("STD-PROG.STD", 2048));
            else if (r.find("DIR00001") != std::string::npos) l.feed(dirReply("STD-PROG.EVE", 512));
            else if (r.find("DEL") != std::string::npos) l.feed(frame("$07ACK"));
        });
    }
    ~DialogBench() { KvrFamily().link = nullptr; }
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& r : requests) n += r.find(what) != std::string::npos;
        return n;
    }
};

} // namespace

TEST(CDownFileKVRDlg, DirectoryEscapeAndDelete) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR); // the language modules
    DialogBench b;
    CDownFileKVRDlg dlg(*b.kvr, b.device);
    auto* list = dlg.findChild<QTreeWidget*>("1128");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "STD-PROG.EVE"); // by name
    EXPECT_TRUE(dlg.findChild<QPushButton*>("1002")->isEnabled());

    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    dlg.show();
    ASSERT_TRUE(dlg.grab().toImage().save(QString::fromStdString((dir / "kvr_download.png").string())));
    expectColumnShares(dlg, *list, {40, 20, 40});
    {
        fx::help::Recorder help;
        QTest::keyClick(list, Qt::Key_F1);
        QTest::keyClick(&dlg, Qt::Key_F1);
        EXPECT_EQ(help.topics, (std::vector<int>{34, 34}));
    }

    // Escape closes the dialog and deletes nothing.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(b.count("DEL"), 0);

    // The Delete key asks (435) with the name; No keeps the file, Yes sends "DEL".
    dlg.show();
    list->setCurrentItem(list->topLevelItem(0));
    {
        fx::messages::Recorder r;
        r.answers = {fx::messages::Answer::No};
        QTest::keyClick(list, Qt::Key_Delete);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_NE(r.messages[0].text.find("STD-PROG.EVE"), std::string::npos);
        EXPECT_EQ(r.messages[0].text.rfind(b.device.GetName() + ": ", 0), 0u) << r.messages[0].text;
        EXPECT_EQ(r.messages[0].buttons, fx::messages::Buttons::YesNoDefaultNo); // Return answers No
        EXPECT_EQ(b.count("DEL"), 0);
    }
    list->setCurrentItem(list->topLevelItem(0));
    {
        fx::messages::Recorder r;
        r.answers = {fx::messages::Answer::Yes};
        dlg.findChild<QPushButton*>("2")->click();
        EXPECT_EQ(b.count("DELSTD-PROG.EVE"), 1);
    }
    fx::files::setProgramFolder("");
}

TEST(CDownFileKVRDlg, NoAndACancelledSaveTransferNothing) {
    DialogBench b;
    CDownFileKVRDlg dlg(*b.kvr, b.device);
    auto* list = dlg.findChild<QTreeWidget*>("1128");
    list->setCurrentItem(list->topLevelItem(0));
    int asked = 0;
    const auto keep = CDownFileKVRDlg::saveDialog;
    CDownFileKVRDlg::saveDialog = [&](QWidget*, const std::string& proposed) {
        ++asked;
        EXPECT_EQ(proposed, "STD-PROG.EVE");
        return std::string();
    };
    {
        fx::messages::Recorder r;
        r.answers = {fx::messages::Answer::No};
        dlg.findChild<QPushButton*>("1002")->click();
        EXPECT_EQ(r.messages.at(0).text, GetResourceSource()->LoadText(365));
    }
    {
        // Cancel in 365: not even the save dialog.
        fx::messages::Recorder r;
        r.answers = {fx::messages::Answer::Cancel};
        QTest::keyClick(list, Qt::Key_Return);
    }
    CDownFileKVRDlg::saveDialog = keep;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(b.count("DIF"), 0);
    EXPECT_EQ(b.count("SZC"), 0);
    EXPECT_TRUE(b.files.received.empty());
}

TEST(CDownFileKVRDlg, DownloadAPeriodAsksTheSpanAndFetchesIt) {
    DialogBench b;
    // The device's span of the file: first record 01/03/07 00:00:00, newest 05/03/07 10:15:00.
    b.answers = {{"DIF", "$07STD-PROG.STD01/03/07 00:00:0005/03/07 10:15:00"}, {"SZP", "$07ACK"}};
    b.files.results = {0};
    const std::string local = (std::filesystem::path(FXTEST_BUILD_DIR) / "kvr period.d" / "STD-PROG.STD").string();
    std::filesystem::create_directories(std::filesystem::path(local).parent_path());
    const auto keep = CDownFileKVRDlg::saveDialog;
    CDownFileKVRDlg::saveDialog = [&](QWidget*, const std::string&) { return local; };
    CDownFileKVRDlg dlg(*b.kvr, b.device);
    dlg.show();
    auto* list = dlg.findChild<QTreeWidget*>("1128");
    list->setCurrentItem(list->topLevelItem(1));
    ASSERT_EQ(list->topLevelItem(1)->text(0), "STD-PROG.STD");
    const int directories = b.count("DIN");
    // The person in the from/to dialog: it proposes the file's span; they move the start a day on and press OK.
    PeriodPerson person([](QDateEdit& fromDate, QTimeEdit&) { fromDate.setDate(fromDate.date().addDays(1)); });
    dlg.findChild<QPushButton*>("1028")->click();
    CDownFileKVRDlg::saveDialog = keep;
    EXPECT_EQ(person.proposedFrom, "01/03/07 00:00:00");
    EXPECT_EQ(person.proposedTo, "05/03/07 10:15:00");
    ASSERT_EQ(b.count("SZP"), 1);
    bool asked = false;
    for (const auto& r : b.requests)
        asked = asked || r.find("SZPSTD-PROG.STD02/03/07 00:00:00") != std::string::npos;
    EXPECT_TRUE(asked);
    ASSERT_EQ(b.files.received, std::vector<std::string>{local});
    EXPECT_EQ(fxtest::readText(local), "records");
    EXPECT_GT(b.count("DIN"), directories); // the directory is read again
    std::filesystem::remove_all(std::filesystem::path(local).parent_path());
}

TEST(CDownFileKVRDlg, DeletingOnAWriteProtectedAnalyserAsksForTheWritePassword) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR); // the language modules
    DialogBench b;
    // As the live connection leaves the family: protected, its password object let go, the shipped factory.
    KvrFamily().passwordMode = 2;
    KvrFamily().password.reset();
    KvrFamily().makePassword = CKvrFamily().makePassword;
    InstallAccessDialogs();
    b.answers = {{"RPS", "$0701"}, // reads open, writes protected
                 {"7531DEL", "$07ACK"},
                 {"DEL", "$07PASSW"}};
    CDownFileKVRDlg dlg(*b.kvr, b.device);
    dlg.show();
    auto* list = dlg.findChild<QTreeWidget*>("1128");
    list->setCurrentItem(list->topLevelItem(0));
    // The person: Yes to the question, then the write password typed into its dialog.
    int typed = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* pwd = qobject_cast<CPasswordGetDlg*>(w); pwd && pwd->isVisible()) {
                QTest::keyClicks(pwd->findChild<QLineEdit*>(QStringLiteral("1208")), "7531");
                pwd->accept();
                ++typed;
            }
    });
    typist.start(0);
    {
        fx::messages::Recorder r;
        r.answers = {fx::messages::Answer::Yes};
        QTest::keyClick(list, Qt::Key_Delete);
        typist.stop();
        EXPECT_EQ(typed, 1);
        for (const auto& m : r.messages) EXPECT_NE(m.text, GetResourceSource()->LoadText(5000)) << m.text;
    }
    EXPECT_EQ(b.count("DELSTD-PROG.EVE"), 2); // refused with the factory password, then taken with the user's
    EXPECT_EQ(b.count("7531DELSTD-PROG.EVE"), 1);
    KvrFamily().password.reset();
    SetPasswordPrompt({});
    CCommunication::SetConnectionUiFactory({});
    CCommunication::SetGraphicMonitorFactory({});
    fx::files::setProgramFolder("");
}
