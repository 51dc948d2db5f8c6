// fluxara started offscreen with an automation list whose line "5" exports a recording of the generator: the
// real Linepump.qlx writes its text file into "EXPORTPATH".
#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(LinepumpPrograma, AnActionsLineFiveWritesTheFileIntoTheExportFolder) {
    const fs::path bin = FXTEST_BIN_DIR;
    for (const char* necesario : {"fluxara", "stdgen", "Rekord.qlx", "Lensdock.qlx", "Folderscan.qlx", "Linepump.qlx", "Chartsheet.qlx"})
        if (!fs::exists(bin / necesario))
            GTEST_SKIP() << necesario << " is not built";
    fxtest::TempDir datos;
    fs::create_directory(datos / "runtime");
    fs::permissions(datos / "runtime", fs::perms::owner_all);
    fs::create_directory(datos / "salida");
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
        .writeString("EXPORTPATH", (datos / "salida").string());
    const std::string grabacion = (datos / "LINEA1.STD").string();
    std::string salida;
    ASSERT_EQ(fxtest::run((bin / "stdgen").string() + " " + grabacion + " --records 6 2>&1", &salida), 0) << salida;
    // Line "1" opens a data table of the same recording first; line "5" exports it.
    fxtest::writeText(datos / "ACTIONS.LIS", grabacion + " 1 0\r\n" + grabacion + " 5\r\n");
    ASSERT_EQ(fxtest::run("timeout 60 env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + (datos / "runtime").string() +
                              " FLUXARA_SCREENSHOT=" + (datos / "shot.png").string() + " FLUXARA_QUIT_AFTER_MS=50 " + (bin / "fluxara").string() + " " +
                              (datos / "ACTIONS.LIS").string() + " 2>&1",
                          &salida),
              0)
        << salida;
    EXPECT_EQ(salida.find("[error]"), std::string::npos) << salida;
    EXPECT_EQ(salida.find("is not installed"), std::string::npos) << salida;
    const fs::path escrito = datos / "salida" / "LINEA1_STD.TXT";
    ASSERT_TRUE(fs::exists(escrito)) << salida;
    const std::string texto = fxtest::readText(escrito);
    EXPECT_EQ(texto.rfind("Date", 0), 0u) << texto.substr(0, 200);
    EXPECT_NE(texto.find("\r\nProperty"), std::string::npos);
}
