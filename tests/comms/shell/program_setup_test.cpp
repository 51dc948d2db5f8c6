// The device setup as a user edits it in the program as it ships: the setup dialog opened from the main dialog's
// Devices menu, a setup received from the simulator on a pseudo-terminal, rows double-clicked and changed in
// their editors, and the setup sent back; the change is read from the device's own bytes. A person at the screen
// is the only double.

#include "comms/setup/CReadSetupKVR.h"
#include "comms/setup/ui/CModifyValueParamDlg.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/CSetupKVRDlg.h"
#include "comms/setup/ui/CWSetupFamilyHost.h"
#include "comms/setup/ui/CWSetupKVR.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CGenericListBox.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "comms/shell/app/DialmarkProgram.h"
#include "comms/shell/DialmarkWindows.h"
#include "comms/shell/FormatText.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tests/comms/setup/kvrsetup_fakes.h"
#include "tests/comms/shell/dialmark_menu.h"
#include "tests/comms/shell/paint_times.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

using fx::settings::Key;
using fx::settings::Scope;

namespace {

constexpr int kBound_ms = 120000; // a loaded machine; never a measured time

std::string text(int id) { return GetResourceSource()->LoadText(id); }

// One device of `family` at address 7 on COM1, written as the program keeps its list.
void writeList(int family) {
    DeviceList devices;
    auto d = std::make_unique<CCfgDevice>(0);
    d->SetGroup("North");
    d->SetName("Feeder 1");
    d->SetType(GetResourceSource()->LoadBytes(family));
    d->SetAddress(7);
    CCfgDeviceCommPar line = d->CommPar();
    line.Comm = 1;
    d->SetCommPar(line);
    devices.push_back(std::move(d));
    EXPECT_TRUE(CDeviceListFile(fx::files::dataFile("DIALMARK.CFG")).Save(devices));
}

// What the person does in the setup dialog, one step a pass while no step of theirs is running; what an editor
// that opens gets is `edit`'s (given the editor), boxes are answered with No or OK and kept.
struct Person {
    std::vector<std::function<bool(CSetupDlg&)>> steps; // true: done, the next one follows
    std::function<void(CModifyValueParamDlg&)> edit;
    std::vector<std::string> editors, boxes;
    size_t next = 0;
    bool busy = false;
    QTimer timer;

    Person() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes.push_back(box->text().toStdString());
                    // No to a download of the recordings first.
                QAbstractButton* b = box->button(QMessageBox::No);
                if (!b) b = box->button(QMessageBox::Ok);
                if (!b && !box->buttons().isEmpty()) b = box->buttons().front();
                if (b) b->click();
            } else if (auto* editor = qobject_cast<CModifyValueParamDlg*>(modal)) {
                if (std::find(editors.begin(), editors.end(), editor->metaObject()->className()) == editors.end())
                    editors.push_back(editor->metaObject()->className());
                else
                    return; // already being answered
                if (edit) edit(*editor);
                QAbstractButton* ok = editor->findChild<QAbstractButton*>("1");
                QTimer::singleShot(0, ok, [ok] { ok->click(); });
            } else if (auto* setup = qobject_cast<CSetupDlg*>(modal); setup && !busy && next < steps.size()) {
                busy = true;
                QTimer::singleShot(0, setup, [this, setup] {
                    if (steps[next](*setup)) ++next;
                    busy = false;
                });
            }
        });
        timer.start();
    }
};

// Double-clicks the row of the list whose name is `name`, as the mouse does; false when there is none.
bool doubleClickRow(QTableWidget& list, const std::string& name) {
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.item(r, 0) && list.item(r, 0)->text().toStdString() == name) {
            list.scrollToItem(list.item(r, 0));
            const QPoint at = list.visualItemRect(list.item(r, 1)).center();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
            return true;
        }
    ADD_FAILURE() << "no row " << name;
    return false;
}

