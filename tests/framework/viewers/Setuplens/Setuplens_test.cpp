/*
 * Checks the configuration window of Setuplens.qlx, which shows an object's settings pages as tabs
 * and its properties as rows of edit fields or lists. The fixture has the library make the window
 * over an ObjetoAjustes, plays the user on the controls, and reads the object's records to see
 * which page, property and value each action reached. The window is not modal: closing it releases
 * the object at once, while the widget itself goes later through the event loop, so tests wait for
 * that. The destruction record and the shell's reference count carry over from step to step and
 * must be reset before a second window is opened. The last test goes through the real shell of
 * Lensdock.qlx.
 */
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "tests/framework/viewers/Lensbase/ShellFalso.h"
#include "tests/framework/viewers/Setuplens/ObjetoAjustes.h"
#include "tests/support/fxtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using fxtest::destruido;
using fxtest::ObjetoAjustes;
using fxtest::Pagina;
using fxtest::ShellFalso;
using Escritura = ObjetoAjustes::Escritura;

// Pages as a view object has them: a data page first, then two settings pages.
std::vector<Pagina> paginasVista() {
    // The numbering is uneven on purpose. Data has category 3 and gets no tab, so tab 0 is page 1
    // and tab 1 is page 2. Internal has access 0 and gets no row, so row 1 of General is property
    // 2. Kind, Colour and Font carry control kinds 2, 1 and 0, which decide how much is rebuilt
    // after a change.
    return {
        {"Data", 3, {{"Voltage"}}},
        {"General", 5, {{"Title"}, {"Internal", 0}, {"Step"}}},
        {"Style",
         5,
         {{"Kind", 1, 2, {"Line", "Bars"}},
          {"Colour", 1, 1, {"Red", "Green", "Blue"}},
          {"Font", 1, 0, {"Arial", "Courier"}}}},
    };
}

class ConfigurationViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fxtest::bajas().clear();
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        libreria = fx::loader::Library::load("Setuplens.qlx");
        ASSERT_TRUE(libreria) << libreria.status().message;
        dameViewer = libreria.entry<std::remove_pointer_t<CreadorViewer>>("_DameViewer");
        lanzar = libreria.entry<std::remove_pointer_t<LanzadorViewer>>("_Lanzar");
        ASSERT_NE(dameViewer, nullptr);
        ASSERT_NE(lanzar, nullptr);
        // This library makes a window that stays open beside the program, so it exports the plain
        // creation function and not the modal one.
        EXPECT_EQ(libreria.find("_DameMViewer"), nullptr);
    }
    void TearDown() override {
        // Null when the test has already closed the window and seen it go. Otherwise the wait runs
        // the event loop, without which the closed window would not be freed.
        if (ventana) {
            ventana->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return ventana.isNull(); }));
        }
        // Skipped for tests that handed over no object, or that checked the release themselves and
        // then cleared the record.
        if (!objetoSoltado) {
            EXPECT_TRUE(destruido(1)) << "the window did not let go of its data object";
        }
        // The form's reference on the shell came back with its closing notice.
        EXPECT_TRUE(shell->DecRef());
        // The DecRef above answering true shows that the test's reference was the last one, so the
        // shell can be deleted.
        delete shell;
    }

    // The window over an object that only the window holds.
    QWidget* abrir(ObjetoAjustes* objeto, QWidget* propietario = nullptr) {
        // The pointer is kept for reading the object's records, but the window owns the object
        // from here on: once the window is closed it must not be used.
        this->objeto = objeto;
        forma = dameViewer(propietario, objeto, shell);
        EXPECT_FALSE(objeto->DecRef());
        shell->forma = forma;
        // Matches by object name over all widgets, so an earlier window has to be gone before the
        // next one is opened.
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("ConfViewer")) ventana = w;
        // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_NE(ventana, nullptr);
        return ventana;
    }
    // By default button 0 answers 1, which closes the window, and button 1 answers 0, which leaves
    // it open.
    QWidget* abrir(const std::vector<Pagina>& paginas = paginasVista(),
                   const std::vector<std::string>& botones = {"&OK", "&Cancel"},
                   std::vector<int> cierran = {1, 0}) {
        return abrir(new ObjetoAjustes(1, paginas, botones, std::move(cierran)));
    }

    QTabWidget* pestanyas() { return ventana->findChild<QTabWidget*>(QStringLiteral("PageControl")); }
    // `k` counts tabs, not the object's pages.
    QWidget* hoja(int k) { return pestanyas()->findChild<QWidget*>(QStringLiteral("TabSheet%1").arg(k)); }
    // Control names repeat from tab to tab, Panel0 for instance, so the search starts at the tab's
    // sheet. For "Edit" and row 1 it looks for Edit1.
    template <class W> W* control(int k, const char* raiz, int r) {
        return hoja(k)->findChild<W*>(QStringLiteral("%1%2").arg(QLatin1String(raiz)).arg(r));
    }
    // Reads Panel0, Panel1 and so on until a number is missing, so a gap in the numbering would
    // cut the list short.
    QStringList rotulos(int k) {
        QStringList r;
        for (int i = 0; auto* p = control<QLabel>(k, "Panel", i); ++i)
            r << p->text();
        return r;
    }
    // Answers null when the object offers no such button, which tests use to check that none was
    // made.
    QPushButton* boton(int i) { return ventana->findChild<QPushButton*>(QStringLiteral("BitBtn%1").arg(i)); }

    fx::loader::Library libreria;
    CreadorViewer dameViewer = nullptr;
    LanzadorViewer lanzar = nullptr;
    ShellFalso* shell = new ShellFalso;
    ObjetoAjustes* objeto = nullptr;
    // The fixture does not delete the form; it closes the window, which then frees itself.
    fx::ViewerForm* forma = nullptr;
    QPointer<QWidget> ventana;
    bool objetoSoltado = false;
};

