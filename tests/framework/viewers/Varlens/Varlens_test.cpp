/*
 * Drives the variable selection dialog over fake drivers and checks what it answers. A test opens
 * files in the list, may choose the active one, has the plug-in create the dialog and then works
 * its controls by object name. The chosen variables come back through the shell's request 400 as
 * one flat array of integers, in triples of position in the open-file list, page number in the
 * driver and variable number in the page, all from zero. The AGRUPAR value in the user settings
 * carries the state of the grouping box from an accepted run to the next dialog, so several tests
 * write it before creating one.
 */
#include "framework/values/TSYExcepcion.h"
#include "framework/driver/Lensdock.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/framework/viewers/Lensbase/ShellFalso.h"
#include "tests/views/shared/FicherosAbiertos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fxtest::DriverFichero;
using fxtest::PaginaFalsa;
using fxtest::ShellFalso;
using fxtest::tiempo;
using Ints = std::vector<int32_t>;

// The type abrir gives by default. In these tests files of types 13 and 14 appear in the dialog,
// while those of types 11 and 12 are left out.
constexpr int kSTD = 13;
constexpr const char* kClave = "Software\\Tessaly\\Fluxara";

// The pages of category 3 are numbers 0 and 2, with another between them, so that a row of the
// dialog's list and a page number of the driver differ: row 1, "Current", is page 2. A mix-up of
// the two shows in the answers.
const std::vector<PaginaFalsa> kPaginas = {
    {"Voltage", 3, {"V1", "V2", "V3"}},
    {"Settings", 5, {"Title"}},
    {"Current", 3, {"I1", "I2"}},
    {"Events", 4, {"Dip"}},
};

class VariableViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        libreria = fx::loader::Library::load("Varlens.qlx");
        ASSERT_TRUE(libreria) << libreria.status().message;
        dameMViewer = libreria.entry<std::remove_pointer_t<CreadorViewer>>("_DameMViewer");
        lanzarModal = libreria.entry<std::remove_pointer_t<LanzadorViewerModal>>("_LanzarModal");
        ASSERT_NE(dameMViewer, nullptr);
        ASSERT_NE(lanzarModal, nullptr);
        // The plug-in must export its creator under the modal name and not under this one.
        EXPECT_EQ(libreria.find("_DameViewer"), nullptr);
    }
    void TearDown() override {
        // A modal form belongs to its shell, which destroys it.
        delete ventana.data();
        // The shell is released after the window that was given it. DecRef must answer true here,
        // and the object is still deleted by hand.
        EXPECT_TRUE(shell->DecRef());
        delete shell;
    }

    DriverFichero* abrir(const std::string& nombre, int tipo = kSTD,
                         std::vector<PaginaFalsa> paginas = kPaginas) {
        return lista.abrir(new DriverFichero(nombre, tipo, std::move(paginas)));
    }
    // The dialog over the driver list, shown (not modally) so that the test can work it.
    QWidget* crear() {
        // Creates the window without showing it, which is what the tests that call lanzarModal
        // need. The form is also stored in the shell, through which resultados() later asks for
        // the answer.
        forma = dameMViewer(nullptr, lista.get(), shell);
        shell->forma = forma;
        ventana = dynamic_cast<QWidget*>(forma);
        EXPECT_NE(ventana, nullptr);
        EXPECT_EQ(ventana->objectName(), QStringLiteral("MVarViewer"));
        return ventana;
    }
    QWidget* mostrar() {
        crear()->show();
        return ventana;
    }
    template <class W> W* c(const char* nombre) {
        W* w = ventana->findChild<W*>(QLatin1String(nombre));
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }
    QStringList textos(const char* nombre) {
        QStringList t;
        auto* l = c<QListWidget>(nombre);
        for (int i = 0; i < l->count(); ++i)
            t << l->item(i)->text();
        return t;
    }
    // Marks exactly these rows of a list.
    void marcar(const char* nombre, std::initializer_list<int> filas) {
        auto* l = c<QListWidget>(nombre);
        // The dialog opens with a variable already marked, so without this the rows asked for
        // would be added to that one.
        l->clearSelection();
        for (int f : filas)
            l->item(f)->setSelected(true);
    }
    // Takes the row in the dialog's list, not the driver's page number: pagina(1) chooses page 2
    // of kPaginas.
    void pagina(int fila) { c<QListWidget>("LBPaginas")->setCurrentRow(fila); }
    void pulsar(const char* boton) { QTest::mouseClick(c<QPushButton>(boton), Qt::LeftButton); }
    // What 400 answers: the values appended (none or one), as integers.
    std::vector<Ints> resultados() {
        TValorMultiple r;
        EXPECT_EQ(shell->enviar(400, &r), 0);
        std::vector<Ints> v;
        for (int i = 0; i < r.ObtNumArrays(); ++i) {
            r.Posicionar(i);
            EXPECT_EQ(r.DameTipo(), 0);
            int tamanyo = 0;
            int numero = 0;
            r.DameTamanyo(&tamanyo, &numero);
            EXPECT_EQ(tamanyo, 4);
            const auto* p = static_cast<const int32_t*>(r.DamePuntero());
            // The integers are copied out because r, which gives the pointer, ends with this
            // function.
            v.emplace_back(p, p + numero);
        }
        return v;
    }
    // An absent value gives an empty optional, which is not equal to 0, so the comparisons with 0
    // also prove that the value exists.
    std::optional<int32_t> agrupar() {
        return fx::settings::Key::open(fx::settings::Scope::User, kClave).readDword("AGRUPAR");
    }

    fx::loader::Library libreria;
    CreadorViewer dameMViewer = nullptr;
    LanzadorViewerModal lanzarModal = nullptr;
    fxtest::ListaAbierta lista;
    ShellFalso* shell = new ShellFalso;
    fx::ViewerForm* forma = nullptr;
    QPointer<QWidget> ventana;
};

