#pragma once
// The automatic mode's scheduler: every pass walks the device list, calls each device that is due by its
// schedule and call window, one after the other, each under a two-hour watchdog, and counts failed calls
// (CRetries). Passes run on the platform clock: the first 10 s after Start, later ones 60 s after the end of the
// previous pass. The call itself, the pauses, the tray tip and the way back to the main dialog come from the
// window that owns the scheduler (or from a test).
//
// Each call gets a fresh stop token, which only the scheduler sets (watchdog, exit) and nothing else clears;
// leaving the mode clears it, so that later manual work is not stopped by it.

#include "platform/clock.h"
#include "platform/datetime.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCfgDevice;
class CCfgDeviceDownload;
class CDevice;

// The hour of `time` inside the download settings' call window (interval1 to interval2, across midnight when
// the end is before the start; equal ends: always); an invalid time has hour -1.
bool IsInCallWindow(const CCfgDeviceDownload& download, const fx::datetime::Civil& time);
// Whether the device is due at `now` by its last call (PCTime) and its schedule. A PCTime that does not parse
// counts as none and is logged.
bool IsCallDue(const CCfgDeviceDownload& download, const fx::datetime::Civil& now);
int GetDaysInMonth(const fx::datetime::Civil& time); // 30 for an invalid time
int GetDaysInFebruary(int year);

// The file kind's name for the tray tip ("STD", "EVE", ...); empty for an unknown kind.
const char* FileKindName(int kind);

class CAutoConnect {
public:
    struct Hooks {
        // One call (the automatic call run). It sets the failure flag through SetCallFailed, checks StopToken at
        // each step and answers the driver it leaves connected (or none).
        std::function<std::unique_ptr<CDevice>(CCfgDevice& device)> runCall;
        // A pause [ms] that keeps the event loop running (the owner's nested loop); tests advance the clock.
        std::function<void(int ms)> pause;
        // The tray tip and its icon (206 during a call, 207 idle).
        std::function<void(const std::string& tip, int icon)> setTip;
        // The tray icon goes and the main dialog comes back (the mode has ended).
        std::function<void()> leaveMode;
        // Message 5027, shown while the window is brought forward.
        std::function<void()> showClosingMessage;
        // The main dialog's exit command.
        std::function<void()> exitProgram;
    };

    CAutoConnect(const std::vector<CCfgDevice*>* devices, Hooks hooks);
    virtual ~CAutoConnect();
    CAutoConnect(const CAutoConnect&) = delete;
    CAutoConnect& operator=(const CAutoConnect&) = delete;

    // The idle tip and the first pass 10 s from now.
    void Start();
    // Tray commands: 57 manual mode, 58 exit, 75 the message log.
    void OnCommand(int command);
    // The tip while a step runs (text 503 with the device, the file kind and the percentage).
    std::string TransferTip(int percent) const;

    const std::atomic<bool>& StopToken() const { return stop_; }
    void SetCallFailed() { callFailed_ = true; }
    bool CallFailed() const { return callFailed_; }
    // The owner's pause (the event loop keeps running); nothing without one.
    void Pause(int ms) const {
        if (hooks_.pause) hooks_.pause(ms);
    }
    // The tip of the step in progress.
    void ShowTransferTip(int percent) { SetTip(TransferTip(percent), 206); }
    void SetCurrentFileKind(int kind) { currentFileKind_ = kind; }
    int CurrentFileKind() const { return currentFileKind_; }
    bool IsBusy() const { return busy_; }
    bool IsPassPending() const { return passTimer_.isActive(); }
    const CCfgDevice* CurrentDevice() const { return currentDevice_; }
    // The try a retried request of the call in progress is at: attempt x 1000 + tries (CLink::ReportTry), 0 for none.
    int Tried() const { return tried_; }

    static constexpr int kFirstPass_ms = 10000;
    static constexpr int kPass_ms = 60000;
    static constexpr int kWatchdog_ms = 7200000;
    static constexpr int kAfterDisconnect_ms = 1000;

    // The idle tip: text 373 with the program version.
    static std::string IdleTip();

private:
    void OnPassTimer();
    void OnWatchdog();
    void LeaveAutomaticMode();
    void SetTip(const std::string& tip, int icon);

    const std::vector<CCfgDevice*>* devices_;
    Hooks hooks_;
    bool busy_ = false;
    bool exitRequested_ = true;
    bool callFailed_ = false;
    bool left_ = false;
    int currentFileKind_ = 0;
    CCfgDevice* currentDevice_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<int> tried_{0};
    fx::Timer passTimer_;
    fx::Timer watchdog_;
};

// A language text with its "%s" and "%d" filled in order from `args` and "%%" as '%'; a missing argument is
// left empty, so that a damaged text never reads past what it was given.
std::string FillText(const std::string& text, const std::vector<std::string>& args);
