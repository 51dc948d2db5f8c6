// The MRXC download dialog through the real driver against the simulator on a pseudo-terminal (sz sends the
// files, the meter answers each file's own record times and ranges): event files that cross a month into an
// existing data file, downloaded three times in a row, a download whose "DIF" fails, and companions that fail at
// each stage of a first and of a later download, each followed by a good one. The device saves into a folder
// whose path holds a dot and a space.

#include "comms/devices/KvrDownload.h"
#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/devices/mrxc/ui/CDownFileMRXCDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/comm/port.h"
#include "platform/messages.h"
#include "tests/comms/convert/mrxc_files.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"
#include "tests/comms/devices/period_person.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <filesystem>

using namespace mrxcfix;
namespace fs = std::filesystem;

namespace {

uint32_t when(int month, int day, int hour, int minute) { return fxfix::timeWord(2008, month, day, hour, minute, 0, 1992); }

// The meter on a pty serving `dir`/device, a driver on a link open to it, a device saving into `dir`/data.
struct MeterBench {
    fxtest::TempDir dir;
    std::unique_ptr<fxtest::PtyPeer> sim;
    CCfgDevice device{0};
    CCommunication link;
    std::unique_ptr<CDeviceMRXC> mrxc;

    explicit MeterBench(std::vector<std::string> extra = {}) {
        fs::create_directories(dir / "device");
        std::vector<std::string> args = {DEVSIM_PATH, "mrxc", "--base", "FEED0007", "--record-times", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<fxtest::PtyPeer>(args, dir / "device", dir / "devsim.log");
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(sim->takePort());
        fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
        device.SetAddress(7);
        device.Download().SetGuid(NewGuid());
        device.Download().SetSavePath(data().string());
        device.Download().SetIdentifier("7");
        device.Download().SetGroupWeekly(0);
        EXPECT_EQ(link.Connect(device.CommPar(), false), 1);
        mrxc = std::make_unique<CDeviceMRXC>(device, link);
    }
    ~MeterBench() {
        mrxc->Disconnect(false);
        MrxcFamily().link = nullptr;
        link.Disconnect();
        fx::comm::setPortOpener({});
    }
    fs::path data() const { return dir / "j.smith" / "Field data"; }
    std::string log() const { return fxtest::readText(dir / "devsim.log"); }
    void meterHolds(const Bytes& mxe, const Bytes& mxp) const {
        fxtest::writeFile(dir / "device" / "FEED0007.MXE", mxe);
        fxtest::writeFile(dir / "device" / "FEED0007.MXP", mxp);
    }
    // "Download" of the named rows into the device folder in a newly opened dialog; what it said.
    std::vector<std::string> download(const std::vector<QString>& rows) {
        CDownFileMRXCDlg dlg(*mrxc, device);
        auto* list = dlg.findChild<QTreeWidget*>("1128");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(std::find(rows.begin(), rows.end(), list->topLevelItem(i)->text(0)) != rows.end());
        fx::messages::Recorder r(fx::messages::Answer::Yes);
        dlg.Download();
        std::vector<std::string> said;
        for (const auto& m : r.messages)
            if (m.text != GetResourceSource()->LoadText(365)) said.push_back(m.text);
        return said;
    }
    std::vector<std::string> saved() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data(), ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST(MrxcDownloadSimulator, EventsCrossingAMonthArriveOnceOverThreeDownloads) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    // MXE stays in March while MXP's counters move on into April: the companion must come up to its own newest.
    const Bytes mxe1 = join({mxeRecord(when(3, 30, 10, 0), 0), mxeRecord(when(3, 31, 23, 0), 1)});
    const Bytes mxp1 = join({mxpRecord(when(3, 31, 23, 30), 1, 0), mxpRecord(when(4, 1, 0, 15), 0, 2),
                             mxpRecord(when(4, 2, 8, 0), 3, 0)});
    const Bytes mxp2 = join({mxp1, mxpRecord(when(4, 3, 9, 0), 1, 1)});
    const Bytes mxe3 = join({mxe1, mxeRecord(when(4, 4, 12, 0), 0)});
    const Bytes mxp3 = join({mxp2, mxpRecord(when(4, 4, 12, 30), 2, 0)});
    const std::vector<std::pair<uint32_t, int>> march = {{when(3, 30, 10, 0), 1}, {when(3, 31, 23, 0), 0},
                                                         {when(3, 31, 23, 30), 41}};
    const std::vector<std::pair<uint32_t, int>> april = {{when(4, 1, 0, 15), 48}, {when(4, 2, 8, 0), 43},
                                                         {when(4, 3, 9, 0), 41},  {when(4, 3, 9, 0), 47},
                                                         {when(4, 4, 12, 0), 1},  {when(4, 4, 12, 30), 42}};
    for (const auto& rows : {std::vector<QString>{"FEED0007.MXE", "FEED0007.MXP"}, std::vector<QString>{"FEED0007.MXE"}}) {
        SCOPED_TRACE(rows.size());
        MeterBench b;
        const std::pair<Bytes, Bytes> calls[] = {{mxe1, mxp1}, {mxe1, mxp2}, {mxe3, mxp3}};
        for (const auto& [mxe, mxp] : calls) {
            b.meterHolds(mxe, mxp);
            EXPECT_TRUE(b.download(rows).empty()) << b.log();
        }
        EXPECT_EQ(b.saved(), (std::vector<std::string>{"M0070308.EVE", "M0070408.EVE"})) << b.log();
        EXPECT_EQ(eventsIn(b.data() / "M0070308.EVE"), march);
        EXPECT_EQ(eventsIn(b.data() / "M0070408.EVE"), april);
        EXPECT_EQ(LoadDeviceTimeIn("MXEFile", b.device.Download().GetGuidText()),
                  std::optional<std::string>("04/04/08 12:00:00"));
    }
}

TEST(MrxcDownloadSimulator, AFailedDifIsReportedWithTheFilesNameAndMovesNothing) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    // "DIF" 1-4 list the files, 5-6 the first download's transfers, 7-14 two lists: 15 is the second download's.
    MeterBench b({"--dif-err-at", "15"});
    b.meterHolds(mxeRecord(when(3, 30, 10, 0), 0), mxpRecord(when(3, 30, 11, 0), 1, 0));
    ASSERT_TRUE(b.download({"FEED0007.MXE"}).empty()) << b.log();
    const Bytes stored = fxtest::readFile(b.data() / "M0070308.EVE");
    b.meterHolds(join({mxeRecord(when(3, 30, 10, 0), 0), mxeRecord(when(3, 30, 12, 0), 0)}),
                 mxpRecord(when(3, 30, 11, 0), 1, 0));
    EXPECT_EQ(b.download({"FEED0007.MXE"}),
              std::vector<std::string>{GetResourceSource()->LoadText(5007) + " FEED0007.MXE"}) << b.log();
    EXPECT_EQ(fxtest::readFile(b.data() / "M0070308.EVE"), stored);
    EXPECT_EQ(LoadDeviceTimeIn("MXEFile", b.device.Download().GetGuidText()),
              std::optional<std::string>("30/03/08 10:00:00"));
    // The next download fetches what the failed one did not.
    EXPECT_TRUE(b.download({"FEED0007.MXE"}).empty()) << b.log();
    EXPECT_EQ(eventsIn(b.data() / "M0070308.EVE"),
              (std::vector<std::pair<uint32_t, int>>{{when(3, 30, 10, 0), 1}, {when(3, 30, 11, 0), 41}, {when(3, 30, 12, 0), 1}}));
}

// "Download a period" from its button: the from/to dialog proposes the span the meter gives for the file, the
// meter is asked for the period chosen and what it sends is saved under the name given.
TEST(MrxcDownloadSimulator, APeriodFromItsButtonIsAskedForAndSaved) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    MeterBench b({"--log-requests", "1"});
    const Bytes early = mxeRecord(when(3, 30, 10, 0), 0), late = mxeRecord(when(3, 31, 23, 0), 1);
    b.meterHolds(join({early, late}), mxpRecord(when(3, 30, 11, 0), 1, 0));
    fs::create_directories(b.dir / "out");
    const std::string local = (b.dir / "out" / "FEED0007.MXE").string();
    const auto keep = CDownFileMRXCDlg::saveDialog;
    CDownFileMRXCDlg::saveDialog = [&](QWidget*, const std::string&) { return local; };
    CDownFileMRXCDlg dlg(*b.mrxc, b.device);
    dlg.show();
    auto* list = dlg.findChild<QTreeWidget*>("1128");
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == "FEED0007.MXE") row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr) << b.log();
    list->setCurrentItem(row);
    // The person: the file as the meter keeps it (no conversion); in the from/to dialog the start goes a day on.
    fx::messages::Recorder person(fx::messages::Answer::No);
    PeriodPerson period([](QDateEdit& fromDate, QTimeEdit& fromTime) {
        fromDate.setDate(QDate(2008, 3, 31));
        fromTime.setTime(QTime(0, 0, 0));
    });
    dlg.findChild<QPushButton*>("1028")->click();
    CDownFileMRXCDlg::saveDialog = keep;
    EXPECT_EQ(period.proposedFrom, "30/03/08 10:00:00");
    EXPECT_EQ(period.proposedTo, "31/03/08 23:00:00");
    EXPECT_NE(b.log().find("SZPFEED0007.MXE31/03/08 00:00:00"), std::string::npos) << b.log();
    // The meter's header and the one record of the period.
    const Bytes saved = fxtest::readFile(local);
    ASSERT_GE(saved.size(), late.size()) << b.log();
    EXPECT_EQ(Bytes(saved.end() - long(late.size()), saved.end()), late);
    EXPECT_EQ(saved.size(), fxtest::readFile(b.dir / "device" / "FEED0007.MXE").size() - early.size());
    for (const auto& m : person.messages)
        EXPECT_EQ(m.text, GetResourceSource()->LoadText(466)) << m.text; // only the conversion question
}

