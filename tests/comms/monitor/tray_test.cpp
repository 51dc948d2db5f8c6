// The automatic mode's window offscreen: the status window (no system tray there), and the tray's menu with a
// desktop that has a tray standing in.

#include "comms/devices/CDevice.h"
#include "comms/monitor/CAutoConnectWnd.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CVelmoraMenu.h"
#include "comms/shell/DialmarkClock.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <functional>

namespace {

void saveShot(QWidget& w, const char* name) {
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(w.grab().toImage().save(QString::fromStdString((dir / name).string())));
}

// One KVR analyser in the list, due at once on a Tuesday at 10:00.
struct OneKvr {
    CCfgDevice device{0};
    std::vector<CCfgDevice*> list{&device};
    OneKvr() {
        SetDialmarkCalendar(fx::datetime::Civil{2024, 3, 5, 10, 0, 0});
        device.SetName("Feeder");
        device.SetType(GetResourceSource()->LoadText(6000));
    }
    ~OneKvr() { SetDialmarkCalendar(std::nullopt); }
};

// A call's line on the suite's clock that nothing answers, the one KVR in the list, and a desktop with or without
// a system tray; all as before once it goes.
struct SilentCall {
    fx::clock::Manual clock;
    const OneKvr devices;
    const std::vector<CCfgDevice*>& list = devices.list;
    const std::function<bool()> desktop = CAutoConnectWnd::trayAvailable;
    std::shared_ptr<fx::comm::MemoryLine> line = std::make_shared<fx::comm::MemoryLine>(&clock);
    explicit SilentCall(bool tray) {
        CAutoConnectWnd::trayAvailable = [tray] { return tray; };
        fx::comm::setPortOpener([l = line](int, std::string*) { return l->open(); });
    }
    ~SilentCall() {
        fx::comm::setPortOpener({});
        CAutoConnectWnd::trayAvailable = desktop;
    }
    // The call's link, open on the line.
    static void open(CCommunication& link) {
        CCfgDeviceCommPar p;
        p.Comm = 1;
        EXPECT_EQ(link.Connect(p, false), 1);
    }
};

} // namespace

TEST(TrayWindow, StatusWindowCommandsAndMenu) {
    fx::clock::Manual clock;
    const OneKvr devices;
    const std::vector<CCfgDevice*>& list = devices.list;
    int made = 0;
    CAutoConnectWnd wnd(&list, [&made](CCfgDevice&, int family, const std::atomic<bool>&) -> std::unique_ptr<CDevice> {
        EXPECT_EQ(family, 6000);
        ++made;
        return nullptr;
    });
    QSignalSpy left(&wnd, &CAutoConnectWnd::leaveAutomaticMode);
    QSignalSpy exited(&wnd, &CAutoConnectWnd::exitProgram);
    wnd.Start();
    ASSERT_FALSE(wnd.UsesTray());
    EXPECT_TRUE(wnd.isVisible());
    EXPECT_EQ(wnd.Tip(), "Dialmark 1.7c: automatic calls");
    saveShot(wnd, "dialmark_tray_status.png");

    CVelmoraMenu* menu = wnd.TrayMenu();
    ASSERT_NE(menu->ItemById(57), nullptr);
    ASSERT_NE(menu->ItemById(75), nullptr);
    ASSERT_NE(menu->ItemById(58), nullptr);
    EXPECT_EQ(menu->defaultAction(), menu->ItemById(57));
    menu->adjustSize();
    saveShot(*menu, "dialmark_tray_menu.png");

    clock.advance(CAutoConnect::kFirstPass_ms); // a pass: the driver is asked for
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(wnd.Scheduler().IsPassPending());

    auto* manual = wnd.findChild<QPushButton*>("command57");
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->text(), "Ma&nual mode"); // not the device list's "No"
    QTest::mouseClick(manual, Qt::LeftButton);
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(wnd.isVisible());
    EXPECT_FALSE(wnd.Scheduler().IsPassPending());
    EXPECT_EQ(fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey).readDword("AutoDown").value_or(-1), 0);

    wnd.Scheduler().OnCommand(58);
    QApplication::processEvents();
    EXPECT_EQ(exited.count(), 1); // queued
    QApplication::restoreOverrideCursor();
}

namespace {

QPushButton* buttonReading(QWidget& w, const QString& text) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

} // namespace

