// The data of the series tables: columns and captions by rule, pages of each grouping with their headings, and
// the rows of a page asked in any order.
#include "views/tables/DatosTabla.h"

#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/FusionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/tables/TextosGridmill.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using fx::tables::DatosTabla;
using fx::tables::ReglaColumnas;
using fx::tables::SerieTabla;

namespace {

const fx::strings::Table& textos() { return fx::tables::textosGridmill(); }

// The values are one per stamp, with kSinDato where there is none. One decimal is the default, so
// 0.5 shows as "0.5".
SerieTabla serie(std::string nombre, std::string unidad, std::vector<double> v, int decimales = 1) {
    return SerieTabla{std::move(nombre), std::move(unidad), decimales, std::move(v)};
}

// Hourly stamps from a start, n of them.
std::vector<TTiempo> horas(TTiempo t, int n) {
    // Steps through SumarHoras, so a run crosses days and months by itself: four stamps from 31
    // March 22:00 end at 1 April 01:00.
    std::vector<TTiempo> r;
    for (int i = 0; i < n; ++i) {
        r.push_back(t);
        t.SumarHoras(1);
    }
    return r;
}

DatosTabla datosDe(std::vector<TTiempo> t, std::vector<TTiempo> fronteras = {}) {
    // Sized before t is moved away in the next statement. Each stamp gets the value 1.0, so the
    // series has data and keeps its column.
    std::vector<double> v(t.size(), 1.0);
    return DatosTabla(ReglaColumnas::Medida, std::move(t), {serie("Voltage (L1)", "V", v)}, std::move(fronteras));
}

// Builds the expected text with TTiempo's own formatting, so the headings are tested for which
// stamps they show, not for how a full stamp is written.
std::string completo(const TTiempo& t) { return "[" + t.ObtTexto(' ', '.', 0, 0, -1) + "]"; }

} // namespace

// A name such as "Voltage (L1)" has a stem and an inner part. The measure rule moves a shared
// inner part to the window title, so "Voltage (L1)" and "Current (L1)" give the columns "Voltage
// (V)" and "Current (A)" under "RMS (L1) List". The power factor rule moves a shared stem instead,
// giving "L1" and "L2" under "PF List". Where nothing is shared the names stay whole and the title
// is just "List".
TEST(DatosTabla, CaptionsByRule) {
    struct Caso {
        const char* que;
        ReglaColumnas regla;
        std::vector<SerieTabla> series;
        std::vector<std::string> columnas;
        std::string ventana;
    };
    const std::vector<double> v = {1.0, 2.0};
    // A series with no data at all loses its column under the measure rule and then has no say in
    // what is shared. Under the power factor rule it keeps its column.
    const std::vector<double> nada = {kSinDato, kSinDato};
    const Caso casos[] = {
        {"RMS, shared inner part", ReglaColumnas::Medida,
         {serie("Voltage (L1)", "V", v), serie("Current (L1)", "A", v)}, {"Voltage (V)", "Current (A)"},
         "RMS (L1) List"},
        {"RMS, other inner parts", ReglaColumnas::Medida,
         {serie("Voltage (L1)", "V", v), serie("Voltage (L2)", "V", v)}, {"Voltage (L1) (V)", "Voltage (L2) (V)"},
         "List"},
        {"RMS, a unit beginning with ? adds nothing", ReglaColumnas::Medida,
         {serie("Voltage (L1)", "?V", v), serie("Current (L1)", "", v)}, {"Voltage", "Current"}, "RMS (L1) List"},
        {"RMS, a series without data has no column", ReglaColumnas::Medida,
         {serie("Voltage (L1)", "V", v), serie("Voltage (L2)", "V", nada), serie("Current (L1)", "A", v)},
         {"Voltage (V)", "Current (A)"}, "RMS (L1) List"},
        {"RMS, a name without brackets is its own inner part", ReglaColumnas::Medida,
         {serie("Frequency", "Hz", v)}, {"Frequency (Hz)"}, "RMS List"},
        {"PF, shared stem", ReglaColumnas::FactorPotencia, {serie("PF (L1)", "", v), serie("PF (L2)", "", nada)},
         {"L1", "L2"}, "PF List"},
        {"PF, other stems", ReglaColumnas::FactorPotencia, {serie("PF (L1)", "", v), serie("Cos (L1)", "", v)},
         {"PF (L1)", "Cos (L1)"}, "List"},
        {"PF, one series", ReglaColumnas::FactorPotencia, {serie("PF (L1)", "", v)}, {"L1"}, "PF (L1) List"},
        {"no series", ReglaColumnas::FactorPotencia, {}, {}, "List"},
    };
    for (const Caso& c : casos) {
        // Two stamps, to match the two values in each series of the table.
        DatosTabla d(c.regla, horas(TTiempo(2005, 5, 3, 0, 0, 0, -1), 2), c.series, {});
        EXPECT_EQ(d.TitulosColumnas(), c.columnas) << c.que;
        // Only the measure rule takes a prefix from the caller. The power factor title gets its
        // "PF" from the series names.
        EXPECT_EQ(d.TituloVentana(c.regla == ReglaColumnas::Medida ? "RMS" : "", "List"), c.ventana) << c.que;
        EXPECT_EQ(d.Anchos().size(), c.columnas.size()) << c.que;
    }
}

