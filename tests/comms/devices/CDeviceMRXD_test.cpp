// The MRXD driver against the simulated meter (libmodbus's RTU server behind devsim's MrxdSim) on a memory line
// with a manual clock: connection, clock, the block transfers of both record files (order, wrap, failures,
// cancel, the partial download), the conversion after a download and the live values.

#include "mrxd_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace mrxdtest;

// Both halves pin what a connect costs: ten wake-up requests, then the version request. With an
// answer that is 10 + 1 = 11 requests; without one the version is tried three times, 10 + 3 = 13.
// The text "1.08" is kept as the integer 108, and 0 stands for an unknown version.
TEST(CDeviceMRXD, ConnectWakesTheMeterAndReadsTheFirmware) {
    {
        Bench b;
        b.sim.setVersion("1.08");
        ASSERT_EQ(b.mrxd->Connect(0), 1);
        EXPECT_EQ(MrxdFamily().version.load(), 108);
        EXPECT_EQ(b.requests.size(), 11u) << "ten wake-up requests, then one that is answered";
        // Modbus RTU: device address 07, function 04 (read input registers), start register 0x28A0
        // = 10400, three registers, then the CRC. The wake-ups are this same read, so they change
        // nothing in the meter.
        for (const auto& r : b.requests) EXPECT_EQ(r, (Bytes{0x07, 0x04, 0x28, 0xA0, 0x00, 0x03, 0xB9, 0xEF}));
    }
    {
        Bench b;
        // Returning true leaves a request unanswered. It is still recorded in b.requests, which is
        // why the tries can be counted below.
        b.sim.silent = [](const Bytes&) { return true; };
        ASSERT_EQ(b.mrxd->Connect(0), 1) << "a meter that does not say its version is still connected";
        EXPECT_EQ(MrxdFamily().version.load(), 0);
        EXPECT_EQ(b.requests.size(), 13u);
        // The clock is manual and moves with the time-outs: 10 x 500 ms for the wake-ups plus 3 x
        // 3000 ms for the version, 14000 ms. A changed time-out or number of tries shows up here.
        EXPECT_EQ(b.clock.now_ms(), 10 * 500 + 3 * 3000);
    }
}

// b.connect() leaves the request list empty, so the counts cover just what comes after it.
// kMrxdCommandCount is one past the last valid index and must be refused before anything reaches
// the line.
TEST(CDeviceMRXD, RequestsByTableIndex) {
    Bench b;
    b.connect();
    uint8_t reply[32] = {};
    EXPECT_FALSE(MrxdSendRequest(kMrxdCommandCount, nullptr, reply, 4000));
    EXPECT_TRUE(b.requests.empty()) << "an index past the table sends nothing";
    // Entry 7 expects no reply but reads two bytes anyway: against a silent meter its time-out passes.
    b.sim.silent = [](const Bytes&) { return true; };
    // The full 4000 ms given as time-out must pass, with one request sent: this call does not try
    // again by itself.
    const int64_t before = b.clock.now_ms();
    EXPECT_FALSE(MrxdSendRequest(7, nullptr, reply, 4000));
    EXPECT_EQ(b.clock.now_ms() - before, 4000);
    ASSERT_EQ(b.requests.size(), 1u);
    // Function 05 writes a single coil, here 0x07D0 = 2000, and FF 00 is the Modbus value for on.
    EXPECT_EQ(b.requests[0], (Bytes{0x07, 0x05, 0x07, 0xD0, 0xFF, 0x00, 0x8C, 0xD1}));
}

