// The data table's object and window offscreen, over drivers made up in the test, with the file and table
// questions answered by the test.
#include "views/flat/TGraficaTabla.h"

#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "tests/support/fxtest.h"
#include "tests/views/flat/FicheroTablas.h"
#include "tests/views/flat/FicheroTexto.h"
#include "views/flat/TTabGrafica.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

using fxtest::CeldaFalsa;
using fxtest::FicheroTablas;
using fxtest::GrupoFalso;

CeldaFalsa celda(std::string etiqueta, int formato, std::vector<double> v = {}) {
    CeldaFalsa c;
    c.etiqueta = std::move(etiqueta);
    c.caracteristicas = {0, 0, formato};
    c.numeros = std::move(v);
    return c;
}

class DataTable : public ::testing::Test {
protected:
    DataTable() {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        servidor = std::make_unique<ServidorMonitores>(nullptr);
        guardadas = preguntasChartsheet();
        preguntasChartsheet().elegirFichero = [this](DrivFlex*, DrivFlex*) {
            preguntas.push_back("fichero");
            return fichero;
        };
        preguntasChartsheet().elegirTabla = [this](const std::string&, const std::vector<std::string>& o) {
            preguntas.push_back("tabla");
            opciones = o;
            return tabla;
        };
        driver = new FicheroTablas("LINEA1.STD");
        driver->tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 10, 0, 0, -1), 10, 3);
        GrupoFalso g;
        g.filas = {2};
        g.anchos = {50, 50};
        g.celdas[{0, 0}] = celda("Date", 1);
        g.celdas[{1, 0}] = celda("V1 ", 0, {230.1, 231.2, 232.3});
        g.celdas[{0, 1}] = celda("I1 ", 0, {5, 6, 7});
        g.celdas[{1, 1}] = celda("", 3);
        driver->tablas = {{"General", {g}}};
        driver->codigos[30] = 0;
        lista = new fxtest::ListaTexto;
        lista->drivers.push_back(driver);
    }
    ~DataTable() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("TabGrafica")) w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reloj.advance(10 * ServidorMonitores::kPeriodo_ms);
        preguntasChartsheet() = guardadas;
        if (lista->DecRef()) delete lista;
        if (driver->DecRef()) delete driver;
        servidor.reset();
    }
    // The object of the catalogue entry, its creator's reference dropped as the main program does.
    TGrafica* interactiva() {
        auto* g = new TGrafica(servidor.get(), lista);
        if (g->DecRef()) {
            delete g;
            return nullptr;
        }
        return g;
    }
    TGrafica* automatica(int codigo, int32_t handle) {
        TValorMultiple peticion;
        fx::enterWords(&peticion, {codigo, 0, handle, 0, 0});
        auto* g = new TGrafica(servidor.get(), &peticion);
        if (g->DecRef()) {
            delete g;
            return nullptr;
        }
        return g;
    }
    static void foto(QWidget* w, const char* nombre) {
        const QString carpeta = QStringLiteral(FXTEST_BUILD_DIR "/screenshots");
        QDir().mkpath(carpeta);
        EXPECT_TRUE(w->grab().save(carpeta + QLatin1Char('/') + QLatin1String(nombre) + QStringLiteral(".png")));
    }

    fx::clock::Manual reloj;
    std::unique_ptr<ServidorMonitores> servidor;
    PreguntasChartsheet guardadas;
    FicheroTablas* driver;
    fxtest::ListaTexto* lista;
    int fichero = 0;
    int tabla = 0;
    std::vector<std::string> preguntas;
    std::vector<std::string> opciones;
    fx::messages::Recorder mensajes{fx::messages::Answer::Ok};
};

} // namespace

TEST_F(DataTable, NoFileOpenIsSaidAndGivesNoWindow) {
    lista->drivers.clear();
    EXPECT_EQ(interactiva(), nullptr);
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "There is not any element to show");
    EXPECT_TRUE(preguntas.empty());
}

TEST_F(DataTable, CancelsGiveNoWindowAndNoMessage) {
    fichero = -1;
    EXPECT_EQ(interactiva(), nullptr);
    fichero = 0;
    tabla = -1;
    EXPECT_EQ(interactiva(), nullptr);
    EXPECT_EQ(opciones, (std::vector<std::string>{"General", "Header"}));
    EXPECT_TRUE(mensajes.messages.empty());
}

