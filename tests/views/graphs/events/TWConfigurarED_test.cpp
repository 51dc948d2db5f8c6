/*
 * Drives the TWConfigurarED dialog through its named child controls and checks the grid, the
 * recorded messages and the exact bytes of the intervals file. That file is the state the dialog
 * tests share: the fixture deletes it, a test may write its own content, and the dialog reads it
 * while it is being constructed. The message recorder therefore has to exist before the dialog, or
 * the load warnings would not be recorded. The validation rules are tested first, directly on row
 * vectors, with neither dialog nor file.
 */
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "views/graphs/events/TWConfigurarED.h"
#include "views/graphs/events/TWMiGraficaEventos.h"
#include "views/shared/eventsettings/AlmacenEventos.h"
#include "views/shared/eventsettings/TextosEventos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace ev = fx::views::eventos;
namespace fxr = fx::views::fxr;

// Joins the window texts and the event-settings texts into one table. The entries are static
// because the table is built from a pointer to them, so the array has to live as long as the table
// does.
const fx::strings::Table& textos() {
    static std::vector<fx::strings::Entry> e = [] {
        std::vector<fx::strings::Entry> v(fx::graphs::textosVentanasEventos());
        const auto a = ev::textosAjustesEventos();
        v.insert(v.end(), a.begin(), a.end());
        return v;
    }();
    static const fx::strings::Table t("Plotmill.qlx", e.data(), e.size());
    return t;
}

// Default event settings as 32-bit integers (element size 4). The levels 1100, 900 and 100 are
// tenths of a percent and match the three numbers the tests pass to the dialog.
struct Ajustes {
    TValorMultiple holder;
    Ajustes() {
        const std::vector<int32_t> a = ev::valoresPorDefecto(ev::Tipo::ED, {1100, 900, 100, {3, 5, 7}});
        holder.EntrarValor(a.data(), 4, static_cast<int>(a.size()), 0);
    }
};

// Finds a child by its object name and class, so renaming a control in the dialog breaks the
// lookup. A miss records a failure that carries the name, and null is returned.
template <typename T> T* control(QWidget* w, const char* nombre) {
    T* c = w->findChild<T*>(QLatin1String(nombre));
    EXPECT_NE(c, nullptr) << nombre;
    return c;
}

std::string fichero() {
    return fx::files::dataFile(fxr::kIntervalos);
}

std::string bytes() {
    return fx::files::readAll(fichero()).value_or("<none>");
}

// ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not the
// calling test.
void escribir(const std::string& b) {
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kIntervalos, b));
}

// Types an interval into the editors and presses New.
void nuevo(QWidget* d, const char* desde, int ud, const char* hasta, int uh, int p) {
    // The unit indices are 0 ms, 1 seconds, 2 minutes, 3 hours and 4 days; the file stores the
    // same numbers.
    control<QLineEdit>(d, "EDesde")->setText(QLatin1String(desde));
    control<QComboBox>(d, "CBUnidadesDesde")->setCurrentIndex(ud);
    control<QLineEdit>(d, "EHasta")->setText(QLatin1String(hasta));
    control<QComboBox>(d, "CBUnidadesHasta")->setCurrentIndex(uh);
    control<QSpinBox>(d, "UDPorcentajeIntervalo")->setValue(p);
    control<QPushButton>(d, "BNuevo")->click();
}

