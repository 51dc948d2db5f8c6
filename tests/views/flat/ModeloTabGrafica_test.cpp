/*
 * Checks the data table model on made-up tables. The loading, text and grid tests fill a
 * FicheroTablas with record times, intervals and groups of cells, hand it to Cargar, then read
 * back the groups and modes it set, the text of single cells or a whole grid. Cells are keyed by
 * column and row, and interval cells find their entries through the file's list of first and last
 * positions per record. The print test fills the model's fields by hand, and the layout test calls
 * the free functions with plain numbers.
 */
#include "views/flat/ModeloTabGrafica.h"

#include "tests/support/fxtest.h"
#include "tests/views/flat/FicheroTablas.h"
#include "tests/views/flat/FicheroTexto.h"
#include "views/flat/TextosChartsheet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using fx::flat::ModeloTabGrafica;
using fxtest::CeldaFalsa;
using fxtest::FicheroTablas;
using fxtest::GrupoFalso;

// Gives the cell three characteristics, the format being the third. A test that wants a unit has
// to replace the list with one of four, whose last number is the unit code.
CeldaFalsa celda(std::string etiqueta, int formato, std::vector<double> v = {}, int decimales = 1, int marca = 0) {
    CeldaFalsa c;
    c.etiqueta = std::move(etiqueta);
    c.caracteristicas = {marca, 0, formato};
    c.numeros = std::move(v);
    c.decimales = decimales;
    return c;
}


} // namespace

TEST(DataTableLoading, GroupShapesWidthsBarsAndUnits) {
    FicheroTablas d("LINEA1.STD");
    d.tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 0, 0, 0, -1), 10, 2);
    // One inclusive pair per record: record 0 owns entries 0 to 49 and record 1 entries 50 to 60,
    // so the series below needs 61 values.
    d.intervalos = {0, 49, 50, 60};
    GrupoFalso uno, dos, tres, vacio, intervalo;
    uno.filas = {2};
    uno.celdas[{0, 0}] = celda("V1 ", 0, {230.1, 231});
    uno.celdas[{0, 0}].caracteristicas = {0, 1, 0, 1100};
    uno.celdas[{0, 0}].unidad = "V";
    uno.celdas[{0, 1}] = celda("V2 ", 0, {1, 2});
    dos.filas = {3, 1};
    dos.anchos = {40, 60};
    tres.filas = {4, 2, 9};
    vacio.filas = {0};
    intervalo.filas = {20, 1, 5};
    intervalo.anchos = {100};
    intervalo.celdas[{0, 0}] = celda("H", 4, std::vector<double>(61, 1.0));
    d.tablas = {{"General", {uno, dos, tres, vacio, intervalo}}};
    ModeloTabGrafica m;
    m.Cargar(&d, 0, fx::flat::textosChartsheet());
    ASSERT_EQ(m.Grupos.size(), 5u);
    const auto forma = [&](size_t g) {
        return std::vector<int>{m.Grupos[g].Filas, m.Grupos[g].FilasDefinidas, m.Grupos[g].Paso};
    };
    // A group's missing numbers are filled from those given: {2} defines 2 rows with a step of 2,
    // and {3, 1} steps by its 3 rows. With {4, 2, 9} the step is kept although it exceeds the
    // rows.
    EXPECT_EQ(forma(0), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(forma(1), (std::vector<int>{3, 1, 3}));
    EXPECT_EQ(forma(2), (std::vector<int>{4, 2, 9}));
    // A group without widths gets a single column over the full 100 percent.
    EXPECT_EQ(m.Grupos[0].Anchos, (std::vector<int32_t>{100}));
    EXPECT_EQ(m.Grupos[1].Anchos, (std::vector<int32_t>{40, 60}));
    EXPECT_TRUE(m.Grupos[3].Celdas.empty() || m.Grupos[3].Celdas[0].empty());
    EXPECT_TRUE(m.Grupos[4].Barra);
    // Record 0 has 50 entries and the group shows 20 rows, so the bar runs to 50 - 20 = 30.
    EXPECT_EQ(m.Grupos[4].MaximoBarra, 30);
    // The unit is appended with its own space, and the label's trailing space stays, hence two
    // spaces.
    EXPECT_EQ(m.Grupos[0].Celdas[0][0].Etiqueta, "V1  (V)");
    // Three characteristics: no unit code, so no unit asked.
    int unidades = 0;
    for (const auto& [codigo, fila] : d.llamadas) unidades += codigo == 209;
    EXPECT_EQ(unidades, 1);
    EXPECT_EQ(m.Titulo, "General (LINEA1.STD)");
    EXPECT_EQ(m.Notas[0], "LINEA1.STD");
    EXPECT_FALSE(m.ModoRejilla);
    EXPECT_EQ(m.TextoCelda(0, 0, 0, 1).texto, "V1  (V)231.0");
}

