// libFuzzer harness of what the portable devices answer: any bytes as the device on the in-memory line (the
// first listed serial port), on the manual clock, to the XJ4, the clamp and the Tervana connecting and reading
// their clock, state, files and campaigns. The first byte picks the device; then each reply is a length byte
// and that many bytes, one reply for each request written (a length of 0: silence).
#include "platform/comm/memory_port.h"
#include "platform/comm/port_list.h"
#include "portables/link/Communication.h"
#include "portables/link/Dev.h"
#include "portables/link/clamp.h"
#include "portables/link/telegram.h"
#include "portables/link/tervana.h"
#include "tests/fuzz/replies.h"

#include <memory>

namespace {

using namespace fieldkit;

void session(int kind, fxfuzz::Replies& replies) {
    const TCommPar par;
    char reply[kReplyBuffer];
    ClampClock clock;
    std::string text, other;
    int a = 0, b = 0;
    switch (kind) {
    case 0: {
        TDevXJ4 d;
        if (d.Connect(par))
            replies.steps({[&] { d.SendCommand("VER", reply, 1000); }, [&] { d.Monitor(reply); }});
        d.Disconnect();
        break;
    }
    case 1: {
        TDevPLK d;
        ClampReading reading;
        if (d.Connect(par))
            replies.steps({[&] { d.ReadClock(clock); }, [&] { d.ReadState(reading); },
                           [&] { d.ReadFileTimes(text, other); }, [&] { d.ReadFileSizes(a, b); },
                           [&] { d.ReadSetup(); }, [&] { d.Monitor(reply); }});
        d.Disconnect();
        break;
    }
    default: {
        TDevTervana d;
        if (d.Connect(par))
            replies.steps({[&] { text = d.ReadSerial(); }, [&] { text = d.ReadVersion(); },
                           [&] { d.ReadClock(clock); }, [&] { d.ReadCampaign(0, text); }, [&] { d.ReadSetup(); }});
        d.Disconnect();
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fxfuzz::Replies replies(data, size);
    const std::string path = "/dev/ttySIM0";
    fx::comm::setPortLister([&] { return std::vector<std::string>{path}; });
    fx::comm::setPathOpener([&](const std::string& p, std::string*) -> std::unique_ptr<fx::comm::Port> {
        return p == path ? replies.line->open() : nullptr;
    });
    session(data[0] % 3, replies);
    fx::comm::setPortLister(nullptr);
    fx::comm::setPathOpener(nullptr);
    return 0;
}
