// The KVR-Rudo driver: its live values and their scaling, energies, the firmware rules, the alarm setup replies
// and the connection that keeps its link when the read password is refused.

#include "comms/devices/CDeviceKVRRudo.h"
#include "comms/devices/CPassword.h"
#include "comms/shell/CResourceSource.h"
#include "platform/files.h"
#include "tests/support/fxtest.h"

#include "kvr_bench.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvrtest;

namespace {

// Keeps the low 4 × digits bits, so a negative number becomes two's complement of the asked width:
// -5 with 8 digits gives FFFFFFFB. The mask is built by a shift of a 64-bit one, so digits must
// stay below 16.
std::string hexN(int64_t v, int digits) {
    char b[20];
    std::snprintf(b, sizeof b, "%0*llX", digits, static_cast<unsigned long long>(v) & ((1ull << (4 * digits)) - 1));
    return b;
}

// Builds a "MON" reply field by field. The order in reply() is the wire layout: the time, 18
// groups and four single values of 8 hex digits, six of 4, then eight exponents of 2. That makes
// 227 characters with "$07", and frame() brings it to the 230 the layout test asserts. Names with
// a number give the record index; e84 holds 84 to 88.
struct Mon {
    std::string time = "3CCAA3C0"; // 05/03/2007 10:15:00, packed from 1992
    std::array<int64_t, 18> groups{};
    int64_t r28 = 505, r29 = 7000, r81 = 81, r82 = 82;
    std::array<int64_t, 6> small{1, 2, 3, 4, 5, 6};
    int e83 = 0, e36 = 0, e37 = 0;
    std::array<int, 5> e84{0, 0, 0, 0, 0};
    std::string reply() const {
        std::string body = "$07" + time;
        for (int64_t g : groups) body += hexN(g, 8);
        for (int64_t r : {r28, r29, r81, r82}) body += hexN(r, 8);
        for (int64_t s : small) body += hexN(s, 4);
        body += hexN(e83, 2) + hexN(e36, 2) + hexN(e37, 2);
        for (int e : e84) body += hexN(e, 2);
        return frame(body);
    }
};

// The exponent takes two places, blank-padded, and the two counters 13 digits each with leading
// zeros, all parted by one blank.
std::string energy(int e, long long a, long long b) {
    char body[64];
    std::snprintf(body, sizeof body, "$07%2d %013lld %013lld", e, a, b);
    return frame(body);
}

// Groups rise by 100 so that a value landing at a wrong index shows. Three groups fill four record
// places from index 4 on, the fourth staying empty: groups[3] goes to record 8 and groups[15] to 4
// + 5 × 4 = 24.
Mon sampleMon() {
    Mon m;
    for (int i = 0; i < 18; ++i) m.groups[static_cast<size_t>(i)] = 100 * (i + 1);
    m.groups[15] = 150; // record 24: above 100
    return m;
}

// Gives the driver a fresh guid and known passwords, so a request shows which one it carries: 1234
// for reading, 9876 for writing. The files link is declared before the driver and so outlives it.
struct RudoBench : Bench {
    ScriptedLink files{link};
    std::unique_ptr<CDeviceKVRRudo> rudo;
    RudoBench() {
        device.Download().SetGuid(NewGuid());
        rudo = std::make_unique<CDeviceKVRRudo>(device, files);
        KvrFamily().makePassword = KvrMakePassword;
        KvrFamily().readPassword = MakePassword("1234");
        KvrFamily().writePassword = MakePassword("9876");
    }
    // The family state is shared by all tests in the process. This body runs before the members
    // and the bench are destroyed, so the shared link is cleared while its target still exists.
    ~RudoBench() {
        KvrFamily().password.reset();
        KvrFamily().link = nullptr;
    }
};

} // namespace

