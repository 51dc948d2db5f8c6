/*
 * Checks how fx::help::show treats the installed help file. The opener is a lambda that collects
 * paths and a Recorder takes the messages, so no viewer or box appears. The current file is a
 * shared pointer set by install, and each show goes to whichever was installed last.
 */
#include "platform/help.h"

#include "platform/messages.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A help file that is there is handed to the viewer at every request; one that is missing is said once, by name.
TEST(HelpFile, OpensAnInstalledFileAndNamesAMissingOneOnce) {
    fxtest::TempDir dir;
    const std::string instalado = (dir / "Help.chm").string();
    fxtest::writeText(instalado, "x");
    std::vector<std::string> abiertos;
    auto abrir = [&abiertos](const std::string& ruta) { abiertos.push_back(ruta); };
    fx::messages::Recorder avisos;

    fx::help::File hay(instalado, abrir, "The help file is not installed:", "Program");
    fx::help::install(&hay);
    fx::help::show(3);
    fx::help::show(4);
    EXPECT_EQ(abiertos, (std::vector<std::string>{instalado, instalado}));
    EXPECT_TRUE(avisos.messages.empty());

    const std::string falta = (dir / "Missing.chm").string();
    fx::help::File no(falta, abrir, "The help file is not installed:", "Program");
    // install keeps a plain pointer to a local object, so it is cleared below before that object's
    // life ends.
    fx::help::install(&no);
    fx::help::show(3);
    fx::help::show(3);
    fx::help::install(nullptr);
    // Still the two from the installed file: a missing path is not handed to the opener.
    EXPECT_EQ(abiertos.size(), 2u);
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "The help file is not installed:\n" + falta);
    EXPECT_EQ(avisos.messages[0].caption, "Program");
    EXPECT_EQ(avisos.messages[0].kind, fx::messages::Kind::Information);
}
