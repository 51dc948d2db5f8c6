// The device setup dialog and its download pages offscreen: tabs, OK and Cancel over the shared link, Enter and
// Escape, the password mark, the KVR setup generation, the download controls, and screenshots.

#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CPassword.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/setup/CRetries.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/CWSetup.h"
#include "comms/setup/ui/CWSetupDownloadPages.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/settings.h"

#include "comms/setup/SetupDownload.h"
#include "tests/support/fxtest.h"

#include "setup_fakes.h"
#include "setup_ui_fakes.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <filesystem>
#include <set>

using fx::messages::Recorder;
using fx::settings::Key;
using fx::settings::Scope;
using setuptest::FakeLink;
using setuptest::child;
using setuptest::message;
using setuptest::record;
using setuptest::screenshot;

namespace {




// The language texts beside the program, and COM1 as the only port.
struct Texts : setuptest::ProgramTexts {
    // Lives as long as the Texts object. Tests declare that object first, so it outlasts the
    // dialogs, and they can change the list of lines through it before opening one.
    setuptest::Ports ports;
};

} // namespace

// The first two tabs have the same texts in each family that is checked for them; the third takes
// a text of its own. Families 6001 and 6003 stop at two tabs, and so does a record whose type name
// is not known.
TEST(CSetupDlg, TabsByFamily) {
    Texts texts;
    const std::pair<int, int> three[] = {{6000, 401}, {6004, 421}, {6002, 513}};
    for (const auto& [family, third] : three) {
        auto device = record(family);
        CSetupDlg dlg(device.get(), nullptr);
        auto* tabs = child<QTabBar>(dlg, "1033");
        ASSERT_EQ(tabs->count(), 3) << family;
        EXPECT_EQ(tabs->tabText(0).toStdString(), message(204));
        EXPECT_EQ(tabs->tabText(1).toStdString(), message(205));
        EXPECT_EQ(tabs->tabText(2).toStdString(), message(third));
        EXPECT_NE(dlg.FamilyPage(), nullptr);
    }
    for (int family : {6001, 6003}) {
        auto device = record(family);
        CSetupDlg dlg(device.get(), nullptr);
        EXPECT_EQ(child<QTabBar>(dlg, "1033")->count(), 2) << family;
    }
    auto unknown = record(6003);
    unknown->SetType("Toaster");
    CSetupDlg dlg(unknown.get(), nullptr);
    EXPECT_EQ(child<QTabBar>(dlg, "1033")->count(), 2);
    EXPECT_EQ(dlg.FamilyPage() != nullptr, true); // a plain page, never shown
}

// Follows OK through its two refusals and its success. The destination folder is checked first,
// then the link is closed, then the path is judged. Only a dialog that is accepted adds the device
// name to the caller's list.
TEST(CSetupDlg, OkNeedsADestinationFolderAndAppendsTheName) {
    Texts texts;
    fxtest::TempDir out;
    // A family without pages has no destination folder: OK shows 5020 and leaves the link alone.
    {
        auto device = record(6003);
        Recorder rec;
        CSetupDlg dlg(device.get(), nullptr);
        // The fake link reports its own end through this flag, which is how the test sees whether
        // OK got as far as closing the link.
        bool deleted = false;
        dlg.Link().Adopt(std::make_unique<FakeLink>(&deleted));
        dlg.OnOK();
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, message(5020));
        EXPECT_FALSE(deleted);
        // Zero is the initial result and also the value of QDialog::Rejected, so what this rules
        // out is an accepted dialog.
        EXPECT_EQ(dlg.result(), 0);
    }
    // A refused path keeps the dialog open (the link is closed by then).
    auto device = record(6002, "Feeder 2");
    std::vector<std::string> names{"Other"};
    Recorder rec;
    CSetupDlg dlg(device.get(), &names);
    bool deleted = false;
    dlg.Link().Adopt(std::make_unique<FakeLink>(&deleted));
    auto* path = child<QLineEdit>(dlg, "1040");
    // The # makes the path one that the page refuses with message 5101.
    path->setText(QString::fromStdString((out / "a#b").string()));
    dlg.OnOK();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, message(5101));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(names.size(), 1u);
    // The OK button must be usable again after a refusal, because the user is expected to correct
    // the path and press it once more.
    EXPECT_TRUE(child<QWidget>(dlg, "1")->isEnabled());

    // The same dialog is confirmed a second time, now without a link, since the refused attempt
    // has already closed it.
    path->setText(QString::fromStdString((out / "good").string()));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(names, (std::vector<std::string>{"Other", "Feeder 2"}));
    EXPECT_EQ(device->Download().GetSavePath(), (out / "good").string());
    // The test never creates this folder, so its existence shows that OK did.
    EXPECT_TRUE(std::filesystem::is_directory(out / "good"));
}

