// The MRXD setup dialog offscreen, with page doubles, over the simulated meter: receive, the locked send with
// its password, the download question, the 126-code limit, a silent meter, and a screenshot.

#include "comms/devices/CPassword.h"
#include "comms/devices/ui/CSetupMRXDDlg.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/devices/CSetupLink.h"
#include "platform/files.h"

#include "mrxd_bench.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace mrxdtest;
using fx::messages::Answer;

namespace {

// A page that shows what it was given and hands on what a test set.
class PageDouble : public CMrxdSetupPage {
public:
    explicit PageDouble(QWidget* parent) : CMrxdSetupPage(parent), label_(new QLabel(this)) {
        (new QVBoxLayout(this))->addWidget(label_);
    }
    // Param 0 stands for the whole record; the label makes it visible in the screenshot.
    void FillFrom(const CReadSetupMRXD& s) override {
        filled = s.GetParam(0);
        label_->setText(QString("Primary voltage %1").arg(filled));
    }
    // Writes the scripted parameters and then the codes, each code equal to its position. The -1
    // behind the last code ends the list. A page without codes writes no -1, since with first at 0
    // that would cut off the codes of the page before it.
    bool CopyTo(CReadSetupMRXD& s, CDeviceMRXD* driver) override {
        sawDriver = driver != nullptr;
        for (const auto& [n, v] : params) s.SetParam(n, v);
        // Each page's codes follow those of the page before it.
        for (int i = 0; i < codes; ++i) s.SetVariable(first + i, first + i);
        if (codes > 0) s.SetVariable(first + codes, -1);
        return true;
    }
    int SelectedCount() const override { return codes; }
    void SetHeading(const QString& h) override { heading = h.toStdString(); }

    std::vector<std::pair<int, double>> params;
    // A test that gives codes to a later page has to set first to the number of codes before it,
    // or the page overwrites them.
    int codes = 0, first = 0;
    double filled = -1;
    bool sawDriver = false;
    std::string heading;

private:
    QLabel* label_;
};

struct DialogBench : Bench {
    // Filled by the factory, so the entries point to the pages of the dialog built last; their Qt
    // parent owns them.
    std::array<PageDouble*, 3> pages{};
    CSetupLink setup;
    DialogBench() {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        connect();
        // connect() leaves the link with the MRXD family. Ownership moves to the setup window
        // here, and the second argument hands over the address of the family's plain pointer,
        // which the tests later find equal to setup.Link().
        setup.Adopt(std::move(MrxdFamily().ownedLink), &MrxdFamily().link);
        CSetupMRXDDlg::pageFactory = [this](QWidget* parent, CCfgDevice&) {
            CSetupMRXDDlg::Pages out;
            for (size_t i = 0; i < 3; ++i) out[i] = pages[i] = new PageDouble(parent);
            return out;
        };
        b_downloads = 0;
        CSetupMRXDDlg::downloadDialog = [this](QWidget*, CDeviceMRXD&, CCfgDevice&) { ++b_downloads; };
        sim.setStdFile(stdFile(0), 0, 0);
        // 1234 is the number that the password cases enter to unlock the meter.
        sim.setRegister(10050, 1234);
    }
    ~DialogBench() {
        CSetupMRXDDlg::pageFactory = nullptr;
        SetPasswordPrompt(nullptr);
    }
    // Counts requests with 0x10 in byte 1, the ones that write the setup. Zero therefore means
    // that the meter's settings were left alone.
    int writes() const {
        int n = 0;
        for (const auto& r : requests) n += r[1] == 0x10;
        return n;
    }
    int b_downloads = 0;
};

} // namespace

TEST(CSetupMRXDDlg, ReceiveFillsThePagesAndKeepsTheDevicesCopy) {
    DialogBench b;
    std::filesystem::remove(b.dir / "unused");
    b.sim.setRegister32(10100, 132000);
    CSetupMRXDDlg dlg(b.device);
    // The path comes from the dialog, so a copy left by an earlier run can be removed only once
    // the dialog exists. The later check then proves that Receive wrote the file.
    std::filesystem::remove(dlg.DeviceSetupPath());
    EXPECT_FALSE(dlg.findChild<QPushButton*>("1007")->isEnabled());
    dlg.Receive();
    EXPECT_EQ(b.pages[0]->filled, 132000);
    EXPECT_TRUE(std::filesystem::exists(dlg.DeviceSetupPath()));
    EXPECT_TRUE(dlg.findChild<QPushButton*>("1007")->isEnabled());
    EXPECT_FALSE(b.setup.g_bSetupDeviceDialogOpen);
    EXPECT_EQ(b.setup.Link(), MrxdFamily().link);
    EXPECT_TRUE(MrxdFamily().link && MrxdFamily().link->IsOpen()) << "the link stays open";
    EXPECT_TRUE(b.messages.messages.empty());

    // A dialog opened later starts from the device's copy.
    CSetupMRXDDlg again(b.device);
    // Building the second dialog replaced the pages, so this is a new page that starts at -1. It
    // can have the value only from the stored copy, as nothing was received here.
    EXPECT_EQ(b.pages[0]->filled, 132000);
    EXPECT_TRUE(again.findChild<QPushButton*>("1067")->isEnabled());

    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    again.show();
    ASSERT_TRUE(again.grab().toImage().save(QString::fromStdString((dir / "mrxd_setup.png").string())));
    std::filesystem::remove(dlg.DeviceSetupPath());
}

