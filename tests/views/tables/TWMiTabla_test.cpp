// The generic table window and its base: rows on demand, grouping, headings, layout, printing, hand-overs and
// settings, over a fake table object.
#include "views/tables/TWMiTabla.h"
#include "views/tables/TWTablaIntervalos.h"

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/support/pdfmarcos.h"
#include "tests/views/graphs/LensdockFalso.h"
#include "tests/views/graphs/VistaFalsa.h"
#include "tests/views/shared/CasaPrueba.h"
#include "tests/views/tables/VentanasTabla.h"
#include "views/shared/RutinasVista.h"
#include "views/tables/RegistroTablas.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace fx::views;

namespace {

// The owning table object: answers its grouping, hands a level chosen with the buttons back to the window and
// counts the close notices.
class TablaFalsa : public DrivFlexBasico {
public:
    // The first argument is the code the window sends back when it closes; the tests look for this
    // 1234 in avisos.
    TablaFalsa() { EntrarServicio(1234, "Aviso", "", 4, 1); }
    // Property 3 of page 0 is the grouping level. A value from 100 up is a request made with the
    // buttons: 103 stores level 3 and calls the window's Agrupar with it. A smaller value, such as
    // the 2 sent while a window opens, is just stored.
    int SetProperty(int pagina, int propiedad, int valor) override {
        enviados.push_back({pagina, propiedad, valor});
        if (pagina == 0 && propiedad == 3 && valor >= 100 && ventana && valor - 100 != nivel) {
            // Stored before the window regroups, so a window that asks for the level while it does
            // so already gets the new one.
            nivel = valor - 100;
            ventana->Agrupar(nivel);
        } else if (pagina == 0 && propiedad == 3) {
            nivel = valor;
        }
        return 1;
    }
    // Answers for the level alone and returns 1. For any other property it returns 0 and leaves
    // the caller's variable untouched.
    int GetProperty(int pagina, int propiedad, int* valor) override {
        if (pagina == 0 && propiedad == 3) {
            *valor = nivel;
            return 1;
        }
        return 0;
    }
    using DrivFlexBasico::GetProperty;
    using DrivFlexBasico::SetProperty;
    // Keeps the codes in order of arrival, so a test can see that closing a window sent its notice
    // exactly once.
    int GestionarEncuesta(int codigo, Comando*, TValorMultiple*) override {
        avisos.push_back(codigo);
        return 0;
    }
    int GenerarListaComandos() override { return 0; }

    std::vector<std::array<int, 3>> enviados;
    std::vector<int> avisos;
    // Level 4 is no grouping. The headings in the tests show 0 as months, 2 as days and 3 as
    // hours.
    int nivel = 4;
    // Null while the first window is being constructed, which is why SetProperty tests it before
    // calling Agrupar. The fixture sets it once the constructor has returned.
    TWMiTabla* ventana = nullptr;
};

// The tests fill this by position, so the order of the fields matters. What they leave out is an
// hourly series in volts with two decimals.
struct Serie {
    std::string nombre;
    std::string unidad = "V";
    std::vector<double> valores;
    std::vector<TTiempo> tiempos;
    int segundos = 3600;
    int decimales = 2;
};

// Hours counted from midnight of 1 January 2024: hora(216) is day 1 + 9, so 10 January at 00. The
// month never moves on, so h has to stay below 744, the end of January.
TTiempo hora(int h) { return TTiempo(2024, 1, 1 + h / 24, h % 24, 0, 0, -1); }

std::vector<TTiempo> horas(int n, int desde = 0) {
    std::vector<TTiempo> t;
    for (int i = 0; i < n; ++i)
        t.push_back(hora(desde + i));
    return t;
}

void texto(TValorMultiple& l, const std::string& t) {
    l.EntrarValor(t.c_str(), 1, static_cast<int>(t.size() + 1), TIPO_TEXTO);
}

// Each series adds one entry to every column it fills, so the same position in all columns belongs
// to the same series. The source words are repeated for each one, and an empty fuente becomes
// three zeros.
ColumnasSeries columnas(const std::vector<Serie>& series, std::vector<int32_t> fuente = {}) {
    ColumnasSeries c;
    for (const Serie& s : series) {
        c[kValores].EntrarValor(s.valores.data(), 8, static_cast<int>(s.valores.size()), TIPO_DOBLE);
        c[kTiempos].EntrarValor(s.tiempos.data(), sizeof(TTiempo), static_cast<int>(s.tiempos.size()), TIPO_TIEMPO);
        texto(c[kUnidades], s.unidad);
        texto(c[kNombres], s.nombre);
        std::vector<int32_t> def(13, 0);
        // The period in seconds; the smallest one among the series decides how the time of a row
        // is written.
        def[2] = s.segundos;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        // The range here is a pair of stamps, not of sample indices as for the harmonics and
        // waves. A series needs at least one time, since front and back of an empty vector are
        // undefined.
        std::vector<TTiempo> p{s.tiempos.front(), s.tiempos.back()};
        c[kIntervalos].EntrarValor(p.data(), sizeof(TTiempo), 2, TIPO_TIEMPO);
        fx::enterWords(&c[kFuentes], fuente.empty() ? std::vector<int32_t>{0, 0, 0} : fuente);
        c[kDecimales].EntrarValor(&s.decimales, 4, 1, TIPO_ENTERO);
    }
    return c;
}

// Values rise by 0.5, so a cell tells which sample it came from: rampa(5, 230) is 230, 230.5, 231,
// 231.5, 232.
std::vector<double> rampa(int n, double desde = 0) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(desde + i * 0.5);
    return v;
}

// Holds one window at a time. The QPointer turns null when the window is deleted, so a test may
// close and delete it itself and TearDown then finds nothing to do.
class VentanaTabla : public ::testing::Test {
protected:
    void TearDown() override {
        if (ventana) {
            ventana->close();
            delete ventana.data();
        }
    }
    // Closes and deletes the former window first, so a test can open several in turn. The owner
    // learns of the new window only after its constructor has ended, so a level sent while opening
    // is stored but regroups nothing.
    TWMiTabla* abrir(ColumnasSeries c) {
        if (ventana) {
            ventana->close();
            delete ventana.data();
        }
        auto* v = new TWMiTabla(nullptr, &tabla, nullptr, c, nullptr);
        ventana = v;
        tabla.ventana = v;
        return v;
    }
    std::string hint(const char* accion) {
        return ventana->findChild<QAction*>(QLatin1String(accion))->toolTip().toStdString();
    }
    bool activa(const char* accion) { return ventana->findChild<QAction*>(QLatin1String(accion))->isEnabled(); }

    std::unique_ptr<TablaFalsa> propia = std::make_unique<TablaFalsa>();
    TablaFalsa& tabla = *propia;
    QPointer<TWMiTabla> ventana;
};

} // namespace

// Row 1 shows the three ways a cell is made: 230.5 with two decimals, the value -9999.9 as a
// question mark for no data, and 0.5 with no decimals as 0.
TEST_F(VentanaTabla, ColumnsCaptionAndRowsOfThreeSeries) {
    abrir(columnas({{"Voltage (L1)", "V", rampa(5, 230), horas(5)},
                    {"Voltage (L2)", "V", {1, -9999.9, 3, 4, 5}, horas(5)},
                    {"Voltage (L3)", "?", rampa(5), horas(5), 3600, 0}}));
    EXPECT_EQ(ventana->windowTitle().toStdString(), "Voltage List");
    ASSERT_EQ(ventana->NumFilas(), 5);
    EXPECT_EQ(ventana->TextosFila(1),
              (std::vector<std::string>{hora(1).ObtTexto(' ', '.', 0, 0, -1), "230.50", "?", "0"}));
    EXPECT_EQ(ventana->property("Tag").toInt(), 2);
    // The main program's Print: one added reference.
    void* t = nullptr;
    // Called by name through the meta-object, so the method must stay invokable under exactly this
    // name and return type.
    ASSERT_TRUE(QMetaObject::invokeMethod(ventana.data(), "DameTabla", Q_RETURN_ARG(void*, t)));
    EXPECT_EQ(t, &tabla);
    // Gives back the reference DameTabla added. False says that others remain, so the object must
    // not be deleted yet.
    EXPECT_FALSE(tabla.DecRef());
    // Grab for the record.
    ventana->resize(600, 300);
    ventana->DistribuirColumnas(3, std::array<int, 3>{33, 33, 33}.data());
    EXPECT_FALSE(ventana->grab().toImage().isNull());
}

// Rows are made when asked for, so a row must come out the same whatever was asked before it. The
// rows read from first to last serve as the reference for the jumps that follow.
TEST_F(VentanaTabla, DailyAndWeeklyRowsAndRandomOrderEqualsAForwardWalk) {
    const int n = 24 * 9;
    abrir(columnas({{"A", "V", rampa(n), horas(n)}, {"B", "A", rampa(n, 1), horas(n), 86400, 1}}));
    // The smallest record interval of the series decides the time text: hours here.
    std::vector<std::vector<std::string>> adelante;
    for (int r = 0; r < ventana->NumFilas(); ++r)
        adelante.push_back(ventana->TextosFila(r));
    ASSERT_EQ(static_cast<int>(adelante.size()), n);
    EXPECT_EQ(adelante[3][2], FormatearValor(2.5, 1));
    // The order mixes long jumps, steps back, neighbours and both ends, so a row that depended on
    // the one read before would differ from the forward walk.
    for (int r : {200, 7, 8, 6, 150, 149, 0, n - 1, 31})
        EXPECT_EQ(ventana->TextosFila(r), adelante[r]) << r;

    std::vector<TTiempo> dias;
    for (int d = 0; d < 10; ++d)
        dias.push_back(TTiempo(2003, 1, 1 + d, 0, 0, 0, -1));
    abrir(columnas({{"D", "V", rampa(10), dias, 86400}}));
    EXPECT_EQ(ventana->TextosFila(0)[0], "01/01/2003");
    abrir(columnas({{"W", "V", rampa(10), dias, 604800}}));
    // 1 January 2003 was a Wednesday, so its week runs from Monday 30 December 2002 to Sunday 5
    // January. The text therefore names both years.
    EXPECT_EQ(ventana->TextosFila(0)[0], "Week 1, 2002 - 2003: From 30, December To 5, January");
}