TEST_F(ConfigurationViewerTest, EachSettingsPageIsATabAndEachShownPropertyARow) {
    abrir();
    EXPECT_TRUE(ventana->isVisible());
    // The title stays empty until the shell sends command 402.
    EXPECT_EQ(ventana->windowTitle(), QString());
    ASSERT_EQ(pestanyas()->count(), 2);
    EXPECT_EQ(pestanyas()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(pestanyas()->tabText(1), QStringLiteral("Style"));
    // A property of access 0 takes no row.
    EXPECT_EQ(rotulos(0), (QStringList{"Title", "Step"}));
    EXPECT_EQ(rotulos(1), (QStringList{"Kind", "Colour", "Font"}));
    objeto->valores[{2, 1}] = 2;

    // A property with options is shown as a list, one without as a text field.
    auto* colores = control<QComboBox>(1, "ComboBox", 1);
    ASSERT_NE(colores, nullptr);
    EXPECT_EQ(colores->count(), 3);
    EXPECT_EQ(colores->itemText(2), QStringLiteral("Blue"));
    EXPECT_EQ(control<QLineEdit>(0, "Edit", 1)->text(), QString());

    EXPECT_EQ(shell->enviarTexto(402, "Graph Configurator"), 0);
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Graph Configurator"));
    lanzar(forma);
    EXPECT_TRUE(ventana->isVisible());
}

TEST_F(ConfigurationViewerTest, EditsReachThePageAndPropertyOfTheirRow) {
    abrir();
    // The object keeps the step within 1 to 10.
    objeto->normalizar = [](const std::string& t) { return t == "250" ? std::string("10") : t; };
    // Row 1 of the first tab is property 2 of page 1: the tab is not the page, the row is not the property.
    auto* paso = control<QLineEdit>(0, "Edit", 1);
    // Return inside the field is what sends the text to the object.
    paso->setFocus();
    QTest::keyClicks(paso, "250");
    QTest::keyClick(paso, Qt::Key_Return);
    // The object records the text before normalising it, so the write shows 250 although the field
    // ends up with 10. Exactly one write is expected, not one for each key.
    ASSERT_EQ(objeto->escrituras, (std::vector<Escritura>{{1, 2, "250", -1}}));
    // The field shows what the object made of it.
    EXPECT_EQ(paso->text(), QStringLiteral("10"));

    // Leaving a field writes it as well.
    ventana->activateWindow();
    // Focus changes reach the widgets of an active window; without this wait, leaving the field
    // below might go unnoticed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    auto* titulo = control<QLineEdit>(0, "Edit", 0);
    titulo->setFocus();
    QTest::keyClicks(titulo, "Sags");
    // Moving the focus to the other field takes it away from the title, and that loss triggers the
    // write.
    paso->setFocus();
    EXPECT_EQ(objeto->escrituras.back(), (Escritura{1, 0, "Sags", -1}));
    EXPECT_EQ(objeto->textos[(std::pair{1, 0})], "Sags");

    // A list writes the integer form: page 2, property 2, no text, value 1. Font has control kind
    // 0, so nothing is rebuilt.
    control<QComboBox>(1, "ComboBox", 2)->setCurrentIndex(1);
    EXPECT_EQ(objeto->escrituras.back(), (Escritura{2, 2, {}, 1}));
}

TEST_F(ConfigurationViewerTest, ClosingWhileAFieldHasTheFocusWritesNothingAfterTheObjectWent) {
    abrir();
    ventana->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    auto* titulo = control<QLineEdit>(0, "Edit", 0);
    titulo->setFocus();
    // The test depends on this: without the focus, closing would not make the field lose it and
    // the case would not be exercised.
    ASSERT_TRUE(titulo->hasFocus());
    QTest::keyClicks(titulo, "Swells");
    // The typed text has not been written yet. The object goes during the close while the field
    // still exists, so a write on losing the focus would reach a destroyed object.
    ventana->close();
    EXPECT_TRUE(destruido(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ventana.isNull(); }));
}

