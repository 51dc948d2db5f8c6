// The MRXC driver on a scripted line: framing, connection, downloads by name and from a time, the setup
// exchange, the live cycles and the loop.

#include "comms/devices/mrxc/CDeviceMRXC.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/devices/CSetupLink.h"
#include "comms/shell/CResourceSource.h"
#include "platform/files.h"
#include "tests/support/fxtest.h"

#include "kvr_bench.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kvrtest;

namespace {

// Each text is followed by "|", so one string comparison checks the number, the order and the
// wording of the messages: two messages would give "a|b|", and an empty result means none was
// shown.
std::string messageTexts(const fx::messages::Recorder& r) {
    std::string all;
    for (const auto& m : r.messages) all += m.text + "|";
    return all;
}

// Builds the meter's description of a file. The name field is 12 characters, padded with spaces up
// to offset 15 ("$07" takes the first three); a longer name would be cut by the resize. The fixed
// time takes the next 17 characters, so the newest time starts at offset 32.
std::string difReply(const std::string& name, const std::string& newest) {
    std::string body = "$07" + name;
    body.resize(15, ' ');
    body += "01/01/08 00:00:00";
    return frame(body + newest + "000123");
}

// A driver on the bench, with the bench's line (transfers scripted) as the family's open link.
struct MrxcBench : Bench {
    ScriptedLink files{link};
    std::unique_ptr<CDeviceMRXC> mrxc;
    // The driver is built in the body, once files exists, because it is handed that link.
    MrxcBench() { mrxc = std::make_unique<CDeviceMRXC>(device, files); }
    ~MrxcBench() {
        // The family state is shared by the drivers and outlives a test. The pointer is cleared
        // before the members go, so it does not point at a destroyed link, and the run flag is
        // raised again for tests that lowered it.
        MrxcFamily().link = nullptr;
        MrxcFamily().run = true;
    }
};

} // namespace

TEST(CDeviceMRXC, RequestsCarryNoPasswordField) {
    MrxcBench b;
    b.replies = {frame("$0705/03/08 14:27:41")};
    std::string clock;
    ASSERT_TRUE(b.mrxc->GetDateTime(clock));
    ASSERT_EQ(b.requests.size(), 1u);
    // The two digits before the line feed are the low byte of the sum of the characters before
    // them: "$07RCL" adds up to 0x16C, hence "6C". The command follows the address directly.
    EXPECT_EQ(b.requests[0], "$07RCL6C\n");
    // The text is the reply from offset 3 on, unparsed. The 17 characters of time end at offset
    // 20, and the checksum and line feed stay attached behind them.
    EXPECT_EQ(clock, "05/03/08 14:27:41" + frame("$0705/03/08 14:27:41").substr(20));

    // A reply with a wrong checksum, or from another address, is no reply.
    uint8_t reply[256] = {};
    // One reply for each of the two calls. "$07ACK" sums to 0x15A, so "00" is the wrong checksum;
    // the second frame has a correct checksum and fails on address 08 alone.
    b.replies = {"$07ACK00\n", frame("$08ACK")};
    EXPECT_FALSE(b.mrxc->SendCommand("WTD", reply, 7000));
    EXPECT_FALSE(b.mrxc->SendCommand("WTD", reply, 7000));
    // The line hears the request first: the reply is the next line.
    b.line->respond([&](MemoryLine& l, const fx::comm::Bytes& w) {
        // The echo is a correct frame with the right address and checksum, so those two checks
        // would accept it. The driver has to recognise its own request and read on to the next
        // line.
        l.feed(std::string(w.begin(), w.end()));
        l.feed(frame("$07ACK"));
    });
    EXPECT_TRUE(b.mrxc->SendCommand("WTD", reply, 7000));
    // The caller's buffer receives the whole frame, with address, checksum and line feed, not just
    // the data.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply)), frame("$07ACK"));
}

