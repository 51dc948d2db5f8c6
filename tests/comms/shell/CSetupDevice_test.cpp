/*
 * Checks that a device's setup block survives being read from one configuration file and written
 * to another, and that the factory picks a class by family name. Load starts with the reader on
 * the block's name and leaves it just past the closing brace, so the caller can go on reading the
 * enclosing block. Save writes the kept entries at the output's current depth.
 */
#include "comms/shell/CCfgFile.h"
#include "comms/shell/CSetupDevice.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Covers escaped quotes and backslashes, a nested block and a value after it, whose order must
// hold. The indentation is already that of a block one level deep, so the saved text can match
// exactly.
const char kBlock[] = "  SpecificDeviceParams\r\n"
                      "  {\r\n"
                      "    MemType = \"2\"\r\n"
                      "    Note = \"a \\\"b\\\" \\\\ c\"\r\n"
                      "    Changes\r\n"
                      "    {\r\n"
                      "      Summer = \"T\"\r\n"
                      "    }\r\n"
                      "    KVRType = \"-1\"\r\n"
                      "  }\r\n";

} // namespace

TEST(SetupDeviceBase, KeepsItsBlockUnchanged) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "in.cfg", std::string("Device\r\n{\r\n") + kBlock + "}\r\n");
    CCfgFile in(32768);
    ASSERT_TRUE(in.OpenRead((dir / "in.cfg").string()));
    ASSERT_TRUE(in.ReadNext());
    ASSERT_TRUE(in.ReadNext());
    ASSERT_EQ(in.Name(), "SpecificDeviceParams");
    CSetupDevice setup;
    ASSERT_TRUE(setup.Load(in));
    ASSERT_TRUE(in.ReadNext());
    EXPECT_EQ(in.TokenKind(), CfgTokenEndBlock);

    CCfgFile out(32768);
    ASSERT_TRUE(out.OpenWrite((dir / "out.cfg").string()));
    out.BeginBlock("Device");
    EXPECT_TRUE(setup.Save(out));
    out.EndBlock();
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(fxtest::readText(dir / "out.cfg"), std::string("Device\r\n{\r\n") + kBlock + "}\r\n");
}

TEST(SetupDeviceBase, UnclosedBlockKeepsWhatWasRead) {
    fxtest::TempDir dir;
    // The block is never closed, so Load fails, yet A is kept and Save writes a complete block
    // around it.
    fxtest::writeText(dir / "in.cfg", "SpecificDeviceParams\r\n{\r\nA = \"1\"\r\n# bad\r\n");
    CCfgFile in(256);
    ASSERT_TRUE(in.OpenRead((dir / "in.cfg").string()));
    ASSERT_TRUE(in.ReadNext());
    CSetupDevice setup;
    EXPECT_FALSE(setup.Load(in));
    CCfgFile out(256);
    ASSERT_TRUE(out.OpenWrite((dir / "out.cfg").string()));
    setup.Save(out);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(fxtest::readText(dir / "out.cfg"), "SpecificDeviceParams\r\n{\r\n  A = \"1\"\r\n}\r\n");
}

namespace {
struct FakeKvr : CSetupDevice {};
} // namespace

TEST(SetupDeviceFactory, FamiliesByTheirNames) {
    // Registration goes by text id, creation by name: "KVR" is text 6000.
    RegisterSetupDevice(6000, [] { return std::make_unique<FakeKvr>(); });
    EXPECT_NE(dynamic_cast<FakeKvr*>(CreateSetupDevice("KVR").get()), nullptr);
    // Families without a registered class, text 6003 and unknown names get the base object.
    for (const char* name : {"MRXC", "MRXD", "Kolvane", "Other", "kvr", ""}) {
        auto made = CreateSetupDevice(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(dynamic_cast<FakeKvr*>(made.get()), nullptr) << name;
    }
    // A null creator withdraws the registration, so later tests get the base class again.
    RegisterSetupDevice(6000, nullptr);
    EXPECT_EQ(dynamic_cast<FakeKvr*>(CreateSetupDevice("KVR").get()), nullptr);
}
