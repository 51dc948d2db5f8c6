// Dialmark's main dialog offscreen, over doubles of the setup dialog and of the live monitoring.

#include "comms/devices/CDevice.h"
#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/CPassword.h"
#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/monitor/CAutoConnectWnd.h"
#include "comms/setup/CRetries.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CGenericListBox.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CVelmoraMenu.h"
#include "comms/shell/DialmarkClock.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/LiveValuesEvent.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "comms/shell/app/DialmarkStart.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using fx::settings::Key;
using fx::settings::Scope;

namespace {

// Read in binary so that the CR LF line ends survive for the exact comparisons below. A file that
// cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void saveShot(QWidget& w, const char* name) {
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(w.grab().toImage().save(QString::fromStdString((dir / name).string())));
}

std::string listPath() { return fx::files::dataFile("DIALMARK.CFG"); }

// One device of a test list. The family is an index into the text tables below, and the last field
// only matters for KVR devices.
struct ListEntry {
    const char* group;
    const char* name;
    int family; // 0 KVR, 1 MRXC, 2 MRXD, 3 Kolvane
    bool phone;
    int port;
    const char* number;
    bool automatic;
    int kvrType;
};

// Writes DIALMARK.CFG with these devices (through the list file, as the program keeps it).
std::vector<std::string> writeList(const std::vector<ListEntry>& entries) {
    // Indexed by family, so the record ids are not in rising order: family 1 is record 6004 and
    // family 3 is 6001. The table in Doubles has to keep the same order.
    static constexpr int kFamilyText[] = {6000, 6004, 6002, 6001};
    DeviceList devices;
    std::vector<std::string> guids;
    for (const ListEntry& s : entries) {
        auto d = std::make_unique<CCfgDevice>(s.family);
        const std::string type = GetResourceSource()->LoadBytes(kFamilyText[s.family]);
        // The specific part is created from the type's text, and the cast further down to set the
        // KVR type depends on it being there.
        d->SetSpecific(CreateSetupDevice(type));
        d->SetType(type);
        d->SetGroup(s.group);
        d->SetName(s.name);
        d->CommPar().PhoneActive = s.phone;
        d->CommPar().Comm = s.port;
        d->CommPar().PhoneNumber = s.number;
        d->Download().SetAutomaticDownLoad(s.automatic);
        if (auto* kvr = dynamic_cast<CSetupKVR*>(d->Specific())) kvr->SetKVRType(s.kvrType);
        // Taken before the device is moved into the list. The ids come back in the order of the
        // entries, so guids[1] belongs to the second device.
        guids.push_back(d->Download().GetGuidText());
        devices.push_back(std::move(d));
    }
    EXPECT_TRUE(CDeviceListFile(listPath()).Save(devices));
    return guids;
}

// Chosen so that each column has something to sort: two devices share a group, one dials a number
// instead of using a port, one is automatic, and the second KVR has another type, which gives it
// its own icon.
const std::vector<ListEntry> kThree = {
    {"North", "Feeder 2", 0, false, 3, "", true, 0},
    {"East", "Meter A", 1, true, 1, "555 0200", false, 0},
    {"North", "Bay 7", 0, false, 5, "", false, 1},
};

// Stands in for the dialogs and monitoring that the main dialog would open, records each call and
// answers as the test has set it. The services point back to this object, so it must outlive the
// dialog, and a field changed between two commands takes effect at the next one.
struct Doubles {
    std::vector<std::string> calls;
    // 1 stands for OK and 2 for a cancelled setup dialog. The edit below runs in both cases,
    // before the answer is returned.
    int setupAnswer = 1;
    std::function<void(CCfgDevice&)> edit;
    bool yes = true;
    std::vector<int> messages;
    // Index of the family the user picks; a negative value stands for a cancelled question.
    int family = 0;

