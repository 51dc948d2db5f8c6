// The hand-over between the real chart and table plug-ins of the program folder over a recording of the sample
// generator opened by the real STD driver: List on a generic chart shown by days opens, through Gridmill.qlx, the
// table of the same day, and Graph on that table opens the chart of that day again through Plotmill.qlx.
#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/chart/pegrp.h"
#include "platform/chart/propiedades.h"
#include "platform/clock.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "tests/views/tables/TipoVariable.h"
#include "tools/stdgen/stdgen.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using fxtest::tipoDe;

constexpr int kDias = 2; // the grouping level of days

std::vector<QWidget*> ventanas(const char* nombre) {
    std::vector<QWidget*> v;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nombre) && w->isVisible())
            v.push_back(w);
    return v;
}

// The chart handle inside a graph window and the chart library's readers.
int grafico(QWidget* ventana) {
    for (QWidget* c : ventana->findChildren<QWidget*>())
        if (c->property("PEhandle").isValid())
            return c->property("PEhandle").toInt();
    return 0;
}

fx::loader::Library& chart() {
    static fx::loader::Library l = fx::loader::Library::load(fx::chart::kLibreria);
    return l;
}

std::string subtituloGrafica(QWidget* ventana) {
    auto szget = chart().entry<std::remove_pointer_t<decltype(&::PEszget)>>("PEszget");
    char b[256] = {};
    szget(grafico(ventana), fx::chart::kSubtitulo, b, sizeof b);
    return b;
}

int puntosGrafica(QWidget* ventana) {
    auto nget = chart().entry<std::remove_pointer_t<decltype(&::PEnget)>>("PEnget");
    return nget(grafico(ventana), fx::chart::kPuntos);
}

bool disparar(QWidget* ventana, const char* accion) {
    auto* a = ventana->findChild<QAction*>(QLatin1String(accion));
    if (!a)
        return false;
    a->trigger();
    QCoreApplication::processEvents();
    return true;
}

} // namespace

TEST(GridmillPlotmill, ListOnADayOfAChartOpensThatDaysTableAndGraphOpensItsChartAgain) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    fx::stdgen::Options o;
    o.periodo = 3600;
    o.registros = 24 * 10; // ten days by the hour
    o.armonicos = 0;
    o.anyo = 2024;
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(o, (dir / "S0010001.STD").string(), resumen, error)) << error;
    DrivFlex* driver = lista.abrir(fxtest::rekord((dir / "S0010001.STD").string(), "S0010001.STD"));

    // A variable of the generic kind, so that both plug-ins show it in their generic windows.
    int propiedad = -1;
    for (int p = 0; p < driver->GetPropertyNumber(0) && propiedad < 0; ++p)
        if (tipoDe(driver, 0, p) == 0)
            propiedad = p;
    ASSERT_GE(propiedad, 0) << "no variable of kind 0 on page 0";

    // The chart shows the eighth day (interval 7) of the days grouping.
    fx::loader::Library plotmill = fx::loader::Library::load("Plotmill.qlx");
    ASSERT_TRUE(plotmill) << plotmill.status().message;
    auto fabrica = plotmill.entry<std::remove_pointer_t<FabricaSeleccion>>(kSimboloFabricaSeleccion);
    ASSERT_NE(fabrica, nullptr);
    TValorMultiple seleccion;
    fx::enterWords(&seleccion, {0, propiedad, driver->handle(), kDias, 7});
    DrivFlex* builder = fabrica(nullptr, servidor.get(), lista.get(), &seleccion);
    ASSERT_NE(builder, nullptr);
    if (builder->DecRef())
        delete builder;
    const auto graficas = ventanas("WMiGrafica");
    ASSERT_EQ(graficas.size(), 1u);
    EXPECT_EQ(subtituloGrafica(graficas[0]), "Days (8/10)");
    EXPECT_EQ(puntosGrafica(graficas[0]), 24);

    // List: the table of that day, through the real Gridmill.qlx.
    ASSERT_TRUE(disparar(graficas[0], "Lista"));
    const auto tablas = ventanas("WMiTabla");
    ASSERT_EQ(tablas.size(), 1u);
    const auto* subtitulo = tablas[0]->findChild<QLabel*>(QStringLiteral("Subtitulo"));
    ASSERT_NE(subtitulo, nullptr);
    EXPECT_TRUE(subtitulo->text().startsWith(QStringLiteral("Days (8/10) "))) << subtitulo->text().toStdString();
    const auto* vista = tablas[0]->findChild<QTableView*>(QStringLiteral("Lista"));
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->model()->rowCount(), 24);

    // Graph on the table: a chart of the same day again.
    ASSERT_TRUE(disparar(tablas[0], "Grafica"));
    const auto otra = ventanas("WMiGrafica");
    ASSERT_EQ(otra.size(), 2u);
    QWidget* nueva = otra[0] == graficas[0] ? otra[1] : otra[0];
    EXPECT_EQ(subtituloGrafica(nueva), "Days (8/10)");
    EXPECT_EQ(puntosGrafica(nueva), 24);

    int abiertas = 0;
    for (const char* n : {"WMiGrafica", "WMiTabla"})
        for (QWidget* v : ventanas(n)) {
            v->close();
            ++abiertas;
        }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reloj.advance(ServidorMonitores::kPeriodo_ms * static_cast<int64_t>(abiertas + 1));
    servidor.reset();
}
