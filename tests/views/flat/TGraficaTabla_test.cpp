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
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

namespace {

using fxtest::CeldaFalsa;
using fxtest::FicheroTablas;
using fxtest::GrupoFalso;

// Builds a made-up cell in which only the third characteristic, the format, varies. In these tests
// a cell that shows numbers carries one value per record, so celda("V1 ", 0, {230.1, 231.2,
// 232.3}) reads "V1 230" at record 0. The label's trailing space is what parts it from the number.
CeldaFalsa celda(std::string etiqueta, int formato, std::vector<double> v = {}) {
    CeldaFalsa c;
    c.etiqueta = std::move(etiqueta);
    c.caracteristicas = {0, 0, formato};
    c.numeros = std::move(v);
    return c;
}

// Fixture that stands in for the program around the table: a server on a hand-driven clock, one
// reference-counted driver in a list, and hooks that answer the file, table, printer and bitmap
// questions from plain members. Tests set those members first, then open a window and look at what
// was recorded. The hooks are global and capture this fixture, so the destructor has to put the
// former ones back.
class DataTable : public ::testing::Test {
protected:
    DataTable() {
        // The table object needs the viewers shell from this folder while it is being built. The
        // setting outlives the fixture, so a test that points it elsewhere sets it back itself.
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        servidor = std::make_unique<ServidorMonitores>(nullptr);
        guardadas = preguntasChartsheet();
        // Both hooks note that they were asked before they answer, so a test can also prove that
        // no question was put. An answer of 0 picks the first entry and -1 is a cancel.
        preguntasChartsheet().elegirFichero = [this](DrivFlex*, DrivFlex*) {
            preguntas.push_back("fichero");
            return fichero;
        };
        preguntasChartsheet().elegirTabla = [this](const std::string&, const std::vector<std::string>& o) {
            preguntas.push_back("tabla");
            opciones = o;
            return tabla;
        };
        // The driver and the list are counted objects whose creator's reference stays with the
        // fixture until its destructor drops it.
        driver = new FicheroTablas("LINEA1.STD");
        driver->tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 10, 0, 0, -1), 10, 3);
        // Cell keys are {column, row}: "V1 " at {1, 0} stands to the right of the date and "I1 "
        // at {0, 1} below it. The three values of each match the three records made above.
        GrupoFalso g;
        g.filas = {2};
        g.anchos = {50, 50};
        g.celdas[{0, 0}] = celda("Date", 1);
        g.celdas[{1, 0}] = celda("V1 ", 0, {230.1, 231.2, 232.3});
        g.celdas[{0, 1}] = celda("I1 ", 0, {5, 6, 7});
        g.celdas[{1, 1}] = celda("", 3);
        driver->tablas = {{"General", {g}}};
        // Request code 30 leads to table 0; no other code is entered, which the automation test
        // relies on for its refusal of 31.
        driver->codigos[30] = 0;
        lista = new fxtest::ListaTexto;
        lista->drivers.push_back(driver);
        salidasGuardadas = salidasTabGrafica();
        // Takes the place of the print dialog and sends the job to a PDF. The orientation is noted
        // before the answer is given, so even a cancelled print shows which way the page was
        // turned.
        salidasTabGrafica().elegirImpresora = [this](QWidget*, QPrinter& p) {
            orientaciones.push_back(p.pageLayout().orientation());
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf()));
            return imprimir;
        };
        salidasTabGrafica().elegirFicheroBMP = [this](QWidget*) { return bmp; };
    }
    // The order matters. Windows close first, their deferred deletes are delivered, and the clock
    // then moves so that the server lets go of the table objects. Only after that are the list,
    // the driver and the server given up, since those objects were built on them.
    ~DataTable() override {
        salidasTabGrafica() = salidasGuardadas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("TabGrafica")) w->close();
        // No event loop runs between tests, so widgets waiting on deleteLater go only when these
        // events are sent by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // One period is enough to free a closed table object; ten leave room for objects that
        // others were holding.
        reloj.advance(10 * ServidorMonitores::kPeriodo_ms);
        preguntasChartsheet() = guardadas;
        // DecRef answers true when the last reference has gone, and the caller then does the
        // delete.
        if (lista->DecRef()) delete lista;
        if (driver->DecRef()) delete driver;
        servidor.reset();
    }
    // The object of the catalogue entry, its creator's reference dropped as the main program does.
    TGrafica* interactiva() {
        // A new object carries its creator's reference. If dropping it leaves none, no window came
        // up to keep the object, so it is deleted and null stands for "nothing opened". A pointer
        // that is returned is borrowed: the object goes by itself after its window closes.
        auto* g = new TGrafica(servidor.get(), lista);
        if (g->DecRef()) {
            delete g;
            return nullptr;
        }
        return g;
    }
    // The same reference rule as for the interactive object, but built from a request of five
    // words: the table code is word 0 and the driver's handle word 2.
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
    // Keeps a picture of the window under the build folder; a picture that can't be written fails
    // the test.
    static void foto(QWidget* w, const char* nombre) {
        const QString carpeta = QStringLiteral(FXTEST_BUILD_DIR "/screenshots");
        QDir().mkpath(carpeta);
        EXPECT_TRUE(w->grab().save(carpeta + QLatin1Char('/') + QLatin1String(nombre) + QStringLiteral(".png")));
    }

    // Every print of a test goes to this one path, so a later print replaces an earlier one, and a
    // test for "nothing printed" must remove the old file first.
    std::string pdf() const { return (salida / "tabla.pdf").string(); }
    // The pages of the printed PDF as pdftotext reads them.
    std::vector<std::string> paginas() const {
        // pdftotext ends each page with a form feed, which is where the text is split. Pages
        // without any text are dropped, so the count can be lower than the document's.
        std::string texto;
        EXPECT_EQ(fxtest::run("pdftotext -layout " + pdf() + " -", &texto), 0);
        std::vector<std::string> r;
        std::stringstream ss(texto);
        std::string p;
        while (std::getline(ss, p, '\f'))
            if (!p.empty()) r.push_back(p);
        return r;
    }
    // Runs `accion` on each modal dialog as it comes up, by its object name; records the names.
    void alAparecer(std::function<void(QWidget*)> accion) {
        // A modal dialog blocks the test inside its own event loop, so the action has to be armed
        // before the call that opens it. The zero timer fires within that loop. A second call
        // replaces the timer and with it the earlier action.
        vigia_ = std::make_unique<QTimer>();
        QObject::connect(vigia_.get(), &QTimer::timeout, [this, accion] {
            QWidget* m = QApplication::activeModalWidget();
            // The timer keeps firing while a dialog is up; comparing it with the last one recorded
            // makes the action run once per dialog.
            if (!m || (!modales.empty() && modales.back().second == m)) return;
            // Recorded before the action, which may close the dialog. Afterwards the pointer is
            // only compared, not followed.
            modales.emplace_back(m->objectName().toStdString(), m);
            accion(m);
        });
        vigia_->start(0);
    }
    std::vector<std::string> nombresModales() const {
        std::vector<std::string> r;
        for (const auto& m : modales) r.push_back(m.first);
        return r;
    }
    static void pulsar(QWidget* m, const char* boton) {
        if (auto* b = m->findChild<QPushButton*>(QLatin1String(boton))) b->click();
    }
    // A table of three fixed groups of two rows over `registros` records.
    void tresGrupos(int registros) {
        // Values tell group and record apart: 100 * (k + 1) + i, so group 2 at record 4 reads 304.
        // The A and H cells carry numbers, the B and C cells only their labels.
        driver->tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 10, 0, 0, -1), 10, registros);
        std::vector<GrupoFalso> grupos;
        for (int k = 0; k < 3; ++k) {
            GrupoFalso g;
            g.filas = {2};
            g.anchos = {50, 50};
            std::vector<double> v(static_cast<size_t>(registros));
            for (int i = 0; i < registros; ++i) v[static_cast<size_t>(i)] = 100 * (k + 1) + i;
            g.celdas[{0, 0}] = celda("A" + std::to_string(k) + " ", 0, v);
            g.celdas[{1, 0}] = celda("H" + std::to_string(k) + " ", 0, v);
            g.celdas[{0, 1}] = celda("B" + std::to_string(k), 3);
            g.celdas[{1, 1}] = celda("C" + std::to_string(k), 3);
            grupos.push_back(g);
        }
        driver->tablas = {{"General", grupos}};
    }

    // Declared ahead of the server, so it exists before the server is built and is still there
    // when the server is released.
    fx::clock::Manual reloj;
    fxtest::TempDir salida;
    SalidasTabGrafica salidasGuardadas;
    bool imprimir = true;
    std::vector<QPageLayout::Orientation> orientaciones;
    std::string bmp;
    std::unique_ptr<QTimer> vigia_;
    // Object name of each dialog seen, in order, with its address to recognise it by.
    std::vector<std::pair<std::string, QWidget*>> modales;
    std::unique_ptr<ServidorMonitores> servidor;
    PreguntasChartsheet guardadas;
    FicheroTablas* driver;
    fxtest::ListaTexto* lista;
    int fichero = 0;
    int tabla = 0;
    std::vector<std::string> preguntas;
    std::vector<std::string> opciones;
    // Catches message boxes and answers Ok; a test that needs Yes or No sets the answers just
    // before the call.
    fx::messages::Recorder mensajes{fx::messages::Answer::Ok};
};

} // namespace

