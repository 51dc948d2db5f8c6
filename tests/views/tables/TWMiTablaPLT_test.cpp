// The Plt table window over Pst series built as the table object hands them over: cells against numpy, the
// maximum mark, the discard flags, the settings from the key, the caller or the dialog, and the hand-over.
#include "views/tables/TWMiTablaPLT.h"

#include "framework/driver/DrivFlexBasico.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/tables/VentanasTabla.h"
#include "views/shared/forms/TextosFiltros.h"
#include "views/tables/TextosGridmill.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

using namespace fx::views;

// The shared forms (linked for the Plt dialog) take their texts from their host library; Gridmill's
// plug-in object defines it there, these windows run without it.
const fx::strings::Table& fx::views::textosLibreria() { return fx::tables::textosGridmill(); }

namespace {

// Holds the grouping level, which the window can both read and change. Tests look at nivel to see
// what the window set.
class TablaFalsa : public DrivFlexBasico {
public:
    TablaFalsa() { EntrarServicio(1234, "Aviso", "", 4, 1); }
    int GetProperty(int pagina, int propiedad, int* valor) override {
        if (pagina != 0 || propiedad != 3) return 0;
        *valor = nivel;
        return 1;
    }
    // Accepts any property but stores just the grouping level, page 0, property 3.
    int SetProperty(int pagina, int propiedad, int valor) override {
        if (pagina == 0 && propiedad == 3) nivel = valor;
        return 1;
    }
    using DrivFlexBasico::GetProperty;
    using DrivFlexBasico::SetProperty;
    int GestionarEncuesta(int, Comando*, TValorMultiple*) override { return 0; }
    int GenerarListaComandos() override { return 0; }
    int nivel = 4;
};

// Counts from midnight, so at(86400) is the start of the next day and falls on the boundary of the
// grouping by days.
TTiempo at(int s) {
    TTiempo t(2024, 5, 10, 0, 0, 0, 0);
    t.SumarSegundos(s);
    return t;
}

// One series before it is packed into columns. segundos and pst go in pairs; marcas may be left
// shorter, or empty, for records without flags.
struct Serie {
    std::string nombre = "Pst (V1)";
    std::vector<int> segundos;
    std::vector<double> pst;
    std::vector<uint8_t> marcas;
    int periodo_s = 600;
    int tipo = 0;
    std::string unidad = "";
};

// Steps of 600 s from 0.
Serie serie(std::vector<double> pst, std::string nombre = "Pst (V1)") {
    Serie s;
    s.nombre = std::move(nombre);
    s.pst = std::move(pst);
    for (size_t k = 0; k < s.pst.size(); ++k)
        s.segundos.push_back(static_cast<int>(600 * k));
    return s;
}

// Each series adds one entry to each column, so the entries at the same position belong together.
// A series needs at least one record, since its interval is taken from the first and last times.
ColumnasSeries columnas(const std::vector<Serie>& series, std::vector<int32_t> fuente = {0, 0, 0}) {
    ColumnasSeries c;
    for (const Serie& s : series) {
        std::vector<TTiempo> t;
        for (int x : s.segundos)
            t.push_back(at(x));
        c[kValores].EntrarValor(s.pst.data(), 8, static_cast<int>(s.pst.size()), TIPO_DOBLE);
        c[kTiempos].EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
        c[kUnidades].EntrarValor(s.unidad.c_str(), 1, static_cast<int>(s.unidad.size() + 1), TIPO_TEXTO);
        c[kNombres].EntrarValor(s.nombre.c_str(), 1, static_cast<int>(s.nombre.size() + 1), TIPO_TEXTO);
        // Of the thirteen words, the tests set the period in seconds (2) and the type code that
        // selects the discard flag (11); the rest stay zero.
        std::vector<int32_t> def(13, 0);
        def[2] = s.periodo_s;
        def[11] = s.tipo;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        const std::vector<TTiempo> i{t.front(), t.back()};
        c[kIntervalos].EntrarValor(i.data(), sizeof(TTiempo), 2, TIPO_TIEMPO);
        std::vector<uint8_t> m = s.marcas;
        // Pads missing flags with zero, so there is one byte for each value.
        m.resize(s.pst.size(), 0);
        c[kEtiquetas].EntrarValor(m.data(), 1, static_cast<int>(m.size()), TIPO_BYTE);
        // Three decimals, which is why 0.8 is expected as "0.800".
        const double d = 3;
        c[kDecimales].EntrarValor(&d, 8, 1, TIPO_DOBLE);
        fx::enterWords(&c[kFuentes], fuente);
    }
    return c;
}

fx::settings::Key flicker() {
    return fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\FLICKER");
}

class VentanaPlt : public ::testing::Test {
protected:
    void SetUp() override {
        // The key is removed whole, so MAXIMO and IGNORAR are absent unless a test writes them.
        // The window of 7200 s written next spans twelve records of 600 s.
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("FLICKER");
        ASSERT_TRUE(flicker().writeDword("VENTANA", 7200));
    }
    // Closes what the test left open before the table object is destroyed, and restores the static
    // dialog hook, which would otherwise carry a test's lambda into the next one.
    void TearDown() override {
        for (auto& v : ventanas)
            if (v) {
                v->close();
                delete v.data();
            }
        TWMiTablaPLT::dialogoPlt = original;
    }
    TWMiTablaPLT* abrir(ColumnasSeries c) {
        auto* v = new TWMiTablaPLT(nullptr, &tabla, nullptr, c, nullptr);
        ventanas.emplace_back(v);
        return v;
    }
    // Column k + 1 of every row.
    static std::vector<std::string> celdas(TWMiTablaPLT* v, int k = 0) {
        // The first cell of a row is its time, so series k is found at k + 1.
        std::vector<std::string> r;
        for (int f = 0; f < v->NumFilas(); ++f)
            r.push_back(v->TextosFila(f)[static_cast<size_t>(k + 1)]);
        return r;
    }
    std::unique_ptr<TablaFalsa> propia = std::make_unique<TablaFalsa>();
    TablaFalsa& tabla = *propia;
    std::vector<QPointer<TWMiTablaPLT>> ventanas;
    decltype(TWMiTablaPLT::dialogoPlt) original = TWMiTablaPLT::dialogoPlt;
};

} // namespace

