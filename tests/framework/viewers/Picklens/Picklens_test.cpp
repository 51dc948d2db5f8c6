/*
 * Drives the selection dialog of Picklens.qlx through the library's exported functions and checks
 * which file positions it answers to the shell. The fixture builds a counted list, has the library
 * make a form over it, runs the dialog modally while a queued callback plays the user, and then
 * asks for the result with command 400. Command 406 turns on multiple choice and has to come
 * before the run. The SELECTALL value in the user settings is shared between dialog and tests, so
 * some tests write it first and read it back. Reference counts on list and shell are checked
 * throughout, and the last test repeats the path through the real shell of Lensdock.qlx.
 */
#include "framework/driver/Fabricas.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "tests/framework/monitors/DriverContado.h"
#include "tests/framework/viewers/Lensbase/ShellFalso.h"
#include "tests/support/fxtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using fxtest::destruido;
using fxtest::DriverContado;
using fxtest::ShellFalso;

const char* const kClave = "Software\\Tessaly\\Fluxara\\SELECTION";

// An element list as the driver list shows it: one page of category 4, a property per open file, the active
// one answering 1 to GetPropertyRange.
class ListaFalsa : public DriverContado {
public:
    // A property's flag is 1 where its position equals `activo`: three files with activo 1 give 0,
    // 1, 0. Passing -1 marks none, and an empty `ficheros` leaves a page without properties.
    ListaFalsa(int id, const std::vector<std::string>& ficheros, int activo, int categoria = 4)
        : DriverContado(id) {
        Tabla t;
        t.EntrarPagina("Objects", 0, categoria);
        for (size_t i = 0; i < ficheros.size(); ++i)
            t.EntrarPropiedad(static_cast<int>(i), 1, 1, 3, ficheros[i].c_str(),
                              static_cast<int>(i) == activo, 0, 0, 0, nullptr);
        AddTabla(&t);
    }
};

// The position in this vector is what the dialog answers, so choosing the first and last path
// reads back as {0, 2}.
const std::vector<std::string> kFicheros = {"/data/a.std", "/data/b.std", "/data/c.std"};

// Unpacks a result that must hold a single array of 4-byte integers. `numero` counts elements, not
// bytes, so it can be added to the typed pointer. The checks are non-fatal: a wrong size is
// reported and the copy still goes ahead.
std::vector<int32_t> palabras(TValorMultiple& r) {
    EXPECT_EQ(r.ObtNumArrays(), 1);
    r.Posicionar(0);
    EXPECT_EQ(r.DameTipo(), 0);
    int tamanyo = 0, numero = 0;
    auto* p = static_cast<const int32_t*>(r.DamePuntero(&tamanyo, &numero));
    EXPECT_EQ(tamanyo, 4);
    return std::vector<int32_t>(p, p + numero);
}

// A missing key gives nullopt, which keeps "nothing stored yet" apart from a stored 0.
std::optional<int32_t> seleccionarTodo() {
    auto clave = fx::settings::Key::open(fx::settings::Scope::User, kClave);
    return clave ? clave.readDword("SELECTALL") : std::nullopt;
}

class SelectionViewerTest : public ::testing::Test {
protected:
    // The record of destroyed objects outlives a single test, so it is cleared first. If an ASSERT
    // here fails, gtest skips the test body but still runs TearDown, which then finds `forma` null
    // and has just the shell to delete.
    void SetUp() override {
        fxtest::bajas().clear();
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        libreria = fx::loader::Library::load("Picklens.qlx");
        ASSERT_TRUE(libreria) << libreria.status().message;
        dameMViewer = libreria.entry<std::remove_pointer_t<CreadorViewer>>("_DameMViewer");
        lanzarModal = libreria.entry<std::remove_pointer_t<LanzadorViewerModal>>("_LanzarModal");
        ASSERT_NE(dameMViewer, nullptr);
        ASSERT_NE(lanzarModal, nullptr);
        EXPECT_NE(libreria.find("_Lanzar"), nullptr);
        EXPECT_EQ(libreria.find("_DameViewer"), nullptr);
    }
    void TearDown() override {
        // `forma` is null when the test made no form or has already called terminar() itself.
        if (forma) terminar();
        delete shell;
    }

