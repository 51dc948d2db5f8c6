// The main window's ways into the open road (Open dialog, drop, recent files, start-up arguments), the start
// wizard, the presence tests of the menus and the folder dialog.
#include "main/TBrowseFolder.h"
#include "main/TFluxaraWin.h"
#include "main/TWWizzard.h"

#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/main/falsos.h"
#include "tests/support/fxtest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace fx::fluxara;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// With a `sub`, the key lies one level below the program's own: "LASTFILES" gives kClaveFluxara, a
// backslash and LASTFILES.
fx::settings::Key clave(const std::string& sub = {}) {
    return fx::settings::Key::create(fx::settings::Scope::User,
                                     std::string(kClaveFluxara) + (sub.empty() ? "" : "\\" + sub));
}

// Gives each test its own program folder and data folder, fake components and a message recorder.
// Members are destroyed in reverse order, so `vigia` goes first and takes with it any timer still
// waiting for a dialog.
class VentanaAbre : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so neither Graf.feg nor the wizard setting is
        // written when the driver list is missing.
        if (!fxtest::prepararAperturas(programa.path(), "STD,1,DriverPrueba.qlx\r\nDAT,2,DriverPrueba.qlx\r\n",
                                       componentes))
            GTEST_SKIP() << "the driver list is not built";
        grafFeg("63037,1,Fabrica1.qlx\r\n");
        // Turned off here because the wizard is modal: a test that does not expect it would block
        // with nobody to answer. The wizard tests set the value back to 0.
        clave().writeDword("NOVERWIZZARD", 1);
    }
    void grafFeg(const std::string& bytes) { fxtest::writeText(programa / "Graf.feg", bytes); }
    std::unique_ptr<TFluxaraWin> crear(std::vector<std::string> argumentos = {}) {
        auto w = std::make_unique<TFluxaraWin>(std::move(argumentos), componentes, 0);
        // A window that failed to build is reported here but still returned, so the test goes on
        // with it.
        EXPECT_TRUE(w->construida());
        return w;
    }
    // Returns the full path as a string, in the form the tests compare with FicherosAbiertos.
    std::string fichero(const std::string& nombre, const std::string& contenido = "data") {
        fxtest::writeText(datos / nombre, contenido);
        return (datos / nombre).string();
    }
    // Runs `accion` on the modal dialog of type T as soon as it is up.
    template <class T>
    void alAparecer(std::function<void(T*)> accion) {
        // A modal dialog blocks its caller but runs its own event loop, in which this timer still
        // fires. It must therefore be set up before the call that opens the dialog.
        auto* t = new QTimer(&vigia);
        // `t` and `accion` are captured by value because this function has returned long before
        // the timer fires. What the caller's lambda holds by reference must still be alive then.
        QObject::connect(t, &QTimer::timeout, t, [t, accion] {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                // Stopped before the action runs, since an action that processes events could
                // otherwise be started a second time.
                t->stop();
                accion(d);
            }
        });
        t->start(5);
    }
    static QAction* accion(QWidget& w, const char* nombre) {
        return w.findChild<QAction*>(QString::fromLatin1(nombre));
    }
    static bool enBarra(QWidget& w, const char* nombre) {
        auto* barra = w.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        for (QAction* a : barra->actions())
            if (barra->widgetForAction(a) == w.findChild<QToolButton*>(QString::fromLatin1(nombre)))
                return a->isVisible();
        // Reaching this point means that the bar holds no such button, which must not pass for a
        // button that is merely hidden.
        ADD_FAILURE() << "no button " << nombre;
        return false;
    }

    fxtest::TempDir programa, datos;
    fxtest::ComponentesFalsos componentes;
    fx::messages::Recorder mensajes{fx::messages::Answer::Ok};
    QObject vigia;
};

} // namespace