TEST(CDeviceMRXD, ClockSetAndRead) {
    Bench b;
    b.connect();
    ASSERT_TRUE(b.mrxd->SetDateTime(fx::datetime::OleDate::fromCivil({2005, 3, 1, 10, 20, 30}), false));
    // Function 0x10 writes six registers (0x0C = 12 bytes) from 0x2A94 = 10900: day 1, month 3,
    // year 0x07D5 = 2005, hour 10, minute 20, second 30.
    EXPECT_EQ(b.requests.at(0), (Bytes{0x07, 0x10, 0x2A, 0x94, 0x00, 0x06, 0x0C, 0x00, 0x01, 0x00, 0x03, 0x07, 0xD5,
                                       0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x5E, 0xB2}));
    b.sim.setClock(31, 12, 2006, 23, 59, 58);
    std::string t = "kept";
    ASSERT_TRUE(b.mrxd->GetDateTime(t));
    EXPECT_EQ(t, "31/12/06 23:59:58") << "fixed fields, never the locale's time";
    // Each row breaks one field: month 13, day 0, year 1986, hour 25. 1986 is a real calendar
    // year, so the driver must also check the range of the year. A refused time leaves the
    // caller's string alone, hence the reset to "kept" before each call.
    for (const auto& bad : std::vector<std::array<int, 6>>{{1, 13, 2006, 0, 0, 0}, {0, 1, 2006, 0, 0, 0},
                                                          {1, 1, 1986, 0, 0, 0}, {1, 1, 2006, 25, 0, 0}}) {
        b.sim.setClock(bad[0], bad[1], bad[2], bad[3], bad[4], bad[5]);
        t = "kept";
        EXPECT_FALSE(b.mrxd->GetDateTime(t)) << bad[0] << "/" << bad[1] << "/" << bad[2] << " " << bad[3];
        EXPECT_EQ(t, "kept");
    }
}

TEST(CDeviceMRXD, EventBlocksInMemoryOrder) {
    const struct {
        const char* what;
        int position;
        // Expected reads as {first slot, count}. A block holds at most 41 events, 41 x 6 = 246
        // bytes, and does not run over the end of memory: with the write position at 90, slots
        // 90-99 come as a block of 10, then 0-40, 41-81 and 82-89, together 100.
        std::vector<std::pair<uint32_t, int>> blocks;
    } cases[] = {
        {"not wrapped", 100, {{0, 41}, {41, 41}, {82, 18}}},
        {"wrapped at 90", 90, {{90, 10}, {0, 41}, {41, 41}, {82, 8}}},
    };
    for (const auto& c : cases) {
        Bench b;
        b.sim.setEventFile(eventFile(100), 100, c.position);
        b.connect();
        EXPECT_EQ(b.download(false, {}, "STD-PROG.EVE"), "ok:") << c.what << ": events store no time";
        EXPECT_EQ(b.mrxd->LastTransfer(), MrxdTransfer::Done) << c.what;
        EXPECT_EQ(b.blocks(0x60), c.blocks) << c.what;
        ASSERT_FALSE(b.steps.empty());
        // The total counts the 34 header bytes with the 100 x 6 record bytes, while the last step
        // reports the 600 record bytes alone.
        for (const auto& s : b.steps) EXPECT_EQ(s.total, 600 + 34) << c.what;
        EXPECT_EQ(b.steps.back().done, 600) << c.what;
        const Bytes got = fxtest::readFile(b.dir / "j.smith" / "Field data" / "STD-PROG.EVE");
        ASSERT_EQ(got.size(), 634u) << c.what;
        // Oldest first: the slot at the write position comes right after the header.
        const Bytes all = eventFile(100);
        // The remainder turns position 100, just past the last slot, into slot 0. For 90 the
        // expected event lies at 34 + 6 x 90 = 574 in the memory image and at 34 in the file.
        EXPECT_TRUE(std::equal(got.begin() + 34, got.begin() + 40, all.begin() + 34 + 6 * (c.position % 100)))
            << c.what;
    }
}

// Record n of the test data is stamped n - 1 minutes after midnight, so the newest of 20 gives
// 00:19:00. With the write position at 7 the oldest record lies in slot 7, and the saved order
// must still be 1 to 20.
TEST(CDeviceMRXD, WholeStdDownloadConvertsOldestFirst) {
    const struct {
        const char* what;
        int position;
        uint32_t first;
    } cases[] = {{"not wrapped", 20, 0}, {"wrapped at 7", 7, 7}};
    for (const auto& c : cases) {
        Bench b;
        b.sim.setStdFile(stdFile(20, c.position), 20, c.position);
        b.connect();
        EXPECT_EQ(b.download(false), "ok:01/03/15 00:19:00") << c.what;
        EXPECT_EQ(b.mrxd->LastTransfer(), MrxdTransfer::Done);
        EXPECT_EQ(b.saved(), range(1, 20)) << c.what << ": every record, the oldest in memory first";
        // front() on an empty vector is undefined, so the test ends here if no block was read.
        ASSERT_FALSE(b.blocks(0x20).empty());
        EXPECT_EQ(b.blocks(0x20).front(), std::make_pair(c.first, 1)) << c.what;
        EXPECT_EQ(b.steps.front().total, 20 * 10 + 30);
        EXPECT_TRUE(b.messages.messages.empty());
    }
}

