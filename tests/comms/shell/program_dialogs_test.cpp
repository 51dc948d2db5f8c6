// The analyser's dialogs in the program as it ships: the General page's PIN, alarm, GPRS and restart buttons
// of the setup dialog opened from the Devices menu, its variable pages, and the files in the device of the
// KVR's and the MRXC's live windows, against the simulator on a pseudo-terminal that refuses, stays silent
// and cuts its replies before it answers. What a person reads is checked word for word: the boxes, the
// message dialogs and the wait windows; a file downloaded is opened by Fluxara's own plug-in. The person at
// the screen and the clock are the only doubles.

#include "comms/devices/CPassword.h"
#include "comms/devices/mrxc/ui/CDownFileMRXCDlg.h"
#include "comms/devices/ui/CDownFileKVRDlg.h"
#include "comms/monitor/CMonitoringDlg.h"
#include "comms/monitor/CMonitoringMRXCDlg.h"
#include "comms/setup/CReadAlarmKVR.h"
#include "comms/setup/CReadSetupKVR.h"
#include "comms/setup/ui/CSetupAlarmKVR.h"
#include "comms/setup/ui/CSetupDlg.h"
#include "comms/setup/ui/CSetupGprsKVR.h"
#include "comms/setup/ui/CSetupKVRDlg.h"
#include "comms/setup/ui/CWSetupVarPages.h"
#include "comms/setup/ui/MyCugView.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CGenericListBox.h"
#include "comms/shell/CResourceSource.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "comms/shell/app/DialmarkProgram.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tests/comms/convert/mrxc_files.h"
#include "tests/comms/setup/kvrimage_fixtures.h"
#include "tests/comms/setup/kvrsetup_fakes.h"
#include "tests/comms/shell/dialmark_menu.h"
#include "tests/comms/shell/opened_in_fluxara.h"
#include "tests/comms/shell/program_support.h"
#include "tools/recordings/stdfile.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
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


// The person: every 5 ms of real time the clock moves on (`step_ms`, or 2 s while a window says it waits for the
// analyser's restart), a box or message dialog that is up is read and answered (Yes where it asks, else OK),
// and otherwise the next of the case's steps looks at the modal window: when it is the one it waits for, it gives
// what the person does there, done beside the look (the next step can act in a window that this opens), unless
// what the person did last in that window is still running there.
struct Person {
    fx::clock::Manual clock;
    using Step = std::function<std::function<void()>(QWidget&)>;
    std::vector<Step> steps;
    int step_ms = 25;
    std::vector<std::string> said;  // boxes and message dialogs, in order
    std::vector<std::string> waits; // the wait windows' lines as they were painted, each change once
    size_t next = 0;
    std::vector<QWidget*> acting; // windows where a step of the person's runs
    QTimer timer;
    std::atomic<int> ticks{0};
    std::atomic<bool> ending{false};
    std::thread beside;

    // The wait windows' lines, read as they are painted: what reaches the screen.
    struct Painted : QObject {
        std::vector<std::string>* waits = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override {
            auto* line = e->type() == QEvent::Paint && o->objectName() == QLatin1String("1252") ? qobject_cast<QLabel*>(o) : nullptr;
            if (line && !qobject_cast<CMessageOK*>(line->window()) && !line->text().isEmpty()) {
                const std::string t = line->text().toStdString();
                if (waits->empty() || waits->back() != t) waits->push_back(t);
            }
            return false;
        }
    } painted;

    Person() {
        painted.waits = &waits;
        qApp->installEventFilter(&painted);
        beside = std::thread([this] {
            int seen = -1, still = 0;
            while (!ending) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const int t = ticks;
                still = t == seen ? still + 1 : 0;
                seen = t;
                if (still >= 60) clock.advance(200); // else the GUI thread ticks on its own
            }
        });
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            ++ticks;
            bool restarting = false;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* line = w->isVisible() && !qobject_cast<CMessageOK*>(w) ? w->findChild<QLabel*>("1252") : nullptr;
                if (!line || !line->isVisible() || line->text().isEmpty()) continue;
                restarting = restarting || line->text().toStdString() == text(327);
            }
            clock.advance(restarting ? 2000 : step_ms);
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                said.push_back(box->text().toStdString());
                QAbstractButton* b = box->button(QMessageBox::Yes);
                if (!b) b = box->button(QMessageBox::Ok);
                if (!b && !box->buttons().isEmpty()) b = box->buttons().front();
                if (b) b->click();
            } else if (auto* message = qobject_cast<CMessageOK*>(modal)) {
                said.push_back(message->findChild<QLabel*>("1252")->text().toStdString());
                message->findChild<QAbstractButton*>("1")->click();
            } else if (modal && next < steps.size() && std::find(acting.begin(), acting.end(), modal) == acting.end()) {
                std::function<void()> act = steps[next](*modal);
                if (!act) return;
                ++next;
                acting.push_back(modal);
                QTimer::singleShot(0, modal, [this, act, modal] {
                    act();
                    acting.erase(std::find(acting.begin(), acting.end(), modal));
                });
            }
        });
        timer.start();
    }
    ~Person() {
        qApp->removeEventFilter(&painted);
        ending = true;
        beside.join();
    }
    bool done() const { return next == steps.size() && !QApplication::activeModalWidget(); }
};

template <class W> W* as(QWidget& w) { return qobject_cast<W*>(&w); }

using Step = Person::Step;

// Clicks a button as the mouse does; it must be there and enabled.
void click(QWidget& in, const char* name) {
    auto* b = in.findChild<QAbstractButton*>(name);
    ASSERT_TRUE(b) << "no button " << name << " in " << in.objectName().toStdString();
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The KVR page of the setup dialog `w` (its family tab).
CSetupKVRDlg* kvr(QWidget& w) {
    return dynamic_cast<CSetupKVRDlg*>(as<CSetupDlg>(w)->FamilyPage());
}

// Types `value` over what the line edit `name` of `in` holds, as the keyboard does.
void type(QWidget& in, const char* name, const char* value) {
    auto* e = in.findChild<QLineEdit*>(name);
    ASSERT_TRUE(e && e->isEnabled()) << name;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, QString::fromLatin1(value));
}

