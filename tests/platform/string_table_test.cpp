/*
 * Checks how a text table picks the text for an id: first an override file next to the program,
 * named after the module and language, then the compiled-in entries. Each test points the program
 * folder at a fresh temporary directory, writes any override files there, and only then builds a
 * table and selects a language. The last test leaves the selection to the settings key and the
 * locale.
 */
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>

namespace s = fx::strings;

namespace {
const s::Entry kTexts[] = {
    {0, "Rekord"},
    {1300, "Commands"},
    {50000, "The file could not be opened"},
    {57000, "Configuration of the recording: phase 3"},
};

// The member is built before the constructor body runs, so the path exists when it is set. The
// destructor body resets the program folder before the directory object goes away.
struct ProgramFolder {
    fxtest::TempDir dir;
    ProgramFolder() { fx::files::setProgramFolder(dir.path().string()); }
    ~ProgramFolder() { fx::files::setProgramFolder(""); }
};
} // namespace

TEST(StringTable, CompiledInTextsAndMissingIds) {
    ProgramFolder prog;
    s::Table table("Rekord.qlx", kTexts);
    table.setLanguage("");
    EXPECT_EQ(table.text(1300), "Commands");
    // The limit counts a terminator: 38 leaves 37 characters, which cuts the final " 3" from the
    // 39-character text.
    EXPECT_EQ(table.load(57000, 38), "Configuration of the recording: phase");
    EXPECT_EQ(table.load(57000, 38).size(), 37u);
    EXPECT_EQ(table.text(4242), "");
    EXPECT_FALSE(table.has(4242));
    EXPECT_TRUE(table.has(0));
}

// Spaces before the equals sign are dropped but those after it belong to the text, and a written
// backslash-n becomes a line break. Lines with a non-numeric id or no equals sign change nothing,
// so 57000 keeps its compiled-in text. Id 99 has no compiled-in entry, yet the file can add it.
TEST(StringTable, OverrideFileReplacesOnlyItsIds) {
    ProgramFolder prog;
    // The module's name is matched without regard to case, and lines may end in CR LF or LF.
    fxtest::writeText(prog.dir / "REKORD.QLX.ES",
                      "\xEF\xBB\xBF# Spanish\r\n"
                      "1300=Comandos\r\n"
                      "50000 = No se pudo abrir\\nel fichero\n"
                      "x=ignored\n"
                      "57000\n"
                      "99=Sin texto propio");
    s::Table table("Rekord.qlx", kTexts);
    table.setLanguage("es");
    EXPECT_EQ(table.language(), "es");
    EXPECT_EQ(table.text(1300), "Comandos");
    EXPECT_EQ(table.text(50000), " No se pudo abrir\nel fichero");
    EXPECT_EQ(table.text(57000), "Configuration of the recording: phase 3");
    EXPECT_EQ(table.text(0), "Rekord");
    EXPECT_EQ(table.text(99), "Sin texto propio");
    table.setLanguage("");
    EXPECT_EQ(table.text(1300), "Commands");
}

TEST(StringTable, EightBitModuleIsReadAsWindows1252) {
    ProgramFolder prog;
    // A lone F3 byte followed by "n" is not valid UTF-8, so the file is taken as Windows-1252 and
    // the byte becomes C3 B3.
    fxtest::writeText(prog.dir / "Rekord.qlx.es", "1300=Configuraci\xF3n\r\n");
    s::Table table("Rekord.qlx", kTexts);
    table.setLanguage("ES");
    EXPECT_EQ(table.text(1300), "Configuraci\xC3\xB3n");
}

TEST(StringTable, LanguageComesFromTheLocaleKey) {
    ProgramFolder prog;
    fxtest::writeText(prog.dir / "Rekord.qlx.fr", "1300=Commandes\n");
    fxtest::writeText(prog.dir / "Rekord.qlx.it", "1300=Comandi\n");
    struct Case {
        // Null leaves the value absent, while "" stores an empty one; both fall through to the
        // next source.
        const char* libraryValue; // nullptr: absent
        const char* programValue;
        const char* locale;
        const char* want;
    };
    const Case cases[] = {
        {"fr", "it", "de_DE.UTF-8", "Commandes"}, // the library's own value first
        {nullptr, "it", "fr_FR.UTF-8", "Comandi"},  // then the program's
        {"", "IT", "fr_FR.UTF-8", "Comandi"},
        {nullptr, nullptr, "fr_FR.UTF-8", "Commandes"}, // then the user's language
        {nullptr, nullptr, "C", "Commands"},
    };
    for (const auto& c : cases) {
        auto key = fx::settings::Key::create(fx::settings::Scope::User, s::kLocaleKey);
        ASSERT_TRUE(key);
        // The key outlives one round, so both values are removed first; otherwise a null row would
        // see the previous row's value.
        key.deleteValue("Rekord.qlx");
        key.deleteValue(fx::files::programPath());
        if (c.libraryValue)
            key.writeString("Rekord.qlx", c.libraryValue);
        if (c.programValue)
            key.writeString(fx::files::programPath(), c.programValue);
        setenv("LC_ALL", c.locale, 1);
        s::Table table("Rekord.qlx", kTexts);
        EXPECT_EQ(table.text(1300), c.want) << c.locale;
    }
}