namespace {

// The message of a failed download: the file and, once the transfer itself was tried, what it ended on (5151 a
// refusal, 5152 a transfer that broke off); a failed look at the newest record before it names the file alone.
std::string failedText(const char* file, int cause = 0) {
    return GetResourceSource()->LoadText(5007) + " " + file + (cause ? ": " + GetResourceSource()->LoadText(cause) : "");
}

// The simulator's arguments that fail `stage` of `file` from its `first` request on, `times` requests in a row:
// a download from a time tries three times.
std::vector<std::string> failing(const std::string& stage, const std::string& file, int first, int times) {
    std::vector<std::string> args;
    for (int n = first; n < first + times; ++n) args.insert(args.end(), {"--fail", stage + ":" + file + ":" + std::to_string(n)});
    return args;
}

} // namespace

// The meter's two event files are one stream: an MXE row whose MXP companion does not come whole merges
// nothing and stores no time, so the next download fetches both again and keeps the late MXP events, which are
// older than MXE's newest.
TEST(MrxcDownloadSimulator, AnEventCompanionThatFailsAtAnyStageLosesNoEvent) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    const Bytes mxe1 = mxeRecord(when(3, 30, 10, 0), 0), mxp1 = mxpRecord(when(3, 30, 11, 0), 1, 0);
    const Bytes mxe2 = join({mxe1, mxeRecord(when(3, 31, 12, 0), 1)});
    const Bytes mxp2 = join({mxp1, mxpRecord(when(3, 31, 11, 0), 0, 2)});
    const std::vector<std::pair<uint32_t, int>> all = {
        {when(3, 30, 10, 0), 1}, {when(3, 30, 11, 0), 41}, {when(3, 31, 11, 0), 48}, {when(3, 31, 12, 0), 0}};
    // MXP's requests: the list's "DIF" (1), the first download's (2: "DIF" and SZC), the list after it (3); a
    // later download: the list (4), its newest record (5), the fetch's "DIF" (6, then 7 and 8 on the driver's
    // second and third try) and SZP.
    const struct {
        const char* stage;
        int first, times;
        bool later;
        int cause;
    } cases[] = {
        {"DIF", 2, 1, false, 5151}, {"SZC", 1, 1, false, 5151}, {"CUT", 1, 1, false, 5152}, {"DIF", 5, 1, true, 0},
        {"DIF", 6, 3, true, 5151},  {"SZP", 1, 3, true, 5151},  {"CUT", 2, 3, true, 5152},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + " " + std::to_string(c.first) + (c.later ? " later" : " first"));
        MeterBench b(failing(c.stage, "FEED0007.MXP", c.first, c.times));
        const std::string guid = b.device.Download().GetGuidText();
        Bytes before;
        if (c.later) {
            b.meterHolds(mxe1, mxp1);
            ASSERT_TRUE(b.download({"FEED0007.MXE"}).empty()) << b.log();
            before = fxtest::readFile(b.data() / "M0070308.EVE");
        }
        b.meterHolds(mxe2, mxp2);
        EXPECT_EQ(b.download({"FEED0007.MXE"}), std::vector<std::string>{failedText("FEED0007.MXP", c.cause)}) << b.log();
        // Nothing of the pair is merged, nothing is left beside the data files, the time stays.
        if (c.later) {
            EXPECT_EQ(fxtest::readFile(b.data() / "M0070308.EVE"), before);
            EXPECT_EQ(LoadDeviceTimeIn("MXEFile", guid), std::optional<std::string>("30/03/08 10:00:00"));
        } else {
            EXPECT_EQ(b.saved(), std::vector<std::string>{});
            EXPECT_EQ(LoadDeviceTimeIn("MXEFile", guid), std::nullopt);
        }
        EXPECT_TRUE(b.download({"FEED0007.MXE"}).empty()) << b.log();
        EXPECT_EQ(eventsIn(b.data() / "M0070308.EVE"), all) << b.log();
        EXPECT_EQ(b.saved(), (std::vector<std::string>{"M0070308.EVE"}));
        EXPECT_EQ(LoadDeviceTimeIn("MXEFile", guid), std::optional<std::string>("31/03/08 12:00:00"));
    }
}