// The index picks the mode: with one table, index 1, just past the last table, shows the file's
// header pairs, and -1 loads nothing.
TEST(DataTableLoading, HeaderModeNoTableAndRateMode) {
    FicheroTablas d("H.STD");
    d.cabecera = {"Serial", "1234"};
    GrupoFalso g;
    g.filas = {1};
    g.celdas[{0, 0}] = celda("", 51);
    d.tablas = {{"T", {g}}};
    ModeloTabGrafica cabecera;
    cabecera.Cargar(&d, 1, fx::flat::textosChartsheet());
    EXPECT_TRUE(cabecera.ModoCabecera);
    EXPECT_TRUE(cabecera.Grupos.empty());
    // The flat header list is folded into pairs under a heading row.
    EXPECT_EQ(cabecera.RejillaCabecera(),
              (std::vector<std::vector<std::string>>{{"Property", "Value"}, {"Serial", "1234"}}));
    ModeloTabGrafica nada;
    nada.Cargar(&d, -1, fx::flat::textosChartsheet());
    EXPECT_TRUE(nada.Titulo.empty());
    EXPECT_TRUE(nada.Grupos.empty());
    // The last fixed cell decides rate mode.
    GrupoFalso r;
    r.filas = {2};
    r.celdas[{0, 0}] = celda("", 51);
    r.celdas[{0, 0}].texto = "plain text";
    r.celdas[{0, 1}] = celda("", 51);
    r.celdas[{0, 1}].texto = "|||";
    d.tablas = {{"R", {r}}};
    ModeloTabGrafica tarifas;
    tarifas.Cargar(&d, 0, fx::flat::textosChartsheet());
    EXPECT_TRUE(tarifas.ModoTarifas);
    EXPECT_TRUE(tarifas.ModoRejilla);
}

