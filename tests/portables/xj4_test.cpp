// The XJ4 analyser's requests on a scripted memory line: retries, the directory read, entry decoding, the
// device's file names and a refused download.

#include "memory_ports.h"
#include "scripted_device.h"

#include "platform/clock.h"
#include "portables/link/Communication.h"
#include "portables/link/Dev.h"
#include "portables/link/telegram.h"
#include "portables/link/xj4.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Analyser = fxtest::ScriptedDevice;

// Each test gets a device connected to a scripted analyser over an in-memory line, with time that
// moves by hand. The member order matters: ports takes the clock's address, line comes from ports,
// and device, declared last, is destroyed first. A failed Connect in SetUp is fatal, so the test
// body does not run.
struct XJ4 : ::testing::Test {
    fx::clock::Manual clock;
    fxtest::MemoryPorts ports{&clock};
    std::shared_ptr<fx::comm::MemoryLine> line = ports.add();
    Analyser analyser;
    fieldkit::TDevXJ4 device;
    void SetUp() override {
        analyser.attach(*line);
        ASSERT_TRUE(device.Connect(fieldkit::TCommPar{}));
    }
};

// Joins the four columns of a directory entry, 8 + 4 + 9 + 14 = 35 characters. The widths are not
// checked here, so callers must pad each column themselves.
std::string entry(const char* name8, const char* ext4, const char* size9, const char* date14) {
    return std::string(name8) + ext4 + size9 + date14;
}

TEST(XJ4Entries, DecodedFromTheirColumns) {
    struct Case {
        std::string data;
        const char* name;
        const char* size;
        const char* date;
    };
    // In the second case the size loses its inner blanks too, "  1 048 5" giving "10485". In its
    // date the blank after "/" becomes 0, while of the two after "24" the first stays as separator
    // and the second becomes 0. The third date's leading blank has no character before it and
    // stays.
    const Case cases[] = {
        {entry("AB      ", ".J4M", "     1234", "02/03/24 10:05"), "AB.J4M", "1234", "02/03/24 10:05"},
        // A blank after a non-digit is a missing leading zero; after a digit it stays.
        {entry("RECORD01", ".J4D", "  1 048 5", "02/ 3/24  9:05"), "RECORD01.J4D", "10485", "02/03/24 09:05"},
        {entry("X       ", ".GGM", "        7", " 2/03/24 10:05"), "X.GGM", "7", " 2/03/24 10:05"},
    };
    for (const auto& c : cases) {
        fieldkit::DirectoryEntry e;
        ASSERT_TRUE(fieldkit::ParseDirectoryEntry(c.data.data(), static_cast<int>(c.data.size()), e)) << c.data;
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.size, c.size);
        EXPECT_EQ(e.date, c.date);
    }
    fieldkit::DirectoryEntry e;
    // 16 characters, ending inside the size column, so the entry is refused rather than partly
    // decoded.
    const std::string shortEntry = "AB      .J4M  12";
    EXPECT_FALSE(fieldkit::ParseDirectoryEntry(shortEntry.data(), static_cast<int>(shortEntry.size()), e));
}

// The device wants the stem padded to eight characters: "AB" gains six blanks, "RECORD01" none.
// Filter indexes start at 1, and 0 stands for an unknown extension; the match is case-sensitive,
// so "j4d" gives 0.
TEST(XJ4Entries, DeviceNamesAndFilterIndexes) {
    EXPECT_EQ(fieldkit::DeviceFileName("AB.J4M"), "AB      .J4M");
    EXPECT_EQ(fieldkit::DeviceFileName("RECORD01.J4D"), "RECORD01.J4D");
    const std::pair<const char*, int> kinds[] = {{"J4D", 1}, {"J4M", 2}, {"J4T", 3}, {"J4F", 4}, {"J4I", 5},
                                                 {"GGM", 6}, {"STD", 7}, {"j4d", 0}, {"TXT", 0}};
    for (const auto& [ext, index] : kinds) EXPECT_EQ(fieldkit::FilterIndexFor(ext), index) << ext;
}

