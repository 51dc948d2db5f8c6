#include "views/shared/ConteoEventos.h"

#include "views/shared/CListaEventos.h"
#include "views/shared/EventosRegistros.h"
#include "views/tables/TextosGridmill.h"

#include <gtest/gtest.h>

namespace fxr = fx::views::fxr;
using namespace fx::tables;

namespace {

TTiempo at(int s, int ms = 0) {
    TTiempo t(2024, 5, 10, 10, 0, 0, 0);
    t.SumarSegundos(s);
    t.SumarMilesimas(ms);
    return t;
}

const fx::strings::Table& textos() {
    return textosGridmill();
}

std::vector<fxr::Intervalo> intervalos(std::string_view bytes) {
    std::vector<fxr::Intervalo> v;
    EXPECT_TRUE(fxr::LeerIntervalos(bytes, v)) << bytes;
    return v;
}

std::vector<fxr::Banda> bandas(std::string_view bytes) {
    std::vector<fxr::Banda> v;
    EXPECT_TRUE(fxr::LeerUmbrales(bytes, v)) << bytes;
    return v;
}

} // namespace

TEST(ConteoEventos, ClassificationAtBoundsGoesToTheNextRow) {
    const auto i = intervalos("2,0,0,100,0,50,100,0,1,1,50\r\n");
    // The graph's file: a final comma, four bands from the top down, and one band that never matches.
    const auto b = bandas("5,11000,99990,9000,11000,1000,9000,0,1000,500,500,\r\n");
    struct {
        double v, d_ms;
        int fila, columna;
    } const casos[] = {
        {95, 100, 1, 1},  // a duration at a "to" bound: the next interval
        {110, 50, 0, 0},  // a value at an upper bound: the band that starts there
        {5, 0, 3, 0},     {50, 999, 2, 1},
        {50, 1000, 2, 1},   // at the last interval's upper bound: still counted there
        {50, 3.6e6, 2, 1},  // longer than every interval: counted in the last
        {1000, 50, -1, -1}, // above 999.9 %
        {5, 50, 3, 0},      // 5 % lies in [0, 10) before the empty band [5, 5)
    };
    for (const auto& c : casos) {
        const auto r = ClasificarED(b, i, c.v, c.d_ms);
        EXPECT_EQ(r[0], c.fila) << c.v << " " << c.d_ms;
        EXPECT_EQ(r[1], c.columna) << c.v << " " << c.d_ms;
    }
}

