/*
 * Tests the dialog that lists the harmonics filters, and the component that wraps it, on a
 * FILTROS.NRM written by each test. The usual path is to write the file, show the dialog so that
 * the list loads, pick a row, click a button and then read the getters, the file or the caught
 * messages. Row 0 is the built-in "None", so the filter at position i of the file is on row i + 1.
 * The dialog also keeps its choices in the user's settings, which the fixture clears before each
 * test.
 */
#include "views/shared/forms/TGestionNormasDlg.h"
#include "views/shared/forms/TTFiltroIn.h"
#include "views/shared/forms/TWFiltrosNormas.h"

#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/views/shared/forms/filtros.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kArmonicos = "Software\\Tessaly\\Fluxara\\ARMONICOS";

class Lista : public fxtest::FicheroFiltros {
protected:
    void SetUp() override {
        fxtest::FicheroFiltros::SetUp();
        // Dialogs write their choice to this key when destroyed, so without the deletion one
        // test's selection and colour would carry over into the next.
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("ARMONICOS");
    }
};

// The first record is of type 2, which the dialog protects, and the second of type 1, which may be
// changed. "Mine" has a voltage THD of 5 with the values 101 and 4, and a current THD of 101 with
// no values.
const std::string kDos = "Filter A\r\n2,8,2,5,1\r\n2,101,\r\nMine\r\n1,5,101,4\r\n1,101,\r\n";

QTableWidget* lista(QWidget& d) { return d.findChild<QTableWidget*>(QStringLiteral("ListaNormas")); }
QPushButton* boton(QWidget& d, const char* n) { return d.findChild<QPushButton*>(QString::fromLatin1(n)); }
QCheckBox* casilla(QWidget& d, const char* n) { return d.findChild<QCheckBox*>(QString::fromLatin1(n)); }

// Reads the names from column 0 of the widget itself, so the comparisons cover the order of the
// rows and the leading "None".
std::vector<QString> filas(QWidget& d) {
    std::vector<QString> f;
    for (int i = 0; i < lista(d)->rowCount(); ++i)
        f.push_back(lista(d)->item(i, 0)->text());
    return f;
}

std::vector<std::string> textos(const fx::messages::Recorder& r) {
    std::vector<std::string> t;
    for (const auto& m : r.messages)
        t.push_back(m.text);
    return t;
}

// A dialog on the filter file, shown (the list loads when it is first shown).
struct Abierto {
    // The file and the row must be set before show(), because that is when the list is read. Row
    // 0, the default, is "None".
    explicit Abierto(int seleccionado = 0) {
        d.SetFicheroNormas("FILTROS.NRM");
        d.SetFiltroSeleccionado(seleccionado);
        d.show();
    }
    TWFiltrosNormas d;
};

TEST_F(Lista, AMissingFileListsNoneOnly) {
    fx::messages::Recorder r;
    Abierto a;
    EXPECT_EQ(filas(a.d), std::vector<QString>{"None"});
    EXPECT_FALSE(boton(a.d, "BModificarNorma")->isEnabled());
    boton(a.d, "BAplicar")->click();
    EXPECT_EQ(a.d.result(), QDialog::Accepted);
    EXPECT_EQ(a.d.GetNFiltrosVn(), 0);
    EXPECT_EQ(a.d.GetNFiltrosIn(), 0);
    // With no filter applied both THD getters give -1 and the counts are 0. An absent file is a
    // normal start, so there is no message either.
    EXPECT_EQ(a.d.GetTHDVn(), -1);
    EXPECT_EQ(a.d.GetTHDIn(), -1);
    EXPECT_EQ(a.d.GetNormaSeleccionada(), "");
    EXPECT_TRUE(r.messages.empty());
}

