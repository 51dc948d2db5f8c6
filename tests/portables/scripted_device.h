#pragma once
// A device on a memory line that answers each command with its scripted reply data; a command without one stays
// silent. Every command it got is kept in order.

#include "platform/comm/memory_port.h"
#include "portables/link/telegram.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace fxtest {

struct ScriptedDevice {
    std::map<std::string, std::string> replies;
    std::vector<std::string> asked;
    void attach(fx::comm::MemoryLine& line) {
        line.respond([this](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) {
            const std::string text(w.begin(), w.end());
            if (text.size() < 6 || text[0] != '$') return;
            const std::string command = text.substr(3, text.size() - 6);
            asked.push_back(command);
            if (auto it = replies.find(command); it != replies.end()) l.feed(fieldkit::Telegram(it->second));
        });
    }
    size_t count(const std::string& command) const {
        return static_cast<size_t>(std::count(asked.begin(), asked.end(), command));
    }
};

} // namespace fxtest