TEST_F(DataTable, NoFileOpenIsSaidAndGivesNoWindow) {
    // The fixture still has its own pointer to the driver, so the destructor can release it
    // although the list no longer names it.
    lista->drivers.clear();
    EXPECT_EQ(interactiva(), nullptr);
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "There is not any element to show");
    EXPECT_TRUE(preguntas.empty());
}

// The first try stops at the file question, the second at the table question. The options kept
// from the second show that "Header" is offered after the driver's own tables.
TEST_F(DataTable, CancelsGiveNoWindowAndNoMessage) {
    fichero = -1;
    EXPECT_EQ(interactiva(), nullptr);
    fichero = 0;
    tabla = -1;
    EXPECT_EQ(interactiva(), nullptr);
    EXPECT_EQ(opciones, (std::vector<std::string>{"General", "Header"}));
    EXPECT_TRUE(mensajes.messages.empty());
}

// Follows one window from opening to the end of its object: cell texts, scrolling, the print
// command, closing, and the server tick that finally frees it.
TEST_F(DataTable, PanelWindowShowsRecordsAndLivesUntilTheServerTick) {
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    const int32_t h = g->handle();
    TTabGrafica* w = g->DameVentana();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("General (LINEA1.STD)"));
    ASSERT_NE(w->Panel(0, 1, 0), nullptr);
    // Panel takes block, column and row. The value 230.1 is shown without decimals.
    EXPECT_EQ(w->Panel(0, 1, 0)->text(), QStringLiteral("V1 230"));
    EXPECT_TRUE(w->Panel(0, 0, 0)->font().bold());
    EXPECT_FALSE(w->Panel(0, 1, 0)->font().bold());
    // Scrolling to 2 makes block 0 show the third record, whose I1 value is 7.
    w->ScrollBar1Change(2);
    EXPECT_EQ(w->Panel(0, 0, 1)->text(), QStringLiteral("I1 7"));
    w->repaint();
    foto(w, "TTabGrafica_panels");
    // 800 runs the print command (its print dialog cancelled here); the answer is 1.
    imprimir = false;
    Comando imprimir800(800);
    TValorMultiple r;
    // The command answers 1 although the print was cancelled, and the printer question was still
    // reached once.
    EXPECT_EQ(g->ProgCom(&imprimir800, &r, 0, nullptr), 1);
    EXPECT_EQ(orientaciones, (std::vector<QPageLayout::Orientation>{QPageLayout::Portrait}));
    w->close();
    // Closing the window does not free the object at once; its handle resolves until the server's
    // next period. After that tick g must not be used.
    EXPECT_NE(ObjGen::fromHandle(h), nullptr);
    reloj.advance(ServidorMonitores::kPeriodo_ms);
    EXPECT_EQ(ObjGen::fromHandle(h), nullptr);
}

