// The MRXD and MRXC setup dialogs on their parameter pages write hand-written golden setups: a fixture loaded
// and saved unchanged comes back byte for byte, and rows edited on the page change exactly their keys.

#include "comms/devices/mrxc/ui/CSetupMRXCDlg.h"
#include "comms/devices/ui/CSetupMRXDDlg.h"
#include "comms/setup/CParamLBObj.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/CWSetupFamilyHost.h"
#include "comms/setup/ui/CWSetupMRXC.h"
#include "comms/setup/ui/CWSetupMRXD.h"
#include "comms/shell/DeviceGuid.h"
#include "platform/files.h"
#include "platform/messages.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include "setup_fakes.h"
#include "setup_ui_fakes.h"

namespace {

std::string fixture(const char* name) {
    return std::string(FXTEST_SOURCE_DIR) + "/tests/comms/setup/fixtures/" + name;
}

// The setup dialog of a record of `family` and its family tab's dialog.
template <class Dialog> struct FamilyTab {
    setuptest::ProgramTexts texts;
    fx::messages::Recorder rec;
    fxtest::TempDir dir;
    std::unique_ptr<CCfgDevice> device;
    std::unique_ptr<CSetupDlg> dlg;
    Dialog* tab = nullptr;
    explicit FamilyTab(int family) : device(setuptest::record(family)) {
        device->Download().SetGuid(NewGuid());
        dlg = std::make_unique<CSetupDlg>(device.get(), nullptr);
        auto* host = dynamic_cast<CWSetupFamilyHost*>(dlg->FamilyPage());
        EXPECT_NE(host, nullptr);
        tab = host ? qobject_cast<Dialog*>(host->Dialog()) : nullptr;
        EXPECT_NE(tab, nullptr);
    }
    std::string out(const char* name) const { return (dir / name).string(); }
};

} // namespace

TEST(SetupWritersGolden, MrxdSetupThroughItsParameterPage) {
    FamilyTab<CSetupMRXDDlg> t(6002);
    ASSERT_NE(t.tab, nullptr);
    ASSERT_TRUE(t.tab->LoadSetupFile(fixture("mrxd_setup.set")));
    ASSERT_TRUE(t.tab->SaveSetupFile(t.out("same.set"), nullptr));
    EXPECT_EQ(fxtest::readText(t.out("same.set")), fxtest::readText(fixture("mrxd_setup.set")));

    // 60 Hz and a 30-minute period, as the page's rows hold them (the frequency in tenths).
    auto* page = t.tab->findChild<CWSetupMRXD*>();
    ASSERT_NE(page, nullptr);
    page->resize(520, 560);
    setuptest::screenshot(*page, "setup_mrxd_parameters.png");
    int edited = 0;
    for (const auto& r : page->Rows().Rows()) {
        if (r->GetIndex() == 32) r->SetValue(600), ++edited;
        if (r->GetIndex() == 9) r->SetValue(30), ++edited;
    }
    ASSERT_EQ(edited, 2);
    ASSERT_TRUE(t.tab->SaveSetupFile(t.out("edited.set"), nullptr));
    EXPECT_EQ(fxtest::readText(t.out("edited.set")), fxtest::readText(fixture("mrxd_setup_edited.set")));
    EXPECT_TRUE(t.rec.messages.empty());
}

TEST(SetupWritersGolden, MrxcSetupThroughItsParameterPage) {
    FamilyTab<CSetupMRXCDlg> t(6004);
    ASSERT_NE(t.tab, nullptr);
    ASSERT_TRUE(t.tab->LoadSetupFromFile(fixture("mrxc_setup.set")));
    ASSERT_TRUE(t.tab->SaveSetupToFile(t.out("same.set"), false));
    EXPECT_EQ(fxtest::readText(t.out("same.set")), fxtest::readText(fixture("mrxc_setup.set")));

    auto* page = t.tab->findChild<CWSetupMRXC*>();
    ASSERT_NE(page, nullptr);
    page->Rows()[0]->SetValue(1800); // the period [s]
    ASSERT_TRUE(t.tab->SaveSetupToFile(t.out("edited.set"), false));
    EXPECT_EQ(fxtest::readText(t.out("edited.set")), fxtest::readText(fixture("mrxc_setup_edited.set")));
    EXPECT_TRUE(t.rec.messages.empty());
}