TEST_F(ConfigurationViewerTest, AListChangeRebuildsWhatItsControlKindAsks) {
    struct Caso {
        int fila;
        int paginasRehechas; // GetPageName calls after the change: 2 the window, 1 the tab, 0 nothing
    };
    // Row 0, kind 2, rebuilds the window and asks both settings pages for their names, giving 2.
    // Row 1, kind 1, rebuilds just its own tab, giving 1. Row 2, kind 0, leaves everything
    // standing, giving 0.
    for (const Caso c : {Caso{0, 2}, Caso{1, 1}, Caso{2, 0}}) {
        SCOPED_TRACE(c.fila);
        ObjetoAjustes* o = new ObjetoAjustes(1, paginasVista(), {"&OK"}, {0});
        abrir(o);
        // Moved off the first tab so that a rebuild that forgot the current tab would be noticed.
        pestanyas()->setCurrentIndex(1);
        // Building the window asked for page names too; those calls must not be counted.
        o->nombresPedidos.clear();
        // Watches the very list that changes. A rebuild puts a new one under the same name, while
        // the old one has to survive until its own signal has returned.
        QPointer<QComboBox> lista = control<QComboBox>(1, "ComboBox", c.fila);
        lista->setCurrentIndex(1);
        EXPECT_EQ(o->escrituras, (std::vector<Escritura>{{2, c.fila, {}, 1}}));
        int pedidas = 0;
        for (const auto& [pagina, veces] : o->nombresPedidos)
            pedidas += veces;
        EXPECT_EQ(pedidas, c.paginasRehechas);
        if (c.paginasRehechas == 1) {
            // The single call must be for page 2, the one the changed list belongs to.
            EXPECT_EQ(o->nombresPedidos[2], 1);
        }
        // The rebuilt controls show the object's answers; the one that changed goes once its event is over.
        EXPECT_EQ(control<QComboBox>(1, "ComboBox", c.fila)->currentIndex(), 1);
        EXPECT_EQ(pestanyas()->currentIndex(), 1);
        if (c.paginasRehechas > 0) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return lista.isNull(); }));
        }
        EXPECT_EQ(rotulos(1), (QStringList{"Kind", "Colour", "Font"}));
        ventana->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ventana.isNull(); }));
        EXPECT_TRUE(destruido(1));
        // Every object in the loop has id 1, so a leftover record would make the next release look
        // done before it happened.
        fxtest::bajas().clear();
        EXPECT_TRUE(shell->DecRef());
        delete shell;
        shell = new ShellFalso;
    }
    // The loop checked each release and cleared the record, so TearDown's check would find
    // nothing.
    objetoSoltado = true;
}

TEST_F(ConfigurationViewerTest, AButtonClosesTheWindowOnlyWhenTheObjectSaysSo) {
    abrir();
    ASSERT_NE(boton(0), nullptr);
    ASSERT_NE(boton(1), nullptr);
    EXPECT_EQ(boton(0)->text(), QStringLiteral("&OK"));
    EXPECT_EQ(boton(1)->text(), QStringLiteral("&Cancel"));
    // The glyphs beside the library.
    EXPECT_FALSE(boton(0)->icon().isNull());
    EXPECT_FALSE(boton(1)->icon().isNull());

    // The button that keeps the window open is tried first, as the other one ends it. A press
    // reaches the object as a read with a negative page and the button's number as property.
    QTest::mouseClick(boton(1), Qt::LeftButton);
    EXPECT_EQ(objeto->botonesPulsados, (std::vector<int>{1}));
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(shell->avisosCierre, 0);
    // Fatal, because the next click needs the object alive.
    ASSERT_FALSE(destruido(1));

    // OK closes: the window lets go of the object, which goes with it.
    QTest::mouseClick(boton(0), Qt::LeftButton);
    EXPECT_TRUE(destruido(1));
    EXPECT_EQ(shell->avisosCierre, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ventana.isNull(); })); // the window freed itself
}