TEST(CSetupMRXDDlg, ALockedMeterAsksItsPassword) {
    // The password comes before the download question. That is why the cancelled and the wrong
    // entry have no answers scripted, and why a Cancel after the right number still sends nothing.
    const struct {
        const char* what;
        const char* entry; // nullptr: Cancel
        std::vector<Answer> answers;
        int downloads;
        bool sent;
        int message; // 0: none beyond the question
    } cases[] = {
        {"cancelled", nullptr, {}, 0, false, 0},
        {"wrong number", "1111", {}, 0, false, 5044},
        {"right, no download", "1234", {Answer::No}, 0, true, 0},
        {"right, download first", "1234", {Answer::Yes}, 1, true, 0},
        {"right, then Cancel", "1234", {Answer::Cancel}, 0, false, 0},
    };
    for (const auto& c : cases) {
        DialogBench b;
        // Marks the meter as locked, so that Send has to ask for the number.
        b.sim.setRegister(10051, 0x0100);
        SetPasswordPrompt([&c](int kind, bool&, std::string& entry) {
            EXPECT_EQ(kind, 2);
            if (!c.entry) return false;
            entry = c.entry;
            return true;
        });
        CSetupMRXDDlg dlg(b.device);
        b.pages[0]->params = {{0, 20000}, {7, 2}, {9, 15}};
        b.pages[1]->codes = 3;
        // Drops the requests made while connecting and opening, so writes() counts those of Send
        // alone.
        b.requests.clear();
        b.messages.answers = {c.answers.begin(), c.answers.end()};
        dlg.Send();
        EXPECT_EQ(b.b_downloads, c.downloads) << c.what;
        EXPECT_EQ(b.writes() > 0, c.sent) << c.what;
        if (c.sent) {
            EXPECT_EQ(b.sim.reg(10250), 26) << c.what;
            // 900 is 15 * 60, with 15 being the value set for param 9 above.
            EXPECT_EQ(b.sim.reg(10140), 900) << c.what;
            EXPECT_EQ(b.sim.reg(10600), 3) << c.what;
            EXPECT_TRUE(b.pages[0]->sawDriver) << c.what;
        }
        // The other outcomes may leave the question or nothing as last message, so this checks
        // just whether 5044 ends the list. The test for an empty list guards back().
        const bool wrong = c.message == 5044;
        EXPECT_EQ(!b.messages.messages.empty() && b.messages.messages.back().text == text(5044), wrong) << c.what;
        // Whatever the outcome, the link must stay adopted and open and the open flag must be
        // cleared, or the other setup pages could not go on working with the meter.
        EXPECT_EQ(b.setup.Link(), MrxdFamily().link) << c.what;
        EXPECT_TRUE(MrxdFamily().link->IsOpen()) << c.what;
        EXPECT_FALSE(b.setup.g_bSetupDeviceDialogOpen) << c.what;
    }
}

TEST(CSetupMRXDDlg, TooManyCodesOrASilentMeterStopTheSend) {
    {
        DialogBench b;
        CSetupMRXDDlg dlg(b.device);
        b.pages[1]->codes = 100;
        b.pages[2]->codes = 27;
        // Page 2 continues where page 1 stops: 100 + 27 = 127 codes, one more than the 126
        // allowed. The heading still shows the true count; the limit takes effect when sending.
        b.pages[2]->first = 100;
        dlg.ShowVariableCount();
        EXPECT_NE(b.pages[0]->heading.find("127"), std::string::npos) << b.pages[0]->heading;
        b.messages.answers = {Answer::No};
        dlg.Send();
        EXPECT_EQ(b.writes(), 0) << "the save fails before the meter is written";
        ASSERT_FALSE(b.messages.messages.empty());
        EXPECT_NE(b.messages.messages.back().text.find("126"), std::string::npos);
    }
    {
        DialogBench b;
        CSetupMRXDDlg dlg(b.device);
        b.pages[0]->params = {{0, 20000}};
        // Writes alone stay unanswered while reads still work, so the send gets as far as the
        // meter and fails there with 5008.
        b.sim.silent = [](const Bytes& r) { return r[1] == 0x10; };
        b.messages.answers = {Answer::No};
        dlg.Send();
        ASSERT_FALSE(b.messages.messages.empty());
        EXPECT_EQ(b.messages.messages.back().text, text(5008));
    }
}
