// Linepump.qlx of the program folder over a recording of the sample generator opened by the real STD driver:
// the automation entry writes its text file into the export folder.
#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

TEST(LinepumpRekord, AutomationWritesTheRecordingIntoTheExportFolder) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 12;
    o.armonicos = 0;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "LINEA1.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;

    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    fx::loader::Library linepump = fx::loader::Library::load("Linepump.qlx");
    ASSERT_TRUE(rekord) << rekord.status().message;
    ASSERT_TRUE(linepump) << linepump.status().message;
    DrivFlex* d = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica)(nullptr, nullptr, nullptr);
    d->SetAlias("LINEA1.STD");
    {
        const TValor t(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
        Comando c(10000);
        c.EntrarParam(&t);
        TValorMultiple r;
        d->ProgCom(&c, &r, 0, nullptr);
    }
    std::filesystem::create_directories(dir / "salida");
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
        .writeString("EXPORTPATH", (dir / "salida").string());
    TValorMultiple peticion;
    fx::enterWords(&peticion, {0, 0, d->handle(), 0, 0});
    DrivFlex* e =
        linepump.entry<std::remove_pointer_t<FabricaEntradas>>(kSimboloFabricaEntradas)(nullptr, nullptr, &peticion);
    if (e->DecRef()) delete e;
    if (d->DecRef()) delete d;

    const std::string texto = fxtest::readText(dir / "salida" / "LINEA1_STD.TXT");
    if (std::getenv("FXTEST_VER")) std::fputs(texto.c_str(), stderr);
    std::istringstream in(texto);
    std::vector<std::string> lineas;
    for (std::string l; std::getline(in, l);) {
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.back(), '\r');
        lineas.push_back(l.substr(0, l.size() - 1));
    }
    ASSERT_GT(lineas.size(), 13u);
    EXPECT_EQ(lineas[0].rfind("Date;Time;", 0), 0u) << lineas[0];
    // One line per record under the header, each with as many fields as the header.
    const auto campos = [](const std::string& l) { return std::count(l.begin(), l.end(), ';'); };
    for (size_t i = 1; i <= 12; ++i) EXPECT_EQ(campos(lineas[i]), campos(lineas[0])) << lineas[i];
    EXPECT_NE(std::find(lineas.begin(), lineas.end(), "Property;Value"), lineas.end()) << texto.substr(0, 400);
}

// An event file of the sample generator with events placed by hand: a two-minute sag that shorter ones start
// inside, a swell at exactly 110 %, a three-minute interruption of one phase. The automation entry's text export
// (compacted, three-phase, as the defaults are) lists what Python works out from the events alone.
TEST(LinepumpRekord, TheEventsOfAnEventFileAgreeWithPython) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    struct Evento {
        int64_t segundo;
        int ms, fase, tipo;
        double duracion, nivel;
    };
    const Evento eventos[] = {
        {32400, 0, 2, 0, 120000, 0.5}, {32430, 0, 2, 0, 1000, 0.7}, {32431, 0, 2, 0, 500, 0.7},
        {32431, 500, 2, 0, 400, 0.7},  {32460, 0, 2, 0, 2000, 0.6}, {36000, 0, 0, 2, 100, 1.1},
        {39600, 0, 1, 1, 180000, 0.01}, {43200, 0, 0, 0, 200, 0.8},
    };
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 144;
    o.armonicos = 0;
    o.eventos = (dir / "EVENTOS.STD").string();
    std::string argumentos = " 20";
    for (const Evento& e : eventos) {
        o.fijos.push_back({e.segundo, e.ms, e.fase, e.tipo, e.duracion, e.nivel});
        argumentos += " " + std::to_string(e.segundo * 1000 + e.ms) + "," + std::to_string(int(e.duracion)) + "," +
                      std::to_string(e.fase) + "," + "HIS"[e.tipo] + "," + fx::numbers::formatFixed(e.nivel * 100, 3);
    }
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(o, (dir / "RED.STD").string(), resumen, error)) << error;
    ASSERT_EQ(resumen.eventos, 8);

    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    fx::loader::Library linepump = fx::loader::Library::load("Linepump.qlx");
    ASSERT_TRUE(rekord) << rekord.status().message;
    ASSERT_TRUE(linepump) << linepump.status().message;
    DrivFlex* d = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica)(nullptr, nullptr, nullptr);
    d->SetAlias("EVENTOS.STD");
    {
        const TValor t(o.eventos.c_str(), 1, static_cast<int>(o.eventos.size() + 1), TIPO_TEXTO);
        Comando c(10000);
        c.EntrarParam(&t);
        TValorMultiple r;
        d->ProgCom(&c, &r, 0, nullptr);
    }
    std::filesystem::create_directories(dir / "salida");
    const auto producto = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    const std::optional<std::string> carpetaAntes = producto.readString("EXPORTPATH");
    producto.writeString("EXPORTPATH", (dir / "salida").string());
    TValorMultiple peticion;
    fx::enterWords(&peticion, {0, 0, d->handle(), 0, 0});
    DrivFlex* e =
        linepump.entry<std::remove_pointer_t<FabricaEntradas>>(kSimboloFabricaEntradas)(nullptr, nullptr, &peticion);
    if (e->DecRef()) delete e;
    if (d->DecRef()) delete d;
    if (carpetaAntes) producto.writeString("EXPORTPATH", *carpetaAntes);
    else producto.deleteValue("EXPORTPATH");

    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR + "/tests/views/flat/eventos_oracle.py" +
                              argumentos,
                          &salida),
              0);
    const std::string texto = fxtest::readText(dir / "salida" / "EVENTOS_STD.TXT");
    if (std::getenv("FXTEST_VER")) std::fputs(texto.c_str(), stderr);
    // The event lines: start, duration s.ms, kind, phase, extreme, average, previous.
    std::vector<std::vector<std::string>> filas;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::vector<std::string> campos;
        std::istringstream c(l);
        for (std::string x; std::getline(c, x, ';');) campos.push_back(x);
        if (campos.size() >= 8 && (campos[3] == "S" || campos[3] == "H" || campos[3] == "I")) filas.push_back(campos);
    }
    std::istringstream esperadas(salida);
    size_t i = 0;
    for (std::string l; std::getline(esperadas, l); ++i) {
        SCOPED_TRACE(l);
        ASSERT_LT(i, filas.size()) << texto;
        std::istringstream c(l);
        int64_t inicio = 0, duracion = 0;
        std::string tipo, extremo;
        c >> inicio >> duracion >> tipo >> extremo;
        char hora[16];
        std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", int(inicio / 3600000), int(inicio / 60000 % 60),
                      int(inicio / 1000 % 60));
        EXPECT_NE(filas[i][1].find(hora), std::string::npos) << filas[i][1];
        std::string ms = filas[i][2];
        std::replace(ms.begin(), ms.end(), ',', '.');
        EXPECT_EQ(ms, fx::numbers::formatFixed(double(duracion) / 1000, 3));
        EXPECT_EQ(filas[i][3], tipo);
        EXPECT_EQ(filas[i][4], "III");
        std::string x = filas[i][5];
        std::replace(x.begin(), x.end(), ',', '.');
        EXPECT_EQ(x, extremo);
    }
    EXPECT_EQ(i, filas.size()) << texto;
}
