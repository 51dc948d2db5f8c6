// Plotmill.qlx of the program folder over two recordings of one device from the sample generator, opened by the
// real STD driver in the real driver list: the selection factory opens the generic windows of the merged series.
#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/chart/pegrp.h"
#include "platform/chart/propiedades.h"
#include "platform/clock.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "tools/stdgen/stdgen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<QWidget*> ventanasGenericas() {
    std::vector<QWidget*> v;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("WMiGrafica") && w->isVisible())
            v.push_back(w);
    return v;
}

} // namespace

TEST(PlotmillRekord, TwoRecordingsOfOneDeviceOpenGenericWindowsOfTheMergedSeries) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    std::vector<DrivFlex*> drivers;
    for (int mes : {1, 2}) {
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = 30;
        o.armonicos = 0;
        o.anyo = 2024;
        o.mes = mes;
        o.semilla = static_cast<uint32_t>(mes);
        fx::stdgen::Resumen resumen;
        std::string error;
        const std::string nombre = "S001000" + std::to_string(mes) + ".STD";
        ASSERT_TRUE(fx::stdgen::generar(o, (dir / nombre).string(), resumen, error)) << error;
        drivers.push_back(lista.abrir(fxtest::rekord((dir / nombre).string(), nombre)));
    }
    const int propiedades = std::min(drivers[0]->GetPropertyNumber(0), 13);
    ASSERT_GE(propiedades, 3);

    fx::loader::Library plotmill = fx::loader::Library::load("Plotmill.qlx");
    ASSERT_TRUE(plotmill) << plotmill.status().message;
    auto fabrica = plotmill.entry<std::remove_pointer_t<FabricaSeleccion>>(kSimboloFabricaSeleccion);
    ASSERT_NE(fabrica, nullptr);
    TValorMultiple seleccion;
    for (int p = 0; p < propiedades; ++p)
        for (DrivFlex* d : drivers)
            fx::enterWords(&seleccion, {0, p, d->handle()});
    DrivFlex* builder = fabrica(nullptr, servidor.get(), lista.get(), &seleccion);
    ASSERT_NE(builder, nullptr);
    if (builder->DecRef())
        delete builder;

    // One series per variable, the two months merged; at most 12 per window.
    fx::loader::Library chart = fx::loader::Library::load(fx::chart::kLibreria);
    auto nget = chart.entry<std::remove_pointer_t<decltype(&::PEnget)>>("PEnget");
    const std::vector<QWidget*> ventanas = ventanasGenericas();
    ASSERT_GE(ventanas.size(), propiedades > 12 ? 2u : 1u);
    int series = 0, puntos = 0;
    for (QWidget* v : ventanas) {
        QWidget* g = nullptr;
        for (QWidget* c : v->findChildren<QWidget*>())
            if (c->property("PEhandle").isValid())
                g = c;
        ASSERT_NE(g, nullptr);
        const int h = g->property("PEhandle").toInt();
        series += nget(h, fx::chart::kSeries);
        EXPECT_LE(nget(h, fx::chart::kSeries), 12);
        puntos = std::max(puntos, nget(h, fx::chart::kPuntos));
    }
    EXPECT_EQ(series, propiedades);
    EXPECT_EQ(puntos, 60);

    for (QWidget* v : ventanas)
        v->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reloj.advance(ServidorMonitores::kPeriodo_ms * static_cast<int64_t>(ventanas.size() + 1));
    servidor.reset();
}
