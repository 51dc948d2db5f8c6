// The result window over hand-made study lists, and the plug-in object from the open files to the window and
// back to the monitor server.
#include "views/quality/forms/TWMiCalidadTension.h"

#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/support/live_objects.h"
#include "tests/views/quality/DriverCalidad.h"
#include "tests/views/quality/Estudio.h"
#include "tests/views/quality/TablasValores.h"
#include "tests/views/shared/Datos.h"
#include "views/quality/FicheroNormas.h"
#include "views/quality/ParametrosCalidad.h"
#include "views/quality/forms/TWCalidadIn.h"
#include "views/quality/plugin/TCalidad.h"
#include "views/quality/DetalleCalidad.h"
#include "views/quality/forms/TWValores.h"
#include "views/quality/forms/TextosValores.h"
#include "views/shared/forms/TExpMenu.h"
#include "framework/driver/DrivFlexBasico.h"
#include "views/shared/FicheroFiltros.h"
#include "platform/numbers.h"
#include "tests/views/shared/Ranuras.h"
#include "tools/stdgen/stdgen.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fxtest::Cabecera;
using fxtest::T;
using fxtest::Variable;

// The lists a study object hands to its window.
struct Listas {
    // The window is handed the addresses of this object's lists, so the tests declare the Listas
    // before the window and it is destroyed after it.
    EstudioCalidad m; // only its lists are used
    // One parameter header per magnitude, in the order of the triplet counts given to ventana():
    // voltage, flicker, harmonics, unbalance. A test may change a header until the parameters are
    // written from it by fxtest::parametros.
    Cabecera c[4];
    Listas() {
        // The headers start with the same limits and with grouping code 5, which means no
        // grouping: the whole recording is a single period. Tests that need periods call limites
        // again with code 4, which divides by hours.
        for (auto& x : c)
            fxtest::limites(x, T(2006, 3, 1), T(2006, 3, 2), 5);
        // The parameters are scaled integers. Here 2300 is a nominal voltage of 230.0, which the
        // printed report shows in that form; entry 1 is the percentage of records that must be
        // within the limits.
        c[0].en(1, 95).en(2, 10).en(3, 10).en(4, 2300).en(5, -1).en(6, -1);
        // The flicker limit is kept in thousandths, so 1000 is 1.0; the property page test shows
        // the same scale when "1,5" is stored as 1500. The 3600 is the span in seconds that a
        // long-term value needs.
        c[1].en(1, 95).en(2, 1000).en(3, 3600);
        // Entry 3 chooses the order of the harmonic rows: 0 lists the phases of one order
        // together, 1 lists the orders of one phase together.
        c[2].en(1, 95).en(2, -1).en(3, 0);
        // The unbalance limit is in tenths of a percent, so 20 is 2 %.
        c[3].en(1, 95).en(2, 20);
    }
    // Adds one variable to the parallel lists of the study. Values, times, names and decimals are
    // matched by position, so a variable must add one entry to each; the names and decimals are
    // entered here because fxtest::anadir is given only the values and times. With porRegistro
    // above 1 a record holds several values: 36 values at 3 per record make 12 stamps.
    void variable(const std::string& nombre, std::vector<double> valores, int decimales = 1,
                  int porRegistro = 1) {
        Variable v;
        // The number of stamps is taken from valores before the next line moves it away; in the
        // other order the size could no longer be relied on.
        v.tiempos = fxtest::serie(T(2006, 3, 1, 0, 10), 600, static_cast<int>(valores.size()) / porRegistro);
        v.valores = std::move(valores);
        fxtest::anadir(m, v);
        // The length includes the closing zero of the text, hence the size plus one.
        m.Nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size() + 1), TIPO_TEXTO);
        const int32_t d = decimales;
        m.Decimales.EntrarValor(&d, 4, 1, TIPO_ENTERO);
    }
    // Writes the parameters from the headers and builds the window over the lists. The four counts
    // say how many triplets each magnitude has, and they must match the variables added before: a
    // voltage, flicker or unbalance variable is one triplet, while a harmonic block of six spectra
    // and six THD series counts as two.
    std::unique_ptr<TWMiCalidadTension> ventana(const int (&triples)[4]) {
        fxtest::parametros(m, c, triples);
        // The record stamps are twelve, ten minutes apart from 00:10, to go with the twelve
        // records that most tests give their variables.
        const std::vector<TTiempo> t = fxtest::serie(T(2006, 3, 1, 0, 10), 600, 12);
        // One record-stamp entry per triplet, whatever its magnitude.
        for (int k = 0; k < triples[0] + triples[1] + triples[2] + triples[3]; ++k)
            m.TiemposRegistro.EntrarValor(t.data(), sizeof(TTiempo), 12, TIPO_TIEMPO);
        auto* w = new TWMiCalidadTension(nullptr, nullptr, &m.Valores, &m.Tiempos, &m.TiemposRegistro,
                                         &m.Unidades, &m.Nombres, &m.Definiciones, &m.Decimales,
                                         &m.MarcasRegistro, &m.Parametros);
        // The unique_ptr owns the window. If closing deleted it too, a test that calls close()
        // would free it twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<TWMiCalidadTension>(w);
    }
};

// The texts of one column from the top row down, so that a whole column can be compared in a
// single expectation.
QStringList columna(QTreeWidget* l, int c) {
    QStringList s;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        s << l->topLevelItem(i)->text(c);
    return s;
}

// Gives each test of the window an empty program folder and no filter file, so that harmonic
// limits exist only where a test writes them.
class Ventana : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(programa_.path().string());
        fxtest::borrarDatos(kFicheroFiltros);
    }
    fxtest::TempDir programa_;
};

// One study with all four magnitudes, to check that each list takes its own variables when they
// lie one after another in the shared lists. The variables are therefore added in the order
// voltage, flicker, harmonics, unbalance, and the counts 1, 1, 2, 2 cut them in that same order.
TEST_F(Ventana, RowsOfEveryMagnitude) {
    Listas l;
    l.variable("V1 (L1)", std::vector<double>(12, 230.25), 2);
    l.variable("F1 (Pst) (site)", std::vector<double>(12, 0.5));
    // A harmonic block of 3 orders: 6 spectra, 6 THD series.
    for (int k = 0; k < 6; ++k)
        l.variable("H (site) s" + std::to_string(k), std::vector<double>(36, 1.0), 1, 3);
    for (int k = 0; k < 6; ++k)
        l.variable("THD (site) " + std::to_string(k), std::vector<double>(12, 2.0));
    l.variable("U (a)", std::vector<double>(12, 1.0));
    l.variable("U (b)", std::vector<double>(12, 1.0));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({1, 1, 2, 2});

    auto* tension = w->findChild<QTreeWidget*>(QStringLiteral("Lista"));
    ASSERT_EQ(tension->topLevelItemCount(), 1);
    EXPECT_EQ(tension->topLevelItem(0)->text(1), QStringLiteral("230.25"));
    // The role after Qt::UserRole holds the state of the row. In these tests 4 is a row within its
    // limits, 5 a row that fails and 6 a harmonic without a limit to be judged by.
    EXPECT_EQ(tension->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 4);
    EXPECT_EQ(tension->headerItem()->text(5), QStringLiteral("Value of 95%"));

    auto* flicker = w->findChild<QTreeWidget*>(QStringLiteral("ListaFlicker"));
    ASSERT_EQ(flicker->topLevelItemCount(), 1);
    // The "(Pst)" of the variable name is dropped in the list and the place in the last brackets
    // is kept.
    EXPECT_EQ(flicker->topLevelItem(0)->text(0), QStringLiteral("F1 (site)"));

    // No filter file: every order row has no limit.
    auto* armonicos = w->findChild<QTreeWidget*>(QStringLiteral("ListaArmonicos"));
    // Three orders by three phases make nine rows, and the three THD series follow them as rows 9
    // to 11. The current list below has the same twelve.
    ASSERT_EQ(armonicos->topLevelItemCount(), 12);
    // With order mode 0 the phase changes fastest, so the fourth row is the first one of the next
    // order. The first value of a record is order 2, as the fundamental has no row.
    EXPECT_EQ(columna(armonicos, 0).mid(0, 4), (QStringList{QStringLiteral("site (Harmonic 2 Vn Phase 1)"),
                                                            QStringLiteral("site (Harmonic 2 Vn Phase 2)"),
                                                            QStringLiteral("site (Harmonic 2 Vn Phase 3)"),
                                                            QStringLiteral("site (Harmonic 3 Vn Phase 1)")}));
    EXPECT_EQ(armonicos->topLevelItem(9)->text(0), QStringLiteral("site (THD Vn L1)"));
    // The names differ only at their ends: the column shows each whole.
    for (int i = 0; i < armonicos->topLevelItemCount(); ++i)
        EXPECT_GE(armonicos->columnWidth(0),
                  armonicos->fontMetrics().horizontalAdvance(armonicos->topLevelItem(i)->text(0)))
            << armonicos->topLevelItem(i)->text(0).toStdString();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(armonicos->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt(), 6);
        EXPECT_EQ(armonicos->topLevelItem(i)->text(3), QStringLiteral("Not defined filter value"));
    }
    // THD values are shown with two decimals even though the variable was entered with one.
    EXPECT_EQ(armonicos->topLevelItem(9)->text(1), QStringLiteral("2.00"));
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ListaArmonicosIn"))->topLevelItemCount(), 12);

    // Both unbalance variables of one file are judged, each in its row.
    auto* desequilibrio = w->findChild<QTreeWidget*>(QStringLiteral("ListaDesequilibrio"));
    ASSERT_EQ(desequilibrio->topLevelItemCount(), 2);
    EXPECT_EQ(columna(desequilibrio, 0), (QStringList{QStringLiteral("U (a)"), QStringLiteral("U (b)")}));
    auto* resultados = w->findChild<QTreeWidget*>(QStringLiteral("ListaResultados"));
    EXPECT_GE(resultados->topLevelItemCount(), 1);
    // Without grouping there is no current period to name.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LActual"))->text(), QStringLiteral("None"));

    // Screenshots of the Results and Voltage pages.
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screens";
    std::filesystem::create_directories(carpeta);
    // The window is sized and shown, and the events are processed after each page change, so that
    // the picture is taken of a page that has been laid out.
    w->resize(700, 400);
    w->show();
    auto* paginas = w->findChild<QTabWidget*>(QStringLiteral("Paginas"));
    for (int i = 0; i < 2; ++i) {
        paginas->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QString::fromStdString(
            (carpeta / ("TWMiCalidadTension_" + std::to_string(i) + ".png")).string())));
    }
}

