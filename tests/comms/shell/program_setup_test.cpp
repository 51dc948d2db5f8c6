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
#include "comms/shell/DialmarkWindows.h"
#include "comms/shell/FormatText.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tests/comms/setup/kvrsetup_fakes.h"
#include "tests/comms/shell/program_support.h"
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
#include <QPointer>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

using fx::settings::Key;
using fx::settings::Scope;

namespace {

using dmtest::kBound_ms;
using dmtest::text;


// What the person does in the setup dialog, one step a pass while no step of theirs is running; what an editor
// that opens gets is `edit`'s (given the editor), boxes are answered with No or OK and kept.
struct Person {
    std::vector<std::function<bool(CSetupDlg&)>> steps; // true: done, the next one follows
    std::function<void(CModifyValueParamDlg&)> edit;
    std::vector<std::string> editors, boxes;
    QPointer<QWidget> answered;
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
                if (editor == answered) return; // already being answered
                answered = editor;
                editors.push_back(editor->metaObject()->className());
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
        dmtest::offerAsCom1(*device);
    }
    CDialmarkDlg& start() { return dmtest::startWithFirstDevice(program); }
    std::string log() { return fxtest::readText(dir / "devsim.log"); }
    // A version 13 KVR-Rudo analyser on COM1 whose setup is the image STD-PROG.SET in `dir`, in the device list.
    void kvrAnalyser() {
        line({"kvr", "--password", "5926", "--set", "13", "--free", "2097152", "--battery", "1200", "--capacity",
              "20480"});
        dmtest::writeDeviceList(6000);
    }
};

// Every parameter of a version 13 image before its variable list (from the table's list position on, the
// variable pages' own) as it was, but the `changed` ones.
void expectKept(const CReadSetupKVR& before, const CReadSetupKVR& after, const std::set<int>& changed) {
    for (int n = 0; n < CReadSetupKVR::ListStart(13); ++n)
        if (!changed.count(n) && !(std::isnan(after.GetParam(n)) && std::isnan(before.GetParam(n)))) {
            EXPECT_EQ(after.GetParam(n), before.GetParam(n)) << n;
        }
}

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

// What the person gives each editor that opens: `number` typed into a number, `text` into a text, and in a
// list of choices the entry `choice` (-1: the other of the first two), which is kept in `chosen`; each list's
// entries as the person read them go to `lists`.
struct Answers {
    std::string number, text;
    int choice = -1;
    std::string chosen;
    std::vector<std::vector<std::string>> lists;
};

void answerWith(Person& person, Answers& a) {
    person.edit = [&a](CModifyValueParamDlg& editor) {
        for (const auto& [name, typed] : {std::pair{"1070", &a.number}, std::pair{"1068", &a.text}})
            if (auto* edit = editor.findChild<QLineEdit*>(name); edit && edit->isVisible()) {
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromStdString(*typed));
            }
        if (auto* options = editor.findChild<QComboBox*>("1006"); options && options->isVisible()) {
            a.lists.emplace_back();
            for (int i = 0; i < options->count(); ++i) a.lists.back().push_back(options->itemText(i).toStdString());
            options->setCurrentIndex(a.choice >= 0 ? a.choice : options->currentIndex() == 0 ? 1 : 0);
            a.chosen = options->currentText().toStdString();
        }
    };
}

// The person's way through the family tab: Receive on the family's dialog; once `received` (the rows show the
// setup the device gave), double-click each of `rows` in turn; note what each row showed before and after;
// Send; OK.
struct Session {
    std::function<QWidget*(CSetupDlg&)> family;
    std::function<QTableWidget*(QWidget&)> list;
    std::function<bool(QTableWidget&)> received;
    std::vector<std::string> rows;
    std::map<std::string, std::string> before, shown;
    QWidget* dialog = nullptr;
    bool done = false;

    QTableWidget& table() { return *list(*dialog); }
    std::vector<std::function<bool(CSetupDlg&)>> steps() {
        std::vector<std::function<bool(CSetupDlg&)>> out = {
            [](CSetupDlg& s) { return clickTab(s, 2); },
            [this](CSetupDlg& s) {
                dialog = family(s);
                if (!dialog) return ADD_FAILURE() << "no family tab", true;
                return click(*dialog, "1032");
            },
        };
        for (size_t i = 0; i < rows.size(); ++i)
            out.push_back([this, i](CSetupDlg&) {
                if (i == 0 && !received(table())) return false;
                if (i == 0)
                    for (const auto& row : rows) before[row] = rowValue(table(), row);
                return doubleClickRow(table(), rows[i]);
            });
        out.push_back([this](CSetupDlg&) {
            for (const auto& row : rows) shown[row] = rowValue(table(), row);
            return click(*dialog, "1007");
        });
        out.push_back([this](CSetupDlg& s) { return click(s, "2"), done = true; });
        return out;
    }
};