// Ten days of hourly samples. Grouping by day gives 10 pages of 24 rows, and grouping by hour 240
// pages. Pages count from zero in the calls and from one in the heading.
TEST_F(VentanaTabla, GroupingHeadingsAndNavigation) {
    const int n = 24 * 10;
    abrir(columnas({{"A", "V", rampa(n), horas(n)}}));
    // The table object's level 4: no group; the heading joins the first and the last record.
    EXPECT_EQ(ventana->DameNivel(), 4);
    EXPECT_EQ(ventana->DameSubtitulo(), "No group [" + hora(0).ObtTexto(' ', '.', 0, 0, -1) + "] - [" +
                                            hora(n - 1).ObtTexto(' ', '.', 0, 0, -1) + "]");
    EXPECT_FALSE(activa("Ungroup"));
    EXPECT_EQ(hint("Group"), "Divide by Months");
    EXPECT_FALSE(activa("Next"));
    ventana->Agrupar(2);
    EXPECT_EQ(ventana->DameNumIntervalos(), 10);
    EXPECT_EQ(ventana->NumFilas(), 24);
    EXPECT_EQ(ventana->DameSubtitulo(), "Days (1/10) [01/01/2024]");
    EXPECT_FALSE(activa("Previous"));
    // The fast step is larger than the nine pages that remain, so it stops at the last page, index
    // 9, instead of being ignored.
    ventana->NextRudoClick();
    EXPECT_EQ(ventana->DameIntervalo(), 9);
    EXPECT_FALSE(activa("Next"));
    EXPECT_EQ(ventana->DameSubtitulo(), "Days (10/10) [10/01/2024]");
    // Group: the table object gets the finer level + 100 and hands it back.
    ventana->GroupClick();
    // Level 2 plus one for the finer level plus 100 for a request from the buttons gives 103. The
    // fake owner takes the 100 off and calls Agrupar(3) on the window.
    EXPECT_EQ(tabla.enviados.back(), (std::array<int, 3>{0, 3, 103}));
    EXPECT_EQ(ventana->DameNivel(), 3);
    // Regrouping keeps the place: page 9 by days starts at hour 9 * 24 = 216, which the heading
    // counts as 217 of 240. Ungrouping below finds day 9 again from that hour.
    EXPECT_EQ(ventana->DameIntervalo(), 9 * 24);
    EXPECT_EQ(ventana->DameSubtitulo(), "Hours (217/240) [10/01/2024 00]");
    EXPECT_FALSE(activa("Group"));
    ventana->UngroupClick();
    EXPECT_EQ(ventana->DameNivel(), 2);
    EXPECT_EQ(ventana->DameIntervalo(), 9);
}

// Words 3 and 4 of the source are the level and the page. Level 0 and page 3 over six months of
// three samples each open on April with its three rows.
TEST_F(VentanaTabla, SourcesWithLevelAndIntervalOpenOnThatPeriod) {
    std::vector<TTiempo> t;
    for (int m = 1; m <= 6; ++m)
        for (int d = 1; d <= 3; ++d)
            t.push_back(TTiempo(2024, m, d, 0, 0, 0, -1));
    // Created with one reference, the test's own. The window finds the driver through the handle
    // in word 2 of the source and takes another reference for as long as it is open.
    DrivFlexBasico* driver = new DrivFlexBasico();
    abrir(columnas({{"A", "V", rampa(static_cast<int>(t.size())), t, 86400}}, {0, 4, driver->handle(), 0, 3}));
    EXPECT_EQ(ventana->DameNivel(), 0);
    EXPECT_EQ(ventana->DameIntervalo(), 3);
    EXPECT_EQ(ventana->DameSubtitulo(), "Months (4/6) [04/2024]");
    EXPECT_EQ(ventana->NumFilas(), 3);
    EXPECT_EQ(ventana->TextosFila(0)[0], "01/04/2024");
    // The window held the driver; the close releases it and tells the table object once.
    ventana->close();
    delete ventana.data();
    EXPECT_EQ(tabla.avisos, (std::vector<int>{1234}));
    // True means this was the last reference, so the window has given its own back. DecRef does
    // not delete the object; the test does that next.
    EXPECT_TRUE(driver->DecRef());
    delete driver;
}

// The integer division of the widths loses pixels, which the last column takes up, so the widths
// are compared with the shared routine's result and not with figures written out here. With four
// equal shares the time column gets a fifth of the list.
TEST_F(VentanaTabla, LayoutOfTheColumnsAndTheHeading) {
    abrir(columnas({{"A", "V", rampa(3), horas(3)}, {"B", "V", rampa(3), horas(3)}, {"C", "V", rampa(3), horas(3)},
                    {"D", "V", rampa(3), horas(3)}}));
    ventana->resize(800, 300);
    const int cuartos[] = {25, 25, 25, 25};
    ventana->DistribuirColumnas(4, cuartos);
    // The shares of the time column's rest, the last column taking what the integer cuts leave.
    const std::vector<int> w = ventana->AnchosLista();
    const int ancho = ventana->findChild<QTableView*>(QStringLiteral("Lista"))->viewport()->width();
    EXPECT_EQ(w, fx::tables::AnchosColumnas(ancho, 4, cuartos));
    EXPECT_EQ(w[0], ancho / 5);
    // An empty heading is hidden and gives up its space: the list then starts directly below the
    // button bar. A new text brings it back and moves the list down.
    ventana->SetSubtitulo("");
    QWidget* lista = ventana->findChild<QWidget*>(QStringLiteral("Lista"));
    QWidget* botones = ventana->findChild<QWidget*>(QStringLiteral("Botones"));
    EXPECT_FALSE(ventana->findChild<QWidget*>(QStringLiteral("Subtitulo"))->isVisibleTo(ventana.data()));
    EXPECT_EQ(lista->y(), botones->height());
    ventana->SetSubtitulo("Heading");
    EXPECT_GT(lista->y(), botones->height());
}