TEST(CDeviceMRXD, ABlockFailingThreeTimesEndsAPartialDownload) {
    Bench b;
    b.sim.setStdFile(stdFile(20), 20, 20);
    // Function 0x23 with 0x20 in the next byte reads the .STD records, with 0x60 the events.
    // Dropping the block at slot 5 loses record 6, as slots count from 0 and record numbers from
    // 1.
    b.sim.silent = [](const Bytes& r) { return r[1] == 0x23 && r[2] == 0x20 && first24(r) == 5; };
    b.connect();
    // A whole download starts with the oldest record, so the five that arrived have no gap among
    // them and can be saved. A partial download walks backwards and has to discard a cut transfer.
    EXPECT_EQ(b.download(false), "ok:") << "what arrived is kept, but no time is stored";
    EXPECT_EQ(b.mrxd->LastTransfer(), MrxdTransfer::Partial);
    EXPECT_EQ(b.saved(), range(1, 5));
    int attempts = 0;
    for (const auto& r : b.requests) attempts += r[1] == 0x23 && r[2] == 0x20 && first24(r) == 5;
    EXPECT_EQ(attempts, 3);
}

TEST(CDeviceMRXD, AStopBeforeTheSecondBlockCancels) {
    Bench b;
    b.sim.setStdFile(stdFile(20), 20, 20);
    b.connect();
    // Sets the stop as soon as record bytes are counted. The transfer then ends before the second
    // block, and the one record that arrived is saved.
    b.onStep = [&](const Step& s) {
        if (s.done > 0) b.stop = true;
    };
    EXPECT_EQ(b.download(false), "ok:");
    EXPECT_EQ(b.mrxd->LastTransfer(), MrxdTransfer::Cancelled);
    EXPECT_EQ(b.saved(), range(1, 1));
    EXPECT_TRUE(b.stop.load()) << "the token is the caller's: never cleared here";
}

// The walk starts at the newest record and goes back until it meets one that is not later than the
// given time; that one is read but not saved. From 00:11:00, the time of record 12, it reads
// records 20 to 13 and then 12: nine reads for eight records.
TEST(CDeviceMRXD, PartialDownloadFetchesTheRecordsLaterThanTheStoredTime) {
    const struct {
        const char* what;
        int position;
        std::string from;
        std::vector<int> saved;
        // Wrapped at 7, the newest record is in slot 6: seven reads for slots 6-0, then ten for
        // 19-10, where record 4 (00:03:00) ends the walk, 17 in all. A walk through the whole
        // memory has no such extra read, so 20 records take 20.
        size_t reads;
    } cases[] = {
        {"from record 12 on", 20, "01/03/15 00:11:00", range(13, 20), 9},
        {"down to record 0", 20, "28/02/15 23:00:00", range(1, 20), 20},
        {"wrapped, across the end of memory", 7, "01/03/15 00:03:00", range(5, 20), 17},
        {"later than every record", 20, "01/04/15 00:00:00", {}, 1},
        {"a time that does not parse asks for everything", 20, "garbage", range(1, 20), 20},
    };
    for (const auto& c : cases) {
        Bench b;
        b.sim.setStdFile(stdFile(20, c.position), 20, c.position);
        b.connect();
        const std::string r = b.download(true, c.from);
        // With nothing newer the call succeeds without a time, so a bare "ok:" is no failure.
        EXPECT_EQ(r, c.saved.empty() ? "ok:" : "ok:01/03/15 00:19:00") << c.what;
        EXPECT_EQ(b.saved(), c.saved) << c.what;
        EXPECT_EQ(b.blocks(0x20).size(), c.reads) << c.what;
        // The total has to follow the shortened walk, so that progress ends at its full value even
        // when a single record was read.
        EXPECT_EQ(b.steps.back().done, b.steps.back().total) << c.what;
    }
}

