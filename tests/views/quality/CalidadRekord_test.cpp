// The quality study over the real STD driver: Rekord.qlx of the program folder on a recording written byte by byte
// with the STD format's header and record codes, opened in the real driver list, studied through the input form's
// statistics button with the shipped norm (EN 50160: THD 8 %, 5th harmonic 6 %).
#include "framework/monitors/ServidorMonitores.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/Datos.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "views/quality/EstudioCalidad.h"
#include "views/quality/forms/TWCalidadIn.h"
#include "views/quality/forms/TWMiCalidadTension.h"
#include "views/quality/plugin/TCalidad.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using fxfix::desc;

// Fourteen days of ten-minute records from 12 November 2023: phase voltages near 230 V, THD and orders 2-6 of the
// three phase voltages as the device recorded them [0.1 %]. The 24th has a THD of 9 % on phase 1, the 25th a
// 5th harmonic of 7 % on phase 2; every other value is inside the norm.
fxfix::StdFile grabacion(bool tensiones = true) {
    fxfix::StdFile f;
    f.serial = "FXQ0000001";
    f.version = "GEN100";
    f.header = {{desc(fxfix::U16, 300), 2000}, {desc(fxfix::U16, 301), 2300}, {desc(fxfix::S8, 492), -1},
                {desc(fxfix::U16, 302), 500},  {desc(fxfix::U32, 310), 600},  {desc(fxfix::U8, 307), 0},
                {desc(fxfix::U32, 316), 1},    {desc(fxfix::U32, 317), 1},    {desc(fxfix::S8, 320), -1},
                {desc(fxfix::S8, 393), -1},    {desc(fxfix::U8, 392), 0}};
    f.variables.push_back(desc(fxfix::U32, 313));
    for (int c : {4, 5, 6})
        f.variables.push_back(desc(fxfix::U16, c)); // phase voltages [0.1 V]
    // The phase voltages' THD and orders, or the phase currents' alone.
    for (int c : tensiones ? std::vector<int>{52, 53, 54} : std::vector<int>{1012, 1013, 1014})
        f.variables.push_back(desc(fxfix::U16, c)); // THD [0.1 %]
    for (int base : tensiones ? std::vector<int>{500, 550, 600} : std::vector<int>{650, 700, 750})
        for (int h = 2; h <= 6; ++h)
            f.variables.push_back(desc(fxfix::U16, base + h - 1)); // order h [0.1 %]
    for (int dia = 12; dia <= 25; ++dia)
        for (int k = 0; k < 144; ++k) {
            std::vector<fxfix::Value> v{fxfix::timeWord(2023, 11, dia, k / 6, k % 6 * 10, 0)};
            for (int p = 0; p < 3; ++p)
                v.emplace_back(2300 + (k % 5));
            for (int p = 0; p < 3; ++p)
                v.emplace_back(dia == 24 && p == 0 ? 90 : 30);
            for (int p = 0; p < 3; ++p)
                for (int h = 2; h <= 6; ++h)
                    v.emplace_back(h == 5 && p == 1 && dia == 25 ? 70 : 5);
            f.records.emplace_back(std::move(v));
        }
    return f;
}

class CalidadRekord : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        for (const char* n : {"NORMAS.NRM", "FILTROS.NRM"})
            fxtest::borrarDatos(n);
        servidor_ = std::make_unique<ServidorMonitores>(nullptr);
    }
    void TearDown() override { servidor_.reset(); }
    // The recording opened in the list and studied through the input form's statistics button.
    std::unique_ptr<TCalidad> estudiar(const fxtest::TempDir& dir, fxtest::ListaAbierta& lista,
                                       const fxfix::StdFile& f) {
        const std::string ruta = (dir / "Q0000001.STD").string();
        fxtest::writeFile(ruta, fxfix::build(f));
        lista.abrir(fxtest::rekord(ruta, "Q0000001.STD"));
        QTimer::singleShot(0, [] {
            if (auto* form = qobject_cast<TWCalidadIn*>(QApplication::activeModalWidget()))
                form->findChild<QPushButton*>(QStringLiteral("BEstadisticas"))->click();
        });
        return std::make_unique<TCalidad>(servidor_.get(), lista.get());
    }
    void cerrar(std::unique_ptr<TCalidad> builder) {
        TCalidad* estudio = builder->Estudio;
        builder.reset();
        estudio->Ventana->close();
        reloj_.advance(ServidorMonitores::kPeriodo_ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    fx::clock::Manual reloj_;
    fx::messages::Recorder mensajes_;
    std::unique_ptr<ServidorMonitores> servidor_;
};

QStringList filas(QTreeWidget* l) {
    QStringList r;
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        QStringList c;
        for (int k = 0; k < l->columnCount(); ++k)
            c << l->topLevelItem(i)->text(k);
        r << c.join(QStringLiteral(" | "));
    }
    return r;
}

} // namespace