TEST_F(DataTable, PanelWindowShowsRecordsAndLivesUntilTheServerTick) {
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    const int32_t h = g->handle();
    TTabGrafica* w = g->DameVentana();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("General (LINEA1.STD)"));
    ASSERT_NE(w->Panel(0, 1, 0), nullptr);
    EXPECT_EQ(w->Panel(0, 1, 0)->text(), QStringLiteral("V1 230"));
    EXPECT_TRUE(w->Panel(0, 0, 0)->font().bold());
    EXPECT_FALSE(w->Panel(0, 1, 0)->font().bold());
    w->ScrollBar1Change(2);
    EXPECT_EQ(w->Panel(0, 0, 1)->text(), QStringLiteral("I1 7"));
    w->repaint();
    foto(w, "TTabGrafica_panels");
    // 800 before and after: printing is not offered, the answer is 1.
    Comando imprimir(800);
    TValorMultiple r;
    EXPECT_EQ(g->ProgCom(&imprimir, &r, 0, nullptr), 1);
    w->close();
    EXPECT_NE(ObjGen::fromHandle(h), nullptr);
    reloj.advance(ServidorMonitores::kPeriodo_ms);
    EXPECT_EQ(ObjGen::fromHandle(h), nullptr);
}

TEST_F(DataTable, HeaderEntryOfAFileWithoutTables) {
    driver->tablas.clear();
    driver->cabecera = {"Serial", "1234", "Version", "2"};
    TGrafica* g = interactiva();
    EXPECT_EQ(opciones, (std::vector<std::string>{"Header"}));
    ASSERT_NE(g, nullptr);
    QTableView* rejilla = g->DameVentana()->Rejilla();
    ASSERT_NE(rejilla, nullptr);
    EXPECT_EQ(rejilla->model()->rowCount(), 2);
    EXPECT_EQ(rejilla->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Property"));
    EXPECT_EQ(rejilla->model()->index(1, 1).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(g->DameVentana()->windowTitle(), QStringLiteral("Header (LINEA1.STD)"));
    g->DameVentana()->show();
    foto(g->DameVentana(), "TTabGrafica_header");
}

TEST_F(DataTable, EventGridAndRateGridWindows) {
    driver->tipo = 8;
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    QTableView* rejilla = g->DameVentana()->Rejilla();
    ASSERT_NE(rejilla, nullptr);
    EXPECT_EQ(rejilla->model()->rowCount(), 3);
    g->DameVentana()->show();
    foto(g->DameVentana(), "TTabGrafica_events");
    g->DameVentana()->close();

    driver->tipo = 0;
    GrupoFalso r;
    r.filas = {2};
    r.celdas[{0, 0}] = celda("Date", 1);
    r.celdas[{0, 1}] = celda("", 3);
    r.celdas[{0, 1}].caracteristicas = {0, 0, 3};
    r.celdas[{0, 1}].texto = "|||";
    driver->tablas = {{"Rates", {r}}};
    TGrafica* t = interactiva();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->DameVentana()->Rejilla(), nullptr);
    EXPECT_EQ(t->DameVentana()->Rejilla()->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Rate 1, ? (?)"));
    t->DameVentana()->show();
    foto(t->DameVentana(), "TTabGrafica_rates");
}

TEST_F(DataTable, PropertiesSaveRestoreAndAliasPage) {
    auto* g = new TGrafica(servidor.get(), static_cast<DrivFlex*>(nullptr));
    EXPECT_EQ(g->Alias(), "Subtitle");
    EXPECT_EQ(g->Descripcion(), "Description");
    g->SetProperty(0, 1, "Mine");
    EXPECT_EQ(g->Alias(), "Mine");
    g->SetProperty(1, 0, "Other");
    EXPECT_EQ(g->Descripcion(), "Description");
    std::string texto = "x";
    g->GetProperty(-1, 0, &texto); // OK: what is shown now is what a cancel restores
    EXPECT_EQ(texto, "");
    g->SetProperty(0, 0, "Changed");
    g->SetProperty(0, 1, "Again");
    g->GetProperty(-1, 1, &texto); // Cancel
    EXPECT_EQ(g->Alias(), "Mine");
    EXPECT_EQ(g->Descripcion(), "Description");
    g->GetProperty(0, 1, &texto);
    EXPECT_EQ(texto, "Mine");
    Comando imprimir(800);
    TValorMultiple r;
    EXPECT_EQ(g->ProgCom(&imprimir, &r, 0, nullptr), 1); // no window: nothing to print
    EXPECT_TRUE(g->DecRef());
    delete g;
}

TEST_F(DataTable, AutomationMapsTheTableCode) {
    TGrafica* g = automatica(30, driver->handle());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->DameVentana()->windowTitle(), QStringLiteral("General (LINEA1.STD)"));
    EXPECT_EQ(automatica(31, driver->handle()), nullptr);
    EXPECT_EQ(automatica(30, 999999), nullptr);
    EXPECT_TRUE(preguntas.empty());
}

TEST_F(DataTable, WithoutTheViewersShellIsCategoryEleven) {
    fxtest::TempDir vacia;
    fx::files::setProgramFolder(vacia.path().string());
    preguntasChartsheet() = guardadas;
    try {
        TGrafica g(servidor.get(), lista);
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& x) {
        EXPECT_EQ(x.Codigo, 11);
        EXPECT_EQ(x.DescripcionError, "Imposible configure: It fails Lensdock.dll");
    }
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
}