TEST(CDeviceMRXC, ConnectGivesUpAskingAfterTenVersionRequests) {
    {
        MrxcBench b;
        // Connect reports that the link is open, not that a meter answered: ten unanswered
        // requests still give 1. The version request goes to address 00 instead of the meter's 07.
        EXPECT_EQ(b.mrxc->Connect(1), 1);
        ASSERT_EQ(b.requests.size(), 10u);
        for (const auto& r : b.requests) EXPECT_EQ(r, "$00VER71\n");
    }
    {
        // The first answer ends the asking.
        MrxcBench b;
        b.replies = {"", frame("$00VER01")};
        EXPECT_EQ(b.mrxc->Connect(1), 1);
        EXPECT_EQ(b.requests.size(), 2u);
    }
    {
        // A port that does not open: 5043 and the link's code.
        Bench b;
        // The opener hands back no port, so opening fails. This driver is built without a link
        // argument and has to open one itself.
        fx::comm::setPortOpener([](int, std::string*) { return std::unique_ptr<fx::comm::Port>(); });
        CDeviceMRXC d(b.device);
        EXPECT_EQ(d.Connect(0), -1);
        EXPECT_EQ(messageTexts(b.messages), GetResourceSource()->LoadText(5043) + "|");
        // Closing the link the setup window knows leaves it no dangling link.
        CSetupLink setup;
        // The link object still exists after the failed opening. Its ownership moves to the setup
        // object, which also gets the address of the family's pointer. Disconnect through the
        // driver must therefore leave both sides null, although the driver's family no longer owns
        // the link.
        setup.Adopt(std::move(MrxcFamily().ownedLink), &MrxcFamily().link);
        ASSERT_NE(setup.Link(), nullptr);
        d.Disconnect(true);
        EXPECT_EQ(MrxcFamily().link, nullptr);
        EXPECT_EQ(setup.Link(), nullptr);
    }
}

TEST(CDeviceMRXC, DownloadByNameOrExtension) {
    const std::string local = fx::files::dataFile("mrxc_download.MXE");
    // The meter describing another file refused the request.
    const std::string fail = GetResourceSource()->LoadText(5007) + " MXE: " + GetResourceSource()->LoadText(5151) + "|";
    {
        // Unattended: the base name from "RNF", the caller's extension.
        MrxcBench b;
        // The three replies answer the three steps in order: the base name, the file's
        // description, the start of the transfer. The meter's own extension MRX is dropped and the
        // caller's MXE is put in its place for the second and third request.
        b.replies = {frame("$07AB12_-XY.MRX"), difReply("AB12_-XY.MXE", "05/03/08 14:27:41"), frame("$07ACK")};
        b.files.results = {0};
        std::string newest;
        EXPECT_TRUE(b.mrxc->DownloadFile(local, "MXE", newest, false));
        ASSERT_EQ(b.requests.size(), 3u);
        EXPECT_EQ(b.requests[0], frame("$07RNF"));
        EXPECT_EQ(b.requests[1], frame("$07DIFAB12_-XY.MXE"));
        EXPECT_EQ(b.requests[2], frame("$07SZCAB12_-XY.MXE"));
        // The newest time comes from the description reply, not from the transferred file.
        EXPECT_EQ(newest, "05/03/08 14:27:41");
        EXPECT_EQ(b.mrxc->LastTransfer(), TransferResult::Done);
        EXPECT_EQ(b.files.graphics, std::vector<bool>{false});
        EXPECT_EQ(fxtest::readText(local), "records");
    }
    // Each row fails for a different reason. "../../ab" has eight characters like a proper base
    // name and arrives in a correct frame, so only a check of the characters rejects it. The last
    // row has a proper name, but its sum ends in D4, not 00.
    const struct {
        const char* what;
        std::string rnf;
    } badNames[] = {{"silent", ""}, {"a path", frame("$07../../ab.MRX")}, {"short", frame("$07AB.")},
                    {"bad checksum", "$07ABCDEFGH.MRX00\n"}};
    for (const auto& n : badNames) {
        // No usable base name: false without a message, nothing asked further.
        MrxcBench b;
        b.replies = {n.rnf};
        std::string newest;
        EXPECT_FALSE(b.mrxc->DownloadFile(local, "MXE", newest, false)) << n.what;
        // A bad name is not asked for again: the one request is the whole exchange.
        EXPECT_EQ(b.requests.size(), 1u) << n.what;
        EXPECT_TRUE(b.messages.messages.empty()) << n.what;
    }
    {
        // The meter describes another file: nothing is deleted, nothing transferred.
        MrxcBench b;
        fxtest::writeText(local, "kept");
        // The description names an MXP file although MXE was asked for. The names are compared
        // before the local file is touched, which is why its old content is still there
        // afterwards.
        b.replies = {frame("$07ABCDEFGH.MRX"), difReply("ABCDEFGH.MXP", "05/03/08 14:27:41")};
        std::string newest = "x";
        EXPECT_FALSE(b.mrxc->DownloadFile(local, "MXE", newest, false));
        EXPECT_EQ(b.requests.size(), 2u);
        EXPECT_EQ(fxtest::readText(local), "kept");
        // A failed call also clears what the caller had in the string, so an old time cannot be
        // taken for a new one.
        EXPECT_EQ(newest, "");
        EXPECT_EQ(messageTexts(b.messages), fail);
    }
    // The answer that starts the transfer need not be "ACK": the "EXX" row goes ahead as well, so
    // a leading E is not taken for a refusal. "ERR" and silence stop before the file is received.
    const struct {
        std::string szc;
        bool ok;
    } answers[] = {{frame("$07ERR"), false}, {frame("$07EXX"), true}, {"", false}};
    for (const auto& a : answers) {
        MrxcBench b;
        b.replies = {difReply("ABCDEFGH.MXE", "05/03/08 14:27:41"), a.szc};
        b.files.results = {0};
        std::string newest;
        EXPECT_EQ(b.mrxc->DownloadFile(local, "ABCDEFGH.MXE", newest, true), a.ok) << a.szc;
        EXPECT_EQ(b.files.received.size(), a.ok ? 1u : 0u) << a.szc;
    }
    for (int code : {-901, -847}) {
        // A cancelled transfer keeps what came but gives no newest time: the caller stores none.
        MrxcBench b;
        b.replies = {difReply("ABCDEFGH.MXE", "05/03/08 14:27:41"), frame("$07ACK")};
        b.files.results = {code};
        std::string newest;
        // Cancelling counts as success in the return value. A caller that must tell it from a
        // complete file has to look at LastTransfer or at the empty newest time.
        EXPECT_TRUE(b.mrxc->DownloadFile(local, "ABCDEFGH.MXE", newest, true));
        EXPECT_EQ(b.mrxc->LastTransfer(), TransferResult::Cancelled);
        EXPECT_EQ(newest, "");
        EXPECT_TRUE(b.messages.messages.empty());
    }
    std::filesystem::remove(local);
}

