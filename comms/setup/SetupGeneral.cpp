/*
 * Checks a device's identity fields, lists the line settings it may use, and finds or changes the
 * settings at which it answers. The search and the change both go through a pair of operations per
 * family, taken from a registry first and from the built-in drivers otherwise. Each try reads its
 * line settings from the device record, so the search writes every combination there before
 * calling the driver. Registry and last foreign device are process-wide and have no lock here.
 */
#include "comms/setup/SetupGeneral.h"

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/CDeviceMRXD.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/comm/port.h"
#include "platform/settings.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// A static inside a function is built on first use, so registering from another file's static
// initialiser works too.
std::map<int, GeneralLineOps>& registry() {
    static std::map<int, GeneralLineOps> r;
    return r;
}

std::pair<std::string, std::string>& foreignDevice() {
    static std::pair<std::string, std::string> f;
    return f;
}

} // namespace

std::vector<std::string> g_GroupNames;

int MaxAddress(int family) { return family == 6002 || family == 6001 ? 255 : 99; }

std::vector<int> FamilySpeeds(int family) {
    switch (family) {
    case 6000: return {4800, 9600, 19200, 38400};
    case 6002: return {4800, 9600, 19200};
    case 6001: return {2400, 4800, 9600, 19200, 38400};
    default: return {};
    }
}

// Must hold the same speeds as FamilySpeeds, or a selectable speed would never be searched. Each
// costs up to three tries, one per parity: 15 for family 6001.
std::vector<int> DetectionSpeeds(int family) {
    switch (family) {
    case 6000: return {9600, 19200, 38400, 4800};
    case 6002: return {9600, 19200, 4800};
    case 6001: return {9600, 19200, 38400, 4800, 2400};
    default: return {};
    }
}

// The first failing check decides the text. Names are compared exactly, case included, and the
// list must leave out the device's own name or it would be refused as a duplicate.
int CheckIdentity(const GeneralIdentity& id, const std::vector<std::string>& others, int family) {
    if (id.group.empty())
        return 5018;
    if (id.name.empty())
        return 5019;
    for (const auto& other : others)
        if (other == id.name)
            return 5004;
    int address = 0;
    const char* end = id.addressText.data() + id.addressText.size();
    auto [p, ec] = std::from_chars(id.addressText.data(), end, address);
    // Signs and stray characters are caught in different ways: "+5" does not parse, "12a" stops
    // before the end, and "-5" parses but falls below 0.
    if (id.addressText.empty() || ec != std::errc() || p != end || address < 0 || address > MaxAddress(family))
        return 5212;
    return 0;
}

std::vector<int> OpenablePorts() {
    std::vector<int> out;
    for (int n = 1; n <= 32; ++n)
        if (fx::comm::comPortAvailable(n))
            out.push_back(n);
    return out;
}

bool LineSettingsLocked() {
    if (const auto key = fx::settings::Key::open(fx::settings::Scope::User, kDialmarkKey))
        return key.readDword("IsParamVisible") == 0;
    return false;
}

// Address 5, parity 0, 8 data bits, 2 stop bits at 9600 give "WRS0508296009600". The remainders
// hold each field to its width.
std::string EncodeWrs(int address, int parity, int dataBits, int stopBits, int speed) {
    const char* pair = nullptr;
    switch (speed) {
    case 4800: pair = "48004800"; break;
    case 9600: pair = "96009600"; break;
    case 19200: pair = "19201920"; break;
    case 38400: pair = "38403840"; break;
    default: return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "WRS%02d%d%d%d%s", address % 100, parity % 10, dataBits % 10, stopBits % 10,
                  pair);
    return text;
}

void SetGeneralLineOps(int family, GeneralLineOps ops) {
    // A pair with just one function set still replaces the built-in pair as a whole; the missing
    // one is not filled in from it.
    if (!ops.detectTry && !ops.apply)
        registry().erase(family);
    else
        registry()[family] = std::move(ops);
}

GeneralLineOps LineOps(int family) {
    if (auto it = registry().find(family); it != registry().end())
        return it->second;
    if (family == 6000)
        return {KvrDetectTry, KvrApplyLine};
    if (family == 6002)
        return {MrxdDetectTry, MrxdApplyLine};
    if (family == 6001)
        return {KolvaneDetectTry, KolvaneApplyLine};
    return {};
}

