/*
 * Drives the two dialogs of the DBF export offscreen, from the list of open files down to the
 * tables on disk. The first dialog filters the open files and hands on the chosen one as its
 * position in that list; the second takes such a position and works out the identifier, the folder
 * and one table name per month. Small subclasses replace the steps that would wait for a user, and
 * a message recorder collects what would be shown in a box. The recorder has to exist before the
 * action whose message is checked.
 */
#include "views/flat/TWExportDBF.h"

#include "framework/driver/Fabricas.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "tests/support/fxtest.h"
#include "tests/views/flat/FicheroDBF.h"
#include "tests/views/shared/FicherosAbiertos.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fxtest::Fichero;

using fxtest::diarios;

Fichero* contador(const std::string& alias, std::vector<TTiempo> t, int tipo = 13) {
    // One value for each time, sized here because t is moved from in the next statement.
    const std::vector<double> v(t.size(), 1.0);
    auto* f = new Fichero({{"Active", 37176, "kWh", v}}, std::move(t), {}, tipo);
    f->SetAlias(alias.c_str());
    return f;
}

// Answers the folder question from a field, so that FolderClick() runs without a folder chooser.
class Nombres : public TWSelNameDir {
public:
    using TWSelNameDir::TWSelNameDir;
    // Has to be set before FolderClick(), which asks for it.
    std::string carpeta;

protected:
    std::string ElegirCarpeta() override { return carpeta; }
};

// Notes the position that Export passes on instead of opening the name dialog, so a test can check
// which file was chosen.
class Lista : public TWExportDBF {
public:
    using TWExportDBF::TWExportDBF;
    std::vector<int> abiertas;

protected:
    void MostrarNombres(int posicion) override { abiertas.push_back(posicion); }
};

QStringList nombres(QWidget& d) {
    auto* c = d.findChild<QComboBox*>(QStringLiteral("Destino"));
    QStringList l;
    // The entries carry the target folder as well; only the file name is kept, so the expected
    // lists do not depend on where the folder is.
    for (int i = 0; i < c->count(); ++i) l << QFileInfo(c->itemText(i)).fileName();
    return l;
}

// An offscreen picture of a dialog beside the test binaries.
void foto(QWidget& w, const char* nombre) {
    const QString carpeta = QStringLiteral(FXTEST_BUILD_DIR "/screenshots");
    QDir().mkpath(carpeta);
    EXPECT_TRUE(w.grab().save(carpeta + QLatin1Char('/') + QLatin1String(nombre) + QStringLiteral(".png")));
}

} // namespace

TEST(DbfExportDialogs, NoExportableFileGivesTheWarning) {
    fxtest::ListaAbierta lista;
    lista.abrir(new Fichero({{"V", 1, "V", {1}}}, {TTiempo(2004, 1, 1, 0, 0, 0, -1)}));
    // The factory is looked up at run time, and lib must stay loaded while the object it made is
    // used and deleted.
    fx::loader::Library lib = fx::loader::Library::load("Xbasepump.qlx");
    ASSERT_TRUE(lib) << lib.status().message;
    auto* fabrica = lib.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica);
    fx::messages::Recorder avisos;
    DrivFlex* o = fabrica(nullptr, nullptr, lista.get());
    // A true answer means the last reference is gone; the delete is then left to the caller.
    ASSERT_TRUE(o->DecRef());
    delete o;
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "There are no files to export to DBF");
    EXPECT_EQ(avisos.messages[0].caption, "Warning");
}

