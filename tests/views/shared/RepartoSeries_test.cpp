// The split of gathered series into charts, over a recording destination.
#include "views/shared/ReunionSeries.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace fx::views;

namespace {

// Field order matters: the tables below fill this by position, as in Def{0, "V", 1}, where the
// third value lands in elemento3. A plain Def{} is a kind 0 series in volts without labels, and
// its empty tiempos makes reunir() give it the single hour 0.
struct Def {
    int tipo = 0;
    std::string unidad = "V";
    int elemento3 = 0;
    int elemento12 = 0;
    int driver = 1;              // the source's driver word
    std::vector<int> tiempos = {}; // hours of 2024-01-01
    int etiquetas = 0;           // labels this series brings (each one entry)
};

// Hours from 24 on roll into the following days, so 25 gives 2 January 01:00.
TTiempo hora(int h) { return TTiempo(2024, 1, 1 + h / 24, h % 24, 0, 0, -1); }

// The length counts the terminating zero, which textoDe() needs because it reads the entry back as
// a C string.
void texto(TValorMultiple& l, const std::string& t) {
    l.EntrarValor(t.c_str(), 1, static_cast<int>(t.size() + 1), TIPO_TEXTO);
}

// Posicionar() moves the list's current entry, which is why the list can't be const here. An entry
// without data reads as an empty text.
std::string textoDe(TValorMultiple& l, int i) {
    l.Posicionar(i);
    const auto* p = static_cast<const char*>(l.DamePuntero());
    return p ? std::string(p) : std::string();
}

// Series i is named "s<i>"; its labels "s<i>.<k>".
SeriesReunidas reunir(const std::vector<Def>& defs) {
    SeriesReunidas r;
    ColumnasSeries& c = r.columnas;
    for (size_t i = 0; i < defs.size(); ++i) {
        const Def& d = defs[i];
        // The value is the series' own index and there is one per series, however many stamps it
        // has. The split is tested on counts and names, not on measurements.
        const double v = static_cast<double>(i);
        c[kValores].EntrarValor(&v, 8, 1, TIPO_DOBLE);
        std::vector<TTiempo> t;
        for (int h : d.tiempos.empty() ? std::vector<int>{0} : d.tiempos)
            t.push_back(hora(h));
        c[kTiempos].EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), TIPO_TIEMPO);
        texto(c[kUnidades], d.unidad);
        texto(c[kNombres], "s" + std::to_string(i));
        // Only elements 1, 3 and 12 of the 13 vary between the cases; the others stay 0.
        std::vector<int32_t> def(13, 0);
        def[1] = d.tipo;
        def[3] = d.elemento3;
        def[12] = d.elemento12;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        // Intervals and page times take just the first stamp, so each column gets one entry per
        // series whatever the length of tiempos.
        c[kIntervalos].EntrarValor(t.data(), sizeof(TTiempo), 1, TIPO_TIEMPO);
        c[kTiemposPagina].EntrarValor(t.data(), sizeof(TTiempo), 1, TIPO_TIEMPO);
        // Labels of all series follow one another in a single column with nothing to mark their
        // owner. With 6 labels on s0 and 1 on s1, entry 6 is "s1.0", so the split has to work out
        // where each series' labels begin.
        for (int k = 0; k < d.etiquetas; ++k)
            texto(c[kEtiquetas], "s" + std::to_string(i) + "." + std::to_string(k));
        // The driver is the third word. The index in the second word makes each series' source
        // entry different.
        fx::enterWords(&c[kFuentes], {0, static_cast<int32_t>(i), d.driver});
        const int32_t dec = 2;
        c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
        // Every series is a group with one source, which keeps the sources column and the series
        // in step.
        r.grupos.push_back(1);
    }
    return r;
}

// A copy of what one chart received, kept as plain strings and counts so that it can be compared
// after the split has finished with the columns.
struct Grafica {
    std::vector<std::string> nombres;
    std::vector<std::string> etiquetas;
    int fuentes = 0;
    int tiemposPagina = 0;
};