TEST(DatosTabla, EveryVariableGetsAColumnBeyondSix) {
    std::vector<SerieTabla> s, p;
    for (int i = 0; i < 8; ++i) {
        const std::string k = std::to_string(i + 1);
        // Series 3 is the one without data. Its index is missing from the measure columns, which
        // go 0, 1, 2, 4 to 7, while the power factor table shows "?" in its place.
        s.push_back(serie("Voltage (L" + k + ")", "V", {i == 3 ? kSinDato : 1.0}));
        p.push_back(serie("PF (L" + k + ")", "", {i == 3 ? kSinDato : 0.5}));
    }
    DatosTabla rms(ReglaColumnas::Medida, horas(TTiempo(2005, 5, 3, 0, 0, 0, -1), 1), s, {});
    EXPECT_EQ(rms.Columnas(), (std::vector<int>{0, 1, 2, 4, 5, 6, 7}));
    DatosTabla fp(ReglaColumnas::FactorPotencia, horas(TTiempo(2005, 5, 3, 0, 0, 0, -1), 1), p, {});
    // ContarFilas() does more than count: it makes the given page the one that Fila() and Punto()
    // read, so it has to come first.
    ASSERT_EQ(fp.ContarFilas(0), 1);
    std::string texto;
    std::vector<std::string> celdas;
    ASSERT_TRUE(fp.Fila(0, texto, celdas, textos()));
    EXPECT_EQ(celdas, (std::vector<std::string>{"0.5", "0.5", "0.5", "?", "0.5", "0.5", "0.5", "0.5"}));
    EXPECT_EQ(fp.Anchos(), std::vector<int>(8, 12));
}

TEST(DatosTabla, PagesAndHeadingsOfEachGrouping) {
    // 31 days of 24 hours are 744 stamps, hence 31 day pages and 744 hour pages.
    const std::vector<TTiempo> dias31 = horas(TTiempo(2005, 5, 1, 0, 0, 0, -1), 31 * 24);
    struct Caso {
        const char* que;
        std::vector<TTiempo> sellos;
        // The modes used in these tests are 0 for months, 1 for weeks, 2 for days, 3 for hours, 4
        // for no group and 5 for the default pages.
        int modo;
        int anterior; // the page shown before
        int paginas;
        int pagina;
        std::string subtitulo; // empty: not checked
    } casos[] = {
        {"days", dias31, 2, 0, 31, 0, "Days (1/31) [01/05/2005]"},
        {"one month is one page", dias31, 0, 0, 1, 0,
         "Months " + completo(dias31.front()) + " - " + completo(dias31.back())},
        {"no group", dias31, 4, 0, 1, 0, "No group " + completo(dias31.front()) + " - " + completo(dias31.back())},
        {"hours of the third day", horas(TTiempo(2005, 5, 3, 0, 0, 0, -1), 24), 3, 0, 24, 0,
         "Hours (1/24) [03/05/2005 00]"},
        {"months over two", horas(TTiempo(2005, 3, 31, 22, 0, 0, -1), 4), 0, 0, 2, 0, "Months (1/2) [03/2005]"},
        {"zero rows: one empty page", {}, 2, 0, 1, 0, "Days"},
    };
    for (const Caso& c : casos) {
        DatosTabla d = datosDe(c.sellos);
        // Returns the page to show in the new grouping, which need not be the number passed in.
        const int p = d.Agrupar(c.modo, c.anterior);
        EXPECT_EQ(d.NumPaginas(), c.paginas) << c.que;
        EXPECT_EQ(p, c.pagina) << c.que;
        if (!c.subtitulo.empty()) {
            EXPECT_EQ(d.Subtitulo(p, textos()), c.subtitulo) << c.que;
        }
    }
    DatosTabla d = datosDe(dias31);
    d.Agrupar(2, 0);
    EXPECT_EQ(d.Subtitulo(2, textos()), "Days (3/31) [03/05/2005]");
    d.Agrupar(3, 2);
    // Pages count from 0 and headings from 1. Page 49 is two full days and one hour after the
    // start, so it is headed 50 and stamped 3 May 01.
    EXPECT_EQ(d.Subtitulo(49, textos()), "Hours (50/744) [03/05/2005 01]");
    // Page numbers out of range are brought to the nearest end, 0 or 743.
    EXPECT_EQ(d.Acotar(900), 743);
    EXPECT_EQ(d.Acotar(-1), 0);
}

