// New device from dialmark's main dialog through the real setup dialog: OK appends the device to DIALMARK.CFG
// with its download settings and its family's block, byte for byte; Cancel leaves the file as it was.

#include "comms/devices/CDevice.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkClock.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <filesystem>

#include "setup_fakes.h"
#include "setup_ui_fakes.h"

using setuptest::child;

namespace {

std::string listPath() { return fx::files::dataFile("DIALMARK.CFG"); }

// The search goes on behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty, as it would match at each position and the loop would
// not end.
void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// The main dialog with the real setup dialog, whose controls `fill` sets before OK (or Cancel).
struct Program {
    setuptest::ProgramTexts texts;
    setuptest::Ports ports{{1}};
    fx::messages::Recorder messages{fx::messages::Answer::Ok};
    fxtest::TempDir dir;
    // Index into kFamilyText below, so it must lie between 0 and 3. Like `ok` and `fill`, it is
    // read through `this` when a command runs, so a test can change all three between two
    // commands.
    int family = 0;
    bool ok = true;
    std::function<void(CSetupDlg&)> fill;
    std::unique_ptr<CDialmarkDlg> dlg;

    Program() {
        RegisterSetupFamilies();
        // The groups are shared by the whole process and would otherwise carry over from one
        // Program to the next.
        DeviceGroups().clear();
        DeviceList none;
        // An empty list is written before the dialog starts, which gives the Cancel case a known
        // text to compare with. EXPECT is used because ASSERT returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(CDeviceListFile(listPath()).Save(none));
        DialmarkServices s;
        // Stands in for running the dialog modally: it is built, filled and ended by a direct
        // call, so no event loop is needed. `fill` may be empty and is then skipped.
        s.runSetup = [this](CCfgDevice& device, std::vector<std::string>& names, QWidget* parent) {
            CSetupDlg setup(&device, &names, parent);
            if (fill) fill(setup);
            if (ok) setup.OnOK();
            else setup.OnCancel();
            // The answer comes from the dialog's own result and not from `ok`, so an OK that the
            // dialog refuses is passed on as 2, like a Cancel.
            return setup.result() == QDialog::Accepted ? 1 : 2;
        };
        s.runMonitoring = [](CCfgDevice&, QWidget*) {};
        s.drivers = [](CCfgDevice&, int, const std::atomic<bool>&) { return std::unique_ptr<CDevice>(); };
        s.askFamily = [this](int& f, std::string& name, QWidget*) {
            // The entries follow the order of the family question, not the numbers: index 1 is
            // 6004, 2 is 6002 and 3 is 6001.
            static constexpr int kFamilyText[] = {6000, 6004, 6002, 6001};
            f = family;
            name = GetResourceSource()->LoadBytes(kFamilyText[family]);
            return true;
        };
        s.askYesNo = [](const QString&, QWidget*) { return true; };
        s.showMessage = [](int, QWidget*) {};
        dlg = std::make_unique<CDialmarkDlg>(s, listPath());
        dlg->OnInitDialog();
    }
    ~Program() {
        // The dialog holds services that capture this Program, so it is ended before anything else
        // is taken down.
        dlg.reset();
        std::filesystem::remove(listPath());
    }
    // The identity and the destination folder of a new device.
    void identity(const char* group, const char* name, const std::string& folder) {
        // The copy captures `group` and `name` as pointers, not their text, and runs only when a
        // command opens the setup dialog. The caller must pass strings that live that long, such
        // as literals; `folder` is copied whole.
        fill = [=](CSetupDlg& setup) {
            child<QComboBox>(setup, "1011")->setCurrentText(QString::fromLatin1(group));
            child<QLineEdit>(setup, "1015")->setText(QString::fromLatin1(name));
            child<QLineEdit>(setup, "1040")->setText(QString::fromStdString(folder));
        };
    }
};

const char kEmptyList[] = "DialmarkCfg\r\n{\r\n}\r\n";

// The device block of a new record (address 0) on COM1 at 9600 baud with `download` (@GUID@ and @PATH@ stand
// for the record's own), then `specific`.
std::string newDevice(const char* type, const char* download, const char* specific) {
    // Both inserted parts bring their own indentation and line ends. An empty `specific` leaves
    // the SpecificDeviceParams block in place with nothing between its braces.
    return std::string("DialmarkCfg\r\n{\r\n"
                       "  Device\r\n  {\r\n"
                       "    Group = \"West\"\r\n"
                       "    Name = \"Pump\"\r\n"
                       "    Description = \"\"\r\n"
                       "    Type = \"") +
           type +
           "\"\r\n"
           "    Address = \"0\"\r\n"
           "    CommPortParams\r\n    {\r\n"
           "      Speed = \"9600\"\r\n"
           "      Comm = \"1\"\r\n"
           "      PhoneActive = \"F\"\r\n"
           "      PhoneNumber = \"\"\r\n"
           "      InitString = \"X1 V1 S0=0\"\r\n"
           "      StopBits = \"1\"\r\n"
           "      DataBits = \"8\"\r\n"
           "      EnableHalfDuplex = \"F\"\r\n"
           "    }\r\n"
           "    DownLoadParams\r\n    {\r\n" +
           download + "    }\r\n    SpecificDeviceParams\r\n    {\r\n" + specific + "    }\r\n  }\r\n}\r\n";
}

} // namespace

