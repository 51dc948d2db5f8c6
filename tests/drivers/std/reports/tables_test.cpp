// Which report tables a file gets, in which order, and how they are laid out.
#include "tests/drivers/std/reports/informestest.h"

#include "drivers/std/reader/TFileSTD.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

using namespace informestest;
using fx::stdfile::CasillaInforme;
using fx::stdfile::TablaInforme;

namespace {

using Enteros = std::vector<int32_t>;

std::vector<std::string> nombres(Cargado& c) {
    std::vector<std::string> n;
    for (int i = 0; i < c.informes.DameNumeroTablas(); ++i)
        n.push_back(nombre(c, i));
    return n;
}

// Row comes before column here, as in Casilla, while celda and etiqueta take the column first. A
// swapped pair still compiles, since all are int.
const CasillaInforme& casilla(const Cargado& c, int tabla, int g, int f, int col) {
    const TablaInforme* t = c.informes.DameTabla(tabla);
    EXPECT_NE(t, nullptr);
    return t->Casilla(g, f, col);
}

// Count and characteristics, page and property of a cell.
struct Celda {
    Enteros caracteristicas;
    int pagina, propiedad;
    bool operator==(const Celda&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Celda& c) {
    o << "(";
    for (int x : c.caracteristicas)
        o << x << " ";
    return o << ") " << c.pagina << "/" << c.propiedad;
}
Celda celda(Cargado& c, int tabla, int g, int col, int f) {
    // Joins two sources: page and property straight from the built table, and the characteristics
    // as the command answers them.
    const CasillaInforme& x = casilla(c, tabla, g, f, col);
    return {caracteristicas(c, tabla, g, col, f), x.pagina, x.propiedad};
}

// One case: the file's scalar codes and array sub-codes, and the table names expected, in order.
// An empty tablas means that the file gets no table.
struct Existencia {
    const char* caso;
    std::vector<int> codigos;
    std::vector<int> arrays;
    bool todas; // TODASTABLAS
    std::vector<std::string> tablas;
};

// Without this gtest would print the parameter as raw bytes.
void PrintTo(const Existencia& e, std::ostream* o) { *o << e.caso; }

class TablasPresentes : public testing::TestWithParam<Existencia> {};

TEST_P(TablasPresentes, NombresEnOrdenDeCodigo) {
    const Existencia& e = GetParam();
    // The setting must be written before cargar, because the tables keep the settings of their
    // load. Cases with todas false write nothing and count on it not being set.
    if (e.todas)
        ajuste("TODASTABLAS", 1);
    Cargado c = cargar(fichero(e.codigos, {}, e.arrays));
    EXPECT_EQ(nombres(c), e.tablas);
}

// Codes 4, 104 and 204 are the average, maximum and minimum of one quantity, so each brings its
// own table, in table order and not in the file's. Array sub-codes 0 and 5 bring phases 1 and 3;
// 143 adds the neutral table beside them but gives none alone. Energy, flicker and unbalance show
// up only with TODASTABLAS. gtest builds the test names from caso, so it must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    InformeTablas, TablasPresentes,
    testing::Values(
        Existencia{"solo_energia", {46, 47}, {}, false, {}},
        Existencia{"solo_energia_todas", {46, 47}, {}, true, {"Energy"}},
        Existencia{"tension_y_calidad", {4, 85}, {}, false, {"Average", "Quality values"}},
        Existencia{"tres_valores", {204, 104, 4}, {}, false, {"Average", "Maximum", "Minimum"}},
        // Frequency and distortion feed only the first of the three tables whose slots they hold.
        Existencia{"frecuencia_media_y_maxima", {44, 144}, {}, false, {"Average"}},
        Existencia{"thd_maxima", {153}, {}, false, {"Maximum"}},
        Existencia{"flicker_desequilibrio", {63, 800, 801}, {}, false, {}},
        Existencia{"flicker_desequilibrio_todas", {63, 800, 801}, {}, true, {"Flicker table", "Unbalance"}},
        Existencia{"armonicos_registrados", {551, 701}, {}, false, {"Harmonics table phase 2"}},
        Existencia{"ondas", {}, {0, 5, 143}, false,
                   {"Harmonics table phase 1", "Harmonics table phase 3", "Neutral current harmonics table"}},
        Existencia{"solo_onda_neutro", {}, {143}, false, {}},
        Existencia{"continua", {1101}, {}, false, {"DC"}},
        Existencia{"registros", {826}, {}, false, {"All registers"}},
        Existencia{"registros_sin_eventos", {855}, {}, false, {"Registers without events"}},
        Existencia{"contadores_de_registros", {877}, {}, false, {"All registers", "Registers without events"}}),
    [](const auto& info) { return std::string(info.param.caso); });

TEST(InformeTablas, FicheroDeEnergiaConTodasLasTablasEsLaPlantillaDeEnergia) {
    Cargado sin = cargar(fichero({46, 47}));
    EXPECT_EQ(sin.informes.DameNumeroTablas(), 0);
    // The missing setting is created as 0.
    auto clave = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    EXPECT_EQ(clave.readDword("TODASTABLAS"), 0);

    ajuste("TODASTABLAS", 1);
    Cargado c = cargar(fichero({46, 47}));
    ASSERT_EQ(c.informes.DameNumeroTablas(), 1);
    // Table code 3 is at position 0, since no table of a lower code is there.
    EXPECT_EQ(c.informes.TransformarTabla(3), 0);
    // Laid out for the Average table first, then again as the energy table: its three groups only.
    EXPECT_EQ(grupos(c, 0), 3);
    EXPECT_EQ(columnas(c, 0, 0), (Enteros{50, 50}));
    EXPECT_EQ(columnas(c, 0, 2), (Enteros{25, 25, 25, 25}));
    EXPECT_EQ(filas(c, 0, 2), (Enteros{3, 3, 3}));
    EXPECT_EQ(etiqueta(c, 0, 0, 0, 0), "Date");
    EXPECT_EQ(etiqueta(c, 0, 0, 1, 0), "Period");
    EXPECT_EQ(celda(c, 0, 0, 1, 0), (Celda{{0, 2, 2}, -2, 3}));
    EXPECT_EQ(etiqueta(c, 0, 2, 1, 0), "Active");
    EXPECT_EQ(celda(c, 0, 2, 1, 0), (Celda{{0, 1, 0, 1300}, -1, -1}));
    EXPECT_EQ(celda(c, 0, 2, 3, 0), (Celda{{0, 1, 0, 1301}, -1, -1}));
    // Column 4 was a heading of the Average layout; the energy layout empties it.
    EXPECT_EQ(celda(c, 0, 2, 4, 0), (Celda{{0, 0, 0}, -1, -1}));
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 1), "Energy");
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 2), "Energy-");
    // Codes 46 and 47 share page 0 as properties 0 and 1, so the cells of Energy and Energy-
    // differ only in the property.
    EXPECT_EQ(celda(c, 0, 2, 1, 1), (Celda{{1, 1, 7, 300}, 0, 0}));
    EXPECT_EQ(celda(c, 0, 2, 1, 2), (Celda{{1, 1, 7, 300}, 0, 1}));
    EXPECT_EQ(celda(c, 0, 2, 2, 1), (Celda{{0, 0, 0}, -1, -1}));
}