TEST(DbfExportDialogs, ListShowsTheExportableFilesWithTheirMonths) {
    fxtest::ListaAbierta lista;
    // This file is filtered out but still takes position 0 in the open list, which sets rows and
    // positions apart for the rest of the test.
    lista.abrir(new Fichero({{"V", 1, "V", {1, 2}}}, diarios(TTiempo(2004, 1, 1, 0, 0, 0, -1), 2), {}, 12));
    lista.abrir(contador("A.STD", {TTiempo(2003, 11, 15, 0, 0, 0, 250), TTiempo(2004, 2, 10, 12, 0, 0, 500)}));
    // A maximum demand in kW passes, in kVA not; maximum-demand records pass for an STD file only.
    auto* kw = new Fichero({{"P", 37287, "kW", {1}}}, {TTiempo(2004, 1, 1, 0, 0, 0, -1)});
    kw->SetAlias("KW.STD");
    lista.abrir(kw);
    lista.abrir(new Fichero({{"P", 37287, "kVA", {1}}}, {TTiempo(2004, 1, 1, 0, 0, 0, -1)}));
    const std::string slot(51, '|');
    auto* md = new Fichero({}, {TTiempo(2004, 1, 1, 0, 0, 0, -1)}, slot);
    md->SetAlias("MD.STD");
    lista.abrir(md);
    lista.abrir(new Fichero({}, {TTiempo(2004, 1, 1, 0, 0, 0, -1)}, slot, 12));
    Lista d(nullptr, lista.get());
    auto* l = d.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    // Six files are open and those at positions 1, 2 and 4 pass, in the order they were opened.
    ASSERT_EQ(l->topLevelItemCount(), 3);
    const QTreeWidgetItem* a = l->topLevelItem(0);
    EXPECT_EQ(a->text(0), QStringLiteral("A.STD"));
    // Months are counted from first to last, with those lacking records: November, December,
    // January and February make 4.
    EXPECT_EQ(a->text(3), QStringLiteral("4"));
    EXPECT_TRUE(a->text(1).endsWith(QStringLiteral("00:00:00.250"))) << a->text(1).toStdString();
    EXPECT_TRUE(a->text(2).endsWith(QStringLiteral("12:00:00.500"))) << a->text(2).toStdString();
    // The row keeps the file's position in the open list, here 1 although the row is 0.
    EXPECT_EQ(a->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_EQ(a->data(0, Qt::UserRole + 1).toInt(), 0);
    // Image 0 of the dialog's image list on the row, images 4-7 heading the columns.
    EXPECT_EQ(a->icon(0).cacheKey(), d.Imagen(0).cacheKey());
    for (int c = 0; c < 4; ++c) EXPECT_EQ(l->headerItem()->icon(c).cacheKey(), d.Imagen(4 + c).cacheKey()) << c;
    EXPECT_EQ(l->topLevelItem(1)->text(0), QStringLiteral("KW.STD"));
    EXPECT_EQ(l->topLevelItem(2)->text(0), QStringLiteral("MD.STD"));

    fx::messages::Recorder avisos;
    // Qt keeps the current item apart from the selection, so both are cleared to have nothing
    // chosen.
    l->clearSelection();
    l->setCurrentItem(nullptr);
    d.BExportarClick();
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "You must select a file to export");
    l->setCurrentItem(l->topLevelItem(0));
    d.BExportarClick();
    // Only the second click gets through, and it passes the list position 1, not the row number 0.
    EXPECT_EQ(d.abiertas, std::vector<int>{1});
}

// One exportable file open: it is the one chosen, Export goes straight on.
TEST(DbfExportDialogs, TheOnlyFileIsSelected) {
    fxtest::ListaAbierta lista;
    lista.abrir(contador("A.STD", {TTiempo(2004, 1, 15, 0, 0, 0, -1)}));
    fx::messages::Recorder avisos;
    Lista d(nullptr, lista.get());
    d.show();
    auto* l = d.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    ASSERT_EQ(l->topLevelItemCount(), 1);
    EXPECT_TRUE(l->topLevelItem(0)->isSelected());
    d.findChild<QPushButton*>(QStringLiteral("BExportar"))->click();
    EXPECT_TRUE(avisos.messages.empty());
    EXPECT_EQ(d.abiertas, std::vector<int>{0});
}