std::string rowValue(QTableWidget& list, const std::string& name) {
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.item(r, 0) && list.item(r, 0)->text().toStdString() == name && list.item(r, 1))
            return list.item(r, 1)->text().toStdString();
    return "(no row " + name + ")";
}

struct DialmarkSetupShipped : ::testing::Test {
    fxtest::TempDir dir;
    std::unique_ptr<fxtest::PtyPeer> device;
    std::unique_ptr<DialmarkProgram> program;

    void SetUp() override { fx::files::setProgramFolder(FXTEST_BIN_DIR); }
    void TearDown() override {
        program.reset();
        device.reset();
        if (const Key k = Key::open(Scope::User, "Software\\Tessaly")) k.deleteSubKey("Dialmark");
        std::filesystem::remove(fx::files::dataFile("DIALMARK.CFG"));
        fx::files::setProgramFolder({});
    }
    // The simulator as the device on COM1, in `dir`.
    void line(std::vector<std::string> argv) {
        argv.insert(argv.begin(), DEVSIM_PATH);
        device = std::make_unique<fxtest::PtyPeer>(argv, dir.path(), dir / "devsim.log");
        device->takePort().reset(); // the program opens the line itself
        Key::create(Scope::User, "Software\\Tessaly\\Dialmark\\Ports").writeString("COM1", device->slavePath());
    }
    CDialmarkDlg& start() {
        program = std::make_unique<DialmarkProgram>();
        CDialmarkDlg& dialog = program->Dialog();
        dialog.show();
        dialog.List()->setFocus();
        dialog.List()->selectRow(0);
        QApplication::processEvents();
        return dialog;
    }
    std::string log() { return fxtest::readText(dir / "devsim.log"); }
};

bool clickTab(CSetupDlg& setup, int index) {
    auto* tabs = setup.findChild<QTabBar*>("1033", Qt::FindDirectChildrenOnly);
    if (!tabs) return ADD_FAILURE() << "no tabs", true;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    return true;
}

bool click(QWidget& in, const char* name) {
    auto* b = in.findChild<QAbstractButton*>(name);
    if (!b) return ADD_FAILURE() << "no button " << name, true;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

} // namespace