// Records merged without their demand file would keep an all-zero maximum-demand block for good: a failed MXX
// fails the row. A meter that keeps no demand file at all still has its records merged.
TEST(MrxcDownloadSimulator, ADemandCompanionThatFailsAtAnyStageLeavesNoRecordWithoutItsDemands) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    const Bytes mrx1 = join({mrxRecord(when(3, 5, 10, 0), 0, 1, 100), mrxRecord(when(3, 5, 10, 15), 0, 1, 200)});
    const Bytes mrx2 = join({mrx1, mrxRecord(when(3, 5, 10, 30), 0, 1, 300)});
    const Bytes mxx1 = mxxRecord(when(3, 5, 9, 50), 11, 0x04);
    const Bytes mxx2 = join({mxx1, mxxRecord(when(3, 5, 10, 20), 12, 0x04)});
    const std::vector<std::array<uint32_t, 3>> all = {{when(3, 5, 10, 0), when(3, 5, 9, 50), 11},
                                                      {when(3, 5, 10, 15), when(3, 5, 9, 50), 11},
                                                      {when(3, 5, 10, 30), when(3, 5, 10, 20), 12}};
    // MXX's requests: the list's "DIF" (1), the first download's (2), the list after it (3); a later download:
    // the list (4), the fetch's "DIF" (5); the demand file always comes whole (SZC).
    const struct {
        const char* stage;
        int first;
        bool later;
        int cause;
    } cases[] = {
        {"DIF", 2, false, 5151}, {"SZC", 1, false, 5151}, {"CUT", 1, false, 5152},
        {"DIF", 5, true, 5151},  {"SZC", 2, true, 5151},  {"CUT", 2, true, 5152},
    };
    const auto meterHolds = [](MeterBench& b, const Bytes& mrx, const Bytes& mxx) {
        fxtest::writeFile(b.dir / "device" / "FEED0007.MRX", mrx);
        fxtest::writeFile(b.dir / "device" / "FEED0007.MXX", mxx);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + " " + std::to_string(c.first) + (c.later ? " later" : " first"));
        MeterBench b(failing(c.stage, "FEED0007.MXX", c.first, 1));
        const std::string guid = b.device.Download().GetGuidText();
        Bytes before;
        if (c.later) {
            meterHolds(b, mrx1, mxx1);
            ASSERT_TRUE(b.download({"FEED0007.MRX"}).empty()) << b.log();
            before = fxtest::readFile(b.data() / "M0070308.STD");
        }
        meterHolds(b, mrx2, mxx2);
        EXPECT_EQ(b.download({"FEED0007.MRX"}), std::vector<std::string>{failedText("FEED0007.MXX", c.cause)}) << b.log();
        if (c.later) {
            EXPECT_EQ(fxtest::readFile(b.data() / "M0070308.STD"), before);
            EXPECT_EQ(LoadDeviceTimeIn("MRXFile", guid), std::optional<std::string>("05/03/08 10:15:00"));
        } else {
            EXPECT_EQ(b.saved(), std::vector<std::string>{});
            EXPECT_EQ(LoadDeviceTimeIn("MRXFile", guid), std::nullopt);
        }
        EXPECT_TRUE(b.download({"FEED0007.MRX"}).empty()) << b.log();
        EXPECT_EQ(demandsIn(b.data() / "M0070308.STD"), all) << b.log();
        EXPECT_EQ(LoadDeviceTimeIn("MRXFile", guid), std::optional<std::string>("05/03/08 10:30:00"));
    }
    MeterBench b;
    fxtest::writeFile(b.dir / "device" / "FEED0007.MRX", mrx1);
    EXPECT_EQ(b.download({"FEED0007.MRX"}), std::vector<std::string>{failedText("FEED0007.MXX", 5151)}) << b.log();
    EXPECT_EQ(demandsIn(b.data() / "M0070308.STD"),
              (std::vector<std::array<uint32_t, 3>>{{when(3, 5, 10, 0), 0, 0}, {when(3, 5, 10, 15), 0, 0}}));
}