TEST(DbfExportDialogs, IdentifierFolderAndTableNames) {
    fxtest::ListaAbierta lista;
    lista.abrir(contador("AB.STD", {TTiempo(2003, 11, 15, 0, 0, 0, -1), TTiempo(2004, 2, 10, 0, 0, 0, -1)}));
    lista.abrir(contador("MEASURE1.STD", {TTiempo(2004, 3, 1, 0, 0, 0, -1)}));
    Nombres d(nullptr, 0, lista.get());
    auto* id = d.findChild<QLineEdit*>(QStringLiteral("Identificador"));
    // A short alias is filled with zeros on the left to four characters, and a long one is cut: AB
    // gives 00AB, MEASURE1 gives MEAS.
    EXPECT_EQ(id->text(), QStringLiteral("00AB"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("AB.STD"));
    // Two digits of the year, two of the month, then the identifier: November 2003 with 00AB is
    // 031100AB. December and January get a name though no record falls in them.
    EXPECT_EQ(nombres(d), (QStringList{"031100AB.DBF", "031200AB.DBF", "040100AB.DBF", "040200AB.DBF"}));
    id->clear();
    // Real key events, as a user would type. A short typed identifier is filled with X on the
    // right, unlike the zeros put before a short alias.
    QTest::keyClicks(id, QStringLiteral("A"));
    EXPECT_EQ(nombres(d).front(), QStringLiteral("0311AXXX.DBF"));
    // The target folder starts in the documents folder, else home.
    EXPECT_FALSE(d.Carpeta().empty());
    Nombres m(nullptr, 1, lista.get());
    EXPECT_EQ(m.findChild<QLineEdit*>(QStringLiteral("Identificador"))->text(), QStringLiteral("MEAS"));
}

TEST(DbfExportDialogs, AcceptWritesTheTablesAndCloses) {
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    // Four records starting on 30 January run into February, hence two tables.
    lista.abrir(contador("AB.STD", diarios(TTiempo(2004, 1, 30, 0, 0, 0, -1), 4)));
    fx::messages::Recorder avisos;
    Nombres d(nullptr, 0, lista.get());
    d.carpeta = dir.path().string();
    d.FolderClick();
    EXPECT_TRUE(nombres(d).front() == QStringLiteral("040100AB.DBF"));
    d.show();
    d.findChild<QPushButton*>(QStringLiteral("BAceptar"))->click();
    EXPECT_TRUE(fs::exists(dir / "040100AB.DBF"));
    EXPECT_TRUE(fs::exists(dir / "040200AB.DBF"));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Done is said, with where the tables went.
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "Export to DBF done. Tables written: 2\nFolder: " + dir.path().string());
    EXPECT_EQ(avisos.messages[0].caption, "Information");
    EXPECT_EQ(avisos.messages[0].kind, fx::messages::Kind::Information);
    // Emptied so that the count of 1 further down can only be the refusal.
    avisos.messages.clear();

    // An identifier that would leave the folder is refused with a message, and nothing is written.
    Nombres e(nullptr, 0, lista.get());
    e.carpeta = (dir / "otra").string();
    // A folder of its own, empty at the start, so that any table written there would show;
    // is_empty() also needs it to exist.
    fs::create_directories(dir / "otra");
    e.FolderClick();
    auto* id = e.findChild<QLineEdit*>(QStringLiteral("Identificador"));
    // Already four characters long, so it is the path in it that gets refused and not its length.
    id->setText(QStringLiteral("../x"));
    e.BAceptarClick();
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_NE(avisos.messages[0].text.find("identifier"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir / "otra"));
}

TEST(DbfExportDialogs, ColumnsShareTheListWidthAndPictures) {
    fxtest::ListaAbierta lista;
    lista.abrir(contador("AB.STD", {TTiempo(2003, 11, 15, 0, 0, 0, 250), TTiempo(2004, 2, 10, 12, 0, 0, 500)}));
    Lista d(nullptr, lista.get());
    auto* l = d.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    // Shares of the width in thousandths; together they make 1000.
    static constexpr int kMilesimas[4] = {300, 250, 250, 200};
    // Captures l by reference, so pointing l at another dialog's list makes the same check work on
    // that one.
    auto comprobar = [&] {
        // Lets the pending layout and resize events run before the widths are read.
        QApplication::processEvents();
        const int w = l->viewport()->width();
        int suma = 0;
        for (int c = 0; c < 4; ++c) {
            // One pixel of rounding is allowed per column, which is why the sum is checked too: at
            // 335 pixels, cutting the fractions gives 100, 83, 83 and 67, each near enough but two
            // short in total.
            EXPECT_NEAR(l->columnWidth(c), w * kMilesimas[c] / 1000.0, 1.0) << c;
            suma += l->columnWidth(c);
        }
        // No column runs under the list's edge or its scroll bar, and no pixel is left over.
        EXPECT_EQ(suma, w);
    };
    d.show();
    {
        SCOPED_TRACE("as first shown");
        comprobar();
    }
    foto(d, "TWExportDBF");
    for (int ancho : {700, 913}) {
        SCOPED_TRACE(ancho);
        d.resize(ancho, 337);
        comprobar();
    }
    // Enough rows to overflow the list. The viewport width leaves out the scroll bar, so the
    // columns have to share what remains beside it.
    for (int i = 0; i < 30; ++i) lista.abrir(contador("F" + std::to_string(i) + ".STD", {TTiempo(2004, 1, 1, 0, 0, 0, -1)}));
    Lista llena(nullptr, lista.get());
    l = llena.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    llena.show();
    {
        SCOPED_TRACE("with a scroll bar");
        comprobar();
        EXPECT_TRUE(l->verticalScrollBar()->isVisible());
    }
    Nombres n(nullptr, 0, lista.get());
    n.show();
    QApplication::processEvents();
    foto(n, "TWSelNameDir");
}