TEST(SetupFromMainDialog, NewDeviceWithOkIsAppendedToTheListFileByteForByte) {
    struct Case {
        int family; // of the family question: 0 KVR, 2 MRXD, 3 Kolvane
        const char* type;
        // 31 is 16 + 8 + 4 + 2 + 1. Keeping only the four low bits leaves 15, the value expected
        // for Kolvane.
        const char *groupWeekly, *files; // as the family's download page stores them
        const char* specific;
    };
    const Case cases[] = {
        {0, "KVR", "T", "31",
         "      MemType = \"0\"\r\n"
         "      BatteryTime = \"900\"\r\n"
         "      KVRType = \"0\"\r\n"
         "      HardVector = \"2097152\"\r\n"
         "      NextDate = \"F\"\r\n"
         "      CurrentDate = \"F\"\r\n"
         "      ChangeDate1 = \"\"\r\n"
         "      ChangeDate2 = \"\"\r\n"
         "      ChangeDate3 = \"\"\r\n"
         "      ChangeDate4 = \"\"\r\n"},
        {2, "MRXD", "T", "31", ""},
        // The four file boxes of the Kolvane page keep bits 1-8 of the new record's 31.
        {3, "Kolvane", "F", "15", ""},
    };
    for (const Case& c : cases) {
        Program p;
        p.family = c.family;
        // Neither "West" nor "Pump" exists in the temporary folder yet, so OK has to create both
        // levels.
        const std::string folder = (p.dir / "West" / "Pump").string();

        // Cancel: the list file stays as it was.
        p.ok = false;
        p.identity("West", "Pump", folder);
        // The command runs the family question, the setup dialog and any saving before it returns,
        // so the file can be read on the next line.
        p.dlg->OnCommand(73);
        EXPECT_EQ(fxtest::readText(listPath()), kEmptyList) << c.type;
        EXPECT_TRUE(p.dlg->Devices().empty());

        // Only the ending changes. `fill` is still set from the Cancel run and enters the same
        // identity again.
        p.ok = true;
        p.dlg->OnCommand(73);
        // Stops here if no device was added, since the expected text below takes the GUID from the
        // first one.
        ASSERT_EQ(p.dlg->Devices().size(), 1u) << c.type;
        const std::string download = std::string("      SavePath = \"@PATH@\"\r\n"
                                                 "      AutomaticDownLoad = \"T\"\r\n"
                                                 "      GroupWeekly = \"") +
                                     c.groupWeekly +
                                     "\"\r\n"
                                     "      Interval1 = \"0\"\r\n"
                                     "      Interval2 = \"0\"\r\n"
                                     "      DownLoadType = \"2\"\r\n"
                                     "      DownLoadValue = \"0\"\r\n"
                                     "      Retries = \"3\"\r\n"
                                     "      Identifier = \"\"\r\n"
                                     "      Sincronize = \"T\"\r\n"
                                     "      SaveWritePassword = \"F\"\r\n"
                                     "      FilesToDownload = \"" +
                                     c.files +
                                     "\"\r\n"
                                     "      GUID = \"@GUID@\"\r\n";
        std::string expected = newDevice(c.type, download.c_str(), c.specific);
        // The GUID belongs to the new record and cannot be known beforehand, so it is read from
        // the list in memory. The comparison thus shows that the file holds the same GUID as the
        // record.
        replaceAll(expected, "@GUID@", p.dlg->Devices()[0]->Download().GetGuidText());
        replaceAll(expected, "@PATH@", folder);
        EXPECT_EQ(fxtest::readText(listPath()), expected) << c.type;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        // The text after << is evaluated only if the check fails, and then there is at least one
        // message, so reading the first entry does not touch an empty list.
        EXPECT_TRUE(p.messages.messages.empty()) << p.messages.messages[0].text;
    }
}
