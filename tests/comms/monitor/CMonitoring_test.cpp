// The live connection over a scripted driver: connection, identification and the window it chooses.

#include "comms/devices/CDevice.h"
#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/shell/CCommunication.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/monitor/CMonitoring.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// The next scripted reply into `reply`; false for a silent one or none left.
bool answer(std::deque<std::string>& q, uint8_t* reply) {
    // An empty queue and an empty entry both mean silence, but the entry is used up. {"", "x"} is
    // therefore silent on the first try and answers the second.
    if (q.empty()) return false;
    const std::string r = q.front();
    q.pop_front();
    if (r.empty()) return false;
    // Copies the bytes of the text without a closing zero, so the rest of the buffer stays as the
    // caller left it. The caller's buffer must be large enough, since no size is passed.
    std::memcpy(reply, r.data(), r.size());
    return true;
}

// Answers each command from its queue of replies ("" = silent) and logs what it was asked.
struct ScriptedDriver : CDevice {
    std::vector<std::string>* log;
    int connectResult = 1;
    std::map<std::string, std::deque<std::string>> replies;
    explicit ScriptedDriver(std::vector<std::string>* l) : log(l) {}
    int Connect(int flag) override {
        log->push_back("connect " + std::to_string(flag));
        return connectResult;
    }
    bool Disconnect(bool closeLink) override {
        log->push_back(closeLink ? "disconnect" : "disconnect keep");
        return true;
    }
    bool SendCommand(std::string_view command, uint8_t* reply, int timeout_ms) override {
        // Logged before the answer is looked up, so that tries which get no reply show up in the
        // log as well, with their time-outs.
        log->push_back(std::string(command) + " " + std::to_string(timeout_ms));
        return answer(replies[std::string(command)], reply);
    }
};

// Runs one whole monitoring session per call of run, with driver, requests, window, pause and
// message replaced by hooks. Nearly all of them write to one log, so a single comparison checks
// both the steps and their order.
struct Bench {
    std::vector<std::string> log;
    CCfgDevice device{0};
    // Not owned: the driver belongs to the code that asked for it, and this pointer is good only
    // while that session lasts.
    ScriptedDriver* driver = nullptr;
    int connectResult = 1;
    std::map<std::string, std::deque<std::string>> replies;
    // Family 6002 with index 2 has the key 600202, so the same index can be scripted separately
    // for each family.
    std::map<int, std::deque<std::string>> requests; // by family * 100 + index
    bool windowStarts = true;
    std::vector<int> messages;
    const XCKVRHardware* hardware = nullptr;

    // Takes the number of a type text and loads that text from the resources. The other
    // constructor sets a text directly, for types that name no known family.
    explicit Bench(int typeText) { device.SetType(GetResourceSource()->LoadBytes(typeText)); }
    explicit Bench(const char* type) { device.SetType(type); }

    bool phasor = false;
    double scale = 0;
    bool run() {
        CMonitoring::Hooks h;
        h.driver = [this](CCfgDevice&, int family) {
            log.push_back("driver " + std::to_string(family));
            auto d = std::make_unique<ScriptedDriver>(&log);
            d->connectResult = connectResult;
            // The driver gets a copy of the queues, so the bench's own replies are not used up by
            // the run.
            d->replies = replies;
            driver = d.get();
            return d;
        };
        h.request = [this](int family, int index, uint8_t* reply, int timeout_ms) {
            log.push_back("request " + std::to_string(index) + " " + std::to_string(timeout_ms));
            return answer(requests[family * 100 + index], reply);
        };
        h.hardware = [this](CDevice&) { return hardware; };
        h.runWindow = [this](int window, CDevice&, CCfgDevice&) {
            log.push_back("window " + std::to_string(window));
            return windowStarts;
        };
        h.pause = [this](int ms) { log.push_back("pause " + std::to_string(ms)); };
        h.message = [this](int id) { messages.push_back(id); };
        CMonitoring m(device, std::move(h));
        const bool ok = m.Run();
        // Both values are copied out here because the monitoring object ends with this function.
        phasor = m.PhasorOn();
        scale = m.PhasorScale();
        return ok;
    }
};

std::string setReply(int model) {
    char buf[16];
    // The model is right-aligned in six places after "$01": 8 gives "$01     8" and -1 gives "$01
    // -1". That is nine characters, well within the buffer.
    std::snprintf(buf, sizeof buf, "$01%6d", model);
    return buf;
}

