/*
 * Checks GUID text, download settings, communication parameters and whole device records against
 * literal configuration text. Load tests go through Reader, which puts the text in a temporary
 * file and reads the opening token of the block, because each Load expects to be called with that
 * token current and then consumes the block up to its closing brace. Save tests go through
 * written, which hands back the bytes of a closed file. Setters and loaders are tested apart
 * because they do not apply the same limits to the same field.
 */
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CCfgFile.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/CSetupDevice.h"
#include "comms/shell/DeviceGuid.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes with `write`, answers the bytes.
template <class F>
std::string written(F write) {
    fxtest::TempDir dir;
    CCfgFile f(32768);
    EXPECT_TRUE(f.OpenWrite((dir / "o.cfg").string()));
    write(f);
    // The bytes are on disk only after a successful Close, so the file is read back after it and
    // before the temporary folder goes out of scope.
    EXPECT_TRUE(f.Close());
    return fxtest::readText(dir / "o.cfg");
}

// Opens `bytes` and reads the first token (the block the loader under test is called after).
struct Reader {
    // Declared before f, so it is destroyed after it and the folder outlives the open reader.
    fxtest::TempDir dir;
    CCfgFile f{32768};
    explicit Reader(const std::string& bytes) {
        fxtest::writeText(dir / "i.cfg", bytes);
        EXPECT_TRUE(f.OpenRead((dir / "i.cfg").string()));
        // A name line and the brace line below it come back as one token, so a single ReadNext
        // places the loader inside its block.
        EXPECT_TRUE(f.ReadNext());
        EXPECT_EQ(f.TokenKind(), CfgTokenBeginBlock);
    }
};

} // namespace

TEST(DeviceGuidText, FormatAndParse) {
    Guid g;
    g.data1 = 0x89ABCDEF; // the top bit set: no sign extension, eight digits
    g.data2 = 0x0A1B;
    g.data3 = 0xF00D;
    g.data4 = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // The fourth group takes the first two bytes of data4 (01 23) and the last group the other six
    // (45 to EF). Letters are upper case, and leading zeros stay, as in 0A1B.
    const std::string text = GuidToString(g);
    EXPECT_EQ(text, "{89ABCDEF-0A1B-F00D-0123-456789ABCDEF}");
    EXPECT_TRUE(IsGuidText(text));
    EXPECT_EQ(GuidFromString(text), g);
    // In order: a lower-case digit, no braces, one digit short, a plus in place of a dash, one
    // digit too many, and empty text. Parsing any of them gives the zero GUID, which callers can
    // test with isZero.
    const char* bad[] = {"{89ABCDEf-0A1B-F00D-0123-456789ABCDEF}", "89ABCDEF-0A1B-F00D-0123-456789ABCDEF",
                         "{89ABCDEF-0A1B-F00D-0123-456789ABCDE}", "{89ABCDEF+0A1B-F00D-0123-456789ABCDEF}",
                         "{89ABCDEF-0A1B-F00D-0123-456789ABCDEFG}", ""};
    for (const char* t : bad) {
        EXPECT_FALSE(IsGuidText(t)) << t;
        EXPECT_TRUE(GuidFromString(t).isZero()) << t;
    }
    const Guid a = NewGuid(), b = NewGuid();
    EXPECT_FALSE(a.isZero());
    EXPECT_NE(a, b);
    EXPECT_TRUE(IsGuidText(GuidToString(a)));
}

TEST(DownloadSettings, DefaultsSettersAndCopy) {
    CCfgDeviceDownload d;
    EXPECT_EQ(d.GetSavePath(), "");
    EXPECT_EQ(d.GetAutomaticDownLoad(), 1);
    EXPECT_EQ(d.GetGroupWeekly(), 1);
    EXPECT_EQ(d.GetSincronize(), 1);
    EXPECT_EQ(d.GetSaveWritePassword(), 0);
    EXPECT_EQ(d.GetIdentifier(), "");
    EXPECT_EQ(d.GetDownLoadType(), 2);
    EXPECT_EQ(d.GetDownLoadValue(), 0);
    EXPECT_EQ(d.GetInterval1(), 0);
    EXPECT_EQ(d.GetInterval2(), 0);
    EXPECT_EQ(d.GetRetries(), 3);
    EXPECT_EQ(d.GetFilesToDownload(), 31);
    // A new object already carries a GUID of its own, before anything is loaded.
    EXPECT_FALSE(d.GetGuid().isZero());

    // The setter takes 3 but ignores 4, so the earlier value stands; it does not clamp.
    d.SetDownLoadType(3);
    d.SetDownLoadType(4);
    EXPECT_EQ(d.GetDownLoadType(), 3);
    // Retries are clamped instead: 9 becomes the upper limit, 6.
    d.SetRetries(9);
    EXPECT_EQ(d.GetRetries(), 6);
    // The setter keeps only the low byte, so 0x1234 becomes 0x34.
    d.SetFilesToDownload(0x1234);
    EXPECT_EQ(d.GetFilesToDownload(), 0x34);
    d.SetSavePath("/data/kvr");
    d.SetIntervals(22, 6);

    CCfgDeviceDownload other;
    // Copy takes over the settings but not the identity: the target keeps its own GUID, so two
    // records never end up sharing one through a copy.
    const Guid keep = other.GetGuid();
    other.Copy(d);
    EXPECT_EQ(other.GetGuid(), keep);
    EXPECT_EQ(other.GetSavePath(), "/data/kvr");
    EXPECT_EQ(other.GetInterval1(), 22);
    EXPECT_EQ(other.GetInterval2(), 6);
    EXPECT_EQ(other.GetFilesToDownload(), 0x34);
}

