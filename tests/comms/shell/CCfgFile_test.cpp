/*
 * Pins down the configuration text format from both sides: which lines CCfgFile reads as which
 * tokens, and which bytes it writes. The reading tests flatten a file into a list of strings with
 * tokens, so a whole parse can be compared at once; the writing tests compare the file with
 * literal text and feed it back to the reader. The buffer size given to the constructor matters to
 * both, since it limits how long a line can be read or written. Written text reaches the file only
 * at Close.
 */
#include "comms/shell/CCfgFile.h"

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tokens of a file as text: "B name", "E", "N name", "K name=value", then "eof" or "invalid".
std::vector<std::string> tokens(const std::string& bytes, int bufferSize = 256) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "t.cfg", bytes);
    CCfgFile file(bufferSize);
    EXPECT_TRUE(file.OpenRead((dir / "t.cfg").string()));
    std::vector<std::string> out;
    // ReadNext returns false both at the end of the file and on a malformed line, so the loop ends
    // either way and the token kind has to tell the two apart.
    while (file.ReadNext()) {
        switch (file.TokenKind()) {
        case CfgTokenBeginBlock: out.push_back("B " + file.Name()); break;
        case CfgTokenEndBlock: out.push_back("E"); break;
        case CfgTokenName: out.push_back("N " + file.Name()); break;
        case CfgTokenKeyValue: out.push_back("K " + file.Name() + "=" + file.Value()); break;
        default: out.push_back("?"); break;
        }
    }
    // Only a syntax error leaves CfgTokenInvalid behind; at a plain end of file the kind is
    // something else.
    out.push_back(file.TokenKind() == CfgTokenInvalid ? "invalid" : "eof");
    return out;
}

using List = std::vector<std::string>;

} // namespace

