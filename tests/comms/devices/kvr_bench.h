/*
 * Lets tests run the KVR family routines without a device, a dialog or real waiting. Bench opens a
 * CCommunication on a memory line, records each request and feeds back the next scripted reply;
 * TestKvr sends commands through the family routine over that link. Password questions go to
 * FakeKeeper, which takes its answers from the Bench and counts there. ScriptedLink can wrap the
 * link to script file transfers as well. The family state, the current device and the port opener
 * are global, so Bench sets them up and puts them back, and two Benches must not be alive at once.
 */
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
#include <fstream>

namespace kvrtest {

using fx::comm::MemoryLine;

// Takes the body by value, so the checksum goes onto a copy and the caller's string stays as it
// was.
inline std::string frame(std::string body) {
    AppendChecksum(body);
    return body;
}
// Points into the string itself, so the string must outlive the use of the pointer.
inline const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
inline int len(const std::string& s) { return static_cast<int>(s.size()); }

// A KVR-like driver: the family routine behind the virtual operations.
class TestKvr : public CDevice {
public:
    bool CheckReply(const uint8_t* r, int n) override {
        // The address comes from the global current device, not from this driver. With no current
        // device each reply is rejected.
        const CCfgDevice* d = g_pCurrentDevice.load();
        return d && KvrCheckReply(r, n, d->GetAddress());
    }
    bool SendCommand(std::string_view c, uint8_t* reply, int t) override {
        return KvrSendCommand(KvrFamily(), *this, c, reply, t, false);
    }
    bool SendCommandOnce(std::string_view c, uint8_t* reply, int t) override {
        // Differs from SendCommand in the last argument alone.
        return KvrSendCommand(KvrFamily(), *this, c, reply, t, true);
    }
};

// The password object as the routine sees it: answers from a script, counts what happened.
struct FakeKeeper : CKvrPasswordKeeper {
    // Script and counters belong to the Bench. The family owns the keeper and may drop it, and the
    // counts survive that.
    std::deque<std::string>* answers; // an entry, or "" for Cancel
    int* asks;
    int* saves;
    FakeKeeper(std::deque<std::string>* a, int* k, int* s) : answers(a), asks(k), saves(s) {}
    void Save() override { ++*saves; }
    // Counts the question even when it is cancelled. An exhausted script cancels as well, while ""
    // uses up its entry. Any other entry becomes the family's write password.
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
    // Declared before the line, which keeps a pointer to it.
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
        // Must be in place before Connect, which gets its port through this opener.
        fx::comm::setPortOpener([this](int, std::string*) { return line->open(); });
        CCfgDeviceCommPar p;
        // EXPECT rather than ASSERT, because gtest's fatal assertions can't be used in a
        // constructor.
        EXPECT_EQ(link.Connect(p, false), 1);
        // Installed after Connect, so bytes sent while connecting are not recorded and use up no
        // reply. A "" entry is consumed and leaves the request unanswered, as does an empty queue.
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
        // Drops a keeper left by an earlier test, whose pointers would lead into a Bench that is
        // gone.
        f.password.reset();
        f.passwordMode = 1;
        f.readPassword = MakePassword("5926");
        f.writePassword = MakePassword("5926");
        f.interactive = true;
        f.makePassword = [this](CKvrFamily&, CDevice&) { return std::make_unique<FakeKeeper>(&answers, &asks, &saves); };
    }
    // Runs while the members still exist, so the family lets go of the link and the keeper before
    // what they point to is destroyed.
    ~Bench() {
        KvrFamily().link = nullptr;
        KvrFamily().password.reset();
        KvrFamily().makePassword = KvrMakePassword;
        g_pCurrentDevice = nullptr;
        fx::comm::setPortOpener({});
    }
};

// The bench's line for requests and replies; file transfers answer from a script.
class ScriptedLink : public CLink {
public:
    // Keeps a reference, so the wrapped link must outlive this object.
    explicit ScriptedLink(CLink& line) : line_(line) {}
    bool IsOpen() const override { return line_.IsOpen(); }
    bool Send(const uint8_t* b, size_t n) override { return line_.Send(b, n); }
    bool ReadLine(uint8_t* b, int& n, int t, int m) override { return line_.ReadLine(b, n, t, m); }
    bool Read(uint8_t* b, int c, int t) override { return line_.Read(b, c, t); }
    bool WaitForInput(int t) override { return line_.WaitForInput(t); }
    bool SendFile(const std::string& path) override {
        sent.push_back(path);
        return sendOk;
    }
    // Logs the call first, then takes the next result, or -1 when none is left. Results 0 and -901
    // write the payload to the path; with any other result the path is not touched.
    int ReceiveFile(const std::string& path, bool graphic) override {
        received.push_back(path);
        graphics.push_back(graphic);
        if (results.empty()) return -1;
        const int r = results.front();
        results.pop_front();
        if (r == 0 || r == -901) std::ofstream(path, std::ios::binary) << payload;
        return r;
    }
    std::deque<int> results;
    std::string payload = "records"; // what a reception writes
    std::vector<std::string> received, sent;
    // Runs parallel to `received`: the same index is the same call.
    std::vector<bool> graphics;
    bool sendOk = true;

private:
    CLink& line_;
};

} // namespace kvrtest
