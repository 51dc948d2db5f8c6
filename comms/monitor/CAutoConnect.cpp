/*
 * Decides which devices are due for an automatic call and makes those calls one at a time. Start()
 * arms a timer; the pass it starts tests the devices with IsCallDue() and CRetries, hands a due
 * one to the owner's runCall hook, saves the retry count and at its end arms the next pass. A call
 * serves events while it waits, so OnCommand() and OnWatchdog() can run in the middle of a pass.
 * They steer it through stop_, exitRequested_ and left_, which the pass reads once the call has
 * returned.
 */
#include "comms/monitor/CAutoConnect.h"

#include "comms/devices/CDevice.h"
#include "comms/setup/CRetries.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCfgDeviceDownload.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkClock.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/settings.h"

#include <cstdio>

namespace {

std::string text(int id) { return GetResourceSource()->LoadText(id); }

void logText(const std::string& line) {
    if (g_pHistoricFile) g_pHistoricFile->AddMessage(line);
}

// A date that does not exist is caught by the round trip: if 31 April comes back as 1 May, day and
// month no longer match.
bool validTime(const fx::datetime::Civil& t) {
    fx::datetime::Civil check;
    return t.hour >= 0 && t.hour <= 23 && fx::datetime::OleDate::fromCivil(t).toCivil(check) &&
           check.day == t.day && check.month == t.month;
}

int64_t dayNumber(const fx::datetime::Civil& t) { return fx::datetime::daysFromCivil(t.year, t.month, t.day); }

int64_t secondNumber(const fx::datetime::Civil& t) {
    // dayNumber() is 64-bit, which carries the product: 25000 days already give 2,160,000,000
    // seconds, more than a 32-bit int holds.
    return dayNumber(t) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// Daily: a later calendar date than the last call's (full dates, so that a call a year ago is due).
bool dailyDue(const CCfgDeviceDownload& d, const fx::datetime::Civil& now, const fx::datetime::Civil& last) {
    // Midnight counts, not 24 hours: after a call at 23:50 the device is due again from 00:00 if
    // that hour lies in the window.
    return dayNumber(now) > dayNumber(last) && IsInCallWindow(d, now);
}

} // namespace

std::string FillText(const std::string& text, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    // The text is read once and the arguments are never scanned, so a '%' in a device name is not
    // taken for a placeholder. A '%' at the very end has no letter after it and is copied as it
    // is.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == '%') out += '%';
        else if (c == 's' || c == 'd') {
            if (next < args.size()) out += args[next];
            ++next;
        } else {
            out += '%';
            out += c;
        }
    }
    return out;
}

bool IsInCallWindow(const CCfgDeviceDownload& d, const fx::datetime::Civil& time) {
    const int h = validTime(time) ? time.hour : -1;
    const int start = d.GetInterval1(), end = d.GetInterval2();
    // The end hour is outside: 8 to 18 takes 8 and 17 but not 18.
    if (end > start) return start <= h && h < end;
    if (end == start) return true;
    // Across midnight, 22 to 6 takes 23 by the first test and 3 by the second, and leaves out 12.
    // Without the h >= 0 guard an invalid time's -1 would pass as an hour before the end.
    return h >= start || (h >= 0 && h < end);
}

// Century years are leap years only when 400 divides them: 2000 gives 29, 2100 gives 28.
int GetDaysInFebruary(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : 28; }

int GetDaysInMonth(const fx::datetime::Civil& time) {
    if (!validTime(time)) return 30;
    switch (time.month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 2: return GetDaysInFebruary(time.year);
    default: return 30;
    }
}