std::pair<std::string, std::string> LastForeignDevice() { return foreignDevice(); }

int KvrDetectTry(CCfgDevice& device) {
    CDeviceKVR driver(device);
    int result = 0;
    if (driver.OpenLink(500) == 1) {
        uint8_t reply[256] = {};
        driver.SendCommandOnce("VER", reply, 500);
        // The buffer starts zeroed, so silence fails this test. A reply starting "$07" comes from
        // address 7.
        if (reply[0] == '$' && reply[1] >= '0' && reply[1] <= '9' && reply[2] >= '0' && reply[2] <= '9') {
            const int address = (reply[1] - '0') * 10 + (reply[2] - '0');
            if (address == device.GetAddress()) {
                result = 1;
            } else {
                // Another device took the request: "RNP" tells whether it sits on a network of several.
                // Its reply comes from the other address, so any reply counts as an answer.
                uint8_t rnp[256] = {};
                driver.SendCommandOnce("RNP", rnp, 500);
                // Seven characters make sure both two-character fields are there: "$071234" gives
                // "12" and "34".
                if (rnp[0] == '$' && std::strlen(reinterpret_cast<char*>(rnp)) >= 7) {
                    foreignDevice() = {std::string(reinterpret_cast<char*>(rnp) + 3, 2),
                                       std::string(reinterpret_cast<char*>(rnp) + 5, 2)};
                    result = -1;
                } else {
                    // With no network answer, the device found is taken as the wanted one and the
                    // record adopts its address.
                    device.SetAddress(address);
                    result = 1;
                }
            }
        }
    }
    driver.Disconnect(true);
    return result;
}

// The new address is ignored: the command carries the record's present one. A speed without a pair
// gives an empty command and ends in 355 before any connection is made.
int KvrApplyLine(CCfgDevice& device, const CCfgDeviceCommPar& next, int) {
    const std::string command =
        EncodeWrs(device.GetAddress(), next.Parity, next.DataBits, next.StopBits, next.Speed);
    CDeviceKVR driver(device);
    int result = 355;
    if (!command.empty() && driver.Connect(1) == 1) {
        uint8_t reply[256] = {};
        if (driver.SendCommand(command, reply, 7000))
            result = 0;
    }
    driver.Disconnect(true);
    return result;
}

int MrxdDetectTry(CCfgDevice& device) {
    CDeviceMRXD driver(device);
    int result = 0;
    if (driver.Connect(0) == 1) {
        uint8_t reply[64] = {};
        result = MrxdSendRequest(2, nullptr, reply, 2000) ? 1 : 0;
    }
    driver.Disconnect(true);
    return result;
}

int MrxdApplyLine(CCfgDevice& device, const CCfgDeviceCommPar& next, int nextAddress) {
    CDeviceMRXD driver(device);
    int result = 355;
    if (driver.Connect(1) == 1) {
        const uint8_t speed = next.Speed == 4800 ? 2 : next.Speed == 19200 ? 4 : 3;
        // Address 12, 19200, parity 1 and 2 stop bits give 0, 12, 4, 1, 1, 1. The stop bits go out
        // less one, and a speed other than 4800 or 19200 is sent as code 3.
        const uint8_t data[6] = {0, uint8_t(nextAddress), speed, uint8_t(next.Parity), 1, uint8_t(next.StopBits - 1)};
        uint8_t reply[64] = {};
        if (MrxdSendRequest(8, data, reply, 2000)) {
            // The meter takes the new settings with the coil; its answer comes at them, if at all.
            MrxdSendRequest(7, nullptr, reply, 1000);
            result = 0;
        }
    }
    driver.Disconnect(true);
    return result;
}

int KolvaneDetectTry(CCfgDevice& device) {
    CDeviceKolvane driver(device);
    int result = 0;
    if (driver.OpenLink() == 1) {
        uint8_t reply[256] = {};
        result = CDeviceKolvane::SendRequest(5, nullptr, reply, 500) ? 1 : 0;
    }
    driver.Disconnect(true);
    return result;
}