// A button of the setup dialog's General page (the page it opens on).
Step generalButton(const char* name) {
    return [name](QWidget& w) -> std::function<void()> {
        if (!as<CSetupDlg>(w)) return {};
        return [&w, name] {
            QWidget* general = w.findChild<QWidget*>("CWSetupGeneral");
            ASSERT_TRUE(general);
            click(*general, name);
        };
    };
}

// Does `act` in the modal window of class W.
template <class W> Step at(std::function<void(QWidget&)> act) {
    return [act](QWidget& w) -> std::function<void()> {
        if (!as<W>(w)) return {};
        return [&w, act] { act(w); };
    };
}

// Clicks a button of the modal window of class W.
template <class W> Step press(const char* name) {
    return at<W>([name](QWidget& w) { click(w, name); });
}

// Does `act` in the modal window named `name`.
Step in(const char* name, std::function<void(QWidget&)> act) {
    return [name, act](QWidget& w) -> std::function<void()> {
        if (w.objectName() != QLatin1String(name)) return {};
        return [&w, act] { act(w); };
    };
}

// Clicks the row of the file `name` in the list of the files in the device, as the mouse does.
void chooseFile(QWidget& w, const char* name) {
    auto* list = w.findChild<QTreeWidget*>("1128");
    ASSERT_TRUE(list);
    const auto found = list->findItems(QString::fromLatin1(name), Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << name;
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

// The save dialog: `path` typed as the name, then Return.
Step saveAs(std::string path) {
    return [path](QWidget& w) -> std::function<void()> {
        if (!as<QFileDialog>(w)) return {};
        return [&w, path] {
            auto* name = w.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name);
            name->selectAll();
            QTest::keyClicks(name, QString::fromStdString(path));
            QTest::keyClick(name, Qt::Key_Return);
        };
    };
}

// The time a date and a time picker of `w` show, "dd/mm/yy hh:mm:ss".
std::string shownTime(QWidget& w, const char* date, const char* time) {
    return (w.findChild<QDateEdit*>(date)->date().toString("dd/MM/yy") + " " +
            w.findChild<QTimeEdit*>(time)->time().toString("HH:mm:ss"))
        .toStdString();
}

// Types into the PIN dialog as a person does and presses OK; a PUK checks "New SIM card" first.
Step pinEntry(const char* oldPin, const char* newPin, const char* puk = nullptr) {
    return [=](QWidget& w) -> std::function<void()> {
        auto* dlg = as<CPinChange232Dlg>(w);
        if (!dlg) return {};
        return [=] {
            auto* newSim = dlg->findChild<QCheckBox*>("1218");
            if (newSim->isChecked() != (puk != nullptr)) newSim->click();
            const auto type = [dlg](const char* name, const char* value) {
                auto* e = dlg->findChild<QLineEdit*>(name);
                if (!e->isEnabled()) return;
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Delete);
                QTest::keyClicks(e, QString::fromLatin1(value));
            };
            if (puk) type("1229", puk);
            else type("1221", oldPin);
            type("1225", newPin);
            type("1232", newPin);
            click(*dlg, "1");
        };
    };
}

struct DialmarkDialogsShipped : ::testing::Test {
    fxtest::TempDir dir;
    std::string guid;
    std::unique_ptr<fxtest::PtyPeer> device;
    std::unique_ptr<DialmarkProgram> program;
    Person person;

    void SetUp() override {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        guid = dmtest::writeDeviceList(6000);
    }
    void TearDown() override {
        program.reset();
        device.reset();
        if (const Key k = Key::open(Scope::User, "Software\\Tessaly")) k.deleteSubKey("Dialmark");
        for (const char* f : {"DIALMARK.CFG", "STD-PROG.ALM", "STD-PROG.GPR"})
            std::filesystem::remove(fx::files::dataFile(f));
        for (const std::string& name : {guid, guid + ",0"})
            for (const char* key : {CPassword::kReadKey, CPassword::kWriteKey}) fx::settings::deleteSecret(key, name);
        for (const char* ext : {".IDH", ".ALM", ".GPR", ".SET"})
            std::filesystem::remove(fx::files::dataFile(guid + ext));
        fx::files::setProgramFolder({});
    }
    // A case of a table: the program, the analyser and what the person saw go, as between two tests.
    void again() {
        TearDown();
        SetUp();
        person.said.clear();
        person.waits.clear();
        person.next = 0;
    }
    // The simulator (password 5926, the factory's) as the analyser on COM1, working in `dir`.
    void line(std::vector<std::string> argv) {
        argv.insert(argv.begin(), {"kvr", "--password", "5926"});
        simulator(std::move(argv));
    }
    // The simulator of `argv` ("kvr", "mrxc" ...) on COM1, working in `dir`.
    void simulator(std::vector<std::string> argv) {
        argv.insert(argv.begin(), DEVSIM_PATH);
        device = std::make_unique<fxtest::PtyPeer>(argv, dir.path(), dir / "devsim.log");
        dmtest::offerAsCom1(*device);
    }
    // An analyser of a full model with the flicker option whose setup is the version 22 image of `params`,
    // and the hardware vector it gave at its last connection.
    void flickerAnalyser(const std::map<int, double>& params = {}) {
        const uint32_t hardware = setuptest::kModel(2) | 1u << 19;
        setuptest::writeSetup((dir / "STD-PROG.SET").string(), 22, hardware, params, {4, 5, 6});
        const uint8_t vector[8] = {uint8_t(hardware), uint8_t(hardware >> 8), uint8_t(hardware >> 16),
                                   uint8_t(hardware >> 24)};
        fxtest::writeFile(fx::files::dataFile(guid + ".IDH"), fxtest::Bytes(vector, vector + 8));
        line({"--set", "22", "--free", "2097152", "--battery", "1200", "--capacity", "20480", "--always",
              "TAR=0000080200000000"});
    }
    CDialmarkDlg& start() { return dmtest::startWithFirstDevice(program); }
    // Configure from the Devices menu, the steps run in it; false when they did not all run.
    bool configure(std::vector<Step> steps) {
        CDialmarkDlg& dialog = start();
        person.steps = std::move(steps);
        dmtest::devicesMenuCommand(dialog, 50);
        return QTest::qWaitFor([&] { return person.done(); }, kBound_ms);
    }
    std::string log() { return fxtest::readText(dir / "devsim.log"); }
    size_t heard(const std::string& what) {
        const std::string l = log();
        size_t n = 0;
        for (size_t at = l.find("heard " + what); at != std::string::npos; at = l.find("heard " + what, at + 1)) ++n;
        return n;
    }
};

