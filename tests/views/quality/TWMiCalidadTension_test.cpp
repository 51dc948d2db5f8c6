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
#include "tests/views/shared/Datos.h"
#include "views/quality/FicheroNormas.h"
#include "views/quality/ParametrosCalidad.h"
#include "views/quality/forms/TWCalidadIn.h"
#include "views/quality/plugin/TCalidad.h"
#include "views/shared/FicheroFiltros.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using fxtest::Cabecera;
using fxtest::T;
using fxtest::Variable;

// The lists a study object hands to its window.
struct Listas {
    EstudioCalidad m; // only its lists are used
    Cabecera c[4];
    Listas() {
        for (auto& x : c)
            fxtest::limites(x, T(2006, 3, 1), T(2006, 3, 2), 5);
        c[0].en(1, 95).en(2, 10).en(3, 10).en(4, 2300).en(5, -1).en(6, -1);
        c[1].en(1, 95).en(2, 1000).en(3, 3600);
        c[2].en(1, 95).en(2, -1).en(3, 0);
        c[3].en(1, 95).en(2, 20);
    }
    void variable(const std::string& nombre, std::vector<double> valores, int decimales = 1,
                  int porRegistro = 1) {
        Variable v;
        v.tiempos = fxtest::serie(T(2006, 3, 1, 0, 10), 600, static_cast<int>(valores.size()) / porRegistro);
        v.valores = std::move(valores);
        fxtest::anadir(m, v);
        m.Nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size() + 1), TIPO_TEXTO);
        const int32_t d = decimales;
        m.Decimales.EntrarValor(&d, 4, 1, TIPO_ENTERO);
    }
    std::unique_ptr<TWMiCalidadTension> ventana(const int (&triples)[4]) {
        fxtest::parametros(m, c, triples);
        const std::vector<TTiempo> t = fxtest::serie(T(2006, 3, 1, 0, 10), 600, 12);
        // One record-stamp entry per triplet, whatever its magnitude.
        for (int k = 0; k < triples[0] + triples[1] + triples[2] + triples[3]; ++k)
            m.TiemposRegistro.EntrarValor(t.data(), sizeof(TTiempo), 12, TIPO_TIEMPO);
        auto* w = new TWMiCalidadTension(nullptr, nullptr, &m.Valores, &m.Tiempos, &m.TiemposRegistro,
                                         &m.Unidades, &m.Nombres, &m.Definiciones, &m.Decimales,
                                         &m.MarcasRegistro, &m.Parametros);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<TWMiCalidadTension>(w);
    }
};

QStringList columna(QTreeWidget* l, int c) {
    QStringList s;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        s << l->topLevelItem(i)->text(c);
    return s;
}

class Ventana : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(programa_.path().string());
        fxtest::borrarDatos(kFicheroFiltros);
    }
    fxtest::TempDir programa_;
};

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
    EXPECT_EQ(tension->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 4);
    EXPECT_EQ(tension->headerItem()->text(5), QStringLiteral("Value of 95%"));

    auto* flicker = w->findChild<QTreeWidget*>(QStringLiteral("ListaFlicker"));
    ASSERT_EQ(flicker->topLevelItemCount(), 1);
    EXPECT_EQ(flicker->topLevelItem(0)->text(0), QStringLiteral("F1 (site)"));

    // No filter file: every order row has no limit.
    auto* armonicos = w->findChild<QTreeWidget*>(QStringLiteral("ListaArmonicos"));
    ASSERT_EQ(armonicos->topLevelItemCount(), 12);
    EXPECT_EQ(columna(armonicos, 0).mid(0, 4), (QStringList{QStringLiteral("site (Harmonic 2 Vn Phase 1)"),
                                                            QStringLiteral("site (Harmonic 2 Vn Phase 2)"),
                                                            QStringLiteral("site (Harmonic 2 Vn Phase 3)"),
                                                            QStringLiteral("site (Harmonic 3 Vn Phase 1)")}));
    EXPECT_EQ(armonicos->topLevelItem(9)->text(0), QStringLiteral("site (THD Vn L1)"));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(armonicos->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt(), 6);
        EXPECT_EQ(armonicos->topLevelItem(i)->text(3), QStringLiteral("Not defined filter value"));
    }
    EXPECT_EQ(armonicos->topLevelItem(9)->text(1), QStringLiteral("2.00"));
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ListaArmonicosIn"))->topLevelItemCount(), 12);

    // Same prefix: one unbalance row.
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("ListaDesequilibrio"))->topLevelItemCount(), 1);
    auto* resultados = w->findChild<QTreeWidget*>(QStringLiteral("ListaResultados"));
    EXPECT_GE(resultados->topLevelItemCount(), 1);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LActual"))->text(), QStringLiteral("None"));

    // Screenshots of the Results and Voltage pages.
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screens";
    std::filesystem::create_directories(carpeta);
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