// One group holds a cell of each format, so a wrong branch for one format shows up as a single
// failing case. The period of 86400 seconds is a day, which is why the date cell prints no time.
TEST(DataTableTexts, CellTextsByFormat) {
    FicheroTablas d("F.STD");
    d.tiempos = {TTiempo(2004, 3, 12, 10, 0, 0, -1), TTiempo(2004, 3, 12, 10, 10, 0, -1)};
    d.periodo = 86400;
    d.intervalos = {0, 1, 2, 3};
    GrupoFalso g;
    g.filas = {9};
    g.anchos = {100, 100, 100};
    g.celdas[{0, 0}] = celda("V ", 0, {230.25, -9999.9}, 2);
    g.celdas[{0, 1}] = celda("", 6, {-9999.94, 1}, 1);
    g.celdas[{0, 2}] = celda("Day", 1);
    // Positive durations are seconds, 3725 being 1 h 2 min 5 s; negative ones are milliseconds, so
    // -250 prints as 00:00:00.250.
    g.celdas[{0, 3}] = celda("T", 2, {3725, -250});
    g.celdas[{0, 4}] = celda("x", 3);
    g.celdas[{0, 5}] = celda("A ", 0, {5, 6}, 0, 2);
    g.celdas[{0, 6}] = celda("", 51);
    // The format is also the slot length: record 0 reads the first 51 characters, and record 1
    // would need 51 more but finds 10, which reads as empty.
    g.celdas[{0, 6}].texto = std::string(51, ' ').replace(0, 7, "-9999.9") + std::string(10, 'x');
    g.celdas[{0, 7}] = celda("S ", 99);
    // Texts of this format hold one space-separated word per record.
    g.celdas[{0, 7}].texto = "one two ";
    g.celdas[{0, 8}] = celda("D", 2, {-1500});
    g.celdas[{1, 0}] = celda("I ", 4, {10, 11, 12, 13}, 1, 2);
    // This cell has no label or values of its own: as the second row of an interval column it
    // continues the first cell's series, with that cell's label, decimals and mark. Record 1
    // starts at entry 2, so row 1 shows entry 3, which is 13.0.
    g.celdas[{1, 1}] = celda("", 4);
    // Entries of 17 characters: record 1's interval is entries 2 and 3.
    g.celdas[{2, 0}] = celda("", 17);
    g.celdas[{2, 0}].texto = "zero             one              two entry        three            ";
    g.celdas[{2, 1}] = celda("", 17);
    d.tablas = {{"T", {g}}};
    ModeloTabGrafica m;
    m.Cargar(&d, 0, fx::flat::textosChartsheet());
    struct Caso {
        int columna, fila, registro;
        std::string texto;
        bool valor;
    };
    for (const Caso& c : std::vector<Caso>{
             {0, 0, 0, "V 230.25", true},
             {0, 0, 1, "V ?", true},
             {0, 1, 0, "?", true}, // prints "-9999.9" with one decimal under an empty label
             {0, 2, 0, "Day 12/03/2004", false},
             {0, 3, 0, "T: 01:02:05", false},
             {0, 3, 1, "T: 00:00:00.250", false},
             {0, 8, 0, "D: 00:00:01.500", false},
             {0, 4, 0, "", true},
             {0, 5, 1, "A 6 ~", true},
             {0, 6, 0, "", true},  // "-9999.9" in a 51 slot
             {0, 6, 1, "", true},  // a slot beyond the text
             {0, 7, 0, "S one", false},
             {0, 7, 1, "S two", false},
             {1, 0, 1, "I 12.0 ~", true},
             {1, 1, 1, "I 13.0 ~", true},
             {2, 0, 1, "two entry", true},
             {2, 1, 1, "three", true},
             {2, 1, 0, "one", true},
         }) {
        const auto x = m.TextoCelda(0, c.columna, c.fila, c.registro);
        EXPECT_EQ(x.texto, c.texto) << c.columna << "," << c.fila << "," << c.registro;
        EXPECT_EQ(x.valor, c.valor) << c.columna << "," << c.fila << "," << c.registro;
    }
    // The double nearest to 1.005 lies just below it, so it rounds down. Decimals are capped at
    // nine, a negative count means none, and a magnitude as large as 1.3e13 prints as no data.
    EXPECT_EQ(fx::flat::ValorATexto(1.005, 2), "1.00");
    EXPECT_EQ(fx::flat::ValorATexto(1.5, 12), "1.500000000");
    EXPECT_EQ(fx::flat::ValorATexto(1.5, -1), "2");
    EXPECT_EQ(fx::flat::ValorATexto(1.3e13, 1), "?");
}

// Weeks run from Monday to Sunday: Sunday 10 June 2007 closes week 23, while Monday 31 December
// 2007 opens week 1 of the next year, so both years are named.
TEST(DataTableTexts, WeekLabelAndIntervalScroll) {
    FicheroTablas d("W.STD");
    d.tiempos = {TTiempo(2007, 6, 10, 0, 0, 0, -1), TTiempo(2007, 12, 31, 0, 0, 0, -1)};
    d.periodo = 604800;
    d.intervalos = {0, 44, 45, 74};
    GrupoFalso g;
    g.filas = {5, 1, 5};
    g.anchos = {100};
    g.celdas[{0, 0}] = celda("", 4, std::vector<double>(75, 1));
    d.tablas = {{"T", {g}}};
    ModeloTabGrafica m;
    m.Cargar(&d, 0, fx::flat::textosChartsheet());
    EXPECT_EQ(m.TextoTiempo("", 0), "Week 23, 2007: From 4, June To 10, June");
    EXPECT_EQ(m.TextoTiempo("", 1), "Week 1, 2007 - 2008: From 31, December To 6, January");
    m.Grupos[0].Desplazamiento = 40;
    m.AjustarGrupos();
    EXPECT_EQ(m.Grupos[0].Desplazamiento, 40);
    // Record 1 has 30 entries, 45 to 74, so a scroll of 40 is pulled back to the last entry, 29.
    // The bar's maximum is smaller, 30 - 5 visible rows = 25.
    m.RegistroActual = 1;
    m.AjustarGrupos();
    EXPECT_EQ(m.Grupos[0].Desplazamiento, 29);
    EXPECT_EQ(m.Grupos[0].MaximoBarra, 25);
}

