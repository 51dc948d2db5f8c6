// A converted MRXC register file opened by the suite's STD driver (Rekord.qlx through the test host).
#include "comms/convert/CMRXC2KVR.h"
#include "platform/messages.h"
#include "tests/comms/convert/mrxc_files.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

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
    const fxtest::Bytes all = mrxcfix::join({mrxcfix::mrxRecord(mrxcfix::at(5, 10, 0), 0, 1, 100), mrxcfix::mrxRecord(mrxcfix::at(5, 10, 15), 0, 1, 200)});
    fxtest::writeFile(src, all);
    CMRX2STD c(src);
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.ConvertStd());
    c.CloseFiles();
    std::string args = "10000 s:" + (dir / "00000001.STD").string();
    for (int p = 0; p < 4; ++p) args += " 10001 i:0 i:" + std::to_string(p);
    // The header with its 8-byte energies and 16-byte text is accepted; the first values of both records read
    // back at the record's exponent of constant 320 (-2).
    const std::string out = drvhost(args);
    std::string values;
    for (size_t at = out.find("count "); at != std::string::npos; at = out.find("count ", at + 1))
        values += out.substr(out.find(':', at) + 1, out.find('\n', at) - out.find(':', at) - 1) + "\n";
    EXPECT_EQ(values, " 1 2\n 1.01 2.01\n 1.02 2.02\n 1.03 2.03\n");
    EXPECT_TRUE(messages.messages.empty());
}