TEST_F(Ventana, OrdersByPhaseAndEmptyPages) {
    Listas l;
    l.c[2].en(3, 1);
    for (int k = 0; k < 6; ++k)
        l.variable("H (site) s" + std::to_string(k), std::vector<double>(36, 1.0), 1, 3);
    for (int k = 0; k < 6; ++k)
        l.variable("THD (site) " + std::to_string(k), std::vector<double>(12, 2.0));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({0, 0, 2, 0});
    auto* armonicos = w->findChild<QTreeWidget*>(QStringLiteral("ListaArmonicos"));
    ASSERT_EQ(armonicos->topLevelItemCount(), 12);
    EXPECT_EQ(armonicos->topLevelItem(1)->text(0), QStringLiteral("site (Harmonic 3 Vn Phase 1)"));
    EXPECT_EQ(armonicos->topLevelItem(3)->text(0), QStringLiteral("site (Harmonic 2 Vn Phase 2)"));
    EXPECT_EQ(w->findChild<QTreeWidget*>(QStringLiteral("Lista"))->topLevelItemCount(), 0);
}

TEST_F(Ventana, NavigationMovesThePeriod) {
    Listas l;
    for (auto& x : l.c)
        fxtest::limites(x, T(2006, 3, 1), T(2006, 3, 1, 1, 59), 4);
    l.variable("V1 (L1)", {230, 230, 230, 230, 230, 230, 100, 100, 100, 100, 100, 100});
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({1, 0, 0, 0});
    auto* tension = w->findChild<QTreeWidget*>(QStringLiteral("Lista"));
    EXPECT_EQ(w->Estudio.NumPeriodos, 2);
    ASSERT_EQ(tension->topLevelItemCount(), 1);
    EXPECT_EQ(tension->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 4);
    auto* next = w->findChild<QToolButton*>(QStringLiteral("Next"));
    auto* previous = w->findChild<QToolButton*>(QStringLiteral("Previous"));
    EXPECT_FALSE(next->isEnabled()); // the Results page shows every period
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    next->click();
    EXPECT_EQ(w->Estudio.PeriodoActual, 1);
    EXPECT_EQ(tension->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 5);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LActual"))->text(),
              QStringLiteral("Hour [2/2]: 1, March, 2006 01:00:00"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    // The failing second hour is listed on the Results page.
    auto* resultados = w->findChild<QTreeWidget*>(QStringLiteral("ListaResultados"));
    ASSERT_EQ(resultados->topLevelItemCount(), 1);
    EXPECT_EQ(resultados->topLevelItem(0)->text(1), QStringLiteral("Hour: 1, March, 2006 01:00:00 (2)"));
}

// A study object that notes what the window's grouping buttons ask of it.
class CalidadFalsa : public DrivFlexBasico {
public:
    CalidadFalsa() { EntrarServicio(1234, "", "", 4, 1); }
    int GestionarEncuesta(int codigo, Comando*, TValorMultiple*) override {
        if (codigo == 1234) ++cerrada;
        return 0;
    }
    int cerrada = 0;
    using DrivFlexBasico::SetProperty;
    int SetProperty(int pagina, int propiedad, int valor) override {
        pedidos.push_back({pagina, propiedad, valor});
        return 1;
    }
    void SalvarVariables() override { ++salvadas; }
    std::vector<std::vector<int>> pedidos;
    int salvadas = 0;
};

TEST_F(Ventana, GroupingButtonsAskTheStudyObject) {
    struct Caso {
        int codigo;
        bool group, ungroup;
        const char* hintGroup;
        const char* hintUngroup;
        int trasGroup, trasUngroup;
    };
    const Caso casos[] = {
        {5, true, false, "Divide by Year", "", 0, -1},
        {0, true, true, "Divide by Months", "No group", 1, 5},
        {2, true, true, "Divide by Days", "Group by Months", 3, 1},
        {4, false, true, "", "Group by Days", -1, 3},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.codigo);
        Listas l;
        for (auto& x : l.c)
            x.en(20, k.codigo);
        l.variable("V1 (L1)", std::vector<double>(12, 230));
        CalidadFalsa calidad;
        fxtest::parametros(l.m, l.c, {1, 0, 0, 0});
        const std::vector<TTiempo> t = fxtest::serie(T(2006, 3, 1, 0, 10), 600, 12);
        l.m.TiemposRegistro.EntrarValor(t.data(), sizeof(TTiempo), 12, TIPO_TIEMPO);
        TWMiCalidadTension w(nullptr, &calidad, &l.m.Valores, &l.m.Tiempos, &l.m.TiemposRegistro,
                             &l.m.Unidades, &l.m.Nombres, &l.m.Definiciones, &l.m.Decimales,
                             &l.m.MarcasRegistro, &l.m.Parametros);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        auto* g = w.findChild<QToolButton*>(QStringLiteral("Group"));
        auto* u = w.findChild<QToolButton*>(QStringLiteral("Ungroup"));
        EXPECT_EQ(g->isEnabled(), k.group);
        EXPECT_EQ(u->isEnabled(), k.ungroup);
        EXPECT_EQ(g->toolTip(), QString::fromLatin1(k.hintGroup));
        EXPECT_EQ(u->toolTip(), QString::fromLatin1(k.hintUngroup));
        g->click();
        u->click();
        std::vector<std::vector<int>> esperado;
        if (k.trasGroup >= 0) esperado.push_back({0, 2, k.trasGroup});
        if (k.trasUngroup >= 0) esperado.push_back({0, 2, k.trasUngroup});
        EXPECT_EQ(calidad.pedidos, esperado);
        EXPECT_EQ(calidad.salvadas, static_cast<int>(esperado.size()));
    }
}