    DialmarkServices services() {
        DialmarkServices s;
        // The name is noted before the edit runs, so a new device is recorded with an empty name.
        // The number is how many names the setup dialog was given.
        s.runSetup = [this](CCfgDevice& d, std::vector<std::string>& names, QWidget*) {
            calls.push_back("setup " + d.GetName() + " of " + std::to_string(names.size()));
            if (edit) edit(d);
            return setupAnswer;
        };
        s.runMonitoring = [this](CCfgDevice& d, QWidget*) { calls.push_back("monitor " + d.GetName()); };
        // Hands out no driver, so automatic calls have no device to talk to.
        s.drivers = [](CCfgDevice&, int, const std::atomic<bool>&) { return std::unique_ptr<CDevice>(); };
        s.askFamily = [this](int& f, std::string& name, QWidget*) {
            if (family < 0) return false;
            static constexpr int kFamilyText[] = {6000, 6004, 6002, 6001};
            f = family;
            name = GetResourceSource()->LoadBytes(kFamilyText[family]);
            return true;
        };
        s.askYesNo = [this](const QString& q, QWidget*) {
            calls.push_back("ask " + q.toStdString());
            return yes;
        };
        s.showMessage = [this](int id, QWidget*) { messages.push_back(id); };
        return s;
    }
};

// Runs the main dialog on a manual clock, a fixed calendar and the doubles. The dialog is the last
// member, so even without TearDown it would be destroyed before the doubles its services refer to.
struct MainDialog : ::testing::Test {
    fx::clock::Manual clock;
    Doubles doubles;
    std::unique_ptr<CDialmarkDlg> dlg;

    // The setup families have to be registered before writeList creates devices by type. The group
    // list is shared by the process and would otherwise still hold the groups of an earlier test.
    void SetUp() override {
        RegisterSetupFamilies();
        DeviceGroups().clear();
        SetDialmarkCalendar(fx::datetime::Civil{2024, 3, 5, 10, 0, 0});
    }
    // The dialog goes first, while the calendar and log viewer it may use are still in place. The
    // viewer has to be dropped because some tests install one that writes into their own local
    // variables.
    void TearDown() override {
        dlg.reset();
        SetLogViewer(nullptr);
        SetDialmarkCalendar(std::nullopt);
    }
    // Calls OnInitDialog by hand before showing, so whatever the dialog should find at start, such
    // as the device list or a stored setting, has to be written before this. A test that opens a
    // second time resets dlg first; otherwise the new dialog would be built while the old one
    // still exists.
    void open() {
        dlg = std::make_unique<CDialmarkDlg>(doubles.services(), listPath());
        dlg->OnInitDialog();
        dlg->show();
        QApplication::processEvents();
    }
    QString cell(int row, int column) const {
        const QAbstractItemModel* m = dlg->List()->model();
        return m->data(m->index(row, column)).toString();
    }
    // Reads one column from top to bottom as the model presents it, so the result follows the
    // current sort order and not the order in the file.
    std::vector<std::string> column(int c) const {
        std::vector<std::string> out;
        for (int r = 0; r < dlg->List()->model()->rowCount(); ++r) out.push_back(cell(r, c).toStdString());
        return out;
    }
    void select(int row) {
        dlg->List()->selectRow(row);
        QApplication::processEvents();
    }
    // Sent to the list and not to the dialog, since the list has to pass the program's keys on.
    void key(Qt::Key k) { QTest::keyClick(dlg->List(), k); }
};

} // namespace

TEST_F(MainDialog, ColumnsIconsAndSorting) {
    writeList(kThree);
    open();
    ASSERT_EQ(dlg->List()->model()->rowCount(), 3);
    EXPECT_EQ(dlg->List()->model()->headerData(0, Qt::Horizontal).toString(), "Group");
    EXPECT_EQ(column(2), (std::vector<std::string>{"COM3", "555 0200", "COM5"}));
    EXPECT_EQ(column(3), (std::vector<std::string>{"Yes", "No", "No"}));
    EXPECT_EQ(column(4), (std::vector<std::string>{"KVR", "MRXC", "KVR"}));
    // The list only hands out the base type, and the images are reached through the store of its
    // concrete row type.
    auto* rows = dynamic_cast<CObjectListBoxData<CDeviceLBObj>*>(dlg->List()->Data());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetItemImage(0), 1); // KVR
    EXPECT_EQ(rows->GetItemImage(1), 0); // MRXC
    EXPECT_EQ(rows->GetItemImage(2), 4); // KVR with an analyser type
    dlg->resize(620, 240);
    QApplication::processEvents();
    saveShot(*dlg, "dialmark_main.png");

    struct Case {
        int column;
        std::vector<std::string> names;
    };
    // The order of the cases matters, because equal rows keep the order the previous sort left. In
    // the case of column 3, Bay 7 stands before Meter A only because the sort by port put it
    // there; from the file's order they would come out the other way round.
    const Case cases[] = {
        {0, {"Meter A", "Feeder 2", "Bay 7"}},  // group ascending, equal groups keep their order
        {1, {"Bay 7", "Feeder 2", "Meter A"}},  // name by bytes
        {2, {"Bay 7", "Feeder 2", "Meter A"}},  // ports descending, then modems
        {3, {"Feeder 2", "Bay 7", "Meter A"}},  // automatic first, the others keep their order
        {4, {"Feeder 2", "Bay 7", "Meter A"}},  // type
    };
    for (const Case& c : cases) {
        dlg->List()->Data()->ColumnClick(c.column);
        EXPECT_EQ(column(1), c.names) << "column " << c.column;
    }
    dlg->List()->Data()->ColumnClick(4); // the same column again reverses the display
    EXPECT_EQ(column(1), (std::vector<std::string>{"Meter A", "Bay 7", "Feeder 2"}));
}

