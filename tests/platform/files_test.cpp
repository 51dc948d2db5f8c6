/*
 * Exercises the fx::files layer: path spelling, line reading, lookup without regard to case,
 * atomic replacement, and the program and data folders. Many tests fill a temporary folder, act
 * through the f:: functions, then look at the outcome with std::filesystem or a plain stat, so the
 * layer is not its own witness. The program folder, the environment and the umask belong to the
 * whole process, so their order of change matters within a test. The writing tests also count what
 * is left in the folder, since a stray temporary is as much a failure as wrong contents.
 */
#include "platform/files.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace f = fx::files;

TEST(Files, StoredWindowsPathsUseSlashes) {
    EXPECT_EQ(f::fromStored("C:\\DATA\\a b\\x.std"), "C:/DATA/a b/x.std");
    EXPECT_EQ(f::fromStored("plain/x"), "plain/x");
    // The last separator of either kind ends the folder part, so a path that mixes both still
    // gives "x.std". A path that ends in a separator has an empty base name, not the name of its
    // folder.
    EXPECT_EQ(f::baseName("C:\\DATA/sub\\x.std"), "x.std");
    EXPECT_EQ(f::baseName("x.std"), "x.std");
    EXPECT_EQ(f::baseName("dir/"), "");
}

TEST(Files, LineReaderRules) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string bytes;
        // The first option turns on text mode; the second caps the bytes kept of a line, with 0
        // for no cap. With a cap of 5, "abcdefgh" is read as "abcde" and the next call starts at
        // "xy", not at "fgh".
        f::LineReader::Options options;
        Lines want;
    };
    const Case cases[] = {
        {"ES,3082\r\nDE,1031\r\n", {}, {"ES,3082", "DE,1031"}},
        {"ES,3082\nDE,1031\n", {}, {"ES,3082", "DE,1031"}},       // bare LF loses nothing
        {"ES,3082\r\nDE,1031", {}, {"ES,3082", "DE,1031"}},       // last line keeps its last character
        {"a\rb\r\n\r\nc\r", {}, {"a\rb", "", "c\r"}},             // only a CR before LF is a line end
        {"one\r\ntwo\x1a\r\nthree\r\n", {true, 0}, {"one", "two"}}, // Ctrl-Z ends text-mode data
        {"one\x1atwo\n", {}, {"one\x1atwo"}},                       // ... but only in text mode
        {"\x1a", {true, 0}, {}},
        {"", {}, {}},
        {"\n", {}, {""}},
        {"abcdefgh\r\nxy\r\n", {false, 5}, {"abcde", "xy"}},      // the rest of a long line is dropped
    };
    for (const auto& c : cases) {
        f::LineReader reader(c.bytes, c.options);
        Lines got;
        std::string line;
        // The loop must go by the return value, not by an empty line: "\n" is one empty line,
        // while an empty input has no line at all.
        while (reader.next(line))
            got.push_back(line);
        EXPECT_EQ(got, c.want) << "case: " << c.bytes;
        // This must hold too when Ctrl-Z stopped the reading: in that case "three" is still unread
        // in the bytes, yet the reader counts as finished.
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(Files, LineReaderOpensFiles) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "QLX.IEG", "EN,1033\r\nES,3082\r\n");
    auto reader = f::LineReader::open((dir / "QLX.IEG").string());
    // An assertion that ends the test, because the reader is dereferenced right below and a failed
    // open has nothing to dereference.
    ASSERT_TRUE(reader);
    std::string line;
    ASSERT_TRUE(reader->next(line));
    EXPECT_EQ(line, "EN,1033");
    EXPECT_FALSE(f::LineReader::open((dir / "missing").string()));
}

