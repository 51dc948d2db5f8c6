// The flicker Plt export: Pst columns written as the long-term flicker of the window ending at each row, with
// its settings from the calling view, the registry or the Plt dialog; bytes, csv read-back and a numpy oracle.
#include "views/export/RegistroExportadores.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TTiempo.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "tests/support/fxtest.h"
#include "tests/views/export/Kit.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/forms/TWFlicker.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using namespace fx::exportar;
using namespace fx::views;
using fxtest::exportar::Col;
using fxtest::exportar::columnas;
using fxtest::exportar::ElectorGuion;
using fxtest::exportar::filas;

namespace {

// A ten-minute Pst column, as the drivers name it.
Col pst() {
    Col c;
    c.nombre = "Pst (Phase 1)";
    c.unidad = "?";
    c.decimales = 2;
    return c;
}

fx::settings::Key flicker() {
    return fx::settings::Key::create(fx::settings::Scope::User, TWFlicker::kClave);
}

class ExportPlt : public ::testing::Test {
protected:
    void SetUp() override {
        flicker().deleteValue("MAXIMO");
        flicker().deleteValue("VENTANA");
        flicker().deleteValue("IGNORAR");
    }
    std::string exportar(const std::vector<Col>& cols, std::vector<int32_t> estado = {}) {
        elector.ruta = (carpeta / "out.txt").string();
        ColumnasSeries c = columnas(cols, estado);
        exportadorDeTipo(14)({nullptr, nullptr}, c);
        return std::filesystem::exists(carpeta / "out.txt") ? fxtest::readText(carpeta / "out.txt")
                                                            : "<none>";
    }
    // The Plt cells of the rows, one per line.
    static std::vector<std::string> celdas(const std::string& fichero) {
        std::vector<std::string> v;
        size_t p = fichero.find("\r\n") + 2;
        while (p < fichero.size()) {
            const size_t fin = fichero.find("\r\n", p);
            const std::string linea = fichero.substr(p, fin - p);
            v.push_back(linea.substr(linea.rfind(';') + 1));
            p = fin + 2;
        }
        return v;
    }

    fxtest::TempDir carpeta;
    ElectorGuion elector;
    fx::messages::Recorder mensajes;
};

} // namespace

TEST_F(ExportPlt, TheTwelveValueWindowOfTenMinutePst) {
    Col p = pst();
    p.tiempos = filas(13);
    p.valores.assign(12, 1.25);
    p.valores.push_back(2.0);
    elector.flickerElegido = std::array<int, 3>{1000, 7200, 0};
    std::string esperado = "Date;Time;Phase 1\r\n";
    const char* horas[] = {"12:30", "12:40", "12:50", "13:00", "13:10", "13:20", "13:30",
                           "13:40", "13:50", "14:00", "14:10", "14:20", "14:30"};
    for (int i = 0; i < 13; ++i)
        esperado += std::string("15/03/2003;") + horas[i] + ":00;" +
                    (i < 11 ? "?" : i == 11 ? "1,25 (*)" : "1,35 (*)") + "\r\n";
    EXPECT_EQ(exportar({p}), esperado);
    ASSERT_EQ(elector.peticiones.size(), 1u);
    EXPECT_EQ(elector.peticiones[0].titulo, "Pst (Phase 1)");
    // The dialog opens over the registry's defaults, which reading them has created.
    ASSERT_EQ(elector.dialogosFlicker.size(), 1u);
    EXPECT_EQ(elector.dialogosFlicker[0], (std::array<int, 3>{-1, 7200, 0}));
    EXPECT_EQ(flicker().readDword("MAXIMO"), -1);
    EXPECT_EQ(flicker().readDword("VENTANA"), 7200);
    EXPECT_EQ(flicker().readDword("IGNORAR"), 0);
}

TEST_F(ExportPlt, MarksGapsFlagsAndMissingValues) {
    struct Caso {
        const char* que;
        std::array<int, 3> ajustes; // maximum, window, discard
        double ultimo = 1.25;       // the Pst of the last row
        unsigned char marca = 0;    // flag byte of row 5
        int fase = 0;
        bool hueco = false; // row 5 missing: the last window holds 11 values
        const char* celda;
    } casos[] = {
        {"above the maximum", {1000, 7200, 0}, 1.25, 0, 0, false, "1,25 (*)"},
        {"equal to the maximum", {1250, 7200, 0}, 1.25, 0, 0, false, "1,25"},
        {"no maximum", {-1, 7200, 0}, 9.0, 0, 0, false, "3,97"},
        {"a gap", {-1, 7200, 0}, 1.25, 0, 0, true, "?"},
        {"a no-data value", {-1, 7200, 0}, -9999.9, 0, 0, false, "?"},
        {"flagged, discarding", {-1, 7200, 1}, 1.25, 1, 0, false, "?"},
        {"flagged for this phase", {-1, 7200, 1}, 1.25, 8, 2, false, "?"},
        {"flagged for another phase", {-1, 7200, 1}, 1.25, 8, 1, false, "1,25"},
        {"flagged, kept", {-1, 7200, 0}, 1.25, 1, 0, false, "1,25"},
    };
    for (const Caso& c : casos) {
        Col p = pst();
        p.tiempos = filas(c.hueco ? 13 : 12);
        if (c.hueco) p.tiempos.erase(p.tiempos.begin() + 5);
        p.valores.assign(12, 1.25);
        p.valores.back() = c.ultimo;
        p.marcas.assign(12, 0);
        p.marcas[5] = c.marca;
        p.fase = c.fase;
        elector.flickerElegido = c.ajustes;
        std::filesystem::remove(carpeta / "out.txt");
        const std::vector<std::string> v = celdas(exportar({p}));
        ASSERT_EQ(v.size(), 12u) << c.que;
        EXPECT_EQ(v[10], "?") << c.que;
        EXPECT_EQ(v[11], c.celda) << c.que;
    }
}