TEST_F(VentanaAbre, TheOpenDialogOpensTheChosenFilesAndKeepsItsFilter) {
    const std::string a = fichero("a.std"), b = fichero("b.dat");
    auto w = crear();
    // Registered before the trigger below, which comes back only after the dialog has closed.
    alAparecer<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->nameFilters(), (QStringList{"Files STD (*.STD)", "Files DAT (*.DAT)", "All Files (*.*)"}));
        EXPECT_EQ(d->selectedNameFilter(), QStringLiteral("Files STD (*.STD)")); // LastItemIndex 1
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
        d->setDirectory(QString::fromStdString(datos.path().string()));
        d->selectNameFilter(QStringLiteral("Files DAT (*.DAT)"));
        // Two quoted names in one text select two files at once, which the ExistingFiles mode
        // allows.
        d->selectFile(QStringLiteral("\"a.std\" \"b.dat\""));
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(d)->accept();
    });
    accion(*w, "Abrir1")->trigger();
    EXPECT_EQ(w->nucleo().FicherosAbiertos, (V{a, b}));
    // The stored index counts from 1: DAT is the second of the three filters.
    EXPECT_EQ(clave().readDword("LastItemIndex"), 2);

    // Cancelling stores no filter but still brings the lists in step with the driver list.
    Comando cerrar(301);
    // The parameter is handed over by address with its size, so `cero` has to live until ProgCom
    // has run.
    int32_t cero = 0;
    TValor p(&cero, 4, 1, TIPO_ENTERO);
    cerrar.EntrarParam(&p);
    TValorMultiple r;
    // The command goes straight to the driver list, so FicherosAbiertos may still name both files
    // until the next open. With parameter 0 the first file goes, and {a, b} becomes {b} below.
    w->nucleo().ListaDrivers()->ProgCom(&cerrar, &r, 0, nullptr);
    alAparecer<QFileDialog>([this](QFileDialog* d) {
        // It opens where the last files were chosen.
        EXPECT_EQ(d->directory().absolutePath().toStdString(),
                  QDir(QString::fromStdString(datos.path().string())).absolutePath().toStdString());
        EXPECT_EQ(d->selectedNameFilter(), QStringLiteral("Files DAT (*.DAT)"));
        // Another filter is chosen before rejecting, so the 2 read back below shows that
        // cancelling stored nothing; this filter would have given 3.
        d->selectNameFilter(QStringLiteral("All Files (*.*)"));
        d->reject();
    });
    accion(*w, "AbrirFichero1")->trigger(); // the context menu's item takes the same road
    EXPECT_EQ(w->nucleo().FicherosAbiertos, V{b});
    EXPECT_EQ(clave().readDword("LastItemIndex"), 2);
}

TEST_F(VentanaAbre, DroppedFilesOpenOnlyWithTheFullMenus) {
    const std::string a = fichero("a.std");
    QMimeData datosSoltados;
    datosSoltados.setUrls({QUrl::fromLocalFile(QString::fromStdString(a))});
    // Sends the enter event first and then the drop, whatever the answer to the first, and returns
    // whether the enter was accepted. A drop that the window should refuse is thus tried as well.
    auto soltar = [&](TFluxaraWin& w) {
        QDragEnterEvent entrar(QPoint(50, 50), Qt::CopyAction, &datosSoltados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &entrar);
        QDropEvent soltar(QPointF(50, 50), Qt::CopyAction, &datosSoltados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &soltar);
        return entrar.isAccepted();
    };

    // An argument keeps the menus reduced. "x" names no file made here, and since the window is
    // not shown, start-up opening does not begin.
    auto reducida = crear({"x"});
    ASSERT_FALSE(reducida->completo());
    EXPECT_FALSE(soltar(*reducida));
    // Calls the handler directly, to show that the refusal does not rest on the drag events alone.
    reducida->SoltarFicheros({a});
    EXPECT_TRUE(reducida->nucleo().FicherosAbiertos.empty());
    // The first window is destroyed before the second is made, so the two do not use `componentes`
    // at the same time.
    reducida.reset();

    auto completa = crear();
    ASSERT_TRUE(completa->completo());
    EXPECT_TRUE(soltar(*completa));
    EXPECT_EQ(completa->nucleo().FicherosAbiertos, V{a});
}

