// The record lists of the value windows over hand-built tables, their column shares, and the text export bytes.
#include "views/quality/ValoresCalidad.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/quality/Estudio.h"
#include "tests/views/quality/TablasValores.h"
#include "views/quality/ExportacionTexto.h"
#include "views/quality/SeleccionCalidad.h"
#include "views/shared/RutinasVista.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using fx::quality::FilaValores;
using fxtest::T;

// Short name for the no-data value, so that the sample tables below stay readable.
constexpr double X = kSinDato;

using fxtest::Tablas;

// Both ends of the range are included. The model first counts the records the rule lists, then
// gives the record behind each row for the rule to fill. A new model is built on every call, so a
// changed filter takes effect just by calling this again; a model kept from before the change
// would still hold the old rows.
std::vector<FilaValores> filas(fx::quality::ReglaValores& regla, int primero, int ultimo) {
    fx::quality::ModeloValores m;
    m.Recontar(regla, primero, ultimo);
    std::vector<FilaValores> out(static_cast<size_t>(m.filas()));
    for (int i = 0; i < m.filas(); ++i)
        regla.Rellenar(m.registro(i), out[static_cast<size_t>(i)]);
    return out;
}

// Voltage: nominal 230.0 V, band -10 % / +10 % (207 - 253), marking thresholds -20 % / +20 % unless off.
fx::quality::EntradaTension tension(Tablas& t, std::vector<std::string> titulos, bool umbrales = true,
                                    bool eventos = false, double escala = 1) {
    // The entry is appended without clearing the table, and the input returned reads entry 0, so
    // this is meant for one call per Tablas.
    t.entrada({0, 95, 10, 10, 2300, umbrales ? 20 : -1, umbrales ? 20 : -1, eventos ? 1 : 0});
    return {&t.parametros, &t.valores, &t.tiempos, &t.decimales, &t.marcas, &t.definiciones, 0, std::move(titulos),
            escala};
}

const std::vector<std::string> kTres = {"F (L1)", "F (L2)", "F (L3)"};

// The samples sit on and just beyond each limit: 207 and 253 are still good, 253.1 is not, and 150
// lies below the lower marking threshold of 184 (230 less 20 %). Phase L1 prints two decimals and
// the others one, since the decimals come from each series.
TEST(ValoresTension, BandThresholdsAndCells) {
    Tablas t(7);
    t.serie({230, 253, 253.1, 150, X, 230, 230}, 0, {}, 2);
    t.serie({230, 230, 230, 150, X, 230, X}, 1);
    t.serie({230, 230, 230, 150, X, 207, 230}, 2, {0, 0, 0, 0, 0, 0x08, 0});
    fx::quality::ReglaTension r(tension(t, kTres, true, true), {});
    EXPECT_TRUE(r.conUmbrales());
    EXPECT_TRUE(r.filtro.descartar);
    EXPECT_TRUE(r.filtro.eventos);
    EXPECT_EQ(r.cabeceras()[2], "L3");
    EXPECT_EQ(r.nombre(), "F");
    const std::vector<FilaValores> f = filas(r, 0, 6);
    // Record 3 is bad in every phase and record 4 has no value: neither is listed.
    ASSERT_EQ(f.size(), 5u);
    // Two records are left out, so rows and records part from row 3 on: row 3 is record 5 and row
    // 4 is record 6. One phase without a value does not hide the record as long as another has
    // one.
    EXPECT_EQ(f[4].celdas, (std::vector<std::string>{"230.00", "Data not found", "230.0"}));
    EXPECT_EQ(f[4].imagen, 0);
    EXPECT_EQ(f[0].fecha.substr(f[0].fecha.size() - 8), "00:10:00");
    EXPECT_EQ(f[1].celdas, (std::vector<std::string>{"253.00", "230.0", "230.0"})); // on the limit: OK
    EXPECT_EQ(f[1].imagen, 0);
    EXPECT_EQ(f[2].celdas[0], "253.10 (*)");
    EXPECT_EQ(f[2].imagen, 1);
    // The 207 V is within the band, but the event mark replaces the number, and one marked phase
    // is enough to give the whole row image 5.
    EXPECT_EQ(f[3].celdas[2], "Marked");
    EXPECT_EQ(f[3].imagen, 5);
    // Both view boxes off: only records whose present phases are all flagged stay.
    r.filtro.verOk = r.filtro.verNoOk = false;
    // Record 5 has a mark in L3 only, so it does not stay; no record here has all its phases
    // flagged.
    EXPECT_TRUE(filas(r, 0, 6).empty());
}

