// The data-file writers on hand-built temporary files: destination names, the INF file, the time merge of the
// STD family (periods, the boundary and repeat flags, resumes, backups, every message), EVE, EVQ, H24 and STP.
// Destinations are compared with bytes built from the format's tables.
#include "comms/convert/CGenerateFile.h"

#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CResourceSource.h"
#include "platform/messages.h"
#include "tests/comms/convert/small_disk.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace fxfix;

namespace {

namespace fs = std::filesystem;

// The seconds are fixed at 0, and without a time the result is midnight, the first moment of a day
// and so of a month or week.
fx::datetime::OleDate day(int y, int m, int d, int h = 0, int mi = 0) {
    return fx::datetime::OleDate::fromCivil({y, m, d, h, mi, 0});
}

// A device with identifier 7 saving into a folder of its own.
struct Device {
    // The quotes in the description are there on purpose: the INF test checks that they come out
    // escaped.
    explicit Device(bool weekly = false, const std::string& id = "7") {
        dev.Download().SetSavePath(dir.path().string());
        dev.Download().SetIdentifier(id);
        dev.Download().SetGroupWeekly(weekly ? 1 : 0);
        dev.SetType("KVR");
        dev.SetName("Substation 4");
        dev.SetDescription("Feeder \"B\"");
    }
    fs::path file(const std::string& name) const { return dir / name; }
    // Sorted because directory_iterator promises no order, which lets tests compare with a fixed
    // list. It covers the save folder alone, so a stray file left there fails the comparison.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fxtest::TempDir dir;
    // Source files go here, apart from the save folder, so they do not show up in files().
    fxtest::TempDir temp;
    CCfgDevice dev;
};

// Messages are compared by id through the same resource texts, so a changed wording does not break
// the tests.
std::string text(int id) { return GetResourceSource()->LoadText(id); }

// Runs one writer of the kind on the source bytes; the messages it reported.
struct Result {
    bool ok;
    std::vector<std::string> messages;
};

// Each call overwrites the same source file, so several downloads can follow one another on one
// device. The recorder stands before the writer is built and is read after Close, so it also
// catches what the constructor or Close reports. Closing first also means that a test reads
// finished files.
template <typename Writer>
Result generate(Device& d, const Bytes& source) {
    const auto path = d.temp / "00000001.tmp";
    fxtest::writeFile(path, source);
    fx::messages::Recorder recorder;
    Writer w(path.string(), d.dev);
    Result r{w.Generate(), {}};
    w.Close();
    for (const auto& m : recorder.messages)
        r.messages.push_back(m.text);
    return r;
}

// STD sources: base year 2000, one 16-bit value per record; constants and variables added by the test.
StdFile stdSource(std::vector<Record> records, std::vector<HeaderValue> extra = {}) {
    // Constant 300 is the base year the time words count from. Variable 313 holds the time and
    // variable 4 the value. Extra constants go behind the base year, as the boundary flag does in
    // later tests.
    StdFile f;
    f.header = {{desc(U16, 300), 2000}};
    f.header.insert(f.header.end(), extra.begin(), extra.end());
    f.variables = {desc(U32, 313), desc(S16, 4)};
    f.records = std::move(records);
    return f;
}

// Takes timeWord's default base year, which has to agree with the 2000 that stdSource puts in the
// header; the EVE helpers pass 1992 instead.
Record at(int y, int mo, int d, int h, int mi, int value) { return Record({timeWord(y, mo, d, h, mi, 0), value}); }

// The file that holds exactly these records under the source's header.
Bytes fileOf(StdFile f, std::vector<Record> records) {
    f.records = std::move(records);
    // The tail belongs to the source and must not appear in an expected destination, which ends
    // with its last record.
    f.tail.clear();
    return build(f);
}

} // namespace

