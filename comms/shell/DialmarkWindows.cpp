#include "comms/shell/DialmarkWindows.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QStyle>
#include <QEventLoop>

#include <atomic>
#include <thread>

void CBorder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CBorder::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Layout();
}

QRect ListBorderRect(const QRect& b, int borderWidth, int borderHeight, int captionHeight) {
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
        done = true;
        if (dispatcher) dispatcher->wakeUp();
    });
    QEventLoop loop;
    do loop.processEvents(QEventLoop::WaitForMoreEvents);
    while (!done);
    aside.join();
}
