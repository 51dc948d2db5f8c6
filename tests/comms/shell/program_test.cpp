// The dialmark program as it ships: started as its main function starts it, from the program folder (its
// language modules and pictures), with its own message sink and boxes, on a device list on disk, the device
// on a pseudo-terminal line (the simulator, or a peer that never answers) and driven through its menus and
// buttons. A person answering the boxes and the clock are the only doubles.

#include "comms/devices/CPassword.h"
#include "comms/devices/ui/CDownFileKVRDlg.h"
#include "comms/monitor/CAutoConnectWnd.h"
#include "comms/monitor/CMonitoringDlg.h"
#include "comms/setup/CRetries.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CGenericListBox.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CVelmoraMenu.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "comms/shell/DialmarkPictures.h"
#include "comms/shell/DialmarkUtils.h"
#include "comms/shell/app/CDialmarkDlg.h"
#include "comms/shell/DialmarkWindows.h"
#include "comms/shell/FormatText.h"
#include "comms/shell/app/DialmarkProgram.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/ui/icons.h"
#include "tools/pilot/Piloto.h"
#include "tests/comms/shell/dialmark_menu.h"
#include "tests/comms/shell/program_support.h"
#include "tests/comms/shell/paint_times.h"
#include "tests/platform/comm/idle_line.h"
#include "tests/platform/comm/pty_peer.h"
#include "tests/fixtures/stdsamples.h"
#include "tests/support/fxtest.h"
#include "platform/comm/modem.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using fx::settings::Key;
using fx::settings::Scope;

namespace {

using dmtest::kBound_ms;
using dmtest::kPortsKey;

QString text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }

void saveShot(QWidget& w, const char* name) {
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(w.grab().save(QString::fromStdString((dir / name).string())));
}

// The person at the screen and the clock: every pass of the event loop (a 10 ms timer) the clock moves on by
// `step_ms` when a manual one is given, the main window is asked to repaint, and a box that is up is read and
// answered. What it saw stays for the case to check.
struct Person {
    struct Box {
        QString caption, text;
        QString returnPresses; // the text of the button Return would press (empty: none)
    };
    fx::clock::Manual* clock = nullptr;
    int step_ms = 50;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    bool returnKey = false; // a question is answered with the Return key, not a button
    std::vector<Box> boxes;
    // Where the first box is saved as the person saw it (none: not saved).
    const char* boxShot = nullptr;
    // A modal window that is not a box (a live window): given to the case, which closes it.
    std::function<void(QWidget&)> onWindow;
    // The window of a wait, while it is up: given to the case.
    std::function<void(CWaitDlg&)> onWait;
    QTimer timer;

    // With a clock: it moves by `step` every `interval_ms` of real time.
    explicit Person(QWidget& watched, fx::clock::Manual* manual = nullptr, int step = 50, int interval_ms = 10)
        : clock(manual), step_ms(step) {
        timer.setInterval(interval_ms);
        QObject::connect(&timer, &QTimer::timeout, [this, &watched] {
            if (clock) clock->advance(step_ms);
            watched.update();
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                QAbstractButton* byReturn = box->defaultButton();
                boxes.push_back({box->windowTitle(), box->text(), byReturn ? byReturn->text() : QString()});
                if (boxShot && boxes.size() == 1) saveShot(*box, boxShot);
                if (returnKey && box->buttons().size() > 1) QTest::keyClick(box, Qt::Key_Return);
                else if (QAbstractButton* b = box->button(answer)) b->click();
                else if (!box->buttons().isEmpty()) box->buttons().front()->click();
            } else if (modal && modal != &watched && onWindow) {
                onWindow(*modal);
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* wait = qobject_cast<CWaitDlg*>(w); wait && wait->isVisible() && onWait) onWait(*wait);
        });
        painted.watch(watched);
        timer.start();
    }
    // Longest time on the suite's clock between two paints of the main window [ms].
    int64_t longestWithoutPaint() const { return painted.longestWithoutPaint(); }

    dmtest::PaintTimes painted; // the paints of the main window, on the suite's clock
};

struct DialmarkShipped : ::testing::Test {
    std::string guid;
    std::unique_ptr<DialmarkProgram> program;

    void SetUp() override {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        guid = dmtest::writeDeviceList(6000);
    }
    void TearDown() override {
        program.reset();
        if (const Key k = Key::open(Scope::User, "Software\\Tessaly")) k.deleteSubKey("Dialmark");
        std::filesystem::remove(fx::files::dataFile("DIALMARK.CFG"));
        fx::files::setProgramFolder({});
    }
    CDialmarkDlg& start() {
        program = std::make_unique<DialmarkProgram>();
        CDialmarkDlg& dialog = program->Dialog();
        dialog.show();
        QApplication::processEvents();
        return dialog;
    }
    // The device's line: a program on a pseudo-terminal whose other side is COM1.
    std::unique_ptr<fxtest::PtyPeer> line(const std::vector<std::string>& argv, const fxtest::TempDir& dir) {
        auto peer = std::make_unique<fxtest::PtyPeer>(argv, dir.path(), dir / "peer.log");
        dmtest::offerAsCom1(*peer);
        return peer;
    }
    static void selectFirst(CDialmarkDlg& dialog) {
        dialog.List()->setFocus();
        dialog.List()->selectRow(0);
        QApplication::processEvents();
    }
    // Opens the Devices menu from the menu bar and clicks the item of that command, as the mouse does.
    static void menuCommand(CDialmarkDlg& dialog, int command) { dmtest::devicesMenuCommand(dialog, command); }
    static QToolButton* toolButton(CDialmarkDlg& dialog, int command) {
        return dialog.ToolBar()->findChild<QToolButton*>(QString::number(command));
    }
};

// A device that never answers on COM1, the program started on the manual clock, which the person moves by 25 ms
// every 5 ms, and the first device chosen.
struct SilentStart {
    fxtest::TempDir dir;
    std::unique_ptr<fxtest::PtyPeer> silent;
    fx::clock::Manual clock;
    CDialmarkDlg& dialog;
    Person person;
    explicit SilentStart(DialmarkShipped& test)
        : silent(test.line({"sleep", "3600"}, dir)), dialog(test.start()), person(dialog, &clock, 25, 5) {
        DialmarkShipped::selectFirst(dialog);
    }
};

} // namespace

TEST_F(DialmarkShipped, MainWindowShowsTheShippedPicturesAndWholeHeadings) {
    CDialmarkDlg& dialog = start();
    EXPECT_GE(dialog.width(), 600);
    const QAbstractItemModel* m = dialog.List()->model();
    const std::vector<QString> headings = {text(200), text(1757), text(202), text(203), text(225)};
    for (int c = 0; c < 5; ++c) {
        const QString h = m->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(h, headings[size_t(c)]);
        EXPECT_FALSE(h.isEmpty());
        // The heading fits its column.
        EXPECT_GE(dialog.List()->columnWidth(c), dialog.List()->fontMetrics().horizontalAdvance(h)) << c;
    }
    // Every tool button shows its shipped picture (its corner colour see-through), none a letter.
    const std::pair<int, int> pictures[] = {{73, 155}, {50, 239}, {74, 278}, {52, 252}, {51, 240}, {53, 251}, {55, 241}};
    for (const auto& [command, picture] : pictures) {
        QToolButton* b = toolButton(dialog, command);
        ASSERT_NE(b, nullptr) << command;
        EXPECT_TRUE(b->text().isEmpty()) << command;
        const QImage shipped = LoadPicture(picture);
        ASSERT_FALSE(shipped.isNull()) << picture;
        const QImage want = ReplaceColour(shipped, shipped.pixel(0, 0), qRgba(0, 0, 0, 0));
        EXPECT_EQ(b->icon().pixmap(shipped.size()).toImage().convertToFormat(QImage::Format_ARGB32),
                  want.convertToFormat(QImage::Format_ARGB32))
            << command;
        EXPECT_EQ(b->toolTip(), text(command).left(79));
        EXPECT_FALSE(b->toolTip().isEmpty()) << command;
    }
    for (const std::string& f : fx::pilot::revisarColumnas(&dialog))
        ADD_FAILURE() << f;
    // Made as small as it goes, the list scrolls rather than cut a heading or a device's line.
    dialog.resize(dialog.minimumSize());
    QApplication::processEvents();
    for (const std::string& f : fx::pilot::revisarColumnas(&dialog))
        ADD_FAILURE() << f;
    for (int c = 0; c < 5; ++c)
        EXPECT_GE(dialog.List()->columnWidth(c),
                  dialog.List()->fontMetrics().horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()))
            << c;
    dialog.resize(640, 360);
    // The window and the program carry the program's own picture, not the toolkit's.
    const QImage own = fx::ui::programIcon(fx::ui::Program::Dialmark).pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(dialog.windowIcon().pixmap(QSize(32, 32)).toImage(), own);
    EXPECT_EQ(QApplication::windowIcon().pixmap(QSize(32, 32)).toImage(), own);
    saveShot(dialog, "dialmark_main_window.png");
}

