#include "views/shared/ReglasEventos.h"
#include "views/shared/CurvasTolerancia.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <vector>

namespace {

namespace ev = fx::graphs::eventos;

TTiempo t(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return TTiempo(y, m, d, h, mi, s, ms);
}

std::vector<double> fasesDe(size_t n, double f = 1) {
    return std::vector<double>(n, f);
}

// Groups as (first, last) pairs.
std::vector<std::pair<int, int>> pares(const ev::Grupos& g) {
    std::vector<std::pair<int, int>> p;
    for (size_t i = 0; i + 1 < g.tabla.size(); i += 2)
        p.emplace_back(static_cast<int>(g.tabla[i]), static_cast<int>(g.tabla[i + 1]));
    return p;
}

TEST(EventRules, TypingAgainstTheLevels) {
    const std::pair<double, char> casos[] = {{110.0, 'S'}, {95.0, 'H'}, {100.0, 'S'}, {10.0, 'H'},
                                             {9.9, 'I'},   {150.0, 'S'}, {50.0, 'H'}, {0.0, 'I'}};
    for (const auto& [v, tipo] : casos)
        EXPECT_EQ(ev::TipoEvento(v, 110.0, 90.0, 10.0), tipo) << v;
}

TEST(EventRules, SameMillisecond) {
    EXPECT_TRUE(ev::MismoMilisegundo(5, 6));
    EXPECT_FALSE(ev::MismoMilisegundo(5, 7));
    EXPECT_TRUE(ev::MismoMilisegundo(-1, 300));
    EXPECT_TRUE(ev::MismoMilisegundo(300, -1));
    EXPECT_TRUE(ev::MismoMilisegundo(5, 4));
}

TEST(EventRules, MillisecondsOfASerialDate) {
    // 12:00:01.250 of a day: the fields give 12:00:01, the rest is 250 ms.
    const double x = 45000 + (12 * 3600 + 1) / 86400.0 + 0.250 / 86400.0;
    EXPECT_EQ(ev::MilisegundosSerial(x, 12, 0, 1), 250);
    // Fields rounded up to the next second leave a negative rest: the caller takes the second before.
    const double y = 45000 + (12 * 3600 + 1) / 86400.0 + 0.9 / 86400.0;
    const int ms = ev::MilisegundosSerial(y, 12, 0, 2);
    EXPECT_LT(ms, 0);
    EXPECT_NEAR(ms + 1000, 900, 1);
}

TEST(EventRules, ReadoutRowsAndLevelLabels) {
    const std::array<std::string, 4> tx = {"Previous (% Vn): ", "Average (% Vn): ", "Phase: ", "Duration (ms): "};
    EXPECT_EQ(ev::TextoEvento(99.5, 80.26, -2500, 1, false, tx),
              "Previous (% Vn): 99.5| |Average (% Vn): 80.3\tPhase: 1| |Duration (ms): >2500.0\t");
    EXPECT_EQ(ev::TextoEvento(100, 70, 40, 2, true, tx),
              "Previous (% Vn): 100.0| |Average (% Vn): 70.0\tPhase: III| |Duration (ms): 40.0\t");
    const std::string cota = ev::TextoEvento(100, 70, -40, 3, true, tx);
    EXPECT_EQ(cota.substr(cota.find('\t') + 1), "Phase: III| |Duration (ms): >40.0\t");
    EXPECT_EQ(ev::EtiquetasUmbrales({110.0}), "|R110.0%\t");
    EXPECT_EQ(ev::EtiquetasUmbrales({110.0, 90.0, 10.0}), "|R110.0%\t|R90.0%\t|R10.0%\t");
    EXPECT_EQ(ev::EtiquetasUmbrales({}), "");
    EXPECT_EQ(ev::ColorTabla(0), 0);
    EXPECT_EQ(ev::ColorTabla(1), 0x0000FF);
    EXPECT_EQ(ev::ColorTabla(16), 0xFFFFFF);
    EXPECT_EQ(ev::ColorTabla(17), 0);
}

TEST(EventRules, EventsOfOneStartFindRecordsOfTheirOwn) {
    // Three phases start at once, then one phase-2 record later.
    const std::vector<TTiempo> ts = {t(2024, 5, 1, 1), t(2024, 5, 1, 2), t(2024, 5, 1, 2), t(2024, 5, 1, 2),
                                     t(2024, 5, 1, 3)};
    const std::vector<double> f = {1, 1, 2, 3, 2};
    std::vector<char> usados;
    EXPECT_EQ(ev::UbicarEvento(ts, f, ts[1], 3, false, usados), 3);
    EXPECT_EQ(ev::UbicarEvento(ts, f, ts[1], 2, false, usados), 2);
    EXPECT_EQ(ev::UbicarEvento(ts, f, ts[1], 1, false, usados), 1);
    // A fourth event of that start takes the first record there rather than nothing.
    EXPECT_EQ(ev::UbicarEvento(ts, f, ts[1], 1, false, usados), 1);
    std::vector<char> otros;
    EXPECT_EQ(ev::UbicarEvento(ts, f, ts[1], 3, true, otros), 1);
    EXPECT_EQ(ev::UbicarEvento(ts, f, ts[1], 3, true, otros), 2);
    // A start no record has: the record before it, or the first.
    EXPECT_EQ(ev::UbicarEvento(ts, f, t(2024, 5, 1, 2, 30), 1, false, otros), 3);
    EXPECT_EQ(ev::UbicarEvento(ts, f, t(2024, 4, 1), 1, false, otros), 0);
    EXPECT_EQ(ev::UbicarEvento({}, {}, ts[0], 1, false, otros), -1);
}

TEST(EventRules, CalendarGroups) {
    struct Caso {
        const char* nombre;
        int nivel;
        std::vector<TTiempo> tiempos;
        int grupos;
    };
    const Caso casos[] = {
        {"month end by months", ev::kMeses, {t(2024, 5, 31), t(2024, 6, 1)}, 2},
        {"friday and saturday by weeks", ev::kSemanas, {t(2024, 5, 31), t(2024, 6, 1)}, 1},
        {"sunday and monday by weeks", ev::kSemanas, {t(2024, 6, 2), t(2024, 6, 3)}, 2},
        {"seven days apart by weeks", ev::kSemanas, {t(2024, 6, 4), t(2024, 6, 11)}, 2},
        {"monday to sunday by weeks", ev::kSemanas, {t(2024, 6, 3), t(2024, 6, 5), t(2024, 6, 9)}, 1},
        {"three days", ev::kDias, {t(2024, 6, 1), t(2024, 6, 2, 5), t(2024, 6, 2, 6), t(2024, 6, 3)}, 3},
        {"hours", ev::kHoras, {t(2024, 6, 1, 1, 5), t(2024, 6, 1, 1, 59), t(2024, 6, 1, 2)}, 2},
    };
    for (const Caso& c : casos) {
        const ev::Grupos g = ev::Agrupar(c.nivel, c.tiempos, fasesDe(c.tiempos.size()), {}, {});
        EXPECT_EQ(g.numIntervalos, c.grupos) << c.nombre;
        EXPECT_EQ(g.tabla.empty(), c.grupos == 1) << c.nombre;
    }
    const std::vector<TTiempo> dias = {t(2024, 6, 1), t(2024, 6, 2, 5), t(2024, 6, 2, 6), t(2024, 6, 3)};
    EXPECT_EQ(pares(ev::Agrupar(ev::kDias, dias, fasesDe(4), {}, {})),
              (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {3, 3}}));
}