// Opens Devices > Configure from the menu bar and follows `session` until the setup dialog has closed.
bool configure(CDialmarkDlg& dialog, Person& person, Session& session) {
    person.steps = session.steps();
    dmtest::devicesMenuCommand(dialog, 50);
    return QTest::qWaitFor([&] { return session.done && !QApplication::activeModalWidget(); }, kBound_ms);
}

Session kvrSession(std::vector<std::string> rows) {
    Session s;
    s.family = [](CSetupDlg& setup) -> QWidget* {
        return dynamic_cast<CWSetupFamilyHost*>(setup.FamilyPage()) ? nullptr
                                                                      : dynamic_cast<CSetupKVRDlg*>(setup.FamilyPage());
    };
    s.list = [](QWidget& kvr) {
        return static_cast<CSetupKVRDlg&>(kvr).ParameterPage()->findChild<QTableWidget*>("1005");
    };
    s.received = [](QTableWidget& list) { return list.rowCount() > 20; };
    s.rows = std::move(rows);
    return s;
}

// The MRXC or MRXD dialog (`Dialog`) on the family tab, with its parameter page `Page`; a box before the rows
// came is the failure to receive.
template <class Dialog, class Page>
Session mrxSession(Person& person, std::function<std::string()> log, std::function<bool(QTableWidget&)> received,
                   std::vector<std::string> rows) {
    Session s;
    s.family = [](CSetupDlg& setup) -> QWidget* {
        auto* host = dynamic_cast<CWSetupFamilyHost*>(setup.FamilyPage());
        return host ? qobject_cast<Dialog*>(host->Dialog()) : nullptr;
    };
    s.list = [](QWidget& dialog) { return dialog.findChild<Page*>()->template findChild<QTableWidget*>("1005"); };
    s.received = [&person, log, received](QTableWidget& list) {
        if (!person.boxes.empty()) return ADD_FAILURE() << person.boxes.front() << "\n" << log(), true;
        return received(list);
    };
    s.rows = std::move(rows);
    return s;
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
    kvrAnalyser();
    CDialmarkDlg& dialog = start();
    Person person;
    Answers answers;
    answers.number = "240";
    answerWith(person, answers);
    Session session = kvrSession({text(1504), text(1509)});
    ASSERT_TRUE(configure(dialog, person, session)) << log();
    EXPECT_EQ(person.editors, (std::vector<std::string>{"CModifyDoubleValueParamDlg", "CModifyComboValueParamDlg"}));
    EXPECT_EQ(session.shown[text(1504)], "240");
    // What the analyser holds now: the two edits, every other parameter as it was (the variable list, from
    // the table's list position on, is the variable pages' own).
    CReadSetupKVR after;
    ASSERT_TRUE(after.OpenForRead((dir / "STD-PROG.SET").string()) && after.Read()) << log();
    EXPECT_EQ(after.GetParam(7), 2400);
    EXPECT_EQ(after.GetParam(10), 1);
    expectKept(before, after, {7, 10});
}

TEST_F(DialmarkSetupShipped, AnMrxcSetupIsReceivedEditedInItsEditorsAndSentBack) {
    // The meter is called through its modem, as every MRXC is; its window starts on a date and ends at a time
    // of day, as a meter reports it.
    line({"mrxc", "--log-requests", "1", "--always", "RTD=01/02/26 10:30:00 00/00/00 12:00:00"}, true);
    dmtest::writeDeviceList(6004, "5550100");
    CDialmarkDlg& dialog = start();
    Ticker ticker;
    Person person;
    Answers answers;
    answers.number = "600";
    answers.choice = 2;
    answerWith(person, answers);
    Session session = mrxSession<CSetupMRXCDlg, CWSetupMRXC>(
        person, [this] { return log(); }, [](QTableWidget& list) { return rowValue(list, text(1750)) == "900"; },
        {text(1750), text(1752)});
    ASSERT_TRUE(configure(dialog, person, session)) << log();
    EXPECT_EQ(person.editors, (std::vector<std::string>{"CModifyNumberValueParamDlg", "CModifyComboValueParamDlg"}));
    EXPECT_EQ(session.shown[text(1750)], "600");
    EXPECT_FALSE(answers.chosen.empty());
    EXPECT_EQ(session.shown[text(1752)], answers.chosen);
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
    dmtest::writeDeviceList(6002);
    CDialmarkDlg& dialog = start();
    Ticker ticker;
    Person person;
    Answers answers;
    answers.number = "13200";
    answerWith(person, answers);
    Session session = mrxSession<CSetupMRXDDlg, CWSetupMRXD>(
        person, [this] { return log(); }, [](QTableWidget& list) { return list.rowCount() > 10; },
        {text(1900), text(1903)});
    ASSERT_TRUE(configure(dialog, person, session)) << log();
    EXPECT_EQ(person.editors, (std::vector<std::string>{"CModifyNumberValueParamDlg", "CModifyComboValueParamDlg"}));
    EXPECT_EQ(session.before[text(1900)], "20000");
    EXPECT_EQ(session.shown[text(1900)], "13200");
    EXPECT_EQ(session.shown[text(1903)], answers.chosen);
    EXPECT_EQ(person.boxes, std::vector<std::string>{text(505)});
    // What the meter was written: the primary voltage (13200, 0x3390) and the wiring byte changed, every other
    // register as the meter gave it (the ratios, 230 V and 50 Hz, the periods, variables 3 and 4).
    const std::string said = log();
    for (const char* written : {"10 10100 0000 3390 006E 0005 0100 0000", "10 10250 0000 000F", "10 10140 0384",
                                "10 10110 08FC 01F4", "10 10120 0000", "10 10600 0002 0003 0004"})
        EXPECT_NE(said.find(std::string("devsim: < ") + written + "\n"), std::string::npos) << written << "\n" << said;
}

