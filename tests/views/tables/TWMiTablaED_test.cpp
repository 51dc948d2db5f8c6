// The events-duration and tolerance-curve table windows over lists built as the table object hands them over,
// with the FXR files and settings written by the tests.
#include "views/tables/TWMiTablaED.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/DrivFlexBasico.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/PaginaEventos.h"
#include "tests/views/tables/VentanasTabla.h"
#include "views/shared/FicherosFXR.h"

#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace fx::views;
namespace fxr = fx::views::fxr;

namespace {

class TablaFalsa : public DrivFlexBasico {
public:
    TablaFalsa() { EntrarServicio(1234, "Aviso", "", 4, 1); }
    int GetProperty(int pagina, int propiedad, int* valor) override {
        if (pagina == 0 && propiedad == 3) {
            *valor = 5;
            return 1;
        }
        return 0;
    }
    using DrivFlexBasico::GetProperty;
    int GestionarEncuesta(int, Comando*, TValorMultiple*) override { return 0; }
    int GenerarListaComandos() override { return 0; }
};

TTiempo at(int s, int ms = 0) {
    TTiempo t(2024, 5, 10, 10, 0, 0, 0);
    t.SumarSegundos(s);
    t.SumarMilesimas(ms);
    return t;
}

struct Registro {
    TTiempo t;
    double duracion_ms, fase, valor;
};

// One event page; `intervalos`: begins and ends of its recording intervals.
ColumnasSeries pagina(const std::vector<Registro>& r, std::vector<TTiempo> intervalos, std::vector<int32_t> fuente) {
    std::vector<fxtest::RegistroEvento> e;
    for (const Registro& x : r)
        e.push_back({x.t, x.valor, x.duracion_ms, x.fase, x.valor, 100});
    return fxtest::paginaEventos(e, std::move(intervalos), std::move(fuente));
}

class VentanaEventos : public ::testing::Test {
protected:
    void TearDown() override {
        if (ventana) {
            ventana->close();
            delete ventana.data();
        }
    }
    template <class V>
    V* abrir(ColumnasSeries c) {
        auto* v = new V(nullptr, &tabla, nullptr, c, nullptr);
        ventana = v;
        return v;
    }
    std::unique_ptr<TablaFalsa> propia = std::make_unique<TablaFalsa>();
    TablaFalsa& tabla = *propia;
    QPointer<TWMiTablaED> ventana;
};

using fxtest::cabecera;

fx::settings::Key clave(const char* sub) {
    return fx::settings::Key::create(fx::settings::Scope::User, std::string("Software\\Tessaly\\Fluxara\\") + sub);
}

const std::vector<Registro> kRegistros = {
    {at(0), 10, 1, 50},  {at(0, 20), 10, 1, 50}, // two sags 10 ms apart
    {at(0), 250, 3, 95}, {at(60), 300, 2, 75},
    {at(3600), 10, 1, 125}, {at(3600), 10, 4, 50}, // phase 4: no event
};

} // namespace

TEST_F(VentanaEventos, DurationTableCountsPagesAndSettings) {
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kIntervalos, "2,0,0,20,0,50,20,0,1,2,50\n"));
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kUmbrales, "4,11000,99990,9000,11000,1000,9000,0,1000,\r\n"));
    abrir<TWMiTablaED>(pagina(kRegistros, {at(0), at(100), at(3600), at(3700)}, {0, 0, 0}));
    EXPECT_EQ(ventana->windowTitle().toStdString(), "Events (Meter 7) List");
    ASSERT_EQ(ventana->NumFilas(), 4);
    // First page: the two sags compacted at 20 ms, the 95 % event of phase 3 a sag by nearest level.
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"[110.0% To 999.9%)", "", ""}));
    EXPECT_EQ(ventana->TextosFila(2), (std::vector<std::string>{"[10.0% To 90.0%)", "", "1, 1, 0"}));
    EXPECT_EQ(ventana->TextosFila(1), (std::vector<std::string>{"[90.0% To 110.0%)", "", "0, 0, 1"}));
    EXPECT_EQ(ventana->DameAjustes().fases, 8);
    EXPECT_EQ(ventana->LineaAjustes(), "Events compacted using hysteresis (20 ms), Displayed data : Phase 1,2,3");
    const auto k = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTD");
    EXPECT_EQ(k.readDword("FASES"), 8);
    EXPECT_EQ(k.readDword("SUMARDURACIONES"), 0);
    EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").readDword("HISTERESIS"), 20);
    // The next page holds only the overvoltage of phase 1.
    ventana->NextClick();
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"[110.0% To 999.9%)", "1, 0, 0", ""}));
    EXPECT_EQ(ventana->TextosFila(2)[2], "");
    const std::vector<int32_t> entrega = ventana->RegistroEntrega(0);
    EXPECT_EQ(entrega, (std::vector<int32_t>{0, 0, 0, 5, 1, 1100, 900, 100, 1, 20, 0}));
    ventana->resize(600, 300);
    EXPECT_FALSE(ventana->grab().toImage().isNull());
}

