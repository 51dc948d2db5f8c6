#pragma once
// The window of a wait for a device, which both programs and the portables' plug-in show: what is awaited and a
// Cancel, on the screen only once the wait has lasted a second on the suite's clock; and the hold on a person's
// input to the window whose requests wait meanwhile.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QWidget;

namespace fx::ui {

// A wait shorter than this shows nothing but the wait cursor [ms].
constexpr int kWaitShownAfter_ms = 1000;

// What the program waits for, and Cancel (Escape as well), which rejects the window.
class WaitWindow : public QDialog {
public:
    WaitWindow(QWidget* owner, const QString& caption, const QString& what, const QString& cancel);
    QString What() const;
    // A second line under what is awaited (which try a retried request is at); empty hides it.
    void SetDetail(const QString& detail);
    QString Detail() const;

private:
    QLabel* what_;
    QLabel* detail_;
};

// Drops what a person does to one window (clicks, keys, the title bar's close) for its lifetime, while that
// window's requests wait; a close the program asks for goes through. Other windows (a wait's own) take input.
class InputHold : public QObject {
public:
    explicit InputHold(QWidget& window);
    ~InputHold() override;

protected:
    bool eventFilter(QObject* target, QEvent* e) override;

private:
    QWidget& window_;
};

// A wait polled between its slices (on the thread of the windows): once kWaitShownAfter_ms have passed on the
// suite's clock since it began, the window `make` gives is shown; Poll answers true once it was cancelled.
class PendingWait {
public:
    explicit PendingWait(std::function<WaitWindow*()> make);
    ~PendingWait();
    PendingWait(const PendingWait&) = delete;
    PendingWait& operator=(const PendingWait&) = delete;

    bool Poll();
    // Shows the window now (a wait whose time is kept by a timer of its own).
    void Show();
    bool Cancelled() const { return cancelled_; }

private:
    std::function<WaitWindow*()> make_;
    int64_t began_ms_;
    QPointer<WaitWindow> shown_;
    bool cancelled_ = false;
};

} // namespace fx::ui
