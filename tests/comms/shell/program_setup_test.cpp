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
#include "comms/setup/ui/CWSetupMRXC.h"
#include "comms/setup/ui/CWSetupMRXD.h"
#include "comms/devices/ui/CSetupMRXDDlg.h"
#include "comms/devices/mrxc/ui/CSetupMRXCDlg.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CGenericListBox.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "comms/shell/app/DialmarkProgram.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tests/comms/setup/kvrsetup_fakes.h"
#include "tests/comms/shell/dialmark_menu.h"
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

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

using fx::settings::Key;
using fx::settings::Scope;

namespace {

constexpr int kBound_ms = 120000; // a loaded machine; never a measured time

std::string text(int id) { return GetResourceSource()->LoadText(id); }

// One device of `family` at address 7 on COM1, written as the program keeps its list.
void writeList(int family, const std::string& phone = {}) {
    DeviceList devices;
    auto d = std::make_unique<CCfgDevice>(0);
    d->SetGroup("North");
    d->SetName("Feeder 1");
    d->SetType(GetResourceSource()->LoadBytes(family));
    d->SetAddress(7);
    CCfgDeviceCommPar line = d->CommPar();
    line.Comm = 1;
    line.PhoneActive = !phone.empty();
    line.PhoneNumber = phone;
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
    return true; // said; the person goes on
}

std::string rowValue(QTableWidget& list, const std::string& name) {
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.item(r, 0) && list.item(r, 0)->text().toStdString() == name && list.item(r, 1))
            return list.item(r, 1)->text().toStdString();
    return "(no row " + name + ")";
}

// A Hayes modem in front of the device given by its arguments: OK to every command, CONNECT to the dial, which
// starts the device; then the line is the device's until the +++ of the hang-up.
const char* const kModem = R"(import os, subprocess, sys, threading
device, data, plus, line = None, False, 0, b''
def relay():
    while True:
        b = os.read(device.stdout.fileno(), 4096)
        if not b: break
        os.write(1, b)
while True:
    b = os.read(0, 1)
    if not b: break
    if data:
        if b == b'+':
            plus += 1
            if plus == 3:
                data, plus = False, 0
                os.write(1, b'\r\nOK\r\n')
            continue
        device.stdin.write(b'+' * plus + b)
        device.stdin.flush()
        plus = 0
        continue
    line += b
    if b != b'\r': continue
    if b'ATD' in line:
        if device is None:
            device = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            threading.Thread(target=relay, daemon=True).start()
        os.write(1, b'\r\nCONNECT 9600\r\n')
        data = True
    elif b'AT' in line:
        os.write(1, b'\r\nOK\r\n')
    line = b''
if device: device.stdin.close(); device.wait()
)";

