// The KVR-Rudo GPRS image: files made by an independent generator (tests/fixtures/kvrgprs_gen.py) read field by
// field and written back byte for byte, the WAT flag by model, damaged blocks, and the time-zone choices.
#include "comms/setup/CReadGPRSKVR.h"
#include "comms/setup/GprsForm.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Checks the GPRS image class, its time-zone helpers and the form built on top of it. Generated
// files are made once per process and only read; a test that needs a damaged or rewritten image
// puts it in its own TempDir. The hardware word goes in when a file is opened, for reading and for
// writing, because it decides whether the WAT flag is used. The last test carries data the whole
// way: image to form, form back to image, and image to disk.
constexpr uint32_t kExtended = 0x01200000; // model kind 0 with option bit 21
// Bit 21 is clear, so images opened with this word get no WAT flag.
constexpr uint32_t kPlainModel = 0;

const fxtest::TempDir& generated() {
    static fxtest::TempDir dir;
    // Runs the generator on the first call only; the result is kept, so a failed run is reported
    // by each later caller too.
    static const bool made = [] {
        return fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/fixtures/kvrgprs_gen.py " +
                           dir.path().string()) == 0;
    }();
    EXPECT_TRUE(made);
    return dir;
}

std::string fixture(const std::string& name) { return (generated() / name).string(); }

// Reads the raw bytes without going through the class under test, so that comparisons are
// independent of it.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The hardware word must be known before Read, which uses it to decide how to treat the bytes
// after block 4.
bool readImage(CReadGPRSKVR& g, const std::string& path, uint32_t hardware) {
    if (!g.OpenRead(path, hardware))
        return false;
    const bool ok = g.Read();
    g.Close();
    return ok;
}

bool writeImage(CReadGPRSKVR& g, const std::string& path, uint32_t hardware) {
    if (!g.OpenWrite(path, hardware))
        return false;
    const bool ok = g.Write();
    // Close is called first so that a failed Write still releases the file.
    return g.Close() && ok;
}

// Turns a fixed-width, zero-padded field into a plain string that can be compared with a literal.
std::string text(const uint8_t* field, size_t n) { return KvrTextOf(field, n); }

} // namespace