// The same harmonic block as above with the orders listed by phase, and no variable for the other
// magnitudes, whose pages must stay empty and not take harmonic variables for their own.
TEST_F(Ventana, OrdersByPhaseAndEmptyPages) {
    Listas l;
    // Overrides the 0 written by the constructor. It has to come before ventana(), which writes
    // the parameters from the headers.
    l.c[2].en(3, 1);
    for (int k = 0; k < 6; ++k)
        l.variable("H (site) s" + std::to_string(k), std::vector<double>(36, 1.0), 1, 3);
    for (int k = 0; k < 6; ++k)
        l.variable("THD (site) " + std::to_string(k), std::vector<double>(12, 2.0));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({0, 0, 2, 0});
    auto* armonicos = w->findChild<QTreeWidget*>(QStringLiteral("ListaArmonicos"));
    ASSERT_EQ(armonicos->topLevelItemCount(), 12);
    // Rows 0 to 2 are now orders 2, 3 and 4 of phase 1, so row 1 is order 3 and row 3 starts phase
    // 2 again at order 2.
    EXPECT_EQ(armonicos->topLevelItem(1)->text(0), QStringLiteral("site (Harmonic 3 Vn Phase 1)"));
    EXPECT_EQ(armonicos->topLevelItem(3)->text(0), QStringLiteral("site (Harmonic 2 Vn Phase 2)"));
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("Lista"))->topLevelItemCount(), 0);
}

TEST_F(Ventana, NavigationMovesThePeriod) {
    Listas l;
    // From 00:00 to 01:59 with code 4 gives two periods of one hour.
    for (auto& x : l.c)
        fxtest::limites(x, T(2006, 3, 1), T(2006, 3, 1, 1, 59), 4);
    // The record stamped 01:00 is the last of the 230 values. Whichever hour takes it, the first
    // hour holds 230 alone and passes, and the second is left with at least five records at 100
    // and fails.
    l.variable("V1 (L1)", {230, 230, 230, 230, 230, 230, 100, 100, 100, 100, 100, 100});
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({1, 0, 0, 0});
    auto* tension = w->findChild<QTreeWidget*>(QStringLiteral("Lista"));
    EXPECT_EQ(w->Estudio.NumPeriodos, 2);
    ASSERT_EQ(tension->topLevelItemCount(), 1);
    // The first hour is current after construction, so the row shows the state of a passing
    // voltage.
    EXPECT_EQ(tension->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 4);
    auto* next = w->findChild<QToolButton*>(QStringLiteral("Next"));
    auto* previous = w->findChild<QToolButton*>(QStringLiteral("Previous"));
    EXPECT_FALSE(next->isEnabled()); // the Results page shows every period
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    // The step recalculates the list in place: the row count stays at one and the state of the row
    // turns from 4 to 5.
    next->click();
    EXPECT_EQ(w->Estudio.PeriodoActual, 1);
    EXPECT_EQ(tension->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 5);
    // PeriodoActual counts from 0 and the label from 1, so period 1 reads as 2 of 2. On the last
    // period the way forward is closed and the way back is open.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LActual"))->text(),
              QStringLiteral("Hour [2/2]: 1, March, 2006 01:00:00"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    // The failing second hour is listed on the Results page.
    auto* resultados = w->findChild<QTreeWidget*>(QStringLiteral("ListaResultados"));
    ASSERT_EQ(resultados->topLevelItemCount(), 1);
    // The number in the last brackets counts from 1. The row is later turned back into a period by
    // reading it, so its form matters beyond the display.
    EXPECT_EQ(resultados->topLevelItem(0)->text(1), QStringLiteral("Hour: 1, March, 2006 01:00:00 (2)"));
}

TEST_F(Ventana, ADamagedFilterFileIsToldOnce) {
    fxtest::escribirDatos(kFicheroFiltros, "A\r\n1,5\r\n"); // the file ends inside a filter it skips
    // The recorder is in place before the window is built, so that a message raised during
    // construction is counted as well.
    fx::messages::Recorder mensajes;
    Listas l;
    for (auto& x : l.c)
        fxtest::limites(x, T(2006, 3, 1), T(2006, 3, 1, 1, 59), 4);
    l.variable("V1 (L1)", std::vector<double>(12, 230));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({1, 0, 0, 0});
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    // Both steps calculate a period again, which would be a fresh occasion to complain about the
    // same file. The count of one message below covers construction, the step forward and the step
    // back.
    w->findChild<QToolButton*>(QStringLiteral("Next"))->click();
    w->findChild<QToolButton*>(QStringLiteral("Previous"))->click();
    EXPECT_EQ(w->Estudio.PeriodoActual, 0);
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "Norm file is missing or incorrect");
    // The Plugin fixture does not remove the filter file in its SetUp, so it must not be left
    // behind for its tests.
    fxtest::borrarDatos(kFicheroFiltros);
}

// A study object that notes what the window's grouping buttons ask of it.
class CalidadFalsa : public DrivFlexBasico {
public:
    // Command 1234 is registered because the window sends it to its study object when it closes;
    // without the service there would be nothing for GestionarEncuesta to count.
    CalidadFalsa() { EntrarServicio(1234, "", "", 4, 1); }
    // Counts the closing notice and answers 0 to any command.
    int GestionarEncuesta(int codigo, Comando*, TValorMultiple*) override {
        if (codigo == 1234) ++cerrada;
        return 0;
    }
    int cerrada = 0;
    using DrivFlexBasico::SetProperty;
    // Notes page, property and value in the order asked and answers 1, which the window takes as a
    // change made. Overriding one overload would hide the others of the base class, which is why
    // the using declaration stands before it.
    int SetProperty(int pagina, int propiedad, int valor) override {
        pedidos.push_back({pagina, propiedad, valor});
        return 1;
    }
    // Counts the saves, to be compared with the number of requests: a grouping change is to be
    // saved once.
    void SalvarVariables() override { ++salvadas; }
    std::vector<std::vector<int>> pedidos;
    int salvadas = 0;
};

// The button named Group goes to a finer division and Ungroup to a coarser one. The codes run from
// coarse to fine as 5, 0, 1, 2, 3, 4, with 5 for no grouping and 4 for hours, so Group is disabled
// at 4 and Ungroup at 5.
TEST_F(Ventana, GroupingButtonsAskTheStudyObject) {
    struct Caso {
        int codigo;
        bool group, ungroup;
        const char* hintGroup;
        const char* hintUngroup;
        // The grouping code each button should ask for, or -1 where the button is disabled and
        // must ask for nothing.
        int trasGroup, trasUngroup;
    };
    // Each row gives the starting code, the state and hint of both buttons and the two requests.
    // From 2, for example, Group asks for 3 (days) and Ungroup for 1 (months).
    const Caso casos[] = {
        {5, true, false, "Divide by Year", "", 0, -1},
        {0, true, true, "Divide by Months", "No group", 1, 5},
        {2, true, true, "Divide by Days", "Group by Months", 3, 1},
        {4, false, true, "", "Group by Days", -1, 3},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.codigo);
        Listas l;
        // Entry 20 of a header holds the grouping code, and it is set alike in all four
        // magnitudes.
        for (auto& x : l.c)
            x.en(20, k.codigo);
        l.variable("V1 (L1)", std::vector<double>(12, 230));
        // Declared before the window, which is given its address and tells it about its closing,
        // so that it is still alive when the window is destroyed.
        CalidadFalsa calidad;
        // The steps of Listas::ventana() are repeated here because that helper passes no study
        // object. One triplet needs one entry of record stamps.
        fxtest::parametros(l.m, l.c, {1, 0, 0, 0});
        const std::vector<TTiempo> t = fxtest::serie(T(2006, 3, 1, 0, 10), 600, 12);
        l.m.TiemposRegistro.EntrarValor(t.data(), sizeof(TTiempo), 12, TIPO_TIEMPO);
        TWMiCalidadTension w(nullptr, &calidad, &l.m.Valores, &l.m.Tiempos, &l.m.TiemposRegistro,
                             &l.m.Unidades, &l.m.Nombres, &l.m.Definiciones, &l.m.Decimales,
                             &l.m.MarcasRegistro, &l.m.Parametros);
        // The window lives on the stack and must not delete itself.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        auto* g = w.findChild<QToolButton*>(QStringLiteral("Group"));
        auto* u = w.findChild<QToolButton*>(QStringLiteral("Ungroup"));
        EXPECT_EQ(g->isEnabled(), k.group);
        EXPECT_EQ(u->isEnabled(), k.ungroup);
        EXPECT_EQ(g->toolTip(), QString::fromLatin1(k.hintGroup));
        EXPECT_EQ(u->toolTip(), QString::fromLatin1(k.hintUngroup));
        // Clicking a disabled Qt button does nothing, so both can be clicked in every case. The
        // fake study only notes the request and leaves the grouping alone, so Ungroup still starts
        // from the code of the case.
        g->click();
        u->click();
        std::vector<std::vector<int>> esperado;
        // Page 0, property 2 is the grouping, the same property that the plug-in test sets on the
        // real study object.
        if (k.trasGroup >= 0) esperado.push_back({0, 2, k.trasGroup});
        if (k.trasUngroup >= 0) esperado.push_back({0, 2, k.trasUngroup});
        EXPECT_EQ(calidad.pedidos, esperado);
        EXPECT_EQ(calidad.salvadas, static_cast<int>(esperado.size()));
    }
}

