// The KVR setup image: files of every layout made by an independent generator (tests/fixtures/kvrsetup_gen.py)
// read with their known values and written back byte for byte; the field and list rules of the writer; and
// damaged files, which are refused and never change a file already on disk.
#include "comms/setup/CReadSetupKVR.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Extended model (model kind 0 with bit 21), flag bits 19 and 6: every trailer sub-block.
constexpr uint32_t kAllTrailer = 0x01200000 | 1u << 19 | 1u << 6;

// One file version for each layout under test. Version 2 is the file for layout 1; the others have
// the number of their layout. blocksOf must describe the blocks of each version listed here.
const std::vector<int> kVersions = {2, 3, 4, 6, 7, 11, 13, 15, 18, 20, 22};

// The generated files, made once per test process.
const fxtest::TempDir& generated() {
    static fxtest::TempDir dir;
    // The initialiser of a function-local static runs once, so the script is started by the first
    // caller only and its outcome is kept.
    static const bool made = [] {
        const std::string cmd = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/fixtures/kvrsetup_gen.py " +
                                dir.path().string();
        return fxtest::run(cmd) == 0;
    }();
    EXPECT_TRUE(made);
    return dir;
}

// Two digits with a leading zero, as the generator names its files: version 2 gives v02.set.
std::string file(int version) {
    char name[16];
    std::snprintf(name, sizeof name, "v%02d.set", version);
    return (generated() / name).string();
}

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    // The unsigned type keeps bytes from 0x80 up from becoming negative table indexes: 0xAB gives
    // "ab".
    for (const unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

bool readImage(CReadSetupKVR& s, const std::string& path, uint32_t hardware = kAllTrailer) {
    if (!s.OpenForRead(path))
        return false;
    // The hardware word must be set before Read, since it decides which trailer sub-blocks are
    // decoded. The default argument turns all of them on.
    s.SetHardware(hardware);
    const bool ok = s.Read();
    s.Close();
    return ok;
}

bool writeImage(CReadSetupKVR& s, const std::string& path) {
    if (!s.OpenForWrite(path))
        return false;
    const bool ok = s.Write();
    // Close comes first so that the file is released even after a failed Write; the result is true
    // only if both succeeded.
    return s.Close() && ok;
}

// Layout block sizes after the header, for re-sealing damaged copies.
std::vector<size_t> blocksOf(int version, size_t n = 10) {
    // Each size includes the block's own check byte. Version 4, for example, has 30 + 6 + 38 + 58
    // + 204 = 336 bytes after the header.
    switch (version) {
    case 2: return {30, 6, 4, 38, 6, 6, 204};
    case 3: return {30, 6, 4, 58, 6, 6, 204};
    case 4: return {30, 6, 38, 58, 204};
    case 6: return {26, 38, 48, 604, 66};
    case 7: return {26, 38, 48, 604, 200};
    case 11: return {28, 38, 48, 604, 200};
    case 13: return {36, 38, 48, 604, 200};
    case 15: return {38, 38, 48, 604, 200};
    case 18: return {40, 38, 48, 604, 200};
    // Versions 20 and 22 end up here. Their list grows with n: n + 1 words, a zero byte and the
    // check, which makes 24 bytes for n = 10.
    default: return {42, 38, 48, 2 * n + 4, 200};
    }
}

// Adds up the block without its last byte, modulo 256, and stores the complement there. Bytes 1
// and 2 add up to 3, so the check is 0xFC. The size must be at least 1.
void seal(Bytes& b, size_t at, size_t size) {
    uint8_t sum = 0;
    for (size_t i = at; i + 1 < at + size; ++i)
        sum = uint8_t(sum + b[i]);
    b[at + size - 1] = uint8_t(~sum);
}

size_t blockAt(int version, size_t index) {
    // Blocks start after the 26-byte header. Block 2 of version 7 is at 26 + 26 + 38 = 90, and
    // index 0 gives 26.
    size_t at = 26;
    const auto sizes = blocksOf(version);
    for (size_t i = 0; i < index; ++i)
        at += sizes[i];
    return at;
}

// High byte first: 1007 is stored as 0x03, 0xEF.
void put16(Bytes& b, size_t at, unsigned v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// A generated file changed by `edit`, with the checks of the header and of block `index` made right again.
Bytes edited(int version, size_t index, const std::function<void(Bytes&, size_t)>& edit) {
    Bytes b = fxtest::readFile(file(version));
    const size_t at = blockAt(version, index);
    // The callback gets the block's offset in the file and must add its own offset within the
    // block to it.
    edit(b, at);
    // Without a matching check the reader would refuse the block before looking at the changed
    // value.
    seal(b, at, blocksOf(version)[index]);
    return b;
}

} // namespace

TEST(KvrSetupImage, EveryLayoutReadsItsValuesAndWritesBackByteForByte) {
    fxtest::TempDir out;
    for (const int v : kVersions) {
        CReadSetupKVR s;
        ASSERT_TRUE(readImage(s, file(v))) << v;
        EXPECT_EQ(s.GetVersion(), v);
        // The expected values lie beside the image under the same name, with the four characters
        // ".set" replaced.
        std::ifstream expect(file(v).substr(0, file(v).size() - 4) + ".expect");
        std::string line;
        int checked = 0;
        while (std::getline(expect, line)) {
            std::istringstream in(line);
            std::string what;
            in >> what;
            // "p" and "v" name a parameter or a list entry by number, "t" a text by kind with its
            // bytes in hex, and "size" the length of the file.
            if (what == "p" || what == "v") {
                int n;
                double value;
                in >> n >> value;
                const double got = what == "p" ? s.GetParam(n) : s.GetVariable(n);
                // The value comes from decimal text, so a tiny rounding difference is allowed.
                EXPECT_NEAR(got, value, 1e-9) << "version " << v << ": " << line;
            } else if (what == "t") {
                int kind;
                std::string bytes;
                in >> kind >> bytes;
                EXPECT_EQ(hex(s.GetText(kind)), bytes) << "version " << v << ": text " << kind;
            } else if (what == "size") {
                size_t size;
                in >> size;
                EXPECT_EQ(fxtest::readFile(file(v)).size(), size);
            }
            ++checked;
        }
        // If the list of expected values could not be opened, the loop would not run at all and
        // nothing would be compared; this count turns that into a failure.
        EXPECT_GT(checked, 30) << v;
        const auto back = (out / ("back" + std::to_string(v) + ".set")).string();
        ASSERT_TRUE(writeImage(s, back)) << v;
        const Bytes written = fxtest::readFile(back), original = fxtest::readFile(file(v));
        // Must stop the test on a difference, because the mismatch call below takes the length
        // from the first range only and would run past a shorter second one.
        ASSERT_EQ(written.size(), original.size()) << "version " << v;
        const auto differ = std::mismatch(written.begin(), written.end(), original.begin());
        EXPECT_TRUE(differ.first == written.end())
            << "version " << v << ": first difference at byte " << (differ.first - written.begin());
    }
}

TEST(KvrSetupImage, TheVersionFieldChoosesTheLayout) {
    struct Case {
        const char* digits;
        int layout;
    };
    // 21 and 23 take the layout below them, 0, 2 and text without digits go to layout 1, and a
    // text with leading spaces is accepted.
    for (const auto& c : std::vector<Case>{{"000004", 4}, {"000023", 22}, {"000022", 22}, {"000021", 20},
                                           {"000002", 1}, {"000000", 1}, {"ABCDEF", 1}, {"   005", 3}}) {
        CReadSetupKVR s;
        s.SetHeader("0", "00", c.digits, 0);
        EXPECT_EQ(CReadSetupKVR::LayoutOf(s.GetVersion()), c.layout) << c.digits;
    }
    // The five blocks of layout 4: 362 bytes.
    CReadSetupKVR s;
    // A header alone is enough for a write; the fields keep their initial values.
    s.SetHeader("0", "00", "000004", 0);
    fxtest::TempDir out;
    ASSERT_TRUE(writeImage(s, (out / "v4.set").string()));
    // 26 for the header + 30 + 6 + 38 + 58 + 204 = 362.
    EXPECT_EQ(fxtest::readFile(out / "v4.set").size(), 362u);
}

TEST(KvrSetupImage, FieldRulesOfTheWriter) {
    fxtest::TempDir out;
    const auto path = (out / "w.set").string();
    // Layout 7: multiples of four (13 -> 12, -13 -> -12, read back unsigned), the minutes field times 60.
    CReadSetupKVR s;
    ASSERT_TRUE(readImage(s, file(7)));
    s.SetParam(21, 13);
    s.SetParam(22, -13);
    // 2.05 minutes times 60 is 123, looked up below in the raw bytes at offset 36 of block 2.
    s.SetParam(31, 2.05);
    s.SetParam(3, 99); // always 5
    ASSERT_TRUE(writeImage(s, path));
    CReadSetupKVR r;
    ASSERT_TRUE(readImage(r, path));
    EXPECT_EQ(r.GetParam(21), 12);
    // -12 is stored in 16 bits and comes back as 65536 - 12 = 65524.
    EXPECT_EQ(r.GetParam(22), 65524);
    EXPECT_EQ(fxtest::readFile(path)[blockAt(7, 2) + 36], 0);
    EXPECT_EQ(fxtest::readFile(path)[blockAt(7, 2) + 37], 123);
    EXPECT_EQ(r.GetParam(3), 5);

    // The 1-or-2 field follows the selector, in the table too.
    CReadSetupKVR one;
    ASSERT_TRUE(readImage(one, file(2)));
    EXPECT_EQ(one.GetParam(21), 1);
    // Parameter 9 is the selector in this layout; changing it from the fixture's value moves
    // parameter 21 from 1 to 2.
    one.SetParam(9, 3);
    ASSERT_TRUE(writeImage(one, path));
    // This asks the object that was written, not one read back: Write also updates the values held
    // in memory.
    EXPECT_EQ(one.GetParam(21), 2);

    // The recording letter stands in the name from layout 15 on only.
    for (const int v : {13, 15, 22}) {
        // The last version without the letter, the first one with it, and the newest layout.
        CReadSetupKVR l;
        ASSERT_TRUE(readImage(l, file(v)));
        l.RecordingLetter = 'A';
        ASSERT_TRUE(writeImage(l, path));
        CReadSetupKVR back;
        ASSERT_TRUE(readImage(back, path));
        // The letter takes the place of the last character before the dot, so PROG becomes PROA.
        EXPECT_EQ(back.GetText(CReadSetupKVR::kTextFileName), v >= 15 ? "STD-PROA.STD" : "STD-PROG.STD") << v;
    }
}

TEST(KvrSetupImage, ListConversions) {
    fxtest::TempDir out;
    const auto path = (out / "l.set").string();
    // Layout 7: a slot of 1007 reads as 57; selector 0 writes 1007, another selector keeps 57.
    const Bytes v7 = edited(7, 3, [](Bytes& b, size_t at) { put16(b, at + 6, 1007); });
    fxtest::writeFile(out / "in.set", v7);
    // Both passes read the same input, so the difference in the output can only come from the
    // selector.
    for (const int selector : {0, 1}) {
        CReadSetupKVR s;
        ASSERT_TRUE(readImage(s, (out / "in.set").string()));
        EXPECT_EQ(s.GetVariable(3), 57);
        // Layout 7 has its selector in parameter 7; layouts 1 and 22 below use parameters 9 and
        // 12.
        s.SetParam(7, selector);
        ASSERT_TRUE(writeImage(s, path));
        const Bytes w = fxtest::readFile(path);
        // List entries are two bytes each, so entry 3 is at offset 6. The shift binds tighter than
        // the or: 0x03 << 8 | 0xEF = 1007.
        EXPECT_EQ(w[blockAt(7, 3) + 6] << 8 | w[blockAt(7, 3) + 7], selector == 0 ? 1007 : 57);
    }

    // Layout 1, selector not 0: 2 -> 6, 103 -> 107, 0 -> 4 only before a non-zero entry; -1 -> 0.
    CReadSetupKVR one;
    ASSERT_TRUE(readImage(one, file(2)));
    one.SetParam(9, 1);
    // Entries 2 to 8 of the list. Of the three zeros only the last stands directly before a
    // non-zero entry, the 5, so only that one becomes 4.
    const double entries[] = {2, 103, 0, 0, 0, 5, -1};
    for (int i = 0; i < 7; ++i)
        one.SetParam(36 + 2 + i, entries[i]); // raw, without class bits
    ASSERT_TRUE(writeImage(one, path));
    const double expected[] = {6, 107, 0, 0, 4, 5, 0};
    // The conversion is done on the list in memory too, so the written object itself shows the new
    // values.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(one.GetVariable(2 + i), expected[i]) << i;

    // Layout 22, selector 0: 57 -> 1, 206 -> 202.
    CReadSetupKVR t;
    ASSERT_TRUE(readImage(t, file(22)));
    t.SetParam(12, 0);
    ASSERT_TRUE(t.SetVariable(2, 57));
    ASSERT_TRUE(t.SetVariable(3, 206));
    ASSERT_TRUE(writeImage(t, path));
    // With selector 0 the written codes replace the ones set above, and they do so in the object
    // as well as in the file.
    EXPECT_EQ(t.GetVariable(2), 1);
    EXPECT_EQ(t.GetVariable(3), 202);

    // Class bits; index 0 is the count and takes none. Parameter 45 is the extended one.
    CReadSetupKVR c;
    c.SetHeader("0", "00", "000022", 0);
    c.SetVariable(3, 48);
    c.SetVariable(0, 48);
    c.SetVariable(4, 366);
    c.SetVariable(5, 1013);
    c.SetVariable(6, 10);
    // 48 gets 0x8000 added: 32768 + 48 = 32816. The next codes get 0x2000 and 0x4000, and 10 gets
    // nothing.
    EXPECT_EQ(c.GetVariable(3), 32816);
    EXPECT_EQ(c.GetVariable(0), 48);
    EXPECT_EQ(c.GetVariable(4), 366 + 0x2000);
    EXPECT_EQ(c.GetVariable(5), 1013 + 0x4000);
    EXPECT_EQ(c.GetVariable(6), 10);
    c.SetParam(45, 7);
    EXPECT_EQ(c.GetParam(45), 7);
    // Setting parameter 45 must not spill into the list, whose count keeps its 48.
    EXPECT_EQ(c.GetVariable(0), 48);
    EXPECT_EQ(c.GetParam(301), 0);
    // A number past the parameters is accepted without an error but not stored, so it still reads
    // as 0.
    EXPECT_TRUE(c.SetParam(301, 9));
    EXPECT_EQ(c.GetParam(301), 0);
}

TEST(KvrSetupImage, AnEmptyEntryIsWrittenAsZeroInEveryLayout) {
    fxtest::TempDir out;
    const auto path = (out / "e.set").string();
    for (const int v : kVersions) {
        CReadSetupKVR s;
        ASSERT_TRUE(readImage(s, file(v)));
        s.SetVariable(2, -1);
        ASSERT_TRUE(writeImage(s, path)) << v;
        const Bytes w = fxtest::readFile(path);
        // From version 6 on a further block follows the list, so the list is the last but one; in
        // earlier versions it is the last.
        const size_t list = blockAt(v, blocksOf(v).size() - (v >= 6 ? 2 : 1));
        // Entry 2 is at offset 4, after the count and entry 1.
        EXPECT_EQ(w[list + 4] << 8 | w[list + 5], 0) << v;
        // Write turns the -1 into 0 in the object as well.
        EXPECT_EQ(s.GetVariable(2), 0) << v;
    }
}

TEST(KvrSetupImage, LayoutTwentyListSizeComesFromParameterOne) {
    CReadSetupKVR s;
    s.SetHeader("0", "00", "000020", 0);
    // Parameter 1 is the list size N, here 6, while entry 0 is the count of entries in use, here
    // 2.
    s.SetParam(1, 6);
    s.SetVariable(0, 2);
    s.SetVariable(2, 10);
    s.SetVariable(3, 20);
    fxtest::TempDir out;
    ASSERT_TRUE(writeImage(s, (out / "v20.set").string()));
    const Bytes b = fxtest::readFile(out / "v20.set");
    // The fixed part is 26 + 42 + 38 + 48 + 4 + 200 = 358 bytes, and the six entries add two bytes
    // each.
    ASSERT_EQ(b.size(), 358u + 12u);
    // Skips the header and the three blocks before the list.
    const size_t at = 26 + 42 + 38 + 48;
    const Bytes list(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 16));
    // Seven words, a zero byte and the check. Entries 2 and 3 hold 10 and 20, and the unused ones
    // are zero. The check is taken from the written list itself, so the comparison is about the
    // fifteen bytes before it.
    EXPECT_EQ(list, (Bytes{0, 2, 0x01, 0x39, 0, 10, 0, 20, 0, 0, 0, 0, 0, 0, 0, list[15]}));
}

