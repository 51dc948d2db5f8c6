// libFuzzer harness of the MRXC and MRXD setup records: any bytes as a setup file of each, loaded, read back
// parameter by parameter and saved again.
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "tests/fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fxfuzz::asFile(data, size, "setup.set");
    {
        CReadSetupMRXC c;
        if (c.SetFile(path) && c.Load()) {
            for (int n = -1; n <= 8; ++n)
                fxfuzz::total = fxfuzz::total + c.GetParam(n);
            for (int i = -1; i <= CReadSetupMRXC::kListSize; ++i)
                fxfuzz::total = fxfuzz::total + c.GetVariable(i);
            fxfuzz::sink = fxfuzz::sink + c.GetName().size();
            c.SetFile(path + ".out");
            c.Save();
        }
        c.CloseFile();
    }
    {
        CReadSetupMRXD d;
        if (d.Open(path) && d.Load()) {
            for (int n = -1; n <= 34; ++n)
                fxfuzz::total = fxfuzz::total + d.GetParam(n);
            d.Close();
            if (d.Open(path + ".out"))
                d.Save();
        }
        d.Close();
    }
    fxfuzz::sink = fxfuzz::sink + CReadSetupMRXC::ParseTimeText(
                                      std::string_view(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
    return 0;
}
