// The KVR download dialog offscreen over a scripted analyser: the directory, Escape, deleting, the download
// choices, and a screenshot.

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/ui/CDownFileKVRDlg.h"
#include "comms/shell/CResourceSource.h"
#include "platform/files.h"
#include "platform/help.h"
#include "tests/support/fxtest.h"
#include "tests/comms/devices/column_shares.h"

#include "kvr_bench.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

using namespace kvrtest;

namespace {

std::string dirReply(const std::string& name, int size) {
    char body[64];
    std::snprintf(body, sizeof body, "$07%-12s%08d%-15s", name.c_str(), size, "05/03/07 10:15");
    return frame(body);
}

// A directory of two files, answered on every reading.
struct DialogBench : Bench {
    ScriptedLink files{link};
    std::unique_ptr<CDeviceKVR> kvr;
    DialogBench() {
        device.Download().SetGuid(NewGuid());
        kvr = std::make_unique<CDeviceKVR>(device, files);
        line->respond([this](MemoryLine& l, const fx::comm::Bytes& w) {
            const std::string r(w.begin(), w.end());
            requests.push_back(r);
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
