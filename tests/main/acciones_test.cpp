// The main window's commands against stand-in plug-ins loaded through the same factories.
#include "main/TFluxaraWin.h"
#include "main/TBrowseFolder.h"
#include "main/TFIdiomas.h"
#include "main/acciones.h"

#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/main/falsos.h"
#include "tests/support/fxtest.h"
#include "tests/support/live_objects.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace fx::fluxara;
namespace fs = std::filesystem;

namespace {

// The stand-ins of the one-use plug-ins come from their real loader, logged as the framework fakes are.
class ComponentesAcciones : public fxtest::ComponentesFalsos {
public:
    bool visoresReales = false; // the real monitor server and viewers shell of the program folder
    // The flag is looked at on each call, so it has to be set before the window first asks for its
    // monitors.
    DrivFlex* crearMonitores(void* propietario) override {
        return visoresReales ? Componentes::crearMonitores(propietario) : ComponentesFalsos::crearMonitores(propietario);
    }
    // Three routes. Linepump and Fieldkit are logged and then really loaded, the Lensdock shell is
    // really loaded without a log line when visoresReales is set, and any other name goes to the
    // fake loader.
    void* cargar(std::string_view biblioteca, const char* simbolo, fx::loader::Library& destino,
                 std::string* porque) override {
        if (visoresReales && biblioteca == "Lensdock.qlx")
            return Componentes::cargar(biblioteca, simbolo, destino, porque);
        if (biblioteca != "Linepump.qlx" && biblioteca != "Fieldkit.qlx")
            return ComponentesFalsos::cargar(biblioteca, simbolo, destino, porque);
        // Logged before the load is tried, so a count of these lines is a count of attempts,
        // including one that fails.
        fxtest::registro().push_back("cargar " + std::string(biblioteca));
        return Componentes::cargar(biblioteca, simbolo, destino, porque);
    }
};

// A view window's widget: answers its object with one added reference and counts the commands it gets.
class VistaFalsa : public QLabel {
    Q_OBJECT
public:
    struct Objeto : DrivPrueba {
        int impresiones = 0;
        bool* borrado = nullptr;
        ~Objeto() override { if (borrado) *borrado = true; }
        // Counts command 800 and ignores its parameters and result. Any other code is accepted
        // with 0 and leaves the counter alone.
        int ProgCom(Comando* c, TValorMultiple*, int, ObjGen*) override {
            if (c->Codigo == 800)
                ++impresiones;
            return 0;
        }
    };
    // The widget holds the object's first reference from construction and gives it back in its
    // destructor. DecRef answers true when the last reference has gone, and then the caller has to
    // delete.
    Objeto* objeto = new Objeto;
    ~VistaFalsa() override {
        if (objeto->DecRef())
            delete objeto;
    }
    // Invokable so that it can be found by name through the meta-object, without knowing this
    // class. The reference added here belongs to the caller: if it were not given back, the
    // widget's own DecRef would not be the last and the object would outlive its window.
    Q_INVOKABLE void* DameGrafica() {
        objeto->IncRef();
        return objeto;
    }
};

// Each test gets its own program and data folders and a freshly built main window. What the
// plug-ins do is read from log(), which their own code writes, and what is loaded or released from
// fxtest::registro().
class Acciones : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here returns before the window is made, and gtest then leaves out the test body
        // but still runs TearDown, which therefore must not touch ventana_.
        if (!fxtest::prepararAperturas(programa_.path(), "STD,1,DriverPrueba.qlx\r\n", componentes_))
            GTEST_SKIP() << "the driver list is not built";
        for (const char* p : {"Linepump.qlx", "Fieldkit.qlx", "VistaA.qlx", "VistaB.qlx", "Xbasepump.qlx"})
            fs::copy_file(fs::path(FXTEST_ACCIONES_PLUGINS) / p, programa_ / p);
        // Two entries share the id 63037 and differ in their second field and library, which gives
        // the catalogue test its pair of equal views.
        fxtest::writeText(programa_ / "Graf.feg", "63037,0,VistaA.qlx\r\n63037,1,VistaB.qlx\r\n");
        log_ = (datos_ / "acciones.log").string();
        // The plug-ins find their log through the environment and write nothing without it. The
        // variable stays set after a test, and the next SetUp points it to its own folder.
        setenv("FXTEST_ACCIONES", log_.c_str(), 1);
        ventana_ = std::make_unique<TFluxaraWin>(std::vector<std::string>{}, componentes_, 0);
        // A fatal failure in SetUp keeps the test body from running on a window that was not
        // built.
        ASSERT_TRUE(ventana_->construida());
    }
    // The environment belongs to the whole process: left set, the variable would make the named
    // plug-in keep an extra reference in later tests too.
    void TearDown() override { unsetenv("FXTEST_RETENER"); }
    // Runs `accion` on the modal dialog of type T as soon as it is up.
    template <class T>
    void alAparecer(std::function<void(T*)> accion) {
        // A modal dialog blocks the trigger() that opens it, so this must be called before the
        // trigger. The timer then fires inside the dialog's own event loop. As a child of the
        // window it goes away with it if the dialog does not come up.
        auto* t = new QTimer(ventana_.get());
        QObject::connect(t, &QTimer::timeout, t, [t, accion] {
            // The cast gives null both when no modal widget is up and when it is of another type,
            // and the timer simply tries again 5 ms later.
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                // Stopped first, because the action may run events itself, and another timeout
                // would then run it a second time on the same dialog.
                t->stop();
                accion(d);
            }
        });
        t->start(5);
    }
    // The plug-ins create the file with their first line, so a missing file means that nothing was
    // logged. The text grows over the whole test, and later expectations repeat the earlier lines.
    std::string log() const { return fs::exists(log_) ? fxtest::readText(log_) : std::string(); }
    QAction* accion(const char* nombre) { return ventana_->findChild<QAction*>(QString::fromLatin1(nombre)); }
    // Adds a child window and makes it the active one. A negative tag leaves the "Tag" property
    // unset, which is not the same as a tag of 0. The area takes ownership of the widget, a plain
    // label if none is given.
    QMdiSubWindow* hija(const QString& titulo, int tag, QWidget* widget = nullptr) {
        QMdiSubWindow* s = ventana_->areaMdi()->addSubWindow(widget ? widget : new QLabel);
        s->setWindowTitle(titulo);
        if (tag >= 0)
            s->setProperty("Tag", tag);
        s->show();
        ventana_->areaMdi()->setActiveSubWindow(s);
        return s;
    }
    // The order matters: members are destroyed from last to first, so the window goes while the
    // components it was given and both folders still exist.
    fxtest::TempDir programa_, datos_;
    ComponentesAcciones componentes_;
    std::string log_;
    std::unique_ptr<TFluxaraWin> ventana_;
};

