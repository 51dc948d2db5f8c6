/*
 * Drives the registry-like store of fx::settings and checks both what is read and what lands on
 * disk. Tests plant a file, open or create a Key, act through it, then compare the file's text,
 * the counters of stats() or the messages a Recorder took. The user scope can be written, the
 * machine scope is read-only, and secrets live in a file of their own beside user.ini. Tests about
 * refused access run their accesses through fxtest::asAnotherUser and report trouble as text, with
 * an empty text for success.
 */
#include "platform/settings.h"

#include "platform/files.h"
#include "platform/messages.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace st = fx::settings;
using st::Key;
using st::Scope;

namespace {

const char* kFluxara = "Software\\Tessaly\\Fluxara";

// Asked anew at each call, so the answer follows a test that changes the environment midway.
std::string userFile() { return st::scopeFile(Scope::User); }

std::string fileText() {
    // A marker stands for a missing file, which keeps it apart from a file that is there but
    // empty.
    return std::filesystem::exists(userFile()) ? fxtest::readText(userFile()) : std::string("<none>");
}

const std::string kHeader = "; Registry of the Tessaly suite\n\n";

// The exact text expected in user.ini: the header, a section for each level of the key, and the
// values under the last. Sections are set off by an empty line, so `fluxaraValues` has to end each
// of its lines itself. Passing no values gives the key without content.
std::string tree(const std::string& fluxaraValues) {
    return kHeader + "[Software]\n\n[Software\\Tessaly]\n\n[Software\\Tessaly\\Fluxara]\n" + fluxaraValues + "\n";
}

} // namespace