TEST_F(DataTable, HeaderEntryOfAFileWithoutTables) {
    driver->tablas.clear();
    // The header is a flat list of name and value pairs, so four strings make two rows and cell
    // (1, 1) is "2".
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
    // With type 8 the same table opens as a grid with one row per record instead of panels.
    driver->tipo = 8;
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    QTableView* rejilla = g->DameVentana()->Rejilla();
    ASSERT_NE(rejilla, nullptr);
    EXPECT_EQ(rejilla->model()->rowCount(), 3);
    g->DameVentana()->show();
    foto(g->DameVentana(), "TTabGrafica_events");
    g->DameVentana()->close();

    // Back to type 0, where a table whose text cell holds only bars also opens as a grid; its
    // heading shows ? where the text gives nothing.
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
    // The cast picks the driver constructor among the overloads. Without a driver no window opens,
    // so nothing but this test holds the object.
    auto* g = new TGrafica(servidor.get(), static_cast<DrivFlex*>(nullptr));
    EXPECT_EQ(g->Alias(), "Subtitle");
    EXPECT_EQ(g->Descripcion(), "Description");
    g->SetProperty(0, 1, "Mine");
    EXPECT_EQ(g->Alias(), "Mine");
    // Page 1 leaves the description as it was; the alias is entry 1 of page 0.
    g->SetProperty(1, 0, "Other");
    EXPECT_EQ(g->Descripcion(), "Description");
    std::string texto = "x";
    // Page -1 carries the dialog's buttons rather than a value, and the text passed in comes back
    // empty.
    g->GetProperty(-1, 0, &texto); // OK: what is shown now is what a cancel restores
    EXPECT_EQ(texto, "");
    g->SetProperty(0, 0, "Changed");
    g->SetProperty(0, 1, "Again");
    // The alias went from "Mine" to "Again" after the OK above, so the cancel brings back "Mine".
    g->GetProperty(-1, 1, &texto); // Cancel
    EXPECT_EQ(g->Alias(), "Mine");
    EXPECT_EQ(g->Descripcion(), "Description");
    g->GetProperty(0, 1, &texto);
    EXPECT_EQ(texto, "Mine");
    Comando imprimir(800);
    TValorMultiple r;
    EXPECT_EQ(g->ProgCom(&imprimir, &r, 0, nullptr), 1); // no window: nothing to print
    // With no window the creator's reference is the last one, so DecRef answers true and the test
    // deletes the object itself.
    EXPECT_TRUE(g->DecRef());
    delete g;
}