bool IsCallDue(const CCfgDeviceDownload& d, const fx::datetime::Civil& now) {
    std::optional<std::string> stored;
    if (const auto key = fx::settings::Key::open(fx::settings::Scope::User, CRetries::kPCTimeKey))
        stored = key.readString(d.GetGuidText());
    fx::datetime::Civil last;
    // Without a stored call the schedule is not consulted: a new device is called as soon as its
    // window is open, not on its first set weekday or month day.
    if (!stored) return IsInCallWindow(d, now);
    if (!ParsePCTime(*stored, last)) {
        LogNote("PCTime of " + d.GetGuidText() + " is unreadable (\"" + *stored + "\"): taken as no call");
        return IsInCallWindow(d, now);
    }
    // A PC clock that was once ahead stored a call still to come: waiting for it would leave the device
    // uncalled, its memory filling, until that date.
    if (secondNumber(last) > secondNumber(now)) {
        LogNote("PCTime of " + d.GetGuidText() + " lies after now (\"" + *stored + "\"): taken as no call");
        return IsInCallWindow(d, now);
    }
    const int v = d.GetDownLoadValue();
    switch (d.GetDownLoadType()) {
    case 0: { // weekly, Sunday 0 or 7
        const int weekday = (GetWeekdayFromMonday(now.year, now.month, now.day) + 1) % 7;
        // Both sides are reduced to Sunday = 0, so 0 and 7 match the same day. The range test
        // keeps 8 from passing as Monday through 8 % 7 = 1.
        if (weekday != v % 7 || v < 0 || v > 7) return false;
        return dailyDue(d, now, last);
    }
    case 2: return dailyDue(d, now, last);
    case 1: { // monthly, 0 = the last day
        const int day = v == 0 ? GetDaysInMonth(now) : v;
        if (last.year != now.year) return IsInCallWindow(d, now);
        // A whole month went by without a call, so the set day no longer matters: a last call in
        // March and a now of 2 May give 3 + 1 < 5.
        if (last.month + 1 < now.month) return IsInCallWindow(d, now);
        // A later day than the set one will do too: with 15 and a last call in April, 15 May and
        // 20 May are both due. After a call in May the months are equal, and the rest of May is
        // not due.
        if (now.day >= day && last.month < now.month) return IsInCallWindow(d, now);
        return false;
    }
    case 3: // period [h]
        // With v = 6 and a last call at 08:00 the device is due from 14:00, or when the window
        // next opens after that.
        return secondNumber(now) >= secondNumber(last) + int64_t(v) * 3600 && IsInCallWindow(d, now);
    default: return false;
    }
}

// An unknown kind must give an empty string and not null, because TransferTip() builds a
// std::string from the result.
const char* FileKindName(int kind) {
    switch (kind) {
    case 1: case 16: return "STD";
    case 2: return "EVE";
    case 3: return "EVQ";
    case 4: return "H24";
    case 5: return "STP";
    case 6: return "WAT";
    case 17: return "MRX";
    case 18: return "MXT";
    case 19: return "MXX";
    case 20: return "MXE";
    case 21: return "MXP";
    case 33: return "ZFL_CORH";
    case 34: return "ZFL_CORP";
    case 35: return "ZFIL_TAR";
    case 36: return "ZFIL_EVE";
    default: return "";
    }
}

// The device list is kept by pointer and must outlive the scheduler. Both timers are single shot:
// a pass may outlast the interval, so OnPassTimer() arms the next one itself when it is done.
CAutoConnect::CAutoConnect(const std::vector<CCfgDevice*>* devices, Hooks hooks)
    : devices_(devices), hooks_(std::move(hooks)) {
    passTimer_.setSingleShot(true);
    passTimer_.onTimeout([this] { OnPassTimer(); });
    watchdog_.setSingleShot(true);
    watchdog_.onTimeout([this] { OnWatchdog(); });
}

CAutoConnect::~CAutoConnect() {
    passTimer_.stop();
    watchdog_.stop();
    currentDevice_ = nullptr;
}

std::string CAutoConnect::IdleTip() { return FillText(text(373), {"1.7c"}); }

void CAutoConnect::SetTip(const std::string& tip, int icon) {
    if (hooks_.setTip) hooks_.setTip(tip.substr(0, 127), icon);
}

void CAutoConnect::Start() {
    left_ = false;
    SetTip(IdleTip(), 207);
    passTimer_.start(kFirstPass_ms);
}