TEST_F(DialmarkSetupShipped, AKvrSetupIsReceivedEditedInItsEditorsAndSentBack) {
    if (!fxtest::havePeer("sz") || !fxtest::havePeer("rz")) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    // A version 13 image as an analyser keeps it: 230 V nominal, three-wire (0), three voltages recorded.
    setuptest::writeSetup((dir / "STD-PROG.SET").string(), 13, setuptest::kModel(0),
                          {{1, 1}, {2, 10}, {7, 2300}, {8, 500}, {13, 1100}, {14, 900}, {15, 100}, {34, 10}},
                          {4, 5, 6});
    CReadSetupKVR before;
    ASSERT_TRUE(before.OpenForRead((dir / "STD-PROG.SET").string()) && before.Read());
    line({"kvr", "--password", "5926", "--set", "13", "--free", "2097152", "--battery", "1200", "--capacity", "20480"});
    writeList(6000);
    CDialmarkDlg& dialog = start();
    Person person;
    CSetupKVRDlg* kvr = nullptr;
    bool done = false;
    std::string shown;
    person.edit = [](CModifyValueParamDlg& editor) {
        if (auto* number = editor.findChild<QLineEdit*>("1070"); number && number->isVisible()) {
            number->selectAll();
            QTest::keyClicks(number, "240");
        }
        if (auto* options = editor.findChild<QComboBox*>("1006"); options && options->isVisible())
            options->setCurrentIndex(options->currentIndex() == 0 ? 1 : 0);
    };
    person.steps = {
        [](CSetupDlg& s) { return clickTab(s, 2); },
        [&](CSetupDlg& s) {
            auto* host = dynamic_cast<CWSetupFamilyHost*>(s.FamilyPage());
            kvr = host ? nullptr : dynamic_cast<CSetupKVRDlg*>(s.FamilyPage());
            if (!kvr) return ADD_FAILURE() << "no KVR page", true;
            return click(*kvr, "1032");
        },
        [&](CSetupDlg&) {
            auto* list = kvr->ParameterPage()->findChild<QTableWidget*>("1005");
            return list->rowCount() > 20 && doubleClickRow(*list, text(1504));
        },
        [&](CSetupDlg&) { return doubleClickRow(*kvr->ParameterPage()->findChild<QTableWidget*>("1005"), text(1509)); },
        [&](CSetupDlg&) {
            shown = rowValue(*kvr->ParameterPage()->findChild<QTableWidget*>("1005"), text(1504));
            return click(*kvr, "1007");
        },
        [&](CSetupDlg& s) { return click(s, "2"), done = true; },
    };
    dmtest::devicesMenuCommand(dialog, 50); // Configure
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, kBound_ms)) << log();
    EXPECT_EQ(person.editors, (std::vector<std::string>{"CModifyDoubleValueParamDlg", "CModifyComboValueParamDlg"}));
    EXPECT_EQ(shown, "240");
    // What the analyser holds now: the two edits, every other parameter as it was (the variable list, from
    // the table's list position on, is the variable pages' own).
    CReadSetupKVR after;
    ASSERT_TRUE(after.OpenForRead((dir / "STD-PROG.SET").string()) && after.Read()) << log();
    EXPECT_EQ(after.GetParam(7), 2400);
    EXPECT_EQ(after.GetParam(10), 1);
    for (int n = 0; n < CReadSetupKVR::ListStart(13); ++n)
        if (n != 7 && n != 10 && !(std::isnan(after.GetParam(n)) && std::isnan(before.GetParam(n)))) {
            EXPECT_EQ(after.GetParam(n), before.GetParam(n)) << n;
        }
}

namespace {

// What a person at the screen sees of one device operation of the setup dialog on a silent line, with the clock:
// every 5 ms of real time the clock moves 50 ms and the dialog is asked to repaint; boxes are read and answered
// (a question as the comment below says), and the wait's window is read and, when `cancel` is set, its Cancel clicked.
struct SilentWait {
    fx::clock::Manual& clock;
    bool cancel = false;
    bool pressReturn = false; // Return at the question before an erase
    dmtest::PaintTimes painted;
    std::vector<std::string> boxes;
    std::string waitText;
    int64_t cancelledAt = -1;
    QTimer timer;

    SilentWait(fx::clock::Manual& c, QWidget& watched, bool cancelIt, bool returnKey)
        : clock(c), cancel(cancelIt), pressReturn(returnKey) {
        painted.watch(watched);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, &watched] {
            clock.advance(50);
            watched.update();
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back(box->text().toStdString());
                // Yes to the question before an erase (or Return), No to a download of the recordings first.
                const bool question = box->button(QMessageBox::Yes) && !box->button(QMessageBox::Cancel);
                if (question && pressReturn) {
                    QTest::keyClick(box, Qt::Key_Return);
                    return;
                }
                QAbstractButton* b = box->button(box->button(QMessageBox::Cancel) ? QMessageBox::No : QMessageBox::Yes);
                if (!b) b = box->button(QMessageBox::Ok);
                if (!b && !box->buttons().isEmpty()) b = box->buttons().front();
                if (b) b->click();
                return;
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* wait = qobject_cast<CWaitDlg*>(w); wait && wait->isVisible()) {
                    waitText = wait->What().toStdString();
                    if (cancel && cancelledAt < 0) {
                        cancelledAt = clock.now_ms();
                        QTest::mouseClick(wait->findChild<QAbstractButton*>("2"), Qt::LeftButton);
                    }
                }
        });
        timer.start();
    }
    ~SilentWait() { timer.stop(); }
};

} // namespace

