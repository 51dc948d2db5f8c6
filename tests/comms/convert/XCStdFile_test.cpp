// The STD record file: the header builder and the reader checked against hand-written bytes, the refusals of
// damaged headers, the first and last readable records, and the value encodings.
#include "comms/convert/XCStdFile.h"

#include "platform/files.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

using namespace fxfix;

namespace {

// Returns the day count that SetValue(0, ...) and PackStdTime take, so a test can state times in
// calendar form.
double date(int y, int mo, int d, int h, int mi, int s) {
    return fx::datetime::OleDate::fromCivil({y, mo, d, h, mi, s}).days;
}

// The worked example: ten and six digit-zero characters, the base year, constant 322 = 3, variable 46.
XCStdHeaderBuilder example() {
    // Not everything in the finished header is added here: the builder itself supplies constant
    // 300 (2000) and the time variable 313. Variable 313 comes first, so code 46 is value 1 of a
    // record and value 0 is the time.
    XCStdHeaderBuilder b("0000000000", "000000", true);
    b.AddConstant(322, 2, 3);
    b.AddVariable(46, 1);
    return b;
}

// 38 bytes, the last being the check byte. It is chosen so that the whole header, check byte
// included, sums to 0xFF modulo 256.
const Bytes kExampleHeader = {0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,
                              0x30, 0x30, 0x30, 0x00, 0x00, 0x00, 0x26, 0x00, 0x0A, 0x00, 0x02, 0x51, 0x2C,
                              0x21, 0x42, 0x00, 0x02, 0x11, 0x39, 0x10, 0x2E, 0x07, 0xD0, 0x03, 0x89};
// The time word 0x3CC203C0, then 1234 as the big-endian 0x000004D2, a zero byte and the check
// byte. The first nine bytes sum to 663, which is 151 modulo 256; 151 + 0x68 (104) = 255.
const Bytes kExampleRecord = {0x3C, 0xC2, 0x03, 0xC0, 0x00, 0x00, 0x04, 0xD2, 0x00, 0x68};

// Adds n bytes starting at `from`, modulo 256. A header or record passed whole, with its check
// byte, must give 0xFF. The caller keeps from + n within b, since nothing here tests it.
unsigned sum(const Bytes& b, size_t from, size_t n) {
    unsigned s = 0;
    for (size_t i = from; i < from + n; ++i)
        s += b[i];
    return s % 256;
}

// The smallest timed layout the tests need: base year 2000, a 4-byte time and a 2-byte signed
// value. Tests alter the returned StdFile before build() turns it into bytes, which is how damage
// is introduced.
StdFile timed(std::vector<Record> records) {
    StdFile f;
    f.header = {{desc(U16, 300), 2000}};
    f.variables = {desc(U32, 313), desc(S16, 4)};
    f.records = std::move(records);
    return f;
}

} // namespace