// A period download that fails says why, by what its last attempt ended on, and a good call follows.
TEST(CDeviceMRXC, AFailedPeriodDownloadSaysTheFileTheMeterAndTheCause) {
    const std::string local = fx::files::dataFile("mrxc_period.MRX");
    const std::string dif = difReply("ABCDEFGH.MRX", "05/03/08 14:27:41");
    // Each row scripts three attempts. An attempt that gets its description uses two replies, so
    // those rows have six; a silent meter ends the attempt at the first request, so that row has
    // three. In the cut reply, "AC" cannot pass as a checksum, since "$07" alone sums to 8B.
    const struct {
        const char* what;
        std::vector<std::string> replies;
        int cause;
    } cases[] = {
        {"refused", {dif, frame("$07ERR"), dif, frame("$07ERR"), dif, frame("$07ERR")}, 5151},
        {"silent", {"", "", ""}, 5150},
        {"cut reply", {dif, "$07AC\n", dif, "$07AC\n", dif, "$07AC\n"}, 5152},
    };
    for (const auto& c : cases) {
        // Removing the file first makes the check below meaningful: the failed attempts must not
        // have created one.
        std::filesystem::remove(local);
        MrxcBench b;
        b.device.SetName("Feeder 7");
        b.replies = std::deque<std::string>(c.replies.begin(), c.replies.end());
        std::string newest;
        // The start text holds two times of 17 characters with nothing between them, 34 in all:
        // the start and the end of the period.
        EXPECT_FALSE(b.mrxc->DownloadFileFrom(local, "ABCDEFGH.MRX", "01/03/08 00:00:0002/03/08 00:00:00", newest, true));
        EXPECT_EQ(messageTexts(b.messages), GetResourceSource()->LoadText(5007) + " ABCDEFGH.MRX (Feeder 7): " +
                                                GetResourceSource()->LoadText(c.cause) + "|")
            << c.what;
        EXPECT_FALSE(std::filesystem::exists(local)) << c.what;
        // The same driver is used again, so a cause remembered from the failed call must not spoil
        // the next one or bring up a message.
        b.messages.messages.clear();
        b.replies = {dif, frame("$07ACK")};
        b.files.results = {0};
        EXPECT_TRUE(b.mrxc->DownloadFileFrom(local, "ABCDEFGH.MRX", "01/03/08 00:00:0002/03/08 00:00:00", newest, true));
        EXPECT_TRUE(b.messages.messages.empty()) << c.what;
    }
    std::filesystem::remove(local);
}

