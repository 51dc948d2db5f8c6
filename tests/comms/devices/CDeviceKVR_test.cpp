// The KVR driver on a scripted line: connection and password state, clock, downloads, setup errors, the live
// values and the worker loop.

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/CPassword.h"
#include "comms/shell/CResourceSource.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include "kvr_bench.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kvrtest;

namespace {

// The name is padded with blanks until it and "$07" fill 32 characters, so it has 29 places and
// the date starts at offset 32. A longer name would be cut by the same resize.
std::string difReply(const std::string& name, const std::string& date, const std::string& time) {
    std::string body = "$07" + name;
    body.resize(32, ' ');
    return frame(body + date + " " + time);
}

// The cast keeps the low 32 bits, so a negative number is sent as two's complement: -5 becomes
// FFFFFFFB.
std::string hex8(int64_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", static_cast<uint32_t>(v));
    return b;
}

// Every text ends with a bar, so comparing with one text and its bar also proves that exactly one
// message was shown.
std::string messageTexts(const fx::messages::Recorder& r) {
    std::string all;
    for (const auto& m : r.messages) all += m.text + "|";
    return all;
}

// A driver on the bench, with the bench's link as the family's open link.
struct DriverBench : Bench {
    // Stands in for the file transfers: results holds the codes they return, while sent, received
    // and graphics record what was asked of it. Declared before the driver, so it is destroyed
    // after it.
    ScriptedLink files{link};
    std::unique_ptr<CDeviceKVR> kvr;
    DriverBench() {
        device.Download().SetGuid(NewGuid());
        kvr = std::make_unique<CDeviceKVR>(device, files);
        g_pCurrentDevice = &device;
        KvrFamily().makePassword = KvrMakePassword;
    }
    // Clears the shared family state before the bench's own link is destroyed, so the next test
    // does not find a pointer to it.
    ~DriverBench() {
        KvrFamily().password.reset();
        KvrFamily().link = nullptr;
    }
};

} // namespace

// Connect returns 1 when connected, 0 when an unattended try is refused and -1 when the password
// is already known to be bad. The cases differ in the "RPS" answer: silence gives mode 1, "00" and
// "10" are devices with passwords, the latter read-protected.
TEST(CDeviceKVR, ConnectByPasswordState) {
    {
        // Mode 1 (no answer to "RPS"): connected, no "TAR".
        DriverBench b;
        b.replies = {"", "", ""};
        EXPECT_EQ(b.kvr->Connect(1), 1);
        EXPECT_EQ(KvrFamily().passwordMode, 1);
        for (const auto& r : b.requests) EXPECT_EQ(r.find("TAR"), std::string::npos) << r;
    }
    // Two hex digits make one byte of the vector. A reply of 8 digits fills the first four bytes
    // and leaves the others 0.
    const struct {
        const char* what;
        std::string tar;
        std::array<uint8_t, 8> vector;
    } tars[] = {
        {"16 digits", frame("$070102030405060708"), {1, 2, 3, 4, 5, 6, 7, 8}},
        {"8 digits", frame("$070A0B0C0D"), {10, 11, 12, 13, 0, 0, 0, 0}},
    };
    for (const auto& t : tars) {
        // Mode 2, not read-protected: "TAR" gives the hardware vector, saved in the IDH file.
        DriverBench b;
        // Removed first, so that the file compared below can only come from this Connect.
        std::filesystem::remove(b.kvr->Hardware()->FilePath());
        b.replies = {frame("$0700"), t.tar};
        EXPECT_EQ(b.kvr->Connect(1), 1) << t.what;
        EXPECT_EQ(KvrFamily().passwordMode, 2);
        ASSERT_EQ(b.requests.size(), 2u);
        EXPECT_EQ(b.requests[1], frame("$075926TAR"));
        EXPECT_EQ(fxtest::readFile(b.kvr->Hardware()->FilePath()), fxtest::Bytes(t.vector.begin(), t.vector.end()))
            << t.what;
    }
    {
        // A read password refused before ("****" remembered): 5054, -1, the link closed.
        DriverBench b;
        // Secrets are stored under the device's guid, outside the bench, so the entry must be
        // written after the bench has set the guid and deleted again at the end.
        fx::settings::writeSecret(CPassword::kReadKey, b.device.Download().GetGuidText(), "****");
        b.replies = {frame("$0710")};
        EXPECT_EQ(b.kvr->Connect(1), -1);
        EXPECT_EQ(KvrFamily().link, nullptr);
        EXPECT_NE(messageTexts(b.messages).find(GetResourceSource()->LoadText(5054)), std::string::npos);
        fx::settings::deleteSecret(CPassword::kReadKey, b.device.Download().GetGuidText());
    }
    {
        // Unattended, read-protected and the password refused: 0, no dialog, the link closed.
        DriverBench b;
        int prompts = 0;
        // Counts the dialogs instead of answering them. The prompt is global and holds a reference
        // to the local counter, so it has to be taken out before this block ends.
        SetPasswordPrompt([&](int, bool&, std::string&) {
            ++prompts;
            return false;
        });
        // One refusal is not the end: the password is refused twice before Connect gives up with
        // message 5044.
        b.replies = {frame("$0710"), frame("$07PASSW"), frame("$07PASSW")};
        EXPECT_EQ(b.kvr->Connect(0), 0);
        SetPasswordPrompt({});
        EXPECT_EQ(prompts, 0);
        EXPECT_EQ(KvrFamily().link, nullptr);
        EXPECT_EQ(KvrFamily().password, nullptr);
        EXPECT_NE(messageTexts(b.messages).find(GetResourceSource()->LoadText(5044)), std::string::npos);
    }
}

