// The harmonics exports (harmonics, interharmonics, current harmonics with the neutral) and the export of one
// harmonics or voltage-band series, written and read back as bytes.
#include "views/export/RegistroExportadores.h"

#include "framework/values/TTiempo.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/export/Kit.h"
#include "views/shared/ColumnasSeries.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace fx::exportar;
using namespace fx::views;
using fxtest::exportar::ElectorGuion;
using fxtest::exportar::t;
using fxtest::exportar::texto;

namespace {

namespace st = fx::settings;

// The exports keep their decimals options under this user key and the tests use the same one, so a
// value left behind carries over into the next export.
st::Key producto() {
    return st::Key::create(st::Scope::User, "Software\\Tessaly\\Fluxara");
}

// The spectra in `valores` follow each other without a separator; only the `limites` given to
// columnas() tell where one ends.
struct Serie {
    std::string nombre;
    std::string unidad;
    std::vector<double> valores;       // the spectra one after another
    std::vector<double> fundamentales; // one per spectrum
    int decimales = 1;
};

// Marks a missing value. A single one is written as "?", while a series made only of them, like
// V2, gets no columns at all.
constexpr double X = -9999.9;

// `ordenes`: the x value of every value; `limites`: first and last value of each spectrum.
ColumnasSeries columnas(int tipo, const std::vector<Serie>& series, std::vector<double> ordenes,
                        std::vector<double> limites, std::vector<int32_t> estado = {}) {
    ColumnasSeries c;
    std::vector<TTiempo> sellos;
    // Two limits make one spectrum, so {0, 1, 2, 3} gives two stamps, 12:30 and 12:40.
    for (size_t r = 0; r < limites.size() / 2; ++r)
        sellos.push_back(t(2003, 3, 15, 12, 30 + 10 * static_cast<int>(r)));
    for (size_t i = 0; i < series.size(); ++i) {
        const Serie& s = series[i];
        c[kValores].EntrarValor(s.valores.data(), 8, static_cast<int>(s.valores.size()), TIPO_DOBLE);
        c[kTiempos].EntrarValor(ordenes.data(), 8, static_cast<int>(ordenes.size()), TIPO_DOBLE);
        texto(c[kUnidades], s.unidad);
        texto(c[kNombres], s.nombre);
        std::vector<int32_t> def(13, 0);
        def[1] = tipo;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        c[kIntervalos].EntrarValor(limites.data(), 8, static_cast<int>(limites.size()), TIPO_DOBLE);
        c[kTiemposPagina].EntrarValor(sellos.data(), sizeof(TTiempo), static_cast<int>(sellos.size()), TIPO_TIEMPO);
        c[kEtiquetas].EntrarValor(s.fundamentales.data(), 8, static_cast<int>(s.fundamentales.size()), TIPO_DOBLE);
        // With three numbers every spectrum is exported. A fourth, from `estado`, limits the
        // export to one spectrum, and a fifth says which, counting from 0: {4, 7} makes {0, 0, 0,
        // 4, 7}, where 7 is clamped to 1, the last of two. Only the first series carries them.
        std::vector<int32_t> fuente = {0, static_cast<int32_t>(i), 0};
        if (i == 0) fuente.insert(fuente.end(), estado.begin(), estado.end());
        fx::enterWords(&c[kFuentes], fuente);
        const int32_t dec = s.decimales;
        c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    }
    return c;
}

// Two spectra of orders 2 and 3; V2 holds no value.
std::vector<Serie> cuatro(const char* fin3 = " (FILE1)") {
    // V1 lacks order 3 in its second spectrum, which puts a "?" inside a row. Another `fin3`
    // breaks the ending that all names share, and that changes both the column names and the
    // title.
    return {{"V1 (FILE1)", "V", {1.5, 2.0, 1.3, X}, {230.12, 229.9}},
            {"V2 (FILE1)", "V", {X, X, X, X}, {X, X}},
            {std::string("V3") + fin3, "V", {0.5, 0.6, 0.7, 0.8}, {231, 232}},
            {"I1 (FILE1)", "A", {10, 20, 30, 40}, {5.4, 6}}};
}
const std::vector<double> kOrdenes = {2, 3, 2, 3};
const std::vector<double> kLimites = {0, 1, 2, 3};

// Runs one export and reads its file back. The exporter is not handed a path: it gets path and
// format through `elector`, which also notes the titles, and `mensajes` collects what would be
// shown to the user.
class ExportArmonicos : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the dates to day/month/year. The numbers still come out with a decimal comma, so
        // their separator does not follow this locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        for (const char* v : {"DECIMALESV", "DECIMALESA", "DECIMALESAN"})
            producto().deleteValue(v);
    }
    std::string exportar(int tipo, ColumnasSeries c) {
        // Without this, the file of an earlier export could pass for the result of one that wrote
        // nothing.
        std::filesystem::remove(carpeta / "out.txt");
        elector.ruta = (carpeta / "out.txt").string();
        exportadorDeTipo(tipo)({nullptr, nullptr}, c);
        return std::filesystem::exists(carpeta / "out.txt") ? fxtest::readText(carpeta / "out.txt") : "<none>";
    }
    // The titles of all exports in a test pile up, so this is the latest one asked for, not
    // necessarily that of the last export if it stopped before asking.
    std::string titulo() const { return elector.peticiones.empty() ? "<none>" : elector.peticiones.back().titulo; }

    fxtest::TempDir carpeta;
    ElectorGuion elector;
    fx::messages::Recorder mensajes;
};

