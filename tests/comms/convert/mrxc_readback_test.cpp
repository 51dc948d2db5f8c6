// A converted MRXC register file opened by the suite's STD driver (Rekord.qlx through the test host).
#include "comms/convert/CMRXC2KVR.h"
#include "platform/messages.h"
#include "tests/fixtures/stdfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

fxtest::Bytes mrxRecord(int minute, uint32_t base) {
    fxtest::Bytes r(200, 0);
    put32(&r[0], fxfix::timeWord(2008, 3, 5, 10, minute, 0, 1992));
    r[5] = 1;
    r[6] = 1;
    r[9] = 1;
    std::memcpy(&r[13], "AB12", 4);
    for (int k = 0; k < 45; ++k) put32(&r[18 + 4 * size_t(k)], base + uint32_t(k));
    r[199] = fxfix::checkOf(r.data(), 199);
    return r;
}

std::string drvhost(const std::string& args) {
    std::string out;
    EXPECT_EQ(fxtest::run(std::string(FXTEST_BIN_DIR) + "/drvhost " + REKORD_QLX + " " + args + " 2>&1", &out), 0)
        << out;
    return out;
}

} // namespace

TEST(MrxcReadBack, ARegisterFileOpensThroughRekord) {
    fxtest::TempDir dir;
    fx::messages::Recorder messages;
    const std::string src = (dir / "00000001.mrx").string();
    fxtest::Bytes all = mrxRecord(0, 100);
    const fxtest::Bytes second = mrxRecord(15, 200);
    all.insert(all.end(), second.begin(), second.end());
    fxtest::writeFile(src, all);
    CMRX2STD c(src);
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.ConvertStd());
    c.CloseFiles();
    std::string args = "10000 s:" + (dir / "00000001.STD").string();
    for (int p = 0; p < 4; ++p) args += " 10001 i:0 i:" + std::to_string(p);
    // The header with its 8-byte energies and 16-byte text is accepted; the first values of both records read
    // back as written.
    const std::string out = drvhost(args);
    std::string values;
    for (size_t at = out.find("count "); at != std::string::npos; at = out.find("count ", at + 1))
        values += out.substr(out.find(':', at) + 1, out.find('\n', at) - out.find(':', at) - 1) + "\n";
    EXPECT_EQ(values, " 100 200\n 101 201\n 102 202\n 103 203\n");
    EXPECT_TRUE(messages.messages.empty());
}