TEST(CDeviceKVRRudo, MonLayoutAndScaling) {
    const std::string r = sampleMon().reply();
    ASSERT_EQ(r.size(), 230u);
    LiveRecord record;
    std::string clock;
    record.texts[LiveRecord::kClock] = [&](const std::string& t) { clock = t; };
    ASSERT_TRUE(CDeviceKVRRudo::ParseMon(bytes(r), len(r), record));
    EXPECT_EQ(clock, "05/03/2007 10:15:00");
    const auto& v = record.values;
    EXPECT_EQ(v[4], 100);
    EXPECT_EQ(v[6], 300);
    EXPECT_EQ(v[8], 400);
    EXPECT_EQ(v[7], 0);      // the fourth of a group is not written
    EXPECT_DOUBLE_EQ(v[24], -0.5);
    EXPECT_DOUBLE_EQ(v[25], 15); // 1700 - 200, then / 100
    EXPECT_DOUBLE_EQ(v[28], 50.5); // exponent 88 is 0: / 10
    EXPECT_EQ(v[29], 7000);
    EXPECT_EQ(v[75], 1);
    EXPECT_EQ(v[80], 6);
    EXPECT_EQ(v[81], 81);

    // A negative exponent is applied whole and leaves 0: 0xFE is -2, and 100 becomes 1. A positive
    // one is split: the remainder by three scales the value and the multiple of three stays in the
    // record. 0x53 is 83 = 81 + 2, so 100 becomes 10000 and 81 stays; 4 = 3 + 1, so 700 becomes
    // 7000 and 3 stays.
    const struct {
        const char* what;
        int e83, e37, e88;
        int index;
        double value, exponentAfter;
        int exponentIndex;
    } rows[] = {
        {"83 = 0xFE: 4-7 by 1/100, 83 -> 0", 0xFE, 0, 0, 4, 1.0, 0, 83},
        {"83 = 0x53: 4-7 by 10^2, 83 -> 81", 0x53, 0, 0, 4, 10000, 81, 83},
        {"37 = 4: 12-23 by 10, 37 -> 3", 0, 4, 0, 12, 7000, 3, 37},
        {"37 = 4: 29 by 10 as well", 0, 4, 0, 29, 70000, 3, 37},
        {"88 = 0xFF: 28 by 1/10", 0, 0, 0xFF, 28, 50.5, 0, 83},
    };
    for (const auto& row : rows) {
        Mon m = sampleMon();
        m.e83 = row.e83;
        m.e37 = row.e37;
        m.e84[4] = row.e88;
        const std::string reply = m.reply();
        LiveRecord rec;
        ASSERT_TRUE(CDeviceKVRRudo::ParseMon(bytes(reply), len(reply), rec)) << row.what;
        EXPECT_NEAR(rec.values[static_cast<size_t>(row.index)], row.value, 1e-9) << row.what;
        EXPECT_EQ(rec.values[static_cast<size_t>(row.exponentIndex)], row.exponentAfter) << row.what;
    }
    // An all-zero time makes the whole reply invalid even at full length. The second check passes
    // a length of 200, less than the 230 the layout needs.
    Mon bad = sampleMon();
    bad.time = "00000000";
    const std::string invalid = bad.reply();
    LiveRecord rec;
    EXPECT_FALSE(CDeviceKVRRudo::ParseMon(bytes(invalid), len(invalid), rec));
    EXPECT_FALSE(CDeviceKVRRudo::ParseMon(bytes(invalid), 200, rec));
}