TEST(InformeTablas, TransformarTablaCuentaLasTablasDeCodigoMenor) {
    Cargado c = cargar(fichero({4, 85}));
    // TransformarTabla turns a table code into a position by counting the lower codes present.
    // Quality values has code 4 and only Average is below it, giving 1.
    EXPECT_EQ(c.informes.DameNumeroTablas(), 2);
    EXPECT_EQ(c.informes.TransformarTabla(4), 1);
    EXPECT_EQ(c.informes.TransformarTabla(0), 0);
    // 1000 is special: it gives the number of tables, 2 here and 0 once emptied, where a code
    // whose table is not there gives -1.
    EXPECT_EQ(c.informes.TransformarTabla(1000), 2);
    for (int codigo : {1, 3, 14, 15, 999, -1, -1000})
        EXPECT_EQ(c.informes.TransformarTabla(codigo), -1) << codigo;

    ajuste("TODASTABLAS", 1);
    // Table codes 0, 3 and 14 are present, so 14 goes to position 2, while 13 has no table.
    Cargado d = cargar(fichero({4, 46, 851}));
    EXPECT_EQ(nombres(d), (std::vector<std::string>{"Average", "Energy", "Registers without events"}));
    EXPECT_EQ(d.informes.TransformarTabla(14), 2);
    EXPECT_EQ(d.informes.TransformarTabla(13), -1);

    d.informes.Vaciar();
    EXPECT_EQ(d.informes.DameNumeroTablas(), 0);
    EXPECT_EQ(d.informes.TransformarTabla(0), -1);
    EXPECT_EQ(d.informes.TransformarTabla(1000), 0);
}