// A page break needs more than a change of month or a different weekday. The first case stays on
// one page across the end of May, while the third has two, although its stamps lie only eight days
// apart.
TEST(DatosTabla, WeeksBeginOnMonday) {
    struct Caso {
        const char* que;
        std::vector<TTiempo> sellos;
        int paginas;
    } casos[] = {
        // 2005-05-30 is the last Monday of May.
        {"a week from a month's last Monday into the next month",
         {TTiempo(2005, 5, 30, 0, 0, 0, -1), TTiempo(2005, 6, 1, 0, 0, 0, -1), TTiempo(2005, 6, 5, 23, 0, 0, -1)}, 1},
        {"Sunday to Monday", {TTiempo(2005, 6, 5, 0, 0, 0, -1), TTiempo(2005, 6, 6, 0, 0, 0, -1)}, 2},
        {"the same weekday eight days apart", {TTiempo(2005, 6, 1, 0, 0, 0, -1), TTiempo(2005, 6, 9, 0, 0, 0, -1)}, 2},
        {"the 5th of two months", {TTiempo(2005, 5, 5, 0, 0, 0, -1), TTiempo(2005, 6, 5, 0, 0, 0, -1)}, 2},
    };
    for (const Caso& c : casos) {
        DatosTabla d = datosDe(c.sellos);
        d.Agrupar(1, 0);
        EXPECT_EQ(d.NumPaginas(), c.paginas) << c.que;
    }
}

TEST(DatosTabla, RegroupingKeepsThePageOfTheShownFirstRecord) {
    // The second argument of Agrupar() is a page of the grouping in force before the call, so each
    // step below depends on the one before it. Hour page 100 starts at stamp 100, and 100 / 24
    // gives day page 4.
    DatosTabla d = datosDe(horas(TTiempo(2005, 5, 1, 0, 0, 0, -1), 31 * 24));
    d.Agrupar(3, 0);
    // Hour page 100 is on day 5 (hours 96-119).
    EXPECT_EQ(d.Agrupar(2, 100), 4);
    // Day page 4 is Thursday 5 May. Week page 0 holds only Sunday the 1st, so that Thursday falls
    // on week page 1.
    EXPECT_EQ(d.Agrupar(1, 4), 1); // 2005-05-01 is a Sunday, a week of its own
    EXPECT_EQ(d.Agrupar(0, 0), 0);
    EXPECT_EQ(d.Agrupar(4, 0), 0);
}