TEST_F(ConfigurationViewerTest, TabCommandChoosesOnlyExistingTabs) {
    abrir();
    // Tabs count from 0 and there are two: 1 chooses the second, 2 and -1 do not exist and leave
    // it chosen, 0 goes back to the first.
    const int32_t numeros[] = {1, 2, -1, 0};
    const int esperadas[] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        shell->enviarValor(405, TValor(&numeros[i], 4, 1, TIPO_ENTERO));
        EXPECT_EQ(pestanyas()->currentIndex(), esperadas[i]) << numeros[i];
    }
}

TEST_F(ConfigurationViewerTest, MoreRowsAndButtonsThanTheOldLimitsAllShow) {
    Pagina grande{"Many", 5, {}};
    for (int i = 0; i < 40; ++i)
        grande.propiedades.push_back({"P" + std::to_string(i)});
    std::vector<std::string> botones;
    for (int i = 0; i < 20; ++i)
        botones.push_back("B" + std::to_string(i));
    // These 35 pages of another category push the settings page to number 35 while its tab is
    // still 0.
    std::vector<Pagina> paginas(35, Pagina{"Empty", 3, {}});
    paginas.push_back(grande);
    auto* o = new ObjetoAjustes(1, paginas, botones);
    const std::string largo(255, 'x');
    // Set before opening, since the field takes its text when the row is built. Property 39 is the
    // last of the 40.
    o->textos[{35, 39}] = largo;
    abrir(o);
    ASSERT_EQ(pestanyas()->count(), 1);
    EXPECT_EQ(rotulos(0).size(), 40);
    // Texts show whole, and come back whole.
    auto* ultimo = control<QLineEdit>(0, "Edit", 39);
    EXPECT_EQ(ultimo->text().toStdString(), largo);
    // Return without typing sends the field's content back as it stands, so a text cut short on
    // the way in would show up in the write.
    QTest::keyClick(ultimo, Qt::Key_Return);
    EXPECT_EQ(o->escrituras.back(), (Escritura{35, 39, largo, -1}));
    ASSERT_NE(boton(19), nullptr);
    EXPECT_EQ(boton(19)->text(), QStringLiteral("B19"));
    // Two a row, the first pair lowest.
    EXPECT_LT(boton(2)->y(), boton(0)->y());
    EXPECT_EQ(boton(0)->y(), boton(1)->y());
    EXPECT_LT(boton(0)->x(), boton(1)->x());
}

TEST_F(ConfigurationViewerTest, WithoutSettingsPagesTheErrorIsShownAndTheWindowStaysEmpty) {
    // Collects the messages and answers them, so that no message box waits for a click. It has to
    // exist before the window is made, because the error comes up during that.
    fx::messages::Recorder r(fx::messages::Answer::Ok);
    abrir({{"Data", 3, {{"Voltage"}}}}, {"&OK"});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].caption, "Advice of commands");
    EXPECT_EQ(r.messages[0].text, "ERRONEOUS COMMAND: This function is not supported by this object"
                                  "\n No supported command\n It can not do this operation on this object\n");
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(pestanyas()->count(), 0);
}

TEST_F(ConfigurationViewerTest, AFailingAnswerStopsThatStepAndTheWindowStays) {
    fx::messages::Recorder r(fx::messages::Answer::Ok);
    auto* o = new ObjetoAjustes(1, paginasVista()); // no command page
    // Runs when an option is read. The properties of General have no options, so the one that
    // trips is property 1 of Style, Colour.
    o->alLeerOpcion = [](int, int propiedad) {
        if (propiedad == 1)
            TSYExcepcion::LanzarExcepcion("", 7, "PARAMETER'S ERROR: Property doesn't exist", "F");
    };
    abrir(o);
    // The object without a command page: shown, and the tabs are there all the same.
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0].caption, "Advice of commands");
    EXPECT_EQ(r.messages[1].caption, "Error of commands");
    // Compares the first 41 characters, exactly the length of the description thrown above; what
    // follows it is left open.
    EXPECT_EQ(r.messages[1].text.substr(0, 41), "PARAMETER'S ERROR: Property doesn't exist");
    ASSERT_EQ(pestanyas()->count(), 2);
    EXPECT_EQ(rotulos(0), (QStringList{"Title", "Step"}));
    // The page stopped at the failing property.
    EXPECT_EQ(rotulos(1), (QStringList{"Kind", "Colour"}));
    EXPECT_EQ(boton(0), nullptr);
}

