#pragma once
// The generated KVR-Rudo alarm and GPRS images (STD-PROG.ALM, STD-PROG.GPR) the simulator tests hand to lrzsz.

#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>

inline bool haveZmodemPeers() { return fxtest::havePeer("sz") && fxtest::havePeer("rz"); }

// The folder holding both generated images, made once per test program.
inline std::string kvrImageFixtures() {
    static fxtest::TempDir dir;
    static const bool made = fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                                         "/tests/fixtures/kvralarm_gen.py " + dir.path().string()) == 0 &&
                             fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                                         "/tests/fixtures/kvrgprs_gen.py " + dir.path().string()) == 0;
    EXPECT_TRUE(made);
    return dir.path().string();
}
