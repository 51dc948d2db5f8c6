/*
 * Opens one live monitoring window on a freshly connected device and closes the line afterwards.
 * Run() picks the family; the family's found method connects, identifies the device and fills a
 * Found, and finish() turns that into a window or a failure. The found methods run inside the
 * aside hook, possibly off the calling thread, so they leave windows and messages to finish() and
 * run(). The driver is owned by the Found and then moves into run(), and a connected driver is
 * disconnected on every path.
 */
#include "comms/monitor/CMonitoring.h"

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/monitor/LiveMonitoring.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/DialmarkUtils.h"

#include <string_view>

namespace {
constexpr int kNoWindowText = 5005;
}

// Hooks left empty get a default here, so the other methods call them unchecked. runWindow is the
// exception: it has no default, and run() treats its absence as a window that did not start.
CMonitoring::CMonitoring(CCfgDevice& device, Hooks hooks) : device_(device), hooks_(std::move(hooks)) {
    if (!hooks_.driver)
        hooks_.driver = [](CCfgDevice& d, int family) -> std::unique_ptr<CDevice> {
            switch (family) {
            case 6001: return std::make_unique<CDeviceKolvane>(d);
            case 6002: return std::make_unique<CDeviceMRXD>(d);
            case 6004: return std::make_unique<CDeviceMRXC>(d);
            default: return std::make_unique<CDeviceKVRRudo>(d);
            }
        };
    if (!hooks_.request)
        hooks_.request = [](int family, int index, uint8_t* reply, int timeout_ms) {
            return family == 6002 ? MrxdSendRequest(index, nullptr, reply, timeout_ms)
                                  : CDeviceKolvane::SendRequest(index, nullptr, reply, timeout_ms);
        };
    if (!hooks_.hardware)
        hooks_.hardware = [](CDevice& driver) -> const XCKVRHardware* {
            // Another kind of driver gives null, which foundKVR() takes as model kind 0 without
            // the phasor option.
            auto* kvr = dynamic_cast<CDeviceKVR*>(&driver);
            return kvr ? kvr->Hardware() : nullptr;
        };
    if (!hooks_.pause) hooks_.pause = [](int) {};
    if (!hooks_.message) hooks_.message = [](int) {};
    if (!hooks_.aside)
        hooks_.aside = [](const std::function<void()>& part) {
            part();
            return true;
        };
}

CMonitoring::~CMonitoring() = default;

bool CMonitoring::Run() {
    // Cleared first, so that Window() does not show the previous run's choice when this one fails
    // early.
    window_ = 0;
    switch (MonitoringBranch(device_.GetType())) {
    case 0: return false;
    case 6002: return RunMRXD();
    case 6004: return RunMRXC();
    case 6001: return RunKolvane();
    default: return RunKVR();
    }
}

std::unique_ptr<CDevice> CMonitoring::connect(int family) {
    std::unique_ptr<CDevice> driver = hooks_.driver(device_, family);
    if (!driver) return nullptr;
    // The driver reports a failed connection itself.
    if (driver->Connect(1) != 1) {
        driver->Disconnect(true);
        return nullptr;
    }
    return driver;
}

// The result is false in every case, so that a caller can return it directly. The driver may be
// null when the line is already closed.
bool CMonitoring::fail(std::unique_ptr<CDevice> driver, bool message) {
    if (message) hooks_.message(kNoWindowText);
    if (driver) driver->Disconnect(true);
    return false;
}

bool CMonitoring::run(int window, std::unique_ptr<CDevice> driver) {
    // Set before the start, so Window() names the chosen window even if its worker could not
    // start.
    window_ = window;
    const bool started = hooks_.runWindow && hooks_.runWindow(window, *driver, device_);
    if (!started) hooks_.message(kNoWindowText);
    hooks_.aside([&] { driver->Disconnect(true); });
    return started;
}

bool CMonitoring::finish(const std::function<Found()>& part) {
    Found found;
    // The part writes into found by reference, so the hook may return only when the part has
    // ended, also after a cancel.
    const bool went = hooks_.aside([&] { found = part(); });
    if (!found.driver) return false; // the driver reported the failed connection itself
    // A cancelled wait ends here even if the part had found a window: the line is closed and none
    // opens.
    if (!went || !found.open) {
        // Closing the line waits for it to drain: beside the loop as well.
        hooks_.aside([&] { found.driver->Disconnect(true); });
        // Text 5005 is for a device that connected but was not identified; after a cancel nothing
        // is said.
        return fail(nullptr, went && found.message);
    }
    return run(found.window, std::move(found.driver));
}

