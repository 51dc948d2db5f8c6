// The main window of fluxara started with an automation list, offscreen, with the program folder's real Gridmill.qlx
// over a recording of the sample generator: a table line opens, in the workspace, the table of the grouping and
// interval it names.
#include "main/TFluxaraWin.h"
#include "main/nucleo.h"

#include "platform/files.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The table windows in the main window's workspace.
std::vector<QWidget*> tablasAbiertas(TFluxaraWin& w) {
    std::vector<QWidget*> v;
    for (QMdiSubWindow* s : w.areaMdi()->subWindowList())
        if (s->widget() && s->widget()->objectName().startsWith(QStringLiteral("WMiTabla")))
            v.push_back(s->widget());
    return v;
}

} // namespace

TEST(AutomatizacionGridmill, ATableLineOpensTheTableOfItsGroupingAndInterval) {
    for (const char* necesario : {"Rekord.qlx", "Lensdock.qlx", "Folderscan.qlx", "Gridmill.qlx", "Graf.feg"})
        if (!fs::exists(fs::path(FXTEST_BIN_DIR) / necesario)) GTEST_SKIP() << necesario << " is not built";
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").writeDword("NOVERWIZZARD", 1);
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    o.periodo = 3600;
    o.registros = 24 * 10; // ten days by the hour
    o.armonicos = 0;
    o.anyo = 2024;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string grabacion = (dir / "LINEA1.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(o, grabacion, resumen, error)) << error;
    // Code 4 (a table) of page 0, property 0, grouped by days (2), on interval 7 (the eighth day).
    const fs::path lista = dir / "ACTIONS.LIS";
    fxtest::writeText(lista, grabacion + " 4 0 0 2 7\r\n");

    fx::fluxara::Componentes componentes;
    {
        TFluxaraWin w({lista.string()}, componentes, 0);
        ASSERT_TRUE(w.construida());
        w.show();
        for (int i = 0; i < 20; ++i) QApplication::processEvents();

        const auto tablas = tablasAbiertas(w);
        ASSERT_EQ(tablas.size(), 1u);
        const auto* subtitulo = tablas[0]->findChild<QLabel*>(QStringLiteral("Subtitulo"));
        ASSERT_NE(subtitulo, nullptr);
        EXPECT_TRUE(subtitulo->text().startsWith(QStringLiteral("Days (8/10) "))) << subtitulo->text().toStdString();
        const auto* vista = tablas[0]->findChild<QTableView*>(QStringLiteral("Lista"));
        ASSERT_NE(vista, nullptr);
        EXPECT_EQ(vista->model()->rowCount(), 24);
        EXPECT_TRUE(tablas[0]->windowTitle().contains(QStringLiteral("LINEA1.STD")))
            << tablas[0]->windowTitle().toStdString();

        w.CerrarVistas();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(tablasAbiertas(w).empty());
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