TEST_F(Ventana, TheLargeStep) {
    Listas l;
    for (auto& x : l.c)
        fxtest::limites(x, T(2006, 3, 1), T(2006, 3, 5, 3), 4); // 100 hours
    l.variable("V1 (L1)", std::vector<double>(600, 230));
    std::unique_ptr<TWMiCalidadTension> w = l.ventana({1, 0, 0, 0});
    ASSERT_EQ(w->Estudio.NumPeriodos, 100);
    const fx::settings::Key k =
        fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    EXPECT_EQ(k.readDword("PASOSCALIDAD"), 10);
    w->findChild<QTabWidget*>(QStringLiteral("Paginas"))->setCurrentIndex(1);
    auto* rapido = w->findChild<QToolButton*>(QStringLiteral("NextRudo"));
    w->Estudio.PeriodoActual = 95;
    w->HabilitarIntervalos();
    rapido->click();
    EXPECT_EQ(w->Estudio.PeriodoActual, 99);
    w->Estudio.PeriodoActual = 3;
    w->HabilitarIntervalos();
    w->findChild<QToolButton*>(QStringLiteral("PreviousRudo"))->click();
    EXPECT_EQ(w->Estudio.PeriodoActual, 0);
    w->SetPaso("999");
    EXPECT_EQ(rapido->toolTip(), QStringLiteral("Fast go forward (+999)"));
    EXPECT_EQ(k.readDword("PASOSCALIDAD"), 999);
    w->SetPaso("1000");
    EXPECT_EQ(w->DamePaso(), 999);
    w->SetPaso("");
    EXPECT_EQ(w->DamePaso(), 0);
}