// The text a person reads beside `w` in its row: a label whose buddy it is, or the nearest label or box
// before it in its form row, grid row or line (the line's own row when it stands alone in it); empty when
// there is none.
QString captionOf(QWidget* w) {
    const auto textOf = [](QWidget* c) -> QString {
        if (!c || !c->isVisible()) return {};
        if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->text();
        return {};
    };
    for (QLabel* l : w->window()->findChildren<QLabel*>())
        if (l->buddy() == w && l->isVisible() && !l->text().isEmpty()) return l->text();
    // The layout holding `item` (a widget or a layout) under `in`, and its index there.
    std::function<QLayout*(QLayout*, QLayoutItem*, int&)> holder = [&](QLayout* in, QLayoutItem* item,
                                                                       int& at) -> QLayout* {
        for (int i = 0; in && i < in->count(); ++i) {
            QLayoutItem* it = in->itemAt(i);
            if (it == item || (item->widget() && it->widget() == item->widget()) ||
                (item->layout() && it->layout() == item->layout())) {
                at = i;
                return in;
            }
            if (it->layout())
                if (QLayout* found = holder(it->layout(), item, at)) return found;
        }
        return nullptr;
    };
    QWidget* parent = w->parentWidget();
    QLayout* top = parent ? parent->layout() : nullptr;
    if (!top) return {};
    QWidgetItem probe(w);
    int first = -1;
    QLayout* own = holder(top, &probe, first);
    if (!own) return {};
    QLayoutItem* item = own->itemAt(first);
    for (;;) {
        int at = -1;
        QLayout* in = holder(top, item, at);
        if (!in) return {};
        if (auto* form = qobject_cast<QFormLayout*>(in)) {
            int row = -1;
            QFormLayout::ItemRole role;
            form->getItemPosition(at, &row, &role);
            if (QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole))
                return textOf(label->widget());
            return {};
        }
        if (auto* grid = qobject_cast<QGridLayout*>(in)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            for (int c = column - 1; c >= 0; --c)
                if (QLayoutItem* before = grid->itemAtPosition(row, c);
                    before && !textOf(before->widget()).isEmpty())
                    return textOf(before->widget());
            return {};
        }
        if (auto* box = qobject_cast<QBoxLayout*>(in); box && (box->direction() == QBoxLayout::LeftToRight)) {
            for (int i = at - 1; i >= 0; --i)
                if (!textOf(box->itemAt(i)->widget()).isEmpty()) return textOf(box->itemAt(i)->widget());
            item = in; // the line as an item of the layout around it
            continue;
        }
        return {};
    }
}

// Every caption of the dialog `w` as it stands: buttons, boxes, group titles, tab texts and labels hold words
// (no placeholder, no bare number but a box's own), none cut by its frame, and every field shown has its
// row's caption or a group title over it. What it read, in order.
std::vector<std::string> expectCaptionsWhole(QWidget& w) {
    std::vector<std::string> read;
    const auto whole = [&](const QString& t, const QString& where) {
        read.push_back(t.toStdString());
        EXPECT_FALSE(t.contains('%')) << where.toStdString() << ": " << t.toStdString();
        EXPECT_FALSE(t.trimmed().isEmpty()) << where.toStdString();
    };
    const auto name = [](QWidget* c) {
        return QString::fromLatin1(c->metaObject()->className()) + " " + c->objectName();
    };
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (!c->isVisibleTo(&w)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && !qobject_cast<QToolButton*>(b)) {
            if (b->text().isEmpty() && !b->icon().isNull()) continue; // a picture button
            if (b->text().isEmpty()) {
                EXPECT_FALSE(captionOf(b).isEmpty())
                    << name(b).toStdString() << " has no number or words beside it";
                continue;
            }
            whole(b->text(), name(b));
            EXPECT_LE(b->sizeHint().width(), b->width())
                << name(b).toStdString() << " cut: " << b->text().toStdString();
        } else if (auto* l = qobject_cast<QLabel*>(c);
                   l && !l->text().trimmed().isEmpty()) { // blank: no value yet
            whole(l->text(), name(l));
            if (!l->wordWrap()) {
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                    << name(l).toStdString() << " cut: " << l->text().toStdString();
            }
        } else if (auto* g = qobject_cast<QGroupBox*>(c); g && !g->title().isEmpty()) {
            whole(g->title(), name(g));
        } else if (auto* tabs = qobject_cast<QTabBar*>(c)) {
            for (int i = 0; i < tabs->count(); ++i)
                whole(tabs->tabText(i), name(tabs));
        } else if (qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) ||
                   qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QPlainTextEdit*>(c)) {
            if (qobject_cast<QAbstractSpinBox*>(c->parentWidget()) ||
                qobject_cast<QComboBox*>(c->parentWidget()))
                continue;
            bool grouped = false;
            for (QWidget* p = c->parentWidget(); p && p != &w; p = p->parentWidget())
                if (auto* g = qobject_cast<QGroupBox*>(p); g && !g->title().isEmpty()) grouped = true;
            EXPECT_TRUE(grouped || !captionOf(c).isEmpty()) << name(c).toStdString() << " has no caption";
        }
    }
    return read;
}

// Nothing a person reads ends at a colon, and no restart speaks of a PIN.
void expectWhole(const std::vector<std::string>& said, const std::vector<std::string>& waits, bool pinDialog) {
    for (const std::string& s : said) {
        EXPECT_FALSE(s.empty());
        EXPECT_NE(s.back(), ':') << s;
    }
    for (const std::string& w : waits) {
        EXPECT_FALSE(w.empty());
        if (!pinDialog) { EXPECT_EQ(w.find("PIN"), std::string::npos) << w; }
    }
}

} // namespace

