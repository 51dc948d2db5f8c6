#pragma once
// A person watching a recorder window's wait for its device: the shared wait window, once it shows, is read and
// its Cancel pressed; the suite's clock says when.

#include "platform/clock.h"
#include "tests/support/keys.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <set>

namespace fxtest {

// What a person sees of a wait for a device: the wait window, once the wait has lasted a second on the suite's
// clock, and what its Cancel leaves.
struct WaitSeen {
    int64_t shownAt_ms = -1;
    int64_t cancelledAt_ms = -1;
    QString caption, what, cancel;
    int shown = 0;
};

// Watches for the wait window while `act` runs (a timer of its own, served inside the wait) and presses its Cancel.
inline WaitSeen cancelTheWait(const std::function<void()>& act) {
    WaitSeen seen;
    std::set<QWidget*> windows; // each wait window that showed, a second one after the Cancel too
    QTimer person;
    person.setInterval(0);
    QObject::connect(&person, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->objectName() != QStringLiteral("CWaitDlg") || !windows.insert(w).second) continue;
            ++seen.shown;
            if (seen.cancelledAt_ms >= 0) continue;
            seen.shownAt_ms = fx::clock::now_ms();
            seen.caption = w->windowTitle();
            for (QLabel* l : w->findChildren<QLabel*>()) seen.what += l->text();
            auto* cancel = w->findChild<QPushButton*>();
            if (cancel == nullptr) return;
            seen.cancel = cancel->text();
            seen.cancelledAt_ms = fx::clock::now_ms();
            fxtest::clickOn(*cancel);
        }
    });
    person.start();
    act();
    person.stop();
    return seen;
}

inline bool aWaitWindowIsUp() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QStringLiteral("CWaitDlg")) return true;
    return false;
}

} // namespace fxtest