// Goes round the whole path: builder to file, one record written and committed, the bytes
// compared, then the same object reopened for reading. Comparing raw bytes first means a mistake
// shared by the writer and the reader can't cancel itself out.
TEST(StdRecordFile, TheWorkedExampleByteForByte) {
    EXPECT_EQ(example().Bytes(), kExampleHeader);
    fxtest::TempDir dir;
    const std::string path = (dir / "EXAMPLE.STD").string();
    ASSERT_TRUE(CreateStdFile(path, example()));
    XCStdFile f;
    ASSERT_TRUE(f.Open(path, false));
    EXPECT_EQ(f.HeaderLength(), 38);
    EXPECT_EQ(f.RecordLength(), 10);
    EXPECT_EQ(f.RecordCount(), 0);
    // Constant 322 = 3 makes the scale 1, so the 1234 set below is stored as raw 1234. Without
    // that constant the scale of code 46 is 0.001.
    EXPECT_DOUBLE_EQ(f.Scale322(), 1.0);
    ASSERT_TRUE(f.NewRecord());
    f.SetValue(0, date(2015, 3, 1, 0, 15, 0));
    f.SetValue(1, 1234);
    ASSERT_TRUE(f.WriteRecord());
    ASSERT_TRUE(f.Commit());
    f.Close();

    Bytes expected = kExampleHeader;
    expected.insert(expected.end(), kExampleRecord.begin(), kExampleRecord.end());
    const Bytes written = fxtest::readFile(path);
    ASSERT_EQ(written, expected);
    // The check byte rule on both blocks: the header is bytes 0 to 37 and the record bytes 38 to
    // 47, each closed by its own check byte.
    EXPECT_EQ(sum(written, 0, 38), 0xFFu);
    EXPECT_EQ(sum(written, 38, 10), 0xFFu);

    ASSERT_TRUE(f.Open(path, true));
    EXPECT_EQ(f.RecordCount(), 1);
    ASSERT_TRUE(f.ReadRecord(0));
    EXPECT_DOUBLE_EQ(f.Value(1), 1234);
    // The time is packed again before comparing, so the test is exact to the second and doesn't
    // depend on the rounding of a fractional day.
    EXPECT_EQ(PackStdTime(f.Value(0)), 0x3CC203C0u);
    EXPECT_EQ(f.FirstRecord(), 0);
    EXPECT_EQ(f.LastRecord(), 0);
}

// Each case starts from a file that would open and changes one aspect of it, so a refusal can be
// put down to that change. A refused Open must also leave the object closed.
TEST(StdRecordFile, DamagedHeadersAreRefused) {
    struct Case {
        const char* what;
        StdFile file;
    };
    std::vector<Case> cases;
    // `change` edits a fresh copy of the valid file. The edited StdFile is stored by value, so
    // cases don't affect one another.
    auto add = [&cases](const char* what, auto change) {
        StdFile f = timed({Record({timeWord(2015, 3, 1, 0, 0, 0), 1})});
        change(f);
        cases.push_back({what, f});
    };
    add("H 27", [](StdFile& f) { f.headerSize = 27; });
    // The extra zero bytes make the file longer than the length it states. The refusal therefore
    // comes from the stated length and not from the file ending too soon.
    add("H 16385", [](StdFile& f) { f.headerSize = 16385; f.headerExtra.assign(16400, 0); });
    add("version 3", [](StdFile& f) { f.control = 3; });
    add("R 1", [](StdFile& f) { f.recordSize = 1; });
    add("check byte off by one", [](StdFile& f) { f.badHeaderCheck = true; });
    // This type has a width of 4 in ValueEncodings below, yet a header that declares a variable
    // with it is refused: knowing a type's width isn't enough to accept it.
    add("nibble 6", [](StdFile& f) { f.variables.push_back(desc(F32, 5)); });
    // The count words of this case and the next promise more descriptors than the header length
    // has room for. Following them would read past the header.
    add("constants past H", [](StdFile& f) { f.headerCountWord = 9; });
    add("variables past H", [](StdFile& f) { f.variableCountWord = 40; });
    // The two values take 4 + 2 = 6 bytes, so a record length of 6 leaves no byte for the check.
    add("values wider than R", [](StdFile& f) { f.recordSize = 6; });
    fxtest::TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir / "BAD.STD";
        fxtest::writeFile(path, build(c.file));
        XCStdFile f;
        EXPECT_FALSE(f.Open(path.string(), true)) << c.what;
        EXPECT_FALSE(f.IsOpen()) << c.what;
    }
    XCStdFile f;
    EXPECT_FALSE(f.Open((dir / "MISSING.STD").string(), true));
    // A blocking open of a FIFO for reading waits until some process opens it for writing. Nobody
    // does here, so a reader that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "FIFO.STD").c_str(), 0600), 0);
    EXPECT_FALSE(f.Open((dir / "FIFO.STD").string(), true));
    EXPECT_FALSE(fxtest::readFile(dir / "BAD.STD").empty()); // nothing created or changed
}