// The fast buttons move by a step kept in the user's settings, and must stop at the first and last
// period when the step would go past them.
TEST_F(Ventana, TheLargeStep) {
    Listas l;
    for (auto& x : l.c)
        fxtest::limites(x, T(2006, 3, 1), T(2006, 3, 5, 3), 4); // 100 hours
    // A hundred hours of six ten-minute records.
    l.variable("V1 (L1)", std::vector<double>(600, 230));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({1, 0, 0, 0});
    ASSERT_EQ(w->Estudio.NumPeriodos, 100);
    const fx::settings::Key k =
        fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    EXPECT_EQ(k.readDword("PASOSCALIDAD"), 10);
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    auto* rapido = w->findChild<QToolButton*>(QStringLiteral("NextRudo"));
    // Ten periods on from 95 would be 105, so the move ends at 99, the last index of 100 periods.
    w->Estudio.PeriodoActual = 95;
    // The test writes PeriodoActual directly, so the buttons still show the state of the former
    // period. They are brought up to date by hand, since a click on a disabled button would be
    // lost.
    w->HabilitarIntervalos();
    rapido->click();
    EXPECT_EQ(w->Estudio.PeriodoActual, 99);
    // Ten back from 3 would be -7, so the move ends at 0.
    w->Estudio.PeriodoActual = 3;
    w->HabilitarIntervalos();
    w->findChild<QToolButton*>(QStringLiteral("PreviousRudo"))->click();
    EXPECT_EQ(w->Estudio.PeriodoActual, 0);
    // 999 is the largest step accepted: it reaches the hint and the settings at once. The 1000
    // after it is refused and leaves the former step in place, while an empty text counts as 0.
    w->SetPaso("999");
    EXPECT_EQ(rapido->toolTip(), QStringLiteral("Fast go forward (+999)"));
    EXPECT_EQ(k.readDword("PASOSCALIDAD"), 999);
    w->SetPaso("1000");
    EXPECT_EQ(w->DamePaso(), 999);
    w->SetPaso("");
    EXPECT_EQ(w->DamePaso(), 0);
}

// Follows the lifetime of what surrounds the window: the picture file, the references to the study
// object and the configuration viewers. The order of the closing steps is part of the test.
TEST_F(Ventana, PictureConfigurationAndClosing) {
    Listas l;
    l.variable("V1 (L1)", std::vector<double>(12, 230));
    // On the heap because its end is decided by the reference count: the test deletes it by hand
    // once DecRef says that no reference is left.
    auto* calidad = new CalidadFalsa;
    fxtest::parametros(l.m, l.c, {1, 0, 0, 0});
    const std::vector<TTiempo> t = fxtest::serie(T(2006, 3, 1, 0, 10), 600, 12);
    l.m.TiemposRegistro.EntrarValor(t.data(), sizeof(TTiempo), 12, TIPO_TIEMPO);
    auto w = std::make_unique<TWMiCalidadTension>(
        nullptr, calidad, &l.m.Valores, &l.m.Tiempos, &l.m.TiemposRegistro, &l.m.Unidades, &l.m.Nombres,
        &l.m.Definiciones, &l.m.Decimales, &l.m.MarcasRegistro, &l.m.Parametros);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(500, 300);

    const std::filesystem::path bmp = programa_.path() / "picture.BMP";
    ASSERT_TRUE(w->CopiarImagen(0, bmp.string()));
    const fxtest::Bytes b = fxtest::readFile(bmp);
    // A BMP begins with a 14-byte file header and a 40-byte information header, 54 in all, so a
    // longer file has pixels too.
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // The folder does not exist, so the copy reports failure through its result.
    EXPECT_FALSE(w->CopiarImagen(0, (programa_.path() / "no" / "such.BMP").string()));

    // Two references handed out, two given back.
    auto* a = static_cast<DrivFlex*>(w->DameCalidad());
    auto* b2 = static_cast<DrivFlex*>(w->DameCalidad());
    EXPECT_EQ(a, calidad);
    // Each call of DameCalidad() added a reference, so giving these two back must not bring the
    // count to its end.
    EXPECT_FALSE(a->DecRef());
    EXPECT_FALSE(b2->DecRef());

    // Two configuration viewers, both gone with the window.
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    // Marks the objects alive at this point, so that the checks below see only what the two
    // configuration calls create.
    const fxtest::LiveObjects marca;
    w->configurar1Click();
    w->configurar1Click();
    EXPECT_EQ(marca.alive().size(), 2u);
    // Closing alone must take both viewers away and notify the study object. The checks come
    // before w.reset(), so that they cannot be satisfied by the destructor.
    w->close();
    EXPECT_TRUE(marca.alive().empty());
    EXPECT_EQ(calidad->cerrada, 1);
    w.reset();
    // With the window gone this is the last reference. DecRef answers true without deleting the
    // object, so the delete that follows is needed.
    EXPECT_TRUE(calidad->DecRef());
    delete calidad;
}

// Prints the Voltage page to a PDF and reads it back with poppler's tools: the parameters and rows
// must be there, the failing row marked with "(*)", and nothing of the magnitudes that are not on
// the current page.
TEST_F(Ventana, PrintedReport) {
    if (!fxtest::havePeer("pdftotext")) GTEST_SKIP() << "no pdftotext";
    Listas l;
    l.variable("V1 (L1)", std::vector<double>(12, 230));
    l.variable("V2 (L2)", std::vector<double>(12, 100));
    l.variable("V3 (L3)", std::vector<double>(12, -9999.9));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({3, 0, 0, 0});
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screens";
    std::filesystem::create_directories(carpeta);
    const std::filesystem::path pdf = carpeta / "TWMiCalidadTension_report.pdf";
    {
        // The printer has its own block so that it is destroyed, and the PDF finished, before
        // another program reads the file.
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf.string()));
        w->ImprimirEn(impresora);
    }
    std::string texto;
    // The layout option keeps a row's cells on one line, so that the mark and the name can be
    // found as one text.
    ASSERT_EQ(fxtest::run("pdftotext -layout '" + pdf.string() + "' -", &texto), 0);
    for (const char* esperado : {"Quality calculations", "Voltage quality", "% Of voltage to OK = 95",
                                 "Nominal voltage = 230.0", "Variable", "V1 (L1)", "(*) V2 (L2)"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    EXPECT_EQ(texto.find("Flicker quality"), std::string::npos);
    // One page, numbered of one, titled as the window.
    std::string pie = texto.substr(0, texto.find_last_not_of(" \n\f") + 1);
    pie = pie.substr(pie.find_last_of('\n') + 1);
    pie.erase(std::remove(pie.begin(), pie.end(), ' '), pie.end());
    EXPECT_EQ(pie, "1/1") << texto;
    std::string info;
    ASSERT_EQ(fxtest::run("pdfinfo '" + pdf.string() + "'", &info), 0);
    // The line end after the title rules out a longer title that merely starts with the window's.
    EXPECT_NE(info.find(w->windowTitle().toStdString() + "\n"), std::string::npos) << info;
}

namespace {

using Palabra = fxtest::PdfWord;

// The words of the PDF with their boxes in points, with y growing down the page.
std::vector<Palabra> palabras(const std::string& pdf) { return fxtest::pdfWords(pdf); }

} // namespace

// Names and headings longer than the list's default column widths: on paper every text stays in its own cell,
// no word printed over another, the widths following the texts.
TEST_F(Ventana, PrintedReportKeepsEveryTextInsideItsCell) {
    if (!fxtest::havePeer("pdftotext") || !fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "no poppler-utils";
    Listas l;
    l.variable("Voltage (Phase 1)", std::vector<double>(12, 230));
    l.variable("Voltage (Phase 2)", std::vector<double>(12, 199));
    l.variable("Voltage (Phase 3)", std::vector<double>(12, 231.5));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({3, 0, 0, 0});
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    auto* lista = w->findChild<QTreeWidget*>(QStringLiteral("Lista"));
    // The list fits its contents on first show: no column is narrower than the default, none cuts its name.
    for (int c = 0; c < lista->columnCount(); ++c)
        ASSERT_GE(lista->columnWidth(c), lista->header()->defaultSectionSize()) << c;
    EXPECT_GE(lista->columnWidth(0), lista->fontMetrics().horizontalAdvance(lista->topLevelItem(0)->text(0)));
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screens";
    std::filesystem::create_directories(carpeta);
    const std::filesystem::path pdf = carpeta / "TWMiCalidadTension_cells.pdf";
    {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf.string()));
        w->ImprimirEn(impresora);
    }
    // The picture of the first page is not read by this test; it is left among the screenshots to
    // be looked at.
    ASSERT_EQ(fxtest::run("pdftoppm -r 100 -png -f 1 -singlefile '" + pdf.string() + "' '" +
                          (carpeta / "TWMiCalidadTension_cells").string() + "'"),
              0);
    const std::vector<Palabra> p = palabras(pdf.string());
    ASSERT_FALSE(p.empty());
    int cruces = 0;
    // Compares each pair of words once. Two boxes cross when they overlap both across and down.
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j) {
            const Palabra &a = p[i], &b = p[j];
            // Half a point of overlap is tolerated, as neighbouring boxes may touch. With a.x1 at
            // 100 and b.x0 at 99.7 the test 99.7 < 99.5 is false, so the pair does not count.
            const bool seCruzan = a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5 && b.y0 < a.y1 - 0.5;
            if (seCruzan) {
                ++cruces;
                ADD_FAILURE() << "'" << a.text << "' over '" << b.text << "'";
            }
        }
    EXPECT_EQ(cruces, 0);
    // Every name whole: the list's 100-pixel default would have given the first column less than the name.
    int nombres = 0;
    // The words are split at spaces, so each of the three names yields one "(Phase". A name cut
    // before that word would lower the count.
    for (const Palabra& x : p)
        nombres += x.text == "(Phase";
    EXPECT_EQ(nombres, 3);
    std::string texto;
    ASSERT_EQ(fxtest::run("pdftotext -layout '" + pdf.string() + "' -", &texto), 0);
    EXPECT_NE(texto.find("(*) Voltage (Phase 2)"), std::string::npos) << texto;
}