TEST(DownloadSettings, LoadRules) {
    // The keys mix valid, out-of-range and unknown entries. The nested block holds another block,
    // so the loader must skip by depth: stopping at the first closing brace would lose the GUID
    // key that follows.
    Reader r("DownLoadParams\r\n{\r\n"
             "  SavePath = \"C:\\\\DATA\\\\KVR\"\r\n"
             "  AutomaticDownLoad = \"F\"\r\n"
             "  GroupWeekly = \"true\"\r\n" // only a leading 'T' is true
             "  Sincronize = \"T\"\r\n"
             "  SaveWritePassword = \"Yes\"\r\n"
             "  Retries = \"9\"\r\n"
             "  DownLoadType = \"7\"\r\n"
             "  DownLoadValue = \"-1\"\r\n"
             "  FilesToDownload = \"4095\"\r\n"
             "  Identifier = \"ABCDEFGHIJ\"\r\n"
             "  Nested\r\n  {\r\n    Inner\r\n    {\r\n    }\r\n  }\r\n"
             "  Unknown = \"x\"\r\n"
             "  GUID = \"{89ABCDEF-0A1B-F00D-0123-456789ABCDEF}\"\r\n"
             "}\r\n");
    CCfgDeviceDownload d;
    ASSERT_TRUE(d.Load(r.f));
    // Each pair of backslashes in the file is an escape for one, and the loader then turns that
    // one into a forward slash.
    EXPECT_EQ(d.GetSavePath(), "C:/DATA/KVR");
    EXPECT_EQ(d.GetAutomaticDownLoad(), 0);
    EXPECT_EQ(d.GetGroupWeekly(), 0);
    EXPECT_EQ(d.GetSincronize(), 1);
    EXPECT_EQ(d.GetSaveWritePassword(), 0);
    EXPECT_EQ(d.GetRetries(), 6);
    // Load is looser than the setters: type 7 is kept although SetDownLoadType refuses 4, and 4095
    // is not cut to its low byte. Retries are still limited to 6.
    EXPECT_EQ(d.GetDownLoadType(), 7);
    EXPECT_EQ(d.GetDownLoadValue(), -1);
    EXPECT_EQ(d.GetFilesToDownload(), 4095);
    // An identifier is cut to seven characters, so ABCDEFGHIJ loads as ABCDEFG.
    EXPECT_EQ(d.GetIdentifier(), "ABCDEFG");
    EXPECT_EQ(d.GetGuidText(), "{89ABCDEF-0A1B-F00D-0123-456789ABCDEF}");
}