// Manual mode chosen while a call runs: the box says what will happen, the click comes back at once so that the
// call goes on, and once it has ended the mode is left.
TEST(TrayWindow, ManualModeDuringACallSaysSoAndTheCallGoesOn) {
    fx::clock::Manual clock;
    const OneKvr devices;
    const std::vector<CCfgDevice*>& list = devices.list;
    CAutoConnectWnd* window = nullptr;
    bool clickCameBack = false, leftDuringTheCall = true;
    QString said;
    CAutoConnectWnd wnd(&list, [&](CCfgDevice&, int, const std::atomic<bool>&) -> std::unique_ptr<CDevice> {
        // The call is under way: the person presses Manual mode.
        QPushButton* manual = buttonReading(*window, "Ma&nual mode");
        EXPECT_NE(manual, nullptr);
        if (manual) QTest::mouseClick(manual, Qt::LeftButton);
        clickCameBack = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) said = box->text();
        leftDuringTheCall = !window->isVisible();
        return nullptr;
    });
    window = &wnd;
    QSignalSpy left(&wnd, &CAutoConnectWnd::leaveAutomaticMode);
    wnd.Start();
    ASSERT_FALSE(wnd.UsesTray());
    // The entries read what they do, in the status window and in the tray menu alike.
    for (const char* t : {"Ma&nual mode", "&Message log", "Close"})
        EXPECT_NE(buttonReading(wnd, t), nullptr) << t;
    EXPECT_EQ(wnd.TrayMenu()->ItemById(57)->text(), "Ma&nual mode");

    clock.advance(CAutoConnect::kFirstPass_ms);
    EXPECT_TRUE(clickCameBack);
    EXPECT_EQ(said, "Dialmark returns to the manual mode when the current call ends");
    EXPECT_FALSE(leftDuringTheCall);
    EXPECT_EQ(left.count(), 1); // after the call
    EXPECT_FALSE(wnd.Scheduler().IsPassPending());
    EXPECT_EQ(fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey).readDword("AutoDown").value_or(-1), 0);
    // The box stays until it is read, and Return closes it.
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    QPointer<QMessageBox> kept(box);
    box->activateWindow();
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
}

// A right click on the tray icon during a call: the call pumps its events (as a transfer does) and goes on while
// the menu is open; Manual mode chosen there is said without holding the call, and the mode ends after it.
TEST(TrayWindow, TheMenuOpenedDuringACallDoesNotHoldTheCall) {
    fx::clock::Manual clock;
    SetDialmarkCalendar(fx::datetime::Civil{2024, 3, 5, 10, 0, 0});
    const auto desktop = CAutoConnectWnd::trayAvailable;
    CAutoConnectWnd::trayAvailable = [] { return true; };
    CCfgDevice device(0);
    device.SetName("Feeder");
    device.SetType(GetResourceSource()->LoadText(6000));
    std::vector<CCfgDevice*> list{&device};
    CAutoConnectWnd* shown = nullptr;
    bool wentOn = false, menuOpen = false;
    QString item, box;
    CAutoConnectWnd wnd(&list, [&](CCfgDevice&, int, const std::atomic<bool>&) -> std::unique_ptr<CDevice> {
        // The click reaches the tray from the loop that the call's transfer pumps.
        QSystemTrayIcon* tray = shown->Tray();
        QMetaObject::invokeMethod(tray, [tray] { emit tray->activated(QSystemTrayIcon::Context); },
                                  Qt::QueuedConnection);
        // Were the menu run as a loop of its own here, only this guard would bring the call back.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        guard.start(5000);
        QCoreApplication::processEvents();
        wentOn = true;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        menuOpen = menu && menu->isVisible();
        if (!menuOpen) return nullptr;
        QAction* manual = menu->actions().value(0);
        item = manual ? manual->text() : QString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(manual).center());
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b->text();
        return nullptr; // the call goes on to its end (here: no driver)
    });
    shown = &wnd;
    QSignalSpy left(&wnd, &CAutoConnectWnd::leaveAutomaticMode);
    wnd.Start();
    ASSERT_TRUE(wnd.UsesTray());
    clock.advance(CAutoConnect::kFirstPass_ms);
    EXPECT_TRUE(wentOn);
    EXPECT_TRUE(menuOpen);
    EXPECT_EQ(item, "Ma&nual mode");
    EXPECT_EQ(box, "Dialmark returns to the manual mode when the current call ends");
    QApplication::processEvents();
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey).readDword("AutoDown").value_or(-1), 0);
    CAutoConnectWnd::trayAvailable = desktop;
    SetDialmarkCalendar(std::nullopt);
}

