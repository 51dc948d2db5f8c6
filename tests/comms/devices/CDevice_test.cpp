// The driver base, the KVR request routine over a scripted line, and the hardware identity file.

#include "comms/devices/CDevice.h"
#include "comms/devices/CKvrFamily.h"
#include "comms/devices/XCKVRHardware.h"
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCommunication.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkUtils.h"
#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <deque>

using fx::comm::MemoryLine;

#include "kvr_bench.h"

using namespace kvrtest;

// A plain CDevice can be created without a line. It says it is available but does not connect, and
// its commands, downloads and clock calls report failure. Disconnect() succeeds, so a driver that
// overrides none of these can still be closed.
TEST(CDevice, TheBaseAnswersItsDefaults) {
    CDevice d;
    std::string s;
    uint8_t reply[256];
    EXPECT_EQ(d.IsAvailable(), 1);
    EXPECT_EQ(d.Connect(1), 0);
    EXPECT_TRUE(d.Disconnect(true));
    EXPECT_FALSE(d.DownloadFile("a", "b", s, false));
    EXPECT_FALSE(d.DownloadFileFrom("a", "b", "c", s, false));
    EXPECT_FALSE(d.SendCommand("RCL", reply, 100));
    EXPECT_FALSE(d.SendCommandOnce("RCL", reply, 100));
    EXPECT_FALSE(d.SetDateTime(fx::datetime::OleDate{}, false));
    EXPECT_FALSE(d.GetDateTime(s));
}

TEST(CDevice, ReplyChecksInTheirOrder) {
    CCfgDevice device(0);
    device.SetAddress(7);
    // The reply checks take the expected address from this global, so it must be set before they
    // are called. It points at a local object and goes back to null at the end, or later tests
    // would find a dead device there.
    g_pCurrentDevice = &device;
    CDevice base;
    TestKvr kvr;
    struct Row {
        const char* what;
        std::string reply;
        // base is the result expected from CheckReply(), ack the one from CheckAck(). A data reply
        // passes the first and fails the second.
        bool base, ack;
    };
    std::string lower = frame("$07ACK");
    // Changes letters in the last three characters alone, the two checksum digits and the LF. The
    // codes of $07ACK add up to 0x15A, so 5A becomes 5a and must be refused. A checksum without
    // letters would leave both texts equal, which the row's comparison allows for.
    for (char& c : lower)
        if (c >= 'A' && c <= 'F' && &c >= &lower[lower.size() - 3]) c = static_cast<char>(c + 32);
    const std::vector<Row> rows = {
        {"ACK from 07", frame("$07ACK"), true, true},
        {"data reply", frame("$07123456"), true, false},
        {"no $", frame("#07ACK"), false, false},
        {"no LF", frame("$07ACK").substr(0, 8), false, false},
        {"other address", frame("$12ACK"), false, false},
        {"password refused", frame("$07PASSW"), false, false},
        {"wrong checksum", "$07ACK00\n", false, false},
        {"lower-case checksum", lower, lower == frame("$07ACK"), lower == frame("$07ACK")},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(base.CheckReply(bytes(r.reply), len(r.reply)), r.base) << r.what;
        EXPECT_EQ(base.CheckAck(bytes(r.reply), len(r.reply)), r.ack) << r.what;
    }
    // Address 0 accepts any device in the KVR check; address 3 does not. CheckAck goes through the virtual check.
    const std::string from12 = frame("$12ACK");
    device.SetAddress(0);
    EXPECT_TRUE(kvr.CheckAck(bytes(from12), len(from12)));
    EXPECT_FALSE(base.CheckAck(bytes(from12), len(from12)));
    device.SetAddress(3);
    EXPECT_FALSE(kvr.CheckAck(bytes(from12), len(from12)));
    g_pCurrentDevice = nullptr;
}

TEST(KvrTelegram, RequestBytesByModeAndCommand) {
    CKvrFamily f;
    f.readPassword = MakePassword("1234");
    f.writePassword = MakePassword("9876");
    EXPECT_EQ(BuildKvrRequest(f, 7, "RCL"), "$07RCL" + frame("$07RCL").substr(6));
    // Pins the checksum as a literal: the codes of $07RCL add up to 0x16C, and the low byte is
    // written as 6C. Expectations built with frame() rest on this.
    EXPECT_EQ(frame("$07RCL"), "$07RCL6C\n");
    // In mode 2 four password characters follow the address: the read password for RCL, the write
    // password for WCL and INI. BOOTVER carries none and goes to address 00.
    f.passwordMode = 2;
    EXPECT_EQ(BuildKvrRequest(f, 7, "RCL"), frame("$071234RCL"));
    EXPECT_EQ(BuildKvrRequest(f, 7, "WCL01/02/03 04:05:06"), frame("$079876WCL01/02/03 04:05:06"));
    EXPECT_EQ(BuildKvrRequest(f, 7, "INI"), frame("$079876INI"));
    EXPECT_EQ(BuildKvrRequest(f, 7, "BOOTVER"), frame("$00BOOTVER"));
    // In mode 1 the command goes out as given, here with digits already in front of it; nothing is
    // put in.
    f.passwordMode = 1;
    EXPECT_EQ(BuildKvrRequest(f, 7, "5926RPS"), "$075926RPS56\n");
    // A password of the wrong length never goes out.
    f.passwordMode = 2;
    f.readPassword = MakePassword("12");
    EXPECT_EQ(BuildKvrRequest(f, 7, "RCL"), "");
}