// A name is the period letter, the identifier padded to three digits, the month or week, the
// year's last two digits and the extension: M, 007, 03, 15 and .STD give "M0070315.STD". Weekly
// names follow ISO weeks, so Sunday 28 December 2014 is week 52 of 14 and the Monday after it is
// week 01 of 15. A long identifier is not cut, an empty one becomes 000, and the slash in "a/b"
// becomes an underscore, since it would otherwise point into another folder.
TEST(DataFileNames, MonthWeekKindAndIdentifier) {
    struct Case {
        bool weekly;
        std::string id;
        int kind;
        fx::datetime::OleDate date;
        std::string bare;
    };
    const std::vector<Case> cases = {
        {false, "7", kGenerateStd, day(2015, 3, 1), "M0070315.STD"},
        {false, "7", kGenerateWat, day(2015, 3, 31), "M0070315.WAT"},
        {false, "7", kGenerateEve, day(2015, 3, 1), "M0070315.EVE"},
        {false, "7", kGenerateEvq, day(2015, 3, 1), "M0070315.EVQ"},
        {false, "7", kGenerateH24, day(2015, 3, 1), "M0070315.H24"},
        {false, "7", kGenerateStp, day(2015, 3, 1), "M0070315.STP"},
        {true, "7", kGenerateStd, day(2015, 2, 26), "S0070915.STD"},
        {true, "7", kGenerateStd, day(2014, 12, 28), "S0075214.STD"},
        {true, "7", kGenerateStd, day(2014, 12, 29), "S0070115.STD"},
        {false, "42", kGenerateStd, day(1999, 12, 1), "M0421299.STD"},
        {false, "", kGenerateStd, day(2015, 3, 1), "M0000315.STD"},
        {false, "1234567", kGenerateStd, day(2015, 3, 1), "M12345670315.STD"},
        {false, "a/b", kGenerateStd, day(2015, 3, 1), "Ma_b0315.STD"},
    };
    for (const auto& c : cases) {
        Device d(c.weekly, c.id);
        if (c.id == "a/b") // the record refuses such an identifier; a writer still must not leave its folder
            d.dev.Download().SetIdentifier("a/b");
        std::string path, bare;
        // No source is named, because building a name needs just the device and the date. Both
        // outputs are checked: the bare name and the same name under the save folder.
        CGenerateFile(std::string(), d.dev).BuildFileName(c.date, c.kind, path, bare);
        EXPECT_EQ(bare, c.bare);
        EXPECT_EQ(path, (d.dir.path() / c.bare).string());
    }
}

// Goes through each day of 41 years, as the hard cases are the days where the ISO year and the
// calendar year differ. 1 January 2000 was a Saturday in week 52 of 1999, so its name is
// "S0075299.STD".
TEST(DataFileNames, EveryWeekName2000To2040AgreesWithPython) {
    std::string expected;
    // Python's isocalendar gives the expected names independently; element 0 is the ISO year and
    // element 1 the week. The loop ends with 2040, the same range as the C++ loop below.
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) +
                              " -c \"import datetime as d\n"
                              "t=d.date(2000,1,1)\n"
                              "while t.year<2041:\n"
                              "  c=t.isocalendar(); print('S007%02d%02d.STD' % (c[1], c[0] % 100)); t+=d.timedelta(1)\"",
                          &expected),
              0);
    Device d(true);
    CGenerateFile w(std::string(), d.dev);
    std::string got, path, bare;
    for (auto t = day(2000, 1, 1); t.days < day(2041, 1, 1).days; t.days += 1) {
        w.BuildFileName(t, kGenerateStd, path, bare);
        got += bare + "\n";
    }
    EXPECT_EQ(got, expected);
}

// The INF name keeps the letter and identifier of the data file but drops the period:
// "M0070315.STD" gives "M007.INF", one description for the months of a device. Lines end in CR LF,
// and each quote inside a value gets a backslash.
TEST(DataFileWriters, TheInfFileDescribesTheDevice) {
    Device d;
    ASSERT_TRUE(CGenerateINF().Write(d.dev, "M0070315.STD"));
    EXPECT_EQ(fxtest::readText(d.file("M007.INF")), "Information\r\n{\r\n  Device = \"KVR\"\r\n"
                                                     "  Description = \"Feeder \\\"B\\\"\"\r\n"
                                                     "  Name = \"Substation 4\"\r\n}\r\n");
    // A save folder that does not exist makes the write fail, and the caller learns it from the
    // return value.
    d.dev.Download().SetSavePath((d.dir / "missing").string());
    EXPECT_FALSE(CGenerateINF().Write(d.dev, "M0070315.STD"));
}

// On a full disk an unchanged description is not written again; a changed one that cannot be written says so,
// naming the file and the cause, and the older one stays byte for byte until there is room.
TEST(DataFileWriters, AFullDiskKeepsTheOlderInfFileAndSaysWhy) {
    Device d;
    // Mounted over the save folder, so the writer meets a real lack of space there, while sources
    // in the other temporary folder can still be written.
    fxtest::SmallDisk disk(d.dir.path());
    // Skipping also leaves the test function, so nothing below runs on an ordinary disk.
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
    ASSERT_TRUE(CGenerateINF().Write(d.dev, "M0070315.STD"));
    const Bytes older = fxtest::readFile(d.file("M007.INF"));
    disk.fill();
    {
        // The disk is full, but the content has not changed, so success without a message shows
        // that no write was needed.
        fx::messages::Recorder recorder;
        EXPECT_TRUE(CGenerateINF().Write(d.dev, "M0070415.STD"));
        EXPECT_TRUE(recorder.messages.empty());
    }
    d.dev.SetDescription("Feeder \"C\", renamed");
    {
        fx::messages::Recorder recorder;
        EXPECT_FALSE(CGenerateINF().Write(d.dev, "M0070415.STD"));
        ASSERT_EQ(recorder.messages.size(), 1u);
        const std::string& m = recorder.messages[0].text;
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the expected text.
        EXPECT_EQ(m.rfind(text(kMsgCannotWrite) + " ", 0), 0u) << m;
        EXPECT_NE(m.find(d.file("M007.INF").string()), std::string::npos) << m;
        EXPECT_NE(m.find(std::strerror(ENOSPC)), std::string::npos) << m;
    }
    EXPECT_EQ(fxtest::readFile(d.file("M007.INF")), older);
    disk.empty();
    // The list is taken after the filler is gone, so a half-written temporary file would show up
    // here.
    EXPECT_EQ(d.files(), std::vector<std::string>{"M007.INF"});
    ASSERT_TRUE(CGenerateINF().Write(d.dev, "M0070415.STD"));
    EXPECT_NE(fxtest::readText(d.file("M007.INF")).find("Description = \"Feeder \\\"C\\\", renamed\""),
              std::string::npos);
}