// Recordings of long names in a window the user widened: on paper a caption that does not fit its share of the
// page wraps within its row, so that every word, the phase at its end too, stands whole inside its frame on the
// page as poppler draws it.
TEST_F(Ventana, PrintedReportWrapsLongCaptionsWithinTheirFrames) {
    if (!fxtest::havePeer("pdftotext") || !fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "no poppler-utils";
    // Ends in an open "Phase " to which each variable adds its digit and bracket. The part that
    // tells the three names apart is thus at the very end, the first to be lost if a caption is
    // cut.
    const std::string largo = "recording-of-the-substation-north-feeder-january-2024.std (Voltage: Phase ";
    Listas l;
    // Phase 2 at 199 fails its limits, so the failing row, with its mark before the name, is
    // printed as well.
    for (int fase = 1; fase <= 3; ++fase)
        l.variable(largo + std::to_string(fase) + ")", std::vector<double>(12, fase == 2 ? 199 : 230));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({3, 0, 0, 0});
    w->resize(1600, 500);
    // Shown after the resize so that the columns have the widths of a wide window when the report
    // takes its shares of the page from them.
    w->show();
    QApplication::processEvents();
    // Beside the pictures, for a reader to look at.
    const std::filesystem::path d = std::filesystem::path(FXTEST_BUILD_DIR) / "screens";
    std::filesystem::create_directories(d);
    // Voltage first, then Results. The PDF has the page index in its name, but the rendered
    // picture is overwritten in each pass and so has to be read within it.
    for (int pestanya : {1, 0}) {
        SCOPED_TRACE(pestanya);
        w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(pestanya);
        const std::string pdf = (d / ("TWMiCalidadTension_wrapped" + std::to_string(pestanya) + ".pdf")).string();
        {
            QPrinter impresora(QPrinter::HighResolution);
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(QString::fromStdString(pdf));
            w->ImprimirEn(impresora);
        }
        // The font may join "fi" and "fl" into single characters. They are taken apart again
        // below, otherwise a word such as "file" would not equal the word from the list.
        std::vector<Palabra> p = palabras(pdf);
        ASSERT_FALSE(p.empty());
        for (Palabra& x : p) // the letters of the font's ligatures
            x.text = QString::fromStdString(x.text)
                          .replace(QChar(0xFB01), QStringLiteral("fi"))
                          .replace(QChar(0xFB02), QStringLiteral("fl"))
                          .toStdString();
        // Every word of every heading and cell of the list printed, whole: poppler leaves out what a frame cuts.
        auto* lista = w->findChild<QTreeWidget*>(pestanya == 0 ? QStringLiteral("ListaResultados")
                                                               : QStringLiteral("Lista"));
        // The headings are treated as a first row, so headings and cells go through the same
        // search.
        std::vector<QTreeWidgetItem*> filas{lista->headerItem()};
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            filas.push_back(lista->topLevelItem(i));
        for (QTreeWidgetItem* fila : filas)
            for (int c = 0; c < lista->columnCount(); ++c)
                for (const QString& palabra : fila->text(c).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    EXPECT_TRUE(std::any_of(p.begin(), p.end(),
                                            [&](const Palabra& x) { return x.text == palabra.toStdString(); }))
                        << palabra.toStdString();
        // The search above is content with one occurrence anywhere. Counting the ends of the names
        // exactly once shows that each of the three captions reached its end.
        if (pestanya == 1) {
            for (const char* fin : {"1)", "2)", "3)"})
                EXPECT_EQ(std::count_if(p.begin(), p.end(), [&](const Palabra& x) { return x.text == fin; }), 1)
                    << fin;
        }
        constexpr int kPuntos = 100; // dots per inch of the rendered page
        ASSERT_EQ(fxtest::run("pdftoppm -r " + std::to_string(kPuntos) + " -png -f 1 -singlefile '" + pdf + "' '" +
                              (d / "TWMiCalidadTension_wrapped").string() + "'"),
                  0);
        const QImage pagina(QString::fromStdString((d / "TWMiCalidadTension_wrapped.png").string()));
        ASSERT_FALSE(pagina.isNull());
        // Points are 1/72 of an inch, so at 100 dots per inch 72 points become 100 pixels.
        auto px = [](double pt) { return static_cast<int>(pt * kPuntos / 72.0); };
        // Dark means a grey below the middle of the range. A place outside the picture counts as
        // light, so a word near the edge cannot be taken for one with a line through it.
        auto oscuro = [&](int x, int y) { return pagina.valid(x, y) && qGray(pagina.pixel(x, y)) < 128; };
        // A frame line through a word runs dark from above the word to below it.
        for (const Palabra& x : p) {
            // The expression gives nine tenths of the page height in points. On a page of 1169
            // pixels that is 72 * 1169 / 100 * 0.9, about 757, and words starting lower are
            // skipped.
            if (x.y0 > 72.0 * pagina.height() / kPuntos * 0.9) continue; // the page number
            // Two pixels are left out at each side, since a frame line may stand right beside a
            // word without cutting it.
            for (int col = px(x.x0) + 2; col <= px(x.x1) - 2; ++col) {
                bool linea = true;
                // The column is followed from two pixels above the word to two below. A letter's
                // stroke ends within the box and is broken by light pixels there, while a frame
                // line goes on.
                for (int y = px(x.y0) - 2; y <= px(x.y1) + 2 && linea; ++y)
                    linea = oscuro(col, y);
                EXPECT_FALSE(linea) << "'" << x.text << "' is cut by a frame at x " << col;
                // One failure per word is enough; a thick line would otherwise be told once per
                // pixel column.
                if (linea) break;
            }
        }
    }
}

// "Pages from 2 to 3" of a report of many pages: those two pages alone, numbered as in the whole report.
TEST_F(Ventana, PrintedReportKeepsThePageRangeChosen) {
    if (!fxtest::havePeer("pdftotext")) GTEST_SKIP() << "no pdftotext";
    Listas l;
    for (int i = 0; i < 150; ++i)
        l.variable("V" + std::to_string(i) + " (L1)", std::vector<double>(12, 230));
    // One triplet per variable, so the list has 150 rows, enough for a report of at least four
    // pages.
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({150, 0, 0, 0});
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    fxtest::TempDir d;
    // Prints the current page into the given file and returns its text. A first page of 0 leaves
    // the printer's range alone and prints the whole report.
    auto imprimir = [&](const std::string& pdf, int desde, int hasta) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf));
        if (desde > 0) {
            impresora.setPrintRange(QPrinter::PageRange);
            impresora.setFromTo(desde, hasta);
        }
        w->ImprimirEn(impresora);
        std::string texto;
        EXPECT_EQ(fxtest::run("pdftotext -layout '" + pdf + "' -", &texto), 0);
        return texto;
    };
    const std::string todo = imprimir((d / "all.pdf").string(), 0, 0);
    // pdftotext ends each page with a form feed, so counting them counts the pages.
    const auto paginas = std::count(todo.begin(), todo.end(), '\f');
    // At least four pages are needed for the test to mean something: pages 2 and 3 must be neither
    // the first nor the last.
    ASSERT_GE(paginas, 4) << todo;
    const std::string parte = imprimir((d / "range.pdf").string(), 2, 3);
    EXPECT_EQ(std::count(parte.begin(), parte.end(), '\f'), 2) << parte;
    // pdftotext may close up the spaces of "n / N".
    auto numero = [&](int n) {
        // Looks for the page number over the total of the whole report, not of the two pages
        // printed. The blanks required around it keep "12 / 4" from being taken for "2 / 4".
        return QRegularExpression(QStringLiteral("(^|\\s)%1\\s*/\\s*%2(\\s|$)").arg(n).arg(paginas))
            .match(QString::fromStdString(parte))
            .hasMatch();
    };
    EXPECT_TRUE(numero(2)) << parte;
    EXPECT_TRUE(numero(3)) << parte;
    EXPECT_FALSE(numero(1)) << parte;
    EXPECT_FALSE(numero(4)) << parte;
    // The rows of pages 2 and 3 and no others: the first and the last rows are on pages 1 and the last.
    EXPECT_EQ(parte.find("V0 (L1)"), std::string::npos);
    EXPECT_EQ(parte.find("V149 (L1)"), std::string::npos);
    // The control for the line before: the last row does appear in the full report, so its absence
    // from the range is due to the range.
    EXPECT_NE(todo.find("V149 (L1)"), std::string::npos);
}

// A report into a folder that does not exist yet makes it; one whose folder cannot be made says so.
TEST_F(Ventana, PrintedReportIntoAMissingFolder) {
    Listas l;
    l.variable("V1 (L1)", std::vector<double>(12, 230));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({1, 0, 0, 0});
    fxtest::TempDir d;
    fx::messages::Recorder mensajes;
    // Neither of the two folders exists, so the printing has to make more than one level.
    const std::filesystem::path nuevo = d / "reports" / "2006" / "study.pdf";
    {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(nuevo.string()));
        w->ImprimirEn(impresora);
    }
    EXPECT_TRUE(mensajes.messages.empty());
    // A size over a thousand bytes tells a written report from a file that was merely created.
    EXPECT_GT(std::filesystem::file_size(nuevo), 1000u);
    // An ordinary file takes the name that the folder would need, so the folder cannot be created
    // whatever the rights of the user.
    fxtest::writeText(d / "ocupado", "x");
    const std::string imposible = (d / "ocupado" / "study.pdf").string();
    {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(imposible));
        w->ImprimirEn(impresora);
    }
    // The recorder has been active since before the first print, so this one message belongs to
    // the second.
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "Cannot write the file " + imposible);
    EXPECT_EQ(mensajes.messages[0].caption, "Error");
}

// --- Text export and drill-down into the value windows
// ------------------------------------------------------------------------------

