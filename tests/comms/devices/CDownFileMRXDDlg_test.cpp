// The MRXD download dialog offscreen over the simulated meter: the file list and its sizes, downloads into the
// device's folder with the remembered time, downloads to chosen files, clearing the meter, and a screenshot.

#include "comms/devices/MrxdDownload.h"
#include "comms/devices/KvrDownload.h"
#include "comms/devices/ui/CDownFileMRXDDlg.h"
#include "platform/files.h"
#include "platform/help.h"

#include "mrxd_bench.h"

#include "tests/comms/devices/column_shares.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace mrxdtest;
using fx::messages::Answer;

namespace {

// A 512-byte header (242 variables) and records of 64 bytes: only the sizes are listed.
Bytes bigHeader() {
    // The zero fill up to 512 bytes matters for the size alone: 1000 records of 64 bytes behind a
    // 512-byte header give 64000 + 512 = 64512, the figure the list test expects.
    Bytes b(20, 'H');
    putBe16(b, 64);
    putBe16(b, 0);
    putBe16(b, 242);
    b.resize(512, 0);
    return b;
}

// The constructor connects at once, because the tests build their dialogs on *b.mrxd. The helpers
// find widgets by object name: "1128" is the file list, "1002" and "2" are buttons. findChild
// returns null for a name that does not exist, so renaming a widget in the dialog makes these
// helpers dereference null.
struct DialogBench : Bench {
    DialogBench() {
        fx::files::setProgramFolder(FXTEST_BIN_DIR); // the language modules
        connect();
    }
    // Joins name and size of each row with a blank, in display order. A comparison with the result
    // therefore also fixes the order of the rows, the EVE file before the STD file.
    std::vector<std::string> rows(CDownFileMRXDDlg& dlg) const {
        auto* list = dlg.findChild<QTreeWidget*>("1128");
        std::vector<std::string> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back((list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1)).toStdString());
        return out;
    }
    // Counts requests rather than their effect. A clear is a request with 0x05 in byte 1 and 2110
    // as the big-endian word from byte 2; the comparison adds 1 for a match and 0 otherwise.
    int clears() const {
        int n = 0;
        for (const auto& r : requests) n += r[1] == 0x05 && be16(r, 2) == 2110;
        return n;
    }
    static void selectAll(CDownFileMRXDDlg& dlg) { dlg.findChild<QTreeWidget*>("1128")->selectAll(); }
    // The old selection is dropped first, so the named row ends up as the sole selected one. A
    // name that is not in the list leaves nothing selected and does not fail by itself.
    static void selectRow(CDownFileMRXDDlg& dlg, const QString& name) {
        auto* list = dlg.findChild<QTreeWidget*>("1128");
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == name) list->topLevelItem(i)->setSelected(true);
    }
};

} // namespace

// One dialog goes through three states of the meter: both files answer, the 0x23 reads fail, and
// the memory state fails. RefreshList has to rebuild the rows from what the meter says now, not
// add to the old ones.
TEST(CDownFileMRXDDlg, ListsBothFilesWithTheirSizes) {
    DialogBench b;
    b.sim.setStdFile(bigHeader(), 1000, 1000);
    b.sim.setEventFile(eventFile(0), 20, 20);
    CDownFileMRXDDlg dlg(*b.mrxd, b.device);
    // The event size is 34 bytes of header plus 20 events of 6 bytes, 154 in all.
    EXPECT_EQ(b.rows(dlg), (std::vector<std::string>{"STD-PROG.EVE 154", "STD-PROG.STD 64512"}));
    EXPECT_TRUE(dlg.findChild<QPushButton*>("1002")->isEnabled());

    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    // The folder is made first because QImage::save does not create directories, and the ASSERT
    // below would then stop the test.
    std::filesystem::create_directories(dir);
    dlg.show();
    ASSERT_TRUE(dlg.grab().toImage().save(QString::fromStdString((dir / "mrxd_download.png").string())));
    expectColumnShares(dlg, *dlg.findChild<QTreeWidget*>("1128"), {60, 40});

    // No STD header: no STD row; no memory state: nothing, and nothing to press.
    b.sim.silent = [](const Bytes& r) { return r[1] == 0x23; };
    // The event row keeps its 154 here, so listing it does not need an answer to a 0x23 request.
    dlg.RefreshList();
    EXPECT_EQ(b.rows(dlg), (std::vector<std::string>{"STD-PROG.EVE 154"}));
    b.sim.silent = [](const Bytes& r) { return r[1] == 0x04 && be16(r, 2) == 10010; };
    // The new filter replaced the former one, so 0x23 requests are answered again and the read of
    // 10010 alone fails. That is enough to empty the whole list.
    dlg.RefreshList();
    EXPECT_TRUE(b.rows(dlg).empty());
    EXPECT_FALSE(dlg.findChild<QPushButton*>("1002")->isEnabled());
    EXPECT_FALSE(dlg.findChild<QPushButton*>("2")->isEnabled());
}

