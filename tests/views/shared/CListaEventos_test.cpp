/*
 * Adds voltage events to CListaEventos and compares the views it answers: raw, compacted within a
 * phase, and combined over the three phases. Events go in through anadir as Ev rows, and esperar
 * reads the current view back field by field. Compactar and CalcularTrifasicos build their views
 * when called, while the flag Trifasico only chooses what is read, so a three-phase check needs
 * both the call and the flag. Starts are mostly offsets from one fixed time, and durations are in
 * milliseconds. The last test takes CEvento by itself.
 */
#include "views/shared/CListaEventos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// 10 May 2024 at 10:00 plus s seconds and ms milliseconds.
TTiempo at(int s, int ms) {
    TTiempo t(2024, 5, 10, 10, 0, 0, 0);
    t.SumarSegundos(s);
    t.SumarMilesimas(ms);
    return t;
}

// One event as a table row, used as input and as expectation. The rows are brace-initialised, so
// the tables depend on this field order. The defaults let a row stop after the type where the
// values do not matter. anadir does not pass on the indices, so they count only in expected rows.
struct Ev {
    TTiempo inicio;
    double duracion;
    int fase;
    char tipo;
    double previo = 100, medio = 80, extremo = 70;
    int completo = 1;
    std::vector<int32_t> indices = {};
};

// Spells the time out so that a failed comparison prints both sides readably. The fields are not
// padded with zeros; the separators keep them apart.
std::string texto(const TTiempo& t) {
    return std::to_string(t.Anyo) + "-" + std::to_string(t.Mes) + "-" + std::to_string(t.Dia) + " " +
           std::to_string(t.Hora) + ":" + std::to_string(t.Minuto) + ":" + std::to_string(t.Segundo) + "." +
           std::to_string(t.Milisegundo);
}

// A fatal assertion leaves only the function it stands in: a refused event ends the adding here,
// but the calling test runs on with the events added so far.
void anadir(CListaEventos& l, const std::vector<Ev>& eventos) {
    for (const Ev& e : eventos)
        ASSERT_EQ(l.AnadirEvento(e.inicio, e.duracion, uint8_t(e.fase), uint8_t(e.tipo), e.previo, e.medio,
                                 e.extremo, uint8_t(e.completo)),
                  1);
}

// The current view (or the raw view), field by field.
void esperar(const CListaEventos& l, const std::vector<Ev>& esperados, bool raw = false) {
    // The count is that of the current view, so it says nothing about the raw one. If it differs,
    // the assertion returns before the loop compares rows that do not match up.
    if (!raw) {
        ASSERT_EQ(l.DameNumeroEventos(), esperados.size());
    }
    for (size_t i = 0; i < esperados.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        const CEvento e = l.DameEvento(int(i), raw);
        const Ev& x = esperados[i];
        EXPECT_EQ(texto(e.Inicio), texto(x.inicio));
        // The double comparison allows a few units in the last place, because joined means are
        // weighted quotients that can round differently with the order of the operations.
        EXPECT_DOUBLE_EQ(e.Duracion, x.duracion);
        EXPECT_EQ(e.Fase, x.fase);
        EXPECT_EQ(e.Tipo, uint8_t(x.tipo));
        EXPECT_DOUBLE_EQ(e.ValorPrevio, x.previo);
        EXPECT_DOUBLE_EQ(e.ValorMedio, x.medio);
        EXPECT_DOUBLE_EQ(e.ValorExtremo, x.extremo);
        EXPECT_EQ(e.Completo, x.completo);
        EXPECT_EQ(e.Indices, x.indices);
    }
}

// Raw events and what Compactar must make of them at the given hysteresis. The indices of an
// expected row are the positions, in the sorted raw view, of the events it was joined from.
struct CasoCompactar {
    const char* nombre;
    int32_t histeresis_ms;
    std::vector<Ev> raw;
    std::vector<Ev> compactados;
};