TEST(InformeTablas, FilaDeTensionTrasLasTensionesCompuestas) {
    // Phase voltages only: "Voltage" is row 1, with the calculated three-phase voltage.
    Cargado c = cargar(fichero({4, 5, 6}));
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 1), "Voltage");
    EXPECT_EQ(celda(c, 0, 2, 0, 1), (Celda{{0, 0, 0, 1101}, -1, -1}));
    // Columns 1 to 3 are the phases, properties 0 to 2; the calculated value follows as property 3
    // in column 4, with a 2 in place of the leading 1.
    EXPECT_EQ(celda(c, 0, 2, 1, 1), (Celda{{1, 1, 0}, 0, 0}));
    EXPECT_EQ(celda(c, 0, 2, 3, 1), (Celda{{1, 1, 0}, 0, 2}));
    EXPECT_EQ(celda(c, 0, 2, 4, 1), (Celda{{2, 1, 0}, 0, 3}));
    // The heading counts as a row: one heading and one quantity make 2.
    EXPECT_EQ(filas(c, 0, 2), (Enteros{2, 2, 2}));
    EXPECT_EQ(etiqueta(c, 0, 2, 1, 0), "Phase 1");
    EXPECT_EQ(etiqueta(c, 0, 2, 4, 0), "Phase III");
    EXPECT_EQ(celda(c, 0, 2, 0, 0), (Celda{{0, 1, 0}, -1, -1}));

    // With compound voltages "Comp. Voltage" comes first and "Voltage" is row 2.
    Cargado d = cargar(fichero({0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(etiqueta(d, 0, 2, 0, 1), "Comp. Voltage");
    EXPECT_EQ(etiqueta(d, 0, 2, 0, 2), "Voltage");
    // The compound voltages take the first places on the page, so the voltage of phase 1 moves
    // from property 0 to 4.
    EXPECT_EQ(celda(d, 0, 2, 1, 2), (Celda{{1, 1, 0}, 0, 4}));
    EXPECT_EQ(filas(d, 0, 2), (Enteros{3, 3, 3}));
}

TEST(InformeTablas, FilasDeLasTablasDeMaximosYMinimos) {
    // Currents and power factors of the Minimum table; the Average-only rows never show there.
    Cargado c = cargar(fichero({208, 209, 236, 803, 1229}));
    ASSERT_EQ(nombres(c), (std::vector<std::string>{"Average", "Minimum"}));
    EXPECT_EQ(etiqueta(c, 1, 2, 0, 1), "Current");
    EXPECT_EQ(celda(c, 1, 2, 0, 1), (Celda{{0, 0, 0, 1100}, -1, -1}));
    // Pages: 0 minimum current, 1 minimum power factor, 2 the counters, 3 the K factors.
    EXPECT_EQ(celda(c, 1, 2, 1, 1), (Celda{{1, 1, 0, 100}, 0, 0}));
    EXPECT_EQ(celda(c, 1, 2, 2, 1), (Celda{{1, 1, 0, 100}, 0, 1}));
    EXPECT_EQ(etiqueta(c, 1, 2, 0, 2), "Power factor");
    EXPECT_EQ(celda(c, 1, 2, 1, 2), (Celda{{1, 1, 6}, 1, 0}));
    EXPECT_EQ(filas(c, 1, 2), (Enteros{3, 3, 3}));
    // The Average table holds the counters and the K factor (category 79).
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 1), "Bad 10 cycles (EVQ condition)");
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 2), "K Factor");
    // Code 1229 lands in column 3, though its property is 0 because it is alone on its page: the
    // column comes from the code, not from the property.
    EXPECT_EQ(celda(c, 0, 2, 3, 2), (Celda{{1, 1, 6}, 3, 0}));
}