TEST(CfgFileRead, LineShapes) {
    struct Case {
        const char* what;
        std::string bytes;
        List want;
    };
    // Some neighbouring cases differ by little. A blank CR LF line is skipped between tokens but
    // is an error after a name alone, where the reader has to look at the next line for a brace.
    // An empty LF-only line is an error too, though LF line ends on filled lines are fine. A name
    // alone is a token when a key follows, but is dropped without error at the end of the file. A
    // bare value stops at the first blank, so "9600 baud" gives 9600.
    const Case cases[] = {
        {"escapes of quote, backslash and LF", "A = \"x\\\"y\\\\z\\nw\"\r\n", {"K A=x\"y\\z\nw", "eof"}},
        {"CR escape, unknown escape dropped, text after the quote ignored", "A = \"a\\rb\\qc\" trailing\r\n",
         {"K A=a\rbc", "eof"}},
        {"missing closing quote", "A = \"abc\r\n", {"invalid"}},
        {"bare value followed by words", "Speed = 9600 baud\r\n", {"K Speed=9600", "eof"}},
        {"no blanks around the equals sign", "K=T\r\n", {"K K=T", "eof"}},
        {"minus before a bare value", "A = -5\r\n", {"invalid"}},
        {"nothing after the equals sign", "A =\r\n", {"invalid"}},
        {"block with junk after the brace", "Dev\r\n  {  junk\r\n  X = \"1\"\r\n}\r\n",
         {"B Dev", "K X=1", "E", "eof"}},
        {"name then key line", "Alone\r\nA = \"1\"\r\n", {"N Alone", "K A=1", "eof"}},
        {"blank CR LF line between tokens", "A = \"1\"\r\n  \t \r\nB = \"2\"\r\n", {"K A=1", "K B=2", "eof"}},
        {"blank line after a name alone", "Alone\r\n   \r\nB = \"2\"\r\n", {"N Alone", "invalid"}},
        {"last token without CR LF", "A = \"1\"\r\nB = \"2\"", {"K A=1", "K B=2", "eof"}},
        {"a '#' line", "# comment\r\n", {"invalid"}},
        {"an LF-only line", "A = \"1\"\n\nB = \"2\"\n", {"K A=1", "invalid"}},
        {"LF line ends", "Dev\n{\nA = \"1\"\n}\n", {"B Dev", "K A=1", "E", "eof"}},
        {"stray brace", "{\r\n", {"invalid"}},
        {"brace ends with junk", "Dev\r\n{\r\n} x\r\n", {"B Dev", "E", "eof"}},
        {"byte above 127 in a name", "Gr\xE9up = \"1\"\r\n", {"invalid"}},
        {"byte above 127 in a quoted value", "A = \"\xE9t\xE9\"\r\n", {"K A=\xE9t\xE9", "eof"}},
        {"a name alone at the end of the file", "A = \"1\"\r\nLast\r\n", {"K A=1", "eof"}},
        {"digits lead an identifier", "1st = 2nd\r\n", {"K 1st=2nd", "eof"}},
        {"blanks only at the end of the file", "A = \"1\"\r\n   ", {"K A=1", "invalid"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens(c.bytes), c.want) << c.what;
}

TEST(CfgFileRead, LongLineIsReadInPieces) {
    // 20 bytes of buffer: the line's continuation is parsed as a line of its own.
    EXPECT_EQ(tokens("Key = \"0123456789abcdefghij\"\r\n", 20), (List{"invalid"}));
    // Seven characters up to the opening quote, eleven of value and the closing quote make 19.
    // With CR LF the line is 21 long and still exceeds the buffer, but what is left over is only
    // the line end, so the token survives.
    EXPECT_EQ(tokens("Key = \"0123456789a\"\r\n", 20), (List{"K Key=0123456789a", "eof"}));
}

TEST(CfgFileRead, ConversionsOfTheValue) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "t.cfg", "S = \"Long text here\"\r\nI = \"  -42x\"\r\nJ = \"abc\"\r\n"
                                     "T = \"True\"\r\nF = \"t\"\r\n");
    CCfgFile file(256);
    ASSERT_TRUE(file.OpenRead((dir / "t.cfg").string()));
    ASSERT_TRUE(file.ReadNext());
    EXPECT_TRUE(file.IsKey("S"));
    EXPECT_FALSE(file.IsKey("s"));
    char buf[8];
    // The size counts the terminating NUL, so 8 leaves room for seven characters. The overload
    // that returns a string takes the same size and cuts at the same place.
    file.GetString(buf, sizeof buf);
    EXPECT_STREQ(buf, "Long te");
    EXPECT_EQ(file.GetString(8), "Long te");
    int v = 1;
    ASSERT_TRUE(file.ReadNext());
    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // "  -42x" gives -42.
    file.GetInt(v);
    EXPECT_EQ(v, -42);
    ASSERT_TRUE(file.ReadNext());
    file.GetInt(v);
    // Text without a number stores 0; it does not leave the previous -42 in place.
    EXPECT_EQ(v, 0);
    bool b = false;
    ASSERT_TRUE(file.ReadNext());
    file.GetBool(b);
    EXPECT_TRUE(b);
    ASSERT_TRUE(file.ReadNext());
    // The variable is still true from the key before, so false here shows that a lower-case t is
    // stored as false and not just ignored.
    file.GetBool(b);
    EXPECT_FALSE(b);
}