TEST_F(Ventana, ExportOfTheVoltagePage) {
    Listas l;
    l.variable("S (L1)", std::vector<double>(12, 230.25), 2);
    // The name holds an accented letter as one Latin-1 byte. The exported text is compared with
    // the same byte, so the export must not turn it into UTF-8.
    l.variable("Tensi\xF3n (L2)", std::vector<double>(12, 100));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({2, 0, 0, 0});
    auto* tension = w->findChild<QTreeWidget*>(QStringLiteral("Lista"));
    fxtest::TempDir d;
    const std::filesystem::path f = d / "page.txt";
    // The file already has a line, to show that the export replaces the content and does not add
    // to it.
    fxtest::writeText(f, "an older and longer file\r\n");
    ASSERT_TRUE(w->GuardarLista(tension, QString::fromStdString(f.string()), ';', ','));
    // The decimal mark is the one passed in, and the decimals follow each variable: two for the
    // first, "230,25", and one for the second, "100,0". The failing row keeps its "(*)" mark in
    // the file.
    EXPECT_EQ(fxtest::readText(f), "Variable;Maximum voltage;Minimum voltage;Average voltage;% Of voltage OK;Value of 95%\r\n"
                                   "S (L1);230,25;230,25;230,25;100,00;230,25\r\n"
                                   "(*) Tensi\xF3n (L2);100,0;100,0;100,0;0,0;100,0\r\n");
    fx::messages::Recorder r;
    // The missing folder is not created here, unlike for the printed report: the export returns
    // false and names the file in one message.
    EXPECT_FALSE(w->GuardarLista(tension, QString::fromStdString((d / "no" / "page.txt").string()), ';', ','));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].text.find("page.txt"), std::string::npos);

    // Through the menu item: the format dialog (accepted here), then the save dialog.
    fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\EXPORTAR");
    // These settings choose the comma as separator and the point as decimal mark, which the format
    // dialog then offers; accepting it unchanged gives the commas expected below.
    k.writeDword("SEPARACION", 0);
    k.writeDword("DECIMAL", 1);
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    const std::filesystem::path g = d / "menu";
    // Replaces the question for the file name, which would otherwise wait for a user.
    fx::quality::ponerPedirFicheroTexto([&](QWidget*) { return QString::fromStdString(g.string()); });
    // The menu action does not return while the format dialog is open, so the click that accepts
    // it is queued beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        if (auto* m = qobject_cast<TExpMenu*>(QApplication::activeModalWidget()))
            m->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    w->findChild<QAction*>(QStringLiteral("GuardarTXT"))->trigger();
    // The replacement refers to a local path and must not outlive this test.
    fx::quality::ponerPedirFicheroTexto(nullptr);
    // The name given was "menu" without an extension, and the export added ".TXT".
    EXPECT_EQ(fxtest::readText(d / "menu.TXT").substr(0, 50), "Variable,Maximum voltage,Minimum voltage,Average v");
}

// Records what the result window opens.
struct Abierta {
    QString clase, titulo;
    QStringList cabeceras;
    int filas = -1;
};

// Hooks the window so that each value window it opens is noted in abiertas, which must live as
// long as the hook. With a name in captura it also saves a picture, where a later opening
// overwrites an earlier one. A second call replaces the hook, which is how a test changes the
// picture's name midway.
void registrar(TWMiCalidadTension& w, std::vector<Abierta>& abiertas, const char* captura = nullptr) {
    w.alAbrirValores = [&abiertas, captura](QDialog* d) {
        auto* v = qobject_cast<TWValores*>(d);
        ASSERT_NE(v, nullptr);
        Abierta a;
        a.clase = QString::fromLatin1(v->metaObject()->className());
        a.titulo = v->windowTitle();
        for (int c = 0; c < v->modelo().columnCount(); ++c)
            a.cabeceras << v->modelo().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        a.filas = v->modelo().rowCount();
        abiertas.push_back(a);
        if (captura) {
            v->resize(640, 420);
            v->show();
            QApplication::processEvents();
            const std::filesystem::path c = std::filesystem::path(FXTEST_BUILD_DIR) / "screens";
            std::filesystem::create_directories(c);
            EXPECT_TRUE(v->grab().save(QString::fromStdString((c / (std::string(captura) + ".png")).string())));
        }
    };
}

// Imitates a double click. The signal alone would not do: the handlers go by the selected row, so
// the item is made current first.
void doble(QTreeWidget* l, int fila) {
    QTreeWidgetItem* item = l->topLevelItem(fila);
    ASSERT_NE(item, nullptr);
    l->setCurrentItem(item);
    emit l->itemDoubleClicked(item, 0);
}

// The rows of one file open as one window with a column per phase, whichever of its rows is
// chosen. S has three phases and T two, so both the full and the short case are met.
TEST_F(Ventana, VoltageRowsOpenTheirFile) {
    Listas l;
    for (const char* n : {"S (L1)", "S (L2)", "S (L3)", "T (L1)", "T (L2)"})
        l.variable(n, std::vector<double>(12, 230));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({5, 0, 0, 0});
    std::vector<Abierta> abiertas;
    registrar(*w, abiertas, "TWValoresTension_drill");
    auto* tension = w->findChild<QTreeWidget*>(QStringLiteral("Lista"));
    ASSERT_EQ(tension->topLevelItemCount(), 5);
    w->ListaDblClick(); // nothing selected: nothing opens
    EXPECT_TRUE(abiertas.empty());
    // Row 1 is the second phase of S, yet the window starts at L1: the drill-down goes back to the
    // first row of the file.
    doble(tension, 1);
    doble(tension, 4);
    ASSERT_EQ(abiertas.size(), 2u);
    EXPECT_EQ(abiertas[0].clase, QStringLiteral("TWValoresTension"));
    EXPECT_EQ(abiertas[0].titulo, QStringLiteral("Values (S)"));
    EXPECT_EQ(abiertas[0].cabeceras, (QStringList{"Date", "L1", "L2", "L3"}));
    EXPECT_EQ(abiertas[0].filas, 12);
    // T has no third phase. The missing column is kept and headed "Data not found", and must not
    // be filled from another file.
    EXPECT_EQ(abiertas[1].cabeceras, (QStringList{"Date", "L1", "L2", "Data not found"}));
    // The Values command opens the same.
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    tension->setCurrentItem(tension->topLevelItem(0));
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("Valores1"))->isEnabled());
    w->findChild<QAction*>(QStringLiteral("Valores1"))->trigger();
    ASSERT_EQ(abiertas.size(), 3u);
    EXPECT_EQ(abiertas[2].titulo, QStringLiteral("Values (S)"));
}

// A value window opened from a row and saved as text through its TXT button: the file names the period its
// records are of before the headings, and reads back with Python's csv under every separator.
TEST_F(Ventana, TheValueWindowsExportSaysWhichPeriod) {
    Listas l;
    for (auto& x : l.c)
        fxtest::limites(x, T(2006, 3, 1), T(2006, 3, 1, 1, 59), 4); // by hours
    for (const char* n : {"S (L1)", "S (L2)", "S (L3)"})
        l.variable(n, std::vector<double>(12, 230.5));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({3, 0, 0, 0});
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    // Goes to the second hour, so that the exported period differs from the one the window starts
    // with.
    w->findChild<QToolButton*>(QStringLiteral("Next"))->click();
    const std::string periodo = "Hour [2/2]: 1, March, 2006 01:00:00";
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LActual"))->text().toStdString(), periodo);
    fxtest::TempDir d;
    struct Caso {
        int32_t separacion, caracter, decimal;
        const char* separador;
        std::string valor;
    };
    // The separator setting is 0 for a comma, 1 for a semicolon and 3 for the character given in
    // the next field. The decimal setting is 1 for a point and 0 for a comma. The comma separator
    // is paired with the point, since "230,5" would need quoting there.
    const Caso casos[] = {{0, 0, 1, ",", "230.5"}, {1, 0, 0, ";", "230,5"}, {3, '\t', 1, "\t", "230.5"},
                          {3, ' ', 0, " ", "230,5"}};
    fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\EXPORTAR");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.separador);
        k.writeDword("SEPARACION", c.separacion);
        k.writeDword("CARACTER", c.caracter);
        k.writeDword("DECIMAL", c.decimal);
        // The index of the case in the array, taken from the distance between pointers, gives each
        // case its own file.
        const std::filesystem::path f = d / ("valores" + std::to_string(&c - casos) + ".txt");
        fx::quality::ponerPedirFicheroTexto([&](QWidget*) { return QString::fromStdString(f.string()); });
        // The hook presses the export button of the value window as soon as it opens. The click on
        // the format dialog is queued before that, because the export does not return until the
        // dialog is closed.
        w->alAbrirValores = [](QDialog* v) {
            v->show();
            QTimer::singleShot(0, [] {
                if (auto* m = qobject_cast<TExpMenu*>(QApplication::activeModalWidget()))
                    m->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            });
            v->findChild<QToolButton*>(QStringLiteral("BExportar"))->click();
        };
        doble(w->findChild<QTreeWidget*>(QStringLiteral("Lista")), 0);
        fx::quality::ponerPedirFicheroTexto(nullptr);
        std::string leido;
        // The script reads the file with the separator of the case and prints one line per row,
        // its fields parted by the character 0x1F, which does not occur in the texts.
        ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                                  "/tests/views/quality/csv_filas.py '" + f.string() + "' '" + c.separador + "'",
                              &leido),
                  0);
        std::vector<std::vector<std::string>> filas;
        std::istringstream lineas(leido);
        for (std::string linea; std::getline(lineas, linea);) {
            filas.emplace_back();
            std::istringstream campos(linea);
            for (std::string campo; std::getline(campos, campo, '\x1f');) filas.back().push_back(campo);
            // getline does not deliver an empty field after the last separator, so it is added by
            // hand. The period row, a text and three empty fields, would otherwise count three
            // fields and not four.
            if (!linea.empty() && linea.back() == '\x1f') filas.back().emplace_back();
        }
        ASSERT_GE(filas.size(), 3u) << leido;
        EXPECT_EQ(filas[0], (std::vector<std::string>{periodo, "", "", ""}));
        EXPECT_EQ(filas[1], (std::vector<std::string>{"Date", "L1", "L2", "L3"}));
        // The first record of the second hour is the one stamped 01:00:00, so no record of the
        // first hour is exported.
        const std::string primera = TTiempo(2006, 3, 1, 1, 0, 0, -1).ObtTexto(' ', '.', 0, 0, -1);
        EXPECT_EQ(filas[2], (std::vector<std::string>{primera, c.valor, c.valor, c.valor}));
        for (const auto& f : filas) EXPECT_EQ(f.size(), 4u);
    }
    // Removes the settings written above, so that later tests do not inherit the last separator.
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").deleteSubKey("EXPORTAR");
}