TEST(CListaEventos, CompactsAPhaseWithinTheHysteresis) {
    // The first sag ends at 23:59:59.700 and the second starts at 00:00:00.100, a gap of 400 ms,
    // within the 500 of the case. The joined event runs 600 ms to the second start plus its 100
    // ms, so 700. 2023 has no 29 February, so the two days are neighbours.
    const TTiempo finFebrero(2023, 2, 28, 23, 59, 59, 500);
    const TTiempo marzo(2023, 3, 1, 0, 0, 0, 100);
    // The gap runs from the end of one event to the start of the next: 500 - 200 = 300 ms joins at
    // 300 but not at 299. The joined duration includes the gap, 500 + 100 = 600. In the mean, the
    // gap counts with the earlier event: with starts 0 and 300 and durations 200 and 100, the
    // weights are 300 and 100. In the carry case .700 + 450 ends at 1.150 s, 1850 ms before the
    // start at 3 s, and 3.100 - 0.700 gives 2400.
    const CasoCompactar casos[] = {
        {"300 ms joins the sag that starts where the first ends rudo 300",
         300,
         {{at(0, 0), 200, 1, 'H'}, {at(0, 500), 100, 1, 'H'}},
         {{at(0, 0), 600, 1, 'H', 100, 80, 70, 1, {0, 1}}}},
        {"299 ms keeps them apart",
         299,
         {{at(0, 0), 200, 1, 'H'}, {at(0, 500), 100, 1, 'H'}},
         {{at(0, 0), 200, 1, 'H', 100, 80, 70, 1, {0}}, {at(0, 500), 100, 1, 'H', 100, 80, 70, 1, {1}}}},
        {"a sag and an interruption become an interruption; means by duration, the lowest extreme, the last "
         "flag",
         300,
         {{at(0, 0), 200, 2, 'H', 100, 80, 70, 1}, {at(0, 300), 100, 2, 'I', 90, 50, 5, 0}},
         {{at(0, 0), 400, 2, 'I', 100, (80.0 * 300 + 50.0 * 100) / 400, 5, 0, {0, 1}}}},
        {"an interruption followed by a sag stays an interruption; a higher extreme does not replace",
         300,
         {{at(0, 0), 200, 2, 'I', 100, 5, 2, 1}, {at(0, 300), 100, 2, 'H', 90, 60, 40, 1}},
         {{at(0, 0), 400, 2, 'I', 100, (5.0 * 300 + 60.0 * 100) / 400, 2, 1, {0, 1}}}},
        {"overvoltages join and take the higher extreme",
         1000,
         {{at(0, 0), 100, 3, 'S', 100, 112, 115, 1}, {at(0, 600), 100, 3, 'S', 100, 118, 120, 1}},
         {{at(0, 0), 700, 3, 'S', 100, (112.0 * 600 + 118.0 * 100) / 700, 120, 1, {0, 1}}}},
        {"an overvoltage never joins a sag",
         1000,
         {{at(0, 0), 100, 1, 'S', 100, 112, 115, 1}, {at(0, 100), 100, 1, 'H'}},
         {{at(0, 0), 100, 1, 'S', 100, 112, 115, 1, {0}}, {at(0, 100), 100, 1, 'H', 100, 80, 70, 1, {1}}}},
        {"other phases never join",
         1000,
         {{at(0, 0), 100, 1, 'H'}, {at(0, 200), 100, 2, 'H'}},
         {{at(0, 0), 100, 1, 'H', 100, 80, 70, 1, {0}}, {at(0, 200), 100, 2, 'H', 100, 80, 70, 1, {1}}}},
        {"the carried milliseconds of .700 + 450 make a whole second",
         2000,
         {{at(0, 700), 450, 1, 'H'}, {at(3, 0), 100, 1, 'H'}},
         {{at(0, 700), 2400, 1, 'H', 100, 80, 70, 1, {0, 1}}}},
        {"a sag inside a longer one leaves its end where it was",
         0,
         {{at(0, 0), 500, 1, 'H'}, {at(0, 300), 100, 1, 'H'}},
         {{at(0, 0), 500, 1, 'H', 100, 80, 70, 1, {0, 1}}}},
        {"an overlapping sag that ends later moves the end to its own",
         0,
         {{at(0, 0), 500, 1, 'H'}, {at(0, 300), 400, 1, 'H'}},
         {{at(0, 0), 700, 1, 'H', 100, 80, 70, 1, {0, 1}}}},
        {"sags that start inside a two-minute sag keep its two minutes, and one later inside them joins",
         0,
         {{at(0, 0), 120000, 3, 'H'},
          {at(30, 0), 1000, 3, 'H'},
          {at(31, 0), 500, 3, 'H'},
          {at(31, 500), 400, 3, 'H'},
          {at(60, 0), 2000, 3, 'H'}},
         {{at(0, 0), 120000, 3, 'H', 100, 80, 70, 1, {0, 1, 2, 3, 4}}}},
        {"across the end of February in exact milliseconds",
         500,
         {{finFebrero, 200, 1, 'H'}, {marzo, 100, 1, 'H'}},
         {{finFebrero, 700, 1, 'H', 100, 80, 70, 1, {0, 1}}}},
    };
    // In the two-minute case the short sags must not pull the end back to their own: the sag at 60
    // s starts 28.1 s after the one before it ended, and joins at hysteresis 0 only because the
    // end still stands at 120 s.
    for (const CasoCompactar& c : casos) {
        SCOPED_TRACE(c.nombre);
        CListaEventos l;
        anadir(l, c.raw);
        // Set before Compactar, since a changed hysteresis drops a compacted view that already
        // exists.
        l.SetHisteresis(c.histeresis_ms);
        EXPECT_EQ(l.Compactar(), 1);
        EXPECT_TRUE(l.EstaCompactada());
        esperar(l, c.compactados);
        // The raw view stays as it was added.
        for (size_t i = 0; i < c.raw.size(); ++i)
            EXPECT_DOUBLE_EQ(l.DameEvento(int(i), true).Duracion, c.raw[i].duracion);
    }
}