// Asks whether the settings are locked, writes the new ones, sends request 39 after a pause, then
// reconnects at the new settings to confirm. The inner block ends the first driver's life before
// the second one opens the line.
int KolvaneApplyLine(CCfgDevice& device, const CCfgDeviceCommPar& next, int nextAddress) {
    int result = 355;
    {
        CDeviceKolvane driver(device);
        if (driver.Connect(1) != 1) {
            driver.Disconnect(true);
            return result;
        }
        uint8_t reply[256] = {};
        // A meter whose settings are locked says so in register 34.
        if (!CDeviceKolvane::SendRequest(41, nullptr, reply, 7500) || reply[4] == 0x55) {
            driver.Disconnect(true);
            return 5078;
        }
        const uint8_t speed = next.Speed == 2400 ? 1 : next.Speed == 4800 ? 2 : next.Speed == 9600 ? 3
                                                                               : next.Speed == 19200 ? 4 : 5;
        // Address 12, 9600, 2 stop bits and parity 0 give 0, 12, 3, 0, 1, 0. Unlike the MRXD
        // layout, the stop bits come before the parity.
        const uint8_t data[6] = {0, uint8_t(nextAddress), speed, 0, uint8_t(next.StopBits - 1), uint8_t(next.Parity)};
        if (!CDeviceKolvane::SendRequest(38, data, reply, 2000)) {
            driver.Disconnect(true);
            return result;
        }
        KvrPause(*KolvaneFamily().link, 5000);
        CDeviceKolvane::SendRequest(39, nullptr, reply, 2000);
        driver.Disconnect(true);
    }
    // Meet the meter at its new settings; the page stores them in the record when this succeeds.
    const CCfgDeviceCommPar old = device.CommPar();
    const int oldAddress = device.GetAddress();
    // The driver works from the record, so the new settings are put there just for this check and
    // taken out again however it ends. If the connection fails, the result stays 355; 5079 means
    // connected but silent.
    device.SetCommPar(next);
    device.SetAddress(nextAddress);
    {
        CDeviceKolvane check(device);
        if (check.Connect(1) == 1) {
            KvrPause(*KolvaneFamily().link, 5000);
            uint8_t reply[256] = {};
            // Not the 1 ms of old, which no good change could meet.
            result = CDeviceKolvane::SendRequest(5, nullptr, reply, 2000) ? 0 : 5079;
        }
        check.Disconnect(true);
    }
    device.SetCommPar(old);
    device.SetAddress(oldAddress);
    return result;
}

DetectResult DetectLine(CCfgDevice& device, int family, const DetectHooks& hooks, int* tries) {
    const GeneralLineOps ops = LineOps(family);
    if (tries)
        *tries = 0;
    // Starts from a copy of the record's settings, so whatever is not overwritten here, such as
    // the port, stays the same in every try.
    CCfgDeviceCommPar trial = device.CommPar();
    trial.DataBits = 8;
    trial.StopBits = 2;
    trial.PhoneNumber.clear();
    trial.InitString.clear();
    trial.PhoneActive = false;
    // Has to live until the function returns, as it passes the stop flag to the links opened on
    // this thread.
    const CLink::StopOnThisThread stopTries(hooks.stop);
    const auto stopped = [&] { return hooks.stop && hooks.stop->load(); };
    for (int speed : DetectionSpeeds(family)) {
        for (int parity = 0; parity < 3; ++parity) {
            if (stopped())
                return DetectResult::Cancelled;
            trial.Speed = speed;
            trial.Parity = parity;
            // The record is not restored afterwards: on success it holds the settings found,
            // otherwise those of the last try. A caller that wants the old ones back must save
            // them first.
            device.SetCommPar(trial);
            if (hooks.progress)
                hooks.progress(speed, parity);
            if (tries)
                ++*tries;
            const int r = ops.detectTry ? ops.detectTry(device) : 0;
            // Tested before the stop flag, so an answer that came in counts even if a stop was
            // asked for meanwhile.
            if (r == 1)
                return DetectResult::Found;
            if (stopped())
                return DetectResult::Cancelled;
            if (r == -1) {
                if (hooks.foreign)
                    hooks.foreign();
                // Leaves the parity loop alone; the search goes on with the next speed.
                break;
            }
        }
    }
    return DetectResult::NotFound;
}
