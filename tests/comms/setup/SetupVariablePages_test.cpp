// The variable pages installed into the device setup dialog of each family: the MRXD and MRXC dialogs' variable
// tabs and the KVR setup page's register, harmonics and flicker pages are the real grids, beside the parameter
// pages, and a loaded MRXD setup reaches its register grid.

#include "comms/devices/mrxc/ui/CSetupMRXCDlg.h"
#include "comms/devices/ui/CSetupMRXDDlg.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/devices/CSetupLink.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/CSetupKVRDlg.h"
#include "comms/setup/ui/CWSetupFamilyHost.h"
#include "comms/setup/ui/CWSetupMRXC.h"
#include "comms/setup/ui/CWSetupMRXD.h"
#include "comms/setup/ui/CWSetupVarPages.h"
#include "comms/setup/ui/MrxVarTabs.h"
#include "comms/shell/DeviceGuid.h"
#include "platform/messages.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include "setup_fakes.h"
#include "setup_ui_fakes.h"

TEST(SetupVariablePages, EveryFamilyDialogShowsTheRealGridsBesideItsParameters) {
    InstallSetupVariablePages();
    InstallSetupVariablePages(); // once only: a second call wraps nothing twice
    setuptest::ProgramTexts texts;
    fx::messages::Recorder rec;
    {
        auto device = setuptest::record(6002);
        device->Download().SetGuid(NewGuid());
        CSetupDlg dlg(device.get(), nullptr);
        auto* host = dynamic_cast<CWSetupFamilyHost*>(dlg.FamilyPage());
        ASSERT_NE(host, nullptr);
        EXPECT_NE(host->Dialog()->findChild<CWSetupMRXD*>(), nullptr) << "the parameter page stays";
        EXPECT_NE(host->Dialog()->findChild<CWSetupMRXDVarRegisters*>(), nullptr);
        EXPECT_NE(host->Dialog()->findChild<CWSetupMRXDVarHarmonic*>(), nullptr);
    }
    {
        auto device = setuptest::record(6004);
        device->Download().SetGuid(NewGuid());
        CSetupDlg dlg(device.get(), nullptr);
        auto* host = dynamic_cast<CWSetupFamilyHost*>(dlg.FamilyPage());
        ASSERT_NE(host, nullptr);
        EXPECT_NE(host->Dialog()->findChild<CWSetupMRXC*>(), nullptr) << "the parameter page stays";
        EXPECT_NE(host->Dialog()->findChild<CWSetupMRXCVarRegisters*>(), nullptr);
        EXPECT_NE(host->Dialog()->findChild<CWSetupMRXCVarTarif*>(), nullptr);
    }
    {
        auto device = setuptest::record(6000);
        device->Download().SetGuid(NewGuid());
        CSetupLink link;
        CSetupKVRDlg page;
        page.CreatePage(nullptr, device.get());
        EXPECT_EQ(page.findChildren<CWSetupKVRVarRegisters*>().size(), 1);
        // Current and voltage harmonics and flicker are the harmonic grid with their own cells.
        EXPECT_EQ(page.findChildren<CWSetupKVRVarHarmonic*>().size(), 3);
        EXPECT_EQ(page.findChildren<CWSetupKVRVarHarmonicV*>().size(), 1);
        EXPECT_EQ(page.findChildren<CWSetupKVRVarMultiFlicker*>().size(), 1);
    }
}