TEST(DatosTabla, DefaultPagesAreTheRecordingIntervals) {
    const std::vector<TTiempo> t = horas(TTiempo(2005, 5, 3, 0, 0, 0, -1), 10);
    // Two intervals: rows 0-3 and 6-9; rows 4 and 5 lie between them.
    DatosTabla d = datosDe(t, {t[0], t[3], t[6], t[9]});
    // The default grouping is in force straight after construction, without a call to Agrupar().
    // The boundaries are read in pairs, the first and last stamp of each interval.
    EXPECT_EQ(d.Modo(), 5);
    EXPECT_EQ(d.NumPaginas(), 2);
    EXPECT_EQ(d.Subtitulo(1, textos()), "Default (2/2) " + completo(t[6]) + " - " + completo(t[9]));
    // Rows 6 to 9, both ends included. Rows 4 and 5 belong to neither page.
    EXPECT_EQ(d.ContarFilas(1), 4);
    // Punto() turns a row of the current page into an index over all the records, so row 0 of the
    // second page is record 6.
    EXPECT_EQ(d.Punto(0), 6);
    d.Agrupar(3, 1);
    EXPECT_EQ(d.Agrupar(5, 7), 1); // hour 7 lies in the second interval
    DatosTabla uno = datosDe(t, {t[0], t[9]});
    EXPECT_EQ(uno.NumPaginas(), 1);
    // Without boundaries the default grouping is one page holding all ten records.
    DatosTabla ninguno = datosDe(t);
    EXPECT_EQ(ninguno.Agrupar(5, 0), 0);
    EXPECT_EQ(ninguno.NumPaginas(), 1);
    EXPECT_EQ(ninguno.ContarFilas(0), 10);
}

TEST(DatosTabla, RowsAskedInAnyOrderEqualTheWalk) {
    std::vector<TTiempo> t = horas(TTiempo(2005, 5, 3, 0, 0, 0, -1), 200);
    // Records 50 and 51 now share a stamp, and just their values tell them apart. A lookup by time
    // alone would give the same row twice.
    t.insert(t.begin() + 50, t[50]); // two records of one stamp
    std::vector<double> v(t.size());
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<double>(i);
    // The value of a record is its index and is shown without decimals, so a cell's text names the
    // record it came from.
    DatosTabla d(ReglaColumnas::Medida, t, {serie("Voltage (L1)", "V", v, 0)}, {});
    d.Agrupar(2, 0);
    // Makes page 2 current for the Fila() calls below. Its first record is 48, after two full
    // days.
    const int n = d.ContarFilas(2); // day 3: hours 48-71 and the repeated stamp
    ASSERT_EQ(n, 25);
    std::vector<std::vector<std::string>> enOrden(n);
    for (int r = 0; r < n; ++r) {
        std::string texto;
        ASSERT_TRUE(d.Fila(r, texto, enOrden[r], textos()));
        EXPECT_EQ(enOrden[r][0], std::to_string(48 + r));
    }
    // The fixed seed repeats the same order of rows on each run, so a failure can be reproduced.
    std::mt19937 azar(5);
    for (int k = 0; k < 200; ++k) {
        const int r = static_cast<int>(azar() % n);
        std::string texto;
        std::vector<std::string> c;
        ASSERT_TRUE(d.Fila(r, texto, c, textos()));
        EXPECT_EQ(c, enOrden[r]) << r;
    }
    std::string texto;
    std::vector<std::string> c;
    // Rows run from 0 to n - 1. Either side of that range Fila() returns false.
    EXPECT_FALSE(d.Fila(n, texto, c, textos()));
    EXPECT_FALSE(d.Fila(-1, texto, c, textos()));
    // A page past the end counts as the last page.
    EXPECT_EQ(d.ContarFilas(900), d.ContarFilas(d.NumPaginas() - 1));
}

TEST(DatosTabla, RowsOfAnAxisOutOfOrderAreFoundByTheirStamps) {
    // A time axis out of order: the page's rows are those stamped within its first and last row.
    const std::vector<TTiempo> t = {TTiempo(2005, 5, 3, 1, 0, 0, -1), TTiempo(2005, 5, 3, 0, 0, 0, -1),
                                    TTiempo(2005, 5, 3, 2, 0, 0, -1), TTiempo(2005, 5, 3, 1, 30, 0, -1)};
    // With no boundaries there is one page, bounded by the stamps of records 0 and 3. Record 1 at
    // 00:00 and record 2 at 02:00 lie outside 01:00 to 01:30 and are left out, so Punto() goes
    // from 0 straight to 3.
    DatosTabla d = datosDe(t);
    EXPECT_EQ(d.ContarFilas(0), 2); // from row 0 (01:00) to row 3 (01:30)
    EXPECT_EQ(d.Punto(0), 0);
    EXPECT_EQ(d.Punto(1), 3);
}