// Follows one device through command 73, which creates it, and command 50, which changes it, and
// compares the file's bytes after each step. A cancelled setup must leave both the list and the
// file as they were.
TEST_F(MainDialog, NewConfigureAndDeleteThroughTheSetupDialog) {
    writeList({kThree[0]});
    open();
    const std::string before = readFile(listPath());

    // New, cancelled: nothing changes.
    doubles.setupAnswer = 2;
    dlg->OnCommand(73);
    EXPECT_EQ(dlg->List()->model()->rowCount(), 1);
    EXPECT_EQ(readFile(listPath()), before);

    // New, OK: a row and the file with the device appended.
    doubles.setupAnswer = 1;
    doubles.family = 2;
    doubles.edit = [](CCfgDevice& d) {
        d.SetGroup("West");
        d.SetName("Pump");
    };
    dlg->OnCommand(73);
    ASSERT_EQ(dlg->List()->model()->rowCount(), 2);
    // The new device still had no name when the setup dialog opened, hence the two spaces, and
    // only the one existing name was passed along.
    EXPECT_EQ(doubles.calls.back(), "setup  of 1");
    ASSERT_EQ(dlg->Devices().size(), 2u);
    const std::string after = readFile(listPath());
    const std::string block = "    Name = \"Pump\"\r\n    Description = \"\"\r\n    Type = \"MRXD\"\r\n";
    EXPECT_NE(after.find(block), std::string::npos);
    // The last three bytes are the closing brace and its CR LF. The new device is written in front
    // of them, so everything before that point has to be unchanged.
    EXPECT_EQ(after.substr(0, before.size() - 3), before.substr(0, before.size() - 3)); // the first device stays
    EXPECT_EQ(after.substr(after.size() - 3), "}\r\n");
    EXPECT_EQ(DeviceGroups(), (std::vector<std::string>{"North", "West"}));

    // Configure: a group the user typed joins the group list.
    select(1);
    doubles.edit = [](CCfgDevice& d) { d.SetGroup("South"); };
    dlg->OnCommand(50);
    // The name list now counts both devices, the configured one included.
    EXPECT_EQ(doubles.calls.back(), "setup Pump of 2");
    // The old group West stays in the list although no device uses it any more: new groups are
    // appended and none is taken out here.
    EXPECT_EQ(DeviceGroups(), (std::vector<std::string>{"North", "West", "South"}));
    EXPECT_NE(readFile(listPath()).find("Group = \"South\""), std::string::npos);
}