TEST_F(DialmarkShipped, DownloadNowFromTheMenuEntersTheAutomaticModeEveryTime) {
    CDialmarkDlg& dialog = start();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        selectFirst(dialog);
        menuCommand(dialog, 52);
        QApplication::processEvents();
        ASSERT_TRUE(dialog.InAutomaticMode());
        EXPECT_FALSE(dialog.isVisible());
        // Back by the status window's manual command, as the user leaves it.
        auto* manual = dialog.TrayWindow()->findChild<QPushButton*>("command57");
        ASSERT_NE(manual, nullptr);
        QTest::mouseClick(manual, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_FALSE(dialog.InAutomaticMode());
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(DialmarkShipped, DeleteFromTheMenuAsksAndLeavesNothingOfTheDevice) {
    fx::settings::writeSecret(CPassword::kReadKey, guid, "1234");
    fx::settings::writeSecret(CPassword::kWriteKey, guid, "5678");
    fx::settings::writeSecret(CPassword::kWriteKey, guid + ",0", "5678");
    CDialmarkDlg& dialog = start();
    Person person(dialog);
    person.answer = QMessageBox::No;
    selectFirst(dialog);
    menuCommand(dialog, 74);
    ASSERT_EQ(person.boxes.size(), 1u);
    EXPECT_EQ(person.boxes[0].caption, text(207));
    EXPECT_EQ(person.boxes[0].text, text(460).replace("%s", "Feeder 1"));
    EXPECT_EQ(person.boxes[0].returnPresses, QStringLiteral("&No"));
    EXPECT_EQ(dialog.Devices().size(), 1u);

    person.answer = QMessageBox::Yes;
    selectFirst(dialog);
    menuCommand(dialog, 74);
    ASSERT_EQ(person.boxes.size(), 2u);
    EXPECT_TRUE(dialog.Devices().empty());
    EXPECT_EQ(dialog.List()->model()->rowCount(), 0);
    EXPECT_FALSE(fx::settings::readSecret(CPassword::kReadKey, guid));
    EXPECT_FALSE(fx::settings::readSecret(CPassword::kWriteKey, guid));
    EXPECT_FALSE(fx::settings::readSecret(CPassword::kWriteKey, guid + ",0"));
}

TEST_F(DialmarkShipped, ConnectToASilentDeviceKeepsTheWindowPaintingAndShowsItsBox) {
    fxtest::TempDir dir;
    auto silent = line({"sleep", "3600"}, dir);
    fx::clock::Manual clock;
    CDialmarkDlg& dialog = start();
    Person person(dialog);
    person.clock = &clock;
    person.step_ms = 25;   // a paint every 25 ms of the device's time, 100 ms allowed: three may be missed
    person.timer.setInterval(5);
    person.boxShot = "dialmark_silent_device_box.png";
    selectFirst(dialog);
    QToolButton* connect = toolButton(dialog, 51);
    ASSERT_NE(connect, nullptr);
    bool shot = false;
    person.onWindow = [](QWidget& w) { ADD_FAILURE() << "a window opened: " << w.windowTitle().toStdString(); };
    QTimer grab;
    QObject::connect(&grab, &QTimer::timeout, [&] {
        if (!shot && clock.now_ms() > 10000) {
            shot = true;
            saveShot(dialog, "dialmark_connecting_silent.png");
        }
    });
    grab.start(10);
    QTest::mouseClick(connect, Qt::LeftButton);
    // Three password-state requests of 7.5 s and two "SET" of 7 s went unanswered, the window painting all along.
    EXPECT_GE(clock.now_ms(), 3 * 7500 + 2 * 7000);
    ASSERT_FALSE(person.painted.paints.empty());
    EXPECT_LE(person.longestWithoutPaint(), 100);
    ASSERT_EQ(person.boxes.size(), 1u);
    EXPECT_EQ(person.boxes[0].caption, text(207));
    EXPECT_EQ(person.boxes[0].text, text(5005));
    EXPECT_FALSE(person.boxes[0].text.isEmpty());
}

// The connection to a silent device says what it waits for once a second has passed; meanwhile the main window
// cannot be closed, and the wait's Cancel ends the connection within a second without a failure to say.
TEST_F(DialmarkShipped, ConnectToASilentDeviceSaysWhatItWaitsForAndItsCancelEndsIt) {
    SilentStart silent(*this);
    fx::clock::Manual& clock = silent.clock;
    CDialmarkDlg& dialog = silent.dialog;
    Person& person = silent.person;
    std::string waiting;
    int64_t shownAt = -1, cancelledAt = -1;
    bool closed = true;
    person.onWait = [&](CWaitDlg& wait) {
        if (shownAt < 0) {
            shownAt = clock.now_ms();
            waiting = wait.What().toStdString();
            return;
        }
        if (cancelledAt >= 0 || clock.now_ms() < shownAt + 2000) return;
        dialog.close(); // the person closes the main window first
        closed = !dialog.isVisible();
        cancelledAt = clock.now_ms();
        QTest::mouseClick(wait.findChild<QAbstractButton*>("2"), Qt::LeftButton);
    };
    QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
    EXPECT_EQ(waiting, "Feeder 1: identifying the device");
    EXPECT_GE(shownAt, kWaitShownAfter_ms);
    EXPECT_LE(shownAt, kWaitShownAfter_ms + 100);
    ASSERT_GE(cancelledAt, 0);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_LE(clock.now_ms() - cancelledAt, 1000);
    EXPECT_TRUE(person.boxes.empty());
}

// The connection to a silent analyser or meter of each family retries its identification: from the second try on,
// its wait window says which try it is at, whole, and its Cancel then ends the wait within a second without a
// failure to say; no live window follows and the line is let go.
TEST_F(DialmarkShipped, ConnectToASilentDeviceSaysWhichTryItIsAtAndItsCancelEndsIt) {
    const struct {
        const char* name;
        int family;
        int tries;
    } cases[] = {{"KVR", 6000, 3}, {"MRXC", 6004, 10}, {"MRXD", 6002, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dmtest::writeDeviceList(c.family);
        SilentStart silent(*this);
        fx::clock::Manual& clock = silent.clock;
        CDialmarkDlg& dialog = silent.dialog;
        Person& person = silent.person;
        std::vector<std::string> tries;
        bool whole = true;
        int64_t cancelledAt = -1, endedAt = -1;
        QPointer<CWaitDlg> cancelled; // goes once the wait is over
        QTimer ended;
        QObject::connect(&ended, &QTimer::timeout, [&] {
            if (cancelledAt >= 0 && !cancelled && endedAt < 0) endedAt = clock.now_ms();
        });
        ended.start(1);
        person.onWait = [&](CWaitDlg& wait) {
            const std::string shown = wait.Try().toStdString();
            if (shown.empty() || cancelledAt >= 0) return;
            tries.push_back(shown);
            for (QLabel* label : wait.findChildren<QLabel*>())
                if (label->isVisible() && (label->width() < label->sizeHint().width() ||
                                           label->height() < label->sizeHint().height()))
                    whole = false;
            cancelledAt = clock.now_ms();
            cancelled = &wait;
            QTest::mouseClick(wait.findChild<QAbstractButton*>("2"), Qt::LeftButton);
        };
        bool opened = false;
        person.onWindow = [&](QWidget& w) {
            auto* live = qobject_cast<CMonitoringDlg*>(&w);
            if (!live || opened) return;
            opened = true;
            QTimer::singleShot(0, live, [live] { live->reject(); });
        };
        QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
        EXPECT_FALSE(opened);
        EXPECT_FALSE(dmtest::holdsLine(silent.silent->slavePath()));
        EXPECT_EQ(tries, std::vector<std::string>{FormatText(5250, {"2", std::to_string(c.tries)})});
        EXPECT_TRUE(whole);
        ASSERT_GE(cancelledAt, 0);
        ASSERT_GE(endedAt, 0);
        EXPECT_LE(endedAt - cancelledAt, 1000);
        EXPECT_TRUE(person.boxes.empty());
        EXPECT_TRUE(dialog.isVisible());
        program.reset();
    }
}

TEST_F(DialmarkShipped, ConnectToAnAnalyserWithoutPasswordShowsItsLiveValues) {
    fxtest::TempDir dir;
    auto analyser = line({DEVSIM_PATH, "kvr", "--always", "SET=000008"}, dir);
    fx::clock::Manual clock;
    CDialmarkDlg& dialog = start();
    Person person(dialog);
    person.clock = &clock;
    person.step_ms = 25; // the simulator answers in real time: a reply wait lasts seconds here too
    QString voltage;
    bool closing = false;
    person.onWindow = [&](QWidget& w) {
        auto* live = qobject_cast<CMonitoringDlg*>(&w);
        if (!live || closing) return;
        voltage = live->FieldText(1088);
        // Given up after a minute and a half of the analyser's time: the case fails on the value.
        if (voltage.trimmed() == "230.1" || fx::clock::now_ms() > 90000) {
            saveShot(w, "dialmark_live_kvr.png");
            // Closed as the user closes it: its own event, while the person's clock goes on.
            closing = true;
            QTimer::singleShot(0, live, [live] { live->reject(); });
        }
    };
    selectFirst(dialog);
    QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
    EXPECT_EQ(voltage.trimmed(), "230.1") << fxtest::readText(dir / "peer.log");
    EXPECT_TRUE(person.boxes.empty()) << person.boxes.front().text.toStdString();
    // The analyser heard "MON" without a password field.
    EXPECT_EQ(fxtest::readText(dir / "peer.log").find("5926MON"), std::string::npos);
}

// A read-protected analyser and no password kept: a refused password is said before the next is asked, and the
// right one opens the live window with no box and is kept.
TEST_F(DialmarkShipped, AWrongReadPasswordIsSaidAtOnceAndTheRightOneOpensTheLiveWindow) {
    fxtest::TempDir dir;
    auto analyser = line({DEVSIM_PATH, "kvr", "--password", "1234", "--protect", "--always", "SET=000008"}, dir);
    fx::clock::Manual clock;
    CDialmarkDlg& dialog = start();
    Person person(dialog, &clock, 25);
    std::vector<std::string> seen; // the windows and boxes in the order they came up
    const char* entries[] = {"9999", "1234"};
    size_t asked = 0;
    bool closing = false;
    person.onWindow = [&](QWidget& w) {
        // Each window once (the second password dialog may stand where the first stood).
        if (w.property("seen").toBool()) return;
        w.setProperty("seen", true);
        seen.push_back((qobject_cast<CMonitoringDlg*>(&w) ? std::string("live window") : w.objectName().toStdString()) +
                       " after " + std::to_string(person.boxes.size()) + " boxes");
        if (auto* live = qobject_cast<CMonitoringDlg*>(&w)) {
            if (closing) return;
            closing = true;
            QTimer::singleShot(0, live, [live] { live->reject(); });
            return;
        }
        auto* edit = w.findChild<QLineEdit*>("1208");
        auto* ok = w.findChild<QAbstractButton*>("1");
        ASSERT_TRUE(edit && ok) << w.objectName().toStdString();
        ASSERT_LT(asked, std::size(entries));
        QTest::keyClicks(edit, QString::fromLatin1(entries[asked++])); // typed, as a person types it
        QTimer::singleShot(0, ok, [ok] { ok->click(); });
    };
    selectFirst(dialog);
    QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
    const std::vector<std::string> expected = {"CPasswordGetDlg after 0 boxes", "CPasswordGetDlg after 1 boxes",
                                               "live window after 1 boxes"};
    EXPECT_EQ(seen, expected) << fxtest::readText(dir / "peer.log");
    ASSERT_EQ(person.boxes.size(), 1u);
    EXPECT_EQ(person.boxes[0].text, text(5044));
    EXPECT_EQ(person.boxes[0].text.toStdString(), "Wrong password");
    EXPECT_EQ(fx::settings::readSecret(CPassword::kReadKey, guid).value_or(""), "1234");
    fx::settings::deleteSecret(CPassword::kReadKey, guid);
    fx::settings::deleteSecret(CPassword::kWriteKey, guid);
}

TEST_F(DialmarkShipped, NewDeviceFromTheMenuAsksItsFamilyAndSetupAndListsIt) {
    fxtest::TempDir out;
    CDialmarkDlg& dialog = start();
    Person person(dialog);
    std::vector<std::string> windows;
    person.onWindow = [&](QWidget& w) {
        const std::string kind = w.objectName().toStdString();
        if (!windows.empty() && windows.back() == kind) return;
        windows.push_back(kind);
        // As the user fills them: the family list's first entry (KVR), then the name, the group and the folder.
        if (auto* name = w.findChild<QLineEdit*>("1015")) name->setText("Feeder 2");
        if (auto* group = w.findChild<QComboBox*>("1011")) group->setCurrentText("South");
        if (auto* folder = w.findChild<QLineEdit*>("1040")) folder->setText(QString::fromStdString(out.path().string()));
        QAbstractButton* ok = w.findChild<QAbstractButton*>("1");
        ASSERT_NE(ok, nullptr) << kind;
        EXPECT_FALSE(ok->text().isEmpty()) << kind;
        QTimer::singleShot(0, ok, [ok] { ok->click(); });
    };
    menuCommand(dialog, 73);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Devices().size() == 2; }, kBound_ms));
    ASSERT_EQ(dialog.Devices().size(), 2u) << (person.boxes.empty() ? "" : person.boxes.back().text.toStdString());
    ASSERT_GE(windows.size(), 2u);
    EXPECT_EQ(windows[0], "CMessageAskDeviceDlg");
    const QAbstractItemModel* m = dialog.List()->model();
    bool listed = false;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, 1)).toString() == "Feeder 2") {
            listed = true;
            EXPECT_EQ(m->data(m->index(r, 0)).toString(), "South");
            EXPECT_EQ(m->data(m->index(r, 4)).toString(), text(6000));
        }
    EXPECT_TRUE(listed);
    // The list on disk has it too.
    DeviceList saved;
    CDeviceListFile(fx::files::dataFile("DIALMARK.CFG")).Load(saved);
    EXPECT_EQ(saved.size(), 2u);
}