// Code 30 opens table 0 of the driver found by its handle. A code without an entry and a handle
// that resolves to nothing both give no window, and the user is asked nothing on this path.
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
    // The program's own questions are put back before the object is built, so this case runs
    // without the fixture's answers.
    preguntasChartsheet() = guardadas;
    try {
        // The object can stand on the stack because its constructor is expected to throw, so no
        // reference is left to drop.
        TGrafica g(servidor.get(), lista);
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& x) {
        EXPECT_EQ(x.Codigo, 11);
        EXPECT_EQ(x.DescripcionError, "Imposible configure: It fails Lensdock.dll");
    }
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
}

// A page's text holds its number "n / total" (pdftotext may close up the spaces).
bool numerada(const std::string& pagina, size_t n, int total) {
    // White space or a text end is required on both sides, so page 1 of 2 is not found in "11 / 2"
    // or in "1 / 20".
    const std::regex numero("(^|\\s)" + std::to_string(n) + "\\s*/\\s*" + std::to_string(total) + "(\\s|$)");
    return std::regex_search(pagina, numero);
}

TEST_F(DataTable, PanelPrintingPutsBlocksAndTheNotesOnEveryPage) {
    // Ten records at five blocks a page make two pages: records 0 to 4, then 5 to 9. That is why
    // "A0 105" must be missing from the first page and open the second.
    tresGrupos(10);
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    TTabGrafica* w = g->DameVentana();
    // The header dialog: two notes typed, then the whole range.
    alAparecer([](QWidget* m) {
        if (m->objectName() == QStringLiteral("MenuHead")) {
            m->findChild<QLineEdit*>(QStringLiteral("Nota3"))->setText(QStringLiteral("Note three"));
            m->findChild<QLineEdit*>(QStringLiteral("Nota4"))->setText(QStringLiteral("Note four"));
        }
        pulsar(m, "Accept");
    });
    w->Imprimir1Click();
    EXPECT_EQ(nombresModales(), (std::vector<std::string>{"MenuHead", "MenuRang"}));
    const auto hojas = paginas();
    // Five blocks of seven rows fit an A4 page at 12 points.
    ASSERT_EQ(fxtest::pdfInfo(pdf()).pages, 2);
    // Equal to the document's page count, so no page came out without text.
    ASSERT_EQ(hojas.size(), 2u);
    for (const std::string& h : hojas) {
        for (const char* nota : {"LINEA1.STD", "General", "Note three", "Note four"})
            EXPECT_NE(h.find(nota), std::string::npos) << nota << " missing on a page:\n" << h;
    }
    // Each page numbered in its bottom margin.
    for (size_t i = 0; i < hojas.size(); ++i) EXPECT_TRUE(numerada(hojas[i], i + 1, 2)) << hojas[i];
    EXPECT_NE(hojas[0].find("A0 100"), std::string::npos);
    EXPECT_NE(hojas[0].find("H2 304"), std::string::npos);
    EXPECT_EQ(hojas[0].find("A0 105"), std::string::npos);
    EXPECT_NE(hojas[1].find("A0 105"), std::string::npos);
    EXPECT_NE(hojas[1].find("H2 309"), std::string::npos);
    // The notes are back to their starting values.
    EXPECT_EQ(w->Modelo().Notas[2], "");
    EXPECT_EQ(w->Modelo().Notas[3], "");
    EXPECT_EQ(w->Modelo().Notas[0], "LINEA1.STD");
    EXPECT_TRUE(mensajes.messages.empty());
}