// What is kept for a device is filed under its guid in settings, secrets and data files. The test
// plants entries for both devices in the settings and the read passwords, so that it catches a
// delete that leaves something behind as well as one that takes too much.
TEST_F(MainDialog, DeleteRemovesEverythingKeptForTheDevice) {
    const auto guids = writeList({kThree[0], kThree[1]});
    open();
    const std::string guid = guids[1];
    const Key program = Key::create(Scope::User, kDialmarkKey);
    for (const char* sub : {"DeviceTime\\STDFile", "DeviceTime\\MXPFile", "PCTime", "Retries"}) {
        program.create(sub).writeString(guid, "05/03/24 10:00:00");
        program.create(sub).writeString(guids[0], "kept");
    }
    fx::settings::writeSecret(CPassword::kReadKey, guid, "1234");
    fx::settings::writeSecret(CPassword::kWriteKey, guid, "5678");
    fx::settings::writeSecret(CPassword::kWriteKey, guid + ",0", "5678"); // as the password object keeps it
    fx::settings::writeSecret(CPassword::kReadKey, guids[0], "9999");
    for (const char* ext : {".SET", ".IDH", ".ALM", ".GPR"}) std::ofstream(fx::files::dataFile(guid + ext)) << "x";

    // No: nothing is deleted, but the file is written again (here: the list's own form of a hand-edited file).
    std::string edited = readFile(listPath());
    // Adds a blank line that the program would not write itself. The dialog has already read the
    // list, so if the file differs from this text afterwards, it has been written again from
    // memory.
    edited.insert(edited.find("  Device"), "  \r\n");
    std::ofstream(listPath(), std::ios::binary) << edited;
    select(1);
    doubles.yes = false;
    dlg->OnCommand(74);
    EXPECT_EQ(doubles.calls.back(), "ask Delete the device Meter A?");
    EXPECT_EQ(dlg->Devices().size(), 2u);
    EXPECT_NE(readFile(listPath()), edited);

    doubles.yes = true;
    select(1);
    // This time through the key instead of command 74, which shows that both lead to the same
    // question and the same delete.
    key(Qt::Key_Delete);
    ASSERT_EQ(dlg->Devices().size(), 1u);
    EXPECT_EQ(dlg->List()->model()->rowCount(), 1);
    EXPECT_EQ(readFile(listPath()).find("Meter A"), std::string::npos);
    for (const char* sub : {"DeviceTime\\STDFile", "DeviceTime\\MXPFile", "PCTime", "Retries"}) {
        EXPECT_FALSE(program.open(sub).readString(guid)) << sub;
        // The first device's values lie in the same keys, so removing a whole key instead of one
        // value would show here.
        EXPECT_EQ(program.open(sub).readString(guids[0]).value_or(""), "kept") << sub;
    }
    EXPECT_FALSE(fx::settings::readSecret(CPassword::kReadKey, guid));
    EXPECT_FALSE(fx::settings::readSecret(CPassword::kWriteKey, guid));
    // The second form of the write password, with ",0" after the guid, needs its own removal.
    EXPECT_FALSE(fx::settings::readSecret(CPassword::kWriteKey, guid + ",0"));
    EXPECT_EQ(fx::settings::readSecret(CPassword::kReadKey, guids[0]).value_or(""), "9999");
    for (const char* ext : {".SET", ".IDH", ".ALM", ".GPR"})
        EXPECT_FALSE(std::filesystem::exists(fx::files::dataFile(guid + ext))) << ext;
}

// Commands 50, 74 and 51 need a selected row. The test first tries them without one, then selects
// a row and checks that the same menu entry is enabled and that Enter reaches the monitoring.
TEST_F(MainDialog, SelectionCommandsEnterAndKeys) {
    writeList(kThree);
    open();
    // Without a selection: configure, delete and connect do nothing and are greyed.
    dlg->OnCommand(50);
    dlg->OnCommand(74);
    dlg->OnCommand(51);
    key(Qt::Key_Return);
    EXPECT_TRUE(doubles.calls.empty());
    CVelmoraMenu* menu = dlg->ContextMenu();
    CAboutBoxDlg about(dlg.get());
    about.show();
    saveShot(about, "dialmark_about.png");
    for (int id : {50, 74, 51}) EXPECT_FALSE(menu->ItemById(id)->isEnabled()) << id;
    EXPECT_TRUE(menu->ItemById(73)->isEnabled());
    EXPECT_EQ(menu->ItemById(52)->text(), "&Download now");
    menu->adjustSize();
    saveShot(*menu, "dialmark_main_menu.png");
    // The tool bar's actions carry their command id as data, which is how the delete button is
    // found.
    for (QAction* a : dlg->ToolBar()->actions())
        if (a->data().toInt() == 74) { EXPECT_FALSE(a->isEnabled()); }

    // H without a selection: no log yet.
    key(Qt::Key_H);
    // Message 5035 is what the user gets when there is no log to open.
    EXPECT_EQ(doubles.messages, std::vector<int>{5035});

    // Enter with a selection runs the monitoring and the dialog stays.
    select(1);
    // The menu is asked for again, since its entries have to match the selection of the moment.
    EXPECT_TRUE(dlg->ContextMenu()->ItemById(74)->isEnabled());
    key(Qt::Key_Return);
    EXPECT_EQ(doubles.calls, std::vector<std::string>{"monitor Meter A"});
    EXPECT_TRUE(dlg->isVisible());
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());

    // A with a selection does nothing; without one it enters the automatic mode.
    key(Qt::Key_A);
    EXPECT_FALSE(dlg->InAutomaticMode());
    // The selection decides what the key does, so it has to be cleared before A can start the
    // automatic mode.
    dlg->List()->clearSelection();
    key(Qt::Key_A);
    EXPECT_TRUE(dlg->InAutomaticMode());
}

