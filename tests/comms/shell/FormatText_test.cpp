// Language texts with placeholders: filled by their kinds, and a language text that does not fit its arguments
// gives way to the English one.

#include "comms/shell/CResourceSource.h"
#include "comms/shell/FormatText.h"
#include "platform/files.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

TEST(FormatText, PatternsAgainstTheirArguments) {
    struct Case {
        const char* pattern;
        std::initializer_list<TextArg> args;
        const char* out; // nullptr: refused
    };
    const Case cases[] = {
        {"%d baud, parity %s", {int64_t{19200}, std::string("Odd")}, "19200 baud, parity Odd"},
        {"%s: %s %d%%", {std::string("a"), std::string("b"), int64_t{7}}, "a: b 7%"},
        {"[%5d|%-4s|%03d|%.2f|%X]", {int64_t{42}, std::string("ab"), int64_t{7}, 2.5, int64_t{255}},
         "[   42|ab  |007|2.50|FF]"},
        {"%ld and %g", {int64_t{-3}, 0.5}, "-3 and 0.5"},
        {"%d %d", {int64_t{1}}, nullptr},                // a placeholder too many
        {"%d", {int64_t{1}, int64_t{2}}, nullptr},        // an argument too many
        {"%s", {int64_t{1}}, nullptr},                   // a number where a text goes
        {"%d", {std::string("x")}, nullptr},             // a text where a number goes
        {"%n %d", {int64_t{1}, int64_t{2}}, nullptr},     // no such placeholder
        {"50%", {}, nullptr},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        const bool ok = FormatPattern(c.pattern, c.args, out);
        EXPECT_EQ(ok, c.out != nullptr) << c.pattern;
        EXPECT_EQ(out, c.out ? c.out : "untouched") << c.pattern;
    }
}

TEST(FormatText, MismatchingLanguageTextShowsTheEnglishOne) {
    fxtest::TempDir prog;
    fx::files::setProgramFolder(prog.path().string());
    fxtest::writeText(prog / "Dmark.0A03", "371=Probando %d baudios, paridad %s %s\r\n5084=Otro equipo: %d %s\r\n"
                                           "372=Cancelada\r\n");
    fxtest::writeText(prog / "CommonLng.0A03", "208=&Aceptar\r\n");
    GetResourceSource()->LoadLanguage(3082);
    EXPECT_EQ(FormatText(371, {int64_t{9600}, std::string("Impar")}), "Trying 9600 baud, parity Impar...");
    EXPECT_EQ(FormatText(5084, {std::string("03"), std::string("12")}), "Another device answered on a network: 03 12");
    EXPECT_EQ(FormatText(372, {}), "Cancelada");
    // Nothing fits: the arguments still say what happened.
    EXPECT_EQ(FormatText(372, {std::string("x"), int64_t{2}}), "x 2");
    GetResourceSource()->LoadLanguage(1033);
    fx::files::setProgramFolder("");
}