// The PIN button: a PIN of two digits sends nothing; a silent, a cut and a refused change each say the change
// was not accepted (the cut reply's change was made: the analyser's PIN is the new one), and the next OK changes
// it; the restart is followed and its end and the change are said. A new
// SIM: a PUK of seven digits, a wrong PUK, then the right one.
TEST_F(DialmarkDialogsShipped, ThePinButtonChangesTheSimsPinAndSaysSo) {
    line({"--rte", "0", "--pin", "1111", "--reply", "WPI=silent", "--reply", "WPI=cut"});
    ASSERT_TRUE(configure({generalButton("1163"), pinEntry("11", "2222"), pinEntry("1111", "2222"),
                           pinEntry("1111", "2222"), pinEntry("9999", "2222"), pinEntry("2222", "3333"),
                           generalButton("1163"), pinEntry("", "4444", "1234567"), pinEntry("", "4444", "87654321"),
                           pinEntry("", "4444", "12345678"), press<CSetupDlg>("2")}))
        << log();
    const std::vector<std::string> said = {text(5060), text(5047), text(5047), text(5047), text(328), text(324),
                                           text(5059), text(5005), text(328), text(324)};
    EXPECT_EQ(person.said, said) << log();
    EXPECT_EQ(text(5060), "The PIN has four characters");
    EXPECT_EQ(text(324), "The PIN has been changed");
    EXPECT_EQ(text(328), "The analyser has restarted");
    // Each line of the wait window reached the screen, the first ones while the analyser was told to restart.
    EXPECT_EQ(person.waits, (std::vector<std::string>{text(329), text(327), text(326), text(327)}));
    expectWhole(person.said, person.waits, true);
    // Five changes went out (the two-digit PIN none), the PUK's with its new PIN as the old.
    EXPECT_EQ(heard("WPI"), 5u) << log();
    EXPECT_EQ(heard("WPI1111**** 2222**** 0"), 2u) << log();
    EXPECT_EQ(heard("WPI2222**** 3333**** 0"), 1u) << log();
    EXPECT_EQ(heard("WPU12345678"), 1u) << log();
    EXPECT_EQ(heard("WPI4444**** 4444**** 0"), 1u) << log();
    EXPECT_EQ(heard("INI"), 2u) << log();
}