TEST(GprsImage, LayoutOneReadsEveryBlockAndRoundTrips) {
    fxtest::TempDir dir;
    CReadGPRSKVR g;
    ASSERT_TRUE(readImage(g, fixture("layout1.gpr"), kExtended));
    EXPECT_EQ(g.GetLayout(), 1);
    EXPECT_EQ(text(g.apnServer, 25), "internet.apn");
    EXPECT_EQ(text(g.apnUser, 25), "apnuser");
    EXPECT_EQ(text(g.apnPassword, 25), "apnsecret");
    EXPECT_EQ(text(g.ftpServer, 18), "192.168.100.200");
    EXPECT_EQ(text(g.ftpUser, 16), "ftpuser");
    EXPECT_EQ(text(g.ftpPassword, 16), "ftpsecret");
    // Bits 22 to 25 of this word give month 13. The read still succeeds, so the reader keeps the
    // word as it is and leaves judging the date to the form.
    EXPECT_EQ(g.firstTransfer, 0x87654321u);
    EXPECT_EQ(g.period_h, 6u);
    // Each flag has its own weight, so one comparison covers five of them: 1 + 4 + 16 means std,
    // evq and stp are set while event and H24 are clear.
    EXPECT_EQ(g.uploadStd + 2 * g.uploadEvent + 4 * g.uploadEvq + 8 * g.uploadH24 + 16 * g.uploadStp, 1 + 4 + 16);
    EXPECT_EQ(g.uploadWat, 1);
    EXPECT_EQ(text(g.syncHost[0].name, 40), "pool.ntp.example");
    EXPECT_EQ(g.syncHost[0].word, 0x0102u);
    EXPECT_EQ(text(g.syncHost[1].name, 40), "127.0.0.2");
    EXPECT_EQ(g.syncHost[1].word, 0x0304u);
    EXPECT_EQ(g.timeZone_q, -20); // byte 0xEC: -05:00
    EXPECT_EQ(g.ftpEnabled, 1);
    EXPECT_EQ(g.syncEnabled, 1);
    EXPECT_EQ(text(g.defaultHost[1].name, 40), "default2.example");
    EXPECT_EQ(g.defaultHost[1].word, 8u);
    const std::string out = (dir.path() / "dev.GPR").string();
    ASSERT_TRUE(writeImage(g, out, kExtended));
    // The size is compared first, so a wrong length is reported as such and not only as a long
    // byte difference.
    EXPECT_EQ(slurp(out).size(), CReadGPRSKVR::kLayout1Size);
    EXPECT_EQ(slurp(out), slurp(fixture("layout1.gpr")));
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves read and write to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(GprsImage, DefaultHostsAreReadUncheckedAndWrittenWithTrueChecks) {
    fxtest::TempDir dir;
    CReadGPRSKVR g;
    // The default-host blocks of this fixture carry checks that don't match, and reading must
    // accept them.
    ASSERT_TRUE(readImage(g, fixture("layout1defaults.gpr"), kExtended));
    EXPECT_EQ(text(g.defaultHost[0].name, 40), "default1.example");
    const std::string out = (dir.path() / "fixed.gpr").string();
    ASSERT_TRUE(writeImage(g, out, kExtended));
    // The writer computes the checks afresh, so the result equals the fixture whose checks are
    // right.
    EXPECT_EQ(slurp(out), slurp(fixture("layout1.gpr")));
}

TEST(GprsImage, WatFlagFollowsTheModel) {
    fxtest::TempDir dir;
    struct Case {
        const char* file;
        uint32_t hardware;
        bool reads;
        int wat;
    };
    // In layout 0 the flag and its check are an optional pair after block 4. An extended model
    // reads the pair and refuses a wrong check; for another model the same bytes have no meaning,
    // so the damaged pair does no harm and the flag is 0. The last case shows that the model also
    // overrules the flag stored in layout 1.
    const Case cases[] = {
        {"layout0.gpr", kExtended, true, 0},       // no trailing bytes
        {"layout0wat.gpr", kExtended, true, 1},
        {"layout0wat.gpr", kPlainModel, true, 0},
        {"layout0bad.gpr", kExtended, false, 0},   // the pair's check fails
        {"layout0bad.gpr", kPlainModel, true, 0},  // another model: trailing bytes only
        {"layout1.gpr", kPlainModel, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.hardware ? " extended" : " plain"));
        CReadGPRSKVR g;
        ASSERT_EQ(readImage(g, fixture(c.file), c.hardware), c.reads);
        if (c.reads) {
            EXPECT_EQ(g.uploadWat, c.wat);
        }
    }
    // Read for a model that is not extended, layout 1 stores 0 in block 5.
    CReadGPRSKVR g;
    ASSERT_TRUE(readImage(g, fixture("layout1.gpr"), kPlainModel));
    const std::string out = (dir.path() / "plain.gpr").string();
    ASSERT_TRUE(writeImage(g, out, kPlainModel));
    const std::string bytes = slurp(out);
    // Block 5 keeps its place even when the flag is not used, so the file stays at full layout 1
    // size.
    ASSERT_EQ(bytes.size(), 352u);
    // Offset 168 is where block 5 starts: the flag byte, then its check.
    EXPECT_EQ(bytes[168], '\0');
    EXPECT_EQ(uint8_t(bytes[169]), 0xFF); // the check of a zero byte
}

TEST(GprsImage, LayoutZeroKeepsItsTrailingBytesWhole) {
    fxtest::TempDir dir;
    for (const char* file : {"layout0.gpr", "layout0wat.gpr", "layout0tail.gpr", "layout0bad.gpr"}) {
        SCOPED_TRACE(file);
        CReadGPRSKVR g;
        // A plain model treats whatever follows block 4 as opaque, so even the pair with the wrong
        // check must come back unchanged.
        ASSERT_TRUE(readImage(g, fixture(file), kPlainModel));
        const std::string out = (dir.path() / "copy.gpr").string();
        ASSERT_TRUE(writeImage(g, out, kPlainModel));
        EXPECT_EQ(slurp(out), slurp(fixture(file)));
    }
    // An extended model writes its WAT flag into the pair, the rest of the trailer unchanged.
    CReadGPRSKVR g;
    ASSERT_TRUE(readImage(g, fixture("layout0tail.gpr"), kExtended));
    // The fixture's flag is cleared here so that the written pair has to differ from the one read.
    g.uploadWat = 0;
    const std::string out = (dir.path() / "wat0.gpr").string();
    ASSERT_TRUE(writeImage(g, out, kExtended));
    std::string expected = slurp(fixture("layout0tail.gpr"));
    expected[168] = 0;
    // The check is the complement of the sum, so a flag of 0 goes with 0xFF.
    expected[169] = char(0xFF);
    EXPECT_EQ(slurp(out), expected);
    // More than 64 KiB after block 4 is refused.
    const std::string huge = (dir.path() / "huge.gpr").string();
    // layout0.gpr ends with block 4, so this trailer is 65537 bytes, one above the limit. Reading
    // as a plain model rules out the pair's check as the reason for the refusal.
    spit(huge, slurp(fixture("layout0.gpr")) + std::string(64 * 1024 + 1, '\0'));
    CReadGPRSKVR h;
    EXPECT_FALSE(readImage(h, huge, kPlainModel));
}

