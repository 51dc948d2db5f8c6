/*
 * Plays a portable device on a memory line. Each write is taken as one whole request frame,
 * compared with the device's own line settings, logged, and answered as the mode asks. Echo mode
 * comes before those checks, so echoed requests are not logged; logging comes before the silent
 * check, so a test can see what reached a device that did not answer.
 */
#include "sim_device.h"

#include "portables/link/telegram.h"

namespace fxtest {

std::vector<std::string> SimDevice::commands() const {
    std::vector<std::string> out;
    for (const auto& r : log) out.push_back(r.command);
    return out;
}

std::string reply(const std::string& data) { return fieldkit::Telegram(data); }

void attach(fx::comm::MemoryLine& line, SimDevice& device) {
    line.respond([&device](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) {
        const std::string text(w.begin(), w.end());
        if (device.mode == SimDevice::Mode::Echo) {
            l.feed(text);
            return;
        }
        if (text.size() < 6 || text[0] != '$' || text.back() != '\n') return;
        const auto settings = l.line();
        if (settings.baud != device.baud || settings.parity != device.parity || settings.stopBits != device.stopBits)
            return;
        // Six characters surround the command: "$", two of address, two of checksum and the line
        // feed. "$00VER71\n" has nine, which leaves "VER".
        const std::string command = text.substr(3, text.size() - 6);
        device.log.push_back({command, settings.baud});
        if (device.mode == SimDevice::Mode::Silent) return;
        const char* own[] = {"", "RNS", "RCA", "RSI"};
        std::string answer;
        if (command == "VER") {
            answer = reply("V1.00");
        } else if (command == own[device.kind]) {
            answer = reply("ACK");
            // The last checksum digit stands just before the line feed; flipping its lowest bit
            // turns "$00ACK53\n" into "$00ACK52\n".
            if (device.mode == SimDevice::Mode::BadChecksum) answer[answer.size() - 2] ^= 1;
        } else {
            return; // another model's question: silence
        }
        l.feed(answer);
    });
}

} // namespace fxtest
