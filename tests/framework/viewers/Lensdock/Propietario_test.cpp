// The real viewers shell with the real viewer libraries, over the real driver list: who owns a viewer's form when
// its owner window goes first, and what becomes of a modeless viewer's shell without a monitor server.
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

using fxtest::DriverFichero;

// The shown top-level window of that name, or null.
QWidget* ventanaVisible(const char* nombre) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nombre) && w->isVisible()) return w;
    return nullptr;
}

class ViewerOwnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        lensdock = fx::loader::Library::load("Lensdock.qlx");
        ASSERT_TRUE(lensdock) << lensdock.status().message;
        fabrica = lensdock.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica);
        ASSERT_NE(fabrica, nullptr);
        lista.abrir(new DriverFichero("a.std", 13));
        lista.abrir(new DriverFichero("b.std", 13));
        lista.activar(0);
        marca = fxtest::DriverContado(0).handle();
    }
    void TearDown() override {
        // Nothing made since the files were opened is alive: shells, forms' references, data objects.
        const int32_t fin = fxtest::DriverContado(0).handle();
        for (int32_t h = marca + 1; h < fin; ++h)
            EXPECT_EQ(ObjGen::fromHandle(h), nullptr) << "object " << h << " is still alive";
        EXPECT_EQ(lista.nombres().size(), 2u);
    }

    DrivFlex* crear(int numero, QWidget* propietario) {
        return fabrica(nullptr, propietario, numero, lista.get());
    }

    fx::loader::Library lensdock;
    FabricaVisor fabrica = nullptr;
    fxtest::ListaAbierta lista;
    int32_t marca = 0;
};

// A modal viewer whose owner window is destroyed before its run or while it runs: the run still ends when the
// user closes the dialog, the results can be asked for, and the shell destroys the form once (ASan sees any
// second deletion or read of a freed form).
TEST_F(ViewerOwnerTest, AModalViewerOutlivesItsOwnerWindow) {
    struct Caso {
        int numero;
        const char* ventana;
        bool durante; // the owner goes while the dialog runs, else before
    };
    const Caso casos[] = {
        {fx::viewers::kVisorVariables, "MVarViewer", false},
        {fx::viewers::kVisorVariables, "MVarViewer", true},
        {fx::viewers::kVisorSeleccion, "SelViewer", false},
        {fx::viewers::kVisorSeleccion, "SelViewer", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ventana) + (c.durante ? " owner gone during the run" : " owner gone before"));
        QPointer<QWidget> propietario = new QWidget;
        propietario->show();
        DrivFlex* shell = crear(c.numero, propietario);
        ASSERT_NE(shell, nullptr);
        if (!c.durante) delete propietario.data();
        bool cerrado = false;
        QTimer::singleShot(0, [&] {
            if (c.durante) delete propietario.data();
            // The dialog is still up, and the user closes it.
            QTimer::singleShot(0, [&] {
                if (QWidget* dialogo = ventanaVisible(c.ventana)) cerrado = dialogo->close();
            });
        });
        EXPECT_EQ(shell->Activar(), 2); // the close box is a cancel
        EXPECT_TRUE(cerrado);
        EXPECT_TRUE(propietario.isNull());
        Comando resultados(fx::viewers::kDameResultados);
        TValorMultiple r;
        shell->ProgCom(&resultados, &r, 0, nullptr);
        ASSERT_TRUE(shell->DecRef());
        delete shell;
        EXPECT_EQ(ventanaVisible(c.ventana), nullptr);
    }
}

// A modeless viewer opened without a monitor server, released by its caller at once: when its window closes,
// its shell goes as well, through the event loop (the timeout only guards the test).
TEST_F(ViewerOwnerTest, AModelessViewerWithoutAMonitorServerGoesWhenItsWindowCloses) {
    DrivFlex* shell = crear(fx::viewers::kVisorFicheros, nullptr);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->Activar(), 0);
    EXPECT_FALSE(shell->DecRef());
    const int32_t handle = shell->handle();
    QWidget* ventana = ventanaVisible("SourceViewer");
    ASSERT_NE(ventana, nullptr);
    ventana->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ObjGen::fromHandle(handle) == nullptr; }, 60000));
}

} // namespace