// Three downloads run into one month. The first must give the source back byte for byte, the
// second must change nothing, and the third overlaps at 00:30 and adds just 00:45.
TEST(DataFileWriters, StdCopiesAMonthAndAppendsNothingTheSecondTime) {
    Device d;
    const StdFile src = stdSource({at(2015, 3, 1, 0, 0, 1), at(2015, 3, 1, 0, 15, 2), at(2015, 3, 1, 0, 30, 3)});
    auto r = generate<CGenerateStd>(d, build(src));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(d.files(), (std::vector<std::string>{"M007.INF", "M0070315.STD"}));
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), build(src));

    r = generate<CGenerateStd>(d, build(src));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), build(src));

    // A later download appends only what is new, after the records held.
    const StdFile more = stdSource({at(2015, 3, 1, 0, 30, 3), at(2015, 3, 1, 0, 45, 4)});
    r = generate<CGenerateStd>(d, build(more));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")),
              fileOf(src, {at(2015, 3, 1, 0, 0, 1), at(2015, 3, 1, 0, 15, 2), at(2015, 3, 1, 0, 30, 3),
                           at(2015, 3, 1, 0, 45, 4)}));

    // The WAT writer is the same with its own extension.
    r = generate<CGenerateWat>(d, build(src));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.WAT")), build(src));
}

TEST(DataFileWriters, NoDataMakesNoFileAndNoMessage) {
    Device d;
    // A time word of 0 in the first record means no data: the run succeeds and writes nothing,
    // although a good record follows.
    StdFile src = stdSource({Record({0u, 1}), at(2015, 3, 1, 0, 0, 1)});
    auto r = generate<CGenerateStd>(d, build(src));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(d.files().empty());

    // Records that cannot be decoded before the first time: passed over.
    src = stdSource({at(2015, 13, 1, 0, 0, 9), at(2015, 3, 1, 0, 0, 1)});
    r = generate<CGenerateStd>(d, build(src));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), fileOf(src, {at(2015, 3, 1, 0, 0, 1)}));
}

// The same three records around 1 April 00:00 are sorted with and without the flag; only the place
// of the midnight record differs.
TEST(DataFileWriters, TheBoundaryFlagDecidesWhereAPeriodsFirstRecordGoes) {
    const std::vector<Record> records = {at(2015, 3, 31, 23, 0, 1), at(2015, 4, 1, 0, 0, 2),
                                         at(2015, 4, 1, 0, 15, 3)};
    {
        // Constant 389 non-zero: the record of 1 April 00:00 still closes March.
        Device d;
        const StdFile src = stdSource(records, {{desc(U8, 389), 1}});
        const auto r = generate<CGenerateStd>(d, build(src));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), fileOf(src, {records[0], records[1]}));
        EXPECT_EQ(fxtest::readFile(d.file("M0070415.STD")), fileOf(src, {records[2]}));
    }
    // A missing constant and one of 0 must act alike: the midnight record opens April.
    for (const bool absent : {true, false}) {
        Device d;
        const StdFile src = absent ? stdSource(records) : stdSource(records, {{desc(U8, 389), 0}});
        const auto r = generate<CGenerateStd>(d, build(src));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), fileOf(src, {records[0]}));
        EXPECT_EQ(fxtest::readFile(d.file("M0070415.STD")), fileOf(src, {records[1], records[2]}));
    }
}

// One source crosses from week 52 of 2014 to week 01 of 2015, so it is split into two files that
// share S007.INF.
TEST(DataFileWriters, WeeklyFilesAroundTheTurnOfTheYear) {
    Device d(true);
    const StdFile src = stdSource({at(2014, 12, 28, 12, 0, 1), at(2014, 12, 29, 12, 0, 2)});
    EXPECT_TRUE(generate<CGenerateStd>(d, build(src)).ok);
    EXPECT_EQ(fxtest::readFile(d.file("S0075214.STD")), fileOf(src, {at(2014, 12, 28, 12, 0, 1)}));
    EXPECT_EQ(fxtest::readFile(d.file("S0070115.STD")), fileOf(src, {at(2014, 12, 29, 12, 0, 2)}));
    EXPECT_TRUE(fs::exists(d.file("S007.INF")));
}