TEST(EventRules, NoRecordsGiveOneEmptyGroup) {
    for (int nivel : {ev::kMeses, ev::kSemanas, ev::kDias, ev::kHoras}) {
        const ev::Grupos g = ev::Agrupar(nivel, {}, {}, {}, {});
        EXPECT_EQ(g.numIntervalos, 1);
        EXPECT_EQ(g.tabla, (std::vector<double>{0, -1}));
    }
}

TEST(EventRules, TheSelectedEventFollowsTheRegrouping) {
    // Phase-2 events on three days; the third one (2024-06-03 10:00:00.500) is selected.
    const std::vector<TTiempo> ts = {t(2024, 6, 1, 8),  t(2024, 6, 1, 8),        t(2024, 6, 2, 9),
                                     t(2024, 6, 3, 9),  t(2024, 6, 3, 10, 0, 0, 500), t(2024, 6, 3, 10, 0, 0, 500)};
    const std::vector<double> f = {1, 2, 2, 1, 1, 2};
    ev::Seleccionado s;
    s.hay = true;
    s.inicio = t(2024, 6, 3, 10, 0, 0, 501);
    s.fase = 2;
    const ev::Grupos dias = ev::Agrupar(ev::kDias, ts, f, {}, s);
    EXPECT_EQ(dias.numIntervalos, 3);
    EXPECT_EQ(dias.actual, 2);
    EXPECT_EQ(dias.pendiente, 2); // its day starts at record 3
    const ev::Grupos meses = ev::Agrupar(ev::kMeses, ts, f, {}, s);
    EXPECT_EQ(meses.numIntervalos, 1);
    EXPECT_EQ(meses.pendiente, 5);
    const ev::Grupos todo = ev::Agrupar(ev::kSinAgrupar, ts, f, {}, s);
    EXPECT_EQ(todo.pendiente, 5);
    // A selection no record matches leaves the pending point unset.
    s.inicio = t(2024, 6, 3, 11);
    EXPECT_EQ(ev::Agrupar(ev::kDias, ts, f, {}, s).pendiente, -1);
    EXPECT_EQ(ev::Agrupar(ev::kDias, ts, f, {}, s).actual, 2);
}

