/*
 * Checks the error box and the base form that viewers build on. A messages Recorder collects the
 * boxes, so their caption and text can be compared without a user. The form holds one reference on
 * its data object and one on the shell: closing releases the first and sends the shell notice 404,
 * on which ShellFalso drops the second. Most lifetime checks therefore count notices and
 * references, and look in the log of destructions for the data object.
 */
#include "framework/values/TSYExcepcion.h"
#include "framework/viewers/Lensbase/Excepciones.h"
#include "framework/viewers/Lensbase/TViewerG.h"
#include "platform/messages.h"
#include "tests/framework/monitors/DriverContado.h"
#include "tests/framework/viewers/Lensbase/ShellFalso.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The string table of the library under test: a viewer library carries the box's texts beside its own.
const fx::strings::Table& fx::viewers::textosLibreria() {
    // The vector comes first and both are static: the table is given a pointer into the vector's
    // storage and is itself returned by reference, so neither may end with the call.
    static const std::vector<fx::strings::Entry> entradas = textosViewer({{0, "Pruebalens"}});
    static const fx::strings::Table tabla("Pruebalens.qlx", entradas.data(), entradas.size());
    return tabla;
}

namespace {

using fxtest::destruido;
using fxtest::DriverContado;
using fxtest::ShellFalso;

// ---- the exception box ----

TSYExcepcion excepcion(int categoria) {
    // Only the category varies; the other fields stay fixed so that the expected texts can be
    // written out in full.
    return TSYExcepcion(42, "Rekord", "STD driver", categoria, "MNEM", "E", "LeerFichero()");
}

TEST(ExceptionBox, ShowsTheAdviceOfTheCategory) {
    struct Caso {
        int categoria;
        const char* titulo;
        const char* texto;
    };
    // Each text is the exception's description, here "E", then a line break and the advice for the
    // category. The comparison is exact, spaces and line ends included.
    const Caso casos[] = {
        {9, "Error of files",
         "E\n Access problems at files\n Youmust be sure that they exist or they are accesible\n"},
        {13, "Error of files", "E\n You check the integrity of files"},
        {3, "Advice of commands", "E\n No supported command\n It can not do this operation on this object\n"},
        {7, "Error of commands",
         "E\n There is a problem of driver's versions\n You have to check if you have got adequate "
         "versions\n"},
        {8, "Memory error", "E\n You check recourses of your computer\n"},
        {10, "Error of protocols", "E\n You check that systems which communicate use the same protocol\n"},
    };
    // These five categories share one caption and one advice. Category 3 lies between them but has
    // its own text, so it is in the table.
    for (int comunicaciones : {1, 2, 4, 5, 6}) {
        fx::messages::Recorder r(fx::messages::Answer::Ok);
        MostrarExcepcion(excepcion(comunicaciones));
        ASSERT_EQ(r.messages.size(), 1u) << comunicaciones;
        EXPECT_EQ(r.messages[0].caption, "Error of communications");
        EXPECT_EQ(r.messages[0].text, "E\n You must check the connection with the dispositive\n");
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.categoria);
        fx::messages::Recorder r(fx::messages::Answer::Ok);
        MostrarExcepcion(excepcion(c.categoria));
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].caption, c.titulo);
        EXPECT_EQ(r.messages[0].text, c.texto);
        EXPECT_EQ(r.messages[0].kind, fx::messages::Kind::Warning);
        EXPECT_EQ(r.messages[0].buttons, fx::messages::Buttons::Ok);
    }
}

TEST(ExceptionBox, OtherCategoriesShowEveryFieldAndHundredNothing) {
    // Categories without advice of their own, negative ones included, fall back to a dump of the
    // exception's fields. The category is printed as the code, and mnemonic and description are
    // joined by a comma, as in "MNEM,E".
    for (int categoria : {0, 14, 11, -1}) {
        SCOPED_TRACE(categoria);
        fx::messages::Recorder r(fx::messages::Answer::Ok);
        MostrarExcepcion(excepcion(categoria));
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].caption, "Unknown error");
        EXPECT_EQ(r.messages[0].text,
                  "IdObj= 42\nName DLL= Rekord\n Description DLL= STD driver\n Code Error= " +
                      std::to_string(categoria) +
                      "\nFunction name= LeerFichero()\n Description error= MNEM,E");
    }
    fx::messages::Recorder r(fx::messages::Answer::Ok);
    // Category 100 is the silent one: no box at all, not even the fallback.
    MostrarExcepcion(excepcion(100));
    EXPECT_TRUE(r.messages.empty());
}