// All names end in (FILE1), so the ending leaves the columns and goes into the title. Fundamentals
// keep the unit of their series, harmonics take %Vn or %In.
const char* const kCabecera =
    "Date;Time;V1 Fundamental (V);V1 Harmonic 2 (%Vn);V1 Harmonic 3 (%Vn);V3 Fundamental (V);V3 Harmonic 2 (%Vn);"
    "V3 Harmonic 3 (%Vn);I1 Fundamental (A);I1 Harmonic 2 (%In);I1 Harmonic 3 (%In)\r\n";

} // namespace

TEST_F(ExportArmonicos, ColumnsLabelsTitlesAndDecimals) {
    EXPECT_EQ(exportar(3, columnas(3, cuatro(), kOrdenes, kLimites)),
              std::string(kCabecera) + "15/03/2003;12:30:00;230,1;1,5;2,0;231,0;0,5;0,6;5,4;10,0;20,0\r\n" +
                  "15/03/2003;12:40:00;229,9;1,3;?;232,0;0,7;0,8;6,0;30,0;40,0\r\n");
    EXPECT_EQ(titulo(), "HARMONICS (FILE1)");
    // SetUp deleted these values, so the zeros were stored by the export itself. 0 stands for the
    // default, here one decimal; type 3 does not create DECIMALESAN.
    EXPECT_EQ(producto().readDword("DECIMALESV"), 0);
    EXPECT_EQ(producto().readDword("DECIMALESA"), 0);
    EXPECT_FALSE(producto().readDword("DECIMALESAN"));

    // Overrides: 1 writes the voltage fundamentals without decimals, 3 the current's with two; harmonics keep theirs.
    producto().writeDword("DECIMALESV", 1);
    producto().writeDword("DECIMALESA", 3);
    const std::string f = exportar(3, columnas(3, cuatro(), kOrdenes, kLimites));
    EXPECT_NE(f.find("\r\n15/03/2003;12:30:00;230;1,5;2,0;231;0,5;0,6;5,40;10,0;20,0\r\n"), std::string::npos) << f;
    // Back to the default, or the 230,1 expected further down would be written as 230.
    producto().deleteValue("DECIMALESV");
    producto().deleteValue("DECIMALESA");

    // One other ending: whole names and the bare title; one column, a blank between date and time.
    elector.formatoElegido->unaColumna = true;
    const std::string g = exportar(3, columnas(3, cuatro(" (FILE2)"), kOrdenes, kLimites));
    EXPECT_EQ(g.substr(0, g.find(";V3 (FILE2)")), "Date Time;V1 (FILE1) Fundamental (V);V1 (FILE1) Harmonic 2 (%Vn);"
                                                   "V1 (FILE1) Harmonic 3 (%Vn)");
    EXPECT_NE(g.find("\r\n15/03/2003 12:30:00;230,1;"), std::string::npos);
    EXPECT_EQ(titulo(), "HARMONICS");
}

