// The Kolvane download dialog offscreen over a scripted meter: the fixed rows, Yes into the device's monthly
// files, No to chosen files that are kept, a box naming the file and the cause of a failed conversion, and a
// screenshot.

#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/ui/CDownFileKolvaneDlg.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/comm/modbus_crc.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/comms/convert/small_disk.h"
#include "tests/comms/devices/column_shares.h"

#include "kvr_bench.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <filesystem>

using namespace kvrtest;
namespace fs = std::filesystem;

namespace {

// One load-curve record of 31 March 2015 23:MM (a stored Modbus reply: values, "ZZ", CRC).
std::string curveRecord(uint8_t minute = 45) {
    // The body is 62 bytes and the CRC brings a record to 64. The time sits at offset 40 as
    // minute, hour, day, month and year less 2000, so the default minute gives 45, 23, 31, 3, 15.
    fx::comm::Bytes r(62, 0);
    r[0] = 42;
    const uint8_t when[5] = {minute, 23, 31, 3, 15};
    std::copy(when, when + 5, r.begin() + 40);
    r[60] = r[61] = 'Z';
    // The CRC is taken while r still holds just the 62 body bytes, so it covers both end marks,
    // and it is appended low byte first as Modbus RTU orders it.
    const uint16_t c = fx::comm::modbusCrc(r.data(), r.size());
    r.push_back(uint8_t(c & 0xFF));
    r.push_back(uint8_t(c >> 8));
    return std::string(r.begin(), r.end());
}

// One event record (code 12, 1 March 2015 10:00:00).
std::string eventRecord() {
    // Fourteen bytes and a CRC make 16. Offsets 7 to 10 hold hour 10, day 1, month 3 and year 15,
    // and a single 'Z' ends the body where a curve record has two.
    fx::comm::Bytes r = {12, 0, 0, 0, 0, 0, 0, 10, 1, 3, 15, 0, 0, 'Z'};
    const uint16_t c = fx::comm::modbusCrc(r.data(), r.size());
    r.push_back(uint8_t(c & 0xFF));
    r.push_back(uint8_t(c >> 8));
    return std::string(r.begin(), r.end());
}

// A meter that answers the presence test and starts every upload at once; the coils written are kept.
struct DialogBench : Bench {
    // Declared ahead of driver, which is built on it, so that members being destroyed in reverse
    // order let the driver go first.
    ScriptedLink files{link};
    std::unique_ptr<CDeviceKolvane> driver;
    std::vector<int> coils;
    fxtest::TempDir save;
    DialogBench() {
        // Only the path is set; the folder itself is not created here. A test can therefore tell
        // from its absence that nothing was saved for the device.
        device.Download().SetSavePath((save / "j.smith" / "Field data").string());
        device.Download().SetIdentifier("K7");
        driver = std::make_unique<CDeviceKolvane>(device, files);
        files.results = {0, 0, 0, 0};
        line->respond([this](MemoryLine& l, const fx::comm::Bytes& w) {
            // A Modbus request for one address and one value is 8 bytes: slave, function, two
            // 16-bit words and the CRC. Anything shorter gets no reply, and the indexing below
            // stays within the buffer.
            if (w.size() < 8) return;
            if (w[1] == 0x05) {
                // The coil address is big-endian: bytes 0x40 and 0x17 are kept as 0x4017. The
                // tests recognise by this number which file was requested, and by its place in the
                // vector in which order.
                coils.push_back(w[2] << 8 | w[3]);
                l.feed("UPLOAD\r\n");
            } else if (w[1] == 0x04) {
                // Reply to function 4, the presence test: slave 7, the function echoed, a count of
                // 4 data bytes, then the data. The CRC, low byte first, makes it nine bytes. Other
                // functions stay unanswered.
                fx::comm::Bytes r = {7, 4, 4, 0, 12, 0, 0};
                const uint16_t c = fx::comm::modbusCrc(r.data(), r.size());
                r.push_back(uint8_t(c & 0xFF));
                r.push_back(uint8_t(c >> 8));
                l.feed(std::string(r.begin(), r.end()));
            }
        });
    }
    // The family object outlives the bench. Its link is cleared in the destructor body, which runs
    // before the members go, so that it does not keep pointing at a destroyed `files`.
    ~DialogBench() { KolvaneFamily().link = nullptr; }
};

// Compares the first column exactly and gives null when no row has the name. Looking rows up by
// name keeps the tests independent of how the list is sorted at the moment.
QTreeWidgetItem* row(QTreeWidget* list, const QString& name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name) return list->topLevelItem(i);
    return nullptr;
}

