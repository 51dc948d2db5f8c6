// The fluxara executable itself, started as a user or a script would start it.
#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <QImage>
#include <QSet>
#include <QString>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
const fs::path kBin = FXTEST_BIN_DIR;

// Not blank: more than a few colours.
bool conDibujo(const QImage& imagen) {
    QSet<QRgb> colores;
    for (int y = 0; y < imagen.height(); y += 4)
        for (int x = 0; x < imagen.width(); x += 4)
            colores.insert(imagen.pixel(x, y));
    return colores.size() > 3;
}

int ejecutar(const std::string& orden, std::string* salida) {
    return fxtest::run("QT_QPA_PLATFORM=offscreen " + orden + " 2>&1", salida);
}
} // namespace

TEST(Programa, WithoutFolderscanItSaysWhyAndStops) {
    if (!fs::exists(kBin / "Lensdock.qlx"))
        GTEST_SKIP() << "the viewers shell is not built";
    // A program folder of its own: the program, its libraries and the viewers shell, but no driver list.
    fxtest::TempDir programa;
    for (const auto& e : fs::directory_iterator(kBin)) {
        const std::string nombre = e.path().filename().string();
        if (nombre == "fluxara" || nombre == "Lensdock.qlx" || nombre.rfind("lib", 0) == 0)
            fs::copy_file(e.path(), programa / nombre);
    }
    std::string salida;
    EXPECT_EQ(ejecutar((programa / "fluxara").string(), &salida), 1);
    EXPECT_NE(salida.find("Name DLL= Folderscan.qlx"), std::string::npos) << salida;
    EXPECT_NE(salida.find("There is no possible continue execution"), std::string::npos) << salida;
}

TEST(Programa, ScreenshotOnRequest) {
    if (!fs::exists(kBin / "Lensdock.qlx") || !fs::exists(kBin / "Folderscan.qlx"))
        GTEST_SKIP() << "the viewers shell or the driver list is not built";
    fxtest::TempDir dir;
    const fs::path png = dir / "shot.png";
    std::string salida;
    EXPECT_EQ(ejecutar("FLUXARA_SCREENSHOT=" + png.string() + " FLUXARA_QUIT_AFTER_MS=50 " +
                           (kBin / "fluxara").string(),
                       &salida),
              0)
        << salida;
    QImage imagen(QString::fromStdString(png.string()));
    ASSERT_FALSE(imagen.isNull()) << salida;
    EXPECT_TRUE(conDibujo(imagen));
}

// An unattended run that asked for a view window which did not open leaves no picture and says so.
TEST(Programa, AScreenshotWithoutTheExpectedViewWindowsFails) {
    if (!fs::exists(kBin / "Lensdock.qlx") || !fs::exists(kBin / "Folderscan.qlx"))
        GTEST_SKIP() << "the viewers shell or the driver list is not built";
    fxtest::TempDir dir;
    const fs::path png = dir / "shot.png";
    std::string salida;
    EXPECT_EQ(ejecutar("FLUXARA_SCREENSHOT=" + png.string() + " FLUXARA_EXPECT_WINDOWS=1 FLUXARA_QUIT_AFTER_MS=50 " +
                           (kBin / "fluxara").string(),
                       &salida),
              1)
        << salida;
    EXPECT_NE(salida.find("0 view windows are open, 1 were expected"), std::string::npos) << salida;
    EXPECT_FALSE(fs::exists(png));
    EXPECT_EQ(ejecutar("FLUXARA_SCREENSHOT=" + png.string() + " FLUXARA_EXPECT_WINDOWS=0 FLUXARA_QUIT_AFTER_MS=50 " +
                           (kBin / "fluxara").string(),
                       &salida),
              0)
        << salida;
    EXPECT_TRUE(fs::exists(png));
}