TEST(ExceptionBox, TheGuardShowsExceptionsThrownByValueOrAsPointer) {
    fx::messages::Recorder r(fx::messages::Answer::Ok);
    // The guard answers true when the callable returns normally and false when it threw, after
    // showing the exception.
    EXPECT_TRUE(fx::viewers::protegido([] {}));
    EXPECT_FALSE(fx::viewers::protegido([] { TSYExcepcion::LanzarExcepcion("X", 9, "by value", "F"); }));
    EXPECT_FALSE(fx::viewers::protegido([] { throw new TSYExcepcion("X", 9, "as pointer", "F"); }));
    ASSERT_EQ(r.messages.size(), 2u);
    // Only the start is compared, since the advice for category 9 follows the description.
    EXPECT_EQ(r.messages[0].text.substr(0, 8), "by value");
    EXPECT_EQ(r.messages[1].text.substr(0, 10), "as pointer");
}

// ---- the base form ----

class VisorPrueba : public TViewerG {
public:
    VisorPrueba(QWidget* propietario, DrivFlex* shell, DrivFlex* datos, bool mdi = false)
        : TViewerG(propietario, shell, datos) {
        if (mdi) hacerHijaMdi();
    }
    // Records the tab asked for, so a test can see which numbers got through the command's
    // conversion.
    int CambiarPestanya(int pestanya) override {
        pestanyas.push_back(pestanya);
        return 1;
    }
    // Counts the call and hands it on to the base, so that the real closing work still runs.
    void FormClose() override {
        ++cierres;
        TViewerG::FormClose();
    }
    // Qt then deletes the form itself after the close, so this is only for forms made with new.
    void liberarAlCerrar() { setAttribute(Qt::WA_DeleteOnClose); }
    void aceptar() {
        // Set before close(), because the modal run returns this result once the window has
        // closed.
        ModalResult = kResultadoAceptar;
        close();
    }

    std::vector<int> pestanyas;
    int cierres = 0;
};

// The shell starts with the test's own reference and gains one for each form made on it. Each
// closing notice gives one back, so TearDown's DecRef must be the last; a form that kept its
// reference or gave it back twice would upset that count.
class ViewerBaseTest : public ::testing::Test {
protected:
    void SetUp() override { fxtest::bajas().clear(); }
    void TearDown() override {
        // Every reference the form took on the shell has come back.
        EXPECT_TRUE(shell->DecRef());
        delete shell;
    }

    // A data object that the form alone holds once it is made.
    VisorPrueba* crear(QWidget* propietario = nullptr, bool mdi = false) {
        auto* datos = new DriverContado(7);
        auto* v = new VisorPrueba(propietario, shell, datos, mdi);
        // Goes from 2 to 1: the form took its own reference in the constructor, and from here on
        // the data object lives exactly as long as the form holds it.
        EXPECT_FALSE(datos->DecRef());
        // Commands sent to the shell reach the form through this plain pointer. It is not cleared
        // when the form dies, so only notice 404, which the shell handles itself, may be sent
        // after that.
        shell->forma = v;
        return v;
    }

    ShellFalso* shell = new ShellFalso;
};