// Opening a window writes the missing settings, so the keys can be read right afterwards. The
// default of -1 in each read would show up if a value had not been written.
TEST_F(VentanaTabla, StepAndColoursComeFromTheSettings) {
    abrir(columnas({{"A", "V", rampa(3), horas(3)}}));
    const auto k = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\PROPIEDADESTD");
    ASSERT_TRUE(k.isOpen());
    EXPECT_EQ(k.dword("Desk Color", -1), 7);
    EXPECT_EQ(k.dword("Back Color", -1), 7);
    EXPECT_EQ(k.dword("Text Color", -1), 0);
    EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").dword("PASOS", -1), 10);
    EXPECT_EQ(hint("NextRudo"), "Fast go forward (+10)");
    struct Caso {
        const char* texto;
        int paso;
    };
    // The cases run on one window and depend on their order. After 25, the texts 1000 and 2a are
    // refused and leave 25 in place; an empty text gives 0, and 999 is accepted.
    for (const Caso c : {Caso{"25", 25}, Caso{"1000", 25}, Caso{"2a", 25}, Caso{"", 0}, Caso{"999", 999}}) {
        ventana->SetPaso(c.texto);
        EXPECT_EQ(ventana->DamePaso(), c.paso) << c.texto;
    }
    // The accepted step is stored at once, not when the window closes, and both fast buttons show
    // it in their hints.
    EXPECT_EQ(fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").dword("PASOS", -1), 999);
    EXPECT_EQ(hint("PreviousRudo"), "Fast go back (-999)");
}

namespace {

// A program folder made of links to the fake libraries, in use for as long as the object lives.
// Without conVistas the graph and export libraries are absent and only the configurator's is
// there.
struct CarpetaFalsa {
    fxtest::TempDir dir;
    explicit CarpetaFalsa(bool conVistas) {
        std::filesystem::create_symlink(std::string(FXTEST_BUILD_DIR) + "/tests/fake-lensdock/Lensdock.qlx",
                                        dir / "Lensdock.qlx");
        if (conVistas)
            for (const char* n : {"Plotmill.qlx", "Outmill.qlx"})
                std::filesystem::create_symlink(std::string(FXTEST_BUILD_DIR) + "/tests/tables-fake-views/" + n,
                                                dir / n);
        fx::files::setProgramFolder(dir.path().string());
    }
    // Runs before the member dir is destroyed, so the program folder points to the real one again
    // by the time the temporary folder goes.
    ~CarpetaFalsa() { fx::files::setProgramFolder(FXTEST_BIN_DIR); }
};

} // namespace

// The window opens on level 2, page 7, and must hand over exactly that, once per series. The fake
// view counts one call and one release for each hand-over.
TEST_F(VentanaTabla, GraphAndExportHandTheSourcesWithLevelAndInterval) {
    CarpetaFalsa carpeta(true);
    const int n = 24 * 10;
    DrivFlexBasico* driver = new DrivFlexBasico();
    abrir(columnas({{"A", "V", rampa(n), horas(n)}, {"B", "V", rampa(n), horas(n)}}, {0, 4, driver->handle(), 2, 7}));
    for (const char* nombre : {"Plotmill.qlx", "Outmill.qlx"}) {
        fx::loader::Library vista = fx::loader::Library::load(nombre);
        ASSERT_TRUE(vista) << vista.status().message;
        EstadoVistaFalsa* e = vista.entry<EstadoVistaFalsa*()>("estadoVistaFalsa")();
        *e = EstadoVistaFalsa{};
        if (std::string(nombre) == "Plotmill.qlx")
            ventana->MostrarGrafica();
        else
            ventana->ExportarTabla();
        EXPECT_EQ(e->llamadas, 1) << nombre;
        EXPECT_EQ(e->liberados, 1) << nombre;
        EXPECT_EQ(e->fuentes, (std::vector<std::vector<int32_t>>(2, {0, 4, driver->handle(), 2, 7}))) << nombre;
    }
    // The window has to be gone before the driver is checked: while it is open it still holds a
    // reference, and DecRef would return false.
    ventana->close();
    delete ventana.data();
    EXPECT_TRUE(driver->DecRef());
    delete driver;
}

// A missing graph or export library is passed over without an exception, while a missing
// configurator throws. The first block has the configurator but no views; after it the program
// folder is empty.
TEST_F(VentanaTabla, MissingLibrariesAndTheConfigurator) {
    {
        CarpetaFalsa carpeta(false);
        abrir(columnas({{"A", "V", rampa(2), horas(2)}}));
        ventana->MostrarGrafica();
        ventana->ExportarTabla();
        fx::loader::Library shell = fx::loader::Library::load("Lensdock.qlx");
        ASSERT_TRUE(shell);
        auto* estado = shell.entry<EstadoLensdockFalso*()>("estadoLensdockFalso")();
        *estado = EstadoLensdockFalso{};
        ventana->Configurar();
        EXPECT_EQ(estado->numero, 5);
        EXPECT_EQ(estado->datos, &tabla);
        EXPECT_EQ(estado->titulo, "Setup list");
        ventana->close();
        // Read while the library is still held by shell. Closing the window must have destroyed
        // every form the configurator created.
        EXPECT_EQ(estado->destruidos, estado->creados);
    }
    fxtest::TempDir vacia;
    fx::files::setProgramFolder(vacia.path().string());
    abrir(columnas({{"A", "V", rampa(2), horas(2)}}));
    try {
        ventana->Configurar();
        // Reached only if Configurar returned normally; without this line a missing exception
        // would pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 11);
        EXPECT_EQ(e.NombreDll, "Gridmill");
        EXPECT_EQ(e.DescripcionError, "Imposible configure: It fails Lensdock.dll");
        EXPECT_EQ(e.NombreFuncion, "configurar1Click(TObject*)");
    }
    // The empty folder was set by hand, not through CarpetaFalsa, so it has to be put back by hand
    // for the tests that follow.
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
}


// The image of the list is what the window shows: the column headings over the rows, on file and on the clipboard.
TEST_F(VentanaTabla, BmpAndClipboardImagesHoldTheHeadingsAndTheRows) {
    abrir(columnas({{"Voltage (L1)", "V", rampa(30, 230), horas(30)}, {"Current (L1)", "A", rampa(30, 5), horas(30)}}));
    ventana->resize(700, 400);
    ventana->show();
    auto* lista = ventana->findChild<QTableView*>(QStringLiteral("Lista"));
    // Heading and rows are grabbed separately as the reference. All images are brought to the same
    // pixel format, since QImage compares formats as well as pixels.
    const QImage cabecera = lista->horizontalHeader()->grab().toImage().convertToFormat(QImage::Format_RGB888);
    const QImage filas = lista->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
    const QPoint dondeCabecera = lista->horizontalHeader()->geometry().topLeft();
    const QPoint dondeFilas = lista->viewport()->geometry().topLeft();
    // The picture's top left corner in the list's coordinates. A visible row header to the left
    // widens the picture, so the corner is then taken from it and not from the rows.
    const QPoint origen(std::min(dondeCabecera.x(), lista->verticalHeader()->isVisible()
                                                        ? lista->verticalHeader()->geometry().x()
                                                        : dondeFilas.x()),
                        dondeCabecera.y());
    auto contiene = [](const QImage& todo, const QImage& parte, QPoint en) {
        if (en.x() < 0 || en.y() < 0 || en.x() + parte.width() > todo.width() || en.y() + parte.height() > todo.height())
            return false;
        return todo.copy(QRect(en, parte.size())) == parte;
    };
    const std::filesystem::path carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screens";
    std::filesystem::create_directories(carpeta);
    const std::string bmp = (carpeta / "TWMiTabla_image.BMP").string();
    // An earlier run's picture would make the window ask before replacing it, or could be mistaken
    // for the new one.
    std::filesystem::remove(bmp);
    // The hook replaces the file dialog for every window and captures a local by reference, so it
    // is cleared as soon as the action has run.
    TWTablaMarco::dialogoGuardar = [&](QWidget*) { return bmp; };
    ventana->findChild<QAction*>(QStringLiteral("ExportBMP"))->trigger();
    TWTablaMarco::dialogoGuardar = nullptr;
    QImage guardada(QString::fromStdString(bmp));
    ASSERT_FALSE(guardada.isNull());
    guardada = guardada.convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(guardada.height(), cabecera.height() + filas.height());
    EXPECT_TRUE(contiene(guardada, cabecera, dondeCabecera - origen));
    EXPECT_TRUE(contiene(guardada, filas, dondeFilas - origen));
    guardada.save(QString::fromStdString((carpeta / "TWMiTabla_image.png").string()));

    ventana->findChild<QAction*>(QStringLiteral("Portapapeles"))->trigger();
    const QImage pegada = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(pegada, guardada);
}

// Without a printer the print goes to Documents/<title>.pdf, the folder made when missing; a file that cannot be
// written is said.
TEST_F(VentanaTabla, PrintWithoutAPrinterMakesTheDocumentsFolderOrSaysWhyNot) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    abrir(columnas({{"Voltage (L1)", "V", rampa(5, 230), horas(5)}}));
    // The window title becomes the name of the PDF, so a fixed title gives the known file Table
    // 1.pdf.
    ventana->setWindowTitle(QStringLiteral("Table 1"));
    const fxtest::CasaPrueba casa;
    const auto real = TWMiTabla::dialogoImpresion;
    TWMiTabla::dialogoImpresion = [](QPrinter&, QWidget*) { return true; };
    fx::messages::Recorder mensajes;
    ventana->findChild<QAction*>(QStringLiteral("imprimir1"))->trigger();
    EXPECT_TRUE(mensajes.messages.empty());
    EXPECT_EQ(fxtest::pdfInfo((casa.documentos() / "Table 1.pdf").string()).pages, 1);

    // A plain file stands where the path needs a folder, so t.pdf can be neither created nor
    // opened, whatever rights the user running the test has.
    fxtest::writeText(casa.dir / "ocupado", "x");
    const std::string imposible = (casa.dir / "ocupado" / "t.pdf").string();
    TWMiTabla::dialogoImpresion = [&](QPrinter& p, QWidget*) {
        p.setOutputFileName(QString::fromStdString(imposible));
        return true;
    };
    ventana->findChild<QAction*>(QStringLiteral("imprimir1"))->trigger();
    TWMiTabla::dialogoImpresion = real;
    // The first print left no message, so the single one here comes from the file that could not
    // be written, and it names the full path.
    ASSERT_EQ(mensajes.messages.size(), 1u);
    EXPECT_EQ(mensajes.messages[0].text, "Cannot write the file " + imposible);
    EXPECT_EQ(mensajes.messages[0].caption, "Error");
}