// The row arithmetic behind the drill-down, checked without a window. These functions turn a row
// that was clicked into a file, a phase, an order or a period.
TEST_F(Ventana, RowHelpersOfTheDrillDown) {
    using namespace fx::quality;
    // Captions without " (" all belong to one file.
    EXPECT_EQ(NombreFichero("plain"), "");
    // From row 0 the first two names belong to the same nameless file and fill two phases. The
    // third belongs to file "c", so the phase is filled with the substitute text.
    EXPECT_EQ(DameFilasFases({"a", "b", "c (L1)"}, 0, "-"), (std::vector<std::string>{"a", "b", "-"}));
    // Row 2 is the third of file F. If it stands for variable 7, the file begins two variables
    // earlier, at 5.
    EXPECT_EQ(DameIndiceFichero({"F (L1)", "F (L2)", "F (L3)", "G (L1)"}, 2, 7), 5);
    EXPECT_EQ(DamePrimeraFila({3, 3, 3, 6}, 2), 0);
    // Row 3 has the same file name as the rows before it but starts a new set of phases, so it is
    // its own first row.
    EXPECT_EQ(PrimeraFilaFichero({"F (L1)", "F (L2)", "F (L3)", "F (L1)"}, {0, 1, 2, 3}, 3), 3);
    // Two groups of 2 orders: 9 rows each.
    const std::vector<int> g = {9, 9};
    struct Caso {
        int fila;
        int porOrden, porFase, fase1, fase2;
    };
    const Caso casos[] = {{0, 0, 0, 2, 4}, {3, 1, 3, 3, 5}, {5, 1, 5, 3, 5}, {6, 2, 6, 7, 8},
                          {9, 0, 0, 11, 13}, {12, 1, 3, 12, 14}, {17, 2, 8, 16, 17}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fila);
        EXPECT_EQ(DamePosicionArmonico(g, c.fila, false), c.porOrden);
        EXPECT_EQ(DamePosicionArmonico(g, c.fila, true), c.porFase);
        EXPECT_EQ(DameFilaFase(g, c.fila, 1), c.fase1);
        EXPECT_EQ(DameFilaFase(g, c.fila, 2), c.fase2);
    }
    // Two groups of nine end at row 17, so row 18 belongs to none.
    EXPECT_EQ(DameFilaFase(g, 18, 0), -1);
    // The factor brings a value to volts. A unit that is not a known one, such as "A", leaves the
    // value as it is.
    for (const auto& [u, f] : std::vector<std::pair<std::string, double>>{
             {"V", 1}, {"mV", 0.001}, {"kV", 1000}, {"uV", 0.000001}, {"MV", 1000000}, {"A", 1}})
        EXPECT_EQ(FactorUnidad(u), f) << u;
    // The number in brackets counts from 1 and the result from 0, and the second argument is the
    // highest index allowed. So "(2)" gives 1, while "(3)", "(0)" and a text without brackets give
    // -1.
    EXPECT_EQ(IntervaloDeFila("Hour: 1 (2)", 1), 1);
    EXPECT_EQ(IntervaloDeFila("Hour: 1 (3)", 1), -1);
    EXPECT_EQ(IntervaloDeFila("Hour: 1 (0)", 1), -1);
    EXPECT_EQ(IntervaloDeFila("All file is correct", 1), -1);
    // The answers belong to pages 1 to 5 in order. The first "No" is the second answer, hence page
    // 2; with no "No" at all the page is 1.
    EXPECT_EQ(PaginaDeFila({"Yes", "No", "No", "Yes", "Yes"}, "No"), 2);
    EXPECT_EQ(PaginaDeFila({"Yes", "Yes", "Yes", "Yes", "Yes"}, "No"), 1);
}

// Some recordings stamp a record at its end. Its interval must then be found from the stamp moved
// back by one record, and the range the drill-down shows has to agree with the one the study
// judged.
TEST_F(Ventana, RecordRangeOfEndStamps) {
    Listas l;
    for (auto& x : l.c)
        fxtest::limites(x, T(2006, 3, 1, 0, 10), T(2006, 3, 1, 2, 0), 4); // the first and last record ends
    // The variable is built by hand because Listas::variable() has no way to mark its stamps as
    // ends of records.
    Variable v;
    v.tiempos = fxtest::serie(T(2006, 3, 1, 0, 10), 600, 12); // 00:10 .. 02:00, each the end of its record
    v.valores = std::vector<double>(12, 230);
    v.finIntervalo = 1;
    fxtest::anadir(l.m, v);
    l.m.Nombres.EntrarValor("S (L1)", 1, 7, TIPO_TEXTO);
    const int32_t dec = 1;
    l.m.Decimales.EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({1, 0, 0, 0});
    // The range of each interval is the one the study judged, on stamps moved back one record.
    int hallados = 0;
    for (int p = 0; p <= w->Estudio.UltimoPeriodo; ++p) {
        SCOPED_TRACE(p);
        w->Estudio.PeriodoActual = p;
        int a = -1, b = -1;
        const bool hay = fx::quality::DameRegistrosIntervalo(w->Estudio, kTension, 0, w->Estudio.Tiempos, 0, a, b);
        int32_t veredicto = 0;
        double x[5];
        int posicion = 0;
        // Both ways of finding the interval must agree even where there are no records, which is
        // why this comes before the loop skips such a period.
        EXPECT_EQ(hay, w->Estudio.CalcularTension(0, p, veredicto, x[0], x[1], x[2], x[3], x[4], posicion));
        if (!hay) continue;
        // The position returned by the study is the last record of the range, not the first.
        EXPECT_EQ(b, posicion);
        if (a == 0) { EXPECT_EQ(b, 5); } // the record ending at 01:00 belongs to the first hour
        if (a == 6) { EXPECT_EQ(b, 11); }
        ++hallados;
    }
    // Guards against a loop that found no interval and so checked nothing.
    EXPECT_EQ(hallados, 2);
    int a = -1, b = -1;
    TValorMultiple vacia;
    const TTiempo* nada = nullptr;
    // An entry with no stamps at all. The range function must answer false for it and leave both
    // limits as they were.
    vacia.EntrarValor(nada, sizeof(TTiempo), 0, TIPO_TIEMPO);
    EXPECT_FALSE(fx::quality::DameRegistrosIntervalo(w->Estudio, kTension, 0, vacia, 0, a, b));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
}

// A double click on a summary row goes to its period and to the page of the first magnitude that
// failed. The window has two hours; its own summary rows are replaced by hand-made ones.
TEST_F(Ventana, ResultsRowGoesToItsInterval) {
    Listas l;
    for (auto& x : l.c)
        fxtest::limites(x, T(2006, 3, 1), T(2006, 3, 1, 1, 59), 4);
    l.variable("V1 (L1)", std::vector<double>(12, 230));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({1, 0, 0, 0});
    auto* resultados = w->findChild<QTreeWidget*>(QStringLiteral("ListaResultados"));
    auto* paginas = w->findChild<QTabWidget*>(QStringLiteral("Paginas"));
    struct Caso {
        QStringList fila;
        int periodo, pagina;
    };
    // The order of the cases matters. The first moves to period 1 and the second back to 0, so the
    // two unusable rows after them can show that neither period nor page changes.
    const Caso casos[] = {
        {{"x", "Hour: 1 (2)", "Yes", "No", "Yes", "Yes", "Yes"}, 1, 2},
        {{"x", "Hour: 0 (1)", "Yes", "Yes", "Yes", "Yes", "Yes"}, 0, 1},
        {{"x", "Hour: 1 (9)", "No", "No", "No", "No", "No"}, 0, 0}, // no such interval: nothing changes
        {{"x", "Hour: 1 (2", "No", "No", "No", "No", "No"}, 0, 0},  // no ")"
        {{"x", "Hour: 1 (2)", "Yes", "Yes", "Yes", "Yes", "No"}, 1, 5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fila.join(QLatin1Char('|')).toStdString());
        // Clearing also deletes the item of the former case, so each case works with a single row.
        resultados->clear();
        auto* item = new QTreeWidgetItem(resultados, c.fila);
        // Starts on the Results page, so that a page change can be told from none.
        paginas->setCurrentIndex(0);
        doble(resultados, resultados->indexOfTopLevelItem(item));
        EXPECT_EQ(w->Estudio.PeriodoActual, c.periodo);
        EXPECT_EQ(paginas->currentIndex(), c.pagina);
    }
}

TEST_F(Ventana, HarmonicRowsByPhaseOpenTheirGroup) {
    Listas l;
    l.c[2].en(3, 1);
    // Two harmonic blocks, to check that a row of the second opens its own variables. Each block
    // counts two triplets, hence the 4 below.
    for (const char* sitio : {"site", "other"}) {
        for (int k = 0; k < 6; ++k)
            l.variable(std::string("H (") + sitio + ") s" + std::to_string(k), std::vector<double>(36, 1.0), 1, 3);
        for (int k = 0; k < 6; ++k)
            l.variable(std::string("THD (") + sitio + ") " + std::to_string(k), std::vector<double>(12, 2.0));
    }
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({0, 0, 4, 0});
    std::vector<Abierta> abiertas;
    registrar(*w, abiertas, "TWValoresArmonicos");
    auto* armonicos = w->findChild<QTreeWidget*>(QStringLiteral("ListaArmonicos"));
    ASSERT_EQ(armonicos->topLevelItemCount(), 24);
    // The second block starts at row 12, with order 2 of phase 1. Row 16 is its fifth row, order 3
    // of phase 2, and opens order 3 for the three phases. Row 23 is its last THD row.
    doble(armonicos, 12);
    doble(armonicos, 16);
    doble(armonicos, 23);
    ASSERT_EQ(abiertas.size(), 3u);
    EXPECT_EQ(abiertas[0].titulo, QStringLiteral("Values (other)"));
    EXPECT_EQ(abiertas[0].cabeceras, (QStringList{"Date", "Harmonic 2 Vn Phase 1", "Harmonic 2 Vn Phase 2",
                                                  "Harmonic 2 Vn Phase 3"}));
    EXPECT_EQ(abiertas[0].filas, 12);
    EXPECT_EQ(abiertas[1].cabeceras[1], QStringLiteral("Harmonic 3 Vn Phase 1"));
    EXPECT_EQ(abiertas[2].cabeceras, (QStringList{"Date", "THD Vn L1", "THD Vn L2", "THD Vn L3"}));
}