TEST(Settings, ScopesLiveWhereTheEnvironmentSays) {
    EXPECT_EQ(userFile(), std::string(std::getenv("FLUXARA_CONFIG_HOME")) + "/user.ini");
    EXPECT_EQ(st::scopeFile(Scope::Machine), std::getenv("FLUXARA_SYSTEM_CONFIG"));
    unsetenv("FLUXARA_CONFIG_HOME");
    // Without its own variable the user file moves to a Tessaly folder under XDG_CONFIG_HOME.
    EXPECT_EQ(userFile(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/Tessaly/user.ini");
    unsetenv("FLUXARA_SYSTEM_CONFIG");
    // The machine file falls back to the program folder, where an installation can ship it.
    EXPECT_EQ(st::scopeFile(Scope::Machine), fx::files::programFolder() + "/machine.ini");
}

// First run against an existing key: what the key reports, what the read gives, what the file holds afterwards.
TEST(Settings, FirstRunAndExistingKeys) {
    struct Case {
        const char* what;
        // Compared byte for byte with `after`, so section order, spacing and the stored case of
        // names are part of the test.
        std::string before; // the file as found ("" for none)
        const char* path;   // opened with create
        // A read may also write: dword and string store the default they were given when the value
        // is missing, whereas readString only looks.
        std::function<std::string(const Key&)> read;
        bool createdNow;
        std::string got;
        std::string after; // the file afterwards (unchanged when equal to before)
    };
    // The default 0 is what ends up in the file when IDIOMA is missing or has another type.
    auto idioma = [](const Key& k) { return std::to_string(k.dword("IDIOMA", 0)); };
    // A DWORD is stored as eight hex digits and read as a signed 32-bit number, so ffffffff is -1.
    // A value of the wrong type is replaced by the default under the same name, so the old text or
    // number is gone afterwards. Backslashes inside a value name are doubled in the file, while
    // those in a section name separate its levels.
    const Case cases[] = {
        {"first run creates every level and stores the default", "", kFluxara, idioma, true, "0",
         tree("\"IDIOMA\"=dword:00000000\n")},
        {"existing key without the value: default written", tree(""), kFluxara, idioma, false, "0",
         tree("\"IDIOMA\"=dword:00000000\n")},
        {"existing value: read, file untouched", tree("\"IDIOMA\"=dword:00000003\n"), kFluxara, idioma, false, "3",
         tree("\"IDIOMA\"=dword:00000003\n")},
        {"signed round trip", tree("\"X1\"=dword:ffffffff\n"), kFluxara,
         [](const Key& k) { return std::to_string(k.dword("X1", 7)); }, false, "-1", tree("\"X1\"=dword:ffffffff\n")},
        {"a string where a DWORD is read counts as missing", tree("\"IDIOMA\"=\"3\"\n"), kFluxara, idioma, false,
         "0", tree("\"IDIOMA\"=dword:00000000\n")},
        {"a DWORD where a string is read counts as missing", tree("\"PATH\"=dword:00000001\n"), kFluxara,
         [](const Key& k) { return k.string("PATH", "/opt/x"); }, false, "/opt/x", tree("\"PATH\"=\"/opt/x\"\n")},
        {"names compare without case, stored case is kept", tree("\"Idioma\"=dword:00000002\n"),
         "SOFTWARE\\tessaly\\FLUXARA", idioma, false, "2", tree("\"Idioma\"=dword:00000002\n")},
        {"value names may hold '/' and '\\'", tree("\"/home/ana/a.std\"=\"1\"\n\"C:\\\\DATA\\\\B.STD\"=\"2\"\n"),
         kFluxara,
         [](const Key& k) { return *k.readString("/HOME/ana/A.std") + *k.readString("c:\\data\\b.std"); }, false,
         "12", tree("\"/home/ana/a.std\"=\"1\"\n\"C:\\\\DATA\\\\B.STD\"=\"2\"\n")},
        {"key names may hold '/' too", tree(""), "Software\\Tessaly\\Fluxara\\C:/DATA",
         [](const Key& k) { return k.string("Last", "a"); }, true, "a",
         tree("") + "[Software\\Tessaly\\Fluxara\\C:/DATA]\n\"Last\"=\"a\"\n\n"},
        {"a new sub-key below an existing one", tree("\"IDIOMA\"=dword:00000001\n"), "Software\\Tessaly\\Fluxara\\SELECTION",
         [](const Key& k) { return std::to_string(k.dword("SELECTALL", 1)); }, true, "1",
         tree("\"IDIOMA\"=dword:00000001\n") + "[Software\\Tessaly\\Fluxara\\SELECTION]\n\"SELECTALL\"=dword:00000001\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, so what the last one left has to go before the next is
        // planted.
        std::filesystem::remove(userFile());
        if (!c.before.empty())
            fxtest::writeText(userFile(), c.before);
        // The counters run on across cases, so only differences from this point mean anything.
        const auto writesBefore = st::stats().writes;
        Key key = Key::create(Scope::User, c.path);
        ASSERT_TRUE(key);
        EXPECT_EQ(key.createdNow(), c.createdNow);
        EXPECT_EQ(c.read(key), c.got);
        EXPECT_EQ(fileText(), c.after);
        // Creating the key is one write, storing a missing default another; a present value costs none.
        const bool valueWritten = c.createdNow ? true : c.before != c.after;
        EXPECT_EQ(st::stats().writes - writesBefore, (c.createdNow ? 1u : 0u) + (valueWritten ? 1u : 0u));
        // A second run finds everything in place and writes nothing.
        const auto writesNow = st::stats().writes;
        Key again = Key::create(Scope::User, c.path);
        EXPECT_FALSE(again.createdNow());
        EXPECT_EQ(c.read(again), c.got);
        EXPECT_EQ(st::stats().writes, writesNow);
    }
}

TEST(Settings, UnchangedValuesAreNotRewritten) {
    Key key = Key::create(Scope::User, kFluxara);
    ASSERT_TRUE(key.writeDword("DECIMALESV", 2));
    ASSERT_TRUE(key.writeString("EXPORTPATH", "/tmp/out"));
    struct stat before {};
    ASSERT_EQ(::stat(userFile().c_str(), &before), 0);
    // Taken after the two values are stored, so that the writes which follow are measured alone.
    const auto writes = st::stats().writes;
    // The name differs in case and the value is equal, so this counts as no change and still
    // reports success.
    EXPECT_TRUE(key.writeDword("decimalesv", 2));
    EXPECT_TRUE(key.writeString("ExportPath", "/tmp/out"));
    EXPECT_EQ(key.dword("DECIMALESV", 5), 2);
    EXPECT_EQ(key.string("EXPORTPATH", "x"), "/tmp/out");
    EXPECT_EQ(st::stats().writes, writes);
    struct stat after {};
    ASSERT_EQ(::stat(userFile().c_str(), &after), 0);
    // Replacing a file by rename gives it a new inode, so an equal number shows that not even
    // identical contents were put in its place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(key.writeDword("DECIMALESV", 3));
    // A real change costs exactly one write, which shows that the counter was not simply standing
    // still.
    EXPECT_EQ(st::stats().writes, writes + 1);
}

TEST(Settings, ReadsUseTheParsedCopyUntilTheFileChanges) {
    Key key = Key::create(Scope::User, kFluxara);
    key.writeDword("UNIDADV", 2);
    // Counted after the write, so that the hundred reads below must all be served from memory.
    const auto loads = st::stats().loads;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(key.dword("UNIDADV", 0), 2);
    EXPECT_EQ(st::stats().loads, loads);
    // Another program (or an editor) changes the file: the next read sees it.
    fxtest::writeText(userFile(), tree("\"UNIDADV\"=dword:00000004\n"));
    EXPECT_EQ(key.dword("UNIDADV", 0), 4);
    EXPECT_EQ(st::stats().loads, loads + 1);
}

TEST(Settings, TextValuesKeepEveryByte) {
    std::string all;
    // Starts at 1, leaving out the zero byte. The range takes in quotes, backslashes, line ends
    // and bytes above 127, each of which the file format has to carry through.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    Key key = Key::create(Scope::User, kFluxara);
    ASSERT_TRUE(key.writeString("ALL", all));
    ASSERT_TRUE(key.writeString("", "unnamed"));
    // The literal is split after \xF1 so that the 'a' is not taken into the hex escape. Byte 0x80
    // is the euro sign in Windows-1252 and becomes E2 82 AC in the file.
    ASSERT_TRUE(key.writeString("Se\xF1or", "Espa\xF1" "a \x80"));
    const std::string text = fileText();
    // 8-bit texts are Windows-1252 and the file is UTF-8; control bytes are escaped.
    EXPECT_NE(text.find("\"Se\xC3\xB1or\"=\"Espa\xC3\xB1" "a \xE2\x82\xAC\"\n"), std::string::npos);
    EXPECT_NE(text.find("@=\"unnamed\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"ALL\"=\"\\x01\\x02"), std::string::npos);
    // Read back from the file itself, not from the copy in memory.
    fxtest::writeText(userFile(), text + "\n");
    EXPECT_EQ(key.readString("ALL"), all);
    EXPECT_EQ(key.readString(""), "unnamed");
    // Names also compare without case beyond ASCII: 0xD1 here finds the name that was stored with
    // 0xF1.
    EXPECT_EQ(key.readString("SE\xD1OR"), "Espa\xF1" "a \x80");
}

TEST(Settings, EnumerateAndDelete) {
    Key key = Key::create(Scope::User, kFluxara);
    Key last = key.create("LASTFILES");
    ASSERT_TRUE(last);
    last.writeString("FILENAME0", "/a.std");
    last.writeString("FILENAME1", "/b.std");
    // Creating a deep path creates the level between, so THD appears in the list below although it
    // was not asked for by itself. Deep does not, because only direct children are listed.
    key.create("THD\\Deep");
    key.create("ARMONICOS");
    key.writeDword("X1", 1);
    key.writeString("path", "/p");
    // The order is that of creation, not of the alphabet.
    EXPECT_EQ(key.subKeys(), (std::vector<std::string>{"LASTFILES", "THD", "ARMONICOS"}));
    EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"X1", "path"}));
    EXPECT_EQ(key.type("PATH"), st::Type::String);
    EXPECT_EQ(key.type("x1"), st::Type::Dword);
    EXPECT_EQ(key.type("nothing"), st::Type::Missing);

    EXPECT_TRUE(key.deleteValue("PATH"));
    // Deleting what is not there succeeds, so a caller need not check first; the same goes for
    // sub-keys below.
    EXPECT_TRUE(key.deleteValue("PATH")); // already gone
    EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"X1"}));
    EXPECT_TRUE(key.deleteSubKey("thd")); // with all below it
    EXPECT_FALSE(Key::open(Scope::User, "Software\\Tessaly\\Fluxara\\THD\\Deep"));
    EXPECT_TRUE(key.deleteSubKey("THD"));
    EXPECT_EQ(key.subKeys(), (std::vector<std::string>{"LASTFILES", "ARMONICOS"}));

    // A key deleted behind a handle's back reads as missing and takes no writes.
    EXPECT_TRUE(key.deleteSubKey("LASTFILES"));
    // The handle does not keep its key alive. If the write below succeeded, it would bring back a
    // key that was deleted on purpose.
    EXPECT_FALSE(last.exists());
    EXPECT_EQ(last.readString("FILENAME0"), std::nullopt);
    EXPECT_FALSE(last.writeString("FILENAME0", "/c.std"));
    EXPECT_FALSE(Key::open(Scope::User, "Software\\Tessaly\\Fluxara\\LASTFILES"));
}