TEST(EventIntervalRules, ValidationAndShares) {
    using fxr::Intervalo;
    // Shares are weights, rescaled in place to total 100: 1, 1, 1 becomes 33, 33 and 34. All-zero
    // weights must also end at 100.
    std::vector<Intervalo> tres = {{0, 0, 10, 0, 1}, {10, 0, 1, 1, 1}, {1, 1, 2, 1, 1}};
    EXPECT_EQ(fx::graphs::eventos::ValidarIntervalos(tres), 0);
    EXPECT_EQ(tres[0].porcentaje, 33);
    EXPECT_EQ(tres[1].porcentaje, 33);
    EXPECT_EQ(tres[2].porcentaje, 34);
    std::vector<Intervalo> ceros = {{0, 0, 10, 0, 0}, {10, 0, 1, 1, 0}, {1, 1, 2, 1, 0}};
    EXPECT_EQ(fx::graphs::eventos::ValidarIntervalos(ceros), 0);
    EXPECT_EQ(ceros[0].porcentaje + ceros[1].porcentaje + ceros[2].porcentaje, 100);
    struct Caso {
        std::vector<Intervalo> filas;
        int error;
    };
    // Touching ends are valid (10 s and 10 s), while a start at 5 s before the previous end at 10
    // s gives 45006, as do rows out of order. 1000 ms to 1 s is empty once the units are
    // converted, giving 45005, and no rows give 45004. 9999 days is 863,913,600,000 ms, more than
    // 32 bits hold.
    const Caso casos[] = {
        {{{0, 0, 10, 1, 50}, {10, 1, 1, 2, 50}}, 0},
        {{{0, 0, 10, 1, 50}, {5, 1, 1, 2, 50}}, 45006},
        {{{1000, 0, 1, 1, 100}}, 45005},
        {{}, 45004},
        {{{10, 1, 1, 2, 50}, {0, 0, 10, 1, 50}}, 45006},
        {{{0, 0, 9999, 4, 100}}, 0},
    };
    // Each case is copied because validation writes the shares into the rows and the table is
    // const.
    for (Caso c : casos)
        EXPECT_EQ(fx::graphs::eventos::ValidarIntervalos(c.filas), c.error);
}

class DialogoED : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove(fichero()); }
};

TEST_F(DialogoED, NoFileWarnsGivesOneEmptyRowAndOkNeedsAnInterval) {
    fx::messages::Recorder mensajes(fx::messages::Answer::Ok);
    Ajustes a;
    TWConfigurarED d(nullptr, &a.holder, 1100, 900, 100, textos());
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "Error reading intervals file. No intervals loaded.");
    EXPECT_EQ(mensajes.messages[0].caption, "Warning");
    EXPECT_EQ(control<QTableWidget>(&d, "ListaIntervalos")->rowCount(), 1);
    control<QPushButton>(&d, "Aceptar")->click();
    ASSERT_EQ(mensajes.messages.size(), 2u);
    EXPECT_EQ(mensajes.messages[1].text, "There aren't intervals. At least one is required.");
    EXPECT_EQ(bytes(), "<none>");
    // Two intervals, 0 ms-10 min 60 % and 10 min-1 h 40 %: the file's own line.
    nuevo(&d, "0", 0, "10", 2, 60);
    // In the file the row count comes first, then five numbers per row: start, its unit, end, its
    // unit, share.
    nuevo(&d, "10", 2, "1", 3, 40);
    control<QPushButton>(&d, "Aceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(bytes(), "2,0,0,10,2,60,10,2,1,3,40\r\n");
}

TEST_F(DialogoED, BadFilesAreRejectedOnBytes) {
    // A count of three with no rows, a start unit of 5 where the last is 4, and a count of zero.
    for (const char* b : {"3\r\n", "1,0,5,10,0,100\r\n", "0,\r\n"}) {
        escribir(b);
        fx::messages::Recorder mensajes(fx::messages::Answer::Ok);
        Ajustes a;
        TWConfigurarED d(nullptr, &a.holder, 1100, 900, 100, textos());
        EXPECT_EQ(mensajes.messages.size(), 1u) << b;
    }
}

// A file cut after three and a half rows: the three are shown, and the warning names the file and says that OK
// writes only them, instead of "No intervals loaded".
TEST_F(DialogoED, ACutFileShowsTheRowsReadAndSaysOkWritesOnlyThem) {
    // The count promises ten rows; after three full ones, the fourth stops at 1,1,2, two numbers
    // short.
    escribir("10,0,0,10,0,10,10,0,1,1,40,1,1,60,1,50,1,1,2");
    fx::messages::Recorder mensajes(fx::messages::Answer::Ok);
    Ajustes a;
    TWConfigurarED d(nullptr, &a.holder, 1100, 900, 100, textos());
    EXPECT_EQ(control<QTableWidget>(&d, "ListaIntervalos")->rowCount(), 3);
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "The file " + fichero() +
                                             " cannot be used: row 4 of its 10 cannot be read.\nThe 3 interval(s) "
                                             "read before it are shown; OK writes only these into the file.");
    EXPECT_EQ(mensajes.messages[0].caption, "Warning");
}