// Stands in for the window side of the split: it records each chart in the order it is made,
// counts the axis notices and answers the question about levels with aceptarNiveles.
class Destino : public DestinoReparto {
public:
    void hacer(ColumnasSeries& g) override {
        Grafica x;
        for (int i = 0; i < g[kNombres].ObtNumArrays(); ++i)
            x.nombres.push_back(textoDe(g[kNombres], i));
        for (int i = 0; i < g[kEtiquetas].ObtNumArrays(); ++i)
            x.etiquetas.push_back(textoDe(g[kEtiquetas], i));
        x.fuentes = g[kFuentes].ObtNumArrays();
        x.tiemposPagina = g[kTiemposPagina].ObtNumArrays();
        // Values and definitions must come along with the names; a series moved in one column but
        // not in the others shows up here, whichever test is running.
        EXPECT_EQ(g[kValores].ObtNumArrays(), static_cast<int>(x.nombres.size()));
        EXPECT_EQ(g[kDefiniciones].ObtNumArrays(), static_cast<int>(x.nombres.size()));
        graficas.push_back(x);
    }
    void avisarEjes() override { ++avisos; }
    // Notes how many entries it was asked about, so a test can also tell that the question was
    // never put.
    bool elegirNiveles(TValorMultiple& d) override {
        niveles.push_back(d.ObtNumArrays());
        return aceptarNiveles;
    }

    std::vector<Grafica> graficas;
    int avisos = 0;
    std::vector<int> niveles;
    bool aceptarNiveles = true;
};

// The two unit rules handed to CrearGraficas: this one takes units literally, while grafico() also
// lets "%Vn" and "%V1" count as one unit because both start with "%V".
bool igual(std::string_view a, std::string_view b) { return a == b; }
bool grafico(std::string_view a, std::string_view b) {
    // The graphs' rule: equal, or two percent units sharing their second character.
    return a == b || (a.size() >= 2 && b.size() >= 2 && a[0] == '%' && b[0] == '%' && a[1] == b[1]);
}

std::vector<std::vector<std::string>> nombres(const Destino& d) {
    std::vector<std::vector<std::string>> n;
    for (const Grafica& g : d.graficas)
        n.push_back(g.nombres);
    return n;
}

// Builds expected names from indices: ns({1, 0}) is {"s1", "s0"}. The order counts, as the
// comparison is between vectors.
std::vector<std::string> ns(std::initializer_list<int> i) {
    std::vector<std::string> v;
    for (int x : i)
        v.push_back("s" + std::to_string(x));
    return v;
}

std::vector<Def> repetir(int n, Def d) { return std::vector<Def>(n, d); }

// Even positions get unit a and odd ones unit b, so 7 series hold four of a and three of b.
std::vector<Def> alternas(int n, const char* a, const char* b) {
    std::vector<Def> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Def{0, i % 2 ? b : a});
    return v;
}

} // namespace