TEST(Settings, OpenDoesNotCreate) {
    // Opening a missing key gives a false handle and must not leave even an empty file behind, as
    // the next check shows.
    EXPECT_FALSE(Key::open(Scope::User, kFluxara));
    EXPECT_FALSE(std::filesystem::exists(userFile()));
    EXPECT_FALSE(Key::create(Scope::User, ""));
    // A section name takes one line of the file, so a name with a line end in it is refused.
    EXPECT_FALSE(Key::create(Scope::User, "Software\\bad\nname"));
}

TEST(Settings, MachineScopeIsReadOnlyAndNeverCreated) {
    const std::string machine = st::scopeFile(Scope::Machine);
    // Even create does not make a missing key in this scope; it acts as open does, and the file
    // does not appear.
    Key missing = Key::create(Scope::Machine, kFluxara);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(std::filesystem::exists(machine));

    const std::string text = "[Software\\Tessaly\\Fluxara]\n\"Dialmark\"=\"/opt/tessaly/dialmark\"\n";
    fxtest::writeText(machine, text);
    Key key = Key::create(Scope::Machine, "software\\tessaly\\fluxara");
    ASSERT_TRUE(key);
    EXPECT_FALSE(key.createdNow());
    EXPECT_EQ(key.readString("DIALMARK"), "/opt/tessaly/dialmark");
    // In the user scope this read would store its default; here the caller gets the 5 and the file
    // stays as it is.
    EXPECT_EQ(key.dword("Other", 5), 5); // the default, not written
    EXPECT_FALSE(key.writeString("Dialmark", "x"));
    EXPECT_FALSE(key.deleteValue("Dialmark"));
    EXPECT_FALSE(key.create("Sub"));
    EXPECT_EQ(fxtest::readText(machine), text);
    // Refused machine writes must not be diverted to the user's file either.
    EXPECT_FALSE(std::filesystem::exists(userFile()));
}

