// libFuzzer harness of the Zmodem transfers: any bytes as what the peer says on the in-memory line, on the
// manual clock (silence costs no time): first to the receiver, as a sender's stream, then to the sender of a
// small file, as a receiver's answers.
#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "platform/comm/zmodem.h"
#include "tests/fuzz/support.h"

namespace {

namespace zm = fx::comm::zmodem;

// The peer's bytes, all of them once the program first writes.
int transfer(const uint8_t* data, size_t size, bool sending) {
    fx::clock::Manual clock;
    auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
    bool fed = false;
    line->respond([&](fx::comm::MemoryLine& l, const fx::comm::Bytes&) {
        if (!fed)
            l.feed(fx::comm::Bytes(data, data + size));
        fed = true;
    });
    auto port = line->open();
    zm::Options options;
    options.retries = 3;
    zm::Events quiet;
    const std::string local = fxfuzz::scratch() + (sending ? "/out.bin" : "/in.bin");
    return sending ? zm::send(*port, local, options, quiet) : zm::receive(*port, local, options, quiet);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const uint8_t file[] = "Fluxara\r\nFluxara\r\n";
    fxfuzz::asFile(file, sizeof file - 1, "out.bin");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fxfuzz::sink = fxfuzz::sink + static_cast<size_t>(transfer(data, size, false));
    fxfuzz::sink = fxfuzz::sink + static_cast<size_t>(transfer(data, size, true));
    return 0;
}