TEST_F(Lista, ApplyLoadsTheLimits) {
    escribir(kDos);
    fx::messages::Recorder r;
    Abierto a(1);
    EXPECT_EQ(filas(a.d), (std::vector<QString>{"None", "Filter A", "Mine"}));
    EXPECT_EQ(lista(a.d)->currentRow(), 1);
    // Moves off the row given at the start, so the checks below show that Apply uses the current
    // row: "Mine" with 5, not "Filter A" with 8.
    lista(a.d)->setCurrentCell(2, 0);
    EXPECT_TRUE(boton(a.d, "BModificarNorma")->isEnabled());
    boton(a.d, "BAplicar")->click();
    EXPECT_EQ(a.d.result(), QDialog::Accepted);
    EXPECT_EQ(a.d.GetFiltroSeleccionado(), 2);
    EXPECT_EQ(a.d.GetNormaSeleccionada(), "Mine");
    EXPECT_EQ(a.d.GetTHDVn(), 5);
    EXPECT_EQ(a.d.GetTHDIn(), 101);
    ASSERT_EQ(a.d.GetNFiltrosVn(), 2);
    EXPECT_EQ(a.d.GetFiltroVn(0), 101);
    EXPECT_EQ(a.d.GetFiltroVn(1), 4);
    // There are two values, so 2 is the first index past the end. It and -1 both give -1 instead
    // of reading outside the list.
    EXPECT_EQ(a.d.GetFiltroVn(2), -1);
    EXPECT_EQ(a.d.GetFiltroVn(-1), -1);
    EXPECT_EQ(a.d.GetNFiltrosIn(), 0);
}

