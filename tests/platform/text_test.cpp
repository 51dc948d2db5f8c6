/*
 * Pins down the byte-level text helpers: conversion between Windows-1252 and UTF-8, case mapping
 * within the code page, escaping of control bytes, and cutting text to a buffer size. Conversion
 * is checked against a written table, against Python's codec and by a round trip, so an error
 * shared by both directions still shows up. Expected values are spelled as bytes, so the results
 * don't depend on the encoding of the source.
 */
#include "platform/strings.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>

namespace s = fx::strings;

namespace {

std::string hex(std::string_view bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        // Plain char may be signed, and a byte such as 0xC3 would then give a negative index. As
        // unsigned it splits into 12 and 3, giving "C3".
        auto b = static_cast<uint8_t>(c);
        out += d[b >> 4];
        out += d[b & 15];
    }
    return out;
}

std::string repeat(std::string_view unit, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += unit;
    return out;
}

} // namespace

// Every byte 0x80-0x9F against its UTF-8 bytes, written out from the Windows-1252 code chart; the five holes
// keep their C1 code point.
TEST(Cp1252, HighControlsRangeDiffersFromLatin1) {
    const char* want[32] = {
        "E282AC", "C281",   "E2809A", "C692",   "E2809E", "E280A6", "E280A0", "E280A1",
        "CB86",   "E280B0", "C5A0",   "E280B9", "C592",   "C28D",   "C5BD",   "C28F",
        "C290",   "E28098", "E28099", "E2809C", "E2809D", "E280A2", "E28093", "E28094",
        "CB9C",   "E284A2", "C5A1",   "E280BA", "C593",   "C29D",   "C5BE",   "C5B8"};
    for (int b = 0x80; b <= 0x9F; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(hex(s::cp1252ToUtf8(one)), want[b - 0x80]) << std::hex << b;
    }
    // Outside 0x80-0x9F the byte equals the code point: 7F stays one byte, while F1 becomes
    // U+00F1, encoded as C3 B1.
    EXPECT_EQ(hex(s::cp1252ToUtf8("\x7F\xA0\xBA\xF1\xFF")), "7FC2A0C2BAC3B1C3BF");
}

// An independent oracle for the defined bytes: Python's cp1252 codec.
TEST(Cp1252, AgreesWithPythonsCodecOnEveryDefinedByte) {
    std::string out;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) +
                              " -c \"import sys; sys.stdout.write(''.join('%02X:%s\\n' % (b, bytes([b]).decode("
                              "'cp1252').encode('utf-8').hex().upper()) for b in range(256) if b not in "
                              "(0x81,0x8D,0x8F,0x90,0x9D)))\"",
                          &out),
              0);
    std::string mine;
    for (int b = 0; b < 256; ++b) {
        // Python's codec raises an error on these five bytes, so both sides leave them out. The
        // remaining lines must match in format too, for example "80:E282AC".
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            continue;
        char head[8];
        std::snprintf(head, sizeof head, "%02X:", b);
        mine += head + hex(s::cp1252ToUtf8(std::string(1, static_cast<char>(b)))) + "\n";
    }
    EXPECT_EQ(mine, out);
}

// Covers the NUL byte and the five holes as well: 0x81 becomes U+0081 and must come back as 0x81.
TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(s::utf8ToCp1252(s::cp1252ToUtf8(all)), all);
}