TEST_F(DialmarkShipped, InTheAutomaticModeMessagesGoToTheCallLogAndNobodyIsAsked) {
    std::filesystem::remove(CHistoricFile::Path());
    CDialmarkDlg& dialog = start();
    Person person(dialog);
    menuCommand(dialog, 52);
    ASSERT_TRUE(dialog.InAutomaticMode());
    // What a call says while nobody watches, and a question it would ask.
    fx::messages::show(text(5005).toStdString(), text(207).toStdString(), fx::messages::Kind::Error);
    EXPECT_FALSE(fx::messages::askYesNo(text(460).toStdString(), text(207).toStdString()));
    EXPECT_TRUE(person.boxes.empty());
    const std::string log = fxtest::readText(CHistoricFile::Path());
    EXPECT_NE(log.find("\t" + text(5005).toStdString() + "\r\n"), std::string::npos) << log;
    QTest::mouseClick(dialog.TrayWindow()->findChild<QPushButton*>("command57"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(dialog.InAutomaticMode());
    // Back in manual mode the same question is asked.
    person.answer = QMessageBox::Yes;
    EXPECT_TRUE(fx::messages::askYesNo("Go on?", text(207).toStdString()));
    ASSERT_EQ(person.boxes.size(), 1u);
    EXPECT_EQ(person.boxes[0].text, "Go on?");
    EXPECT_EQ(person.boxes[0].caption, text(207));
    std::filesystem::remove(CHistoricFile::Path());
}

// A worker's message is queued for the GUI thread. One still queued when the program ends goes with it: it once
// came up over the next window of the same process, where nobody answered it.
TEST_F(DialmarkShipped, AWorkersMessageIsShownWhileTheProgramRunsAndNotAfterIt) {
    CDialmarkDlg& dialog = start();
    {
        Person person(dialog);
        std::thread([] { fx::messages::show("Seen", "Dialmark", fx::messages::Kind::Information); }).join();
        QApplication::processEvents();
        ASSERT_EQ(person.boxes.size(), 1u);
        EXPECT_EQ(person.boxes[0].text, "Seen");
    }
    std::thread([] { fx::messages::show("Left behind", "Dialmark", fx::messages::Kind::Information); }).join();
    program.reset();
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->close();
        }
    });
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
}

TEST_F(DialmarkShipped, ALiveWindowsOwnRequestsToASilentAnalyserKeepTheWindowPainting) {
    fxtest::TempDir dir;
    // The analyser answers the start but not the live window's identification ("IDF", "VEX", "VER", 7 s each).
    auto analyser = line({DEVSIM_PATH, "kvr", "--always", "SET=000008", "--reply", "IDF=silent", "--reply",
                          "VEX=silent", "--reply", "VER=silent"},
                         dir);
    fx::clock::Manual clock;
    CDialmarkDlg& dialog = start();
    Person person(dialog, &clock, 25, 5); // a paint every 25 ms of the device's time
    QString serial, version;
    int64_t opened = -1;
    bool closing = false;
    person.onWindow = [&](QWidget& w) {
        auto* live = qobject_cast<CMonitoringDlg*>(&w);
        if (!live || closing) return;
        opened = clock.now_ms();
        serial = live->FieldText(1152);
        version = live->FieldText(1150);
        saveShot(w, "dialmark_live_kvr_unidentified.png");
        closing = true;
        QTimer::singleShot(0, live, [live] { live->reject(); });
    };
    std::set<std::string> waits;
    person.onWait = [&](CWaitDlg& w) { waits.insert(w.What().toStdString()); };
    selectFirst(dialog);
    QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
    EXPECT_GE(opened, 3 * 7000) << fxtest::readText(dir / "peer.log");
    // The identification's wait said what it waited for.
    EXPECT_EQ(waits, (std::set<std::string>{"Feeder 1: waiting for the device's answer"}));
    EXPECT_EQ(serial, QStringLiteral("ERROR"));
    EXPECT_EQ(version, QStringLiteral("ERROR"));
    ASSERT_FALSE(person.painted.paints.empty());
    EXPECT_GE(person.painted.paints.back(), opened);
    EXPECT_LE(person.longestWithoutPaint(), 100);
}

TEST_F(DialmarkShipped, AModemCallShowsItsWindowKeepsTheMainWindowPaintingAndItsCancelEndsIt) {
    guid = dmtest::writeDeviceList(6000, "5550100");
    fxtest::TempDir dir;
    // A modem that takes every command and never connects (as a Hayes modem, it finds the AT after the +++ of
    // the hang-up).
    const char* modem = "import os\nline = b''\nwhile True:\n    b = os.read(0, 1)\n    if not b: break\n"
                        "    line += b\n    if b == b'\\r':\n"
                        "        if b'AT' in line and b'ATD' not in line:\n"
                        "            os.write(1, b'OK\\r\\n')\n        line = b''\n";
    auto peer = line({"/usr/bin/python3", "-c", modem}, dir);
    fx::clock::Manual clock;
    CDialmarkDlg& dialog = start();
    Person person(dialog, &clock, 25, 5);
    QString caption, status;
    int64_t cancelled = -1;
    QTimer caller;
    QObject::connect(&caller, &QTimer::timeout, [&] {
        if (cancelled >= 0) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<CConnectionInfoDlg*>(w);
            if (!window || !window->isVisible()) continue;
            caption = window->windowTitle();
            auto* label = window->findChild<QLabel*>(QStringLiteral("1166"));
            status = label ? label->text() : QString();
            // Cancelled some seconds into the dialling, as a person who gives up.
            if (status != text(358) || clock.now_ms() < 5000) return;
            saveShot(*window, "dialmark_modem_call.png");
            cancelled = clock.now_ms();
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
        }
    });
    caller.start(5);
    selectFirst(dialog);
    QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
    ASSERT_GE(cancelled, 0) << fxtest::readText(dir / "peer.log");
    EXPECT_EQ(caption, text(356));
    EXPECT_FALSE(caption.isEmpty());
    // The call ended at the Cancel, not at the dial's 50 s time-out: the modem has hung up and the port is free
    // within 5 s (and the box said so).
    EXPECT_LT(clock.now_ms(), cancelled + 5000);
    ASSERT_FALSE(person.painted.paints.empty());
    EXPECT_GE(person.painted.paints.back(), cancelled);
    EXPECT_LE(person.longestWithoutPaint(), 100);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<CConnectionInfoDlg*>(w)) { EXPECT_FALSE(window->isVisible()); }
    for (const auto& box : person.boxes) {
        EXPECT_FALSE(box.text.isEmpty());
        EXPECT_EQ(box.caption, text(207));
    }
    // It says what happened, naming the device, not that the port (which opened) could not be opened.
    ASSERT_FALSE(person.boxes.empty());
    EXPECT_EQ(person.boxes.front().text, QStringLiteral("Feeder 1: ") + text(5158));
}


// The analyser's files: its recording (the first STD sample) and an event file of 200 events, big enough that a
// transfer cut 300 bytes in is cut in its data.
static void kvrFiles(const std::filesystem::path& in) {
    fxtest::writeFile(in / "STD-PROG.STD", fxfix::stdSamples()[0].second);
    fxtest::Bytes eve(34, 0);
    for (int i = 0; i < 200; ++i) {
        const uint32_t t = fxfix::timeWord(2007, 3, 5, 10, i / 60, i % 60, 1992);
        for (int b = 0; b < 4; ++b) eve.push_back(uint8_t(t >> (24 - 8 * b)));
        eve.insert(eve.end(), {uint8_t(1 + i % 5), 0});
    }
    fxtest::writeFile(in / "STD-PROG.EVE", eve);
}

// The listed device's automatic call brings its recording and its events into `folder`; false when the list
// cannot be changed.
static bool downloadBothInto(const std::filesystem::path& folder) {
    DeviceList devices;
    CDeviceListFile list(fx::files::dataFile("DIALMARK.CFG"));
    if (!list.Load(devices) || devices.empty()) return false;
    devices[0]->Download().SetSavePath(folder.string());
    devices[0]->Download().SetFilesToDownload(0x03);
    return list.Save(devices);
}

// Every file of `folder` with its bytes.
static std::map<std::string, fxtest::Bytes> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, fxtest::Bytes> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file()) files[std::filesystem::relative(e.path(), folder).string()] = fxtest::readFile(e.path());
    return files;
}

// The modem's log line that holds `what`, and the project time the case's timer first saw it (-1: not yet).
struct Heard {
    std::string what;
    int64_t at = -1;
    size_t seen = 0; // how many times
};