TEST(CDeviceKVR, ClockRequests) {
    DriverBench b;
    b.replies = {frame("$07ACK")};
    // The request is written day first with a four-digit year, while the device's clock answers
    // carry two digits.
    const auto when = fx::datetime::OleDate::fromCivil({2005, 3, 1, 10, 20, 30});
    EXPECT_TRUE(b.kvr->SetDateTime(when, false));
    EXPECT_EQ(b.requests.back(), frame("$07WCL01/03/2005 10:20:30"));
    // The first request stays unanswered and the second is answered, so GetDateTime must ask again
    // after silence. Its text is the reply without the leading "$07", with the end of the frame
    // still on it.
    b.replies = {"", frame("$0705/03/07 10:15:00")};
    std::string text;
    EXPECT_TRUE(b.kvr->GetDateTime(text));
    EXPECT_EQ(text, frame("$0705/03/07 10:15:00").substr(3));

    // Two-digit years turn at 88: 87 is read as 2087 and 88 as 1988. Month 13, day 0, minute 61
    // and a text cut inside the year are refused.
    const struct {
        std::string reply;
        bool valid;
        int year;
    } clocks[] = {
        {"$0705/03/87 10:15:00", true, 2087}, {"$0705/03/88 10:15:00", true, 1988},
        {"$0705/13/07 10:15:00", false, 0},   {"$0700/03/07 10:15:00", false, 0},
        {"$0705/03/07 10:61:00", false, 0},   {"$0705/03/0", false, 0},
    };
    for (const auto& c : clocks) {
        const std::string r = frame(c.reply);
        fx::datetime::OleDate d;
        EXPECT_EQ(CDeviceKVR::ParseClock(bytes(r), len(r), d), c.valid) << c.reply;
        fx::datetime::Civil civil;
        if (c.valid && d.toCivil(civil)) { EXPECT_EQ(civil.year, c.year); }
    }
}

