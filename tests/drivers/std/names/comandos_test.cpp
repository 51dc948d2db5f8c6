// The descriptive reads through Rekord.qlx, as the views send them.
#include "tests/drivers/std/names/namestest.h"
#include "tests/drivers/std/rekord/rekordtest.h"

#include <gtest/gtest.h>

using rekordtest::Objeto;

namespace {

// Each record's time stamp, as the driver delivers them.
size_t estampas(TValorMultiple& r, int i) {
    // Checks that array i holds time stamps of 14 bytes each and returns how many there are, not
    // their values.
    r.Posicionar(i);
    EXPECT_EQ(r.DameTipo(), TIPO_TIEMPO);
    int tamanyo = 0, numero = 0;
    r.DameTamanyo(&tamanyo, &numero);
    EXPECT_EQ(tamanyo, 14);
    return size_t(numero);
}

TEST(ComandosDescriptivos, LeeTiemposTakesPageAndPropertyOnlyWhenBothAreGiven) {
    const rekordtest::Fichero f(namestest::ficheroFugas());
    Objeto o;
    o.cargar(f.ruta());
    // The leakage page has four points per record; without a page the answer is the two records' stamps.
    auto g = namestest::generar(namestest::ficheroFugas());
    // The page number depends on which pages the file has, so it is asked of a second generator
    // built from the same fixture rather than written down.
    const int pagina = g->DamePagina(81);
    struct Caso {
        std::vector<rekordtest::Param> params;
        size_t estampas;
    };
    // A page alone is ignored and answers like no parameters, with one stamp for each of the 2
    // records. Page and property together give 4 points * 2 records = 8.
    const Caso casos[] = {{{}, 2}, {{pagina}, 2}, {{pagina, 0}, 8}};
    for (const Caso& c : casos) {
        TValorMultiple r = o.enviar(10002, c.params);
        ASSERT_EQ(r.ObtNumArrays(), 1) << c.params.size();
        EXPECT_EQ(estampas(r, 0), c.estampas) << c.params.size();
    }
}

// Times and names have to repeat equally often, so that each of the six names has its own array of
// times. Each array holds the stamps of all 3 records.
TEST(ComandosDescriptivos, Page1001AnswersSixTimesToTimesAndNames) {
    const rekordtest::Fichero f(namestest::fichero({}, {4}, 3), "FILE.STD");
    Objeto o;
    o.cargar(f.ruta());
    TValorMultiple tiempos = o.enviar(10002, {1001, 0});
    ASSERT_EQ(tiempos.ObtNumArrays(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(estampas(tiempos, i), 3u);
    TValorMultiple nombres = o.enviar(10004, {1001, 0});
    ASSERT_EQ(nombres.ObtNumArrays(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(namestest::texto(nombres, i), namestest::texto(nombres, 0));
    // Any other page answers once.
    EXPECT_EQ(o.enviar(10004, {0, 0}).ObtNumArrays(), 1);
    EXPECT_EQ(o.enviar(10002, {0, 0}).ObtNumArrays(), 1);
}

TEST(ComandosDescriptivos, EachReadReachesTheGenerator) {
    // The exponent 3 under code 320 records the voltage in thousands, which is why the unit read
    // further down is kV with no unit chosen.
    const rekordtest::Fichero f(namestest::fichero({namestest::cab(320, 3)}, {4}, 2), "FILE.STD");
    Objeto o;
    o.cargar(f.ruta());
    TValorMultiple nombre = o.enviar(10004, {0, 0});
    EXPECT_EQ(namestest::texto(nombre, 0), "FILE.STD (Voltage: Phase 1)");
    TValorMultiple unidad = o.enviar(10003, {0, 0});
    // The length is given explicitly because the answer includes its closing zero; a plain "kV"
    // would compare as two characters and fail.
    EXPECT_EQ(namestest::texto(unidad, 0), std::string("kV\0", 3));
    // The choice is stored one higher than the decimals it asks for, so 4 gives 3; 0 is left to
    // mean no choice.
    rekordtest::ajuste("DECIMALESV", 4);
    TValorMultiple decimales = o.enviar(10021, {0, 0});
    EXPECT_EQ(rekordtest::enteros(decimales, 0), std::vector<int32_t>{3});
    TValorMultiple definicion = o.enviar(10013, {0, 0});
    EXPECT_EQ(rekordtest::enteros(definicion, 0).size(), 13u);
    TValorMultiple intervalo = o.enviar(10014, {0, 0});
    EXPECT_EQ(estampas(intervalo, 0), 2u);
    // Command 605 is expected to deliver as many intervals as 10014, one for each record.
    TValorMultiple intervaloPack = o.enviar(605, {0, 0});
    EXPECT_EQ(estampas(intervaloPack, 0), 2u);
    // For this plain voltage variable the read answers with no array at all, not with an empty
    // one.
    EXPECT_EQ(o.enviar(10015, {0, 0}).ObtNumArrays(), 0);
}

} // namespace