int cuenta(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

} // namespace

// The three marks in the log are owner, server and data, "0" for null and "x" for a pointer. Both
// ways of opening must reach VistaA, and a line from VistaB would break the comparison.
TEST_F(Acciones, UnaVistaDelCatalogoRecibeCeroServidorYListaYSeLiberaLaPrimeraDeDosIguales) {
    ventana_->AbrirVista(QStringLiteral("Graphics"));
    EXPECT_EQ(log(), "VistaA (0,x,x)\nVistaA liberado\n");
    ventana_->findChild<QToolButton*>("ToolButton10")->click(); // the entry of id 1 has the same caption
    EXPECT_EQ(log(), "VistaA (0,x,x)\nVistaA liberado\nVistaA (0,x,x)\nVistaA liberado\n");
}

TEST_F(Acciones, LinepumpYFieldkitSeCarganYLiberanEnCadaUso) {
    // Building the window in SetUp may already have logged loads. Clearing here makes the counts
    // below those of the three triggers alone.
    fxtest::registro().clear();
    accion("ExportFile1")->trigger();
    accion("ExportFile1")->trigger();
    accion("EquiposPortatiles")->trigger();
    // Each "liberado" stands before the next creation, so one use is over before the next begins.
    // Fieldkit is given a server but no data, hence its last 0.
    EXPECT_EQ(log(), "Linepump (0,x,x)\nLinepump liberado\nLinepump (0,x,x)\nLinepump liberado\n"
                     "Fieldkit (0,x,0)\nFieldkit liberado\n");
    const auto& r = fxtest::registro();
    EXPECT_EQ(cuenta(r, "cargar Linepump.qlx"), 2);
    EXPECT_EQ(cuenta(r, "liberar Linepump.qlx"), 2);
    EXPECT_EQ(cuenta(r, "cargar Fieldkit.qlx"), 1);
    EXPECT_EQ(cuenta(r, "liberar Fieldkit.qlx"), 1);
}