// The value is written to the user's settings, not to the bench, so it lasts beyond the test that
// sets it: 1 keeps the raw download after its conversion, 0 lets it be deleted.
void keepDownloads(bool keep) {
    fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey).writeDword("NoDeleteFiles", keep ? 1 : 0);
}

} // namespace

// The rows come from the program and not from the meter: the dialog fills its list although
// nothing answers, and the link has sent no byte by the time the rows are checked.
TEST(CDownFileKolvaneDlg, TheFourRowsWithoutAMeter) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR); // the language modules
    Bench b; // nothing answers
    ScriptedLink files{b.link};
    CDeviceKolvane driver(b.device, files);
    CDownFileKolvaneDlg dlg(driver, b.device);
    auto* list = dlg.findChild<QTreeWidget*>("1128");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 4);
    const char* names[] = {"ZFIL_TAR.KLE", "ZFL_CORH.KLE", "ZFL_CORP.KLE", "ZFIL_EVE.KLE"};
    const int texts[] = {560, 559, 558, 561};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(0).toStdString(), names[i]);
        EXPECT_EQ(list->topLevelItem(i)->text(1).toStdString(), GetResourceSource()->LoadText(texts[i]));
    }
    // No row is selected at first, so there is nothing to download; making a row current selects
    // it and enables the button.
    EXPECT_FALSE(dlg.findChild<QPushButton*>("1002")->isEnabled());
    EXPECT_TRUE(b.line->written().empty());
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_TRUE(dlg.findChild<QPushButton*>("1002")->isEnabled());
    {
        fx::help::Recorder help;
        QTest::keyClick(list, Qt::Key_F1);
        EXPECT_EQ(help.topics, std::vector<int>{97});
    }

    const auto dir = fs::path(FXTEST_BUILD_DIR) / "screenshots";
    // QImage::save does not create missing folders, so without this the screenshot assertion would
    // fail in a fresh build tree.
    fs::create_directories(dir);
    dlg.show();
    ASSERT_TRUE(dlg.grab().toImage().save(QString::fromStdString((dir / "kolvane_download.png").string())));
    expectColumnShares(dlg, *list, {60, 40});
    fx::files::setProgramFolder("");
}

// The month's names come from the record and the device: year 15 and month 03 of the record,
// identifier K7 at the end. Whether the raw KLE file survives depends on the setting alone.
TEST(CDownFileKolvaneDlg, YesConvertsIntoTheMonthlyFilesAndDeletesUnlessKept) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        keepDownloads(keep);
        // A new bench in each pass brings an empty temporary folder, so the files of the first
        // pass cannot satisfy the checks of the second.
        DialogBench b;
        b.files.payload = curveRecord();
        CDownFileKolvaneDlg dlg(*b.driver, b.device);
        auto* list = dlg.findChild<QTreeWidget*>("1128");
        list->setCurrentItem(row(list, "ZFL_CORH.KLE"));
        fx::messages::Recorder r;
        // The answer has to be in place before the click, because the question, the transfer and
        // the conversion all run inside it.
        r.answers = {fx::messages::Answer::Yes};
        dlg.findChild<QPushButton*>("1002")->click();
        EXPECT_EQ(r.messages.at(0).text, GetResourceSource()->LoadText(365));
        EXPECT_EQ(b.coils, std::vector<int>{0x4017});
        const fs::path folder = b.save / "j.smith" / "Field data";
        EXPECT_TRUE(fs::exists(folder / "1503HK7.STD"));
        EXPECT_TRUE(fs::exists(folder / "1503HK7.dbf"));
        EXPECT_EQ(fs::exists(folder / "ZFL_CORH.KLE"), keep);
    }
    // Later tests expect the raw file to be gone after a Yes, so the shared setting must be left
    // at delete.
    keepDownloads(false);
}