// A damaged record whose three lines are all there is still listed, and is refused only when
// applied. A record cut short ends the list: B lacks its third line, so loading reports a bad file
// and shows just the rows before it.
TEST_F(Lista, BadFiltersAndFiles) {
    struct Caso {
        const char* que;
        std::string fichero;
        std::vector<QString> filas;
        std::vector<std::string> alCargar;
    };
    const Caso casos[] = {
        {"no comma after THD/d", "Mine\r\n1,8\r\n1,101,\r\n", {"None", "Mine"}, {}},
        {"a letter in a value", "Mine\r\n1,8,2x\r\n1,101,\r\n", {"None", "Mine"}, {}},
        {"a record cut short", "Mine\r\n1,8,2x\r\n1,101,\r\nB\r\n1,8,\r\n", {"None", "Mine"},
         {"Bad harmonics filters file"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        escribir(c.fichero);
        fx::messages::Recorder r;
        Abierto a(1);
        EXPECT_EQ(filas(a.d), c.filas);
        EXPECT_EQ(textos(r), c.alCargar);
        // Drops the messages of the load, so that the next comparison sees only those of Apply.
        r.messages.clear();
        boton(a.d, "BAplicar")->click();
        EXPECT_EQ(textos(r), std::vector<std::string>{"Bad filter"});
        EXPECT_TRUE(a.d.isVisible());
        // The None row then applies no limits, not what the failed attempt read.
        lista(a.d)->setCurrentCell(0, 0);
        boton(a.d, "BAplicar")->click();
        EXPECT_EQ(a.d.result(), QDialog::Accepted);
        EXPECT_EQ(a.d.GetTHDVn(), -1);
        EXPECT_EQ(a.d.GetNFiltrosVn(), 0);
    }
}

// What counts is the name, not the row: row 1 is a real record with a THD of 8, yet applying it
// gives -1 and no values.
TEST_F(Lista, AFilterNamedLikeNoneAppliesAsNone) {
    escribir("None\r\n1,8,2\r\n1,8,\r\n");
    fx::messages::Recorder r;
    Abierto a(1);
    boton(a.d, "BAplicar")->click();
    EXPECT_EQ(a.d.result(), QDialog::Accepted);
    EXPECT_EQ(a.d.GetTHDVn(), -1);
    EXPECT_EQ(a.d.GetNFiltrosVn(), 0);
}

TEST_F(Lista, Delete) {
    const std::string tres = "Mine\r\n1,5,\r\n1,101,\r\nOurs\r\n2,8,\r\n2,8,\r\nOther\r\n1,6,\r\n1,6,\r\n";
    escribir(tres);
    // No is the answer whenever none is queued. The Yes pushed further down serves the later
    // question.
    fx::messages::Recorder r(fx::messages::Answer::No);
    Abierto a;
    // None and a protected filter cannot go.
    for (int fila : {0, 2}) {
        lista(a.d)->setCurrentCell(fila, 0);
        boton(a.d, "BEliminar")->click();
    }
    EXPECT_EQ(textos(r), (std::vector<std::string>{"This filter can't be removed", "This filter can't be removed"}));
    EXPECT_EQ(r.messages[0].caption, "Warning");
    // No to the question.
    r.messages.clear();
    // Row 1 is "Mine", of type 1, so this time the question is asked. The answer No must leave the
    // file byte for byte as it was.
    lista(a.d)->setCurrentCell(1, 0);
    boton(a.d, "BEliminar")->click();
    EXPECT_EQ(textos(r), std::vector<std::string>{"Filter will be deleted. Are you sure?"});
    EXPECT_EQ(r.messages[0].buttons, fx::messages::Buttons::YesNoDefaultNo);
    EXPECT_EQ(leer(), tres);
    // Yes, from the Delete key: the protected one moves up and stays protected.
    r.answers.push_back(fx::messages::Answer::Yes);
    lista(a.d)->setFocus();
    QTest::keyClick(lista(a.d), Qt::Key_Delete);
    EXPECT_EQ(leer(), "Ours\r\n2,8,\r\n2,8,\r\nOther\r\n1,6,\r\n1,6,\r\n");
    EXPECT_EQ(filas(a.d), (std::vector<QString>{"None", "Ours", "Other"}));
    EXPECT_EQ(lista(a.d)->currentRow(), 1);
    r.messages.clear();
    // Row 1 is now "Ours". Being refused again shows that the protection moved with the record and
    // did not stay with row 2.
    boton(a.d, "BEliminar")->click();
    EXPECT_EQ(textos(r), std::vector<std::string>{"This filter can't be removed"});
}

TEST_F(Lista, ModifyAndNewOpenTheEditorAndReload) {
    escribir(kDos);
    fx::messages::Recorder r;
    Abierto a(1);
    lista(a.d)->setCurrentCell(0, 0);
    // Clicking a disabled button does nothing. If it did open the editor, the test would hang in a
    // modal loop, as no action is waiting to close it.
    boton(a.d, "BModificarNorma")->click(); // disabled on None
    lista(a.d)->setCurrentCell(2, 0);
    // Has to be queued before the click below, which blocks while the editor is open. The action
    // runs once from inside that modal loop, so each opening needs its own call.
    fxtest::cuandoSeAbra<TTFiltroIn>([](TTFiltroIn* e) {
        EXPECT_EQ(e->findChild<QLineEdit*>(QStringLiteral("ENombre"))->text(), "Mine");
        e->findChild<QLineEdit*>(QStringLiteral("ETHDVn"))->setText("9");
        e->findChild<QPushButton*>(QStringLiteral("BAceptar"))->click();
    });
    boton(a.d, "BModificarNorma")->click();
    EXPECT_EQ(leer(), "Filter A\r\n2,8,2,5,1\r\n2,101,\r\nMine\r\n1,9,101,4\r\n1,101,\r\n");
    // The list is reloaded after the edit and goes back to row 1, the one given to Abierto, not to
    // row 2, which was edited.
    EXPECT_EQ(lista(a.d)->currentRow(), 1); // back at the row given
    fxtest::cuandoSeAbra<TTFiltroIn>([](TTFiltroIn* e) {
        e->findChild<QLineEdit*>(QStringLiteral("ENombre"))->setText("New one");
        e->findChild<QPushButton*>(QStringLiteral("BAceptar"))->click();
    });
    boton(a.d, "BNuevaNorma")->click();
    EXPECT_EQ(filas(a.d), (std::vector<QString>{"None", "Filter A", "Mine", "New one"}));
    EXPECT_EQ(lista(a.d)->currentRow(), 1);
    // Modify on a protected filter opens it read-only; Escape closes without writing.
    fxtest::cuandoSeAbra<TTFiltroIn>([](TTFiltroIn* e) {
        EXPECT_FALSE(e->findChild<QPushButton*>(QStringLiteral("BAceptar"))->isEnabled());
        QTest::keyClick(e, Qt::Key_Escape);
    });
    // Row 1, "Filter A", is current after the reload and is protected, so the next click on Modify
    // opens it read-only.
    const std::string antes = leer();
    boton(a.d, "BModificarNorma")->click();
    EXPECT_EQ(leer(), antes);
    EXPECT_TRUE(textos(r).empty());
}

TEST_F(Lista, OptionRowsAndRegistry) {
    escribir(kDos);
    {
        TWFiltrosNormas d;
        // Read while the first dialog is still alive: building it is enough to create the key with
        // its default values.
        auto k = fx::settings::Key::open(fx::settings::Scope::User, kArmonicos);
        ASSERT_TRUE(k);
        EXPECT_EQ(k.readDword("SELECCIONADO"), 0);
        EXPECT_EQ(k.readDword("MALOS"), 0);
        EXPECT_EQ(k.readDword("RESALTAR"), 0);
        EXPECT_EQ(k.readDword("INDEXCOLOR"), 0xFFFF);
        d.SetFicheroNormas("FILTROS.NRM");
        d.show();
        EXPECT_FALSE(casilla(d, "CHKRegistrosBuenos")->isVisible());
        EXPECT_FALSE(casilla(d, "CHKResaltarMalos")->isVisible());
        EXPECT_FALSE(boton(d, "PanelColor")->isVisible());
        d.reject();
    }
    // Held by pointer so that the test decides when the destructor runs. The reference d is dead
    // after reset().
    auto dialogo = std::make_unique<TWFiltrosNormas>();
    TWFiltrosNormas& d = *dialogo;
    d.SetFicheroNormas("FILTROS.NRM");
    d.SetHayVerSoloMalos(true);
    d.SetHayResaltarMalos(true);
    d.SetColorMalos(0x0000FF);
    d.SetFiltroSeleccionado(2);
    // Stands in for the colour chooser, which would otherwise wait for a user. It sets the new
    // colour and returns true for a choice that was made.
    d.elegirColor = [](uint32_t& c) {
        c = 0x112233;
        return true;
    };
    d.show();
    EXPECT_TRUE(casilla(d, "CHKRegistrosBuenos")->isVisible());
    EXPECT_TRUE(casilla(d, "CHKResaltarMalos")->isVisible());
    EXPECT_TRUE(boton(d, "PanelColor")->isVisible());
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(carpeta);
    EXPECT_TRUE(d.grab().save(QString::fromStdString((carpeta / "filter-list.png").string())));
    // A click not applied is undone by a resize.
    casilla(d, "CHKRegistrosBuenos")->setChecked(true);
    d.resize(d.width() + 20, d.height());
    // Lets the pending resize event through before the box is checked.
    QApplication::processEvents();
    EXPECT_FALSE(casilla(d, "CHKRegistrosBuenos")->isChecked());
    // Set after the resize, so these two choices last until Apply. That is why RESALTAR ends up as
    // 1 and MALOS as 0.
    casilla(d, "CHKResaltarMalos")->setChecked(true);
    boton(d, "PanelColor")->click();
    fx::messages::Recorder r;
    boton(d, "BAplicar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.GetVerSoloMalos());
    EXPECT_TRUE(d.GetResaltarMalos());
    EXPECT_EQ(d.GetColorMalos(), 0x112233u);
    EXPECT_EQ(d.GetFiltroSeleccionado(), 2);
    dialogo.reset(); // the destructor writes the choice
    auto k = fx::settings::Key::open(fx::settings::Scope::User, kArmonicos);
    EXPECT_EQ(k.readDword("SELECCIONADO"), 2);
    EXPECT_EQ(k.readDword("MALOS"), 0);
    EXPECT_EQ(k.readDword("RESALTAR"), 1);
    EXPECT_EQ(k.readDword("INDEXCOLOR"), 0x112233);
}

TEST_F(Lista, ManyFilters) {
    std::string f;
    for (int i = 0; i < 150; ++i)
        f += "F" + std::to_string(i) + "\r\n1," + std::to_string(i) + ",1,2\r\n1,101,\r\n";
    escribir(f);
    fx::messages::Recorder r;
    // Filter F149 is on row 150 because of "None", so 150 filters make 151 rows. The start is row
    // 149, one before the row applied, and the THD of 149 shows which record was read.
    Abierto a(149);
    EXPECT_EQ(lista(a.d)->rowCount(), 151);
    lista(a.d)->setCurrentCell(150, 0);
    boton(a.d, "BAplicar")->click();
    EXPECT_EQ(a.d.GetTHDVn(), 149);
    EXPECT_EQ(a.d.GetNormaSeleccionada(), "F149");
}

// The component, through the dialog it shows.
TEST_F(Lista, Component) {
    escribir("Filter A\r\n1,8,2,5,1\r\n1,101,\r\nMine\r\n1,5,\r\n1,101,\r\n");
    fx::messages::Recorder r;
    TGestionNormasDlg c;
    EXPECT_EQ(c.GetFiltroVn(0), -1);
    EXPECT_EQ(c.GetFiltroVn(-1), -1);
    EXPECT_EQ(c.GetFiltroVn(c.GetNFiltrosVn()), -1);
    // Before the first Execute() the THD is 0, whereas applying "None" turns it into -1.
    EXPECT_EQ(c.GetTHDVn(), 0);
    c.SetFicheroNormas("FILTROS.NRM");

    // Execute() blocks until the dialog closes, so the click is queued first. Apply makes it
    // return true.
    fxtest::cuandoSeAbra<TWFiltrosNormas>([](TWFiltrosNormas* d) { d->findChild<QPushButton*>("BAplicar")->click(); });
    EXPECT_TRUE(c.Execute());
    EXPECT_EQ(c.GetNormaSeleccionada(), "");
    EXPECT_EQ(c.filtroSeleccionado, 0);
    EXPECT_EQ(c.GetNFiltrosVn(), 0);
    EXPECT_EQ(c.GetTHDVn(), -1);
    EXPECT_EQ(c.GetTHDIn(), -1);

    // The field works both ways: set beforehand it picks the starting row, here "Filter A", and
    // after Apply it holds the applied one.
    c.filtroSeleccionado = 1;
    fxtest::cuandoSeAbra<TWFiltrosNormas>([](TWFiltrosNormas* d) { d->findChild<QPushButton*>("BAplicar")->click(); });
    EXPECT_TRUE(c.Execute());
    EXPECT_EQ(c.GetNormaSeleccionada(), "Filter A");
    ASSERT_EQ(c.GetNFiltrosVn(), 3);
    EXPECT_EQ(c.GetFiltroVn(0), 2);
    EXPECT_EQ(c.GetTHDVn(), 8);
    EXPECT_EQ(c.GetTHDIn(), 101);

    fxtest::cuandoSeAbra<TWFiltrosNormas>([](TWFiltrosNormas* d) {
        d->findChild<QTableWidget*>("ListaNormas")->setCurrentCell(2, 0);
        d->findChild<QPushButton*>("BCancelar")->click();
    });
    EXPECT_FALSE(c.Execute());
    // Cancelling still changes the component: the name follows the row that was current, and the
    // limits of the earlier Apply are cleared to -1 and 0 values. Only filtroSeleccionado keeps
    // its 1.
    EXPECT_EQ(c.GetNormaSeleccionada(), "Mine");
    EXPECT_EQ(c.filtroSeleccionado, 1);
    EXPECT_EQ(c.GetNFiltrosVn(), 0);
    EXPECT_EQ(c.GetTHDVn(), -1);
    EXPECT_TRUE(r.messages.empty());
}

} // namespace