// The alarm and GPRS buttons: a Receive from an analyser that stays silent, then one that refuses, each names
// the image, the device and the cause; the next Receive loads the analyser's image; Send makes the analyser
// receive exactly that image with the person's edit and apply it, and the restart is followed and said
// without a word of a PIN; a Receive after it reads the edit back.
TEST_F(DialmarkDialogsShipped, TheAlarmAndGprsImagesAreReceivedAfterEachFailureSentAndApplied) {
    if (!haveZmodemPeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    struct Case {
        const char* button;
        const char* dialog;
        const char* image;
        int applied; // the text of the SIM ready after the restart
        const char* apply;
        const char* field; // a field the person types into before Send
        const char* typed;
    };
    for (const Case& c : {Case{"1164", "CSetupAlarmKVR", "STD-PROG.ALM", 650, "ASA", "1422", "612345678"},
                          Case{"1165", "CSetupGprsKVR", "STD-PROG.GPR", 648, "ASG", "1469", "apn.tessaly"}}) {
        SCOPED_TRACE(c.image);
        again();
        if (c.applied == 650) {
            // The generated image with variables the pages know (a digital input each: no range to pass).
            CReadAlarmKVR image;
            ASSERT_TRUE(image.OpenRead(kvrImageFixtures() + "/layout1.alm") && image.Read());
            image.Close();
            for (auto& alarm : image.alarms) alarm.code = 462;
            ASSERT_TRUE(image.OpenWrite((dir / c.image).string()) && image.Write() && image.Close());
        } else {
            fxtest::writeFile(dir / c.image, fxtest::readFile(kvrImageFixtures() + "/layout1.gpr"));
        }
        // The alarm and GPRS options in the hardware vector; the first two requests of the image unanswered, the
        // next two refused.
        line({"--rte", "0", "--always", "TAR=9000000200000000", "--reply", "SZC=silent", "--reply", "SZC=silent",
              "--reply", "SZC=ERR", "--reply", "SZC=ERR"});
        std::string exchange, readBack;
        const auto receive = [](QWidget& w) { click(w, "1032"); };
        ASSERT_TRUE(configure({generalButton(c.button), in(c.dialog, receive), in(c.dialog, receive),
                               in(c.dialog, receive),
                               in(c.dialog,
                                  [&](QWidget& w) {
                                      // Sent at once, without the GPRS time synchronisation.
                                      if (auto* sync = w.findChild<QCheckBox*>("1387"); sync && sync->isChecked())
                                          sync->click();
                                      auto* alarms = qobject_cast<CSetupAlarmKVR*>(&w);
                                      auto* gprs = qobject_cast<CSetupGprsKVR*>(&w);
                                      exchange = alarms ? alarms->ExchangeFile() : gprs->ExchangeFile();
                                      std::filesystem::remove(dir / c.image);
                                      type(w, c.field, c.typed);
                                      click(w, "1007");
                                  }),
                               // Read back: the field emptied, Receive shows what the analyser keeps.
                               in(c.dialog,
                                  [&](QWidget& w) {
                                      type(w, c.field, "");
                                      click(w, "1032");
                                      readBack = w.findChild<QLineEdit*>(c.field)->text().toStdString();
                                  }),
                               in(c.dialog, [](QWidget& w) { click(w, "1"); }), press<CSetupDlg>("2")}))
            << log();
        EXPECT_EQ(readBack, c.typed) << log();
        // What the analyser keeps: the alarm image's CS phone of 18 digits, the GPRS image's APN as text.
        if (c.applied == 650) {
            CReadAlarmKVR kept;
            ASSERT_TRUE(kept.OpenRead((dir / c.image).string()) && kept.Read()) << log();
            kept.Close();
            EXPECT_EQ(kept.GetCsPhone(), std::string("000000000") + c.typed);
        } else {
            const fxtest::Bytes kept = fxtest::readFile(dir / c.image);
            EXPECT_NE(std::search(kept.begin(), kept.end(), c.typed, c.typed + std::strlen(c.typed)),
                      kept.end());
        }
        const std::string failed = text(5007) + " " + c.image + " (Feeder 1): ";
        const std::vector<std::string> said = {failed + text(5150), failed + text(5151), text(328), text(c.applied)};
        EXPECT_EQ(person.said, said) << log();
        expectWhole(person.said, person.waits, false);
        EXPECT_EQ(person.waits, (std::vector<std::string>{text(329), text(327)}));
        ASSERT_FALSE(exchange.empty());
        EXPECT_EQ(fxtest::readFile(dir / c.image), fxtest::readFile(exchange)) << log();
        EXPECT_EQ(heard(c.apply), 1u) << log();
        EXPECT_LT(log().find(std::string("heard ") + c.apply), log().find("heard INI")) << log();
    }
}

// The alarm and GPRS dialogs of an analyser with both options, from the General page: on every alarm page,
// with "Alarm enabled" ticked, the Variable list opened as the mouse opens it names every variable, each
// once; every caption of the alarm pages, of their phone page and of the GPRS dialog holds its words whole,
// and every field has its caption.
TEST_F(DialmarkDialogsShipped, EveryAlarmVariableAndEveryRowOfTheAlarmAndGprsDialogsHasItsText) {
    line({"--rte", "0", "--always", "TAR=9000000200000000"});
    std::vector<std::vector<std::string>> lists; // the Variable list of each alarm page as it dropped down
    std::vector<std::string> alarmRead, phoneRead, gprsRead;
    const auto alarmPages = [&](QWidget& w) {
        auto* tabs = w.findChild<QTabBar*>("1033");
        ASSERT_TRUE(tabs);
        ASSERT_GT(tabs->count(), 0);
        for (int t = 0; t < tabs->count(); ++t) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(t).center());
            auto* page = w.findChild<QWidget*>(QStringLiteral("CSetupAlarmKVRWnd%1").arg(t));
            ASSERT_TRUE(page && page->isVisible()) << t;
            auto* enabled = page->findChild<QCheckBox*>("1428");
            if (!enabled->isChecked())
                QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(6, enabled->height() / 2));
            ASSERT_TRUE(enabled->isChecked());
            auto* variable = page->findChild<QComboBox*>("1425");
            ASSERT_TRUE(variable->isEnabled());
            QTest::mouseClick(variable, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return variable->view()->isVisible(); }, kBound_ms));
            std::vector<std::string> entries;
            const QAbstractItemModel* m = variable->view()->model();
            for (int r = 0; r < m->rowCount(); ++r)
                entries.push_back(m->index(r, 0).data().toString().toStdString());
            lists.push_back(entries);
            variable->hidePopup();
            // The "Call" row: each phone's number read right of its box, 1 to 8 from left to right.
            std::vector<std::pair<int, std::string>> calls; // x, number
            const char* boxes[8] = {"1435", "1454", "1455", "1457", "1458", "1459", "1460", "1461"};
            for (const char* id : boxes) {
                auto* box = page->findChild<QCheckBox*>(id);
                ASSERT_TRUE(box && box->isVisible()) << id;
                const QString number = box->text().isEmpty() ? captionOf(box) : box->text();
                int x = box->mapTo(page, QPoint(0, 0)).x();
                for (QLabel* l : page->findChildren<QLabel*>())
                    if (l->buddy() == box) {
                        EXPECT_GT(l->mapTo(page, QPoint(0, 0)).x(), x) << id << " numbered left of its box";
                        x = l->mapTo(page, QPoint(0, 0)).x();
                    }
                calls.emplace_back(x, number.toStdString());
            }
            std::sort(calls.begin(), calls.end());
            std::string numbers;
            for (const auto& c : calls)
                numbers += c.second;
            EXPECT_EQ(numbers, "12345678");
            const auto read = expectCaptionsWhole(w);
            alarmRead.insert(alarmRead.end(), read.begin(), read.end());
        }
        click(w, "1034");
    };
    ASSERT_TRUE(configure({generalButton("1164"), in("CSetupAlarmKVR", alarmPages),
                           in("CSetupAlarmKVRPhone",
                              [&](QWidget& w) {
                                  phoneRead = expectCaptionsWhole(w);
                                  click(w, "2");
                              }),
                           in("CSetupAlarmKVR", [](QWidget& w) { click(w, "1"); }), generalButton("1165"),
                           in("CSetupGprsKVR",
                              [&](QWidget& w) {
                                  gprsRead = expectCaptionsWhole(w);
                                  click(w, "1");
                              }),
                           press<CSetupDlg>("2")}))
        << log();
    EXPECT_EQ(person.said, std::vector<std::string>{}) << log();
    ASSERT_FALSE(lists.empty());
    for (const auto& entries : lists) {
        EXPECT_EQ(entries, lists.front());
        EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()).size(), entries.size());
        for (const std::string& e : entries) {
            EXPECT_FALSE(e.empty());
            EXPECT_EQ(e.find('%'), std::string::npos) << e;
            EXPECT_TRUE(std::any_of(e.begin(), e.end(), [](char c) {
                return std::isalpha(static_cast<unsigned char>(c));
            })) << e;
        }
    }
    EXPECT_EQ(lists.front().front(), "Voltage L1");
    EXPECT_NE(std::find(alarmRead.begin(), alarmRead.end(), "Alarm enabled"), alarmRead.end());
    EXPECT_NE(std::find(phoneRead.begin(), phoneRead.end(), "Phone 8"), phoneRead.end());
    EXPECT_NE(std::find(gprsRead.begin(), gprsRead.end(), "Access point (APN)"), gprsRead.end());
}

// The Restart button of an analyser whose hardware has the restart flag: it restarts, the wait is said without a
// word of a PIN and its end is said; an analyser that does not come back is said so, one whose first "VER" after
// the pause goes unanswered is followed to its answer.
TEST_F(DialmarkDialogsShipped, TheRestartButtonFollowsTheAnalyserBackAndSaysSo) {
    struct Case {
        const char* name;
        std::vector<std::string> version; // how "VER" is answered
        std::vector<std::string> said;
    };
    for (const Case& c : {Case{"never back", {"--always", "VER=silent"}, {text(328), text(5213)}},
                          Case{"back at the second try", {"--reply", "VER=silent"}, {text(328)}}}) {
        SCOPED_TRACE(c.name);
        again();
        std::vector<std::string> args = {"--always", "TAR=0000010200000000"};
        args.insert(args.end(), c.version.begin(), c.version.end());
        line(args);
        person.step_ms = 250; // the pauses between the polls; the polls' own time-outs run beside them
        ASSERT_TRUE(configure({generalButton("1166"), press<CSetupDlg>("2")})) << log();
        EXPECT_EQ(person.said, c.said) << log();
        expectWhole(person.said, person.waits, false);
        EXPECT_EQ(person.waits, (std::vector<std::string>{text(329), text(327)}));
        EXPECT_EQ(heard("INI"), 1u) << log();
        EXPECT_GE(heard("VER"), 2u) << log();
    }
}