using fxtest::DriverFases;

// The flicker window shows the long-term and short-term value of each phase and asks the file's
// driver for the phases, so the parameters have to name a driver object that exists.
TEST_F(Ventana, FlickerAndUnbalanceRowsOpenTheirWindows) {
    Listas l;
    for (const char* n : {"F (Pst) (L1)", "F (Pst) (L2)", "F (Pst) (L3)"})
        l.variable(n, std::vector<double>(12, 0.5));
    l.variable("U (a)", std::vector<double>(12, 1.0));
    l.variable("U (b)", std::vector<double>(12, 3.0));
    DriverFases driver;
    fxtest::parametros(l.m, l.c, {0, 3, 0, 2});
    // The flicker triples name a live driver that answers each phase.
    l.m.Parametros.Posicionar(1);
    // A copy of the flicker parameters to be edited, as the list gives only read access to them
    // here.
    std::vector<int32_t> f(static_cast<const int32_t*>(l.m.Parametros.DamePuntero()),
                           static_cast<const int32_t*>(l.m.Parametros.DamePuntero()) + l.m.Parametros.DameNumero());
    // The triplets follow the 21 entries of the header, three integers each, and the third is the
    // driver's handle. For the three phases these are the entries 23, 26 and 29.
    for (int k = 0; k < 3; ++k)
        f[static_cast<size_t>(21 + 3 * k + 2)] = driver.handle();
    // A second parameter list with the same four entries in the same order, the edited one in
    // place of the flicker entry. The window gets this list and not the one in l.m.
    TValorMultiple p;
    for (int u = 0; u < 4; ++u) {
        l.m.Parametros.Posicionar(u);
        if (u == 1) p.EntrarValor(f.data(), 4, static_cast<int>(f.size()), TIPO_ENTERO);
        else p.EntrarValor(l.m.Parametros.DamePuntero(), 4, l.m.Parametros.DameNumero(), TIPO_ENTERO);
    }
    const std::vector<TTiempo> t = fxtest::serie(T(2006, 3, 1, 0, 10), 600, 12);
    // Three flicker triplets and two of unbalance need five entries of record stamps.
    for (int k = 0; k < 5; ++k)
        l.m.TiemposRegistro.EntrarValor(t.data(), sizeof(TTiempo), 12, TIPO_TIEMPO);
    TWMiCalidadTension w(nullptr, nullptr, &l.m.Valores, &l.m.Tiempos, &l.m.TiemposRegistro, &l.m.Unidades,
                         &l.m.Nombres, &l.m.Definiciones, &l.m.Decimales, &l.m.MarcasRegistro, &p);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    std::vector<Abierta> abiertas;
    registrar(w, abiertas, "TWValoresFlicker_drill");
    auto* flicker = w.findChild<QTreeWidget*>(QStringLiteral("ListaFlicker"));
    ASSERT_EQ(flicker->topLevelItemCount(), 3);
    doble(flicker, 2);
    ASSERT_EQ(abiertas.size(), 1u);
    EXPECT_EQ(abiertas[0].titulo, QStringLiteral("Values (F)"));
    EXPECT_EQ(abiertas[0].cabeceras, (QStringList{"Date", "Plt L1", "Pst L1", "Plt L2", "Pst L2", "Plt L3", "Pst L3"}));
    // A long-term value needs an hour, six records of ten minutes. The first one therefore belongs
    // to record 5, and records 5 to 11 make seven rows.
    EXPECT_EQ(abiertas[0].filas, 7); // records 5 to 11 hold a full hour
    registrar(w, abiertas, "TWValoresDesequilibrio_drill");
    auto* desequilibrio = w.findChild<QTreeWidget*>(QStringLiteral("ListaDesequilibrio"));
    ASSERT_EQ(desequilibrio->topLevelItemCount(), 2);
    // U (b) is beyond the 2 % limit in every record: no record within.
    EXPECT_EQ(desequilibrio->topLevelItem(1)->text(0), QStringLiteral("U (b)"));
    EXPECT_EQ(desequilibrio->topLevelItem(1)->text(3), QStringLiteral("0.0"));
    doble(desequilibrio, 0);
    ASSERT_EQ(abiertas.size(), 2u);
    EXPECT_EQ(abiertas[1].titulo, QStringLiteral("Values (U)"));
    EXPECT_EQ(abiertas[1].cabeceras, (QStringList{"Date", "a (%)", "b (%)"}));
    EXPECT_EQ(abiertas[1].filas, 12);
}

// --- The plug-in object
// ---------------------------------------------------------------------------------------------

// An STD file that also answers the data commands of the study, and notes "ARMPRIORITY" while asked for
// values.
class DriverEstudio : public fxtest::DriverCalidad {
public:
    DriverEstudio(std::string nombre, int tipo, std::vector<fxtest::PaginaFalsa> paginas)
        : DriverCalidad(std::move(nombre), tipo, std::move(paginas)) {
        // These commands take a page and a property, and have to be registered with both before
        // the study can send them.
        for (int codigo : {10001, 10004, 10021}) {
            EntrarServicio(codigo, "", "", 1, 1);
            EntrarParametro(codigo, "Pagina", "", 0, 1);
            EntrarParametro(codigo, "Propiedad", "", 0, 1);
        }
        EntrarServicio(10020, "", "", 1, 1);
    }
    std::vector<int> enviados;
    std::vector<int32_t> prioridad;
    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        enviados.push_back(codigo);
        // The setting is read at the very moment the values are requested, with -1 if it does not
        // exist. A check after the study has opened would no longer see a value that was put back.
        if (codigo == 10001) {
            prioridad.push_back(
                fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
                    .dword("ARMPRIORITY", -1));
            // Six values, to go with the six stamps that the Plugin fixture gives its file. The
            // marks answered further down are six as well.
            const std::vector<double> v(6, 230.0);
            r->EntrarValor(v.data(), 8, 6, TIPO_DOBLE);
            return 0;
        }
        // The two text commands: 10004 answers the name of the variable and 10003 its unit.
        if (codigo == 10004 || codigo == 10003) {
            const std::string t = codigo == 10004 ? "V1 (L1)" : "V";
            r->EntrarValor(t.c_str(), 1, static_cast<int>(t.size() + 1), TIPO_TEXTO);
            return 0;
        }
        if (codigo == 10021) {
            const int32_t d = 1;
            r->EntrarValor(&d, 4, 1, TIPO_ENTERO);
            return 0;
        }
        if (codigo == 10020) {
            const std::vector<uint8_t> m(6, 0);
            r->EntrarValor(m.data(), 1, 6, TIPO_BYTE);
            return 0;
        }
        return DriverCalidad::GestionarEncuesta(codigo, c, r);
    }
};

// Runs the plug-in with a norm file, a monitor server, a list of open files and a manual clock.
// The server acts only when a test advances the clock, so queued work can be seen before it is
// done.
class Plugin : public ::testing::Test {
protected:
    void SetUp() override {
        fxtest::borrarDatos(kFicheroNormas);
        // The name and description of the norm become the study's title "Free (Desc)". The lines
        // after them are voltage, flicker, harmonics and unbalance, with the same scales as the
        // headers in Listas.
        fxtest::escribirDatos(kFicheroNormas,
                              "1\r\nFree\r\nDesc\r\n95,10,10,0,0,0,0,0,0\r\n95,1000,7200,0\r\n"
                              "90,1,F1,0\r\n95,20,0\r\n");
        servidor_ = std::make_unique<ServidorMonitores>(nullptr);
    }
    void TearDown() override {
        // The server goes first, while the file list, the clock and the message recorder it may
        // still need are alive.
        servidor_.reset();
        fxtest::borrarDatos(kFicheroNormas);
    }
    // One open STD file of six ten-minute voltage records.
    DriverEstudio* fichero() {
        auto* d = lista_.abrir(new DriverEstudio("a.STD", 13, {fxtest::kPagTension}));
        d->codigos[{0, 4}] = {0, 0};
        d->tiempos0 = fxtest::serie(T(2006, 3, 1, 0, 10), 600, 6);
        // The study may ask for the times with or without naming a page; both get the same stamps.
        d->tiemposSinPagina = d->tiempos0;
        return d;
    }
    // The study of fichero() through the input form's statistics button; null when none opened.
    TCalidad* abrirEstudio() {
        fichero();
        pulsar("BEstadisticas");
        return TCalidad(servidor_.get(), lista_.get()).Estudio;
    }
    // Presses a button of the modal input form as soon as it shows.
    static void pulsar(const char* boton) {
        // A timer of zero fires once the form's event loop runs. Only the pointer to the name is
        // captured, so boton must outlive the call, as a string literal does.
        QTimer::singleShot(0, [boton] {
            if (auto* f = qobject_cast<TWCalidadIn*>(QApplication::activeModalWidget()))
                f->findChild<QPushButton*>(QString::fromLatin1(boton))->click();
        });
    }

    fx::clock::Manual reloj_;
    fxtest::ListaAbierta lista_;
    std::unique_ptr<ServidorMonitores> servidor_;
    fx::messages::Recorder mensajes_;
};

TEST_F(Plugin, NoStudiedFileShowsAWarning) {
    // The type 14 is not one that the study accepts, so the list counts as empty. No button press
    // is queued because the form is not reached.
    lista_.abrir(new DriverEstudio("a.STD", 14, {fxtest::kPagTension}));
    TCalidad builder(servidor_.get(), lista_.get());
    EXPECT_EQ(builder.Estudio, nullptr);
    ASSERT_EQ(mensajes_.messages.size(), 1u);
    EXPECT_EQ(mensajes_.messages[0].text, "There are not open elements to show");
}

TEST_F(Plugin, ACancelledFormStartsNothing) {
    auto* d = lista_.abrir(new DriverEstudio("a.STD", 13, {fxtest::kPagTension}));
    d->codigos[{0, 4}] = {0, 0};
    pulsar("BSalir");
    TCalidad builder(servidor_.get(), lista_.get());
    EXPECT_EQ(builder.Estudio, nullptr);
    // Cancelling is the user's own choice and must not be answered with a warning.
    EXPECT_TRUE(mensajes_.messages.empty());
}

