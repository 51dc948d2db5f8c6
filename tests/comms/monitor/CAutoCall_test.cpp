// One automatic call over a recording driver and recording data-file writers.

#include "comms/convert/CGenerateFile.h"
#include "comms/devices/CDevice.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/monitor/CAutoCall.h"
#include "comms/monitor/CAutoConnect.h"
#include "comms/setup/CRetries.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkClock.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/comm/modbus_crc.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

using fx::settings::Key;
using fx::settings::Scope;

namespace {

std::string deviceTimeOf(const std::string& name, const std::string& guid) {
    return Key::create(Scope::User, std::string(kDialmarkKey) + "\\DeviceTime\\" + name + "File")
        .readString(guid)
        .value_or("<none>");
}

// A driver with scripted replies; it records what it was asked.
struct FakeDriver : CDevice {
    // Borrowed from the bench: a new driver is made for each call, while the log has to outlive it
    // to be read afterwards.
    std::vector<std::string>* log;
    std::map<std::string, std::deque<std::string>> replies; // by command; "" fails
    std::map<std::string, std::string> newest;               // by device file
    std::map<std::string, std::string> bytes;                // what a fetch writes, by device file ("data")
    // Lets a test act in the middle of a transfer, typically by advancing the clock until the
    // watchdog falls due.
    std::function<void(const std::string& file)> during;    // runs inside a fetch
    int connect = 1;
    // Twenty seconds ahead of the call, which runs at 10:00:10, so this default lies within the
    // minute that is tolerated.
    std::string deviceClock = "05/03/24 10:00:30";

    explicit FakeDriver(std::vector<std::string>* l) : log(l) {}
    int Connect(int flag) override {
        // The family state must already be non-interactive when the driver connects, so the call
        // has to switch it before this point.
        EXPECT_FALSE(KvrFamily().interactive);
        log->push_back("connect " + std::to_string(flag));
        return connect;
    }
    bool SendCommand(std::string_view command, uint8_t* reply, int timeout_ms) override {
        const std::string c(command);
        // Logged before the reply is looked up, so unanswered tries show in the log too, along
        // with the timeout they were given.
        log->push_back(c + " " + std::to_string(timeout_ms));
        // Each reply once; the last one stays.
        auto& q = replies[c];
        // A command that was never scripted gets an empty queue from the map lookup and so fails
        // like an unanswered one.
        if (q.empty()) return false;
        const std::string answer = q.front();
        // The queue {"", "$07000001"} fails once and then answers $07000001 for good; {"", ""}
        // never answers, because the last entry is kept.
        if (q.size() > 1) q.pop_front();
        if (answer.empty()) return false;
        std::memcpy(reply, answer.data(), answer.size());
        return true;
    }
    // Shared by both kinds of download. The `during` hook runs first, so a stop raised there meets
    // a fetch that still goes on to write its file and report success. A file absent from `newest`
    // fails without writing anything; otherwise `out` receives the time of its newest record.
    bool fetch(const std::string& local, const std::string& file, std::string& out) {
        if (during) during(file);
        auto it = newest.find(file);
        if (it == newest.end()) return false;
        auto b = bytes.find(file);
        std::ofstream(local, std::ios::binary) << (b == bytes.end() ? std::string("data") : b->second);
        out = it->second;
        return true;
    }
    bool DownloadFile(const std::string& local, const std::string& file, std::string& out, bool) override {
        log->push_back("whole " + file);
        return fetch(local, file, out);
    }
    // The start time is only recorded: the bytes and the newest time are the same as for a whole
    // fetch, so tests check the start through the log.
    bool DownloadFileFrom(const std::string& local, const std::string& file, const std::string& from,
                          std::string& out, bool) override {
        log->push_back("from " + file + " " + from);
        return fetch(local, file, out);
    }
    bool GetDateTime(std::string& t) override {
        log->push_back("get clock");
        t = deviceClock;
        return true;
    }
    bool SetDateTime(const fx::datetime::OleDate&, bool flag) override {
        log->push_back(std::string("set clock ") + (flag ? "1" : "0"));
        return true;
    }
};

// Stands in for the data-file writers. It converts nothing: it logs its kind and the name of the
// temporary file, or "<missing>" when that file is not on disk at that moment, which proves that
// the fetch came before the writing and the deletion after it.
struct FakeWriter : CGenerateFile {
    std::vector<std::string>* log;
    int kind;
    bool result;
    FakeWriter(std::vector<std::string>* l, int k, std::string path, const CCfgDevice& d, bool r)
        : CGenerateFile(std::move(path), d), log(l), kind(k), result(r) {}
    bool Generate() override {
        log->push_back("write " + std::to_string(kind) + " " +
                       (std::filesystem::exists(tempPath_) ? std::filesystem::path(tempPath_).filename().string()
                                                           : "<missing>"));
        return result;
    }
};

// Puts a real scheduler and a real automatic call over one configured device, with a manual clock,
// a fixed calendar and fake drivers and writers. Tests adjust `device`, set `script`, call run()
// and then look at the steps, the stored times and the folder. Settings are kept under the
// device's GUID.
struct CallBench {
    fx::clock::Manual clock;
    std::vector<std::string> log;
    std::vector<CCfgDevice*> list;
    std::unique_ptr<CCfgDevice> device;
    std::unique_ptr<CAutoConnect> sched;
    std::unique_ptr<CAutoCall> call;
    // Valid only while a call runs: the factory hands the object over to the call, so this pointer
    // must not be used after run() returns.
    FakeDriver* driver = nullptr; // owned by the call while it runs
    // Run by the factory on each new driver, so replacing it between two runs changes what the
    // next call meets.
    std::function<void(FakeDriver&)> script;
    bool writerResult = true;
    int factoryCalls = 0;
    std::filesystem::path top, folder;

