// libFuzzer harness of the INF description a download writes beside the data files: any bytes as the device's
// type, description and name (the first two bytes give the lengths of the first two), written as the writers
// write it and read back as a settings-file reader reads it. Each key read back holds exactly what was written
// for it; a key left out is one whose line would not fit the reader's buffer or whose text holds a NUL.
#include "comms/convert/CGenerateFile.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCfgFile.h"
#include "tests/fuzz/support.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    fxfuzz::clearScratch();
    const char* text = reinterpret_cast<const char*>(data) + 2;
    const size_t left = size - 2;
    const size_t typeSize = std::min<size_t>(data[0], left);
    const size_t descriptionSize = std::min<size_t>(data[1], left - typeSize);
    const std::string values[] = {std::string(text, typeSize), std::string(text + typeSize, descriptionSize),
                                  std::string(text + typeSize + descriptionSize, left - typeSize - descriptionSize)};
    CCfgDevice device{0};
    device.SetType(values[0]);
    device.SetDescription(values[1]);
    device.SetName(values[2]);
    device.Download().SetSavePath(fxfuzz::scratch() + "/");
    if (!CGenerateINF().Write(device, "M0071218.STD"))
        std::abort(); // the folder is there and writable

    static const char* const kKeys[] = {"Device", "Description", "Name"};
    CCfgFile f(256);
    if (!f.OpenRead(fxfuzz::scratch() + "/M007.INF"))
        std::abort();
    if (!f.ReadNext() || f.TokenKind() != CfgTokenBeginBlock || f.Name() != "Information")
        std::abort();
    size_t next = 0; // the keys come in their order, each at most once
    const bool closed = f.ReadBlockKeys([&] {
        while (next < 3 && !f.IsKey(kKeys[next]))
            ++next;
        if (next == 3 || f.Value() != values[next])
            std::abort();
        ++next;
    });
    if (!closed)
        std::abort();
    return 0;
}
