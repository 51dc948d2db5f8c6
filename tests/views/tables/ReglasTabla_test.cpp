// The table window rules that need no window: column layout, captions, period headings and the row walk.
#include "views/tables/ReglasTabla.h"

#include "framework/values/TTiempo.h"
#include "views/tables/TextosGridmill.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using fx::tables::AnchosColumnas;
using fx::tables::CursorFilas;
using fx::tables::TextoIntervalo;

namespace {

TTiempo dia(int y, int m, int d, int h = 0) { return TTiempo(y, m, d, h, 0, 0, -1); }

} // namespace

TEST(AnchosColumnas, SharesOfWhatTheTimeColumnLeaves) {
    const int cuartos[] = {25, 25, 25, 25};
    // The time column gets one part in five, 800 / 5 = 160, and each series 25 % of the remaining
    // 640, again 160.
    EXPECT_EQ(AnchosColumnas(800, 4, cuartos), (std::vector<int>{160, 160, 160, 160, 160}));
    const int tercios[] = {33, 33, 33};
    // Time takes 1000 / 4 = 250. Of the other 750, 33 % is 247.5, cut to 247; the last column
    // takes what is left, 750 - 2 * 247 = 256, so the widths still add up to 1000.
    EXPECT_EQ(AnchosColumnas(1000, 3, tercios), (std::vector<int>{250, 247, 247, 256}));
    // With no series, or with no shares given, a single column takes the full width.
    EXPECT_EQ(AnchosColumnas(640, 0, tercios), (std::vector<int>{640}));
    EXPECT_EQ(AnchosColumnas(640, 3, nullptr), (std::vector<int>{640}));
}