TEST(CDownFileMRXDDlg, TheRememberedTimeResumesAndOnlyACompleteDownloadMovesIt) {
    // The stored column is the remembered time after the download. It starts at 00:11:00 in both
    // cases, moves to 00:19:00 when the walk completes and stays put when it is cut. The reads
    // column counts block requests, repeated tries included.
    const struct {
        const char* what;
        int silentAge; // -1: none
        std::string stored;
        size_t reads;
    } cases[] = {
        {"complete", -1, "01/03/15 00:19:00", 9},
        {"a block fails three times", 15, "01/03/15 00:11:00", 4},
    };
    // A walk that stopped short writes nothing (its newest records would hide the rest) and says so.
    for (const auto& c : cases) {
        // A fresh bench for each case keeps the filter, the messages and the saved files of one
        // case out of the next.
        DialogBench b;
        b.sim.setStdFile(stdFile(20), 20, 20);
        const std::string guid = b.device.Download().GetGuidText();
        ASSERT_TRUE(StoreDeviceTime(guid, "STD-PROG.STD", "01/03/15 00:11:00"));
        // The filter matches a single block of memory 0x20, the one that starts at silentAge, so
        // the walk breaks partway. Three of its 4 expected reads are the tries of that block. With
        // -1 no filter is set and the simulator answers everything.
        if (c.silentAge >= 0)
            b.sim.silent = [&](const Bytes& r) { return r[1] == 0x23 && r[2] == 0x20 && first24(r) == uint32_t(c.silentAge); };
        CDownFileMRXDDlg dlg(*b.mrxd, b.device);
        // Building the dialog has already talked to the meter to list the files. The log is
        // emptied so that the count below covers the download alone.
        b.sim.blockRequests.clear();
        b.selectRow(dlg, "STD-PROG.STD");
        // Yes sends the download to the device's folder; No would ask for a file name instead, as
        // the test of the chosen files shows.
        b.messages.answers = {Answer::Yes};
        dlg.Download();
        EXPECT_EQ(LoadDeviceTime(guid, "STD-PROG.STD").value_or(""), c.stored) << c.what;
        EXPECT_EQ(b.blocks(0x20).size(), c.reads) << c.what;
        EXPECT_FALSE(std::filesystem::exists(b.dir / "j.smith" / "Field data" / "STD-PROG.STD")) << c.what;
        // Both sides are booleans: something must be saved exactly when no block was silenced.
        EXPECT_EQ(b.saved().empty(), c.silentAge >= 0) << c.what;
        // The question about the target is recorded along with the other messages, so it is
        // filtered out before comparing what the user was told.
        std::vector<std::string> shown;
        for (const auto& m : b.messages.messages)
            if (m.kind != fx::messages::Kind::Question) shown.push_back(m.text);
        EXPECT_EQ(shown, c.silentAge >= 0 ? std::vector<std::string>{text(5120) + " STD-PROG.STD"}
                                          : std::vector<std::string>{})
            << c.what;
    }
}