TEST_F(Acciones, UnObjetoQueSobreviveAlReleaseConservaSuBiblioteca) {
    // Set before the trigger, since the plug-in reads it while creating its object. The object
    // then has two references, and the release by the window takes away just one.
    setenv("FXTEST_RETENER", "Linepump", 1);
    fxtest::registro().clear();
    // A mark of the objects alive so far, taken before the trigger, so that alive() below gives
    // only what the plug-in left behind.
    const fxtest::LiveObjects desde;
    accion("ExportFile1")->trigger();
    EXPECT_EQ(log(), "Linepump (0,x,x)\n");
    EXPECT_EQ(cuenta(fxtest::registro(), "liberar Linepump.qlx"), 0);
    // The plug-in's own reference goes last, while its library is still there.
    const auto retenidos = desde.alive();
    ASSERT_EQ(retenidos.size(), 1u);
    EXPECT_TRUE(retenidos[0]->DecRef());
    delete retenidos[0];
}

// Three cases in a row: no child window, a child whose label has no DameGrafica, and a real view.
// The first two give one message each, so a total of 2 after the third call shows that the view
// printed without one.
TEST_F(Acciones, ImprimirSinVentanaOSinVistaDaSuMensajeYUnaVistaRecibe800UnaVez) {
    fx::messages::Recorder avisos;
    ventana_->PrinterSetUp1Click();
    hija("Lista", 3);
    ventana_->PrinterSetUp1Click();
    auto* vista = new VistaFalsa;
    bool borrado = false;
    vista->objeto->borrado = &borrado;
    QMdiSubWindow* s = hija("Vista", 2, vista);
    ventana_->areaMdi()->setActiveSubWindow(s);
    accion("PrinterSetUp1")->trigger();
    ASSERT_EQ(avisos.messages.size(), 2u);
    EXPECT_EQ(avisos.messages[0].text, "There is nothing to print");
    EXPECT_EQ(avisos.messages[0].caption, "Error");
    EXPECT_EQ(avisos.messages[0].kind, fx::messages::Kind::Error);
    EXPECT_EQ(avisos.messages[1].text, "ERRONEOUS COMMAND: This function is not supported by this object");
    EXPECT_EQ(vista->objeto->impresiones, 1);
    EXPECT_FALSE(borrado); // the window keeps its own reference
}