// Each way a modem call ends, against a Hayes modem on a pseudo-terminal (tests/comms/shell/hayes_modem.py) in
// front of the analyser simulator: the dial's final results, a modem that answers nothing and the person's Cancel
// through Connect, each with its own box naming the device; a carrier lost in the middle of a file of the
// automatic call, said once in the call log naming the file and the device, the call ended there. The port is
// let go within 5 s of the failure, what was converted before the loss stays whole and nothing cut replaces it,
// and the next call through a modem that connects downloads every file.
struct ModemCase {
    const char* name;
    std::vector<std::string> modem; // its arguments
    const char* failure;            // the modem's log line of the failure ("": the Cancel)
    int said;                       // the text after the device's name
    bool inTransfer = false;        // the failure comes in the automatic call's transfer, not at Connect
    const char* cut = "";           // the file the carrier's loss cuts
    const char* kept = "";          // the kinds of data file converted before it
};

void PrintTo(const ModemCase& c, std::ostream* out) { *out << c.name; }

struct DialmarkModemShipped : DialmarkShipped, ::testing::WithParamInterface<ModemCase> {};

TEST_P(DialmarkModemShipped, EachWayACallEndsIsSaidNamingTheDeviceThePortIsFreeAndTheNextCallDownloads) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    const std::string modem = std::string(FXTEST_SOURCE_DIR) + "/tests/comms/shell/hayes_modem.py";
    const ModemCase& c = GetParam();
    {
        fxtest::TempDir dir;
        std::filesystem::create_directories(dir / "analyser");
        kvrFiles(dir / "analyser");
        guid = dmtest::writeDeviceList(6000, "5550100");
        ASSERT_TRUE(downloadBothInto(dir / "data"));
        const auto modemOn = [&](std::vector<std::string> args, const char* log) {
            args.insert(args.begin(), {"/usr/bin/python3", modem});
            args.insert(args.end(), {"--", DEVSIM_PATH, "kvr"});
            auto peer = std::make_unique<fxtest::PtyPeer>(args, dir / "analyser", dir / log);
            dmtest::offerAsCom1(*peer);
            return peer;
        };
        auto peer = modemOn(c.modem, "failing.log");
        const std::string slave = peer->slavePath();
        fx::clock::Manual clock;
        CDialmarkDlg& dialog = start();
        Person person(dialog);
        // The case's eyes: when the modem's failure (or the Cancel) came, and when the program let the line go.
        Heard failure{c.failure};
        int64_t releasedAt = -1;
        bool opened = false, calling = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            calling = calling || (dialog.InAutomaticMode() && dialog.TrayWindow()->Scheduler().IsBusy());
            const bool held = dmtest::holdsLine(slave);
            opened = opened || held;
            // The last of them: a busy line, a call nobody took, are dialled again.
            if (!failure.what.empty() && releasedAt < 0) {
                const std::string log = fxtest::readText(dir / "failing.log");
                size_t n = 0;
                for (size_t at = log.find("modem: " + failure.what); at != std::string::npos;
                     at = log.find("modem: " + failure.what, at + 1))
                    ++n;
                if (n > failure.seen && (c.said != 5157 || failure.at < 0))
                    failure.at = clock.now_ms() + (c.said == 5157 ? fx::comm::Modem::kReply_ms : 0);
                failure.seen = n;
                // The modem that lost its carrier has gone: its side of the line closes, as the line hangs up.
                if (c.inTransfer && n > 0 && peer) peer.reset();
            }
            if (failure.what.empty() && failure.at < 0) {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* window = qobject_cast<CConnectionInfoDlg*>(w);
                    auto* label = window && window->isVisible() ? window->findChild<QLabel*>(QStringLiteral("1166")) : nullptr;
                    if (!label || label->text() != text(358) || clock.now_ms() < 3000) continue;
                    failure.at = clock.now_ms();
                    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
                }
            }
            if (failure.at >= 0 && releasedAt < 0 && opened && !held) releasedAt = clock.now_ms();
        });
        watch.start(5);
        // The clock moves by 25 ms every 10 ms from two timers: the automatic call runs inside the one whose
        // move starts it, and a timer does not fire again while its own call runs; the other moves on meanwhile.
        QTimer ticks[2];
        for (QTimer& tick : ticks) {
            QObject::connect(&tick, &QTimer::timeout, [&clock] { clock.advance(25); });
            tick.start(20);
        }
        // The automatic call, from the menu, until its pass is over; back to the manual mode.
        const auto automaticCall = [&] {
            selectFirst(dialog);
            menuCommand(dialog, 52);
            EXPECT_TRUE(dialog.InAutomaticMode());
            if (!dialog.InAutomaticMode()) return false;
            // The call runs inside the event loop: the case's timer sees it busy, the wait its end.
            calling = false;
            const bool ended = QTest::qWaitFor(
                [&] { return calling && !dialog.TrayWindow()->Scheduler().IsBusy(); }, kBound_ms);
            QTest::mouseClick(dialog.TrayWindow()->findChild<QPushButton*>("command57"), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_FALSE(dialog.InAutomaticMode());
            return ended;
        };
        std::filesystem::remove(CHistoricFile::Path());
        std::map<std::string, fxtest::Bytes> afterTheLoss;
        if (!c.inTransfer) {
            selectFirst(dialog);
            QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !person.boxes.empty(); }, kBound_ms));
            EXPECT_EQ(person.boxes.front().text, QStringLiteral("Feeder 1: ") + text(c.said));
            EXPECT_EQ(person.boxes.front().caption, text(207));
            EXPECT_EQ(person.boxes.size(), 1u);
        } else {
            EXPECT_TRUE(automaticCall());
            // The call log says it, whole, naming the file and the device, and only once: nothing after the loss
            // is taken for a device that did not answer.
            const std::string log = fxtest::readText(CHistoricFile::Path());
            const std::string said =
                text(5007).toStdString() + " " + c.cut + " (Feeder 1): " + text(c.said).toStdString();
            EXPECT_NE(log.find("\t" + said + "\r\n"), std::string::npos) << log;
            EXPECT_EQ(log.find(text(5007).toStdString()), log.rfind(text(5007).toStdString())) << log;
            EXPECT_EQ(log.find(text(5150).toStdString()), std::string::npos) << log;
            EXPECT_EQ(log.find(text(5005).toStdString()), std::string::npos) << log;
            afterTheLoss = filesIn(dir / "data");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return releasedAt >= 0; }, kBound_ms)) << fxtest::readText(dir / "failing.log");
        ASSERT_GE(failure.at, 0) << fxtest::readText(dir / "failing.log");
        EXPECT_LE(releasedAt - failure.at, 5000) << fxtest::readText(dir / "failing.log");
        EXPECT_FALSE(dmtest::holdsLine(slave));
        // The next call, through a modem that connects, brings every file.
        peer.reset();
        auto good = modemOn({"CONNECT"}, "good.log");
        std::filesystem::remove(CHistoricFile::Path());
        EXPECT_TRUE(automaticCall());
        // It says nothing went wrong.
        const std::string log = fxtest::readText(CHistoricFile::Path());
        EXPECT_EQ(log.find(text(5007).toStdString()), std::string::npos) << log << fxtest::readText(dir / "good.log");
        EXPECT_EQ(log.find("Feeder 1: "), std::string::npos) << log;
        const auto converted = filesIn(dir / "data");
        const auto kinds = [](const std::map<std::string, fxtest::Bytes>& files) {
            std::string names;
            for (const auto& [name, bytes] : files)
                if (std::filesystem::path(name).extension() != ".INF") names += std::filesystem::path(name).extension().string();
            return names;
        };
        EXPECT_EQ(kinds(converted), ".EVE.STD");
        // What was converted before the carrier was lost is as the good call leaves it: whole, and nothing cut
        // took a file's place.
        for (const auto& [name, bytes] : afterTheLoss) {
            ASSERT_TRUE(converted.count(name)) << name;
            EXPECT_EQ(converted.at(name), bytes) << name;
        }
        if (c.inTransfer) { EXPECT_EQ(kinds(afterTheLoss), c.kept); }
        EXPECT_EQ(person.boxes.size(), c.inTransfer ? 0u : 1u);
        watch.stop();
        program.reset();
        std::filesystem::remove(CHistoricFile::Path());
    }
}

INSTANTIATE_TEST_SUITE_P(
    DialmarkShipped, DialmarkModemShipped,
    ::testing::Values(ModemCase{"Busy", {"BUSY"}, "said BUSY", 5153},
                      ModemCase{"NoCarrier", {"NO CARRIER"}, "said NO CARRIER", 5154},
                      ModemCase{"NoDialtone", {"NO DIALTONE"}, "said NO DIALTONE", 5155},
                      ModemCase{"NoAnswer", {"NO ANSWER"}, "said NO ANSWER", 5156},
                      ModemCase{"Mute", {"mute"}, "heard ", 5157}, ModemCase{"Cancel", {"never"}, "", 5158},
                      ModemCase{"CarrierLostInTheFirstFile", {"CONNECT", "--drop-in-transfer", "1:120"}, "carrier lost", 5160,
                                true, "STD-PROG.STD", ""},
                      ModemCase{"CarrierLostInTheSecondFile", {"CONNECT", "--drop-in-transfer", "2:300"}, "carrier lost",
                                5160, true, "STD-PROG.EVE", ".STD"}),
    [](const ::testing::TestParamInfo<ModemCase>& info) { return std::string(info.param.name); });

// libfaketime, whose clock a test moves from outside the program.
constexpr const char* kFaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// The time of this process moved as a changed system clock moves it: libfaketime reads its offset [s] from
// the file at every look at the clock, monotonic clock included. The file is replaced whole, never seen half
// written.
struct MovedClock {
    std::filesystem::path file;
    int64_t offset_s = 0;
    void move(int64_t s) {
        offset_s += s;
        const std::filesystem::path next = file.string() + ".new";
        std::ofstream(next) << "+" << offset_s << "\n";
        std::filesystem::rename(next, file);
    }
};

// Runs the current test once more in a process of its own over libfaketime (an AddressSanitizer runtime that
// is not first is let be); true in that process, where the case goes on, false in this one, which takes the
// run's result as its own.
bool overMovedClock() {
    if (std::getenv("FAKETIME_TIMESTAMP_FILE")) return true;
    fxtest::TempDir dir;
    const std::string offsets = (dir / "offset").string();
    std::ofstream(offsets) << "+0\n";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.push_back(*e);
    const char* preload = std::getenv("LD_PRELOAD");
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("LD_PRELOAD=") + kFaketime + (preload ? std::string(":") + preload : ""));
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0");
    env.push_back("FAKETIME_TIMESTAMP_FILE=" + offsets);
    env.push_back("FAKETIME_NO_CACHE=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), const_cast<char*>(filter.c_str()), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    int status = -1;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run over libfaketime failed";
    return false;
}

