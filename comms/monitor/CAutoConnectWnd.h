#pragma once
// The automatic mode's window: the tray icon (its tip cut to 127 characters; idle icon 207, 206 during a call)
// and its menu (57 manual mode, 75 the message log, 58 exit), over the scheduler and the call run. Without a
// system tray a small status window shows the tip and offers the same three commands. Under the tip, both say
// which try a retried request of the call is at ("Try 2 of 3"), from the second try on.

#include "comms/monitor/CAutoCall.h"
#include "comms/monitor/CAutoConnect.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CVelmoraMenu;
class QLabel;

class CAutoConnectWnd : public QWidget {
    Q_OBJECT
public:
    CAutoConnectWnd(const std::vector<CCfgDevice*>* devices, CAutoCall::DriverFactory drivers,
                    QWidget* parent = nullptr);
    ~CAutoConnectWnd() override;

    // Adds the tray icon (or shows the status window) and arms the first pass.
    void Start();
    CAutoConnect& Scheduler() { return *scheduler_; }
    // The tray menu as it is shown (made again each time, as on every right click).
    CVelmoraMenu* TrayMenu();
    bool UsesTray() const { return tray_ != nullptr; }
    QSystemTrayIcon* Tray() const { return tray_; }
    // Whether the desktop has a system tray (tests stand in for a desktop that has one).
    static std::function<bool()> trayAvailable;
    QString Tip() const { return tip_; }

signals:
    // The mode has ended: the main dialog comes back and destroys this window.
    void leaveAutomaticMode();
    // The main dialog's exit command.
    void exitProgram();

private:
    void SetTrayTip(const std::string& tip, int icon);
    void ShowTry(int tried);
    // The tray's tool tip: the tip, and the try line under it, within 127 characters.
    QString TrayToolTip() const;
    void Pause(int ms);
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void RemoveTrayIcon();
    void ShowClosingMessage();

    std::unique_ptr<CAutoConnect> scheduler_;
    std::unique_ptr<CAutoCall> call_;
    QSystemTrayIcon* tray_ = nullptr;
    QPointer<CVelmoraMenu> trayMenu_;
    QLabel* status_ = nullptr;
    QLabel* try_ = nullptr;
    QString tip_;
    QString tryLine_; // which try a retried request of the call is at ("Try 2 of 2"); empty while none is
    fx::Timer progress_; // the tip follows the transfer while a step runs
    fx::Timer tries_;    // and the try line the call's retries
};