TEST(CDeviceMRXC, DownloadFromATimeEndsAtTheNewestRecord) {
    const std::string local = fx::files::dataFile("mrxc_from.MRX");
    const std::string dif = difReply("ABCDEFGH.MRX", "05/03/08 14:27:41");
    {
        MrxcBench b;
        b.replies = {frame("$07ABCDEFGH.MXT"), dif, frame("$07ACK")};
        b.files.results = {0};
        std::string newest;
        EXPECT_TRUE(b.mrxc->DownloadFileFrom(local, "MRX", "01/03/08 00:00:00", newest, false));
        // With only a start given, the newest time from the description becomes the end of the
        // requested period.
        EXPECT_EQ(b.requests[2], frame("$07SZPABCDEFGH.MRX01/03/08 00:00:0005/03/08 14:27:41"));
        EXPECT_EQ(newest, "05/03/08 14:27:41");
    }
    {
        // The dialogs pass the whole range in the start text.
        MrxcBench b;
        b.replies = {dif, frame("$07ACK")};
        b.files.results = {0};
        std::string newest;
        EXPECT_TRUE(b.mrxc->DownloadFileFrom(local, "ABCDEFGH.MRX", "01/03/08 00:00:0002/03/08 00:00:00", newest, true));
        // The end given by the caller goes out unchanged; the newest time in the description,
        // 05/03/08, does not replace it.
        EXPECT_EQ(b.requests[1], frame("$07SZPABCDEFGH.MRX01/03/08 00:00:0002/03/08 00:00:00"));
    }
    {
        // Three attempts, then 5007 naming the file, the meter and how the last attempt ended (here the
        // transfer broke off); a failing "RNF" ends at once without a message.
        MrxcBench b;
        b.device.SetName("Feeder 7");
        // Three attempts use 2 + 1 + 2 replies: refused, silent at the description, then accepted
        // with a transfer that returns -3. Each ends differently, so the 5152 in the message can
        // only come from the last one.
        b.replies = {dif, frame("$07ERR"), "", dif, frame("$07ACK")};
        b.files.results = {-3};
        std::string newest;
        EXPECT_FALSE(b.mrxc->DownloadFileFrom(local, "ABCDEFGH.MRX", "01/03/08 00:00:00", newest, true));
        EXPECT_EQ(b.requests.size(), 5u);
        EXPECT_EQ(messageTexts(b.messages),
                  GetResourceSource()->LoadText(5007) + " ABCDEFGH.MRX (Feeder 7): " + GetResourceSource()->LoadText(5152) + "|");
        b.messages.messages.clear();
        b.requests.clear();
        // The base name is asked for again in every attempt: the first uses three replies, and the
        // second fails on its first request. That makes four requests, and no third attempt
        // follows.
        b.replies = {frame("$07ABCDEFGH.MRX"), dif, frame("$07ERR"), ""};
        EXPECT_FALSE(b.mrxc->DownloadFileFrom(local, "MRX", "01/03/08 00:00:00", newest, false));
        EXPECT_EQ(b.requests.size(), 4u);
        EXPECT_TRUE(b.messages.messages.empty());
    }
    std::filesystem::remove(local);
}