    // `family` is a resource id whose text becomes the device type, and the call picks its
    // procedure by that type: 6000 is the default here, other tests pass 6001 to 6004.
    explicit CallBench(int family = 6000) {
        // The calendar must be fixed before the scheduler starts, since the clock comparison and
        // the moment of the first pass both depend on it.
        SetDialmarkCalendar(fx::datetime::Civil{2024, 3, 5, 10, 0, 0});
        device = std::make_unique<CCfgDevice>(0);
        device->SetName("Feeder");
        device->SetType(GetResourceSource()->LoadText(family));
        device->SetAddress(7);
        // Users' folders often hold a dot and a space.
        top = std::filesystem::path(::testing::TempDir()) / ("call" + std::to_string(::getpid()));
        // The process id in the path keeps test processes running side by side apart; leftovers of
        // an earlier run or bench are removed here.
        folder = top / "j.smith" / "Field data";
        std::filesystem::remove_all(folder);
        device->Download().SetSavePath(folder.string());
        device->Download().SetIntervals(0, 0);
        // Clock synchronising is off by default, so "get clock" and "set clock" stay out of the
        // step lists unless a test asks for them.
        device->Download().SetSincronize(0);
        // Bit n-1 selects file kind n for the KVR family: 63 is the six lowest bits, kinds 1 to 6,
        // while 0x09 is kinds 1 and 4.
        device->Download().SetFilesToDownload(63);
        list.push_back(device.get());
        CAutoConnect::Hooks h;
        // The scheduler and the call need each other. The hook reads `call` when it runs, not when
        // it is made, so the scheduler can be built first and the call after it.
        h.runCall = [this](CCfgDevice& d) { return call->RunCall(d); };
        h.pause = [this](int ms) {
            log.push_back("pause " + std::to_string(ms));
            // A pause costs no real time but does move the manual clock, so timers that fall due
            // during it can fire.
            clock.advance(ms);
        };
        sched = std::make_unique<CAutoConnect>(&list, std::move(h));
        call = std::make_unique<CAutoCall>(
            *sched,
            [this](CCfgDevice&, int, const std::atomic<bool>& stop) -> std::unique_ptr<CDevice> {
                // The driver must get the scheduler's own stop token, not a copy: a copy would not
                // change when the watchdog raises the stop.
                EXPECT_EQ(&stop, &sched->StopToken());
                ++factoryCalls;
                auto d = std::make_unique<FakeDriver>(&log);
                driver = d.get();
                if (script) script(*d);
                return d;
            },
            [this](int kind, const std::string& path, const CCfgDevice& d) -> std::unique_ptr<CGenerateFile> {
                return std::make_unique<FakeWriter>(&log, kind, path, d, writerResult);
            });
    }
    ~CallBench() {
        // The scheduler goes first because its hook uses `call`, which as a member is destroyed
        // only after this body. The calendar override is global and has to be lifted for the tests
        // that follow.
        sched.reset();
        SetDialmarkCalendar(std::nullopt);
        std::filesystem::remove_all(top);
    }
    std::string guid() const { return device->Download().GetGuidText(); }
    // One pass of the scheduler; the steps the driver and the writers saw (pauses left out).
    std::vector<std::string> run() {
        // Start() arms the first pass and fireNext() runs it to its end within the call. The log
        // is not emptied here, so a test that runs twice must clear it in between or it gets the
        // first call's steps again.
        sched->Start();
        clock.fireNext();
        std::vector<std::string> steps;
        for (const auto& l : log)
            if (l.rfind("pause", 0) != 0 && l.rfind("SET", 0) != 0 && l.rfind("RNP", 0) != 0 &&
                l.rfind("RCR", 0) != 0) steps.push_back(l);
        return steps;
    }
    // The scheduler's mark of a completed call. Tests use it as the verdict: after a failed call
    // it is still absent, or still holds the older value they wrote.
    std::optional<std::string> pcTime() const {
        return Key::create(Scope::User, CRetries::kPCTimeKey).readString(guid());
    }
};

// Builds the answer to SET: "$07" and the model in six digits, so model 22 gives "$07000022", nine
// characters and a terminator in a buffer of 16.
std::string setReply(int model) {
    char r[16];
    std::snprintf(r, sizeof r, "$07%06d", model);
    return r;
}

// Answers SET with the model and offers the six file types under `base`, whatever the model has. A
// file that is not fetched was therefore left out by the call's plan and not by the driver.
void serveAll(FakeDriver& d, int model, const std::string& base = "STD-PROG") {
    d.replies["SET"] = {setReply(model)};
    for (const char* ext : {".STD", ".EVE", ".EVQ", ".H24", ".STP", ".WAT"}) d.newest[base + ext] = "05/03/24 09:59:00";
}

} // namespace