TEST(TitulosColumnas, SharedBaseKeepsTheBracketsUnitsFollow) {
    struct Caso {
        std::vector<std::string> nombres, unidades, titulos;
        std::string ventana;
    };
    // When all names share the text before the bracket, it moves to the window title and the
    // columns keep only the bracket's content. With different bases the columns keep full names
    // and the window is just "List". An empty unit, or one starting with a question mark as in
    // "?V", adds nothing to the title.
    const Caso casos[] = {
        {{"Voltage (L1)", "Voltage (L2)", "Voltage (L3)"}, {"V", "V", "V"}, {"L1 (V)", "L2 (V)", "L3 (V)"},
         "Voltage List"},
        {{"Voltage (L1)", "Current (L1)"}, {"V", "A"}, {"Voltage (L1) (V)", "Current (L1) (A)"}, "List"},
        {{"Voltage (L1)", "Voltage (L2)"}, {"?V", ""}, {"L1", "L2"}, "Voltage List"},
        {{"Frequency"}, {"Hz"}, {"Frequency (Hz)"}, "Frequency List"},
        // Names without brackets keep their whole text.
        {{"Pst", "Pst"}, {"", ""}, {"Pst", "Pst"}, "Pst List"},
        {{"Pst", "Plt"}, {"", ""}, {"Pst", "Plt"}, "List"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(fx::tables::TitulosColumnas(c.nombres, c.unidades), c.titulos) << c.nombres[0];
        EXPECT_EQ(fx::tables::TituloVentana(c.nombres, "List"), c.ventana) << c.nombres[0];
    }
}

TEST(TextoIntervalo, WeeksDaysAndTheOtherForms) {
    const auto& t = fx::tables::textosGridmill();
    // `tipo` 1 to 4 cuts the stamp to year, month, day or hour, and -1 leaves the form to
    // `segundos`. 604800 is seven days and gives a week heading; 86400 drops the hour even for
    // tipo 4. A week that spans two years names both, as with 1 January 2003, whose week began on
    // 30 December.
    struct Caso {
        TTiempo t;
        int tipo;
        bool corchetes;
        int segundos;
        bool diaAnterior;
        const char* texto;
    };
    // The weeks (Monday, Sunday and ISO number) as Python's datetime gives them.
    const Caso casos[] = {
        {dia(2003, 1, 1), -1, true, 604800, false, "[Week 1, 2002 - 2003: From 30, December To 5, January]"},
        {dia(2004, 12, 31), -1, true, 604800, false, "[Week 53, 2004 - 2005: From 27, December To 2, January]"},
        {dia(2010, 1, 3), -1, true, 604800, false, "[Week 53, 2009 - 2010: From 28, December To 3, January]"},
        {dia(2021, 1, 4), -1, false, 604800, false, "Week 1, 2021: From 4, January To 10, January"},
        // A closing stamp belongs to the day before: Monday 11 January is the end of the week before.
        {dia(2021, 1, 11), -1, false, 604800, true, "Week 1, 2021: From 4, January To 10, January"},
        {dia(2024, 3, 10), -1, false, 604800, false, "Week 10, 2024: From 4, March To 10, March"},
        {dia(2004, 3, 5, 14), 4, false, 0, false, "05/03/2004 14"},
        {dia(2004, 3, 5, 14), 4, true, 0, false, "[05/03/2004 14]"},
        {dia(2004, 3, 5, 14), 3, true, 0, false, "[05/03/2004]"},
        {dia(2004, 3, 5, 14), 2, true, 0, false, "[03/2004]"},
        {dia(2004, 3, 5, 14), 1, false, 0, false, "2004"},
        {dia(2004, 3, 5, 14), 4, true, 86400, false, "[05/03/2004]"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoIntervalo(c.t, c.tipo, c.corchetes, c.segundos, c.diaAnterior, t), c.texto) << c.texto;
    // Ten minutes is neither a day nor a week and the kind is -1, so the full stamp is written,
    // exactly as ObtTexto gives it with these arguments.
    const TTiempo pleno(2004, 3, 5, 14, 7, 9, -1);
    EXPECT_EQ(TextoIntervalo(pleno, -1, false, 600, false, t), pleno.ObtTexto(' ', '.', 0, 0, -1));
    // A stamp that is no date still gets a text.
    EXPECT_FALSE(TextoIntervalo(dia(2004, 2, 31), -1, true, 604800, false, t).empty());
}

TEST(CursorFilas, RowsInAnyOrderMatchAForwardWalk) {
    // Hourly records over five days; the range is the third day and a half.
    std::vector<TTiempo> t;
    // Hour h falls on day 1 + h / 24 at h % 24, so record 0 is 1 March 00:00 and record 119 is 5
    // March 23:00.
    for (int h = 0; h < 120; ++h)
        t.push_back(dia(2024, 3, 1 + h / 24, h % 24));
    t[60] = dia(2024, 1, 1); // a stray record inside the run, outside the range
    // Both ends belong to the range, which covers records 48 to 83. Without the stray record 60
    // that leaves 35 rows, and row 12 is record 61 instead of 60.
    const TTiempo desde = dia(2024, 3, 3, 0), hasta = dia(2024, 3, 4, 11);
    std::vector<int> esperado;
    for (int i = 0; i < static_cast<int>(t.size()); ++i)
        if (!(t[i] < desde) && !(hasta < t[i]))
            esperado.push_back(i);
    const int n = static_cast<int>(t.size());
    ASSERT_EQ(CursorFilas::Contar(t.data(), n, desde, hasta), static_cast<int>(esperado.size()));

    // The same cursor serves every call, so whatever it keeps from one row must not spoil the
    // answer for the next, in whichever direction that lies.
    CursorFilas c;
    // The fixed seed makes the jumps the same on each run, so a failure can be repeated.
    std::mt19937 azar(7);
    std::vector<int> orden;
    for (int r = static_cast<int>(esperado.size()) - 1; r >= 0; --r)
        orden.push_back(r); // scrolling up
    for (int k = 0; k < 200; ++k)
        orden.push_back(static_cast<int>(azar() % esperado.size())); // jumps
    for (int r : orden)
        ASSERT_EQ(c.Punto(t.data(), n, desde, hasta, r), esperado[r]) << r;
    // One row past the end gives -1. After Vaciar the cursor must find row 0 again, and an empty
    // list has no row at all.
    EXPECT_EQ(c.Punto(t.data(), n, desde, hasta, static_cast<int>(esperado.size())), -1);
    c.Vaciar();
    EXPECT_EQ(c.Punto(t.data(), n, desde, hasta, 0), esperado[0]);
    EXPECT_EQ(c.Punto(nullptr, 0, desde, hasta, 0), -1);
}
