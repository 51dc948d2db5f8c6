/*
 * Follows the main window from construction to closing, with fake components in place of the real
 * ones. Start-up arguments decide the first state: with them the menus stay reduced and no splash
 * is shown, without them the splash comes first and the menus are complete once the constructor
 * returns. The views come from Graf.feg, which must be written before the window is made. A shared
 * log records loading and release, so the tests clear it before the step they want to check.
 */
#include "main/TFluxaraWin.h"

#include "main/TFluxara.h"
#include "main/registro.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/main/falsos.h"
#include "tests/support/fxtest.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fx::fluxara;

namespace {
// Finds the splash among the application's top-level widgets, since the window gives no access to
// it. One that exists but is hidden counts as none.
TFluxara* splashVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TFluxara*>(w); s && s->isVisible())
            return s;
    return nullptr;
}

// Notes, when the monitor server is created, whether the splash is on the screen.
class ComponentesMirando : public fxtest::ComponentesFalsos {
public:
    // The window calls this while it is being constructed, the one moment when a test can look at
    // the splash: by the time the constructor returns, it is gone.
    DrivFlex* crearMonitores(void* propietario) override {
        TFluxara* s = splashVisible();
        splashDuranteConstruccion = s != nullptr;
        // `s` is checked first, so a start without a splash records false instead of calling
        // through null.
        splashConImagen = s && s->tieneImagen();
        return ComponentesFalsos::crearMonitores(propietario);
    }
    bool splashDuranteConstruccion = false;
    bool splashConImagen = false;
};

class Ventana : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is shared by all tests in the program, so entries from an earlier one are
        // dropped first.
        fxtest::registro().clear();
        fxtest::prepararCarpetaPrograma(programa.path());
        grafFeg("63037,1,Fabrica1.qlx\r\n63036,0,Fabrica2.qlx\r\nSeven,7,Fabrica1.qlx\r\n");
        componentes.relojReal = true;
    }
    void grafFeg(const std::string& bytes) { fxtest::writeText(programa / "Graf.feg", bytes); }
    // Does not check construida() itself, because one test needs a window whose construction
    // stopped.
    std::unique_ptr<TFluxaraWin> crear(std::vector<std::string> argumentos, int periodo_ms = 0) {
        return std::make_unique<TFluxaraWin>(std::move(argumentos), componentes, periodo_ms);
    }
    static QAction* accion(QWidget& w, const char* nombre) {
        return w.findChild<QAction*>(QString::fromLatin1(nombre));
    }
    static QToolButton* boton(QWidget& w, const char* nombre) {
        return w.findChild<QToolButton*>(QString::fromLatin1(nombre));
    }
    // Whether the tool bar shows a button (a button that does not fit the bar's width is hidden all the same).
    static bool enBarra(QWidget& w, const char* nombre) {
        auto* barra = w.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        // Goes by the action the bar made for the button, since the widget's own visibility also
        // depends on the room in the bar.
        for (QAction* a : barra->actions())
            if (barra->widgetForAction(a) == boton(w, nombre))
                return a->isVisible();
        ADD_FAILURE() << "no button " << nombre;
        return false;
    }
    static QMenu* menu(QWidget& w, const char* nombre) { return w.findChild<QMenu*>(QString::fromLatin1(nombre)); }

    fxtest::TempDir programa;
    ComponentesMirando componentes;
    fx::messages::Recorder mensajes{fx::messages::Answer::Ok};
};
} // namespace