TEST_F(VentanaAbre, TheRecentFilesSubmenuListsTheNewestFirstAndReopensThroughTheRoad) {
    // The ampersand in the name is there for the label: a menu takes a single one as a shortcut
    // mark, so the text needs "&&", while the action's data keeps the plain path.
    const std::string a = fichero("a&b.std"), b = fichero("b.std");
    // The higher number is the newer file, so FILENAME2 comes first in the submenu and its action
    // is called File2.
    clave("LASTFILES").writeString("FILENAME1", a);
    clave("LASTFILES").writeString("FILENAME2", b);
    auto w = crear();
    auto* ficheros = w->findChild<QMenu*>(QStringLiteral("Ficheros1"));
    // Looked up again on every call, because opening a file replaces the submenu and a kept
    // pointer would go stale.
    auto submenu = [&] { return ficheros->actions().value(1)->menu(); };
    ASSERT_NE(submenu(), nullptr);
    EXPECT_EQ(submenu()->objectName(), QStringLiteral("SubMenu"));
    EXPECT_EQ(submenu()->title(), QStringLiteral("&Last opened files"));
    EXPECT_TRUE(submenu()->menuAction()->isVisible());
    QStringList rotulos, nombres;
    for (QAction* i : submenu()->actions()) {
        rotulos << i->text();
        nombres << i->objectName();
    }
    EXPECT_EQ(rotulos, (QStringList{QString::fromStdString(b), QString::fromStdString(a).replace("&", "&&")}));
    EXPECT_EQ(nombres, (QStringList{"File2", "File1"}));

    w->findChild<QAction*>(QStringLiteral("File1"))->trigger();
    // deleteLater leaves the object in place until this event is delivered. Without it the search
    // for "SubMenu" below could still find the old one beside the new.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old submenu goes after its click
    EXPECT_EQ(w->nucleo().FicherosAbiertos, V{a});
    ASSERT_NE(submenu(), nullptr);
    // `a` was the older entry and stood second; reopening it puts it on top.
    EXPECT_EQ(submenu()->actions().value(0)->data().toByteArray().toStdString(), a); // moved to the newest
    EXPECT_EQ(w->findChildren<QMenu*>(QStringLiteral("SubMenu")).size(), 1);
}

TEST_F(VentanaAbre, TheRecentFilesSubmenuIsHiddenInTheReducedMenus) {
    clave("LASTFILES").writeString("FILENAME1", fichero("a.std"));
    auto w = crear({"x"});
    auto* submenu = w->findChild<QMenu*>(QStringLiteral("SubMenu"));
    ASSERT_NE(submenu, nullptr);
    EXPECT_FALSE(submenu->menuAction()->isVisible());
    // A file opened meanwhile rebuilds it, still hidden.
    w->nucleo().AbrirORecargar(fichero("b.std"), true);
    // Removes the replaced submenu first, so that findChild cannot return the old one, which has
    // the same name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    submenu = w->findChild<QMenu*>(QStringLiteral("SubMenu"));
    ASSERT_NE(submenu, nullptr);
    EXPECT_FALSE(submenu->menuAction()->isVisible());
    EXPECT_EQ(submenu->actions().size(), 2);
}

TEST_F(VentanaAbre, StartUpFilesAreOpenedOnceTheWindowShows) {
    const std::string a = fichero("a.std"), b = fichero("b.std");
    // `a` is given twice but opened once, and the order of first appearance is kept: {a, b, a}
    // gives {a, b}.
    auto w = crear({a, b, a});
    EXPECT_FALSE(w->completo());
    bool mostrada = false;
    // Connected before show(), so that the signal cannot be missed. The wait below runs the event
    // loop in which the opening happens.
    QObject::connect(w.get(), &TFluxaraWin::mostrada, [&] { mostrada = true; });
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mostrada; }));
    EXPECT_TRUE(w->completo());
    EXPECT_EQ(w->nucleo().FicherosAbiertos, (V{a, b}));
}

TEST_F(VentanaAbre, NewStartUpFilesOfferTheWizard) {
    clave().writeDword("NOVERWIZZARD", 0);
    int veces = 0;
    alAparecer<TWWizzard>([&](TWWizzard* d) {
        ++veces;
        d->reject();
    });
    auto w = crear({fichero("a.std")});
    bool mostrada = false;
    QObject::connect(w.get(), &TFluxaraWin::mostrada, [&] { mostrada = true; });
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mostrada; }, 20000));
    // The wizard may come up in the same turn as the window or just after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return veces > 0; }, 20000));
    // The handler rejects without ticking the box, so the wizard came up once and the setting
    // stays 0, offering it again next time.
    EXPECT_EQ(veces, 1);
    EXPECT_EQ(clave().readDword("NOVERWIZZARD"), 0);
}