TEST(CDeviceKVRRudo, NeutralAndFaultReadings) {
    // The digit after "$07" chooses the layout. Kind 1 has one value and its exponent: 4D2 is
    // 1234, by FE (-2) gives 12.34, and the x places are not parsed. Kind 2 has two values, then
    // two exponents: 1234 by FF (-1) is 123.4, and 64 (100) by 01 is 1000. Kind 3 is refused.
    const struct {
        std::string reply;
        bool ok;
        double v0, v1;
    } neu[] = {
        {frame("$071000004D2xxxxxxxxFE"), true, 12.34, 0},
        {frame("$072000004D200000064FF01"), true, 123.4, 1000},
        {frame("$073000004D200000064FF01"), false, 0, 0},
    };
    for (const auto& n : neu) {
        LiveRecord r;
        EXPECT_EQ(CDeviceKVRRudo::ParseNeu(bytes(n.reply), len(n.reply), r), n.ok) << n.reply;
        if (!n.ok) continue;
        EXPECT_NEAR(r.values[0], n.v0, 1e-9);
        if (n.reply[3] == '2') { EXPECT_NEAR(r.values[1], n.v1, 1e-9); }
    }
    // Fourteen signed numbers of varying width, split at blanks, go to records 150 to 163; the
    // thirteenth, -13, lands at 162. Fewer numbers make the reply invalid.
    const std::string rfa = frame("$07 1 -2 3 44 5 6 7 88 9 10 11 12 -13 14");
    LiveRecord r;
    ASSERT_TRUE(CDeviceKVRRudo::ParseRfa(bytes(rfa), len(rfa), r));
    EXPECT_EQ(r.values[150], 1);
    EXPECT_EQ(r.values[151], -2);
    EXPECT_EQ(r.values[153], 44);
    EXPECT_EQ(r.values[162], -13);
    EXPECT_EQ(r.values[163], 14);
    const std::string shortRfa = frame("$07 1 2 3");
    EXPECT_FALSE(CDeviceKVRRudo::ParseRfa(bytes(shortRfa), len(shortRfa), r));
}

TEST(CDeviceKVRRudo, EnergiesAndWhichFirmwareReadsThem) {
    RudoBench b;
    // A counter is scaled by ten to the remainder of (exponent + 3) by 3, then divided by 1000.
    // With exponent 2 the remainder is 2, so 1000 × 100 / 1000 = 100. The exponent handed back is
    // 5, which is 2 + 3 from the third reply.
    b.replies = {energy(-3, 12345, 1000), energy(0, 1000, 2000), energy(2, 1000, 3000)};
    double e[6];
    int exponent = -1;
    ASSERT_TRUE(b.rudo->ReadEnergy(e, exponent));
    EXPECT_DOUBLE_EQ(e[0], 12.345); // (-3 + 3) mod 3 = 0
    EXPECT_DOUBLE_EQ(e[1], 1);
    EXPECT_DOUBLE_EQ(e[2], 1);
    EXPECT_DOUBLE_EQ(e[4], 100);    // (2 + 3) mod 3 = 2
    EXPECT_DOUBLE_EQ(e[5], 300);
    EXPECT_EQ(exponent, 5);
    EXPECT_EQ(b.requests[0], frame("$071234RWH"));

    // Byte 3 of the vector: 2 is model kind 0, 7 kind 4.
    const uint8_t kind0[8] = {0, 0, 0, 2, 0, 0, 0, 0};
    const uint8_t kind4[8] = {0, 0, 0, 7, 0, 0, 0, 0};
    // Firmware 22 appears twice: there the model kind alone decides whether energies and neutral
    // are read. Rows with kind0 false use the kind 4 vector.
    const struct {
        int firmware;
        bool kind0, energies, neutral;
    } rows[] = {
        {10, true, true, false}, {12, false, true, false}, {14, false, true, true}, {21, false, true, true},
        {22, true, true, true},  {22, false, false, false}, {11, true, false, false}, {30, true, true, true},
    };
    for (const auto& r : rows) {
        b.rudo->Hardware()->SetVector(r.kind0 ? kind0 : kind4, false);
        EXPECT_EQ(b.rudo->ReadsEnergies(r.firmware), r.energies) << r.firmware;
        EXPECT_EQ(b.rudo->ReadsNeutral(r.firmware), r.neutral) << r.firmware;
    }
}