// Each case names the expected charts by series index and in the order they are made. That order
// follows the kinds as well as the input: the RMS chart comes out before the generic series that
// was gathered ahead of it.
TEST(CrearGraficas, SplitByKindCaseTable) {
    struct Caso {
        const char* que;
        std::vector<Def> series;
        ComparaUnidades compara;
        std::vector<std::vector<std::string>> graficas;
        int avisos;
    };
    Def propia{0, "V", 1};
    // per1 and per3 differ only in the driver, per1 and per2 only in element 12. Each difference
    // alone is enough to keep two series apart, so the five series of the PER case give three
    // charts.
    Def per1{6, "V", 0, 37273, 1}, per2{6, "V", 0, 0, 1}, per3{6, "V", 0, 37273, 2};
    Def vef{20};
    Def vefA = vef, vefB = vef, vefC = vef;
    // vefA and vefB share first and last stamp, 0 and 5 hours; vefC starts with them but ends at
    // 6, so it must stay alone.
    vefA.tiempos = {0, 5};
    vefB.tiempos = {0, 5};
    vefC.tiempos = {0, 6};
    // The generic limit depends on the units. Thirteen series of one unit split after 12 without a
    // notice; V and A together split after 6 with one notice. Under grafico() the percent units
    // are one unit, so all 7 fit, while igual() sees two and cuts after 6.
    const Caso casos[] = {
        {"13 generic series of one unit", repetir(13, Def{}), grafico,
         {ns({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), ns({12})}, 0},
        {"7 alternating V and A", alternas(7, "V", "A"), grafico, {ns({0, 1, 2, 3, 4, 5}), ns({6})}, 1},
        {"7 alternating %Vn and %V1 on a chart", alternas(7, "%Vn", "%V1"), grafico,
         {ns({0, 1, 2, 3, 4, 5, 6})}, 0},
        {"7 alternating %Vn and %V1, exact units", alternas(7, "%Vn", "%V1"), igual,
         {ns({0, 1, 2, 3, 4, 5}), ns({6})}, 1},
        {"element 3 = 1 gets a chart at once", {Def{}, propia, Def{}}, grafico, {ns({1}), ns({0, 2})}, 0},
        {"FO takes two series", {Def{2}, Def{2}}, grafico, {ns({0, 1})}, 0},
        {"ARM takes six", repetir(6, Def{3}), grafico, {ns({0, 1, 2, 3, 4, 5})}, 0},
        {"RMS takes six, after the generic chart", [] {
             auto v = repetir(6, Def{5});
             v.insert(v.begin(), Def{});
             return v;
         }(),
         grafico, {ns({1, 2, 3, 4, 5, 6}), ns({0})}, 0},
        {"an ARM row short of six makes none and ends the walk", [] {
             auto v = repetir(5, Def{3});
             v.insert(v.begin(), Def{1});
             return v;
         }(),
         grafico, {ns({0})}, 0},
        {"PER by driver and flag, in order of first appearance", {per1, per2, per3, per1, per2}, grafico,
         {ns({0, 3}), ns({1, 4}), ns({2})}, 0},
        {"FP and PLT sets, one chart each, FP first", {Def{14}, Def{1}, Def{14}, Def{1}}, grafico,
         {ns({1, 3}), ns({0, 2})}, 0},
        {"VEF pairs equal first and last stamps", {vefA, vefC, vefB}, grafico, {ns({2, 0}), ns({1})}, 0},
        {"an unlisted kind shows nothing", {Def{7}, Def{}, Def{99}}, grafico, {ns({1})}, 0},
        {"13 and 17 one chart each", {Def{13}, Def{17}}, grafico, {ns({0}), ns({1})}, 0},
    };
    for (const Caso& c : casos) {
        // The split consumes its input, so every case gathers its own series.
        SeriesReunidas r = reunir(c.series);
        Destino d;
        CrearGraficas(r, d, c.compara);
        EXPECT_EQ(nombres(d), c.graficas) << c.que;
        EXPECT_EQ(d.avisos, c.avisos) << c.que;
        // The gathered values column must be left empty, including the series that no chart took,
        // such as kinds 7 and 99.
        EXPECT_EQ(r.columnas[kValores].ObtNumArrays(), 0) << c.que;
    }
}

TEST(CrearGraficas, SixtyFiveGenericChartsAreAllMade) {
    // Seven units in a row: every seventh series opens a chart, 65 charts of 6 and the last of 5.
    std::vector<Def> v;
    // 65 * 6 - 1 is 389 series, which is 64 charts of six and one of five. No two of them share a
    // unit: 0 and 1 have "u0b" and "u0a", 2 has "u1b".
    for (int i = 0; i < 65 * 6 - 1; ++i)
        v.push_back(Def{0, "u" + std::to_string(i % 6 == 0 ? i : i - 1) + (i % 2 ? "a" : "b")});
    SeriesReunidas r = reunir(v);
    Destino d;
    CrearGraficas(r, d, igual);
    ASSERT_EQ(d.graficas.size(), 65u);
    EXPECT_EQ(d.graficas[0].nombres.size(), 6u);
    EXPECT_EQ(d.graficas[64].nombres.size(), 5u);
    // One notice for each chart that was cut at six; the last chart ends because the series do, so
    // it adds none.
    EXPECT_EQ(d.avisos, 64);
}

// Kinds with 6, 1 and 2 labels per series stand in one gathering, so a wrong count for one kind
// shifts the labels of the next. The labels lie at 0-11 for FO, 12-17 for ARM and 18-19 for PER.
TEST(CrearGraficas, LabelsAndSourcesOfEachRow) {
    Def fo{2};
    fo.etiquetas = 6;
    Def arm{3};
    arm.etiquetas = 1;
    Def per{6};
    per.etiquetas = 2;
    std::vector<Def> v = {fo, fo};
    for (int i = 0; i < 6; ++i)
        v.push_back(arm);
    v.push_back(per);
    SeriesReunidas r = reunir(v);
    Destino d;
    CrearGraficas(r, d, grafico);
    ASSERT_EQ(d.graficas.size(), 3u);
    // FO: up to six labels per series, each series with the row's record time and group sources.
    EXPECT_EQ(d.graficas[0].etiquetas.size(), 12u);
    EXPECT_EQ(d.graficas[0].etiquetas.front(), "s0.0");
    EXPECT_EQ(d.graficas[0].etiquetas.back(), "s1.5");
    EXPECT_EQ(d.graficas[0].tiemposPagina, 2);
    EXPECT_EQ(d.graficas[0].fuentes, 2);
    EXPECT_EQ(d.graficas[1].etiquetas, (std::vector<std::string>{"s2.0", "s3.0", "s4.0", "s5.0", "s6.0", "s7.0"}));
    EXPECT_EQ(d.graficas[2].etiquetas, (std::vector<std::string>{"s8.0", "s8.1"}));
}

// Series of one event kind whose time ranges don't meet share a chart, earliest first. One that
// overlaps them gets a chart of its own, and the levels are asked for only when a chart combines
// several series.
TEST(CrearGraficas, EventRangesMakeOneChartInTimeOrder) {
    auto ev = [](int tipo, std::vector<int> t) {
        Def d{tipo};
        d.tiempos = std::move(t);
        // Kind 18 brings six labels per series and the other event kinds here four.
        d.etiquetas = tipo == 18 ? 6 : 4;
        return d;
    };
    struct Caso {
        const char* que;
        std::vector<Def> series;
        bool aceptar;
        std::vector<std::vector<std::string>> graficas;
        std::vector<int> niveles;
    } casos[] = {
        {"disjoint TES ranges, one chart in time order", {ev(18, {10, 12}), ev(18, {0, 2})}, true,
         {ns({1, 0})}, {2}},
        {"an overlapping third alone", {ev(10, {10, 12}), ev(10, {0, 2}), ev(10, {1, 11})}, true,
         {ns({1, 0}), ns({2})}, {2}},
        {"touching ranges overlap", {ev(11, {0, 2}), ev(11, {2, 4})}, true, {ns({0}), ns({1})}, {}},
        {"cancel drops only the combined chart", {ev(19, {0, 1}), ev(19, {3, 4}), ev(19, {0, 4})}, false,
         {ns({2})}, {2}},
        {"one series asks no levels", {ev(18, {0, 1})}, false, {ns({0})}, {}},
    };
    for (const Caso& c : casos) {
        SeriesReunidas r = reunir(c.series);
        Destino d;
        d.aceptarNiveles = c.aceptar;
        CrearGraficas(r, d, grafico);
        EXPECT_EQ(nombres(d), c.graficas) << c.que;
        EXPECT_EQ(d.niveles, c.niveles) << c.que;
    }
    // The labels go with their series: 6 k .. 6 k + 5 for TES.
    SeriesReunidas r = reunir({ev(18, {10, 12}), ev(18, {0, 2})});
    Destino d;
    CrearGraficas(r, d, grafico);
    ASSERT_EQ(d.graficas.size(), 1u);
    ASSERT_EQ(d.graficas[0].etiquetas.size(), 12u);
    // The later range was gathered first, so putting the series in time order must move whole
    // blocks of six labels: s1's come first and s0's start at entry 6.
    EXPECT_EQ(d.graficas[0].etiquetas[0], "s1.0");
    EXPECT_EQ(d.graficas[0].etiquetas[6], "s0.0");
}