// A new device confirmed from its General tab: a missing group is said as such, and with the group the
// destination folder is the one the Download tab would have proposed.
TEST(CSetupDlg, OkFromTheGeneralTabOfANewDeviceAsksForTheGroupThenTakesTheDefaultFolder) {
    Texts texts;
    // Neither name nor group is set, as for a device just added; both are entered through the
    // General tab below.
    auto device = record(6004, "");
    device->SetGroup("");
    Recorder rec;
    CSetupDlg dlg(device.get(), nullptr);
    bool deleted = false;
    dlg.Link().Adopt(std::make_unique<FakeLink>(&deleted));
    child<QLineEdit>(dlg, "1015")->setText("Feeder 3");
    child<QComboBox>(dlg, "1011")->setCurrentText("");
    QTest::mouseClick(child<QWidget>(dlg, "1"), Qt::LeftButton);
    ASSERT_EQ(rec.messages.size(), 1u);
    // Message 5020 would speak of the destination folder, while what is missing here is the group.
    // The test asks only for some other text that is not empty.
    EXPECT_NE(rec.messages[0].text, message(5020));
    EXPECT_FALSE(rec.messages[0].text.empty());
    EXPECT_EQ(dlg.result(), 0);

    const std::string group = "South 141";
    child<QComboBox>(dlg, "1011")->setCurrentText(QString::fromStdString(group));
    QTest::mouseClick(child<QWidget>(dlg, "1"), Qt::LeftButton);
    // Still one message, the one from the first attempt: the second press raises none.
    EXPECT_EQ(rec.messages.size(), 1u) << rec.messages.back().text;
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const std::string saved = device->Download().GetSavePath();
    EXPECT_EQ(saved, DefaultSavePath(*device));
    EXPECT_NE(saved.find("/" + group + "/Feeder 3"), std::string::npos) << saved;
    // The default path lies outside any TempDir, so the test has to clear it up itself. For a path
    // ending in South 141/Feeder 3 the parent is the whole group folder, and everything in it
    // goes; the group name must therefore be one that nothing else uses.
    std::filesystem::remove_all(std::filesystem::path(saved).parent_path());
}

// The General tab's identifier names the device, the Download tab's the files: no label reads the same on both.
TEST(CSetupDlg, TheGeneralAndDownloadTabsLabelTheirFieldsApart) {
    Texts texts;
    for (int family : {6000, 6001, 6002, 6004}) {
        auto device = record(family);
        CSetupDlg dlg(device.get(), nullptr);
        // Empty labels are left out of the set, since two blank ones would otherwise count as a
        // clash.
        std::set<QString> general;
        for (auto* l : dlg.GeneralPage()->findChildren<QLabel*>())
            if (!l->text().isEmpty()) general.insert(l->text());
        for (auto* l : dlg.DownloadPage()->findChildren<QLabel*>())
            EXPECT_EQ(general.count(l->text()), 0u) << family << ": " << l->text().toStdString();
    }
}