// A FIFO named where a recording or a list is expected is refused as an unreadable file on every road that opens
// files, and the program goes on (the timeout only guards the test: a FIFO nobody writes blocked it for ever).
TEST(Programa, AFifoNamedAsAFileIsRefusedWithoutFreezing) {
    for (const char* necesario : {"Rekord.qlx", "Lensdock.qlx", "Folderscan.qlx"})
        if (!fs::exists(kBin / necesario))
            GTEST_SKIP() << necesario << " is not built";
    fxtest::TempDir dir;
    const fs::path fifo = dir / "f.std", listaFifo = dir / "f.ACTIONS.LIS";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(listaFifo.c_str(), 0600), 0);
    fxtest::writeText(dir / "lineas.ACTIONS.LIS", fifo.string() + "\r\n" + fifo.string() + " 4 10 11\r\n");
    struct Caso {
        const char* nombre;
        std::string argumentos;
        const char* dice;
    };
    const Caso casos[] = {
        {"a file argument", fifo.string(), "Error of files"},
        {"list lines", (dir / "lineas.ACTIONS.LIS").string(), "Error of files"},
        {"the list itself", listaFifo.string(), "cannot read the automation list"},
    };
    for (const Caso& c : casos) {
        std::string salida;
        EXPECT_EQ(ejecutar("FLUXARA_SCREENSHOT=" + (dir / "shot.png").string() + " FLUXARA_QUIT_AFTER_MS=50 timeout 120 " +
                               (kBin / "fluxara").string() + " " + c.argumentos,
                           &salida),
                  0)
            << c.nombre << ": " << salida;
        EXPECT_NE(salida.find(c.dice), std::string::npos) << c.nombre << ": " << salida;
    }
}

// A relative file argument is the starting user's current folder's, in the first instance as in a second one, and
// the recent-files list files it as an absolute path, so that it names the same file from anywhere.
TEST(Programa, RelativeArgumentsAreTheCurrentFoldersAndFiledAbsolute) {
    for (const char* necesario : {"stdgen", "Rekord.qlx", "Lensdock.qlx", "Folderscan.qlx"})
        if (!fs::exists(kBin / necesario))
            GTEST_SKIP() << necesario << " is not built";
    fxtest::TempDir trabajo, ajustes;
    fs::create_directory(trabajo / "sub");
    const std::string a = (trabajo / "sub" / "a.std").string();
    std::string salida;
    ASSERT_EQ(fxtest::run((kBin / "stdgen").string() + " " + a + " --records 10 2>&1", &salida), 0) << salida;
    // No start wizard: it would wait for an answer.
    fxtest::writeText(ajustes / "user.ini",
                      "[Software\\Tessaly\\Fluxara]\r\n\"NOVERWIZZARD\"=dword:00000001\r\n");
    EXPECT_EQ(fxtest::run("cd " + trabajo.path().string() + " && " + "QT_QPA_PLATFORM=offscreen FLUXARA_CONFIG_HOME=" +
                              ajustes.path().string() + " FLUXARA_SCREENSHOT=" + (trabajo / "shot.png").string() +
                              " FLUXARA_QUIT_AFTER_MS=50 timeout 120 " + (kBin / "fluxara").string() +
                              " sub/a.std 2>&1",
                          &salida),
              0)
        << salida;
    EXPECT_EQ(salida.find("[error]"), std::string::npos) << salida;
    const std::string ajustesTexto = fxtest::readText(ajustes / "user.ini");
    EXPECT_NE(ajustesTexto.find("\"FILENAME1\"=\"" + a + "\""), std::string::npos) << ajustesTexto;
}

// --help and --version answer on stdout and end at once, opening no window (the timeout only guards the test: the
// window used to open, with "Invalid extension").
TEST(Programa, HelpAndVersionAnswerOnStdoutAndOpenNothing) {
    struct Caso {
        const char* opcion;
        const char* dice;
    };
    for (const Caso& c : {Caso{"--help", "Usage: fluxara [FILE]..."}, Caso{"--version", "Fluxara Version "}}) {
        std::string salida;
        EXPECT_EQ(fxtest::run("QT_QPA_PLATFORM=offscreen timeout 120 " + (kBin / "fluxara").string() + " " + c.opcion +
                                  " 2>/dev/null",
                              &salida),
                  0)
            << c.opcion;
        EXPECT_EQ(salida.rfind(c.dice, 0), 0u) << c.opcion << ": " << salida;
    }
}