TEST_F(VariableViewerTest, TwoVariablesOfTheActiveFileAnswerSixIntegers) {
    abrir("left-out.j4i", 12);
    abrir("first.std");
    abrir("second.std", 14);
    lista.activar(0); // a left-out file: no entry of the combo box is active
    lista.activar(2);
    mostrar();
    EXPECT_EQ(ventana->windowTitle(), QString());
    auto* combo = c<QComboBox>("ComboBox1");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("first.std"));
    EXPECT_EQ(combo->currentIndex(), 1); // the active file
    EXPECT_FALSE(c<QCheckBox>("CBFicheros")->isChecked());

    marcar("LBPropiedades", {0, 2});
    pulsar("Button4");
    EXPECT_EQ(textos("ListBox1"), QStringList({QStringLiteral("second.std | Voltage | V1"),
                                               QStringLiteral("second.std | Voltage | V3")}));
    pulsar("Button1");
    EXPECT_TRUE(ventana->isHidden());
    EXPECT_EQ(shell->avisosCierre, 1);
    // The file is 2, its position among all open files, although its index in the combo box is 1:
    // the left-out file at position 0 still counts. Variables 0 and 2 of page 0 make the two
    // triples.
    EXPECT_EQ(resultados(), (std::vector<Ints>{{2, 0, 0, 2, 0, 2}}));
    EXPECT_EQ(agrupar(), 0);
}

