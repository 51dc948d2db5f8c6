// The MRXC download dialog offscreen over a scripted meter whose transfers deliver hand-built files: the list,
// the download choices, a cancelled save, and a screenshot.

#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/devices/mrxc/MrxcDownload.h"
#include "comms/devices/mrxc/ui/CDownFileMRXCDlg.h"
#include "comms/devices/KvrDownload.h"
#include "platform/files.h"
#include "platform/help.h"
#include "tests/comms/convert/mrxc_files.h"
#include "tests/comms/devices/column_shares.h"
#include "tests/support/fxtest.h"

#include "kvr_bench.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <map>

using namespace kvrtest;
using namespace mrxcfix;

namespace {

// A link that writes real contents to the path it is given, so that the conversions after a
// transfer have records to read.
class FileLink : public ScriptedLink {
public:
    using ScriptedLink::ScriptedLink;
    int ReceiveFile(const std::string& path, bool) override {
        received.push_back(path);
        // The extension of the target path picks the contents, so the dialog must pass a path that
        // still carries the device file's extension. An extension with no entry gives an empty
        // file, since operator[] inserts one.
        fxtest::writeFile(path, files[MrxcExtension(std::filesystem::path(path).filename().string())]);
        return 0;
    }
    std::map<std::string, Bytes> files;
};

struct DialogBench : Bench {
    fxtest::TempDir save, chosen;
    FileLink files{link};
    std::unique_ptr<CDeviceMRXC> mrxc;
    DialogBench() {
        // Remembered download times are looked up by the device's GUID, so a new one keeps the
        // benches from seeing each other's.
        device.Download().SetGuid(NewGuid());
        device.Download().SetSavePath((save / "j.smith" / "Field data").string());
        device.Download().SetIdentifier("7");
        device.Download().SetGroupWeekly(0);
        mrxc = std::make_unique<CDeviceMRXC>(device, files);
        files.files["MRX"] = join({mrxRecord(at(5, 10, 0), 0, 1, 100), mrxRecord(at(5, 10, 15), 0, 1, 200)});
        files.files["MXX"] = mxxRecord(at(5, 9, 50), 11, 0x04);
        line->respond([this](MemoryLine& l, const fx::comm::Bytes& w) {
            const std::string r(w.begin(), w.end());
            requests.push_back(r);
            // The three-letter command follows a three-character prefix, and in a DIF request the
            // 12-character file name comes next, as in FEED0007.MRX.
            const std::string command = r.substr(3, 3);
            if (command == "RNF") l.feed(frame("$07FEED0007.MRX"));
            else if (command == "DIF") {
                const std::string name = r.substr(6, 12);
                // The meter names one file in its RNF reply; the dialog asks about the others by
                // extension. Size 000000 marks a file with nothing in it, which the list leaves
                // out.
                const bool listed = name.find("MXE") == std::string::npos && name.find("MXP") == std::string::npos;
                // The fields are the name, the first time, the newest time and a six-digit size.
                // The first time appears in the list; the newest is the one remembered after a
                // download.
                l.feed(frame("$07" + name + "01/03/08 00:00:0005/03/08 14:27:41" + (listed ? "001234" : "000000")));
            } else l.feed(frame("$07ACK"));
        });
    }
    ~DialogBench() {
        MrxcFamily().link = nullptr;
        // The hook may still refer to a vector of the finished test, so it is dropped here and the
        // tests need not restore it themselves.
        CDownFileMRXCDlg::saveDialog = nullptr;
    }
    // Counts requests, not occurrences: a request that contains the text twice still adds one.
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& r : requests) n += r.find(what) != std::string::npos;
        return n;
    }
};

QTreeWidget* listOf(CDownFileMRXCDlg& dlg) { return dlg.findChild<QTreeWidget*>("1128"); }

void selectRow(CDownFileMRXCDlg& dlg, const QString& name) {
    auto* list = listOf(dlg);
    // Makes the named row the whole selection; a name that is not listed leaves nothing selected.
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name) list->topLevelItem(i)->setSelected(true);
}

// The save dialog answers `path` and keeps what it was asked.
void saveAs(const std::string& path, std::vector<std::string>& suggested) {
    // The path is copied because the parameter is gone by the time the dialog calls the hook. The
    // vector is held by reference and must outlive the download.
    CDownFileMRXCDlg::saveDialog = [&suggested, path](QWidget*, const std::string& s) {
        suggested.push_back(s);
        return path;
    };
}

} // namespace