TEST_F(ConfigurationViewerTest, WithoutADataObjectNoWindowIsMade) {
    try {
        // TearDown still expects the test's reference on the shell to be the last, so the failed
        // creation must not leave one behind.
        dameViewer(nullptr, nullptr, shell);
        ADD_FAILURE() << "a window was made";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 7);
        EXPECT_EQ(e.NombreDll, "");
        EXPECT_EQ(e.DescripcionError, "PARAMETER'S ERROR: The point at object is null");
        EXPECT_EQ(e.NombreFuncion, "Creadora del TConfViewer(TComponent*,ObjGen*)");
    }
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                !QApplication::topLevelWidgets().front()->isVisible());
    // No object was handed over, so there is no release to wait for.
    objetoSoltado = true;
}

TEST_F(ConfigurationViewerTest, InAnMdiAreaItIsAChildWindowThatClosesWithItsSubWindow) {
    QMainWindow principal;
    auto* area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    principal.show();
    // Passing the main window as owner is what places the form in its MDI area.
    abrir(new ObjetoAjustes(1, paginasVista(), {"&OK"}), &principal);
    ASSERT_EQ(area->subWindowList().size(), 1);
    QPointer<QMdiSubWindow> sub = area->subWindowList().front();
    EXPECT_EQ(sub->widget(), ventana.data());
    EXPECT_EQ(sub->property("Tag").toInt(), 1);
    shell->enviarTexto(402, "Graph Configurator");
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Graph Configurator"));
    // Closes the frame, not the form inside it; the object and the closing notice must follow just
    // the same.
    sub->close();
    EXPECT_TRUE(destruido(1));
    EXPECT_EQ(shell->avisosCierre, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sub.isNull() && ventana.isNull(); }));
}

} // namespace

namespace {

// Through the viewers shell, as a view window opens its settings: viewer 5 of the built-in list.
TEST(ConfigurationViewerThroughTheShell, TheWindowLivesUntilClosedAndThenEverythingGoes) {
    namespace fs = std::filesystem;
    // There is no fixture here to clear the record, and earlier tests used the same id.
    fxtest::bajas().clear();
    fxtest::TempDir carpeta;
    // The shell needs the monitor server's library beside it, as in the program folder; whether the test
    // program has loaded it already depends on the linker (not in a Release build).
    for (const char* f : {"Lensdock.qlx", "libWatchhub.so", "Setuplens.qlx", "check.sys", "undo.sys"})
        fs::copy_file(fs::path(FXTEST_BIN_DIR) / f, carpeta / f);
    fx::files::setProgramFolder(carpeta.path().string());
    auto lensdock = fx::loader::Library::load("Lensdock.qlx");
    ASSERT_TRUE(lensdock) << lensdock.status().message;
    auto fabrica = lensdock.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica);

    // Both buttons answer 1, so the second one, pressed below, closes the window as well.
    auto* objeto = new ObjetoAjustes(1, paginasVista(), {"&OK", "&Cancel"}, {1, 1});
    DrivFlex* shell = fabrica(nullptr, nullptr, fx::viewers::kVisorConfiguracion, objeto);
    EXPECT_FALSE(objeto->DecRef());
    Comando titulo(fx::viewers::kCambiarTitulo);
    // The length 19 is the 18 characters of the title plus the terminating zero.
    const TValor t("Graph Configurator", 1, 19, TIPO_TEXTO);
    titulo.EntrarParam(&t);
    TValorMultiple r;
    shell->ProgCom(&titulo, &r, 0, nullptr);
    // Returns with the window still open, so the test can go on to find it and press its button.
    EXPECT_EQ(shell->Activar(), 0);

    QPointer<QWidget> ventana;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ConfViewer")) ventana = w;
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Graph Configurator"));
    QTest::mouseClick(ventana->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    EXPECT_TRUE(destruido(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ventana.isNull(); }));
    // The window's reference on the shell went with its closing notice: the caller's is the last.
    ASSERT_TRUE(shell->DecRef());
    delete shell;
}

} // namespace