TEST_F(VariableViewerTest, GroupedLineAnswersEveryFileOfTheGroup) {
    // 5 and not 1: a value other than 1 must check the box too.
    fx::settings::Key::create(fx::settings::Scope::User, kClave).writeDword("AGRUPAR", 5);
    abrir("S0011234.STD");
    abrir("other.std");
    abrir("S0015678.STD");
    abrir("S0021234.STD");
    abrir("S0019999.STD");
    lista.activar(2);
    mostrar();
    EXPECT_TRUE(c<QCheckBox>("CBFicheros")->isChecked());
    auto* combo = c<QComboBox>("ComboBox1");
    // Files fall together by the three digits after the S: 001 holds files 0, 2 and 4, 002 holds
    // file 3, and other.std is in no group.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("001"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("002"));
    EXPECT_EQ(combo->currentIndex(), 0); // holds the active file

    // One grouped line, then a plain one of the same dialog.
    pagina(1); // "Current", page 2 of the drivers
    marcar("LBPropiedades", {1});
    pulsar("Button4");
    // Changing the box refills the combo box with the five files but must keep the line already
    // added.
    QTest::mouseClick(c<QCheckBox>("CBFicheros"), Qt::LeftButton);
    ASSERT_EQ(combo->count(), 5);
    combo->setCurrentIndex(3);
    marcar("LBPropiedades", {0});
    pulsar("Button4");
    EXPECT_EQ(textos("ListBox1"), QStringList({QStringLiteral("001 | Current | I2"),
                                               QStringLiteral("S0021234.STD | Voltage | V1")}));
    pulsar("Button1");
    // The grouped line spreads into one triple for each file of 001, (0, 2, 1), (2, 2, 1) and (4,
    // 2, 1), in the order of the open list. The plain line adds (3, 0, 0).
    EXPECT_EQ(resultados(), (std::vector<Ints>{{0, 2, 1, 2, 2, 1, 4, 2, 1, 3, 0, 0}}));
    EXPECT_EQ(agrupar(), 0); // the box as it was at OK
}

TEST_F(VariableViewerTest, OkWithoutLinesTakesTheMarkedVariables) {
    abrir("a.std");
    mostrar();
    EXPECT_TRUE(c<QListWidget>("ListBox1")->count() == 0);
    // Button4 is not pressed, so ListBox1 stays empty and OK has to fall back on what is marked.
    marcar("LBPropiedades", {1, 2});
    pulsar("Button1");
    EXPECT_EQ(resultados(), (std::vector<Ints>{{0, 0, 1, 0, 0, 2}}));
    EXPECT_EQ(agrupar(), 0);
}

TEST_F(VariableViewerTest, CancelAndTheCloseButtonAnswerNothing) {
    fx::settings::Key::create(fx::settings::Scope::User, kClave).writeDword("AGRUPAR", 0);
    for (const char* como : {"cancel", "close box"}) {
        SCOPED_TRACE(como);
        abrir(std::string(como) + ".std");
        mostrar();
        // Nothing was marked by the test; the one line comes from the variable marked when the
        // dialog opened.
        pulsar("Button4");
        EXPECT_EQ(textos("ListBox1").size(), 1);
        QTest::mouseClick(c<QCheckBox>("CBFicheros"), Qt::LeftButton);
        if (std::string(como) == "cancel")
            pulsar("Button2");
        else
            ventana->close();
        EXPECT_TRUE(ventana->isHidden());
        EXPECT_TRUE(resultados().empty());
        EXPECT_EQ(agrupar(), 0); // only an accepted run keeps the box
        delete ventana.data();
    }
    // One shell serves both runs, so its count adds up: one notice for each way of closing.
    EXPECT_EQ(shell->avisosCierre, 2);
}

TEST_F(VariableViewerTest, ModalRunAnswersItsResult) {
    abrir("a.std");
    crear();
    // The timer has to be set before lanzarModal, which does not return until the dialog ends; the
    // click then runs inside the dialog's own event loop. Accepting answers 1, closing the window
    // answers 2.
    QTimer::singleShot(0, ventana, [&] { pulsar("Button1"); });
    EXPECT_EQ(lanzarModal(forma), 1);
    EXPECT_EQ(resultados(), (std::vector<Ints>{{0, 0, 0}}));
    delete ventana.data();
    crear();
    QTimer::singleShot(0, ventana, [&] { ventana->close(); });
    EXPECT_EQ(lanzarModal(forma), 2);
}