// Every record the meter held is in the data files exactly once, whatever failed or was cancelled on the way:
// a walk back from the remembered time that stops short writes nothing and stores no time, so the next call
// fetches it all again.
TEST(CDeviceMRXD, FailuresAndCancelsLoseNoRecordAndTheNextCallFetchesThemOnce) {
    Bench b;
    b.sim.setStdFile(stdFile(20), 20, 20);
    b.connect();
    std::string stored = b.download(false);
    ASSERT_EQ(stored, "ok:01/03/15 00:19:00");
    // Drops the three characters of "ok:" and leaves the time from which the partial calls start.
    // It stays the same over the failed calls, since those return no time.
    stored = stored.substr(3);
    ASSERT_EQ(b.saved(), range(1, 20));

    // 40 more records; record 45 then fails three times.
    b.sim.setStdFile(stdFile(60), 60, 60);
    // The walk back passes slots 59-46 and fails at 45. If those 14 records were saved with their
    // newest time, 00:59:00, the next walk would stop there and not come down to slots 20-45
    // again.
    b.sim.silent = [](const Bytes& r) { return r[1] == 0x23 && r[2] == 0x20 && first24(r) == 45; };
    EXPECT_EQ(b.download(true, stored), "ok:") << "no time to store";
    EXPECT_EQ(b.mrxd->LastTransfer(), MrxdTransfer::Partial);
    EXPECT_EQ(b.saved(), range(1, 20)) << "records 46-59 would hide 21-45";
    ASSERT_EQ(b.messages.messages.size(), 1u);
    EXPECT_EQ(b.messages.messages[0].text, text(5120) + " STD-PROG.STD");

    // A cancel half-way back.
    b.sim.silent = nullptr;
    // 100 bytes are well short of the 400 that the 40 new records take, so the stop falls inside
    // the walk.
    b.onStep = [&](const Step& s) {
        if (s.done >= 10 * 10) b.stop = true;
    };
    EXPECT_EQ(b.download(true, stored), "ok:");
    EXPECT_EQ(b.mrxd->LastTransfer(), MrxdTransfer::Cancelled);
    EXPECT_EQ(b.saved(), range(1, 20));
    ASSERT_EQ(b.messages.messages.size(), 2u);
    EXPECT_EQ(b.messages.messages[1].text, text(5121) + " STD-PROG.STD");

    // The good call.
    b.onStep = nullptr;
    // The driver leaves the stop flag as it is; without this reset the good call would be
    // cancelled too.
    b.stop = false;
    // Starts once more from 00:19:00. Records 21 to 60 are added once, 20 + 40 = 60, although the
    // newest were already transferred in both calls before.
    EXPECT_EQ(b.download(true, stored), "ok:01/03/15 00:59:00");
    EXPECT_EQ(b.mrxd->LastTransfer(), MrxdTransfer::Done);
    EXPECT_EQ(b.saved(), range(1, 60));
    EXPECT_EQ(b.messages.messages.size(), 2u);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(b.dir / "j.smith" / "Field data")) files.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"M009.INF", "M0090315.STD"})) << "no file left half written";
}

TEST(CDeviceMRXD, AnUnpairedNumberNotConvertedKeepsEveryRecordInStep) {
    // 201 is recorded but not converted: its four bytes lie between the values of 3 and 6.
    Bench b;
    b.sim.setStdFile(stdFileOf({3, 201, 6}, 20), 20, 20);
    b.connect();
    const std::string first = b.download(false);
    ASSERT_EQ(first, "ok:01/03/15 00:19:00");
    b.sim.setStdFile(stdFileOf({3, 201, 6}, 30), 30, 30);
    // The second download adds records 21 to 30 to the file made by the first, so both calls must
    // lay out a record in the same way.
    EXPECT_EQ(b.download(true, first.substr(3)), "ok:01/03/15 00:29:00");
    EXPECT_EQ(b.saved(), range(1, 30));
    XCStdFile f;
    ASSERT_TRUE(f.Open((b.dir / "j.smith" / "Field data" / "M0090315.STD").string(), true));
    // Record indexes start at 0, so 29 is the last of 30. Its raw 30 x 0.1 gives 3.0. Leaving out
    // 201 without stepping over its four bytes would put those bytes here instead.
    ASSERT_TRUE(f.ReadRecord(29));
    EXPECT_NEAR(f.Value(2), 3.0, 1e-9) << "number 6 (code 5, 0.1) of the last record holds 30";
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(b.dir / "j.smith" / "Field data")) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"M009.INF", "M0090315.STD"})) << "no phantom period";
    EXPECT_TRUE(b.messages.messages.empty());
}

