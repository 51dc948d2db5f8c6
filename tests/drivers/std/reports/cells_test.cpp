// The cells as the data-table view reads them: labels (206), characteristics (207), values (208), units (209)
// and decimals (210).
#include "tests/drivers/std/reports/informestest.h"

#include "framework/values/TValor.h"

#include <gtest/gtest.h>

using namespace informestest;

namespace {

using Paginas = std::vector<Pagina>;

TEST(InformeEtiquetas, TablaDeArmonicosConSuFaseYSusUnidades) {
    Cargado c = cargar(fichero({551}));
    ASSERT_EQ(nombre(c, 0), "Harmonics table phase 2");
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 0), "Phase voltage 2");
    EXPECT_EQ(etiqueta(c, 0, 2, 1, 0), "Phase current 2");
    EXPECT_EQ(etiqueta(c, 0, 3, 0, 0), "Vrms (V):");
    EXPECT_EQ(etiqueta(c, 0, 3, 2, 0), "Irms (A):");
    EXPECT_EQ(etiqueta(c, 0, 3, 0, 1), "Fundamental (V):");
    EXPECT_EQ(etiqueta(c, 0, 3, 2, 1), "Fundamental (A):");
    EXPECT_EQ(etiqueta(c, 0, 3, 1, 1), "Disphase (\xBA):");
    EXPECT_EQ(etiqueta(c, 0, 4, 1, 0), "Amplitude (%)");
    EXPECT_EQ(etiqueta(c, 0, 0, 0, 0), "Date");
    // Cells without a label answer an empty text.
    EXPECT_EQ(etiqueta(c, 0, 5, 0, 0), "");
    EXPECT_EQ(etiqueta(c, 0, 4, 9, 19), "");

    // The unit choices are read at every label.
    ajuste("UNIDADV", 4);
    ajuste("UNIDADA", 2);
    EXPECT_EQ(etiqueta(c, 0, 3, 0, 0), "Vrms (kV):");
    EXPECT_EQ(etiqueta(c, 0, 3, 2, 0), "Irms (mA):");
}

TEST(InformeEtiquetas, TablaDeArmonicosDelNeutroConLaUnidadDelNeutro) {
    Cargado c = cargar(fichero({}, {cab(393, 3)}, {0, 143}));
    ASSERT_EQ(nombre(c, 1), "Neutral current harmonics table");
    EXPECT_EQ(etiqueta(c, 1, 2, 0, 0), "Irms (kA):");
    EXPECT_EQ(etiqueta(c, 1, 2, 0, 1), "Fundamental (kA):");
    EXPECT_EQ(etiqueta(c, 1, 3, 1, 0), "Amplitude (kA)");
    ajuste("UNIDADAN", 2);
    EXPECT_EQ(etiqueta(c, 1, 3, 1, 0), "Amplitude (mA)");
    EXPECT_EQ(etiqueta(c, 1, 3, 0, 0), "Harmonic");
}

TEST(InformeEtiquetas, DistorsionSegunUnidadDistorsionEntreDosLlamadas) {
    Cargado c = cargar(fichero({52, 53, 54, 1012}, {}, {0, 143}));
    ASSERT_EQ(nombre(c, 0), "Average");
    ASSERT_EQ(nombre(c, 1), "Harmonics table phase 1");
    ASSERT_EQ(nombre(c, 2), "Neutral current harmonics table");
    struct Esperado {
        int32_t d;
        const char *v, *i, *s;
    };
    for (const Esperado& e : {Esperado{0, "THD (%Vn)", "THD (%In)", "THD (%):"},
                              Esperado{1, "d (%Vn)", "d (%In)", "d (%):"},
                              Esperado{0, "THD (%Vn)", "THD (%In)", "THD (%):"},
                              Esperado{5, "d (%Vn)", "d (%In)", "d (%):"}}) {
        ajuste("UNIDADDISTORSION", e.d);
        EXPECT_EQ(etiqueta(c, 0, 2, 0, 1), e.v) << e.d;
        EXPECT_EQ(etiqueta(c, 0, 2, 0, 2), e.i) << e.d;
        EXPECT_EQ(etiqueta(c, 1, 3, 1, 0), e.s) << e.d;
        EXPECT_EQ(etiqueta(c, 1, 3, 3, 0), e.s) << e.d;
        EXPECT_EQ(etiqueta(c, 2, 2, 1, 0), e.s) << e.d;
    }
}

TEST(InformeEtiquetas, DistorsionSinFaseUnoSoloEnFicherosSemanales) {
    // Without phase 1 the row's first value is not a distortion variable: the label stays.
    ajuste("UNIDADDISTORSION", 1);
    Cargado c = cargar(fichero({53}));
    EXPECT_EQ(etiqueta(c, 0, 2, 0, 1), "THD");

    // In a weekly file (codes 877-880) it reads as voltage distortion.
    Cargado s = cargar(fichero({848, 877, 878, 879, 880}));
    ASSERT_EQ(nombre(s, 0), "All registers");
    EXPECT_EQ(etiqueta(s, 0, 4, 0, 1), "d (%Vn)");
    ajuste("UNIDADDISTORSION", 0);
    EXPECT_EQ(etiqueta(s, 0, 4, 0, 1), "THD (%Vn)");
}

