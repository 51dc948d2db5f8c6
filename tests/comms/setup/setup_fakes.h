#pragma once
// What the setup tests share: a link that only tells when it is deleted, and the device records of each family.

#include "comms/setup/CSetupKVR.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"

#include <memory>
#include <string>

namespace setuptest {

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