TEST_F(Acciones, DialmarkSeArrancaSoloPorSuRutaEnLaCarpetaDelPrograma) {
    fx::messages::Recorder avisos;
    accion("Dialmark1")->trigger();
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "Dialmark not found or incorrect");

    // Impostors in the current folder and on PATH, then the real one.
    const fs::path marca = datos_ / "arrancado";
    // The script appends its own name to the mark, so the text tells which copy ran, and a second
    // copy would add a line instead of replacing the first.
    auto guion = [&](const fs::path& ruta, const std::string& quien) {
        fxtest::writeText(ruta, "#!/bin/sh\necho " + quien + " >> '" + marca.string() + "'\n");
        fs::permissions(ruta, fs::perms::owner_all);
    };
    fs::create_directories(datos_ / "path");
    guion(datos_ / "path" / "dialmark", "path");
    guion(fs::current_path() / "dialmark", "cwd");
    // The impostor's folder goes in front of the old PATH, so a search by bare name would meet it
    // first.
    const std::string path = (datos_ / "path").string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    accion("Dialmark1")->trigger();
    // The count goes from 1 to 2: with impostors in both places the command still reports that it
    // found nothing.
    EXPECT_EQ(avisos.messages.size(), 2u);
    guion(programa_ / "dialmark", "programa");
    accion("Dialmark1")->trigger();
    // Still 2, so the copy in the program folder was started without a message.
    EXPECT_EQ(avisos.messages.size(), 2u);
    // The script's shell creates the file before it writes the line: a whole line, not the file, says it ran.
    QDeadlineTimer plazo(10000);
    std::string arrancado;
    auto leido = [&] { return fs::exists(marca) ? fxtest::readText(marca) : std::string(); };
    while ((arrancado = leido()).find('\n') == std::string::npos && !plazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(arrancado, "programa\n");
    // The current folder is not one of the temporary ones, so this script has to be removed by
    // hand.
    fs::remove(fs::current_path() / "dialmark");
}

TEST_F(Acciones, ElMenuVentanasTieneSusComandosUnSeparadorYLasHijasTrasCadaApertura) {
    auto* menu = ventana_->findChild<QMenu*>("Windows1");
    // The menu is filled when it is about to show, so the signal is raised by hand instead of
    // popping it up. With no children there are 5 entries and no separator.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_EQ(menu->actions().size(), 5);
    hija("Uno", 2);
    QMdiSubWindow* dos = hija("Dos", 3);
    hija("Tres", 7);
    ventana_->areaMdi()->setActiveSubWindow(dos);
    // Repeated to show that entries do not pile up: 5 commands, 1 separator and 3 children make 9
    // on each round.
    for (int vez = 0; vez < 3; ++vez) {
        QMetaObject::invokeMethod(menu, "aboutToShow");
        // Deferred deletions wait for the event loop, which does not run here. Flushing them makes
        // sure the entries looked at below are ones that stay.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 9);
        EXPECT_TRUE(items[5]->isSeparator());
        // The active child heads the list although it was opened second, and it alone is expected
        // to carry the check mark.
        EXPECT_EQ(items[6]->text(), "Dos");
        EXPECT_TRUE(items[6]->isChecked());
        EXPECT_FALSE(items[7]->isChecked());
    }
    menu->actions()[8]->trigger();
    EXPECT_NE(ventana_->areaMdi()->activeSubWindow(), dos);
}

TEST_F(Acciones, CerrarTodasDejaAbiertasLasQueNoSonVistaNiLista) {
    hija("Vista", 2);
    hija("Lista", 3);
    hija("Otra", 5);
    hija("Sin tag", -1);
    accion("CloseAll1")->trigger();
    QStringList abiertas;
    // Read straight after the trigger with no events run, so the closed windows must already have
    // left the area. The titles are sorted so that the area's order does not matter.
    for (QMdiSubWindow* s : ventana_->areaMdi()->subWindowList())
        abiertas << s->windowTitle();
    abiertas.sort();
    EXPECT_EQ(abiertas, (QStringList{"Otra", "Sin tag"}));
}

TEST_F(Acciones, DescartarIncompletosSeGuardaAlMomento) {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    // The test works from either starting state: from unchecked the stored value goes to 1 and
    // then back to 0, from checked to 0 and then 1. The second trigger also leaves the setting as
    // it was found.
    const bool antes = accion("DescartarIncompletos")->isChecked();
    accion("DescartarIncompletos")->trigger();
    EXPECT_EQ(clave.readDword("DESCARTARINCOMPLETOS"), antes ? 0 : 1);
    accion("DescartarIncompletos")->trigger();
    EXPECT_EQ(clave.readDword("DESCARTARINCOMPLETOS"), antes ? 1 : 0);
}

