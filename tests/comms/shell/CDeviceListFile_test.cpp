/*
 * Writes device lists as text into a temporary folder, loads them into a DeviceList, checks the
 * devices, and saves them again to compare the file with what went in. The text comes from kKvr,
 * device() and root(), whose layout has to match the writer's output to the byte. Load and Save
 * share one CDeviceListFile object, because what Load found decides whether the next Save keeps
 * the old file as .bak, or writes at all. The group list, the current language and the log pointer
 * are global, so tests that touch them have to put them back.
 */
#include "comms/shell/CCfgDevice.h"
#include "comms/shell/CDeviceListFile.h"
#include "comms/shell/CHistoricFile.h"
#include "comms/shell/CResourceSource.h"

#include "platform/files.h"
#include "platform/messages.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Has to come back from a save byte for byte, so the indentation, key order and CR LF are test
// data too. It holds what a careless reader or writer would spoil: escaped quotes in a value, the
// single byte E9 that is not valid UTF-8, a Parity line, and a block nested inside
// SpecificDeviceParams.
const char kKvr[] = "  Device\r\n"
                    "  {\r\n"
                    "    Group = \"Substation \\\"North\\\"\"\r\n"
                    "    Name = \"Feeder 1\"\r\n"
                    "    Description = \"Caf\xE9 line\"\r\n"
                    "    Type = \"KVR\"\r\n"
                    "    Address = \"12\"\r\n"
                    "    CommPortParams\r\n"
                    "    {\r\n"
                    "      Speed = \"19200\"\r\n"
                    "      Comm = \"2\"\r\n"
                    "      PhoneActive = \"T\"\r\n"
                    "      PhoneNumber = \"555 0100\"\r\n"
                    "      InitString = \"X1 V1 S0=0\"\r\n"
                    "      StopBits = \"1\"\r\n"
                    "      DataBits = \"8\"\r\n"
                    "      Parity = \"2\"\r\n"
                    "      EnableHalfDuplex = \"F\"\r\n"
                    "    }\r\n"
                    "    DownLoadParams\r\n"
                    "    {\r\n"
                    "      SavePath = \"/data/north\"\r\n"
                    "      AutomaticDownLoad = \"T\"\r\n"
                    "      GroupWeekly = \"F\"\r\n"
                    "      Interval1 = \"22\"\r\n"
                    "      Interval2 = \"6\"\r\n"
                    "      DownLoadType = \"0\"\r\n"
                    "      DownLoadValue = \"3\"\r\n"
                    "      Retries = \"2\"\r\n"
                    "      Identifier = \"NORTH1\"\r\n"
                    "      Sincronize = \"T\"\r\n"
                    "      SaveWritePassword = \"F\"\r\n"
                    "      FilesToDownload = \"7\"\r\n"
                    "      GUID = \"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\"\r\n"
                    "    }\r\n"
                    "    SpecificDeviceParams\r\n"
                    "    {\r\n"
                    "      MemType = \"2\"\r\n"
                    "      KVRType = \"1\"\r\n"
                    "      Changes\r\n"
                    "      {\r\n"
                    "        Summer = \"T\"\r\n"
                    "      }\r\n"
                    "    }\r\n"
                    "  }\r\n";

// Group and name go in as they are, so a caller who wants a quote in one must pass it already
// escaped. There is no Parity line, and the tests that compare saved bytes expect a device loaded
// without one to be written without one.
std::string device(const std::string& group, const std::string& name, const std::string& type, const char* guid) {
    return "  Device\r\n  {\r\n    Group = \"" + group + "\"\r\n    Name = \"" + name + "\"\r\n" +
           "    Description = \"\"\r\n    Type = \"" + type + "\"\r\n    Address = \"1\"\r\n" +
           "    CommPortParams\r\n    {\r\n      Speed = \"9600\"\r\n      Comm = \"1\"\r\n" +
           "      PhoneActive = \"F\"\r\n      PhoneNumber = \"\"\r\n      InitString = \"X1 V1 S0=0\"\r\n" +
           "      StopBits = \"1\"\r\n      DataBits = \"8\"\r\n      EnableHalfDuplex = \"F\"\r\n    }\r\n" +
           "    DownLoadParams\r\n    {\r\n      SavePath = \"\"\r\n      AutomaticDownLoad = \"T\"\r\n" +
           "      GroupWeekly = \"T\"\r\n      Interval1 = \"0\"\r\n      Interval2 = \"0\"\r\n" +
           "      DownLoadType = \"2\"\r\n      DownLoadValue = \"0\"\r\n      Retries = \"3\"\r\n" +
           "      Identifier = \"\"\r\n      Sincronize = \"T\"\r\n      SaveWritePassword = \"F\"\r\n" +
           "      FilesToDownload = \"31\"\r\n      GUID = \"" + guid + "\"\r\n    }\r\n" +
           "    SpecificDeviceParams\r\n    {\r\n    }\r\n  }\r\n";
}