TEST_F(DataTable, IntervalRowsOverAPageAskOnceAndAreCutOrSplit) {
    // One record whose interval holds 80 entries: more rows than a page holds.
    driver->tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 10, 0, 0, -1), 10, 2);
    // Pairs of first and last entry per record: 0 to 79 for the first and 80 to 81 for the second.
    // Values start at 1000, so "E 1079" is the last row of the first record and shows whether its
    // block was cut.
    driver->intervalos = {0, 79, 80, 81};
    GrupoFalso g;
    g.filas = {5, 1};
    g.anchos = {100};
    std::vector<double> v(82);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i) + 1000;
    g.celdas[{0, 0}] = celda("E ", 4, v);
    driver->tablas = {{"Events", {g}}};
    TGrafica* t = interactiva();
    ASSERT_NE(t, nullptr);
    TTabGrafica* w = t->DameVentana();
    // No is tried before Yes on the same window, each with a printer of its own writing over the
    // same file.
    for (const fx::messages::Answer respuesta : {fx::messages::Answer::No, fx::messages::Answer::Yes}) {
        mensajes.messages.clear();
        mensajes.answers = {respuesta};
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf()));
        // Called directly with the first and last record, both included, so neither the header
        // dialog nor the range dialog comes up.
        w->ImprimirPaneles(impresora, 0, 1);
        ASSERT_EQ(mensajes.messages.size(), 1u);
        EXPECT_EQ(mensajes.messages[0].text, "Table occupies more than a page. Do you want print it?");
        EXPECT_EQ(mensajes.messages[0].caption, "Warning");
        const auto hojas = paginas();
        std::string todo;
        for (const auto& h : hojas) todo += h;
        if (respuesta == fx::messages::Answer::No) {
            // Each record's block fits one page: its interval rows are cut, the second record on a page of its own.
            EXPECT_EQ(fxtest::pdfInfo(pdf()).pages, 2);
            EXPECT_NE(todo.find("E 1000"), std::string::npos);
            EXPECT_EQ(todo.find("E 1079"), std::string::npos);
        } else {
            // Eighty rows need at least two pages and the second record adds to them, so a split
            // print has three or more.
            EXPECT_GE(fxtest::pdfInfo(pdf()).pages, 3);
            EXPECT_NE(todo.find("E 1079"), std::string::npos);
        }
        // The page count the numbers give is the document's.
        const int total = fxtest::pdfInfo(pdf()).pages;
        for (size_t i = 0; i < hojas.size(); ++i) EXPECT_TRUE(numerada(hojas[i], i + 1, total)) << hojas[i];
    }
}