// The files written are those that the model has and the user selected. With 63 selected, model 4
// gives kinds 1 to 3 and model 15 kinds 1 to 5; model 5 with 0x02 gives kind 2 alone. For model 22
// the saved option bytes also decide on kinds 5 and 6.
TEST(AutoCall, KvrFamilyPlansByModelCode) {
    struct Case {
        int model, files;
        uint8_t idh[8];
        std::vector<int> kinds; // written, in order
    };
    // In the rows for model 22, 0x40 in the first byte is bit 6 and 0x20 in the third is bit 5 of
    // that byte, 16 + 5 = 21 overall. Clearing the first drops kind 5; changing the fourth byte
    // from 0x01 to 0x07 drops kind 6.
    const Case cases[] = {
        {1, 63, {}, {1, 2}},
        {5, 0x02, {}, {2}},
        {4, 63, {}, {1, 2, 3}},
        {6, 63, {}, {1, 2, 3, 4}},
        {14, 0x09, {}, {1, 4}},
        {15, 63, {}, {1, 2, 3, 4, 5}},
        {22, 63, {0x40, 0, 0x20, 0x01}, {1, 2, 3, 4, 5, 6}}, // option bit 6, kind 0 with bit 21
        {22, 63, {0x00, 0, 0x20, 0x01}, {1, 2, 3, 4, 6}},
        {22, 63, {0x40, 0, 0x20, 0x07}, {1, 2, 3, 4, 5}},   // kind 4: no WAT
        {2, 63, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " files " << c.files);
        CallBench b;
        b.device->Download().SetFilesToDownload(c.files);
        // The options must be in place before run(), since the plan is made during the call. They
        // are set through a separate object for the same device, as is the removal of their file
        // below.
        XCKVRHardware(*b.device).SetVector(c.idh, true);
        b.script = [&](FakeDriver& d) { serveAll(d, c.model); };
        b.run();
        std::vector<int> kinds;
        for (const auto& l : b.log)
            if (l.rfind("write ", 0) == 0) kinds.push_back(std::stoi(l.substr(6)));
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_TRUE(b.pcTime()); // a model without files still completes the call
        std::filesystem::remove(XCKVRHardware(*b.device).FilePath());
    }
}

// Without a completed call on record the files are fetched whole. Each one is written before the
// next is fetched, and then its newest time is stored, moved on by a second for STD so that the
// next partial fetch does not repeat that record: 31/12/99 23:59:59 becomes 01/01/00 00:00:00.
TEST(AutoCall, FirstCallFetchesWholeFilesAndStoresTheNextSecond) {
    CallBench b;
    b.device->Download().SetFilesToDownload(0x07);
    b.script = [](FakeDriver& d) {
        serveAll(d, 4);
        d.newest["STD-PROG.STD"] = "31/12/99 23:59:59";
        d.newest["STD-PROG.EVE"] = "00/00/00 00:00:00"; // no record
        d.newest["STD-PROG.EVQ"] = "05/03/24 09:00:00";
    };
    // A device time without a PCTime: still whole fetches.
    SaveDeviceTime(b.guid(), "01/03/24 00:00:00", 1);
    EXPECT_EQ(b.run(), (std::vector<std::string>{"connect 0", "whole STD-PROG.STD", "write 1 00000001.tmp",
                                                 "whole STD-PROG.EVE", "write 2 00000002.tmp", "whole STD-PROG.EVQ",
                                                 "write 3 00000003.tmp"}));
    EXPECT_EQ(deviceTimeOf("STD", b.guid()), "01/01/00 00:00:00");
    EXPECT_EQ(deviceTimeOf("EVE", b.guid()), "<none>");
    EXPECT_EQ(deviceTimeOf("EVQ", b.guid()), "05/03/24 09:00:00"); // its records need no second added
    EXPECT_TRUE(b.pcTime());
    // The temporary files are gone.
    for (const char* t : {"00000001.tmp", "00000002.tmp", "00000003.tmp"})
        EXPECT_FALSE(std::filesystem::exists(b.folder / t)) << t;
}

TEST(AutoCall, LaterCallFetchesFromTheStoredTimeAndKeepsFilesWhenAsked) {
    CallBench b;
    b.device->Download().SetFilesToDownload(0x01);
    b.script = [](FakeDriver& d) { serveAll(d, 1); };
    // Both values are needed for a partial fetch: the mark of a completed call and the time of the
    // file. SaveDeviceTime adds the second when it stores kind 1, hence 09:59:01 in the request
    // for a saved 09:59:00.
    Key::create(Scope::User, CRetries::kPCTimeKey).writeString(b.guid(), "04/03/24 10:00:00");
    SaveDeviceTime(b.guid(), "04/03/24 09:59:00", 1);
    Key::create(Scope::User, kDialmarkKey).writeDword("NoDeleteFiles", 1);
    EXPECT_EQ(b.run(), (std::vector<std::string>{"connect 0", "from STD-PROG.STD 04/03/24 09:59:01",
                                                 "write 1 00000001.tmp"}));
    EXPECT_TRUE(std::filesystem::exists(b.folder / "00000001.tmp"));
    // The setting applies to the whole application and not to this device, so it has to be removed
    // or later tests would find their temporary files kept.
    Key::create(Scope::User, kDialmarkKey).deleteValue("NoDeleteFiles");
}