// The automatic mode as it runs on a machine whose clock moves: a KVR whose file transfer stalls 300 bytes in
// (its sender hung) and a device that never answers. The clock moved 2 h 1 min past the call's start from
// outside the program: the watchdog stops the call, says so and lets the line go within a second. In the next
// call, stalled the same way, the status window's Manual mode is taken within a second (its notice comes up; the
// mode is left when the call ends) and its Exit lets the line go within a second. The second is the program's own
// clock, which is real time here.
TEST_F(DialmarkShipped, OverAMovedClockTheWatchdogAndTheStatusWindowsCommandsEndAStalledCallWithinASecond) {
    if (!std::filesystem::exists(kFaketime)) GTEST_SKIP() << "libfaketime is not installed";
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    if (!overMovedClock()) return;
    MovedClock moved{std::getenv("FAKETIME_TIMESTAMP_FILE")};
    const struct {
        const char* name;
        std::vector<std::string> device;
        const char* waiting; // the device's log line once it holds the call waiting ("": at once)
    } cases[] = {
        {"stalled transfer", {DEVSIM_PATH, "kvr", "--stall-after", "300"}, "stalled after 300 bytes"},
        {"silent device", {"sleep", "infinity"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fxtest::TempDir dir;
        kvrFiles(dir.path());
        guid = dmtest::writeDeviceList(6000);
        ASSERT_TRUE(downloadBothInto(dir / "data"));
        auto peer = line(c.device, dir);
        std::string slave = peer->slavePath();
        std::filesystem::remove(CHistoricFile::Path());
        CDialmarkDlg& dialog = start();
        Person person(dialog);
        selectFirst(dialog);
        menuCommand(dialog, 52);
        ASSERT_TRUE(dialog.InAutomaticMode());
        QPointer<CAutoConnectWnd> tray = dialog.TrayWindow();
        const std::string watchdog = text(654).toStdString();
        // What the case does, from a timer, as the call runs inside the event loop.
        int step = 0;
        int64_t busySince = -1, movedAt = -1, saidAt = -1, endedAt = -1, manualAt = -1, noticeAt = -1, exitAt = -1,
                exitedAt = -1;
        QString notice;
        QSignalSpy exited(tray.data(), &CAutoConnectWnd::exitProgram);
        const auto waiting = [&] {
            const bool busy = tray && tray->Scheduler().IsBusy();
            if (!busy) busySince = -1;
            else if (busySince < 0) busySince = fx::clock::now_ms();
            if (!busy) return false;
            if (*c.waiting) return fxtest::readText(dir / "peer.log").find(c.waiting) != std::string::npos;
            return fx::clock::now_ms() - busySince >= 1000; // in its reply waits
        };
        QTimer script;
        QObject::connect(&script, &QTimer::timeout, [&] {
            const int64_t now = fx::clock::now_ms();
            switch (step) {
            case 0: // the first pass is 10 s after the mode starts
                moved.move(11);
                ++step;
                break;
            case 1:
                if (!waiting()) break;
                moved.move(2 * 3600 + 60);
                movedAt = fx::clock::now_ms();
                ++step;
                break;
            case 2:
                if (saidAt < 0 && fxtest::readText(CHistoricFile::Path()).find("\t" + watchdog + "\r\n") != std::string::npos)
                    saidAt = now;
                if (endedAt < 0 && !dmtest::holdsLine(slave)) endedAt = now;
                if (saidAt < 0 || endedAt < 0 || (tray && tray->Scheduler().IsBusy())) break;
                // The next call, a minute after this one, on a line that stalls the same way.
                peer.reset();
                peer = line(c.device, dir);
                slave = peer->slavePath();
                moved.move(61);
                ++step;
                break;
            case 3:
                if (!waiting()) break;
                manualAt = fx::clock::now_ms();
                QTest::mouseClick(tray->findChild<QPushButton*>("command57"), Qt::LeftButton);
                ++step;
                break;
            case 4:
                if (auto* box = tray ? tray->findChild<QMessageBox*>("closingMessage") : nullptr; box && box->isVisible()) {
                    noticeAt = now;
                    notice = box->text();
                    box->close();
                    exitAt = fx::clock::now_ms();
                    QTest::mouseClick(tray->findChild<QPushButton*>("command58"), Qt::LeftButton);
                    ++step;
                }
                break;
            case 5:
                if (exitedAt < 0 && !dmtest::holdsLine(slave)) exitedAt = now;
                if (exitedAt >= 0 && (!tray || !tray->Scheduler().IsBusy())) ++step;
                break;
            default: break;
            }
        });
        script.start(5);
        // Bounded by passes, not by a deadline: the moved clock would end that at once.
        for (int pass = 0; pass < kBound_ms / 10 && step != 6; ++pass) QTest::qWait(10);
        EXPECT_EQ(step, 6) << fxtest::readText(dir / "peer.log") << fxtest::readText(CHistoricFile::Path());
        script.stop();
        ASSERT_EQ(step, 6);
        EXPECT_LE(saidAt - movedAt, 1000);
        EXPECT_LE(endedAt - movedAt, 1000);
        EXPECT_LE(noticeAt - manualAt, 1000);
        EXPECT_EQ(notice, text(5027));
        EXPECT_LE(exitedAt - exitAt, 1000);
        QApplication::processEvents();
        EXPECT_EQ(exited.count(), 1);
        EXPECT_TRUE(person.boxes.empty());
        program.reset();
        std::filesystem::remove(CHistoricFile::Path());
    }
}

// The live window of each family, as a person uses it: its Close, its Receive (the download window opens and is
// closed) and its Delete, the question answered Yes, No or with Return; a person who closes the window and
// presses its buttons while it waits for its worker. The window closes in the end, no box says more than the
// case expects, the main window stays and the line is let go.
TEST_F(DialmarkShipped, EveryLiveWindowsButtonsLeaveTheProgramRunning) {
    enum class Do { Close, Receive, Delete };
    const QString named = QStringLiteral("Feeder 1: ") + text(522);
    const std::vector<std::string> kvr = {DEVSIM_PATH, "kvr", "--always", "SET=000001", "--always", "CLEP=ACK",
                                          "--always", "CLEN=ACK"};
    const std::vector<std::string> mrxd = {DEVSIM_PATH, "mrxd", "--address", "7", "--log-requests", "1"};
    const std::vector<std::string> mrxc = {DEVSIM_PATH, "mrxc", "--address", "7", "--log-requests", "1"};
    const std::vector<std::string> kolvane = {DEVSIM_PATH, "kolvane", "--address", "7"};
    const struct Case {
        const char* name;
        int family;
        std::vector<std::string> sim;
        Do act;
        QMessageBox::StandardButton answer; // to the question (Ok: none asked)
        bool byReturn;
        bool meddle;               // the person closes the window and presses its buttons while it waits
        std::vector<QString> said; // the boxes, in order
        const char* heard;         // what the device heard of the delete (nullptr: nothing asked of it)
        const char* unheard;       // what it must not have heard
    } cases[] = {
        {"KVR close", 6000, kvr, Do::Close, QMessageBox::Ok, false, false, {}, nullptr, "CLE"},
        {"KVR receive", 6000, kvr, Do::Receive, QMessageBox::Ok, false, false, {}, nullptr, "CLE"},
        {"KVR delete yes", 6000, kvr, Do::Delete, QMessageBox::Yes, false, false, {named, text(521)}, "heard CLEN", nullptr},
        {"KVR delete no", 6000, kvr, Do::Delete, QMessageBox::No, false, false, {named}, nullptr, "CLE"},
        {"KVR delete return", 6000, kvr, Do::Delete, QMessageBox::Yes, true, false, {named}, nullptr, "CLE"},
        {"KVR close waiting", 6000, kvr, Do::Close, QMessageBox::Ok, false, true, {}, nullptr, "CLE"},
        {"MRXD close", 6002, mrxd, Do::Close, QMessageBox::Ok, false, false, {}, nullptr, "< 05 21"},
        {"MRXD receive", 6002, mrxd, Do::Receive, QMessageBox::Ok, false, false, {}, nullptr, "< 05 21"},
        {"MRXD delete yes", 6002, mrxd, Do::Delete, QMessageBox::Yes, false, false, {named, text(521)}, "< 05 2100", nullptr},
        {"MRXD delete no", 6002, mrxd, Do::Delete, QMessageBox::No, false, false, {named}, nullptr, "< 05 21"},
        {"MRXD delete return", 6002, mrxd, Do::Delete, QMessageBox::Yes, true, false, {named}, nullptr, "< 05 21"},
        {"MRXC close", 6004, mrxc, Do::Close, QMessageBox::Ok, false, false, {}, nullptr, "CMD"},
        {"MRXC receive", 6004, mrxc, Do::Receive, QMessageBox::Ok, false, false, {}, nullptr, "CMD"},
        {"Kolvane close", 6001, kolvane, Do::Close, QMessageBox::Ok, false, false, {}, nullptr, nullptr},
        {"Kolvane receive", 6001, kolvane, Do::Receive, QMessageBox::Ok, false, false, {}, nullptr, nullptr},
        {"Kolvane close waiting", 6001, kolvane, Do::Close, QMessageBox::Ok, false, true, {}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dmtest::writeDeviceList(c.family);
        fxtest::TempDir dir;
        auto device = line(c.sim, dir);
        fx::clock::Manual clock;
        CDialmarkDlg& dialog = start();
        Person person(dialog, &clock, 25, 5);
        person.answer = c.answer;
        person.returnKey = c.byReturn;
        selectFirst(dialog);
        const int button = c.act == Do::Close ? 2 : c.act == Do::Receive ? 1043 : 1197;
        int stage = 0; // 0 waiting for values, 1 pressed, 2 closing
        bool meddled = false, sawOther = false;
        QPointer<CMonitoringDlg> window;
        const auto meddle = [&] {
            if (!c.meddle || meddled || !window || stage < 1) return;
            meddled = true;
            // The person closes the window and presses each of its buttons, twice, while it waits (each an event
            // of its own: the person's clock goes on meanwhile).
            QTimer::singleShot(0, window, [w = window.data()] {
                for (int id : {2, 1043, 1197, 2})
                    if (auto* b = w->findChild<QAbstractButton*>(QString::number(id)); b && b->isVisible())
                        QTest::mouseClick(b, Qt::LeftButton);
                QTest::keyClick(w, Qt::Key_Escape);
                w->close();
            });
        };
        person.onWait = [&](CWaitDlg&) { meddle(); };
        // A press may fall in a wait of the window's own, which drops it: pressed again a second later.
        int64_t pressedAt = -1;
        const auto press = [&](QAbstractButton* b) {
            if (pressedAt >= 0 && clock.now_ms() < pressedAt + 1000) return;
            pressedAt = clock.now_ms();
            QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
        };
        person.onWindow = [&](QWidget& w) {
            auto* live = qobject_cast<CMonitoringDlg*>(&w);
            if (!live) {
                // The download window (Receive): looked at and closed as a person closes it.
                sawOther = true;
                QTimer::singleShot(0, &w, [&w] { w.close(); });
                return;
            }
            window = live;
            if (QApplication::overrideCursor()) meddle(); // the window waits for its worker's end
            const bool acted = c.act == Do::Close || (c.act == Do::Receive ? sawOther : !person.boxes.empty());
            if (stage == 0) {
                // A good cycle has come (the receive button is on only while values come).
                auto* receive = live->findChild<QAbstractButton*>(QStringLiteral("1043"));
                if (!receive || !receive->isEnabled()) return;
                stage = 1;
            }
            if (!acted) {
                press(live->findChild<QAbstractButton*>(QString::number(button)));
                return;
            }
            if (person.boxes.size() < c.said.size()) return;
            if (stage == 1) pressedAt = -1;
            stage = 2;
            press(live->findChild<QAbstractButton*>(QStringLiteral("2")));
            // The person goes on pressing right after the Close, into the stop's wait where it lasts (a worker
            // between two short requests may stop before any wait is seen).
            meddle();
        };
        QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
        EXPECT_GE(stage, 1) << fxtest::readText(dir / "peer.log");
        EXPECT_FALSE(window) << "the live window is still there";
        EXPECT_EQ(sawOther, c.act == Do::Receive);
        EXPECT_EQ(meddled, c.meddle);
        std::vector<QString> said;
        for (const auto& box : person.boxes) said.push_back(box.text);
        EXPECT_EQ(said, c.said);
        const std::string heard = fxtest::readText(dir / "peer.log");
        if (c.heard) {
            EXPECT_NE(heard.find(c.heard), std::string::npos) << heard;
        }
        if (c.unheard) {
            EXPECT_EQ(heard.find(c.unheard), std::string::npos) << heard;
        }
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dmtest::holdsLine(device->slavePath()));
        program.reset();
    }
}

// The KVR's files window, opened by the live window's Receive while the analyser says nothing to the directory
// request: the main window paints all along the read, the wait says what it waits for, a second Receive pressed
// meanwhile opens nothing more, and the wait's Cancel ends it within a second (run out instead, a box names the
// device and says it did not answer); the window opens empty. The next Receive lists the analyser's file, which a
// person then saves under a name of their own, whole.
TEST_F(DialmarkShipped, TheKvrFilesWindowWaitsForASilentAnalyserWithTheWindowsPaintingAndTheNextReceiveDownloads) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    const struct {
        const char* name;
        bool cancel;
        std::vector<std::string> said; // the boxes before the download's question
    } cases[] = {
        {"cancelled", true, {}},
        {"run out", false, {"Feeder 1: " + dmtest::text(5150)}},
    };
    fxtest::Bytes held(3000);
    for (size_t i = 0; i < held.size(); ++i) held[i] = uint8_t(i * 7 + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fxtest::TempDir dir, out;
        std::filesystem::create_directories(dir / "device");
        fxtest::writeFile(dir / "device" / "STD-PROG.STD", held);
        fxtest::PtyPeer analyser({DEVSIM_PATH, "kvr", "--always", "SET=000001", "--reply", "DIN=silent"},
                                 dir / "device", dir / "peer.log");
        dmtest::offerAsCom1(analyser);
        const std::string saved = (out / "copy.STD").string();
        fx::clock::Manual clock;
        CDialmarkDlg& dialog = start();
        Person person(dialog, &clock, 25, 5);
        person.answer = QMessageBox::No; // the download's question: into a file of the person's choosing
        selectFirst(dialog);
        // 0 waiting for values, 1 first Receive, 2 first files window closed, 3 second Receive, 4 download
        // pressed, 5 downloaded, 6 files window closed, 7 live window closed
        int stage = 0;
        bool acting = false; // a press of the person's is on its way
        QPointer<CMonitoringDlg> window;
        std::vector<QPointer<QWidget>> filesWindows;
        std::vector<std::string> firstRows, secondRows;
        std::string waiting;
        int64_t waitShownAt = -1, cancelledAt = -1, openedAt = -1, pressedAt = -1, receivedAt = -1;
        bool typed = false;
        const auto later = [&](QWidget* in, std::function<void()> act) {
            acting = true;
            QTimer::singleShot(0, in, [&acting, act] {
                acting = false; // the press may open a window of its own, which the person then acts in
                act();
            });
        };
        const auto rows = [](QWidget& w) {
            std::vector<std::string> names;
            auto* list = w.findChild<QTreeWidget*>("1128");
            for (int i = 0; list && i < list->topLevelItemCount(); ++i)
                names.push_back((list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1)).toStdString());
            return names;
        };
        person.onWait = [&](CWaitDlg& wait) {
            if (stage != 1) return;
            if (waitShownAt < 0) {
                waitShownAt = clock.now_ms();
                waiting = wait.What().toStdString();
                // Receive once more, as an impatient person does: the waiting window takes no clicks.
                if (window)
                    if (auto* receive = window->findChild<QAbstractButton*>("1043"))
                        QTimer::singleShot(0, receive, [receive] { QTest::mouseClick(receive, Qt::LeftButton); });
                return;
            }
            if (c.cancel && cancelledAt < 0 && clock.now_ms() >= waitShownAt + 1000) {
                cancelledAt = clock.now_ms();
                QTest::mouseClick(wait.findChild<QAbstractButton*>("2"), Qt::LeftButton);
            }
        };
        person.onWindow = [&](QWidget& w) {
            if (acting) return;
            if (auto* live = qobject_cast<CMonitoringDlg*>(&w)) {
                window = live;
                auto* receive = live->findChild<QAbstractButton*>("1043");
                // A press that fell in a wait of the window's own, which drops it, is pressed again a second later.
                const bool again = stage == 3 && clock.now_ms() >= pressedAt + 1000;
                if (stage == 0 || stage == 2 || again) {
                    if (!receive || !receive->isEnabled()) return; // values come
                    if (!again) ++stage;
                    pressedAt = clock.now_ms();
                    if (stage == 1) receivedAt = pressedAt;
                    later(live, [receive] { QTest::mouseClick(receive, Qt::LeftButton); });
                } else if (stage == 6) {
                    stage = 7;
                    later(live, [live] { live->reject(); });
                }
                return;
            }
            if (auto* save = qobject_cast<QFileDialog*>(&w)) {
                if (typed) return;
                typed = true;
                later(save, [save, &saved] {
                    auto* name = save->findChild<QLineEdit*>("fileNameEdit");
                    ASSERT_TRUE(name);
                    name->selectAll();
                    QTest::keyClicks(name, QString::fromStdString(saved));
                    QTest::keyClick(name, Qt::Key_Return);
                });
                return;
            }
            if (!qobject_cast<CDownFileKVRDlg*>(&w)) return;
            if (std::find(filesWindows.begin(), filesWindows.end(), &w) == filesWindows.end()) filesWindows.emplace_back(&w);
            auto* close = w.findChild<QAbstractButton*>("1");
            if (stage == 1) {
                openedAt = clock.now_ms();
                firstRows = rows(w);
                stage = 2;
                later(&w, [close] { QTest::mouseClick(close, Qt::LeftButton); });
            } else if (stage == 3) {
                secondRows = rows(w);
                auto* list = w.findChild<QTreeWidget*>("1128");
                const auto found = list->findItems(QStringLiteral("STD-PROG.STD"), Qt::MatchExactly, 0);
                if (found.size() != 1) {
                    ADD_FAILURE() << "the analyser's file is not listed";
                    stage = 5;
                    return;
                }
                stage = 4;
                later(&w, [&stage, list, item = found.front(), download = w.findChild<QAbstractButton*>("1002")] {
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
                    QTest::mouseClick(download, Qt::LeftButton);
                    stage = 5;
                });
            } else if (stage == 5) {
                stage = 6;
                later(&w, [close] { QTest::mouseClick(close, Qt::LeftButton); });
            }
        };
        QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
        const std::string log = fxtest::readText(dir / "peer.log");
        EXPECT_EQ(stage, 7) << log;
        EXPECT_FALSE(window) << "the live window is still there";
        EXPECT_EQ(waiting, "Feeder 1: waiting for the device's answer");
        EXPECT_GE(waitShownAt, 0);
        if (c.cancel) {
            ASSERT_GE(cancelledAt, 0);
            EXPECT_LE(openedAt - cancelledAt, 1000);
        }
        EXPECT_TRUE(firstRows.empty()) << ::testing::PrintToString(firstRows);
        EXPECT_EQ(secondRows, std::vector<std::string>{"STD-PROG.STD 3000"}) << log;
        EXPECT_EQ(filesWindows.size(), 2u) << "a files window opened for each Receive, and no more";
        std::vector<std::string> said;
        for (const auto& box : person.boxes) said.push_back(box.text.toStdString());
        std::vector<std::string> expected = c.said;
        expected.push_back(text(365).toStdString());
        EXPECT_EQ(said, expected);
        EXPECT_EQ(fxtest::readFile(saved), held) << log;
        // From the first Receive to its files window, the main window painted every 100 ms at least.
        std::vector<int64_t> reading;
        for (int64_t at : person.painted.paints)
            if (at >= receivedAt && at <= openedAt) reading.push_back(at);
        ASSERT_GE(reading.size(), 2u);
        EXPECT_LE(reading.front() - receivedAt, 100);
        EXPECT_LE(openedAt - reading.back(), 100);
        for (size_t i = 1; i < reading.size(); ++i) EXPECT_LE(reading[i] - reading[i - 1], 100) << reading[i];
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dmtest::holdsLine(analyser.slavePath()));
        program.reset();
    }
}