namespace {

// Saves a setup with distinct values, so that a swapped field shows up in the requests. Code i is
// i * 7 % 180, which gives 0, 7, 14 and so on.
std::string writeSetupFile(const std::string& path, int fileType, int codes, const std::string& name) {
    CReadSetupMRXC s;
    s.SetFile(path);
    s.SetParam(0, 900);
    s.SetParam(1, fileType);
    s.SetParam(2, 3);
    s.SetParam(3, 2500);
    s.SetParam(4, 120);
    s.SetTimeParam(6, "05/03/08 14:00:00");
    s.SetTimeParam(7, "00/00/00 18:30:00");
    s.SetName(name);
    for (int i = 0; i < codes; ++i) s.SetVariable(i, i * 7 % 180);
    // EXPECT is needed here: gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a string.
    EXPECT_TRUE(s.Save());
    return path;
}

// The list as it goes over the line, three digits a code without separators. codesText(10, 10)
// runs from "070" to "133". It uses the same formula as writeSetupFile, and the two must change
// together.
std::string codesText(int from, int count) {
    std::string t;
    char b[8];
    for (int i = from; i < from + count; ++i) {
        std::snprintf(b, sizeof b, "%.3d", i * 7 % 180);
        t += b;
    }
    return t;
}

} // namespace

TEST(CDeviceMRXC, WriteSetupSendsTheListInChunksOfTen) {
    fxtest::TempDir dir;
    const std::string path = writeSetupFile((dir / "a.SET").string(), 1, 23, "FEEDER-NORTH");
    MrxcBench b;
    const std::string ack = frame("$07ACK");
    // Nine replies for eight expected requests. The spare one would answer a repeated fourth
    // request, which would then show up as an extra entry in the comparison.
    b.replies = {ack, ack, ack, frame("$07BUSY"), ack, ack, ack, ack, ack};
    // "BUSY" is followed by the real answer without a new request.
    b.line->respond([&](MemoryLine& l, const fx::comm::Bytes& w) {
        b.requests.emplace_back(w.begin(), w.end());
        if (b.replies.empty()) return;
        l.feed(b.replies.front());
        // The second argument is a time on the manual clock. The acknowledgement thus arrives on
        // its own, and the driver gets it only if it goes on reading after "BUSY".
        if (b.replies.front() == frame("$07BUSY")) l.feedAt(5000, ack);
        b.replies.pop_front();
    });
    ASSERT_TRUE(b.mrxc->WriteSetup(path));
    // The name is cut to eight characters. Each WCR carries the first index and the number of
    // codes, three digits each, so 23 codes go as 000010, 010010 and 020003. The closing WVR
    // repeats the file type and gives the total, 023, with the name.
    const std::vector<std::string> expected = {
        frame("$07WPA00900FEEDER-N"),
        frame("$07WTR03000002500000000120"),
        frame("$07WTD05/03/08 14:00:00 00/00/00 18:30:00"),
        frame("$07WMR1"),
        frame("$07WCR000010" + codesText(0, 10)),
        frame("$07WCR010010" + codesText(10, 10)),
        frame("$07WCR020003" + codesText(20, 3)),
        frame("$07WVR1023FEEDER-N"),
    };
    EXPECT_EQ(b.requests, expected);
}

TEST(CDeviceMRXC, WriteSetupFailures) {
    fxtest::TempDir dir;
    {
        // A meter that answers "BUSY" for ever is given up.
        const std::string path = writeSetupFile((dir / "b.SET").string(), 0, 0, "X");
        MrxcBench b;
        b.line->respond([&](MemoryLine& l, const fx::comm::Bytes& w) {
            b.requests.emplace_back(w.begin(), w.end());
            // The first three requests are acknowledged, so the refusal to finish meets the
            // fourth. The "BUSY" lines are spread over 195 seconds of the manual clock, and the
            // driver must give up without sending the request again.
            if (b.requests.size() < 4) return l.feed(frame("$07ACK"));
            for (int s = 0; s < 40; ++s) l.feedAt(s * 5000, frame("$07BUSY"));
        });
        EXPECT_FALSE(b.mrxc->WriteSetup(path));
        EXPECT_EQ(b.requests.size(), 4u);
    }
    {
        // The list refused: the send fails.
        const std::string path = writeSetupFile((dir / "c.SET").string(), 1, 3, "X");
        MrxcBench b;
        const std::string ack = frame("$07ACK");
        // Five acknowledgements cover the four settings requests and the single chunk of three
        // codes. The sixth request, which closes the list, gets none, so success depends on that
        // last answer too.
        b.replies = {ack, ack, ack, ack, ack, ""};
        EXPECT_FALSE(b.mrxc->WriteSetup(path));
        EXPECT_EQ(b.requests.back(), frame("$07WVR1003X"));
    }
    {
        // A trigger refused stops before the rest; a missing file sends nothing.
        const std::string path = writeSetupFile((dir / "d.SET").string(), 0, 0, "X");
        MrxcBench b;
        // The second request is the trigger one. "NAK" comes in a correct frame, so it is the
        // content of the answer that stops the sequence.
        b.replies = {frame("$07ACK"), frame("$07NAK")};
        EXPECT_FALSE(b.mrxc->WriteSetup(path));
        EXPECT_EQ(b.requests.size(), 2u);
        b.requests.clear();
        // The file is loaded before the first request, so a missing one cannot leave the meter
        // half configured.
        EXPECT_FALSE(b.mrxc->WriteSetup((dir / "none.SET").string()));
        EXPECT_TRUE(b.requests.empty());
    }
}

