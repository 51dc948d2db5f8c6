#include "comms/shell/CResourceSource.h"

#include "platform/files.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A program folder of its own, and English again afterwards.
struct ProgramFolder {
    fxtest::TempDir dir;
    ProgramFolder() { fx::files::setProgramFolder(dir.path().string()); }
    ~ProgramFolder() {
        CResourceSource("Dmark").LoadLanguage(1033);
        fx::files::setProgramFolder("");
    }
};

} // namespace

TEST(ResourceSource, LanguageSuffixes) {
    const std::pair<int, const char*> cases[] = {{3082, "0A03"}, {1033, "0901"}, {1031, "0701"}, {1036, "0C01"},
                                                 {1040, "1001"}, {1045, "1501"}, {2052, "0402"}};
    for (const auto& [id, suffix] : cases)
        EXPECT_EQ(LanguageSuffix(id), suffix) << id;
}

TEST(ResourceSource, ProductThenCommonThenEmpty) {
    ProgramFolder prog;
    CResourceSource source("Dmark");
    EXPECT_TRUE(source.LoadLanguage(1033));
    EXPECT_EQ(source.LoadText(6000), "KVR");   // product table
    EXPECT_EQ(source.LoadText(208), "&OK");    // only the common table has it
    EXPECT_EQ(source.LoadText(4242), "");      // neither
    // Another product has no texts here: only the common ones.
    CResourceSource other("Other");
    EXPECT_EQ(other.LoadText(6000), "");
    EXPECT_EQ(other.LoadText(208), "&OK");
    // Texts are copies: a second text does not change the first.
    const std::string first = source.LoadText(207);
    const std::string second = source.LoadText(209);
    EXPECT_EQ(first, "Dialmark");
    EXPECT_EQ(second, "&Cancel");
}

TEST(ResourceSource, LanguageModulesBesideTheProgram) {
    ProgramFolder prog;
    // The product module lacks 208; its own 207 is very long.
    fxtest::writeText(prog.dir / "DMARK.0a03", "6000=Analizador KVR\r\n207=" + std::string(1500, 'x') + "\r\n");
    fxtest::writeText(prog.dir / "CommonLng.0A03", "208=&Aceptar\r\n");
    CResourceSource source("Dmark");
    EXPECT_TRUE(source.LoadLanguage(3082));
    EXPECT_EQ(source.LoadText(6000), "Analizador KVR");
    EXPECT_EQ(source.LoadText(208), "&Aceptar");
    EXPECT_EQ(source.LoadText(207), std::string(1023, 'x'));
    EXPECT_EQ(source.LoadText(6004), "MRXC"); // the module lacks it: English
    // Windows-1252 for files.
    fxtest::writeText(prog.dir / "Dmark.0701", "6001=Z\xE4hler\r\n");
    fxtest::writeText(prog.dir / "CommonLng.0701", "209=Abbrechen\r\n");
    EXPECT_TRUE(source.LoadLanguage(1031));
    EXPECT_EQ(source.LoadText(6001), "Z\xC3\xA4hler");
    EXPECT_EQ(source.LoadBytes(6001), "Z\xE4hler");
}

TEST(ResourceSource, MissingProductModuleLeavesItsEnglishTexts) {
    ProgramFolder prog;
    fxtest::writeText(prog.dir / "CommonLng.0C01", "208=&Valider\r\n");
    CResourceSource source("Dmark");
    EXPECT_FALSE(source.LoadLanguage(1036));
    EXPECT_EQ(source.LoadText(208), "&Valider");
    EXPECT_EQ(source.LoadText(6002), "MRXD");
    EXPECT_FALSE(source.LoadLanguage(1045)); // neither module
    EXPECT_EQ(source.LoadText(208), "&OK");
}

TEST(ResourceSource, ShippedSpanishHasEveryText) {
    // Each shipped module carries every id of its English table; Dmark's table is built from two files.
    const std::string src = std::string(FXTEST_SOURCE_DIR) + "/comms/shell/";
    const std::pair<std::vector<const char*>, const char*> modules[] = {
        {{"lang_texts.inc", "lang_live.inc"}, "Dmark.0A03"}, {{"lang_common.inc"}, "CommonLng.0A03"}};
    for (const auto& [incs, module] : modules) {
        std::set<int> english, spanish;
        for (const char* inc : incs) {
            const std::string incText = fxtest::readText(src + inc);
            for (size_t p = 0; (p = incText.find("\nX(", p)) != std::string::npos; ++p)
                english.insert(std::stoi(incText.substr(p + 3)));
        }
        const std::string modText = fxtest::readText(std::string(FXTEST_BIN_DIR) + "/" + module);
        size_t lines = 0; // a repeated id would hide one of its texts
        for (size_t p = 0; (p = modText.find("\n", p)) != std::string::npos; ++p)
            if (p + 1 < modText.size() && modText[p + 1] >= '0' && modText[p + 1] <= '9') {
                spanish.insert(std::stoi(modText.substr(p + 1)));
                ++lines;
            }
        EXPECT_FALSE(english.empty());
        EXPECT_EQ(english, spanish) << module;
        EXPECT_EQ(lines, spanish.size()) << module;
    }
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    CResourceSource source("Dmark");
    EXPECT_TRUE(source.LoadLanguage(3082));
    EXPECT_EQ(source.LoadText(209), "&Cancelar");
    EXPECT_EQ(source.LoadText(6000), "Analizador KVR");
    // The live windows' texts, which the tariff grid shares for its headings.
    EXPECT_EQ(source.LoadText(290), "%s m\xC3\xA1s");
    EXPECT_EQ(source.LoadText(291), "%s menos");
    EXPECT_EQ(source.LoadText(431), "Tarifa");
    EXPECT_EQ(source.LoadText(381), "Equipo: ");
    source.LoadLanguage(1033);
    fx::files::setProgramFolder("");
}