    // As the shell does with a modal form: it goes with the shell, and then nothing of it holds on.
    void terminar() {
        // The form goes before the shell because it still holds a reference on it. Deleting the
        // form must also destroy the list, whose last reference it had, and the widget that
        // `dialogo` watches.
        delete forma;
        // Without this, TearDown would delete the form a second time.
        forma = nullptr;
        EXPECT_TRUE(destruido(1)) << "the dialog did not let go of its data object";
        EXPECT_TRUE(dialogo.isNull());
        // The dialog's reference on the shell is for the shell to drop after the modal run.
        EXPECT_FALSE(shell->DecRef());
        // Two references were open, the dialog's and the test's own: the first DecRef answers
        // false, the second true. DecRef reports the last release but leaves the deletion to the
        // caller.
        EXPECT_TRUE(shell->DecRef());
        delete shell;
        // A fresh shell and an empty record let the same test open another dialog with the counts
        // starting over.
        shell = new ShellFalso;
        fxtest::bajas().clear();
    }

    // The dialog over a list that only the dialog holds.
    void abrir(const std::vector<std::string>& ficheros = kFicheros, int activo = 1) {
        // The id 1 is the one destruido(1) asks about in terminar().
        auto* lista = new ListaFalsa(1, ficheros, activo);
        forma = dameMViewer(nullptr, lista, shell);
        // Gives up the test's own reference. False means the dialog still holds the list, which
        // from here on lives as long as the dialog keeps it.
        EXPECT_FALSE(lista->DecRef());
        shell->forma = forma;
        // The creation function returns the form, not its widget, so the dialog is looked up by
        // object name among all widgets; it is not visible yet.
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("SelViewer")) dialogo = w;
        ASSERT_NE(dialogo, nullptr);
        EXPECT_FALSE(dialogo->isVisible());
    }
    // Answers null when the dialog has no child of that type and name.
    template <class W> W* control(const char* nombre) {
        return dialogo->findChild<W*>(QLatin1String(nombre));
    }
    QListWidget* lista() { return control<QListWidget>("ListBox1"); }
    // Walks the rows from top to bottom, so the result is ascending whatever order the rows were
    // selected in.
    std::vector<int> elegidos() {
        std::vector<int> r;
        for (int i = 0; i < lista()->count(); ++i)
            if (lista()->item(i)->isSelected()) r.push_back(i);
        return r;
    }
    // Runs the dialog modally while `usuario` acts on it.
    int correr(const std::function<void()>& usuario) {
        // The modal run blocks, so the user's actions are queued first and fire once its event
        // loop turns. Capturing by reference is fine because correr() does not return before the
        // run ends. `usuario` has to close the dialog, otherwise the run goes on.
        QTimer::singleShot(0, dialogo, [&] {
            EXPECT_TRUE(dialogo->isVisible());
            EXPECT_TRUE(dialogo->isModal());
            usuario();
        });
        return lanzarModal(forma);
    }
    // Works after the run too: the form is hidden by then but still exists to answer the shell.
    std::vector<int32_t> respuesta() {
        TValorMultiple r;
        EXPECT_EQ(shell->enviar(400, &r), 0);
        return palabras(r);
    }

    // A member, so that it outlasts TearDown, where a form made by the library's code may still
    // have to be deleted.
    fx::loader::Library libreria;
    CreadorViewer dameMViewer = nullptr;
    LanzadorViewerModal lanzarModal = nullptr;
    ShellFalso* shell = new ShellFalso;
    fx::ViewerForm* forma = nullptr;
    // A QPointer turns null when the widget is destroyed, which is how terminar() sees that the
    // dialog went with its form.
    QPointer<QWidget> dialogo;
};