TEST(CDeviceMRXC, ReadSetupFillsTheRecord) {
    fxtest::TempDir dir;
    const std::string path = (dir / "r.SET").string();
    const std::string rpa = frame("$0700900FEEDER-N"), rtr = frame("$0703000002500000000120"),
                      rtd = frame("$0705/03/08 14:00:00 00/00/00 18:30:00");
    {
        MrxcBench b;
        // The list is read in two steps. A request for zero codes returns the file type and the
        // count, "1" and "003"; the second asks for that many codes, and its reply repeats the
        // four digits before them.
        b.replies = {rpa, rtr, rtd, frame("$071003"), frame("$071003005012179")};
        ASSERT_TRUE(b.mrxc->ReadSetup(path));
        EXPECT_EQ(b.requests[3], frame("$07RCR000000"));
        EXPECT_EQ(b.requests[4], frame("$07RCR000003"));
        // A new object loads the file, so the values checked are those on disk and not those left
        // in the driver.
        CReadSetupMRXC s;
        s.SetFile(path);
        ASSERT_TRUE(s.Load());
        EXPECT_EQ(s.GetParam(0), 900);
        EXPECT_EQ(s.GetName(), "FEEDER-N");
        EXPECT_EQ(s.GetParam(1), 1);
        EXPECT_EQ(s.GetParam(2), 3);
        EXPECT_EQ(s.GetParam(3), 2500);
        EXPECT_EQ(s.GetParam(4), 120);
        EXPECT_EQ(CReadSetupMRXC::FormatTimeWord(uint32_t(s.GetParam(6))), "05/03/08 14:00:00");
        EXPECT_EQ(CReadSetupMRXC::FormatTimeWord(uint32_t(s.GetParam(7))), "00/00/00 18:30:00");
        EXPECT_EQ(s.GetVariable(0), 5);
        EXPECT_EQ(s.GetVariable(2), 179);
        // The entry after the last code reads as -1, which marks the end of the list.
        EXPECT_EQ(s.GetVariable(3), -1);
    }
    {
        // File type 2: no codes asked.
        MrxcBench b;
        std::filesystem::remove(path);
        b.replies = {rpa, rtr, rtd, frame("$072000")};
        ASSERT_TRUE(b.mrxc->ReadSetup(path));
        EXPECT_EQ(b.requests.size(), 4u);
        CReadSetupMRXC s;
        s.SetFile(path);
        ASSERT_TRUE(s.Load());
        EXPECT_EQ(s.GetParam(1), 2);
    }
    const struct {
        const char* what;
        std::string header;
    } refused[] = {{"silent", ""}, {"256 codes", frame("$071256")}, {"bad checksum", "$071003FF\n"}};
    // The 256 row is a correct frame, so it is the count itself that is refused. The settings
    // replies before it are all good, which shows that the file is saved only after the whole
    // setup has been read.
    for (const auto& r : refused) {
        // Nothing is written when the list cannot be read.
        MrxcBench b;
        std::filesystem::remove(path);
        b.replies = {rpa, rtr, rtd, r.header};
        EXPECT_FALSE(b.mrxc->ReadSetup(path)) << r.what;
        EXPECT_EQ(b.requests.size(), 4u) << r.what;
        EXPECT_FALSE(std::filesystem::exists(path)) << r.what;
    }
}

