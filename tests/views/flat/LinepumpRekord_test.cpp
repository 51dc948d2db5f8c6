// Linepump.qlx of the program folder over a recording of the sample generator opened by the real STD driver:
// the automation entry writes its text file into the export folder.
#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <gtest/gtest.h>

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
