/*
 * Drives the file list viewer of Listlens.qlx through the library's own entry points, with a
 * ShellFalso in place of the shell and a ListaAbierta as the driver list it edits. A test opens
 * files, creates the window and works it by widget name: ListBox1 for the rows, BitBtn0 to BitBtn3
 * for OK, Cancel, Activate and Close. Two states are compared throughout: the rows shown, which
 * change at once, and the driver list, which must stay as it was until OK. The window frees itself
 * after closing, so the tests run the event loop until its QPointer turns null.
 */
#include "framework/values/TSYExcepcion.h"
#include "framework/driver/Lensdock.h"
#include "framework/viewers/Listlens/TSourceViewer.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "tests/framework/viewers/Lensbase/ShellFalso.h"
#include "tests/views/shared/FicherosAbiertos.h"

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fxtest::DriverFichero;
using fxtest::ShellFalso;
using Nombres = std::vector<std::string>;

// Holds one driver list, one shell and at most one tracked window at a time; a test that needs a
// second window must wait for the first to go before it calls crear() again.
class ListViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        libreria = fx::loader::Library::load("Listlens.qlx");
        ASSERT_TRUE(libreria) << libreria.status().message;
        dameViewer = libreria.entry<std::remove_pointer_t<CreadorViewer>>("_DameViewer");
        lanzar = libreria.entry<std::remove_pointer_t<LanzadorViewer>>("_Lanzar");
        ASSERT_NE(dameViewer, nullptr);
        ASSERT_NE(lanzar, nullptr);
        // The viewer is modeless only, so a modal creator in this library would be an error.
        EXPECT_EQ(libreria.find("_DameMViewer"), nullptr);
    }
    // The window goes first because it may still hold a reference on the shell. DecRef() then has
    // to report the last reference, which shows that the viewer gave its own back. A test that
    // already closed its window, or never made one, arrives here with ventana null.
    void TearDown() override {
        if (ventana) {
            ventana->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return ventana.isNull(); }));
        }
        EXPECT_TRUE(shell->DecRef());
        delete shell;
    }

    // The file opened last becomes the active one: a.std, b.std, c.std leaves position 2 active.
    void abrir(std::initializer_list<const char*> nombres) {
        for (const char* n : nombres)
            lista.abrir(new DriverFichero(n, 13));
    }
    // The form is both a ViewerForm and a QWidget, hence the cross cast. The shell learns of the
    // form only after the creator has returned, so it can't reach it during construction.
    QWidget* crear(QWidget* propietario = nullptr) {
        forma = dameViewer(propietario, lista.get(), shell);
        shell->forma = forma;
        ventana = dynamic_cast<QWidget*>(forma);
        EXPECT_NE(ventana, nullptr);
        return ventana;
    }
    QListWidget* caja() { return ventana->findChild<QListWidget*>(QStringLiteral("ListBox1")); }
    // The rows as the user reads them; the one marked active stands in angle brackets.
    QStringList vistas() {
        QStringList t;
        for (int i = 0; i < caja()->count(); ++i)
            t << caja()->item(i)->text();
        return t;
    }
    // Leaves exactly these rows selected. Rows count in the list as now shown, so after an erase
    // the same number means another file.
    void marcar(std::initializer_list<int> filas) {
        caja()->clearSelection();
        for (int f : filas)
            caja()->item(f)->setSelected(true);
    }
    // Null when there is no such button, which is how a test proves that a fifth one is absent.
    QPushButton* boton(int i) { return ventana->findChild<QPushButton*>(QStringLiteral("BitBtn%1").arg(i)); }
    void pulsar(int i) { QTest::mouseClick(boton(i), Qt::LeftButton); }
    // Expects exactly one closing notice on the fixture's shell, so it suits tests that close a
    // single window.
    void esperarCierre() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return ventana.isNull(); })); // the window freed itself
        EXPECT_EQ(shell->avisosCierre, 1);
    }

    // Declared first and so destroyed last, after the driver list and the window pointer.
    fx::loader::Library libreria;
    CreadorViewer dameViewer = nullptr;
    LanzadorViewer lanzar = nullptr;
    fxtest::ListaAbierta lista;
    // The fixture owns the initial reference and deletes the object in TearDown.
    ShellFalso* shell = new ShellFalso;
    fx::ViewerForm* forma = nullptr;
    QPointer<QWidget> ventana;
};

