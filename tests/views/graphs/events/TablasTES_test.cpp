/*
 * Checks the functions that turn raw TES series into the tables a chart can draw, without opening
 * a window. The path is fixed: ConcatenarSeries joins the series, CrearEventos fills the event
 * list from them, the list may then merge phases, and PrepararEventos or PrepararEvento builds the
 * rows from both data and list. Most tests compare these rows as plain structs of a second and
 * three phase values. The last one covers the small rules for gap span, first event, line types
 * and phase colours.
 */
#include "views/shared/TablasTES.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace ev = fx::graphs::eventos;
constexpr double X = ev::kSinValor;

TTiempo t(int s, int ms = 0) {
    return TTiempo(2024, 3, 1, 10, 0, s, ms);
}

// One record of `fase` starting at t(inicio), lasting `duracion` ms, over the given samples.
struct Registro {
    int fase;
    std::vector<int> segundos; // its sample times
    std::vector<double> valores;
    // By default a record lasts five seconds. Records one or two seconds apart therefore overlap
    // and can merge into one three-phase event; tests that want separate events give a short
    // duration.
    double valor = 80, duracion = 5000;
};

ev::SerieTES serie(const std::vector<Registro>& registros) {
    ev::SerieTES s;
    for (const Registro& r : registros) {
        // Both indices count within this series and are inclusive. A record of two samples
        // followed by one of a single sample gives 0, 1, 2, 2.
        s.intervalos.push_back(double(s.tiempos.size()));
        for (size_t i = 0; i < r.segundos.size(); ++i) {
            s.tiempos.push_back(t(r.segundos[i]));
            s.valores.push_back(r.valores[i]);
        }
        s.intervalos.push_back(double(s.tiempos.size()) - 1);
        s.tiemposRegistro.push_back(t(r.segundos.front()));
        const double p[6] = {r.valor, r.duracion, double(r.fase), r.valor, 100, 0};
        for (int k = 0; k < 6; ++k)
            s.propiedades[k].push_back(p[k]);
    }
    return s;
}

struct Vista {
    ev::DatosTES datos;
    CListaEventos lista;
    ev::TablasTES tablas;
};

// The steps depend on each other: the events are made from the joined data, Trifasico is set
// before CalcularTrifasicos merges the phases, and the tables come last because they follow the
// merged list.
void preparar(Vista& v, const std::vector<ev::SerieTES>& series) {
    v.datos = ev::ConcatenarSeries(series);
    ev::CrearEventos(v.datos, 110, 90, 10, v.lista);
    v.lista.Trifasico = true;
    v.lista.CalcularTrifasicos();
    v.tablas = ev::PrepararEventos(v.datos, v.lista);
}

// The rows of the tables as (second, phase 1, phase 2, phase 3).
struct Fila {
    int s;
    double v1, v2, v3;
    bool operator==(const Fila&) const = default;
};
std::vector<Fila> filas(const ev::TablasTES& tb) {
    const int64_t T = tb.Filas();
    std::vector<Fila> f;
    for (int64_t r = 0; r < T; ++r) {
        // The tables keep a time column per phase, and a row is only meaningful if the three
        // agree, so this is checked for every row before one of them is used.
        EXPECT_EQ(tb.Tiempo(0, r), tb.Tiempo(1, r));
        EXPECT_EQ(tb.Tiempo(0, r), tb.Tiempo(2, r));
        f.push_back({tb.Tiempo(0, r).Segundo, tb.Valor(0, r), tb.Valor(1, r), tb.Valor(2, r)});
    }
    return f;
}

TEST(TesTables, MergeByTimeAndPhase) {
    struct Caso {
        const char* nombre;
        std::vector<Registro> registros;
        std::vector<Fila> esperado;
    } casos[] = {
        {"phases 1 and 2 at three times",
         {{1, {1, 2, 3}, {11, 12, 13}}, {2, {1, 2, 3}, {21, 22, 23}}},
         {{1, 11, 21, X}, {2, 12, 22, X}, {3, 13, 23, X}}},
        {"phases 3, 1, 2 at one time", {{3, {5}, {30}}, {1, {5}, {10}}, {2, {5}, {20}}}, {{5, 10, 20, 30}}},
        {"phases 1, 1, 2, 3 at one time: the second phase 1 replaces the first",
         {{1, {5}, {10}}, {1, {5}, {11}}, {2, {5}, {20}}, {3, {5}, {30}}},
         {{5, 11, 20, X}, {5, X, X, 30}}},
        {"t1 < t2 with another phase at t2", {{1, {1, 2}, {10, 11}}, {2, {2}, {20}}},
         {{1, 10, X, X}, {2, 11, 20, X}}},
    };
    for (const Caso& c : casos) {
        Vista v;
        preparar(v, {serie(c.registros)});
        EXPECT_EQ(v.tablas.numIntervalos, 1) << c.nombre;
        EXPECT_EQ(filas(v.tablas), c.esperado) << c.nombre;
        ASSERT_EQ(v.tablas.filas.size(), 2u);
        // For one event the pair of first and last row starts at 0 and ends at the row count minus
        // one, for example (0, 2) for the three-row case.
        EXPECT_EQ(v.tablas.filas[0], 0);
        EXPECT_EQ(v.tablas.filas[1], double(c.esperado.size() - 1)) << c.nombre;
    }
}