TEST(KvrSetupImage, TheTrailerFollowsTheHardware) {
    // Without the features nothing of the trailer is read, and it is written back as it was.
    CReadSetupKVR plain;
    ASSERT_TRUE(readImage(plain, file(22), 0x01000000));
    EXPECT_EQ(plain.GetParam(45), 0);
    EXPECT_EQ(plain.GetParam(46), 0);
    fxtest::TempDir out;
    const auto path = (out / "t.set").string();
    // A value set for a feature the hardware lacks must not reach the file, which stays equal to
    // the fixture.
    plain.SetParam(45, 9);
    ASSERT_TRUE(writeImage(plain, path));
    EXPECT_EQ(fxtest::readFile(path), fxtest::readFile(file(22)));

    // Each feature alone reads its own sub-block.
    CReadSetupKVR only46;
    ASSERT_TRUE(readImage(only46, file(22), 0x01000000 | 1u << 19));
    EXPECT_EQ(only46.GetParam(45), 0);
    // Bit 19 turns on the sub-block of parameter 46 alone; 45 and 47 keep their zeros.
    EXPECT_EQ(only46.GetParam(46), 77);
    EXPECT_EQ(only46.GetParam(47), 0);

    // A trailer of two bytes is kept and written back without being read.
    Bytes two = fxtest::readFile(file(22));
    // The full trailer has ten bytes, so cutting eight leaves two.
    two.resize(two.size() - 8);
    fxtest::writeFile(out / "two.set", two);
    CReadSetupKVR s;
    // Read with the features on, so it is the shortness of the trailer that keeps it from being
    // decoded.
    ASSERT_TRUE(readImage(s, (out / "two.set").string()));
    EXPECT_EQ(s.GetParam(45), 0);
    ASSERT_TRUE(writeImage(s, path));
    EXPECT_EQ(fxtest::readFile(path), two);
}