TEST_F(ExportArmonicos, SpectraOrdersAndTheViewsSpectrum) {
    // A later spectrum of three orders makes a longer row, not padded; the header follows the first.
    const std::vector<Serie> una = {{"V1 (FILE1)", "V", {1.5, 2.0, 1.0, 2.0, 3.0}, {230, 231}}};
    // Limits are inclusive: {0, 1, 2, 4} cuts the five values into 0-1 and 2-4, hence rows of two
    // and three harmonics.
    EXPECT_EQ(exportar(3, columnas(3, una, {2, 3, 2, 3, 4}, {0, 1, 2, 4})),
              "Date;Time;V1 Fundamental (V);V1 Harmonic 2 (%Vn);V1 Harmonic 3 (%Vn)\r\n"
              "15/03/2003;12:30:00;230,0;1,5;2,0\r\n15/03/2003;12:40:00;231,0;1,0;2,0;3,0\r\n");
    // The view's spectrum, clamped: its orders head the columns, its row alone.
    for (int32_t pedido : {7, 1})
        EXPECT_EQ(exportar(3, columnas(3, una, {2, 3, 2, 3, 4}, {0, 1, 2, 4}, {4, pedido})),
                  "Date;Time;V1 Fundamental (V);V1 Harmonic 2 (%Vn);V1 Harmonic 3 (%Vn);V1 Harmonic 4 (%Vn)\r\n"
                  "15/03/2003;12:40:00;231,0;1,0;2,0;3,0\r\n");
    // Four numbers: the first spectrum.
    EXPECT_EQ(exportar(3, columnas(3, una, {2, 3, 2, 3, 4}, {0, 1, 2, 4}, {4})),
              "Date;Time;V1 Fundamental (V);V1 Harmonic 2 (%Vn);V1 Harmonic 3 (%Vn)\r\n"
              "15/03/2003;12:30:00;230,0;1,5;2,0\r\n");

    // Interharmonic orders keep their point under a decimal comma.
    const std::string i = exportar(21, columnas(21, una, {2.5, 3.5, 2.5, 3.5, 4.5}, {0, 1}));
    EXPECT_EQ(i, "Date;Time;V1 Fundamental (V);V1 Harmonic 2.5 (%Vn);V1 Harmonic 3.5 (%Vn)\r\n"
                 "15/03/2003;12:30:00;230,0;1,5;2,0\r\n");
    EXPECT_EQ(titulo(), "INTERHARMONICS (FILE1)");

    // Current harmonics: %In for the phases, the neutral's own unit; DECIMALESA has no effect.
    producto().writeDword("DECIMALESA", 3);
    // The type 3 exports above stored this value again; it has to go, or the last check on it
    // could not show that type 16 leaves it alone.
    producto().deleteValue("DECIMALESV");
    std::vector<Serie> corrientes;
    for (const char* n : {"I1 (FILE1)", "I2 (FILE1)", "I3 (FILE1)", "IN (FILE1)"})
        corrientes.push_back({n, "A", {1.5, 2.0}, {5.4}});
    // The changed unit appears only at the neutral's fundamental; its harmonics carry none, where
    // the phases have %In.
    corrientes[3].unidad = "?";
    const std::string a = exportar(16, columnas(16, corrientes, {2, 3}, {0, 1}));
    EXPECT_EQ(a.substr(0, a.find("\r\n")),
              "Date;Time;I1 Fundamental (A);I1 Harmonic 2 (%In);I1 Harmonic 3 (%In);I2 Fundamental (A);"
              "I2 Harmonic 2 (%In);I2 Harmonic 3 (%In);I3 Fundamental (A);I3 Harmonic 2 (%In);I3 Harmonic 3 (%In);"
              "IN Fundamental (?);IN Harmonic 2;IN Harmonic 3");
    EXPECT_NE(a.find("\r\n15/03/2003;12:30:00;5,4;1,5;2,0;5,4;"), std::string::npos) << a;
    EXPECT_EQ(titulo(), "CURRENT HARMONICS (FILE1)");
    EXPECT_EQ(producto().readDword("DECIMALESAN"), 0);
    EXPECT_FALSE(producto().readDword("DECIMALESV"));

    // A spectrum beyond its values: a message naming the series, no file.
    EXPECT_EQ(exportar(3, columnas(3, una, {2, 3}, {0, 9})), "<none>");
    // Stops the test here if nothing was recorded, as messages[0] is read next. The count of one
    // also shows that the earlier exports of this test raised no message.
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_NE(mensajes.messages[0].text.find("V1 (FILE1)"), std::string::npos);
}