// None of the three is all zeros, because a device with a zero GUID gets a new one at load and
// could not be saved unchanged.
const char kGuid1[] = "{00000000-0000-0000-0000-000000000001}";
const char kGuid2[] = "{00000000-0000-0000-0000-000000000002}";
const char kGuid3[] = "{00000000-0000-0000-0000-000000000003}";

// The closing brace follows the body directly, so the body has to end with its own CR LF.
std::string root(const std::string& body) { return "DialmarkCfg\r\n{\r\n" + body + "}\r\n"; }

// Built anew for each test, so the folder and the device list start empty; only global state needs
// SetUp and TearDown.
struct ListFixture : ::testing::Test {
    fxtest::TempDir dir;
    // Uses dir, so it must stay declared after it: members are initialized in order of
    // declaration.
    std::string path = (dir / "DIALMARK.CFG").string();
    DeviceList devices;
    // The group list outlives a test, and some tests compare it as a whole, so groups left by an
    // earlier test would make them fail.
    void SetUp() override { DeviceGroups().clear(); }
    // Runs even when an ASSERT ends the test early, so the Spanish texts of one test do not reach
    // the next.
    void TearDown() override { GetResourceSource()->LoadLanguage(1033); }
};

using DeviceListFile = ListFixture;

} // namespace

TEST_F(DeviceListFile, LoadsAndSavesByteIdentical) {
    // The group is passed with its backslashes, as it stands in kKvr. Both devices then read back
    // the same unescaped name, which is why one group is expected for two devices.
    const std::string bytes = root(kKvr + device("Substation \\\"North\\\"", "Meter", "MRXD", kGuid2));
    fxtest::writeText(path, bytes);
    CDeviceListFile file(path);
    ASSERT_TRUE(file.Load(devices));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(file.LoadedWhole());
    EXPECT_EQ(devices[0]->GetGroup(), "Substation \"North\"");
    EXPECT_EQ(devices[0]->GetDescription(), "Caf\xE9 line");
    EXPECT_EQ(devices[0]->CommPar().Parity, 2);
    EXPECT_EQ(devices[0]->Download().GetIdentifier(), "NORTH1");
    EXPECT_EQ(devices[1]->GetType(), "MRXD");
    EXPECT_EQ(DeviceGroups(), (std::vector<std::string>{"Substation \"North\""}));
    // With the old file gone, the bytes compared below can only come from Save.
    std::filesystem::remove(path);
    ASSERT_TRUE(file.Save(devices));
    EXPECT_EQ(fxtest::readText(path), bytes);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
}