// DownloadFile asks "DIF" for the file's name and time, compares the name, requests the file with
// "SZC" and then lets the files link receive it. The request counts below show at which of these
// steps a failure ends it; the newest time is filled only when all of them succeed.
TEST(CDeviceKVR, DownloadWholeFile) {
    const std::string local = fx::files::dataFile("kvr_download.EVE");
    // The file and the cause (no device current here).
    const std::string fail = GetResourceSource()->LoadText(5007) + " STD-PROG.EVE: " + GetResourceSource()->LoadText(5151) + "|";
    {
        DriverBench b;
        b.replies = {difReply("STD-PROG.EVE", "05/03/07", "10:15:00"), frame("$07ACK")};
        b.files.results = {0};
        std::string newest;
        EXPECT_TRUE(b.kvr->DownloadFile(local, "STD-PROG.EVE", newest, true));
        EXPECT_EQ(newest, "05/03/07 10:15:00");
        EXPECT_EQ(b.kvr->LastTransfer(), TransferResult::Done);
        EXPECT_EQ(b.requests[1], frame("$07SZCSTD-PROG.EVE"));
        EXPECT_EQ(b.files.graphics, std::vector<bool>{true});
    }
    {
        // The device names another file: nothing is deleted, no transfer.
        DriverBench b;
        // The local file and the preset newest text show both sides of a failure: the file on disk
        // stays as it was, while the caller's time is emptied.
        fxtest::writeText(local, "kept");
        b.replies = {difReply("STD-PROG.STD", "05/03/07", "10:15:00")};
        std::string newest = "x";
        EXPECT_FALSE(b.kvr->DownloadFile(local, "STD-PROG.EVE", newest, true));
        EXPECT_EQ(b.requests.size(), 1u);
        EXPECT_EQ(fxtest::readText(local), "kept");
        EXPECT_EQ(newest, "");
        EXPECT_EQ(messageTexts(b.messages), fail);
    }
    {
        // A short "DIF" reply is no file information.
        DriverBench b;
        // The name is right, but the reply ends before offset 32, where the date would start, so
        // "SZC" is not sent.
        b.replies = {frame("$07STD-PROG.EVE")};
        std::string newest;
        EXPECT_FALSE(b.kvr->DownloadFile(local, "STD-PROG.EVE", newest, true));
        EXPECT_EQ(b.requests.size(), 1u);
    }
    {
        // "ERR" to "SZC": 5007, a blank and the name; no transfer.
        DriverBench b;
        b.replies = {difReply("STD-PROG.EVE", "05/03/07", "10:15:00"), frame("$07ERR")};
        std::string newest;
        EXPECT_FALSE(b.kvr->DownloadFile(local, "STD-PROG.EVE", newest, false));
        EXPECT_TRUE(b.files.received.empty());
        EXPECT_EQ(messageTexts(b.messages), fail);
    }
    for (int code : {-901, -847}) {
        // A cancelled transfer keeps what came but no newest time: the caller stores none.
        DriverBench b;
        b.replies = {difReply("STD-PROG.EVE", "05/03/07", "10:15:00"), frame("$07ACK")};
        // Both codes count as cancelled. DownloadFile still returns true and shows no message, so
        // a caller has to look at LastTransfer or at the empty time to tell this from a complete
        // file.
        b.files.results = {code};
        std::string newest;
        EXPECT_TRUE(b.kvr->DownloadFile(local, "STD-PROG.EVE", newest, true));
        EXPECT_EQ(b.kvr->LastTransfer(), TransferResult::Cancelled);
        EXPECT_EQ(newest, "");
        EXPECT_TRUE(b.messages.messages.empty());
    }
    std::filesystem::remove(local);
}

