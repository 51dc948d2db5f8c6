// Time vectors, intervals and labels.
#include "drivers/std/series/stdtimes.h"
#include "tests/drivers/std/names/namestest.h"

#include <gtest/gtest.h>

using namespace namestest;

namespace {

// -1 in milisegundo stands for a stamp without milliseconds, which is not the same as 0.
struct Sello {
    int anyo, mes, dia, hora, minuto, segundo, milisegundo;
};

void comprobar(const TTiempo& t, const Sello& e) {
    EXPECT_EQ(t.Anyo, e.anyo);
    EXPECT_EQ(t.Mes, e.mes);
    EXPECT_EQ(t.Dia, e.dia);
    EXPECT_EQ(t.Hora, e.hora);
    EXPECT_EQ(t.Minuto, e.minuto);
    EXPECT_EQ(t.Segundo, e.segundo);
    EXPECT_EQ(t.Milisegundo, e.milisegundo);
}

// No value at all comes back as an empty vector, so callers assert the size before indexing.
// Otherwise exactly one array of time stamps is expected.
std::vector<TTiempo> leerTiempos(TFileGenSTD& g, int pagina, int propiedad) {
    TValorMultiple r;
    fx::stdfile::LeerTiempos(g, pagina, propiedad, r);
    if (r.ObtNumArrays() == 0) return {};
    EXPECT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(tipo(r, 0), TIPO_TIEMPO);
    return tiempos(r, 0);
}

TEST(LeerTiempos, RecordStampsWithTheFilesBaseYear) {
    struct Caso {
        std::optional<int> anyoBase; // header code 300
        int base;                    // the year the time words count from
    };
    // A base of 92 is a two-digit year and means 1992, 2000 is taken as it stands, and a file
    // without code 300 counts from 1992. The words are written with the same base, so a wrong one
    // shows in the year: words based on 1992 but read from 2000 would give 2012 instead of 2004.
    const Caso casos[] = {{92, 1992}, {2000, 2000}, {std::nullopt, 1992}};
    for (const Caso& c : casos) {
        fxfix::StdFile f;
        if (c.anyoBase) f.header = {{fxfix::desc(fxfix::U16, 300), *c.anyoBase}};
        f.variables = {fxfix::desc(fxfix::U32, 313), fxfix::desc(fxfix::U16, 4)};
        f.records = {fxfix::Record({fxfix::timeWord(2004, 2, 3, 2, 40, 59, c.base), 1}),
                     fxfix::Record({fxfix::timeWord(2004, 2, 3, 2, 50, 59, c.base), 2})};
        auto g = generar(f);
        const Celda v = celda(*g, 0, 4);
        const auto t = leerTiempos(*g, v.pagina, v.variable);
        ASSERT_EQ(t.size(), 2u) << c.base;
        comprobar(t[0], {2004, 2, 3, 2, 40, 59, -1});
        comprobar(t[1], {2004, 2, 3, 2, 50, 59, -1});
    }
}

TEST(LeerTiempos, MillisecondsFromCode474) {
    fxfix::StdFile f = fichero({}, {474, 4}, 4);
    // These go to values[1], code 474, since the time word takes index 0. -1 leaves the stamp
    // without milliseconds.
    const int ms[] = {250, -1, 999, 1250};
    for (size_t i = 0; i < 4; ++i)
        f.records[i].values[1] = ms[i];
    auto g = generar(f);
    // Page and variable -1 name no catalogue cell and still give the record stamps.
    const auto t = leerTiempos(*g, -1, -1);
    ASSERT_EQ(t.size(), 4u);
    comprobar(t[0], {2023, 5, 1, 0, 0, 0, 250});
    comprobar(t[1], {2023, 5, 1, 0, 10, 0, -1});
    comprobar(t[2], {2023, 5, 1, 0, 20, 0, 999});
    comprobar(t[3], {2023, 5, 1, 0, 30, 1, 250}); // a second and more carries into the seconds
}

TEST(LeerTiempos, EventSemicyclesLeakagesAndOrdinaryPages) {
    auto g = generar(ficheroEventos());
    // The event pages read the records' stamps, milliseconds included (362 / (343 x 0.2) s).
    const auto registros = leerTiempos(*g, celda(*g, 37, 0).pagina, celda(*g, 37, 0).variable);
    ASSERT_EQ(registros.size(), 2u);
    comprobar(registros[1], {2023, 5, 1, 0, 10, 0, 250});
    // Semicycles: one stamp per sample, half a cycle (10 ms) apart, after the first event's start and before
    // the second's.
    const auto s = leerTiempos(*g, celda(*g, 37, 2).pagina, celda(*g, 37, 2).variable);
    ASSERT_EQ(s.size(), 5u);
    // Minute and milliseconds of each sample. Both events start at .250: the first runs 250, 260,
    // 270, while the second counts back from its start, 250 - 2 x 10 = 230 and then 240.
    const int esperados[][2] = {{0, 250}, {0, 260}, {0, 270}, {10, 230}, {10, 240}};
    for (size_t i = 0; i < 5; ++i)
        comprobar(s[i], {2023, 5, 1, 0, esperados[i][0], 0, esperados[i][1]});

    // Leakages: each record's points one cycle (20 ms) apart from its stamp.
    auto h = generar(ficheroFugas());
    for (int posicion : {0, 1}) {
        const auto l = leerTiempos(*h, celda(*h, 81, posicion).pagina, celda(*h, 81, posicion).variable);
        ASSERT_EQ(l.size(), 8u);
        // Point i belongs to record i / 4: i = 6 is point 2 of the second record, 00:10:00 plus 2
        // x 20 ms. A record's first point has 0 milliseconds and not -1, although the file has no
        // code 474.
        for (int i = 0; i < 8; ++i)
            comprobar(l[size_t(i)], {2023, 5, 1, 0, i / 4 * 10, 0, i % 4 * 20});
    }
}

TEST(LeerTiempos, SemicyclesOfARecordWithoutFrequencyStayAtItsStamp) {
    fxfix::StdFile f = ficheroEventos();
    // The frequency turns both the start offset of code 362 and the sample spacing into time, so
    // without it the second record loses its .250 as well as the 10 ms steps. The first record has
    // its own frequency and is not affected.
    f.records[1].values[2] = 0; // code 343
    auto g = generar(f);
    const auto s = leerTiempos(*g, celda(*g, 37, 2).pagina, celda(*g, 37, 2).variable);
    // One stamp for each of the five samples all the same.
    ASSERT_EQ(s.size(), 5u);
    comprobar(s[2], {2023, 5, 1, 0, 0, 0, 270});
    comprobar(s[3], {2023, 5, 1, 0, 10, 0, -1});
    comprobar(s[4], {2023, 5, 1, 0, 10, 0, -1});
}

TEST(LeerIntervalos, FirstAndLastStampsOrElementsPerRecord) {
    fxfix::StdFile f = fichero({}, {474, 4}, 3);
    // Only the outer records get their own milliseconds; the middle one keeps 100 and must not
    // appear in the interval.
    f.records[0].values[1] = 125;
    f.records[2].values[1] = 875;
    auto g = generar(f);
    TValorMultiple r;
    fx::stdfile::LeerIntervalos(*g, celda(*g, 0, 4).pagina, celda(*g, 0, 4).variable, r);
    ASSERT_EQ(r.ObtNumArrays(), 1);
    ASSERT_EQ(tipo(r, 0), TIPO_TIEMPO);
    const auto t = tiempos(r, 0);
    ASSERT_EQ(t.size(), 2u);
    comprobar(t[0], {2023, 5, 1, 0, 0, 0, 125});
    comprobar(t[1], {2023, 5, 1, 0, 20, 0, 875});

    // `pares` holds, for each record, the zero-based index of its first and last element in the
    // joined series: three and two samples are elements 0-2 and 3-4. The references point to the
    // generators owned by `e` and `l`, which must outlive the table.
    struct Caso {
        TFileGenSTD& g;
        int categoria, posicion;
        std::vector<double> pares;
    };
    auto e = generar(ficheroEventos());
    auto l = generar(ficheroFugas());
    const Caso casos[] = {
        {*e, 37, 2, {0, 2, 3, 4}}, // three and two semicycle samples
        {*l, 81, 0, {0, 3, 4, 7}}, // four leakage points per record
        {*l, 81, 1, {0, 3, 4, 7}},
    };
    for (const Caso& c : casos) {
        TValorMultiple p;
        fx::stdfile::LeerIntervalos(c.g, celda(c.g, c.categoria, c.posicion).pagina,
                                    celda(c.g, c.categoria, c.posicion).variable, p);
        ASSERT_EQ(p.ObtNumArrays(), 1);
        EXPECT_EQ(tipo(p, 0), TIPO_DOBLE);
        EXPECT_EQ(dobles(p, 0), c.pares) << c.categoria << "/" << c.posicion;
    }
}

TEST(LeerEtiquetas, TheEventPagesCarryTheEventQuantities) {
    auto g = generar(ficheroEventos());
    struct Caso {
        int posicion;
        std::vector<std::vector<double>> series;
    };
    // Per record: extreme voltage [%], duration [ms], phase, average and previous voltage [%], event type.
    const std::vector<double> extremo = {50, 110}, duracion = {100, 100}, fase = {1, 2},
                              media = {90, 240.0 / 230 * 100}, previa = {100, 100}, tipoSuceso = {1, 2};
    // Percentages are of the 230 V reference: 115 gives 50, 253 gives 110 and 207 gives 90; ten
    // half cycles at 50.0 Hz last 100 ms. Slot 2 alone also carries the extreme voltage, which
    // moves its other series one place on, and the event type at the end.
    const Caso casos[] = {
        {0, {duracion, fase, media, previa}},
        {1, {duracion, fase, media, previa}},
        {3, {duracion, fase, media, previa}},
        {2, {extremo, duracion, fase, media, previa, tipoSuceso}},
    };
    for (const Caso& c : casos) {
        TValorMultiple r;
        fx::stdfile::LeerEtiquetas(*g, celda(*g, 37, c.posicion).pagina, celda(*g, 37, c.posicion).variable,
                                   r);
        ASSERT_EQ(size_t(r.ObtNumArrays()), c.series.size()) << c.posicion;
        for (size_t i = 0; i < c.series.size(); ++i) {
            EXPECT_EQ(tipo(r, int(i)), TIPO_DOBLE);
            const auto v = dobles(r, int(i));
            ASSERT_EQ(v.size(), 2u);
            for (size_t j = 0; j < 2; ++j)
                EXPECT_NEAR(v[j], c.series[i][j], 1e-9) << c.posicion << " series " << i;
        }
    }
    // Plt: the records' information bytes.
    fxfix::StdFile f = fichero({}, {63}, 2);
    f.records[1].withInfo(0x01);
    auto p = generar(f);
    TValorMultiple plt;
    fx::stdfile::LeerEtiquetas(*p, celda(*p, 55, 0).pagina, celda(*p, 55, 0).variable, plt);
    ASSERT_EQ(plt.ObtNumArrays(), 1);
    // The label is not the byte as written: information 0x01 reads as 14, and the record that was
    // given none reads as 0.
    EXPECT_EQ(crudo(plt, 0), (std::vector<uint8_t>{0, 14}));

    // Ordinary pages have no labels.
    TValorMultiple r;
    // `r` is new here, so a count of 0 means that the call appended nothing.
    fx::stdfile::LeerEtiquetas(*g, celda(*g, 0, 4).pagina, celda(*g, 0, 4).variable, r);
    EXPECT_EQ(r.ObtNumArrays(), 0);
}

} // namespace
