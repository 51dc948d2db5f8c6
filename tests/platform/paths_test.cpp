/*
 * Checks that stored Windows paths get forward slashes and others stay unchanged.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

TEST(Paths, StoredWindowsPathsUseSlashes) {
    EXPECT_EQ(fx::paths::fromStored("C:\\DATA\\a b\\x.std"), "C:/DATA/a b/x.std");
    EXPECT_EQ(fx::paths::fromStored("plain/x"), "plain/x");
}