TEST(ValoresTension, NoThresholdsOnePhaseAndScale) {
    Tablas t(3);
    // Values in kV, which the scale of 1000 turns into 230, 260 and 100 V before they are judged
    // against 207 to 253.
    t.serie({0.23, 0.26, 0.1}, 0, {0x01, 0, 0}, -1);
    fx::quality::ReglaTension r(tension(t, {"F (L1)", "Data not found", "Data not found"}, false, true, 1000), {});
    EXPECT_FALSE(r.conUmbrales());
    EXPECT_FALSE(r.filtro.descartar);
    // Phases titled "Data not found" are not counted as present, so a record with its only present
    // phase marked counts as marked throughout. That is why record 0 survives below with both view
    // boxes off.
    EXPECT_EQ(r.presentes(), 1);
    EXPECT_EQ(r.cabeceras()[1], "Data not found");
    std::vector<FilaValores> f = filas(r, 0, 2);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].celdas, (std::vector<std::string>{"Marked", "Data not found", "Data not found"}));
    EXPECT_EQ(f[1].celdas[0], "260 (*)"); // kV to V; decimals -1 print as 0
    EXPECT_EQ(f[2].celdas[0], "100 (*)"); // no thresholds: never "Marked" without an event
    r.filtro.verOk = r.filtro.verNoOk = false;
    f = filas(r, 0, 2);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].celdas[0], "Marked");
}

// The list a walk from the last filled row gives (the virtual list's classic cache), rows asked for in any order.
std::vector<int> caminata(const fx::quality::ReglaValores& r, int primero, int ultimo, const std::vector<int>& pedidas) {
    int filaCache = -1, registroCache = -1;
    std::vector<int> out;
    for (const int pedida : pedidas) {
        int fila = 0, registro = primero, paso = 1;
        if (filaCache >= 0) {
            fila = filaCache;
            registro = registroCache;
            // Rows after the cached one are reached going forward and earlier ones going back; the
            // cached row itself matches on the first step.
            paso = pedida >= filaCache ? 1 : -1;
        }
        int hallado = -1;
        while (registro >= primero && registro <= ultimo) {
            // Unlisted records move the record but not the row number, so the row always counts
            // listed records only.
            if (!r.Listado(registro)) {
                registro += paso;
                continue;
            }
            if (fila == pedida) {
                hallado = registro;
                // The cache moves only on a hit. A request that runs off the range leaves it on
                // the last good row, so the next walk still starts from a matching pair.
                filaCache = fila;
                registroCache = registro;
                break;
            }
            fila += paso;
            registro += paso;
        }
        out.push_back(hallado);
    }
    return out;
}

TEST(ValoresTension, ModelEqualsTheCachedWalk) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced; the
    // trace gives the round and the row.
    std::mt19937 azar(7);
    // The range goes past both marking thresholds, 184 and 276 V, so good, out-of-band and
    // discardable values all turn up.
    std::uniform_real_distribution<double> v(140, 320);
    std::uniform_int_distribution<int> m(0, 15), b(0, 1);
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        Tablas t(200);
        for (int p = 0; p < 3; ++p) {
            std::vector<double> x(200);
            std::vector<uint8_t> mk(200);
            for (int i = 0; i < 200; ++i) {
                // Records 5, 42, 79 and so on lack a value in all three phases at once, which
                // gives records that cannot be listed for want of data.
                x[static_cast<size_t>(i)] = i % 37 == 5 ? X : v(azar);
                // About 3 records in 16 draw a mark, which may itself turn out to be 0.
                mk[static_cast<size_t>(i)] = static_cast<uint8_t>(m(azar) < 3 ? m(azar) : 0);
            }
            t.serie(x, p, mk);
        }
        fx::quality::ReglaTension r(tension(t, kTres, b(azar) == 1, true), {});
        r.filtro = {b(azar) == 1, b(azar) == 1, b(azar) == 1, b(azar) == 1};
        fx::quality::ModeloValores modelo;
        // The range starts and ends inside the 200 records, so a model that ignored either end
        // would give other records.
        modelo.Recontar(r, 10, 180);
        std::vector<int> pedidas;
        for (int i = 0; i < modelo.filas(); ++i)
            pedidas.push_back(i);
        // Shuffled requests make the walk change direction; in order it would only ever go
        // forward.
        std::shuffle(pedidas.begin(), pedidas.end(), azar);
        const std::vector<int> andadas = caminata(r, 10, 180, pedidas);
        for (size_t i = 0; i < pedidas.size(); ++i)
            ASSERT_EQ(modelo.registro(pedidas[i]), andadas[i]) << vuelta << " " << pedidas[i];
        // The row just past the last one must not exist for the walk either, which proves that the
        // model did not count too few.
        EXPECT_EQ(caminata(r, 10, 180, {modelo.filas()})[0], -1);
    }
}