namespace {

// The analyser's line for a call that waits on the thread of the windows, under the manual clock: once the
// simulator has taken every byte and said all it will, nothing comes before the program sends again, and a wait
// moves the clock itself (on the waiting thread, where the program's timers run), as the analyser's silence
// passes; otherwise it looks at the line again a moment later.
class ClockedLine final : public fxtest::PortTap {
public:
    // `inner`: the simulator's side, counted (fxtest::withIdleLine).
    ClockedLine(std::shared_ptr<fxtest::IdleLine> line, std::unique_ptr<fx::comm::Port> inner, fx::clock::Manual& clock)
        : PortTap(fxtest::withIdleLine(line, std::move(inner))), line_(std::move(line)), clock_(clock) {}
    bool waitReadable(int timeout_ms) override {
        const int64_t due = clock_.now_ms() + std::max(0, timeout_ms);
        for (;;) {
            if (pending() > 0) return true;
            const int64_t left = due - clock_.now_ms();
            if (left <= 0) return false;
            passQuietly(left);
        }
    }
    void pause(int ms) override {
        for (const int64_t due = clock_.now_ms() + ms; clock_.now_ms() < due;) passQuietly(due - clock_.now_ms());
    }

private:
    void passQuietly(int64_t left) {
        if (line_->idle()) clock_.advance(std::min<int64_t>(left, 25));
        else std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the simulator is at work
    }
    std::shared_ptr<fxtest::IdleLine> line_;
    fx::clock::Manual& clock_;
};

} // namespace

