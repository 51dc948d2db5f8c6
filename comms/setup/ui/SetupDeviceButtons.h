#pragma once
// The device buttons of the KVR and MRXD General pages: the dialogs they open (clock, passwords, SIM PIN,
// alarms, GPRS, the restart notice), the family drivers they build on the setup link, and the waits of the
// analyser's restart. Each is a hook, so that the families and dialogs built elsewhere plug in and tests record.

#include <QWidget>

#include <functional>
#include <memory>

class CCfgDevice;
class CDevice;
class CLink;

enum class DeviceDialog { Clock, ClockWithChangeDates, KvrPassword, MrxdPassword, PinModem, Pin232, Alarms, Gprs,
                          RestartDone };
struct DeviceDialogResult {
    bool ok = false;
    bool remember = false; // the password dialogs: keep the write password
};
using DeviceDialogRunner = std::function<DeviceDialogResult(DeviceDialog, CDevice&, CCfgDevice&, QWidget* owner)>;
// Replaces the runner of every device dialog (empty: the real dialogs); returns the previous one.
DeviceDialogRunner SetDeviceDialogRunner(DeviceDialogRunner runner);
// The dialogs that other parts build (alarms, GPRS, the MRXD password): what the real runner opens for them.
void RegisterDeviceDialog(DeviceDialog kind, std::function<DeviceDialogResult(CDevice&, CCfgDevice&, QWidget*)> open);
DeviceDialogResult RunDeviceDialog(DeviceDialog kind, CDevice& driver, CCfgDevice& device, QWidget* owner);

// The driver of a family other than the KVR on a record: on the setup link when one is open (`link` not null),
// else unconnected. Registered by the family's driver; the MRXD family's is built in.
using SetupDriverFactory = std::function<std::unique_ptr<CDevice>(CCfgDevice& device, CLink* link)>;
void SetSetupDriverFactory(int family, SetupDriverFactory factory);
SetupDriverFactory SetupDriver(int family);

// The waits of the restart (the 180 s pause, the 4 s and 1 s pauses): false when the user gave up. The real one
// runs the event loop on the suite's clock until the time is up or `cancelled` answers true.
using RestartWaiter = std::function<bool(int ms, const std::function<bool()>& cancelled)>;
RestartWaiter SetRestartWaiter(RestartWaiter waiter);
bool RestartWait(int ms, const std::function<bool()>& cancelled);