// Widths in pixels become shares per mille that must add up to 1000, with rounding differences
// settled in the middle columns. Small moves leave the old shares alone, so they do not drift with
// every layout.
TEST(ColumnasValores, SharesAndWidths) {
    const std::vector<int32_t> cuarto(4, 250);
    std::vector<int32_t> c = cuarto;
    ActualizarPartes({100, 101, 98, 100}, c, cuarto);
    EXPECT_EQ(c, cuarto); // no share moved by more than 6 per mille
    // Of 385 pixels, 95 are 246.75 per mille and 100 are 259.74, which round to 247 three times
    // and 260.
    ActualizarPartes({95, 95, 95, 100}, c, cuarto);
    EXPECT_EQ(c, (std::vector<int32_t>{247, 246, 247, 260})); // 1001: column 1 gives one back
    c = cuarto;
    // Of 400 pixels, 95 are 237.5 and 115 are 287.5 per mille; the halves go down to 237 and 287,
    // two short of 1000. Columns count from 0.
    ActualizarPartes({95, 95, 95, 115}, c, cuarto);
    EXPECT_EQ(c, (std::vector<int32_t>{237, 238, 238, 287})); // 998: column 2, then 1
    // With no width at all there is nothing to divide by, so the defaults come back.
    ActualizarPartes({0, 0, 0, 0}, c, cuarto);
    EXPECT_EQ(c, cuarto);
    // Unbalance: thirds.
    std::vector<int32_t> u = {334, 333, 333};
    // Of 585 pixels the shares round to 344, 325 and 332, one too many, and column 1 gives it
    // back.
    ActualizarPartes({201, 190, 194}, u, {334, 333, 333}, 3);
    EXPECT_EQ(u, (std::vector<int32_t>{344, 324, 332}));
    // In both cases the widths add up to 596, four pixels under the 600 available.
    EXPECT_EQ(AplicarAnchos({334, 333, 333}, 600, 600, 0, {334, 333, 333}), (std::vector<int>{200, 198, 198}));
    EXPECT_EQ(AplicarAnchos(cuarto, 600, 600, 0), (std::vector<int>{149, 149, 149, 149}));
}

TEST(ColumnasValores, SettingsOverDefaults) {
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("CALIDAD");
    fx::quality::AjustesValores a{{250, 250, 250, 250}, true, true};
    // Reading with nothing stored also writes the defaults, which is what the two checks below
    // find.
    ASSERT_TRUE(fx::quality::LeerAjustesValores("TENSION", a));
    const fx::settings::Key k = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\CALIDAD");
    EXPECT_EQ(k.readDword("C4TENSION"), 250);
    EXPECT_EQ(k.readDword("VERNOOKTENSION"), 1);
    // A share stored above 1000 per mille is brought down to 1000 when read, not rejected.
    k.writeDword("C2TENSION", 5000);
    k.writeDword("VEROKTENSION", 0);
    ASSERT_TRUE(fx::quality::LeerAjustesValores("TENSION", a));
    EXPECT_EQ(a.cuotas[1], 1000);
    EXPECT_FALSE(a.verOk);
}

using fxtest::DriverFases;