TEST(DownloadSettings, GuidsAndIdentifiersThatCannotStand) {
    struct Case {
        const char* guid; // nullptr: no GUID key
        const char* identifier;
        const char* wantIdentifier;
    };
    // Identifiers holding a slash, a backslash or a colon, or made of two dots, load as empty
    // text. The GUID column runs through a zero value, lower-case digits, no key at all and junk.
    const Case cases[] = {
        {"{00000000-0000-0000-0000-000000000000}", "KVR01", "KVR01"},
        {"{89abcdef-0A1B-F00D-0123-456789ABCDEF}", "../x", ""},
        {nullptr, "a\\\\b", ""}, // a\\b in the file: one backslash
        {"junk", "C:x", ""},
        {nullptr, "..", ""},
    };
    for (const auto& c : cases) {
        std::string text = "DownLoadParams\r\n{\r\n";
        if (c.guid)
            text += std::string("GUID = \"") + c.guid + "\"\r\n";
        text += std::string("Identifier = \"") + c.identifier + "\"\r\n}\r\n";
        Reader r(text);
        CCfgDeviceDownload d;
        // Taken before Load, to show that a block without a GUID key leaves the object's own GUID
        // alone. For a zero or malformed key the test only asks that the result is not zero.
        const Guid before = d.GetGuid();
        ASSERT_TRUE(d.Load(r.f));
        EXPECT_FALSE(d.GetGuid().isZero()) << c.identifier;
        if (!c.guid) {
            EXPECT_EQ(d.GetGuid(), before);
        }
        EXPECT_EQ(d.GetIdentifier(), c.wantIdentifier) << c.identifier;
    }
    // The text ends before the closing brace, and Load reports that as failure even though the key
    // it did read was valid.
    Reader unclosed("DownLoadParams\r\n{\r\nRetries = \"2\"\r\n");
    CCfgDeviceDownload d;
    EXPECT_FALSE(d.Load(unclosed.f));
}

TEST(DeviceRecord, FamiliesAndDefaults) {
    struct Case {
        int family;
        const char* type;
        const char* init;
    };
    // Family 9 lies outside the known range and falls back to KVR. Only MRXC has extra modem
    // registers in its init string, and Other has no init string.
    const Case cases[] = {{0, "KVR", "X1 V1 S0=0"},  {1, "MRXC", "X1 V1 S0=0 S7=200 S19=15"},
                          {2, "MRXD", "X1 V1 S0=0"}, {3, "Kolvane", "X1 V1 S0=0"},
                          {4, "Other", ""},          {9, "KVR", "X1 V1 S0=0"}};
    for (const auto& c : cases) {
        CCfgDevice d(c.family);
        EXPECT_EQ(d.GetType(), c.type) << c.family;
        EXPECT_EQ(d.CommPar().InitString, c.init) << c.family;
        EXPECT_EQ(d.CommPar().Speed, 9600);
        EXPECT_EQ(d.CommPar().Comm, 1);
        EXPECT_EQ(d.CommPar().DataBits, 8);
        EXPECT_EQ(d.CommPar().StopBits, 1);
        EXPECT_EQ(d.CommPar().Parity, 0);
        EXPECT_FALSE(d.CommPar().PhoneActive);
        // The constructor leaves the family's parameter object unset; it has to be attached later,
        // by SetSpecific or by Load.
        EXPECT_EQ(d.Specific(), nullptr);
        EXPECT_EQ(d.GetAddress(), 0);
    }
    CCfgDevice kvr(0);
    kvr.CommPar().Speed = 38400;
    kvr.CommPar().DataBits = 7;
    kvr.SetType("KVR-Rudo"); // the first three characters decide
    // For a KVR type the call puts the line settings back, speed 38400 to 9600 and data bits 7 to
    // 8. For the MRXD record below, the same call leaves the speed at 38400.
    kvr.SetDefaultCommPar();
    EXPECT_EQ(kvr.CommPar().Speed, 9600);
    EXPECT_EQ(kvr.CommPar().DataBits, 8);
    CCfgDevice mrxd(2);
    mrxd.CommPar().Speed = 38400;
    mrxd.SetDefaultCommPar();
    EXPECT_EQ(mrxd.CommPar().Speed, 38400);
}

TEST(DeviceRecord, CommParamsOrderAndOmittedZeros) {
    CCfgDeviceCommPar p;
    p.Speed = 0;
    p.Comm = 3;
    p.PhoneActive = true;
    p.PhoneNumber = "0034 93 123";
    p.InitString = "X1 V1 S0=0";
    p.StopBits = 0;
    p.DataBits = 8;
    p.Parity = 0;
    p.EnableHalfDuplex = true;
    // Speed, StopBits and Parity are 0 and leave no line at all, while the other keys follow in a
    // fixed order that the exact comparison pins down.
    const std::string bytes = written([&](CCfgFile& f) { p.Save(f); });
    EXPECT_EQ(bytes, "CommPortParams\r\n{\r\n"
                     "  Comm = \"3\"\r\n"
                     "  PhoneActive = \"T\"\r\n"
                     "  PhoneNumber = \"0034 93 123\"\r\n"
                     "  InitString = \"X1 V1 S0=0\"\r\n"
                     "  DataBits = \"8\"\r\n"
                     "  EnableHalfDuplex = \"T\"\r\n"
                     "}\r\n");
    // Omitted zeros reload with the range defaults.
    Reader r(bytes);
    CCfgDeviceCommPar q;
    ASSERT_TRUE(q.Load(r.f));
    // A zero therefore does not survive a round trip here: speed 0 comes back as 4800 and stop
    // bits 0 as 1. Parity returns as 0 because that is also its default.
    EXPECT_EQ(q.Speed, 4800);
    EXPECT_EQ(q.StopBits, 1);
    EXPECT_EQ(q.DataBits, 8);
    EXPECT_EQ(q.Parity, 0);
    EXPECT_EQ(q.Comm, 3);
    EXPECT_TRUE(q.PhoneActive);
    EXPECT_TRUE(q.EnableHalfDuplex);
    EXPECT_EQ(q.PhoneNumber, "0034 93 123");
}

