// libFuzzer harness of the KVR-Rudo alarm and GPRS image readers: any bytes as an image file, the GPRS image
// read for a plain and an extended model; an image that reads is written again (in memory only).
#include "comms/setup/CReadAlarmKVR.h"
#include "comms/setup/CReadGPRSKVR.h"
#include "tests/fuzz/support.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fxfuzz::asFile(data, size, "image");
    {
        CReadAlarmKVR a;
        if (a.OpenRead(path)) {
            const bool ok = a.Read();
            a.Close();
            if (ok && a.OpenWrite(path + ".out"))
                a.Write(); // dropped without Close: nothing reaches the disk
        }
    }
    for (const uint32_t hardware : {0u, 0x01200000u}) {
        CReadGPRSKVR g;
        if (!g.OpenRead(path, hardware))
            continue;
        const bool ok = g.Read();
        g.Close();
        if (ok && g.OpenWrite(path + ".out", hardware))
            g.Write();
    }
    return 0;
}
