#pragma once
// Listed serial ports that are memory lines: "/dev/ttySIM<n>" in the order added; a busy one refuses to open,
// as a port held by another program. Restores the real list and opener when destroyed.

#include "platform/comm/memory_port.h"
#include "platform/comm/port_list.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fxtest {

class MemoryPorts {
public:
    explicit MemoryPorts(fx::clock::Manual* clock) : clock_(clock) {
        fx::comm::setPortLister([this] { return paths_; });
        fx::comm::setPathOpener([this](const std::string& path, std::string* error) -> std::unique_ptr<fx::comm::Port> {
            opened.push_back(path);
            auto it = lines_.find(path);
            if (it == lines_.end() || busy_.count(path)) {
                if (error) *error = path + ": busy";
                return nullptr;
            }
            return it->second->open();
        });
    }
    ~MemoryPorts() {
        fx::comm::setPortLister(nullptr);
        fx::comm::setPathOpener(nullptr);
    }
    std::shared_ptr<fx::comm::MemoryLine> add(bool busy = false) {
        const std::string path = "/dev/ttySIM" + std::to_string(paths_.size());
        auto line = std::make_shared<fx::comm::MemoryLine>(clock_);
        paths_.push_back(path);
        lines_[path] = line;
        if (busy) busy_[path] = true;
        return line;
    }
    // A line at `path` that the scan does not list (a pseudo-terminal the Ports key names).
    std::shared_ptr<fx::comm::MemoryLine> addUnlisted(const std::string& path) {
        auto line = std::make_shared<fx::comm::MemoryLine>(clock_);
        lines_[path] = line;
        return line;
    }
    std::vector<std::string> opened; // every open asked for, in order

private:
    fx::clock::Manual* clock_;
    std::vector<std::string> paths_;
    std::map<std::string, std::shared_ptr<fx::comm::MemoryLine>> lines_;
    std::map<std::string, bool> busy_;
};

} // namespace fxtest