TEST(CDownFileKolvaneDlg, YesMergesEventsIntoTheMonthlyEventFile) {
    DialogBench b;
    // Zero turns weekly grouping off, which gives the monthly name checked below: M, then 0K7 for
    // the identifier, month 03 and year 15.
    b.device.Download().SetGroupWeekly(0);
    b.files.payload = eventRecord();
    CDownFileKolvaneDlg dlg(*b.driver, b.device);
    auto* list = dlg.findChild<QTreeWidget*>("1128");
    list->setCurrentItem(row(list, "ZFIL_EVE.KLE"));
    fx::messages::Recorder r;
    r.answers = {fx::messages::Answer::Yes};
    QTest::keyClick(list, Qt::Key_Return);
    const fs::path folder = b.save / "j.smith" / "Field data";
    EXPECT_EQ(b.coils, std::vector<int>{0x4018});
    EXPECT_TRUE(fs::exists(folder / "M0K70315.EVE"));
    EXPECT_FALSE(fs::exists(folder / "ZFIL_EVE.KLE"));
    // With Yes the events go straight into the monthly file; no converted copy named after the
    // download is left beside it, unlike the No road in the next test.
    EXPECT_FALSE(fs::exists(folder / "ZFIL_EVE.EVE"));
}

TEST(CDownFileKolvaneDlg, NoAsksForEveryFileAndKeepsThem) {
    DialogBench b;
    b.files.payload = eventRecord();
    CDownFileKolvaneDlg dlg(*b.driver, b.device);
    auto* list = dlg.findChild<QTreeWidget*>("1128");
    // Sorted by name: the event file comes before the tariff file.
    list->header()->sectionClicked(0);
    ASSERT_EQ(list->topLevelItem(0)->text(0), "ZFIL_EVE.KLE");
    // setSelected adds to the selection, where setCurrentItem would replace it; this test needs
    // both rows.
    row(list, "ZFIL_EVE.KLE")->setSelected(true);
    row(list, "ZFIL_TAR.KLE")->setSelected(true);
    fxtest::TempDir chosen;
    std::vector<std::string> asked;
    // The hook is static and the lambda refers to locals of this test, so the former one is put
    // back before they go out of scope.
    const auto keepDialog = CDownFileKolvaneDlg::saveDialog;
    CDownFileKolvaneDlg::saveDialog = [&](QWidget*, const std::string& file) {
        asked.push_back(file);
        return (chosen / ("my_" + file)).string();
    };
    {
        fx::messages::Recorder r;
        r.answers = {fx::messages::Answer::No};
        dlg.findChild<QPushButton*>("1002")->click();
    }
    // The unsorted list has the tariff file first and the event file last. The reverse order here,
    // in the questions and in the coils, shows that the download follows the rows as displayed.
    EXPECT_EQ(asked, (std::vector<std::string>{"ZFIL_EVE.KLE", "ZFIL_TAR.KLE"}));
    EXPECT_EQ(b.coils, (std::vector<int>{0x4018, 0x4015}));
    EXPECT_TRUE(fs::exists(chosen / "my_ZFIL_EVE.KLE"));
    EXPECT_TRUE(fs::exists(chosen / "my_ZFIL_EVE.EVE")) << "the events converted beside the chosen file";
    EXPECT_TRUE(fs::exists(chosen / "my_ZFIL_TAR.KLE"));
    EXPECT_FALSE(fs::exists(b.save / "j.smith" / "Field data"));

    // A cancelled save stops there; Cancel in 365 asks nothing more.
    asked.clear();
    CDownFileKolvaneDlg::saveDialog = [&](QWidget*, const std::string& file) {
        asked.push_back(file);
        // An empty path is how the hook reports a cancelled dialog.
        return std::string();
    };
    {
        fx::messages::Recorder r;
        r.answers = {fx::messages::Answer::No};
        dlg.findChild<QPushButton*>("1002")->click();
        r.answers = {fx::messages::Answer::Cancel};
        dlg.findChild<QPushButton*>("1002")->click();
    }
    CDownFileKolvaneDlg::saveDialog = keepDialog;
    // One question for two presses with two files chosen: the first press stops at the cancelled
    // file without asking for the second, and the other press never reaches the save dialog. The
    // coils stay at the two from the earlier download.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(b.coils.size(), 2u);
}

