// Gridmill.qlx of the program folder over a recording of the sample generator, opened by the real STD driver in
// the real driver list: the selection factory opens the RMS, THD and power-factor tables of the variables of
// those kinds the driver gives, each with the recording's rows; screenshots go to the build folder.
#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/clock.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "tests/views/tables/TipoVariable.h"
#include "tools/stdgen/stdgen.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using fxtest::tipoDe;

// Each pass of the main loop selects up to three variables of one kind, lets the factory open a
// window, finds that window by its object name among the application's top-level widgets, and
// closes it before the next kind.
TEST(GridmillRekord, RmsThdAndPowerFactorVariablesOpenTheirTables) {
    // The program folder has to be set before the library is loaded by its bare name further down.
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    // Thirty records, 600 s apart. The row count expected from every table below is this same
    // number, so the two must change together.
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 30;
    o.armonicos = 0;
    o.anyo = 2024;
    fx::stdgen::Resumen resumen;
    std::string error;
    ASSERT_TRUE(fx::stdgen::generar(o, (dir / "S0010001.STD").string(), resumen, error)) << error;
    DrivFlex* driver = lista.abrir(fxtest::rekord((dir / "S0010001.STD").string(), "S0010001.STD"));

    // Up to three variables of each of the three kinds.
    std::map<int, std::vector<std::pair<int, int>>> porTipo;
    // Walks every property of every page the driver offers and sorts the wanted ones by kind, as
    // page and property pairs.
    for (int pagina = 0; pagina < driver->GetPagesNumber(); ++pagina)
        for (int p = 0; p < driver->GetPropertyNumber(pagina); ++p) {
            const int tipo = tipoDe(driver, pagina, p);
            // The kind is tested before porTipo is indexed, because indexing a map creates the
            // key. This loop therefore adds no keys but 1, 4 and 5, and formas.at(tipo) finds each
            // of them later.
            if ((tipo == 1 || tipo == 4 || tipo == 5) && porTipo[tipo].size() < 3)
                porTipo[tipo].push_back({pagina, p});
        }
    // The STD driver gives its power factors kind 1; RMS and THD (5, 4) come from other drivers.
    ASSERT_FALSE(porTipo[1].empty());

    fx::loader::Library gridmill = fx::loader::Library::load("Gridmill.qlx");
    ASSERT_TRUE(gridmill) << gridmill.status().message;
    // The exported symbol is fetched under its function type; the pointer is stripped from
    // FabricaSeleccion because entry takes the bare type.
    auto fabrica = gridmill.entry<std::remove_pointer_t<FabricaSeleccion>>(kSimboloFabricaSeleccion);
    ASSERT_NE(fabrica, nullptr);
    // The object name expected on the window for each kind. A kind added to the filter above needs
    // an entry here, or at() throws.
    const std::map<int, QString> formas = {
        {1, QStringLiteral("WMiTablaFP")}, {4, QStringLiteral("WMiTablaTHD")}, {5, QStringLiteral("WMiTablaRMS")}};
    const auto capturas = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(capturas);
    for (const auto& [tipo, variables] : porTipo) {
        if (variables.empty())
            continue;
        TValorMultiple seleccion;
        // One entry per variable, holding page, property and the handle of its driver. All of them
        // go into one selection, so the factory is called once per kind.
        for (const auto& [pagina, p] : variables)
            fx::enterWords(&seleccion, {pagina, p, driver->handle()});
        DrivFlex* builder = fabrica(nullptr, servidor.get(), lista.get(), &seleccion);
        ASSERT_NE(builder, nullptr) << tipo;
        // DecRef returns true when the last reference has gone, and deleting is then up to the
        // caller. The window is looked up only afterwards, so it has to outlive the test's hold on
        // the builder.
        if (builder->DecRef())
            delete builder;
        QWidget* ventana = nullptr;
        // The factory returns the builder and not the window, so the window is picked out by name.
        // Hidden widgets of the same name are passed over.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == formas.at(tipo) && w->isVisible())
                ventana = w;
        ASSERT_NE(ventana, nullptr) << tipo;
        auto* vista = ventana->findChild<QTableView*>(QStringLiteral("Lista"));
        ASSERT_NE(vista, nullptr);
        EXPECT_EQ(vista->model()->rowCount(), 30) << tipo;
        // Two columns are the least a table can have: the times in column 0 and one series.
        EXPECT_GE(vista->model()->columnCount(), 2) << tipo;
        ventana->resize(700, 400);
        EXPECT_TRUE(ventana->grab().save(
            QString::fromStdString((capturas / ("table-" + formas.at(tipo).toStdString() + ".png")).string())));
        ventana->close();
        // No event loop runs here, so a deletion that was put off would stay pending. Delivering
        // the deferred deletes now removes the window before the next pass searches the top-level
        // widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The clock is manual and moves when the test advances it: four monitor periods go by after
    // the windows have closed and before the server is destroyed.
    reloj.advance(ServidorMonitores::kPeriodo_ms * 4);
    servidor.reset();
}

// Two downloads of one device that cover the same day, opened together: the table holds every record of both in
// ascending order, the last at 23:50, as Python counts them from the two recordings' stamps.
TEST(GridmillRekord, TwoDownloadsOfOneDayShowEveryRowInOrder) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::clock::Manual reloj;
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    std::vector<DrivFlex*> drivers;
    for (const char* nombre : {"S0010001.STD", "S0010002.STD"}) {
        // 144 records of 600 s make 86400 s, exactly one day: the first is stamped 00:00 and the
        // last 143 * 10 = 1430 minutes later, at 23:50.
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = 144;
        o.armonicos = 0;
        o.anyo = 2024;
        // Character 7 of the name is its last digit, '1' or '2', so the seeds are 49 and 50: the
        // stamps are the same in both recordings, but the seed is not.
        o.semilla = static_cast<uint32_t>(nombre[7]);
        fx::stdgen::Resumen resumen;
        std::string error;
        ASSERT_TRUE(fx::stdgen::generar(o, (dir / nombre).string(), resumen, error)) << error;
        drivers.push_back(lista.abrir(fxtest::rekord((dir / nombre).string(), nombre)));
    }
    std::string salida;
    // Python builds the 144 stamps, doubles and sorts them, and prints their number and the last
    // time: "288 23:50" and a line end.
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) +
                              " -c 'import datetime as d; b = d.datetime(2024, 1, 1); "
                              "s = sorted([b + d.timedelta(minutes=10 * i) for i in range(144)] * 2); "
                              "print(len(s), s[-1].strftime(\"%H:%M\"))'",
                          &salida),
              0);
    fx::loader::Library gridmill = fx::loader::Library::load("Gridmill.qlx");
    ASSERT_TRUE(gridmill) << gridmill.status().message;
    auto fabrica = gridmill.entry<std::remove_pointer_t<FabricaSeleccion>>(kSimboloFabricaSeleccion);
    TValorMultiple seleccion;
    // Page 0, property 0 of both drivers goes into the same selection, which is what puts the two
    // recordings into one table.
    for (DrivFlex* d : drivers)
        fx::enterWords(&seleccion, {0, 0, d->handle()});
    DrivFlex* builder = fabrica(nullptr, servidor.get(), lista.get(), &seleccion);
    ASSERT_NE(builder, nullptr);
    if (builder->DecRef())
        delete builder;
    QTableView* vista = nullptr;
    QWidget* ventana = nullptr;
    // Here the window is recognised by its visible state and its "Lista" child, not by its own
    // name; if several matched, the last would be taken.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = w->findChild<QTableView*>(QStringLiteral("Lista")); v && w->isVisible())
            vista = v, ventana = w;
    ASSERT_NE(vista, nullptr);
    const int filas = vista->model()->rowCount();
    // The line end is part of the expected text because print adds one to the captured output.
    EXPECT_EQ(std::to_string(filas) + " 23:50\n", salida);
    // An empty table would make filas - 1 negative in the index below, so the test stops here.
    ASSERT_GT(filas, 0);
    EXPECT_NE(vista->model()->index(filas - 1, 0).data().toString().indexOf(QStringLiteral("23:50")), -1)
        << vista->model()->index(filas - 1, 0).data().toString().toStdString();
    QString anterior;
    for (int f = 0; f < filas; ++f) {
        const QString t = vista->model()->index(f, 0).data().toString();
        // Texts compare in time order only while they have the same length, so a change of length
        // is not judged. Equal neighbours pass, since each stamp occurs twice, and the first row
        // passes because anterior is still empty.
        EXPECT_FALSE(t < anterior && t.size() == anterior.size()) << f << " " << t.toStdString();
        anterior = t;
    }
    ventana->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reloj.advance(ServidorMonitores::kPeriodo_ms * 4);
    servidor.reset();
}