using Log = std::vector<std::string>;

} // namespace

// The model number in the SET reply decides whether a window opens. Silence is answered by one
// more try after 100 ms, and then the session gives up.
TEST(Monitoring, KvrIdentificationAndItsWindow) {
    Bench b(6000);
    b.replies["SET"] = {"", setReply(8)}; // silent once: one more try after a pause
    EXPECT_TRUE(b.run());
    EXPECT_EQ(b.log, (Log{"driver 6000", "connect 1", "SET 7000", "pause 100", "SET 7000", "window 275", "disconnect"}));
    EXPECT_TRUE(b.messages.empty());

    // Numbers that are answered but not accepted. Each one ends with message 5005 and no window,
    // and the connection is still closed.
    for (int model : {2, 0, -1}) {
        Bench bad(6000);
        bad.replies["SET"] = {setReply(model)};
        EXPECT_FALSE(bad.run()) << model;
        EXPECT_EQ(bad.messages, std::vector<int>{5005}) << model;
        EXPECT_EQ(bad.log.back(), "disconnect") << model;
    }
    Bench silent(6000);
    EXPECT_FALSE(silent.run());
    EXPECT_EQ(silent.messages, std::vector<int>{5005});
    EXPECT_EQ(silent.log, (Log{"driver 6000", "connect 1", "SET 7000", "pause 100", "SET 7000", "disconnect"}));

    // A type text that names no family is a KVR too.
    Bench other("Tervana");
    other.replies["SET"] = {setReply(1)};
    EXPECT_TRUE(other.run());
    EXPECT_EQ(other.log[0], "driver 6000");
}

TEST(Monitoring, NoConnectionNoWindow) {
    Bench none(6003);
    EXPECT_FALSE(none.run());
    // For this type not even a driver is asked for, so the log stays completely empty.
    EXPECT_TRUE(none.log.empty());

    Bench refused(6004);
    refused.connectResult = -2;
    EXPECT_FALSE(refused.run());
    // A refused connection is still followed by the disconnection, so the driver can let go of
    // whatever it had opened.
    EXPECT_EQ(refused.log, (Log{"driver 6004", "connect 1", "disconnect"}));
    EXPECT_TRUE(refused.messages.empty()); // the driver said why

    Bench noWorker(6004);
    // The window is chosen but does not start. Unlike the refused connection, this is reported
    // with 5005.
    noWorker.windowStarts = false;
    EXPECT_FALSE(noWorker.run());
    EXPECT_EQ(noWorker.messages, std::vector<int>{5005});
    EXPECT_EQ(noWorker.log, (Log{"driver 6004", "connect 1", "window 215", "disconnect"}));
}

TEST(Monitoring, MrxdVersionAndKolvaneRequests) {
    Bench mrxd(6002);
    // The length 4 is needed because the header contains a zero byte, which would otherwise end
    // the string early. Two silent tries come first, so the version arrives on the third.
    mrxd.requests[6002 * 100 + 2] = {"", "", std::string("\x01\x03\x04\x00", 4) + "1.08"};
    EXPECT_TRUE(mrxd.run());
    EXPECT_EQ(mrxd.log, (Log{"driver 6002", "connect 1", "request 2 2000", "request 2 2000", "request 2 2000",
                             "window 315", "disconnect"}));
    Bench silent(6002);
    EXPECT_FALSE(silent.run());
    EXPECT_EQ(silent.messages, std::vector<int>{5005});

    Bench kolvane(6001);
    // Request 5 must be answered for the session to go on, and a second try is enough. Request 42
    // has no reply here and is asked only once: its silence is no failure but leads to window 311.
    kolvane.requests[6001 * 100 + 5] = {"", "ok"};
    EXPECT_TRUE(kolvane.run());
    EXPECT_EQ(kolvane.log, (Log{"driver 6001", "connect 1", "request 5 7500", "request 5 7500", "request 42 7500",
                                "window 311", "disconnect"}));
    Bench newer(6001);
    newer.requests[6001 * 100 + 5] = {"ok"};
    newer.requests[6001 * 100 + 42] = {"ok"};
    EXPECT_TRUE(newer.run());
    // With both requests answered at once the log is driver, connect, request 5, request 42, so
    // the window stands at index 4. The answer to 42 turns 311 into 296.
    EXPECT_EQ(newer.log[4], "window 296");
    Bench mute(6001);
    EXPECT_FALSE(mute.run());
    EXPECT_EQ(mute.messages, std::vector<int>{5005});
}

