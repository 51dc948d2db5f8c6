// The KVR setup page against the simulator on a pseudo-terminal, with lrzsz for the Zmodem transfers: a
// receive stores what the analyser reports and keeps a local copy; a send delivers the image byte for byte,
// has it applied and sets the battery time.

#include "comms/devices/CKvrFamily.h"
#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/devices/CSetupLink.h"
#include "comms/setup/ui/CSetupKVRDlg.h"
#include "comms/setup/ui/CWSetupKVR.h"
#include "comms/setup/ui/MrxVarTabs.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DeviceGuid.h"
#include "comms/shell/FormatText.h"
#include "platform/comm/port.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <map>
#include <set>

#include "kvrsetup_fakes.h"
#include "setup_fakes.h"
#include "setup_ui_fakes.h"

namespace {

bool havePeers() { return fxtest::havePeer("sz") && fxtest::havePeer("rz"); }

// The simulator at address 7 in `dir`/device and the KVR page of a record for it.
struct SimPage {
    setuptest::ProgramTexts texts;
    fxtest::TempDir dir;
    fx::messages::Recorder rec{fx::messages::Answer::No};
    std::unique_ptr<fxtest::PtyPeer> sim;
    std::unique_ptr<CCfgDevice> device = setuptest::record(6000);
    std::unique_ptr<CSetupLink> link;
    std::unique_ptr<CSetupKVRDlg> page;

    explicit SimPage(std::vector<std::string> args) {
        std::filesystem::create_directories(dir / "device");
        args.insert(args.begin(), {DEVSIM_PATH, "kvr", "--password", "5926"});
        sim = std::make_unique<fxtest::PtyPeer>(args, dir / "device", dir / "devsim.log");
        auto port = std::make_shared<std::unique_ptr<fx::comm::Port>>(sim->takePort());
        fx::comm::setPortOpener([port](int, std::string*) { return std::move(*port); });
        device->SetAddress(7);
        device->Download().SetGuid(NewGuid());
    }
    ~SimPage() {
        page.reset();
        // The password object of the kept link points to the record.
        if (link)
            link->CloseAndReleasePassword();
        link.reset();
        KvrFamily().password.reset();
        fx::comm::setPortOpener({});
        std::filesystem::remove(XCKVRHardware(*device).FilePath());
        KvrSetupContext() = CKvrSetupContext{};
    }
    CSetupKVRDlg& open() {
        link = std::make_unique<CSetupLink>();
        page = std::make_unique<CSetupKVRDlg>();
        page->CreatePage(nullptr, device.get());
        return *page;
    }
    CSetupKVR& kvr() { return *dynamic_cast<CSetupKVR*>(device->Specific()); }
    std::string log() { return fxtest::readText(dir / "devsim.log"); }
    std::string local() const { return fx::files::dataFile(device->Download().GetGuidText() + ".SET"); }
};

// The KVR variable pages as the program installs them, while it lives.
struct ProgramVariablePages {
    decltype(CSetupKVRDlg::variablePageFactory) before = CSetupKVRDlg::variablePageFactory;
    ProgramVariablePages() {
        static const auto installed = [] {
            const auto previous = CSetupKVRDlg::variablePageFactory;
            InstallSetupVariablePages();
            auto real = CSetupKVRDlg::variablePageFactory;
            CSetupKVRDlg::variablePageFactory = previous;
            return real;
        }();
        CSetupKVRDlg::variablePageFactory = installed;
    }
    ~ProgramVariablePages() { CSetupKVRDlg::variablePageFactory = before; }
};

} // namespace

TEST(CSetupKVRDlgSim, ReceiveStoresWhatTheAnalyserReportsAndKeepsALocalCopy) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    SimPage s({"--set", "15", "--free", "2097152", "--battery", "1200", "--capacity", "20480"});
    setuptest::writeSetup((s.dir / "device" / "STD-PROG.SET").string(), 15, setuptest::kModel(0));
    CSetupKVRDlg& page = s.open();
    page.OnReceive();
    ASSERT_EQ(page.ShownVersion(), 15) << s.log();
    EXPECT_EQ(KvrSetupContext().g_freeMemoryBytes, 2097152);
    EXPECT_EQ(s.kvr().BatteryTime, 1200);
    EXPECT_EQ(s.kvr().MemType, 3);
    XCKVRHardware hardware(*s.device);
    ASSERT_TRUE(hardware.Load());
    EXPECT_EQ(s.kvr().HardVector, hardware.GetVectorHigh());
    EXPECT_EQ(page.BatteryTime(), 1200);
    EXPECT_TRUE(std::filesystem::exists(s.local()));
    EXPECT_TRUE(setuptest::child<QPushButton>(page, "1007")->isEnabled());
    EXPECT_TRUE(setuptest::child<QPushButton>(page, "1067")->isEnabled());
    EXPECT_FALSE(s.link->g_bSetupDeviceDialogOpen);
    // The link stays open for the other pages.
    EXPECT_NE(s.link->Link(), nullptr);
}