TEST(CDownFileKolvaneDlg, ADoubleClickTakesTheFirstRowAndNoConvertsNothing) {
    DialogBench b;
    b.files.payload = curveRecord();
    CDownFileKolvaneDlg dlg(*b.driver, b.device);
    auto* list = dlg.findChild<QTreeWidget*>("1128");
    row(list, "ZFL_CORH.KLE")->setSelected(true);
    row(list, "ZFL_CORP.KLE")->setSelected(true);
    fxtest::TempDir chosen;
    const auto keepDialog = CDownFileKolvaneDlg::saveDialog;
    CDownFileKolvaneDlg::saveDialog = [&](QWidget*, const std::string& file) { return (chosen / file).string(); };
    {
        fx::messages::Recorder r;
        r.answers = {fx::messages::Answer::No};
        // Emitting the signal runs the connected slot at once and needs neither a visible dialog
        // nor mouse coordinates. Two rows are selected, yet one coil is written.
        emit list->itemDoubleClicked(row(list, "ZFL_CORH.KLE"), 0);
    }
    CDownFileKolvaneDlg::saveDialog = keepDialog;
    EXPECT_EQ(b.coils, std::vector<int>{0x4017});
    EXPECT_TRUE(fs::exists(chosen / "ZFL_CORH.KLE"));
    // The download button converts a curve after No, as the next test shows with my_ZFL_CORH.STD;
    // the double click leaves the raw file alone.
    EXPECT_FALSE(fs::exists(chosen / "ZFL_CORH.STD"));
}