// "Files in the device" of the live window on an analyser whose writes need a password Dialmark does not hold:
// Delete asks first, then for the write password; a Cancel there says the file was not deleted and keeps it, the
// password typed at the next Delete deletes it.
TEST_F(DialmarkDialogsShipped, DeletingAFileOfAWriteProtectedAnalyserAsksForTheWritePasswordAndDeletesIt) {
    fxtest::writeFile(dir / "STD-PROG.STD", fxtest::Bytes(2048, 1));
    fxtest::writeFile(dir / "STD-PROG.EVE", fxtest::Bytes(512, 2));
    line({"--write-password", "7531", "--always", "SET=000008"});
    CDialmarkDlg& dialog = start();
    std::vector<std::string> listed; // the rows after each Delete
    const auto rows = [](QWidget& w) {
        std::vector<std::string> names;
        auto* list = w.findChild<QTreeWidget*>("1128");
        for (int i = 0; list && i < list->topLevelItemCount(); ++i) names.push_back(list->topLevelItem(i)->text(0).toStdString());
        return names;
    };
    const auto deleteEve = [&](QWidget& w) {
        chooseFile(w, "STD-PROG.EVE");
        click(w, "2");
        const auto now = rows(w);
        listed.insert(listed.end(), now.begin(), now.end());
        listed.push_back("|");
    };
    const auto password = [](const char* typed) -> Step {
        return [typed](QWidget& w) -> std::function<void()> {
            if (!as<CPasswordGetDlg>(w)) return {};
            return [&w, typed] {
                if (!typed) return click(w, "2");
                QTest::keyClicks(w.findChild<QLineEdit*>("1208"), QString::fromLatin1(typed));
                click(w, "1");
            };
        };
    };
    const auto files = at<CDownFileKVRDlg>;
    person.steps = {press<CMonitoringDlg>("1043"), files(deleteEve), password(nullptr), files(deleteEve),
                    password("7531"), files([](QWidget& w) { click(w, "1"); }), press<CMonitoringDlg>("2")};
    QTest::mouseClick(dialog.ToolBar()->findChild<QToolButton*>("51"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return person.done(); }, kBound_ms)) << log();
    const std::string question = "Feeder 1: " + QString::fromStdString(text(435)).replace("%s", "STD-PROG.EVE").toStdString();
    EXPECT_EQ(person.said, (std::vector<std::string>{question, "Feeder 1: " + text(5000), question})) << log();
    EXPECT_EQ(listed, (std::vector<std::string>{"STD-PROG.EVE", "STD-PROG.STD", "|", "STD-PROG.STD", "|"})) << log();
    EXPECT_FALSE(std::filesystem::exists(dir / "STD-PROG.EVE"));
    EXPECT_TRUE(std::filesystem::exists(dir / "STD-PROG.STD"));
    EXPECT_EQ(heard("DELSTD-PROG.EVE"), 1u) << log();
}

// The variable pages of a version 22 setup received from an analyser with the flicker option: each tab named, and
// every row of the register, harmonic and flicker pages named in words, none a bare id or a placeholder.
TEST_F(DialmarkDialogsShipped, EveryRowOfTheVariablePagesOfAReceivedSetupIsNamed) {
    if (!haveZmodemPeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    flickerAnalyser();
    std::vector<std::pair<std::string, std::vector<std::string>>> pages; // tab, row names
    ASSERT_TRUE(configure({in("CSetupDlg",
                              [](QWidget& w) {
                                  auto* tabs = w.findChild<QTabBar*>("1033", Qt::FindDirectChildrenOnly);
                                  ASSERT_TRUE(tabs);
                                  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
                              }),
                           in("CSetupDlg", [&](QWidget& w) { ASSERT_TRUE(kvr(w)); click(*kvr(w), "1032"); }),
                           in("CSetupDlg",
                              [&](QWidget& w) {
                                  QTabBar* tabs = kvr(w)->Tabs();
                                  for (int t = 1; t < tabs->count(); ++t) {
                                      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(t).center());
                                      auto* page = dynamic_cast<CWSetupVarGrid*>(kvr(w)->VisiblePage());
                                      ASSERT_TRUE(page && page->isVisible()) << t;
                                      std::vector<std::string> rows;
                                      // The row headings as the grid's view shows them.
                                      auto* view = page->findChild<QTableView*>();
                                      ASSERT_TRUE(view);
                                      const QAbstractItemModel* m = view->model();
                                      for (int r = 0; r < m->rowCount(); ++r)
                                          rows.push_back(m->headerData(r, Qt::Vertical, Qt::DisplayRole).toString().toStdString());
                                      pages.emplace_back(tabs->tabText(t).toStdString(), rows);
                                  }
                              }),
                           press<CSetupDlg>("2")}))
        << log();
    // The made-up image's parameters of 0 are said to be replaced by their defaults, and nothing else.
    ASSERT_EQ(person.said.size(), 1u);
    EXPECT_EQ(person.said[0].find(text(5005)), std::string::npos);
    std::vector<std::string> tabs;
    for (const auto& [tab, rows] : pages) {
        SCOPED_TRACE(tab);
        tabs.push_back(tab);
        EXPECT_FALSE(rows.empty());
        EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()).size(), rows.size()); // no two alike
        for (const std::string& row : rows) {
            EXPECT_FALSE(row.empty());
            EXPECT_EQ(row.find('%'), std::string::npos) << row;
            EXPECT_TRUE(std::any_of(row.begin(), row.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) << row;
        }
    }
    EXPECT_EQ(tabs, (std::vector<std::string>{text(397), text(530), text(659)}));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].second.size(), 40u); // the fundamental and harmonics 2 to 40
}

