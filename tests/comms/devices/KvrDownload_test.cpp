// The KVR download dialog's work without its widgets: the directory, the remembered device times and a
// download merged into the save folder.

#include "comms/devices/CDeviceKVR.h"
#include "comms/devices/KvrDownload.h"
#include "comms/shell/CResourceSource.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"

#include "kvr_bench.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kvrtest;

namespace {

// Drives the directory reader, the time helpers and DownloadAndMerge with scripted analyser
// replies, then compares the requests sent, the files left in a temporary folder and the device
// time stored. A scenario queues replies in the order the code will ask for them, plus a result
// and a payload for the file transfer. The helpers up here build the fixed-width answers and a
// record file the merge accepts. Within one bench the requests accumulate and a stored time
// changes the next download, so the order of steps matters.
std::string dirReply(const std::string& name, int size, const std::string& date) {
    char body[64];
    std::snprintf(body, sizeof body, "$07%-12s%08d%-15s", name.c_str(), size, date.c_str());
    return frame(body);
}

// The newest time must start at offset 32 of the body: 3 characters of "$07", 12 of the name and
// 17 blanks in place of an earlier date and time. Resizing pads up to that offset.
std::string difReply(const std::string& name, const std::string& newest) {
    std::string body = "$07" + name;
    body.resize(32, ' ');
    return frame(body + newest);
}

// Records of 2007 in a device STD file.
std::string stdRecords() {
    using namespace fxfix;
    StdFile f;
    f.header = {{desc(U16, 300), 2000}};
    f.variables = {desc(U32, 313), desc(S16, 4)};
    // Both records lie in March 2007, hence the merged name M0070307.STD expected below.
    f.records = {Record({timeWord(2007, 3, 5, 10, 0, 0), 1}), Record({timeWord(2007, 3, 5, 10, 15, 0), 2})};
    const Bytes b = build(f);
    return std::string(b.begin(), b.end());
}

// The kvr member is declared last, so it is destroyed before the link and the folder it works
// with.
struct DownloadBench : Bench {
    ScriptedLink files{link};
    fxtest::TempDir save;
    std::unique_ptr<CDeviceKVR> kvr;
    DownloadBench() {
        // Remembered times are stored under this GUID; a new one per bench keeps a scenario from
        // finding the time another one left.
        device.Download().SetGuid(NewGuid());
        device.Download().SetSavePath((save / "j.smith" / "Field data").string());
        // Becomes the 007 in merged names such as M0070307.STD, followed by month and year.
        device.Download().SetIdentifier("7");
        device.Download().SetGroupWeekly(0);
        kvr = std::make_unique<CDeviceKVR>(device, files);
        KvrFamily().makePassword = KvrMakePassword;
    }
    // The family object is not part of the bench and outlives it, so its link pointer is cleared
    // before the members go; otherwise the next user could follow a dangling pointer.
    ~DownloadBench() { KvrFamily().link = nullptr; }
    std::string guid() const { return device.Download().GetGuidText(); }
};

} // namespace