// What follows the last slash or backslash is kept, then leading dots and control characters go.
// Of "\x1b[2J" just the escape character is dropped. A name with nothing left comes back empty.
TEST(XJ4Entries, SaveNamesArePlainNamesWhateverTheDeviceLists) {
    const std::pair<const char*, const char*> cases[] = {
        {"AB.J4M", "AB.J4M"},     {"../../ab.J4D", "ab.J4D"}, {"/abs.J4D", "abs.J4D"}, {"..\\..\\w.J4T", "w.J4T"},
        {"a\x1b[2Jb.J4I", "a[2Jb.J4I"}, {"..", ""},              {"../", ""},          {".hidden.J4D", "hidden.J4D"}};
    for (const auto& [listed, saved] : cases) EXPECT_EQ(fieldkit::SaveName(listed), saved) << listed;
}

TEST_F(XJ4, SilentRequestIsTriedFourTimes) {
    char reply[fieldkit::kReplyBuffer];
    EXPECT_FALSE(device.SendCommand("RNS", reply, 1000));
    EXPECT_EQ(analyser.asked, std::vector<std::string>(4, "RNS"));
    // Four tries of 1000 ms each, counted on the manual clock, so the test itself does not wait.
    EXPECT_EQ(clock.now_ms(), 4000);
    analyser.replies["RNS"] = "123456";
    EXPECT_TRUE(device.SendCommand("RNS", reply, 1000));
    // The payload starts at offset 3 of the reply; the explicit length of 6 avoids relying on a
    // terminator.
    EXPECT_EQ(std::string(reply + 3, 6), "123456");
}

// The count comes blank-padded to five characters, but the requests carry it zero-padded. Entry 2
// has no script, so it is tried four times and skipped, and the read still succeeds with the other
// two.
TEST_F(XJ4, DirectoryFromTheLastEntryDown) {
    analyser.replies["DIN"] = "    3";
    analyser.replies["DIR00003"] = entry("ZZ      ", ".J4I", "      100", "01/01/24 00:00");
    analyser.replies["DIR00001"] = entry("AB      ", ".J4M", "     1234", "02/03/24 10:05");
    std::vector<fieldkit::DirectoryEntry> list;
    ASSERT_TRUE(fieldkit::ReadDirectory(device, list));
    const std::vector<std::string> expected = {"DIN", "DIR00003", "DIR00002", "DIR00002", "DIR00002", "DIR00002",
                                               "DIR00001"};
    EXPECT_EQ(analyser.asked, expected);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "ZZ.J4I");
    EXPECT_EQ(list[1].name, "AB.J4M");
}

// A count a little above the files it holds: the entries past them are answered "ERR", which is no miss.
TEST_F(XJ4, EntriesAnsweredErrAreSkippedAndEndNothing) {
    analyser.replies["DIN"] = "    7";
    // Three in a row would end the read if they counted as misses, and DIR00004 would never be
    // asked. An "ERR" is also an answer, so each is requested once.
    for (const char* gone : {"DIR00007", "DIR00006", "DIR00005"}) analyser.replies[gone] = "ERR";
    const char* names[] = {"D1      ", "D2      ", "D3      ", "D4      "};
    // The single digit appended to "DIR0000" keeps the number five wide, which holds for n up to
    // 9.
    for (int n = 1; n <= 4; ++n)
        analyser.replies["DIR0000" + std::to_string(n)] = entry(names[n - 1], ".J4D", "       10", "01/01/24 00:00");
    std::vector<fieldkit::DirectoryEntry> list;
    ASSERT_TRUE(fieldkit::ReadDirectory(device, list));
    EXPECT_EQ(analyser.asked, (std::vector<std::string>{"DIN", "DIR00007", "DIR00006", "DIR00005", "DIR00004",
                                                        "DIR00003", "DIR00002", "DIR00001"}));
    std::vector<std::string> listed;
    for (const auto& e : list) listed.push_back(e.name);
    EXPECT_EQ(listed, (std::vector<std::string>{"D4.J4D", "D3.J4D", "D2.J4D", "D1.J4D"}));
}