TEST(DataFileWriters, ARepeatedTimeIsDroppedUnlessItsFlagSaysCopy) {
    {
        Device d;
        // The second 00:00 record carries another value but no flag, so it is dropped and
        // reported, and 00:15 is still taken.
        const StdFile src = stdSource({at(2015, 3, 1, 0, 0, 1), at(2015, 3, 1, 0, 0, 2), at(2015, 3, 1, 0, 15, 3)});
        const auto r = generate<CGenerateStd>(d, build(src));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.messages, std::vector<std::string>{text(kMsgSkipped)});
        EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), fileOf(src, {src.records[0], src.records[2]}));
    }
    {
        // Variable 366: bit 7 copies a record of a repeated time into a file that existed before the run.
        Device d;
        StdFile src;
        src.header = {{desc(U16, 300), 2000}};
        src.variables = {desc(U32, 313), desc(S16, 4), desc(U8, 366)};
        auto rec = [](int minute, int value, int flag) {
            return Record({timeWord(2015, 3, 1, 0, minute, 0), value, flag});
        };
        // The first run makes the file, because the copy flag is tested here against a destination
        // that is already there.
        src.records = {rec(0, 1, 0)};
        EXPECT_TRUE(generate<CGenerateStd>(d, build(src)).ok);
        // The first record is held already. 0x80 has bit 7 set, so value 2 is copied although its
        // time repeats; 0x7F has the other seven bits but not that one, so value 3 is left out.
        // The 00:15 record is newer and follows as usual. None of this gives a message.
        src.records = {rec(0, 1, 0), rec(0, 2, 0x80), rec(0, 3, 0x7F), rec(15, 4, 0)};
        const auto r = generate<CGenerateStd>(d, build(src));
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), fileOf(src, {rec(0, 1, 0), rec(0, 2, 0x80), rec(15, 4, 0)}));
    }
}

TEST(DataFileWriters, AMismatchingFileBecomesANumberedBackup) {
    Device d;
    StdFile other = stdSource({at(2015, 3, 1, 0, 0, 9)});
    // Variable 4 is declared 32 bits wide instead of 16, so the header differs from the source's
    // and the records could not be joined in one file.
    other.variables = {desc(U32, 313), desc(S32, 4)};
    const Bytes foreign = build(other);
    fxtest::writeFile(d.file("M0070315.STD"), foreign);
    const StdFile src = stdSource({at(2015, 3, 1, 0, 0, 1)});
    auto r = generate<CGenerateStd>(d, build(src));
    EXPECT_TRUE(r.ok);
    // The mismatch is reported with the full path, yet the run counts as a success, since the new
    // records are stored and the foreign file is kept.
    EXPECT_EQ(r.messages, std::vector<std::string>{text(kMsgHeaderMismatch) + " " + d.file("M0070315.STD").string()});
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD.bak")), foreign);
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), build(src));

    // The next mismatch keeps the older backup too.
    fxtest::writeFile(d.file("M0070315.STD"), foreign);
    EXPECT_TRUE(generate<CGenerateStd>(d, build(src)).ok);
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD.bak")), foreign);
    // The first backup is not overwritten: with .bak taken, the next one gets the number 1.
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD.bak.1")), foreign);
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), build(src));

    // A later file of the run is kept the same way instead of being deleted.
    fxtest::writeFile(d.file("M0070415.STD"), foreign);
    // March now matches and holds its record, so the run gets past it and meets the foreign file
    // only when it opens April.
    const StdFile two = stdSource({at(2015, 3, 1, 0, 0, 1), at(2015, 4, 2, 0, 0, 2)});
    r = generate<CGenerateStd>(d, build(two));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(fxtest::readFile(d.file("M0070415.STD.bak")), foreign);
    EXPECT_EQ(fxtest::readFile(d.file("M0070415.STD")), fileOf(two, {at(2015, 4, 2, 0, 0, 2)}));
}