TEST(CDeviceKVR, ALateAnswerToAnEarlierRequestIsPassedOverWithinDifsTime) {
    const std::string local = fx::files::dataFile("kvr_late.STD");
    // The line still holds the late answer to an earlier "SET" when "DIF" goes out; DIF's own comes `after` ms
    // later: within DIF's 7000 ms the file arrives, past them it fails with its message.
    for (const int after : {2000, 6900, 7100}) {
        // The limits are tried from both sides: 6900 ms still counts, 7100 ms does not. The clock
        // is the bench's own, so no real time passes.
        DriverBench b;
        int64_t asked = -1;
        // Replaces the bench's plain reply queue, because one request has to bring two answers at
        // different times.
        b.line->respond([&](fx::comm::MemoryLine& l, const fx::comm::Bytes& w) {
            const std::string request(w.begin(), w.end());
            b.requests.push_back(request);
            if (request.find("DIF") != std::string::npos) {
                asked = b.clock.now_ms();
                // Fed at once, so the driver meets the stale answer before the right one and has
                // to go on waiting.
                l.feed(frame("$07000012"));
                l.feedAt(asked + after, difReply("STD-PROG.STD", "05/03/07", "10:15:00"));
            } else if (request.find("SZC") != std::string::npos) {
                l.feed(frame("$07ACK"));
            }
        });
        b.files.results = {0};
        std::string newest;
        const bool within = after < 7000;
        EXPECT_EQ(b.kvr->DownloadFile(local, "STD-PROG.STD", newest, false), within) << after;
        EXPECT_EQ(newest, within ? "05/03/07 10:15:00" : "") << after;
        EXPECT_EQ(b.files.received.size(), within ? 1u : 0u) << after;
        if (within) {
            ASSERT_EQ(b.requests.size(), 2u);
            EXPECT_EQ(b.requests[1], frame("$07SZCSTD-PROG.STD"));
            EXPECT_TRUE(b.messages.messages.empty()) << messageTexts(b.messages);
        } else {
            EXPECT_EQ(b.requests.size(), 1u);
            // The stale answer must not start the waiting time again; otherwise the clock would
            // stand later than 7000 ms after the request.
            EXPECT_EQ(b.clock.now_ms(), asked + 7000); // DIF's own time, no more
            EXPECT_EQ(messageTexts(b.messages),
                      GetResourceSource()->LoadText(5007) + " STD-PROG.STD: " + GetResourceSource()->LoadText(5150) + "|");
        }
    }
    std::filesystem::remove(local);
}

TEST(CDeviceKVR, DownloadFromATime) {
    const std::string local = fx::files::dataFile("kvr_from.STD");
    // One "DIF" reply serves several cases, since every attempt asks for the file's name and time
    // again before "SZP".
    const std::string dif = difReply("STD-PROG.STD", "05/03/07", "10:15:00");
    {
        // Automatic mode carries the newest time, the progress window the start only.
        DriverBench b;
        b.replies = {dif, frame("$07ACK"), dif, frame("$07ACK")};
        b.files.results = {0, 0};
        std::string newest;
        EXPECT_TRUE(b.kvr->DownloadFileFrom(local, "STD-PROG.STD", "01/03/07 00:00:00", newest, false));
        // "SZP" is followed by the name, the start and, when the last argument is false, the
        // newest time from "DIF", with nothing between them. With true the request ends after the
        // start.
        EXPECT_EQ(b.requests[1], frame("$07SZPSTD-PROG.STD01/03/07 00:00:0005/03/07 10:15:00"));
        EXPECT_TRUE(b.kvr->DownloadFileFrom(local, "STD-PROG.STD", "01/03/07 00:00:00", newest, true));
        EXPECT_EQ(b.requests[3], frame("$07SZPSTD-PROG.STD01/03/07 00:00:00"));
    }
    {
        // Three attempts, a second apart, then 5007 with the last one's cause.
        DriverBench b;
        // First attempt: "DIF" answered, "SZP" refused. Second: "DIF" unanswered. Third: both
        // answered, but the transfer returns -3. That makes 2 + 1 + 2 = 5 requests, and the
        // message gives 5152, the cause of the third attempt, not the earlier refusal.
        b.replies = {dif, frame("$07ERR"), "", dif, frame("$07ACK")};
        b.files.results = {-3};
        std::string newest;
        EXPECT_FALSE(b.kvr->DownloadFileFrom(local, "STD-PROG.STD", "01/03/07 00:00:00", newest, false));
        EXPECT_EQ(b.requests.size(), 5u);
        EXPECT_EQ(newest, "");
        EXPECT_EQ(messageTexts(b.messages),
                  GetResourceSource()->LoadText(5007) + " STD-PROG.STD: " + GetResourceSource()->LoadText(5152) + "|");
    }
    {
        // A stop token set after a failed attempt ends the tries.
        DriverBench b;
        std::atomic<bool> stop{false};
        b.files.SetStopToken(&stop);
        b.replies = {dif, frame("$07ERR")};
        // Does what the bench's queue does, but raises the stop token together with the last
        // reply. The refusal is thus still read, and the stop is seen before a second attempt: two
        // requests, not three.
        b.line->respond([&](MemoryLine& l, const fx::comm::Bytes& w) {
            b.requests.emplace_back(w.begin(), w.end());
            if (b.replies.empty()) return;
            l.feed(b.replies.front());
            b.replies.pop_front();
            if (b.replies.empty()) stop = true;
        });
        std::string newest;
        EXPECT_FALSE(b.kvr->DownloadFileFrom(local, "STD-PROG.STD", "01/03/07 00:00:00", newest, false));
        EXPECT_EQ(b.requests.size(), 2u);
        EXPECT_FALSE(stop == false);
    }
    std::filesystem::remove(local);
}