TEST(CSetupKVRDlgSim, SendDeliversTheImageByteForByteThenAppliesItAndSetsTheBatteryTime) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    SimPage s({"--set", "12"});
    setuptest::writeSetup(s.local(), 12, setuptest::kModel(0));
    CSetupKVRDlg& page = s.open();
    ASSERT_EQ(page.ShownVersion(), 12);
    page.OnSend();
    const auto delivered = fxtest::readFile(s.dir / "device" / "STD-PROG.SET");
    ASSERT_FALSE(delivered.empty()) << s.log();
    EXPECT_EQ(delivered, fxtest::readFile(page.ExchangeFile()));
    EXPECT_EQ(delivered, fxtest::readFile(s.local()));
    const std::string log = s.log();
    const size_t ast = log.find("heard AST"), wtd = log.find("heard WTD 900\n");
    ASSERT_NE(ast, std::string::npos) << log;
    ASSERT_NE(wtd, std::string::npos) << log;
    EXPECT_LT(ast, wtd);
}

TEST(CSetupKVRDlgSim, ReceivedVersion13SetupShowsEveryRowsNameAndARecordingTime) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    SimPage s({"--set", "13", "--free", "2097152", "--battery", "1200", "--capacity", "20480"});
    // The nominal voltage (position 7) holds 230, a tenth of what its row allows; the recording period (34) 0,
    // below its row's 1 minute; the standard records (24) take the free memory; three voltages recorded.
    setuptest::writeSetup((s.dir / "device" / "STD-PROG.SET").string(), 13, setuptest::kModel(0), {{7, 230}},
                          {4, 5, 6});
    const ProgramVariablePages pages;
    CSetupKVRDlg& page = s.open();
    page.OnReceive();
    ASSERT_EQ(page.ShownVersion(), 13) << s.log();
    // Said once, with the row, what it held and what took its place.
    const std::string replaced = GetResourceSource()->LoadText(5104);
    int reports = 0;
    for (const auto& m : s.rec.messages)
        if (m.text.rfind(replaced, 0) == 0) {
            ++reports;
            EXPECT_NE(m.text.find(GetResourceSource()->LoadText(1504) + ": 23 -> 230"), std::string::npos) << m.text;
        }
    EXPECT_EQ(reports, 1);
    auto* list = setuptest::child<QTableWidget>(*page.ParameterPage(), "1005");
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QString::fromStdString(GetResourceSource()->LoadText(1757)));
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QString::fromStdString(GetResourceSource()->LoadText(256)));
    ASSERT_GT(list->rowCount(), 20);
    // Choices show their words: the wiring, a yes/no and the period-boundary rows of an image holding 0.
    const std::map<int, int> choices = {{1509, 310}, {1562, 479}, {1563, 508}, {1556, 479}};
    std::set<int> seen;
    for (int r = 0; r < list->rowCount(); ++r) {
        const QString name = list->item(r, 0) ? list->item(r, 0)->text() : QString();
        const QString value = list->item(r, 1) ? list->item(r, 1)->text() : QString();
        EXPECT_FALSE(name.isEmpty()) << r;
        EXPECT_FALSE(name.contains("%s") || name.contains("%d")) << r;
        for (const auto& [id, option] : choices)
            if (name.toStdString() == GetResourceSource()->LoadText(id)) {
                seen.insert(id);
                EXPECT_EQ(value.toStdString(), GetResourceSource()->LoadText(option)) << name.toStdString();
                EXPECT_FALSE(value.isEmpty()) << name.toStdString();
            }
    }
    EXPECT_EQ(seen.size(), choices.size());
    // The records that 2048 KB of free memory hold beyond the reserve, ten minutes apart (the period row's
    // default, which it shows and writes back).
    const CKvrSetupContext& c = KvrSetupContext();
    ASSERT_GT(c.g_stdRecordBytes, 0);
    EXPECT_EQ(c.g_stdMemoryKB, 2048);
    const int64_t records = int64_t{2048} * 1024 / c.g_stdRecordBytes - GetMemTypeReserve(c.g_memType);
    ASSERT_GT(records, 0);
    const int64_t t = records * 600;
    EXPECT_EQ(setuptest::child<QLabel>(*page.ParameterPage(), "1176")->text().toStdString(),
              FormatText(394, {records}));
    EXPECT_EQ(setuptest::child<QLabel>(*page.ParameterPage(), "1177")->text().toStdString(),
              FormatText(395, {t / 86400, t % 86400 / 3600, t % 3600 / 60}));
    page.resize(900, 520);
    page.show();
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(page.grab().save(QString::fromStdString((dir / "kvr_parameter_page_received.png").string())));
}

TEST(CSetupKVRDlgSim, AFailedReceiveSaysSo) {
    if (!havePeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    // The analyser has no setup file to send.
    SimPage s({"--set", "13"});
    CSetupKVRDlg& page = s.open();
    page.OnReceive();
    ASSERT_FALSE(s.rec.messages.empty()) << s.log();
    EXPECT_EQ(s.rec.messages.back().text, GetResourceSource()->LoadText(5105));
}