TEST_F(Ventana, StartWithArgumentsKeepsTheMenusReduced) {
    auto w = crear({"/d/a.STD"});
    ASSERT_TRUE(w->construida());
    // Recorded during construction, so this tells that the splash was not up at that moment, not
    // just that it has gone since.
    EXPECT_FALSE(componentes.splashDuranteConstruccion);
    EXPECT_FALSE(w->completo());
    for (const char* oculto : {"Abrir1", "ExportFile1", "ListaFicheros1", "N1", "N2", "N3", "N4", "N6",
                               "BarradeHerramientas1", "Unidades", "ExportDBF", "Dialmark1", "EquiposPortatiles"})
        EXPECT_FALSE(accion(*w, oculto)->isVisible()) << oculto;
    for (const char* visible : {"PrinterSetUp1", "Exit1", "Idioma1", "N8", "DescartarIncompletos", "ExportFolder",
                                "Cascada1", "Tile1", "ArrangeIcons1", "MinimizeAll1", "CloseAll1"})
        EXPECT_TRUE(accion(*w, visible)->isVisible()) << visible;
    EXPECT_FALSE(menu(*w, "Graficas2")->menuAction()->isVisible());
    EXPECT_FALSE(menu(*w, "Help1")->menuAction()->isVisible());
    EXPECT_TRUE(menu(*w, "Ficheros1")->menuAction()->isVisible());
    // The window itself is not shown here, so isVisible() would be false for any child.
    // isVisibleTo asks whether the bar would show along with its window.
    EXPECT_FALSE(w->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->isVisibleTo(w.get()));
    EXPECT_EQ(accion(*w, "Abrir1")->text(), QStringLiteral("&Open"));
    EXPECT_EQ(menu(*w, "Ficheros1")->title(), QStringLiteral("&Files"));
    EXPECT_TRUE(accion(*w, "DescartarIncompletos")->isChecked());
    EXPECT_EQ(accion(*w, "DescartarIncompletos")->text(), QStringLiteral("&Discard incomplete registers"));
    EXPECT_EQ(accion(*w, "ExportFolder")->text(), QStringLiteral("&Export folder"));
}

TEST_F(Ventana, SplashStaysItsPeriodThenTheMenusAreComplete) {
    QElapsedTimer reloj;
    // Started before construction, because the constructor itself waits out the splash period.
    reloj.start();
    auto w = crear({}, 300);
    const qint64 transcurrido_ms = reloj.elapsed();
    ASSERT_TRUE(w->construida());
    EXPECT_TRUE(componentes.splashDuranteConstruccion);
    EXPECT_FALSE(componentes.splashConImagen); // no INICIO.SYS: the splash shows without it
    // Only a lower bound: building the window takes time of its own, so a longer run is not a
    // failure.
    EXPECT_GE(transcurrido_ms, 300);
    EXPECT_EQ(splashVisible(), nullptr);
    // The splash is not merely hidden: the window no longer has one as a child.
    EXPECT_EQ(w->findChild<TFluxara*>(), nullptr);
    EXPECT_TRUE(w->completo());
    EXPECT_TRUE(menu(*w, "Graficas2")->menuAction()->isVisible());
    EXPECT_TRUE(w->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->isVisibleTo(w.get()));
    EXPECT_FALSE(accion(*w, "ExportDBF")->isVisible()); // no Xbasepump.qlx
    EXPECT_FALSE(enBarra(*w, "ToolButton14")); // no dialmark
    EXPECT_FALSE(enBarra(*w, "ToolButton17")); // no Fieldkit.qlx
}

TEST_F(Ventana, SplashShowsTheStartPictureWhenThereIsOne) {
    QImage imagen(410, 375, QImage::Format_RGB32);
    imagen.fill(Qt::darkBlue);
    // The format is named because Qt cannot tell it from the extension SYS. The picture must be in
    // the program folder before the window is made.
    ASSERT_TRUE(imagen.save(QString::fromStdString((programa / "INICIO.SYS").string()), "BMP"));
    auto w = crear({});
    EXPECT_TRUE(componentes.splashDuranteConstruccion);
    EXPECT_TRUE(componentes.splashConImagen);
}