TEST(Files, NamesResolveWithoutRegardToCase) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "Viewers.beg", "a");
    // This name and the next differ in case alone, so the test needs a file system that tells them
    // apart.
    fxtest::writeText(dir / "FILES.FEG", "b");
    fxtest::writeText(dir / "files.feg", "c");
    // The literal is split after \xB1 because a hex escape takes every hex digit that follows it,
    // and the 'a' of "ana" is one.
    fxtest::writeText(dir / "Ma\xC3\xB1" "ana.std", "d");
    std::filesystem::create_directory(dir / "Sub.qlx");
    const std::string d = dir.path().string();
    struct Case {
        const char* name;
        const char* want; // file name found, "" for none
    };
    // "Files.Feg" matches neither stored spelling, and FILES.FEG comes first because capitals sort
    // before small letters in byte order. The 8-bit name holds 0xD1 for the letter that the disk
    // holds as the two bytes C3 B1 in small form, so a match needs both a change of encoding and a
    // case fold beyond ASCII.
    const Case cases[] = {
        {"viewers.BEG", "Viewers.beg"},
        {"files.feg", "files.feg"},        // an exact match wins
        {"Files.Feg", "FILES.FEG"},        // else the first in name order
        {"MA\xC3\x91" "ANA.STD", "Ma\xC3\xB1" "ana.std"},
        {"MA\xD1" "ANA.STD", "Ma\xC3\xB1" "ana.std"}, // an 8-bit name from a catalogue
        {"sub.qlx", ""},                   // folders are not files
        {"missing.feg", ""},
        {"../x", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string got = f::resolve(d, c.name);
        // The result carries the spelling found on disk, not the one asked for, since the caller
        // has to open that very name.
        EXPECT_EQ(got, *c.want ? d + "/" + c.want : "") << c.name;
    }
}

TEST(Files, FileSize) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "a", "12345");
    fxtest::writeText(dir / "empty", "");
    EXPECT_EQ(f::fileSize((dir / "a").string()), 5);
    EXPECT_EQ(f::fileSize((dir / "empty").string()), 0);
    // -1 keeps a missing file apart from an empty one, whose size is 0; a folder counts as no file
    // here as well.
    EXPECT_EQ(f::fileSize((dir / "missing").string()), -1);
    EXPECT_EQ(f::fileSize(dir.path().string()), -1);
}

// A FIFO, a folder or a device named as a file is refused at once, as an unreadable file: opening a FIFO that
// no one writes would wait for ever.
TEST(Files, NonRegularFilesAreUnreadableWithoutWaiting) {
    fxtest::TempDir dir;
    const std::string fifo = (dir / "f.std").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // All three paths exist, so the refusal has to come from the kind of file and not from its
    // absence. A folder can be opened for reading on Linux, so a successful open alone would not
    // be proof enough. A reader that waited on the FIFO would hang this test rather than fail it.
    for (const std::string& path : {fifo, dir.path().string(), std::string("/dev/null")}) {
        EXPECT_EQ(f::fileSize(path), -1) << path;
        EXPECT_FALSE(f::readAll(path)) << path;
        EXPECT_FALSE(f::LineReader::open(path)) << path;
    }
}

