// The quality study from the main window's menu over a recording of the sample generator, its flicker value
// window opened by a double-click on a flicker row: every stamp of the Date column is shown whole, at the size
// the window opens with and after the user makes it smaller or larger.
#include "tests/shipped/sesion.h"
#include "tests/support/fxtest.h"
#include "tools/pilot/Piloto.h"
#include "tools/stdgen/stdgen.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fxshipped::Sesion;

namespace {

// The default delegate's option of a cell, as the view paints it.
struct Delegado : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// The Date cells whose stamp does not fit the room the style leaves for the text, as "row: text".
std::vector<std::string> fechasCortadas(QTableView* t) {
    std::vector<std::string> cortadas;
    const QAbstractItemModel* m = t->model();
    // The style insets item text by this margin on both sides, so it is taken off twice below:
    // with a margin of 3 px, a text rectangle of 120 px leaves 114 px for the stamp.
    const int margen = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    Delegado d;
    for (int f = 0; f < m->rowCount(); ++f) {
        const QModelIndex i = m->index(f, 0);
        QStyleOptionViewItem o;
        // initFrom takes state and palette from the widget; the font, its metrics and the
        // decoration size are then set by hand, as an item view does for its own cells.
        o.initFrom(t);
        o.font = t->font();
        o.fontMetrics = QFontMetrics(o.font);
        o.decorationSize = t->iconSize().isValid() ? t->iconSize()
                                                    : QSize(t->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, t),
                                                            t->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, t));
        o.showDecorationSelected = true;
        // Runs after the view-wide settings so that what the model gives for this cell, such as
        // its own font, replaces them before the width is measured.
        d.initStyleOption(&o, i);
        o.rect = QRect(0, 0, t->columnWidth(0), t->rowHeight(f));
        const QRect texto = t->style()->subElementRect(QStyle::SE_ItemViewItemText, &o, t);
        const QString s = i.data().toString();
        // An empty stamp counts as cut too, so a Date column without text cannot pass as one that
        // fits.
        if (s.isEmpty() || o.fontMetrics.horizontalAdvance(s) > texto.width() - 2 * margen)
            cortadas.push_back(std::to_string(f) + ": " + s.toStdString() + " in " + std::to_string(texto.width()) +
                               " px");
    }
    return cortadas;
}

// Writes a one-day recording into a temporary folder for each test, and skips the test when one of
// the program's pieces has not been built.
class ValoresMenu : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string falta = fxshipped::prepararPrograma({"fluxara", "Normgauge.qlx", "Rekord.qlx",
                                                                   "Lensdock.qlx", "Graf.feg"});
            !falta.empty())
            GTEST_SKIP() << falta << " is not built";
        fx::stdgen::Options o;
        // 144 records of 600 s make 86400 s, exactly one day.
        o.periodo = 600;
        o.registros = 144;
        fx::stdgen::Resumen r;
        std::string error;
        grabacion = (carpeta / "day.std").string();
        ASSERT_TRUE(fx::stdgen::generar(o, grabacion, r, error)) << error;
    }
    // gtest runs this after a skipped or failed test as well, so the value and the two subkeys do
    // not carry over into the next one.
    void TearDown() override {
        fxshipped::clave().deleteValue("NOVERWIZZARD");
        fxshipped::clave().deleteSubKey("CALIDAD");
        fxshipped::clave().deleteSubKey("FLICKER");
    }
    fxtest::TempDir carpeta;
    std::string grabacion;
};

} // namespace

TEST_F(ValoresMenu, TheFlickerValueWindowShowsEveryStampWholeAtAnySize) {
    Sesion s({grabacion}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    // Each dialog's answer is queued before the action that brings the dialog up: this one before
    // the menu choice, the one for WValoresFlicker before the double-click.
    s.conductor.esperar(fx::pilot::pulsar("TWCalidadIn", "BEstadisticas"));
    ASSERT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QStringLiteral("Quality")));
    fx::pilot::procesar();
    const std::vector<QWidget*> v = fx::pilot::ventanas(s.principal);
    ASSERT_EQ(v.size(), 1u);
    auto* paginas = v[0]->findChild<QTabWidget*>(QStringLiteral("Paginas"));
    ASSERT_NE(paginas, nullptr);
    // Tab index 2 is the third page. It is clicked as a user would, and the isVisible check below
    // shows that the flicker list's page really came to the front.
    QTest::mouseClick(paginas->tabBar(), Qt::LeftButton, {}, paginas->tabBar()->tabRect(2).center());
    fx::pilot::procesar();
    auto* lista = v[0]->findChild<QTreeWidget*>(QStringLiteral("ListaFlicker"));
    ASSERT_TRUE(lista && lista->isVisible());
    ASSERT_GT(lista->topLevelItemCount(), 0);

    // Both variables are filled from inside the dialog's handler. If the window never opens they
    // stay at zero and empty, and the checks after the double-click fail.
    int filas = 0;
    std::vector<std::pair<QSize, std::vector<std::string>>> vistas;
    // An ASSERT in this handler leaves just the handler, not the test; the later count of vistas
    // catches a run that stopped halfway.
    s.conductor.esperar(fx::pilot::pulsar("WValoresFlicker", "BSalir", [&](QWidget* d) {
        auto* t = d->findChild<QTableView*>(QStringLiteral("ListView1"));
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date"));
        filas = t->model()->rowCount();
        fx::pilot::procesar();
        vistas.emplace_back(d->size(), fechasCortadas(t));
        // One size smaller, one larger, then one in between, reached after both. The size stored
        // is the window's own, since its minimum size may keep it from shrinking to the one asked
        // for.
        for (const QSize z : {QSize(420, 260), QSize(1000, 600), QSize(599, 454)}) {
            d->resize(z);
            fx::pilot::procesar();
            vistas.emplace_back(d->size(), fechasCortadas(t));
        }
    }));
    const QTreeWidgetItem* fila = lista->topLevelItem(0);
    // visualItemRect answers in viewport coordinates, which is why the clicks go to the viewport
    // and not to the list itself.
    const QPoint en = lista->visualItemRect(fila).center();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, en);
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, en);
    fx::pilot::procesar();
    EXPECT_TRUE(s.conductor.pendientes().empty()) << ::testing::PrintToString(s.conductor.pendientes());
    for (const std::string& f : s.conductor.faltas()) ADD_FAILURE() << f;
    // The floor lies below the day's 144 records, and keeps a nearly empty table from passing
    // because nothing in it is cut.
    EXPECT_GT(filas, 100) << "a day of ten-minute records, less the first Plt window";
    // One measurement on opening and three after resizing. Without this check the loop below would
    // pass on an empty list.
    ASSERT_EQ(vistas.size(), 4u);
    // front() is safe to call here because the message is built just when the expectation fails,
    // that is, when cortadas has an entry.
    for (const auto& [tamano, cortadas] : vistas)
        EXPECT_TRUE(cortadas.empty()) << tamano.width() << " x " << tamano.height() << ": " << cortadas.size()
                                      << " cut, first " << cortadas.front();
    s.principal.CerrarVistas();
    fx::pilot::procesar();
}
