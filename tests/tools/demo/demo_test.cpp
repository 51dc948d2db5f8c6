// The run command's offscreen path (tools/demo/demo without a display) on five generated days: fxdemo drives the
// real program through its menus and dialogs; every output it lists is checked by its content with the peers a
// user has (poppler for the printed report, python3-dbf for the DBF table).
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
const fs::path kBin = FXTEST_BIN_DIR;
const char* const kImagenes[] = {"trend.png",       "harmonics.png", "events-history.png", "events-duration.png",
                                 "tolerance-curve.png", "table.png", "datatable.png",      "quality.png",
                                 "energy-days.png"};
constexpr int kDias = 5;

int demo(const fs::path& programa, const fs::path& salidas, int dias, std::string* salida) {
    return fxtest::run("env -u DISPLAY -u WAYLAND_DISPLAY " +
                           (fs::path(FXTEST_SOURCE_DIR) / "tools" / "demo" / "demo").string() + " " +
                           programa.string() + " " + salidas.string() + " " + std::to_string(dias) + " 2>&1",
                       salida);
}

std::vector<std::string> lineas(const std::string& texto) {
    std::vector<std::string> l;
    std::istringstream in(texto);
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

// The run, made once for the cases that read its outputs.
class Demo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        salidas_ = new fxtest::TempDir;
        salida_ = new std::string;
        estado_ = demo(kBin, salidas_->path(), kDias, salida_);
    }
    static void TearDownTestSuite() {
        delete salidas_;
        delete salida_;
    }
    void SetUp() override { ASSERT_EQ(estado_, 0) << *salida_; }
    static fs::path en(const char* f) { return salidas_->path() / f; }

    static fxtest::TempDir* salidas_;
    static std::string* salida_;
    static int estado_;
};
fxtest::TempDir* Demo::salidas_ = nullptr;
std::string* Demo::salida_ = nullptr;
int Demo::estado_ = -1;

} // namespace

TEST_F(Demo, EveryPictureAndFileIsShownAndLinkedByTheIndex) {
    EXPECT_EQ(salida_->find("[error]"), std::string::npos) << *salida_;
    EXPECT_EQ(salida_->find("[warning]"), std::string::npos) << *salida_;
    EXPECT_NE(salida_->find(en("index.html").string()), std::string::npos) << *salida_;
    const std::string indice = fxtest::readText(en("index.html"));
    for (const char* nombre : kImagenes) {
        const QImage imagen(QString::fromStdString(en(nombre).string()));
        ASSERT_FALSE(imagen.isNull()) << nombre << "\n" << *salida_;
        EXPECT_GT(imagen.width(), 400) << nombre;
        EXPECT_NE(indice.find(std::string("<img src=\"") + nombre + "\""), std::string::npos) << nombre;
    }
    for (const char* fichero :
         {"sample.std", "sample-events.std", "sample_std.TXT", "quality.pdf", "dbf/2301DEMO.DBF"}) {
        EXPECT_GT(fs::file_size(en(fichero)), 0u) << fichero;
        EXPECT_NE(indice.find(std::string("<a href=\"") + fichero + "\""), std::string::npos) << fichero;
    }
    // The text export holds the recording: a line per record, and its heading.
    const std::string texto = fxtest::readText(en("sample_std.TXT"));
    EXPECT_GT(std::count(texto.begin(), texto.end(), '\n'), kDias * 144);
    EXPECT_NE(texto.find("Voltage/Phase 1"), std::string::npos);
}

