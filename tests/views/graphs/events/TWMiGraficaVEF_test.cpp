/*
 * Opens the VEF chart window on one or more sampled series and checks how it lays them out, reads
 * them and passes them on. The datos helper lists the series one after another, and the window
 * turns runs of equal units into axes and index pairs into intervals that ir() steps through.
 * Cursor series and cursor point are kept in the chart, so the readout and the interval changes
 * depend on what earlier lines of a test set. The settings test needs two windows in sequence,
 * because the second sees what the first left in the registry.
 */
#include "views/graphs/events/TWMiGraficaVEF.h"

#include "platform/files.h"
#include "platform/help.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/graphs/events/MuestrasKit.h"

#include <QTest>

#include <gtest/gtest.h>


namespace {

namespace c = fx::chart;
using fxtest::muestras::Listas;
using fxtest::muestras::t;

const char* const kClaveVEF = "Software\\Tessaly\\Fluxara\\PROPIEDADESVEF";
// Stands for "no value" both in the input, as a gap in a series, and in the chart data, as
// padding.
constexpr double kNo = -9999.9;

struct Serie {
    std::string nombre;
    std::string unidad;
    std::vector<double> valores;
    int puntos = -1; // time stamps; -1: one per value
};

// The series one minute apart from one start; the first series' intervals as given (pairs of point indices).
std::unique_ptr<Listas> datos(const std::vector<Serie>& series, std::vector<double> intervalos = {},
                              std::vector<int32_t> seleccion = {40, 1, 0}) {
    auto l = std::make_unique<Listas>();
    for (const Serie& s : series) {
        std::vector<TTiempo> ts;
        // The clock restarts for every series, so equal indices mean equal times across the
        // series.
        TTiempo m = t(2024, 3, 1, 8, 0, 0, 0);
        const int n = s.puntos < 0 ? static_cast<int>(s.valores.size()) : s.puntos;
        for (int j = 0; j < n; ++j) {
            ts.push_back(m);
            m.SumarMinutos(1);
        }
        l->tiempos(l->Tiempos, ts);
        l->dobles(l->Valores, s.valores);
        l->texto(l->Unidades, s.unidad);
        l->texto(l->Nombres, s.nombre);
        // Every series gets the same pairs when some are given. Otherwise one pair spans the whole
        // series, both ends inclusive: four points give (0, 3).
        std::vector<double> pares = intervalos;
        if (pares.empty()) pares = {0, double(n) - 1};
        l->dobles(l->Intervalos, pares);
        // A series without points has no front() to take, so it gets a default time.
        l->tiempos(l->TiemposRegistro, {ts.empty() ? TTiempo() : ts.front()});
        const int32_t dos = 2;
        l->Decimales.EntrarValor(&dos, 4, 1, 0);
        l->definicion(60); // one-minute samples
        fx::enterWords(&l->Seleccion, seleccion);
        // The vector was passed by value, so it can be counted up here: the series are selected as
        // {40, 1, 0}, {40, 2, 0} and so on, which is how the hand-off test tells them apart.
        seleccion[1] += 1;
    }
    return l;
}

using Ventana = fxtest::muestras::Prueba<TWMiGraficaVEF>;

class VEF : public fxtest::muestras::Ajustes {
protected:
    VEF() : Ajustes("PROPIEDADESVEF") {}
};

TEST_F(VEF, ConsecutiveSeriesOfOneUnitShareAnAxis) {
    struct Caso {
        std::vector<std::string> unidades;
        std::vector<float> partes;
        std::vector<int32_t> cuentas;
    };
    // An axis takes a share of the height equal to its share of the series, so V, V, A gives 2/3
    // and 1/3. In V, A, V the two V series are not neighbours and get an axis each.
    const Caso casos[] = {
        {{"V", "V", "A"}, {2.0f / 3, 1.0f / 3}, {2, 1}},
        {{"V", "A", "V"}, {1.0f / 3, 1.0f / 3, 1.0f / 3}, {1, 1, 1}},
    };
    for (const Caso& caso : casos) {
        std::vector<Serie> s;
        for (const std::string& u : caso.unidades)
            s.push_back({"S (f.std)", u, {1, 2, 3}});
        auto d = datos(s);
        Ventana v(*d);
        EXPECT_EQ(v.arreglo<float>(c::kProporcionEjes), caso.partes);
        EXPECT_EQ(v.arreglo<int32_t>(c::kSeriesPorEje), caso.cuentas);
        EXPECT_EQ(v.DameNumeroEjes(), static_cast<int>(caso.cuentas.size()));
    }
    // More unit runs than the axis table of twelve, and more series than the colours: all drawn.
    std::vector<Serie> s;
    // Alternating units make every series a run of its own, hence 14 axes. With two values per
    // series the Y data must have 14 * 2 = 28 entries, so none is dropped.
    for (int k = 0; k < 14; ++k)
        s.push_back({"S" + std::to_string(k), k % 2 ? "A" : "V", {double(k), double(k) + 1}});
    auto d = datos(s);
    Ventana v(*d);
    EXPECT_EQ(v.DameNumeroEjes(), 14);
    EXPECT_EQ(v.arreglo<int32_t>(c::kColoresSeries).size(), 14u);
    EXPECT_EQ(v.arreglo<double>(c::kDatosY).size(), 28u);
}

TEST_F(VEF, CaptionsAndLabels) {
    {
        // A single series gives its name to the title and needs no legend. With several, the title
        // becomes a general one and the names move to the series labels.
        auto d = datos({{"Vrms L1 (f.std)", "V", {230, 231}}});
        Ventana v(*d);
        EXPECT_EQ(v.windowTitle().toStdString(), "Vrms L1 (f.std)");
        EXPECT_EQ(v.texto(c::kTitulo), "Vrms L1 (f.std)");
        EXPECT_EQ(v.textos(c::kEtiquetasSeries), "");
    }
    auto d = datos({{"V1", "V", {1}}, {"V2", "V", {2}}, {"I1", "A", {3}}});
    Ventana v(*d);
    EXPECT_EQ(v.texto(c::kTitulo), "MULTIGRAPHIC");
    EXPECT_EQ(v.textos(c::kEtiquetasSeries), "V1\tV2\tI1\t");
    EXPECT_EQ(v.texto(c::kSubtitulo), "");
    EXPECT_EQ(v.texto(c::kEtiquetaX), "Date of sample");
    EXPECT_FALSE(v.accion("MegaConfig")->isVisible());
    EXPECT_FALSE(v.accion("megaconfigurar1")->isVisible());
    EXPECT_FALSE(v.accion("Group")->isEnabled());
    EXPECT_FALSE(v.accion("Ungroup")->isEnabled());
}

TEST_F(VEF, OnePairShowsTheWholeSeriesAndAShortSeriesIsPadded) {
    auto d = datos({{"V1", "V", {1, 2, 3, 4}}, {"V2", "V", {9, 8}}});
    Ventana v(*d);
    EXPECT_EQ(v.intervalos(), 1);
    EXPECT_FALSE(v.accion("Next")->isEnabled());
    EXPECT_FALSE(v.accion("Previous")->isEnabled());
    EXPECT_EQ(v.entero(c::kPuntos), 4);
    // The chart takes one point count for all series, the longest one's 4. The two values of V2
    // are followed by two fillers, and the X data is filled at the same places, indices 6 and 7.
    EXPECT_EQ(v.arreglo<double>(c::kDatosY), (std::vector<double>{1, 2, 3, 4, 9, 8, kNo, kNo}));
    const std::vector<double> x = v.arreglo<double>(c::kDatosX);
    EXPECT_EQ(x[6], kNo);
    EXPECT_EQ(x[7], kNo);
    // Its extremes ignore the padding.
    EXPECT_NE(v.lectura(1, 0).find("Maximum : 9.00 (V)|Minimum : 8.00 (V)"), std::string::npos);
    // A padded point reads "?".
    EXPECT_NE(v.lectura(1, 3).find("Act : ? (V)"), std::string::npos);
}

TEST_F(VEF, IntervalsTheCursorAndTheReadout) {
    // Intervals of 3 and 2 points; the second series has no value at the first interval's second point.
    auto d = datos({{"V1", "V", {1, 2, 3, 4, 5}}, {"V2", "V", {10, kNo, 30, 40, 50}}}, {0, 2, 3, 4});
    Ventana v(*d);
    ASSERT_EQ(v.intervalos(), 2);
    EXPECT_EQ(v.entero(c::kPuntos), 3);
    EXPECT_TRUE(v.accion("Next")->isEnabled());
    EXPECT_EQ(v.accion("Next")->toolTip().toStdString(), "Next interval (2/2)");
    const std::string l = v.lectura(0, 1);
    // "Act" is the time of point 1, while "From" and "To" are the ends of the interval, points 0
    // and 2.
    EXPECT_EQ(l, "Act : 2.00 (V)|Maximum : 3.00 (V)|Minimum : 1.00 (V)\t"
                 "Act : 01.03.24 08:01:00.000|From : 01.03.24 08:00:00.000|To : 01.03.24 08:02:00.000\t"
                 " | Selected Variable: V1 | \t | | \t");
    EXPECT_EQ(v.filasLectura(), 4);
    // With cursor mode 0 the row naming the selected variable is left out, so the count falls from
    // 4 to 3. The readout is requested again before its rows are counted.
    v.PEnset(v.h(), c::kModoCursor, 0);
    v.lectura(0, 1);
    EXPECT_EQ(v.filasLectura(), 3);
    v.PEnset(v.h(), c::kModoCursor, 2);
    // The cursor beyond the shorter second interval takes its last point.
    v.PEnset(v.h(), c::kPuntoCursor, 2);
    v.ir(1);
    EXPECT_EQ(v.entero(c::kPuntos), 2);
    EXPECT_EQ(v.entero(c::kPuntoCursor), 1);
    // Point 5 lies past the two-point interval and is read as its last point. That is sample 4 of
    // the series, four minutes after 08:00.
    EXPECT_NE(v.lectura(0, 5).find("Act : 01.03.24 08:04:00.000|"), std::string::npos);
    // Back on the first interval, on the second series where it has no value: the first series that has one.
    v.PEnset(v.h(), c::kSerieCursor, 1);
    v.PEnset(v.h(), c::kPuntoCursor, 1);
    v.ir(0);
    EXPECT_EQ(v.entero(c::kSerieCursor), 0);
    EXPECT_EQ(v.accion("Next")->toolTip().toStdString(), "Next interval (2/2)");
}

TEST_F(VEF, TheStoredSettingsGoWithTheRecords) {
    RegistroFalso* tablas = fxtest::muestras::falso("Gridmill.qlx");
    RegistroFalso* exportar = fxtest::muestras::falso("Outmill.qlx");
    ASSERT_TRUE(tablas && exportar);
    auto d = datos({{"V1", "V", {1, 2}}, {"V2", "V", {3, 4}}});
    {
        Ventana v(*d);
        // A fresh key has no dot types.
        EXPECT_FALSE(fx::settings::Key::open(fx::settings::Scope::User, kClaveVEF).readDword("TIPOP1"));
        v.MostrarLista();
        v.ExportarTexto();
    }
    // One record per selected series, with the current interval 0 as fifth word. The rest are the
    // default levels and settings, among them compaction 1 and hysteresis 20.
    EXPECT_EQ(tablas->registros,
              (std::vector<std::vector<int32_t>>{{40, 1, 0, 0, 0, 1100, 900, 100, 1, 20, 0},
                                                 {40, 2, 0, 0, 0, 1100, 900, 100, 1, 20, 0}}));
    EXPECT_EQ(exportar->registros, (std::vector<std::vector<int32_t>>{{40, 1, 0, 0, 0}, {40, 2, 0, 0, 0}}));
    Ventana otra(*d);
    // The fallback 0 makes a missing value fail the test, so -1 must really have been stored.
    for (const char* n : {"TIPOP1", "TIPOP2", "TIPOP3"})
        EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, kClaveVEF).readDword(n).value_or(0), -1)
            << n;
    fx::help::Recorder ayuda;
    QTest::keyClick(otra.findChild<QWidget*>(QStringLiteral("PEgrafico")), Qt::Key_F1);
    EXPECT_EQ(ayuda.topics, std::vector<int>{66});
}

TEST_F(VEF, Screenshot) {
    std::vector<Serie> s;
    for (int k = 0; k < 3; ++k) {
        Serie x{"V" + std::to_string(k + 1), k < 2 ? "V" : "A", {}};
        // The two V series are sine waves between 225 and 235, shifted against each other, and the
        // A series is a sawtooth from 10 to 16, giving two axes of different scale.
        for (int j = 0; j < 60; ++j)
            x.valores.push_back(k < 2 ? 230 + 5 * std::sin(j / 6.0 + k) : 10 + j % 7);
        s.push_back(x);
    }
    auto d = datos(s);
    Ventana v(*d);
    EXPECT_TRUE(fxtest::muestras::foto(v, "vef-window.png"));
}

} // namespace