TEST(TesTables, EachRecordShowsItsOwnSamples) {
    // A second series' first record reads that series' samples, even when the first series' last range
    // stops short of its last sample.
    ev::SerieTES a = serie({{1, {1, 2}, {10, 11}}});
    // This third sample belongs to no record, as the pair of series a is still (0, 1). The pair
    // (0, 0) of series b must therefore be shifted by 3, the sample count. Shifted by 2, the end
    // of the last range, it would show 99 at second 3.
    a.tiempos.push_back(t(3));
    a.valores.push_back(99);
    const ev::SerieTES b = serie({{2, {40}, {50}}});
    Vista v;
    v.datos = ev::ConcatenarSeries({a, b});
    ev::CrearEventos(v.datos, 110, 90, 10, v.lista);
    v.tablas = ev::PrepararEventos(v.datos, v.lista);
    EXPECT_EQ(v.tablas.numIntervalos, 2);
    EXPECT_EQ(filas(v.tablas), (std::vector<Fila>{{1, 10, X, X}, {2, 11, X, X}, {40, X, 50, X}}));
    // One event alone: its own rows, numbered from 0; none beyond the view.
    const ev::TablasTES segundo = ev::PrepararEvento(v.datos, v.lista, 1);
    EXPECT_EQ(segundo.numIntervalos, 1);
    EXPECT_EQ(filas(segundo), (std::vector<Fila>{{40, X, 50, X}}));
    // In the joint table this row has index 2; prepared alone, it starts again at 0.
    EXPECT_EQ(segundo.filas, (std::vector<double>{0, 0}));
    for (int i : {-1, 2}) {
        const ev::TablasTES nada = ev::PrepararEvento(v.datos, v.lista, i);
        EXPECT_EQ(nada.numIntervalos, 0) << i;
        EXPECT_EQ(nada.Filas(), 0) << i;
    }

    // Same-time records added in phase order 2, 1: the raw list puts phase 1 first, yet each keeps its samples.
    Vista w;
    w.datos = ev::ConcatenarSeries({serie({{2, {7}, {20}}, {1, {7}, {10}}})});
    // The merging step is left out, so two events remain. Each is expected to show the one row at
    // second 7 with the values of both phases.
    ev::CrearEventos(w.datos, 110, 90, 10, w.lista);
    w.tablas = ev::PrepararEventos(w.datos, w.lista);
    ASSERT_EQ(w.tablas.numIntervalos, 2);
    EXPECT_EQ(w.lista.DameEvento(0, true).Fase, 1);
    EXPECT_EQ(filas(w.tablas), (std::vector<Fila>{{7, 10, 20, X}, {7, 10, 20, X}}));
}

TEST(TesTables, TypingAndFlag) {
    Vista v;
    // Apart in time, so that no two overlap.
    std::vector<Registro> r = {{1, {1}, {0}, 100, 50}, {2, {2}, {0}, 95, -40}, {3, {3}, {0}, 90, 10},
                               {1, {4}, {0}, 110, 10}, {2, {5}, {0}, 9.9, 10}};
    v.datos = ev::ConcatenarSeries({serie(r)});
    EXPECT_EQ(ev::CrearEventos(v.datos, 110, 90, 10, v.lista), 5);
    const char tipos[] = {'S', 'H', 'H', 'S', 'I'};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v.lista.DameEvento(i, true).Tipo, tipos[i]) << i;
    // A negative duration marks an incomplete event: -40 is kept as the length 40 with Completo 0.
    const CEvento negativo = v.lista.DameEvento(1, true);
    EXPECT_EQ(negativo.Duracion, 40);
    EXPECT_EQ(negativo.Completo, 0);
    EXPECT_EQ(v.lista.DameEvento(0, true).Completo, 1);

    // The levels are words 7 to 9 of the record, in tenths of a percent: 900 becomes 90.
    const ev::NivelesTES n = ev::LeerNiveles({0, 0, 0, 0, 0, 0, 100, 900, 1100});
    EXPECT_DOUBLE_EQ(n.interrupcion, 10);
    EXPECT_DOUBLE_EQ(n.hueco, 90);
    EXPECT_DOUBLE_EQ(n.sobretension, 110);
}