TEST(InformeTablas, DemandaMaximaSegunLaMagnitudDeLaCabecera) {
    struct Caso {
        int unidades; // header code 391
        Celda etiqueta, valor;
    };
    // The file holds the same variable, 817, in each case, so the value stays at 0/0 and only the
    // header changes the characteristics. 12 gives 1200 on the label and 200 on the value, 8 gives
    // 1100 and 100; 4 has 1101 on the label and no fourth number on the value; 46 and 36 leave the
    // label without a fourth number.
    for (const Caso& k : {Caso{12, {{0, 0, 0, 1200}, -1, -1}, {{1, 1, 0, 200}, 0, 0}},
                          Caso{8, {{0, 0, 0, 1100}, -1, -1}, {{1, 1, 0, 100}, 0, 0}},
                          Caso{4, {{0, 0, 0, 1101}, -1, -1}, {{1, 1, 0}, 0, 0}},
                          Caso{46, {{0, 0, 0}, -1, -1}, {{1, 1, 7, 300}, 0, 0}},
                          Caso{36, {{0, 0, 0}, -1, -1}, {{1, 1, 6}, 0, 0}}}) {
        Cargado c = cargar(fichero({817}, {cab(391, k.unidades)}));
        EXPECT_EQ(etiqueta(c, 0, 2, 0, 1), "Maximum demand") << k.unidades;
        EXPECT_EQ(celda(c, 0, 2, 0, 1), k.etiqueta) << k.unidades;
        EXPECT_EQ(celda(c, 0, 2, 1, 1), k.valor) << k.unidades;
    }
}

TEST(InformeTablas, ContadoresFueraDeLimitesSoloConLaOpcion) {
    Cargado sin = cargar(fichero({806, 809}));
    // Code 806 gets no row without the setting, so 809 moves up to row 1.
    EXPECT_EQ(etiqueta(sin, 0, 2, 0, 1), "150 cycles (EVQ condition)");
    EXPECT_EQ(filas(sin, 0, 2), (Enteros{2, 2, 2}));

    ajuste("OUTOFLIMITS", 1);
    Cargado con = cargar(fichero({806, 809}));
    EXPECT_EQ(etiqueta(con, 0, 2, 0, 1), "Bad 10 cycles (Bad voltage)");
    EXPECT_EQ(etiqueta(con, 0, 2, 0, 2), "150 cycles (EVQ condition)");
}

// Expected group 4 of a file: label and value columns in pairs. Empty anchos means that the group
// is not there.
struct Laterales {
    const char* caso;
    std::vector<int> codigos;
    Enteros anchos;
    std::vector<std::string> etiquetas;
};

void PrintTo(const Laterales& e, std::ostream* o) { *o << e.caso; }

class ValoresLaterales : public testing::TestWithParam<Laterales> {};

TEST_P(ValoresLaterales, ParesDeEtiquetaYValor) {
    const Laterales& e = GetParam();
    Cargado c = cargar(fichero(e.codigos));
    // Without side values the table ends at group 2, so there is no group 4 to compare.
    if (e.anchos.empty()) {
        EXPECT_EQ(grupos(c, 0), 3);
        return;
    }
    EXPECT_EQ(grupos(c, 0), 5);
    // Each pair gets an equal share of 100, two thirds for the label and one for the value,
    // rounded down: one pair has 66 and 33, two have 33 and 16, three 22 and 11, four 16 and 8.
    EXPECT_EQ(columnas(c, 0, 4), e.anchos);
    EXPECT_EQ(filas(c, 0, 4), (Enteros{1, 1, 1}));
    // Labels stand in the even columns, so label i is in column 2 * i.
    for (size_t i = 0; i < e.etiquetas.size(); ++i)
        EXPECT_EQ(etiqueta(c, 0, 4, int(2 * i), 0), e.etiquetas[i]) << i;
}

// The pairs come in a fixed order, frequency, In, Vn-g, campaign, however the codes are listed:
// {312, 1015, 59, 44} still starts with the frequency. Codes 44 and 55 each give a frequency.
INSTANTIATE_TEST_SUITE_P(
    InformeTablas, ValoresLaterales,
    testing::Values(Laterales{"ninguno", {4}, {}, {}},
                    Laterales{"frecuencia", {44}, {66, 33}, {"Frequency (Hz)"}},
                    Laterales{"frecuencia_de_55", {55}, {66, 33}, {"Frequency (Hz)"}},
                    Laterales{"frecuencia_y_neutro", {44, 59}, {33, 16, 33, 16}, {"Frequency (Hz)", "In"}},
                    Laterales{"tres", {59, 44, 1015}, {22, 11, 22, 11, 22, 11}, {"Frequency (Hz)", "In", "Vn-g"}},
                    Laterales{"cuatro", {312, 1015, 59, 44}, {16, 8, 16, 8, 16, 8, 16, 8},
                              {"Frequency (Hz)", "In", "Vn-g", "Active campaign"}}),
    [](const auto& info) { return std::string(info.param.caso); });