TEST(KvrTelegram, ReplyEchoErrAndSilence) {
    Bench b;
    TestKvr kvr;
    uint8_t reply[256];
    // The line hears its own request first: skipped, the reply follows.
    b.replies = {frame("$07RCL") + frame("$07ACK")};
    EXPECT_TRUE(kvr.SendCommand("RCL", reply, 2500));
    // The buffer holds the reply alone, without the echo, and ends in a null, so it can be read as
    // a C string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply)), frame("$07ACK"));
    // A reply of the request's length that is not the request is the answer.
    b.replies = {frame("$07ACK")};
    // Both telegrams are nine characters long, so a check by length alone would take this ACK for
    // the echo of INI.
    EXPECT_TRUE(kvr.SendCommand("INI", reply, 2500));
    b.replies = {frame("$07ERR")};
    EXPECT_FALSE(kvr.SendCommand("RCL", reply, 2500));
    b.replies = {""};
    const int64_t before = b.clock.now_ms();
    EXPECT_FALSE(kvr.SendCommand("RCL", reply, 2500));
    // One full time-out and no more: a silent line does not make SendCommand() send again.
    EXPECT_EQ(b.clock.now_ms() - before, 2500);
    // "RNP" passes a reply that fails the check (but is not a refusal).
    b.replies = {frame("$07RNPX").substr(0, 7) + "ZZ\n"};
    EXPECT_TRUE(kvr.SendCommand("RNP", reply, 2500));
    b.replies = {frame("$07RNPX").substr(0, 7) + "ZZ\n"};
    EXPECT_FALSE(kvr.SendCommandOnce("RNP", reply, 2500));
}