// The harmonic and flicker pages of a version 22 setup received from an analyser with the flicker option: a
// free cell of each ticked with the mouse is sent, the analyser keeps one harmonic and one flicker code more
// than it had, and the next Receive shows both cells ticked.
TEST_F(DialmarkDialogsShipped, AHarmonicAndAFlickerValueTickedAreSentAndReadBack) {
    if (!haveZmodemPeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    flickerAnalyser({{46, 10}}); // ten flicker rows
    CReadSetupKVR before;
    ASSERT_TRUE(before.OpenForRead((dir / "STD-PROG.SET").string()) && before.Read());
    const auto view = [&](QWidget& w, int tab) -> MyCugView* {
        QTabBar* tabs = kvr(w)->Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        auto* page = dynamic_cast<CWSetupVarGrid*>(kvr(w)->VisiblePage());
        return page ? &page->view() : nullptr;
    };
    constexpr int kChecked = Qt::UserRole + 1,
                  kUnavailable = Qt::UserRole + 2; // as the grid paints its cells
    // The first free cell of each page (harmonic, flicker), as row and column, and whether it showed ticked
    // after the click and after the next Receive.
    std::vector<std::pair<int, int>> cells;
    std::vector<bool> afterClick, afterReceive;
    ASSERT_TRUE(configure(
        {in("CSetupDlg",
            [](QWidget& w) {
                auto* tabs = w.findChild<QTabBar*>("1033", Qt::FindDirectChildrenOnly);
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
            }),
         in("CSetupDlg", [&](QWidget& w) { click(*kvr(w), "1032"); }),
         in("CSetupDlg",
            [&](QWidget& w) {
                for (int tab : {2, 3}) {
                    MyCugView* v = view(w, tab);
                    ASSERT_TRUE(v) << tab;
                    const QAbstractItemModel* m = v->model();
                    QModelIndex free;
                    for (int r = 0; r < m->rowCount() && !free.isValid(); ++r)
                        for (int c = 0; c < m->columnCount() && !free.isValid(); ++c)
                            if (!m->index(r, c).data(kChecked).toBool() &&
                                !m->index(r, c).data(kUnavailable).toBool())
                                free = m->index(r, c);
                    ASSERT_TRUE(free.isValid()) << tab;
                    v->scrollTo(free);
                    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(free).center());
                    cells.emplace_back(free.row(), free.column());
                    afterClick.push_back(m->index(free.row(), free.column()).data(kChecked).toBool());
                }
                click(*kvr(w), "1007");
            }),
         // Yes to the download of the recordings first: the files in the device, closed.
         at<CDownFileKVRDlg>([](QWidget& w) { click(w, "1"); }),
         in("CSetupDlg", [&](QWidget& w) { click(*kvr(w), "1032"); }),
         in("CSetupDlg",
            [&](QWidget& w) {
                for (size_t i = 0; i < cells.size(); ++i) {
                    MyCugView* v = view(w, int(i) + 2);
                    ASSERT_TRUE(v);
                    afterReceive.push_back(
                        v->model()->index(cells[i].first, cells[i].second).data(kChecked).toBool());
                }
            }),
         press<CSetupDlg>("2")}))
        << log();
    // The made-up image's parameters of 0 replaced by their defaults at the first Receive (the image sent
    // holds the defaults), then the question of a download before the setup changes; no failure.
    ASSERT_EQ(person.said.size(), 2u) << log();
    for (const std::string& x : person.said)
        EXPECT_EQ(x.find(text(5005)), std::string::npos) << x;
    EXPECT_EQ(afterClick, (std::vector<bool>{true, true}));
    EXPECT_EQ(afterReceive, (std::vector<bool>{true, true}));
    CReadSetupKVR after;
    ASSERT_TRUE(after.OpenForRead((dir / "STD-PROG.SET").string()) && after.Read()) << log();
    const auto codes = [](const CReadSetupKVR& image) {
        std::multiset<int> all;
        for (int n = 2; n < 400; ++n) {
            const double v = image.GetVariable(n);
            if (std::isnan(v) || v == -1) break;
            all.insert(int(v));
        }
        return all;
    };
    std::multiset<int> added = codes(after);
    for (int c : codes(before))
        if (auto at = added.find(c); at != added.end()) added.erase(at);
    // One harmonic order and one flicker value more (beside the codes the pages always record).
    const auto within = [&](int low, int high) {
        return std::count_if(added.begin(), added.end(), [&](int c) { return c >= low && c <= high; });
    };
    EXPECT_EQ(within(500, 799), 1) << log();
    EXPECT_EQ(within(905, 964), 1) << log();
}

// "Download a period" of "Files in the device": the save dialog takes the name typed, the from/to dialog
// proposes the span the analyser's file covers, the analyser is asked for the period chosen. It refuses three
// times: the failure names the file, the device and the cause, nothing is written and the from/to dialog
// stays; at its next OK the analyser sends the file and that is written, and Fluxara's STD plug-in opens it
// as the period's records.
TEST_F(DialmarkDialogsShipped, APeriodOfAFileInTheDeviceIsAskedForAndWritten) {
    if (!haveZmodemPeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    // A recording of hourly voltages from the 3rd of March 2007 to the 5th at noon; the period chosen below
    // (the 4th at 08:00 to the newest record's 10:15 of the 5th) holds the 27 records from 04/03 08:00 to 05/03 10:00.
    fxfix::StdFile recording;
    recording.header = {{fxfix::desc(fxfix::U16, 300), 2000}};
    recording.variables = {fxfix::desc(fxfix::U32, 313), fxfix::desc(fxfix::U16, 4)};
    fxfix::StdFile expected = recording;
    std::vector<std::string> heldTimes; // the period's records as the analyser holds them
    std::vector<double> heldValues;
    for (int hour = 0; hour <= 60; ++hour) {
        const uint32_t time = fxfix::timeWord(2007, 3, 3 + hour / 24, hour % 24, 0, 0);
        recording.records.push_back(fxfix::Record({time, 2300 + hour}));
        if (hour >= 32 && hour <= 58) {
            expected.records.push_back(recording.records.back());
            char at[32];
            std::snprintf(at, sizeof at, "%02d/03/07 %02d:00:00", 3 + hour / 24, hour % 24);
            heldTimes.push_back(at);
            heldValues.push_back(2300 + hour);
        }
    }
    fxtest::writeFile(dir / "STD-PROG.STD", fxfix::build(recording));
    line({"--always", "SET=000008", "--newest", "05/03/07 10:15:00", "--reply", "SZP=ERR", "--reply", "SZP=ERR",
          "--reply", "SZP=ERR"});
    fxtest::TempDir out;
    const std::string saved = (out / "North feeder.STD").string();
    CDialmarkDlg& dialog = start();
    std::string proposedTo;
    const auto files = at<CDownFileKVRDlg>;
    std::vector<bool> writtenAfter; // whether the file was there after each period download
    const auto ok = [&](QWidget& w) {
        click(w, "1");
        writtenAfter.push_back(std::filesystem::exists(saved));
    };
    person.steps = {press<CMonitoringDlg>("1043"),
                    files([](QWidget& w) {
                        chooseFile(w, "STD-PROG.STD");
                        click(w, "1028");
                    }),
                    saveAs(saved),
                    in("CSelectDateTimeDlg",
                       [&](QWidget& w) {
                           proposedTo = shownTime(w, "1139", "1134");
                           // From the 4th of March, 08:00.
                           w.findChild<QDateEdit*>("1136")->setDate(QDate(2007, 3, 4));
                           w.findChild<QTimeEdit*>("1132")->setTime(QTime(8, 0, 0));
                           ok(w);
                       }),
                    in("CSelectDateTimeDlg", ok),
                    files([](QWidget& w) { click(w, "1"); }),
                    press<CMonitoringDlg>("2")};
    QTest::mouseClick(dialog.ToolBar()->findChild<QToolButton*>("51"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return person.done(); }, kBound_ms)) << log();
    EXPECT_EQ(person.said, std::vector<std::string>{text(5007) + " STD-PROG.STD (Feeder 1): " + text(5151)}) << log();
    EXPECT_EQ(writtenAfter, (std::vector<bool>{false, true}));
    EXPECT_EQ(proposedTo, "05/03/07 10:15:00");
    EXPECT_EQ(heard("SZPSTD-PROG.STD04/03/07 08:00:00"), 4u) << log();
    EXPECT_EQ(fxtest::readFile(saved), fxfix::build(expected)) << log();
    // The file written opens in Fluxara as a recording of exactly the period's records.
    const dmtest::OpenedRecording opened = dmtest::openInFluxara(saved);
    ASSERT_EQ(opened.error, "");
    ASSERT_EQ(opened.variables.size(), 1u);
    EXPECT_EQ(opened.variables[0].times, heldTimes);
    EXPECT_EQ(opened.variables[0].values, heldValues);
}

