// The automatic mode's window offscreen (no system tray there: the status window).

#include "comms/devices/CDevice.h"
#include "comms/monitor/CAutoConnectWnd.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CVelmoraMenu.h"
#include "comms/shell/DialmarkClock.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

namespace {

void saveShot(QWidget& w, const char* name) {
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(w.grab().toImage().save(QString::fromStdString((dir / name).string())));
}

} // namespace

TEST(TrayWindow, StatusWindowCommandsAndMenu) {
    fx::clock::Manual clock;
    SetDialmarkCalendar(fx::datetime::Civil{2024, 3, 5, 10, 0, 0});
    CCfgDevice device(0);
    device.SetName("Feeder");
    device.SetType(GetResourceSource()->LoadText(6000));
    std::vector<CCfgDevice*> list{&device};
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
    QTest::mouseClick(manual, Qt::LeftButton);
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(wnd.isVisible());
    EXPECT_FALSE(wnd.Scheduler().IsPassPending());
    EXPECT_EQ(fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey).readDword("AutoDown").value_or(-1), 0);

    wnd.Scheduler().OnCommand(58);
    QApplication::processEvents();
    EXPECT_EQ(exited.count(), 1); // queued
    QApplication::restoreOverrideCursor();
    SetDialmarkCalendar(std::nullopt);
}
