/*
 * Pins down how numbers are written and read independently of the C locale, and the rules of
 * EsNumero. Strict parsers return an empty optional unless the whole text is a number in range,
 * while the leading... readers take what they can from the front. One test then builds the same
 * table in this process and in two children under different locales and compares the bytes.
 */
#include "platform/numbers.h"

#include "tests/platform/probes/numbers_cases.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace n = fx::numbers;

namespace {
// This is more than a question: when the locale exists, the call switches the whole process to it.
// When it does not, setlocale returns null and changes nothing.
bool haveDecimalCommaLocale() { return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
} // namespace

TEST(Numbers, FormatsLikePrintfInTheCLocale) {
    struct Case {
        std::string got, want;
    };
    // A negative count of decimals acts as 0, negative zero keeps its sign, and the optional last
    // argument replaces the decimal point.
    const Case cases[] = {
        {n::formatFixed(2.5, 0), "2"},          // round half to even, as printf
        {n::formatFixed(3.5, 0), "4"},
        {n::formatFixed(-9999.9, 1), "-9999.9"},
        {n::formatFixed(0.125, 2), "0.12"},     // 0.125 is exact: ties to even
        {n::formatFixed(1.005, 2), "1.00"},     // 1.005 is below the tie in binary
        {n::formatFixed(1e21, 1), "1000000000000000000000.0"},
        {n::formatFixed(-0.0, 1), "-0.0"},
        {n::formatFixed(3.14159, 3, ','), "3,142"},
        {n::formatFixed(7.0, -3), "7"},
        {n::formatShortest(0.1), "0.1"},
        {n::formatShortest(1e300), "1e+300"},
        {n::formatShortest(-1.5, ','), "-1,5"},
        {n::formatGeneral(1234567.0, 6), "1.23457e+06"},
        {n::formatGeneral(0.0001, 3), "0.0001"},
        {n::formatScientific(12345.678, 2), "1.23e+04"},
        {n::formatInt(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Numbers, ParsesWholeTextsOnly) {
    EXPECT_EQ(n::parseInt("-2147483648"), -2147483648LL);
    EXPECT_EQ(n::parseInt("+17"), 17);
    EXPECT_EQ(n::parseInt("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    // One past the largest 64-bit value, 9223372036854775807: overflow gives no value instead of
    // wrapping or clamping.
    EXPECT_EQ(n::parseInt("9223372036854775808"), std::nullopt);
    EXPECT_EQ(n::parseInt("ff", 16), 255);
    // Blanks, a second sign, a fraction or a hex prefix each spoil the whole text, even when
    // digits come first.
    for (const char* bad : {"", "-", "+-1", "--1", " 1", "1 ", "1.0", "0x10"})
        EXPECT_EQ(n::parseInt(bad), std::nullopt) << bad;
    EXPECT_EQ(n::parseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(n::parseInt32("-2147483648"), std::numeric_limits<int32_t>::min());

    EXPECT_EQ(n::parseDouble("3.25"), 3.25);
    EXPECT_EQ(n::parseDouble("3,25", ','), 3.25);
    EXPECT_EQ(n::parseDouble("+1e3"), 1000.0);
    EXPECT_EQ(n::parseDouble("-.5"), -0.5);
    // A comma is refused while the separator is a point, and 1e999 is refused because a double
    // cannot hold it; leadingDouble treats that same text differently.
    for (const char* bad : {"", "3,25", "1e999", "nan", "inf", "1.5x", " 1", "+-1", "0x1p3"})
        EXPECT_EQ(n::parseDouble(bad), std::nullopt) << bad;
    EXPECT_EQ(n::parseDouble("3.25", ','), std::nullopt); // the setting says comma
}

TEST(Numbers, LeadingNumbersReadAsCsAtoiAndAtof) {
    EXPECT_EQ(n::leadingInt("  42abc"), 42);
    EXPECT_EQ(n::leadingInt("-7 8"), -7);
    EXPECT_EQ(n::leadingInt("abc"), 0);
    // Out of range values stop at the nearest 32-bit limit, unlike parseInt32, which refuses them.
    EXPECT_EQ(n::leadingInt("99999999999"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(n::leadingInt("-99999999999"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(n::leadingDouble(" 3.5V"), 3.5);
    EXPECT_EQ(n::leadingDouble("3,5", ','), 3.5);
    // Reading ends at the first character that cannot belong to the number, here the comma, and
    // keeps the 3 before it.
    EXPECT_EQ(n::leadingDouble("3,5"), 3.0);
    EXPECT_EQ(n::leadingDouble("1e5e"), 1e5);
    EXPECT_EQ(n::leadingDouble("-"), 0.0);
    EXPECT_EQ(n::leadingDouble("1e999"), HUGE_VAL);
}

// The table gives the same bytes in this process (decimal comma), in a child under C and in a child under the
// decimal-comma locale.
TEST(Numbers, SameBytesUnderCAndDecimalCommaLocales) {
    if (!haveDecimalCommaLocale())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup installs it)";
    // Confirms that this process now formats with a comma, without which the comparison below
    // would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const std::string here = fxtest::numberTable();
    std::string underC, underDe;
    ASSERT_EQ(fxtest::run("LC_ALL=C " FXTEST_NUMBERS_PROBE, &underC), 0);
    ASSERT_EQ(fxtest::run("LC_ALL=de_DE.UTF-8 " FXTEST_NUMBERS_PROBE, &underDe), 0);
    EXPECT_EQ(here, underC);
    EXPECT_EQ(here, underDe);
    // Equal tables could still be equally wrong, so one known value, with a point and two
    // decimals, is looked for as well.
    EXPECT_NE(here.find("1234567.89 "), std::string::npos);
}

TEST(EsNumero, Cases) {
    struct Caso {
        std::string texto;
        bool decimales;
        bool numero;
    };
    // Only digits count, plus one point or comma when decimals are allowed. Signs, exponents,
    // blanks and a second separator fail, while an empty text and a lone separator pass, so true
    // does not promise a value that can be parsed.
    const Caso casos[] = {
        {"12,5", true, true},        {"12.5", true, true},    {"1.2.3", true, false}, {"1,2.3", true, false},
        {"-1", true, false},         {"-1", false, false},    {"+1", true, false},    {"1e3", true, false},
        {" 1", true, false},         {"12\xE9", true, false}, {"12.5", false, false}, {"12,5", false, false},
        {"0123456789", false, true}, {".", true, true},       {"", true, true},       {"", false, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EsNumero(c.texto.data(), int(c.texto.size()), c.decimales), c.numero)
            << c.texto << " " << c.decimales;
    // Only the first `longitud` bytes count; a length below 1 is true whatever the text.
    EXPECT_TRUE(EsNumero("12a", 2, false));
    EXPECT_TRUE(EsNumero("abc", -4, false));
    // A null text is accepted as long as the length is below 1; with a positive length it is no
    // number.
    EXPECT_TRUE(EsNumero(nullptr, 0, true));
    EXPECT_FALSE(EsNumero(nullptr, 3, true));
}