TEST(InformeTablas, CeldasDeLosValoresLaterales) {
    // Pages: 0 voltage, 1 maximum voltage, 2 current, 3 maximum current, 4 frequency, 5 and 6 the calculated
    // apparent powers, 7 campaigns.
    Cargado c = cargar(fichero({4, 1015, 104, 8, 59, 108, 159, 44, 144, 312}));
    ASSERT_EQ(nombres(c), (std::vector<std::string>{"Average", "Maximum"}));
    // Frequency, In, Vn-g and the campaign in the Average table.
    EXPECT_EQ(celda(c, 0, 4, 0, 0), (Celda{{0, 0, 0}, -1, -1}));
    // Values stand in the odd columns. 44 and 144 share page 4, so the Average table reads
    // property 0 and the Maximum table property 1.
    EXPECT_EQ(celda(c, 0, 4, 1, 0), (Celda{{0, 1, 201}, 4, 0}));
    EXPECT_EQ(celda(c, 0, 4, 2, 0), (Celda{{0, 0, 0, 1100}, -1, -1}));
    // Codes 59 and 1015 come second on the pages of 8 and 4, hence property 1 here and for Vn-g
    // below.
    EXPECT_EQ(celda(c, 0, 4, 3, 0), (Celda{{0, 1, 0, 100}, 2, 1}));
    EXPECT_EQ(celda(c, 0, 4, 4, 0), (Celda{{0, 0, 0, 1101}, -1, -1}));
    EXPECT_EQ(celda(c, 0, 4, 5, 0), (Celda{{0, 1, 201}, 0, 1}));
    EXPECT_EQ(celda(c, 0, 4, 7, 0), (Celda{{0, 1, 201}, 7, 0}));
    // The Maximum table's frequency counts the Average table's, which shows one in the same place.
    EXPECT_EQ(columnas(c, 1, 4), (Enteros{33, 16, 33, 16}));
    EXPECT_EQ(celda(c, 1, 4, 1, 0), (Celda{{0, 1, 201}, 4, 1}));
    EXPECT_EQ(celda(c, 1, 4, 3, 0), (Celda{{0, 1, 0, 100}, 3, 1}));
}

TEST(InformeTablas, SufijosDelPorcentajeDeDistribucion) {
    Cargado c = cargar(fichero({826, 827, 829, 847, 877}, {cab(477, 95)}));
    ASSERT_EQ(nombres(c), (std::vector<std::string>{"All registers", "Registers without events"}));
    EXPECT_EQ(grupos(c, 0), 7);
    EXPECT_EQ(etiqueta(c, 0, 2, 1, 0), "Absolute minimum");
    // Header code 477 holds the percentage p: the low heading shows 100 - p and the high one p, so
    // 95 gives 5 and 95.
    EXPECT_EQ(etiqueta(c, 0, 2, 2, 0), "Low percentage [5 %]");
    EXPECT_EQ(etiqueta(c, 0, 2, 3, 0), "Hight percentage [95 %]");
    EXPECT_EQ(etiqueta(c, 0, 2, 4, 0), "Absolute maximum");
    EXPECT_EQ(etiqueta(c, 0, 4, 0, 0), "95 %");
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 1), "Frequency (Hz)");
    EXPECT_EQ(celda(c, 0, 2, 2, 1), (Celda{{1, 1, 0}, 0, 0}));
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 2), "Voltage L1");
    EXPECT_EQ(celda(c, 0, 2, 0, 2), (Celda{{0, 0, 0, 1101}, -1, -1}));
    EXPECT_EQ(filas(c, 0, 2), (Enteros{3, 3, 3}));
    // No Plt, Pst or THD: the group has no rows at all.
    EXPECT_EQ(filas(c, 0, 4), (Enteros{0, 0, 0}));
    EXPECT_EQ(columnas(c, 0, 6), (Enteros{33, 16, 33, 16}));
    EXPECT_EQ(etiqueta(c, 0, 6, 0, 0), "Imbalance [95 %]");
    EXPECT_EQ(celda(c, 0, 6, 1, 0), (Celda{{0, 1, 201}, 2, 0}));
    EXPECT_EQ(etiqueta(c, 0, 6, 2, 0), "Total number of registers");
    EXPECT_EQ(celda(c, 0, 6, 3, 0), (Celda{{0, 1, 201}, 3, 0}));
    // The table of registers without events has nothing of its own.
    EXPECT_EQ(filas(c, 1, 2), (Enteros{0, 0, 0}));
    // Without pairs there are no widths: the answer is still one value, but an empty one.
    EXPECT_EQ(columnas(c, 1, 6), Enteros{});

    // With 100 or 0 the suffixes go; the heading of group 4 is the suffix alone, so it becomes
    // empty.
    for (int p : {100, 0}) {
        Cargado d = cargar(fichero({826, 847}, {cab(477, p)}));
        EXPECT_EQ(etiqueta(d, 0, 2, 2, 0), "Low percentage") << p;
        EXPECT_EQ(etiqueta(d, 0, 2, 3, 0), "Hight percentage") << p;
        EXPECT_EQ(etiqueta(d, 0, 4, 0, 0), "") << p;
        EXPECT_EQ(etiqueta(d, 0, 6, 0, 0), "Imbalance") << p;
    }
}