TEST(GprsImage, AFailingBlockChangesNoneOfItsFields) {
    fxtest::TempDir dir;
    const std::string good = slurp(fixture("layout1.gpr"));
    // First byte of blocks 1 to 9 after the header.
    const size_t starts[] = {26, 102, 154, 162, 168, 170, 214, 258, 260};
    for (int blockNo = 1; blockNo <= 9; ++blockNo) {
        SCOPED_TRACE(blockNo);
        std::string bad = good;
        // Changes one bit in the block's first byte and leaves its check alone, so the failure
        // falls in exactly this block.
        bad[starts[blockNo - 1]] ^= 0x01;
        const std::string path = (dir.path() / "bad.gpr").string();
        spit(path, bad);
        CReadGPRSKVR g;
        // Neither 99 nor 33 occurs in the fixture, which holds 6 and -20, so a field shows whether
        // its block was taken over.
        g.period_h = 99;
        g.timeZone_q = 33;
        EXPECT_FALSE(readImage(g, path, kExtended));
        // The period is in block 3. A fault in blocks 1 to 3 stops the read before it is stored;
        // from block 4 on it has already been taken.
        EXPECT_EQ(g.period_h, blockNo <= 3 ? 99u : 6u);
        // The time zone is in block 8, so only a fault in block 9 comes late enough for -20 to be
        // stored.
        EXPECT_EQ(g.timeZone_q, blockNo <= 8 ? 33 : -20);
        EXPECT_EQ(text(g.apnServer, 25), blockNo == 1 ? "" : "internet.apn");
    }
    // Nothing at all, a header one byte short, a header alone, a cut inside block 1, and a layout
    // 1 file lacking its last byte.
    for (const size_t size : {size_t(0), size_t(25), size_t(26), size_t(100), size_t(351)}) {
        SCOPED_TRACE(size);
        const std::string path = (dir.path() / "short.gpr").string();
        spit(path, good.substr(0, size));
        CReadGPRSKVR g;
        EXPECT_FALSE(readImage(g, path, kExtended));
    }
}

TEST(GprsImage, TimeZoneChoicesRunInQuarterHours) {
    // 48 quarter hours on each side of zero, plus zero itself.
    EXPECT_EQ(kGprsTimeZones, 97);
    struct Case {
        int entry;
        const char* text;
        int stored;
    };
    // An entry is the stored value plus 48: 28 gives -20, or -5 hours, and 70 gives 22, or 5.5
    // hours. Entry 47 matters because its hour part is 0 and the minus sign must still be shown.
    const Case cases[] = {{0, "-12:00", -48}, {28, "-05:00", -20}, {47, "-00:15", -1}, {48, "+00:00", 0},
                          {70, "+05:30", 22}, {96, "+12:00", 48}};
    for (const Case& c : cases) {
        EXPECT_EQ(GprsTimeZoneText(c.entry), c.text);
        EXPECT_EQ(GprsTimeZoneValue(c.entry), c.stored);
        EXPECT_EQ(GprsTimeZoneEntry(c.stored), c.entry);
    }
    // Stored values out of range go to the nearest end of the list.
    EXPECT_EQ(GprsTimeZoneEntry(-100), 0);
    EXPECT_EQ(GprsTimeZoneEntry(100), 96);
}

TEST(GprsImage, AnAddressOfFifteenCharactersEndsInZeroBytes) {
    fxtest::TempDir dir;
    CReadGPRSKVR g;
    // The image is built from nothing, so the header must be set first; its version text chooses
    // the layout written.
    g.SetHeader("0000000000", "FW", "000001", 0);
    KvrSetText(g.ftpServer, sizeof g.ftpServer, "255.255.255.255");
    const std::string out = (dir.path() / "ftp.gpr").string();
    ASSERT_TRUE(writeImage(g, out, kExtended));
    // The address opens block 2, after the 26-byte header and the 76 bytes of block 1. Fifteen
    // characters leave three zero bytes in the 18-byte field.
    EXPECT_EQ(slurp(out).substr(26 + 76, 18), std::string("255.255.255.255\0\0\0", 18));
}