TEST(InformeCaracteristicas, CuentaYValoresEnterosDe32Bits) {
    Cargado c = cargar(fichero({4, 8}));
    EXPECT_EQ(caracteristicas(c, 0, 2, 1, 2), (std::vector<int32_t>{1, 1, 0, 100}));
    EXPECT_EQ(caracteristicas(c, 0, 0, 0, 0), (std::vector<int32_t>{0, 2, 1}));
    // A cell of count 0 answers an empty list.
    TValorMultiple r;
    c.informes.LeerCaracteristicas(0, 1, 0, 0, r);
    ASSERT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(tipo(r), TIPO_ENTERO);
    EXPECT_EQ(numero(r), 0);
}

TEST(InformeValores, LaVariableDeLaCeldaSegunSuPagina) {
    Cargado c = cargar(fichero({4}, {cab(310, 600)}));
    TValorMultiple r;
    // An ordinary variable: the generator's first value, as doubles.
    c.informes.LeerValores(*c.gen, 0, 2, 1, 1, r);
    EXPECT_EQ(c.gen->valores, (Paginas{{0, 0}}));
    EXPECT_EQ(tipo(r, 0), TIPO_DOBLE);
    EXPECT_EQ(dobles(r, 0), (std::vector<double>{0, 0}));
    // The period cell: the stored period of each record.
    c.informes.LeerValores(*c.gen, 0, 0, 1, 0, r);
    EXPECT_EQ(dobles(r, 1), (std::vector<double>{600, 600}));
    // A label: no data.
    c.informes.LeerValores(*c.gen, 0, 2, 0, 1, r);
    EXPECT_EQ(tipo(r, 2), TIPO_DOBLE);
    EXPECT_EQ(numero(r, 2), 0);
    EXPECT_EQ(c.gen->valores.size(), 1u);

    // A single record of no stated period has none.
    fxfix::StdFile uno = fichero({4});
    uno.records.resize(1);
    Cargado d = cargar(uno);
    TValorMultiple p;
    d.informes.LeerValores(*d.gen, 0, 0, 1, 0, p);
    EXPECT_EQ(dobles(p), (std::vector<double>{VALOR_INEXISTENTE}));
}

TEST(InformeValores, TextosDeDemandaMaximaYOrdenesArmonicos) {
    fxfix::StdFile f = fichero({551});
    f.variables.push_back(fxfix::desc(fxfix::S32, 1002));
    for (auto& registro : f.records)
        registro.values.emplace_back(0x12345678);
    Cargado c = cargar(f);
    ASSERT_EQ(nombre(c, 1), "Maximum demand");
    TValorMultiple r;
    c.informes.LeerValores(*c.gen, 1, 2, 0, 0, r);
    c.informes.LeerValores(*c.gen, 0, 5, 3, 0, r);
    EXPECT_EQ(c.gen->valores, (Paginas{{1525, 1525}, {-3, 4}}));
    // The first value whole, as text.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tipo(r, i), TIPO_TEXTO) << i;
        EXPECT_EQ(numero(r, i), 16) << i;
    }
}

TEST(InformeValores, FicheroDeEventosDaLosTextosDeLosRegistros) {
    Cargado c = cargar(namestest::ficheroEventos());
    ASSERT_EQ(nombre(c, 0), "Average");
    TValorMultiple r;
    c.informes.LeerValores(*c.gen, 0, 2, 1, 1, r);
    c.informes.LeerValores(*c.gen, 0, 2, 0, 1, r);
    c.informes.LeerValores(*c.gen, 0, 0, 0, 0, r);
    EXPECT_EQ(c.gen->valores, (Paginas{{1000, 1000}, {1000, 1000}}));
    EXPECT_EQ(tipo(r, 0), TIPO_TEXTO);
    EXPECT_EQ(numero(r, 0), 16);
    EXPECT_EQ(numero(r, 1), 16);
    EXPECT_EQ(tipo(r, 2), TIPO_TEXTO);
    EXPECT_EQ(numero(r, 2), 0);
}

TEST(InformeUnidades, ColumnaCeroBuscaALaDerechaYCaeEnInterrogacion) {
    Cargado c = cargar(fichero({5, 8}));
    // The label of a row: the unit of its first value (phase 2 of the voltage: page 0, variable 0).
    EXPECT_EQ(unidad(c, 0, 2, 0, 1), "u0:0");
    EXPECT_EQ(unidad(c, 0, 2, 0, 2), "u1:0");
    // A heading: the unit of the first value below it.
    EXPECT_EQ(unidad(c, 0, 2, 2, 0), "u0:0");
    EXPECT_EQ(unidad(c, 0, 2, 1, 0), "u1:0");
    // Nothing to the right, nothing below a heading (rows 1-7).
    EXPECT_EQ(unidad(c, 0, 2, 0, 5), "?");
    EXPECT_EQ(unidad(c, 0, 2, 4, 0), "?");
    EXPECT_EQ(c.gen->unidades, (Paginas{{0, 0}, {1, 0}, {0, 0}, {1, 0}}));
}