// The dialog hook sets just the format and file name, so the orientation is the window's own
// choice: portrait for three series, landscape for four. The 300 rows need more than two sheets.
TEST_F(VentanaTabla, PrintoutRepeatsTheHeaderOnEveryPageAndNoPageHoldsItAlone) {
    fxtest::TempDir carpeta;
    struct Caso {
        int series;
        int filas;
        bool apaisado;
    };
    for (const Caso c : {Caso{3, 300, false}, Caso{4, 40, true}}) {
        std::vector<Serie> s;
        for (int i = 0; i < c.series; ++i)
            s.push_back({"Voltage (L" + std::to_string(i + 1) + ")", "V", rampa(c.filas), horas(c.filas)});
        abrir(columnas(s));
        ventana->SetDescripcion("Site A");
        const std::string pdf = (carpeta / ("tabla" + std::to_string(c.series) + ".pdf")).string();
        TWMiTabla::dialogoImpresion = [&](QPrinter& p, QWidget*) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        ventana->Imprimir();
        // The hook captures this pass's file name by reference, so it must not outlive the pass.
        TWMiTabla::dialogoImpresion = nullptr;
        std::string info, texto;
        ASSERT_EQ(fxtest::run("pdfinfo '" + pdf + "'", &info), 0);
        int ancho = 0, alto = 0, paginas = 0;
        const size_t t = info.find("Page size:");
        ASSERT_NE(t, std::string::npos);
        std::sscanf(info.c_str() + t, "Page size: %d x %d", &ancho, &alto);
        std::sscanf(info.c_str() + info.find("Pages:"), "Pages: %d", &paginas);
        EXPECT_EQ(ancho > alto, c.apaisado) << info;
        // The PDF is titled as the window.
        const size_t titulo = info.find("Title:");
        ASSERT_NE(titulo, std::string::npos) << info;
        const size_t desde = info.find_first_not_of(' ', titulo + 6);
        EXPECT_EQ(info.substr(desde, info.find('\n', desde) - desde), ventana->windowTitle().toStdString());
        ASSERT_EQ(fxtest::run("pdftotext -layout '" + pdf + "' -", &texto), 0);
        std::vector<std::string> hojas;
        // pdftotext ends a page with a form feed. A piece holding nothing but spaces and newlines
        // is dropped, so the end of the text does not count as a further page.
        for (size_t a = 0, b; a < texto.size(); a = b + 1) {
            b = texto.find('\f', a);
            if (b == std::string::npos)
                b = texto.size();
            if (texto.find_first_not_of(" \n", a) < b)
                hojas.push_back(texto.substr(a, b - a));
        }
        ASSERT_EQ(static_cast<int>(hojas.size()), paginas);
        if (c.filas == 300) {
            EXPECT_GT(paginas, 2);
        }
        // Counts occurrences by searching on from one character after each hit, so repeated texts
        // on a page are all found.
        auto cuenta = [](const std::string& h, const std::string& x) {
            int n = 0;
            for (size_t p = h.find(x); p != std::string::npos; p = h.find(x, p + 1))
                ++n;
            return n;
        };
        int filas = 0;
        for (size_t k = 0; k < hojas.size(); ++k) {
            EXPECT_EQ(cuenta(hojas[k], "Date of sample"), 1) << k;
            EXPECT_EQ(cuenta(hojas[k], "Voltage List"), k == 0 ? 1 : 0) << k;
            EXPECT_EQ(cuenta(hojas[k], "Site A"), k == 0 ? 1 : 0) << k;
            // The page's last line is its number (pdftotext closes up the spaces around the slash).
            std::string pie = hojas[k].substr(0, hojas[k].find_last_not_of(" \n") + 1);
            pie = pie.substr(pie.find_last_of('\n') + 1);
            pie.erase(std::remove(pie.begin(), pie.end(), ' '), pie.end());
            EXPECT_EQ(pie, std::to_string(k + 1) + "/" + std::to_string(paginas)) << hojas[k];
            int aqui = 0;
            // Every row has a different stamp, so adding up the stamps found gives the number of
            // rows on this page. A page with none would hold the header alone.
            for (int r = 0; r < c.filas; ++r)
                aqui += cuenta(hojas[k], hora(r).ObtTexto(' ', '.', 0, 0, -1));
            EXPECT_GT(aqui, 0) << "page " << k << " holds only the header";
            filas += aqui;
        }
        EXPECT_EQ(filas, c.filas + 2); // and the heading's first and last stamps on the first page
    }
}

using fxtest::hojaDePdf;
using fxtest::palabrasCruzadas;

// Two recordings' columns in one table, on A4 and on Letter, in landscape and portrait: every heading wraps within
// the heading row, whole to its last word, and every stamp stands whole on one line; no frame crosses a word.
TEST_F(VentanaTabla, PrintedHeadingsWrapAndStampsStayWholeOnEveryPaper) {
    // The checks read the words and the frames from the finished PDF with these two programs, so
    // without them the test is skipped rather than failed.
    if (!fxtest::havePeer("pdftotext") || !fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "no poppler-utils";
    fxtest::TempDir carpeta;
    struct Caso {
        const char* nombre;
        int ficheros, fases;
        QPageSize::PageSizeId papel;
        // Left empty, the hook does not touch the orientation and the one chosen by the window
        // stays.
        std::optional<QPageLayout::Orientation> orientacion; // the user's choice in the dialog
    };
    const Caso casos[] = {
        {"merged", 2, 4, QPageSize::A4, std::nullopt},
        {"merged-letter-portrait", 2, 4, QPageSize::Letter, QPageLayout::Portrait},
        {"rms-letter", 1, 3, QPageSize::Letter, std::nullopt},
    };
    constexpr int kFilas = 30;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::vector<Serie> s;
        // Two files of four phases make eight columns, named like north-a.std (Voltage: Phase 1).
        // Such long headings cannot stand on one line.
        for (int f = 0; f < c.ficheros; ++f)
            for (int k = 1; k <= c.fases; ++k)
                s.push_back({std::string(f == 0 ? "north-a" : "north-c") + ".std (Voltage: Phase " +
                                 std::to_string(k) + ")",
                             "V", rampa(kFilas, 230), horas(kFilas)});
        abrir(columnas(s));
        const std::string pdf = (carpeta / (std::string(c.nombre) + ".pdf")).string();
        TWMiTabla::dialogoImpresion = [&](QPrinter& p, QWidget*) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf));
            p.setPageSize(QPageSize(c.papel));
            if (c.orientacion) p.setPageOrientation(*c.orientacion);
            return true;
        };
        ventana->Imprimir();
        TWMiTabla::dialogoImpresion = nullptr;
        const fxtest::PdfInfo info = fxtest::pdfInfo(pdf);
        ASSERT_GT(info.pages, 0);
        std::vector<fxtest::PdfWord> p;
        for (int pagina = 1; pagina <= info.pages; ++pagina) {
            const std::string h = hojaDePdf(pdf, pagina);
            const std::vector<fxtest::PdfWord> aqui = fxtest::pdfWords(h);
            // Checked page by page, because a word's place has meaning only together with the
            // frames of its own page.
            for (const std::string& w : palabrasCruzadas(h, aqui))
                ADD_FAILURE() << "'" << w << "' is crossed by a frame on page " << pagina;
            p.insert(p.end(), aqui.begin(), aqui.end());
        }
        auto hay = [&](const std::string& palabra) {
            return std::any_of(p.begin(), p.end(), [&](const fxtest::PdfWord& w) { return w.text == palabra; });
        };
        // The headings come from the table's model and are split at the spaces. Each piece must be
        // found as a whole word on paper, so a heading may wrap between words but not within one.
        const QAbstractItemModel* m = ventana->findChild<QTableView*>()->model();
        for (int col = 0; col < m->columnCount(); ++col)
            for (const QString& palabra :
                 m->headerData(col, Qt::Horizontal).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_TRUE(hay(palabra.toStdString())) << palabra.toStdString();
        // Each file's phases apart: the phase number ends the merged heading on the page too, once a column.
        for (int k = 1; c.ficheros > 1 && k <= c.fases; ++k)
            EXPECT_EQ(std::count_if(p.begin(), p.end(),
                                    [&](const fxtest::PdfWord& w) { return w.text == std::to_string(k) + ")"; }),
                      c.ficheros * info.pages)
                << k;
        for (int r = 0; r < kFilas; ++r) {
            const std::string sello = hora(r).ObtTexto(' ', '.', 0, 0, -1);
            const std::string dia = sello.substr(0, sello.find(' ')), hora_ = sello.substr(sello.find(' ') + 1);
            // Date and time are separate words in the PDF. The stamp counts as whole when the time
            // lies to the right of its date and their tops differ by less than one unit, that is,
            // on the same line.
            const bool entero = std::any_of(p.begin(), p.end(), [&](const fxtest::PdfWord& a) {
                return a.text == dia && std::any_of(p.begin(), p.end(), [&](const fxtest::PdfWord& b) {
                           return b.text == hora_ && std::abs(b.y0 - a.y0) < 1 && b.x0 > a.x1;
                       });
            });
            EXPECT_TRUE(entero) << sello;
        }
    }
}

// The description the table starts with stands for none: it is not printed; one the user wrote is.
TEST_F(VentanaTabla, ThePlaceholderDescriptionIsNotPrinted) {
    abrir(columnas({{"Voltage (L1)", "V", rampa(5, 230), horas(5)}}));
    ventana->SetDescripcion("Description");
    std::string impreso = fxtest::textoImpreso(ventana);
    ASSERT_NE(impreso.find("Voltage (L1) List"), std::string::npos) << impreso;
    EXPECT_EQ(impreso.find("Description"), std::string::npos) << impreso;
    EXPECT_NE(impreso.find("1/1"), std::string::npos) << impreso;
    ventana->SetDescripcion("Feeder 2, after the repair");
    impreso = fxtest::textoImpreso(ventana);
    EXPECT_NE(impreso.find("Feeder 2, after the repair"), std::string::npos) << impreso;
}

// The registry gives a creator for each of these numbers. Kind 5 has a window of its own, which
// also passes the cast because it derives from TWMiTabla.
TEST_F(VentanaTabla, KindZeroAndUnlistedKindsOpenTheGenericWindow) {
    for (int tipo : {0, 12, 5}) {
        fx::tables::CrearTabla crear = fx::tables::tablaDeTipo(tipo);
        ASSERT_NE(crear, nullptr) << tipo;
        ColumnasSeries c = columnas({{"A", "V", rampa(3), horas(3)}});
        ventana = qobject_cast<TWMiTabla*>(crear(nullptr, &tabla, nullptr, c, nullptr));
        ASSERT_TRUE(ventana) << tipo;
        EXPECT_EQ(ventana->NumFilas(), 3);
        ventana->close();
        delete ventana.data();
    }
}