// For these models the hardware's kind picks the window, and the option bit switches the phasors
// on, with their scale read by the RRT command.
TEST(Monitoring, KvrFromModel22ByHardwareKindWithThePhasorScale) {
    struct Case {
        uint8_t byte3;
        int window;
    };
    const Case cases[] = {{1, 313}, {0, 274}, {7, 274}, {8, 274}}; // kinds 0, 1, 4, 3
    for (const Case& c : cases) {
        Bench b(6000);
        XCKVRHardware hw(b.device);
        const uint8_t vector[8] = {0, 0x01, 0, c.byte3, 0, 0, 0, 0}; // option bit 8: phasors
        hw.SetVector(vector, false);
        b.hardware = &hw;
        b.replies["SET"] = {setReply(22)};
        // The scale is the number at the end of the reply, here 20.
        b.replies["RRT"] = {"$01RRT000000    20"};
        EXPECT_TRUE(b.run());
        // The window is the entry just before the closing "disconnect", so counting from the end
        // works however many commands came before it.
        EXPECT_EQ(b.log[b.log.size() - 2], "window " + std::to_string(c.window)) << int(c.byte3);
        EXPECT_TRUE(b.phasor);
        EXPECT_EQ(b.scale, 20);
        // The worker reads "RFA" and the phasor window takes the scale.
        EXPECT_TRUE(CDeviceKVRRudo::pollRfa);
        // These are static members shared by all sessions, so they keep their values after the run
        // has ended.
        EXPECT_EQ(CDeviceKVRRudo::scale2, 20);
    }
    // Runs after sessions that left the static members at true and 20, and so proves that a model
    // without phasors sets them back to false and 5.
    Bench old(6000);
    old.replies["SET"] = {setReply(5)};
    EXPECT_TRUE(old.run());
    EXPECT_FALSE(old.phasor);
    EXPECT_EQ(old.scale, 5);
    EXPECT_FALSE(CDeviceKVRRudo::pollRfa);
    EXPECT_EQ(CDeviceKVRRudo::scale2, 5);
    // A reply too short for the scale keeps 5.
    Bench shortRrt(6000);
    XCKVRHardware hw(shortRrt.device);
    const uint8_t vector[8] = {0, 0x01, 0, 1, 0, 0, 0, 0};
    hw.SetVector(vector, false);
    shortRrt.hardware = &hw;
    shortRrt.replies["SET"] = {setReply(10)};
    shortRrt.replies["RRT"] = {"$01RRT0"};
    EXPECT_TRUE(shortRrt.run());
    EXPECT_TRUE(shortRrt.phasor);
    EXPECT_EQ(shortRrt.scale, 5);
}

namespace {
// Records the calls made on the password keeper. The destructor writes an entry too, so the log
// shows what happened before the release and that it took place.
struct KeeperLog : CKvrPasswordKeeper {
    std::vector<std::string>* log;
    explicit KeeperLog(std::vector<std::string>* l) : log(l) {}
    ~KeeperLog() override { log->push_back("released"); }
    void Save() override { log->push_back("save"); }
    bool AskWritePassword() override { return false; }
    void SetReadPassword(std::string_view p) override { log->push_back("read " + std::string(p)); }
    void SetWritePassword(std::string_view p) override { log->push_back("write " + std::string(p)); }
    void SetKeepWritePassword(bool) override {}
};
} // namespace

TEST(Monitoring, KvrRudoPasswordReleasedWithoutStoringOrChangingTheRequests) {
    CKvrFamily family;
    Log log;
    family.password = std::make_unique<KeeperLog>(&log);
    family.passwordMode = 2;
    // A password other than an empty one, so that emptying the keeper's copy can be told apart
    // from changing the family's own.
    family.readPassword = MakePassword("4711");
    ReleaseKvrPassword(family);
    EXPECT_EQ(family.password, nullptr);
    // Nothing stored and nothing of the factory default set: only the read password emptied so that the real
    // object's end stores nothing.
    EXPECT_EQ(log, (Log{"read ", "released"}));
    EXPECT_EQ(family.passwordMode, 2);
    // The family still has its mode and password after the release, so requests that use them are
    // built as before.
    EXPECT_EQ(PasswordText(family.readPassword), "4711");
    ReleaseKvrPassword(family); // none left: nothing happens
    EXPECT_EQ(log.size(), 2u);
}
