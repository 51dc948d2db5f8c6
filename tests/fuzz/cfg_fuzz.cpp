// libFuzzer harness of Dialmark's block-structured settings files: any bytes as DIALMARK.CFG, walked token by
// token as its loaders walk it (keys read as text, number and flag; blocks skipped and read as key blocks), then
// loaded as the device list, which saves and loads again whole with the same devices.
#include "comms/shell/CCfgFile.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "platform/messages.h"
#include "tests/fuzz/support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fxfuzz::asFile(data, size, "DIALMARK.CFG");
    for (const bool skip : {false, true}) {
        CCfgFile f(skip ? 256 : 32768);
        if (!f.OpenRead(path))
            continue;
        for (int n = 0; n < 4096 && f.ReadNext(); ++n) {
            if (f.TokenKind() == CfgTokenKeyValue) {
                int i = 0;
                bool b = false;
                f.GetInt(i);
                f.GetBool(b);
                char text[16];
                f.GetString(text, sizeof text);
                fxfuzz::sink = fxfuzz::sink + static_cast<size_t>(i) + b + f.GetString(64).size();
            } else if (f.TokenKind() == CfgTokenBeginBlock) {
                if (skip ? !f.SkipBlock() : !f.ReadBlockKeys([&] { fxfuzz::sink = fxfuzz::sink + f.Value().size(); }))
                    break;
            }
        }
    }
    fx::messages::Recorder told; // a list not read whole is said to the user; here nobody reads it
    CDeviceListFile list(path);
    DeviceList devices;
    fxfuzz::sink = fxfuzz::sink + list.Load(devices) + devices.size();
    // What was loaded is saved and loaded again as it was.
    const std::string again = fxfuzz::scratch() + "/AGAIN.CFG";
    CDeviceListFile second(again);
    if (!second.Save(devices))
        std::abort();
    DeviceList reloaded;
    if (!second.Load(reloaded) || !second.LoadedWhole() || reloaded.size() != devices.size())
        std::abort();
    for (size_t i = 0; i < devices.size(); ++i) {
        const CCfgDevice& a = *devices[i];
        const CCfgDevice& b = *reloaded[i];
        if (a.GetName() != b.GetName() || a.GetDescription() != b.GetDescription() || a.GetType() != b.GetType() ||
            a.GetGroup() != b.GetGroup() || a.GetAddress() != b.GetAddress() ||
            a.Download().GetSavePath() != b.Download().GetSavePath())
            std::abort();
    }
    DeviceGroups().clear(); // the program's list of groups, which would grow run after run
    return 0;
}
