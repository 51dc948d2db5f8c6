// The report-table and export-pack commands of Rekord.qlx, sent through ProgCom as the data-table view and the
// text export send them.
#include "tests/drivers/std/reports/informestest.h"
#include "tests/drivers/std/rekord/rekordtest.h"

#include "framework/values/TSYExcepcion.h"

#include <gtest/gtest.h>

using rekordtest::Objeto;
using Enteros = std::vector<int32_t>;

namespace {

std::string texto(TValorMultiple r) {
    EXPECT_EQ(r.ObtNumArrays(), 1);
    return r.ObtNumArrays() == 1 ? informestest::cadena(r) : "<none>";
}

Enteros enteros(TValorMultiple r) {
    EXPECT_EQ(r.ObtNumArrays(), 1);
    return rekordtest::enteros(r, 0);
}

TEST(InformeRekord, TablasDeInformeDeUnFicheroCargado) {
    // Phase voltages, the frequency and the voltage distortion of phase 1.
    const rekordtest::Fichero f(informestest::fichero({4, 5, 6, 44, 52}, {informestest::cab(310, 600)}), "A.STD");
    Objeto o;
    EXPECT_EQ(enteros(o.enviar(201)), Enteros{0});
    o.cargar(f.ruta());
    EXPECT_EQ(enteros(o.enviar(201)), Enteros{1});
    EXPECT_EQ(enteros(o.enviar(10023, {int32_t(1000)})), Enteros{1});
    EXPECT_EQ(enteros(o.enviar(10023, {int32_t(0)})), Enteros{0});
    EXPECT_EQ(enteros(o.enviar(10023, {int32_t(4)})), Enteros{-1});
    EXPECT_EQ(texto(o.enviar(202, {int32_t(0)})), "Average");
    EXPECT_EQ(enteros(o.enviar(203, {int32_t(0)})), Enteros{5});
    EXPECT_EQ(enteros(o.enviar(204, {int32_t(0), int32_t(4)})), (Enteros{66, 33}));
    EXPECT_EQ(enteros(o.enviar(205, {int32_t(0), int32_t(2)})), (Enteros{3, 3, 3}));

    // Group 2, row 1: the voltages, read through the generator.
    const auto casilla = [](int columna, int fila) {
        return std::vector<rekordtest::Param>{int32_t(0), int32_t(2), int32_t(columna), int32_t(fila)};
    };
    EXPECT_EQ(texto(o.enviar(206, casilla(0, 1))), "Voltage");
    EXPECT_EQ(texto(o.enviar(206, casilla(0, 2))), "THD (%Vn)");
    EXPECT_EQ(enteros(o.enviar(207, casilla(4, 1))), (Enteros{2, 1, 0}));
    auto r = o.enviar(208, casilla(1, 1));
    ASSERT_EQ(r.ObtNumArrays(), 1);
    EXPECT_EQ(rekordtest::tipo(r, 0), TIPO_DOBLE);
    EXPECT_EQ(rekordtest::dobles(r, 0), (std::vector<double>{100, 100}));
    EXPECT_EQ(texto(o.enviar(209, casilla(0, 1))), "V");
    EXPECT_EQ(texto(o.enviar(209, casilla(0, 7))), "?");
    EXPECT_EQ(enteros(o.enviar(210, casilla(0, 1))), Enteros{0});
    // The period cell.
    r = o.enviar(208, {int32_t(0), int32_t(0), int32_t(1), int32_t(0)});
    EXPECT_EQ(rekordtest::dobles(r, 0), (std::vector<double>{600, 600}));
    r = o.enviar(10001, {int32_t(-2), int32_t(0)});
    EXPECT_EQ(rekordtest::dobles(r, 0), (std::vector<double>{600, 600}));

    // Outside what was built: nothing.
    EXPECT_EQ(o.enviar(202, {int32_t(1)}).ObtNumArrays(), 0);
    EXPECT_EQ(o.enviar(206, casilla(10, 1)).ObtNumArrays(), 0);
    EXPECT_EQ(o.enviar(204, {int32_t(0), int32_t(5)}).ObtNumArrays(), 0);
    // A missing parameter is refused before the driver sees the command.
    EXPECT_THROW(o.enviar(206, {int32_t(0), int32_t(2), int32_t(0)}), TSYExcepcion);
}

TEST(InformeRekord, PacksDeExportacionDeUnFicheroCargado) {
    const rekordtest::Fichero f(informestest::fichero({4}, {}, {0, 156}), "B.STD");
    Objeto o;
    EXPECT_EQ(enteros(o.enviar(601)), Enteros{1});
    EXPECT_EQ(o.enviar(600, {int32_t(0)}).ObtNumArrays(), 0);
    o.cargar(f.ruta());
    EXPECT_EQ(enteros(o.enviar(601)), Enteros{7});
    EXPECT_EQ(enteros(o.enviar(600, {int32_t(0)})), (Enteros{-2, 3, -4, 1, -4, 2, -4, 3, -4, 4, 0, 0}));
    // Without neutral-current harmonics the fourth pack is the first of the interharmonics.
    const Enteros pack4 = enteros(o.enviar(600, {int32_t(4)}));
    ASSERT_EQ(pack4.size(), 16u);
    EXPECT_EQ((Enteros{pack4[0], pack4[1]}), (Enteros{13000, 1000}));
    EXPECT_EQ(texto(o.enviar(602, {int32_t(4)})), "Interharmonics phase 1");
    EXPECT_EQ(texto(o.enviar(602, {int32_t(0)})), "General Data");

    const auto columna = [](int pagina, int propiedad) {
        return std::vector<rekordtest::Param>{int32_t(99), int32_t(pagina), int32_t(propiedad)};
    };
    EXPECT_EQ(texto(o.enviar(603, columna(0, 0))), "Voltage/Phase 1");
    EXPECT_EQ(texto(o.enviar(603, columna(-2, 0))), "Period");
    EXPECT_EQ(texto(o.enviar(603, columna(13000, 7004))), "RMS In phase 2");
    // A page the driver does not have fails as its property pages do.
    EXPECT_THROW(o.enviar(603, columna(50, 0)), TSYExcepcion);
    EXPECT_THROW(o.enviar(603, columna(0, 7)), TSYExcepcion);
    EXPECT_EQ(enteros(o.enviar(606, columna(-4, 2))), Enteros{7});
    EXPECT_EQ(enteros(o.enviar(606, columna(13000, 1003))), Enteros{5});
    EXPECT_EQ(enteros(o.enviar(606, columna(13000, 3000))), Enteros{1});
}

} // namespace