TEST(InformeUnidades, CabecerasDelGrupoCuatroLeenLaCeldaDeSuDerecha) {
    Cargado c = cargar(fichero({4, 44}));
    // The side values' label reads its value; the value reads the cell right of it, which has none, and then
    // the cells below that, which ends at row 7 of column 2: there the generator is asked for (-1, -1).
    EXPECT_EQ(unidad(c, 0, 4, 0, 0), "u1:0");
    EXPECT_EQ(unidad(c, 0, 4, 1, 0), "u-1:-1");
    EXPECT_EQ(unidad(c, 0, 4, 2, 0), "?");
    EXPECT_EQ(unidad(c, 0, 4, 9, 0), "?");
    EXPECT_EQ(unidad(c, 0, 4, 2, 7), "u-1:-1");
    EXPECT_EQ(unidad(c, 0, 4, 3, 7), "?");

    // The flicker table's P's: a heading reads the column right of it.
    ajuste("TODASTABLAS", 1);
    Cargado f = cargar(fichero({66, 70, 74}));
    ASSERT_EQ(nombre(f, 0), "Flicker table");
    EXPECT_EQ(unidad(f, 0, 4, 1, 0), "u0:1");
    EXPECT_EQ(unidad(f, 0, 4, 2, 0), "u0:2");
    EXPECT_EQ(unidad(f, 0, 4, 3, 0), "?");
    EXPECT_EQ(unidad(f, 0, 4, 0, 0), "?");
    EXPECT_EQ(f.gen->unidades, (Paginas{{0, 1}, {0, 2}}));
}

TEST(InformeDecimales, LaVariableDeLaCeldaOMenosUno) {
    Cargado c = cargar(fichero({5}));
    TValorMultiple r;
    c.informes.LeerDecimales(*c.gen, 0, 2, 0, 1, r);  // the row's value
    c.informes.LeerDecimales(*c.gen, 0, 2, 0, 5, r);  // nothing found
    c.informes.LeerDecimales(*c.gen, 0, 0, 0, 0, r);  // the period: a special page, nothing
    c.informes.LeerDecimales(*c.gen, 0, 0, 1, 0, r);
    // A heading: the first value below it.
    c.informes.LeerDecimales(*c.gen, 0, 2, 2, 0, r);
    EXPECT_EQ(c.gen->decimales, (Paginas{{0, 0}, {-1, -1}, {0, 0}}));
    EXPECT_EQ(r.ObtNumArrays(), 3);
}

struct Fuera {
    int tabla, grupo, columna, fila;
};

TEST(InformeCasillas, FueraDeLoConstruidoNoSeAnadeNada) {
    Cargado c = cargar(fichero({4}));
    ASSERT_EQ(c.informes.DameNumeroTablas(), 1);
    ASSERT_EQ(grupos(c, 0), 3);
    for (const Fuera& f : {Fuera{1, 0, 0, 0}, Fuera{-1, 0, 0, 0}, Fuera{0, 3, 0, 0}, Fuera{0, -1, 0, 0},
                           Fuera{0, 0, 10, 0}, Fuera{0, 0, -1, 0}, Fuera{0, 0, 0, 20}, Fuera{0, 0, 0, -1}}) {
        TValorMultiple r;
        c.informes.LeerEtiqueta(*c.gen, f.tabla, f.grupo, f.columna, f.fila, r);
        c.informes.LeerCaracteristicas(f.tabla, f.grupo, f.columna, f.fila, r);
        c.informes.LeerValores(*c.gen, f.tabla, f.grupo, f.columna, f.fila, r);
        c.informes.LeerUnidad(*c.gen, f.tabla, f.grupo, f.columna, f.fila, r);
        c.informes.LeerDecimales(*c.gen, f.tabla, f.grupo, f.columna, f.fila, r);
        if (f.columna == 0 && f.fila == 0) {
            c.informes.LeerColumnas(f.tabla, f.grupo, r);
            c.informes.LeerFilas(f.tabla, f.grupo, r);
        }
        if (f.grupo == 0 && f.columna == 0 && f.fila == 0) {
            c.informes.LeerNombre(f.tabla, r);
            c.informes.LeerNumeroGrupos(f.tabla, r);
        }
        EXPECT_EQ(r.ObtNumArrays(), 0) << f.tabla << " " << f.grupo << " " << f.columna << " " << f.fila;
    }
    EXPECT_TRUE(c.gen->unidades.empty());
    EXPECT_TRUE(c.gen->decimales.empty());
    EXPECT_TRUE(c.gen->valores.empty());
}

} // namespace