TEST_F(XJ4, DirectoryCountCases) {
    struct Case {
        const char* din; // nullptr: silent
        bool ok;
        size_t asked;
    };
    // Silence costs four tries, but a malformed count is refused after one: "12a45" has a letter
    // and "12" is shorter than five characters.
    const Case cases[] = {{"    0", true, 1}, {nullptr, false, 4}, {"12a45", false, 1}, {"12", false, 1}};
    for (const auto& c : cases) {
        // The analyser is shared by the cases, so a reply left from the one before would answer
        // the silent case.
        analyser.asked.clear();
        analyser.replies.clear();
        if (c.din) analyser.replies["DIN"] = c.din;
        std::vector<fieldkit::DirectoryEntry> list;
        EXPECT_EQ(fieldkit::ReadDirectory(device, list), c.ok) << (c.din ? c.din : "silent");
        EXPECT_EQ(analyser.asked.size(), c.asked) << (c.din ? c.din : "silent");
        EXPECT_TRUE(list.empty());
    }
}

// A count of 99999 from a device that then falls silent: the read ends after a few misses in a row, not days.
TEST_F(XJ4, DirectoryEndsAfterMissesInARowOrWhenCancelled) {
    analyser.replies["DIN"] = "99999";
    analyser.replies["DIR99999"] = entry("ZZ      ", ".J4I", "      100", "01/01/24 00:00");
    analyser.replies["DIR99997"] = entry("AB      ", ".J4M", "     1234", "02/03/24 10:05");
    std::vector<fieldkit::DirectoryEntry> list;
    ASSERT_TRUE(fieldkit::ReadDirectory(device, list));
    // One miss between two entries starts the count again; then three in a row end the read.
    std::vector<std::string> expected = {"DIN", "DIR99999"};
    for (const char* missing : {"DIR99998", "DIR99996", "DIR99995", "DIR99994"})
        expected.insert(expected.end(), 4, missing);
    // Index 6 follows DIN, DIR99999 and the four tries of DIR99998, which puts the answered
    // DIR99997 before the first DIR99996.
    expected.insert(expected.begin() + 6, "DIR99997");
    EXPECT_EQ(analyser.asked, expected);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "AB.J4M");
    // With three misses ending the read, 4 * 3 * 1000 ms plus 4000 ms for the lone DIR99998 makes
    // 16000 ms; answered requests take no time. The names listed above must change along with the
    // constant.
    EXPECT_EQ(clock.now_ms(), 4 * fieldkit::kDirectoryMisses * 1000 + 4000);

    // The user's cancel is asked before every entry: what came until then is kept.
    analyser.asked.clear();
    int asks = 0;
    // The third ask cancels, after DIR99999 and DIR99998 and before DIR99997. A cancelled read
    // still returns true.
    ASSERT_TRUE(fieldkit::ReadDirectory(device, list, [&] { return ++asks > 2; }));
    EXPECT_EQ(analyser.asked, (std::vector<std::string>{"DIN", "DIR99999", "DIR99998", "DIR99998", "DIR99998",
                                                        "DIR99998"}));
    // The list went in with the two entries of the first read, so a size of 1 also shows that a
    // read replaces its contents.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "ZZ.J4I");
}

TEST_F(XJ4, RefusedDownloadStartsNoReceive) {
    // "SZC" followed by the padded device name, as DeviceFileName builds it.
    analyser.replies["SZCAB      .J4M"] = "ERR";
    EXPECT_FALSE(device.DownloadFile("/nonexistent/never.j4m", fieldkit::DeviceFileName("AB.J4M"), nullptr));
    EXPECT_EQ(analyser.asked, std::vector<std::string>{"SZCAB      .J4M"});
    // Only the request went out: no Zmodem header followed it.
    EXPECT_EQ(line->writtenText(), fieldkit::Telegram("SZCAB      .J4M"));
}

// SaveSettings returns 1 on a connected device and 0 on one that never connected. Disconnect
// reports whether there was a link to close, so the second call is false.
TEST_F(XJ4, SettingsSavedOnlyWithALink) {
    fieldkit::TCommPar par;
    par.speed = 38400;
    EXPECT_EQ(device.SaveSettings(par), 1);
    fieldkit::TDevXJ4 unconnected;
    EXPECT_EQ(unconnected.SaveSettings(par), 0);
    EXPECT_TRUE(device.Disconnect());
    EXPECT_FALSE(device.Disconnect());
}

} // namespace
