/*
 * Lays a list into its border and paints that border, and keeps the GUI thread serving events
 * while a device call runs on a worker thread. RunDeviceWait builds on RunBesideEventLoop: a timer
 * on the GUI side shows a CWaitDlg if the call lasts, and two atomics connect the threads, one
 * carrying the cancel to the worker, the other bringing its try count back. A thread-local flag
 * marks the worker, so a wait begun there runs its call in place instead of starting another
 * thread and loop.
 */
#include "comms/shell/DialmarkWindows.h"

#include "comms/shell/CCommunication.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/FormatText.h"
#include "platform/strings.h"
#include "platform/clock.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QStyle>
#include <QEventLoop>
#include <QPointer>

#include <atomic>
#include <optional>
#include <thread>

void CBorder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CBorder::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The framed window may be a sibling placed in the parent's coordinates, so it does not follow
    // the border by itself.
    Layout();
}

QRect ListBorderRect(const QRect& b, int borderWidth, int borderHeight, int captionHeight) {
    // Both corners are inclusive. A 100 x 200 border at (10, 10) with border sizes 2 and caption
    // 20 gives a list from (15, 32) to (104, 204).
    return QRect(QPoint(b.left() + 2 * borderWidth + 1, b.top() + borderHeight + captionHeight),
                 QPoint(b.right() - 2 * borderWidth - 1, b.bottom() - 2 * borderHeight - 1));
}

int CListBorder::borderWidth() const { return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this); }

int CListBorder::captionHeight() const { return fontMetrics().height() + 4; }

void CListBorder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = borderWidth();
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
    const int b = borderWidth();
    const QRect caption(b, b, width() - 2 * b, captionHeight());
    p.fillRect(caption, palette().color(QPalette::Dark));
    p.setPen(palette().color(QPalette::BrightText));
    p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
}

void CListBorder::Layout() {
    QWidget* list = Framed();
    if (!list)
        return;
    const int border = borderWidth();
    const QRect r = ListBorderRect(geometry(), border, border, captionHeight());
    // The list is a sibling of the border (both in the border's parent).
    list->setGeometry(list->parentWidget() == this ? r.translated(-geometry().topLeft()) : r);
}

void CApplicationMainDlg::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // done() is called directly because reject() is empty here, and QDialog's own close handling
    // goes through reject().
    done(QDialog::Rejected);
}

namespace {
thread_local bool t_besideEventLoop = false;
} // namespace

bool OnThreadBesideEventLoop() { return t_besideEventLoop; }

void RunBesideEventLoop(const std::function<void()>& call) {
    // The worker only wakes the loop: an event it posted would be made on its thread and freed on this one,
    // through Qt's locks, which the thread sanitizer cannot see.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    std::atomic<bool> done{false};
    std::thread aside([&] {
        t_besideEventLoop = true;
        call();
        // Set before the wake-up: in the other order the loop could wake, still read false and
        // sleep again with nothing left to wake it.
        done = true;
        if (dispatcher) dispatcher->wakeUp();
    });
    QEventLoop loop;
    do loop.processEvents(QEventLoop::WaitForMoreEvents);
    while (!done);
    // The worker may still be inside wakeUp() when the loop ends; joining keeps the locals it
    // captured by reference alive until it has finished.
    aside.join();
}

CWaitDlg::CWaitDlg(QWidget* owner, const QString& what)
    : fx::ui::WaitWindow(owner, QString::fromStdString(GetResourceSource()->LoadText(207)), what,
                         QString::fromStdString(GetResourceSource()->LoadText(209))) {}

void CWaitDlg::SetTry(int attempt, int tries) { SetDetail(QString::fromStdString(TryText(attempt, tries))); }

QString DeviceWaitText(int id, const CCfgDevice* device) {
    const std::string name = device ? fx::strings::cp1252ToUtf8(device->GetName()) : std::string();
    return QString::fromStdString(FormatText(id, {name}));
}

bool RunDeviceWait(QWidget* window, const QString& what, const std::function<void()>& call) {
    if (OnThreadBesideEventLoop()) {
        call();
        return !CLink::ThreadStopRequested();
    }
    std::atomic<bool> stop{false};
    // Try 2 of 3 arrives as 2003 and is split by / 1000 and % 1000, so the number of tries must
    // stay below 1000.
    std::atomic<int> tried{0}; // attempt x 1000 + tries (CLink::ReportTry)
    std::optional<fx::ui::InputHold> hold;
    if (window) hold.emplace(*window);
    QPointer<CWaitDlg> shown;
    QObject here; // the window is made on this thread, and not once the wait is over
    const auto showTry = [&] {
        if (shown) shown->SetTry(tried / 1000, tried % 1000);
    };
    fx::Timer later, retried;
    later.setSingleShot(true);
    // Through `here` the window code runs at once on the GUI thread and is queued from another
    // one; what is still queued when `here` is destroyed is dropped.
    later.onTimeout([&] {
        // A manual clock may be advanced by the call's own thread (a test's line).
        QMetaObject::invokeMethod(&here, [&] {
            if (shown) return;
            shown = new CWaitDlg(window, what);
            QObject::connect(shown.data(), &QDialog::rejected, [&stop] { stop = true; });
            showTry();
            shown->show();
            retried.start();
        });
    });
    // The worker must not touch the widget, so the window polls the atomic ten times a second.
    retried.setInterval(100);
    retried.onTimeout([&] { QMetaObject::invokeMethod(&here, showTry); });
    later.start(kWaitShownAfter_ms);
    RunBesideEventLoop([&] {
        // Both tokens are made inside the lambda because they apply to the thread that constructs
        // them.
        const CLink::StopOnThisThread token(&stop);
        const CLink::TriesOnThisThread tries(&tried);
        call();
    });
    later.stop();
    retried.stop();
    delete shown.data();
    // Cancel sets a flag and does not interrupt the call, so the answer is false even when the
    // call still ran to its end.
    return !stop;
}