// A cell's text longer than its panel: on paper it stops at the cell's frame, not over its neighbour's text.
TEST_F(DataTable, APanelTextLongerThanItsCellStaysInsideIt) {
    if (!fxtest::havePeer("pdftotext")) GTEST_SKIP() << "no pdftotext";
    driver->tiempos = fxtest::cadaMinutos(TTiempo(2004, 3, 12, 10, 0, 0, -1), 10, 1);
    GrupoFalso g;
    g.filas = {1};
    g.anchos = {50, 50};
    // The label has no space inside the long word, so it can't wrap and would run into the next
    // column if it were not held back.
    g.celdas[{0, 0}] = celda("Averyveryverylonglabelthatwouldrunoverthecellbesideit ", 0, {1});
    g.celdas[{1, 0}] = celda("Right ", 0, {2});
    driver->tablas = {{"General", {g}}};
    TGrafica* t = interactiva();
    ASSERT_NE(t, nullptr);
    {
        // The printer goes out of scope before the file is read.
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(pdf()));
        t->DameVentana()->ImprimirPaneles(impresora, 0, 0);
    }
    const std::vector<fxtest::PdfWord> p = fxtest::pdfWords(pdf());
    const auto derecha = std::find_if(p.begin(), p.end(), [](const fxtest::PdfWord& w) { return w.text == "Right"; });
    ASSERT_NE(derecha, p.end());
    // On the page as poppler draws it, the indent between the frame and "Right" holds no ink of the long text.
    constexpr int kPuntos = 300;
    // With -singlefile pdftoppm adds only ".png" to this name and no page number.
    const std::string png = (salida / "panel").string();
    ASSERT_EQ(fxtest::run("pdftoppm -r " + std::to_string(kPuntos) + " -png -singlefile " + pdf() + " " + png), 0);
    const QImage pagina(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(pagina.isNull());
    // PDF positions are in points, 72 to the inch; at 300 dots an inch 72 points become 300
    // pixels.
    auto px = [](double pt) { return static_cast<int>(pt * kPuntos / 72.0); };
    int tinta = 0;
    // Looks at a strip three pixels wide, from 4 to 2 pixels left of "Right", over the height of
    // the word. The pixel next to the word is left out, as its softened edge could count as ink.
    // Each pixel darker than grey 160 adds one.
    for (int y = px(derecha->y0); y <= px(derecha->y1); ++y)
        for (int x = px(derecha->x0) - 4; x < px(derecha->x0) - 1; ++x)
            tinta += qGray(pagina.pixel(x, y)) < 160;
    EXPECT_EQ(tinta, 0) << "the long text runs over the cell on its right";
}

// With a single record there is no range to choose, so only the header dialog appears.
TEST_F(DataTable, OneRecordPrintsWithoutTheRangeDialogAndCancelsPrintNothing) {
    tresGrupos(1);
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    TTabGrafica* w = g->DameVentana();
    alAparecer([](QWidget* m) { pulsar(m, "Accept"); });
    w->Imprimir1Click();
    EXPECT_EQ(nombresModales(), (std::vector<std::string>{"MenuHead"}));
    EXPECT_EQ(fxtest::pdfInfo(pdf()).pages, 1);
    EXPECT_EQ(paginas().size(), 1u);
    // Removed so that the missing file below proves the cancelled print wrote nothing.
    std::filesystem::remove(pdf());
    // A cancelled header dialog prints nothing.
    modales.clear();
    alAparecer([](QWidget* m) { pulsar(m, "Cancel"); });
    w->Imprimir1Click();
    EXPECT_EQ(nombresModales(), (std::vector<std::string>{"MenuHead"}));
    EXPECT_FALSE(std::filesystem::exists(pdf()));
}

// The notes go back to their starting values only when the print goes through; a cancel at the
// range dialog leaves what was typed in the header dialog.
TEST_F(DataTable, ARangeCancelledAfterTheHeaderKeepsTheEditedNotes) {
    tresGrupos(4);
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    TTabGrafica* w = g->DameVentana();
    alAparecer([](QWidget* m) {
        if (m->objectName() == QStringLiteral("MenuHead")) {
            m->findChild<QLineEdit*>(QStringLiteral("Nota1"))->setText(QStringLiteral("Edited"));
            pulsar(m, "Accept");
        } else {
            pulsar(m, "Cancel");
        }
    });
    w->Imprimir1Click();
    EXPECT_EQ(nombresModales(), (std::vector<std::string>{"MenuHead", "MenuRang"}));
    EXPECT_FALSE(std::filesystem::exists(pdf()));
    EXPECT_EQ(w->Modelo().Notas[0], "Edited");
}