// Follows a study from the button to its deletion. Closing the window only queues the study; the
// server deletes it on its next period.
TEST_F(Plugin, StatisticsOpensTheWindowAndClosingQueuesTheStudy) {
    DriverEstudio* d = fichero();
    pulsar("BEstadisticas");
    auto builder = std::make_unique<TCalidad>(servidor_.get(), lista_.get());
    TCalidad* estudio = builder->Estudio;
    ASSERT_NE(estudio, nullptr);
    ASSERT_NE(estudio->Ventana, nullptr);
    EXPECT_EQ(estudio->TipoObjeto, 5);
    EXPECT_EQ(estudio->Descripcion(), "Free (Desc)");
    // The values were requested once, while the priority setting was 0; afterwards the setting is
    // found at 1 again.
    EXPECT_EQ(d->prioridad, (std::vector<int32_t>{0}));
    EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
                  .dword("ARMPRIORITY", -1),
              1);
    auto* tension = estudio->Ventana->findChild<QTreeWidget*>(QStringLiteral("Lista"));
    ASSERT_EQ(tension->topLevelItemCount(), 1);
    EXPECT_EQ(tension->topLevelItem(0)->text(1), QStringLiteral("230.0"));
    // The builder is no longer needed once the study has opened, and the study must go on without
    // it.
    builder.reset();

    // The handle is taken before closing. Afterwards the study is looked up by it, since the
    // pointer may refer to a deleted object.
    const int32_t h = estudio->handle();
    estudio->Ventana->close();
    ASSERT_NE(DrivFlex::fromHandle(h), nullptr); // queued, not yet deleted
    reloj_.advance(ServidorMonitores::kPeriodo_ms);
    EXPECT_EQ(DrivFlex::fromHandle(h), nullptr);
    // Objects handed to deleteLater wait for an event loop that the test does not run, so their
    // deletion is carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Plugin, PagesNameTheirPropertiesAndOfferEveryFilter) {
    std::string filtros;
    // Sixty filters of three lines each, a name and two lines of values, to check that the option
    // list is not cut at some fixed number.
    for (int i = 0; i < 60; ++i) filtros += "F" + std::to_string(i) + "\r\n1,5\r\n1,5\r\n";
    fxtest::escribirDatos(kFicheroFiltros, filtros);
    TCalidad* e = abrirEstudio();
    ASSERT_NE(e, nullptr);
    struct Pagina {
        int pagina;
        const char* nombre;
        int propiedades;
        const char* ultima;
    };
    // The page number -1 is the page of commands. It is not one of the five that GetPagesNumber
    // reports.
    const Pagina paginas[] = {{0, "&General", 4, "Large step"},
                              {1, "&Voltage", 7, "Mark registers with events"},
                              {2, "&Flicker", 4, "Mark registers with events"},
                              {3, "&Harmonic", 4, "Mark registers with events"},
                              {4, "&Unbalance", 3, "Mark registers with events"},
                              {-1, "Commands", 2, "&Cancel"}};
    // Checking the count and then the last name shows that the properties end where they should.
    for (const Pagina& p : paginas) {
        EXPECT_EQ(e->GetPageName(p.pagina), p.nombre);
        ASSERT_EQ(e->GetPropertyNumber(p.pagina), p.propiedades) << p.nombre;
        EXPECT_EQ(e->GetPropertyName(p.pagina, p.propiedades - 1), p.ultima) << p.nombre;
    }
    EXPECT_EQ(e->GetPropertyOptionsNumber(3, 1), 60);
    EXPECT_EQ(e->GetPropertyOption(3, 1, 0), "F0");
    EXPECT_EQ(e->GetPropertyOption(3, 1, 59), "F59");
    EXPECT_EQ(e->GetPropertyOption(3, 2, 1), "Order by phase");
    EXPECT_EQ(e->GetPropertyControl(-1, 0), 3);

    // Closes the study in the order the server needs: the window queues it, the clock lets the
    // server delete it, and the pending deletions are carried out before the fixture ends.
    e->Ventana->close();
    reloj_.advance(ServidorMonitores::kPeriodo_ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fxtest::borrarDatos(kFicheroFiltros);
}

TEST_F(Plugin, PropertyPagesForwardToTheWindow) {
    TCalidad* e = abrirEstudio();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetPagesNumber(), 5);
    EXPECT_EQ(e->GetPropertyNumber(1), 7);
    EXPECT_EQ(e->GetPropertyNumber(-1), 2);
    EXPECT_EQ(e->GetPropertyOptionsNumber(0, 2), 6);
    EXPECT_EQ(e->GetPageName(1), "&Voltage");
    // A reference into the window's own parameters, so that the checks see what reached the window
    // and not what the study object says of itself.
    TValorMultiple& p = e->Ventana->Estudio.Parametros;
    std::string t;
    ASSERT_TRUE(e->GetProperty(1, 0, &t));
    EXPECT_EQ(t, "95");
    // A change goes to the window at once, before OK is pressed. The saved value is kept aside for
    // Cancel.
    EXPECT_TRUE(e->SetProperty(1, 0, "100"));
    EXPECT_EQ(fx::quality::Entrada(p, 0, 1), 100);
    EXPECT_FALSE(e->SetProperty(1, 0, "100")); // the same text: nothing to do
    // Cancel brings the saved value back to the window.
    int hecho = 0;
    // The commands are properties of page -1 and reading one carries it out: 0 is OK and 1 is
    // Cancel. The value returned tells that it was done.
    e->GetProperty(-1, 1, &hecho);
    EXPECT_EQ(hecho, 1);
    EXPECT_EQ(fx::quality::Entrada(p, 0, 1), 95);
    // OK keeps a change.
    e->SetProperty(2, 1, "1,5");
    e->GetProperty(-1, 0, &hecho);
    e->GetProperty(-1, 1, &hecho);
    EXPECT_EQ(fx::quality::Entrada(p, 1, 2), 1500);
    // The grouping recalculates from the first period.
    EXPECT_TRUE(e->SetProperty(0, 2, 3));
    EXPECT_EQ(fx::quality::DameAgrupacion(p), 3);
    int v = -1;
    e->GetProperty(0, 2, &v);
    EXPECT_EQ(v, 3);
    e->SetProperty(0, 0, "A study");
    EXPECT_EQ(e->Descripcion(), "A study");

    e->Ventana->close();
    reloj_.advance(ServidorMonitores::kPeriodo_ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A generated day through the real STD driver, against a norm of 0.2 % unbalance: both unbalance variables of the
// file reach the Unbalance tab, with the share within that Python works out from the values Rekord answers.
TEST_F(Plugin, BothUnbalanceVariablesOfAGeneratedDay) {
    fxtest::escribirDatos(kFicheroNormas, "1\r\nFree\r\nDesc\r\n95,10,10,0,0,0,0,0,0\r\n95,1000,7200,0\r\n"
                                          "90,1,F1,0\r\n95,2,0\r\n");
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fxtest::TempDir dir;
    fx::stdgen::Options o;
    // 143 records of ten minutes are 23 hours and 50 minutes, less than a day, and the study has
    // to treat them as one period.
    o.periodo = 600;
    o.registros = 143;
    o.armonicos = 0;
    fx::stdgen::Resumen resumen;
    std::string error;
    const std::string ruta = (dir / "S0010001.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(o, ruta, resumen, error)) << error;
    DrivFlex* d = lista_.abrir(fxtest::rekord(ruta, "S0010001.STD"));
    int pagina = -1;
    // The page is looked up by its name, so the test does not depend on where the driver places
    // it.
    for (int p = 0; p < d->GetPagesNumber(); ++p)
        if (d->GetPageName(p) == "Unbalance") pagina = p;
    ASSERT_GE(pagina, 0);
    ASSERT_GE(d->GetPropertyNumber(pagina), 2);
    // The limit and the required percentage for the script, the same as the 2 tenths and the 95 in
    // the norm above.
    std::string argumentos = " 0.2 95";
    for (int q = 0; q < 2; ++q) {
        TValorMultiple v;
        fxtest::enviar(d, 10001, {pagina, q}, v);
        std::string serie;
        // The shortest text that reads back as the same number, so that the script judges exactly
        // the values that the driver answered.
        for (double x : fxtest::elementos<double>(v, 0)) serie += (serie.empty() ? "" : ",") + fx::numbers::formatShortest(x);
        argumentos += " " + serie;
    }
    pulsar("BEstadisticas");
    auto builder = std::make_unique<TCalidad>(servidor_.get(), lista_.get());
    ASSERT_NE(builder->Estudio, nullptr);
    TWMiCalidadTension* w = builder->Estudio->Ventana;
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Estudio.NumPeriodos, 1);
    std::string salida;
    ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                              "/tests/views/quality/desequilibrio_oracle.py" + argumentos,
                          &salida),
              0);
    std::istringstream lineas(salida);
    auto* desequilibrio = w->findChild<QTreeWidget*>(QStringLiteral("ListaDesequilibrio"));
    ASSERT_EQ(desequilibrio->topLevelItemCount(), 2);
    bool falla = false;
    for (int i = 0; i < 2; ++i) {
        std::string cuota, veredicto;
        // The script prints a share and a verdict per variable, in the order the series were
        // passed, which is also the order of the rows.
        lineas >> cuota >> veredicto;
        SCOPED_TRACE(desequilibrio->topLevelItem(i)->text(0).toStdString());
        EXPECT_EQ(desequilibrio->topLevelItem(i)->text(3).toStdString(), cuota);
        // One failing variable is enough to fail the magnitude, so the verdicts are gathered over
        // both rows for the check of the summary.
        falla = falla || veredicto == "No";
    }
    // The summary's unbalance column judges both.
    auto* resultados = w->findChild<QTreeWidget*>(QStringLiteral("ListaResultados"));
    ASSERT_GE(resultados->topLevelItemCount(), 1);
    // Columns 2 to 6 of a summary row are the verdicts, and the last one is the unbalance.
    EXPECT_EQ(resultados->topLevelItem(0)->text(6), QString::fromLatin1(falla ? "No" : "Yes"));
    w->close();
}

} // namespace