TEST(EventRules, TheDataIntervalsAsRecordIndices) {
    const std::vector<TTiempo> ts = {t(2024, 1, 1, 1), t(2024, 1, 1, 2), t(2024, 1, 1, 2), t(2024, 1, 2, 1),
                                     t(2024, 1, 3, 1), t(2024, 1, 3, 2)};
    // A single-record interval, one whose last time repeats, and one left open by the data.
    const std::vector<TTiempo> iv = {ts[0], ts[0], ts[1], ts[2], ts[3], t(2024, 1, 9)};
    EXPECT_EQ(ev::TablaIntervalos(iv, ts), (std::vector<double>{0, 0, 1, 2, 3, 5}));
    EXPECT_TRUE(ev::TablaIntervalos({ts[0], ts[5]}, ts).empty());
    // An interval whose first time is no record's keeps start -1.
    const std::vector<TTiempo> sinInicio = {ts[0], ts[2], t(2024, 1, 2, 0, 30), ts[5]};
    EXPECT_EQ(ev::TablaIntervalos(sinInicio, ts), (std::vector<double>{0, 2, -1, 5}));

    ev::Seleccionado s;
    s.hay = true;
    s.inicio = ts[4];
    s.fase = 1;
    const ev::Grupos g = ev::Agrupar(ev::kDefecto, ts, fasesDe(6), iv, s);
    EXPECT_EQ(g.numIntervalos, 3);
    EXPECT_EQ(g.actual, 2);
    EXPECT_EQ(g.pendiente, 1);
}

// Week groups of random record sets against the C library's calendar: a new group exactly when the Monday
// that starts the record's week differs from the one before.
TEST(EventRules, WeekGroupsOfRandomRecordsAgreeWithTheCalendar) {
    std::mt19937 azar(7);
    auto lunes = [](const TTiempo& x) {
        std::tm c{};
        c.tm_year = x.Anyo - 1900;
        c.tm_mon = x.Mes - 1;
        c.tm_mday = x.Dia;
        c.tm_hour = 12;
        const std::time_t s = timegm(&c);
        std::tm d{};
        gmtime_r(&s, &d);
        const int desdeLunes = (d.tm_wday + 6) % 7;
        return static_cast<long>(s / 86400) - desdeLunes;
    };
    for (int ronda = 0; ronda < 200; ++ronda) {
        std::vector<TTiempo> ts;
        std::tm c{};
        c.tm_year = 2020 - 1900 + static_cast<int>(azar() % 8);
        c.tm_mon = static_cast<int>(azar() % 12);
        c.tm_mday = 1 + static_cast<int>(azar() % 28);
        c.tm_hour = 12;
        std::time_t s = timegm(&c);
        const int n = 1 + static_cast<int>(azar() % 30);
        int esperados = 1;
        long anterior = 0;
        for (int i = 0; i < n; ++i) {
            s += static_cast<std::time_t>(azar() % 10 < 3 ? 0 : (azar() % 12)) * 86400;
            std::tm d{};
            gmtime_r(&s, &d);
            ts.push_back(t(d.tm_year + 1900, d.tm_mon + 1, d.tm_mday, 12));
            const long l = lunes(ts.back());
            if (i > 0 && l != anterior) ++esperados;
            anterior = l;
        }
        EXPECT_EQ(ev::Agrupar(ev::kSemanas, ts, fasesDe(ts.size()), {}, {}).numIntervalos, esperados) << ronda;
    }
}

