/*
 * Opens the device dialogs, supplies drivers by family and waits during a restart, each through a
 * replaceable hook. An installed runner or waiter takes the whole call; otherwise the built-in
 * code below does the work. For dialogs without a case of their own it turns to the registered
 * openers, and a registered driver factory comes before the built-in one. The hooks are shared by
 * the whole program and have no lock, so they should be set and used from one thread.
 */
#include "comms/setup/ui/SetupDeviceButtons.h"

#include "comms/devices/CDeviceMRXD.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "comms/shell/DialmarkDialogs.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <map>

namespace {

// The hooks are local statics, created at first use, so a registration made during another file's
// static initialisation already finds them.
DeviceDialogRunner& runner() {
    static DeviceDialogRunner r;
    return r;
}
std::map<DeviceDialog, std::function<DeviceDialogResult(CDevice&, CCfgDevice&, QWidget*)>>& registered() {
    static std::map<DeviceDialog, std::function<DeviceDialogResult(CDevice&, CCfgDevice&, QWidget*)>> m;
    return m;
}
std::map<int, SetupDriverFactory>& drivers() {
    static std::map<int, SetupDriverFactory> m;
    return m;
}
RestartWaiter& waiter() {
    static RestartWaiter w;
    return w;
}

fx::datetime::Civil civil(const fx::datetime::OleDate& d) {
    fx::datetime::Civil c;
    d.toCivil(c);
    return c;
}

// The summer/winter changes as the KVR record keeps them: the current year's, then the next year's.
ChangeDates datesOf(const CSetupKVR& kvr) {
    ChangeDates d;
    d.currentOn = kvr.CurrentDate;
    d.nextOn = kvr.NextDate;
    d.currentForward = civil(kvr.ChangeDate1);
    d.currentBack = civil(kvr.ChangeDate2);
    d.nextForward = civil(kvr.ChangeDate3);
    d.nextBack = civil(kvr.ChangeDate4);
    return d;
}

// The reverse of datesOf: dates 1 and 2 are the current year's forward and back, 3 and 4 the next
// year's. Both functions must keep the same pairing, or opening and storing would swap dates.
void store(CSetupKVR& kvr, const ChangeDates& d) {
    kvr.CurrentDate = d.currentOn;
    kvr.NextDate = d.nextOn;
    kvr.SetChangeDate1(fx::datetime::OleDate::fromCivil(d.currentForward));
    kvr.SetChangeDate2(fx::datetime::OleDate::fromCivil(d.currentBack));
    kvr.SetChangeDate3(fx::datetime::OleDate::fromCivil(d.nextForward));
    kvr.SetChangeDate4(fx::datetime::OleDate::fromCivil(d.nextBack));
}

DeviceDialogResult realDialog(DeviceDialog kind, CDevice& driver, CCfgDevice& device, QWidget* owner) {
    DeviceDialogResult r;
    switch (kind) {
    case DeviceDialog::Clock:
    case DeviceDialog::ClockWithChangeDates: {
        const bool dates = kind == DeviceDialog::ClockWithChangeDates;
        CSendDateTimeDlg dlg(driver, dates, owner);
        // Null when the record is not a KVR one; the dialog then opens without dates from the
        // record and nothing is written back.
        auto* kvr = dynamic_cast<CSetupKVR*>(device.Specific());
        if (dates && kvr) {
            dlg.SetChangeDates(datesOf(*kvr));
            // The raw pointer is good for as long as it is needed: the dialog runs and ends inside
            // this block, while the caller holds the device.
            dlg.OnStoreChangeDates([kvr](const ChangeDates& d) { store(*kvr, d); });
        }
        r.ok = dlg.exec() == QDialog::Accepted;
        return r;
    }
    case DeviceDialog::KvrPassword: {
        CPwdChangeDlg dlg(driver, owner);
        r.ok = dlg.exec() == QDialog::Accepted;
        // Read whether or not the dialog was accepted, so `remember` has a meaning only together
        // with `ok`.
        r.remember = dlg.Remember();
        return r;
    }
    case DeviceDialog::PinModem: {
        CPinChangeDlg dlg(driver, owner);
        r.ok = dlg.exec() == QDialog::Accepted;
        return r;
    }
    case DeviceDialog::Pin232: {
        CPinChange232Dlg dlg(driver, owner);
        r.ok = dlg.exec() == QDialog::Accepted;
        return r;
    }
    case DeviceDialog::RestartDone: {
        CMessageOK dlg(owner, 207, 328, 669);
        r.ok = dlg.exec() == QDialog::Accepted;
        return r;
    }
    default:
        // Reached only by kinds without a case above, so an opener registered for Clock, for
        // instance, is not used here. A missing or empty opener gives the default result, which
        // looks the same as a cancelled dialog.
        if (auto it = registered().find(kind); it != registered().end() && it->second)
            return it->second(driver, device, owner);
        return r;
    }
}

} // namespace

// Returning the previous runner lets a caller put it back afterwards. The moved-from value is
// overwritten at once, so it is never called.
DeviceDialogRunner SetDeviceDialogRunner(DeviceDialogRunner r) {
    DeviceDialogRunner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

void RegisterDeviceDialog(DeviceDialog kind, std::function<DeviceDialogResult(CDevice&, CCfgDevice&, QWidget*)> open) {
    registered()[kind] = std::move(open);
}

DeviceDialogResult RunDeviceDialog(DeviceDialog kind, CDevice& driver, CCfgDevice& device, QWidget* owner) {
    if (runner())
        return runner()(kind, driver, device, owner);
    return realDialog(kind, driver, device, owner);
}

void SetSetupDriverFactory(int family, SetupDriverFactory factory) { drivers()[family] = std::move(factory); }

// An entry wins even when it is empty: storing an empty factory for 6002 hides the built-in one.
// The result is empty for an unknown family, and calling an empty std::function throws, so test it
// first.
SetupDriverFactory SetupDriver(int family) {
    if (auto it = drivers().find(family); it != drivers().end())
        return it->second;
    if (family == 6002)
        return [](CCfgDevice& device, CLink* link) -> std::unique_ptr<CDevice> {
            return link ? std::make_unique<CDeviceMRXD>(device, *link) : std::make_unique<CDeviceMRXD>(device);
        };
    return {};
}

RestartWaiter SetRestartWaiter(RestartWaiter w) {
    RestartWaiter previous = std::move(waiter());
    waiter() = std::move(w);
    return previous;
}

// Runs a local event loop that two timers can end. Only `due` sets `done`, so leaving by cancel
// returns false. In a wait of 1000 ms, a cancel at 350 ms is noticed at about 400 ms, the next
// look.
bool RestartWait(int ms, const std::function<bool()>& cancelled) {
    if (waiter())
        return waiter()(ms, cancelled);
    QEventLoop loop;
    bool done = false;
    // Declared after `loop` and `done`, which its callback refers to, so the timer is destroyed
    // before them.
    fx::Timer due;
    due.setSingleShot(true);
    due.onTimeout([&] {
        done = true;
        loop.quit();
    });
    due.start(ms);
    // The user's Cancel is looked at between events.
    fx::Timer look;
    look.setSingleShot(false);
    look.onTimeout([&] {
        // An empty `cancelled` is allowed and means that the wait just runs its full time.
        if (cancelled && cancelled())
            loop.quit();
    });
    look.start(100);
    loop.exec();
    return done;
}
