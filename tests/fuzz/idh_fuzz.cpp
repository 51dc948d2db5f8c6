// libFuzzer harness of the KVR hardware identity file: the first byte gives a length (0-15), that many bytes are
// the device's {GUID}.IDH in the data folder, and the rest are the replies of a KVR on the in-memory line (as in
// the reply harness) to the driver connecting with that identity stored, reading its clock, live values and
// energy. The file is read as the driver reads it: 8 bytes or more give the vector, fewer give none.
#include "comms/devices/XCKVRHardware.h"
#include "tests/fuzz/devices.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t stored = std::min<size_t>(data[0] % 16, size - 1);
    // The replies' own first byte, which they skip, is the last byte of the file.
    fxfuzz::Replies replies(data + stored, size - stored);
    fxfuzz::onDevice(replies, [&](CCfgDevice& device, CCommunication& link) {
        {
            XCKVRHardware hardware(device);
            const std::string path = hardware.FilePath();
            fxfuzz::asFile(data + 1, stored, path.substr(path.rfind('/') + 1));
            const bool loaded = hardware.Load();
            if (loaded != (stored >= 8))
                std::abort();
            if (loaded && hardware.Word() != (data[1] | data[2] << 8 | data[3] << 16 | uint32_t(data[4]) << 24))
                std::abort();
            fxfuzz::sink = fxfuzz::sink + hardware.ModelKind() + hardware.IsExtendedModel() + hardware.GetVectorHigh();
        }
        std::string text;
        fxfuzz::kvrSession(device, link, replies, text);
        fxfuzz::sink = fxfuzz::sink + text.size();
    });
    return 0;
}