// The previous values 1 to 5 mark the order of adding, so that the two phase 2 events at 1 s can
// be told apart: the one with 3 was added after the one with 1 and comes out ahead of it. A raw
// event's index is its position in the sorted view, not its turn of adding, so an insertion has to
// renumber the events behind it.
TEST(CListaEventos, OrderAndTheEqualKeyRule) {
    CListaEventos l;
    anadir(l, {{at(1, 0), 10, 2, 'H', 1},
               {at(1, 0), 10, 1, 'H', 2},
               {at(1, 0), 10, 2, 'H', 3},
               {at(0, 0), 10, 3, 'S', 4},
               {at(2, 0), 10, 1, 'I', 5}});
    // Phase 1 before phase 2 at one start; of one start and phase the later added goes first.
    esperar(l, {{at(0, 0), 10, 3, 'S', 4, 80, 70, 1, {0}},
                {at(1, 0), 10, 1, 'H', 2, 80, 70, 1, {1}},
                {at(1, 0), 10, 2, 'H', 3, 80, 70, 1, {2}},
                {at(1, 0), 10, 2, 'H', 1, 80, 70, 1, {3}},
                {at(2, 0), 10, 1, 'I', 5, 80, 70, 1, {4}}});

    // An event added out of order after a compaction: the compacted events' raw positions follow.
    CListaEventos m;
    anadir(m, {{at(1, 0), 10, 1, 'H'}, {at(3, 0), 10, 1, 'H'}});
    m.Compactar();
    // This event starts before the others and takes raw position 0, which moves them from 0 and 1
    // to 1 and 2. The indices held by the compacted events must go up with them, or they would
    // point at the wrong raw events.
    anadir(m, {{at(0, 0), 10, 2, 'H'}});
    EXPECT_EQ(m.DameNumeroEventos(), 2u); // the compacted view is not rebuilt
    EXPECT_EQ(m.DameEvento(0, false).Indices, (std::vector<int32_t>{1}));
    EXPECT_EQ(m.DameEvento(1, false).Indices, (std::vector<int32_t>{2}));
    EXPECT_EQ(m.DameEvento(0, true).Indices, (std::vector<int32_t>{0}));
}

TEST(CListaEventos, TheHysteresisKeepsOrDropsTheCompactedView) {
    CListaEventos l;
    anadir(l, {{at(0, 0), 200, 1, 'H'}, {at(0, 500), 100, 1, 'H'}});
    l.SetHisteresis(300);
    l.Compactar();
    // Setting the value already in force must not throw away the work of Compactar.
    l.SetHisteresis(300);
    EXPECT_TRUE(l.EstaCompactada());
    EXPECT_EQ(l.DameNumeroEventos(), 1u);
    // Another value makes the compacted view out of date, so the list falls back to the two raw
    // events until Compactar is called again.
    l.SetHisteresis(299);
    EXPECT_FALSE(l.EstaCompactada());
    EXPECT_EQ(l.DameNumeroEventos(), 2u);
    // The gap is 300 ms, so at 299 the compacted view has two events as well. The count cannot
    // tell the two views apart here; only EstaCompactada can.
    l.Compactar();
    EXPECT_EQ(l.DameNumeroEventos(), 2u);
    EXPECT_TRUE(l.Descompactar());
    EXPECT_FALSE(l.EstaCompactada());
}