TEST(DataFileWriters, EveryFailureIsReportedAndKeepsWhatIsStored) {
    Device d;
    const StdFile src = stdSource({at(2015, 3, 1, 0, 0, 1)});

    // 5022: the temporary file cannot be opened.
    {
        fx::messages::Recorder recorder;
        CGenerateStd w((d.temp / "missing.tmp").string(), d.dev);
        EXPECT_FALSE(w.Generate());
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text, text(kMsgCannotOpen) + " " + (d.temp / "missing.tmp").string());
    }
    // 5036: a source that ends inside its first record.
    Bytes cut = build(src);
    // One byte less leaves no whole record in a source that had just one, which counts as a
    // failure, whereas a source without records succeeds.
    cut.pop_back();
    auto r = generate<CGenerateStd>(d, cut);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{text(kMsgNoRecords)});
    EXPECT_TRUE(d.files().empty()) << "nothing written";

    // 5023: a destination shorter than its header.
    const Bytes stub = {1, 2, 3};
    fxtest::writeFile(d.file("M0070315.STD"), stub);
    r = generate<CGenerateStd>(d, build(src));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{text(kMsgCannotRead) + " " + d.file("M0070315.STD").string()});
    // The unreadable destination must stay byte for byte; it is neither replaced nor moved to a
    // backup.
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), stub);

    // 5026: the destination holds records that the source lacks (the source ends first).
    const StdFile held = stdSource({at(2015, 3, 1, 0, 0, 1), at(2015, 3, 1, 0, 15, 2), at(2015, 3, 1, 0, 30, 3)});
    fxtest::writeFile(d.file("M0070315.STD"), build(held));
    r = generate<CGenerateStd>(d, build(stdSource({at(2015, 3, 1, 0, 0, 1)})));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{text(kMsgSkipped)});
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD")), build(held));

    // 5042: going back to the file just left (records that close their period, then an earlier one).
    fs::remove(d.file("M0070315.STD"));
    // With the flag set, 23:00 and the midnight of 1 April both go to March. The source then jumps
    // back to 23:30, and the run stops with a message. What had been written is found under the
    // .bak name with the first two records, and no March file is left under its own name.
    const StdFile back = stdSource({at(2015, 3, 31, 23, 0, 1), at(2015, 4, 1, 0, 0, 2), at(2015, 3, 31, 23, 30, 3),
                                    at(2015, 4, 1, 0, 0, 2)},
                                   {{desc(U8, 389), 1}});
    r = generate<CGenerateStd>(d, build(back));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{text(kMsgSameFile) + " " + d.file("M0070315.STD").string()});
    EXPECT_FALSE(fs::exists(d.file("M0070315.STD")));
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STD.bak")), fileOf(back, {back.records[0], back.records[1]}));

    // A header whose tables run past its length.
    StdFile bad = src;
    // The count claims more table entries than the header has room for, so the header is refused
    // before any record is used.
    bad.headerCountWord = 40;
    r = generate<CGenerateStd>(d, build(bad));
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].rfind(text(kMsgCannotRead), 0), 0u);
}

// H24 may move between months: the February record gets its own file, and March goes on after it.
// The second 00:00 record is kept because its time is equal, not earlier. 00:30 comes after 01:00
// in the source, so it is dropped with a message.
TEST(DataFileWriters, H24KeepsEqualTimesAndDropsEarlierOnes) {
    Device d;
    const StdFile src = stdSource({at(2015, 3, 1, 0, 0, 1), at(2015, 3, 1, 0, 0, 2), at(2015, 2, 28, 0, 0, 9),
                                   at(2015, 3, 1, 1, 0, 0), at(2015, 3, 1, 0, 30, 4)});
    const auto r = generate<CGenerateH24>(d, build(src));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{text(kMsgSkipped)});
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.H24")),
              fileOf(src, {src.records[0], src.records[1], src.records[3]}));
    EXPECT_EQ(fxtest::readFile(d.file("M0070215.H24")), fileOf(src, {src.records[2]}));
    // Unlike the STD writer, H24 writes no device description beside its data.
    EXPECT_FALSE(fs::exists(d.file("M007.INF")));
}

// With the flag, the period is taken from one minute earlier: 1 April 00:00 counts as 31 March
// 23:59 and closes March, while 00:15 counts as 00:14 and stays in April. Without the flag the
// times are used as they are, and midnight opens April.
TEST(DataFileWriters, StpShiftsThePeriodByAMinuteWhenRecordsCloseIt) {
    const std::vector<Record> records = {at(2015, 3, 31, 23, 45, 1), at(2015, 4, 1, 0, 0, 2), at(2015, 4, 1, 0, 15, 3)};
    Device d;
    const StdFile src = stdSource(records, {{desc(U8, 389), 1}});
    EXPECT_TRUE(generate<CGenerateStp>(d, build(src)).ok);
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.STP")), fileOf(src, {records[0], records[1]}));
    EXPECT_EQ(fxtest::readFile(d.file("M0070415.STP")), fileOf(src, {records[2]}));

    Device plain;
    const StdFile open = stdSource(records);
    EXPECT_TRUE(generate<CGenerateStp>(plain, build(open)).ok);
    EXPECT_EQ(fxtest::readFile(plain.file("M0070315.STP")), fileOf(open, {records[0]}));
    EXPECT_EQ(fxtest::readFile(plain.file("M0070415.STP")), fileOf(open, {records[1], records[2]}));
}

TEST(DataFileWriters, TheBaseYearIsReadByItsType) {
    // A 16-bit base year followed by another constant: read as 4 bytes it would take the next one's bytes.
    Device d;
    StdFile src = stdSource({at(2015, 3, 1, 0, 0, 1)}, {{desc(S8, 322), 3}});
    EXPECT_TRUE(generate<CGenerateH24>(d, build(src)).ok);
    EXPECT_TRUE(fs::exists(d.file("M0070315.H24")));
    // A 32-bit base year of 92 (device files) and the 2-byte year 1992.
    for (const HeaderValue& base : {HeaderValue{desc(U32, 300), 92}, HeaderValue{desc(U16, 300), 1992}}) {
        Device e;
        StdFile f;
        f.header = {base};
        f.variables = {desc(U32, 313), desc(S16, 4)};
        f.records = {Record({timeWord(2015, 3, 1, 0, 0, 0, 1992), 1})};
        EXPECT_TRUE(generate<CGenerateEvq>(e, build(f)).ok);
        EXPECT_TRUE(fs::exists(e.file("M0070315.EVQ"))) << std::hex << base.descriptor;
    }
}