TEST_F(ExportPlt, SettingsFromTheViewTheRegistryOrTheDialog) {
    Col p = pst();
    p.tiempos = filas(12);
    p.valores.assign(12, 1.25);
    // Eight numbers: the view's maximum and a one-hour window (six values), no dialog.
    std::vector<std::string> v = celdas(exportar({p}, {4, 0, 1000, 3600, 0}));
    EXPECT_TRUE(elector.dialogosFlicker.empty());
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[4], "?");
    EXPECT_EQ(v[5], "1,25 (*)");
    EXPECT_FALSE(flicker().readDword("VENTANA")); // the registry was not read

    // Five numbers: the registry's values, still no dialog.
    std::filesystem::remove(carpeta / "out.txt");
    flicker().writeDword("MAXIMO", 2000);
    flicker().writeDword("VENTANA", 3600);
    v = celdas(exportar({p}, {4, 0}));
    EXPECT_TRUE(elector.dialogosFlicker.empty());
    EXPECT_EQ(v[5], "1,25");
    EXPECT_EQ(flicker().readDword("IGNORAR"), 0); // the missing value was created

    // Six numbers: the maximum from the view, the window from the registry.
    std::filesystem::remove(carpeta / "out.txt");
    v = celdas(exportar({p}, {4, 0, 1000}));
    EXPECT_EQ(v[4], "?");
    EXPECT_EQ(v[5], "1,25 (*)");

    // No view: the dialog over the registry's values; cancelled, nothing is written.
    std::filesystem::remove(carpeta / "out.txt");
    elector.flickerElegido.reset();
    EXPECT_EQ(exportar({p}), "<none>");
    ASSERT_EQ(elector.dialogosFlicker.size(), 1u);
    EXPECT_EQ(elector.dialogosFlicker[0], (std::array<int, 3>{2000, 3600, 0}));
    EXPECT_TRUE(mensajes.messages.empty());
}

TEST_F(ExportPlt, TitlesAndUnits) {
    Col a = pst(), b = pst();
    a.tiempos = b.tiempos = filas(2);
    a.valores = b.valores = {1.0, 1.0};
    a.unidad = "";
    b.nombre = "Pst (Phase 2)";
    b.unidad = " x";
    std::string f = exportar({a, b});
    EXPECT_EQ(f.substr(0, f.find("\r\n")), "Date;Time;Phase 1 ();Phase 2");
    EXPECT_EQ(elector.peticiones.back().titulo, "Pst");

    std::filesystem::remove(carpeta / "out.txt");
    b.nombre = "Plt (Phase 2)";
    b.unidad = "u";
    f = exportar({a, b});
    EXPECT_EQ(f.substr(0, f.find("\r\n")), "Date;Time;Pst (Phase 1) ();Plt (Phase 2) (u)");
    EXPECT_EQ(elector.peticiones.back().titulo, "Export flicker variables to...");
}

TEST_F(ExportPlt, AZeroRecordingPeriodIsRefused) {
    Col p = pst();
    p.tiempos = filas(2);
    p.valores = {1.0, 1.0};
    p.periodo = 0;
    EXPECT_EQ(exportar({p}), "<none>");
    EXPECT_TRUE(elector.peticiones.empty());
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_NE(mensajes.messages[0].text.find("Pst (Phase 1)"), std::string::npos);
}

TEST_F(ExportPlt, MatchesAnumpyOracleAndReadsBackWithCsv) {
    // A year's worth of Pst would be slow under the sanitizers; three days of a varied series will do.
    Col p = pst();
    p.tiempos = filas(432);
    unsigned s = 12345;
    for (int i = 0; i < 432; ++i) {
        s = s * 1103515245u + 12345u;
        p.valores.push_back(0.2 + (s >> 16) % 2000 / 1000.0);
    }
    p.decimales = 3;
    elector.flickerElegido = std::array<int, 3>{-1, 7200, 0};
    exportar({p});
    {
        std::ofstream o(carpeta / "pst.txt");
        // Shortest round-trip text, whatever the locale.
        char b[40];
        for (double v : p.valores) {
            const auto r = std::to_chars(b, b + sizeof b, v);
            o << std::string_view(b, static_cast<size_t>(r.ptr - b)) << '\n';
        }
    }
    std::string salida;
    EXPECT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                              "/tests/views/export/plt_oraculo.py " + (carpeta / "out.txt").string() + " " +
                              (carpeta / "pst.txt").string() + " 12 3",
                          &salida),
              0)
        << salida;
    EXPECT_EQ(salida, "421 cells match\n");
}