struct CasoTrifasico {
    const char* nombre;
    std::vector<Ev> raw;
    std::vector<Ev> trifasicos;
};

// A three-phase interruption needs the three phases interrupted at once; interruptions of one or
// two phases come out as dips of type H, from the first start to the last end. A sag that runs
// into the interruption is cut at its start: in the case with four events the phases are all
// interrupted from 600 to 1000 ms, so the sag of 0 to 800 keeps 600 ms and the interruption has
// 400. Both results list the four raw events.
TEST(CListaEventos, CombinesThePhases) {
    // Each pair overlaps across midnight: 23:59:59 plus 1500 ms ends at 00:00:00.500, after the
    // second event has started. The second ends at 00:00:01, so the combined sag lasts 2000 ms.
    const TTiempo febrero(2023, 2, 28, 23, 59, 59, 0), marzo(2023, 3, 1, 0, 0, 0, 0);
    const TTiempo diciembre(2023, 12, 31, 23, 59, 59, 0), enero(2024, 1, 1, 0, 0, 0, 0);
    // In the first case the starts are 0, 100 and 200 and the ends 1000, 900 and 1200, so the
    // interruption runs from 200 to 900, 700 ms, with the phase of the latest start. Its mean is
    // folded in steps, not weighted over three at once: phases 1 and 2 give 8200 / 1800, about
    // 4.56, and that enters with weight 800 against 6 with weight 1000, about 5.36. A single
    // weighting over the three would give another number.
    const CasoTrifasico casos[] = {
        {"an interruption from the latest start to the earliest end",
         {{at(0, 0), 1000, 1, 'I', 100, 5, 3},
          {at(0, 100), 800, 2, 'I', 100, 4, 2},
          {at(0, 200), 1000, 3, 'I', 100, 6, 4}},
         {{at(0, 200),
           700,
           3,
           'I',
           100,
           (6.0 * 1000 + (4.0 * 800 + 5.0 * 1000) / 1800 * 800) / 1800,
           2,
           1,
           {0, 1, 2}}}},
        {"an interruption of two phases is a dip with its residual voltage",
         {{at(0, 0), 1000, 1, 'I', 100, 5, 3}, {at(0, 100), 800, 2, 'I', 100, 4, 2}},
         {{at(0, 0), 1000, 1, 'H', 100, (5.0 * 1000 + 4.0 * 800) / 1800, 2, 1, {0, 1}}}},
        {"a three-minute interruption of one phase is a dip of three minutes",
         {{at(0, 0), 180000, 2, 'I', 99, 1, 0.5}},
         {{at(0, 0), 180000, 2, 'H', 99, 1, 0.5, 1, {0}}}},
        {"overlapping overvoltages end with the last",
         {{at(0, 0), 300, 1, 'S', 100, 112, 115},
          {at(0, 100), 500, 2, 'S', 100, 112, 118},
          {at(0, 200), 100, 3, 'S', 100, 112, 111}},
         {{at(0, 0), 600, 1, 'S', 100, 112, 118, 1, {0, 1, 2}}}},
        {"a sag of one phase is a three-phase sag; one that follows later is another",
         {{at(0, 0), 300, 1, 'H'}, {at(5, 0), 100, 2, 'H'}},
         {{at(0, 0), 300, 1, 'H', 100, 80, 70, 1, {0}}, {at(5, 0), 100, 2, 'H', 100, 80, 70, 1, {1}}}},
        {"a sag that the interruption cuts ends at its start",
         {{at(0, 0), 800, 1, 'H'},
          {at(0, 500), 500, 2, 'I', 100, 5, 1},
          {at(0, 500), 500, 3, 'I', 100, 5, 1},
          {at(0, 600), 400, 1, 'I', 100, 5, 1}},
         {{at(0, 0), 600, 1, 'H', 100, 80, 70, 1, {0, 1, 2, 3}},
          {at(0, 600), 400, 1, 'I', 100, 5, 1, 1, {0, 1, 2, 3}}}},
        {"a three-phase sag across the end of February",
         {{febrero, 1500, 1, 'H'}, {marzo, 1000, 2, 'H'}},
         {{febrero, 2000, 1, 'H', 100, 80, 70, 1, {0, 1}}}},
        {"a three-phase sag across the end of the year",
         {{diciembre, 1500, 1, 'H'}, {enero, 1000, 2, 'H'}},
         {{diciembre, 2000, 1, 'H', 100, 80, 70, 1, {0, 1}}}},
    };
    for (const CasoTrifasico& c : casos) {
        SCOPED_TRACE(c.nombre);
        CListaEventos l;
        anadir(l, c.raw);
        EXPECT_TRUE(l.CalcularTrifasicos());
        EXPECT_EQ(l.DameNumeroEventos(), c.raw.size()); // the flag decides the view
        l.Trifasico = true;
        esperar(l, c.trifasicos);
    }
}