TEST_F(DataTable, GridPrintingRepeatsTheHeadingAndTurnsThePageForFiveColumns) {
    // A header grid of many rows, two columns: portrait.
    driver->tablas.clear();
    // 120 pairs give 120 rows of two columns, more than one page holds.
    for (int i = 0; i < 120; ++i) {
        driver->cabecera.push_back("Name" + std::to_string(i));
        driver->cabecera.push_back("Value" + std::to_string(i));
    }
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    TTabGrafica* w = g->DameVentana();
    w->show();
    // No dialog watcher is armed here: a grid goes to the printer question without the header and
    // range dialogs.
    w->Imprimir1Click();
    EXPECT_EQ(orientaciones, (std::vector<QPageLayout::Orientation>{QPageLayout::Portrait}));
    const auto hojas = paginas();
    ASSERT_GE(hojas.size(), 2u);
    for (const std::string& h : hojas) {
        EXPECT_NE(h.find("Header (LINEA1.STD)"), std::string::npos) << h;
        EXPECT_NE(h.find("Property"), std::string::npos) << h;
    }
    EXPECT_NE(hojas.back().find("Value119"), std::string::npos);
    // Each page ends with its number of the whole; the PDF is titled as the window.
    for (size_t k = 0; k < hojas.size(); ++k) {
        // Cuts the trailing blanks, takes the last line and removes its spaces, so a footer "1 /
        // 3" is compared as "1/3" however pdftotext spaces it.
        std::string pie = hojas[k].substr(0, hojas[k].find_last_not_of(" \n") + 1);
        pie = pie.substr(pie.find_last_of('\n') + 1);
        pie.erase(std::remove(pie.begin(), pie.end(), ' '), pie.end());
        EXPECT_EQ(pie, std::to_string(k + 1) + "/" + std::to_string(hojas.size())) << hojas[k];
    }
    std::string info;
    ASSERT_EQ(fxtest::run("pdfinfo " + pdf(), &info), 0);
    // The line break after the title makes sure nothing follows it in the PDF's title.
    EXPECT_NE(info.find("Header (LINEA1.STD)\n"), std::string::npos) << info;
    w->close();

    // The rate grid's four columns: portrait as well.
    GrupoFalso r;
    r.filas = {2};
    r.celdas[{0, 0}] = celda("Date", 1);
    r.celdas[{0, 1}] = celda("", 3);
    r.celdas[{0, 1}].texto = "|||";
    driver->tablas = {{"Rates", {r}}};
    driver->cabecera.clear();
    TGrafica* t = interactiva();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->DameVentana()->Rejilla()->model()->columnCount(), 4);
    t->DameVentana()->show();
    t->DameVentana()->Imprimir1Click();
    EXPECT_EQ(orientaciones.back(), QPageLayout::Portrait);
    // at() throws if the print gave no page with text, where an index would read past the end.
    EXPECT_NE(paginas().at(0).find("Rate 1"), std::string::npos);
    t->DameVentana()->close();

    // An event grid of five columns: landscape.
    driver->tipo = 8;
    GrupoFalso e;
    e.filas = {1};
    // Five widths make five columns: the date and four numeric ones, each with a value for the
    // three records.
    e.anchos = {20, 20, 20, 20, 20};
    e.celdas[{0, 0}] = celda("", 1);
    for (int c = 1; c < 5; ++c) e.celdas[{c, 0}] = celda("", 0, {1.5, 2.5, 3.5});
    driver->tablas = {{"Events", {e}}};
    TGrafica* ev = interactiva();
    ASSERT_NE(ev, nullptr);
    ASSERT_EQ(ev->DameVentana()->Rejilla()->model()->columnCount(), 5);
    ev->DameVentana()->show();
    ev->DameVentana()->Imprimir1Click();
    EXPECT_EQ(orientaciones.back(), QPageLayout::Landscape);
    EXPECT_GT(fxtest::pdfInfo(pdf()).width_pt, fxtest::pdfInfo(pdf()).height_pt);
}