TEST(ConteoEventos, ToleranceCurveColumns) {
    struct {
        int curva;
        double v, t_s;
        int columna;
    } const casos[] = {
        {1, 125, 0.01, 1}, {1, 75, 0.3, 0}, {1, 65, 0.3, 1}, {1, 112, 5, 1}, {1, 95, 20, 0},
        {1, 75, 0.5, 0},   // 0.5 s is still the 0.2-0.5 s segment
        {1, 85, 10, 0},    // 10 s is still the 0.5-10 s segment
        {2, 0, 0.01, 0},   {2, 50, 0.1, 1}, {2, 150, 1, 0},
        {2, 75, 0.5, 0},   {2, 85, 10, 0},
        {0, 50, 1, -1},    {7, 50, 1, -1}, {-1, 125, 0.01, -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ClasificarCurva(c.curva, c.v, c.t_s * 1000), c.columna) << c.curva << " " << c.v << " " << c.t_s;
    EXPECT_EQ(TituloCurva(0, textos()), "CBEMA");
    EXPECT_EQ(TituloCurva(7, textos()), "CBEMA");
    EXPECT_EQ(TituloCurva(1, textos()), "ITIC/CBEMA");
    EXPECT_EQ(TituloCurva(2, textos()), "SEMI F47");
}

TEST(ConteoEventos, CellTextsOfEveryPhaseView) {
    Conteo c;
    c.Iniciar(2, 2);
    c.Anadir(0, 1, 1, 200);
    c.Anadir(0, 1, 1, 300);
    c.Anadir(0, 1, 3, 250);
    c.Anadir(1, 0, 2, 40);
    c.Anadir(1, 0, 4, 40); // no phase 4: nothing
    c.Anadir(2, 0, 1, 40); // no row 2: nothing
    struct {
        int vista;
        bool sumar;
        int fila, columna;
        const char* texto;
    } const casos[] = {
        {8, true, 0, 1, "2 (0.5000 s), 0, 1 (0.2500 s)"},
        {8, false, 0, 1, "2, 0, 1"},
        {1, true, 0, 1, "2 (0.5000 s)"},
        {1, false, 0, 1, "2"},
        {2, false, 0, 1, ""}, // only other phases have events
        {4, false, 0, 1, "1"},
        {16, true, 0, 1, "3 (0.7500 s)"},
        {32, false, 0, 1, "3"},
        {16, false, 0, 0, ""},
        {2, true, 1, 0, "1 (0.0400 s)"},
        {8, false, 5, 5, ""},
    };
    for (const auto& k : casos)
        EXPECT_EQ(TextoCelda(c, k.fila, k.columna, k.vista, k.sumar, textos()), k.texto) << k.vista;
}

TEST(ConteoEventos, CaptionsAndSettingsLine) {
    struct {
        double x;
        const char* texto;
    } const duraciones[] = {
        {0, "0 ms"}, {0.05, "50 ms"}, {1.5, "1 s 500 ms"}, {90, "1 min 30 s"}, {3600, "1 h"},
        {0.0001, "1 ms"}, {3661.25, "1 h 1 min 1 s 250 ms"}, {9999.0 * 86400, "239976 h"},
    };
    for (const auto& d : duraciones)
        EXPECT_EQ(FormatearDuracion(d.x, textos()), d.texto) << d.x;
    EXPECT_EQ(TituloIntervalo({0, 0, 20, 0, 100}, textos()), "[0 ms To 20 ms)");
    EXPECT_EQ(TituloIntervalo({1500, 0, 1, 2, 100}, textos()), "[1 s 500 ms To 1 min)");
    EXPECT_EQ(TituloIntervalo({1, 2, 3, 2, 100}, textos(), true), "[1 min To 3 min]");
    EXPECT_EQ(TituloBanda({90, 110}, textos()), "[90.0% To 110.0%)");

    AjustesEventos a;
    EXPECT_EQ(TextoPropiedades(a, textos()), "Events compacted using hysteresis (20 ms), Displayed data : Phase 1,2,3");
    a.compactar = 0;
    a.fases = 32;
    EXPECT_EQ(TextoPropiedades(a, textos()), "Events not compacted, Displayed data : Phase III");

    EXPECT_EQ(NombreEventos({"Events (Meter 7)", "Events (Meter 8)"}), "Meter 7");
    EXPECT_EQ(NombreEventos({"Events (Meter 7)"}), "Events (Meter 7)");
    EXPECT_EQ(NombreEventos({"Events", "More"}), "Events");
    EXPECT_EQ(NombreEventos({}), "");
}

// Records of two phases, not in time order; compaction at 20 ms joins the two sags of phase 1.
TEST(ConteoEventos, PagesCompactionAndRecordsOutOfOrder) {
    fx::views::eventos::RegistrosEventos r;
    r.tiempos = {at(10), at(0), at(0, 120), at(0), at(20)};
    r.duraciones = {50, 100, 30, 40, 10};
    r.fases = {1, 1, 1, 2, 0};
    r.valores = {50, 50, 60, 50, 50};
    CListaEventos l;
    fx::views::eventos::CrearEventos(l, r, 1100, 900, 100);
    const UbicadorRegistros u(r.tiempos, r.fases);
    EXPECT_EQ(u.Registro(at(0), 2), 3);
    EXPECT_EQ(u.Registro(at(0), 3), 1); // no record of that phase: the first of the start
    EXPECT_EQ(u.Registro(at(5), 1), 2); // between records: the last before
    EXPECT_EQ(u.Registro(at(-1), 1), -1);

    const auto b = bandas("1,0,99990\n");
    const auto i = intervalos("1,0,0,1,2,100\n");
    auto clasificar = [&](const CEvento& e) { return ClasificarED(b, i, e.ValorExtremo, e.Duracion); };
    Conteo c;
    c.Iniciar(1, 1);
    ContarPagina(l, u, -1, -1, c, clasificar);
    EXPECT_EQ(TextoCelda(c, 0, 0, 8, false, textos()), "3, 1, 0");

    l.SetHisteresis(20);
    l.Compactar();
    c.Iniciar(1, 1);
    ContarPagina(l, u, -1, -1, c, clasificar);
    EXPECT_EQ(TextoCelda(c, 0, 0, 8, false, textos()), "2, 1, 0");

    // A page of records 1 to 3: the event of record 0 (at 10 s) starts on another page.
    l.Descompactar();
    c.Iniciar(1, 1);
    ContarPagina(l, u, 1, 3, c, clasificar);
    EXPECT_EQ(TextoCelda(c, 0, 0, 8, false, textos()), "2, 1, 0");
    c.Iniciar(1, 1);
    ContarPagina(l, u, 0, 0, c, clasificar);
    EXPECT_EQ(TextoCelda(c, 0, 0, 8, false, textos()), "1, 0, 0");

    CListaEventos vacia;
    c.Iniciar(0, 0);
    ContarPagina(vacia, u, 0, 0, c, clasificar);
    EXPECT_EQ(TextoCelda(c, 0, 0, 8, false, textos()), "");
}