void CAutoConnect::OnPassTimer() {
    passTimer_.stop();
    // A pass entered from a running call's event handling would overwrite that call's
    // currentDevice_ and stop_.
    if (busy_) return;
    exitRequested_ = false;
    // The loop holds iterators into the owner's list while calls serve events, so the list must
    // not gain or lose devices before the pass ends.
    for (CCfgDevice* device : *devices_) {
        watchdog_.stop();
        const CCfgDeviceDownload& d = device->Download();
        if (!d.GetAutomaticDownLoad()) continue;
        callFailed_ = false;
        if (!IsCallDue(d, DialmarkNow())) continue;
        CRetries retries(d);
        logText(FillText("**%s %s (%s)", {text(375), device->GetName(), d.GetIdentifier()}));
        if (!retries.CanRetry()) {
            if (!retries.IsAtMaximum()) logText(text(413));
            logText(text(377));
            continue;
        }
        SetTip(FillText(text(376), {device->GetName()}), 206);
        busy_ = true;
        currentDevice_ = device;
        stop_ = false; // each call starts unstopped
        watchdog_.start(kWatchdog_ms);
        {
            // Every wait of the call (the dial and the connect included) serves the events and ends at the
            // stop: the watchdog and the tray's commands reach it while a device is silent.
            const CLink::StopOnThisThread callStop(&stop_);
            const CLink::TriesOnThisThread callTries(&tried_);
            // Failure is reported through SetCallFailed(), not by the return value: a null driver
            // only leaves nothing to disconnect. The stop and try tokens stay in force during the
            // disconnect and the pause, and the driver is destroyed before them.
            std::unique_ptr<CDevice> driver = hooks_.runCall ? hooks_.runCall(*device) : nullptr;
            if (driver) {
                driver->Disconnect(true);
                if (hooks_.pause) hooks_.pause(kAfterDisconnect_ms);
                driver.reset();
            }
        }
        watchdog_.stop();
        tried_ = 0;
        // A call stopped by the watchdog or the exit did not complete: it is not taken as done.
        if (callFailed_ || stop_) ++retries;
        else retries = 0;
        if (!retries.CanRetry()) logText(text(413));
        retries.Save();
        callFailed_ = false;
        currentFileKind_ = 0;
        logText(text(377));
        busy_ = false;
        currentDevice_ = nullptr;
        SetTip(IdleTip(), 207);
        if (exitRequested_) break;
    }
    // Tested before exitRequested_, because the exit command sets both: otherwise leaving the
    // program would run the leaveMode hook and bring the main dialog back.
    if (left_) return; // the program is exiting
    if (exitRequested_) LeaveAutomaticMode();
    else passTimer_.start(kPass_ms);
}

void CAutoConnect::OnWatchdog() {
    watchdog_.stop();
    logText(text(654));
    // This only asks: the call ends when it next looks at the token, and the pass then counts it
    // as failed.
    stop_ = true;
}

void CAutoConnect::LeaveAutomaticMode() {
    passTimer_.stop();
    watchdog_.stop();
    stop_ = false;
    left_ = true;
    // Keep this the last step, here and in the callers: the owner may destroy the scheduler once
    // the mode has ended.
    if (hooks_.leaveMode) hooks_.leaveMode();
}

void CAutoConnect::OnCommand(int command) {
    switch (command) {
    case 57: // manual mode: at once when idle, after the current device when busy
        fx::settings::Key::create(fx::settings::Scope::User, kDialmarkKey).writeDword("AutoDown", 0);
        // stop_ is left alone, so the call in progress runs to its end. exitRequested_ then breaks
        // the pass, and OnPassTimer() leaves the mode.
        if (busy_) {
            if (hooks_.showClosingMessage) hooks_.showClosingMessage();
            exitRequested_ = true;
        } else {
            LeaveAutomaticMode();
        }
        break;
    case 58: // exit the program; the call in progress stops at its next check
        stop_ = true;
        passTimer_.stop();
        watchdog_.stop();
        left_ = true;
        exitRequested_ = true;
        if (hooks_.exitProgram) hooks_.exitProgram();
        break;
    case 75:
        if (g_pHistoricFile) g_pHistoricFile->ShowInNotepad();
        break;
    default: break;
    }
}

std::string CAutoConnect::TransferTip(int percent) const {
    // The call sets the kind through SetCurrentFileKind() and the pass clears it afterwards, so
    // the idle tip shows until a step has named its file.
    if (currentFileKind_ == 0 || !currentDevice_) return IdleTip();
    return FillText(text(503), {currentDevice_->GetName(), FileKindName(currentFileKind_), std::to_string(percent)})
        .substr(0, 127);
}