// The report printed by the result window renders, and its rows are the days the generator made fail: the
// harmonics on the second and fifth, the flicker on the fourth; voltage and unbalance within every day.
TEST_F(Demo, TheQualityReportNamesTheDaysThatFailAndWhichLimit) {
    if (!fxtest::havePeer("pdftotext") || !fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "no poppler-utils";
    fxtest::TempDir paginas;
    std::string salida;
    ASSERT_EQ(fxtest::run("pdftoppm -r 30 -png " + en("quality.pdf").string() + " " + (paginas / "p").string() +
                              " 2>&1",
                          &salida),
              0)
        << salida;
    ASSERT_FALSE(fs::is_empty(paginas.path()));
    for (const auto& p : fs::directory_iterator(paginas.path()))
        EXPECT_FALSE(QImage(QString::fromStdString(p.path().string())).isNull()) << p.path();

    std::string texto;
    ASSERT_EQ(fxtest::run("pdftotext -layout " + en("quality.pdf").string() + " -", &texto), 0);
    EXPECT_NE(texto.find("EN 50160"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Nominal voltage = 230.0"), std::string::npos) << texto;
    // Day -> its verdicts: voltage, flicker, voltage harmonics, unbalance.
    std::map<int, std::vector<std::string>> dias;
    for (const std::string& l : lineas(texto)) {
        const size_t k = l.find("Day: ");
        if (k == std::string::npos) continue;
        const int dia = std::stoi(l.substr(k + 5));
        std::istringstream resto(l.substr(l.find(')', k) + 1));
        std::vector<std::string> v;
        for (std::string w; resto >> w;) v.push_back(w);
        // The current harmonics' column reads "Data not found": the recording has no such limits.
        ASSERT_EQ(v.size(), 7u) << l;
        dias[dia] = {v[0], v[1], v[2], v[6]};
    }
    std::map<int, std::vector<std::string>> esperados;
    for (int d = 0; d < kDias; ++d) {
        const bool armonicos = fx::stdgen::diaConArmonicos(d), flicker = fx::stdgen::diaConFlicker(d);
        if (armonicos || flicker)
            esperados[d + 1] = {"Yes", flicker ? "No" : "Yes", armonicos ? "No" : "Yes", "Yes"};
    }
    ASSERT_EQ(esperados.size(), 3u);
    EXPECT_EQ(dias, esperados) << texto;
}

// The DBF table of the energy counters as python3-dbf reads it: a record per ten-minute record of January.
TEST_F(Demo, TheDbfTableOpensInPythonDbf) {
    std::string out;
    const std::string cmd = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/flat/dbf_lector.py " +
                            en("dbf/2301DEMO.DBF").string() + " 2>&1";
    ASSERT_EQ(fxtest::run(cmd, &out), 0) << out;
    const std::vector<std::string> l = lineas(out);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0].rfind("fields data D;time C(8);", 0), 0u) << l[0];
    EXPECT_EQ(l.size() - 1, size_t(kDias * 144));
}

// The program folder without the graphs plug-in: the run still makes what it can, then fails naming the rest.
TEST(DemoSinGraficas, AViewThatCannotBeShownFailsTheRunByName) {
    fxtest::TempDir programa, salidas;
    for (const auto& e : fs::directory_iterator(kBin)) {
        const std::string nombre = e.path().filename().string();
        if (nombre != "Plotmill.qlx") fs::create_symlink(e.path(), programa / nombre);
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

// With a display the run opens on the trend graph of the three phase voltages, the start wizard off by the
// demo's own settings; settings of its own where the wizard is on show it, and the run says so.
TEST(DemoConPantalla, ItOpensOnTheTrendGraphWithoutTheWizard) {
    fxtest::TempDir salidas, casa;
    const std::string orden = "env DISPLAY=:77 QT_QPA_PLATFORM=offscreen HOME=" + casa.path().string() +
                              " FLUXARA_DATA=" + (casa / "data").string() +
                              " FLUXARA_SCREENSHOT=" + (casa / "shown.png").string() + " " +
                              (fs::path(FXTEST_SOURCE_DIR) / "tools" / "demo" / "demo").string() + " " +
                              kBin.string() + " " + salidas.path().string() + " 1 2>&1";
    std::string salida;
    ASSERT_EQ(fxtest::run(orden, &salida), 0) << salida;
    EXPECT_NE(salida.find("WMiGrafica shows 3 series"), std::string::npos) << salida;
    EXPECT_FALSE(QImage(QString::fromStdString((casa / "shown.png").string())).isNull());
    const fs::path ajustes = salidas / "config" / "user.ini";
    std::string texto = fxtest::readText(ajustes);
    const std::string apagado = "\"NOVERWIZZARD\"=dword:00000001";
    ASSERT_NE(texto.find(apagado), std::string::npos) << texto;

    texto.replace(texto.find(apagado), apagado.size(), "\"NOVERWIZZARD\"=dword:00000000");
    fxtest::writeText(ajustes, texto);
    EXPECT_EQ(fxtest::run(orden, &salida), 1) << salida;
    EXPECT_NE(salida.find("an unexpected dialog TWWizzard"), std::string::npos) << salida;
}