TEST(CDownFileMRXDDlg, EventsAreMergedIntoTheEveFileAndStoreNoTime) {
    DialogBench b;
    b.sim.setEventFile(eventFile(5), 5, 5);
    CDownFileMRXDDlg dlg(*b.mrxd, b.device);
    b.selectRow(dlg, "STD-PROG.EVE");
    b.messages.answers = {Answer::Yes};
    dlg.Download();
    // No time may be found under the event file's name, unlike the STD file, whose time moves
    // after a complete download.
    EXPECT_FALSE(LoadDeviceTime(b.device.Download().GetGuidText(), "STD-PROG.EVE"));
    // The events land in the data file M0090315.EVE; nothing may be left in the folder under the
    // name the meter uses.
    EXPECT_TRUE(std::filesystem::exists(b.dir / "j.smith" / "Field data" / "M0090315.EVE"));
    EXPECT_FALSE(std::filesystem::exists(b.dir / "j.smith" / "Field data" / "STD-PROG.EVE"));
}

// The event download cut short by a block that fails three times: the data file keeps what it had, the window
// says so, and the next download merges every event once. Under umask 077 the data file stays the user's.
TEST(CDownFileMRXDDlg, ACutEventDownloadMergesNothingAndTheNextOneEveryEventOnce) {
    // umask returns the previous mask, so one member both sets the new mask and remembers the old
    // one. The mask belongs to the whole process, and the destructor puts it back even when a
    // failed ASSERT leaves the test early. Declared before the bench, it also outlives it.
    struct Restore {
        mode_t mask = ::umask(077);
        ~Restore() { ::umask(mask); }
    } restore;
    DialogBench b;
    const auto eve = b.dir / "j.smith" / "Field data" / "M0090315.EVE";
    // Each call opens a new dialog, which lists what the simulator holds at that moment, and
    // clears the recorded messages first. The result is what the user was told apart from the
    // question, so an empty vector means a download without complaint.
    const auto download = [&] {
        CDownFileMRXDDlg dlg(*b.mrxd, b.device);
        b.selectRow(dlg, "STD-PROG.EVE");
        b.messages.answers = {Answer::Yes};
        b.messages.messages.clear();
        dlg.Download();
        std::vector<std::string> shown;
        for (const auto& m : b.messages.messages)
            if (m.kind != fx::messages::Kind::Question) shown.push_back(m.text);
        return shown;
    };
    b.sim.setEventFile(eventFile(5), 5, 5);
    EXPECT_TRUE(download().empty());
    const Bytes held = fxtest::readFile(eve);
    // 34 + 5 * 6 = 64 bytes. This is an ASSERT because the later comparison with the held bytes
    // proves nothing if the first download was already wrong.
    ASSERT_EQ(held.size(), 34u + 5 * 6u);
    b.sim.setEventFile(eventFile(60), 60, 60);
    // The event block starting at 41 never answers, so the download fails with part of the 60
    // events still unread.
    b.sim.silent = [](const Bytes& r) { return r[1] == 0x23 && r[2] == 0x60 && first24(r) == 41; };
    EXPECT_EQ(download(), std::vector<std::string>{text(5120) + " STD-PROG.EVE"});
    // Compared byte by byte, so a partial merge that kept the size would be noticed too.
    EXPECT_EQ(fxtest::readFile(eve), held);
    EXPECT_FALSE(std::filesystem::exists(b.dir / "j.smith" / "Field data" / "STD-PROG.EVE"));
    b.sim.silent = nullptr;
    EXPECT_TRUE(download().empty());
    // 34 + 60 * 6 = 394 bytes. Had the five events from the first download been added a second
    // time, the file would have 424.
    EXPECT_EQ(std::filesystem::file_size(eve), 34u + 60 * 6u) << "every event once";
    struct stat st {};
    ASSERT_EQ(::stat(eve.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(CDownFileMRXDDlg, ChosenFilesAskOneNameEachAndCancelStops) {
    DialogBench b;
    b.sim.setStdFile(stdFile(3), 3, 3);
    b.sim.setEventFile(eventFile(2), 2, 2);
    CDownFileMRXDDlg dlg(*b.mrxd, b.device);
    std::vector<std::string> asked;
    // One name for each expected question, in list order, EVE first. The hook takes the front
    // entry without looking whether there is one, so the script must be as long as the number of
    // questions.
    std::vector<std::string> names = {(b.dir / "mine.eve").string(), (b.dir / "mine.std").string()};
    // The hook is static and shared by all dialogs, so the former one is kept and put back in the
    // last line of the test.
    const auto saved = CDownFileMRXDDlg::saveDialog;
    CDownFileMRXDDlg::saveDialog = [&](QWidget*, const std::string& proposed) {
        asked.push_back(proposed);
        const std::string n = names.front();
        names.erase(names.begin());
        return n;
    };
    b.selectAll(dlg);
    b.messages.answers = {Answer::No};
    dlg.Download();
    EXPECT_EQ(asked, (std::vector<std::string>{"STD-PROG.EVE", "STD-PROG.STD"}));
    // A chosen file receives exactly the bytes the meter holds, with no merging.
    EXPECT_EQ(fxtest::readFile(b.dir / "mine.eve"), eventFile(2));
    XCStdFile f;
    ASSERT_TRUE(f.Open((b.dir / "mine.std").string(), true)) << "the records go into the chosen file";
    EXPECT_EQ(f.RecordCount(), 3);
    EXPECT_TRUE(b.saved().empty());
    // A remembered time here would make the next download into the device's folder start after
    // records which that folder never received.
    EXPECT_FALSE(LoadDeviceTime(b.device.Download().GetGuidText(), "STD-PROG.STD"));

    asked.clear();
    // An empty name is how the hook reports Cancel.
    names = {""};
    b.messages.answers = {Answer::No};
    b.selectAll(dlg);
    dlg.Download();
    EXPECT_EQ(asked, (std::vector<std::string>{"STD-PROG.EVE"})) << "Cancel on the first skips the second";
    CDownFileMRXDDlg::saveDialog = saved;
}

// Escape, the Delete key and the button are tried in turn on one dialog. Closing merely hides it,
// so it can be shown again with its list intact.
TEST(CDownFileMRXDDlg, OnlyTheDeleteButtonOrKeyClearsTheMeter) {
    DialogBench b;
    b.sim.setEventFile(eventFile(2), 2, 2);
    CDownFileMRXDDlg dlg(*b.mrxd, b.device);
    dlg.show();
    auto* list = dlg.findChild<QTreeWidget*>("1128");
    {
        // The recorder lives in its own block, so it takes the help request from this one key
        // press and is gone before the other keys are tried.
        fx::help::Recorder help;
        QTest::keyClick(list, Qt::Key_F1);
        EXPECT_EQ(help.topics, std::vector<int>{97});
    }
    // Escape closes the dialog, whatever is selected.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(b.clears(), 0);
    // The Delete key without a selection does nothing.
    dlg.show();
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(b.clears(), 0);
    // Without a selection not even the question may appear.
    EXPECT_TRUE(b.messages.messages.empty());
    // With one: question 390; No keeps the recordings, Yes sends request 32.
    b.selectRow(dlg, "STD-PROG.EVE");
    b.messages.answers = {Answer::No};
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(b.clears(), 0);
    // The row is selected again, so the test does not rely on the selection surviving a refused
    // clear.
    b.selectRow(dlg, "STD-PROG.EVE");
    b.messages.answers = {Answer::Yes};
    dlg.findChild<QPushButton*>("2")->click();
    EXPECT_EQ(b.clears(), 1);
    EXPECT_TRUE(b.sim.coil(2110));
    // The two messages are the questions answered No and Yes, so a clear that works reports
    // nothing more.
    ASSERT_EQ(b.messages.messages.size(), 2u);
    std::string question = text(390);
    // The resource text can hold a %s placeholder, and the dialog shows the text without it. The
    // expected string drops it the same way.
    if (const size_t at = question.find("%s"); at != std::string::npos) question.erase(at, 2);
    EXPECT_EQ(b.messages.messages[0].text, question);
    // A meter that does not clear: 5051.
    b.sim.silent = [](const Bytes& r) { return r[1] == 0x05; };
    b.selectRow(dlg, "STD-PROG.EVE");
    b.messages.answers = {Answer::Yes};
    dlg.Delete();
    // The question is recorded first and the failure after it, hence the look at the last message.
    EXPECT_EQ(b.messages.messages.back().text, text(5051));
}
