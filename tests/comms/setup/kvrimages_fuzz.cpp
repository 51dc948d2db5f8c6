// libFuzzer harness of the KVR-Rudo alarm and GPRS image readers: any bytes as an image file, the GPRS image
// read for a plain and an extended model; an image that reads is written again (in memory only).
#include "comms/setup/CReadAlarmKVR.h"
#include "comms/setup/CReadGPRSKVR.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratch() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir ? dir : "/tmp") + "/kvrimages_fuzz_" + std::to_string(::getpid());
        std::atexit([] { ::unlink(scratch().c_str()); });
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(scratch().c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        CReadAlarmKVR a;
        if (a.OpenRead(scratch())) {
            const bool ok = a.Read();
            a.Close();
            if (ok && a.OpenWrite(scratch() + ".out"))
                a.Write(); // dropped without Close: nothing reaches the disk
        }
    }
    for (const uint32_t hardware : {0u, 0x01200000u}) {
        CReadGPRSKVR g;
        if (!g.OpenRead(scratch(), hardware))
            continue;
        const bool ok = g.Read();
        g.Close();
        if (ok && g.OpenWrite(scratch() + ".out", hardware))
            g.Write();
    }
    return 0;
}