TEST(CListaEventos, TrimsTheThreePhaseView) {
    // Of two overlapping sags the first stays, not lengthened (an interruption of phase 1 closed it).
    {
        CListaEventos l;
        // Phase 1 alone is interrupted, which makes no three-phase interruption. The sag of phase
        // 2, from 200 to 500 ms, lies within the first one's 0 to 1000, so one row of 1000 ms is
        // left and holds the three raw indices.
        anadir(l, {{at(0, 0), 1000, 1, 'H'}, {at(0, 100), 50, 1, 'I', 100, 5, 1}, {at(0, 200), 300, 2, 'H'}});
        l.CalcularTrifasicos();
        l.Trifasico = true;
        esperar(l, {{at(0, 0), 1000, 1, 'H', 100, 80, 70, 1, {0, 1, 2}}});
    }
    // A sag that starts with the interruption goes; of one start and phase the later added is first.
    {
        CListaEventos l;
        // The latest start is 200 and the earliest end 1000, hence 800 ms. The sag was added last,
        // so it sorts ahead of the interruption with the same start and phase: raw index 2 is the
        // sag and 3 the interruption. The first 200 ms, with only two phases interrupted, leave no
        // dip of their own.
        anadir(l, {{at(0, 0), 1000, 1, 'I', 100, 5, 1},
                   {at(0, 0), 1000, 2, 'I', 100, 5, 1},
                   {at(0, 200), 800, 3, 'I', 100, 5, 1},
                   {at(0, 200), 100, 3, 'H'}});
        l.CalcularTrifasicos();
        l.Trifasico = true;
        esperar(l, {{at(0, 200), 800, 3, 'I', 100, 5, 1, 1, {0, 1, 2, 3}}});
    }
    // Two sags of one start: the first (the longer) goes.
    {
        CListaEventos l;
        // The row that stays is the 300 ms sag of phase 2, but it still lists the raw index of the
        // longer sag that was dropped.
        anadir(l, {{at(0, 0), 50, 1, 'I', 100, 5, 1}, {at(0, 0), 1000, 1, 'H'}, {at(0, 0), 300, 2, 'H'}});
        l.CalcularTrifasicos();
        l.Trifasico = true;
        esperar(l, {{at(0, 0), 300, 2, 'H', 100, 80, 70, 1, {0, 1, 2}}});
    }
}

