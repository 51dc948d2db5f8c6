#include "framework/viewers/Lensbase/TextoPantalla.h"

#include <gtest/gtest.h>

namespace {

TEST(TextoPantalla, Utf8StaysAndWindows1252IsConverted) {
    EXPECT_EQ(fx::views::textoPantalla("Tensi\xC3\xB3n"), "Tensi\xC3\xB3n");
    EXPECT_EQ(fx::views::textoPantalla("Tensi\xF3n"), "Tensi\xC3\xB3n");
    EXPECT_EQ(fx::views::textoPantalla("\x80 5"), "\xE2\x82\xAC 5"); // the euro sign, not a C1 control
}

} // namespace