// The automatic mode as it ships, calling an analyser that leaves the call's first two "SET" unanswered: from the
// second try on, the mode's window says under its tip which try the call is at, whole, and the line goes with the
// try; the call says in the call log that the device did not answer. The next call is answered and done.
TEST_F(DialmarkShipped, TheAutomaticModesWindowSaysWhichTryARetriedRequestIsAt) {
    std::filesystem::remove(CHistoricFile::Path());
    fxtest::TempDir dir, folder;
    {
        DeviceList devices;
        CDeviceListFile list(fx::files::dataFile("DIALMARK.CFG"));
        ASSERT_TRUE(list.Load(devices));
        CCfgDeviceDownload& d = devices.at(0)->Download();
        d.SetAutomaticDownLoad(1);
        d.SetDownLoadType(3); // every pass
        d.SetDownLoadValue(0);
        d.SetRetries(3);
        d.SetSincronize(0);
        d.SetFilesToDownload(0);
        d.SetSavePath(folder.path().string());
        ASSERT_TRUE(list.Save(devices));
    }
    fx::clock::Manual clock;
    // Each call opens the line anew: the analyser as the call finds it.
    std::vector<std::unique_ptr<fxtest::PtyPeer>> analysers;
    int opened = 0;
    fx::comm::setPortOpener([&](int, std::string*) -> std::unique_ptr<fx::comm::Port> {
        std::vector<std::string> argv = {DEVSIM_PATH, "kvr", "--always", "SET=000001"};
        if (opened++ == 0) argv.insert(argv.end(), {"--reply", "SET=silent", "--reply", "SET=silent"});
        auto idle = std::make_shared<fxtest::IdleLine>();
        analysers.push_back(std::make_unique<fxtest::PtyPeer>(argv, dir.path(), dir / ("peer" + std::to_string(opened) + ".log"),
                                                              false, idle->reportEnd()));
        idle->simulatorStarted();
        return std::make_unique<ClockedLine>(idle, analysers.back()->takePort(), clock);
    });
    CDialmarkDlg& dialog = start();
    Person person(dialog); // answers what a box would ask (none is expected)
    menuCommand(dialog, 52);
    ASSERT_TRUE(dialog.InAutomaticMode());
    CAutoConnectWnd* mode = dialog.TrayWindow();
    ASSERT_NE(mode, nullptr);
    ASSERT_FALSE(mode->UsesTray());
    // What the window shows under the tip, each change once (empty: nothing), and whether each was whole.
    std::vector<std::string> tries;
    bool whole = true;
    const auto look = [&] {
        std::string shown;
        if (auto* label = mode->findChild<QLabel*>("try"); label && label->isVisible()) {
            shown = label->text().toStdString();
            if (label->width() < label->sizeHint().width() || label->text().contains('%')) whole = false;
        }
        if (tries.empty() || tries.back() != shown) tries.push_back(shown);
    };
    fx::Timer eyes; // the person reads the window every 25 ms of the call's time
    eyes.setInterval(25);
    eyes.onTimeout(look);
    eyes.start();
    const auto called = [&] {
        const Key k = Key::open(Scope::User, CRetries::kPCTimeKey);
        return k && k.readString(guid).has_value();
    };
    // Between calls the clock moves from here, so that a pass runs from here (and faster: nothing else runs); during a call's pauses from a timer
    // (no timer fires again inside its own handler, where a pass it started would run).
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (mode->Scheduler().IsBusy()) clock.advance(25);
    });
    ticks.start();
    for (int64_t until = clock.now_ms() + 3 * CAutoConnect::kPass_ms; !called() && clock.now_ms() < until;) {
        if (!mode->Scheduler().IsBusy()) clock.advance(250); // nothing runs between calls
        QTest::qWait(5);
    }
    ticks.stop();
    eyes.stop();
    EXPECT_TRUE(called());
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(tries, (std::vector<std::string>{"", "Try 2 of 2", ""}));
    EXPECT_TRUE(whole);
    // The call that got no answer said so in the call log, once; the next one was answered.
    const std::string log = fxtest::readText(CHistoricFile::Path());
    const std::string silent = "\t" + dmtest::text(5005) + "\r\n";
    const size_t said = log.find(silent);
    EXPECT_NE(said, std::string::npos) << log;
    EXPECT_EQ(log.find(silent, said + 1), std::string::npos) << log;
    QTest::mouseClick(mode->findChild<QPushButton*>("command57"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(dialog.InAutomaticMode());
    EXPECT_TRUE(person.boxes.empty());
    program.reset();
    fx::comm::setPortOpener({});
    std::filesystem::remove(CHistoricFile::Path());
}

namespace {

// The row of a files window's list named `name`, clicked as a person clicks it; false when it is not listed.
bool clickRow(QWidget& filesWindow, const char* name) {
    auto* list = filesWindow.findChild<QTreeWidget*>("1128");
    const auto found = list ? list->findItems(QString::fromLatin1(name), Qt::MatchExactly, 0) : QList<QTreeWidgetItem*>();
    if (found.size() != 1) return false;
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    return found.front()->isSelected();
}

// A files window's press that waits for a silent device, as a person sees it: the wait's text and tries, a second
// press of the same button meanwhile (which must open nothing), the wait's Cancel a second after it showed, and
// when the wait window went after that.
struct WatchedWait {
    fx::clock::Manual& clock;
    bool cancel = false;
    int cancelAfter_ms = 1000; // after the wait window came up
    bool watching = false; // the press under watch is on its way
    QAbstractButton* pressed = nullptr;
    std::string waiting;
    std::vector<std::string> tries;
    int64_t shownAt = -1, cancelledAt = -1, endedAt = -1;
    QPointer<CWaitDlg> shown;
    QTimer ended;

    explicit WatchedWait(fx::clock::Manual& c) : clock(c) {
        QObject::connect(&ended, &QTimer::timeout, [this] {
            if (shownAt >= 0 && !shown && endedAt < 0) endedAt = clock.now_ms();
        });
        ended.start(1);
    }
    void seen(CWaitDlg& wait) {
        if (!watching) return;
        if (shownAt < 0) {
            shownAt = clock.now_ms();
            shown = &wait;
            waiting = wait.What().toStdString();
            // The same button once more, as an impatient person presses it: the waiting window takes no clicks.
            if (pressed) QTimer::singleShot(0, pressed, [b = pressed] { QTest::mouseClick(b, Qt::LeftButton); });
            return;
        }
        if (const std::string t = wait.Try().toStdString(); !t.empty() && (tries.empty() || tries.back() != t))
            tries.push_back(t);
        if (cancel && cancelledAt < 0 && clock.now_ms() >= shownAt + cancelAfter_ms) {
            cancelledAt = clock.now_ms();
            QTest::mouseClick(wait.findChild<QAbstractButton*>("2"), Qt::LeftButton);
        }
    }
};

// The person's part around a files window that the live window's Receive opens: Receive pressed once values
// come, `saveAs` typed into a save dialog, and the live window closed once the files window is done.
struct ThroughReceive {
    std::string saveAs;
    int stage = 0; // 0 waiting for values, 1 Receive pressed, 2 files window done, 3 live window closing
    QPointer<QFileDialog> typedIn;

    // True when `w` is the live window or a save dialog.
    bool handled(QWidget& w) {
        if (auto* save = qobject_cast<QFileDialog*>(&w)) {
            if (save == typedIn) return true;
            typedIn = save;
            QTimer::singleShot(0, save, [save, this] {
                auto* name = save->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_TRUE(name);
                name->selectAll();
                QTest::keyClicks(name, QString::fromStdString(saveAs));
                QTest::keyClick(name, Qt::Key_Return);
            });
            return true;
        }
        auto* live = qobject_cast<CMonitoringDlg*>(&w);
        if (!live) return false;
        auto* receive = live->findChild<QAbstractButton*>("1043");
        if (stage == 0 && receive && receive->isEnabled()) {
            stage = 1;
            QTimer::singleShot(0, receive, [receive] { QTest::mouseClick(receive, Qt::LeftButton); });
        } else if (stage == 2) {
            stage = 3;
            QTimer::singleShot(0, live, [live] { live->reject(); });
        }
        return true;
    }
};

// What a person saw of a watched wait for a request that waits `request_ms` for its answer: the wait said what it
// waits for; the Cancel ended it within a second, or else it ran the request's whole time; the boxes were `said`;
// the windows painted all along.
void expectDeviceWait(const WatchedWait& wait, bool cancelled, int request_ms, const Person& person,
                      const std::vector<QString>& said) {
    EXPECT_EQ(wait.waiting, "Feeder 1: waiting for the device's answer");
    ASSERT_GE(wait.shownAt, 0);
    ASSERT_GE(wait.endedAt, 0);
    if (cancelled) {
        ASSERT_GE(wait.cancelledAt, 0);
        EXPECT_LE(wait.endedAt - wait.cancelledAt, 1000);
    } else {
        EXPECT_GE(wait.endedAt - wait.shownAt, request_ms - kWaitShownAfter_ms - 100);
    }
    std::vector<QString> boxes;
    for (const auto& box : person.boxes) boxes.push_back(box.text);
    EXPECT_EQ(boxes, said);
    ASSERT_FALSE(person.painted.paints.empty());
    EXPECT_LE(person.longestWithoutPaint(), 100);
}

} // namespace

// The KVR's files window, its Delete, its Download and its "Download a period" pressed while the analyser leaves
// the file's request unanswered ("DEL", "DIF", "SZC"): the main window paints all along, the wait says what it
// waits for, a second press of the same button opens nothing more, and the wait's Cancel ends it within a second
// without a word or a from/to dialog (run out instead, a box names the device and says it did not answer). Delete
// asks first, and Return answers No. The next press does its job: the file is gone from the analyser, or saved
// under the person's name byte for byte.
TEST_F(DialmarkShipped, TheKvrFilesWindowsDeleteAndDownloadWaitForASilentAnalyserAndTheNextPressDoesItsJob) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    const QString ask = QStringLiteral("Feeder 1: ") + text(435).replace("%s", "STD-PROG.EVE");
    const QString silentDelete = QStringLiteral("Feeder 1: ") + text(5150);
    const QString silentDownload = text(5007) + " STD-PROG.STD (Feeder 1): " + text(5150);
    const struct {
        const char* name;
        const char* silent; // the request the analyser leaves unanswered once
        const char* button; // Delete, Download, Download a period
        bool cancel;
        std::vector<QString> said;
    } cases[] = {
        {"delete cancelled", "DEL", "2", true, {ask, ask, ask}},
        {"delete run out", "DEL", "2", false, {ask, ask, silentDelete, ask}},
        {"download, DIF cancelled", "DIF", "1002", true, {text(365), text(365)}},
        {"download, DIF run out", "DIF", "1002", false, {text(365), silentDownload, text(365)}},
        {"download, SZC cancelled", "SZC", "1002", true, {text(365), text(365)}},
        {"download, SZC run out", "SZC", "1002", false, {text(365), silentDownload, text(365)}},
        {"period, DIF cancelled", "DIF", "1028", true, {}},
        {"period, DIF run out", "DIF", "1028", false, {silentDelete}},
    };
    fxtest::Bytes held(3000), events(500);
    for (size_t i = 0; i < held.size(); ++i) held[i] = uint8_t(i * 7 + 1);
    for (size_t i = 0; i < events.size(); ++i) events[i] = uint8_t(i * 3 + 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool deleting = std::string(c.silent) == "DEL", period = std::string(c.button) == "1028";
        fxtest::TempDir dir, out;
        std::filesystem::create_directories(dir / "device");
        fxtest::writeFile(dir / "device" / "STD-PROG.STD", held);
        fxtest::writeFile(dir / "device" / "STD-PROG.EVE", events);
        fxtest::PtyPeer analyser({DEVSIM_PATH, "kvr", "--always", "SET=000001", "--reply", std::string(c.silent) + "=silent"},
                                 dir / "device", dir / "peer.log");
        dmtest::offerAsCom1(analyser);
        const std::string first = (out / "first.STD").string(), copy = (out / "copy.STD").string();
        ThroughReceive through;
        fx::clock::Manual clock;
        CDialmarkDlg& dialog = start();
        Person person(dialog, &clock, 25, 5);
        person.answer = deleting ? QMessageBox::Yes : QMessageBox::No; // No: a copy under the person's name
        selectFirst(dialog);
        WatchedWait wait(clock);
        wait.cancel = c.cancel;
        if (period) wait.cancelAfter_ms = 300; // the span's request gives up by itself a second after the window shows
        person.onWait = [&](CWaitDlg& w) { wait.seen(w); };
        bool returnLeft = false, returnSent = true, firstLeft = true;
        std::vector<std::string> rowsAfter;
        std::set<QWidget*> periodDialogs; // the from/to dialogs, each answered OK
        person.onWindow = [&](QWidget& w) {
            if (through.handled(w)) return;
            if (auto* span = qobject_cast<CSelectDateTimeDlg*>(&w)) {
                if (periodDialogs.insert(span).second)
                    QTimer::singleShot(0, span, [span] { QTest::mouseClick(span->findChild<QAbstractButton*>("1"), Qt::LeftButton); });
                return;
            }
            if (!qobject_cast<CDownFileKVRDlg*>(&w) || through.stage != 1) return;
            through.stage = 2;
            QTimer::singleShot(0, &w, [&, files = &w] {
                auto* button = files->findChild<QAbstractButton*>(c.button);
                const char* file = deleting ? "STD-PROG.EVE" : "STD-PROG.STD";
                ASSERT_TRUE(button);
                if (deleting) {
                    person.returnKey = true;
                    ASSERT_TRUE(clickRow(*files, file));
                    QTest::mouseClick(button, Qt::LeftButton);
                    person.returnKey = false;
                    returnLeft = std::filesystem::exists(dir / "device" / file);
                    returnSent = person.boxes.size() != 1 || person.boxes[0].returnPresses != "&No";
                }
                through.saveAs = first;
                ASSERT_TRUE(clickRow(*files, file));
                wait.pressed = button;
                wait.watching = true;
                QTest::mouseClick(button, Qt::LeftButton);
                wait.watching = false;
                firstLeft = std::filesystem::exists(first);
                through.saveAs = copy;
                ASSERT_TRUE(clickRow(*files, file));
                QTest::mouseClick(button, Qt::LeftButton);
                if (auto* list = files->findChild<QTreeWidget*>("1128"))
                    for (int i = 0; i < list->topLevelItemCount(); ++i)
                        rowsAfter.push_back((list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1)).toStdString());
                QTest::mouseClick(files->findChild<QAbstractButton*>("1"), Qt::LeftButton);
            });
        };
        QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
        const std::string log = fxtest::readText(dir / "peer.log");
        EXPECT_EQ(through.stage, 3) << log;
        expectDeviceWait(wait, c.cancel, period ? 2000 : 7000, person, c.said);
        EXPECT_EQ(periodDialogs.size(), period ? 1u : 0u) << "a from/to dialog came up in the wait or was missing";
        if (deleting) {
            EXPECT_TRUE(returnLeft) << "Return deleted the file";
            EXPECT_FALSE(returnSent) << "Return does not answer No";
            EXPECT_FALSE(std::filesystem::exists(dir / "device" / "STD-PROG.EVE")) << log;
            EXPECT_EQ(rowsAfter, std::vector<std::string>{"STD-PROG.STD 3000"});
        } else {
            EXPECT_FALSE(firstLeft) << "the unanswered download left a file";
            EXPECT_EQ(fxtest::readFile(copy), held) << log;
            std::sort(rowsAfter.begin(), rowsAfter.end());
            EXPECT_EQ(rowsAfter, (std::vector<std::string>{"STD-PROG.EVE 500", "STD-PROG.STD 3000"}));
        }
        EXPECT_EQ(fxtest::readFile(dir / "device" / "STD-PROG.STD"), held);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dmtest::holdsLine(analyser.slavePath()));
        program.reset();
    }
}