namespace {

// Thirty values of eight hex digits each, then two flags of two digits. Negative values travel as
// two's complement: -5 goes out as FFFFFFFB and must come back as -5.
std::string ralReply(int flag36, int flag37) {
    std::string body = "$07";
    char b[16];
    for (int i = 0; i < 30; ++i) {
        const int64_t v = i == 3 ? -5 : i == 24 ? 150 : i == 28 ? 505 : 1000 + i;
        std::snprintf(b, sizeof b, "%08X", static_cast<uint32_t>(v));
        body += b;
    }
    std::snprintf(b, sizeof b, "%02X%02X", flag36, flag37);
    return frame(body + b);
}

} // namespace

TEST(CDeviceMRXC, InstantCycle) {
    MrxcBench b;
    LiveRecord record;
    std::string clock;
    record.texts[LiveRecord::kClock] = [&](const std::string& t) { clock = t; };
    b.replies = {ralReply(0, 1), "", frame("$0705/03/08 14:27:41")};
    EXPECT_EQ(b.mrxc->ReadInstantValues(record), 0);
    const auto& v = record.values;
    EXPECT_EQ(v[3], -5);
    EXPECT_DOUBLE_EQ(v[8], 1.008);
    EXPECT_EQ(v[12], 1012);
    // Scaling depends on the entry: 1008 becomes 1.008 in entry 8, while entry 12 keeps 1012.
    // Entry 24 turns 150 into -0.5, which is (100 - 150) / 100, and entry 28 divides 505 by ten.
    EXPECT_DOUBLE_EQ(v[24], -0.5);
    EXPECT_DOUBLE_EQ(v[28], 50.5);
    EXPECT_EQ(v[36], 0);
    EXPECT_EQ(v[37], 1);
    EXPECT_EQ(b.requests[1], "$07RCL6C\n"); // asked again once
    EXPECT_EQ(clock, FormatDateTimeLocal(fx::datetime::OleDate::fromCivil({2008, 3, 5, 14, 27, 41})));

    // The result tells how far the cycle got: 1 when nothing came, 2 when the values reply was
    // unusable, 3 when the values were read but the clock was not. Month 13 arrives in a correct
    // frame, so the date itself is checked too.
    const struct {
        const char* what;
        std::vector<std::string> replies;
        int result;
    } cycles[] = {
        {"silent", {""}, 1},
        {"bad checksum", {"$0712345678FF\n"}, 2},
        {"short", {frame("$0712345678")}, 2},
        {"no clock", {ralReply(1, 1), "", ""}, 3},
        {"month 13", {ralReply(1, 1), frame("$0705/13/08 14:27:41")}, 3},
    };
    for (const auto& c : cycles) {
        b.replies.assign(c.replies.begin(), c.replies.end());
        LiveRecord r;
        EXPECT_EQ(b.mrxc->ReadInstantValues(r), c.result) << c.what;
    }
}

