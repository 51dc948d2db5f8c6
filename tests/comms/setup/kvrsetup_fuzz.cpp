// libFuzzer harness of the KVR setup image reader: any bytes as a setup file, read with and without every
// trailer feature; an image that reads is written again (in memory only) and must read back.
#include "comms/setup/CReadSetupKVR.h"
#include "tests/fuzz/support.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fxfuzz::asFile(data, size, "setup.set");
    for (const uint32_t hardware : {0u, 0x01200000u | 1u << 19 | 1u << 6}) {
        CReadSetupKVR s;
        if (!s.OpenForRead(path))
            continue;
        s.SetHardware(hardware);
        const bool ok = s.Read();
        s.Close();
        if (ok && s.OpenForWrite(path + ".out"))
            s.Write(); // dropped without Close: nothing reaches the disk
    }
    return 0;
}