TEST_F(Acciones, LaExportacionDbfUsaLaBibliotecaCargadaAlMostrarLosMenus) {
    // The load happens here, before the registry is cleared. The export then frees its object but
    // not the library, unlike Linepump, which is released after each use.
    ventana_->MostrarMenus();
    fxtest::registro().clear();
    accion("ExportDBF")->trigger();
    EXPECT_EQ(log(), "Xbasepump (0,x,x)\nXbasepump liberado\n");
    EXPECT_EQ(cuenta(fxtest::registro(), "liberar Xbasepump.qlx"), 0);
}

TEST_F(Acciones, IdiomaSinCambiosNoPreguntaYConCambioReiniciaAlDecirSi) {
    fx::messages::Recorder avisos(fx::messages::Answer::Yes);
    // Accepts the dialog as it came up, with no other language picked: no question is asked and
    // the restart flag stays false.
    alAparecer<TFIdiomas>([](TFIdiomas* d) { d->findChild<QPushButton*>("Button1")->click(); });
    accion("Idioma1")->trigger();
    EXPECT_TRUE(avisos.messages.empty());
    EXPECT_FALSE(ventana_->nucleo().ReiniciarAlCerrar);

    // Written between the two openings, so that only the second dialog can find it.
    fxtest::writeText(programa_ / "QLX.IEG", "EN,1033\r\n");
    alAparecer<TFIdiomas>([](TFIdiomas* d) {
        d->findChild<QRadioButton*>("RadioButton2")->click();
        d->findChild<QPushButton*>("Button1")->click();
    });
    accion("Idioma1")->trigger();
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].caption, "Warning");
    EXPECT_EQ(avisos.messages[0].text.substr(0, 8), "You must");
    EXPECT_TRUE(ventana_->nucleo().ReiniciarAlCerrar);
}

// A view chosen by name (a wizard choice, a menu entry) whose library is not installed is named on stderr.
TEST_F(Acciones, UnaVistaSinBibliotecaLoDiceEnStderr) {
    testing::internal::CaptureStderr();
    ventana_->AbrirVista(QStringLiteral("Nowhere"));
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("no view library is installed for \"Nowhere\""), std::string::npos) << error;
}

TEST_F(Acciones, LaBarraDeHerramientasSeAlternaConSuMarca) {
    // isVisible() is false for a child of a hidden window. Without this the bar would read as
    // hidden before and after the trigger, and the toggle could not be seen.
    ventana_->show();
    auto* barra = ventana_->findChild<QToolBar*>("ToolBar1");
    const bool antes = barra->isVisible();
    accion("BarradeHerramientas1")->trigger();
    EXPECT_EQ(barra->isVisible(), !antes);
    EXPECT_EQ(accion("BarradeHerramientas1")->isChecked(), !antes);
    accion("BarradeHerramientas1")->trigger();
    EXPECT_EQ(barra->isVisible(), antes);
}