// Receive (to its end), Send, Factory setup and Set clock (each cancelled in its wait window) against a device that
// never answers: the dialog paints all along, each wait says what it waits for, a Cancel ends the wait within a
// second, and the failure names the device and says it did not answer. Return at the factory setup's question
// answers No.
TEST_F(DialmarkSetupShipped, EveryDeviceOperationOfTheSetupDialogWaitsForASilentDeviceWithTheWindowAlive) {
    line({"sleep", "3600"});
    writeList(6000);
    fx::clock::Manual clock;
    CDialmarkDlg& dialog = start();
    // A local copy, so that Send is offered.
    setuptest::writeSetup(fx::files::dataFile(dialog.Devices()[0]->Download().GetGuidText() + ".SET"), 13,
                          setuptest::kModel(0),
                          {{1, 1}, {2, 10}, {7, 2300}, {8, 500}, {13, 1100}, {14, 900}, {15, 100}, {34, 10}}, {4, 5, 6});
    struct Case {
        const char* name;
        int tab;            // 0 the General page, 2 the KVR page
        const char* button;
        int waitText;       // 0: nothing is waited for
        bool cancel;
        std::vector<std::string> boxes; // a Cancel is no failure: nothing more is said
        bool pressReturn = false;
    };
    const std::string name = "Feeder 1";
    const Case cases[] = {
        {"Receive", 2, "1032", 5241, false,
         {"The file could not be downloaded: STD-PROG.SET (" + name + "): the device did not answer", text(5105)}},
        {"Send", 2, "1007", 5242, true, {}},
        {"Factory setup, Return", 2, "1034", 0, false, {FormatText(670, {name})}, true}, // No: nothing is asked of it
        {"Factory setup", 2, "1034", 5243, true, {FormatText(670, {name}), text(451)}},
        {"Set clock", 0, "1160", 5244, true, {}}};
    struct Seen {
        int64_t longest = 0, cancelledAt = -1, endedAt = 0;
        size_t paints = 0;
        std::string waitText;
        std::vector<std::string> boxes;
    };
    std::vector<Seen> seen;
    bool done = false;
    QTimer opened;
    opened.setInterval(10);
    QObject::connect(&opened, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->buttons().front()->click(); // what the local copy's reading says
            return;
        }
        auto* setup = qobject_cast<CSetupDlg*>(QApplication::activeModalWidget());
        if (!setup || done) return;
        done = true;
        opened.stop();
        QTimer::singleShot(0, setup, [&, setup] {
            for (const Case& c : cases) {
                clickTab(*setup, c.tab);
                QWidget* page = c.tab == 0 ? static_cast<QWidget*>(setup->GeneralPage()) : setup->FamilyPage();
                auto* b = page->findChild<QAbstractButton*>(c.button);
                if (!b || !b->isEnabled()) {
                    ADD_FAILURE() << c.name << ": no button to press";
                    continue;
                }
                SilentWait wait(clock, *setup, c.cancel, c.pressReturn);
                QTest::mouseClick(b, Qt::LeftButton);
                Seen s;
                s.longest = wait.painted.longestWithoutPaint();
                s.paints = wait.painted.paints.size();
                s.cancelledAt = wait.cancelledAt;
                s.endedAt = clock.now_ms();
                s.waitText = wait.waitText;
                s.boxes = wait.boxes;
                seen.push_back(s);
            }
            click(*setup, "2");
        });
    });
    opened.start();
    dmtest::devicesMenuCommand(dialog, 50);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        const Case& c = cases[i];
        const Seen& s = seen[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.boxes, c.boxes);
        if (c.waitText == 0) {
            EXPECT_EQ(s.waitText, "");
            continue;
        }
        EXPECT_GE(s.paints, 10u);
        EXPECT_LE(s.longest, 100);
        EXPECT_EQ(s.waitText, FormatText(c.waitText, {name}));
        if (c.cancel) {
            ASSERT_GE(s.cancelledAt, 0);
            EXPECT_LE(s.endedAt - s.cancelledAt, 1000);
        }
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