TEST_F(VariableViewerTest, AddingALineTwiceAsksFirst) {
    abrir("a.std");
    mostrar();
    marcar("LBPropiedades", {0, 1});
    pulsar("Button4");
    {
        fx::messages::Recorder r(fx::messages::Answer::No);
        // The answers are used in order: Yes for the repeated V1, No for the repeated V2. V3 is
        // new and asks nothing, hence two messages for three marked variables.
        r.answers = {fx::messages::Answer::Yes, fx::messages::Answer::No};
        marcar("LBPropiedades", {0, 1, 2});
        pulsar("Button4");
        ASSERT_EQ(r.messages.size(), 2u);
        EXPECT_EQ(r.messages[0].text, "This selection already exists\nDo you want insert it?");
        EXPECT_EQ(r.messages[0].caption, "Warning");
        EXPECT_EQ(r.messages[0].kind, fx::messages::Kind::Warning);
        EXPECT_EQ(r.messages[0].buttons, fx::messages::Buttons::YesNo);
    }
    EXPECT_EQ(textos("ListBox1"), QStringList({"a.std | Voltage | V1", "a.std | Voltage | V2",
                                               "a.std | Voltage | V1", "a.std | Voltage | V3"}));
    pulsar("Button1");
    // The accepted repeat stays in the answer: (0, 0, 0) comes first and third.
    EXPECT_EQ(resultados(), (std::vector<Ints>{{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2}}));
}

TEST_F(VariableViewerTest, EraseRemovesTheMarkedLinesWithTheirChoices) {
    abrir("a.std");
    mostrar();
    marcar("LBPropiedades", {0, 1, 2});
    pulsar("Button4");
    // Two rows that are not neighbours: taking out row 0 moves the others up, and V2 must still be
    // the one left.
    marcar("ListBox1", {0, 2});
    pulsar("Button3");
    EXPECT_EQ(textos("ListBox1"), QStringList({"a.std | Voltage | V2"}));
    EXPECT_TRUE(c<QListWidget>("ListBox1")->item(0)->isSelected());
    // The Delete key, released in the list.
    pagina(1);
    marcar("LBPropiedades", {0, 1});
    pulsar("Button4");
    marcar("ListBox1", {1});
    QTest::keyClick(c<QListWidget>("ListBox1"), Qt::Key_Delete);
    EXPECT_EQ(textos("ListBox1"), QStringList({"a.std | Voltage | V2", "a.std | Current | I2"}));
    pulsar("Button1");
    // The choices must have followed the lines through both removals: V2 is (0, 0, 1) and I2 is
    // (0, 2, 1).
    EXPECT_EQ(resultados(), (std::vector<Ints>{{0, 0, 1, 0, 2, 1}}));
}

TEST_F(VariableViewerTest, ListsOnlyPagesOfMeasuredVariablesAndTheFileSpan) {
    auto* d = abrir("a.std");
    // Set before the dialog exists, since it reads the time stamps for the span it shows.
    d->tiempos0 = {tiempo(2024, 3, 2, 10, 20, 30), tiempo(2024, 3, 5, 23, 59, 58)};
    mostrar();
    EXPECT_EQ(textos("LBPaginas"), QStringList({"Voltage", "Current"}));
    EXPECT_EQ(textos("LBPropiedades"), QStringList({"V1", "V2", "V3"}));
    pagina(1);
    EXPECT_EQ(textos("LBPropiedades"), QStringList({"I1", "I2"}));
    EXPECT_EQ(c<QDateEdit>("IniDate")->date(), QDate(2024, 3, 2));
    EXPECT_EQ(c<QTimeEdit>("IniTime")->time(), QTime(10, 20, 30));
    EXPECT_EQ(c<QDateEdit>("EndDate")->date(), QDate(2024, 3, 5));
    EXPECT_EQ(c<QTimeEdit>("EndTime")->time(), QTime(23, 59, 58));
    // The dates only show the span; they cannot be edited.
    EXPECT_FALSE(c<QDateEdit>("IniDate")->isEnabled());
}

