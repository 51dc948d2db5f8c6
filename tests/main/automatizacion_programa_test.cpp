// fluxara started with an automation list, offscreen, over recordings of the generator: the views it asks for
// reach the recording view plug-ins of its program folder in the order of the run.
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {
const fs::path kBin = FXTEST_BIN_DIR;
} // namespace

TEST(ProgramaAcciones, AListOverTwoRecordingsMakesItsViewsInOrder) {
    for (const char* necesario : {"stdgen", "Rekord.qlx", "Lensdock.qlx", "Folderscan.qlx"})
        if (!fs::exists(kBin / necesario))
            GTEST_SKIP() << necesario << " is not built";
    fxtest::TempDir programa, datos;
    for (const auto& e : fs::directory_iterator(kBin))
        if (e.is_regular_file())
            fs::copy_file(e.path(), programa / e.path().filename().string());
    for (const char* v : {"Gridmill.qlx", "Plotmill.qlx", "Chartsheet.qlx", "Linepump.qlx"})
        fs::copy_file(fs::path(FXTEST_MAIN_PLUGINS) / v, programa / v, fs::copy_options::overwrite_existing);
    fs::create_directory(datos / "runtime");
    fs::permissions(datos / "runtime", fs::perms::owner_all);

    const std::string a = (datos / "a.std").string(), b = (datos / "b.std").string();
    std::string salida;
    for (const std::string& r : {a, b})
        ASSERT_EQ(fxtest::run((kBin / "stdgen").string() + " " + r + " --records 30 2>&1", &salida), 0) << salida;
    fxtest::writeText(datos / "ACTIONS.LIS", a + " 4 10 11 1 2\r\n" + b + " 2 20 21 0 3\r\n" + a + " 1 30\r\n" + b +
                                                 " 5\r\n" + a + " 2 22 23\r\n");
    const fs::path registro = datos / "vistas.log";
    EXPECT_EQ(fxtest::run("QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + (datos / "runtime").string() +
                              " FXTEST_VISTAS=" + registro.string() + " FLUXARA_SCREENSHOT=" +
                              (datos / "shot.png").string() + " FLUXARA_QUIT_AFTER_MS=50 " +
                              (programa / "fluxara").string() + " " + (datos / "ACTIONS.LIS").string() + " 2>&1",
                          &salida),
              0)
        << salida;
    EXPECT_EQ(salida.find("[error]"), std::string::npos) << salida;
    EXPECT_EQ(salida.find("[warning]"), std::string::npos) << salida;

    std::vector<std::string> vistas, handles;
    std::ifstream f(registro);
    const std::regex handle("#(\\d+)");
    for (std::string l; std::getline(f, l);) {
        for (std::sregex_iterator i(l.begin(), l.end(), handle), fin; i != fin; ++i)
            handles.push_back((*i)[1]);
        vistas.push_back(std::regex_replace(l, handle, ""));
    }
    EXPECT_EQ(vistas, (std::vector<std::string>{"Chartsheet 30,0,a.std,0,0", "Linepump 0,0,b.std,0,0",
                                                "Gridmill 10,11,a.std,1,2",
                                                "Plotmill 20,21,b.std,0,3;22,23,a.std,0,0"}))
        << salida;
    // a.std is one open file throughout; b.std's export went to a copy of its own.
    ASSERT_EQ(handles.size(), 5u);
    EXPECT_EQ(handles[0], handles[2]);
    EXPECT_EQ(handles[0], handles[4]);
    EXPECT_NE(handles[1], handles[3]);
}

TEST(ProgramaAcciones, ACloseLineEndsTheProgramOnceItIsShown) {
    for (const char* necesario : {"stdgen", "Rekord.qlx", "Lensdock.qlx", "Folderscan.qlx"})
        if (!fs::exists(kBin / necesario))
            GTEST_SKIP() << necesario << " is not built";
    fxtest::TempDir programa, datos;
    for (const auto& e : fs::directory_iterator(kBin))
        if (e.is_regular_file())
            fs::copy_file(e.path(), programa / e.path().filename().string());
    fs::copy_file(fs::path(FXTEST_MAIN_PLUGINS) / "Gridmill.qlx", programa / "Gridmill.qlx",
                  fs::copy_options::overwrite_existing); // the test double, over the real one
    fs::create_directory(datos / "runtime");
    fs::permissions(datos / "runtime", fs::perms::owner_all);
    const std::string a = (datos / "a.std").string();
    std::string salida;
    ASSERT_EQ(fxtest::run((kBin / "stdgen").string() + " " + a + " --records 10 2>&1", &salida), 0) << salida;
    fxtest::writeText(datos / "jobs.ACTIONS.LIS", a + " 4 10 11\r\nCLOSE\r\n");
    // No quit of its own: the list's CLOSE must end it (the timeout only guards the test).
    EXPECT_EQ(fxtest::run("QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + (datos / "runtime").string() +
                              " FXTEST_VISTAS=" + (datos / "vistas.log").string() + " timeout 120 " +
                              (programa / "fluxara").string() + " " + (datos / "jobs.ACTIONS.LIS").string() + " 2>&1",
                          &salida),
              0)
        << salida;
    EXPECT_FALSE(fs::exists(datos / "vistas.log")); // the collected table entry was dropped
}