TEST(DeviceRecord, CommParamsClampOnLoad) {
    struct Case {
        const char* keys;
        int speed, comm, stop, data, parity;
    };
    // A value out of range goes to the default, not to the nearest limit: Comm 40 becomes 1
    // although 32 is accepted, and Parity 5 becomes 0 although 2 is accepted. Missing keys get the
    // same defaults, so DataBits is 7 here and not the 8 of a new device record.
    const Case cases[] = {
        {"Speed = \"2400\"\r\nComm = \"40\"\r\nDataBits = \"6\"\r\nParity = \"5\"\r\nStopBits = \"3\"\r\n", 4800, 1, 1, 7, 0},
        {"Speed = \"1200\"\r\nComm = \"0\"\r\n", 4800, 1, 1, 7, 0},
        {"Speed = \"38400\"\r\nComm = \"32\"\r\nStopBits = \"2\"\r\nDataBits = \"7\"\r\nParity = \"2\"\r\n", 38400, 32, 2, 7, 2},
        {"Speed = \"19200\"\r\nComm = \"-1\"\r\nParity = \"-1\"\r\n", 19200, 1, 1, 7, 0},
    };
    for (const auto& c : cases) {
        // Every case also carries an unknown block before the closing brace, which the loader has
        // to step over.
        Reader r(std::string("CommPortParams\r\n{\r\n") + c.keys + "Junk\r\n{\r\n}\r\n}\r\n");
        CCfgDeviceCommPar p;
        ASSERT_TRUE(p.Load(r.f)) << c.keys;
        EXPECT_EQ(p.Speed, c.speed) << c.keys;
        EXPECT_EQ(p.Comm, c.comm) << c.keys;
        EXPECT_EQ(p.StopBits, c.stop) << c.keys;
        EXPECT_EQ(p.DataBits, c.data) << c.keys;
        EXPECT_EQ(p.Parity, c.parity) << c.keys;
    }
    // The phone number is cut to 63 characters, without making the load fail.
    Reader longText("CommPortParams\r\n{\r\nPhoneNumber = \"" + std::string(100, '9') + "\"\r\n}\r\n");
    CCfgDeviceCommPar p;
    ASSERT_TRUE(longText.f.TokenKind() == CfgTokenBeginBlock && p.Load(longText.f));
    EXPECT_EQ(p.PhoneNumber, std::string(63, '9'));
}

TEST(DeviceRecord, TypeDecidesWhetherTheBlockLoads) {
    // The After key stands outside the device block and serves as a marker of where the reader
    // stops.
    const std::string tail = "  Address = \"7\"\r\n  SpecificDeviceParams\r\n  {\r\n    MemType = \"1\"\r\n  }\r\n}\r\n"
                             "After = \"1\"\r\n";
    for (const char* type : {"KVR", "MRXC", "MRXD", "Kolvane", "Other", "Unknown"}) {
        Reader r(std::string("Device\r\n{\r\n  Name = \"N\"\r\n  Type = \"") + type + "\"\r\n" + tail);
        CCfgDevice d;
        // Other is the type a family 4 record gets from its constructor, yet Load refuses it just
        // like a type it has never seen.
        const bool known = std::string(type) != "Other" && std::string(type) != "Unknown";
        EXPECT_EQ(d.Load(r.f), known) << type;
        if (known) {
            EXPECT_EQ(d.GetType(), type);
            EXPECT_EQ(d.GetAddress(), 7);
            EXPECT_NE(d.Specific(), nullptr);
        }
        // Either way the reader stands after the device's block.
        ASSERT_TRUE(r.f.ReadNext()) << type;
        // A refused block must still be consumed to its closing brace; otherwise the caller would
        // take the rest of the device's keys for its own and lose its place in the file.
        EXPECT_TRUE(r.f.IsKey("After")) << type;
    }
}