// Compares forty cells with values worked out independently by a Python script, including the
// places where it finds no value and prints "?".
TEST_F(VentanaPlt, CellsMatchNumpyOverTwelveRecordWindows) {
    Serie s = serie({});
    // The values jump up and down rather than rise steadily, so a window shifted by one record
    // gives another result. For k = 3: 21 % 11 = 10, so 0.3 + 0.5 + 0.003 = 0.803.
    for (int k = 0; k < 40; ++k)
        s.pst.push_back(0.3 + 0.05 * ((k * 7) % 11) + 0.001 * k);
    s.segundos.clear();
    for (int k = 0; k < 40; ++k)
        s.segundos.push_back(600 * k);
    TWMiTablaPLT* v = abrir(columnas({s}));
    EXPECT_EQ(v->windowTitle().toStdString(), "Pst (V1) List");
    fxtest::TempDir carpeta;
    {
        // The inner block closes the file, and so flushes it, before the script reads it.
        std::ofstream o(carpeta / "pst.txt");
        char b[40];
        for (double x : s.pst) {
            // to_chars without a precision writes the shortest text that reads back as the same
            // double, so the script works on the same numbers as the window.
            const auto r = std::to_chars(b, b + sizeof b, x);
            o << std::string_view(b, static_cast<size_t>(r.ptr - b)) << '\n';
        }
    }
    std::string salida;
    // The last argument is the window in records: 7200 s / 600 s = 12.
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/tables/plt_oraculo.py " +
                              (carpeta / "pst.txt").string() + " 12",
                          &salida),
              0);
    std::istringstream lineas(salida);
    const std::vector<std::string> c = celdas(v);
    ASSERT_EQ(c.size(), 40u);
    std::string linea;
    for (size_t k = 0; k < c.size() && std::getline(lineas, linea); ++k) {
        if (linea == "?") {
            EXPECT_EQ(c[k], "?") << k;
            continue;
        }
        // The cell is rounded to three decimals, which may move it by 0.0005; the 1e-9 absorbs
        // floating-point error.
        EXPECT_NEAR(std::stod(c[k]), std::stod(linea), 0.0005 + 1e-9) << k;
    }
    EXPECT_EQ(v->TextosFila(0)[0], v->TextoIntervalo(at(0), -1, false, 0, false));
}