namespace {

// An EVE file of version 0, base year 92: name, text, its own name field, then 6-byte records.
Bytes eveFile(const std::string& own, const std::vector<std::pair<uint32_t, int>>& events, int version = 0,
              const std::string& name = "KVR0000001") {
    // The header has 34 bytes: the device name at 0, the text at 10, the file's own name at 16,
    // the version at 28 and 29 with the high byte first, the base year at 31 and the check byte at
    // 33. A name like "M0070315.EVE" has 12 characters and just fills the bytes up to the version,
    // so a longer one would run into it.
    Bytes b(34, 0);
    std::copy(name.begin(), name.end(), b.begin());
    const std::string t = "V1.00 ";
    std::copy(t.begin(), t.end(), b.begin() + 10);
    std::copy(own.begin(), own.end(), b.begin() + 16);
    b[28] = uint8_t(version >> 8);
    b[29] = uint8_t(version);
    b[31] = 92;
    // Computed last, over the 33 bytes before it, so it covers every field set above. A file with
    // another own name therefore has another check byte too.
    b[33] = checkOf(b.data(), 33);
    for (const auto& [word, code] : events) {
        // The time word is stored high byte first, then the event code; the sixth byte checks
        // these five.
        const uint8_t r[5] = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(code)};
        b.insert(b.end(), r, r + 5);
        b.push_back(checkOf(r, 5));
    }
    return b;
}

// Counts from 1992, as the 92 in the header made by eveFile demands. The month is fixed at March
// 2015, so these events share one file.
uint32_t ev(int d, int h, int mi) { return timeWord(2015, 3, d, h, mi, 0, 1992); }

} // namespace

// An empty source is not an error: each kind must succeed silently and leave the folder empty,
// without even an INF file.
TEST(DataFileWriters, ADownloadWithNothingNewSucceedsAndWritesNothing) {
    const struct {
        const char* what;
        // std::function gives the three writers, which are different types, one shape, so they can
        // stand in one table.
        std::function<Result(Device&)> run;
    } cases[] = {
        {"STD", [](Device& d) { return generate<CGenerateStd>(d, build(stdSource({}))); }},
        {"H24", [](Device& d) { return generate<CGenerateH24>(d, build(stdSource({}))); }},
        {"EVE", [](Device& d) { return generate<CGenerateEve>(d, eveFile("STD-PROG.EVE", {})); }},
    };
    for (const auto& c : cases) {
        Device d;
        const Result r = c.run(d);
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_TRUE(r.messages.empty()) << c.what;
        EXPECT_TRUE(d.files().empty()) << c.what;
    }
}

TEST(DataFileWriters, EveNamesItselfAndPassesOverHeldEvents) {
    Device d;
    auto r = generate<CGenerateEve>(d, eveFile("STD-PROG.EVE", {{ev(1, 0, 0), 5}, {ev(1, 0, 0), 7}, {ev(1, 1, 0), 5}}));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    // The source calls itself "STD-PROG.EVE", but the stored file must carry its own name and a
    // matching check byte. Two events of the same time with different codes both stay.
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.EVE")),
              eveFile("M0070315.EVE", {{ev(1, 0, 0), 5}, {ev(1, 0, 0), 7}, {ev(1, 1, 0), 5}}));

    // Events of the newest time held, under any code, and earlier ones are passed over; new ones follow.
    r = generate<CGenerateEve>(d, eveFile("STD-PROG.EVE", {{ev(1, 0, 0), 7}, {ev(1, 1, 0), 5}, {ev(1, 1, 0), 9},
                                                          {ev(2, 0, 0), 5}, {ev(1, 3, 0), 6}}));
    EXPECT_TRUE(r.ok);
    // The newest time held is day 1 at 01:00. Code 5 at that time is there already, while code 9
    // at the same time is added, and then day 2. The last event, at 03:00 on day 1, is earlier
    // than day 2 and is left out, as is the one at 00:00.
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.EVE")),
              eveFile("M0070315.EVE", {{ev(1, 0, 0), 5}, {ev(1, 0, 0), 7}, {ev(1, 1, 0), 5}, {ev(1, 1, 0), 9},
                                       {ev(2, 0, 0), 5}}));
}

