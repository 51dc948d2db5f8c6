// The main window of fluxara with the program folder's real plug-ins over a recording of the sample generator:
// the data table opens from the Graphs menu's catalogue entry and from an automation list's line "1".
#include "main/TFluxaraWin.h"
#include "main/nucleo.h"

#include "platform/files.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tools/stdgen/stdgen.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Both tests start from a freshly generated recording and end with the same check: a subwindow
// with the data table whose title ends in the file's name. They differ in what opens it, a line of
// a list file or a menu entry.
class ChartsheetPrograma : public ::testing::Test {
protected:
    void SetUp() override {
        // The plug-ins are loaded from the build folder at run time, so a build without one of
        // them skips the test instead of failing it.
        for (const char* necesario : {"Rekord.qlx", "Lensdock.qlx", "Folderscan.qlx", "Chartsheet.qlx", "Graf.feg"})
            if (!fs::exists(fs::path(FXTEST_BIN_DIR) / necesario)) GTEST_SKIP() << necesario << " is not built";
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
            .writeDword("NOVERWIZZARD", 1);
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = 6;
        o.armonicos = 0;
        fx::stdgen::Resumen resumen;
        std::string error;
        grabacion = (dir / "LINEA1.STD").string();
        ASSERT_TRUE(fx::stdgen::generar(o, grabacion, resumen, error)) << error;
    }

    // Shows the window and lets its start-up (the arguments) run.
    void mostrar(TFluxaraWin& w) {
        ASSERT_TRUE(w.construida());
        w.show();
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    }

    // Looks for the table by object name and returns the first match, or null when no subwindow
    // holds one.
    static QWidget* tablaAbierta(TFluxaraWin& w) {
        for (QMdiSubWindow* s : w.areaMdi()->subWindowList())
            if (s->widget() && s->widget()->objectName() == QStringLiteral("TabGrafica")) return s->widget();
        return nullptr;
    }

    fxtest::TempDir dir;
    std::string grabacion;
    fx::fluxara::Componentes componentes;
};

TEST_F(ChartsheetPrograma, AnActionsLineOneOpensTheDataTableInTheWindow) {
    const fs::path lista = dir / "ACTIONS.LIS";
    fxtest::writeText(lista, grabacion + " 1 0\r\n");
    TFluxaraWin w({lista.string()}, componentes, 0);
    mostrar(w);
    QWidget* tabla = tablaAbierta(w);
    ASSERT_NE(tabla, nullptr);
    EXPECT_TRUE(tabla->windowTitle().endsWith(QStringLiteral("(LINEA1.STD)"))) << tabla->windowTitle().toStdString();
    w.CerrarVistas();
    // Objects released with deleteLater wait for an event loop that does not run here. Sending
    // those events now deletes them while the window and the components still exist.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ChartsheetPrograma, TheGraphsMenuEntryOpensTheDataTableOfTheChosenFile) {
    TFluxaraWin w({grabacion}, componentes, 0);
    mostrar(w);
    auto* graficas = w.findChild<QMenu*>(QStringLiteral("Graficas2"));
    ASSERT_NE(graficas, nullptr);
    QAction* entrada = nullptr;
    for (QAction* a : graficas->actions())
        if (a->data().toString() == QStringLiteral("Lists")) entrada = a;
    ASSERT_NE(entrada, nullptr);
    // The file of the selection viewer, then the first table of the single-choice list.
    std::vector<std::string> vistos;
    QTimer vigia;
    // trigger blocks while dialogs are open, so this zero timer works from inside their loops. It
    // notes the name of the modal window at each tick and presses its accepting button, after
    // choosing the first file in the viewer.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m) return;
        vistos.push_back(m->objectName().toStdString());
        if (m->objectName() == QStringLiteral("SelViewer")) {
            auto* l = m->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            if (l && l->count() > 0) l->item(0)->setSelected(true);
            if (auto* b = m->findChild<QPushButton*>(QStringLiteral("Button1"))) b->click();
        } else if (auto* b = m->findChild<QPushButton*>(QStringLiteral("Accept"))) {
            b->click();
        }
    });
    vigia.start(0);
    entrada->trigger();
    vigia.stop();
    // Compares the exact sequence: a missing dialog, a further one or one that needed a second
    // click would change it.
    ASSERT_EQ(vistos, (std::vector<std::string>{"SelViewer", "MenuSelec"}));
    QWidget* tabla = tablaAbierta(w);
    ASSERT_NE(tabla, nullptr);
    EXPECT_TRUE(tabla->windowTitle().endsWith(QStringLiteral("(LINEA1.STD)"))) << tabla->windowTitle().toStdString();
    w.CerrarVistas();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