TEST(CDeviceMRXD, AFailedEventTransferKeepsTheOlderFileWhole) {
    Bench b;
    b.sim.setEventFile(eventFile(40), 40, 40);
    b.connect();
    // A plain text in place of event data, so that any write to the file shows, even one that just
    // empties it.
    fxtest::writeText(b.dir / "j.smith" / "Field data" / "STD-PROG.EVE", "older events");
    // Every request fails, the header's first.
    b.sim.silent = [](const Bytes& r) { return r[1] == 0x23; };
    EXPECT_EQ(b.download(false, {}, "STD-PROG.EVE"), "failed");
    EXPECT_EQ(fxtest::readText(b.dir / "j.smith" / "Field data" / "STD-PROG.EVE"), "older events");
    b.sim.silent = nullptr;
    EXPECT_EQ(b.download(false, {}, "STD-PROG.EVE"), "ok:");
    EXPECT_EQ(fxtest::readFile(b.dir / "j.smith" / "Field data" / "STD-PROG.EVE"), eventFile(40));
    // An event download makes a single file, without the .INF that comes with a .STD download.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(b.dir / "j.smith" / "Field data")) ++entries;
    EXPECT_EQ(entries, 1u) << "no partial file beside it";
}

// A walk of the event memory cut short (a block that fails three times, a stop) holds only the oldest events:
// the older, whole file of that name stays, the cut is said, and the next download brings every event.
TEST(CDeviceMRXD, ACutEventTransferKeepsTheOlderFileWhole) {
    // Two ways to cut the walk, with the message each must give. In both, 41 events arrive first:
    // the failing block starts at slot 41, and the stop is set after the first block.
    const struct {
        const char* what;
        bool stop;
        int message;
    } cases[] = {{"a block fails three times", false, 5120}, {"stopped after the first block", true, 5121}};
    for (const auto& c : cases) {
        Bench b;
        b.sim.setEventFile(eventFile(100), 100, 100);
        b.connect();
        ASSERT_EQ(b.download(false, {}, "STD-PROG.EVE"), "ok:") << c.what;
        const Bytes older = fxtest::readFile(b.dir / "j.smith" / "Field data" / "STD-PROG.EVE");
        ASSERT_EQ(older.size(), 634u);
        // Empties the list so that messages[0] below belongs to the cut transfer.
        b.messages.messages.clear();
        if (c.stop)
            b.onStep = [&](const Step& s) {
                if (s.done > 0) b.stop = true;
            };
        else
            b.sim.silent = [](const Bytes& r) { return r[1] == 0x23 && r[2] == 0x60 && first24(r) == 41; };
        // A cut .STD download can still return "ok:", but a cut event download returns "failed":
        // it replaces the file as a whole, so a part would cost the older events. LastTransfer()
        // still tells a stop from a failed block.
        EXPECT_EQ(b.download(false, {}, "STD-PROG.EVE"), "failed") << c.what;
        EXPECT_EQ(b.mrxd->LastTransfer(), c.stop ? MrxdTransfer::Cancelled : MrxdTransfer::Partial) << c.what;
        EXPECT_EQ(fxtest::readFile(b.dir / "j.smith" / "Field data" / "STD-PROG.EVE"), older) << c.what;
        ASSERT_EQ(b.messages.messages.size(), 1u) << c.what;
        EXPECT_EQ(b.messages.messages[0].text, text(c.message) + " STD-PROG.EVE") << c.what;
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(b.dir / "j.smith" / "Field data")) ++entries;
        EXPECT_EQ(entries, 1u) << c.what << ": no part file beside it";
        b.onStep = nullptr;
        b.stop = false;
        b.sim.silent = nullptr;
        EXPECT_EQ(b.download(false, {}, "STD-PROG.EVE"), "ok:") << c.what;
        EXPECT_EQ(fxtest::readFile(b.dir / "j.smith" / "Field data" / "STD-PROG.EVE"), eventFile(100)) << c.what;
    }
}

