/*
 * Tests the letter given to an event's level and the building of an event list from parallel
 * arrays, one entry per record. TipoEvento is checked alone; CrearEventos is checked by the record
 * indices it returns and by the events it put in the list.
 */
#include "views/shared/EventosRegistros.h"

#include "views/shared/CListaEventos.h"

#include <gtest/gtest.h>

namespace ev = fx::views::eventos;

namespace {

TTiempo at(int s) {
    TTiempo t(2024, 5, 10, 10, 0, 0, 0);
    t.SumarSegundos(s);
    return t;
}

} // namespace

TEST(TipoEvento, LevelsAndTies) {
    struct {
        double v;
        char tipo;
    } const casos[] = {
        {110.0, 'S'}, {150.0, 'S'}, {10.0, 'H'}, {9.99, 'I'}, {90.0, 'H'}, {50.0, 'H'},
        {100.0, 'S'}, // the middle of H and S: a tie goes to S
        {95.0, 'H'},  {105.0, 'S'},
    };
    // With limits 110, 90 and 10, S and H meet at (110 + 90) / 2 = 100, but H ends at the third
    // limit itself: 10 is still H and 9.99 is I.
    for (const auto& c : casos)
        EXPECT_EQ(ev::TipoEvento(c.v, 110.0, 90.0, 10.0), c.tipo) << c.v;
}

TEST(CrearEventos, PhasesOutsideOneToThreeMakeNoEventAndNegativeDurationsAreIncomplete) {
    ev::RegistrosEventos r;
    r.tiempos = {at(0), at(1), at(2), at(3), at(4)};
    r.duraciones = {100, -250, 40, 30, 20};
    r.fases = {1, 2, 0, 4, 3};
    r.valores = {85, 112, 50, 50, 5};
    r.medios = {86, 105, 0, 0, 7};
    r.previos = {99, 100, 0, 0, 100};
    CListaEventos l;
    // Limits go in as tenths: 1100 is 110 against the value 112. Each returned index leads from an
    // event back to its record.
    const std::vector<int32_t> registros = ev::CrearEventos(l, r, 1100, 900, 100);
    EXPECT_EQ(registros, (std::vector<int32_t>{0, 1, 4}));
    ASSERT_EQ(l.DameNumeroEventos(), 3u);
    const CEvento a = l.DameEvento(0, true), b = l.DameEvento(1, true), c = l.DameEvento(2, true);
    EXPECT_EQ(a.Tipo, 'H');
    EXPECT_EQ(a.Completo, 1);
    EXPECT_DOUBLE_EQ(a.ValorMedio, 86);
    EXPECT_DOUBLE_EQ(a.ValorPrevio, 99);
    EXPECT_EQ(b.Tipo, 'S');
    EXPECT_EQ(b.Completo, 0);
    EXPECT_DOUBLE_EQ(b.Duracion, 250);
    EXPECT_EQ(c.Tipo, 'I');
    EXPECT_EQ(c.Fase, 3);
}

TEST(CrearEventos, ShortArraysAreNeverReadPast) {
    ev::RegistrosEventos r;
    r.tiempos = {at(0), at(1)};
    r.duraciones = {10, 10};
    // One phase for two times allows one event; the empty medios and previos don't prevent it.
    r.fases = {1};
    r.valores = {50, 50};
    CListaEventos l;
    EXPECT_EQ(ev::CrearEventos(l, r, 1100, 900, 100).size(), 1u);
    CListaEventos vacia;
    EXPECT_TRUE(ev::CrearEventos(vacia, {}, 1100, 900, 100).empty());
}