namespace {

// A 12-byte rate reading.
std::string lectura(const TTiempo& t, char tipo, int32_t valor, int8_t exponente) {
    const uint32_t w = t.ComprimirFormatoZ(1992);
    std::string s(12, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((w >> (8 * i)) & 0xFF);
    s[4] = '1';
    s[5] = tipo;
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(6 + i)] = static_cast<char>((static_cast<uint32_t>(valor) >> (8 * i)) & 0xFF);
    s[10] = static_cast<char>(exponente);
    s[11] = '|';
    return s;
}

} // namespace

TEST(DataTableGrids, RateReadingsOnePerNewTimeAndTheirHeader) {
    FicheroTablas d("R.STD");
    d.tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 0, 0, 0, -1), 15, 2);
    const TTiempo a(2004, 3, 12, 0, 5, 0, -1);
    const TTiempo b(2004, 3, 12, 0, 20, 0, -1);
    // Record 0: rate 1 read at a, no rate 2, rate 3; record 1: rate 1 again at a (no new row), rate 2 at b.
    const std::string r0 = lectura(a, '0', 1500, 3) + "|" + lectura(b, '2', 7, 0);
    const std::string r1 = lectura(a, '0', 1500, 3) + lectura(b, '1', -3, -3) + "|";
    const size_t slot = 37;
    std::string texto = r0 + std::string(slot - r0.size(), '\0') + r1 + std::string(slot - r1.size(), '\0');
    texto += lectura(b, '0', 99, 0); // a reading beyond the records: never read
    GrupoFalso g;
    g.filas = {2};
    g.celdas[{0, 0}] = celda("Date", 1);
    g.celdas[{0, 1}] = celda("", static_cast<int>(slot));
    g.celdas[{0, 1}].texto = texto;
    d.tablas = {{"Rates", {g}}};
    ModeloTabGrafica m;
    m.Cargar(&d, 0, fx::flat::textosChartsheet());
    ASSERT_TRUE(m.ModoTarifas);
    // A time is new per rate: rate 2 at 00:20 gets its own row although rate 3 already has one at
    // that time. The type digit picks the quantity and the exponent the unit's prefix, 3 for k and
    // -3 for m; the values themselves are printed unscaled.
    EXPECT_EQ(m.RejillaTarifas(),
              (std::vector<std::vector<std::string>>{
                  {"Date", "Rate 1, Active Power (kW)", "Rate 2, Aparent Power (mVA)", "Rate 3, Current (A)"},
                  {"12/03/2004 00:05:00", "1500", "", ""},
                  {"12/03/2004 00:20:00", "", "", "7"},
                  {"12/03/2004 00:20:00", "", "-3", ""}}));
}

// File type 8 is shown as a grid with one row per record under the headings. Cells without a label
// take a default heading, Date or Event here, while Phase keeps its own.
TEST(DataTableGrids, EventGridColumnsPerCell) {
    FicheroTablas d("E.STD");
    d.tipo = 8;
    d.tiempos = {TTiempo(2004, 3, 12, 10, 0, 0, -1), TTiempo(2004, 3, 12, 11, 0, 0, -1)};
    GrupoFalso g;
    g.filas = {1};
    g.anchos = {30, 30, 40};
    g.celdas[{0, 0}] = celda("", 1);
    g.celdas[{1, 0}] = celda("", 0, {50.5, 60.26});
    g.celdas[{2, 0}] = celda("Phase", 99);
    d.tablas = {{"Events", {g}}};
    ModeloTabGrafica m;
    m.Cargar(&d, 0, fx::flat::textosChartsheet());
    ASSERT_TRUE(m.ModoRejilla);
    const auto r = m.RejillaEventos();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (std::vector<std::string>{"Date", "Event", "Phase"}));
    EXPECT_EQ(r[1][1], "50.5");
    EXPECT_EQ(r[2][1], "60.3");
    EXPECT_FALSE(r[1][0].empty());
}