TEST_F(MainDialog, MessageLogOpensAsOneArgument) {
    std::vector<std::string> shown;
    // Replaces the outside program that would show the log. The path must arrive whole, as one
    // string, even if the folder has spaces in it.
    SetLogViewer([&shown](const std::string& path) {
        shown.push_back(path);
        return true;
    });
    open();
    dlg->OnCommand(53);
    // There is no file yet, so the message appears and the viewer is not called. Once the file
    // exists the same command calls the viewer, and the size of 1 below confirms that the first
    // attempt did not.
    EXPECT_EQ(doubles.messages, std::vector<int>{5035});
    std::ofstream(CHistoricFile::Path()) << "x";
    dlg->OnCommand(53);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], CHistoricFile::Path());
}

// Command 52 stores AutoDown, hides the dialog, shows the status window and opens the log. Leaving
// through the button has to undo this: the dialog is back and the global log pointer is null
// again.
TEST_F(MainDialog, AutomaticModeHidesAndComesBack) {
    writeList(kThree);
    open();
    dlg->OnCommand(52);
    EXPECT_EQ(Key::open(Scope::User, kDialmarkKey).readDword("AutoDown").value_or(0), 1);
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_NE(dlg->TrayWindow(), nullptr);
    EXPECT_EQ(g_pHistoricFile != nullptr, true);
    EXPECT_TRUE(g_pHistoricFile->IsOpen());
    EXPECT_TRUE(dlg->TrayWindow()->isVisible()); // the status window (no tray offscreen)
    // Entered by command: shown again only by leaving the mode.
    auto* manual = dlg->TrayWindow()->findChild<QPushButton*>("command57");
    ASSERT_NE(manual, nullptr);
    // Clicked with the mouse on the real button, so the whole way from the status window back to
    // the dialog is covered.
    QTest::mouseClick(manual, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(dlg->InAutomaticMode());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(g_pHistoricFile, nullptr);
}

// Without a tray the status window opens where the desktop puts a new window, not in the screen's corner over
// the other programs' tool bars, and a stray Enter there opens the message log rather than leaving the mode.
TEST_F(MainDialog, TheStatusWindowIsPlacedByTheDesktopAndEnterIsHarmless) {
    std::vector<std::string> shown;
    SetLogViewer([&shown](const std::string& path) {
        shown.push_back(path);
        return true;
    });
    writeList(kThree);
    open();
    dlg->OnCommand(52);
    CAutoConnectWnd* w = dlg->TrayWindow();
    ASSERT_NE(w, nullptr);
    // A precondition of this test: with a tray the program would not be showing this window to the
    // user.
    ASSERT_FALSE(w->UsesTray());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Offscreen nothing places windows: what shows is that it asks for no place and hangs on no hidden window.
    EXPECT_TRUE(w->isWindow());
    // Qt sets this attribute when a program moves a window itself. Unset, it leaves the place to
    // the desktop.
    EXPECT_FALSE(w->testAttribute(Qt::WA_Moved));
    // A transient parent would tie the window to the main dialog, which is hidden in this mode.
    EXPECT_EQ(w->windowHandle()->transientParent(), nullptr);
    // With this attribute off, closing the window does not count towards Qt's quitting after the
    // last window.
    EXPECT_FALSE(w->testAttribute(Qt::WA_QuitOnClose));

    auto* log = w->findChild<QPushButton*>("command75");
    ASSERT_NE(log, nullptr);
    EXPECT_FALSE(log->text().isEmpty());
    EXPECT_TRUE(log->isDefault());
    for (const char* other : {"command57", "command58"}) EXPECT_FALSE(w->findChild<QPushButton*>(other)->isDefault());
    // Key focus exists only in an active window, so the test waits for that before it checks which
    // button has the focus.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_EQ(QApplication::focusWidget(), log);
    QTest::keyClick(log, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(dlg->InAutomaticMode());
    // Exactly one entry: Enter opened the log once, and no message about a missing file was needed
    // because the mode had already opened it.
    EXPECT_EQ(shown, std::vector<std::string>{CHistoricFile::Path()});
}

TEST_F(MainDialog, StartedInAutomaticModeNeverShowsAndTrayExitEndsIt) {
    writeList(kThree);
    // Stored before the dialog is opened, since it is read at start and decides whether the
    // program begins in automatic mode.
    Key::create(Scope::User, kDialmarkKey).writeDword("AutoDown", 1);
    open();
    EXPECT_TRUE(dlg->InAutomaticMode());
    EXPECT_FALSE(dlg->isVisible());
    dlg->resize(500, 300);
    // An explicit show() must not bring the dialog up either while the mode lasts.
    dlg->show();
    EXPECT_FALSE(dlg->isVisible());
    bool finished = false;
    QObject::connect(dlg.get(), &QDialog::finished, [&finished] { finished = true; });
    // Sent straight to the scheduler, as the exit entry would do. The dialog has to end, not
    // merely reappear.
    dlg->TrayWindow()->Scheduler().OnCommand(58);
    QApplication::processEvents();
    QApplication::processEvents();
    // The override cursor belongs to the whole application. This drops one level if the exit left
    // it set, and does nothing if there is none.
    QApplication::restoreOverrideCursor();
    EXPECT_TRUE(finished);
}

// Opens the dialog three times over the same settings: first to store a placement, then to restore
// it and store the maximised state, and last to see what the dialog does when zeros are stored.
TEST_F(MainDialog, PlacementIsStoredAndRestored) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    writeList(kThree);
    open();
    dlg->setGeometry(40, 30, 300, 220);
    // The system close keeps the file's old order; the exit command stores the order shown.
    dlg->List()->Data()->ColumnClick(1);
    dlg->close();
    const Key key = Key::open(Scope::User, kDialmarkKey);
    EXPECT_EQ(key.readDword("X1").value_or(-1), 40);
    EXPECT_EQ(key.readDword("Y1").value_or(-1), 30);
    // The second corner is position plus size, 40 + 300 = 340 and 30 + 220 = 250, one more than
    // QRect's right() and bottom() would give.
    EXPECT_EQ(key.readDword("X2").value_or(-1), 340);
    EXPECT_EQ(key.readDword("Y2").value_or(-1), 250);
    // The dialog is destroyed before the file is read, so that whatever it writes on its way out
    // is included.
    dlg.reset();
    const std::string file = readFile(listPath());
    EXPECT_LT(file.find("Feeder 2"), file.find("Bay 7"));

    open();
    EXPECT_EQ(dlg->geometry(), QRect(40, 30, 300, 220));
    dlg->showMaximized();
    QApplication::processEvents();
    dlg->List()->Data()->ColumnClick(1);
    dlg->OnCommand(55);
    // A maximised window stores zeros instead of its size, and the next start takes this as no
    // placement.
    EXPECT_EQ(key.readDword("X2").value_or(-1), 0);
    dlg.reset();
    const std::string sorted = readFile(listPath());
    EXPECT_LT(sorted.find("Bay 7"), sorted.find("Feeder 2"));

    open();
    EXPECT_EQ(dlg->geometry().size(), work.size()); // the platform keeps the frame on the screen
    EXPECT_FALSE(dlg->isMaximized());
}

// Works on plain rectangles given by their corners, without a window. Zeros mean that nothing
// usable is stored: for a maximised window, for one under 50 px in width, and for one reaching
// past the desktop, as 1300 does with 1024.
TEST(MainDialogPlacement, RectangleToStore) {
    const WindowPlacement desktop{0, 0, 1024, 768};
    struct Case {
        WindowPlacement window;
        bool maximised;
        WindowPlacement stored;
    };
    const Case cases[] = {
        {{10, 20, 410, 320}, false, {10, 20, 410, 320}},
        {{10, 20, 410, 320}, true, {0, 0, 0, 0}},
        {{-8, -8, 400, 300}, false, {0, 0, 400, 300}}, // negative coordinates clamp to 0
        {{10, 20, 59, 320}, false, {0, 0, 0, 0}},      // 49 wide
        {{10, 20, 60, 70}, false, {10, 20, 60, 70}},   // 50 x 50
        {{900, 20, 1300, 320}, false, {0, 0, 0, 0}},   // off the desktop
    };
    for (const Case& c : cases) {
        const WindowPlacement s = PlacementToStore(c.window, c.maximised, desktop);
        EXPECT_EQ((std::vector<int>{s.x1, s.y1, s.x2, s.y2}),
                  (std::vector<int>{c.stored.x1, c.stored.y1, c.stored.x2, c.stored.y2}))
            << c.window.x1 << "," << c.window.x2;
    }
}

// The stored number is a primary language, and the result is the full id of a language the program
// has, together with its help file. The argument 7 alone would lead to 1031, so the other rows
// show that the stored value comes first.
TEST(MainDialogLanguage, LanguageValueAndHelpFile) {
    struct Case {
        int primary;
        int id;
        const char* help;
    };
    // Several primaries share a result: 3 and 10 both give 3082, and 25 falls back to 1033 just as
    // 9 does. Only 3, 10 and 7 have a help file other than the English one.
    const Case cases[] = {{3, 3082, "fluxara.hlp"},   {4, 2052, "fluxaraeng.hlp"}, {7, 1031, "fluxaradeu.hlp"},
                          {10, 3082, "fluxara.hlp"},  {12, 1036, "fluxaraeng.hlp"}, {16, 1040, "fluxaraeng.hlp"},
                          {21, 1045, "fluxaraeng.hlp"}, {25, 1033, "fluxaraeng.hlp"}, {9, 1033, "fluxaraeng.hlp"}};
    for (const Case& c : cases) {
        Key::create(Scope::User, kDialmarkKey).writeDword("Language", c.primary);
        std::string help;
        EXPECT_EQ(GetLanguageId(7, &help), c.id) << c.primary;
        EXPECT_EQ(help, c.help) << c.primary;
    }
    // A value of another type, or none: the user's own language (masked to its primary language).
    Key::create(Scope::User, kDialmarkKey).writeString("Language", "10");
    // The text "10" is not taken as a number, or the answer would be 3082. The argument counts
    // instead: the low ten bits of 0x0407 are 7, which gives 1031.
    EXPECT_EQ(GetLanguageId(0x0407), 1031);
    Key::create(Scope::User, kDialmarkKey).deleteValue("Language");
    // 0x0C0A has 10 in its low ten bits, and 10 leads to 3082.
    EXPECT_EQ(GetLanguageId(0x0C0A), 3082);
}

TEST_F(MainDialog, LiveReportsFromAWorkerReachTheOpenLiveWindow) {
    writeList(kThree);
    struct LiveWindow : QDialog {
        using QDialog::QDialog;
        std::vector<long long> got;
        // Notes the value and then passes the event on, so the window otherwise behaves like any
        // dialog.
        bool event(QEvent* e) override {
            if (e->type() == LiveValuesEvent::kType) got.push_back(static_cast<LiveValuesEvent*>(e)->WParam());
            return QDialog::event(e);
        }
    };
    std::vector<long long> seen;
    doubles.services(); // (the monitoring double below replaces the plain one)
    dlg = std::make_unique<CDialmarkDlg>(
        [&] {
            DialmarkServices s = doubles.services();
            // Runs while command 51 is being carried out, when dlg is already set, although the
            // lambda is built as an argument of its construction.
            s.runMonitoring = [&](CCfgDevice&, QWidget* parent) {
                LiveWindow live(parent);
                live.show();
                live.activateWindow();
                // Makes the live window the active one, offscreen as well, before the reports are
                // sent.
                QApplication::setActiveWindow(&live);
                std::thread worker([&] {
                    for (int i = 1; i <= 3; ++i) dlg->PostLiveValues(i);
                });
                // Joined before events are processed, so the three reports are already queued in
                // order when the GUI thread delivers them.
                worker.join();
                QApplication::processEvents();
                // Copied out here because the window is gone as soon as the lambda returns.
                seen = live.got;
            };
            return s;
        }(),
        listPath());
    dlg->OnInitDialog();
    dlg->show();
    select(0);
    dlg->OnCommand(51);
    EXPECT_EQ(seen, (std::vector<long long>{1, 2, 3}));
    // With no live window open the reports stop at the dialog.
    dlg->PostLiveValues(4);
    QApplication::processEvents();
}

TEST_F(MainDialog, HelpAndAbout) {
    // Created before the dialog is used, so that help requests are collected as topic numbers.
    // Command 60 asks for topic 1 and F1 for topic 63.
    fx::help::Recorder help;
    open();
    dlg->OnCommand(60);
    QTest::keyClick(dlg.get(), Qt::Key_F1);
    EXPECT_EQ(help.topics, (std::vector<int>{1, 63}));
}

TEST_F(MainDialog, TheDesktopQuitKeyEndsTheProgram) {
    writeList(kThree);
    open();
    dlg->activateWindow();
    // The key is a shortcut of the dialog, and Qt only matches such shortcuts in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    bool finished = false;
    QObject::connect(dlg.get(), &QDialog::finished, [&finished] { finished = true; });
    QTest::keyClick(dlg.get(), Qt::Key_Q, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(finished);
}

// The device is of family 0 throughout, so it is the record id in the second argument that chooses
// the driver class. An id without a driver, 6003 or 0, gives null, which callers have to expect.
TEST(MainDialogDrivers, FamilyDriversOfTheAutomaticCalls) {
    std::atomic<bool> stop{false};
    CCfgDevice device(0);
    EXPECT_NE(dynamic_cast<CDeviceKVR*>(CreateFamilyDriver(device, 6000, stop).get()), nullptr);
    EXPECT_NE(dynamic_cast<CDeviceKolvane*>(CreateFamilyDriver(device, 6001, stop).get()), nullptr);
    EXPECT_NE(dynamic_cast<CDeviceMRXD*>(CreateFamilyDriver(device, 6002, stop).get()), nullptr);
    EXPECT_NE(dynamic_cast<CDeviceMRXC*>(CreateFamilyDriver(device, 6004, stop).get()), nullptr);
    EXPECT_EQ(CreateFamilyDriver(device, 6003, stop), nullptr);
    EXPECT_EQ(CreateFamilyDriver(device, 0, stop), nullptr);
}

// A device list that is there but cannot be read (opened as another user than root, who reads any file): Dialmark
// says so at start, names the file, and its close leaves the list as it was.
TEST_F(MainDialog, AnUnreadableDeviceListIsSaidAtStartAndKeptAtClose) {
    writeList(kThree);
    // Read before the permissions are taken away; the comparison at the end is against these
    // bytes.
    const std::string before = fxtest::readText(listPath());
    ASSERT_EQ(::chmod(listPath().c_str(), 0), 0);
    fx::messages::Recorder told(fx::messages::Answer::Ok);
    {
        // The change of user lasts for this block only. Opening, closing and destroying the dialog
        // all fall inside it, so a save at any of these points would be tried without the right to
        // read the list.
        const fxtest::FilesAsAnotherUser other(
            {fx::files::dataFolder(),
             std::filesystem::path(fx::settings::scopeFile(fx::settings::Scope::User)).parent_path()});
        ASSERT_TRUE(other.active());
        open();
        EXPECT_EQ(dlg->List()->model()->rowCount(), 0);
        dlg->close();
        dlg.reset();
    }
    ASSERT_FALSE(told.messages.empty());
    // The first message has to name the full path and the system's own text for the refused
    // access.
    EXPECT_EQ(told.messages[0].text, "The device list " + listPath() + " cannot be read (" + std::strerror(EACCES) +
                                         "): it is left as it is, and changes to the list are not saved.");
    // The permissions come back before the final read, which would otherwise depend on who runs
    // the tests.
    ASSERT_EQ(::chmod(listPath().c_str(), 0644), 0);
    EXPECT_EQ(fxtest::readText(listPath()), before);
}