// Overlap counts across phases and types and is noted on both sides: the long sag lists the five
// short events, and each of those lists the long sag and itself, but not one another. Merely
// touching is no overlap, so the event at 5 s keeps only its own index.
TEST(CListaEventos, RelatesOverlappingRawEvents) {
    CListaEventos l;
    // A long sag of phase 1 and five short events within it, then one that touches nothing.
    anadir(l, {{at(0, 0), 5000, 1, 'H'},
               {at(1, 0), 100, 2, 'H'},
               {at(2, 0), 100, 3, 'H'},
               {at(3, 0), 100, 2, 'S'},
               {at(4, 0), 100, 3, 'H'},
               {at(4, 100), 100, 3, 'H'}, // starts where the one before ends
               {at(5, 0), 100, 3, 'H'}}); // starts where the long one ends
    l.RelacionarEventos();
    l.RelacionarEventos(); // no duplicates
    const std::vector<std::vector<int32_t>> esperados = {
        {0, 1, 2, 3, 4, 5}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {6}};
    for (size_t i = 0; i < esperados.size(); ++i)
        EXPECT_EQ(l.DameEvento(int(i), true).Indices, esperados[i]) << i;

    // Added in reverse order: the same relations.
    CListaEventos r;
    // The seven starts differ, so sorting gives the same positions for either order of adding and
    // the same expected lists hold.
    for (int i = 6; i >= 0; --i) {
        const CEvento e = l.DameEvento(i, true);
        r.AnadirEvento(e.Inicio, e.Duracion, e.Fase, e.Tipo, 0, 0, 0, 1);
    }
    r.RelacionarEventos();
    for (size_t i = 0; i < esperados.size(); ++i)
        EXPECT_EQ(r.DameEvento(int(i), true).Indices, esperados[i]) << i;

    // A compacted event holds the raw events it stands for and those it overlaps.
    r.SetHisteresis(10);
    // Events 4 and 5 run from 4.0 to 4.1 s and from 4.1 to 4.2 s in phase 3, a gap of 0, and join
    // into 200 ms. The next of that phase, at 5 s, is 800 ms away, more than the hysteresis of 10,
    // so seven raw events become six.
    r.Compactar();
    ASSERT_EQ(r.DameNumeroEventos(), 6u);
    EXPECT_EQ(r.DameEvento(0, false).Indices, esperados[0]);
    EXPECT_EQ(r.DameEvento(4, false).Indices, (std::vector<int32_t>{0, 4, 5})); // 4 and 5 joined
    EXPECT_DOUBLE_EQ(r.DameEvento(4, false).Duracion, 200);
}

TEST(CListaEventos, MinimumAndMaximumDurations) {
    // What a phase without events answers: the largest double as its minimum and the smallest
    // positive normal double as its maximum, the start values of a running comparison. The names
    // tell which query gives the value, not its size, so kMin is the larger of the two.
    constexpr double kMin = std::numeric_limits<double>::max();
    constexpr double kMax = 2.2250738585072014e-308;
    CListaEventos l;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(l.DameDuracionMinima(k), kMin);
        EXPECT_EQ(l.DameDuracionMaxima(k), kMax);
    }
    // The argument of the duration queries is the phase less one: 0 reads phase 1 with 200 and 50,
    // 1 reads phase 2 with 700 and 30, and 2 reads phase 3, which has no events.
    anadir(
        l,
        {{at(0, 0), 200, 1, 'H'}, {at(0, 300), 50, 1, 'H'}, {at(0, 0), 700, 2, 'S'}, {at(9, 0), 30, 2, 'S'}});
    EXPECT_EQ(l.DameDuracionMinima(0), 50);
    EXPECT_EQ(l.DameDuracionMaxima(0), 200);
    EXPECT_EQ(l.DameDuracionMinima(1), 30);
    EXPECT_EQ(l.DameDuracionMaxima(1), 700);
    EXPECT_EQ(l.DameDuracionMinima(2), kMin);
    EXPECT_EQ(l.DameDuracionMaxima(2), kMax);

    // In phase 1 the gap is 100 ms, so the two sags join into 0 to 350 and leave one duration as
    // both minimum and maximum. In phase 2 the gap is 8300 ms and nothing changes.
    l.SetHisteresis(200);
    l.Compactar();
    EXPECT_EQ(l.DameDuracionMinima(0), 350);
    EXPECT_EQ(l.DameDuracionMaxima(0), 350);
    EXPECT_EQ(l.DameDuracionMaxima(1), 700);
    EXPECT_EQ(l.DameDuracionMinima(2), kMin);

    // The three-phase values, as the duration graph asks for them: the flag first.
    l.Trifasico = true;
    l.CalcularTrifasicos();
    // Three-phase events belong to no single phase, so the three arguments give the same answer.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(l.DameDuracionMinima(k), 30) << k;
        EXPECT_EQ(l.DameDuracionMaxima(k), 700) << k;
    }
    // The views keep separate durations, and a reset touches one of them. With the flag set, false
    // resets the three-phase values; with it clear, true resets the compacted ones and false the
    // raw ones. The checks in between show that the other sets survive.
    l.InicializarDuraciones(false);
    EXPECT_EQ(l.DameDuracionMaxima(0), kMax);
    l.Trifasico = false;
    EXPECT_EQ(l.DameDuracionMaxima(0), 350); // the compacted values stayed
    l.InicializarDuraciones(true);
    EXPECT_EQ(l.DameDuracionMaxima(0), kMax);
    l.Descompactar();
    EXPECT_EQ(l.DameDuracionMaxima(1), 700); // and the raw ones
    l.InicializarDuraciones(false);
    EXPECT_EQ(l.DameDuracionMaxima(1), kMax);
}