TEST_F(ListViewerTest, ShowsTheFilesTheActiveOneMarkedAndTheListsButtons) {
    abrir({"a.std", "b.std", "c.std"});
    crear();
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Files"));
    EXPECT_EQ(ventana->property("Tag").toInt(), 3);
    EXPECT_EQ(vistas(), QStringList({"a.std", "b.std", "<c.std>"}));
    EXPECT_EQ(caja()->currentRow(), 2);
    const QStringList textos = {"&OK", "&Cancel", "Ac&tivate", "C&lose"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(boton(i), nullptr);
        EXPECT_EQ(boton(i)->text(), textos[i]);
        EXPECT_FALSE(boton(i)->icon().isNull()) << "glyph of button " << i;
    }
    EXPECT_EQ(boton(4), nullptr);
    lanzar(forma); // already visible
    EXPECT_TRUE(ventana->isVisible());
}

TEST_F(ListViewerTest, ActivateAndOkMakeTheFileActive) {
    abrir({"a.std", "b.std", "c.std"});
    crear();
    marcar({0});
    pulsar(2);
    EXPECT_EQ(vistas(), QStringList({"<a.std>", "b.std", "c.std"}));
    EXPECT_EQ(lista.activo(), 2); // nothing applied yet
    // A double click activates too.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
    // visualItemRect() answers in viewport coordinates, so the mouse events go to the viewport and
    // not to the list box.
    const QPoint b = caja()->visualItemRect(caja()->item(1)).center();
    QTest::mouseClick(caja()->viewport(), Qt::LeftButton, {}, b);
    QTest::mouseDClick(caja()->viewport(), Qt::LeftButton, {}, b);
    EXPECT_EQ(vistas(), QStringList({"a.std", "<b.std>", "c.std"}));
    pulsar(0);
    esperarCierre();
    EXPECT_EQ(lista.activo(), 1);
    EXPECT_EQ(lista.nombres(), (Nombres{"a.std", "b.std", "c.std"}));
}

TEST_F(ListViewerTest, OkClosesTheErasedFiles) {
    // borradas are rows erased in one press of Close; quedan and activo are the driver list after
    // OK.
    struct Caso {
        const char* que;
        std::initializer_list<int> borradas;
        Nombres quedan;
        int activo;
    };
    const Caso casos[] = {
        {"the second", {1}, {"a.std", "c.std"}, 1},
        {"the first two, one after the other", {0}, {"c.std"}, 0},
        {"the active one", {2}, {"a.std", "b.std"}, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        // Each case has its own list and shell, since OK really closes files and would spoil the
        // next case.
        fxtest::ListaAbierta propia;
        for (const char* n : {"a.std", "b.std", "c.std"})
            propia.abrir(new DriverFichero(n, 13));
        ShellFalso* s = new ShellFalso;
        QPointer<QWidget> v = dynamic_cast<QWidget*>(dameViewer(nullptr, propia.get(), s));
        auto* l = v->findChild<QListWidget*>(QStringLiteral("ListBox1"));
        l->clearSelection();
        for (int f : caso.borradas)
            l->item(f)->setSelected(true);
        QTest::mouseClick(v->findChild<QPushButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton);
        // This case erases row 0 twice: a,b,c becomes b,c and then c, so the active file moves
        // from position 2 to 0.
        if (std::string(caso.que).find("two") != std::string::npos) {
            l->clearSelection();
            l->item(0)->setSelected(true);
            QTest::mouseClick(v->findChild<QPushButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton);
        }
        EXPECT_EQ(propia.nombres().size(), 3u); // nothing applied before OK
        QTest::mouseClick(v->findChild<QPushButton*>(QStringLiteral("BitBtn0")), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return v.isNull(); }));
        EXPECT_EQ(propia.nombres(), caso.quedan);
        EXPECT_EQ(propia.activo(), caso.activo);
        EXPECT_TRUE(s->DecRef());
        delete s;
    }
}

TEST_F(ListViewerTest, ErasingKeepsTheMarkOnItsFile) {
    abrir({"a.std", "b.std", "c.std", "d.std"});
    // Opening left d.std active; the mark must start on a file with neighbours on both sides.
    lista.activar(2);
    crear();
    marcar({0});
    pulsar(3);
    EXPECT_EQ(vistas(), QStringList({"b.std", "<c.std>", "d.std"}));
    marcar({1});
    pulsar(3);
    // The erased active file's place passes the mark on.
    EXPECT_EQ(vistas(), QStringList({"b.std", "<d.std>"}));
    pulsar(0);
    esperarCierre();
    EXPECT_EQ(lista.nombres(), (Nombres{"b.std", "d.std"}));
    EXPECT_EQ(lista.activo(), 1);
}

TEST_F(ListViewerTest, OneDriverTwiceIsTwoEntries) {
    auto* d = lista.abrir(new DriverFichero("a.std", 13));
    // Both entries share one driver object, so the second opening needs a reference of its own.
    // Matching entries by pointer instead of position could erase both.
    d->IncRef();
    lista.abrir(d);
    crear();
    EXPECT_EQ(vistas(), QStringList({"a.std", "<a.std>"}));
    marcar({0});
    pulsar(3);
    pulsar(0);
    esperarCierre();
    EXPECT_EQ(lista.nombres(), (Nombres{"a.std"}));
}

