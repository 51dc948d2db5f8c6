// The "$" frame and the reply field decoders, against hand-written bytes.

#include "portables/link/telegram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Telegram, VerToAddressZeroIsNineBytes) {
    EXPECT_EQ(fieldkit::Telegram("VER"), std::string("$00VER71\n"));
    char buffer[16] = "$00VER";
    fieldkit::AddChecksum(buffer);
    EXPECT_EQ(std::string(buffer), "$00VER71\n");
    EXPECT_EQ(std::strlen(buffer), 9u);
    // Parameters follow the command directly; a sum over 0xFF keeps its low byte.
    EXPECT_EQ(fieldkit::Telegram("DIR00003"), "$00DIR0000356\n");
}

TEST(Telegram, CheckTelegramTable) {
    struct Case {
        std::string bytes;
        bool good;
    };
    const Case cases[] = {
        {"$00VER71\n", true},
        {"$00ACK53\n", true},        // "$00ACK" sums to 0x153
        {"$00FA0B\n", true},
        {"$00FA0b\n", false},       // checksum digits in lower case
        {"$00ACK53", false},         // no line feed
        {"#00ACK53\n", false},       // no "$"
        {"$00ACK54\n", false},       // wrong sum
        {"$\n", false},              // under 3 bytes
        {"", false},
        {"$00\n", false},            // too short to hold a sum over anything
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldkit::CheckTelegram(c.bytes.data(), static_cast<int>(c.bytes.size())), c.good) << c.bytes;
    // A reply with data and a checksum computed by hand.
    const std::string reply = "$00123\n"; // not a frame: "1","2","3" are data, no checksum
    EXPECT_FALSE(fieldkit::CheckTelegram(reply.data(), static_cast<int>(reply.size())));
}

TEST(Telegram, DecimalFieldsTable) {
    struct Case {
        const char* text;
        int value;
        bool valid;
    };
    const Case cases[] = {
        {"  123", 123, true}, {" 1 23", 23, true}, {"12-3", -1, true}, {"-0001", -1, true},
        {"00042", 42, true},  {"     ", 0, true},  {"12a3", 0, false}, {"1/23", 0, false},
    };
    for (const auto& c : cases) {
        bool valid = !c.valid;
        const int v = fieldkit::DecToInt(c.text, static_cast<int>(std::strlen(c.text)), &valid);
        EXPECT_EQ(valid, c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Telegram, HexFieldsTable) {
    struct Case {
        const char* text;
        int value;
        bool valid;
    };
    const Case cases[] = {
        {"00FF", 255, true}, {"FFFF", 65535, true}, {"0A1B", 0x0A1B, true}, {"", 0, true},
        {"00ff", 0, false},  {"00 F", 0, false},    {"0G00", 0, false},
    };
    for (const auto& c : cases) {
        bool valid = !c.valid;
        const int v = fieldkit::HexToInt(c.text, static_cast<int>(std::strlen(c.text)), &valid);
        EXPECT_EQ(valid, c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