TEST_F(Ventana, ViewsFromGrafFeg) {
    auto w = crear({});
    // From the fixture's Graf.feg: id 0 gives ToolButton9 and id 1 ToolButton10. "Seven" has id 7,
    // which belongs to no button, so it shows up only in the menus.
    EXPECT_TRUE(enBarra(*w, "ToolButton9"));
    EXPECT_EQ(boton(*w, "ToolButton9")->text(), QStringLiteral("Tables"));
    EXPECT_TRUE(enBarra(*w, "ToolButton10"));
    EXPECT_EQ(boton(*w, "ToolButton10")->text(), QStringLiteral("Graphics"));
    for (const char* oculto : {"ToolButton11", "ToolButton12", "ToolButton16", "ToolButton2"})
        EXPECT_FALSE(enBarra(*w, oculto)) << oculto;
    QStringList enMenu, enContexto;
    for (QAction* a : menu(*w, "Graficas2")->actions())
        enMenu << a->text();
    for (QAction* a : menu(*w, "PopupMenu1")->actions())
        enContexto << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The order is that of the file, not of the ids, so "Graphics" (id 1) stands before "Tables"
    // (id 0).
    EXPECT_EQ(enMenu, (QStringList{"Graphics", "Tables", "Seven"}));
    EXPECT_EQ(enContexto, (QStringList{"List &Files", "&Open File", "-", "Graphics", "Tables", "Seven"}));
}

TEST_F(Ventana, GrafFegWithoutUsableEntries) {
    grafFeg("63037,1,SinFabrica.qlx\r\n");
    auto w = crear({});
    EXPECT_FALSE(menu(*w, "Graficas2")->isEnabled());
    // Only the two fixed items are left; the separator is added together with the views, so none
    // hangs at the end.
    EXPECT_EQ(menu(*w, "PopupMenu1")->actions().size(), 2);
    for (const char* b : {"ToolButton9", "ToolButton10", "ToolButton11", "ToolButton12", "ToolButton16", "ToolButton2"})
        EXPECT_FALSE(enBarra(*w, b)) << b;
}

TEST_F(Ventana, FirstStartMaximisedAndPlacementKeptAcrossStarts) {
    {
        auto w = crear({});
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        EXPECT_TRUE(w->isMaximized());
        w->close(); // maximised: four zeros
    }
    EXPECT_TRUE(LeerPosicionVentana().maximizada());
    // The four numbers are left, top, right and bottom: 530 - 30 gives the width 500 and 440 - 40
    // the height 400, checked below.
    GuardarPosicionVentana({30, 40, 530, 440});
    auto w = crear({});
    w->show();
    // The size is compared only once the window is really on the screen, when the window system
    // has answered.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(w->width(), 500);
    EXPECT_EQ(w->height(), 400);
    w->close();
    // Compared with where the window really is, since a window manager may have moved it from 30,
    // 40; only the size is fixed.
    EXPECT_EQ(LeerPosicionVentana(), (Posicion{w->x(), w->y(), w->x() + 500, w->y() + 400}));
}

TEST_F(Ventana, CloseReleasesInOrderAndClosesOnlyViews) {
    auto w = crear({"x"});
    QMdiSubWindow* hijas[3];
    // Tags 2 and 3 mark the children that closing the window must close; the one with 0 must stay.
    const int tags[3] = {2, 3, 0};
    for (int i = 0; i < 3; ++i) {
        hijas[i] = w->areaMdi()->addSubWindow(new QWidget);
        hijas[i]->setProperty("Tag", tags[i]);
        hijas[i]->show();
    }
    w->show();
    // Drops the entries from construction, so that the comparison below sees only the release.
    fxtest::registro().clear();
    w->close();
    // Asked relative to the MDI area, because the main window is closed by now and plain
    // isVisible() would be false for all three.
    EXPECT_FALSE(hijas[0]->isVisibleTo(w->areaMdi()));
    EXPECT_FALSE(hijas[1]->isVisibleTo(w->areaMdi()));
    EXPECT_TRUE(hijas[2]->isVisibleTo(w->areaMdi()));
    // The order matters: the list is stopped and destroyed before the libraries are released, and
    // the monitors go last.
    EXPECT_EQ(fxtest::registro(),
              (std::vector<std::string>{"Parar lista", "~lista", "liberar Folderscan.qlx", "liberar Lensdock.qlx",
                                        "liberar Xbasepump.qlx", "~monitores"}));
}

TEST_F(Ventana, MissingFolderscanStopsCleanly) {
    componentes.sinFolderscan = true;
    // A failed construction does not throw: the object exists, construida() is false and one
    // message names the component. The splash must be gone in spite of its 2000 ms period.
    auto w = crear({}, 2000);
    EXPECT_FALSE(w->construida());
    EXPECT_EQ(splashVisible(), nullptr);
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_NE(mensajes.messages[0].text.find("Folderscan.qlx"), std::string::npos);
}