TEST(KvrDownload, DirectoryFromTheLastEntryDown) {
    DownloadBench b;
    b.replies = {frame("$0700003"), dirReply("STD-PROG.STD", 1234, "05/03/07 10:15"), frame("$07F"),
                 dirReply("../X.STD", 1, "05/03/07 10:15"), dirReply("STD-PROG.EVE", 88, " 5/ 3/ 7x1:05:00")};
    const auto rows = ReadKvrDirectory(*b.kvr);
    // The first reply gives the count 3, and the entries are asked for as 3, 2, 1. That makes four
    // requests, and the fifth scripted reply stays unread. The assertion also guards the indexing
    // below.
    ASSERT_EQ(b.requests.size(), 4u);
    EXPECT_EQ(b.requests[1], frame("$07DIR00003"));
    EXPECT_EQ(b.requests[2], frame("$07DIR00002"));
    EXPECT_EQ(b.requests[3], frame("$07DIR00001"));
    ASSERT_EQ(rows.size(), 1u); // "F" is no entry, "../X.STD" no device file name
    EXPECT_EQ(rows[0].name, "STD-PROG.STD");
    EXPECT_EQ(rows[0].size, 1234);

    // A count that is not a number gives an empty list.
    b.replies = {frame("$07M")};
    EXPECT_TRUE(ReadKvrDirectory(*b.kvr).empty());

    // The result is 15 characters long. Blanks become zeros except at index 0, which stays as it
    // came, and index 9 is set to a blank whatever stood there: the "1" of "10:15" is lost in the
    // third row.
    const struct {
        const char* raw;
        const char* fixed;
    } dates[] = {
        {"  a b    x    c", " 0a0b0000 0000c"},
        {"               ", " 00000000 00000"},
        {"05/03/07x10:15:00", "05/03/07x 0:15:"},
    };
    for (const auto& d : dates) EXPECT_EQ(FixDirectoryDate(d.raw), std::string(d.fixed).substr(0, 15)) << d.raw;

    // The stem has one to eight characters and the extension exactly three; separators and blanks
    // are refused. "NINECHARS" is one too long, while "12345678" below just fits.
    for (const char* bad : {"../X.STD", "A/B.STD", "NINECHARS.STD", ".STD", "X.ST", "X.STDX", "X Y.STD"})
        EXPECT_FALSE(IsDeviceFileName(bad)) << bad;
    for (const char* good : {"STD-PROG.STD", "a_1.eve", "12345678.H24"}) EXPECT_TRUE(IsDeviceFileName(good)) << good;
}