// The Kolvane meter's files window, its Download pressed while the meter leaves the presence test's requests
// unanswered: the main window paints all along, the wait says what it waits for and which of the eleven tries it
// is at, a second press meanwhile opens nothing more, and the wait's Cancel ends it within a second without a
// word or a file. Pressed again and waited out, the presence test gives up and the download saves the meter's
// file under the person's name byte for byte.
TEST_F(DialmarkShipped, TheKolvaneDownloadWaitsForASilentMeterWithTheWindowsPaintingAndItsCancelEndsIt) {
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    dmtest::writeDeviceList(6001);
    fxtest::Bytes tariffs(2000);
    for (size_t i = 0; i < tariffs.size(); ++i) tariffs[i] = uint8_t(i * 5 + 3);
    fxtest::TempDir dir, out;
    fxtest::writeFile(dir / "ZFIL_TAR.KLE", tariffs);
    // Its version (4:769) is read at the connection and as the live window starts; the presence test asks the same.
    auto meter = line({DEVSIM_PATH, "kolvane", "--address", "7", "--silent-from", "4:769:3"}, dir);
    const std::string first = (out / "first.KLE").string(), copy = (out / "copy.KLE").string();
    ThroughReceive through;
    fx::clock::Manual clock;
    CDialmarkDlg& dialog = start();
    Person person(dialog, &clock, 25, 5);
    person.answer = QMessageBox::No; // a copy under the person's name
    selectFirst(dialog);
    WatchedWait cancelled(clock), waitedOut(clock);
    cancelled.cancel = true;
    person.onWait = [&](CWaitDlg& w) {
        cancelled.seen(w);
        waitedOut.seen(w);
    };
    bool firstLeft = true;
    person.onWindow = [&](QWidget& w) {
        if (through.handled(w)) return;
        if (w.findChild<QTreeWidget*>("1128") == nullptr || through.stage != 1) return;
        through.stage = 2;
        QTimer::singleShot(0, &w, [&, files = &w] {
            auto* download = files->findChild<QAbstractButton*>("1002");
            ASSERT_TRUE(download);
            for (WatchedWait* wait : {&cancelled, &waitedOut}) {
                through.saveAs = wait == &cancelled ? first : copy;
                ASSERT_TRUE(clickRow(*files, "ZFIL_TAR.KLE"));
                wait->pressed = download;
                wait->watching = true;
                QTest::mouseClick(download, Qt::LeftButton);
                wait->watching = false;
                if (wait == &cancelled) firstLeft = std::filesystem::exists(first);
            }
            QTest::mouseClick(files->findChild<QAbstractButton*>("1"), Qt::LeftButton);
        });
    };
    QTest::mouseClick(toolButton(dialog, 51), Qt::LeftButton);
    const std::string log = fxtest::readText(dir / "peer.log");
    EXPECT_EQ(through.stage, 3) << log;
    for (const WatchedWait* wait : {&cancelled, &waitedOut})
        EXPECT_EQ(wait->waiting, "Feeder 1: waiting for the device's answer");
    ASSERT_GE(cancelled.cancelledAt, 0);
    ASSERT_GE(cancelled.endedAt, 0);
    EXPECT_LE(cancelled.endedAt - cancelled.cancelledAt, 1000);
    EXPECT_FALSE(firstLeft) << "the cancelled download left a file";
    ASSERT_FALSE(waitedOut.tries.empty());
    EXPECT_EQ(waitedOut.tries.front(), FormatText(5250, {"2", "11"}));
    EXPECT_EQ(waitedOut.tries.back(), FormatText(5250, {"11", "11"}));
    EXPECT_EQ(fxtest::readFile(copy), tariffs) << log;
    std::vector<QString> said;
    for (const auto& box : person.boxes) said.push_back(box.text);
    EXPECT_EQ(said, (std::vector<QString>{text(365), text(365)}));
    ASSERT_FALSE(person.painted.paints.empty());
    EXPECT_LE(person.longestWithoutPaint(), 100);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dmtest::holdsLine(meter->slavePath()));
}