TEST(ValoresFlicker, PhasesFromTheDrivers) {
    // Property 0 answers phase 0, property 1 answers no phase and property 2 answers phase 2.
    DriverFases d({0, -1, 2});
    Tablas t(1);
    t.entrada({});
    std::vector<int32_t> w(21, 0);
    for (int p = 0; p < 3; ++p)
        w.insert(w.end(), {0, p, d.handle()});
    int32_t ida = 0;
    {
        // The inner block destroys this driver, so the handle kept outside it no longer leads to
        // one. The lookup has to pass over it and still return the other phases.
        DriverFases muerto({0});
        ida = muerto.handle();
    }
    w.insert(w.end(), {0, 0, ida}); // a driver that is gone
    t.entrada(w);
    EXPECT_EQ(fx::quality::BuscarFasesFlicker(t.parametros, 0), (std::array<bool, 3>{true, false, true}));
    // Only two entries exist; an index past them gives no phases instead of failing.
    EXPECT_EQ(fx::quality::BuscarFasesFlicker(t.parametros, 3), (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(fx::quality::BuscarFasesFlicker(t.parametros, 9), (std::array<bool, 3>{false, false, false}));
}

TEST(ValoresFlicker, PltWindowsAndMarks) {
    // Plt limit 1.000, a window of 1800 s = 3 records of 600 s.
    Tablas t(6);
    t.entrada({});
    t.entrada({0, 95, 1000, 1800, 1});
    // The Plt is the cube root of the mean of the cubed Pst values. The window of record 3 holds
    // 1, 1 and 1.2: (1 + 1 + 1.728) / 3 = 1.2427, whose cube root is 1.075, shown as 1.08 and over
    // the limit.
    t.serie({1, 1, 1, 1.2, 1, 1}, 0, {0, 0, 0, 0, 0x01, 0});
    t.serie({1, 1, 1, 1, 1, 1}, 1, {0, 0, 0, 0, 0x01, 0});
    t.serie({1, 1, 1, 1, X, 1}, 2, {0, 0, 0, 0, 0x01, 0});
    fx::quality::EntradaFlicker e{&t.parametros, &t.valores, &t.tiempos, &t.marcas, 0, 0, 600, 0, 5, {true, true, true}};
    fx::quality::ReglaFlicker r(e, {});
    EXPECT_TRUE(r.filtro.eventos);
    std::vector<FilaValores> f = filas(r, 0, 5);
    // Records 0 and 1 lie before the first full window.
    ASSERT_EQ(f.size(), 4u);
    // Cells come in pairs, Plt then Pst, for each phase; row 0 is record 2, the first with three
    // records behind it.
    EXPECT_EQ(f[0].celdas, (std::vector<std::string>{"1.00", "1.00", "1.00", "1.00", "1.00", "1.00"})); // on the limit
    EXPECT_EQ(f[0].imagen, 0);
    EXPECT_EQ(f[1].celdas[0], "1.08 (*)");
    EXPECT_EQ(f[1].imagen, 1);
    EXPECT_EQ(f[2].celdas[0], "Marked");
    EXPECT_EQ(f[2].celdas[2], "Marked");
    EXPECT_EQ(f[2].celdas[4], "Marked");
    EXPECT_EQ(f[2].imagen, 5);
    // Record 5 carries no mark itself, but its window covers records 3 to 5 and so includes the
    // mark of record 4.
    EXPECT_EQ(f[3].celdas[0], "Marked");
    r.filtro.verOk = r.filtro.verNoOk = false;
    f = filas(r, 0, 5);
    ASSERT_EQ(f.size(), 2u); // the records whose three windows stop at marks
    // Without marks, a no-data Pst gives a partial window: OK, "Data not found" beside its Pst.
    r.filtro = {true, true, false, false};
    f = filas(r, 0, 5);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[2].celdas[4], "Data not found");
    EXPECT_EQ(f[2].celdas[5], "Data not found");
    // The missing value of record 4 still lies in this window, so the Plt is absent although the
    // record's own Pst is there.
    EXPECT_EQ(f[3].celdas[4], "Data not found");
    EXPECT_EQ(f[3].celdas[5], "1.00");
    for (const FilaValores& x : f)
        for (const std::string& c : x.celdas)
            EXPECT_NE(c, "Marked");
}

TEST(ValoresFlicker, NoPeriodListsNothing) {
    Tablas t(4);
    t.entrada({});
    t.entrada({0, 95, 1000, 1800, 0});
    t.serie({1, 1, 1, 1});
    // The record period is 0 here, so the 1800 s window cannot be turned into a number of records,
    // and nothing is listed.
    fx::quality::EntradaFlicker e{&t.parametros, &t.valores, &t.tiempos, &t.marcas, 0, 0, 0, 0, 3, {true, false, false}};
    fx::quality::ReglaFlicker r(e, {});
    EXPECT_TRUE(filas(r, 0, 3).empty());
}

// Harmonics: three phases of a distortion or of 2 orders per record.
struct Armonicos : Tablas {
    // One limit per harmonic order, used when single orders are judged instead of a distortion.
    double limites[2] = {3, 101};
    // The two blank entries put the harmonics parameters at index 2, where their rule reads them.
    Armonicos() : Tablas(1) {
        entrada({});
        entrada({});
        entrada({0, 95, 0, 0, 1});
    }
    // The input returned points into this object, the limits included, so the object must outlive
    // the rule. It also reads from the first series on, so a second call on the same object would
    // still give the first call's values. The mark goes into the L1 series only and covers all
    // three phases by its bits.
    fx::quality::EntradaArmonicos thd(const std::vector<double>& l1, const std::vector<double>& l2,
                                      const std::vector<double>& l3, uint8_t marca, double limite, int dec = 0) {
        serie(l1, 0, {marca});
        serie(l2, 1);
        serie(l3, 2);
        return {&parametros, &valores, &tiempos, &tiempos, &marcas, 0, 1, 0, 0, 0, limite, limites, 2, dec};
    }
};

TEST(ValoresArmonicos, CasesOfThePart) {
    struct Caso {
        double l1, l2, l3;
        uint8_t marca;
        double limite;
        bool eventos;
        bool conVer, sinVer; // listed with both boxes on, with both off
        std::vector<std::string> celdas;
        int imagen;
    };
    // Marks 0x0E flag all three phases and 0x04 flags L2 alone, which is not enough to keep the
    // record with both boxes off. With events ignored, the same 0x0E leaves plain good values. A
    // limit of 101 gives image 2, and such a record stays listed whatever the boxes say.
    const Caso casos[] = {
        {1, 1, 1, 0x0E, 5, true, true, true, {"Marked", "Marked", "Marked"}, 5},
        {1, 1, 1, 0x0E, 5, false, true, false, {"1.00", "1.00", "1.00"}, 0},
        {1, 1, 1, 0x04, 5, true, true, false, {"1.00", "Marked", "1.00"}, 5},
        {X, 6, 1, 0, 5, true, true, false, {"Data not found", "6.00 (*)", "1.00"}, 1},
        {X, X, X, 0, 5, true, false, false, {}, 0},
        {1, 1, 1, 0, 101, true, true, true, {"1.00", "1.00", "1.00"}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.l1 + c.l2 * 10 + c.marca * 100 + c.limite);
        Armonicos a;
        fx::quality::ReglaArmonicos r(a.thd({c.l1}, {c.l2}, {c.l3}, c.marca, c.limite), {});
        r.filtro.eventos = c.eventos;
        std::vector<FilaValores> f = filas(r, 0, 0);
        // Stops here on a wrong count, since the checks below read row 0.
        ASSERT_EQ(f.size(), c.conVer ? 1u : 0u);
        if (c.conVer) {
            EXPECT_EQ(f[0].celdas, c.celdas);
            EXPECT_EQ(f[0].imagen, c.imagen);
        }
        r.filtro.verOk = r.filtro.verNoOk = false;
        EXPECT_EQ(filas(r, 0, 0).size(), c.sinVer ? 1u : 0u);
    }
}

TEST(ValoresArmonicos, DecimalsAndOrderBlocks) {
    // The last argument is a setting and not a number of decimals: 0 prints two, 1 prints none and
    // 4 prints three.
    for (const auto& [registro, texto] : std::vector<std::pair<int, std::string>>{{0, "1.23"}, {1, "1"}, {4, "1.235"}}) {
        Armonicos a;
        fx::quality::ReglaArmonicos r(a.thd({1.23456}, {1}, {1}, 0, 5, registro), {});
        EXPECT_EQ(filas(r, 0, 0)[0].celdas[0], texto);
    }
    // Orders: 2 per record over 3 stamps; the L3 block is cut short.
    Armonicos a;
    // Three stamps and marks against six values: each record owns a block of two, and order 1
    // picks the second of each, so L1 reads 2, 4 and 6.
    a.n = 3;
    a.serie({1, 2, 1, 4, 1, 6}, 0);
    a.serie({1, 2, 1, 2, 1, 2}, 1);
    // Three values instead of six. The phase is dropped as a whole, even for record 0, whose order
    // 1 is there.
    a.serie({1, 2, 1}, 2);
    fx::quality::EntradaArmonicos e{&a.parametros, &a.valores, &a.tiempos, &a.tiempos, &a.marcas, 0, 0, 1, 0, 0, 101,
                                    a.limites, 2, 4};
    e.limites = a.limites;
    // The input holds a pointer to this array, so the change reaches the rule built next: order 1
    // is now judged against 3, and 4 and 6 are out.
    a.limites[1] = 3;
    fx::quality::ReglaArmonicos r(e, {});
    const std::vector<FilaValores> f = filas(r, 0, 2);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].celdas, (std::vector<std::string>{"2.00", "2.00", "Data not found"}));
    EXPECT_EQ(f[1].celdas, (std::vector<std::string>{"4.00 (*)", "2.00", "Data not found"}));
    EXPECT_EQ(f[2].imagen, 1);
    // With two orders in a block, only 0 and 1 are valid.
    e.orden = 2; // past each record's block
    fx::quality::ReglaArmonicos fuera(e, {});
    EXPECT_TRUE(filas(fuera, 0, 2).empty());
}