// A user.ini that is there but cannot be read (the program run as another user than root, who reads any file):
// opening a recording says once which file and why, and leaves the file as it was instead of writing defaults.
TEST_F(VentanaAbre, AnUnreadableUserIniIsSaidAndKeptWhenARecordingOpens) {
    // NOVERWIZZARD is 1 in this text and would keep the wizard away if it could be read, so the
    // wizard appearing below shows that the value was not seen.
    const std::string ini = "[Software\\Tessaly\\Fluxara]\r\n\"NOVERWIZZARD\"=dword:00000001\r\n"
                            "\"UNIDADV\"=dword:00000004\r\n[Software\\Tessaly\\Dialmark\\Ports]\r\n"
                            "\"COM3\"=\"/dev/ttyUSB0\"\r\n";
    const std::string archivo = fx::settings::scopeFile(fx::settings::Scope::User);
    fxtest::writeText(archivo, ini);
    ASSERT_EQ(::chmod(archivo.c_str(), 0), 0);
    const std::string a = fichero("a.std");
    // Hides the fixture's recorder, so that only messages raised from here on are counted.
    fx::messages::Recorder mensajes;
    {
        // Mode 0 does not stop root from reading, so the file access inside this block is done as
        // another user. The block ends before the mode is restored and the file read back.
        const fxtest::FilesAsAnotherUser otro({fs::path(archivo).parent_path(), fx::files::dataFolder()});
        // Without the change of user the file could be readable and the checks below would mean
        // nothing, so the test stops here.
        ASSERT_TRUE(otro.active());
        // What the file holds cannot be read: the wizard is offered as on a first start.
        int asistentes = 0;
        alAparecer<TWWizzard>([&](TWWizzard* d) {
            ++asistentes;
            d->reject();
        });
        auto w = crear({a});
        bool mostrada = false;
        QObject::connect(w.get(), &TFluxaraWin::mostrada, [&] { mostrada = true; });
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return mostrada; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return asistentes > 0; }, 20000));
        EXPECT_EQ(w->nucleo().FicherosAbiertos, (V{a}));
        w->close();
    }
    // One message for the whole run, though the block opens the window, offers the wizard, opens a
    // recording and closes.
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].caption, "Settings");
    EXPECT_EQ(mensajes.messages[0].text,
              "The settings file " + archivo + " cannot be read (" + std::strerror(EACCES) +
                  "): it is left as it is, and changes to the settings are not kept until it can be read.");
    // The mode must be given back before the text can be compared; equal bytes show that no
    // defaults were written over it.
    ASSERT_EQ(::chmod(archivo.c_str(), 0644), 0);
    EXPECT_EQ(fxtest::readText(archivo), ini);
}

TEST_F(VentanaAbre, TheWizardIsNotOfferedWhenTurnedOff) {
    auto w = crear();
    bool visto = false;
    // Should the wizard come up after all, this closes it, so the test fails on `visto` instead of
    // hanging.
    alAparecer<TWWizzard>([&](TWWizzard* d) {
        visto = true;
        d->reject();
    });
    w->MostrarAsistente();
    EXPECT_FALSE(visto);
}