// A fresh user starts maximised: the first resize comes after the list's CLOSE has closed the window, and the
// start wizard its plain-open line asked for must not be shown then (it ran modally for ever over a released
// core). The timeout only guards the test.
TEST(ProgramaAcciones, ACloseLineAfterAPlainOpenEndsAMaximisedStart) {
    for (const char* necesario : {"stdgen", "Rekord.qlx", "Lensdock.qlx", "Folderscan.qlx"})
        if (!fs::exists(kBin / necesario))
            GTEST_SKIP() << necesario << " is not built";
    fxtest::TempDir datos, ajustes;
    fs::create_directory(datos / "runtime");
    fs::permissions(datos / "runtime", fs::perms::owner_all);
    const std::string a = (datos / "a.std").string();
    std::string salida;
    ASSERT_EQ(fxtest::run((kBin / "stdgen").string() + " " + a + " --records 10 2>&1", &salida), 0) << salida;
    fxtest::writeText(datos / "jobs.ACTIONS.LIS", a + "\r\nCLOSE\r\n");
    EXPECT_EQ(fxtest::run("QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + (datos / "runtime").string() +
                              " FLUXARA_CONFIG_HOME=" + ajustes.path().string() + " timeout 120 " +
                              (kBin / "fluxara").string() + " " + (datos / "jobs.ACTIONS.LIS").string() + " 2>&1",
                          &salida),
              0)
        << salida;
}

// A list that asks for views whose libraries are not installed says so on stderr, once per library, so that an
// unattended run does not look successful.
TEST(ProgramaAcciones, AViewLibraryThatIsNotInstalledIsNamedOnStderr) {
    for (const char* necesario : {"stdgen", "Rekord.qlx", "Lensdock.qlx", "Folderscan.qlx"})
        if (!fs::exists(kBin / necesario))
            GTEST_SKIP() << necesario << " is not built";
    // A program folder without the two view libraries: the program itself copied (its folder comes from
    // /proc/self/exe, which a link would resolve back to the build), everything else linked.
    fxtest::TempDir programa, datos;
    for (const auto& e : fs::directory_iterator(kBin)) {
        const std::string nombre = e.path().filename().string();
        if (nombre == "Gridmill.qlx" || nombre == "Plotmill.qlx")
            continue;
        if (nombre == "fluxara")
            fs::copy_file(e.path(), programa / nombre);
        else
            fs::create_symlink(e.path(), programa / nombre);
    }
    fs::create_directory(datos / "runtime");
    fs::permissions(datos / "runtime", fs::perms::owner_all);
    const std::string a = (datos / "a.std").string();
    std::string salida;
    ASSERT_EQ(fxtest::run((kBin / "stdgen").string() + " " + a + " --records 10 2>&1", &salida), 0) << salida;
    fxtest::writeText(datos / "jobs.ACTIONS.LIS", a + " 4 10 11\r\n" + a + " 4 12 13\r\n" + a + " 2 1 2\r\nCLOSE\r\n");
    salida.clear();
    EXPECT_EQ(fxtest::run("QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + (datos / "runtime").string() +
                              " timeout 120 " + (programa / "fluxara").string() + " " +
                              (datos / "jobs.ACTIONS.LIS").string() + " 2>&1 >/dev/null",
                          &salida),
              0)
        << salida;
    auto veces = [&](const std::string& texto) {
        size_t n = 0;
        for (size_t p = salida.find(texto); p != std::string::npos; p = salida.find(texto, p + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(veces("the view library Gridmill.qlx is not installed"), 1u) << salida;
    EXPECT_EQ(veces("the view library Plotmill.qlx is not installed"), 1u) << salida;
}
