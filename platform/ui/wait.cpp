/*
 * Shows that a device is being waited for and lets a person cancel. PendingWait notes the clock
 * when it is made; the waiting code polls it between slices, and once the wait is long enough it
 * has its factory build a WaitWindow. Rejecting that dialog sets a flag, which the next Poll
 * returns. InputHold is a separate event filter on the application that works for as long as the
 * object lives.
 */
#include "platform/ui/wait.h"

#include "platform/clock.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace fx::ui {

WaitWindow::WaitWindow(QWidget* owner, const QString& caption, const QString& what, const QString& cancel)
    : QDialog(owner) {
    setObjectName(QStringLiteral("CWaitDlg"));
    setWindowTitle(caption);
    what_ = new QLabel(what, this);
    what_->setTextFormat(Qt::PlainText); // device names are shown as they are
    what_->setMinimumWidth(260);
    auto* button = new QPushButton(cancel, this);
    button->setObjectName(QStringLiteral("2"));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    row->addStretch();
    detail_ = new QLabel(this);
    detail_->setTextFormat(Qt::PlainText);
    detail_->hide();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(what_);
    outer->addWidget(detail_);
    outer->addLayout(row);
}

QString WaitWindow::What() const { return what_->text(); }

void WaitWindow::SetDetail(const QString& detail) {
    detail_->setText(detail);
    detail_->setVisible(!detail.isEmpty());
}

// isVisible is also false while the dialog itself is not on the screen, so a detail set before
// show reads as empty until then.
QString WaitWindow::Detail() const { return detail_->isVisible() ? detail_->text() : QString(); }

// The filter sits on the application because events go to the child widget hit or focused, which a
// filter on the window itself would not see.
InputHold::InputHold(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
InputHold::~InputHold() { qApp->removeEventFilter(this); }

bool InputHold::eventFilter(QObject* target, QEvent* e) {
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget || widget->window() != &window_) return false;
    switch (e->type()) {
    case QEvent::Close:
        // The person's close (the title bar's button) waits; a close the program asks for goes through.
        if (!e->spontaneous()) return false;
        e->ignore();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

PendingWait::PendingWait(std::function<WaitWindow*()> make)
    : make_(std::move(make)), began_ms_(fx::clock::now_ms()) {}

// The QPointer is null if the dialog's owner deleted it first, and deleting null does nothing.
PendingWait::~PendingWait() { delete shown_.data(); }

bool PendingWait::Poll() {
    if (!shown_ && !cancelled_ && fx::clock::now_ms() - began_ms_ >= kWaitShownAfter_ms) Show();
    return cancelled_;
}

void PendingWait::Show() {
    if (shown_ || cancelled_) return;
    shown_ = make_();
    QObject::connect(shown_.data(), &QDialog::rejected, [this] { cancelled_ = true; });
    shown_->show();
}

} // namespace fx::ui
