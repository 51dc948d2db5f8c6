// Chartsheet.qlx of the program folder over a recording of the sample generator opened by the real STD driver:
// the automation entry opens the table the code names, with the driver's own cells.
#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

// The driver built by one module reaches the view's factory in the other by handle, as the third
// word of the request, not as a pointer.
TEST(ChartsheetRekord, AutomationOpensTheTableOfTheCode) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 6;
    o.armonicos = 0;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "LINEA1.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
    fx::loader::Library rekord = fx::loader::Library::load("Rekord.qlx");
    fx::loader::Library chartsheet = fx::loader::Library::load("Chartsheet.qlx");
    ASSERT_TRUE(rekord && chartsheet);
    DrivFlex* d = rekord.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica)(nullptr, nullptr, nullptr);
    d->SetAlias("LINEA1.STD");
    {
        // The length counts the terminating zero, which c_str() supplies after the last character.
        const TValor t(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
        Comando c(10000);
        c.EntrarParam(&t);
        TValorMultiple r;
        d->ProgCom(&c, &r, 0, nullptr);
    }
    // The first table code the file has.
    int codigo = -1;
    // Tries 0 to 63 and keeps the first number whose answer is not negative. With none, codigo
    // stays -1 and the assertion below ends the test.
    for (int k = 0; k < 64 && codigo < 0; ++k) {
        Comando c(10023);
        const TValor v(&k, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&v);
        TValorMultiple r;
        d->ProgCom(&c, &r, 0, nullptr);
        r.Posicionar(0);
        if (r.DameDouble(0) >= 0) codigo = k;
    }
    ASSERT_GE(codigo, 0);
    TValorMultiple peticion;
    fx::enterWords(&peticion, {codigo, 0, d->handle(), 0, 0});
    DrivFlex* g = chartsheet.entry<std::remove_pointer_t<FabricaEntradas>>(kSimboloFabricaEntradas)(
        nullptr, servidor.get(), &peticion);
    ASSERT_NE(g, nullptr);
    // DecRef() answers true when the last reference goes, which is when the end of this test
    // deletes the driver. False here means another holder remains.
    EXPECT_FALSE(g->DecRef()); // the window keeps it
    QWidget* ventana = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("TabGrafica")) ventana = w;
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->windowTitle().endsWith(QStringLiteral("(LINEA1.STD)"))) << ventana->windowTitle().toStdString();
    int conTexto = 0;
    for (QLabel* l : ventana->findChildren<QLabel*>()) conTexto += !l->text().isEmpty();
    const bool rejilla = ventana->findChild<QWidget*>(QStringLiteral("Rejilla")) != nullptr;
    EXPECT_TRUE(conTexto > 0 || rejilla);
    // Read while the object is still alive. After the window closes, only this number may be used,
    // no longer the pointer g.
    const int32_t h = g->handle();
    ventana->close();
    // Deferred deletes wait for an event loop and none runs here, so they are delivered by hand
    // before the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reloj.advance(ServidorMonitores::kPeriodo_ms);
    EXPECT_EQ(ObjGen::fromHandle(h), nullptr);
    if (d->DecRef()) delete d;
    // Locals are destroyed in reverse order, so both library objects would go before the server.
    // Releasing it here makes it go while they still exist.
    servidor.reset();
}