TEST(Cp1252, TextsOutsideTheCodePageBecomeTheReplacement) {
    struct Case {
        const char* utf8;
        const char* want;
    };
    const Case cases[] = {
        {"Se\xC3\xB1or \xE2\x82\xAC", "Se\xF1or \x80"}, // ñ and € exist
        {"\xE4\xB8\xAD", "?"},                         // CJK does not
        {"\xC2\x80", "?"},                             // a C1 control Windows-1252 redefines
        {"a\xC3", "a?"},                               // cut sequence
        {"\xC0\xAF", "??"},                            // overlong '/'
        {"\xED\xA0\x80", "???"},                       // surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(s::utf8ToCp1252(c.utf8), c.want) << c.utf8;
    EXPECT_EQ(s::utf8ToCp1252("\xE4\xB8\xAD", '_'), "_");
}

TEST(Cp1252, CaseOfLettersTheCodePageHolds) {
    // Case pairs are not all 0x20 apart: FF maps to 9F, and 9A to 8A. F7, the division sign, must
    // stay although D7 lies 0x20 below it, and DF has no capital in the code page.
    EXPECT_EQ(s::upperCp1252("a\xF1\xE9\x9A\x9C\x9E\xFF\xF7\xDFz"), "A\xD1\xC9\x8A\x8C\x8E\x9F\xF7\xDFZ");
    EXPECT_EQ(s::lowerCp1252("A\xD1\xC9\x8A\x8C\x8E\x9F\xD7Z"), "a\xF1\xE9\x9A\x9C\x9E\xFF\xD7z");
    // The literals are split because a hex escape takes in every hex digit that follows, so the
    // "A" would become part of the first byte's escape.
    EXPECT_TRUE(s::equalNoCase("\xD1" "AND\xDA", "\xF1" "and\xFA"));
    EXPECT_FALSE(s::equalNoCase("abc", "abd"));
    EXPECT_FALSE(s::equalNoCase("abc", "ab"));
}

// Tabs and line ends are escaped too. Bytes from 0x80 up are judged as part of their sequence: 9B
// is kept inside C4 9B, a letter, but escaped when it stands alone or forms U+009B after C2. A cut
// sequence has each of its bytes escaped.
TEST(Strings, ControlBytesAreEscapedAndTextIsKept) {
    const struct {
        std::string in, want;
    } cases[] = {
        {"plain <b>text</b>", "plain <b>text</b>"},
        {"a\r\nb\tc\x7f", "a\\x0D\\x0Ab\\x09c\\x7F"},
        {"\x1b[2J", "\\x1B[2J"},
        {"\x9b" "1m", "\\x9B1m"},                  // the lone 8-bit escape
        {"\xc2\x9b" "1m", "\\xC2\\x9B1m"},        // the same as a character (U+009B)
        {"\xc4\x9b \xe2\x82\xac \xc3\xa9", "\xc4\x9b \xe2\x82\xac \xc3\xa9"}, // letters holding 0x9B, 0x82
        {"cut \xe2\x82", "cut \\xE2\\x82"},
        {std::string("nul\0end", 7), "nul\\x00end"},
    };
    for (const auto& c : cases) EXPECT_EQ(s::escapeControls(c.in), c.want) << c.in;
}

TEST(Strings, BufferLimitKeepsOneCharacterLessThanItsBytes) {
    struct Case {
        std::string text;
        size_t buffer;
        std::string want;
    };
    const std::string thirtyNine = "Configuration of the recording: phase 3"; // 39 characters
    // The rows below cut at 37 and 38 characters, so they rest on this length.
    ASSERT_EQ(thirtyNine.size(), 39u);
    const std::string enye = "\xC3\xB1";                   // ñ, two bytes
    const std::string euro = "\xE2\x82\xAC";               // €, three bytes
    const Case cases[] = {
        {thirtyNine, 38, thirtyNine.substr(0, 37)},
        {thirtyNine, 40, thirtyNine},
        {thirtyNine, 39, thirtyNine.substr(0, 38)},
        {repeat(enye, 39), 38, repeat(enye, 37)},          // characters count, not bytes
        {"ab" + euro + "cd", 4, "ab" + euro},              // never inside a sequence
        {"Nivel m\xC3\xA1ximo", 9, "Nivel m\xC3\xA1"},
        {"abc", 1, ""},
        {"abc", 0, ""},
        {"a\xFF" "bc", 3, "a\xFF"},                        // a stray byte counts as one character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s::fitBuffer(c.text, c.buffer), c.want) << c.text << " / " << c.buffer;
        // Restates the rule for every row: the characters kept plus one for the terminator fit the
        // buffer. A buffer of 0 is treated as 1 here, since even an empty result counts as one.
        EXPECT_LE(s::utf8Length(s::fitBuffer(c.text, c.buffer)) + 1, std::max<size_t>(c.buffer, 1));
    }
    // Five two-byte characters and one three-byte character make 13 bytes but count as 6.
    EXPECT_EQ(s::utf8Length(repeat(enye, 5) + euro), 6u);
}