TEST_F(VentanaAbre, TickingDontShowAndPressingEscapeTurnsTheWizardOff) {
    // SetUp has turned the wizard off, so it has to be turned on before MostrarAsistente will show
    // it.
    clave().writeDword("NOVERWIZZARD", 0);
    auto w = crear();
    alAparecer<TWWizzard>([](TWWizzard* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("New data found"));
        EXPECT_EQ(d->findChild<QToolButton*>(QStringLiteral("BCalidad"))->text(), QStringLiteral("&Quality"));
        d->findChild<QCheckBox*>(QStringLiteral("CBNoMostrar"))->click();
        // Escape rejects the dialog, yet the tick made just before is stored: "don't show" does
        // not depend on choosing a view.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w->MostrarAsistente();
    EXPECT_EQ(clave().readDword("NOVERWIZZARD"), 1);
}

TEST_F(VentanaAbre, EachWizardChoiceRunsItsCommand) {
    // Each view choice opens the entry of its tool button's id; the test view counts the objects it makes.
    struct Caso {
        const char* boton;
        int id;
    };
    // Pairs each wizard button with the view id that its entry in Graf.feg must have.
    const Caso vistas[] = {{"BGraficas", 1}, {"BTablas", 0}, {"BListas", 4},
                           {"BEnergias", 2}, {"BCalidad", 3}, {"BExportar", 5}};
    auto biblioteca = fx::loader::Library::load("DriverPrueba.qlx");
    // The counter lives in the test driver's library, so `biblioteca` must stay loaded for as long
    // as `creados` is called.
    auto creados = biblioteca.entry<int()>("fxprueba_creados");
    ASSERT_NE(creados, nullptr);
    // Returns how many views one choice made. The counter runs on across all choices, so only the
    // difference before and after says anything. The setting is written each time, so no earlier
    // answer can keep the wizard away.
    auto elegir = [&](TFluxaraWin& w, const char* boton) {
        clave().writeDword("NOVERWIZZARD", 0);
        alAparecer<TWWizzard>([boton](TWWizzard* d) { d->findChild<QToolButton*>(QString::fromLatin1(boton))->click(); });
        const int antes = creados();
        w.MostrarAsistente();
        return creados() - antes;
    };
    for (const Caso& c : vistas) {
        SCOPED_TRACE(c.boton);
        // Written before the window is made, with a single entry such as
        // "View3,3,DriverPrueba.qlx" for BCalidad. That button must then make one view and the
        // other five none.
        grafFeg("View" + std::to_string(c.id) + "," + std::to_string(c.id) + ",DriverPrueba.qlx\r\n");
        auto w = crear();
        EXPECT_EQ(elegir(*w, c.boton), 1);
        for (const Caso& otra : vistas) {
            if (otra.id != c.id) {
                EXPECT_EQ(elegir(*w, otra.boton), 0) << otra.boton;
            } // its button has no entry
        }
    }
    auto w = crear();
    // Emptied after the window is built, so the log holds only what the choice itself causes.
    fxtest::registro().clear();
    elegir(*w, "BListaFicheros");
    EXPECT_EQ(fxtest::registro(), V{"visor 4 con datos"});
}

TEST_F(VentanaAbre, CommunicationsAndPortableDevicesShowOnlyWhenInstalled) {
    // The system settings file is named by the environment, which must therefore set this variable
    // before the test runs.
    const fs::path sistema = std::getenv("FLUXARA_SYSTEM_CONFIG");
    struct Caso {
        const char* nombre;
        bool programa, marca, fieldkit;
        bool dialmark, portatiles;
    };
    // The two middle cases have only one half of the installation: the program file alone or the
    // marker alone does not show the communications items.
    for (const Caso& c : {Caso{"nothing", false, false, false, false, false},
                          Caso{"program without marker", true, false, false, false, false},
                          Caso{"marker without program", false, true, false, false, false},
                          Caso{"both", true, true, true, true, true}}) {
        SCOPED_TRACE(c.nombre);
        // Clears what the previous case left. Removing a file that is not there is no error, so
        // the first case passes here too.
        fs::remove(programa / "dialmark");
        fs::remove(programa / "Fieldkit.qlx");
        fs::remove(sistema);
        if (c.programa)
            fxtest::writeText(programa / "dialmark", "#!/bin/sh\n");
        if (c.marca)
            fxtest::writeText(sistema, "[Software]\n[Software\\Tessaly]\n[Software\\Tessaly\\Fluxara]\n"
                                       "\"Dialmark\"=dword:00000000\n");
        // A copy of a component that loads is enough, since only the presence of Fieldkit.qlx is
        // varied here.
        if (c.fieldkit)
            fs::copy_file(programa / "Fabrica1.qlx", programa / "Fieldkit.qlx");
        // Made after the files are in place, once per case, so that each window finds its own
        // case's installation.
        auto w = crear();
        EXPECT_EQ(enBarra(*w, "ToolButton14"), c.dialmark);
        EXPECT_EQ(accion(*w, "Dialmark1")->isVisible(), c.dialmark);
        EXPECT_EQ(enBarra(*w, "ToolButton17"), c.portatiles);
        EXPECT_EQ(accion(*w, "EquiposPortatiles")->isVisible(), c.portatiles);
        EXPECT_EQ(fs::exists(sistema), c.marca); // the system scope is only read
    }
}

TEST_F(VentanaAbre, TheDbfExportIsLoadedOnce) {
    // Started reduced, so that MostrarMenus can be called by hand and repeated.
    auto w = crear({"x"});
    EXPECT_FALSE(accion(*w, "ExportDBF")->isVisible());
    w->MostrarMenus();
    EXPECT_FALSE(accion(*w, "ExportDBF")->isVisible()); // not installed
    // The file appears between two calls, and the next one finds it: an earlier absence is not
    // remembered.
    fs::copy_file(programa / "Fabrica1.qlx", programa / "Xbasepump.qlx");
    fxtest::registro().clear();
    w->MostrarMenus();
    w->MostrarMenus();
    EXPECT_TRUE(accion(*w, "ExportDBF")->isVisible());
    // Two calls after the copy leave one line in the log, so a component already loaded is kept
    // and not loaded again.
    EXPECT_EQ(fxtest::registro(), V{"cargar Xbasepump.qlx"});
}

TEST_F(VentanaAbre, EveryViewIdGivesItsButtonAndOtherIdsOnlyMenuItems) {
    // A numeric first field is turned into a caption (63036 becomes "Tables"), while a text is
    // used as it is. Id 5 occurs twice and its button ends up with the later entry, "Later"; id 7
    // has no button.
    grafFeg("63036,0,Fabrica1.qlx\r\n63037,1,Fabrica1.qlx\r\n63040,2,Fabrica1.qlx\r\n63043,3,Fabrica1.qlx\r\n"
            "63050,4,Fabrica1.qlx\r\n63056,5,Fabrica1.qlx\r\nSeven,7,Fabrica1.qlx\r\nLater,5,Fabrica2.qlx\r\n");
    auto w = crear();
    const std::pair<const char*, const char*> botones[] = {{"ToolButton9", "Tables"},  {"ToolButton10", "Graphics"},
                                                           {"ToolButton11", "Energy"}, {"ToolButton12", "Quality"},
                                                           {"ToolButton16", "Lists"},  {"ToolButton2", "Later"}};
    for (const auto& [boton, rotulo] : botones) {
        EXPECT_TRUE(enBarra(*w, boton)) << boton;
        EXPECT_EQ(w->findChild<QToolButton*>(QString::fromLatin1(boton))->text(), QString::fromLatin1(rotulo));
    }
    QStringList enMenu;
    for (QAction* a : w->findChild<QMenu*>(QStringLiteral("Graficas2"))->actions())
        enMenu << a->text();
    // The menu keeps all eight entries in file order, including "Export", whose button was taken
    // over by "Later".
    EXPECT_EQ(enMenu, (QStringList{"Tables", "Graphics", "Energy", "Quality", "Lists", "Export", "Seven", "Later"}));
}

TEST(FolderDialog, LaysOutByItsRuleAndAnswersTheFolder) {
    fxtest::TempDir carpeta;
    fs::create_directories(carpeta / "sub");
    TBrowseFolder d(nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select folder"));
    auto* ok = d.findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* cancelar = d.findChild<QPushButton*>(QStringLiteral("Button2"));
    auto* lista = d.findChild<QTreeView*>(QStringLiteral("DirectoryListBox1"));
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(cancelar->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(ok->isDefault());
    d.show();
    d.resize(300, 400);
    // Lets the pending resize reach the layout before the geometry is read.
    QApplication::processEvents();
    const int altoBoton = ok->height();
    // The margin is 5: a width of 300 leaves 290, and the height loses the button and three gaps
    // of 5, above the list, below it and under the buttons.
    EXPECT_EQ(lista->geometry(), QRect(5, 5, 290, 400 - altoBoton - 15));
    // The two buttons share 290 less a gap of 5: 285 / 2 gives 142, rounded down. The second
    // starts at 5 + 142 + 5 = 152 and ends one pixel short of the list's right edge.
    EXPECT_EQ(ok->geometry(), QRect(5, 400 - altoBoton - 5, 142, altoBoton));
    EXPECT_EQ(cancelar->geometry(), QRect(152, 400 - altoBoton - 5, 142, altoBoton));
    const QString sub = QString::fromStdString((carpeta / "sub").string());
    d.PonerCarpeta(sub);
    EXPECT_EQ(d.carpeta(), sub);
}