namespace {

// A driver that counts its references.
class DriverContado : public DrivFlexBasico {
public:
    void IncRef() override {
        ++referencias;
        DrivFlexBasico::IncRef();
    }
    bool DecRef() override {
        --referencias;
        return DrivFlexBasico::DecRef();
    }
    int referencias = 1;
};

// A window of kind `tipo` from the registry, as the table object opens it.
TWMiTabla* abrirTipo(QPointer<TWMiTabla>& ventana, TablaFalsa& tabla, int tipo, ColumnasSeries c) {
    if (ventana) {
        ventana->close();
        delete ventana.data();
    }
    fx::tables::CrearTabla crear = fx::tables::tablaDeTipo(tipo);
    ventana = qobject_cast<TWMiTabla*>(crear ? crear(nullptr, &tabla, nullptr, c, nullptr) : nullptr);
    tabla.ventana = ventana.data();
    return ventana.data();
}

} // namespace

// The kinds treat a series without data differently: the RMS window leaves its column out, while
// the power factor window keeps it and shows a question mark. Titles name the phase only where the
// shown series share it.
TEST_F(VentanaTabla, RmsThdAndPowerFactorWindowsByKind) {
    struct Caso {
        int tipo;
        const char* forma;
        std::vector<Serie> series;
        std::string titulo;
        std::vector<std::string> fila1; // the cells of row 1 after the time
    };
    const std::vector<double> nada(4, -9999.9);
    const Caso casos[] = {
        {5, "WMiTablaRMS",
         {{"Voltage (L1)", "V", rampa(4, 230), horas(4), 86400}, {"Voltage (L2)", "V", nada, horas(4)},
          {"Current (L1)", "A", rampa(4, 5), horas(4)}},
         "RMS (L1) List", {"230.50", "5.50"}},
        {4, "WMiTablaTHD", {{"THD V (L1)", "%", rampa(4), horas(4)}, {"THD I (L1)", "?", rampa(4, 1), horas(4)}},
         "THD (L1) List", {"0.50", "1.50"}},
        {1, "WMiTablaFP", {{"PF (L1)", "", rampa(4), horas(4)}, {"PF (L2)", "", nada, horas(4)}}, "PF List",
         {"0.50", "?"}},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(abrirTipo(ventana, tabla, c.tipo, columnas(c.series))) << c.tipo;
        EXPECT_EQ(ventana->objectName().toStdString(), c.forma);
        EXPECT_EQ(ventana->windowTitle().toStdString(), c.titulo);
        std::vector<std::string> esperada{hora(1).ObtTexto(' ', '.', 0, 0, -1)};
        esperada.insert(esperada.end(), c.fila1.begin(), c.fila1.end());
        EXPECT_EQ(ventana->TextosFila(1), esperada) << c.tipo; // the full time text whatever the period
        const auto capturas = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
        std::filesystem::create_directories(capturas);
        ventana->resize(600, 260);
        EXPECT_TRUE(ventana->grab().save(QString::fromStdString((capturas / ("table-" + std::string(c.forma) + ".png")).string())));
    }
    // RMS columns: the stems with their units, no column for the series without data.
    abrirTipo(ventana, tabla, 5, columnas(casos[0].series));
    auto* vista = ventana->findChild<QTableView*>(QStringLiteral("Lista"));
    std::vector<std::string> cabecera;
    for (int k = 0; k < vista->model()->columnCount(); ++k)
        cabecera.push_back(vista->model()->headerData(k, Qt::Horizontal).toString().toStdString());
    // With one phase in the title, the headings drop it and show the rest of the name with the
    // unit: Voltage (L1) becomes Voltage (V).
    EXPECT_EQ(cabecera, (std::vector<std::string>{"Date of sample", "Voltage (V)", "Current (A)"}));
}

// 72 hours by day make three pages, so page 9 becomes 2 and page -1 becomes 0. The owner is told
// the plain level 2, without the 100 of a button request, so it stores the level and does not call
// back.
TEST_F(VentanaTabla, RestoreRecordClampsThePageAndSetsTheModePlainly) {
    // Three days, grouped by day from a five-word record asking for page 9.
    const int n = 72;
    abrirTipo(ventana, tabla, 5, columnas({{"Voltage (L1)", "V", rampa(n), horas(n)}}, {0, 0, 0, 2, 9}));
    EXPECT_EQ(ventana->DameNivel(), 2);
    EXPECT_EQ(ventana->DameIntervalo(), 2);
    EXPECT_EQ(ventana->DameSubtitulo(), "Days (3/3) [03/01/2024]");
    ASSERT_FALSE(tabla.enviados.empty());
    EXPECT_EQ(tabla.enviados.front(), (std::array<int, 3>{0, 3, 2}));
    EXPECT_EQ(ventana->NumFilas(), 24);
    abrirTipo(ventana, tabla, 5, columnas({{"Voltage (L1)", "V", rampa(n), horas(n)}}, {0, 0, 0, 2, -1}));
    EXPECT_EQ(ventana->DameIntervalo(), 0);
    // Without a record the owner's mode.
    tabla.nivel = 4;
    abrirTipo(ventana, tabla, 1, columnas({{"PF (L1)", "", rampa(n), horas(n)}}));
    EXPECT_EQ(ventana->DameNivel(), 4);
    EXPECT_EQ(ventana->NumFilas(), n);
    // Group: the mode + 100 reaches the owner once, which regroups the window once.
    tabla.enviados.clear();
    ventana->GroupClick();
    // From level 4, no group, the Group button starts at the coarsest, months, so the owner
    // receives 0 + 100. A second regroup would show up as a further entry here.
    EXPECT_EQ(tabla.enviados, (std::vector<std::array<int, 3>>{{0, 3, 100}}));
    EXPECT_EQ(ventana->DameNivel(), 0);
    // The 72 hours lie in one month. With a single page the heading joins the first and last
    // stamps instead of counting pages.
    EXPECT_EQ(ventana->DameSubtitulo(), "Months [" + hora(0).ObtTexto(' ', '.', 0, 0, -1) + "] - [" +
                                            hora(n - 1).ObtTexto(' ', '.', 0, 0, -1) + "]");
}

// Kinds 5 and 4 hand over one source for every six series, so 6 give 1, 12 give 2 and 5 give none,
// with a warning in place of the call. Kind 1 hands over one for each series.
TEST_F(VentanaTabla, HandOverTakesTheKindsShareOfTheSources) {
    CarpetaFalsa carpeta(true);
    auto* driver = new DriverContado();
    struct Caso {
        int tipo;
        int series;
        int entregadas; // 0: nothing handed, a warning instead
    } casos[] = {{5, 6, 1}, {5, 5, 0}, {4, 12, 2}, {1, 2, 2}};
    for (const Caso& c : casos) {
        std::vector<Serie> s;
        for (int i = 0; i < c.series; ++i)
            s.push_back({"Voltage (L" + std::to_string(i + 1) + ")", "V", rampa(3), horas(3)});
        abrirTipo(ventana, tabla, c.tipo, columnas(s, {0, 4, driver->handle()}));
        // All series name the same driver, yet the window takes a single reference: one for the
        // test and one for the window make 2.
        EXPECT_EQ(driver->referencias, 2) << "each driver held once";
        for (const char* nombre : {"Plotmill.qlx", "Outmill.qlx"}) {
            fx::loader::Library vista = fx::loader::Library::load(nombre);
            ASSERT_TRUE(vista) << vista.status().message;
            EstadoVistaFalsa* e = vista.entry<EstadoVistaFalsa*()>("estadoVistaFalsa")();
            *e = EstadoVistaFalsa{};
            // Made anew in each pass, so the count covers the messages of this one hand-over.
            fx::messages::Recorder avisos;
            if (std::string(nombre) == "Plotmill.qlx")
                ventana->MostrarGrafica();
            else
                ventana->ExportarTabla();
            EXPECT_EQ(e->llamadas, c.entregadas ? 1 : 0) << c.tipo << " " << c.series;
            EXPECT_EQ(e->liberados, e->llamadas);
            // The three source words are completed with the level in force, 4, and page 0. The
            // vector is empty when nothing is to be handed over.
            EXPECT_EQ(e->fuentes, (std::vector<std::vector<int32_t>>(c.entregadas, {0, 4, driver->handle(), 4, 0})));
            ASSERT_EQ(avisos.messages.size(), c.entregadas ? 0u : 1u);
            if (!c.entregadas) {
                EXPECT_EQ(avisos.messages[0].caption, "Warning");
            }
        }
    }
    // Each window closed in the loop has left its notice, so the list is emptied to count the last
    // close alone.
    tabla.avisos.clear();
    ventana->close();
    EXPECT_EQ(tabla.avisos, (std::vector<int>{1234}));
    delete ventana.data();
    EXPECT_EQ(driver->referencias, 1);
    EXPECT_TRUE(driver->DecRef());
    delete driver;
}