TEST(DataFileWriters, EveRefusesVersionsOneAndTwoAndKeepsEventsOfAMismatch) {
    Device d;
    // The version is refused before anything is stored, so the folder stays empty and the same
    // device can go on to the next case.
    for (const int version : {1, 2}) {
        const auto r = generate<CGenerateEve>(d, eveFile("STD-PROG.EVE", {{ev(1, 0, 0), 5}}, version));
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].rfind(text(kMsgEveVersion), 0), 0u);
        EXPECT_TRUE(d.files().empty());
    }
    // A first file of another device: kept as a backup, and the events go into the new file.
    const Bytes foreign = eveFile("M0070315.EVE", {{ev(1, 0, 0), 1}}, 0, "OTHER00001");
    fxtest::writeFile(d.file("M0070315.EVE"), foreign);
    const auto r = generate<CGenerateEve>(d, eveFile("STD-PROG.EVE", {{ev(1, 0, 0), 5}, {ev(2, 0, 0), 6}}));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{text(kMsgHeaderMismatch) + " " + d.file("M0070315.EVE").string()});
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.EVE.bak")), foreign);
    // The event of day 1 is stored although the foreign file held one of the same time: that file
    // is set aside and not counted as held.
    EXPECT_EQ(fxtest::readFile(d.file("M0070315.EVE")), eveFile("M0070315.EVE", {{ev(1, 0, 0), 5}, {ev(2, 0, 0), 6}}));
}

// Runs once with fixed records and once with records that carry extra bytes. EVQ compares whole
// records and not times, so order does not matter and a record counts as held only if it matches
// fully.
TEST(DataFileWriters, EvqAppendsOnlyRecordsItDoesNotHold) {
    for (const bool variable : {false, true}) {
        Device d;
        StdFile src;
        src.header = {{desc(U16, 300), 2000}};
        src.variables = {desc(U32, 313), desc(S16, 4)};
        // Constant 489 switches the variable part on, and variable 896 tells how many extra bytes
        // follow the record, which is why `rec` passes the size of `part`.
        if (variable) {
            src.header.push_back({desc(U8, 489), 1});
            src.variables.push_back(desc(U16, 896));
        }
        auto rec = [variable](int minute, int value, Bytes part) {
            Record r = variable ? Record({timeWord(2015, 3, 1, 0, minute, 0), value, int(part.size())})
                                : Record({timeWord(2015, 3, 1, 0, minute, 0), value});
            if (variable)
                r.withExtra(std::move(part));
            return r;
        };
        // 00:10 comes before 00:00 on purpose: EVQ keeps the order of the source and does not
        // sort.
        src.records = {rec(10, 1, {1, 2}), rec(0, 2, {3})};
        EXPECT_TRUE(generate<CGenerateEvq>(d, build(src)).ok);
        // The same records again, one with another variable part, one new, in any order.
        src.records = {rec(0, 2, {3}), rec(10, 1, {1, 2}), rec(10, 1, {1, 3}), rec(5, 3, {})};
        const auto r = generate<CGenerateEvq>(d, build(src));
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.messages.empty());
        // With extra bytes, {1, 3} differs from the held {1, 2}, so four records result. Without
        // them the two 00:10 records are identical, which leaves three.
        const Bytes expected = variable ? fileOf(src, {rec(10, 1, {1, 2}), rec(0, 2, {3}), rec(10, 1, {1, 3}), rec(5, 3, {})})
                                        : fileOf(src, {rec(10, 1, {}), rec(0, 2, {}), rec(5, 3, {})});
        EXPECT_EQ(fxtest::readFile(d.file("M0070315.EVQ")), expected) << variable;
    }
}

TEST(DataFileWriters, EventsCrossingIntoAnExistingMonthStayThroughFiveRuns) {
    // The April file exists from an earlier call; every run of the same source finds everything held.
    auto eve = [](int month, int d) { return std::pair<uint32_t, int>{timeWord(2015, month, d, 0, 0, 0, 1992), 5}; };
    {
        Device d;
        // April exists with one event before the March events arrive, so the loop has to create
        // one file and extend the other.
        ASSERT_TRUE(generate<CGenerateEve>(d, eveFile("STD-PROG.EVE", {eve(4, 1)})).ok);
        const Bytes src = eveFile("STD-PROG.EVE", {eve(3, 30), eve(3, 31), eve(4, 1), eve(4, 2)});
        // The first pass creates March and adds 2 April; the four after it must find every event
        // held and change nothing, without a message.
        for (int run = 0; run < 5; ++run) {
            const auto r = generate<CGenerateEve>(d, src);
            EXPECT_TRUE(r.ok) << run;
            EXPECT_TRUE(r.messages.empty()) << run;
            EXPECT_EQ(d.files(), (std::vector<std::string>{"M0070315.EVE", "M0070415.EVE"})) << run;
            EXPECT_EQ(fxtest::readFile(d.file("M0070315.EVE")), eveFile("M0070315.EVE", {eve(3, 30), eve(3, 31)}));
            EXPECT_EQ(fxtest::readFile(d.file("M0070415.EVE")), eveFile("M0070415.EVE", {eve(4, 1), eve(4, 2)}));
        }
    }
    {
        // The same crossing for EVQ, which looks for equal records where EVE goes by time and
        // code, so both ways of finding held data are covered.
        Device d;
        StdFile src = stdSource({at(2015, 4, 1, 0, 0, 3)});
        ASSERT_TRUE(generate<CGenerateEvq>(d, build(src)).ok);
        src.records = {at(2015, 3, 30, 0, 0, 1), at(2015, 3, 31, 0, 0, 2), at(2015, 4, 1, 0, 0, 3),
                       at(2015, 4, 2, 0, 0, 4)};
        for (int run = 0; run < 5; ++run) {
            const auto r = generate<CGenerateEvq>(d, build(src));
            EXPECT_TRUE(r.ok) << run;
            EXPECT_TRUE(r.messages.empty()) << run;
            EXPECT_EQ(d.files(), (std::vector<std::string>{"M0070315.EVQ", "M0070415.EVQ"})) << run;
            EXPECT_EQ(fxtest::readFile(d.file("M0070315.EVQ")), fileOf(src, {src.records[0], src.records[1]}));
            EXPECT_EQ(fxtest::readFile(d.file("M0070415.EVQ")), fileOf(src, {src.records[2], src.records[3]}));
        }
    }
}