// Classes 0-10 ms (share 10), 10 ms-1 s (40), 1-60 s (50).
std::vector<fx::views::fxr::Intervalo> tresClases() {
    return {{0, 0, 10, 0, 10}, {10, 0, 1, 1, 40}, {1, 1, 60, 1, 50}};
}

TEST(EventRules, DurationPositions) {
    const auto clases = tresClases();
    const std::pair<double, double> casos[] = {{505, 300}, {10, 100}, {0, 0}, {5, 50}, {1000, 500}};
    for (const auto& [d, x] : casos)
        EXPECT_DOUBLE_EQ(ev::PosicionDuracion(clases, d, 100000), x) << d;
    // Upper bounds are exclusive but the last class's: it holds every event from its lower bound on and reaches
    // one millisecond past the longest, so that the longest event is drawn inside the axis.
    EXPECT_DOUBLE_EQ(ev::PosicionDuracion(clases, 30000, 30000), 500 + 500 * 29000 / 29001.0);
    EXPECT_DOUBLE_EQ(ev::PosicionDuracion(clases, 60000, 60000), 500 + 500 * 59000 / 59001.0);
    EXPECT_DOUBLE_EQ(ev::PosicionDuracion(clases, 60000, 100000), 500 + 500 * 59000 / 99001.0);
    EXPECT_DOUBLE_EQ(ev::PosicionDuracion(clases, 100000, 100000), 500 + 500 * 99000 / 99001.0);
    // The shipped classes end at 3 min: the week's 3-minute interruption lies inside the last.
    const std::vector<fx::views::fxr::Intervalo> shipped = {{20, 1, 60, 1, 15}, {1, 2, 3, 2, 15}};
    const double x = ev::PosicionDuracion(shipped, 180000, 180000);
    EXPECT_GT(x, 150);
    EXPECT_LT(x, 300);
    std::vector<fx::views::fxr::Intervalo> desdeDiez = {{10, 0, 1, 1, 100}};
    EXPECT_EQ(ev::PosicionDuracion(desdeDiez, 5, 1000), ev::kSinValor);
    EXPECT_EQ(ev::PosicionDuracion({}, 5, 1000), ev::kSinValor);
}

TEST(EventRules, ClassLinesAndTheirLabels) {
    const ev::LineasClases l = ev::DibujarClases(tresClases(), 30000);
    EXPECT_EQ(l.posiciones, (std::vector<double>{0, 100, 500, 1000}));
    EXPECT_EQ(l.etiquetas, "|h[0.00\t|h0.01) [0.01\t|h1.00) [1.00\t|h30.00)\t");
    // A longest event past the last class: the class reaches past it, and so does its label.
    const std::string pasado = ev::DibujarClases(tresClases(), 90000).etiquetas;
    EXPECT_EQ(pasado.substr(pasado.rfind("|h")), "|h90.00)\t");
    // No event in the last class: its own upper bound.
    const std::string corto = ev::DibujarClases(tresClases(), 500).etiquetas;
    EXPECT_EQ(corto.substr(corto.rfind("|h")), "|h60.00)\t");
    EXPECT_TRUE(ev::DibujarClases({}, 1).posiciones.empty());
}