TEST_F(SelectionViewerTest, SingleChoiceOpensOnTheActiveFile) {
    abrir();
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Select viewer"));
    EXPECT_EQ(control<QPushButton>("Button1")->text(), QStringLiteral("&OK"));
    EXPECT_EQ(control<QPushButton>("Button2")->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(control<QCheckBox>("SelectAllCB")->text(), QStringLiteral("Select all"));
    ASSERT_EQ(lista()->count(), 3);
    EXPECT_EQ(lista()->item(0)->text(), QStringLiteral("/data/a.std"));
    // The active file, position 1, is shown between angle brackets and is also the row selected at
    // the start.
    EXPECT_EQ(lista()->item(1)->text(), QStringLiteral("</data/b.std>"));
    EXPECT_EQ(elegidos(), (std::vector<int>{1}));
    EXPECT_EQ(lista()->selectionMode(), QAbstractItemView::SingleSelection);

    EXPECT_EQ(correr([&] {
                  // Checked inside the run, since the focus settles once the dialog is on screen.
                  EXPECT_TRUE(control<QCheckBox>("SelectAllCB")->isHidden());
                  EXPECT_EQ(dialogo->focusWidget(), lista());
                  QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
              }),
              1);
    EXPECT_EQ(respuesta(), (std::vector<int32_t>{1}));
    // Single choice keeps the registry out of it.
    EXPECT_EQ(seleccionarTodo(), std::nullopt);
}

TEST_F(SelectionViewerTest, SelectAllTakesEveryFileAndIsRemembered) {
    abrir();
    TValorMultiple r;
    // Switches the dialog to multiple choice. The test counts on no SELECTALL being stored
    // beforehand; a 0 there would open the box unticked.
    EXPECT_EQ(shell->enviar(406, &r), 0);
    auto* todo = control<QCheckBox>("SelectAllCB");
    EXPECT_FALSE(todo->isHidden());
    EXPECT_TRUE(todo->isChecked()); // no stored choice: 1, and stored at once
    EXPECT_EQ(seleccionarTodo(), 1);
    EXPECT_EQ(elegidos(), (std::vector<int>{0, 1, 2}));
    // With everything taken the list is locked, so a single row cannot be dropped from the choice.
    EXPECT_FALSE(lista()->isEnabled());
    correr([&] { QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton); });
    EXPECT_EQ(respuesta(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(seleccionarTodo(), 1);
}

TEST_F(SelectionViewerTest, WithSelectAllStoredOffTheUserPicksAndTheChoiceIsStored) {
    // Written before the dialog is made, so that it finds 0 instead of falling back to 1.
    fx::settings::Key::create(fx::settings::Scope::User, kClave).writeDword("SELECTALL", 0);
    abrir();
    TValorMultiple r;
    shell->enviar(406, &r);
    auto* todo = control<QCheckBox>("SelectAllCB");
    EXPECT_FALSE(todo->isChecked());
    EXPECT_TRUE(lista()->isEnabled());
    // Multiple choice starts on the first row, not on the active file at position 1 as single
    // choice does.
    EXPECT_EQ(elegidos(), (std::vector<int>{0}));
    correr([&] {
        // Ticking and unticking the box: all, then the list free again with all still chosen.
        QTest::mouseClick(todo, Qt::LeftButton);
        EXPECT_EQ(elegidos(), (std::vector<int>{0, 1, 2}));
        EXPECT_FALSE(lista()->isEnabled());
        QTest::mouseClick(todo, Qt::LeftButton);
        EXPECT_TRUE(lista()->isEnabled());
        // Unticking left all three rows selected, so they are cleared before rows 0 and 2 are
        // picked.
        lista()->clearSelection();
        lista()->item(0)->setSelected(true);
        lista()->item(2)->setSelected(true);
        QTest::keyClick(lista(), Qt::Key_Return);
    });
    EXPECT_EQ(respuesta(), (std::vector<int32_t>{0, 2}));
    // The box was ticked and unticked again, and its final state is the one that stays stored.
    EXPECT_EQ(seleccionarTodo(), 0);
}

TEST_F(SelectionViewerTest, OnlyAConfirmationAnswersAChoice) {
    struct Caso {
        const char* nombre;
        std::function<void(QWidget*, QListWidget*)> usuario;
        // A lone -1 stands for no choice made.
        std::vector<int32_t> respuesta;
    };
    const Caso casos[] = {
        {"Cancel",
         [](QWidget* d, QListWidget*) {
             QTest::mouseClick(d->findChild<QPushButton*>("Button2"), Qt::LeftButton);
         },
         {-1}},
        {"close box", [](QWidget* d, QListWidget*) { d->close(); }, {-1}},
        {"Escape", [](QWidget*, QListWidget* l) { QTest::keyClick(l, Qt::Key_Escape); }, {-1}},
        {"double click",
         [](QWidget*, QListWidget* l) {
             // The item's rectangle is in viewport coordinates, which is why both clicks go to the
             // viewport and not to the list. Row 2 is used because row 1 is already selected on
             // opening and would prove nothing.
             const QPoint p = l->visualItemRect(l->item(2)).center();
             QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, p);
             QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, p);
         },
         {2}},
        {"Enter", [](QWidget*, QListWidget* l) { QTest::keyClick(l, Qt::Key_Enter); }, {1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        const int resultado = correr([&] { c.usuario(dialogo, lista()); });
        // The run returns 1 for a confirmation and 2 otherwise: {2} expects 1, {-1} expects 2.
        EXPECT_EQ(resultado, c.respuesta[0] < 0 ? 2 : 1);
        EXPECT_FALSE(dialogo->isVisible());
        EXPECT_EQ(respuesta(), c.respuesta);
        // Asked again, the same answer.
        EXPECT_EQ(respuesta(), c.respuesta);
        // Each case needs its own dialog, shell and destruction record, so everything is torn down
        // within the loop.
        terminar();
    }
}

TEST_F(SelectionViewerTest, NothingToChooseFailsTheCreationAndLeavesNothingHeld) {
    struct Caso {
        const char* nombre;
        int categoria;
        std::vector<std::string> ficheros;
    };
    // The first case has the right page with nothing on it, the second has files on a page of
    // category 3 where the dialog looks for 4. Both must end in the same error.
    for (const Caso& c : {Caso{"no open file", 4, {}}, Caso{"no element page", 3, kFicheros}}) {
        SCOPED_TRACE(c.nombre);
        fxtest::bajas().clear();
        auto* lista = new ListaFalsa(1, c.ficheros, -1, c.categoria);
        try {
            // The creation throws, so `forma` stays null and TearDown has no form to end.
            dameMViewer(nullptr, lista, shell);
            ADD_FAILURE() << "a dialog was made";
        } catch (const TSYExcepcion& e) {
            EXPECT_EQ(e.Codigo, 14);
            EXPECT_EQ(e.NombreDll, "File Viewer");
            EXPECT_EQ(e.DescripcionError, "There are no elements to select");
            EXPECT_EQ(e.NombreFuncion, "MontarSelViewer()");
        }
        // Both references the dialog had taken came back.
        EXPECT_TRUE(lista->DecRef());
        // The test kept its own reference this time and therefore deletes the list itself.
        delete lista;
    }
    try {
        // A null list is told apart from an empty one: code 7 instead of 14, and another function
        // name.
        dameMViewer(nullptr, nullptr, shell);
        ADD_FAILURE() << "a dialog was made";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 7);
        EXPECT_EQ(e.NombreDll, "File Viewer");
        EXPECT_EQ(e.DescripcionError, "PARAMETER'S ERROR: The point at object is null");
        EXPECT_EQ(e.NombreFuncion, "Creadora del TSelViewer(TComponent*,ObjGen*)");
    }
    // The failed forms' references on the shell are the shell's to clean up: it goes with a failed creation.
}

// Through the viewers shell, as the text export and the data table use it: every reference comes back when
// the caller releases the shell.
TEST(SelectionViewerThroughTheShell, ReleasingTheShellReleasesTheDialogAndItsReferences) {
    namespace fs = std::filesystem;
    fxtest::TempDir carpeta;
    // The shell needs the monitor server's library beside it, as in the program folder; whether the test
    // program has loaded it already depends on the linker (not in a Release build).
    for (const char* f : {"Lensdock.qlx", "libWatchhub.so", "Picklens.qlx"})
        fs::copy_file(fs::path(FXTEST_BIN_DIR) / f, carpeta / f);
    fxtest::writeText(carpeta / "Viewers.beg", "p,6,Picklens.qlx\r\n");
    // With 1 stored the dialog opens with every file taken, so pressing OK alone must answer {0,
    // 1, 2} although position 2 is the active one.
    fx::settings::Key::create(fx::settings::Scope::User, kClave).writeDword("SELECTALL", 1);
    fx::files::setProgramFolder(carpeta.path().string());
    auto lensdock = fx::loader::Library::load("Lensdock.qlx");
    ASSERT_TRUE(lensdock);
    auto fabrica = lensdock.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica);

    auto* lista = new ListaFalsa(1, kFicheros, 2);
    // Two rounds over one list: a reference kept by either dialog would make the final DecRef
    // answer false.
    for (int vez = 0; vez < 2; ++vez) {
        DrivFlex* shell = fabrica(nullptr, nullptr, fx::viewers::kVisorSeleccion, lista);
        TValorMultiple r;
        Comando multiple(406);
        shell->ProgCom(&multiple, &r, 0, nullptr);
        // Queued before Activar because that call runs the dialog modally. The test has no pointer
        // to the dialog here, so the callback searches the top-level widgets once the loop is
        // running.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("SelViewer"))
                    QTest::mouseClick(w->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        });
        shell->Activar();
        Comando resultados(400);
        shell->ProgCom(&resultados, &r, 0, nullptr);
        EXPECT_EQ(palabras(r), (std::vector<int32_t>{0, 1, 2}));
        // Fatal on purpose: deleting a shell that something still refers to would spoil the rest
        // of the test.
        ASSERT_TRUE(shell->DecRef());
        delete shell;
        for (QWidget* w : QApplication::allWidgets())
            EXPECT_NE(w->objectName(), QLatin1String("SelViewer")) << "a dialog outlived its shell";
    }
    EXPECT_TRUE(lista->DecRef()) << "the dialogs kept references on the list";
    delete lista;
}

} // namespace