TEST(CDownFileMRXCDlg, ListAndScreenshot) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    DialogBench b;
    CDownFileMRXCDlg dlg(*b.mrxc, b.device);
    auto* list = listOf(dlg);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2); // MXE and MXP have size 0
    EXPECT_EQ(list->topLevelItem(0)->text(0), "FEED0007.MRX");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "FEED0007.MXX");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "01/03/08 00:00:00");
    // Downloading needs a selected row, and a newly opened list has none.
    EXPECT_FALSE(dlg.findChild<QPushButton*>("1002")->isEnabled());
    selectRow(dlg, "FEED0007.MRX");
    EXPECT_TRUE(dlg.findChild<QPushButton*>("1002")->isEnabled());
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    dlg.show();
    ASSERT_TRUE(dlg.grab().toImage().save(QString::fromStdString((dir / "mrxc_download.png").string())));
    expectColumnShares(dlg, *list, {40, 20, 40});
    fx::help::Recorder help;
    QTest::keyClick(list, Qt::Key_F1);
    EXPECT_EQ(help.topics, std::vector<int>{19});
}

TEST(CDownFileMRXCDlg, TheDownloadChoices) {
    {
        // Yes: into the device folder, merged, the time remembered.
        DialogBench b;
        CDownFileMRXCDlg dlg(*b.mrxc, b.device);
        selectRow(dlg, "FEED0007.MRX");
        fx::messages::Recorder r(fx::messages::Answer::Yes);
        dlg.Download();
        EXPECT_TRUE(std::filesystem::exists(b.save / "j.smith" / "Field data" / "M0070308.STD"));
        EXPECT_FALSE(std::filesystem::exists(b.save / "j.smith" / "Field data" / "FEED0007.MRX"));
        // This is the newest time of the DIF reply, not the time of the last record in the file,
        // which is how the meter's own clock reading reaches the store.
        EXPECT_EQ(LoadDeviceTimeIn("MRXFile", b.device.Download().GetGuidText()),
                  std::optional<std::string>("05/03/08 14:27:41"));
        // One RNF comes from building the dialog and the second from the refresh after the
        // download.
        EXPECT_EQ(b.count("RNF"), 2); // listed again
    }
    {
        // No and No: the raw file under the chosen name.
        DialogBench b;
        CDownFileMRXCDlg dlg(*b.mrxc, b.device);
        selectRow(dlg, "FEED0007.MRX");
        std::vector<std::string> suggested;
        saveAs((b.chosen / "raw.mrx").string(), suggested);
        fx::messages::Recorder r(fx::messages::Answer::No);
        dlg.Download();
        // The proposed name depends on the second answer: the device's own name for a raw file,
        // the STD name for a conversion. Both questions therefore come before the save dialog.
        EXPECT_EQ(suggested, std::vector<std::string>{"FEED0007.MRX"});
        EXPECT_EQ(fxtest::readFile(b.chosen / "raw.mrx"), b.files.files["MRX"]);
    }
    {
        // No and Yes: converted under the chosen name, typed without extension; the device file's extension is
        // put back for the transfer.
        DialogBench b;
        CDownFileMRXCDlg dlg(*b.mrxc, b.device);
        selectRow(dlg, "FEED0007.MRX");
        std::vector<std::string> suggested;
        saveAs((b.chosen / "feeder").string(), suggested);
        fx::messages::Recorder r(fx::messages::Answer::No);
        // The answers are taken in order: No to the device folder, then Yes to converting.
        r.answers = {fx::messages::Answer::No, fx::messages::Answer::Yes};
        dlg.Download();
        EXPECT_EQ(suggested, std::vector<std::string>{"FEED0007.STD"});
        EXPECT_EQ(b.files.received.front(), (b.chosen / "feeder.MRX").string());
        // A 200-byte header and one 298-byte record for each of the two in the MRX file, 796 bytes
        // in all.
        EXPECT_EQ(fxtest::readFile(b.chosen / "feeder.STD").size(), 200u + 2 * 298u);
        EXPECT_FALSE(std::filesystem::exists(b.chosen / "feeder.MRX"));
    }
    {
        // A cancelled save dialog ends the command: nothing fetched, the list not read again.
        DialogBench b;
        CDownFileMRXCDlg dlg(*b.mrxc, b.device);
        selectRow(dlg, "FEED0007.MRX");
        CDownFileMRXCDlg::saveDialog = [](QWidget*, const std::string&) { return std::string(); };
        fx::messages::Recorder r(fx::messages::Answer::No);
        dlg.Download();
        EXPECT_EQ(b.count("SZC"), 0);
        // The single RNF is the one from opening the dialog; a completed download would have made
        // it two.
        EXPECT_EQ(b.count("RNF"), 1);
    }
}