TEST_F(DialogoED, EditsCapsOverlapsAndAnUntouchedOk) {
    escribir("2,0,0,10,1,50,10,1,1,2,50\r\n");
    fx::messages::Recorder mensajes(fx::messages::Answer::Ok);
    Ajustes a;
    TWConfigurarED d(nullptr, &a.holder, 1100, 900, 100, textos());
    EXPECT_TRUE(mensajes.messages.empty());
    auto* grid = control<QTableWidget>(&d, "ListaIntervalos");
    EXPECT_EQ(grid->item(1, 0)->text(), "10 Seconds");
    EXPECT_EQ(grid->item(1, 1)->text(), "1 Minutes");
    // The selected row shows in the editors.
    grid->setCurrentCell(1, 0);
    EXPECT_EQ(control<QLineEdit>(&d, "EDesde")->text(), "10");
    EXPECT_EQ(control<QComboBox>(&d, "CBUnidadesDesde")->currentIndex(), 1);
    // OK without a change: Cancel, the file untouched.
    const auto antes = std::filesystem::last_write_time(fichero());
    control<QPushButton>(&d, "Aceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // Rewriting identical content would pass a comparison of bytes, so the write time is compared.
    EXPECT_EQ(std::filesystem::last_write_time(fichero()), antes);
    // 12345 days is capped, hours are not; "1.5" is not digits only.
    control<QLineEdit>(&d, "EDesde")->setText("1.5");
    control<QPushButton>(&d, "BModificar")->click();
    // Text that is not all digits is taken as 0, not cut to 1, and the unit stays.
    EXPECT_EQ(grid->item(1, 0)->text(), "0 Seconds");
    control<QLineEdit>(&d, "EHasta")->setText("12345");
    control<QComboBox>(&d, "CBUnidadesHasta")->setCurrentIndex(4);
    control<QPushButton>(&d, "BModificar")->click();
    EXPECT_EQ(grid->item(1, 1)->text(), "9999 Days");
    control<QComboBox>(&d, "CBUnidadesHasta")->setCurrentIndex(3);
    control<QLineEdit>(&d, "EHasta")->setText("12345");
    control<QPushButton>(&d, "BModificar")->click();
    EXPECT_EQ(grid->item(1, 1)->text(), "12345 Hours");
    // 0 s starts before the first row's 10 s end.
    control<QPushButton>(&d, "Aceptar")->click();
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text.substr(0, 25), "Two or more consecutive i");
    EXPECT_EQ(bytes(), "2,0,0,10,1,50,10,1,1,2,50\r\n");
    // Deleting rows down to the only one leaves it empty.
    control<QPushButton>(&d, "BEliminar")->click();
    grid->setCurrentCell(0, 0);
    control<QPushButton>(&d, "BEliminar")->click();
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0), nullptr);
}

TEST_F(DialogoED, SharesAreScaledAndAHysteresisChangeRewritesTheSameBytes) {
    escribir("3,0,0,10,0,1,10,0,1,1,1,1,1,60,1,1\r\n");
    fx::messages::Recorder mensajes(fx::messages::Answer::Ok);
    {
        Ajustes a;
        TWConfigurarED d(nullptr, &a.holder, 1100, 900, 100, textos());
        // Nothing is edited here, yet OK is accepted: the shares 1, 1, 1 do not total 100, and
        // scaling them changes the file.
        control<QPushButton>(&d, "Aceptar")->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(bytes(), "3,0,0,10,0,33,10,0,1,1,33,1,1,60,1,34\r\n");
    }
    Ajustes a;
    TWConfigurarED d(nullptr, &a.holder, 1100, 900, 100, textos());
    // The shares read back already total 100, so the hysteresis edit is the only change, and it is
    // enough for OK to accept.
    control<QLineEdit>(&d, "Histeresis")->setText("40");
    control<QPushButton>(&d, "Aceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(bytes(), "3,0,0,10,0,33,10,0,1,1,33,1,1,60,1,34\r\n");
}

} // namespace