// Two kinds of refusal: a name that is not exactly one of the known ones, and a record size in the
// header that cannot be used. Whole and partial downloads walk the memory differently, so each row
// runs both ways, and both must refuse before the first record block.
TEST(CDeviceMRXD, RefusedDownloadsWriteNothing) {
    const struct {
        const char* what;
        std::string file;
        int recordLength;
    } cases[] = {
        {"lower-case name", "std-prog.std", 10},
        {"another file", "STD-PROG.SET", 10},
        {"record size 1019", "STD-PROG.STD", 1019},
        {"record size 0", "STD-PROG.STD", 0},
    };
    for (const auto& c : cases) {
        for (const bool from : {false, true}) {
            Bench b;
            // max(10, ...) gives the size-0 row an image with real 10-byte records, whose header
            // is then changed to claim 0. The refusal thus comes from the stated size and not from
            // an empty memory.
            b.sim.setStdFile(stdFile(3, -1, std::max(10, c.recordLength)), 3, 3);
            if (c.recordLength != 10) {
                Bytes f = stdFile(3, -1, std::max(10, c.recordLength));
                // Bytes 20 and 21 of the header hold the record size, high byte first: 1019 =
                // 0x03FB becomes 03 FB.
                f[20] = uint8_t(c.recordLength >> 8);
                f[21] = uint8_t(c.recordLength);
                b.sim.setStdFile(f, 3, 3);
            }
            b.connect();
            EXPECT_EQ(b.download(from, "01/03/15 00:00:00", c.file), "failed") << c.what;
            EXPECT_TRUE(b.blocks(0x20).empty()) << c.what;
            EXPECT_TRUE(fs::is_empty(b.dir / "j.smith" / "Field data")) << c.what;
        }
    }
}

TEST(CDeviceMRXD, ASetupReadFailingAfterTheTransferKeepsTheRecords) {
    Bench b;
    b.sim.setStdFile(stdFile(4), 4, 4);
    b.connect();
    // Register 10100 is read after the records are in. Leaving it unanswered stops the conversion
    // and not the transfer, so the raw records must be kept and the user told where.
    b.sim.silent = [](const Bytes& r) { return r[1] == 0x04 && be16(r, 2) == 10100; };
    EXPECT_EQ(b.download(false), "failed");
    EXPECT_EQ(b.mrxd->LastTransfer(), MrxdTransfer::Failed);
    ASSERT_EQ(b.messages.messages.size(), 1u);
    const std::string& m = b.messages.messages[0].text;
    // rfind(x, 0) == 0 tests whether the text starts with x. It is an ASSERT because the rest is
    // used as a path below, down to remove_all().
    ASSERT_EQ(m.rfind(text(5007) + " ", 0), 0u) << m;
    const std::string kept = m.substr(text(5007).size() + 1);
    EXPECT_EQ(fs::path(kept).filename(), "00000001.tmp");
    EXPECT_EQ(fxtest::readFile(kept).size(), 30u + 4 * 10);
    EXPECT_TRUE(fs::is_empty(b.dir / "j.smith" / "Field data"));
    // The kept file lies outside the data directory and stays after the call, so the test removes
    // its folder itself.
    fs::remove_all(fs::path(kept).parent_path());
}