// The desktop's standard keys beside the program's own, pressed on the shown window.
TEST_F(Acciones, LasTeclasDelEscritorioYLasPropiasLleganASusOrdenes) {
    fx::messages::Recorder avisos;
    ventana_->MostrarMenus();
    ventana_->show();
    ventana_->activateWindow();
    // Shortcuts are matched against the active window, so a key sent before activation could be
    // lost. The wait is repeated below wherever a dialog or a close took the activation away.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana_.get()));

    bool dialogo = false;
    alAparecer<QFileDialog>([&dialogo](QFileDialog* d) {
        dialogo = true;
        // Rejected so that no file is opened. The test only needs to know that the key brought the
        // dialog up.
        d->reject();
    });
    QTest::keyClick(ventana_.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(dialogo);
    ventana_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana_.get()));

    QTest::keyClick(ventana_.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "There is nothing to print");

    // No help file in the program folder: said once, with the file it looked for, then silence.
    QTest::keyClick(ventana_.get(), Qt::Key_F1);
    QTest::keyClick(ventana_.get(), Qt::Key_F1);
    // One message from Ctrl+P and one from the first F1. A third would mean that the second F1 had
    // spoken again.
    ASSERT_EQ(avisos.messages.size(), 2u);
    EXPECT_EQ(avisos.messages[1].text,
              "The help file is not installed:\n" + fx::files::programFolder() + "/FluxaraEng.hlp");
    EXPECT_EQ(avisos.messages[1].kind, fx::messages::Kind::Information);
    EXPECT_FALSE(avisos.messages[1].caption.empty());

    QTest::keyClick(ventana_.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(ventana_->isVisible());
    // Closing hid the window but ventana_ still owns it, so the same one is shown again to try the
    // second key.
    ventana_->show();
    ventana_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana_.get()));
    QTest::keyClick(ventana_.get(), Qt::Key_F10);
    EXPECT_FALSE(ventana_->isVisible());
}

TEST_F(Acciones, LaCarpetaDeExportacionSeGuardaSoloConOk) {
    // Opens the key anew for each read, so the test looks at what is stored and not at a handle
    // from before the dialog ran.
    const auto clave = [] { return fx::settings::Key::open(fx::settings::Scope::User, kClaveFluxara); };
    // Without a stored folder the dialog has to fall back on its default start, which is what the
    // first half checks.
    clave().deleteValue("EXPORTPATH");
    alAparecer<TBrowseFolder>([](TBrowseFolder* d) { d->reject(); });
    accion("ExportFolder")->trigger();
    // The start folder, the user's documents folder, is stored; the cancel stores nothing more.
    EXPECT_EQ(clave().readString("EXPORTPATH"), fx::files::documentsFolder());
    const std::string elegida = datos_.path().string();
    alAparecer<TBrowseFolder>([elegida](TBrowseFolder* d) {
        d->PonerCarpeta(QString::fromStdString(elegida));
        d->accept();
    });
    accion("ExportFolder")->trigger();
    EXPECT_EQ(clave().readString("EXPORTPATH"), elegida);
}

// A stored folder that is gone: the list makes its first row ("/") current by itself, which is no choice. OK stays
// disabled and nothing is stored until the user picks a folder.
TEST_F(Acciones, LaCarpetaDeExportacionDesaparecidaNoGuardaLaPrimeraFila) {
    const auto clave = [] { return fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara); };
    const std::string perdida = (datos_ / "gone").string();
    clave().writeString("EXPORTPATH", perdida);
    // Starts as true, so the check for false below also fails if the dialog did not come up and
    // the lambda did not run.
    bool habilitado = true;
    alAparecer<TBrowseFolder>([&habilitado](TBrowseFolder* d) {
        auto* lista = d->findChild<QTreeView*>(QStringLiteral("DirectoryListBox1"));
        lista->setCurrentIndex(lista->model()->index(0, 0)); // as the view does when it takes the focus
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("Button1"));
        habilitado = ok->isEnabled();
        // A click on a disabled button does nothing, so the dialog is still up and has to be
        // rejected, or the trigger would not return.
        ok->click();
        if (d->isVisible())
            d->reject();
    });
    accion("ExportFolder")->trigger();
    EXPECT_FALSE(habilitado);
    EXPECT_EQ(clave().readString("EXPORTPATH"), perdida);

    alAparecer<TBrowseFolder>([&habilitado](TBrowseFolder* d) {
        auto* lista = d->findChild<QTreeView*>(QStringLiteral("DirectoryListBox1"));
        const QModelIndex raiz = lista->model()->index(0, 0);
        // A real mouse click this time, sent to the viewport because that is where an item view
        // gets its mouse events and what visualRect() is measured in. The row is the same as
        // before, and what makes it a choice is the click.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(raiz).center());
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("Button1"));
        habilitado = ok->isEnabled();
        ok->click();
        if (d->isVisible())
            d->reject();
    });
    accion("ExportFolder")->trigger();
    EXPECT_TRUE(habilitado);
    EXPECT_EQ(clave().readString("EXPORTPATH"), "/");
}