TEST(StdRecordFile, FirstAndLastReadableRecords) {
    fxtest::TempDir dir;
    const auto path = (dir / "F.STD").string();
    XCStdFile f;

    // Only a header: no records, no first or last.
    fxtest::writeFile(path, build(timed({})));
    ASSERT_TRUE(f.Open(path, true));
    EXPECT_EQ(f.RecordCount(), 0);
    // -1 is the answer for "no such record", which keeps it apart from index 0, a valid first
    // record.
    EXPECT_EQ(f.FirstRecord(), -1);
    EXPECT_EQ(f.LastRecord(), -1);

    // A bad first record, two good ones, a bad last one and a partial record.
    StdFile s = timed({Record({timeWord(2015, 3, 1, 0, 0, 0), 1}).withBadCheck(),
                       Record({timeWord(2015, 3, 1, 0, 15, 0), 2}), Record({timeWord(2015, 3, 1, 0, 30, 0), 3}),
                       Record({timeWord(2015, 3, 1, 0, 45, 0), 4}).withBadCheck()});
    // Three bytes are less than a record, so they don't add to the count, which stays at 4.
    // Records with a bad check byte do count; they are merely unreadable.
    s.tail = {1, 2, 3};
    fxtest::writeFile(path, build(s));
    // The object is still open on the earlier content. Opening it again must drop the old count
    // and the old first and last positions.
    ASSERT_TRUE(f.Open(path, true));
    EXPECT_EQ(f.RecordCount(), 4);
    // Both searches step over unreadable records: of indexes 0 to 3, 0 and 3 have bad check bytes,
    // so the first is 1 and the last is 2.
    EXPECT_EQ(f.FirstRecord(), 1);
    EXPECT_EQ(f.LastRecord(), 2);
    EXPECT_EQ(StdTimeSeconds(f.FirstTime()), StdTimeSeconds(date(2015, 3, 1, 0, 15, 0)));
    EXPECT_EQ(StdTimeSeconds(f.LastTime()), StdTimeSeconds(date(2015, 3, 1, 0, 30, 0)));
    // Two different reasons to refuse: record 0 exists but its check byte is wrong, while index 4
    // lies past the last whole record, where the partial one begins.
    EXPECT_FALSE(f.ReadRecord(0));
    EXPECT_FALSE(f.ReadRecord(4));
    ASSERT_TRUE(f.ReadRecord(2));
    EXPECT_DOUBLE_EQ(f.Value(1), 3);

    // Only the first record readable: last is first.
    fxtest::writeFile(path, build(timed({Record({timeWord(2015, 3, 1, 0, 0, 0), 1}),
                                         Record({timeWord(2015, 3, 1, 0, 15, 0), 2}).withBadCheck()})));
    ASSERT_TRUE(f.Open(path, true));
    // The search for the last record falls back from the damaged index 1 to 0, so one record
    // serves as both ends.
    EXPECT_EQ(f.FirstRecord(), 0);
    EXPECT_EQ(f.LastRecord(), 0);
    EXPECT_EQ(f.FirstTime(), f.LastTime());
}

// A new record must be later than the last one in the file, here 00:15. An equal time and an
// earlier one are both refused, and a run with no accepted record leaves the file as it was.
TEST(StdRecordFile, WritingKeepsTimesStrictlyIncreasing) {
    fxtest::TempDir dir;
    const auto path = (dir / "W.STD").string();
    fxtest::writeFile(path, build(timed({Record({timeWord(2015, 3, 1, 0, 15, 0), 7})})));
    const Bytes before = fxtest::readFile(path);
    XCStdFile f;
    ASSERT_TRUE(f.Open(path, false));
    ASSERT_TRUE(f.NewRecord());
    EXPECT_TRUE(f.WriteRecord()); // nothing changed
    f.SetValue(0, date(2015, 3, 1, 0, 15, 0));
    f.SetValue(1, 8);
    EXPECT_FALSE(f.WriteRecord());
    // The refused record is still pending, so changing its time is enough to try again without
    // another NewRecord.
    f.SetValue(0, date(2015, 3, 1, 0, 10, 0));
    EXPECT_FALSE(f.WriteRecord());
    f.Close();
    EXPECT_EQ(fxtest::readFile(path), before);

    XCStdFile ro;
    ASSERT_TRUE(ro.Open(path, true));
    EXPECT_FALSE(ro.NewRecord());
}