TEST(CListaEventos, VaciarEmptiesTheViewsAndKeepsTheFlag) {
    CListaEventos l;
    anadir(l, {{at(0, 0), 200, 1, 'H'}, {at(0, 500), 100, 1, 'H'}});
    l.SetHisteresis(300);
    l.Compactar();
    l.CalcularTrifasicos();
    l.Trifasico = true;
    // Vaciar also puts the hysteresis back to 0 but leaves Trifasico as the caller set it. The
    // count is therefore read under both settings of the flag, to show that neither view keeps old
    // events.
    EXPECT_TRUE(l.Vaciar());
    EXPECT_TRUE(l.Trifasico);
    EXPECT_FALSE(l.EstaCompactada());
    EXPECT_EQ(l.DameHisteresis(), 0);
    EXPECT_EQ(l.DameNumeroEventos(), 0u);
    l.Trifasico = false;
    EXPECT_EQ(l.DameNumeroEventos(), 0u);
    anadir(l, {{at(0, 0), 200, 1, 'H'}});
    EXPECT_EQ(l.DameEvento(0, true).Indices, (std::vector<int32_t>{0}));
}

TEST(CListaEventos, RefusesBadEventsAndIndices) {
    CListaEventos l;
    struct Malo {
        int fase;
        char tipo;
        double duracion;
    };
    // Each row breaks one rule: the phase must be 1 to 3, the type a known letter, the duration
    // finite and not negative. NaN needs its own row because it compares false with any number, so
    // a test for less than zero alone would let it in.
    const Malo malos[] = {{0, 'H', 10},
                          {4, 'H', 10},
                          {255, 'S', 10},
                          {1, 'X', 10},
                          {1, char(255), 10},
                          {1, 'H', -1},
                          {1, 'H', std::numeric_limits<double>::quiet_NaN()},
                          {1, 'H', std::numeric_limits<double>::infinity()}};
    for (const Malo& m : malos)
        EXPECT_EQ(l.AnadirEvento(at(0, 0), m.duracion, uint8_t(m.fase), uint8_t(m.tipo), 0, 0, 0, 1), 0)
            << m.fase << " " << m.tipo;
    EXPECT_EQ(l.DameNumeroEventos(), 0u);
    anadir(l, {{at(0, 0), 10, 3, 'H'}});
    // Just below the range, just past the end of a list of one, and far outside.
    for (const int i : {-1, 1, 1000}) {
        EXPECT_TRUE(l.DameEvento(i, false).Vacio()) << i;
        EXPECT_TRUE(l.DameEvento(i, true).Indices.empty()) << i;
        // Filled with a real event first, so that the failed call must be seen to empty it and not
        // merely leave it alone.
        CEvento e = l.DameEvento(0, true);
        EXPECT_FALSE(l.DameEvento(i, e, true));
        EXPECT_TRUE(e.Vacio());
    }
    CEvento e;
    EXPECT_TRUE(l.DameEvento(0, e, false));
    EXPECT_EQ(e.Fase, 3);
    // A phase argument out of range answers like a phase without events.
    EXPECT_EQ(l.DameDuracionMaxima(7), 2.2250738585072014e-308);
}

TEST(CEvento, EndAndIndices) {
    CEvento e;
    EXPECT_TRUE(e.Vacio());
    // 59.900 s plus 150 ms is 60.050 s, carried into the next minute. The 0.9 ms of the duration
    // is cut off; rounding would give 51 ms.
    e.Inicio = at(59, 900);
    e.Duracion = 150.9;
    EXPECT_EQ(texto(e.DameFinal()), texto(TTiempo(2024, 5, 10, 10, 1, 0, 50)));
    // A start with a negative millisecond is no valid time, so the end is the start unchanged,
    // whatever the duration.
    e.Inicio = TTiempo(2024, 5, 10, 10, 0, 0, -1);
    EXPECT_EQ(texto(e.DameFinal()), texto(e.Inicio));
    // The indices are kept in ascending order and without repeats, whatever the order of the
    // calls.
    for (const int32_t i : {4, 2, 4, 9, 2, 0})
        e.AnadirIndice(i);
    EXPECT_EQ(e.Indices, (std::vector<int32_t>{0, 2, 4, 9}));
}

} // namespace