TEST_F(Acciones, LasListasSiguenAlDriverListTrasCerrarseUnFicheroDelMedio) {
    fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara).writeDword("NOVERWIZZARD", 1);
    std::vector<std::string> rutas;
    for (const char* n : {"a.std", "b.std", "c.std"}) {
        fxtest::writeText(datos_ / n, "data");
        rutas.push_back((datos_ / n).string());
    }
    NucleoPrincipal& nucleo = ventana_->nucleo();
    ASSERT_TRUE(nucleo.AbrirFicheros(rutas, true));
    // A copy taken while all three files are open, so the drivers of the first and third can still
    // be compared after the removal.
    const std::vector<std::string> drivers = nucleo.DriversFicheros;
    // The list viewer's Close button on the middle file.
    Comando borrar(301);
    // Positions count from 0, so 1 is b.std. The value is declared below as one integer of 4
    // bytes, which int32_t matches.
    int32_t posicion = 1;
    TValor p(&posicion, 4, 1, TIPO_ENTERO);
    borrar.EntrarParam(&p);
    TValorMultiple r;
    // Sent straight to the driver list, behind the back of the main object, whose own lists of
    // files, drivers, sizes and incomplete marks still have three entries at this point.
    nucleo.ListaDrivers()->ProgCom(&borrar, &r, 0, nullptr);
    // Reopening the first, unchanged, from the recent files brings the lists in step and moves nothing.
    QAction* reciente = nullptr;
    for (QAction* a : ventana_->findChildren<QAction*>())
        if (a->data().toByteArray().toStdString() == rutas[0])
            reciente = a;
    ASSERT_NE(reciente, nullptr);
    reciente->trigger();
    EXPECT_EQ(nucleo.FicherosAbiertos, (std::vector<std::string>{rutas[0], rutas[2]}));
    // Each remaining file must keep its own driver. Dropping the last entry instead of the middle
    // one would give the right length but leave b.std's driver beside c.std.
    EXPECT_EQ(nucleo.DriversFicheros, (std::vector<std::string>{drivers[0], drivers[2]}));
    EXPECT_EQ(nucleo.TamanosFicheros.size(), 2u);
    EXPECT_EQ(nucleo.IncompletosFicheros.size(), 2u);
}

// With the real viewers shell: the list viewer opens as a window of kind 3 and outlives the release of the
// shell's object.
class AccionesVisores : public Acciones {
protected:
    void SetUp() override {
        for (const char* p : {"Lensdock.qlx", "Listlens.qlx", "Viewers.beg", "check.sys", "undo.sys", "activate.sys",
                              "erase.sys"})
            if (!fxtest::copiarDelPrograma(programa_.path(), p))
                GTEST_SKIP() << p << " is not built";
        // Must come before the base SetUp, which builds the window with these components. Any skip
        // above returns earlier still, with no window made.
        componentes_.visoresReales = true;
        Acciones::SetUp();
    }
};

TEST_F(AccionesVisores, ElVisorDeListaGuardaSuTagYSobreviveAlRelease) {
    accion("ListaFicheros1")->trigger();
    const QList<QMdiSubWindow*> hijas = ventana_->areaMdi()->subWindowList();
    ASSERT_EQ(hijas.size(), 1);
    EXPECT_EQ(hijas[0]->property("Tag").toInt(), 3);
    // Gives pending events, deferred deletions among them, a chance to run: the viewer's window
    // must still be there afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(ventana_->areaMdi()->subWindowList().size(), 1);
    // The tag of 3 also makes the viewer one of the windows that this command closes.
    accion("CloseAll1")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ventana_->areaMdi()->subWindowList().isEmpty());
}

#include "acciones_test.moc"
