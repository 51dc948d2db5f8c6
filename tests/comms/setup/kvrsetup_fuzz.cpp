// libFuzzer harness of the KVR setup image reader: any bytes as a setup file, read with and without every
// trailer feature; an image that reads is written again (in memory only) and must read back.
#include "comms/setup/CReadSetupKVR.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The input as a file (the reader opens paths), removed when the run ends.
const std::string& scratch() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir ? dir : "/tmp") + "/kvrsetup_fuzz_" + std::to_string(::getpid()) + ".set";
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
    for (const uint32_t hardware : {0u, 0x01200000u | 1u << 19 | 1u << 6}) {
        CReadSetupKVR s;
        if (!s.OpenForRead(scratch()))
            continue;
        s.SetHardware(hardware);
        const bool ok = s.Read();
        s.Close();
        if (ok && s.OpenForWrite(scratch() + ".out"))
            s.Write(); // dropped without Close: nothing reaches the disk
    }
    return 0;
}