TEST_F(ViewerBaseTest, TheCommonCommandsReachTheForm) {
    VisorPrueba* v = crear();
    // Turns null when the form is deleted, which lets the test wait for that without touching a
    // dead pointer.
    QPointer<VisorPrueba> vive(v);
    v->liberarAlCerrar();
    EXPECT_EQ(v->Tag(), 1);
    EXPECT_EQ(shell->enviarTexto(402, "Graph Selector"), 0);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Graph Selector"));
    EXPECT_EQ(shell->enviarTexto(403, "Ünits"), 0);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Ünits"));

    const int32_t dos = 2;
    const double casiTres = 2.9;
    const char texto[] = "3";
    // The integer 2 passes as it is and 2.9 is truncated to 2, while the text "3" is not parsed
    // and causes no call; hence two entries, both 2.
    shell->enviarValor(405, TValor(&dos, 4, 1, TIPO_ENTERO));
    shell->enviarValor(405, TValor(&casiTres, 8, 1, TIPO_DOBLE));
    shell->enviarValor(405, TValor(texto, 1, 2, TIPO_TEXTO)); // no number: nothing
    EXPECT_EQ(v->pestanyas, (std::vector<int>{2, 2}));

    // A text command whose parameter is no terminated text is refused, not read past its end.
    const char sinFin[3] = {'a', 'b', 'c'};
    // One value is text without a closing zero, the other a number where text is wanted. Both must
    // throw and leave the title as it was.
    for (const TValor& malo : {TValor(sinFin, 1, 3, TIPO_TEXTO), TValor(&dos, 4, 1, TIPO_ENTERO)}) {
        try {
            shell->enviarValor(402, malo);
            ADD_FAILURE() << "accepted";
        } catch (const TSYExcepcion& e) {
            EXPECT_EQ(e.Codigo, 7);
        }
    }
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Ünits"));
    v->close();
    // Deletion on close is deferred to the event loop, so the loop has to run before the pointer
    // turns null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return vive.isNull(); }));
}

TEST_F(ViewerBaseTest, ClosingReleasesTheDataObjectAndTellsTheShell) {
    VisorPrueba* v = crear();
    QPointer<VisorPrueba> vive(v);
    v->liberarAlCerrar();
    v->Lanzar();
    EXPECT_TRUE(v->isVisible());
    ASSERT_FALSE(destruido(7));
    // Release and notice happen inside this call, before any event is processed; only the deletion
    // of the form comes later.
    v->Cerrar();
    // The data object had no other holder: it goes at once.
    EXPECT_TRUE(destruido(7));
    EXPECT_EQ(shell->avisosCierre, 1);
    EXPECT_EQ(v->cierres, 1);
    EXPECT_FALSE(v->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return vive.isNull(); }));
    // Looked at again after the deletion: the destructor must not send a second notice for a form
    // that has already closed.
    EXPECT_EQ(shell->avisosCierre, 1);
}

TEST(ViewerBase, AnExceptionDuringTheCloseIsShownAndTheWindowClosesAllTheSame) {
    struct Caso {
        const char* nombre;
        bool shellOye;     // the shell has 404 registered
        bool datosFallan;  // the data object's destructor throws
        const char* texto; // the start of what the box shows
    };
    // The first case makes the dispatcher throw on the unregistered 404, the second makes the data
    // object throw while it is destroyed. In both, the other half of the closing must still take
    // place and exactly one box appear.
    for (const Caso& c :
         {Caso{"the shell refuses the notice", false, false, "INVALID PARAMETERS: It fails parameters"},
          Caso{"the data object fails to go", true, true, "cannot close the file"}}) {
        SCOPED_TRACE(c.nombre);
        fxtest::bajas().clear();
        fx::messages::Recorder r(fx::messages::Answer::Ok);
        auto* shell = new ShellFalso(c.shellOye);
        auto* datos = new DriverContado(8);
        if (c.datosFallan)
            datos->alDestruir = [] {
                TSYExcepcion::LanzarExcepcion("Rekord", 9, "cannot close the file", "F");
            };
        {
            // Lives in an inner scope so that its destructor runs while the recorder is still
            // there to catch a second box.
            VisorPrueba v(nullptr, shell, datos);
            EXPECT_FALSE(datos->DecRef());
            v.Lanzar();
            v.close();
            EXPECT_FALSE(v.isVisible());
            EXPECT_TRUE(destruido(8));
            ASSERT_EQ(r.messages.size(), 1u);
            EXPECT_EQ(r.messages[0].text.substr(0, std::strlen(c.texto)), c.texto);
            // The shell hears of the closing whenever it listens.
            EXPECT_EQ(shell->avisosCierre, c.shellOye ? 1 : 0);
        }
        EXPECT_EQ(r.messages.size(), 1u); // the destructor does not try again
        // A shell that never heard the notice still holds the form's reference: the shell's own business.
        if (!c.shellOye) {
            // The count stands at 2, the test's reference and the form's. This drops the form's
            // share, so that the next DecRef is the last in both cases.
            EXPECT_FALSE(shell->DecRef());
        }
        EXPECT_TRUE(shell->DecRef());
        delete shell;
    }
}