// A failure at any of these four stages leaves no completion mark and no device time, and counts
// one retry. The writer's case fixes the order: the time is stored after the writing has
// succeeded, or else records that were fetched but not written would be skipped next time.
TEST(AutoCall, FailuresKeepTheTimes) {
    struct Case {
        const char* what;
        std::function<void(FakeDriver&)> script;
        bool writer;
    };
    const Case cases[] = {
        {"not connected", [](FakeDriver& d) { d.connect = 0; }, true},
        {"SET twice unanswered", [](FakeDriver& d) { serveAll(d, 1), d.replies["SET"] = {"", ""}; }, true},
        {"fetch failed", [](FakeDriver& d) { serveAll(d, 1), d.newest.erase("STD-PROG.STD"); }, true},
        {"writer failed", [](FakeDriver& d) { serveAll(d, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallBench b;
        b.device->Download().SetFilesToDownload(0x01);
        b.script = c.script;
        b.writerResult = c.writer;
        b.run();
        EXPECT_FALSE(b.pcTime());
        EXPECT_EQ(deviceTimeOf("STD", b.guid()), "<none>");
        EXPECT_EQ(Key::create(Scope::User, CRetries::kRetriesKey).readDword(b.guid()).value_or(0), 1);
    }
}

TEST(AutoCall, SetAnsweredOnTheSecondTry) {
    CallBench b;
    b.device->Download().SetFilesToDownload(0x01);
    b.script = [](FakeDriver& d) { serveAll(d, 1), d.replies["SET"] = {"", setReply(1)}; };
    b.run();
    // The entries are indexed below, so the size is asserted first. Entry 0 is the connection;
    // then come the unanswered SET, a pause of 100 ms and the second SET.
    ASSERT_GE(b.log.size(), 4u);
    EXPECT_EQ(b.log[1], "SET 4000");
    EXPECT_EQ(b.log[2], "pause 100");
    EXPECT_EQ(b.log[3], "SET 4000");
    EXPECT_TRUE(b.pcTime());
}

// The bench's device has address 7. Model 17 asks RNP and chooses its file base by the answer:
// $0007 gives STD-PROGA, $0003 gives STD-PROGB and silence leaves the plain STD-PROG. Model 16
// keeps the plain base even with an answer ready.
TEST(AutoCall, FileBaseByModelAndAddress) {
    struct Case {
        int model;
        const char* rnp; // empty: unanswered
        const char* base;
    };
    const Case cases[] = {
        {17, "$0007", "STD-PROGA"}, {17, "$0003", "STD-PROGB"}, {17, "", "STD-PROG"}, {16, "$0007", "STD-PROG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.rnp);
        CallBench b;
        b.device->Download().SetFilesToDownload(0x01);
        b.script = [&](FakeDriver& d) {
            serveAll(d, c.model, c.base);
            if (*c.rnp) d.replies["RNP"] = {c.rnp};
        };
        const auto steps = b.run();
        ASSERT_GE(steps.size(), 2u);
        // Step 0 is the connection, so step 1 is the first file asked for. The request is logged
        // before the file is looked up, so a wrong base would show here by name.
        EXPECT_EQ(steps[1], std::string("whole ") + c.base + ".STD");
    }
}

// The watchdog fires inside the first fetch, which itself still succeeds. After it there must be
// no writing, no second file, no stored time and no completion mark, and the temporary file is
// deleted all the same.
TEST(AutoCall, StopDuringAFetchSkipsItsProcessingAndTheLaterSteps) {
    CallBench b;
    b.device->Download().SetFilesToDownload(0x03);
    b.script = [&b](FakeDriver& d) {
        serveAll(d, 1);
        d.during = [&b](const std::string&) { b.clock.advance(CAutoConnect::kWatchdog_ms); };
    };
    EXPECT_EQ(b.run(), (std::vector<std::string>{"connect 0", "whole STD-PROG.STD"}));
    EXPECT_FALSE(b.pcTime());
    EXPECT_EQ(deviceTimeOf("STD", b.guid()), "<none>");
    EXPECT_FALSE(std::filesystem::exists(b.folder / "00000001.tmp"));
}

TEST(AutoCall, WatchdogReachesTheKvrLink) {
    // A link that does nothing but satisfy the interface. What is tested is StopRequested(),
    // inherited from CLink.
    struct NullLink : CLink {
        bool IsOpen() const override { return true; }
        bool Send(const uint8_t*, size_t) override { return true; }
        bool ReadLine(uint8_t*, int&, int, int) override { return false; }
        bool Read(uint8_t*, int, int) override { return false; }
        bool WaitForInput(int) override { return false; }
        bool SendFile(const std::string&) override { return false; }
        int ReceiveFile(const std::string&, bool) override { return 0; }
    } link;
    CallBench b;
    b.device->Download().SetFilesToDownload(0x01);
    // The starting values are the opposite of what is expected, so the test also fails if the
    // fetch hook never runs.
    bool stoppedBefore = true, stoppedAfter = false;
    b.script = [&](FakeDriver& d) {
        serveAll(d, 1);
        KvrFamily().link = &link; // as the driver's Connect leaves it
        d.during = [&](const std::string&) {
            stoppedBefore = link.StopRequested();
            b.clock.advance(CAutoConnect::kWatchdog_ms);
            stoppedAfter = link.StopRequested();
        };
    };
    b.run();
    // `link` is a local object and the family state outlives the test, so the pointer must not be
    // left behind.
    KvrFamily().link = nullptr;
    EXPECT_FALSE(stoppedBefore);
    EXPECT_TRUE(stoppedAfter);
}

// The tolerance is inclusive: at 10:00:10 a device clock of 10:01:10 is 60 seconds off and stays,
// 10:01:11 is 61 seconds off and is set, and the same holds for a clock that is slow. A text that
// cannot be read as a time counts as off. With password mode 2 and no kept write password the
// clock is not even read.
TEST(AutoCall, ClockSetOnlyWhenAskedAndOffByMoreThanAMinute) {
    struct Case {
        const char* clock;
        int passwordMode;
        int savesWrite;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        // The call runs at 10:00:10, when the first pass falls due.
        {"05/03/24 10:01:10", 1, 0, {"get clock"}},
        {"05/03/24 09:59:10", 1, 0, {"get clock"}},
        {"05/03/24 10:01:11", 1, 0, {"get clock", "set clock 1"}},
        {"05/03/24 09:59:09", 1, 0, {"get clock", "set clock 1"}},
        {"05/03/24 09:59:09", 2, 0, {}}, // protected, and the write password is not kept
        {"05/03/24 09:59:09", 2, 1, {"get clock", "set clock 1"}},
        {"garbage", 1, 0, {"get clock", "set clock 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        CallBench b;
        b.device->Download().SetSincronize(1);
        b.device->Download().SetSaveWritePassword(c.savesWrite);
        KvrFamily().passwordMode = c.passwordMode;
        b.script = [&](FakeDriver& d) {
            d.deviceClock = c.clock;
            // Model 2 has no files to fetch, which leaves the clock steps as the ones of interest.
            d.replies["SET"] = {setReply(2)};
        };
        std::vector<std::string> clockSteps;
        for (const auto& l : b.run())
            if (l.find("clock") != std::string::npos) clockSteps.push_back(l);
        EXPECT_EQ(clockSteps, c.want);
        // The password mode is shared state, so it is put back for the next case and for later
        // tests.
        KvrFamily().passwordMode = 1;
    }
}

// No driver is ever made for this type, yet the call is marked as completed, so it does not count
// as a failure to be retried.
TEST(AutoCall, TypesWithoutAnAutomaticCall) {
    CallBench b(6003);
    b.run();
    EXPECT_EQ(b.factoryCalls, 0);
    EXPECT_TRUE(b.pcTime()); // the scheduler counts it as done
}

// The STD file is fetched from its stored time and involves none of the writers; its time moves on
// to 09:59:01. The EVE file is fetched whole even though a time is stored for it, goes through
// writer 2, and leaves that stored time as it was.
TEST(AutoCall, MrxdFetchesStdThenEve) {
    CallBench b(6002);
    b.script = [](FakeDriver& d) {
        d.newest["STD-PROG.STD"] = "05/03/24 09:59:00";
        d.newest["STD-PROG.EVE"] = "05/03/24 09:59:00";
    };
    Key::create(Scope::User, CRetries::kPCTimeKey).writeString(b.guid(), "04/03/24 10:00:00");
    SaveDeviceTime(b.guid(), "04/03/24 09:00:00", 1);
    SaveDeviceTime(b.guid(), "04/03/24 09:00:00", 2);
    EXPECT_EQ(b.run(), (std::vector<std::string>{"connect 0", "from STD-PROG.STD 04/03/24 09:00:01",
                                                 "whole STD-PROG.EVE", "write 2 00000007.tmp"}));
    EXPECT_EQ(deviceTimeOf("STD", b.guid()), "05/03/24 09:59:01");
    EXPECT_EQ(deviceTimeOf("EVE", b.guid()), "04/03/24 09:00:01"); // never stored by this step
}

// The step carries through day, month, year and century, with the leap day in 2024 but not in
// 2023. A text that is no valid date, such as 30/02/24, is left unchanged.
TEST(AutoCall, IncrementDateTimeText) {
    const std::pair<const char*, const char*> cases[] = {
        {"31/12/99 23:59:59", "01/01/00 00:00:00"}, {"28/02/24 23:59:59", "29/02/24 00:00:00"},
        {"28/02/23 23:59:59", "01/03/23 00:00:00"}, {"05/03/88 10:00:00", "05/03/88 10:00:01"},
        {"30/02/24 10:00:00", "30/02/24 10:00:00"}, {"garbage", "garbage"},
    };
    for (const auto& [in, out] : cases) {
        std::string t = in;
        IncrementDateTimeText(t);
        EXPECT_EQ(t, out) << in;
    }
}

namespace {

// One register record of the MRXC: zeros and its check byte (NOT of the sum of the others).
std::string mrxRecord() {
    std::string r(200, '\0');
    // The other 199 bytes add up to 0, and NOT 0 is 0xFF.
    r[199] = '\xFF';
    return r;
}

// One MXE event: its time word, its code and its check byte.
std::string mxeRecord() {
    const uint32_t t = DateTimeToPacked(fx::datetime::OleDate::fromCivil({2024, 3, 5, 9, 58, 0}));
    // The time word is stored with its highest byte first. With the code and the check byte the
    // record is six bytes long.
    std::string r = {char(t >> 24), char(t >> 16), char(t >> 8), char(t), char(5)};
    uint8_t sum = 0;
    for (char c : r) sum = uint8_t(sum + uint8_t(c));
    // The sum is kept modulo 256 and must cover the five bytes before it, so the check byte is
    // appended last.
    return r + char(~sum);
}

// `rcr` is the scripted answer to RCR000000. MXT has no bytes of its own here and so falls back to
// "data", which is no valid record. Scripts that drop or change a file must do it after this call,
// because it replaces both maps.
void serveMrxc(FakeDriver& d, const char* rcr) {
    d.replies["RCR000000"] = {rcr};
    d.newest = {{"MXX", "05/03/24 09:00:00"}, {"MRX", "05/03/24 09:59:00"}, {"MXT", "05/03/24 09:59:00"},
                {"MXE", "05/03/24 09:58:00"}, {"MXP", "05/03/24 09:57:00"}};
    d.bytes = {{"MXX", ""}, {"MRX", mrxRecord()}, {"MXE", mxeRecord()}, {"MXP", ""}};
}

// The iterator throws when the folder does not exist, so an empty list shows both that the folder
// is there and that nothing was left in it.
std::vector<std::string> leftIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

} // namespace

// Two chains, each merged by one writer after its last file: MXX and MRX into writer 1, MXE and
// MXP into writer 2. The times of these kinds are stored as they are, so the next request starts
// at 09:00:00 and not at 09:00:01.
TEST(AutoCall, MrxcRegisterChainMergesThenStoresTimes) {
    CallBench b(6004);
    b.script = [](FakeDriver& d) { serveMrxc(d, "$070000000"); };
    // First call: everything whole; the times of the own kinds only, without the second added.
    EXPECT_EQ(b.run(), (std::vector<std::string>{"connect 0", "whole MXX", "whole MRX", "write 1 00000001.STD",
                                                 "whole MXE", "whole MXP", "write 2 00000002.EVE"}));
    EXPECT_TRUE(b.pcTime());
    EXPECT_EQ(deviceTimeOf("MRX", b.guid()), "05/03/24 09:59:00");
    EXPECT_EQ(deviceTimeOf("MXX", b.guid()), "<none>");
    EXPECT_EQ(deviceTimeOf("MXE", b.guid()), "05/03/24 09:58:00");
    EXPECT_EQ(deviceTimeOf("MXP", b.guid()), "05/03/24 09:57:00");
    EXPECT_EQ(leftIn(b.folder), std::vector<std::string>{});

    // The next call: partial from the stored times, the maximum demands still whole; MRX's time also for MXX.
    CallBench again(6004);
    again.script = [](FakeDriver& d) {
        serveMrxc(d, "$070000000");
        // A time that differs from MXX's own 09:00:00 and from the first call's 09:59:00, so the
        // value later found under MXX can only come from MRX.
        d.newest["MRX"] = "05/03/24 10:59:00";
    };
    Key::create(Scope::User, CRetries::kPCTimeKey).writeString(again.guid(), "04/03/24 10:00:00");
    for (int kind : {17, 19, 20, 21}) SaveDeviceTime(again.guid(), "04/03/24 09:00:00", kind);
    EXPECT_EQ(again.run(), (std::vector<std::string>{"connect 0", "whole MXX", "from MRX 04/03/24 09:00:00",
                                                     "write 1 00000001.STD", "from MXE 04/03/24 09:00:00",
                                                     "from MXP 04/03/24 09:00:00", "write 2 00000002.EVE"}));
    EXPECT_EQ(deviceTimeOf("MRX", again.guid()), "05/03/24 10:59:00");
    EXPECT_EQ(deviceTimeOf("MXX", again.guid()), "05/03/24 10:59:00");
}

// The register chain and the event chain fail separately: a missing MXX skips MRX and writer 1,
// but the events are still fetched and merged. A missing file makes the call count as not done,
// whereas a damaged MXT or an empty MXE does not. In no case does a temporary file remain.
TEST(AutoCall, MrxcFailuresStopTheirChainAndKeepTheTimes) {
    struct Case {
        const char* name;
        std::function<void(FakeDriver&)> script;
        std::vector<std::string> steps;
        bool pcTime;
        const char* mxp; // the events' time: stored only once they are merged
    };
    const Case cases[] = {
        // Tariffs named by the reply; a damaged MXT is not merged, its time stays, the events still come.
        {"damaged tariff file",
         [](FakeDriver& d) {
             serveMrxc(d, "$071000000");
             d.bytes["MXT"] = "data";
         },
         {"connect 0", "whole MXX", "whole MXT", "whole MXE", "whole MXP", "write 2 00000002.EVE"},
         true,
         "05/03/24 09:57:00"},
        {"maximum demands not fetched",
         [](FakeDriver& d) {
             serveMrxc(d, "$070000000");
             d.newest.erase("MXX");
         },
         {"connect 0", "whole MXX", "whole MXE", "whole MXP", "write 2 00000002.EVE"},
         false,
         "05/03/24 09:57:00"},
        // The two event files are one stream: without either of them nothing is merged.
        {"no MXE",
         [](FakeDriver& d) {
             serveMrxc(d, "$070000000");
             d.newest.erase("MXE");
         },
         {"connect 0", "whole MXX", "whole MRX", "write 1 00000001.STD", "whole MXE"},
         false,
         "<none>"},
        {"no MXP",
         [](FakeDriver& d) {
             serveMrxc(d, "$070000000");
             d.newest.erase("MXP");
         },
         {"connect 0", "whole MXX", "whole MRX", "write 1 00000001.STD", "whole MXE", "whole MXP"},
         false,
         "<none>"},
        // No new events: nothing to merge, and the call is done.
        {"no events",
         [](FakeDriver& d) {
             serveMrxc(d, "$070000000");
             d.bytes["MXE"] = "";
         },
         {"connect 0", "whole MXX", "whole MRX", "write 1 00000001.STD", "whole MXE", "whole MXP"},
         true,
         "<none>"},
        {"no answer to RCR", [](FakeDriver& d) { d.replies["RCR000000"] = {""}; }, {"connect 0"}, false, "<none>"},
    };
    for (const auto& c : cases) {
        CallBench b(6004);
        b.script = c.script;
        EXPECT_EQ(b.run(), c.steps) << c.name;
        EXPECT_EQ(b.pcTime().has_value(), c.pcTime) << c.name;
        EXPECT_EQ(deviceTimeOf("MXT", b.guid()), "<none>") << c.name;
        EXPECT_EQ(deviceTimeOf("MXP", b.guid()), c.mxp) << c.name;
        EXPECT_EQ(leftIn(b.folder), std::vector<std::string>{}) << c.name;
    }
    // The step list leaves the RCR commands out, so the raw log is needed to show that an
    // unanswered one is tried twice, with 4000 ms each.
    CallBench b(6004);
    b.script = [](FakeDriver& d) { d.replies["RCR000000"] = {""}; };
    b.run();
    EXPECT_EQ(std::count(b.log.begin(), b.log.end(), "RCR000000 4000"), 2);
}

// An event file that does not come fails the pair: neither is merged nor has its time stored, so the next call
// asks for both from the same times again and merges them together.
TEST(AutoCall, MrxcEventPairWithAFileMissingIsFetchedAgainByTheNextCall) {
    for (const char* missing : {"MXE", "MXP"}) {
        SCOPED_TRACE(missing);
        CallBench b(6004);
        // Times and a completion mark are put in beforehand, so that the test can tell "unchanged"
        // from "stored again".
        for (int kind : {17, 20, 21}) SaveDeviceTime(b.guid(), "04/03/24 09:00:00", kind);
        Key::create(Scope::User, CRetries::kPCTimeKey).writeString(b.guid(), "04/03/24 10:00:00");
        const std::vector<std::string> events = {"from MXE 04/03/24 09:00:00", "from MXP 04/03/24 09:00:00"};
        b.script = [missing](FakeDriver& d) {
            serveMrxc(d, "$070000000");
            d.newest.erase(missing);
        };
        std::vector<std::string> steps = b.run();
        EXPECT_FALSE(std::count(steps.begin(), steps.end(), "write 2 00000002.EVE"));
        // Only the MXE request is counted here: when MXE itself is the missing file, MXP is not
        // asked for at all.
        EXPECT_EQ(std::count(steps.begin(), steps.end(), events[0]), 1);
        EXPECT_EQ(b.pcTime(), std::optional<std::string>("04/03/24 10:00:00")) << "the call counts as not done";
        EXPECT_EQ(deviceTimeOf("MXE", b.guid()), "04/03/24 09:00:00");
        EXPECT_EQ(deviceTimeOf("MXP", b.guid()), "04/03/24 09:00:00");
        EXPECT_EQ(leftIn(b.folder), std::vector<std::string>{});

        // run() builds its result from the whole log, so the first call's steps have to be cleared
        // away.
        b.log.clear();
        b.script = [](FakeDriver& d) { serveMrxc(d, "$070000000"); };
        steps = b.run();
        const auto from = std::find(steps.begin(), steps.end(), events[0]);
        ASSERT_NE(from, steps.end());
        // The comparison begins at the first event request, which leaves the register steps out of
        // it.
        EXPECT_EQ(std::vector<std::string>(from, steps.end()),
                  (std::vector<std::string>{events[0], events[1], "write 2 00000002.EVE"}));
        EXPECT_EQ(deviceTimeOf("MXE", b.guid()), "05/03/24 09:58:00");
        EXPECT_EQ(deviceTimeOf("MXP", b.guid()), "05/03/24 09:57:00");
    }
}

// The order of fetching is not the order of the bits: 0x01 selects ZFIL_EVE, which comes last, and
// 0x0A, bits 1 and 3, selects ZFL_CORH and ZFIL_TAR.
TEST(AutoCall, KolvaneOrderBySelectedFiles) {
    const std::pair<int, std::vector<std::string>> cases[] = {
        {0x0F, {"connect 0", "whole ZFL_CORH.KLE", "whole ZFL_CORP.KLE", "whole ZFIL_TAR.KLE", "whole ZFIL_EVE.KLE"}},
        {0x01, {"connect 0", "whole ZFIL_EVE.KLE"}},
        {0x0A, {"connect 0", "whole ZFL_CORH.KLE", "whole ZFIL_TAR.KLE"}},
    };
    for (const auto& [files, steps] : cases) {
        CallBench b(6001);
        b.device->Download().SetFilesToDownload(files);
        b.script = [](FakeDriver& d) {
            for (const char* f : {"ZFL_CORH.KLE", "ZFL_CORP.KLE", "ZFIL_TAR.KLE", "ZFIL_EVE.KLE"})
                d.newest[f] = "05/03/24 09:00:00";
        };
        // Files without a readable record: nothing to merge, and the call is done.
        EXPECT_EQ(b.run(), steps) << files;
        EXPECT_TRUE(b.pcTime()) << files;
        EXPECT_EQ(deviceTimeOf("KLE_H", b.guid()), "<none>") << files;
        // One pause of 5000 ms per file: the step count less the connection, so four for 0x0F and
        // one for 0x01.
        EXPECT_EQ(std::count(b.log.begin(), b.log.end(), "pause 5000"), std::ssize(steps) - 1) << files;
    }
}

// A billing closure of tariff table 1 from 1 to 20 March 2015: dates at 52 and 57, the table, "Z" and the CRC.
std::string tariffClosure() {
    std::vector<uint8_t> r(1024, 0);
    // Two groups of five bytes, each ending in day, month and two-digit year: 1, 3, 15 and 20, 3,
    // 15. They fill bytes 52 to 61.
    const uint8_t dates[10] = {0, 0, 1, 3, 15, 0, 0, 20, 3, 15};
    std::copy(dates, dates + 10, r.begin() + 52);
    r[1021] = 'Z';
    // The CRC covers bytes 0 to 1021, so the "Z" must be in place before it is computed. It is
    // stored with its low byte first.
    const uint16_t c = fx::comm::modbusCrc(r.data(), 1022);
    r[1022] = uint8_t(c & 0xFF);
    r[1023] = uint8_t(c >> 8);
    return std::string(r.begin(), r.end());
}

// A tariff table that cannot be written says so, naming it and the cause, and the call counts as not done; the
// next call, once it can be written, writes it with no message.
TEST(AutoCall, KolvaneTariffTableThatCannotBeWrittenSaysWhy) {
    CallBench b(6001);
    b.device->Download().SetFilesToDownload(0x08);
    b.device->Download().SetIdentifier("K7");
    b.script = [](FakeDriver& d) {
        d.newest["ZFIL_TAR.KLE"] = "05/03/24 09:00:00";
        d.bytes["ZFIL_TAR.KLE"] = tariffClosure();
    };
    // Something of the user's holds the table's name.
    const auto table = b.folder / "15031K7.dbf";
    // A directory under the table's name makes opening it as a file fail, and this also creates
    // the download folder above it.
    std::filesystem::create_directories(table);
    {
        fx::messages::Recorder r;
        EXPECT_EQ(b.run(), (std::vector<std::string>{"connect 0", "whole ZFIL_TAR.KLE"}));
        std::vector<std::string> texts;
        for (const auto& m : r.messages) texts.push_back(m.text);
        // The expected reason is worked out from the same path while the directory is still there,
        // so this has to come before its removal.
        EXPECT_EQ(texts, std::vector<std::string>{GetResourceSource()->LoadText(5038) + " Cannot open the table " +
                                                  table.string() + ": " + fx::files::unreadableReason(table.string())});
    }
    EXPECT_FALSE(b.pcTime()) << "the call counts as not done";
    EXPECT_TRUE(std::filesystem::is_directory(table));

    // This removes the directory only if it is empty, which holds because the failed call put
    // nothing in it.
    std::filesystem::remove(table);
    b.log.clear();
    {
        fx::messages::Recorder r;
        // The file is asked for whole again, since the failed call left no completion mark to
        // start a partial fetch from.
        EXPECT_EQ(b.run(), (std::vector<std::string>{"connect 0", "whole ZFIL_TAR.KLE"}));
        EXPECT_TRUE(r.messages.empty());
    }
    EXPECT_TRUE(b.pcTime());
    EXPECT_TRUE(std::filesystem::is_regular_file(table));
}

// As with the KVR family, a stop during the first load curve prevents the remaining three selected
// files from being asked for, keeps the earlier completion mark and removes the temporary file.
// The request starts at 09:00:01 because kind 33 is stored with the second added.
TEST(AutoCall, KolvaneStopDuringALoadCurveSkipsTheLaterFiles) {
    CallBench b(6001);
    b.device->Download().SetFilesToDownload(0x0F);
    Key::create(Scope::User, CRetries::kPCTimeKey).writeString(b.guid(), "04/03/24 10:00:00");
    SaveDeviceTime(b.guid(), "04/03/24 09:00:00", 33);
    b.script = [&b](FakeDriver& d) {
        d.newest["ZFL_CORH.KLE"] = "05/03/24 09:00:00";
        d.newest["ZFL_CORP.KLE"] = "05/03/24 09:00:00";
        d.during = [&b](const std::string&) { b.clock.advance(CAutoConnect::kWatchdog_ms); };
    };
    EXPECT_EQ(b.run(), (std::vector<std::string>{"connect 0", "from ZFL_CORH.KLE 04/03/24 09:00:01"}));
    EXPECT_EQ(b.pcTime(), "04/03/24 10:00:00");
    EXPECT_FALSE(std::filesystem::exists(b.folder / "00000008.tmp"));
}