bool CMonitoring::RunKVR() { return finish([this] { return foundKVR(); }); }
bool CMonitoring::RunMRXD() { return finish([this] { return foundMRXD(); }); }
bool CMonitoring::RunMRXC() { return finish([this] { return foundMRXC(); }); }
bool CMonitoring::RunKolvane() { return finish([this] { return foundKolvane(); }); }

CMonitoring::Found CMonitoring::foundKVR() {
    Found f{connect(6000)};
    if (!f.driver) return f;
    uint8_t reply[256] = {};
    bool answered = f.driver->SendCommand("SET", reply, 7000);
    if (!answered) {
        hooks_.pause(100);
        // The second and last try: with the pause, a silent device costs about 14.1 seconds.
        answered = f.driver->SendCommand("SET", reply, 7000);
    }
    f.message = true;
    if (!answered) return f;
    // The model is the six characters from offset 3. The buffer starts zeroed, so a short reply
    // leaves zeros there.
    const int model = AsciiToInt(std::string_view(reinterpret_cast<const char*>(reply) + 3, 6));
    const XCKVRHardware* hardware = hooks_.hardware(*f.driver);
    // No window for this model is a failure with a message, since f.message is already set and
    // f.open is not.
    f.window = ChooseKvrWindow(model, hardware ? hardware->ModelKind() : 0);
    if (!f.window) return f;
    // Reset on each run, and copied to the driver class's static members below even when the
    // option is off, so that nothing from the last device remains. They must be set before run()
    // opens the window.
    phasor_ = false;
    phasorScale_ = 5;
    if (model >= 6 && hardware && hardware->OptionBit(8)) {
        phasor_ = true;
        uint8_t rrt[256] = {};
        // The scale is the six characters at 12 to 17, hence the minimum of 18. Without a usable
        // reply the scale stays 5 and the phasor stays on.
        if (f.driver->SendCommand("RRT", rrt, 2000) && std::char_traits<char>::length(reinterpret_cast<const char*>(rrt)) >= 18)
            phasorScale_ = AsciiToInt(std::string_view(reinterpret_cast<const char*>(rrt) + 12, 6));
    }
    // What the KVR-Rudo worker and the phasor window read.
    CDeviceKVRRudo::pollRfa = phasor_;
    CDeviceKVRRudo::scale2 = phasorScale_;
    f.open = true;
    return f;
}

CMonitoring::Found CMonitoring::foundMRXD() {
    Found f{connect(6002)};
    if (!f.driver) return f;
    uint8_t reply[256] = {};
    bool answered = false;
    // Stops at the first answer; three silent tries take about 6 seconds.
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) answered = hooks_.request(6002, 2, reply, 2000);
    f.message = true;
    if (!answered) return f;
    f.window = ChooseMrxdWindow(reply, sizeof reply);
    f.open = true;
    return f;
}

// There is no identification here, as the family has one window. f.open is set even when the
// connection failed, which does no harm because finish() tests the driver first.
CMonitoring::Found CMonitoring::foundMRXC() {
    Found f{connect(6004)};
    f.window = kMrxcWindow;
    f.open = true;
    return f;
}

CMonitoring::Found CMonitoring::foundKolvane() {
    Found f{connect(6001)};
    if (!f.driver) return f;
    uint8_t reply[256] = {};
    f.message = true;
    // The second request is sent only if the first fails.
    if (!hooks_.request(6001, 5, reply, 7500) && !hooks_.request(6001, 5, reply, 7500)) return f;
    // Here a failed request is an answer, not an error: whether request 42 succeeds selects the
    // window, and its reply is not read.
    f.window = ChooseKolvaneWindow(hooks_.request(6001, 42, reply, 7500));
    f.open = true;
    return f;
}

void ReleaseKvrPassword(CKvrFamily& family) {
    if (!family.password) return;
    // Saved and written back at the end, so the mode is the same afterwards whatever the two
    // password calls do to it.
    const int mode = family.passwordMode;
    // An empty read password is not stored: the remembered passwords stay as the user left them.
    family.password->SetReadPassword({});
    family.password.reset();
    family.passwordMode = mode;
}