// A conversion that fails shows a box naming the file and the cause, on either road, and the download stays;
// the next download, once the cause is gone, converts with no box.
TEST(CDownFileKolvaneDlg, AFailedConversionSaysWhichFileAndWhy) {
    const auto text = [](int id) { return GetResourceSource()->LoadText(id); };
    // The texts of every box the download shows, the first question answered `first`.
    const auto press = [](CDownFileKolvaneDlg& dlg, const char* file, fx::messages::Answer first) {
        auto* list = dlg.findChild<QTreeWidget*>("1128");
        list->setCurrentItem(row(list, file));
        fx::messages::Recorder r;
        r.answers = {first};
        dlg.findChild<QPushButton*>("1002")->click();
        std::vector<std::string> texts;
        for (const auto& m : r.messages) texts.push_back(m.text);
        EXPECT_FALSE(texts.empty());
        // What remains is the boxes after the question, so an empty result means a download
        // without complaint. EXPECT with a guard is used since ASSERT cannot return from a lambda
        // that yields a value.
        if (!texts.empty()) texts.erase(texts.begin()); // the question itself
        return texts;
    };

    {
        SCOPED_TRACE("Yes, on a full disk");
        DialogBench b;
        // Mounted over the temporary folder before anything is written there, and declared after
        // the bench so that it is destroyed before the folder is.
        fxtest::SmallDisk disk(b.save.path());
        if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
        const fs::path folder = b.save / "j.smith" / "Field data";
        b.files.payload = curveRecord(30);
        CDownFileKolvaneDlg dlg(*b.driver, b.device);
        ASSERT_EQ(press(dlg, "ZFL_CORH.KLE", fx::messages::Answer::Yes), std::vector<std::string>{});
        const auto older = fxtest::readFile(folder / "1503HK7.STD");
        const auto olderTable = fxtest::readFile(folder / "1503HK7.dbf");
        // The 23:30 record is already in the month's files; the 23:45 one is new and gives the
        // conversion something to add.
        b.files.payload = curveRecord(30) + curveRecord(45);
        // Room for the download alone (a page), none for its conversion.
        fxtest::writeFile(b.save / "reserve", fxtest::Bytes(4096, 0));
        // The disk is filled while the reserve file still holds its 4096 bytes, so removing it
        // frees just that page. The two records of the download, 2 * 64 = 128 bytes, fit in it.
        disk.fill();
        fs::remove(b.save / "reserve");
        const auto boxes = press(dlg, "ZFL_CORH.KLE", fx::messages::Answer::Yes);
        // The month's STD file is the first to need room.
        EXPECT_EQ(boxes, std::vector<std::string>{text(5038) + " cannot write " + (folder / "1503HK7.STD").string() +
                                                  ": " + std::strerror(ENOSPC)});
        // A failed merge must leave the month's earlier data byte for byte as it was.
        EXPECT_EQ(fxtest::readFile(folder / "1503HK7.STD"), older);
        EXPECT_EQ(fxtest::readFile(folder / "1503HK7.dbf"), olderTable);
        EXPECT_TRUE(fs::exists(folder / "ZFL_CORH.KLE")) << "the download is kept";
        disk.empty();
        EXPECT_EQ(press(dlg, "ZFL_CORH.KLE", fx::messages::Answer::Yes), std::vector<std::string>{});
        EXPECT_GT(fxtest::readFile(folder / "1503HK7.STD").size(), older.size());
        EXPECT_FALSE(fs::exists(folder / "ZFL_CORH.KLE"));
    }

    const auto keepDialog = CDownFileKolvaneDlg::saveDialog;
    fxtest::TempDir chosen;
    CDownFileKolvaneDlg::saveDialog = [&](QWidget*, const std::string& file) { return (chosen / ("my_" + file)).string(); };
    {
        SCOPED_TRACE("No, beside an event file of another kind");
        DialogBench b;
        b.files.payload = eventRecord();
        // This is the name the conversion derives from the chosen my_ZFIL_EVE.KLE, so the file
        // stands in its way. The box names this target, not the download.
        const fs::path foreign = chosen / "my_ZFIL_EVE.EVE";
        fxtest::writeText(foreign, "not an event file at all, longer than a header");
        CDownFileKolvaneDlg dlg(*b.driver, b.device);
        EXPECT_EQ(press(dlg, "ZFIL_EVE.KLE", fx::messages::Answer::No),
                  std::vector<std::string>{text(5025) + " " + foreign.string()});
        EXPECT_EQ(fxtest::readText(foreign), "not an event file at all, longer than a header");
        fs::remove(foreign);
        EXPECT_EQ(press(dlg, "ZFIL_EVE.KLE", fx::messages::Answer::No), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(foreign));
    }
    {
        SCOPED_TRACE("No, a download without a readable record");
        DialogBench b;
        std::string bad = curveRecord();
        // Flipping one bit of the last byte, the high half of the CRC, spoils the check while the
        // record's contents stay intact. As it is the sole record, nothing is left to convert.
        bad.back() = char(bad.back() ^ 1);
        b.files.payload = bad;
        CDownFileKolvaneDlg dlg(*b.driver, b.device);
        EXPECT_EQ(press(dlg, "ZFL_CORH.KLE", fx::messages::Answer::No),
                  std::vector<std::string>{text(5023) + " " + (chosen / "my_ZFL_CORH.KLE").string()});
        EXPECT_FALSE(fs::exists(chosen / "my_ZFL_CORH.STD"));
        b.files.payload = curveRecord();
        EXPECT_EQ(press(dlg, "ZFL_CORH.KLE", fx::messages::Answer::No), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(chosen / "my_ZFL_CORH.STD"));
    }
    CDownFileKolvaneDlg::saveDialog = keepDialog;
}