TEST_F(DeviceListFile, GroupsInOrderOfFirstAppearance) {
    // The third device names B again, which adds no entry: B, A, B gives B, A.
    fxtest::writeText(path, root(device("B", "1", "KVR", kGuid1) + device("A", "2", "MRXC", kGuid2) +
                                 device("B", "3", "Kolvane", kGuid3)));
    CDeviceListFile file(path);
    ASSERT_TRUE(file.Load(devices));
    EXPECT_EQ(devices.size(), 3u);
    EXPECT_EQ(DeviceGroups(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(DeviceListFile, ForeignBlocksAndRoots) {
    // An unknown block must be skipped together with the block nested in it. A reader that stopped
    // at the first closing brace would take the rest of Options for the end of the list and miss
    // the device. Neither the block nor the loose value makes the load count as partial.
    fxtest::writeText(path, root("  Options\r\n  {\r\n    Inner\r\n    {\r\n      A = \"1\"\r\n    }\r\n  }\r\n"
                                 "  Loose = \"x\"\r\n" +
                                 device("G", "After", "KVR", kGuid1)));
    CDeviceListFile file(path);
    ASSERT_TRUE(file.Load(devices));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->GetName(), "After");
    EXPECT_TRUE(file.LoadedWhole());

    devices.clear();
    // A well-formed device under another root name is not taken: the load fails and the list stays
    // empty.
    fxtest::writeText(path, "OtherCfg\r\n{\r\n" + device("G", "X", "KVR", kGuid1) + "}\r\n");
    EXPECT_FALSE(file.Load(devices));
    EXPECT_TRUE(devices.empty());
    CDeviceListFile missing((dir / "none.cfg").string());
    EXPECT_FALSE(missing.Load(devices));
    // A missing file fails to load but still counts as whole, since there is no old content that a
    // save could lose.
    EXPECT_TRUE(missing.LoadedWhole());
}

TEST_F(DeviceListFile, WrittenUnderSpanishLoadsUnderEnglish) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    CResourceSource* texts = GetResourceSource();
    ASSERT_TRUE(texts->LoadLanguage(3082));
    for (int family : {0, 1, 2, 3}) {
        auto d = std::make_unique<CCfgDevice>(family);
        d->SetName("dev" + std::to_string(family));
        devices.push_back(std::move(d));
    }
    EXPECT_EQ(devices[0]->GetType(), texts->LoadBytes(6000));
    // Shows that the Spanish type name really differs from the English one; with equal names the
    // test would prove nothing about the change of language.
    EXPECT_NE(devices[0]->GetType(), "KVR");
    CDeviceListFile file(path);
    ASSERT_TRUE(file.Save(devices));
    DeviceList back;
    ASSERT_TRUE(texts->LoadLanguage(1033));
    ASSERT_TRUE(file.Load(back));
    ASSERT_EQ(back.size(), 4u);
    // Indexed by family number: the devices were added as families 0 to 3, and the file keeps
    // their order.
    const char* english[] = {"KVR", "MRXC", "MRXD", "Kolvane"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back[i]->GetType(), english[i]); // kept in the current language
        EXPECT_EQ(back[i]->Download().GetGuid(), devices[i]->Download().GetGuid());
    }
    fx::files::setProgramFolder("");
}

TEST_F(DeviceListFile, SyntaxErrorKeepsTheDevicesBeforeAndTheNextSaveKeepsABackup) {
    // The line with # breaks the syntax between two well-formed devices. Reading ends there, so
    // Good is kept and Lost is not read, yet Load still returns true; only LoadedWhole tells that
    // something is missing.
    const std::string bytes = root(device("G", "Good", "KVR", kGuid1) + "  # broken\r\n" +
                                   device("G", "Lost", "KVR", kGuid2));
    fxtest::writeText(path, bytes);
    CDeviceListFile file(path);
    ASSERT_TRUE(file.Load(devices));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->GetName(), "Good");
    EXPECT_FALSE(file.LoadedWhole());
    ASSERT_TRUE(file.Save(devices));
    EXPECT_EQ(fxtest::readText(path + ".bak"), bytes);
    EXPECT_EQ(fxtest::readText(path), root(device("G", "Good", "KVR", kGuid1)));
    // Once kept, later saves leave the backup alone.
    devices.clear();
    // The list was emptied so that this save writes something new. The backup must still hold the
    // original text, as it is now the only place where Lost can be found.
    ASSERT_TRUE(file.Save(devices));
    EXPECT_EQ(fxtest::readText(path + ".bak"), bytes);
}

TEST_F(DeviceListFile, RefusedDeviceAlsoMakesABackup) {
    // A type that names no known family costs only that device: unlike after a syntax error,
    // reading goes on and Next is loaded. The load still counts as partial, so the refused device
    // survives in the backup.
    const std::string bytes = root(device("G", "Odd", "Other", kGuid1) + device("G", "Next", "MRXC", kGuid2));
    fxtest::writeText(path, bytes);
    CDeviceListFile file(path);
    ASSERT_TRUE(file.Load(devices));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->GetName(), "Next");
    EXPECT_FALSE(file.LoadedWhole());
    ASSERT_TRUE(file.Save(devices));
    EXPECT_EQ(fxtest::readText(path + ".bak"), bytes);
}

TEST_F(DeviceListFile, ZeroGuidAndUnsafeIdentifier) {
    std::string text = device("G", "Z", "KVR", "{00000000-0000-0000-0000-000000000000}");
    const std::string from = "Identifier = \"\"";
    // The searched text must match device() exactly: if it were not found, replace would throw
    // std::out_of_range.
    text.replace(text.find(from), from.size(), "Identifier = \"../x\"");
    fxtest::writeText(path, root(text + device("G", "Y", "KVR", "{00000000-0000-0000-0000-000000000000}")));
    CDeviceListFile file(path);
    ASSERT_TRUE(file.Load(devices));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_FALSE(devices[0]->Download().GetGuid().isZero());
    // Two zero GUIDs must become two different ones, not one shared replacement.
    EXPECT_NE(devices[0]->Download().GetGuid(), devices[1]->Download().GetGuid());
    // An identifier with path parts is dropped to empty, while the device itself is kept.
    EXPECT_EQ(devices[0]->Download().GetIdentifier(), "");
}

