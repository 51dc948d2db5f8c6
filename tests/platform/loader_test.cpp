/*
 * Tests that plug-in libraries are loaded from the program folder alone and that failures come
 * back as values. The search rules are tested through a probe program run by a shell, because the
 * current folder and LD_LIBRARY_PATH must be in place when a process starts. Entry points,
 * statuses and freeing are tested in this process, after setProgramFolder points at a prepared
 * folder.
 */
#include "platform/files.h"
#include "platform/loader.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using fx::loader::Error;
using fx::loader::Library;

namespace {

// A folder holding copies of the test libraries under the names a case gives them.
void place(const fs::path& folder, const std::map<std::string, std::string>& files) {
    fs::create_directories(folder);
    for (const auto& [name, source] : files) {
        if (source == "text")
            fxtest::writeText(folder / name, "not a library");
        else
            fs::copy_file(source, folder / name, fs::copy_options::overwrite_existing);
    }
}

// Wraps a word for the shell so that spaces and backslashes pass unchanged; the word itself must
// hold no single quote.
std::string quote(const std::string& s) { return "'" + s + "'"; }

} // namespace

// Each case starts a fresh process whose current folder and LD_LIBRARY_PATH hold an impostor of the same name,
// so that any search outside the program folder would answer 2.
TEST(Loader, OnlyTheProgramFolderIsSearched) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> program;
        const char* request;
        const char* want;
    };
    // `want` is the line the probe prints: 1 for the copy in the program folder, 2 for an
    // impostor, or the kind of error. The request for libm.so.6 must fail although the system's
    // own search would find one.
    const Case cases[] = {
        {"found in the program folder", {{"Rekord.qlx", FXTEST_LIB1}}, "Rekord.qlx", "1"},
        {"never from the current folder or LD_LIBRARY_PATH", {}, "Rekord.qlx", "NotFound"},
        {"a name that differs only in case", {{"REKORD.QLX", FXTEST_LIB1}}, "Rekord.qlx", "1"},
        {"the catalogue's folder part is ignored", {{"rekord.qlx", FXTEST_LIB1}}, "C:\\QLX\\Rekord.qlx", "1"},
        {"nor by the system's search", {}, "libm.so.6", "NotFound"},
        {"a relative path does not leave the folder", {{"Rekord.qlx", FXTEST_LIB1}}, "../impostor/Rekord.qlx",
         "1"},
        {"a file that is no library", {{"Rekord.qlx", "text"}}, "Rekord.qlx", "OpenFailed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fxtest::TempDir dir;
        place(dir / "bin", c.program);
        place(dir / "impostor", {{"Rekord.qlx", FXTEST_LIB2}, {"REKORD.QLX", FXTEST_LIB2}, {"libm.so.6", FXTEST_LIB2}});
        // (the probe itself needs the real libm, so the search path holds the plug-in names only)
        place(dir / "ldpath", {{"Rekord.qlx", FXTEST_LIB2}, {"REKORD.QLX", FXTEST_LIB2}});
        const std::string impostor = (dir / "impostor").string();
        std::string out;
        // The probe exits with 0 for a load that failed as well, so this asserts only that it ran;
        // the verdict is in its output.
        ASSERT_EQ(fxtest::run("cd " + quote(impostor) + " && LD_LIBRARY_PATH=" + quote((dir / "ldpath").string()) + " " +
                                  FXTEST_LOADER_PROBE + " " + quote((dir / "bin").string()) + " " +
                                  quote(c.request),
                              &out),
                  0);
        EXPECT_EQ(out, std::string(c.want) + "\n");
    }
}

TEST(Loader, EntryPointsAndFailuresAreValues) {
    fxtest::TempDir prog;
    place(prog.path(), {{"Gridmill.qlx", FXTEST_LIB1}, {"Broken.qlx", "text"}});
    fx::files::setProgramFolder(prog.path().string());

    Library lib = Library::load("gridmill.QLX");
    ASSERT_TRUE(lib) << lib.status().message;
    // The path shows the spelling on disk, not the one requested.
    EXPECT_EQ(lib.path(), (prog / "Gridmill.qlx").string());
    auto* number = lib.entry<int()>("fxtest_number");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number(), 1);

    fx::loader::Status status;
    // A missing entry gives null and fills the status, whose message names the symbol that was
    // looked for.
    EXPECT_EQ(lib.find("_DameObjeto1", &status), nullptr);
    EXPECT_EQ(status.error, Error::NoEntry);
    EXPECT_NE(status.message.find("_DameObjeto1"), std::string::npos);

    // Freeing keeps the code mapped: what the library handed out stays callable.
    lib.free();
    EXPECT_FALSE(lib);
    EXPECT_EQ(number(), 1);
    // The handle no longer looks anything up after free, even a name it found before, while the
    // pointer taken earlier goes on working.
    EXPECT_EQ(lib.find("fxtest_number", &status), nullptr);

    Library missing = Library::load("Kolens.qlx");
    EXPECT_EQ(missing.status().error, Error::NotFound);
    EXPECT_NE(missing.status().message.find("Kolens.qlx"), std::string::npos);
    // The file is there but is no library, so the error differs from that of a missing one.
    Library broken = Library::load("Broken.qlx");
    EXPECT_EQ(broken.status().error, Error::OpenFailed);
    EXPECT_FALSE(broken.status().message.empty());
    EXPECT_EQ(Library::load("").status().error, Error::NotFound);
    fx::files::setProgramFolder("");
}