// Each driver is asked once for its time stamps, however often its file or group is chosen: one answer gives
// both ends (a year of records is megabytes a copy) and the open-file lists keep them.
TEST_F(VariableViewerTest, OneTimeStampQueryPerDriverShowsBothEnds) {
    fx::settings::Key::create(fx::settings::Scope::User, kClave).writeDword("AGRUPAR", 0);
    std::vector<DriverFichero*> d = {abrir("S0011234.STD"), abrir("S0015678.STD"), abrir("other.std")};
    d[0]->tiempos0 = {tiempo(2024, 1, 1), tiempo(2024, 1, 9)};
    d[1]->tiempos0 = {tiempo(2023, 12, 30), tiempo(2024, 1, 5)};
    d[2]->tiempos0 = {tiempo(2024, 2, 1), tiempo(2024, 2, 2, 12)};
    mostrar();
    auto consultas = [&] {
        std::vector<size_t> n;
        for (DriverFichero* f : d)
            n.push_back(f->paginasPedidas.size());
        return n;
    };
    c<QComboBox>("ComboBox1")->setCurrentIndex(0);
    c<QComboBox>("ComboBox1")->setCurrentIndex(2);
    EXPECT_EQ(c<QDateEdit>("IniDate")->date(), QDate(2024, 2, 1));
    EXPECT_EQ(c<QTimeEdit>("EndTime")->time(), QTime(12, 0, 0));

    QTest::mouseClick(c<QCheckBox>("CBFicheros"), Qt::LeftButton); // the device group of the first two
    ASSERT_EQ(c<QComboBox>("ComboBox1")->currentText(), QStringLiteral("001"));
    // The start comes from the second file and the end from the first, so neither file alone, nor
    // the order of opening, gives this span.
    EXPECT_EQ(c<QDateEdit>("IniDate")->date(), QDate(2023, 12, 30));
    EXPECT_EQ(c<QDateEdit>("EndDate")->date(), QDate(2024, 1, 9));
    c<QComboBox>("ComboBox1")->setCurrentIndex(0);
    // The first and third files were chosen singly and the first two again as a group, yet each
    // driver has one query.
    EXPECT_EQ(consultas(), (std::vector<size_t>{1, 1, 1}));
}

TEST_F(VariableViewerTest, NoFileToChooseWarnsAndTheDialogAnswersCancel) {
    abrir("left-out.j4i", 11);
    // The recorder has to stand before crear(), because the warning comes while the dialog is
    // being created.
    fx::messages::Recorder r;
    crear();
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "There is not any element to show");
    EXPECT_EQ(r.messages[0].caption, "Warning");
    EXPECT_EQ(r.messages[0].kind, fx::messages::Kind::Warning);
    EXPECT_FALSE(c<QComboBox>("ComboBox1")->isEnabled());
    // No timer closes the dialog here, so the launcher has to return by itself, with the same 2 as
    // a cancelled run.
    EXPECT_EQ(lanzarModal(forma), 2);
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_TRUE(resultados().empty());
}

TEST_F(VariableViewerTest, WithoutADriverListTheCreatorThrows) {
    try {
        // The first argument is null in crear() too, so the missing list is what makes the
        // difference. No window comes of it, and TearDown finds ventana null.
        dameMViewer(nullptr, nullptr, shell);
        FAIL() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 7);
        EXPECT_EQ(e.NombreDll, "VOre Dodoru");
        EXPECT_EQ(e.DescripcionError, "PARAMETER'S ERROR: The point at object is null");
        EXPECT_EQ(e.NombreFuncion, "Creadora del TVarViewer(TComponent*,ObjGen*)");
    }
}

} // namespace