TEST(KvrDownload, RememberedTimesByFileType) {
    EXPECT_EQ(IncrementDateTimeText("05/03/07 10:15:00"), "05/03/07 10:15:01");
    EXPECT_EQ(IncrementDateTimeText("31/12/07 23:59:59"), "01/01/08 00:00:00");
    // Day 32 is no date, so the result is empty instead of being carried into January.
    EXPECT_EQ(IncrementDateTimeText("32/12/07 23:59:59"), "");
    EXPECT_EQ(DeviceTimeSubkey("STD-PROG.std"), "STDFile");
    EXPECT_EQ(DeviceTimeSubkey("X.WAT"), "WATFile");
    EXPECT_EQ(DeviceTimeSubkey("X.TXT"), "");
    // An STD or H24 time moves on by one second, with carry: 10:15:59 becomes 10:16:00. An EVQ
    // time is kept as it is. Zero dates, unreadable text and unknown extensions give an empty
    // text.
    const struct {
        const char* file;
        const char* newest;
        const char* stored;
    } remembered[] = {
        {"STD-PROG.STD", "05/03/07 10:15:00", "05/03/07 10:15:01"}, {"STD-PROG.EVQ", "05/03/07 10:15:00", "05/03/07 10:15:00"},
        {"STD-PROG.H24", "05/03/07 10:15:59", "05/03/07 10:16:00"}, {"STD-PROG.STD", "00/00/00 00:00:00", ""},
        {"STD-PROG.TXT", "05/03/07 10:15:00", ""},                  {"STD-PROG.STD", "garbage", ""},
    };
    for (const auto& r : remembered) EXPECT_EQ(RememberedText(r.file, r.newest), r.stored) << r.file << " " << r.newest;

    {
        // A whole download: merged, then the newest time plus a second under STDFile; the download deleted.
        DownloadBench b;
        // With no time remembered, one "DIF" answer and one acknowledgement are enough; a
        // remembered time takes a second "DIF", as in the next download.
        b.replies = {difReply("STD-PROG.STD", "05/03/07 10:15:00"), frame("$07ACK")};
        b.files.results = {0};
        b.files.payload = stdRecords();
        EXPECT_EQ(DownloadAndMerge(*b.kvr, b.device, "STD-PROG.STD"), KvrDownload::Done)
            << (b.messages.messages.empty() ? "" : b.messages.messages[0].text);
        EXPECT_EQ(LoadDeviceTime(b.guid(), "STD-PROG.STD"), "05/03/07 10:15:01");
        EXPECT_TRUE(std::filesystem::exists(b.save / "j.smith" / "Field data" / "M0070307.STD"));
        EXPECT_FALSE(std::filesystem::exists(b.save / "j.smith" / "Field data" / "STD-PROG.STD"));

        // The next one asks from that time up to the newest record.
        b.replies = {difReply("STD-PROG.STD", "06/03/07 08:00:00"), difReply("STD-PROG.STD", "06/03/07 08:00:00"),
                     frame("$07ACK")};
        b.files.results = {0};
        EXPECT_EQ(DownloadAndMerge(*b.kvr, b.device, "STD-PROG.STD"), KvrDownload::Done);
        // Requests were not cleared: 0 and 1 belong to the first download, 2 and 3 are the two
        // "DIF" questions, 4 is the transfer. Name, start and end follow each other without
        // separators.
        EXPECT_EQ(b.requests[4], frame("$07SZPSTD-PROG.STD05/03/07 10:15:0106/03/07 08:00:00"));
        // The payload still ends on 5 March, so the remembered time comes from the "DIF" reply and
        // not from the records.
        EXPECT_EQ(LoadDeviceTime(b.guid(), "STD-PROG.STD"), "06/03/07 08:00:01");
    }
    {
        // A merge that fails keeps the download and remembers nothing.
        DownloadBench b;
        b.replies = {difReply("STD-PROG.STD", "05/03/07 10:15:00"), frame("$07ACK")};
        b.files.results = {0};
        b.files.payload = "not a record file";
        EXPECT_EQ(DownloadAndMerge(*b.kvr, b.device, "STD-PROG.STD"), KvrDownload::MergeFailed);
        // Without a stored time the next attempt asks for the whole file again, so no record is
        // skipped.
        EXPECT_EQ(LoadDeviceTime(b.guid(), "STD-PROG.STD"), std::nullopt);
        EXPECT_EQ(fxtest::readText(b.save / "j.smith" / "Field data" / "STD-PROG.STD"), "not a record file");
    }
    {
        // A cancelled transfer: what came is merged, no time.
        DownloadBench b;
        b.replies = {difReply("STD-PROG.STD", "05/03/07 10:15:00"), frame("$07ACK")};
        // The transfer result -901 stands for a cancel by the user, reported as Cancelled and not
        // as Failed.
        b.files.results = {-901};
        b.files.payload = stdRecords();
        EXPECT_EQ(DownloadAndMerge(*b.kvr, b.device, "STD-PROG.STD"), KvrDownload::Cancelled);
        EXPECT_EQ(LoadDeviceTime(b.guid(), "STD-PROG.STD"), std::nullopt);
        EXPECT_TRUE(std::filesystem::exists(b.save / "j.smith" / "Field data" / "M0070307.STD"));
    }
    {
        // From a remembered time, a "DIF" the analyser refuses ends the file, and says so, naming the device.
        DownloadBench b;
        b.device.SetName("Feeder 9");
        ASSERT_TRUE(StoreDeviceTime(b.guid(), "STD-PROG.STD", "05/03/07 10:15:01"));
        b.replies = {frame("$07ERR")};
        EXPECT_EQ(DownloadAndMerge(*b.kvr, b.device, "STD-PROG.STD"), KvrDownload::Failed);
        EXPECT_EQ(b.requests.size(), 1u);
        ASSERT_EQ(b.messages.messages.size(), 1u);
        EXPECT_EQ(b.messages.messages[0].text, GetResourceSource()->LoadText(5007) + " STD-PROG.STD (Feeder 9): " +
                                                   GetResourceSource()->LoadText(5151));
    }
    {
        // A name that would leave the save folder is never used.
        DownloadBench b;
        // The name is checked before any request goes out, so no reply needs to be scripted.
        EXPECT_EQ(DownloadAndMerge(*b.kvr, b.device, "../X.STD"), KvrDownload::Failed);
        EXPECT_TRUE(b.requests.empty());
    }
}