TEST(CfgFileRead, SkipBlockOverNestedBlocks) {
    fxtest::TempDir dir;
    fxtest::writeText(dir / "t.cfg", "Root\r\n{\r\nForeign\r\n{\r\nInner\r\n{\r\nA = \"1\"\r\n}\r\nB = \"2\"\r\n}\r\n"
                                     "C = \"3\"\r\n}\r\n");
    CCfgFile file(256);
    ASSERT_TRUE(file.OpenRead((dir / "t.cfg").string()));
    ASSERT_TRUE(file.ReadNext());
    // The first ReadNext opened Root and this one reaches Foreign. SkipBlock counts from the block
    // whose opening token is current.
    ASSERT_TRUE(file.ReadNext());
    ASSERT_EQ(file.TokenKind(), CfgTokenBeginBlock);
    ASSERT_EQ(file.Name(), "Foreign");
    ASSERT_TRUE(file.SkipBlock());
    // After the skip the next token is the one behind Foreign's own closing brace; B, which
    // follows the inner block, has been passed over as well.
    ASSERT_TRUE(file.ReadNext());
    EXPECT_TRUE(file.IsKey("C"));
    // A block that the file never closes.
    fxtest::writeText(dir / "u.cfg", "Root\r\n{\r\nA = \"1\"\r\n");
    // The same object opens a second file without a Close in between.
    ASSERT_TRUE(file.OpenRead((dir / "u.cfg").string()));
    ASSERT_TRUE(file.ReadNext());
    // Running out of file before the closing brace counts as failure, so a caller can tell a
    // truncated block from a skipped one.
    EXPECT_FALSE(file.SkipBlock());
}

TEST(CfgFileRead, MissingFile) {
    fxtest::TempDir dir;
    CCfgFile file(256);
    EXPECT_FALSE(file.OpenRead((dir / "none.cfg").string()));
    // Reading after a failed open returns false, so a ReadNext loop simply ends.
    EXPECT_FALSE(file.ReadNext());
}

namespace {

void writeNested(CCfgFile& file) {
    file.BeginBlock("DialmarkCfg");
    file.BeginBlock("Device");
    // The value contains the characters that need an escape: quotes, a backslash, CR and LF.
    file.WriteString("Name", "Sub \"A\"\\1\r\n");
    file.WriteInt("Address", -12);
    file.WriteBool("Active", true);
    file.EndBlock();
    file.WriteBool("Off", false);
    file.EndBlock();
}

} // namespace

TEST(CfgFileWrite, GoldenBytesAndRoundTrip) {
    fxtest::TempDir dir;
    const auto path = (dir / "w.cfg").string();
    {
        CCfgFile file(256);
        ASSERT_TRUE(file.OpenWrite(path));
        writeNested(file);
        ASSERT_TRUE(file.Close());
    }
    // Each open block indents by two blanks, and integers and booleans are quoted like strings.
    const std::string golden = "DialmarkCfg\r\n"
                               "{\r\n"
                               "  Device\r\n"
                               "  {\r\n"
                               "    Name = \"Sub \\\"A\\\"\\\\1\\r\\n\"\r\n"
                               "    Address = \"-12\"\r\n"
                               "    Active = \"T\"\r\n"
                               "  }\r\n"
                               "  Off = \"F\"\r\n"
                               "}\r\n";
    EXPECT_EQ(fxtest::readText(path), golden);
    // Read back and write again: the same bytes.
    CCfgFile in(256);
    ASSERT_TRUE(in.OpenRead(path));
    const auto again = (dir / "again.cfg").string();
    CCfgFile out(256);
    ASSERT_TRUE(out.OpenWrite(again));
    // Copying every value with WriteString can reproduce the file only because the writer quotes
    // all values alike; the original type of a value is not kept in the text.
    while (in.ReadNext()) {
        if (in.TokenKind() == CfgTokenBeginBlock)
            out.BeginBlock(in.Name());
        else if (in.TokenKind() == CfgTokenEndBlock)
            out.EndBlock();
        else if (in.TokenKind() == CfgTokenKeyValue)
            out.WriteString(in.Name(), in.Value());
    }
    // At a clean end the reader still shows its last token, the closing brace of the outer block,
    // and not CfgTokenInvalid.
    EXPECT_EQ(in.TokenKind(), CfgTokenEndBlock);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(fxtest::readText(again), golden);
}