// The tables are made when first read, but with the settings of their load: choices made later change neither
// which tables there are nor the units their labels were written with.
TEST(InformeTablas, LasTablasSonLasDeLosAjustesDeSuCarga) {
    ajuste("TODASTABLAS", 1);
    ajuste("UNIDADV", 4);
    Cargado c = cargar(fichero({60, 63, 64, 70, 81}));
    // Both settings change after the load but before nombres makes the first read. The old values
    // must still hold: the table is there, and its label keeps the kV it had with UNIDADV at 4.
    ajuste("TODASTABLAS", 0);
    ajuste("UNIDADV", 3);
    ASSERT_EQ(nombres(c), (std::vector<std::string>{"Flicker table"}));
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 1), "Voltage (kV)");
    Cargado d = cargar(fichero({60, 63, 64, 70, 81}));
    EXPECT_TRUE(nombres(d).empty());
}

TEST(InformeTablas, TablaDeFlicker) {
    ajuste("TODASTABLAS", 1);
    Cargado c = cargar(fichero({60, 63, 64, 70, 81}, {cab(320, 3)}));
    ASSERT_EQ(nombres(c), (std::vector<std::string>{"Flicker table"}));
    EXPECT_EQ(grupos(c, 0), 7);
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 1), "Voltage (kV)");
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 2), "Flicker (Pst)");
    EXPECT_EQ(celda(c, 0, 2, 2, 2), (Celda{{1, 1, 6}, 1, 1}));
    // The P's rows are all there, empty where the file has no code.
    EXPECT_EQ(filas(c, 0, 4), (Enteros{6, 6, 6}));
    EXPECT_EQ(etiqueta(c, 0, 4, 0, 1), "P0.1");
    EXPECT_EQ(etiqueta(c, 0, 4, 0, 2), "P1");
    EXPECT_EQ(celda(c, 0, 4, 1, 1), (Celda{{0, 0, 0}, -1, -1}));
    // Code 70 is the only P in the file: P1 in column 2, as property 0 because it is alone on its
    // page.
    EXPECT_EQ(celda(c, 0, 4, 2, 2), (Celda{{1, 1, 6}, 2, 0}));
    EXPECT_EQ(etiqueta(c, 0, 4, 0, 5), "P50");
    EXPECT_EQ(etiqueta(c, 0, 6, 0, 0), "Energy");
    EXPECT_EQ(celda(c, 0, 6, 0, 0), (Celda{{0, 0, 0, 1300}, -1, -1}));
    EXPECT_EQ(celda(c, 0, 6, 1, 0), (Celda{{1, 1, 7, 300}, 3, 0}));

    // With no P and no energy, groups 3 to 6 are not made.
    Cargado d = cargar(fichero({60}));
    EXPECT_EQ(grupos(d, 0), 3);
}