TEST_F(VentanaEventos, DamagedFilesGiveNoColumnsOrNoRowsAndCallerSettingsAreNotStored) {
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kIntervalos, "1,0,0,10,0,100")); // no line end
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kUmbrales, "1,0,99990\n"));
    // An 11-word record with word 10 = 1: the three-phase view, "FASES" neither read nor written.
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTD");
    ASSERT_TRUE(clave.writeDword("FASES", 1));
    fx::messages::Recorder mensajes;
    abrir<TWMiTablaED>(pagina(kRegistros, {at(0), at(3700)}, {0, 0, 0, 5, 0, 1100, 900, 100, 0, 20, 1}));
    EXPECT_EQ(ventana->DameAjustes().fases, 32);
    EXPECT_EQ(ventana->NumFilas(), 1);
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"[0.0% To 999.9%)"}));
    EXPECT_EQ(clave.readDword("FASES"), 1);
    // No duration column would read as no events: the table says which file it cannot use, once.
    ventana->NextClick();
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "The file " + fx::files::dataFile(fxr::kIntervalos) +
                                             " cannot be used: row 1 of its 1 cannot be read.");
    EXPECT_EQ(mensajes.messages[0].caption, "Warning");
}

TEST_F(VentanaEventos, ToleranceCurveTable) {
    abrir<TWMiTablaCBEMA>(pagina(kRegistros, {at(0), at(3700)}, {0, 0, 0}));
    ASSERT_EQ(ventana->NumFilas(), 1);
    // ITIC: the compacted sag (30 ms at 50 %) and the 0.01 s 125 % event out; 0.25 s at 95 % and 0.3 s at 75 %
    // in.
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"ITIC/CBEMA", "0, 1, 1", "2, 0, 0"}));
    EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTCBEMA")
                  .readDword("CURVA"),
              1);
    EXPECT_EQ(ventana->RegistroEntrega(0).size(), 12u);
    ventana->close();
    delete ventana.data();
    // A 12-word record with word 11 = 0: CBEMA has no inside test, nothing counts.
    abrir<TWMiTablaCBEMA>(pagina(kRegistros, {at(0), at(3700)}, {0, 0, 0, 5, 0, 1100, 900, 100, 1, 20, 0, 0}));
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"CBEMA", "", ""}));
}

TEST_F(VentanaEventos, IntervalFileRowsMissingFilesAndThePrintedLine) {
    // One interval [0 ms, 10 ms) with its line end; a thresholds file cut short gives no rows.
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kIntervalos, "1,0,0,10,0,100\n"));
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kUmbrales, "2,11000,99990,9000"));
    abrir<TWMiTablaED>(pagina(kRegistros, {at(0), at(3700)}, {0, 0, 0}));
    EXPECT_EQ(cabecera(ventana), (std::vector<std::string>{"Interval", "[0 ms To 10 ms]"}));
    EXPECT_EQ(ventana->NumFilas(), 0);
    ventana->close();
    delete ventana.data();

    // Neither file: no columns and no rows, and the window still opens. The program folder is one without the
    // shipped copies, whatever an earlier case pointed it at.
    fxtest::TempDir programa;
    const std::string programaAntes = fx::files::programFolder();
    fx::files::setProgramFolder(programa.path().string());
    struct Restaurar {
        std::string carpeta;
        ~Restaurar() { fx::files::setProgramFolder(carpeta); }
    } restaurar{programaAntes};
    for (const char* f : {fxr::kIntervalos, fxr::kUmbrales}) {
        std::filesystem::remove(fx::files::dataFile(f));
        ASSERT_EQ(fx::files::readableFile(f), "") << f;
    }
    abrir<TWMiTablaED>(pagina(kRegistros, {at(0), at(3700)}, {0, 0, 0}));
    EXPECT_EQ(ventana->NumFilas(), 0);
    EXPECT_LE(cabecera(ventana).size(), 1u);
    EXPECT_FALSE(ventana->grab().toImage().isNull());
    ventana->close();
    delete ventana.data();

    // The printout carries the settings line.
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kIntervalos, "1,0,0,10,0,100\n"));
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kUmbrales, "1,0,99990\n"));
    abrir<TWMiTablaED>(pagina(kRegistros, {at(0), at(3700)}, {0, 0, 0}));
    const std::string impreso = fxtest::textoImpreso(ventana);
    EXPECT_NE(impreso.find("Events compacted using hysteresis (20 ms), Displayed data : Phase 1,2,3"), std::string::npos)
        << impreso;
}