namespace {
// Runs in the child at the moment when the new contents are written but do not yet bear the real
// name.
void killAtRename(const std::string&) { ::raise(SIGKILL); }
} // namespace

// A writer killed after writing its new contents but before the rename leaves the old file as it was.
TEST(Settings, KilledWriterLeavesTheOldFile) {
    Key key = Key::create(Scope::User, kFluxara);
    ASSERT_TRUE(key.writeString("EXPORTPATH", "/old"));
    const std::string before = fileText();

    // The child inherits the open key and the parsed settings, and the hook it sets stays in its
    // own memory, so the parent's later writes go through.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fx::files::testing::setBeforeRenameHook(killAtRename);
        std::string big(1 << 20, 'x');
        // The kill comes inside this call, at its rename, so the old value must still be there
        // afterwards.
        key.writeString("EXPORTPATH", "/new");
        key.writeString("BIG", big);
        ::_exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The signal is checked too, since a crash for another reason would also count as ended by a
    // signal.
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    EXPECT_EQ(fileText(), before);
    // Read through the parent's handle, which was opened before the fork and has seen nothing of
    // the child's attempt.
    EXPECT_EQ(key.readString("EXPORTPATH"), "/old");
    const auto folder = std::filesystem::path(userFile()).parent_path();
    auto entries = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    };
    EXPECT_EQ(entries().size(), 3u); // user.ini, its lock and the dead writer's temporary file
    // The next writer is not hindered by what the killed one left, and clears it away.
    EXPECT_TRUE(key.writeString("EXPORTPATH", "/after"));
    EXPECT_EQ(key.readString("EXPORTPATH"), "/after");
    // The lock file stays on purpose as part of the folder; the temporary alone has gone.
    EXPECT_EQ(entries(), (std::set<std::string>{"user.ini", ".user.ini.lock"}));
}

TEST(Settings, UnreadableLinesAreKeptBesideTheFile) {
    // The last two lines cannot be parsed: one has a name without its closing quote, the other is
    // no entry at all. The good line before them must still count.
    const std::string text = "[Software\\Tessaly\\Fluxara]\n\"IDIOMA\"=dword:00000002\n\"broken=\nrubbish\n";
    std::filesystem::create_directories(std::filesystem::path(userFile()).parent_path());
    fxtest::writeText(userFile(), text);
    Key key = Key::open(Scope::User, kFluxara);
    ASSERT_TRUE(key);
    EXPECT_EQ(key.dword("IDIOMA", 0), 2);
    EXPECT_TRUE(key.writeDword("IDIOMA", 3));
    // The copy holds the whole original text, not just the rejected lines, so a user can see them
    // in their place.
    EXPECT_EQ(fxtest::readText(userFile() + ".bad"), text);
    EXPECT_EQ(key.dword("IDIOMA", 0), 3);
}