// "Download a period" of an MRXC's files from its live window, converted for Fluxara (the files dialog and
// the from/to dialog read whole): the conversion is asked, the save dialog takes the name typed, the from/to
// dialog proposes the span the meter gives for its register file, the meter is asked for the period chosen of
// the file and of its demand companion, and the STD written opens in Fluxara's STD plug-in as the meter's
// records of that period.
TEST_F(DialmarkDialogsShipped, AnMrxcPeriodIsAskedForConvertedAndOpensInFluxara) {
    if (!haveZmodemPeers()) GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    using namespace mrxcfix;
    guid = dmtest::writeDeviceList(6004);
    // Hourly register records and their demands from the 30th of March 2008 at 20:00 to the 31st at 07:00;
    // the period chosen (from the 31st at 00:00 to the newest) holds the last eight.
    fxtest::Bytes registers, demands;
    std::vector<std::string> heldTimes;
    for (int i = 0; i < 12; ++i) {
        const int day = 30 + (20 + i) / 24, hour = (20 + i) % 24;
        const uint32_t time = fxfix::timeWord(2008, 3, day, hour, 0, 0, 1992);
        registers = join({registers, mrxRecord(time, 0, 1, 100 * uint32_t(i + 1))});
        demands = join({demands, mxxRecord(time, 50 + i, 0)});
        char at[32];
        std::snprintf(at, sizeof at, "%02d/03/08 %02d:00:00", day, hour);
        if (i >= 4) heldTimes.push_back(at);
    }
    fxtest::writeFile(dir / "FEED0007.MRX", registers);
    fxtest::writeFile(dir / "FEED0007.MXX", demands);
    simulator({"mrxc", "--base", "FEED0007", "--record-times", "1", "--log-requests", "1"});
    fxtest::TempDir out;
    const std::string saved = (out / "Feeder period.STD").string();
    CDialmarkDlg& dialog = start();
    std::string proposed;
    const auto files = at<CDownFileMRXCDlg>;
    person.steps = {// Receive once the window shows the meter's values.
                    [](QWidget& w) -> std::function<void()> {
                        auto* receive =
                            as<CMonitoringMRXCDlg>(w) ? w.findChild<QAbstractButton*>("1043") : nullptr;
                        if (!receive || !receive->isEnabled()) return {};
                        return [&w] { click(w, "1043"); };
                    },
                    files([](QWidget& w) {
                        expectCaptionsWhole(w);
                        chooseFile(w, "FEED0007.MRX");
                        click(w, "1028");
                    }),
                    saveAs(saved),
                    in("CSelectDateTimeDlg",
                       [&](QWidget& w) {
                           expectCaptionsWhole(w);
                           proposed = shownTime(w, "1136", "1132") + " - " + shownTime(w, "1139", "1134");
                           w.findChild<QDateEdit*>("1136")->setDate(QDate(2008, 3, 31));
                           w.findChild<QTimeEdit*>("1132")->setTime(QTime(0, 0, 0));
                           click(w, "1");
                       }),
                    files([](QWidget& w) { click(w, "1"); }),
                    press<CMonitoringDlg>("2")};
    QTest::mouseClick(dialog.ToolBar()->findChild<QToolButton*>("51"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return person.done(); }, kBound_ms)) << log();
    EXPECT_EQ(person.said, std::vector<std::string>{text(466)}) << log();
    EXPECT_EQ(proposed, "30/03/08 20:00:00 - 31/03/08 07:00:00");
    // The period from the start chosen to the end proposed, for the file and then for its companion.
    const size_t file = log().find("SZPFEED0007.MRX31/03/08 00:00:0031/03/08 07:00:00");
    EXPECT_NE(file, std::string::npos) << log();
    const size_t companion = log().find("SZPFEED0007.MXX31/03/08 00:00:0031/03/08 07:00:00");
    EXPECT_NE(companion, std::string::npos) << log();
    EXPECT_GT(companion, file) << log();
    const dmtest::OpenedRecording opened = dmtest::openInFluxara(saved);
    ASSERT_EQ(opened.error, "");
    // The register page's first values: value k of a record is its base + k in hundredths.
    ASSERT_GE(opened.variables.size(), 3u);
    for (size_t k = 0; k < opened.variables.size(); ++k) {
        const dmtest::OpenedVariable& v = opened.variables[k];
        SCOPED_TRACE(v.name);
        EXPECT_EQ(v.times, heldTimes);
        ASSERT_EQ(v.values.size(), heldTimes.size());
        for (size_t i = 0; i < v.values.size(); ++i)
            EXPECT_NEAR(v.values[i], (100.0 * double(i + 5) + double(k)) / 100, 1e-9);
    }
}