TEST(GprsImage, TheFormFollowsTheLayoutAndRefusesWhatCannotBeStored) {
    fxtest::TempDir dir;
    CReadGPRSKVR g0;
    ASSERT_TRUE(readImage(g0, fixture("layout0.gpr"), kPlainModel));
    GprsForm f0 = GprsFormOf(g0);
    EXPECT_TRUE(f0.ftpEnabled);
    // In layout 0 FTP shows as enabled but its box can't be changed, and the synchronisation
    // controls are off.
    EXPECT_FALSE(f0.ftpBoxEnabled);
    EXPECT_FALSE(f0.syncControlsEnabled);
    EXPECT_EQ(f0.apnPassword, "apnsecret");
    EXPECT_EQ(f0.period_h, 6);
    EXPECT_FALSE(f0.firstTransferValid); // the fixture's word names month 13
    // A null error pointer is allowed, both here on refusal and below on success.
    EXPECT_FALSE(StoreGprsForm(f0, g0, nullptr));
    f0.firstTransfer = {2025, 6, 1, 0, 0, 0};
    f0.firstTransferValid = true;
    // Synchronisation values entered for layout 0 don't make the store fail; they just never reach
    // the file.
    f0.syncEnabled = true;
    f0.host1 = "ignored";
    ASSERT_TRUE(StoreGprsForm(f0, g0, nullptr));
    const std::string out0 = (dir.path() / "l0.gpr").string();
    ASSERT_TRUE(writeImage(g0, out0, kPlainModel));
    EXPECT_EQ(slurp(out0).size(), 168u); // no synchronisation blocks

    CReadGPRSKVR g;
    ASSERT_TRUE(readImage(g, fixture("layout1.gpr"), kExtended));
    GprsForm f = GprsFormOf(g);
    EXPECT_TRUE(f.syncControlsEnabled);
    EXPECT_EQ(f.timeZoneEntry, 28);
    EXPECT_EQ(f.host1, "pool.ntp.example");
    // Changes the form and the image together: the host text appears in the form, while the word
    // goes straight into the image, from 0x0102 to 7.
    UseDefaultHosts(g, f);
    EXPECT_EQ(f.host1, "default1.example");
    EXPECT_EQ(g.syncHost[0].word, 7u);
    f.ftpServer = "255.255.255.255";
    f.timeZoneEntry = 70;
    f.firstTransfer = {2024, 3, 1, 10, 20, 30};
    f.firstTransferValid = true;
    ASSERT_TRUE(StoreGprsForm(f, g, nullptr));
    // Entry 70 less 48 is stored as 22 quarter hours.
    EXPECT_EQ(g.timeZone_q, 22);
    EXPECT_EQ(g.firstTransfer, 2160239902u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g.ftpServer), 18), std::string("255.255.255.255\0\0\0", 18));
    struct Bad {
        // A plain function pointer is enough because the lambdas below capture nothing.
        const char* name;
        void (*spoil)(GprsForm&);
    };
    // The periods 0 and 25 are the nearest values outside the accepted range on either side.
    const Bad bad[] = {
        {"period 0", [](GprsForm& x) { x.period_h = 0; }},
        {"period 25", [](GprsForm& x) { x.period_h = 25; }},
        {"picker without a value", [](GprsForm& x) { x.firstTransferValid = false; }},
        {"no calendar date", [](GprsForm& x) { x.firstTransfer.month = 13; }},
        {"address", [](GprsForm& x) { x.ftpServer = "256.1.1.1"; }},
    };
    for (const Bad& b : bad) {
        // Each case starts from a fresh copy of the accepted form, so exactly one fault is
        // present.
        GprsForm spoilt = f;
        b.spoil(spoilt);
        // A valid change goes along with the fault: if the form were stored field by field before
        // being checked, this text would reach the image.
        spoilt.apnServer = "changed";
        std::string error;
        EXPECT_FALSE(StoreGprsForm(spoilt, g, &error)) << b.name;
        EXPECT_FALSE(error.empty()) << b.name;
        EXPECT_EQ(text(g.apnServer, 25), "internet.apn") << b.name;
    }
}