TEST(InformeTablas, TablasDeArmonicosDemandaDesequilibrioYContinua) {
    ajuste("TODASTABLAS", 1);
    // The codes are given out of order; the tables still come in the order of their own codes.
    // Array 1 brings phase 2.
    Cargado c = cargar(fichero({801, 800, 1000, 1201, 1002}, {}, {1}));
    ASSERT_EQ(nombres(c), (std::vector<std::string>{"Harmonics table phase 2", "DC", "Maximum demand", "Unbalance"}));
    // Harmonics of phase 2: the series of page 13000 for phase index 1.
    EXPECT_EQ(grupos(c, 0), 6);
    // The three numbers differ here, unlike the equal ones of the plain groups: the last two, 1
    // and 14, add up to the 15 rows.
    EXPECT_EQ(filas(c, 0, 5), (Enteros{15, 1, 14}));
    EXPECT_EQ(columnas(c, 0, 3), (Enteros{28, 22, 28, 22}));
    EXPECT_EQ(celda(c, 0, 2, 0, 0), (Celda{{0, 0, 0}, -100, -2}));
    // 7001 is 7000 plus phase index 1. The currents start 3 higher, so 2004 below is 2003 + 1 and
    // 5004 is 5003 + 1.
    EXPECT_EQ(celda(c, 0, 3, 0, 0), (Celda{{0, 0, 6}, 13000, 7001}));
    EXPECT_EQ(celda(c, 0, 3, 3, 1), (Celda{{0, 0, 6}, 13000, 2004}));
    // On page -3 the property is the phase index, 1 here and 6 for the neutral in the next test.
    EXPECT_EQ(celda(c, 0, 5, 0, 0), (Celda{{0, 2, 17}, -3, 1}));
    EXPECT_EQ(celda(c, 0, 5, 4, 0), (Celda{{0, 2, 4}, 13000, 5004}));
    EXPECT_EQ(celda(c, 0, 5, 5, 0), (Celda{{0, 2, 5}, 13000, 8004}));
    EXPECT_EQ(etiqueta(c, 0, 4, 1, 0), "Amplitude (%)");
    // \xBA is a single byte, the ordinal sign in Windows-1252, so the label is not UTF-8. A hex
    // escape runs on for as long as hex digits follow; the closing bracket ends it here.
    EXPECT_EQ(etiqueta(c, 0, 4, 5, 0), "Disphase (\xBA)");
    EXPECT_EQ(etiqueta(c, 0, 3, 1, 1), "Disphase (\xBA):");
    // DC. Pages: 0 unbalance, 1 the harmonics summary, 2 DC.
    EXPECT_EQ(etiqueta(c, 1, 2, 1, 0), "Instantaneous");
    EXPECT_EQ(etiqueta(c, 1, 2, 0, 1), "DC-1");
    EXPECT_EQ(celda(c, 1, 2, 1, 1), (Celda{{1, 1, 0}, 2, 0}));
    EXPECT_EQ(etiqueta(c, 1, 2, 0, 2), "DC-2");
    EXPECT_EQ(celda(c, 1, 2, 3, 2), (Celda{{1, 1, 0}, 2, 1}));
    // Maximum demand: its texts, in the date cell and in group 2. Its place was laid out for the Maximum table
    // first, whose period cell stays, without a label.
    EXPECT_EQ(celda(c, 2, 0, 0, 0), (Celda{{0, 2, 1}, 1525, 1525}));
    EXPECT_EQ(celda(c, 2, 2, 0, 0), (Celda{{0, 2, 51}, 1525, 1525}));
    EXPECT_EQ(etiqueta(c, 2, 0, 1, 0), "");
    EXPECT_EQ(celda(c, 2, 0, 1, 0), (Celda{{0, 2, 2}, -2, 3}));
    // Unbalance.
    EXPECT_EQ(etiqueta(c, 3, 2, 1, 0), "Kd (%)");
    EXPECT_EQ(etiqueta(c, 3, 2, 0, 1), "Unbalance");
    EXPECT_EQ(etiqueta(c, 3, 0, 1, 0), "Period");
    EXPECT_EQ(celda(c, 3, 2, 2, 1), (Celda{{0, 1, 0}, 0, 1}));
    EXPECT_EQ(columnas(c, 3, 2), (Enteros{33, 33, 34}));
    EXPECT_EQ(filas(c, 3, 2), (Enteros{2, 2, 2}));
}

