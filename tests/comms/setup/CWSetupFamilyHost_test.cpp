// The MRXC and MRXD setup dialogs as the family tab of the device setup dialog, on their real parameter pages:
// a loaded setup shows its rows, an MRXC file-type edit takes the variable tabs away, and the rows go back into
// the saved setup.

#include "comms/devices/mrxc/ui/CSetupMRXCDlg.h"
#include "comms/devices/ui/CSetupMRXDDlg.h"
#include "comms/setup/CParamLBObj.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/CWSetupFamilyHost.h"
#include "comms/setup/ui/CWSetupMRXC.h"
#include "comms/setup/ui/CWSetupMRXD.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/shell/DeviceGuid.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"
#include "platform/messages.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QTabWidget>

#include "setup_fakes.h"
#include "setup_ui_fakes.h"

namespace {

std::string writeMrxcSetup(const std::string& path, int fileType) {
    CReadSetupMRXC s;
    s.SetFile(path);
    s.SetParam(0, 600);
    s.SetParam(1, fileType);
    s.SetName("FEEDER");
    for (int i = 0; fileType != 0 && i < 3; ++i)
        s.SetVariable(i, i + 1);
    EXPECT_TRUE(s.Save());
    return path;
}

} // namespace

TEST(CWSetupFamilyHost, MrxcDialogRunsOnTheRealParameterPage) {
    setuptest::ProgramTexts texts;
    fx::messages::Recorder rec;
    auto device = setuptest::record(6004);
    device->Download().SetGuid(NewGuid());
    CSetupDlg dlg(device.get(), nullptr);
    auto* host = dynamic_cast<CWSetupFamilyHost*>(dlg.FamilyPage());
    ASSERT_NE(host, nullptr);
    auto* mrxc = qobject_cast<CSetupMRXCDlg*>(host->Dialog());
    ASSERT_NE(mrxc, nullptr);
    auto* params = mrxc->findChild<CWSetupMRXC*>();
    ASSERT_NE(params, nullptr);

    ASSERT_TRUE(mrxc->LoadSetupFromFile(writeMrxcSetup(fx::files::dataFile("in.SET"), 1)));
    ASSERT_EQ(params->Rows().size(), 8u);
    EXPECT_EQ(params->Rows()[0]->GetValue(), 600);
    EXPECT_EQ(params->Rows()[1]->GetText(1), "FEEDER");
    auto* tabs = mrxc->findChild<QTabWidget*>("1033");
    EXPECT_EQ(tabs->count(), 3);

    // The file type row set to 0 takes the variable tabs away.
    SetParamEditors([](ParamEditor, const CParamLBObjNumeric&, double) -> std::optional<double> { return 0; }, {});
    params->OnDblClkList(2);
    SetParamEditors({}, {});
    EXPECT_EQ(tabs->count(), 1);

    // The edited period goes into the saved setup.
    params->Rows()[0]->SetValue(1200);
    const std::string out = fx::files::dataFile("out.SET");
    ASSERT_TRUE(mrxc->SaveSetupToFile(out, false));
    CReadSetupMRXC saved;
    saved.SetFile(out);
    ASSERT_TRUE(saved.Load());
    saved.CloseFile();
    EXPECT_EQ(saved.GetParam(0), 1200);
    EXPECT_EQ(saved.GetParam(1), 0);
    EXPECT_EQ(saved.GetName(), "FEEDER");
    setuptest::screenshot(*host, "mrxc_family_tab.png");
}

TEST(CWSetupFamilyHost, MrxdDialogIsTheFamilyTab) {
    setuptest::ProgramTexts texts;
    fx::messages::Recorder rec;
    auto device = setuptest::record(6002);
    device->Download().SetGuid(NewGuid());
    CSetupDlg dlg(device.get(), nullptr);
    auto* host = dynamic_cast<CWSetupFamilyHost*>(dlg.FamilyPage());
    ASSERT_NE(host, nullptr);
    auto* mrxd = qobject_cast<CSetupMRXDDlg*>(host->Dialog());
    ASSERT_NE(mrxd, nullptr);
    EXPECT_FALSE(mrxd->isWindow());
    EXPECT_EQ(mrxd->findChild<QTabWidget*>()->count(), 3);
    auto* params = mrxd->findChild<CWSetupMRXD*>();
    ASSERT_NE(params, nullptr);

    const std::string in = fx::files::dataFile("in.SET"), out = fx::files::dataFile("out.SET");
    CReadSetupMRXD setup;
    setup.Open(in);
    setup.SetSetupType(6);
    setup.SetParam(32, 600);
    ASSERT_TRUE(setup.Save());
    setup.Close();
    ASSERT_TRUE(mrxd->LoadSetupFile(in));
    ASSERT_EQ(params->Rows().Rows().size(), 28u);
    // The nominal frequency row, edited to 50 Hz, goes into the saved setup.
    for (const auto& r : params->Rows().Rows())
        if (r->GetIndex() == 32) {
            EXPECT_EQ(r->GetText(1), "60");
            r->SetValue(500);
        }
    ASSERT_TRUE(mrxd->SaveSetupFile(out, nullptr));
    CReadSetupMRXD saved;
    saved.Open(out);
    ASSERT_TRUE(saved.Load());
    saved.Close();
    EXPECT_EQ(saved.GetParam(32), 500);
    setuptest::screenshot(*host, "mrxd_family_tab.png");
}
