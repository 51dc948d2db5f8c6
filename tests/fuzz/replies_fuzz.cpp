// libFuzzer harness of what the devices answer: any bytes as a device on the in-memory line, on the manual clock
// (silence costs no time), to the KVR, MRXC ("$" telegrams), MRXD and Kolvane (Modbus RTU) drivers connecting,
// reading the clock and the live values. The first byte picks the driver; then each reply is a length byte and
// that many bytes, one reply for each request the driver writes (a length of 0: silence).
#include "comms/devices/CDeviceKolvane.h"
#include "comms/devices/CDeviceMRXD.h"
#include "comms/devices/LiveRecord.h"
#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "tests/fuzz/devices.h"

#include <memory>

namespace {

void session(int kind, CCfgDevice& device, CCommunication& link, const fxfuzz::Replies& replies) {
    std::string text;
    LiveRecord r;
    switch (kind) {
    case 0:
        fxfuzz::kvrSession(device, link, replies, text);
        break;
    case 1: {
        CDeviceMRXC d(device, link);
        if (d.Connect(1) == 1)
            replies.steps({[&] { d.GetDateTime(text); }, [&] { d.ReadBaseName(text); },
                           [&] { d.ReadInstantValues(r); }, [&] { d.ReadRateValues(r); },
                           [&] { d.ReadMaxDemand(r); }});
        d.Disconnect(false);
        break;
    }
    case 2: {
        CDeviceMRXD d(device, link);
        CDeviceMRXD::Memory m;
        int header = 0, record = 0;
        if (d.Connect(1) == 1)
            replies.steps({[&] { d.GetDateTime(text); }, [&] { d.ReadInstantValues(r); },
                           [&] { d.ReadDemandValues(r); }, [&] { d.ReadClockText(r); },
                           [&] { d.ReadMemoryState(m); }, [&] { d.ReadStdHeaderInfo(header, record); }});
        d.Disconnect(false);
        break;
    }
    default: {
        CDeviceKolvane d(device, link);
        if (d.Connect(1) == 1)
            replies.steps({[&] { d.GetDateTime(text); }, [&] { d.ReadInstantValues(r); },
                           [&] { d.ReadPage1(r); }, [&] { d.ReadTariffPage(r, 0); }});
        d.Disconnect(false);
        break;
    }
    }
    fxfuzz::sink = fxfuzz::sink + text.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fxfuzz::Replies replies(data, size);
    fxfuzz::onDevice(replies, [&](CCfgDevice& device, CCommunication& link) {
        session(data[0] % 4, device, link, replies);
    });
    return 0;
}