TEST_F(VentanaPlt, GapsNoDataAndZeroPeriodGiveUnknown) {
    // Twelve values of 0.8 give 0.8; a missing record leaves the windows that span it short.
    Serie s = serie(std::vector<double>(14, 0.8));
    // The last record moves from 7800 s to 8400 s and leaves a hole at 7800 s. Rows 11 and 12
    // still have twelve records. The window ending at 8400 s starts at 1800 s and has eleven, so
    // row 13 is unknown.
    s.segundos[13] = 600 * 14;
    TWMiTablaPLT* v = abrir(columnas({s}));
    std::vector<std::string> c = celdas(v);
    EXPECT_EQ(c[10], "?");
    EXPECT_EQ(c[11], "0.800");
    EXPECT_EQ(c[12], "0.800");
    EXPECT_EQ(c[13], "?");

    // Two series merged: the second has no record at the first's 13th stamp, its window holds no-data.
    Serie a = serie(std::vector<double>(13, 0.5), "Pst (V1)");
    Serie b = serie(std::vector<double>(13, 0.5), "Pst (V2)");
    // One second is enough to keep the stamps apart: twelve shared rows plus 7200 s and 7201 s
    // make the fourteen expected. At 7200 s the first series is complete and the second has no
    // value.
    b.segundos[12] = 600 * 12 + 1;
    v = abrir(columnas({a, b}));
    EXPECT_EQ(v->windowTitle().toStdString(), "Pst List");
    ASSERT_EQ(v->NumFilas(), 14);
    EXPECT_EQ(v->TextosFila(12), (std::vector<std::string>{v->TextoIntervalo(at(7200), -1, false, 0, false),
                                                           "0.500", "?"}));

    Serie cero = serie(std::vector<double>(13, 0.5));
    // Without a period the number of records in a window can't be worked out, so all cells are
    // unknown instead of the window dividing by zero.
    cero.periodo_s = 0;
    v = abrir(columnas({cero}));
    for (const std::string& x : celdas(v))
        EXPECT_EQ(x, "?");
}

TEST_F(VentanaPlt, MaximumMarksOnlyAboveIt) {
    // The maximum is in thousandths: 1000 stands for 1.000. A value equal to it stays unmarked,
    // while 1.001 gets the mark.
    ASSERT_TRUE(flicker().writeDword("MAXIMO", 1000));
    TWMiTablaPLT* v = abrir(columnas({serie(std::vector<double>(12, 1.0), "Pst (V1)"),
                                      serie(std::vector<double>(12, 1.001), "Pst (V2)")}));
    EXPECT_EQ(v->TextosFila(11)[1], "1.000");
    EXPECT_EQ(v->TextosFila(11)[2], "1.001 (*)");
    // A negative maximum turns the mark off, so even 5.0 stays plain.
    ASSERT_TRUE(flicker().writeDword("MAXIMO", -1));
    v = abrir(columnas({serie(std::vector<double>(12, 5.0))}));
    EXPECT_EQ(v->TextosFila(11)[1], "5.000");
}

TEST_F(VentanaPlt, DiscardHonoursTheFlagBitOfTheTypeCode) {
    struct Caso {
        int tipo;
        uint8_t marca;
        const char* conDescarte;
    };
    // In these cases bit 1 discards for types 0 and 1, and each type has a bit of its own: 2 for
    // type 0, 4 for type 1, 8 for type 2. Another type's bit, such as 4 on type 0, leaves the
    // value alone.
    const Caso casos[] = {{0, 1, "?"}, {1, 1, "?"},      {0, 2, "?"},      {1, 4, "?"},
                          {2, 8, "?"}, {0, 4, "0.700"}, {2, 2, "0.700"}, {1, 16, "0.700"}};
    for (const Caso& k : casos) {
        Serie s = serie(std::vector<double>(12, 0.7));
        s.tipo = k.tipo;
        s.marcas = std::vector<uint8_t>(12, 0);
        // One flagged record in the middle is enough: row 11 spans records 0 to 11, so losing
        // record 5 leaves its window short.
        s.marcas[5] = k.marca;
        ASSERT_TRUE(flicker().writeDword("IGNORAR", 1));
        EXPECT_EQ(abrir(columnas({s}))->TextosFila(11)[1], k.conDescarte) << k.tipo << " " << int(k.marca);
        // The same series with the setting off shows its value again, so the unknown above comes
        // from the flag and not from the data.
        ASSERT_TRUE(flicker().writeDword("IGNORAR", 0));
        EXPECT_EQ(abrir(columnas({s}))->TextosFila(11)[1], "0.700");
    }
    // Merged: the flag of the second series stays on its own row and series.
    Serie a = serie(std::vector<double>(12, 0.7), "Pst (V1)");
    Serie b = serie(std::vector<double>(12, 0.7), "Pst (V2)");
    b.marcas = std::vector<uint8_t>(12, 0);
    b.marcas[11] = 1;
    ASSERT_TRUE(flicker().writeDword("IGNORAR", 1));
    TWMiTablaPLT* v = abrir(columnas({a, b}));
    // The time is taken from the row itself; the check is on the two series' cells.
    EXPECT_EQ(v->TextosFila(11), (std::vector<std::string>{v->TextosFila(11)[0], "0.700", "?"}));
}