TEST_F(DialmarkSetupShipped, AKvrSetupsTextAndPartitionRowsAreEditedInTheirEditorsAndSentBack) {
    if (!fxtest::havePeer("sz") || !fxtest::havePeer("rz")) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    // A version 13 image with its identifier, its first partition of 100 records and 64 event records.
    const std::string image = (dir / "STD-PROG.SET").string();
    setuptest::writeSetup(image, 13, setuptest::kModel(0),
                          {{1, 1}, {2, 10}, {7, 2300}, {8, 500}, {13, 1100}, {14, 900}, {15, 100}, {25, 100},
                           {26, 64}, {34, 10}},
                          {4, 5, 6});
    {
        CReadSetupKVR named;
        ASSERT_TRUE(named.OpenForRead(image) && named.Read());
        named.SetText("FEEDER-1", 9);
        ASSERT_TRUE(named.OpenForWrite(image) && named.Write() && named.Close());
    }
    CReadSetupKVR before;
    ASSERT_TRUE(before.OpenForRead(image) && before.Read());
    kvrAnalyser();
    CDialmarkDlg& dialog = start();
    Person person;
    Answers answers;
    answers.number = "1000";
    answers.text = "Substation 4";
    answerWith(person, answers);
    Session session = kvrSession({text(1543), text(1545)});
    ASSERT_TRUE(configure(dialog, person, session)) << log();
    EXPECT_EQ(person.editors, (std::vector<std::string>{"CModifyTextValueParamDlg", "CModifyNumberValueParamDlg"}));
    // The partition row counts records: 100 KB of 6-byte records after a 34-byte header, less the 800 the
    // memory keeps. 1000 more records take 10834 bytes, which the analyser gives three 4 KB pages: 12 KB, which
    // hold 1242.
    EXPECT_EQ(session.before[text(1545)], "16261");
    EXPECT_EQ(session.shown[text(1543)], "Substation 4");
    EXPECT_EQ(session.shown[text(1545)], "1242");
    CReadSetupKVR after;
    ASSERT_TRUE(after.OpenForRead(image) && after.Read()) << log();
    EXPECT_EQ(after.GetText(10), "Substation 4");
    EXPECT_EQ(after.GetText(9), "FEEDER-1");
    EXPECT_EQ(after.GetParam(25), 12);
    expectKept(before, after, {25});
}