TEST(CDeviceKVRRudo, AlarmSetupReplies) {
    // The code 16 has a message of its own, 5093, and does not fall under the one for 10.
    const struct {
        std::string reply;
        int message;
    } rows[] = {
        {frame("$07BUSY"), 5095}, {frame("$07ALARM"), 5096}, {frame("$07NAK01"), 5086}, {frame("$07NAK02"), 5087},
        {frame("$07NAK04"), 5088}, {frame("$07NAK08"), 5089}, {frame("$07NAK10"), 5090}, {frame("$07NAK20"), 5091},
        {frame("$07NAK40"), 5092}, {frame("$07NAK16"), 5093},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CDeviceKVRRudo::AlarmErrorMessage(bytes(r.reply), len(r.reply)), r.message) << r.reply;

    // "BUSY" once: the message, no repetition; the announcement carries the read password, "ASA" the write one.
    RudoBench b;
    const std::string path = fx::files::dataFile("STD-PROG.ALM");
    // The setup file goes out in three steps: announcement, transfer over the files link, then
    // "ASA" to activate it. Just the two commands appear in requests, since the transfer is
    // scripted separately.
    b.replies = {frame("$07ACK"), frame("$07BUSY")};
    EXPECT_FALSE(b.rudo->SendAlarmFile(path));
    ASSERT_EQ(b.requests.size(), 2u);
    EXPECT_EQ(b.requests[0], frame("$071234RZCSTD-PROG.ALM"));
    EXPECT_EQ(b.requests[1], frame("$079876ASA"));
    ASSERT_EQ(b.messages.messages.size(), 1u);
    EXPECT_EQ(b.messages.messages[0].text, GetResourceSource()->LoadText(5095));
}

TEST(CDeviceKVRRudo, RefusedReadPasswordKeepsTheLink) {
    // Uses the plain bench because RudoBench would preset the passwords, and here the read
    // password has to be missing.
    Bench b;
    b.device.Download().SetGuid(NewGuid());
    CDeviceKVRRudo rudo(b.device);
    KvrFamily().link = &b.link; // the open line stands in for the link Connect would open
    KvrFamily().makePassword = KvrMakePassword;
    // "10" reports a read-protected device, and the two "PASSW" replies refuse the password.
    // Connect returns 0 and keeps no password, but unlike the plain KVR driver it leaves the link
    // in place, so the caller still has to call Disconnect.
    b.replies = {frame("$0710"), frame("$07PASSW"), frame("$07PASSW")};
    EXPECT_EQ(rudo.Connect(0), 0);
    EXPECT_EQ(KvrFamily().link, &b.link);
    EXPECT_EQ(KvrFamily().password, nullptr);
    EXPECT_TRUE(rudo.Disconnect(true));
    EXPECT_EQ(KvrFamily().link, nullptr);
}

TEST(CDeviceKVRRudo, OneGoodCycle) {
    RudoBench b;
    CDeviceKVRRudo::pollRfa = true;
    LiveRecord record;
    // The replies must stand in the order the cycle asks: "MON", "SET", three energies, "RFA". The
    // firmware number comes from the "SET" reply and decides which readings follow.
    b.replies = {sampleMon().reply(), frame("$07000012"), energy(0, 1000, 2000), energy(0, 1000, 2000),
                 energy(0, 1000, 2000),
                 frame("$07 1 2 3 4 5 6 7 8 9 10 11 12 13 14")};
    int cycles = 0;
    record.cycleDone = [&](int result) {
        EXPECT_EQ(result, 0);
        // PollValues loops until the run flag goes down, so the first finished cycle has to stop
        // it or the test would not end.
        if (++cycles == 1) CDeviceKVRRudo::SwitchPolling();
    };
    b.rudo->PollValues(record);
    // Both flags are shared by the whole process; they are put back so that later tests start with
    // polling allowed and "RFA" off.
    CDeviceKVRRudo::pollRfa = false;
    KvrFamily().run = true;
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(record.values[LiveRecord::kLinkState], 1.0);
    EXPECT_DOUBLE_EQ(record.values[30], 1);
    // The energies were sent with exponent 0, and the record keeps the shifted exponent, 0 + 3.
    EXPECT_EQ(record.values[41], 3);
    EXPECT_EQ(record.values[150], 1);
    EXPECT_EQ(b.requests.size(), 6u); // MON, SET, three energies, RFA: firmware 12 reads no "NEU"
}