TEST(ValoresDesequilibrio, LimitMarksAndSecondColumn) {
    Tablas t(5);
    t.entrada({});
    t.entrada({});
    t.entrada({});
    // The limit is in tenths of a percent: 20 is 2.0 %, so 2 passes and 2.001 does not.
    t.entrada({0, 95, 20, 1});
    // Only this first series is judged. Record 2 lacks it and is not listed, even though the
    // second column has a 9 there; record 3 is within the limit but marked.
    t.serie({2, 2.001, X, 1, X}, 0, {0, 0, 0, 0x02, 0});
    t.serie({9, 9, 9, 9, X});
    fx::quality::ReglaDesequilibrio r({&t.parametros, &t.valores, &t.tiempos, &t.marcas, 0}, {});
    EXPECT_TRUE(r.filtro.eventos);
    std::vector<FilaValores> f = filas(r, 0, 4);
    ASSERT_EQ(f.size(), 3u); // records without the judged value are listed only when marked
    EXPECT_EQ(f[0].celdas, (std::vector<std::string>{"2.000", "9.000"}));
    EXPECT_EQ(f[0].imagen, 0);
    EXPECT_EQ(f[1].celdas, (std::vector<std::string>{"2.001 (*)", "9.000"}));
    EXPECT_EQ(f[1].imagen, 1);
    EXPECT_EQ(f[2].celdas, (std::vector<std::string>{"Marked", "9.000"}));
    EXPECT_EQ(f[2].imagen, 5);
    r.filtro.verOk = r.filtro.verNoOk = false;
    EXPECT_EQ(filas(r, 0, 4).size(), 1u);
    // With marks ignored, record 3 shows its value and is listed as a good one.
    r.filtro = {true, true, false, false};
    f = filas(r, 0, 4);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[2].celdas[0], "1.000");
}