TEST(KvrTelegram, PasswordRefusals) {
    TestKvr kvr;
    uint8_t reply[256];
    const std::string passw = frame("$07PASSW");
    {
        // The read password: no dialog, false.
        Bench b;
        KvrFamily().passwordMode = 2;
        b.replies = {passw};
        EXPECT_FALSE(kvr.SendCommand("RCL", reply, 2500));
        EXPECT_EQ(b.asks, 0);
    }
    {
        // A write command asks; the new password goes out and is accepted.
        Bench b;
        KvrFamily().passwordMode = 2;
        b.replies = {passw, frame("$07ACK")};
        b.answers = {"1111"};
        // The question is asked inside SendCommand(): a refused request, the dialog, a second
        // request with the new password. The caller sees one successful call.
        EXPECT_TRUE(kvr.SendCommand("WCL01/01/20 00:00:00", reply, 2500));
        EXPECT_EQ(b.asks, 1);
        ASSERT_EQ(b.requests.size(), 2u);
        EXPECT_EQ(b.requests[1], frame("$071111WCL01/01/20 00:00:00"));
        EXPECT_TRUE(b.messages.messages.empty());
    }
    {
        // Four refusals of "WPS": four asks, four sends, 5044 from the second refusal on, then 5055 and "----".
        Bench b;
        KvrFamily().passwordMode = 2;
        // The first send carries the password already held, the next three the first three
        // answers. The fourth answer is asked for but not sent, hence four of both. The fifth
        // refusal is a spare for a send too many, which would show in the count.
        b.replies = {passw, passw, passw, passw, passw};
        b.answers = {"1111", "2222", "3333", "4444"};
        EXPECT_FALSE(kvr.SendCommand("WPS12345678", reply, 2500));
        EXPECT_EQ(b.asks, 4);
        EXPECT_EQ(b.requests.size(), 4u);
        ASSERT_EQ(b.messages.messages.size(), 4u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(b.messages.messages[i].text, GetResourceSource()->LoadText(5044));
        EXPECT_EQ(b.messages.messages[3].text, GetResourceSource()->LoadText(5055));
        EXPECT_EQ(PasswordText(KvrFamily().readPassword), kPlaceholder);
        EXPECT_EQ(PasswordText(KvrFamily().writePassword), kPlaceholder);
        EXPECT_NE(kPlaceholder, kRefusedMarker);
    }
    {
        // Cancel clears the write password; the next request carries the factory default again.
        Bench b;
        KvrFamily().passwordMode = 2;
        b.replies = {passw, frame("$07ACK")};
        // An empty answer stands for Cancel. The first call then ends without sending again, so
        // the queued ACK is left for the second.
        b.answers = {""};
        EXPECT_FALSE(kvr.SendCommand("WCL", reply, 2500));
        EXPECT_EQ(KvrFamily().writePassword[0], 0);
        EXPECT_TRUE(kvr.SendCommand("WCL", reply, 2500));
        EXPECT_EQ(b.requests.back(), frame("$075926WCL"));
    }
    {
        // SendCommandOnce sends once and asks once.
        Bench b;
        KvrFamily().passwordMode = 2;
        b.replies = {passw, frame("$07ACK")};
        b.answers = {"1111"};
        // The user is asked, yet the new password is not tried in this call: it fails, and the ACK
        // stays in the queue.
        EXPECT_FALSE(kvr.SendCommandOnce("WCL", reply, 2500));
        EXPECT_EQ(b.requests.size(), 1u);
        EXPECT_EQ(b.asks, 1);
    }
    {
        // Unattended: no dialog, false, the message into the log.
        Bench b;
        KvrFamily().passwordMode = 2;
        KvrFamily().interactive = false;
        // Removes what earlier runs logged, so the text found below comes from this call.
        std::filesystem::remove(fx::files::dataFile("Message.log"));
        CHistoricFile log;
        ASSERT_TRUE(log.Open());
        g_pHistoricFile = &log;
        // Set before the request starts, so a call that cleared it would be noticed at the end.
        std::atomic<bool> stop{true};
        b.link.SetStopToken(&stop);
        b.replies = {passw};
        EXPECT_FALSE(kvr.SendCommand("WCL", reply, 2500));
        // The global must not keep pointing at a local log. The log is then closed before its file
        // is read back.
        g_pHistoricFile = nullptr;
        log.Close();
        EXPECT_EQ(b.asks, 0);
        EXPECT_TRUE(b.messages.messages.empty());
        EXPECT_NE(fxtest::readText(fx::files::dataFile("Message.log")).find(GetResourceSource()->LoadText(5044)), std::string::npos);
        EXPECT_TRUE(stop.load()); // a request never clears the caller's stop
    }
}

TEST(KvrTelegram, WriteCommandsAlwaysCarryTheWritePassword) {
    Bench b;
    TestKvr kvr;
    uint8_t reply[256];
    // passwordMode is not raised to 2 here, and the write password still goes in:
    // KvrSendWriteCommand() does not depend on the mode as SendCommand() does.
    KvrFamily().writePassword = MakePassword("4321");
    b.replies = {frame("$07ACK")};
    EXPECT_TRUE(KvrSendWriteCommand(KvrFamily(), kvr, "WPS11112222", reply));
    EXPECT_EQ(b.requests.at(0), frame("$074321WPS11112222"));
    b.replies = {frame("$07ERR")};
    EXPECT_FALSE(KvrSendWriteCommand(KvrFamily(), kvr, "WPS11112222", reply));
}

TEST(XCKVRHardware, DecodesTheVectorAndKeepsItsFile) {
    CCfgDevice device(0);
    // The constructor loads this file when it exists, so one left by an earlier run would spoil
    // the zeros expected first.
    std::filesystem::remove(fx::files::dataFile(device.Download().GetGuidText() + ".IDH"));
    {
        XCKVRHardware hw(device);
        EXPECT_EQ(hw.ModelKind(), 0);
        EXPECT_EQ(hw.Word(), 0u);
        // Option bits count from the lowest bit of byte 0: 0x20 in byte 2 is that byte's bit 5, so
        // 2 x 8 + 5 = 21. GetVectorHigh() takes the first four bytes with the high byte first.
        const uint8_t v[8] = {0x00, 0x00, 0x20, 0x07, 0, 0, 0, 0};
        ASSERT_TRUE(hw.SetVector(v, true));
        EXPECT_TRUE(hw.OptionBit(21));
        EXPECT_EQ(hw.ModelKind(), 4);
        EXPECT_EQ(hw.GetVectorHigh(), 0x00002007u);
        EXPECT_EQ(fxtest::readFile(hw.FilePath()), fxtest::Bytes(v, v + 8));
        // The same vector again does not write.
        fxtest::writeFile(hw.FilePath(), fxtest::Bytes(v, v + 8 - 1));
        EXPECT_TRUE(hw.SetVector(v, true));
        EXPECT_EQ(fxtest::readFile(hw.FilePath()).size(), 7u);
        // 0x12 is 0001 0010 in binary: bit 4 is set and the lowest two bits give 2. Byte 4 is
        // 0x03, so both of its lowest bits are set.
        const uint8_t five[8] = {0x12, 0x00, 0x00, 0x05, 0x03, 0, 0, 0};
        ASSERT_TRUE(hw.SetVector(five, true));
        EXPECT_EQ(hw.ModelKind(), 1);
        EXPECT_TRUE(hw.OptionBit(4));
        EXPECT_TRUE(hw.NotBit3());
        EXPECT_EQ(hw.LowPair(), 2);
        EXPECT_TRUE(hw.B4Bit0());
        EXPECT_TRUE(hw.B4Bit1());
    }
    {
        XCKVRHardware hw(device);
        EXPECT_EQ(hw.ModelKind(), 1); // loaded back
    }
    // A short file leaves every field 0.
    fxtest::writeFile(fx::files::dataFile(device.Download().GetGuidText() + ".IDH"), {1, 2, 3, 4, 5});
    XCKVRHardware shortFile(device);
    EXPECT_EQ(shortFile.ModelKind(), 0);
    EXPECT_EQ(shortFile.Word(), 0u);
}