TEST(DatosTabla, ListsOfTheWindowWithBadLengths) {
    TValorMultiple tiempos, valores, unidades, nombres, decimales, intervalos;
    const std::vector<TTiempo> t = horas(TTiempo(2005, 5, 3, 0, 0, 0, -1), 3);
    tiempos.EntrarValor(t.data(), sizeof(TTiempo), 3, TIPO_TIEMPO);
    const double v0[] = {1.25, 2.5, 3.75, 9.0}; // one more value than stamps
    const double v1[] = {7.0};                  // fewer
    valores.EntrarValor(v0, sizeof(double), 4, TIPO_DOBLE);
    valores.EntrarValor(v1, sizeof(double), 1, TIPO_DOBLE);
    const char nombre[] = "Voltage (L1)";
    // The length includes the closing zero of the text.
    nombres.EntrarValor(nombre, 1, sizeof nombre, TIPO_TEXTO); // the second series has no name
    // A negative number of decimals is treated as none, so 3.75 shows as "4".
    const int32_t d0 = -3;
    decimales.EntrarValor(&d0, sizeof d0, 1, TIPO_ENTERO);
    DatosTabla d =
        DatosTabla::DeListas(ReglaColumnas::Medida, tiempos, valores, unidades, nombres, decimales, intervalos, 3);
    // The stamps set the number of rows: the fourth value, 9.0, has no stamp and is dropped.
    EXPECT_EQ(d.NumFilas(), 3);
    EXPECT_EQ(d.TitulosColumnas(), (std::vector<std::string>{"Voltage (L1)", ""}));
    ASSERT_EQ(d.ContarFilas(0), 3);
    std::string texto;
    std::vector<std::string> c;
    ASSERT_TRUE(d.Fila(2, texto, c, textos()));
    // The second series has a value for row 0 only, so row 2 shows "?" for it.
    EXPECT_EQ(c, (std::vector<std::string>{"4", "?"}));
}

TEST(DatosTabla, TheMergeCarriesTheStatusBytesBesideTheirValues) {
    // Each call adds one more array to the list, so two calls stand for the time axes of two
    // files.
    auto lista = [](TValorMultiple& l, std::vector<TTiempo> t) {
        l.EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
    };
    TValorMultiple tiempos, valores, intervalos, etiquetas;
    const TTiempo a(2005, 5, 3, 0, 0, 0, -1), b(2005, 5, 3, 1, 0, 0, -1), c(2005, 5, 3, 2, 0, 0, -1);
    lista(tiempos, {a, c});
    lista(tiempos, {b, c});
    const double v0[] = {1, 3}, v1[] = {2, 4};
    valores.EntrarValor(v0, sizeof(double), 2, TIPO_DOBLE);
    valores.EntrarValor(v1, sizeof(double), 2, TIPO_DOBLE);
    const uint8_t e0[] = {5, 6}, e1[] = {7}; // the second file gives one byte too few
    etiquetas.EntrarValor(e0, 1, 2, TIPO_BYTE);
    etiquetas.EntrarValor(e1, 1, 1, TIPO_BYTE);
    // Merges the lists in place and returns the length of the joined axis. The stamps a, c and b,
    // c become a, b, c, as c is in both.
    ASSERT_EQ(FusionarSeries(&tiempos, &valores, &intervalos, &etiquetas), 3);
    ASSERT_EQ(etiquetas.ObtNumArrays(), 2);
    auto bytes = [&](int i) {
        // Posicionar() selects the array that DamePuntero() and DameNumero() then refer to, so it
        // has to come first.
        etiquetas.Posicionar(i);
        const auto* p = static_cast<const uint8_t*>(etiquetas.DamePuntero());
        return std::vector<uint8_t>(p, p + etiquetas.DameNumero());
    };
    // A stamp that a file does not have gets the byte 0. The first file has no record at b, so its
    // 5 and 6 end up at a and c.
    EXPECT_EQ(bytes(0), (std::vector<uint8_t>{5, 0, 6}));
    // The first 0 is for a, which the second file lacks. The last is for c, where the file has a
    // record but no byte was given.
    EXPECT_EQ(bytes(1), (std::vector<uint8_t>{0, 7, 0}));
}