// A handed-over list that gives two devices one GUID: the later one gets a new GUID at load, the log says so, and
// the next save keeps them apart; the first keeps its GUID (its passwords, times and files stay its own).
TEST_F(DeviceListFile, ALaterDeviceWithATakenGuidGetsANewOne) {
    // Starts the log afresh, so the line looked for below comes from this load.
    std::filesystem::remove(CHistoricFile::Path());
    CHistoricFile log;
    ASSERT_TRUE(log.Open());
    CHistoricFile* const before = g_pHistoricFile;
    // The load reports through this global pointer. It is put back before the local log is closed,
    // so that nothing later writes through it to an object that is gone.
    g_pHistoricFile = &log;
    fxtest::writeText(path, root(device("G", "First", "KVR", kGuid1) + device("G", "Second", "KVR", kGuid2) +
                                 device("G", "Copy", "KVR", kGuid1)));
    CDeviceListFile file(path);
    ASSERT_TRUE(file.Load(devices));
    g_pHistoricFile = before;
    log.Close();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0]->Download().GetGuidText(), kGuid1);
    EXPECT_EQ(devices[1]->Download().GetGuidText(), kGuid2);
    const std::string fresh = devices[2]->Download().GetGuidText();
    EXPECT_NE(fresh, kGuid1);
    EXPECT_NE(fresh, kGuid2);
    EXPECT_TRUE(IsGuidText(fresh));
    const std::string logged = fxtest::readText(CHistoricFile::Path());
    // The searched text starts at the tab, so whatever the log puts before the message does not
    // matter, and it ends with CR LF, so nothing may follow the new GUID.
    EXPECT_NE(logged.find("\tDIALMARK.CFG: the device \"Copy\" shares the GUID " + std::string(kGuid1) +
                          " of an earlier device and gets the new GUID " + fresh + "\r\n"),
              std::string::npos)
        << logged;
    ASSERT_TRUE(file.Save(devices));
    const std::string saved = fxtest::readText(path);
    // The first and the last occurrence are at the same place, so the GUID no longer stands in the
    // file twice.
    EXPECT_EQ(saved.find(kGuid1), saved.rfind(kGuid1));
    EXPECT_NE(saved.find(fresh), std::string::npos);
    // Nothing beside the list file.
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // No .bak either: replacing a GUID does not make the load a partial one.
    EXPECT_EQ(entries, 1u);
}

namespace {
// Ends the process on the spot, with no destructors run, as a crash would. Status 3 tells the
// parent that the hook was reached.
void dieBeforeRename(const std::string&) { _exit(3); }
} // namespace

TEST_F(DeviceListFile, SaveStoppedBeforeTheRenameLeavesTheOldFile) {
    const std::string bytes = root(device("G", "Old", "KVR", kGuid1));
    fxtest::writeText(path, bytes);
    CDeviceListFile file(path);
    ASSERT_TRUE(file.Load(devices));
    // Makes the new content differ from the old, so that a file already overwritten would show.
    devices.push_back(std::make_unique<CCfgDevice>(2));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child only; the parent's later saves run without the hook.
        fx::files::testing::setBeforeRenameHook(dieBeforeRename);
        file.Save(devices);
        // Reached only if Save returns, which means the hook was not called; the parent then sees
        // 0 instead of 3. It also keeps the child from going on with the remaining tests.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(fxtest::readText(path), bytes);
}

TEST_F(DeviceListFile, FailedSaveIsReported) {
    fx::messages::Recorder recorder(fx::messages::Answer::Ok);
    // The parent folder does not exist, so the file cannot be created. The user must get exactly
    // one message, and it must name the path.
    CDeviceListFile file((dir / "missing" / "DIALMARK.CFG").string());
    EXPECT_FALSE(file.Save(devices));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].text.find("missing"), std::string::npos);
    EXPECT_EQ(recorder.messages[0].caption, "Dialmark");
}