// Columns narrowed on the screen print as wide as their texts: the first column's text stays whole on its line,
// a longer one wraps within its row, and no word is lost.
TEST_F(DataTable, APrintedGridKeepsItsTextsWholeWhateverTheScreenWidths) {
    if (!fxtest::havePeer("pdftotext")) GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    driver->tablas.clear();
    // Two rows: the first has short texts, the second a value long enough to need wrapping.
    driver->cabecera = {"Recording time of the analyser", "[00:10:00]", "Register size (Bytes)",
                        "225 bytes in every record of the log as the analyser wrote it, its header apart"};
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    TTabGrafica* w = g->DameVentana();
    w->show();
    // Eight pixels is narrower than the texts, so a print that followed the screen widths would
    // cut or break them.
    for (int c = 0; c < w->Rejilla()->model()->columnCount(); ++c)
        w->Rejilla()->setColumnWidth(c, 8);
    w->Imprimir1Click();
    const std::vector<fxtest::PdfWord> p = fxtest::pdfWords(pdf());
    // Finds the first word that matches exactly. "analyser" stands in both rows, and the first hit
    // is taken as the one in the first row.
    auto palabra = [&](const std::string& t) {
        return std::find_if(p.begin(), p.end(), [&](const fxtest::PdfWord& x) { return x.text == t; });
    };
    // Each word is looked up whole, so one broken in the middle by wrapping would not be found.
    for (const std::string& texto : driver->cabecera)
        for (const QString& x : QString::fromStdString(texto).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_NE(palabra(x.toStdString()), p.end()) << x.toStdString();
    const auto primera = palabra("Recording"), ultima = palabra("analyser");
    ASSERT_TRUE(primera != p.end() && ultima != p.end());
    EXPECT_NEAR(primera->y0, ultima->y0, 1) << "the first column's text is not on one line";
    w->close();
}

TEST_F(DataTable, BmpNameRuleOverwriteQuestionAndClipboard) {
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    TTabGrafica* w = g->DameVentana();
    w->resize(400, 300);
    w->show();
    // A name without a dot gets ".BMP" added, so "tabla" is saved as "tabla.BMP". The file is new,
    // so no question comes.
    bmp = (salida / "tabla").string();
    w->GuardarComoBMP1Click();
    const QImage imagen(QString::fromStdString(bmp + ".BMP"));
    ASSERT_FALSE(imagen.isNull());
    EXPECT_EQ(imagen.size(), w->size());
    EXPECT_TRUE(mensajes.messages.empty());
    // A name with a dot is used as it is; an existing file is kept on No.
    bmp = (salida / "con.punto").string();
    // The known content shows whether the old file was really kept after No.
    fxtest::writeText(bmp, "keep");
    mensajes.answers = {fx::messages::Answer::No};
    w->GuardarComoBMP1Click();
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "The file exists. Do you want to delete it?");
    EXPECT_EQ(fxtest::readText(bmp), "keep");
    mensajes.answers = {fx::messages::Answer::Yes};
    w->GuardarComoBMP1Click();
    // The format is named because the ending of "con.punto" says nothing about the image type.
    EXPECT_FALSE(QImage(QString::fromStdString(bmp), "BMP").isNull());
    w->Portapapeles1Click();
    EXPECT_EQ(QApplication::clipboard()->image().size(), w->size());
}

// Each use of the command adds a viewer instead of bringing back an earlier one. The window keeps
// their handles and the objects behind them until it closes itself.
TEST_F(DataTable, ConfigureOpensOneViewerPerUseAllFreedAtClose) {
    TGrafica* g = interactiva();
    ASSERT_NE(g, nullptr);
    TTabGrafica* w = g->DameVentana();
    w->Configurar1Click();
    w->Configurar1Click();
    w->Configurar1Click();
    ASSERT_EQ(w->DameConfiguradores().size(), 3u);
    // One closed by its user first stays until the window closes.
    for (QWidget* v : QApplication::topLevelWidgets())
        if (v->objectName() == QStringLiteral("ConfViewer") && v->isVisible()) {
            v->close();
            break;
        }
    // Gives the closed viewer every chance to go, by delivering its deferred delete and a server
    // tick; its handle must still resolve.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reloj.advance(ServidorMonitores::kPeriodo_ms);
    // Taken as a copy because the list is still needed after the window is gone.
    const std::vector<int32_t> visores = w->DameConfiguradores();
    for (int32_t h : visores) EXPECT_NE(ObjGen::fromHandle(h), nullptr);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No clock step comes between the close and this check: the viewers go with the window, not at
    // a later server tick.
    for (int32_t h : visores) EXPECT_EQ(ObjGen::fromHandle(h), nullptr);
    // Without the viewers shell: category 11 naming the command.
    TGrafica* otra = interactiva();
    ASSERT_NE(otra, nullptr);
    fxtest::TempDir vacia;
    fx::files::setProgramFolder(vacia.path().string());
    try {
        otra->DameVentana()->Configurar1Click();
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& x) {
        EXPECT_EQ(x.Codigo, 11);
        EXPECT_EQ(x.DescripcionError, "DLL not found");
        EXPECT_EQ(x.NombreFuncion, "configurar1Click(TObject*)");
    }
    // Set back before the temporary folder is removed at the end of the test.
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
}