namespace {

// One harmonics variable as its driver gives it: every interval's orders one after the other.
struct SerieArm {
    std::string nombre;
    std::string unidad = "V";
    std::vector<std::vector<double>> intervalos; // per interval, the value of each order
    std::vector<double> fundamental;
    int decimales = 3;
};

// `ordenes`: the orders of each interval (variable 0's positions caption the rows).
ColumnasSeries columnasArm(const std::vector<SerieArm>& series, const std::vector<std::vector<double>>& ordenes,
                           std::vector<int32_t> fuente = {}, int tipo = 3) {
    ColumnasSeries c;
    std::vector<double> o, pares;
    // Orders of all intervals run on in one list, with the first and last index of each: {2, 3, 4}
    // followed by {2} gives 0-2 and 3-3. The same pairs cut the values of the variables.
    for (const auto& x : ordenes) {
        pares.push_back(static_cast<double>(o.size()));
        o.insert(o.end(), x.begin(), x.end());
        pares.push_back(static_cast<double>(o.size()) - 1);
    }
    std::vector<TTiempo> registros;
    for (size_t k = 0; k < ordenes.size(); ++k)
        registros.push_back(hora(static_cast<int>(k) * 10));
    for (const SerieArm& s : series) {
        std::vector<double> v;
        for (const auto& x : s.intervalos)
            v.insert(v.end(), x.begin(), x.end());
        c[kValores].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
        // For harmonics this column holds the orders as doubles, not time stamps; the window
        // captions its rows from it.
        c[kTiempos].EntrarValor(o.data(), 8, static_cast<int>(o.size()), TIPO_DOBLE);
        texto(c[kUnidades], s.unidad);
        texto(c[kNombres], s.nombre);
        std::vector<int32_t> def(13, 0);
        // Word 1 carries the kind, whereas the period of word 2 stays 0: pages follow the
        // intervals, not the calendar.
        def[1] = tipo;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        c[kIntervalos].EntrarValor(pares.data(), 8, static_cast<int>(pares.size()), TIPO_DOBLE);
        // One fundamental per interval, shown in the first row of the page. An empty list is
        // allowed and shows as a question mark.
        c[kEtiquetas].EntrarValor(s.fundamental.data(), 8, static_cast<int>(s.fundamental.size()), TIPO_DOBLE);
        fx::enterWords(&c[kFuentes], fuente.empty() ? std::vector<int32_t>{0, 0, 0} : fuente);
        c[kDecimales].EntrarValor(&s.decimales, 4, 1, TIPO_ENTERO);
        c[kTiemposPagina].EntrarValor(registros.data(), sizeof(TTiempo), static_cast<int>(registros.size()),
                                      TIPO_TIEMPO);
    }
    return c;
}

// A window of a harmonics kind from the registry.
TWTablaGenerica* abrirArm(QPointer<TWTablaGenerica>& ventana, TablaFalsa& tabla, int tipo, ColumnasSeries c) {
    if (ventana) {
        ventana->close();
        delete ventana.data();
    }
    ventana = fx::tables::tablaDeTipo(tipo)(nullptr, &tabla, nullptr, c, nullptr);
    return ventana.data();
}

std::vector<std::string> cabecera(TWTablaGenerica* v) {
    auto* vista = v->findChild<QTableView*>(QStringLiteral("Lista"));
    std::vector<std::string> t;
    for (int k = 0; k < vista->model()->columnCount(); ++k)
        t.push_back(vista->model()->headerData(k, Qt::Horizontal).toString().toStdString());
    return t;
}

// The file is named after the form, so each kind gets its own picture and a later one of the same
// form replaces the former.
void captura(TWTablaGenerica* v) {
    const auto carpeta = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(carpeta);
    v->resize(640, 260);
    EXPECT_TRUE(v->grab().save(
        QString::fromStdString((carpeta / ("table-" + v->objectName().toStdString() + ".png")).string())));
}

std::string pista(TWTablaGenerica* v, const char* a) {
    return v->findChild<QAction*>(QLatin1String(a))->toolTip().toStdString();
}

// Like VentanaTabla, but with a pointer of the base type. The test bodies open their windows
// through abrirArm, which closes the one before.
class TablaArmonicos : public ::testing::Test {
protected:
    void TearDown() override {
        if (ventana) {
            ventana->close();
            delete ventana.data();
        }
    }
    std::unique_ptr<TablaFalsa> propia = std::make_unique<TablaFalsa>();
    TablaFalsa& tabla = *propia;
    QPointer<TWTablaGenerica> ventana;
};

} // namespace

TEST_F(TablaArmonicos, ColumnsOfTheVariablesWithDataAndTheFundamentalDecimals) {
    // The stored number is one more than the decimals shown: 3 writes the voltage fundamental
    // 230.123456 as 230.12. It does not touch the orders, which follow the series' own three
    // decimals.
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").writeDword("DECIMALESV", 3);
    const std::vector<std::vector<double>> ordenes = {{2, 3, 4}};
    std::vector<SerieArm> s;
    const char* nombres[] = {"V1 (L1)", "V2 (L1)", "V3 (L1)", "I1 (L1)", "I2 (L1)", "I3 (L1)"};
    // The second variable has no data, so V2 gets no column and V3 moves up to column 2. Its last
    // value is 3.0 + 2, which is the 5.000 checked in row 3.
    for (int i = 0; i < 6; ++i)
        s.push_back({nombres[i], i < 3 ? "V" : "A",
                     {i == 1 ? std::vector<double>(3, -9999.9) : std::vector<double>{1.23456, 2.5, 3.0 + i}},
                     {230.123456}});
    abrirArm(ventana, tabla, 3, columnasArm(s, ordenes));
    EXPECT_EQ(ventana->objectName().toStdString(), "WMiTablaARM");
    EXPECT_EQ(ventana->windowTitle().toStdString(), "HARMONICS (L1) List");
    EXPECT_EQ(cabecera(ventana), (std::vector<std::string>{"Harmonic", "V1 (%Vn)", "V3 (%Vn)", "I1 (%In)",
                                                           "I2 (%In)", "I3 (%In)"}));
    // The row of the fundamental comes first, then one row for each of the three orders.
    ASSERT_EQ(ventana->NumFilas(), 4);
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"Fundamental", "230.12 (V)", "230.12 (V)",
                                                                "230.123 (A)", "230.123 (A)", "230.123 (A)"}));
    EXPECT_EQ(ventana->TextosFila(1),
              (std::vector<std::string>{"Harmonic 2", "1.235", "1.235", "1.235", "1.235", "1.235"}));
    EXPECT_EQ(ventana->TextosFila(3)[0], "Harmonic 4");
    EXPECT_EQ(ventana->TextosFila(3)[2], "5.000");
    EXPECT_FALSE(ventana->findChild<QAction*>(QStringLiteral("Group"))->isEnabled());
    captura(ventana);

    // Inner names that differ: whole names, caption "List".
    abrirArm(ventana, tabla, 3, columnasArm({{"Voltage (L1)", "V", {{1, 2, 3}}, {230}},
                                             {"Voltage (L2)", "V", {{1, 2, 3}}, {231}}},
                                            ordenes));
    EXPECT_EQ(ventana->windowTitle().toStdString(), "List");
    EXPECT_EQ(cabecera(ventana), (std::vector<std::string>{"Harmonic", "Voltage (L1) (%Vn)", "Voltage (L2) (%Vn)"}));
}

TEST_F(TablaArmonicos, CurrentHarmonicsAndInterharmonics) {
    fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    // Two different values, so the rows show which setting is read: 2 stands for one decimal and
    // turns 10.456 into 10.5.
    k.writeDword("DECIMALESAN", 2);
    k.writeDword("DECIMALESA", 4);
    std::vector<SerieArm> s;
    for (int i = 0; i < 4; ++i)
        s.push_back({"I" + std::to_string(i + 1) + " (N)", "A", {{1.5, 2.5}}, {10.456}});
    abrirArm(ventana, tabla, 16, columnasArm(s, {{2, 3}}));
    EXPECT_EQ(ventana->windowTitle().toStdString(), "CURRENT HARMONICS (N) List");
    EXPECT_EQ(cabecera(ventana), (std::vector<std::string>{"Harmonic", "I1 (%In)", "I2 (%In)", "I3 (%In)", "I4 (A)"}));
    // "DECIMALESAN" for every fundamental; the unit after positions 0-2 only.
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"Fundamental", "10.5 (A)", "10.5 (A)", "10.5 (A)", "10.5"}));
    EXPECT_EQ(k.dword("DECIMALESAN", -1), 2);
    captura(ventana);

    // Orders between the whole ones must keep their fraction in the caption, so 1.5 is not shown
    // as 1 or 2.
    abrirArm(ventana, tabla, 21, columnasArm({{"IH (L1)", "V", {{0.1, 0.2}}, {230}}}, {{1.5, 2.5}}));
    EXPECT_EQ(ventana->objectName().toStdString(), "WMiTablaIARM");
    EXPECT_EQ(ventana->TextosFila(1)[0], "Harmonic 1.5");
    EXPECT_EQ(ventana->TextosFila(2)[0], "Harmonic 2.5");
    captura(ventana);
}