// A call waiting on a device that says nothing, its driver reading as drivers do, or on a file transfer whose
// sender never goes on: the tray's tip names the device being called, a right click opens the menu within a second
// on the suite's clock, the Manual mode chosen there comes back at once while the call goes on waiting, and the
// call ends by itself before the mode is left.
TEST(TrayWindow, WhileACallWaitsOnASilentDeviceOrAStalledTransferTheTipShowsAndTheMenuOpensWithinASecond) {
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "stalled transfer" : "silent device");
        SilentCall call(true);
        fx::clock::Manual& clock = call.clock;
        CAutoConnectWnd* shown = nullptr;
        int64_t clickedAt = -1, openedAt = -1, chosenAt = -1, endedAt = -1;
        int readsAfterTheChoice = 0;
        QString tip, item, box;
        CAutoConnectWnd wnd(&call.list, [&](CCfgDevice&, int, const std::atomic<bool>&) -> std::unique_ptr<CDevice> {
            CCommunication link;
            SilentCall::open(link);
            // The person: once the call has waited a while, a right click on the icon; in the menu, Manual mode.
            QTimer person;
            person.setInterval(1);
            QObject::connect(&person, &QTimer::timeout, [&] {
                if (clickedAt < 0 && clock.now_ms() >= 20000) {
                    clickedAt = clock.now_ms();
                    tip = shown->Tray()->toolTip();
                    QSystemTrayIcon* tray = shown->Tray();
                    emit tray->activated(QSystemTrayIcon::Context);
                    return;
                }
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (clickedAt < 0 || openedAt >= 0 || !menu || !menu->isVisible()) return;
                openedAt = clock.now_ms();
                QAction* manual = menu->actions().value(0);
                item = manual ? manual->text() : QString();
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(manual).center());
                chosenAt = clock.now_ms();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b->text();
            });
            person.start();
            if (transfer) {
                // The analyser was asked for a file and sends nothing of it.
                const auto local = std::filesystem::temp_directory_path() / "tray_test_stalled.EVE";
                EXPECT_NE(link.ReceiveFile(local.string(), false), 0);
                readsAfterTheChoice = chosenAt >= 0 && clock.now_ms() > chosenAt ? 1 : 0;
                EXPECT_FALSE(std::filesystem::exists(local));
            } else {
                // The driver asks a silent analyser again and again: ten replies that never come.
                for (int tries = 0; tries < 10; ++tries) {
                    uint8_t reply[64];
                    int n = 0;
                    EXPECT_FALSE(link.ReadLine(reply, n, 4000, 63));
                    if (chosenAt >= 0) ++readsAfterTheChoice;
                }
            }
            endedAt = clock.now_ms();
            return nullptr;
        });
        shown = &wnd;
        QSignalSpy left(&wnd, &CAutoConnectWnd::leaveAutomaticMode);
        wnd.Start();
        ASSERT_TRUE(wnd.UsesTray());
        const QString idle = wnd.Tray()->toolTip();
        clock.advance(CAutoConnect::kFirstPass_ms);
        ASSERT_GE(clickedAt, 0);
        EXPECT_EQ(tip, QStringLiteral("Calling Feeder"));
        ASSERT_GE(openedAt, 0);
        EXPECT_LE(openedAt - clickedAt, 1000);
        EXPECT_EQ(item, "Ma&nual mode");
        EXPECT_EQ(box, "Dialmark returns to the manual mode when the current call ends");
        // The choice came back inside the call's wait, and the call went on to its own end.
        EXPECT_LE(chosenAt - openedAt, 1000);
        EXPECT_GT(readsAfterTheChoice, 0);
        EXPECT_GE(endedAt, chosenAt);
        QApplication::processEvents();
        EXPECT_EQ(left.count(), 1);
        EXPECT_EQ(wnd.Tray()->toolTip(), idle);
    }
}

// A call whose request goes unanswered and is asked again, as the drivers ask: from the second try on, the
// status window says under the tip which try it is at, whole, and so does the tray's tip; the line goes once the
// request is no longer retried.
TEST(TrayWindow, TheWindowSaysWhichTryARetriedRequestOfTheCallIsAt) {
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray ? "tray" : "status window");
        SilentCall call(tray);
        CAutoConnectWnd* shown = nullptr;
        std::vector<std::string> seen; // each change of what the window shows under the tip
        bool whole = true;
        const auto look = [&] {
            std::string now;
            if (tray) {
                const QString tip = shown->Tray()->toolTip();
                now = tip.contains('\n') ? tip.section('\n', 1).toStdString() : std::string();
                if (!tip.startsWith(QStringLiteral("Calling Feeder"))) whole = false;
            } else if (auto* label = shown->findChild<QLabel*>("try"); label && label->isVisible()) {
                now = label->text().toStdString();
                if (label->width() < label->sizeHint().width()) whole = false;
            }
            if (now.find('%') != std::string::npos) whole = false;
            if (seen.empty() || seen.back() != now) seen.push_back(now);
        };
        CAutoConnectWnd wnd(&call.list, [&](CCfgDevice&, int, const std::atomic<bool>&) -> std::unique_ptr<CDevice> {
            CCommunication link;
            SilentCall::open(link);
            QTimer person;
            person.setInterval(1);
            QObject::connect(&person, &QTimer::timeout, look);
            person.start();
            // Three tries that the analyser leaves unanswered, 4 s each, then no more.
            for (int attempt = 1; attempt <= 3; ++attempt) {
                CLink::ReportTry(attempt, 3);
                uint8_t reply[64];
                int n = 0;
                EXPECT_FALSE(link.ReadLine(reply, n, 4000, 63));
                look();
            }
            CLink::ReportTry(0, 0);
            uint8_t reply[64];
            int n = 0;
            EXPECT_FALSE(link.ReadLine(reply, n, 1000, 63));
            look();
            return nullptr;
        });
        shown = &wnd;
        wnd.Start();
        ASSERT_EQ(wnd.UsesTray(), tray);
        call.clock.advance(CAutoConnect::kFirstPass_ms);
        EXPECT_EQ(seen, (std::vector<std::string>{"", "Try 2 of 3", "Try 3 of 3", ""}));
        EXPECT_TRUE(whole);
    }
}