TEST_F(Ventana, PictureConfigurationAndClosing) {
    Listas l;
    l.variable("V1 (L1)", std::vector<double>(12, 230));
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
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_FALSE(w->CopiarImagen(0, (programa_.path() / "no" / "such.BMP").string()));

    // Two references handed out, two given back.
    auto* a = static_cast<DrivFlex*>(w->DameCalidad());
    auto* b2 = static_cast<DrivFlex*>(w->DameCalidad());
    EXPECT_EQ(a, calidad);
    EXPECT_FALSE(a->DecRef());
    EXPECT_FALSE(b2->DecRef());

    // Two configuration viewers, both gone with the window.
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    const fxtest::LiveObjects marca;
    w->configurar1Click();
    w->configurar1Click();
    EXPECT_EQ(marca.alive().size(), 2u);
    w->close();
    EXPECT_TRUE(marca.alive().empty());
    EXPECT_EQ(calidad->cerrada, 1);
    w.reset();
    EXPECT_TRUE(calidad->DecRef());
    delete calidad;
}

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
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf.string()));
        w->ImprimirEn(impresora);
    }
    std::string texto;
    ASSERT_EQ(fxtest::run("pdftotext -layout '" + pdf.string() + "' -", &texto), 0);
    for (const char* esperado : {"Quality calculations", "Voltage quality", "% Of voltage to OK = 95",
                                 "Nominal voltage = 230.0", "Variable", "V1 (L1)", "(*) V2 (L2)"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    EXPECT_EQ(texto.find("Flicker quality"), std::string::npos);
}

// --- The plug-in object
// ---------------------------------------------------------------------------------------------

// An STD file that also answers the data commands of the study, and notes "ARMPRIORITY" while asked for
// values.
class DriverEstudio : public fxtest::DriverCalidad {
public:
    DriverEstudio(std::string nombre, int tipo, std::vector<fxtest::PaginaFalsa> paginas)
        : DriverCalidad(std::move(nombre), tipo, std::move(paginas)) {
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
        if (codigo == 10001) {
            prioridad.push_back(
                fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
                    .dword("ARMPRIORITY", -1));
            const std::vector<double> v(6, 230.0);
            r->EntrarValor(v.data(), 8, 6, TIPO_DOBLE);
            return 0;
        }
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

class Plugin : public ::testing::Test {
protected:
    void SetUp() override {
        fxtest::borrarDatos(kFicheroNormas);
        fxtest::escribirDatos(kFicheroNormas,
                              "1\r\nFree\r\nDesc\r\n95,10,10,0,0,0,0,0,0\r\n95,1000,7200,0\r\n"
                              "90,1,F1,0\r\n95,20,0\r\n");
        servidor_ = std::make_unique<ServidorMonitores>(nullptr);
    }
    void TearDown() override {
        servidor_.reset();
        fxtest::borrarDatos(kFicheroNormas);
    }
    // One open STD file of six ten-minute voltage records.
    DriverEstudio* fichero() {
        auto* d = lista_.abrir(new DriverEstudio("a.STD", 13, {fxtest::kPagTension}));
        d->codigos[{0, 4}] = {0, 0};
        d->tiempos0 = fxtest::serie(T(2006, 3, 1, 0, 10), 600, 6);
        d->tiemposSinPagina = d->tiempos0;
        return d;
    }
    // Presses a button of the modal input form as soon as it shows.
    static void pulsar(const char* boton) {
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
    EXPECT_TRUE(mensajes_.messages.empty());
}

TEST_F(Plugin, StatisticsOpensTheWindowAndClosingQueuesTheStudy) {
    DriverEstudio* d = fichero();
    pulsar("BEstadisticas");
    auto builder = std::make_unique<TCalidad>(servidor_.get(), lista_.get());
    TCalidad* estudio = builder->Estudio;
    ASSERT_NE(estudio, nullptr);
    ASSERT_NE(estudio->Ventana, nullptr);
    EXPECT_EQ(estudio->TipoObjeto, 5);
    EXPECT_EQ(estudio->Descripcion(), "Free (Desc)");
    EXPECT_EQ(d->prioridad, (std::vector<int32_t>{0}));
    EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
                  .dword("ARMPRIORITY", -1),
              1);
    auto* tension = estudio->Ventana->findChild<QTreeWidget*>(QStringLiteral("Lista"));
    ASSERT_EQ(tension->topLevelItemCount(), 1);
    EXPECT_EQ(tension->topLevelItem(0)->text(1), QStringLiteral("230.0"));
    builder.reset();

    const int32_t h = estudio->handle();
    estudio->Ventana->close();
    ASSERT_NE(DrivFlex::fromHandle(h), nullptr); // queued, not yet deleted
    reloj_.advance(ServidorMonitores::kPeriodo_ms);
    EXPECT_EQ(DrivFlex::fromHandle(h), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Plugin, PropertyPagesForwardToTheWindow) {
    fichero();
    pulsar("BEstadisticas");
    auto builder = std::make_unique<TCalidad>(servidor_.get(), lista_.get());
    TCalidad* e = builder->Estudio;
    ASSERT_NE(e, nullptr);
    builder.reset();
    EXPECT_EQ(e->GetPagesNumber(), 5);
    EXPECT_EQ(e->GetPropertyNumber(1), 7);
    EXPECT_EQ(e->GetPropertyNumber(-1), 2);
    EXPECT_EQ(e->GetPropertyOptionsNumber(0, 2), 6);
    EXPECT_EQ(e->GetPageName(1), "&Voltage");
    TValorMultiple& p = e->Ventana->Estudio.Parametros;
    std::string t;
    ASSERT_TRUE(e->GetProperty(1, 0, &t));
    EXPECT_EQ(t, "95");
    EXPECT_TRUE(e->SetProperty(1, 0, "100"));
    EXPECT_EQ(fx::quality::Entrada(p, 0, 1), 100);
    EXPECT_FALSE(e->SetProperty(1, 0, "100")); // the same text: nothing to do
    // Cancel brings the saved value back to the window.
    int hecho = 0;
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

} // namespace