TEST(CDeviceKVR, SetupTransferAndItsErrors) {
    // The same error byte means different things by firmware: 0x0C gives 5029 for 3, 5011 for 5
    // and 5012 for 6, and 0x10 gives 5015 for 4 but 5052 for 6. A byte of 0 yields 0, no message.
    const struct {
        int byte, firmware, message;
    } rows[] = {
        {0x0C, 3, 5029}, {0x0C, 5, 5011}, {0x0C, 6, 5012}, {0x01, 6, 5009}, {0x80, 6, 5016}, {0x10, 4, 5015},
        {0x20, 4, 5016}, {0x02, 4, 5010}, {0x10, 6, 5052}, {0x00, 6, 0},    {0x00, 3, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CDeviceKVR::SetupErrorMessage(r.byte, r.firmware), r.message) << r.byte << " " << r.firmware;

    const std::string path = fx::files::dataFile("STD-PROG.SET");
    {
        DriverBench b;
        // "RZC" announces the file by its bare name, the files link sends it from the full path,
        // and "AST" asks the device to take it over. The error byte arrives in the answer to
        // "AST", here 0C, which for firmware 5 is message 5011.
        b.replies = {frame("$07ACK"), frame("$07NAK0C")};
        EXPECT_FALSE(b.kvr->SendSetupFile(path, 5));
        EXPECT_EQ(b.files.sent, std::vector<std::string>{path});
        EXPECT_EQ(b.requests[0], frame("$07RZCSTD-PROG.SET"));
        EXPECT_EQ(b.requests[1], frame("$07AST"));
        EXPECT_EQ(messageTexts(b.messages), GetResourceSource()->LoadText(5011) + "|");
    }
    {
        // An error byte without a set bit is a failure of its own kind, not a search for a bit.
        DriverBench b;
        // SetupErrorMessage gives 0 for this byte, so SendSetupFile falls back on the general
        // message 5008 rather than failing silently.
        b.replies = {frame("$07ACK"), frame("$07NAK00")};
        EXPECT_FALSE(b.kvr->SendSetupFile(path, 6));
        EXPECT_EQ(messageTexts(b.messages), GetResourceSource()->LoadText(5008) + "|");
    }
    {
        DriverBench b;
        // Success needs the acknowledgement of both commands, "RZC" and "AST".
        b.replies = {frame("$07ACK"), frame("$07ACK")};
        EXPECT_TRUE(b.kvr->SendSetupFile(path, 6));
        EXPECT_TRUE(b.messages.messages.empty());
    }
    {
        // Fetching: "SZC" for the setup image, the graphic transfer.
        DriverBench b;
        b.replies = {frame("$07ACK")};
        b.files.results = {0};
        EXPECT_TRUE(b.kvr->ReceiveSetupFile(path));
        EXPECT_EQ(b.requests[0], frame("$07SZCSTD-PROG.SET"));
        EXPECT_EQ(b.files.graphics, std::vector<bool>{true});
    }
    std::filesystem::remove(path);
}

namespace {

// Lays out 30 values of 8 hex digits, records 0 to 29 in order, then the flags for records 36 and
// 37 as two digits each.
std::string ralReply(const std::array<int64_t, 30>& fields, int flag36, int flag37) {
    std::string body = "$07";
    for (int64_t f : fields) body += hex8(f);
    char flags[8];
    std::snprintf(flags, sizeof flags, "%02X%02X", flag36, flag37);
    return frame(body + flags);
}

// Each field starts as 1000 plus its index, so a shifted field shows at once. The exceptions try a
// negative number, both sides of the limit of 100 (150 becomes -50, then -0.5; 80 becomes 0.8) and
// the division by ten in field 28.
std::array<int64_t, 30> ralFields() {
    std::array<int64_t, 30> f{};
    for (int i = 0; i < 30; ++i) f[i] = 1000 + i;
    f[3] = -5;
    f[24] = 150; // above 100: less 200
    f[25] = 80;
    f[28] = 505;
    return f;
}

} // namespace

TEST(CDeviceKVR, LiveValuesOneCycle) {
    DriverBench b;
    LiveRecord record;
    std::string clock;
    record.texts[LiveRecord::kClock] = [&](const std::string& t) { clock = t; };
    // The replies follow the order of the cycle: "RAL", three energy pairs for records 30 to 35,
    // then the clock. An energy reply is two fields of nine characters in thousandths; a minus
    // sign takes one of the nine places, so -00000004 becomes -0.004.
    b.replies = {ralReply(ralFields(), 0, 1), frame("$07000012345000000001"), frame("$07000000002000000003"),
                 frame("$07-00000004000000005"), frame("$0705/03/07 10:15:00")};
    EXPECT_EQ(b.kvr->ReadLiveValues(record), 0);
    const auto& v = record.values;
    EXPECT_EQ(v[0], 1000);
    EXPECT_EQ(v[3], -5);
    EXPECT_DOUBLE_EQ(v[8], 1.008);  // flag 36 is 0: thousandths
    EXPECT_EQ(v[12], 1012);         // flag 37 is 1: as sent
    EXPECT_DOUBLE_EQ(v[24], -0.5);
    EXPECT_DOUBLE_EQ(v[25], 0.8);
    EXPECT_DOUBLE_EQ(v[28], 50.5);
    EXPECT_EQ(v[36], 0);
    EXPECT_EQ(v[37], 1);
    EXPECT_DOUBLE_EQ(v[30], 12.345);
    EXPECT_DOUBLE_EQ(v[31], 0.001);
    EXPECT_DOUBLE_EQ(v[34], -0.004);
    EXPECT_DOUBLE_EQ(v[35], 0.005);
    EXPECT_EQ(clock, FormatDateTimeLocal(fx::datetime::OleDate::fromCivil({2007, 3, 5, 10, 15, 0})));

    // The result tells where the cycle ended: 1 for no answer, 2 for an answer that can't be
    // parsed, 3 for an invalid clock. The last row therefore needs three good energies to get as
    // far as the clock.
    const struct {
        const char* what;
        std::vector<std::string> replies;
        int result;
    } cycles[] = {
        {"silent", {""}, 1},
        {"short RAL", {frame("$0712345678")}, 2},
        {"bad energy", {ralReply(ralFields(), 1, 1), frame("$0700000")}, 2},
        {"month 13", {ralReply(ralFields(), 1, 1), frame("$07000000001000000001"), frame("$07000000001000000001"),
                      frame("$07000000001000000001"), frame("$0705/13/07 10:15:00")}, 3},
    };
    for (const auto& c : cycles) {
        // Assigning drops replies an earlier row left unread, which would otherwise answer the
        // wrong request.
        b.replies.assign(c.replies.begin(), c.replies.end());
        LiveRecord r;
        EXPECT_EQ(b.kvr->ReadLiveValues(r), c.result) << c.what;
    }
}

// The run flag is shared by the family: down means stop. PollValues obeys it and leaves it down,
// while the worker thread raises it again as it ends. Cases that call PollValues directly
// therefore restore it by hand.
TEST(CDeviceKVR, PollingLoopStopsAndHandsTheFlagBack) {
    {
        // With the flag down nothing is asked.
        DriverBench b;
        LiveRecord record;
        KvrFamily().run = false;
        b.kvr->PollValues(record);
        EXPECT_TRUE(b.requests.empty());
        KvrFamily().run = true;
    }
    {
        // A stop during a cycle ends the loop before the next request; the link state says how it went.
        DriverBench b;
        LiveRecord record;
        int cycles = 0;
        // Nothing is answered here, so every cycle ends with result 1 after a single request.
        record.cycleDone = [&](int result) {
            ++cycles;
            EXPECT_EQ(result, 1);
        };
        // The stop comes while the second request is under way. That cycle still reports its end,
        // which gives two cycles for two requests.
        b.line->respond([&](MemoryLine&, const fx::comm::Bytes& w) {
            b.requests.emplace_back(w.begin(), w.end());
            if (b.requests.size() == 2) CDeviceKVR::SwitchPolling();
        });
        b.kvr->PollValues(record);
        EXPECT_EQ(b.requests.size(), 2u);
        EXPECT_EQ(cycles, 2);
        EXPECT_EQ(record.values[LiveRecord::kLinkState], 0.0);
        EXPECT_FALSE(KvrFamily().run);
        KvrFamily().run = true;
    }
    {
        // A worker with no connection to poll still hands the flag back.
        LiveRecord record;
        record.ready = true;
        // No current device and a driver without one leave the worker nothing to poll. The flag is
        // lowered first, so that finding it up afterwards proves the worker raised it.
        g_pCurrentDevice = nullptr;
        KvrFamily().run = false;
        CDeviceKVR none;
        std::thread t = none.StartMonitoringThread(record);
        // The flag is checked after the join, since the worker sets it on its own thread;
        // destroying a thread that was not joined would also end the whole program.
        t.join();
        EXPECT_TRUE(KvrFamily().run);
    }
    {
        // The worker polls on its own driver, the passwords unchanged; stopped, it sets the flag back.
        DriverBench b;
        KvrFamily().passwordMode = 2;
        KvrFamily().readPassword = MakePassword("1234");
        LiveRecord record;
        // Atomic because the callback counts on the worker's thread.
        std::atomic<int> cycles{0};
        record.cycleDone = [&](int) {
            if (++cycles == 3) CDeviceKVR::SwitchPolling();
        };
        record.ready = true;
        std::thread t = b.kvr->StartMonitoringThread(record);
        t.join();
        EXPECT_EQ(cycles, 3);
        EXPECT_TRUE(KvrFamily().run);
        EXPECT_EQ(PasswordText(KvrFamily().readPassword), "1234");
        // The password set above goes in front of the command, so the worker's own driver uses the
        // family's password. Reading requests is sound here because the worker has ended.
        EXPECT_EQ(b.requests.front(), frame("$071234RAL"));
    }
}

TEST(CDeviceKVR, AFailedImageReceiveNamesTheImageTheDeviceAndTheCause) {
    // The local name differs on purpose from STD-PROG.SET: the message has to name the device's
    // image, not the file on disk.
    const std::string path = fx::files::dataFile("kvr_image_fail.SET");
    const auto fail = [](const std::string& cause) {
        // The text expects the name in UTF-8, where the letter kept as D1 becomes C3 91. The
        // literal is split because a hex escape takes every hex digit that follows, and the "a" of
        // "ave" is one.
        return GetResourceSource()->LoadText(5007) + " STD-PROG.SET (Substation \xC3\x91" "ave 3): " + cause + "|";
    };
    struct Case {
        const char* what;
        std::deque<std::string> replies;
        std::deque<int> transfers;
        int cause;
    };
    // The cause tells the failures apart: 5150 no answer, 5151 a refusal, 5152 a broken transfer.
    // In the last row two acknowledgements and two failed transfers are scripted, so the image is
    // requested again after the first break.
    const Case cases[] = {
        {"silent", {}, {}, 5150},
        {"refused", {frame("$07ERR"), frame("$07ERR"), frame("$07ERR"), frame("$07ERR")}, {}, 5151},
        {"cut twice", {frame("$07ACK"), frame("$07ACK")}, {-1, -1}, 5152},
    };
    for (const Case& c : cases) {
        DriverBench b;
        b.device.SetName("Substation \xD1" "ave 3"); // Windows-1252, as the device list keeps names
        b.replies = c.replies;
        b.files.results = c.transfers;
        EXPECT_FALSE(b.kvr->ReceiveSetupFile(path)) << c.what;
        EXPECT_EQ(messageTexts(b.messages), fail(GetResourceSource()->LoadText(c.cause))) << c.what;
        // A failed receive must leave no file behind that could later pass for a complete image.
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    }
}