TEST_F(ExportArmonicos, OneSeriesOfHarmonicsOrVoltageBands) {
    // The decimals depend on the type, not on the series' own setting of 1: type 17 writes 2.3456
    // as 2,35 and type 13 as 2,346.
    const std::vector<Serie> bandas = {{"Vbands (FILE1)", "%", {1.234, 2.3456, 3.456}, {}}};
    // Each x value is the upper edge of its band and the one before it the lower. The first has
    // none before it and borrows the width of the next: 200 - (210 - 200) = 190.
    EXPECT_EQ(exportar(17, columnas(17, bandas, {200, 210, 220}, {0, 2})),
              "Date;Time;Vbands [190.0 V - 200.0 V] (%);Vbands [200.0 V - 210.0 V] (%);"
              "Vbands [210.0 V - 220.0 V] (%)\r\n15/03/2003;12:30:00;1,23;2,35;3,46\r\n");
    EXPECT_EQ(titulo(), "Vbands (FILE1)");
    EXPECT_EQ(exportar(13, columnas(13, bandas, {200, 210, 220}, {0, 2})),
              "Date;Time;Vbands Harmonic 200 (%);Vbands Harmonic 210 (%);Vbands Harmonic 220 (%)\r\n"
              "15/03/2003;12:30:00;1,234;2,346;3,456\r\n");
    // A record of one value takes the width below it, or none at the first value.
    for (const auto& [desde, cabecera] : {std::pair{2.0, "Date;Time;Vbands [210.0 V - 220.0 V] (%)"},
                                          std::pair{0.0, "Date;Time;Vbands [200.0 V - 200.0 V] (%)"}}) {
        // The value below is taken even from outside the record: {2, 2} holds 220 alone, yet its
        // band starts at the 210 of index 1.
        const std::string f = exportar(17, columnas(17, bandas, {200, 210, 220}, {desde, desde}));
        EXPECT_EQ(f.substr(0, f.find("\r\n")), cabecera);
    }
    // No value: the stamps alone.
    const std::vector<Serie> vacia = {{"Vbands (FILE1)", "%", {X, X, X}, {}}};
    EXPECT_EQ(exportar(17, columnas(17, vacia, {200, 210, 220}, {0, 2})), "Date;Time\r\n15/03/2003;12:30:00\r\n");
    // With no column left the title is the general one for harmonics, not the name of the series
    // as above.
    EXPECT_EQ(titulo(), "HARMONICS (FILE1)");
}

TEST_F(ExportArmonicos, StampsTakeTheUsersShortDateAndTheirMilliseconds) {
    // The default locale holds for the whole process; SetUp puts the UK one back before the next
    // test of this fixture.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::vector<Serie> una = {{"V1 (FILE1)", "V", {1.5, 2.0}, {230}}};
    ColumnasSeries c = columnas(3, una, {2, 3}, {0, 1});
    const std::vector<TTiempo> sellos = {t(2003, 3, 15, 12, 30, 5, 250)};
    // Drops the 12:30 stamp entered by columnas(), so that the new one is the only stamp in the
    // column.
    c[kTiemposPagina] = TValorMultiple();
    c[kTiemposPagina].EntrarValor(sellos.data(), sizeof(TTiempo), 1, TIPO_TIEMPO);
    // The year has two digits as in the German short date, and 250 ms follow the seconds after a
    // point; the stamps of the other tests end at the seconds. The header words stay English.
    EXPECT_EQ(exportar(3, c), "Date;Time;V1 Fundamental (V);V1 Harmonic 2 (%Vn);V1 Harmonic 3 (%Vn)\r\n"
                              "15.03.03;12:30:05.250;230,0;1,5;2,0\r\n");
}