TEST(InformeTablas, TablaDeArmonicosDelNeutro) {
    Cargado c = cargar(fichero({}, {}, {0, 143}));
    ASSERT_EQ(nombres(c), (std::vector<std::string>{"Harmonics table phase 1", "Neutral current harmonics table"}));
    EXPECT_EQ(grupos(c, 1), 5);
    // This table has one group fewer than a phase's, so its group 2 matches group 3 there, and 4
    // matches 5. The neutral's properties are 6 above the base: 7006, 2006, 8006.
    EXPECT_EQ(celda(c, 1, 2, 0, 0), (Celda{{0, 0, 6}, 13000, 7006}));
    EXPECT_EQ(celda(c, 1, 2, 1, 1), (Celda{{0, 0, 6}, 13000, 2006}));
    EXPECT_EQ(celda(c, 1, 4, 0, 0), (Celda{{0, 2, 17}, -3, 6}));
    EXPECT_EQ(celda(c, 1, 4, 2, 0), (Celda{{0, 2, 5}, 13000, 8006}));
    EXPECT_EQ(etiqueta(c, 1, 3, 0, 0), "Harmonic");
    EXPECT_EQ(etiqueta(c, 1, 2, 1, 1), "Disphase (\xBA):");
    EXPECT_EQ(filas(c, 1, 4), (Enteros{15, 1, 14}));
}

TEST(InformeTablas, SoloSeReservanLasTablasQueElFicheroTiene) {
    Cargado c = cargar(fichero({4}));
    EXPECT_EQ(c.informes.DameNumeroTablas(), 1);
    // Positions outside the built tables give a null pointer, below 0 as well as past the end.
    EXPECT_NE(c.informes.DameTabla(0), nullptr);
    EXPECT_EQ(c.informes.DameTabla(1), nullptr);
    EXPECT_EQ(c.informes.DameTabla(-1), nullptr);
}

} // namespace

TEST(ReportTables, AverageRowsPastTheNineteenthGoOnInGroupThree) {
    // Every row of the Average table: 22 rows, of which group 2 holds the headings and 19.
    ajuste("OUTOFLIMITS", 1);
    // The setting is needed to reach 22 rows, because without it code 806 has none. They split
    // into 19 in group 2 and 3 in group 3.
    Cargado c = cargar(fichero({0, 1, 2, 4, 5, 6, 56, 57, 58, 1006, 1007, 1008, 8, 9, 10, 1009, 1010, 1011, 12, 13,
                                20, 21, 28, 29, 36, 37, 52, 53, 54, 1012, 1013, 1014, 803, 806, 809, 812, 817,
                                1029, 44}));
    EXPECT_EQ(filas(c, 0, 2), (Enteros{20, 20, 20}));
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 1), "Comp. Voltage");
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 19), "150 cycles (EVQ condition)");
    EXPECT_EQ(grupos(c, 0), 5);
    // The rows that went on keep the widths of group 2, so the columns line up.
    EXPECT_EQ(columnas(c, 0, 3), columnas(c, 0, 2));
    EXPECT_EQ(filas(c, 0, 3), (Enteros{3, 3, 3}));
    // There is no heading row here: row 20 of the list is row 0 of this group, and 3 rows mean 3
    // quantities.
    EXPECT_EQ(etiqueta(c, 0, 3, 0, 0), "150 cycles (Bad voltage)");
    EXPECT_EQ(etiqueta(c, 0, 3, 0, 1), "Maximum demand");
    EXPECT_EQ(etiqueta(c, 0, 3, 0, 2), "K Factor");
    EXPECT_EQ(celda(c, 0, 3, 0, 1), (Celda{{0, 0, 0, 1200}, -1, -1}));
    const Celda k = celda(c, 0, 3, 1, 2);
    EXPECT_EQ(k.caracteristicas, (Enteros{1, 1, 6}));
    EXPECT_EQ(k.propiedad, 0);
    // The page number depends on the file's other codes, so the page is checked by its category
    // instead.
    EXPECT_EQ(c.gen->DameCategoria(k.pagina), 79);
    // The side values stay in group 4.
    EXPECT_EQ(etiqueta(c, 0, 4, 0, 0), "Frequency (Hz)");

    // Without side values the table ends after the rows that went on.
    Cargado sin = cargar(fichero({0, 1, 2, 4, 5, 6, 56, 57, 58, 1006, 1007, 1008, 8, 9, 10, 1009, 1010, 1011, 12,
                                  13, 20, 21, 28, 29, 36, 37, 52, 53, 54, 1012, 1013, 1014, 803, 806, 809, 812, 817,
                                  1029}));
    // Groups 0 to 3 only: group 4 is made for side values, which code 44 brought in the file
    // above.
    EXPECT_EQ(grupos(sin, 0), 4);
    EXPECT_EQ(etiqueta(sin, 0, 3, 0, 2), "K Factor");
}