TEST(ToleranceCurves, TheInsideRuleAtTheBandEdges) {
    namespace cv = fx::views::curvas;
    using P = cv::Prueba;
    struct Caso {
        double d, v;
        P itic, semi;
    };
    const Caso casos[] = {
        {0.02, 0, P::Dentro, P::Dentro},      {0.020001, 0, P::Fuera, P::Fuera}, {0.1, 70, P::Dentro, P::Dentro},
        {0.1, 50, P::Fuera, P::Fuera},        {0.1, 50.1, P::Fuera, P::Dentro},  {0.5, 75, P::Dentro, P::Dentro},
        {0.6, 75, P::Fuera, P::Fuera},        {20, 111, P::Fuera, P::Dentro},    {20, 90, P::Dentro, P::Fuera},
        {0.001, 150, P::Fuera, P::Dentro},    {0.002, 130, P::Fuera, P::Dentro}, {0.01, 0, P::Dentro, P::Dentro},
        {10, 80, P::Dentro, P::Fuera},        {0.5, 120, P::Dentro, P::Dentro},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(cv::Clasificar(cv::kITIC, c.d, c.v), c.itic) << c.d << " " << c.v;
        EXPECT_EQ(cv::Clasificar(cv::kSEMIF47, c.d, c.v), c.semi) << c.d << " " << c.v;
    }
    for (int codigo : {0, 7, -1})
        EXPECT_EQ(cv::Clasificar(codigo, 0.1, 0), P::SinPrueba);
}

TEST(ToleranceCurves, TheShowFilter) {
    namespace cv = fx::views::curvas;
    // An interruption of one cycle lies inside ITIC; a 0.6 s sag at 75 % outside.
    EXPECT_EQ(cv::ValorSegunCurva(1, 1, 0, 0, 0.02), 0);
    EXPECT_EQ(cv::ValorSegunCurva(1, 0, 1, 0, 0.02), cv::kOculto);
    EXPECT_EQ(cv::ValorSegunCurva(1, 0, 1, 75, 0.6), 75);
    EXPECT_EQ(cv::ValorSegunCurva(1, 1, 0, 75, 0.6), cv::kOculto);
    for (int codigo : {0, 1, 2, 7}) {
        EXPECT_EQ(cv::ValorSegunCurva(codigo, 0, 0, 75, 0.6), cv::kOculto) << codigo;
        EXPECT_EQ(cv::ValorSegunCurva(codigo, 1, 1, 75, 0.6), 75) << codigo;
    }
    EXPECT_EQ(cv::ValorSegunCurva(0, 1, 0, 75, 0.6), 75);
    EXPECT_EQ(cv::ValorSegunCurva(7, 0, 1, 75, 0.6), 75);
}

// The points against the published curves: ITIC's lower steps and its upper envelope (which the inside rule
// follows only from 3 ms on), and SEMI F47's steps, which this suite carries on past 1 s to 10 s at 80 %
// and beyond at 90 %.
TEST(ToleranceCurves, ThePointsOfTheCurves) {
    namespace cv = fx::views::curvas;
    const auto itic = cv::Puntos(cv::kITIC);
    ASSERT_EQ(itic.size(), 14u);
    const double x[14] = {0.02, 0.02, 0.5, 0.5, 10, 10, 10000, 0.0001, 0.001, 0.003, 0.003, 0.5, 0.5, 10000};
    const double y[14] = {0, 70, 70, 80, 80, 90, 90, 500, 200, 140, 120, 120, 110, 110};
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(itic[i].duracion_s, x[i]) << i;
        EXPECT_EQ(itic[i].magnitud, y[i]) << i;
        EXPECT_EQ(itic[i].tipo, i == 0 || i == 7 ? 38 : 45) << i;
    }
    const auto semi = cv::Puntos(cv::kSEMIF47);
    ASSERT_EQ(semi.size(), 9u);
    const double sx[9] = {0.02, 0.02, 0.2, 0.2, 0.5, 0.5, 10, 10, 10000};
    const double sy[9] = {0, 50, 50, 70, 70, 80, 80, 90, 90};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(semi[i].duracion_s, sx[i]) << i;
        EXPECT_EQ(semi[i].magnitud, sy[i]) << i;
        EXPECT_EQ(semi[i].tipo, i == 0 ? 38 : 45) << i;
    }
    EXPECT_TRUE(cv::Puntos(0).empty());
    EXPECT_TRUE(cv::Puntos(5).empty());
}

} // namespace