TEST_F(VentanaPlt, SettingsFromKeyCallerAndDialog) {
    // Removes the key that SetUp prepared, so that this window meets a real first run.
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("FLICKER");
    std::vector<double> pst(30, 0.6);
    TWMiTablaPLT* v = abrir(columnas({serie(pst)}));
    // First run writes the defaults, the maximum signed.
    EXPECT_EQ(flicker().readDword("MAXIMO"), -1);
    EXPECT_EQ(flicker().readDword("VENTANA"), 7200);
    EXPECT_EQ(flicker().readDword("IGNORAR"), 0);
    // The eight words are three of source, then grouping, page, maximum, window and discard.
    EXPECT_EQ(v->RegistroEntrega(0), (std::vector<int32_t>{0, 0, 0, 4, 0, -1, 7200, 0}));

    // The dialog's OK recomputes this window's rows only.
    TWMiTablaPLT* otra = abrir(columnas({serie(pst)}));
    TWMiTablaPLT::dialogoPlt = [](QWidget*, AjustesPlt& a) {
        // Maximum 0.500, a window of 1200 s and discard on. Two records now fill a window, so row
        // 1 has a value, 0.600, which is above the maximum and marked; row 0 has one record and
        // stays unknown.
        a = {500, 1200, 1};
        return true;
    };
    v->Propiedades();
    EXPECT_EQ(v->TextosFila(1)[1], "0.600 (*)");
    EXPECT_EQ(v->TextosFila(0)[1], "?");
    EXPECT_EQ(otra->TextosFila(1)[1], "?");
    EXPECT_EQ(otra->DameAjustes().ventana, 7200);
    // A cancelled dialog must leave the earlier settings in place, so the maximum is still 500.
    TWMiTablaPLT::dialogoPlt = [](QWidget*, AjustesPlt&) { return false; };
    v->Propiedades();
    EXPECT_EQ(v->DameAjustes().maximo, 500);

    // An eight-word record: its settings, not the key's; the caller's grouping (days) and page.
    ASSERT_TRUE(flicker().writeDword("VENTANA", 600));
    // 300 records of 600 s last 50 hours, which gives the grouping by days a second page to open.
    std::vector<double> dias(300, 0.6);
    Serie largo = serie(dias);
    v = abrir(columnas({largo}, {7, 8, 0, 2, 1, 2000, 3600, 0}));
    EXPECT_EQ(v->DameNivel(), 2);
    // The caller's grouping is also set on the table object, not just kept in the window.
    EXPECT_EQ(tabla.nivel, 2);
    EXPECT_EQ(v->DameAjustes().ventana, 3600);
    EXPECT_EQ(v->DameAjustes().maximo, 2000);
    EXPECT_EQ(v->RegistroEntrega(0), (std::vector<int32_t>{7, 8, 0, 2, 1, 2000, 3600, 0}));
    EXPECT_EQ(v->TextosFila(0)[0], v->TextoIntervalo(at(86400), -1, false, 0, false));
    // The 3600 s window needs six records, and five of them lie before midnight on the page
    // before. A value in the first row shows that the window reaches back past the page's start.
    EXPECT_EQ(v->TextosFila(0)[1], "0.600");
    v->resize(600, 300);
    EXPECT_FALSE(v->grab().toImage().isNull());
}

// The Plt table's settings, from the tool bar and from the list's menu as a person presses them.
TEST_F(VentanaPlt, PropertiesFromTheToolBarAndTheMenu) {
    TWMiTablaPLT* v = abrir(columnas({serie(std::vector<double>(12, 1.0))}));
    // No lambda replaces the dialog here, so the one awaited is the real form.
    fxtest::esperarPropiedades(v, "WFlicker");
}