namespace {

// Records a minute apart from 01:`from` on 1 March 2015, the second value the minute; false on the first refusal.
bool append(XCStdFile& f, int from, int n) {
    // The loop index is used directly as the minute, so callers keep from + n within 60. Starting
    // at 01:00 puts the records after the 00:15 record that the callers' files already hold, as
    // WriteRecord requires; a second call must go on from where the first one stopped.
    for (int i = from; i < from + n; ++i) {
        f.NewRecord();
        f.SetValue(0, date(2015, 3, 1, 1, i, 0));
        f.SetValue(1, i);
        if (!f.WriteRecord()) return false;
    }
    return true;
}

std::vector<std::string> entries(const fxtest::TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to make comparison with a
    // fixed list possible.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(StdRecordFile, AMergeReplacesTheFileWholeAtCommitAndACrashLeavesTheOlderOne) {
    {
        // The process dies half-way through its run: the file is the older one, byte for byte.
        fxtest::TempDir dir;
        const auto path = (dir / "W.STD").string();
        fxtest::writeFile(path, build(timed({Record({timeWord(2015, 3, 1, 0, 15, 0), 7})})));
        const Bytes before = fxtest::readFile(path);
        const pid_t child = ::fork();
        if (child == 0) {
            XCStdFile f;
            // _exit runs no destructors, so the child ends with its run neither committed nor
            // closed. Its exit code tells the parent whether the open and all fifty appends
            // succeeded.
            _exit(f.Open(path, false) && append(f, 0, 50) ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Without this check an unchanged file would prove nothing: it could also mean that the
        // child never managed to write.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(fxtest::readFile(path), before);
    }
    fxtest::TempDir dir;
    const auto path = (dir / "W.STD").string();
    fxtest::writeFile(path, build(timed({Record({timeWord(2015, 3, 1, 0, 15, 0), 7})})));
    ::chmod(path.c_str(), 0640);
    const Bytes before = fxtest::readFile(path);
    XCStdFile f;
    ASSERT_TRUE(f.Open(path, false));
    ASSERT_TRUE(append(f, 0, 3));
    EXPECT_EQ(fxtest::readFile(path), before) << "untouched until the commit";
    // The file holds record 0 and the run added 1 to 3, so record 3 carries minute 2. Reads during
    // a run see the pending records although the file on disk doesn't have them yet.
    ASSERT_TRUE(f.ReadRecord(3)) << "the run reads what it wrote";
    EXPECT_EQ(f.Value(1), 2);
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(entries(dir), std::vector<std::string>{"W.STD"});
    // A second run after the commit goes through a copy again; Close commits it.
    ASSERT_TRUE(append(f, 3, 2));
    f.Close();
    EXPECT_EQ(entries(dir), std::vector<std::string>{"W.STD"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The commit puts another file in place of the old one, so the permissions set above last only
    // if they are carried over to the replacement.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    XCStdFile check;
    ASSERT_TRUE(check.Open(path, true));
    EXPECT_EQ(check.RecordCount(), 6);
    const Bytes after = fxtest::readFile(path);
    // One record before, then 3 + 2 appended: the file grows by exactly five record lengths, and
    // the old content stays as its beginning, unaltered.
    ASSERT_EQ(after.size(), before.size() + 5 * size_t(check.RecordLength()));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    ASSERT_TRUE(check.ReadRecord(5));
    EXPECT_EQ(check.Value(1), 4);
}

// What a killed run left goes with the next run in that folder; a commit that fails drops its run instead of
// trying it again at Close; an error path can abandon a run; a name near the file-system limit stages as well.
TEST(StdRecordFile, ARunEndsWithTheFileWholeOrTheOlderOneAndNothingBesideIt) {
    const Bytes older = build(timed({Record({timeWord(2015, 3, 1, 0, 15, 0), 7})}));
    enum class End { Killed, CommitFails, Abandoned, LongName };
    for (const End end : {End::Killed, End::CommitFails, End::Abandoned, End::LongName}) {
        SCOPED_TRACE(int(end));
        fxtest::TempDir dir;
        // 246 + 4 = 250 characters, close to the 255 that common file systems allow. A staging
        // name made by adding more than five characters to this one would be too long.
        const std::string name = end == End::LongName ? std::string(246, 'w') + ".STD" : "W.STD";
        const auto path = (dir / name).string();
        fxtest::writeFile(path, older);
        fxtest::writeFile(dir / "M.STD", older);
        XCStdFile f;
        if (end == End::Killed) {
            const pid_t child = ::fork();
            if (child == 0) {
                XCStdFile dying;
                // SIGKILL can't be caught, so no cleanup code runs and the staged copy stays
                // behind. _exit(1) is reached if the open or an append failed, and the WIFSIGNALED
                // check in the parent then reports it.
                if (dying.Open(path, false) && append(dying, 0, 50)) ::kill(::getpid(), SIGKILL);
                _exit(1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(entries(dir).size(), 3u) << "the killed run's copy";
            // The next run, of another file of the folder.
            ASSERT_TRUE(f.Open((dir / "M.STD").string(), false));
            ASSERT_TRUE(append(f, 0, 2));
            ASSERT_TRUE(f.Commit());
            EXPECT_EQ(fxtest::readFile(path), older);
        } else {
            ASSERT_TRUE(f.Open(path, false));
            ASSERT_TRUE(append(f, 0, 3));
            if (end == End::CommitFails) {
                // The hook runs just before the rename and deletes the staged copy, so the rename
                // has no source and the commit must fail.
                fx::files::testing::setBeforeRenameHook([](const std::string& temporary) { ::unlink(temporary.c_str()); });
                EXPECT_FALSE(f.Commit());
                // Removed at once, since a hook left in place would also make the commit of the
                // LongName round fail.
                fx::files::testing::setBeforeRenameHook(nullptr);
                EXPECT_FALSE(f.IsOpen());
                f.Close();
                EXPECT_EQ(fxtest::readFile(path), older);
            } else if (end == End::Abandoned) {
                f.Abandon();
                EXPECT_FALSE(f.IsOpen());
                EXPECT_EQ(fxtest::readFile(path), older);
            } else {
                ASSERT_TRUE(f.Commit());
                f.Close();
                XCStdFile check;
                ASSERT_TRUE(check.Open(path, true));
                EXPECT_EQ(check.RecordCount(), 4);
            }
        }
        // Whatever the ending, the folder must hold its two original names and nothing else. For
        // the killed run this shows that the next run removed the leftover copy.
        std::vector<std::string> left = {"M.STD", name};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(entries(dir), left);
    }
}

TEST(StdRecordFile, ValueEncodings) {
    uint8_t b[4] = {};
    // Encoding drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2, not -3. The
    // bytes are big-endian two's complement: -2 is FF FE.
    EncodeStdValue(2.9, 4, b);
    EXPECT_EQ(DecodeStdValue(b, 4), 2);
    EncodeStdValue(-2.9, 4, b);
    EXPECT_EQ(DecodeStdValue(b, 4), -2);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFE);
    // The same four bytes tell the two types apart. Unsigned type 1 reads 2147483649, and signed
    // type 0 reads 2147483649 - 4294967296 = -2147483647.
    const uint8_t top[4] = {0x80, 0x00, 0x00, 0x01};
    EXPECT_GT(DecodeStdValue(top, 1), 2147483647.0);
    EXPECT_EQ(DecodeStdValue(top, 1), 2147483649.0);
    EXPECT_EQ(DecodeStdValue(top, 0), -2147483647.0);

    // The width rule of every type; the energies 46-51 of types 0 and 1 are 4 bytes like every other code.
    struct Width {
        uint16_t descriptor;
        int width;
    };
    // The type decides the width, not the code: code 46 takes 4 bytes as U32 and 8 as REAL. Types
    // 9 and 13 give 0. For the two array descriptors the width is 2 to the power of the second
    // argument: 3 gives 8 and 9 gives 512.
    for (const auto& w : std::vector<Width>{{desc(U32, 45), 4}, {desc(U32, 46), 4}, {desc(U32, 51), 4},
                                            {desc(U32, 52), 4}, {desc(S32, 48), 4}, {desc(S8, 1), 1},
                                            {desc(U16, 300), 2}, {desc(F32, 5), 4}, {desc(F64, 5), 8},
                                            {desc(REAL, 46), 8}, {desc(9, 1), 0}, {desc(13, 1), 0},
                                            {arrayDesc(WORDS, 3, 1), 8}, {arrayDesc(BLOCK, 9, 1), 512}})
        EXPECT_EQ(StdTypeWidth(w.descriptor), w.width) << std::hex << w.descriptor;
}

TEST(StdRecordFile, PhysicalValuesSurviveTheirScale) {
    // Every raw integer comes back whole through the scales that divide (0.001, 0.1, 0.01).
    XCStdHeaderBuilder b("N", "T", true);
    b.AddVariable(46, 0);  // s322 = 0.001
    b.AddVariable(44, 0);  // 0.1
    b.AddVariable(36, 0);  // 0.01
    b.AddVariable(550, 0); // 0.1
    b.AddVariable(60, 0);  // raw
    fxtest::TempDir dir;
    const auto path = (dir / "S.STD").string();
    ASSERT_TRUE(CreateStdFile(path, b));
    XCStdFile f;
    ASSERT_TRUE(f.Open(path, true));
    // Mismatches are counted and asserted once, because the loops make about a million
    // comparisons: 201001 raw values for each of five variables.
    int wrong = 0;
    for (const auto& v : f.Variables()) {
        // The time variable, which the builder adds itself, holds a packed time and not a scaled
        // number.
        if (v.Code() == 313)
            continue;
        for (int raw = -1000; raw <= 200000; ++raw)
            wrong += v.ToRaw(v.FromRaw(raw)) != raw;
    }
    EXPECT_EQ(wrong, 0);
    const auto& v46 = f.Variables()[1];
    // Dividing 2.001 by 0.001 in floating point may land just below 2001, and plain truncation
    // would then give 2000. ToRaw has to absorb that noise and still cut a real fraction, as the
    // next two lines check.
    EXPECT_EQ(v46.ToRaw(2.001), 2001);
    EXPECT_EQ(v46.ToRaw(0.0029), 2);   // 2.9 raw: truncated
    EXPECT_EQ(v46.ToRaw(-0.0029), -2);
}

TEST(StdRecordFile, TimeWords) {
    EXPECT_EQ(PackStdTime(date(2015, 3, 1, 0, 15, 0)), 0x3CC203C0u);
    EXPECT_EQ(StdTimeSeconds(UnpackStdTime(0x3CC203C0u)), StdTimeSeconds(date(2015, 3, 1, 0, 15, 0)));
    // Words that name no real date or time unpack to 0.0 and aren't carried over into the next
    // month or day: 30 February, month 13, hour 24 and the all-zero word. 29 February 2016 at the
    // end is valid because 2016 is a leap year.
    EXPECT_EQ(UnpackStdTime(timeWord(2015, 2, 30, 0, 0, 0)), 0.0);
    EXPECT_EQ(UnpackStdTime(timeWord(2015, 13, 1, 0, 0, 0)), 0.0);
    EXPECT_EQ(UnpackStdTime(timeWord(2015, 3, 1, 24, 0, 0)), 0.0);
    EXPECT_EQ(UnpackStdTime(0), 0.0);
    EXPECT_NE(UnpackStdTime(timeWord(2016, 2, 29, 23, 59, 59)), 0.0);
}