TEST_F(VentanaEventos, ToleranceCurveFromTheCallersRecord) {
    // Word 11 = 2: SEMI F47, "CURVA" neither read nor written. 0.01 s at 0 % (the phase-4 record makes no
    // event) and 0.25 s at 95 % are inside, 0.3 s at 75 % and 0.01 s at 125 % too.
    ASSERT_TRUE(clave("PROPIEDADESTCBEMA").writeDword("CURVA", 1));
    abrir<TWMiTablaCBEMA>(pagina(kRegistros, {at(0), at(3700)}, {0, 0, 0, 5, 0, 1100, 900, 100, 0, 20, 0, 2}));
    ASSERT_EQ(ventana->NumFilas(), 1);
    EXPECT_EQ(ventana->TextosFila(0)[0], "SEMI F47");
    EXPECT_EQ(clave("PROPIEDADESTCBEMA").readDword("CURVA"), 1);
    EXPECT_EQ(ventana->RegistroEntrega(0).back(), 2);
    ventana->close();
    delete ventana.data();
    // A code outside 0-2 is not ITIC: nothing counts, the row is "CBEMA".
    abrir<TWMiTablaCBEMA>(pagina(kRegistros, {at(0), at(3700)}, {0, 0, 0, 5, 0, 1100, 900, 100, 1, 20, 0, 7}));
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"CBEMA", "", ""}));
}

TEST_F(VentanaEventos, BoundsThroughTheTable) {
    // Two intervals [0, 20 ms) and [20 ms, 1 min); the graph's five bands from the top down, the last empty.
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kIntervalos, "2,0,0,20,0,100,20,0,1,2,100\n"));
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kUmbrales, "5,11000,99990,9000,11000,1000,9000,0,1000,500,500,\r\n"));
    // Phase 1, a minute apart: 110 % (the overvoltage level) and 100 % (a tie, S) for 10 ms, 50 % for exactly
    // 20 ms, 10 % (the interruption level) for 10 ms, 5 % for 10 ms.
    const std::vector<Registro> r = {
        {at(0), 10, 1, 110}, {at(60), 10, 1, 100}, {at(120), 20, 1, 50}, {at(180), 10, 1, 10}, {at(240), 10, 1, 5},
    };
    abrir<TWMiTablaED>(pagina(r, {at(0), at(3700)}, {0, 0, 0}));
    ASSERT_EQ(ventana->NumFilas(), 5);
    EXPECT_EQ(cabecera(ventana), (std::vector<std::string>{"Interval", "[0 ms To 20 ms)", "[20 ms To 1 min]"}));
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"[110.0% To 999.9%)", "1, 0, 0", ""}));
    EXPECT_EQ(ventana->TextosFila(1), (std::vector<std::string>{"[90.0% To 110.0%)", "1, 0, 0", ""}));
    EXPECT_EQ(ventana->TextosFila(2), (std::vector<std::string>{"[10.0% To 90.0%)", "1, 0, 0", "1, 0, 0"}));
    EXPECT_EQ(ventana->TextosFila(3), (std::vector<std::string>{"[0.0% To 10.0%)", "1, 0, 0", ""}));
    EXPECT_EQ(ventana->TextosFila(4), (std::vector<std::string>{"[5.0% To 5.0%)", "", ""}));
}

TEST_F(VentanaEventos, ToleranceCurveCasesThroughTheTable) {
    struct Caso {
        int curva;
        std::vector<Registro> eventos; // phase 1, a minute apart
        std::vector<std::string> fila;
    };
    auto aparte = [](std::vector<std::pair<double, double>> duracionValor) {
        std::vector<Registro> r;
        for (size_t k = 0; k < duracionValor.size(); ++k)
            r.push_back({at(60 * int(k)), duracionValor[k].first, 1, duracionValor[k].second});
        return r;
    };
    const Caso casos[] = {
        // Inside: 0.3 s at 75 %, 20 s at 95 %; outside: 0.01 s at 125 %, 0.3 s at 65 %, 5 s at 112 %.
        {1, aparte({{10, 125}, {300, 75}, {300, 65}, {5000, 112}, {20000, 95}}), {"ITIC/CBEMA", "2, 0, 0", "3, 0, 0"}},
        // Inside: 0.01 s at 0 %, 1 s at 150 %; outside: 0.1 s at 50 %.
        {2, aparte({{10, 0}, {100, 50}, {1000, 150}}), {"SEMI F47", "2, 0, 0", "1, 0, 0"}},
    };
    for (const Caso& c : casos) {
        abrir<TWMiTablaCBEMA>(pagina(c.eventos, {at(0), at(3700)}, {0, 0, 0, 5, 0, 1100, 900, 100, 0, 20, 0, c.curva}));
        ASSERT_EQ(ventana->NumFilas(), 1) << c.curva;
        EXPECT_EQ(ventana->TextosFila(0), c.fila) << c.curva;
        ventana->close();
        delete ventana.data();
    }
}

// The duration and tolerance-curve tables' settings, from the tool bar and from the list's menu as a person
// presses them: each opens the table's own dialog.
TEST_F(VentanaEventos, PropertiesFromTheToolBarAndTheMenu) {
    {
        TWMiTablaED* v = abrir<TWMiTablaED>(pagina(kRegistros, {at(0), at(3700)}, {0, 0, 0}));
        fxtest::esperarPropiedades(v, "WConfigurarTablaED");
        delete ventana.data();
    }
    TWMiTablaED* v = abrir<TWMiTablaCBEMA>(pagina(kRegistros, {at(0), at(3700)}, {0, 0, 0}));
    fxtest::esperarPropiedades(v, "WConfigurarTablaCBEMA");
}