TEST(Files, AtomicWriteReplacesWholeFilesAndSetsTheMode) {
    fxtest::TempDir dir;
    const std::string p = (dir / "ACTIONS.LIS").string();
    fxtest::writeText(p, "old contents");
    ASSERT_TRUE(f::writeAtomic(p, "new\r\n", 0600));
    EXPECT_EQ(fxtest::readText(p), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // The mask drops the file type bits that stat returns in the same field. The mode comes from
    // the call, not from the file that was replaced.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing but the target is left in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);

    std::string error;
    // A missing parent folder is not created: the call fails, and the optional last argument
    // receives a message that holds the path.
    EXPECT_FALSE(f::writeAtomic((dir / "no-such-folder" / "x").string(), "x", 0644, &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos);
}

TEST(Files, ProgramFolderIsTheExecutablesFolder) {
    // On Linux /proc/self/exe is a link to the running binary, which gives an answer independent
    // of how the test was started.
    EXPECT_EQ(f::programFolder(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    EXPECT_EQ(f::programPath(), std::filesystem::read_symlink("/proc/self/exe").string());
    f::setProgramFolder("/opt/fluxara/bin/");
    // The trailing slash is dropped, so callers can append "/" and a name without doubling it.
    EXPECT_EQ(f::programFolder(), "/opt/fluxara/bin");
    f::setProgramFolder("");
}

TEST(Files, DataFolderIsSeededFromTheShippedCopy) {
    fxtest::TempDir prog;
    f::setProgramFolder(prog.path().string());
    fxtest::writeText(prog / "NORMAS.NRM", "shipped");
    fxtest::writeText(prog / "Files.feg", "catalogue");
    const std::string data = f::dataFolder();
    // FLUXARA_DATA has to be set before the test runs, because a null from getenv cannot be
    // compared with a string. The assertion stops the test before it writes into some other
    // folder.
    ASSERT_EQ(data, std::getenv("FLUXARA_DATA"));

    // A reader finds the shipped file until the data folder has its own.
    EXPECT_EQ(f::readableFile("normas.nrm"), (prog / "NORMAS.NRM").string());
    // First use copies it (under the shipped name) ...
    const std::string mine = f::dataFile("normas.nrm");
    // The request was in small letters, but the copy takes the shipped spelling; otherwise later
    // requests in other spellings could leave two copies side by side.
    EXPECT_EQ(mine, data + "/NORMAS.NRM");
    EXPECT_EQ(fxtest::readText(mine), "shipped");
    // ... later uses keep what the suite wrote there.
    fxtest::writeText(mine, "edited");
    EXPECT_EQ(f::dataFile("NORMAS.NRM"), mine);
    EXPECT_EQ(fxtest::readText(mine), "edited");
    // Once the data folder has its own copy it wins over the shipped one, again whatever the case
    // of the request.
    EXPECT_EQ(f::readableFile("Normas.nrm"), mine);
    // A name nothing ships is a new file of the data folder.
    EXPECT_EQ(f::dataFile("ZRK.TXT"), data + "/ZRK.TXT");
    // For a name with no shipped source, dataFile gives back a path and creates nothing; the
    // caller's own write makes the file.
    EXPECT_FALSE(std::filesystem::exists(data + "/ZRK.TXT"));
    EXPECT_EQ(f::readableFile("ZRK.TXT"), "");
    // Asking to read does not seed: this file was never requested through dataFile, so the answer
    // is still the one in the program folder.
    EXPECT_EQ(f::readableFile("files.FEG"), (prog / "Files.feg").string());
    f::setProgramFolder("");
}

TEST(Files, DataFolderDefaultsUnderXdgDataHome) {
    unsetenv("FLUXARA_DATA");
    // XDG_DATA_HOME must be set here, since a std::string cannot be built from a null pointer.
    const std::string want = std::string(std::getenv("XDG_DATA_HOME")) + "/Tessaly";
    EXPECT_EQ(f::dataFolder(), want);
    // The folder exists because dataFolder made it during the call above, not merely because its
    // name was worked out.
    EXPECT_TRUE(std::filesystem::is_directory(want));
}

TEST(Files, ANameNearTheFileSystemLimitIsWrittenAndAFailureNamesTheFile) {
    fxtest::TempDir dir;
    // Common Linux file systems allow 255 bytes in a name, which leaves 5 to spare here. A
    // temporary named after the target with a longer suffix would fail although the target itself
    // is allowed.
    const std::string name = std::string(246, 'e') + ".txt"; // 250 characters
    const std::string p = (dir / name).string();
    std::string error;
    ASSERT_TRUE(f::writeAtomic(p, "exported\r\n", 0644, &error)) << error;
    EXPECT_EQ(fxtest::readText(p), "exported\r\n");
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        entries.push_back(e.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{name});

    // A name past the limit, and a target that is a folder: the message names the file that was not written.
    const std::string tooLong = (dir / (std::string(252, 'e') + ".txt")).string();
    std::filesystem::create_directory(dir / "taken.txt");
    for (const std::string& target : {tooLong, (dir / "taken.txt").string()}) {
        // Cleared for each target, so that the message of the one before cannot satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(f::writeAtomic(target, "x", 0644, &error));
        EXPECT_NE(error.find(target), std::string::npos) << error;
    }
    entries.clear();
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        entries.push_back(e.path().filename().string());
    std::sort(entries.begin(), entries.end());
    // Neither failure may leave a temporary behind: what remains is the file written first and the
    // folder that was in the way.
    EXPECT_EQ(entries, (std::vector<std::string>{name, "taken.txt"}));
}

TEST(Files, ANewFileReplacesALinkAtTheTargetAndOneNeverCommittedLeavesTheOldFile) {
    fxtest::TempDir dir, elsewhere;
    const auto victim = elsewhere / "victim.txt";
    fxtest::writeText(victim, "victim's own");
    const auto target = dir / "target.std";
    std::filesystem::create_symlink(victim, target);
    {
        // The new contents go to a file of their own, which commit puts in the target's place.
        // Writing through the path instead would follow the link and overwrite the victim.
        f::NewFile file(target.string(), 0600);
        ASSERT_TRUE(file.isOpen()) << file.error();
        ASSERT_TRUE(file.write("new", 3));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(fxtest::readText(victim), "victim's own");
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(fxtest::readText(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        // This one goes out of scope without a commit, so its end must discard what was written
        // and leave the target alone.
        f::NewFile file(target.string());
        ASSERT_TRUE(file.write("partial", 7));
    }
    EXPECT_EQ(fxtest::readText(target), "new");
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // A single entry shows that the temporary of the abandoned file is gone as well.
    EXPECT_EQ(entries, 1u);
}

namespace {

// Sorted because directory_iterator gives no fixed order, so that a test can compare with a
// literal list. Hidden names are listed too, which matters for temporaries.
std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A new file gets the mode asked less the user's umask, as fopen's file did; a private mode is kept exactly.
TEST(Files, ANewFileHonoursTheUmaskForAllButPrivateFiles) {
    fxtest::TempDir dir;
    // The expected mode is the asked mode with the umask's bits cleared: 0664 under 027 loses the
    // group's write bit and the others' read bit, leaving 0640. 0600 has no group or other bits
    // for these masks to clear.
    const struct {
        mode_t umask;
        unsigned asked, got;
    } cases[] = {{077, 0644, 0600}, {022, 0644, 0644}, {027, 0664, 0640}, {0, 0600, 0600}, {022, 0600, 0600}};
    // umask returns the mask it replaces, so the initialiser sets 022 and saves the old mask in
    // one step. The destructor restores it even when an ASSERT leaves the test early.
    struct Restore {
        mode_t mask = ::umask(022);
        ~Restore() { ::umask(mask); }
    } restore;
    for (const auto& c : cases) {
        ::umask(c.umask);
        // The path is the same in each case, so from the second on an existing file is replaced.
        // The first leaves 0600 and the next must still arrive at 0644, which it would not if the
        // old mode were carried over.
        const std::string p = (dir / "download.std").string();
        ASSERT_TRUE(f::writeAtomic(p, "x", c.asked));
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.got) << std::oct << c.umask << " " << c.asked;
    }
}

// A writer killed before its commit leaves its full temporary beside the target: the next file written in that
// folder clears it, and never the temporary of a writer still at work.
TEST(Files, WhatAKilledWriterLeftGoesWhenTheFolderIsNextWritten) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "M0070308.STD", "older");
    const pid_t child = ::fork();
    if (child == 0) {
        // The child must not return into the test framework, so it ends by the signal or by _exit.
        // SIGKILL runs no destructors, which is what leaves the temporary on disk.
        f::NewFile file((dir / "M0070308.STD").string());
        const std::string big(1 << 20, 'r');
        if (file.write(big.data(), big.size()))
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An ordinary exit would mean the child's write failed, and then there would be no leftover to
    // test.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(entriesOf(dir.path()).size(), 2u) << "the killed writer's temporary";
    EXPECT_EQ(fxtest::readText(dir / "M0070308.STD"), "older");

    f::NewFile working((dir / "M0070408.STD").string());
    ASSERT_TRUE(working.isOpen()) << working.error();
    ASSERT_TRUE(working.write("at work", 7));
    // Two entries are the old M0070308.STD and the temporary of `working`; a third would be the
    // killed writer's.
    EXPECT_EQ(entriesOf(dir.path()).size(), 2u) << "the leftover gone, the writer at work's temporary there";
    // A second write in the same folder while `working` is open gives the clean-up its chance to
    // go too far. Were the open temporary removed, the commit below would have nothing to put in
    // place.
    ASSERT_TRUE(f::writeAtomic((dir / "M007.INF").string(), "[Information]\r\n"));
    ASSERT_TRUE(working.commit());
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"M007.INF", "M0070308.STD", "M0070408.STD"}));
    EXPECT_EQ(fxtest::readText(dir / "M0070408.STD"), "at work");
}

TEST(Files, TheDataFolderIsCreatedForTheUserAloneWhateverTheUmask) {
    fxtest::TempDir dir;
    const std::string saved = std::getenv("FLUXARA_DATA");
    const std::string folder = (dir / "share" / "Tessaly").string();
    setenv("FLUXARA_DATA", folder.c_str(), 1);
    // With a umask of 0 nothing is taken off the mode a folder is created with, so 0700 can only
    // come from the code itself.
    const mode_t mask = ::umask(0);
    EXPECT_EQ(f::dataFolder(), folder);
    ::umask(mask);
    // The mask and the variable are put back before the checks, since a failing ASSERT returns at
    // once.
    setenv("FLUXARA_DATA", saved.c_str(), 1);
    // Both levels were missing, and the parent created on the way has to be as private as the data
    // folder itself.
    for (const auto& p : {dir / "share", dir / "share" / "Tessaly"}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
}