TEST_F(DialmarkSetupShipped, TheMrxdDistortionAlarmAndAnalogOutputChoicesAreWordedInTheirEditors) {
    // A meter with one relay and one analog output: the rows of alarm 1 and of output 1 are shown.
    fxtest::Bytes header(10, 'M');
    header.resize(20, 'T');
    for (int word : {10, 0, 1, 3, 0}) header.insert(header.end(), {uint8_t(word >> 8), uint8_t(word & 0xFF)});
    fxtest::writeFile(dir / "std.bin", header);
    line({"mrxd", "--address", "7", "--setup-type", "5", "--std", (dir / "std.bin").string(), "--reg32",
          "10110=150733300", "--reg32", "10250=15", "--reg32", "10140=58982400"});
    dmtest::writeDeviceList(6002);
    CDialmarkDlg& dialog = start();
    Ticker ticker;
    Person person;
    Answers answers;
    answerWith(person, answers);
    Session session = mrxSession<CSetupMRXDDlg, CWSetupMRXD>(
        person, [this] { return log(); }, [](QTableWidget& list) { return list.rowCount() > 10; },
        {text(1905), text(1918), text(1923)});
    ASSERT_TRUE(configure(dialog, person, session)) << log();
    ASSERT_EQ(answers.lists.size(), 3u);
    // The distortion type, the 44 variables an alarm takes and the 31 of an output, each worded.
    EXPECT_EQ(answers.lists[0], (std::vector<std::string>{"THD", "d"}));
    EXPECT_EQ(answers.lists[1].size(), 44u);
    EXPECT_EQ(answers.lists[2].size(), 31u);
    std::set<std::string> seen;
    for (const auto& list : answers.lists)
        for (const auto& entry : list) {
            EXPECT_NE(entry.find_first_not_of("0123456789.,-+ "), std::string::npos) << entry;
            for (size_t at = entry.find('%'); at != std::string::npos; at = entry.find('%', at + 1))
                EXPECT_FALSE(at + 1 < entry.size() && std::isalnum(static_cast<unsigned char>(entry[at + 1]))) << entry;
            seen.insert(entry);
        }
    // An output offers the alarm's first 31; no two variables read alike.
    EXPECT_EQ(answers.lists[2], std::vector<std::string>(answers.lists[1].begin(), answers.lists[1].begin() + 31));
    EXPECT_EQ(seen.size(), 2u + 44u);
    // The rows say what was chosen, in words.
    EXPECT_EQ(session.shown[text(1905)], "d");
    EXPECT_EQ(session.shown[text(1918)], answers.lists[1][1]);
    EXPECT_EQ(session.shown[text(1923)], answers.lists[2][1]);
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

// Receive, Send, Factory setup and Set clock, each to its end and (but Receive) cancelled in its wait window,
// against a device that never answers: the dialog paints all along, each wait says what it waits for, a Cancel
// ends the wait within a second and says nothing more, and each failure names the device and says it did not
// answer. Return at the factory setup's question answers No.
TEST_F(DialmarkSetupShipped, EveryDeviceOperationOfTheSetupDialogWaitsForASilentDeviceWithTheWindowAlive) {
    line({"sleep", "3600"});
    dmtest::writeDeviceList(6000);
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
    const std::string silent = name + ": the device did not answer";
    const Case cases[] = {
        {"Receive", 2, "1032", 5241, false,
         {"The file could not be downloaded: STD-PROG.SET (" + name + "): the device did not answer", text(5105)}},
        {"Send", 2, "1007", 5242, true, {}},
        {"Factory setup, Return", 2, "1034", 0, false, {FormatText(670, {name})}, true}, // No: nothing is asked of it
        {"Factory setup", 2, "1034", 5243, true, {FormatText(670, {name}), text(451)}},
        {"Set clock", 0, "1160", 5244, true, {}},
        // Run out on the clock: the device's own silence is the failure.
        {"Send, run out", 2, "1007", 5242, false, {silent}},
        {"Factory setup, run out", 2, "1034", 5243, false, {FormatText(670, {name}), text(451), silent}},
        {"Set clock, run out", 0, "1160", 5244, false, {silent}}};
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

// Device setup's port list, opened from the menu with the device's line as COM1 and closed with Cancel: it names
// COM1 and the line, chosen, and the line is never opened meanwhile (an open raises DTR and RTS on an idle line).
TEST_F(DialmarkSetupShipped, ThePortListNamesTheLinesWithoutOpeningThem) {
    line({"sleep", "3600"});
    dmtest::writeDeviceList(6000);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closeWatch{watch};
    ASSERT_GE(::inotify_add_watch(watch, device->slavePath().c_str(), IN_OPEN), 0);
    CDialmarkDlg& dialog = start();
    std::vector<std::string> items;
    std::string chosen;
    bool done = false;
    QTimer person;
    person.setInterval(10);
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->buttons().front()->click();
            return;
        }
        auto* setup = qobject_cast<CSetupDlg*>(modal);
        if (!setup || done) return;
        done = true;
        auto* ports = setup->GeneralPage()->findChild<QComboBox*>("1024");
        if (!ports) return ADD_FAILURE() << "no port list";
        for (int i = 0; i < ports->count(); ++i) items.push_back(ports->itemText(i).toStdString());
        chosen = ports->currentText().toStdString();
        QTimer::singleShot(0, setup, [setup] { click(*setup, "2"); });
    });
    person.start();
    dmtest::devicesMenuCommand(dialog, 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, kBound_ms));
    const std::string com1 = "COM1   " + device->slavePath();
    EXPECT_NE(std::find(items.begin(), items.end(), com1), items.end()) << ::testing::PrintToString(items);
    EXPECT_EQ(chosen, com1);
    alignas(inotify_event) char events[4096];
    EXPECT_LE(::read(watch, events, sizeof events), 0) << "the line was opened";
}