TEST(CSetupDlg, EnterInAPageIsOkEscapeIsCancel) {
    Texts texts;
    fxtest::TempDir out;
    auto device = record(6000);
    // OK needs a destination folder, so without this path Enter would end in a message and not in
    // an accepted dialog.
    device->Download().SetSavePath((out / "kvr").string());
    {
        CSetupDlg dlg(device.get(), nullptr);
        dlg.show();
        child<QTabBar>(dlg, "1033")->setCurrentIndex(1);
        auto* identifier = child<QLineEdit>(dlg, "1168");
        // The key goes to a field inside the page, not to the dialog, so it has to find its way up
        // from there to OK. Escape in the combo box below does the same for Cancel.
        QTest::keyClick(identifier, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    {
        CSetupDlg dlg(device.get(), nullptr);
        dlg.show();
        child<QTabBar>(dlg, "1033")->setCurrentIndex(1);
        QTest::keyClick(child<QComboBox>(dlg, "1187"), Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
}

// Leaving a tab stores its fields in the device at once. If the page refuses them, the tab bar
// goes back to where it was. The two halves share one dialog: first a bad path that holds the user
// on the Download tab, then good values that let the change through.
TEST(CSetupDlg, LeavingATabStoresItAndARefusalKeepsTheTab) {
    Texts texts;
    fxtest::TempDir out;
    auto device = record(6002);
    const std::string guid = device->Download().GetGuidText();
    // A count left from earlier failures, stored before the dialog opens, so that the test can see
    // it vanish when the number of retries is changed.
    Key::create(Scope::User, CRetries::kRetriesKey).writeDword(guid, 2);
    Recorder rec;
    CSetupDlg dlg(device.get(), nullptr);
    dlg.show();
    auto* tabs = child<QTabBar>(dlg, "1033");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(dlg.VisiblePage(), dlg.DownloadPage());
    child<QLineEdit>(dlg, "1040")->setText(QStringLiteral("/tmp/x?"));
    // The tab bar has already moved when the page is asked, so a refusal must set the index back
    // to 1 as well as keep the page visible.
    tabs->setCurrentIndex(0);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(dlg.VisiblePage(), dlg.DownloadPage());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, message(5101));

    child<QLineEdit>(dlg, "1040")->setText(QString::fromStdString((out / "mrxd").string()));
    child<QRadioButton>(dlg, "1045")->click();
    // The entries of this box start at 1, so index 6 is stored as 7. Those of the retries box
    // start at 0, so index 5 there is stored as 5.
    child<QComboBox>(dlg, "1051")->setCurrentIndex(6);
    child<QComboBox>(dlg, "1187")->setCurrentIndex(5);
    EXPECT_FALSE(Key::open(Scope::User, CRetries::kRetriesKey).readDword(guid)); // deleted at once
    // This change of tab is what stores the values; the checks after Cancel find them in the
    // device although OK was never pressed.
    tabs->setCurrentIndex(2);
    EXPECT_EQ(dlg.VisiblePage(), dlg.FamilyPage());
    // Cancel keeps what leaving the tab stored.
    dlg.OnCancel();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(device->Download().GetDownLoadType(), 0);
    EXPECT_EQ(device->Download().GetDownLoadValue(), 7);
    EXPECT_EQ(device->Download().GetRetries(), 5);
    EXPECT_EQ(device->Download().GetSavePath(), (out / "mrxd").string());
}

// The mark depends on a stored read password for the device's GUID. A record without one shows no
// picture; with one, label 1251 carries picture 291 and a pixmap that is not empty.
TEST(CSetupDlg, PasswordMark) {
    Texts texts;
    auto plain = record(6000);
    {
        CSetupDlg dlg(plain.get(), nullptr);
        EXPECT_FALSE(child<QLabel>(dlg, "1251")->property("picture").isValid());
    }
    auto marked = record(6000);
    // Written before the dialog is built, so the mark is already there when it opens.
    fx::settings::writeSecret(CPassword::kReadKey, marked->Download().GetGuidText(), "4321");
    CSetupDlg dlg(marked.get(), nullptr);
    EXPECT_EQ(child<QLabel>(dlg, "1251")->property("picture").toInt(), 291);
    EXPECT_FALSE(child<QLabel>(dlg, "1251")->pixmap().isNull());
}

TEST(CSetupDlg, LoadedKvrSetupGenerationSetsKVRTypeAndShowsTheClockBox) {
    Texts texts;
    auto device = record(6000);
    auto* kvr = dynamic_cast<CSetupKVR*>(device->Specific());
    ASSERT_NE(kvr, nullptr);
    CSetupDlg dlg(device.get(), nullptr);
    // Hidden by hand first, so that the last check can tell that reporting a setup generation
    // brings the box back.
    dlg.DownloadPage()->HideSynchronize(true);
    auto* sync = child<QCheckBox>(dlg, "1058");
    EXPECT_TRUE(sync->isHidden());
    EXPECT_FALSE(sync->isChecked());
    // Versions up to 5 give type 0 and those from 6 on give type 1. The largest unsigned value
    // belongs to the upper group, so the comparison must stay unsigned: taken as signed it would
    // be -1 and fall below 6.
    const std::pair<unsigned, int> cases[] = {{5u, 0}, {6u, 1}, {0xFFFFFFFFu, 1}, {0u, 0}};
    for (const auto& [version, type] : cases) {
        dlg.OnSetupKVRType(version);
        EXPECT_EQ(kvr->KVRType, type) << version;
    }
    EXPECT_FALSE(sync->isHidden());
}

// Builds a page without the dialog around it, to check that the stored schedule selects the right
// button, that only the inputs of the chosen type are enabled, and that the grouping boxes and the
// help key work.
TEST(CWSetupDownload, OpeningShowsTheStoredSchedule) {
    Texts texts;
    auto device = record(6002);
    device->Download().SetDownLoadType(2);
    device->Download().SetIntervals(22, 6);
    QWidget host; // the page becomes its child
    // Not deleted here: CreatePage makes the page a child of host, and Qt deletes children
    // together with their parent.
    auto* created = new CWSetupDownloadMRXD;
    created->CreatePage(&host, device.get());
    CWSetupDownloadMRXD& page = *created;
    EXPECT_TRUE(child<QRadioButton>(page, "1047")->isChecked());
    // Type 2 selects button 1047, so the inputs that belong to the other types must be off, while
    // the two interval boxes show the stored 22 and 6.
    for (const char* input : {"1051", "1052", "1049"})
        EXPECT_FALSE(child<QWidget>(page, input)->isEnabled()) << input;
    EXPECT_EQ(child<QComboBox>(page, "1200")->currentIndex(), 22);
    EXPECT_EQ(child<QComboBox>(page, "1201")->currentIndex(), 6);
    EXPECT_EQ(child<QComboBox>(page, "1052")->count(), 31);
    EXPECT_EQ(child<QComboBox>(page, "1187")->itemText(6).toStdString(), message(412));

    // Choosing another type moves the enabled state along: 1049 goes on, while 1051 stays off.
    child<QRadioButton>(page, "1048")->click();
    EXPECT_TRUE(child<QWidget>(page, "1049")->isEnabled());
    EXPECT_FALSE(child<QWidget>(page, "1051")->isEnabled());

    // The grouping boxes are a pair of which exactly one is checked.
    auto* weekly = child<QCheckBox>(page, "1037");
    auto* monthly = child<QCheckBox>(page, "1038");
    EXPECT_TRUE(weekly->isChecked());
    monthly->click();
    EXPECT_FALSE(weekly->isChecked());
    EXPECT_TRUE(monthly->isChecked());
    // The form behind the page follows the boxes as they are clicked, without the page being
    // stored first.
    EXPECT_FALSE(page.Form().groupWeekly);

    // F1 asks for the page's help topic.
    fx::help::Recorder help;
    QTest::keyClick(&page, Qt::Key_F1);
    EXPECT_EQ(help.topics, std::vector<int>{92});
}

// Each typed character is filtered by itself: the # is dropped and the a before it stays. Typing
// bcd then gives abc, because the field takes three characters at most.
TEST(CWSetupDownload, IdentifierFilterOnEveryFamily) {
    Texts texts;
    for (int family : {6004, 6002, 6001, 6000}) {
        auto device = record(family);
        CSetupDlg dlg(device.get(), nullptr);
        dlg.show();
        child<QTabBar>(dlg, "1033")->setCurrentIndex(1);
        auto* identifier = child<QLineEdit>(dlg, "1168");
        QTest::keyClicks(identifier, "a#");
        EXPECT_EQ(identifier->text(), QStringLiteral("a")) << family;
        QTest::keyClicks(identifier, "bcd");
        EXPECT_EQ(identifier->text(), QStringLiteral("abc")) << family;
    }
}

// Which of the two file boxes is shown depends on bytes of the stored hardware identity. In the
// cases, 0x20 in byte 2 shows nothing on its own; with 0x40 in byte 0 and 0x01 in byte 3 it adds
// box 1413 to box 1412.
TEST(CWSetupDownload, KvrFileBoxesFollowTheHardware) {
    Texts texts;
    struct Case {
        uint8_t byte0, byte2, byte3;
        bool stp, wat;
    } cases[] = {{0x40, 0x20, 0x01, true, true}, {0x00, 0x20, 0x00, false, false}, {0x40, 0x00, 0x01, true, false}};
    for (const auto& c : cases) {
        auto device = record(6000);
        device->Download().SetFilesToDownload(0x3F);
        XCKVRHardware hardware(*device);
        const uint8_t vector[8] = {c.byte0, 0, c.byte2, c.byte3, 0, 0, 0, 0};
        // The dialog is given only the device, so the identity has to be stored before it is
        // built.
        ASSERT_TRUE(hardware.SetVector(vector, true));
        CSetupDlg dlg(device.get(), nullptr);
        dlg.show();
        child<QTabBar>(dlg, "1033")->setCurrentIndex(1);
        EXPECT_EQ(!child<QCheckBox>(dlg, "1412")->isHidden(), c.stp);
        EXPECT_EQ(!child<QCheckBox>(dlg, "1413")->isHidden(), c.wat);
        // The identity is kept in a file of its own that outlives the dialog, so each case removes
        // what it wrote.
        std::filesystem::remove(hardware.FilePath());
    }
    // Without a stored identity both are hidden, and still count with their check state.
    fxtest::TempDir out;
    auto device = record(6000);
    // 0x30 is made of bits 4 and 5, those of the two hidden boxes. Clicking box 1408 adds bit 0,
    // and 0x30 with 0x01 gives the 0x31 expected after OK; dropping the hidden boxes would give
    // 0x01.
    device->Download().SetFilesToDownload(0x30);
    device->Download().SetSavePath((out / "k").string());
    CSetupDlg dlg(device.get(), nullptr);
    dlg.show();
    child<QTabBar>(dlg, "1033")->setCurrentIndex(1);
    EXPECT_TRUE(child<QCheckBox>(dlg, "1412")->isHidden());
    EXPECT_TRUE(child<QCheckBox>(dlg, "1413")->isHidden());
    child<QCheckBox>(dlg, "1408")->click();
    dlg.OnOK();
    EXPECT_EQ(device->Download().GetFilesToDownload(), 0x31);
}

TEST(CWSetupDownload, Screenshots) {
    Texts texts;
    const std::pair<int, const char*> families[] = {
        {6000, "setup_download_kvr.png"}, {6004, "setup_download_mrxc.png"},
        {6002, "setup_download_mrxd.png"}, {6001, "setup_download_kolvane.png"}};
    for (const auto& [family, file] : families) {
        auto device = record(family);
        // A fixed path keeps the pictures the same from run to run. It need not exist, as the
        // dialog is never confirmed here.
        device->Download().SetSavePath("/data/Plant/Meter");
        CSetupDlg dlg(device.get(), nullptr);
        dlg.show();
        child<QTabBar>(dlg, "1033")->setCurrentIndex(1);
        screenshot(dlg, file);
    }
}

// A line that no COM number reached, chosen on the General tab, takes its number in the Ports key at once (the
// tab's device operations reach the line by it); Cancel puts the key back as it was, OK keeps it.
TEST(CSetupDlg, ALinesNewComNumberStaysOnlyWithOk) {
    Texts texts;
    fxtest::TempDir out;
    const std::string kPorts = "Software\\Tessaly\\Dialmark\\Ports";
    // Cancel comes first. The OK round expects the line to be offered as COM2 again, so it also
    // relies on Cancel having put the key back.
    for (const char* press : {"2", "1"}) {
        SCOPED_TRACE(press);
        texts.ports.systemLines = {"/dev/ttyUSB97"}; // no machine has it, nor sysfs a word on it
        auto device = record(6000, "Feeder 3");
        // The device starts on COM1, which makes picking the second entry a real change.
        device->CommPar().Comm = 1;
        Recorder rec;
        CSetupDlg dlg(device.get(), nullptr);
        child<QLineEdit>(dlg, "1040")->setText(QString::fromStdString((out / "kept").string()));
        auto* combo = child<QComboBox>(dlg, "1024");
        ASSERT_EQ(combo->count(), 2);
        // The line had no number, and the list already shows it with COM2, the next one after the
        // single known port.
        ASSERT_EQ(combo->itemText(1), QStringLiteral("COM2   /dev/ttyUSB97"));
        combo->setFocus();
        // A key press counts as a choice by the user: Qt then emits the combo box's activated
        // signal, which a call to setCurrentIndex does not.
        QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentIndex(), 1);
        // Checked before any button is pressed: the number already leads to the new line.
        EXPECT_EQ(fx::comm::comPortPath(2), "/dev/ttyUSB97");
        QTest::mouseClick(child<QAbstractButton>(dlg, press), Qt::LeftButton);
        if (std::string(press) == "2") {
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
            EXPECT_EQ(fx::comm::comPortPath(2), "/dev/ttyS1");
            const Key k = Key::open(Scope::User, kPorts);
            // Either the whole key or just its COM2 value may be gone after Cancel; both count as
            // restored.
            EXPECT_FALSE(k && k.readString("COM2"));
        } else {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(fx::comm::comPortPath(2), "/dev/ttyUSB97");
            EXPECT_EQ(device->CommPar().Comm, 2);
        }
    }
    // The OK round leaves its number stored, so the key is removed here to keep it from reaching
    // later tests.
    if (const Key k = Key::open(Scope::User, "Software\\Tessaly\\Dialmark")) k.deleteSubKey("Ports");
}