TEST(DataTableLayout, RowsColumnsAndGridWidths) {
    // The 107 - 20 = 87 pixels left for 4 rows give 21 each, and the remaining 3 go one by one to
    // the first rows.
    EXPECT_EQ(fx::flat::AltosFilas(107, 20, 4), (std::vector<int>{22, 22, 22, 21}));
    EXPECT_TRUE(fx::flat::AltosFilas(100, 20, 0).empty());
    // Widths are percentages of 500, and each column starts where the previous one ends, from 20
    // on.
    EXPECT_EQ(fx::flat::Columnas({30, 30, 40}, 20, 500, 540),
              (std::vector<std::pair<int, int>>{{20, 150}, {170, 150}, {320, 200}}));
    EXPECT_EQ(fx::flat::AnchosRejilla({70, 30}, 402, 1), (std::vector<int>{280, 118}));
}

TEST(DataTableLoading, TheSevenUnitCodesAppendTheirUnit) {
    FicheroTablas d("U.STD");
    GrupoFalso g;
    // The last two codes are the counterexamples: every cell has a unit to offer, so only the code
    // can explain a label left bare.
    const int codigos[] = {1100, 1101, 1200, 1201, 1300, 1301, 1400, 1401, 0};
    g.filas = {9};
    for (int f = 0; f < 9; ++f) {
        g.celdas[{0, f}] = celda("L", 0);
        g.celdas[{0, f}].caracteristicas = {0, 0, 0, codigos[f]};
        g.celdas[{0, f}].unidad = "kW";
    }
    d.tablas = {{"T", {g}}};
    ModeloTabGrafica m;
    m.Cargar(&d, 0, fx::flat::textosChartsheet());
    for (int f = 0; f < 9; ++f)
        EXPECT_EQ(m.Grupos[0].Celdas[0][static_cast<size_t>(f)].Etiqueta, f < 7 ? "L (kW)" : "L") << codigos[f];
}

// Printing numbers entries from the start of the record's interval: entry 0 of record 1 is
// position 3, the no-data value, and entry 1 is position 4, where 4.26 prints as 4.3.
TEST(DataTableTexts, PrintTextsOfIntervalEntries) {
    ModeloTabGrafica m;
    m.NumRegistros = 2;
    m.Intervalos = {0, 2, 3, 4}; // record 1: entries 3 and 4
    fx::flat::PackGraf g;
    g.Filas = 3;
    g.FilasDefinidas = 1;
    g.Desplazamiento = 1; // the window's scroll position does not move the printout
    const auto columna = [](int formato, std::vector<double> v, std::string texto = {}) {
        fx::flat::CeldaGraf c;
        c.Etiqueta = "L ";
        c.Formato = formato;
        c.Decimales = 1;
        c.Marca = 2;
        c.Numeros = std::move(v);
        // Cargar does not run here, so the flags that tell values and texts apart are derived by
        // hand.
        c.HayValores = !c.Numeros.empty() || !texto.empty();
        c.EsTexto = !texto.empty();
        c.Texto = std::move(texto);
        return std::vector<fx::flat::CeldaGraf>{c};
    };
    // The 51 letters fill the first three 17-character entries. Entry 3 is trimmed on both sides,
    // and entry 4 has a single character, too short to be read.
    g.Celdas = {columna(4, {0, 1, 2, -9999.9, 4.26}), columna(5, {}), columna(3, {}),
                columna(17, {}, std::string(17 * 3, 'a') + "  event four     " + "x")};
    m.Grupos = {g};
    struct Caso {
        int columna, entrada;
        std::string texto;
        bool valor;
    };
    for (const Caso& c : std::vector<Caso>{
             {0, 0, "L ?", true}, // the value's own no-data text
             {0, 1, "L 4.3", true}, // no " ~" on paper
             {0, 2, "L ", false}, // past the record's interval: the label alone
             {1, 0, "L ", false}, // no values
             {2, 0, "", true},
             {3, 0, "event four", true},
             {3, 1, "", true}, // a short text reads nothing beyond it
             {9, 0, "", false},
         }) {
        const auto t = m.TextoCeldaImpresion(0, c.columna, c.entrada, 1);
        EXPECT_EQ(t.texto, c.texto) << c.columna << "/" << c.entrada;
        EXPECT_EQ(t.valor, c.valor) << c.columna << "/" << c.entrada;
    }
}