TEST_F(ViewerBaseTest, AFormDestroyedBeforeItClosedStillLetsGo) {
    auto* propietario = new QWidget;
    // Never shown or closed, so the release and the notice can only come from the form's
    // destruction.
    crear(propietario);
    delete propietario; // the owner goes first and takes the form with it
    EXPECT_TRUE(destruido(7));
    EXPECT_EQ(shell->avisosCierre, 1);
}

TEST_F(ViewerBaseTest, AModalRunEndsWhenTheWindowCloses) {
    for (bool acepta : {true, false}) {
        SCOPED_TRACE(acepta);
        // A shell for each round, apart from the fixture's, whose count stays at the test's single
        // reference.
        auto* s = new ShellFalso;
        auto* datos = new DriverContado(9);
        VisorPrueba v(nullptr, s, datos);
        datos->DecRef();
        // LanzarModal does not return until the window closes, so the checks and the close are
        // queued beforehand and run inside its event loop.
        QTimer::singleShot(0, &v, [&] {
            EXPECT_TRUE(v.isVisible());
            EXPECT_TRUE(v.isModal());
            if (acepta)
                v.aceptar();
            else
                v.close();
        });
        EXPECT_EQ(v.LanzarModal(), acepta ? TViewerG::kResultadoAceptar : TViewerG::kResultadoCancelar);
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(s->avisosCierre, 1);
        EXPECT_TRUE(s->DecRef());
        // The form is still alive here and is destroyed at the end of the round, so after closing
        // it must not touch the shell again.
        delete s;
    }
}

TEST_F(ViewerBaseTest, AnMdiChildClosesWithItsSubWindow) {
    QMainWindow ventana;
    auto* area = new QMdiArea(&ventana);
    ventana.setCentralWidget(area);
    ventana.show();
    // The close may start at the subwindow or at the form; either way both must go, with a single
    // notice.
    for (bool desdeLaForma : {false, true}) {
        SCOPED_TRACE(desdeLaForma);
        fxtest::bajas().clear();
        // The fixture's shell serves both rounds and its counter keeps growing, so each round
        // compares with the value at its start.
        const int avisos = shell->avisosCierre;
        VisorPrueba* v = crear(&ventana, true);
        v->liberarAlCerrar();
        // Set before the launch, since the subwindow is expected to carry the same tag as a
        // property.
        v->setTag(3);
        v->Lanzar();
        ASSERT_EQ(area->subWindowList().size(), 1);
        QPointer<QMdiSubWindow> sub = area->subWindowList().front();
        QPointer<VisorPrueba> vive(v);
        EXPECT_EQ(sub->widget(), v);
        EXPECT_EQ(sub->property("Tag").toInt(), 3);
        EXPECT_TRUE(v->isVisible());
        if (desdeLaForma)
            v->Cerrar();
        else
            sub->close();
        EXPECT_TRUE(destruido(7));
        EXPECT_EQ(shell->avisosCierre, avisos + 1);
        // Both widgets are deleted later by the event loop. Waiting for both also leaves the area
        // empty, as the next round's count of one subwindow requires.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sub.isNull() && vive.isNull(); }));
        EXPECT_EQ(shell->avisosCierre, avisos + 1);
        EXPECT_TRUE(area->subWindowList().empty());
    }
}

} // namespace