TEST_F(Ventana, RaisedWhenASecondStartAsks) {
    auto w = crear({"x"});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Minimised first, so that Alzar has to restore the window and not merely bring it forward.
    w->showMinimized();
    w->Alzar();
    EXPECT_FALSE(w->isMinimized());
}

TEST_F(Ventana, ScreenshotOfTheEmptyMainWindow) {
    auto w = crear({});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Lets outstanding layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QImage imagen = w->grab().toImage();
    ASSERT_FALSE(imagen.isNull());

    fxtest::TempDir dir;
    const QString ruta = QString::fromStdString((dir / "fluxara-main-window.png").string());
    ASSERT_TRUE(imagen.save(ruta));
    // Does nothing if the folder is already there, and the copy below replaces an earlier picture,
    // so the test can be repeated in the same build folder.
    std::filesystem::create_directories(std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots");
    std::filesystem::copy_file(ruta.toStdString(),
                               std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots" / "fluxara-main-window.png",
                               std::filesystem::copy_options::overwrite_existing);

    // Not blank: the menu bar and the tool bar draw over the white MDI area.
    QSet<QRgb> colores;
    // Every second pixel in both directions, a quarter of the picture, is enough to count colours;
    // a window that drew nothing would give one.
    for (int y = 0; y < imagen.height(); y += 2)
        for (int x = 0; x < imagen.width(); x += 2)
            colores.insert(imagen.pixel(x, y));
    EXPECT_GT(colores.size(), 3);
    const int alturaMenus = w->menuBar()->height();
    EXPECT_GT(alturaMenus, 0);
    // Half way across and five pixels above the bottom edge lies the MDI area, which is white
    // while no child window is open.
    EXPECT_EQ(imagen.pixelColor(imagen.width() / 2, imagen.height() - 5), QColor(Qt::white));
    QStringList titulos;
    // Hidden menus keep their action in the bar, so only visible ones are collected.
    for (QAction* a : w->menuBar()->actions())
        if (a->isVisible())
            titulos << a->text();
    EXPECT_EQ(titulos, (QStringList{"&Files", "&Graphics", "&Configure", "&Windows", "&Help"}));
}

TEST_F(Ventana, TheFullMenusShowTheFeatureItemsAndTheContextMenu) {
    auto w = crear({"x"});
    auto* mdi = w->areaMdi();
    auto* contexto = menu(*w, "PopupMenu1");
    // Emits the signal directly in place of a right click, so the same request can be made before
    // and after the menus are completed.
    emit mdi->customContextMenuRequested(QPoint(10, 10));
    EXPECT_FALSE(contexto->isVisible()); // reduced: no context menu

    // Completes the menus of a window that started reduced. Everything below must change in this
    // one call, without a splash or a new window.
    w->MostrarMenus();
    EXPECT_TRUE(w->completo());
    for (const char* visible : {"Abrir1", "ExportFile1", "ListaFicheros1", "N1", "N2", "N3", "N4", "N6",
                                "BarradeHerramientas1", "Unidades", "PrinterSetUp1", "Exit1", "Idioma1", "N8",
                                "DescartarIncompletos", "ExportFolder"})
        EXPECT_TRUE(accion(*w, visible)->isVisible()) << visible;
    // These stay hidden even in the full menus, because each also needs its component in the
    // program folder.
    for (const char* oculto : {"ExportDBF", "Dialmark1", "EquiposPortatiles"}) // none is installed here
        EXPECT_FALSE(accion(*w, oculto)->isVisible()) << oculto;
    EXPECT_TRUE(menu(*w, "Graficas2")->menuAction()->isVisible());
    EXPECT_TRUE(menu(*w, "Help1")->menuAction()->isVisible());
    EXPECT_TRUE(w->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->isVisibleTo(w.get()));
    emit mdi->customContextMenuRequested(QPoint(10, 10));
    EXPECT_TRUE(contexto->isVisible());
    contexto->close();
}