// Every data-file writer on a full disk: the older file stays whole byte for byte, nothing is left beside it, the
// message says that the file could not be written and why; once there is room again the next run merges every
// record once.
TEST(DataFileWriters, AFullDiskLeavesTheOlderFileWholeAndSaysWhy) {
    using Run = std::function<Result(Device&, const Bytes&)>;
    const StdFile first = stdSource({at(2015, 3, 1, 0, 0, 1), at(2015, 3, 1, 0, 15, 2)});
    // Repeats the 00:15 record of `first`, so a correct merge shows four records with that one
    // appearing once.
    const StdFile later = stdSource({at(2015, 3, 1, 0, 15, 2), at(2015, 3, 1, 0, 30, 3), at(2015, 3, 1, 0, 45, 4)});
    const Bytes firstEvents = eveFile("STD-PROG.EVE", {{ev(1, 0, 0), 5}, {ev(1, 1, 0), 7}});
    const Bytes laterEvents = eveFile("STD-PROG.EVE", {{ev(1, 1, 0), 7}, {ev(1, 2, 0), 5}, {ev(1, 3, 0), 6}});
    // Each row carries its own sources because EVE has another format; the other five share the
    // STD layout.
    const struct {
        const char* file;
        Run run;
        Bytes first, later;
    } writers[] = {
        {"M0070315.STD", generate<CGenerateStd>, build(first), build(later)},
        {"M0070315.WAT", generate<CGenerateWat>, build(first), build(later)},
        {"M0070315.H24", generate<CGenerateH24>, build(first), build(later)},
        {"M0070315.STP", generate<CGenerateStp>, build(first), build(later)},
        {"M0070315.EVQ", generate<CGenerateEvq>, build(first), build(later)},
        {"M0070315.EVE", generate<CGenerateEve>, firstEvents, laterEvents},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.file);
        // What the two runs give on a disk with room.
        Device roomy;
        ASSERT_TRUE(w.run(roomy, w.first).ok);
        ASSERT_TRUE(w.run(roomy, w.later).ok);
        // The reference comes from the writer itself, so this test checks the effect of the full
        // disk and not the merge rules, which have tests of their own.
        const Bytes merged = fxtest::readFile(roomy.file(w.file));

        Device d;
        fxtest::SmallDisk disk(d.dir.path());
        if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
        ASSERT_TRUE(w.run(d, w.first).ok);
        const Bytes older = fxtest::readFile(d.file(w.file));
        // Taken as a list because some writers also leave an INF file, which has to be there
        // afterwards as well.
        const std::vector<std::string> before = d.files();
        disk.fill();
        const Result full = w.run(d, w.later);
        EXPECT_FALSE(full.ok);
        // Exactly one message: the lack of space must not set off further reports. An ASSERT,
        // since the lines below read the first element.
        ASSERT_EQ(full.messages.size(), 1u);
        EXPECT_EQ(full.messages[0].rfind(text(kMsgCannotWrite) + " ", 0), 0u) << full.messages[0];
        EXPECT_NE(full.messages[0].find(d.file(w.file).string()), std::string::npos) << full.messages[0];
        EXPECT_NE(full.messages[0].find(std::strerror(ENOSPC)), std::string::npos) << full.messages[0];
        EXPECT_EQ(fxtest::readFile(d.file(w.file)), older);
        disk.empty();
        // Checked once the filler is removed; an equal list means that the failed run left no
        // temporary or backup file.
        EXPECT_EQ(d.files(), before) << "nothing beside the data files";
        // The same source is run again, and the result must equal the merge made with room, so the
        // failed attempt neither lost nor doubled a record.
        ASSERT_TRUE(w.run(d, w.later).ok);
        EXPECT_EQ(fxtest::readFile(d.file(w.file)), merged);
    }
}
