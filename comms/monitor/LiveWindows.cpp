/*
 * Runs the live monitoring windows of a connected device. RunLiveConnection builds the hooks that
 * CMonitoring works through and starts it; the runWindow hook leads back into RunLiveWindow with a
 * window id and a driver. RunLiveWindow checks that the driver is of the class the id needs, joins
 * a LiveConnection to the matching window and passes that window to runMain, which holds the order
 * start, initialise, show, stop. A false result travels back the same way when the id, the driver
 * or the start does not fit.
 */
#include "comms/monitor/LiveWindows.h"

#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/monitor/CMonitoring.h"
#include "comms/monitor/CMonitoringMRXCDlg.h"
#include "comms/monitor/CMonitoringMRXDDlg.h"
#include "comms/monitor/CMonitoringKVRDlg.h"
#include "comms/devices/CDeviceKVR.h"
#include "comms/monitor/CMonitoringKolvaneDlg.h"
#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/CDeviceMRXD.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "comms/devices/ui/DialmarkAccessDialogs.h"
#include "comms/shell/DialmarkWindows.h"
#include "platform/clock.h"
#include "platform/messages.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Runs one window from start to stop. When StartMonitoring fails, the dialog is neither
// initialised nor shown and StopMonitoring is not called; once it succeeds, StopMonitoring follows
// as soon as the modal loop returns.
template <class Window>
bool runMain(Window& window, const std::function<void()>& started = {}) {
    if (!window.StartMonitoring()) return false;
    // Before the worker's first cycle (it waits for the window's readiness).
    if (started) started();
    window.OnInitDialog();
    CMonitoringDlg::runModal(window);
    window.StopMonitoring();
    return true;
}

} // namespace

bool RunLiveWindow(int id, CDevice& driver, CCfgDevice& device, QWidget* parent, const LiveRelay& relay) {
    switch (id) {
    case kMrxcWindow: {
        auto* mrxc = dynamic_cast<CDeviceMRXC*>(&driver);
        if (!mrxc) return false;
        // Declared before the window that is built on it, so it is destroyed after the window. The
        // other cases keep the same order.
        LiveConnection connection(MrxcFamily().run, relay);
        CMonitoringMRXCDlg window(device, *mrxc, connection, parent);
        return runMain(window);
    }
    case kMrxdWindow:
    case kMrxdMDWindow: {
        auto* mrxd = dynamic_cast<CDeviceMRXD*>(&driver);
        if (!mrxd) return false;
        LiveConnection connection(MrxdFamily().run, relay);
        // The last argument tells the two ids of this case apart: true for kMrxdMDWindow, false
        // for kMrxdWindow.
        CMonitoringMRXDDlg window(device, mrxd, connection, parent, id == kMrxdMDWindow);
        return runMain(window);
    }
    case kKolvaneWindow:
    case kKolvaneOldWindow: {
        auto* kolvane = dynamic_cast<CDeviceKolvane*>(&driver);
        if (!kolvane) return false;
        LiveConnection connection(KolvaneFamily().run, relay);
        CMonitoringKolvaneDlg window(device, *kolvane, connection, parent, id == kKolvaneWindow);
        return runMain(window);
    }
    case kKvrWindow:
    case kKvrCustomerWindow:
    case kKvrRudoWindow:
    case kKvrRudoCustomerWindow:
    case kKvrRudoEnergyWindow:
    case kKvrRudoEnergyQZWindow: {
        auto* kvr = dynamic_cast<CDeviceKVR*>(&driver);
        if (!kvr) return false;
        LiveConnection connection(KvrFamily().run, relay);
        // The class depends on the id, so the window is held through its base; being declared
        // after the connection, it is also destroyed first.
        std::unique_ptr<CMonitoringKVRDlg> window;
        switch (id) {
        case kKvrCustomerWindow: window = std::make_unique<CMonitoringKVRCustomerDlg>(device, *kvr, connection, parent); break;
        case kKvrRudoWindow: window = std::make_unique<CMonitoringKVRRudoDlg>(device, *kvr, connection, parent); break;
        case kKvrRudoCustomerWindow:
            window = std::make_unique<CMonitoringKVRRudoCustomerDlg>(device, *kvr, connection, parent);
            break;
        case kKvrRudoEnergyWindow:
            window = std::make_unique<CMonitoringKVRRudoEnergyDlg>(device, *kvr, connection, parent);
            break;
        case kKvrRudoEnergyQZWindow:
            window = std::make_unique<CMonitoringKVRRudoEnergyQZDlg>(device, *kvr, connection, parent);
            break;
        // Of the six ids let in by the outer switch, only kKvrWindow has no case of its own here.
        default: window = std::make_unique<CMonitoringKVRDlg>(kKvrWindow, device, *kvr, connection, parent);
        }
        // True for the four Rudo ids. The password is released between a successful
        // StartMonitoring and OnInitDialog, and not at all when the start fails.
        const bool rudo = id != kKvrWindow && id != kKvrCustomerWindow;
        return runMain(*window, [rudo] {
            if (rudo) ReleaseKvrPassword(KvrFamily());
        });
    }
    default: return false;
    }
}

bool RunLiveConnection(CCfgDevice& device, QWidget* parent, LiveRelay relay) {
    CMonitoring::Hooks hooks;
    // Holds `relay` by reference, which stays valid because Run returns before this function's
    // parameter goes away.
    hooks.runWindow = [parent, &relay](int window, CDevice& driver, CCfgDevice& d) {
        return RunLiveWindow(window, driver, d, parent, relay);
    };
    // A line's requests wait seconds for a silent device and a modem call dials for up to a minute: both run
    // beside the event loop, which keeps the windows painted (the call's connection window included). A wait on a
    // direct line says what it waits for and can be cancelled; a call has its own window with its Cancel.
    QWidget* held = parent ? parent->window() : nullptr;
    const QString waiting = DeviceWaitText(5248, &device);
    // The wait text and PhoneActive are copied when the hook is built, so a later change to the
    // device does not alter them. A direct line returns what RunDeviceWait reports; a dialled one
    // returns true once the part has run.
    hooks.aside = [held, waiting, dialled = device.CommPar().PhoneActive](const std::function<void()>& part) {
        if (!dialled) return RunDeviceWait(held, waiting, part);
        RunBesideEventLoop(part);
        return true;
    };
    hooks.pause = [](int ms) {
        // Blocks the calling thread in steps of at least 1 ms until the deadline; a zero or
        // negative `ms` returns at once.
        const int64_t due = fx::clock::now_ms() + ms;
        while (fx::clock::now_ms() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    hooks.message = [](int id) {
        fx::messages::show(GetResourceSource()->LoadText(id), GetResourceSource()->LoadText(207));
    };
    CMonitoring monitoring(device, std::move(hooks));
    return monitoring.Run();
}
