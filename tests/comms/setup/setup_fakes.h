#pragma once
// What the setup tests share: a link that only tells when it is deleted, and the device records of each family.

#include "comms/setup/CParamLBObj.h"
#include "comms/setup/CSetupKVR.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/DialmarkUtils.h"

#include <memory>
#include <string>

namespace setuptest {

// A numeric parameter row named "P" with both limits set, the value its own default.
inline CParamLBObjNumeric paramRow(int code, double value, double min, double max, bool limits = true) {
    ParamDescription d;
    d.name = "P";
    d.code = code;
    d.value = d.def = value;
    d.minimum = min, d.maximum = max;
    d.hasMinimum = d.hasMaximum = limits;
    return CParamLBObjNumeric(d);
}

// A KVR reply: the body, its checksum and LF.
inline std::string frame(std::string body) {
    AppendChecksum(body);
    return body;
}

struct FakeLink : CLink {
    bool* deleted;
    explicit FakeLink(bool* d) : deleted(d) { *d = false; }
    ~FakeLink() override { *deleted = true; }
    bool IsOpen() const override { return true; }
    bool Send(const uint8_t*, size_t) override { return true; }
    bool ReadLine(uint8_t*, int&, int, int) override { return false; }
    bool Read(uint8_t*, int, int) override { return false; }
    bool WaitForInput(int) override { return false; }
    bool SendFile(const std::string&) override { return false; }
    int ReceiveFile(const std::string&, bool) override { return -1; }
};

// CCfgDevice's family index of a family text id (6003: the family without pages).
inline int familyIndex(int family) {
    switch (family) {
    case 6004: return 1;
    case 6002: return 2;
    case 6001: return 3;
    case 6003: return 4;
    default: return 0;
    }
}

// A record of a family with its parameter object, as the device list makes it.
inline std::unique_ptr<CCfgDevice> record(int family, const std::string& name = "Meter") {
    RegisterSetupFamilies();
    auto device = std::make_unique<CCfgDevice>(familyIndex(family));
    device->SetSpecific(CreateSetupDevice(device->GetType()));
    device->SetGroup("Plant");
    device->SetName(name);
    return device;
}

} // namespace setuptest

#include "platform/clock.h"
#include "platform/comm/memory_port.h"

#include "platform/comm/port_list.h"

#include <map>
#include <set>

namespace setuptest {

// COM ports that open as scripted memory lines on a manual clock; the others do not open. One responder
// answers on every line.
struct Ports {
    fx::clock::Manual clock;
    std::map<int, std::shared_ptr<fx::comm::MemoryLine>> lines;
    std::vector<std::string> requests; // every write, as text
    std::function<std::string(const std::string& request, const fx::comm::LineSettings& line)> answer;

    explicit Ports(std::set<int> open = {1}) {
        for (int n : open) {
            auto line = std::make_shared<fx::comm::MemoryLine>(&clock);
            line->respond([this](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) {
                const std::string r(w.begin(), w.end());
                requests.push_back(r);
                if (answer)
                    if (const std::string reply = answer(r, l.line()); !reply.empty())
                        l.feed(reply);
            });
            lines[n] = line;
        }
        fx::comm::setPortOpener([this](int comm, std::string*) -> std::unique_ptr<fx::comm::Port> {
            auto it = lines.find(comm);
            return it == lines.end() ? nullptr : it->second->open();
        });
        // The machine's own lines stay out of the lists (`systemLines` stands in for them).
        fx::comm::setPortLister([this] { return systemLines; });
    }
    ~Ports() {
        fx::comm::setPortOpener({});
        fx::comm::setPortLister({});
    }
    std::vector<std::string> systemLines;
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& r : requests)
            n += r.find(what) != std::string::npos;
        return n;
    }
};

} // namespace setuptest
