// The run command's offscreen path (tools/demo/demo without a display) on a short recording: every output it lists,
// made by the program's own automation lists and views.
#include "tests/support/fxtest.h"

#include <QImage>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
const fs::path kBin = FXTEST_BIN_DIR;
const char* const kImagenes[] = {"trend.png",           "harmonics.png",       "events-history.png",
                                 "events-duration.png", "tolerance-curve.png", "table.png",
                                 "datatable.png"};

// Drawn: more than a few colours.
bool conDibujo(const QImage& imagen) {
    QSet<QRgb> colores;
    for (int y = 0; y < imagen.height(); y += 4)
        for (int x = 0; x < imagen.width(); x += 4)
            colores.insert(imagen.pixel(x, y));
    return colores.size() > 8;
}

int demo(const fs::path& programa, const fs::path& salidas, int dias, std::string* salida) {
    return fxtest::run("env -u DISPLAY -u WAYLAND_DISPLAY " + (fs::path(FXTEST_SOURCE_DIR) / "tools" / "demo" / "demo").string() +
                           " " + programa.string() + " " + salidas.string() + " " + std::to_string(dias) + " 2>&1",
                       salida);
}
} // namespace

TEST(Demo, WithoutADisplayItLeavesEveryOutputAndTheirIndex) {
    fxtest::TempDir salidas;
    std::string salida;
    ASSERT_EQ(demo(kBin, salidas.path(), 3, &salida), 0) << salida;
    EXPECT_EQ(salida.find("[error]"), std::string::npos) << salida;
    EXPECT_EQ(salida.find("[warning]"), std::string::npos) << salida;

    const std::string indice = fxtest::readText(salidas / "index.html");
    for (const char* nombre : kImagenes) {
        QImage imagen(QString::fromStdString((salidas / nombre).string()));
        ASSERT_FALSE(imagen.isNull()) << nombre << "\n" << salida;
        EXPECT_TRUE(conDibujo(imagen)) << nombre;
        EXPECT_NE(indice.find(std::string("<img src=\"") + nombre + "\""), std::string::npos) << nombre;
    }
    for (const char* fichero : {"sample.std", "sample-events.std", "sample_std.TXT"}) {
        EXPECT_GT(fs::file_size(salidas / fichero), 0u) << fichero;
        EXPECT_NE(indice.find(std::string("<a href=\"") + fichero + "\""), std::string::npos) << fichero;
    }
    // The text export holds the recording: a line per record of the three days, and then some.
    const std::string texto = fxtest::readText(salidas / "sample_std.TXT");
    EXPECT_GT(std::count(texto.begin(), texto.end(), '\n'), 3 * 144);
    EXPECT_NE(salida.find("index.html"), std::string::npos) << salida;
}

// The program folder without the graphs plug-in: the run still makes what it can, then fails naming the rest.
TEST(Demo, AViewThatCannotBeShownFailsTheRunByName) {
    fxtest::TempDir programa, salidas;
    for (const auto& e : fs::directory_iterator(kBin)) {
        const std::string nombre = e.path().filename().string();
        // The program is copied, not linked: its own folder is the program folder.
        if (nombre == "fluxara")
            fs::copy_file(e.path(), programa / nombre);
        else if (nombre != "Plotmill.qlx")
            fs::create_symlink(e.path(), programa / nombre);
    }
    std::string salida;
    EXPECT_EQ(demo(programa.path(), salidas.path(), 1, &salida), 1) << salida;
    for (const char* nombre : {"trend.png", "harmonics.png", "events-history.png", "events-duration.png",
                               "tolerance-curve.png"}) {
        EXPECT_NE(salida.find(std::string("  ") + nombre + " ("), std::string::npos) << nombre << "\n" << salida;
        EXPECT_FALSE(fs::exists(salidas / nombre)) << nombre;
    }
    EXPECT_EQ(salida.find("  table.png"), std::string::npos) << salida;
    EXPECT_GT(fs::file_size(salidas / "table.png"), 0u);
}