TEST_F(CalidadRekord, RecordedHarmonicsAreStudiedEveryDay) {
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    std::unique_ptr<TCalidad> builder = estudiar(dir, lista, grabacion());
    TCalidad* estudio = builder->Estudio;
    ASSERT_NE(estudio, nullptr);
    TWMiCalidadTension* w = estudio->Ventana;
    ASSERT_NE(w, nullptr);
    // The file's variables read one block of stamps, not a copy each.
    std::set<const void*> bloques;
    int entradas = 0;
    for (TValorMultiple* l : {&w->Estudio.Tiempos, &w->Estudio.TiemposRegistro})
        for (int i = 0; i < l->ObtNumArrays(); ++i) {
            l->Posicionar(i);
            ASSERT_EQ(l->DameNumero(), 14 * 144) << i;
            bloques.insert(l->DamePuntero());
            ++entradas;
        }
    EXPECT_GT(entradas, 10);
    EXPECT_EQ(bloques.size(), 1u);
    // By days, as the study's general page sets it, on the voltage harmonics tab.
    estudio->SetProperty(0, 2, kDia);
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(3);
    auto* armonicos = w->findChild<QTreeWidget*>(QStringLiteral("ListaArmonicos"));
    auto* resultados = w->findChild<QTreeWidget*>(QStringLiteral("ListaResultados"));
    auto* actual = w->findChild<QLabel*>(QStringLiteral("LActual"));
    auto* siguiente = w->findChild<QToolButton*>(QStringLiteral("Next"));
    ASSERT_NE(armonicos, nullptr);
    for (int dia = 12; dia <= 25; ++dia) {
        SCOPED_TRACE("day " + std::to_string(dia) + ": " + actual->text().toStdString());
        EXPECT_TRUE(actual->text().endsWith(QStringLiteral("%1, November, 2023").arg(dia))) << actual->text().toStdString();
        const QStringList todas = filas(armonicos);
        // Orders 2-6 and the THD of three phases, each with the day's values.
        ASSERT_EQ(todas.size(), 18) << todas.join(QStringLiteral("\n")).toStdString();
        QStringList esperadas;
        if (dia == 24) esperadas << QStringLiteral("(*) Q0000001.STD (THD Vn L1) | 9.00 | 9.00 | 0.0 | 9.00");
        if (dia == 25) esperadas << QStringLiteral("(*) Q0000001.STD (Harmonic 5 Vn Phase 2) | 7.00 | 7.00 | 0.0 | 7.00");
        QStringList malas;
        for (int i = 0; i < armonicos->topLevelItemCount(); ++i)
            if (armonicos->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt() == 5)
                malas << QStringLiteral("(*) ") + todas[i];
        EXPECT_EQ(malas, esperadas) << todas.join(QStringLiteral("\n")).toStdString();
        EXPECT_TRUE(todas.contains(QStringLiteral("Q0000001.STD (THD Vn L3) | 3.00 | 3.00 | 100.0 | 3.00")));
        if (dia < 25) {
            ASSERT_TRUE(siguiente->isEnabled());
            siguiente->click();
        }
    }
    // The summary of the study names the two days, the harmonics failing on each.
    const QStringList resumen = filas(resultados);
    ASSERT_EQ(resumen.size(), 2) << resumen.join(QStringLiteral("\n")).toStdString();
    int columna = -1;
    for (int c = 0; c < resultados->columnCount(); ++c)
        if (resultados->headerItem()->text(c) == QStringLiteral("Vn Harmonics OK")) columna = c;
    ASSERT_GE(columna, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(resultados->topLevelItem(i)->text(1).contains(QStringLiteral("%1, November").arg(24 + i)))
            << resumen[i].toStdString();
        EXPECT_EQ(resultados->topLevelItem(i)->text(columna), QStringLiteral("No")) << resumen[i].toStdString();
    }

    // The previous-period action stops at the first day, however often it is called.
    for (int k = 0; k < 20; ++k)
        w->PreviousClick();
    EXPECT_TRUE(actual->text().startsWith(QStringLiteral("Day [1/14]"))) << actual->text().toStdString();
    for (int k = 0; k < 20; ++k)
        w->NextClick();
    EXPECT_TRUE(actual->text().startsWith(QStringLiteral("Day [14/14]"))) << actual->text().toStdString();
    cerrar(std::move(builder));
}

// A recording of the currents' harmonics alone is studied on the current harmonics tab.
TEST_F(CalidadRekord, RecordedCurrentHarmonicsAloneAreStudied) {
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista;
    std::unique_ptr<TCalidad> builder = estudiar(dir, lista, grabacion(false));
    ASSERT_NE(builder->Estudio, nullptr);
    TWMiCalidadTension* w = builder->Estudio->Ventana;
    ASSERT_NE(w, nullptr);
    builder->Estudio->SetProperty(0, 2, kDia);
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(4);
    const QStringList corrientes = filas(w->findChild<QTreeWidget*>(QStringLiteral("ListaArmonicosIn")));
    EXPECT_EQ(corrientes.size(), 18) << corrientes.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(corrientes.filter(QStringLiteral("Harmonic 5")).size() == 3) << corrientes.join(QStringLiteral("\n")).toStdString();
    cerrar(std::move(builder));
}