TEST_F(DeviceListFile, DefaultPathIsInTheDataFolder) {
    CDeviceListFile file;
    EXPECT_EQ(std::filesystem::path(file.Path()).parent_path(), std::filesystem::path(fx::files::dataFolder()));
    EXPECT_EQ(std::filesystem::path(file.Path()).filename(), "DIALMARK.CFG");
}

// DIALMARK.CFG in each state a user may leave it, loaded and saved by another user than root (root reads a file of
// mode 000): the devices read, what the user is told, and what the next save writes. No device is lost.
TEST_F(DeviceListFile, AListInAnyStateIsNeverLost) {
    const std::string two = root(device("G", "One", "KVR", kGuid1) + device("G", "Two", "MRXC", kGuid2));
    std::string lf;
    for (char c : two)
        if (c != '\r')
            lf += c;
    struct Case {
        const char* what;
        fxtest::Left left;
        size_t devices;      // as loaded
        std::string notice;  // the message shown ("" for none)
        bool saved;          // else the file stays byte for byte
        bool backup;         // the save keeps the old file as .bak
    };
    // Starts with the parenthesis that closes the cause, which each case puts before it.
    const std::string unsaved = "): it is left as it is, and changes to the list are not saved.";
    auto partial = [&](int read) {
        return "DIALMARK.CFG was not read whole (" + std::to_string(read) + " device(s) read); the old file is kept as " +
               path + ".bak when the list is next saved.";
    };
    // The cut falls inside the second device. If the first takes D bytes, the second takes D + 1
    // and the root 19 more, so half the text plus 40 is D + 50. The first device ends at D + 16,
    // which leaves 34 bytes of the second, just past its Group line: one device is read. LF line
    // ends and a byte-order mark count as read whole, so they bring neither a message nor a
    // backup.
    const Case cases[] = {
        {"missing", {}, 0, "", true, false},
        {"whole", {two}, 2, "", true, false},
        {"unreadable", {two, 0}, 0,
         "The device list " + path + " cannot be read (" + std::strerror(EACCES) + unsaved, false, false},
        {"a folder in its place", {std::nullopt, 0, true}, 0,
         "The device list " + path + " cannot be read (it is a folder" + unsaved, false, false},
        {"cut", {two.substr(0, two.size() / 2 + 40)}, 1, partial(1), true, true},
        {"garbage", {std::string("\x01\x02{{ }} \"\n")}, 0, partial(0), true, true},
        {"LF line ends", {lf}, 2, "", true, false},
        {"a byte-order mark", {"\xEF\xBB\xBF" + two}, 2, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fxtest::leave(path, c.left);
        // The lambda returns what went wrong as text instead of using expectations; an empty
        // string means that all agreed.
        const std::string result = fxtest::asAnotherUser(
            [&]() -> std::string {
                fx::messages::Recorder recorder(fx::messages::Answer::Ok);
                CDeviceListFile file(path);
                DeviceList loaded;
                file.Load(loaded);
                // Called whatever Load returned: for a list that could not be read, it is Save
                // that has to refuse, or an empty list would replace the user's devices.
                const bool saved = file.Save(loaded);
                std::string wrong;
                if (loaded.size() != c.devices)
                    wrong += std::to_string(loaded.size()) + " devices; ";
                if (saved != c.saved)
                    wrong += saved ? "saved; " : "not saved; ";
                std::string told;
                // All messages are joined, so an extra one fails the comparison just as a wrong
                // one does.
                for (const auto& m : recorder.messages)
                    told += m.text;
                if (told != c.notice)
                    wrong += "told \"" + told + "\"";
                return wrong;
            },
            {dir.path()});
        EXPECT_EQ(result, "");
        if (c.left.folder) {
            // The entry inside is still there, so the folder was neither replaced nor emptied.
            EXPECT_TRUE(std::filesystem::exists(path + "/inner"));
        } else if (!c.saved) {
            EXPECT_EQ(fxtest::readText(path), *c.left.bytes);
        } else {
            // A new object reads what was saved. Even after a cut or garbage file the result must
            // load whole, with just the devices that had been read.
            CDeviceListFile file(path);
            DeviceList back;
            EXPECT_TRUE(file.Load(back));
            EXPECT_TRUE(file.LoadedWhole());
            EXPECT_EQ(back.size(), c.devices);
        }
        EXPECT_EQ(std::filesystem::exists(path + ".bak"), c.backup);
        if (c.backup) {
            // The backup holds the damaged text as the user left it, including the part that could
            // not be read.
            EXPECT_EQ(fxtest::readText(path + ".bak"), *c.left.bytes);
        }
    }
}
