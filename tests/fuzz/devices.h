#pragma once
// What the Dialmark device harnesses share: a configured device (address 7, a fixed GUID) connected over the
// in-memory line of the replies, as the current device of the KVR family in automatic mode; the KVR's session.
#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/LiveRecord.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/DeviceGuid.h"
#include "platform/comm/memory_port.h"
#include "platform/messages.h"
#include "tests/fuzz/replies.h"

#include <functional>
#include <string>

namespace fxfuzz {

inline void onDevice(const Replies& replies, const std::function<void(CCfgDevice&, CCommunication&)>& session) {
    fx::messages::Recorder messages(fx::messages::Answer::Cancel);
    fx::comm::setPortOpener([&](int, std::string*) { return replies.line->open(); });
    {
        CCommunication link;
        CCfgDeviceCommPar p;
        if (link.Connect(p, false) == 1) {
            CCfgDevice device{0};
            device.SetAddress(7);
            device.Download().SetGuid(GuidFromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"));
            g_pCurrentDevice = &device;
            CKvrFamily& f = KvrFamily();
            f.link = &link;
            f.password.reset();
            f.passwordMode = 1;
            f.interactive = false;
            session(device, link);
            f.link = nullptr;
            f.password.reset();
            g_pCurrentDevice = nullptr;
        }
    }
    fx::comm::setPortOpener({});
}

// The KVR connecting, then reading its clock, live values and energy while replies are left.
inline void kvrSession(CCfgDevice& device, CCommunication& link, const Replies& replies, std::string& text) {
    CDeviceKVR d(device, link);
    LiveRecord r;
    double energy[6];
    int exponent = 0;
    if (d.Connect(1) == 1)
        replies.steps({[&] { d.GetDateTime(text); }, [&] { d.ReadLiveValues(r); },
                       [&] { d.ReadEnergy(energy, exponent); }});
    d.Disconnect(false);
}

} // namespace fxfuzz