TEST(KvrSetupImage, DamagedFilesAreRefusedAndLeaveTheTargetAlone) {
    fxtest::TempDir out;
    std::vector<std::pair<std::string, Bytes>> bad;
    for (const int v : kVersions) {
        Bytes b = fxtest::readFile(file(v));
        // Byte 25 is the header's check.
        b[25] ^= 1;
        bad.push_back({"header check of " + std::to_string(v), b});
        const auto sizes = blocksOf(v);
        for (size_t i = 0; i < sizes.size(); ++i) {
            Bytes c = fxtest::readFile(file(v));
            // The last byte of a block is its check, so the data stays right and only the check is
            // wrong.
            c[blockAt(v, i) + sizes[i] - 1] ^= 1;
            bad.push_back({"check of block " + std::to_string(i) + " of " + std::to_string(v), c});
        }
        Bytes s = fxtest::readFile(file(v));
        s.pop_back();
        if (v != 22) // a layout-22 file one byte short only loses trailer bytes
            bad.push_back({"one byte short " + std::to_string(v), s});
    }
    // N is the second word of block 0. The block is sealed again after the change, so it is the
    // value of N that gets refused and not the check.
    for (const unsigned n : {0u, 1999u, 65535u})
        bad.push_back({"N " + std::to_string(n), edited(20, 0, [n](Bytes& b, size_t at) { put16(b, at + 2, n); })});
    Bytes trailer = fxtest::readFile(file(22));
    trailer[trailer.size() - 5] ^= 1; // the check of p46
    bad.push_back({"trailer sub-block", trailer});
    Bytes huge = fxtest::readFile(file(22));
    // 70000 more bytes take the trailer past the limit of 65536.
    huge.resize(huge.size() + 70000, 0);
    bad.push_back({"trailer above 64 KiB", huge});

    for (const auto& [what, bytes] : bad) {
        fxtest::writeFile(out / "bad.set", bytes);
        // A new object for each case, so nothing is carried over from the one before.
        CReadSetupKVR s;
        EXPECT_FALSE(readImage(s, (out / "bad.set").string())) << what;
    }

    // A write that cannot complete leaves the file on disk as it was.
    const auto target = out / "keep.set";
    fxtest::writeFile(target, fxtest::readFile(file(3)));
    CReadSetupKVR s;
    ASSERT_TRUE(readImage(s, file(3)));
    // The 204-byte list of this layout has room for 100 entries, so a count of 101 makes Write
    // fail.
    s.SetVariable(0, 101);
    ASSERT_TRUE(s.OpenForWrite(target.string()));
    EXPECT_FALSE(s.Write());
    // Close succeeds although Write failed, and the target is left as it was.
    EXPECT_TRUE(s.Close());
    EXPECT_EQ(fxtest::readFile(target), fxtest::readFile(file(3)));
    // Opened and closed without a write: nothing happens either.
    ASSERT_TRUE(s.OpenForWrite(target.string()));
    EXPECT_TRUE(s.Close());
    EXPECT_EQ(fxtest::readFile(target), fxtest::readFile(file(3)));
    // The file was closed just above, and a second Close reports that nothing is open.
    EXPECT_FALSE(s.Close());
    EXPECT_FALSE(s.OpenForWrite((out / "missing" / "x.set").string()));
    EXPECT_FALSE(s.OpenForRead((out / "missing.set").string()));
}
