#pragma once
// The frame around a list (a border window with a caption strip) and the base of the dialogs that act as a main
// window: Escape does not close them, and the window's close asks CanClose first.

#include "platform/ui/wait.h"

#include <QDialog>
#include <QObject>
#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;

class CBorder : public QWidget {
    Q_OBJECT
public:
    explicit CBorder(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetFramed(QWidget* framed) { framed_ = framed; }
    QWidget* Framed() const { return framed_; }
    // Places the framed window; run after every resize.
    virtual void Layout() = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QWidget* framed_ = nullptr;
};

// The list inside its border, in the border's parent's coordinates: left + 2 x border width + 1, top + border
// height + caption height, right - 2 x border width - 1, bottom - 2 x border height - 1.
QRect ListBorderRect(const QRect& border, int borderWidth, int borderHeight, int captionHeight);

// The caption strip shows the border's window title.
class CListBorder : public CBorder {
    Q_OBJECT
public:
    using CBorder::CBorder;
    void Layout() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int borderWidth() const;
    int captionHeight() const;
};

class CApplicationMainDlg : public QDialog {
    Q_OBJECT
public:
    explicit CApplicationMainDlg(QWidget* parent = nullptr) : QDialog(parent) {}
    virtual bool CanClose() { return true; }

public slots:
    void reject() override {} // Escape does nothing

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Runs `call` (requests to a device, which may wait seconds for a reply) on a thread of its own and returns when
// it has ended; the calling GUI thread serves its events meanwhile, so that every window keeps painting and
// answering. At least one pass of the loop is made, even for a quick call.
void RunBesideEventLoop(const std::function<void()>& call);

// True on the thread of a RunBesideEventLoop call: the GUI thread serves its events until that thread ends, so
// the thread may wait for a box to be answered.
bool OnThreadBesideEventLoop();

// The window of a wait for a device, in Dialmark's words: what the program waits for, the try a retried request
// is at ("Try 2 of 3", from the second on), and Cancel.
class CWaitDlg : public fx::ui::WaitWindow {
    Q_OBJECT
public:
    CWaitDlg(QWidget* owner, const QString& what);
    // Empty while no request is retried.
    QString Try() const { return Detail(); }
    // attempt 0: nothing is retried now.
    void SetTry(int attempt, int tries);
};

class CCfgDevice;

// The text `id` of a device wait ("%s: receiving the setup"), naming `device`.
QString DeviceWaitText(int id, const CCfgDevice* device);

// A wait shorter than this shows nothing but the wait cursor [ms].
constexpr int kWaitShownAfter_ms = fx::ui::kWaitShownAfter_ms;

// Runs `call` (requests to a device, which may wait long for their replies) beside the event loop, with what a
// person does to `window` held meanwhile; once the call has taken kWaitShownAfter_ms on the suite's clock a
// CWaitDlg says `what`. Its Cancel stops the call's link waits (the call's thread has the stop as its
// CLink::StopOnThisThread token); the tries the call reports (CLink::ReportTry) show in it. False when the wait
// was cancelled. On a thread already beside the event loop
// the call simply runs.
bool RunDeviceWait(QWidget* window, const QString& what, const std::function<void()>& call);