TEST(TesTables, InconsistentInputIsClippedOrDropped) {
    ev::SerieTES s = serie({{1, {1, 2}, {10, 11}, 80, 500}, {2, {3}, {20}, 80, 500}, {3, {4}, {30}, 80, 500}});
    // The series has four samples, indices 0 to 3. The first pair (0, 50) is cut to (0, 3), and
    // (-7, 2) becomes (0, 2).
    s.intervalos[1] = 50;   // past the samples
    s.intervalos[2] = -7;   // before them
    s.intervalos[4] = 3;    // first after last: no samples
    s.intervalos[5] = 1;
    // A series lacking one property list or its record times yields no event, so only the three
    // records of s remain out of five.
    ev::SerieTES sinPropiedades = serie({{1, {8}, {80}}});
    sinPropiedades.propiedades[3].clear();
    ev::SerieTES sinTiempo = serie({{2, {9}, {90}}});
    sinTiempo.tiemposRegistro.clear();
    Vista v;
    v.datos = ev::ConcatenarSeries({s, sinPropiedades, sinTiempo});
    EXPECT_EQ(ev::CrearEventos(v.datos, 110, 90, 10, v.lista), 3);
    v.tablas = ev::PrepararEventos(v.datos, v.lista);
    // The first range runs to the series' last sample, the second from its first; the third is empty.
    EXPECT_EQ(filas(v.tablas), (std::vector<Fila>{{1, 10, X, X}, {2, 11, X, X}, {3, 20, X, X}, {4, 30, X, X},
                                                  {1, X, 10, X}, {2, X, 11, X}, {3, X, 20, X}}));
    // The empty third event still has a pair, with its last row one below its first: (7, 6).
    EXPECT_EQ(v.tablas.filas, (std::vector<double>{0, 3, 4, 6, 7, 6}));
}

TEST(TesTables, EmptyView) {
    Vista v;
    preparar(v, {});
    EXPECT_EQ(v.tablas.numIntervalos, 0);
    EXPECT_TRUE(v.tablas.tiempos.empty());
    EXPECT_TRUE(v.tablas.filas.empty());
}

TEST(TesTables, WindowRules) {
    EXPECT_DOUBLE_EQ(ev::PasoTiempoDias(599), 600.0 / 86'400.0);
    EXPECT_DOUBLE_EQ(ev::PasoTiempoDias(-1), (86'400.0 - 1) / 86'400.0);

    const std::array<int, 3> ninguno = {-5, 0, 9};
    // Without events the result is 0 whatever was asked for. Otherwise the request is held between
    // 0 and the count minus one, so 12 of 10 gives 9.
    for (int pedido : ninguno)
        EXPECT_EQ(ev::EventoInicial(pedido, 0), 0);
    EXPECT_EQ(ev::EventoInicial(4, 10), 4);
    EXPECT_EQ(ev::EventoInicial(12, 10), 9);
    EXPECT_EQ(ev::EventoInicial(-3, 10), 0);

    EXPECT_EQ(ev::TiposLineaFases(true, 2), (std::array<int, 3>{0, 0, 0}));
    // The event's own phase gets type 0 and the others type 2. Phases count from 1 and the array
    // from 0, so phase 2 is the middle entry.
    EXPECT_EQ(ev::TiposLineaFases(false, 2), (std::array<int, 3>{2, 0, 2}));

    // The hidden second phase drops out of the indices and takes the colour given as third
    // argument, while the colour array keeps its three places.
    const ev::FasesVisibles f = ev::AplicarFases({1, 0, 1}, {0, 1, 2}, 0x123456);
    EXPECT_EQ(f.indices, (std::vector<int>{0, 2}));
    EXPECT_EQ(f.colores[0], ev::ColorTabla(0));
    EXPECT_EQ(f.colores[1], 0x123456);
    EXPECT_EQ(f.colores[2], ev::ColorTabla(2));
}

} // namespace