TEST(CfgFileWrite, LineBoundOfTheBuffer) {
    // With 64 bytes and depth 1 the composed text (name, ' = "', escaped value) must stay below 64 - 8 = 56
    // before each value character.
    const int size = 64;
    const std::string name = "Key"; // composed text starts at 7 characters
    // Lengths 49 and 50 lie on either side of the limit, and 0 shows that an empty value is still
    // written as a key.
    for (size_t len : {size_t(49), size_t(50), size_t(0)}) {
        fxtest::TempDir dir;
        const auto path = (dir / "b.cfg").string();
        CCfgFile file(size);
        ASSERT_TRUE(file.OpenWrite(path));
        file.BeginBlock("B");
        // A value that is too long is refused as a whole: no part of the line is written, and the
        // block can still be closed normally.
        const bool ok = file.WriteString(name, std::string(len, 'x'));
        file.EndBlock();
        ASSERT_TRUE(file.Close());
        // 49 characters: the last is added at 7 + 48 = 55 < 56; 50 would be added at 56.
        EXPECT_EQ(ok, len != 50) << len;
        const std::string text = fxtest::readText(path);
        EXPECT_EQ(text.find("Key") != std::string::npos, ok) << len;
        if (ok) {
            // The longest line the writer emits still fits a reader with the same buffer.
            auto t = tokens(text, size);
            EXPECT_EQ(t, (List{"B B", "K Key=" + std::string(len, 'x'), "E", "eof"}));
        }
    }
    // An escaped character takes two: 48 plain characters then a quote is added at 55 and fits.
    fxtest::TempDir dir;
    CCfgFile file(size);
    ASSERT_TRUE(file.OpenWrite((dir / "c.cfg").string()));
    file.BeginBlock("B");
    EXPECT_TRUE(file.WriteString(name, std::string(48, 'x') + "\""));
    // The escaped quote takes the text from 55 to 57 characters, so the y after it is over the
    // limit and the call fails.
    EXPECT_FALSE(file.WriteString(name, std::string(48, 'x') + "\"y"));
}

// A NUL would end the reader's line inside the quote: every key after it would be lost with it.
TEST(CfgFileWrite, TextWithANulIsLeftOut) {
    fxtest::TempDir dir;
    const auto path = (dir / "M007.INF").string();
    CCfgFile file(256);
    ASSERT_TRUE(file.OpenWrite(path));
    file.BeginBlock("Information");
    EXPECT_TRUE(file.WriteString("Device", "MRXD"));
    // The explicit length of 11 keeps the NUL and the text behind it; built from the literal
    // alone, the string would end after "Sub".
    EXPECT_FALSE(file.WriteString("Description", std::string("Sub\0station", 11)));
    EXPECT_TRUE(file.WriteString("Name", "NORTH"));
    file.EndBlock();
    ASSERT_TRUE(file.Close());
    // Only the refused key is missing; the keys before and after it read back, and the block is
    // still closed.
    EXPECT_EQ(tokens(fxtest::readText(path)), (List{"B Information", "K Device=MRXD", "K Name=NORTH", "E", "eof"}));
}

TEST(CfgFileWrite, FailedWriteLeavesTheOldFile) {
    fxtest::TempDir dir;
    const auto path = (dir / "keep.cfg").string();
    fxtest::writeText(path, "Old = \"1\"\r\n");
    CCfgFile file(256);
    // Opening fails for a file in a folder that does not exist and, on the next line, for a path
    // that is itself a folder. The object stays usable, and the third open succeeds.
    EXPECT_FALSE(file.OpenWrite((dir / "missing" / "x.cfg").string()));
    EXPECT_FALSE(file.OpenWrite(dir.path().string()));
    ASSERT_TRUE(file.OpenWrite(path));
    file.WriteString("New", "2");
    // Nothing reaches the file before the close.
    EXPECT_EQ(fxtest::readText(path), "Old = \"1\"\r\n");
    ASSERT_TRUE(file.Close());
    // Close replaces the old content completely; nothing is appended or merged.
    EXPECT_EQ(fxtest::readText(path), "New = \"2\"\r\n");
}