TEST(CDeviceMRXD, LiveValuesByRegisterOrderAndScale) {
    for (const char* version : {"1.08", "1.07"}) {
        Bench b;
        b.sim.setVersion(version);
        // Value m of the first block is (m + 1) x 1000; the power factors (q = 5) carry -100 in their low byte.
        for (int m = 0; m < 26; ++m) b.sim.setRegister32(2 * m, uint32_t((m + 1) * 1000));
        // The low byte 0x9C is -100 as a signed byte and becomes -1.0 in v[24] to v[27]. The other
        // three bytes are filled, so reading more than the low one would show.
        for (int k = 0; k < 4; ++k) b.sim.setRegister32(2 * (6 * k + 5), 0x12345F9Cu);
        for (int i = 0; i < 7; ++i) b.sim.setRegister32(104 + 2 * i, uint32_t(100 * (i + 1)));
        // The cast wraps the negative numbers to unsigned, and the driver must read them back as
        // signed. Registers 62-103 lie between the first block (0-51) and the one at 104-117, so
        // no setting overwrites another.
        for (int m = 0; m < 21; ++m) b.sim.setRegister32(62 + 2 * m, uint32_t(-(m + 1) * 1000));
        b.sim.setRegister(10250, 15);
        b.sim.setRegister32(324, 4321);
        b.sim.setRegister32(580, word(2015, 3, 1, 12, 30));
        b.connect();
        LiveRecord rec;
        std::string clock, demand = "none";
        rec.texts[LiveRecord::kClock] = [&](const std::string& t) { clock = t; };
        rec.texts[LiveRecord::kDemandTime] = [&](const std::string& t) { demand = t; };
        ASSERT_EQ(b.mrxd->ReadInstantValues(rec), 0);
        // A reference, so it also shows what ReadDemandValues() writes later.
        const auto& v = rec.values;
        for (int q = 0; q < 5; ++q)
            for (int k = 0; k < 4; ++k)
                EXPECT_DOUBLE_EQ(v[size_t(4 + 4 * q + k)], (6 * k + q + 1) * 1000 / (q == 0 ? 10.0 : 1000.0))
                    << q << "," << k;
        for (int i = 24; i <= 27; ++i) EXPECT_DOUBLE_EQ(v[size_t(i)], -1.0) << i;
        // The last two values of the first block: 25000 / 10 here and 26000 / 1000 below.
        EXPECT_DOUBLE_EQ(v[28], 2500);
        EXPECT_DOUBLE_EQ(v[29], 26);
        for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(v[size_t(75 + i)], 10.0 * (i + 1));
        // The seventh value at 104 is scaled by 1000 (700 gives 0.7), the six before it by 10.
        EXPECT_DOUBLE_EQ(v[119], 0.7);
        EXPECT_EQ(clock, FormatDateTimeLocal(fx::datetime::OleDate::fromCivil({2005, 3, 1, 10, 20, 30})));

        b.requests.clear();
        ASSERT_EQ(b.mrxd->ReadDemandValues(rec), 0);
        // Sub-entry 6k + j: phase k of group j (A B C D E F start at values 0 4 7 11 14 18); 18-20 the totals.
        const int start[6] = {0, 4, 7, 11, 14, 18};
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(v[size_t(41 + 6 * k + j)], -(start[j] + k + 1.0)) << j << k;
        EXPECT_DOUBLE_EQ(v[41 + 18], -4.0);
        EXPECT_DOUBLE_EQ(v[41 + 19], -11.0);
        EXPECT_DOUBLE_EQ(v[41 + 20], -18.0);
        for (int i = 21; i <= 23; ++i) EXPECT_DOUBLE_EQ(v[size_t(41 + i)], 15.0);
        bool sent37 = false;
        for (const auto& r : b.requests) sent37 = sent37 || (r[1] == 0x04 && (be16(r, 2) == 324 || be16(r, 2) == 580));
        // std::string makes this a comparison of text; == on two const char* would compare
        // addresses.
        if (std::string(version) == "1.07") {
            EXPECT_FALSE(sent37) << "requests 37 and 38 need firmware 1.08";
            EXPECT_EQ(demand, "none");
            EXPECT_DOUBLE_EQ(v[41 + 24], 0.0);
        } else {
            EXPECT_TRUE(sent37);
            EXPECT_DOUBLE_EQ(v[41 + 24], 4.321);
            EXPECT_EQ(demand, FormatDateTimeLocal(fx::datetime::OleDate::fromCivil({2015, 3, 1, 12, 30, 0})));
        }
    }
}

TEST(CDeviceMRXD, LiveLoopReportsEachCycleAndStopsOnTheRunFlag) {
    Bench b;
    b.connect();
    LiveRecord rec;
    std::vector<int> results;
    // The callback runs inside the loop and sets up the meter for the next cycle. Cycle 1 is
    // answered in full (0), cycle 2 misses the read at 62 (1), cycle 3 misses the clock at 10900
    // (3). Each predicate replaces the one before, so one read fails at a time.
    rec.cycleDone = [&](int r) {
        results.push_back(r);
        if (results.size() == 1) b.sim.silent = [](const Bytes& q) { return q[1] == 0x04 && be16(q, 2) == 62; };
        if (results.size() == 2) b.sim.silent = [](const Bytes& q) { return be16(q, 2) == 10900; };
        // PollValues() returns when the run flag goes off; without this step the test would not
        // end.
        if (results.size() == 3) CDeviceMRXD::SwitchPolling();
    };
    b.mrxd->PollValues(rec);
    EXPECT_EQ(results, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(rec.values[LiveRecord::kLinkState], 0.0);
}
