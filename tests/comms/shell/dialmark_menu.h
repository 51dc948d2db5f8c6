#pragma once
// Opens the main dialog's Devices menu from the menu bar and clicks the item of a command, as the mouse does.

#include "comms/shell/CVelmoraMenu.h"
#include "comms/shell/app/CDialmarkDlg.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>

namespace dmtest {

inline void devicesMenuCommand(CDialmarkDlg& dialog, int command) {
    auto* bar = dialog.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* devices = bar->actions().front();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(devices).center());
    auto* menu = qobject_cast<CVelmoraMenu*>(devices->menu());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* item = menu->ItemById(command);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

} // namespace dmtest