TEST(CDeviceMRXC, RateCycle) {
    MrxcBench b;
    LiveRecord record;
    std::array<std::string, 6> texts;
    for (int i = 0; i < 6; ++i) record.texts[68 + i] = [&texts, i](const std::string& t) { texts[i] = t; };
    std::vector<double> during;
    std::string three = "$07000001000000002000-00003000";                  // 30 + checksum + LF = 33
    std::string six = "$07000001000000002000000003000000004000000005000000006000"; // 57 + 3 = 60
    const std::string group1 = "00/00/92 00:00:00000012345" "71";
    const std::string group2 = "04/03/08 10:15:00000000500" "12";
    const std::string group3 = "05/03/08 11:45:00-00000007" "03";
    // One reply for each of the four requests. The first three fill entries 41 to 58, six apiece,
    // and the fourth carries three maximum-demand groups of 28 characters: a time of 17, a value
    // of 9 and two single-digit codes.
    b.replies = {frame(three), frame(six), frame(six), frame("$07" + group1 + group2 + group3)};
    b.line->respond([&](MemoryLine& l, const fx::comm::Bytes& w) {
        b.requests.emplace_back(w.begin(), w.end());
        // Entry 74 is sampled while the fourth request is on the line. It is 0 during the
        // maximum-demand read and 1 afterwards, so a reader can tell when that group is being
        // replaced.
        if (b.requests.size() == 4) during.push_back(record.values[74]);
        l.feed(b.replies.front());
        b.replies.pop_front();
    });
    EXPECT_EQ(b.mrxc->ReadRateValues(record), 0);
    const auto& v = record.values;
    // Values are divided by 1000. The three-value form fills every second entry and puts 0 between
    // them, giving 1, 0, 2, 0, -3, 0; the six-value form fills all six.
    const double expected[18] = {1, 0, 2, 0, -3, 0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 18; ++i) EXPECT_DOUBLE_EQ(v[41 + i], expected[i]) << 41 + i;
    EXPECT_EQ(v[59], 12345);
    EXPECT_EQ(v[60], 500);
    EXPECT_EQ(v[61], -7);
    EXPECT_EQ(v[62], 7);
    EXPECT_EQ(v[65], 1);
    EXPECT_EQ(v[63], 1);
    EXPECT_EQ(v[66], 2);
    EXPECT_EQ(v[64], 0);
    EXPECT_EQ(v[67], 3);
    // The first three slots are times and the last three dates. Group one has day and month 00, so
    // both of its texts become "0" although its value 12345 is kept.
    EXPECT_EQ(texts, (std::array<std::string, 6>{"0", "10:15:00", "11:45:00", "0", "04/03/08", "05/03/08"}));
    EXPECT_EQ(during, std::vector<double>{0.0});
    EXPECT_EQ(v[74], 1.0);

    // The boundary: 54 characters are the three-value form, 55 the six-value one.
    for (const auto& [length, second] : {std::pair{54, 0.0}, std::pair{55, 7.0}}) {
        std::string body = "$07000001000000007000000002000000000000000003000";
        body.resize(static_cast<size_t>(length - 3), '0');
        const std::string r = frame(body);
        ASSERT_EQ(r.size(), static_cast<size_t>(length));
        b.replies = {r, ""};
        b.line->respond([&](MemoryLine& l, const fx::comm::Bytes&) {
            if (!b.replies.empty() && !b.replies.front().empty()) l.feed(b.replies.front());
            if (!b.replies.empty()) b.replies.pop_front();
        });
        LiveRecord r2;
        // The second request stays unanswered, so the cycle returns 1, yet the values of the first
        // reply are already stored.
        EXPECT_EQ(b.mrxc->ReadRateValues(r2), 1);
        EXPECT_DOUBLE_EQ(r2.values[42], second) << length;
        EXPECT_DOUBLE_EQ(r2.values[43], length == 54 ? 7.0 : 2.0) << length;
    }
    {
        // A failed maximum-demand read still ends with entry 74 at 1.0.
        b.replies = {""};
        LiveRecord r3;
        EXPECT_FALSE(b.mrxc->ReadMaxDemand(r3));
        EXPECT_EQ(r3.values[74], 1.0);
    }
}

TEST(CDeviceMRXC, PollingLoop) {
    {
        // With the flag down nothing is asked.
        MrxcBench b;
        LiveRecord record;
        MrxcFamily().run = false;
        b.mrxc->PollValues(record);
        EXPECT_TRUE(b.requests.empty());
    }
    {
        // The page entry chooses the cycle; the worker hands the flag back when stopped.
        MrxcBench b;
        LiveRecord record;
        record.values[CDeviceMRXC::kPage] = 1.0;
        std::atomic<int> cycles{0};
        std::atomic<int> last{-1};
        // The callback runs on the worker's thread, which is why both counters are atomic.
        // Stopping from inside it ends the loop after exactly two cycles.
        record.cycleDone = [&](int result) {
            last = result;
            if (++cycles == 2) CDeviceMRXC::SwitchPolling();
        };
        // Set before the thread starts, so the worker finds the record ready and has nothing to
        // wait for.
        record.ready = true;
        std::thread t = b.mrxc->StartMonitoringThread(record);
        // The checks below read the record and the requests without a lock, so the worker must
        // have finished first.
        t.join();
        EXPECT_EQ(cycles, 2);
        // No replies are scripted, so each cycle ends with 1 and the link state stays 0. The loop
        // goes on after a failed cycle, as the count of two shows.
        EXPECT_EQ(last, 1);
        EXPECT_TRUE(MrxcFamily().run);
        EXPECT_EQ(record.values[LiveRecord::kLinkState], 0.0);
        ASSERT_FALSE(b.requests.empty());
        // The first request shows which cycle page 1 selected.
        EXPECT_EQ(b.requests.front(), frame("$07RWHX3"));
    }
}