TEST_F(ListViewerTest, CancelAndTheCloseButtonApplyNothing) {
    abrir({"a.std", "b.std", "c.std"});
    for (bool cancelar : {true, false}) {
        crear();
        marcar({0, 1});
        pulsar(3);
        marcar({0});
        pulsar(2);
        // Rows 0 and 1 are erased, so c.std is now row 0. The second pass can only start from
        // three files again if the first applied nothing.
        EXPECT_EQ(vistas(), QStringList({"<c.std>"}));
        if (cancelar)
            pulsar(1);
        else
            ventana->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ventana.isNull(); }));
        EXPECT_EQ(lista.nombres(), (Nombres{"a.std", "b.std", "c.std"}));
        EXPECT_EQ(lista.activo(), 2);
    }
    // The count runs over both windows, which is why the loop waits for each by itself instead of
    // using esperarCierre().
    EXPECT_EQ(shell->avisosCierre, 2);
}

TEST_F(ListViewerTest, AFileOpenedMeanwhileRebuildsTheListWithinOnePeriod) {
    fx::clock::Manual reloj; // before the viewer arms its timer
    abrir({"a.std", "b.std"});
    crear();
    marcar({0});
    pulsar(3);
    EXPECT_EQ(vistas(), QStringList({"<b.std>"}));
    reloj.advance(TSourceViewer::kPeriodo_ms - 1);
    abrir({"new.std"});
    EXPECT_EQ(vistas(), QStringList({"<b.std>"}));
    reloj.advance(1);
    ASSERT_EQ(caja()->count(), 3);
    // The edit not yet applied is gone.
    EXPECT_EQ(vistas(), QStringList({"a.std", "b.std", "<new.std>"}));
    // Closed just after a tick, so the change shows only when the next full period ends.
    lista.cerrar(0);
    reloj.advance(TSourceViewer::kPeriodo_ms - 1);
    EXPECT_EQ(caja()->count(), 3);
    reloj.advance(1);
    ASSERT_EQ(caja()->count(), 2);
    EXPECT_EQ(vistas(), QStringList({"b.std", "<new.std>"}));
}

TEST_F(ListViewerTest, OkOnAListThatChangedSinceItWasReadAppliesNothing) {
    abrir({"a.std", "b.std"});
    crear();
    marcar({0});
    pulsar(3);
    // Before the timer has seen it, a file at the head closes: position 0 is another file now.
    lista.cerrar(0);
    // The pending erase was for a.std at position 0, where b.std now stands. Applying it by
    // position would close the wrong file, so the window stays open and b.std survives.
    pulsar(0);
    EXPECT_FALSE(ventana.isNull());
    EXPECT_EQ(vistas(), QStringList({"<b.std>"}));
    EXPECT_EQ(lista.nombres(), (Nombres{"b.std"}));
}

TEST_F(ListViewerTest, AnMdiChildOfTheMainWindow) {
    // Lives only for the test body, so it is destroyed with its MDI area before TearDown checks
    // the shell's references.
    QMainWindow principal;
    auto* area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    principal.show();
    abrir({"a.std"});
    crear(&principal);
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(area->subWindowList()[0]->property("Tag").toInt(), 3);
    EXPECT_TRUE(ventana->isVisible());
}

TEST_F(ListViewerTest, CreationFailures) {
    struct Caso {
        DrivFlex* datos;
        int categoria;
        std::string texto;
        std::string funcion;
    };
    DriverFichero sinElementos("a.std", 13); // pages of measured variables only
    // A null data object is refused by the creator itself; the other case gets as far as filling
    // the list and fails there, after the window has taken its reference on the data.
    const Caso casos[] = {
        {nullptr, 7, "PARAMETER'S ERROR: The point at object is null",
         "Creadora del TSourceViewer(TComponent*,ObjGen*)"},
        {&sinElementos, 3, "ERRONEOUS COMMAND: This function is not supported by this object",
         "TSourceViewer::RefrescarLista()"},
    };
    for (const Caso& c : casos) {
        try {
            dameViewer(nullptr, c.datos, shell);
            ADD_FAILURE() << "no exception";
        } catch (const TSYExcepcion& e) {
            EXPECT_EQ(e.Codigo, c.categoria);
            EXPECT_EQ(e.NombreDll, "VOre Dodoru");
            EXPECT_EQ(e.DescripcionError, c.texto);
            EXPECT_EQ(e.NombreFuncion, c.funcion);
        }
    }
    EXPECT_TRUE(sinElementos.DecRef()); // the failed window let go of its data object
}

} // namespace
