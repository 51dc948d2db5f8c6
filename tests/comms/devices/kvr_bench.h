#pragma once
// A KVR on a scripted memory line behind a real CCommunication, for the driver and password tests.

#include "comms/devices/CDevice.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <deque>

namespace kvrtest {

using fx::comm::MemoryLine;

inline std::string frame(std::string body) {
    AppendChecksum(body);
    return body;
}
inline const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
inline int len(const std::string& s) { return static_cast<int>(s.size()); }

// A KVR-like driver: the family routine behind the virtual operations.
class TestKvr : public CDevice {
public:
    bool CheckReply(const uint8_t* r, int n) override {
        const CCfgDevice* d = g_pCurrentDevice.load();
        return d && KvrCheckReply(r, n, d->GetAddress());
    }
    bool SendCommand(std::string_view c, uint8_t* reply, int t) override {
        return KvrSendCommand(KvrFamily(), *this, c, reply, t, false);
    }
    bool SendCommandOnce(std::string_view c, uint8_t* reply, int t) override {
        return KvrSendCommand(KvrFamily(), *this, c, reply, t, true);
    }
};

// The password object as the routine sees it: answers from a script, counts what happened.
struct FakeKeeper : CKvrPasswordKeeper {
    std::deque<std::string>* answers; // an entry, or "" for Cancel
    int* asks;
    int* saves;
    FakeKeeper(std::deque<std::string>* a, int* k, int* s) : answers(a), asks(k), saves(s) {}
    void Save() override { ++*saves; }
    bool AskWritePassword() override {
        ++*asks;
        if (answers->empty()) return false;
        const std::string entry = answers->front();
        answers->pop_front();
        if (entry.empty()) return false;
        KvrFamily().writePassword = MakePassword(entry);
        return true;
    }
    void SetReadPassword(std::string_view p) override { read = std::string(p); }
    void SetWritePassword(std::string_view p) override { write = std::string(p); }
    void SetKeepWritePassword(bool k) override { keep = k; }
    bool keep = false;
    std::string read, write;
};

// A KVR on a memory line behind a real CCommunication, at address 7.
struct Bench {
    fx::clock::Manual clock;
    std::shared_ptr<MemoryLine> line = std::make_shared<MemoryLine>(&clock);
    CCommunication link;
    CCfgDevice device{0};
    std::deque<std::string> replies; // one per request ("" = silence)
    std::vector<std::string> requests;
    std::deque<std::string> answers;
    int asks = 0, saves = 0;
    fx::messages::Recorder messages{fx::messages::Answer::Ok};

    Bench() {
        fx::comm::setPortOpener([this](int, std::string*) { return line->open(); });
        CCfgDeviceCommPar p;
        EXPECT_EQ(link.Connect(p, false), 1);
        line->respond([this](MemoryLine& l, const fx::comm::Bytes& w) {
            requests.emplace_back(w.begin(), w.end());
            if (replies.empty()) return;
            const std::string r = replies.front();
            replies.pop_front();
            if (!r.empty()) l.feed(r);
        });
        device.SetAddress(7);
        g_pCurrentDevice = &device;
        CKvrFamily& f = KvrFamily();
        f.link = &link;
        f.password.reset();
        f.passwordMode = 1;
        f.readPassword = MakePassword("5926");
        f.writePassword = MakePassword("5926");
        f.interactive = true;
        f.makePassword = [this](CKvrFamily&) { return std::make_unique<FakeKeeper>(&answers, &asks, &saves); };
    }
    ~Bench() {
        KvrFamily().link = nullptr;
        KvrFamily().password.reset();
        KvrFamily().makePassword = nullptr;
        g_pCurrentDevice = nullptr;
        fx::comm::setPortOpener({});
    }
};

} // namespace kvrtest