TEST(Settings, SecretsStayOutOfTheIniInAFileOfTheUserAlone) {
    const char* device = "Software\\Tessaly\\Dialmark\\Devices\\{0A1B}";
    ASSERT_TRUE(st::writeSecret(device, "WritePassword", "4711"));
    EXPECT_EQ(st::readSecret(device, "writepassword"), "4711");
    // Storing a secret creates nothing in user.ini, not even the key under which it is filed.
    EXPECT_FALSE(std::filesystem::exists(userFile()));
    const std::string secrets = std::filesystem::path(userFile()).parent_path() / "secrets.ini";
    struct stat s {};
    ASSERT_EQ(::stat(secrets.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);

    ::chmod(secrets.c_str(), 0644); // someone loosened it
    // A further write has to bring the mode back to 0600, and not keep the looser one it finds.
    ASSERT_TRUE(st::writeSecret(device, "ReadPassword", "0000"));
    ASSERT_EQ(::stat(secrets.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);

    EXPECT_TRUE(st::deleteSecret(device, "WritePassword"));
    EXPECT_EQ(st::readSecret(device, "WritePassword"), std::nullopt);
    // Deleting one secret leaves its neighbour under the same device.
    EXPECT_EQ(st::readSecret(device, "ReadPassword"), "0000");
}

// Another account that plants secrets.ini as a link must get neither its file chmodded nor its text copied aside,
// and a folder the suite creates is the user's alone even under umask 0.
TEST(Settings, ALinkedSecretsFileIsNeverReadNorWrittenThrough) {
    fxtest::TempDir dir, elsewhere;
    const std::string saved = std::getenv("FLUXARA_CONFIG_HOME");
    const auto config = dir / "config" / "Tessaly";
    setenv("FLUXARA_CONFIG_HOME", config.c_str(), 1);
    const char* device = "Software\\Tessaly\\Dialmark\\Devices\\{0A1B}";
    // At umask 0 the two folders would come out open to others unless the code asks for 0700
    // itself.
    const mode_t mask = ::umask(0);
    EXPECT_TRUE(st::writeSecret(device, "ReadPassword", "0000"));
    ::umask(mask);
    struct stat s {};
    for (const auto& p : {dir / "config", config}) {
        ASSERT_EQ(::stat(p.c_str(), &s), 0);
        EXPECT_EQ(s.st_mode & 0777, 0700u) << p;
    }

    const auto victim = elsewhere / "notes.ini";
    // The victim is built to show a read through the link: it has a password for the same device,
    // and a bad line that would cause a .bad copy.
    const std::string text = "[Software\\Tessaly\\Dialmark\\Devices\\{0A1B}]\n\"ReadPassword\"=\"9999\"\nrubbish\n";
    fxtest::writeText(victim, text);
    ::chmod(victim.c_str(), 0644);
    std::filesystem::remove(config / "secrets.ini");
    std::filesystem::create_symlink(victim, config / "secrets.ini");
    // The password 9999 sits behind the link, yet the answer is that there is none.
    EXPECT_EQ(st::readSecret(device, "ReadPassword"), std::nullopt);
    EXPECT_TRUE(st::writeSecret(device, "WritePassword", "4711"));
    // Text and mode of the victim must both be as before: a write through the link would change
    // the first, a chmod that follows links the second.
    EXPECT_EQ(fxtest::readText(victim), text);
    ASSERT_EQ(::stat(victim.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0644u);
    EXPECT_FALSE(std::filesystem::exists(config / "secrets.ini.bad"));
    // The link was replaced by a file of the user's own.
    EXPECT_FALSE(std::filesystem::is_symlink(config / "secrets.ini"));
    // stat follows links, but the check above has shown that this is now a plain file, so the mode
    // is its own.
    ASSERT_EQ(::stat((config / "secrets.ini").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    EXPECT_EQ(st::readSecret(device, "WritePassword"), "4711");
    setenv("FLUXARA_CONFIG_HOME", saved.c_str(), 1);
}

namespace {
using fxtest::Left;
using fxtest::leave;

// What the user was told, each message whole.
std::string told(const fx::messages::Recorder& r) {
    // Each message becomes one "caption: text" piece, so comparing the result as a whole also
    // checks the number and order of messages.
    std::string s;
    for (const auto& m : r.messages)
        s += m.caption + ": " + m.text + "\n";
    return s;
}
} // namespace

// user.ini in each state a user may leave it, read by another user than root (a file of mode 000 is readable to
// root): what is read, what the user is told, and what the next change writes. Nothing the user wrote is lost.
TEST(Settings, AUserIniInAnyStateIsNeverLostNorMisread) {
    const std::string base = tree("\"UNIDADV\"=dword:00000004\n\"PORT\"=\"/dev/ttyUSB0\"\n");
    // The same contents with each "\n" turned into "\r\n", as an editor on Windows would save
    // them.
    std::string crlf;
    for (char c : base)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string file = userFile();
    struct Case {
        const char* what;
        // Holds the bytes, the mode and whether a folder stands there; left empty it means that
        // nothing is there.
        Left left;
        std::optional<int32_t> units; // UNIDADV as read
        std::string notice;           // the whole notice ("" for none)
        bool saved;                   // the next change is stored; else the file stays byte for byte
        std::vector<std::string> keeps = {}; // lines the file holds still after the change
        std::string exportPath = "";         // EXPORTPATH as read, when given
    };
    // Texts Windows-1252 has no byte for: they read with '?', and a change elsewhere keeps them as written.
    const std::string cyrillic = tree("\"UNIDADV\"=dword:00000004\n\"EXPORTPATH\"=\"/home/ana/\u041e\u0442\u0447\u0451\u0442\u044b\"\n") +
                                 "[Software\\Tessaly\\Fluxara\\\u041f\u0430\u043f\u043a\u0430]\n"
                                 "\"\u041f\u0443\u0442\u044c\"=\"1\"\n\n"
                                 "[Software\\Tessaly\\Dialmark\\Ports]\n"
                                 "\"COM3\"=\"/dev/serial/by-id/usb-\u0421\u0447\u0451\u0442\u0447\u0438\u043a_01\"\n\n";
    // The two notice endings mirror the two outcomes: the file is left alone and nothing is
    // stored, or it is rewritten after a copy is put aside.
    const std::string unsaved = ": it is left as it is, and changes to the settings are not kept until it can be read.\n";
    const std::string kept = " could not be read; the file as it was is kept as " + file + ".bad.\n";
    // "Cut in a line" drops the last 8 bytes of `base`, so the PORT line stops after "/dev/tt" and
    // is the one line reported, while UNIDADV above it still reads 4. "An absurd number" has nine
    // digits where a DWORD takes eight, and is dropped rather than shortened.
    const Case cases[] = {
        {"missing", {}, std::nullopt, "", true},
        {"unreadable", {base, 0}, std::nullopt,
         "Settings: The settings file " + file + " cannot be read (" + std::strerror(EACCES) + ")" + unsaved, false},
        {"a folder in its place", {std::nullopt, 0, true}, std::nullopt,
         "Settings: The settings file " + file + " cannot be read (it is a folder)" + unsaved, false},
        {"made read-only", {base, 0444}, 4,
         "Settings: The settings file " + file +
             " is read-only: it is left as it is, and changes to the settings are not kept.\n",
         false},
        {"cut in a line", {base.substr(0, base.size() - 8)}, 4, "Settings: 1 line(s) of the settings file " + file + kept,
         true},
        {"garbage", {std::string("\x01\x02garbage\n[[[\n\"UNIDADV\"=dword:1\n")}, std::nullopt,
         "Settings: 3 line(s) of the settings file " + file + kept, true},
        {"a byte-order mark", {"\xEF\xBB\xBF" + base}, 4, "", true},
        {"CR LF line ends", {crlf}, 4, "", true},
        {"an absurd number", {tree("\"UNIDADV\"=dword:123456789\n")}, std::nullopt,
         "Settings: 1 line(s) of the settings file " + file + kept, true},
        {"Latin-1 text", {tree("\"UNIDADV\"=dword:00000004\n\"NOTE\"=\"Caf\xE9\"\n")}, 4, "", true,
         {"\"NOTE\"=\"Caf\u00e9\""}},
        {"UTF-8 outside Windows-1252", {cyrillic}, 4, "", true,
         {"\"EXPORTPATH\"=\"/home/ana/\u041e\u0442\u0447\u0451\u0442\u044b\"",
          "[Software\\Tessaly\\Fluxara\\\u041f\u0430\u043f\u043a\u0430]", "\"\u041f\u0443\u0442\u044c\"=\"1\"",
          "\"COM3\"=\"/dev/serial/by-id/usb-\u0421\u0447\u0451\u0442\u0447\u0438\u043a_01\""},
         "/home/ana/\u041e\u0442\u0447\u0451\u0442\u044b"},
    };
    const auto config = std::filesystem::path(file).parent_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leave(file, c.left);
        // The accesses run as a user whom file modes can refuse. Each mismatch is added to the
        // returned text, so one run shows everything that went wrong in a case.
        const std::string result = fxtest::asAnotherUser(
            [&]() -> std::string {
                fx::messages::Recorder recorder;
                Key key = Key::open(Scope::User, kFluxara);
                const std::optional<int32_t> units = key ? key.readDword("UNIDADV") : std::nullopt;
                const std::optional<std::string> exportPath = key ? key.readString("EXPORTPATH") : std::nullopt;
                // The change goes through create, since the key may be missing. When the file
                // cannot be read this handle is false, and the && keeps the write from being
                // tried.
                Key written = Key::create(Scope::User, kFluxara);
                const bool saved = written && written.writeString("LASTFILES", "/data/a.std");
                std::string wrong;
                if (!c.exportPath.empty() && exportPath != c.exportPath)
                    wrong += "EXPORTPATH read " + exportPath.value_or("none") + "; ";
                if (units != c.units)
                    wrong += "units read " + (units ? std::to_string(*units) : std::string("none")) + "; ";
                if (saved != c.saved)
                    wrong += saved ? "saved; " : "not saved; ";
                // One recorder spans the open, the create and the write, so an equal text also
                // means that the notice was not repeated at each access.
                if (told(recorder) != c.notice)
                    wrong += "told \"" + told(recorder) + "\"";
                return wrong;
            },
            {config});
        EXPECT_EQ(result, "");
        if (c.left.folder) {
            // The folder must survive together with what is inside it.
            EXPECT_TRUE(std::filesystem::exists(file + "/inner"));
        } else if (!c.saved) {
            EXPECT_EQ(fxtest::readText(file), *c.left.bytes);
            struct stat s {};
            ASSERT_EQ(::stat(file.c_str(), &s), 0);
            // The wider mask also takes in the set-id and sticky bits, so the mode has to be
            // untouched in full.
            EXPECT_EQ(s.st_mode & 07777, c.left.mode);
        } else {
            ::chmod(file.c_str(), 0644);
            EXPECT_EQ(Key::open(Scope::User, kFluxara).readString("LASTFILES"), "/data/a.std");
            // Rewriting must not alter the other value: it reads the same as before the change, or
            // is still missing.
            EXPECT_EQ(Key::open(Scope::User, kFluxara).readDword("UNIDADV"), c.units);
            const std::string now = fxtest::readText(file);
            // The newlines on both sides make this a match of a whole line, so a longer line that
            // merely contains the text does not pass.
            for (const std::string& line : c.keeps)
                EXPECT_NE(now.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << now;
            // The copy is expected just when the notice promised it; a clean file, a byte-order
            // mark or CR LF line ends must not produce one.
            if (c.notice.find(".bad") != std::string::npos)
                EXPECT_EQ(fxtest::readText(file + ".bad"), *c.left.bytes);
            else
                EXPECT_FALSE(std::filesystem::exists(file + ".bad"));
        }
    }
    // Clears the last case's state from the shared path.
    leave(file, {});
}

// A config folder the program may not write in: the user hears once that changes are not kept.
TEST(Settings, AFolderThatCannotBeWrittenIsSaidOnce) {
    const std::string file = userFile();
    const auto config = std::filesystem::path(file).parent_path();
    const std::string result = fxtest::asAnotherUser(
        [&]() -> std::string {
            ::chmod(config.c_str(), 0500);
            fx::messages::Recorder recorder;
            Key key = Key::create(Scope::User, kFluxara);
            // The second create runs only when the first gave a false handle. That repeat is what
            // tests that the notice comes once and not per attempt.
            const bool any = key || Key::create(Scope::User, kFluxara);
            ::chmod(config.c_str(), 0700);
            // Judged after the folder's mode is restored, so that an early return does not leave
            // it closed to writing.
            if (any)
                return "a key was stored";
            const std::string expected = "Settings: The settings cannot be saved (cannot create " + file +
                                         ": " + std::strerror(EACCES) +
                                         "): changes to the settings are not kept.\n";
            return told(recorder) == expected ? std::string() : "told \"" + told(recorder) + "\"";
        },
        {config});
    EXPECT_EQ(result, "");
}

// secrets.ini, which holds device passwords, in the states a file is left in: a file that is there but cannot be
// read is never written over.
TEST(Settings, ASecretsFileInAnyStateIsNeverLost) {
    const char* device = "Software\\Tessaly\\Dialmark\\Devices\\{0A1B}";
    const std::string secrets = (std::filesystem::path(userFile()).parent_path() / "secrets.ini").string();
    // One device with a known password, the exact text that a refused write must leave in place.
    const std::string held = std::string("[") + device + "]\n\"ReadPassword\"=\"9999\"\n";
    struct Case {
        const char* what;
        Left left;
        std::optional<std::string> password; // ReadPassword as read
        bool saved;
    };
    const Case cases[] = {
        {"missing", {}, std::nullopt, true},
        {"readable", {held, 0600}, "9999", true},
        {"unreadable", {held, 0}, std::nullopt, false},
        {"a folder in its place", {std::nullopt, 0, true}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leave(secrets, c.left);
        // The recorder is needed on this path too, because a secrets file that cannot be read is
        // reported to the user like any other.
        const std::string result = fxtest::asAnotherUser(
            [&]() -> std::string {
                fx::messages::Recorder recorder;
                std::string wrong;
                if (st::readSecret(device, "ReadPassword") != c.password)
                    wrong += "password misread; ";
                // Where the read was refused the write must be refused as well: going ahead would
                // replace passwords that were never loaded.
                if (st::writeSecret(device, "WritePassword", "4711") != c.saved)
                    wrong += "saved wrongly; ";
                const bool toldOfIt = told(recorder).find(secrets + " cannot be read") != std::string::npos;
                // The notice and a stored write exclude each other, so equal values mean either a
                // failure kept silent or a complaint without cause.
                if (toldOfIt == c.saved)
                    wrong += "told \"" + told(recorder) + "\"";
                return wrong;
            },
            {std::filesystem::path(secrets).parent_path()});
        EXPECT_EQ(result, "");
        if (c.left.folder)
            EXPECT_TRUE(std::filesystem::exists(secrets + "/inner"));
        else if (!c.saved)
            EXPECT_EQ(fxtest::readText(secrets), held);
        else
            EXPECT_EQ(st::readSecret(device, "WritePassword"), "4711");
    }
    leave(secrets, {});
}

// Names and texts Windows-1252 cannot hold (a hand edit, another tool) read as the UTF-8 the file holds, as the
// suite's folder choosers store a path, so that a folder or device path names what the user wrote.
TEST(Settings, TextsWindows1252CannotHoldReadAsTheirUtf8) {
    // A Cyrillic path, whose letters have no byte in Windows-1252 and so cannot be converted as
    // the other texts are.
    const std::string folder = "/home/ana/\u041e\u0442\u0447\u0451\u0442\u044b";
    const std::string device = "/dev/serial/by-id/usb-\u0421\u0447\u0451\u0442\u0447\u0438\u043a_01";
    fxtest::writeText(userFile(), "[Software\\Tessaly\\Fluxara]\n\"EXPORTPATH\"=\"" + folder +
                                      "\"\n\"NOTE\"=\"Caf\u00e9\"\n[Software\\Tessaly\\Dialmark\\Ports]\n\"COM3\"=\"" +
                                      device + "\"\n[Software\\Tessaly\\\u041f\u0430\u043f\u043a\u0430]\n\"" +
                                      "\u041f\u0443\u0442\u044c\"=\"1\"\n");
    Key fluxara = Key::open(Scope::User, kFluxara);
    // The value comes back in the UTF-8 of the file, so it can be used as a path; putting '?' for
    // the letters would name a different folder.
    EXPECT_EQ(fluxara.readString("EXPORTPATH"), folder);
    EXPECT_EQ(fluxara.readString("NOTE"), "Caf\xE9"); // one Windows-1252 can hold reads as Windows-1252
    EXPECT_EQ(Key::open(Scope::User, "Software\\Tessaly\\Dialmark\\Ports").readString("COM3"), device);
    // Key and value names follow the same rule, so a caller can find them by their UTF-8 spelling.
    EXPECT_EQ(Key::open(Scope::User, "Software\\Tessaly\\\u041f\u0430\u043f\u043a\u0430").readString(
                  "\u041f\u0443\u0442\u044c"),
              "1");
    // Written back as read, nothing changes; a change elsewhere keeps them as the file held them.
    const auto writes = st::stats().writes;
    // The text just read must compare equal to the stored one, or each save of an unchanged path
    // would rewrite the file.
    EXPECT_TRUE(fluxara.writeString("EXPORTPATH", folder));
    EXPECT_EQ(st::stats().writes, writes);
    // Storing this value rewrites the whole file, which is the moment when the Cyrillic texts
    // could be damaged.
    EXPECT_TRUE(fluxara.writeString("LASTFILES", "/data/a.std"));
    const std::string text = fileText();
    EXPECT_NE(text.find("\"EXPORTPATH\"=\"" + folder + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"COM3\"=\"" + device + "\"\n"), std::string::npos) << text;
    EXPECT_EQ(Key::open(Scope::User, "Software\\Tessaly\\Dialmark\\Ports").readString("COM3"), device);
}

// A file made readable again (chmod) is read at the next access, without a restart, and changes are kept again.
TEST(Settings, AFileMadeReadableAgainIsReadAtOnce) {
    const std::string file = userFile();
    // The contents are good and mode 0 alone stands in the way, so nothing but the chmod below
    // changes between the two reads.
    leave(file, {tree("\"UNIDADV\"=dword:00000004\n"), 0});
    const std::string result = fxtest::asAnotherUser(
        [&]() -> std::string {
            fx::messages::Recorder recorder;
            if (Key::open(Scope::User, kFluxara))
                return "read while unreadable";
            ::chmod(file.c_str(), 0644);
            // The chmod leaves the bytes as they were, so a failed load must not be remembered as
            // if an unchanged file had nothing new to offer.
            Key key = Key::open(Scope::User, kFluxara);
            if (key.readDword("UNIDADV") != 4)
                return "not read after the chmod";
            if (!key.writeDword("UNIDADV", 5))
                return "not kept after the chmod";
            // Exactly one notice, from the first open; the accesses after the chmod add none.
            return recorder.messages.size() == 1 ? std::string() : "told \"" + told(recorder) + "\"";
        },
        {std::filesystem::path(file).parent_path()});
    EXPECT_EQ(result, "");
    // Read again outside the other user's run, to show that the 5 reached the file and not just
    // that run's memory.
    EXPECT_EQ(Key::open(Scope::User, kFluxara).readDword("UNIDADV"), 5);
    leave(file, {});
}
