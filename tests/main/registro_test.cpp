/*
 * Checks the program's stored settings and two plain functions beside them. The settings tests go
 * through the same user key as the program, once by its functions and once by reading the raw
 * values, so the value names and their meaning are fixed here. posicionAGuardar and idiomaGraficos
 * work on their arguments alone and are tested with tables of cases.
 */
#include "main/registro.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

using namespace fx::fluxara;

namespace {
fx::settings::Key clave() { return fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara); }
} // namespace

TEST(Registro, FirstStartCreatesPlacementAndDiscardValues) {
    // Reading is what creates the missing values: the four zeros and the 1 checked below are
    // written by these two calls.
    EXPECT_TRUE(LeerPosicionVentana().maximizada());
    EXPECT_TRUE(LeerDescartarIncompletos());
    auto k = clave();
    for (const char* nombre : {"X1", "Y1", "X2", "Y2"})
        EXPECT_EQ(k.readDword(nombre), 0) << nombre;
    EXPECT_EQ(k.readDword("DESCARTARINCOMPLETOS"), 1);
}

TEST(Registro, DiscardOnlyForOne) {
    // Only exactly 1 turns the option on; 2 does not count as true.
    for (auto [valor, marcado] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}}) {
        clave().writeDword("DESCARTARINCOMPLETOS", valor);
        EXPECT_EQ(LeerDescartarIncompletos(), marcado) << valor;
    }
}

TEST(Registro, PlacementRoundTripAndProgramValues) {
    GuardarPosicionVentana({10, 20, 410, 320});
    EXPECT_EQ(LeerPosicionVentana(), (Posicion{10, 20, 410, 320}));
    GuardarCarpetaPrograma("/opt/fluxara/bin");
    GuardarPrioridadArmonicos(1);
    EXPECT_EQ(clave().readString("PATH"), "/opt/fluxara/bin");
    EXPECT_EQ(clave().readDword("ARMPRIORITY"), 1);
}

TEST(Registro, PlacementToStore) {
    const Rectangulo escritorio{0, 0, 1920, 1080};
    struct Caso {
        Rectangulo ventana;
        bool maximizada, minimizada;
        Posicion esperada;
    };
    // Windows are given as left, top, width and height, placements as two corners: 100 + 800 = 900
    // and 50 + 600 = 650. Filling the desktop exactly still counts as inside. The empty placement
    // results for a maximised or minimised window and for one that crosses any edge, as with 1200
    // + 800 = 2000 > 1920 or 500 + 600 = 1100 > 1080.
    const Caso casos[] = {
        {{100, 50, 800, 600}, false, false, {100, 50, 900, 650}},
        {{0, 0, 1920, 1080}, false, false, {0, 0, 1920, 1080}},
        {{100, 50, 800, 600}, true, false, {}},
        {{100, 50, 800, 600}, false, true, {}},
        {{-5, 50, 800, 600}, false, false, {}},
        {{100, -1, 800, 600}, false, false, {}},
        {{1200, 50, 800, 600}, false, false, {}},
        {{100, 500, 800, 600}, false, false, {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(posicionAGuardar(c.ventana, c.maximizada, c.minimizada, escritorio), c.esperada)
            << c.ventana.izquierda << "," << c.ventana.arriba;
}

// The first argument, when not empty, decides alone: "ESP" gives no language even though the
// locale would give ES. Otherwise the locale's first two letters are used, in capitals, and a
// language that is not supported, such as "pl", gives an empty text.
TEST(Registro, ChartLanguage) {
    EXPECT_EQ(idiomaGraficos("es", ""), "ES");
    EXPECT_EQ(idiomaGraficos("PT", "de_DE.UTF-8"), "PT");
    EXPECT_EQ(idiomaGraficos("ESP", "es_ES"), "");
    EXPECT_EQ(idiomaGraficos("", "de_DE.UTF-8"), "DE");
    EXPECT_EQ(idiomaGraficos("", "fr_CA"), "FR");
    EXPECT_EQ(idiomaGraficos("", "pl_PL.UTF-8"), "");
    EXPECT_EQ(idiomaGraficos("", "C"), "");
    EXPECT_EQ(idiomaGraficos("", ""), "");
}