TEST_F(TablaArmonicos, NavigationByIntervalAndTheRestoreRecord) {
    // Five intervals; interval 1 has fewer orders.
    const std::vector<std::vector<double>> ordenes = {{2, 3, 4}, {2}, {2, 3, 4}, {2, 3}, {2, 3, 4}};
    // Builds the values to the length of each interval's orders, so the shared index pairs fit.
    // The five fundamentals match the five intervals.
    auto serie = [&] {
        SerieArm x{"V (L1)", "V", {}, {1, 2, 3, 4, 5}};
        for (const auto& o : ordenes)
            x.intervalos.push_back(std::vector<double>(o.size(), 1.0));
        return x;
    };
    // Word 4 asks for page 7 of five, which becomes the last, index 4. Its stamp is hora(40),
    // since the records lie ten hours apart.
    abrirArm(ventana, tabla, 3, columnasArm({serie()}, ordenes, {0, 0, 0, 4, 7}));
    auto* w = qobject_cast<TWTablaIntervalos*>(ventana.data());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->DameIntervalo(), 4);
    EXPECT_EQ(w->DameSubtitulo(), hora(40).ObtTexto(' ', '.', 0, 0, -1));
    EXPECT_EQ(pista(w, "Previous"), "Previous interval (4/5)");
    EXPECT_EQ(pista(w, "Next"), "Next interval");
    abrirArm(ventana, tabla, 3, columnasArm({serie()}, ordenes, {0, 0, 0, 4, -2}));
    w = qobject_cast<TWTablaIntervalos*>(ventana.data());
    EXPECT_EQ(w->DameIntervalo(), 0);
    EXPECT_EQ(pista(w, "Previous"), "Previous interval");
    EXPECT_EQ(pista(w, "Next"), "Next interval (2/5)");
    EXPECT_EQ(w->NumFilas(), 4);
    w->NextClick();
    // One order and the fundamental make two rows, after a page of four.
    EXPECT_EQ(w->NumFilas(), 2); // the surplus rows are gone
    EXPECT_EQ(w->TextosFila(1)[0], "Harmonic 2");
    w->PreviousClick();
    EXPECT_EQ(w->NumFilas(), 4);
    EXPECT_EQ(w->TextosFila(3)[0], "Harmonic 4");
    // A four-word record opens at interval 0.
    abrirArm(ventana, tabla, 3, columnasArm({serie()}, ordenes, {0, 0, 0, 4}));
    EXPECT_EQ(qobject_cast<TWTablaIntervalos*>(ventana.data())->DameIntervalo(), 0);
}

TEST_F(TablaArmonicos, BadIntervalsAndNoInterval) {
    // An interval whose positions run past the values and one inverted.
    ColumnasSeries c = columnasArm({{"V (L1)", "V", {{1, 2}}, {}}}, {{2, 3}});
    c[kIntervalos].DeleteAll();
    const double pares[] = {0, 9, 1, 0};
    // Pair 0-9 runs past the two values and is cut to them, which gives two orders and the
    // fundamental. Pair 1-0 ends before it starts, so that page keeps just the row of the
    // fundamental.
    c[kIntervalos].EntrarValor(pares, 8, 4, TIPO_DOBLE);
    abrirArm(ventana, tabla, 3, std::move(c));
    ASSERT_EQ(ventana->NumFilas(), 3);
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"Fundamental", "? (V)"}));
    ventana->NextClick();
    EXPECT_EQ(ventana->NumFilas(), 1);
    // No interval: an empty list, no heading, paging off.
    ColumnasSeries vacio = columnasArm({{"V (L1)", "V", {{1, 2}}, {5}}}, {{2, 3}});
    vacio[kIntervalos].DeleteAll();
    // A length of 0 enters an entry without elements. The variable and its values are there, but
    // with no interval there is no page to show.
    vacio[kIntervalos].EntrarValor(pares, 8, 0, TIPO_DOBLE);
    abrirArm(ventana, tabla, 3, std::move(vacio));
    EXPECT_EQ(ventana->NumFilas(), 0);
    EXPECT_EQ(qobject_cast<TWTablaIntervalos*>(ventana.data())->DameSubtitulo(), "");
    EXPECT_FALSE(ventana->findChild<QAction*>(QStringLiteral("Next"))->isEnabled());
}

// One source goes out for every six variables: 5 / 6 is 0, so five give a warning and no call, and
// 6 / 6 is 1.
TEST_F(TablaArmonicos, HandOverOfOneVariableInSix) {
    CarpetaFalsa carpeta(true);
    auto* driver = new DriverContado();
    for (int series : {5, 6}) {
        std::vector<SerieArm> s(series, SerieArm{"V (L1)", "V", {{1, 2}}, {230}});
        abrirArm(ventana, tabla, 3, columnasArm(s, {{2, 3}}, {0, 7, driver->handle()}));
        fx::loader::Library vista = fx::loader::Library::load("Plotmill.qlx");
        ASSERT_TRUE(vista);
        EstadoVistaFalsa* e = vista.entry<EstadoVistaFalsa*()>("estadoVistaFalsa")();
        *e = EstadoVistaFalsa{};
        fx::messages::Recorder avisos;
        ventana->MostrarGrafica();
        EXPECT_EQ(e->fuentes, (std::vector<std::vector<int32_t>>(series / 6, {0, 7, driver->handle(), 4, 0})));
        EXPECT_EQ(avisos.messages.size(), series < 6 ? 1u : 0u);
    }
    ventana->close();
    delete ventana.data();
    EXPECT_EQ(driver->referencias, 1);
    EXPECT_TRUE(driver->DecRef());
    delete driver;
}

TEST_F(TablaArmonicos, TwentyFourHourBandsAndOrders) {
    // Kind 17: voltage bands, each interval with its own step; a single bound has no step.
    const std::vector<std::vector<double>> bandas = {{5, 10, 15}, {2, 4}, {7}};
    SerieArm v{"Hours (L1)", "%", {{1, 2, 3}, {4, 5}, {6}}, {}};
    abrirArm(ventana, tabla, 17, columnasArm({v}, bandas, {}, 17));
    EXPECT_EQ(ventana->objectName().toStdString(), "WMiTablaARMH24");
    EXPECT_EQ(ventana->windowTitle().toStdString(), "Hours (L1)"); // one shown variable: its name
    EXPECT_EQ(cabecera(ventana), (std::vector<std::string>{"Interval", "Hours (%)"}));
    ASSERT_EQ(ventana->NumFilas(), 3);
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"0.0 - 5.0 V", "1.000"}));
    EXPECT_EQ(ventana->TextosFila(2)[0], "10.0 - 15.0 V");
    ventana->NextClick();
    EXPECT_EQ(ventana->TextosFila(1)[0], "2.0 - 4.0 V");
    ventana->NextClick();
    EXPECT_EQ(ventana->TextosFila(0)[0], "7.0 V");

    // Kind 13: orders; the variable at position 2 has no data; "?" and empty units add nothing.
    std::vector<SerieArm> s;
    // The first interval holds the variable's number and the second 10 more, so the cells tell
    // both the column and the page. H2 gets -9999.9 throughout and loses its column.
    for (int i = 0; i < 6; ++i)
        s.push_back({"H" + std::to_string(i) + " (L1)", i == 0 ? "?" : i == 1 ? "" : "V",
                     {std::vector<double>(3, i == 2 ? -9999.9 : i), std::vector<double>(3, i == 2 ? -9999.9 : 10 + i)},
                     {}});
    abrirArm(ventana, tabla, 13, columnasArm(s, {{2, 3, 4}, {2, 3, 4}}, {}, 13));
    EXPECT_EQ(ventana->windowTitle().toStdString(), "HARMONICS (L1) List");
    EXPECT_EQ(cabecera(ventana),
              (std::vector<std::string>{"Harmonic", "H0", "H1", "H3 (V)", "H4 (V)", "H5 (V)"}));
    EXPECT_EQ(ventana->TextosFila(2)[0], "Harmonic 4");
    // Forward and back again, so the values checked are the ones filled in on returning to the
    // first page, not those of the opening.
    ventana->NextClick();
    ventana->PreviousClick();
    EXPECT_EQ(ventana->TextosFila(0),
              (std::vector<std::string>{"Harmonic 2", "0.000", "1.000", "3.000", "4.000", "5.000"}));
    captura(ventana);
}

// Unlike kind 3, which hands over one source in six, this kind hands over all five, each completed
// with level 4 and page 0.
TEST_F(TablaArmonicos, HandOverOfEveryDescriptorInTwentyFourHours) {
    CarpetaFalsa carpeta(true);
    auto* driver = new DriverContado();
    std::vector<SerieArm> s(5, SerieArm{"V (L1)", "V", {{1, 2}}, {}});
    abrirArm(ventana, tabla, 13, columnasArm(s, {{2, 3}}, {0, 7, driver->handle()}, 13));
    fx::loader::Library vista = fx::loader::Library::load("Outmill.qlx");
    ASSERT_TRUE(vista);
    EstadoVistaFalsa* e = vista.entry<EstadoVistaFalsa*()>("estadoVistaFalsa")();
    *e = EstadoVistaFalsa{};
    ventana->ExportarTabla();
    EXPECT_EQ(e->fuentes, (std::vector<std::vector<int32_t>>(5, {0, 7, driver->handle(), 4, 0})));
    ventana->close();
    delete ventana.data();
    EXPECT_EQ(driver->referencias, 1);
    EXPECT_TRUE(driver->DecRef());
    delete driver;
}

namespace {

// A wave variable: per record, its samples (the three phase blocks one after the other for the waves).
struct SerieOnda {
    std::string nombre;
    std::string unidad;
    std::vector<std::vector<double>> registros;
};

// Records run on in one list, with their first and last index as pairs: 10 and 5 samples give 0-9
// and 10-14.
ColumnasSeries columnasOnda(const std::vector<SerieOnda>& series, int tipo, std::vector<int32_t> fuente = {}) {
    ColumnasSeries c;
    for (const SerieOnda& s : series) {
        std::vector<double> v, pares, t;
        std::vector<TTiempo> registros;
        for (size_t r = 0; r < s.registros.size(); ++r) {
            pares.push_back(static_cast<double>(v.size()));
            v.insert(v.end(), s.registros[r].begin(), s.registros[r].end());
            pares.push_back(static_cast<double>(v.size()) - 1);
            registros.push_back(hora(static_cast<int>(r)));
        }
        // The times are 0.5 apart and run on across the records instead of starting again, so
        // sample 10, the first of a second record, stands at 5.0.
        for (size_t k = 0; k < v.size(); ++k)
            t.push_back(k * 0.5);
        c[kValores].EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
        c[kTiempos].EntrarValor(t.data(), 8, static_cast<int>(t.size()), TIPO_DOBLE);
        texto(c[kUnidades], s.unidad);
        texto(c[kNombres], s.nombre);
        std::vector<int32_t> def(13, 0);
        def[1] = tipo;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        c[kIntervalos].EntrarValor(pares.data(), 8, static_cast<int>(pares.size()), TIPO_DOBLE);
        fx::enterWords(&c[kFuentes], fuente.empty() ? std::vector<int32_t>{0, 0, 0} : fuente);
        const int32_t d = 1;
        c[kDecimales].EntrarValor(&d, 4, 1, TIPO_ENTERO);
        c[kTiemposPagina].EntrarValor(registros.data(), sizeof(TTiempo), static_cast<int>(registros.size()),
                                      TIPO_TIEMPO);
    }
    return c;
}

// Each value is its index plus desde, so a cell shows which sample was read and desde tells the
// variables and records apart.
std::vector<double> muestras(int n, double desde = 0) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(desde + i);
    return v;
}

} // namespace