TEST(ExportacionTexto, BytesOfAPage) {
    const std::vector<std::vector<std::string>> filas = {
        {"Variable", "Tensión", "10.5"},
        {"(*) X (L1)", "230.45", "-1.5"},
        {"(?) Y", "12.5 (*)", "a;\"b\""},
        {"", "1,5", "Marked"},
    };
    // The text comes in as UTF-8 and leaves with one byte per accented letter. A number takes the
    // chosen decimal sign and loses its trailing "(*)", while "-1.5" stays as it is. A cell
    // holding the separator or quotes is quoted, with its inner quotes doubled.
    EXPECT_EQ(fx::quality::LineasExportadas(filas, ';', ','),
              "Variable;Tensi\xF3n;10,5\r\n"
              "(*) X (L1);230,45;-1.5\r\n"
              "(?) Y;12,5;\"a;\"\"b\"\"\"\r\n"
              ";1,5;Marked\r\n");
    // Equal separators: a number that takes the separator is quoted, so the columns stay.
    EXPECT_EQ(fx::quality::LineasExportadas({{"1.5", "x"}}, ',', ','), "\"1,5\",x\r\n");
    // The conversion works both ways, so a comma becomes a point if that is the sign asked for.
    // Text with two points is not a number and is left alone.
    EXPECT_EQ(fx::quality::TextoExportable("2,5", '.'), "2.5");
    EXPECT_EQ(fx::quality::TextoExportable("1.2.3", ','), "1.2.3");

    fxtest::TempDir d;
    // The old content is longer than the new, so any of it left behind after the write would show
    // up in the comparison.
    fxtest::writeText(d / "a.txt", "old old old old\r\n");
    std::string error;
    ASSERT_TRUE(fx::quality::EscribirExportacion((d / "a.txt").string(), {{"a", "b"}}, ';', ',', &error));
    EXPECT_EQ(fxtest::readText(d / "a.txt"), "a;b\r\n");
    // The folder does not exist, so the file cannot be opened; the call returns false and fills in
    // the error text.
    EXPECT_FALSE(fx::quality::EscribirExportacion((d / "no" / "a.txt").string(), {{"a"}}, ';', ',', &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