// The suite's clock moved on beside the program (ten times the real pace), so the meter's pauses and the
// modem's guard times pass quickly and a reply still has hundreds of real milliseconds.
struct Ticker {
    fx::clock::Manual clock;
    std::atomic<bool> done{false};
    std::thread thread{[this] {
        while (!done) {
            clock.advance(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }};
    ~Ticker() {
        done = true;
        thread.join();
    }
};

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
    void line(std::vector<std::string> argv, bool modem = false) {
        argv.insert(argv.begin(), DEVSIM_PATH);
        if (modem) argv.insert(argv.begin(), {"/usr/bin/python3", "-c", kModem});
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

TEST_F(DialmarkSetupShipped, AnMrxcSetupIsReceivedEditedInItsEditorsAndSentBack) {
    // The meter is called through its modem, as every MRXC is; its window starts on a date and ends at a time
    // of day, as a meter reports it.
    line({"mrxc", "--log-requests", "1", "--always", "RTD=01/02/26 10:30:00 00/00/00 12:00:00"}, true);
    writeList(6004, "5550100");
    CDialmarkDlg& dialog = start();
    Ticker ticker;
    Person person;
    CSetupMRXCDlg* mrxc = nullptr;
    QTableWidget* list = nullptr;
    bool done = false;
    std::string chosen, shownPeriod, shownTrigger;
    person.edit = [&](CModifyValueParamDlg& editor) {
        if (auto* number = editor.findChild<QLineEdit*>("1070"); number && number->isVisible()) {
            number->selectAll();
            QTest::keyClicks(number, "600");
        }
        if (auto* options = editor.findChild<QComboBox*>("1006"); options && options->isVisible()) {
            options->setCurrentIndex(2);
            chosen = options->currentText().toStdString();
        }
    };
    person.steps = {
        [](CSetupDlg& s) { return clickTab(s, 2); },
        [&](CSetupDlg& s) {
            auto* host = dynamic_cast<CWSetupFamilyHost*>(s.FamilyPage());
            mrxc = host ? qobject_cast<CSetupMRXCDlg*>(host->Dialog()) : nullptr;
            if (!mrxc) return ADD_FAILURE() << "no MRXC page", true;
            list = mrxc->findChild<CWSetupMRXC*>()->findChild<QTableWidget*>("1005");
            return click(*mrxc, "1032");
        },
        [&](CSetupDlg&) {
            if (!person.boxes.empty()) return ADD_FAILURE() << person.boxes.front() << "\n" << log(), true;
            return rowValue(*list, text(1750)) == "900" && doubleClickRow(*list, text(1750));
        },
        [&](CSetupDlg&) { return doubleClickRow(*list, text(1752)); },
        [&](CSetupDlg&) {
            shownPeriod = rowValue(*list, text(1750));
            shownTrigger = rowValue(*list, text(1752));
            return click(*mrxc, "1007");
        },
        [&](CSetupDlg& s) { return click(s, "2"), done = true; },
    };
    dmtest::devicesMenuCommand(dialog, 50); // Configure
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, kBound_ms)) << log();
    EXPECT_EQ(person.editors, (std::vector<std::string>{"CModifyNumberValueParamDlg", "CModifyComboValueParamDlg"}));
    EXPECT_EQ(shownPeriod, "600");
    EXPECT_FALSE(chosen.empty());
    EXPECT_EQ(shownTrigger, chosen);
    // Sent without a refusal: the download question only.
    EXPECT_EQ(person.boxes, std::vector<std::string>{text(461)});
    // What the meter was written and holds now: the two edits, its name, window, file type and variables as
    // they were (the dated start goes as its time of day, beside an end that has none).
    const std::string said = log();
    EXPECT_NE(said.find("devsim: < 07WPA00600SETUP-01\n"), std::string::npos) << said;
    EXPECT_NE(said.find("devsim: < 07WTR02000000000000000000\n"), std::string::npos) << said;
    EXPECT_NE(said.find("devsim: < 07WTD00/00/00 10:30:00 00/00/00 12:00:00\n"), std::string::npos) << said;
    EXPECT_EQ(said.substr(said.rfind("devsim: setup ")), "devsim: setup 00600 SETUP-01 1: 0 1 2\n");
}

TEST_F(DialmarkSetupShipped, AnMrxdSetupIsReceivedEditedInItsEditorsAndSentBack) {
    // A meter of 20000 V primary, 110 V secondary and 5 A primary, 230 V and 50 Hz nominal, a 15 min maximum
    // demand and recording period, recording variables 3 and 4.
    fxtest::Bytes header(10, 'M');
    header.resize(20, 'T');
    for (int word : {14, 0, 2, 3, 4, 0}) header.insert(header.end(), {uint8_t(word >> 8), uint8_t(word & 0xFF)});
    fxtest::writeFile(dir / "std.bin", header);
    line({"mrxd", "--address", "7", "--log-requests", "1", "--std", (dir / "std.bin").string(), "--reg32",
          "10100=20000", "--reg32", "10102=7208965", "--reg32", "10110=150733300", "--reg32", "10250=15", "--reg32",
          "10140=58982400"});
    writeList(6002);
    CDialmarkDlg& dialog = start();
    Ticker ticker;
    Person person;
    CSetupMRXDDlg* mrxd = nullptr;
    QTableWidget* list = nullptr;
    bool done = false;
    std::string chosen, shownVoltage, shownWiring, before;
    person.edit = [&](CModifyValueParamDlg& editor) {
        if (auto* number = editor.findChild<QLineEdit*>("1070"); number && number->isVisible()) {
            number->selectAll();
            QTest::keyClicks(number, "13200");
        }
        if (auto* options = editor.findChild<QComboBox*>("1006"); options && options->isVisible()) {
            options->setCurrentIndex(options->currentIndex() == 0 ? 1 : 0);
            chosen = options->currentText().toStdString();
        }
    };
    person.steps = {
        [](CSetupDlg& s) { return clickTab(s, 2); },
        [&](CSetupDlg& s) {
            auto* host = dynamic_cast<CWSetupFamilyHost*>(s.FamilyPage());
            mrxd = host ? qobject_cast<CSetupMRXDDlg*>(host->Dialog()) : nullptr;
            if (!mrxd) return ADD_FAILURE() << "no MRXD page", true;
            list = mrxd->findChild<CWSetupMRXD*>()->findChild<QTableWidget*>("1005");
            return click(*mrxd, "1032");
        },
        [&](CSetupDlg&) {
            if (!person.boxes.empty()) return ADD_FAILURE() << person.boxes.front() << "\n" << log(), true;
            before = rowValue(*list, text(1900));
            return list->rowCount() > 10 && doubleClickRow(*list, text(1900));
        },
        [&](CSetupDlg&) { return doubleClickRow(*list, text(1903)); },
        [&](CSetupDlg&) {
            shownVoltage = rowValue(*list, text(1900));
            shownWiring = rowValue(*list, text(1903));
            return click(*mrxd, "1007");
        },
        [&](CSetupDlg& s) { return click(s, "2"), done = true; },
    };
    dmtest::devicesMenuCommand(dialog, 50); // Configure
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, kBound_ms)) << log();
    EXPECT_EQ(person.editors, (std::vector<std::string>{"CModifyNumberValueParamDlg", "CModifyComboValueParamDlg"}));
    EXPECT_EQ(shownVoltage, "13200");
    EXPECT_EQ(shownWiring, chosen);
    EXPECT_EQ(before, "20000");
    EXPECT_EQ(person.boxes, std::vector<std::string>{text(505)});
    // What the meter was written: the primary voltage (13200, 0x3390) and the wiring byte changed, every other
    // register as the meter gave it (the ratios, 230 V and 50 Hz, the periods, variables 3 and 4).
    const std::string said = log();
    for (const char* written : {"10 10100 0000 3390 006E 0005 0100 0000", "10 10250 0000 000F", "10 10140 0384",
                                "10 10110 08FC 01F4", "10 10120 0000", "10 10600 0002 0003 0004"})
        EXPECT_NE(said.find(std::string("devsim: < ") + written + "\n"), std::string::npos) << written << "\n" << said;
}