// A record holds three phase blocks one after the other. For 301 samples a block is 301 / 3 = 100
// long, so row 1 takes samples 1, 101 and 201, and sample 300 is left out.
TEST_F(TablaArmonicos, WaveformsAndDisturbances) {
    // Two records of the waves: 301 samples (100 rows, the remainder dropped), then 30.
    const SerieOnda tension{"Wave V (L1)", "V", {muestras(301), muestras(30, 1000)}};
    const SerieOnda corriente{"Wave I (L1)", "A", {muestras(301, 5000), muestras(30, 9000)}};
    abrirArm(ventana, tabla, 2, columnasOnda({tension, corriente}, 2));
    EXPECT_EQ(ventana->objectName().toStdString(), "WMiTablaFO");
    EXPECT_EQ(ventana->windowTitle().toStdString(), "WAVE FORM (L1) List");
    EXPECT_EQ(cabecera(ventana), (std::vector<std::string>{"Voltage Phase 1 (V)", "Voltage Phase 2 (V)",
                                                           "Voltage Phase 3 (V)", "Current Phase 1 (A)",
                                                           "Current Phase 2 (A)", "Current Phase 3 (A)"}));
    ASSERT_EQ(ventana->NumFilas(), 100);
    EXPECT_EQ(ventana->TextosFila(1),
              (std::vector<std::string>{"1.0", "101.0", "201.0", "5001.0", "5101.0", "5201.0"}));
    captura(ventana);
    ventana->NextClick();
    // The second record has 30 samples, so 10 rows; its last row reads sample 9, which is 1000 +
    // 9.
    EXPECT_EQ(ventana->NumFilas(), 10); // no stale rows
    EXPECT_EQ(ventana->TextosFila(9)[0], "1009.0");
    // One variable: its three columns and nothing from elsewhere.
    abrirArm(ventana, tabla, 2, columnasOnda({tension}, 2));
    EXPECT_EQ(cabecera(ventana).size(), 3u);
    EXPECT_EQ(ventana->TextosFila(0).size(), 3u);
    EXPECT_FALSE(ventana->findChild<QAction*>(QStringLiteral("Next"))->isEnabled() &&
                 ventana->findChild<QAction*>(QStringLiteral("Previous"))->isEnabled());

    // Current waves with the neutral of the second variable.
    abrirArm(ventana, tabla, 15,
             columnasOnda({{"Wave I (N)", "A", {muestras(9)}}, {"Wave IN (N)", "mA", {muestras(9, 100)}}}, 15));
    EXPECT_EQ(ventana->windowTitle().toStdString(), "CURRENT WAVE FORMS (N) List");
    EXPECT_EQ(cabecera(ventana), (std::vector<std::string>{"Current Phase 1 (A)", "Current Phase 2 (A)",
                                                           "Current Phase 3 (A)", "Neutral current  (mA)"}));
    // The neutral comes from the second block of the second variable: nine samples make blocks of
    // three, so row 0 reads its sample 3, which is 103.
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"0.0", "3.0", "6.0", "103.0"}));
    captura(ventana);

    // Disturbances: a row per sample captioned by its time; a single record pages nothing.
    SerieOnda p1{"Dip (L1)", "V", {muestras(10), muestras(5, 50)}}, p2{"Dip (L2)", "?", {muestras(10), muestras(5)}};
    abrirArm(ventana, tabla, 6, columnasOnda({p1, p2}, 6));
    EXPECT_EQ(ventana->windowTitle().toStdString(), "Dip List");
    EXPECT_EQ(cabecera(ventana), (std::vector<std::string>{"miliseconds", "L1 (V)", "L2"}));
    ventana->NextClick(); // samples 10 to 14
    // Here samples are not split into phases: the five of the second record make five rows, and
    // each variable has one column.
    ASSERT_EQ(ventana->NumFilas(), 5);
    EXPECT_EQ(ventana->TextosFila(0), (std::vector<std::string>{"5.0", "50.0", "0.0"}));
    captura(ventana);
}

// Of three variables the wave kinds hand over 3 / 2 = 1, and the disturbances all three.
TEST_F(TablaArmonicos, WavesHandOverTheFirstHalfDisturbancesAll) {
    CarpetaFalsa carpeta(true);
    auto* driver = new DriverContado();
    for (int tipo : {2, 15, 6}) {
        const SerieOnda s{"W (L1)", "V", {muestras(6)}};
        abrirArm(ventana, tabla, tipo, columnasOnda({s, s, s}, tipo, {0, 1, driver->handle()}));
        fx::loader::Library vista = fx::loader::Library::load("Plotmill.qlx");
        ASSERT_TRUE(vista);
        EstadoVistaFalsa* e = vista.entry<EstadoVistaFalsa*()>("estadoVistaFalsa")();
        *e = EstadoVistaFalsa{};
        ventana->MostrarGrafica();
        EXPECT_EQ(e->fuentes.size(), tipo == 6 ? 3u : 1u) << tipo;
    }
    ventana->close();
    delete ventana.data();
    EXPECT_EQ(driver->referencias, 1);
    EXPECT_TRUE(driver->DecRef());
    delete driver;
}

TEST_F(TablaArmonicos, BmpFileAndClipboardImageOfTheList) {
    fxtest::TempDir carpeta;
    abrirArm(ventana, tabla, 2, columnasOnda({{"W (L1)", "V", {muestras(30)}}}, 2));
    ventana->resize(500, 300);
    // A name without a dot gets .BMP added, while a.b already has an ending and is used as it
    // stands.
    const std::string sinPunto = (carpeta / "table").string(), conPunto = (carpeta / "a.b").string();
    std::string elegido;
    // Captures elegido by reference, so assigning it before each export chooses what the dialog
    // answers.
    TWTablaMarco::dialogoGuardar = [&](QWidget*) { return elegido; };
    fx::messages::Recorder avisos(fx::messages::Answer::No);
    elegido = sinPunto;
    ventana->ExportarBMP();
    elegido = conPunto;
    ventana->ExportarBMP();
    EXPECT_TRUE(std::filesystem::exists(sinPunto + ".BMP"));
    EXPECT_TRUE(std::filesystem::exists(conPunto));
    EXPECT_TRUE(avisos.messages.empty());
    // The file's header: "BM", the list's viewport size, 24 bits per pixel.
    const std::optional<std::string> leido = fx::files::readAll(sinPunto + ".BMP");
    ASSERT_TRUE(leido);
    const std::string& bytes = *leido;
    ASSERT_GT(bytes.size(), 54u);
    // Numbers in a BMP header have their lowest byte first, so the bytes are read from the highest
    // down: for 0x2C 0x01 that is 1 * 256 + 44 = 300.
    auto entero = [&](size_t o, int n) {
        int v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = v * 256 + static_cast<unsigned char>(bytes[o + k]);
        return v;
    };
    // The rows and the headings over them.
    const auto* lista = ventana->findChild<QTableView*>(QStringLiteral("Lista"));
    const QRect area = lista->viewport()->geometry().united(lista->horizontalHeader()->geometry()).united(
        lista->verticalHeader()->isVisibleTo(lista) ? lista->verticalHeader()->geometry() : QRect());
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // Offsets 18 and 22 hold the width and height of the picture and 28 the bits per pixel, as the
    // BMP format lays them down.
    EXPECT_EQ(entero(18, 4), area.width());
    EXPECT_EQ(entero(22, 4), area.height());
    EXPECT_EQ(entero(28, 2), 24);
    // An existing file is replaced only after Yes.
    std::filesystem::resize_file(conPunto, 3);
    ventana->ExportarBMP();
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "File already exists\nDo tou want to replace it?");
    EXPECT_EQ(std::filesystem::file_size(conPunto), 3u);
    // Answers the next question with Yes, ahead of the recorder's standing No.
    avisos.answers.push_back(fx::messages::Answer::Yes);
    ventana->ExportarBMP();
    EXPECT_GT(std::filesystem::file_size(conPunto), 54u);
    // The hook refers to a local of this test, so it must be cleared before the test ends.
    TWTablaMarco::dialogoGuardar = nullptr;

    ventana->CopiarPortapapeles();
    const QMimeData* datos = QApplication::clipboard()->mimeData();
    ASSERT_NE(datos, nullptr);
    // The clipboard gets the picture alone; were text offered as well, a program pasting it could
    // take that instead.
    EXPECT_TRUE(datos->hasImage());
    EXPECT_FALSE(datos->hasText());
}
