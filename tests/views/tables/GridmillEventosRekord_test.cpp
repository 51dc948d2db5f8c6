// Gridmill.qlx of the program folder over a recording of the sample generator and its event file, opened by
// the real STD driver in the real driver list: the event variables open the events-history, events-duration,
// tolerance-curve and TES tables, the flicker variables the Plt table with the Plt of the recorded Pst, the
// leakages of a file written byte by byte the leakage table; a double click in the events history opens the TES
// table at the clicked event, also at an event joined by the compaction. Screenshots go to the build folder.
#include "framework/driver/Fabricas.h"
#include "framework/monitors/ServidorMonitores.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "tools/stdgen/stdgen.h"
#include "views/shared/FicherosFXR.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QWidget>

#include <charconv>
#include <cmath>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

TValorMultiple enviar(DrivFlex* d, int codigo, int32_t x, int32_t y) {
    const TValor a(&x, 4, 1, TIPO_ENTERO), b(&y, 4, 1, TIPO_ENTERO);
    Comando c(codigo);
    c.EntrarParam(&a);
    c.EntrarParam(&b);
    TValorMultiple r;
    d->ProgCom(&c, &r, 0, nullptr);
    return r;
}

int tipoDe(DrivFlex* d, int pagina, int propiedad) {
    TValorMultiple r = enviar(d, 10013, pagina, propiedad);
    if (r.ObtNumArrays() < 1) return -1;
    r.Posicionar(0);
    return r.DameNumero() > 1 ? static_cast<int>(r.DameDouble(1)) : -1;
}

// The values of a catalogue cell (category, slot): its page and variable (10022), then 10001.
std::vector<double> serie(DrivFlex* d, int categoria, int posicion) {
    TValorMultiple pv = enviar(d, 10022, categoria, posicion);
    pv.Posicionar(0);
    if (pv.ObtNumArrays() < 1 || pv.DameNumero() < 2) return {};
    TValorMultiple r = enviar(d, 10001, static_cast<int32_t>(pv.DameDouble(0)), static_cast<int32_t>(pv.DameDouble(1)));
    r.Posicionar(0);
    std::vector<double> v;
    for (int k = 0; r.ObtNumArrays() > 0 && k < r.DameNumero(); ++k)
        v.push_back(r.DameDouble(k));
    return v;
}

// The stamps of a variable (10002) [days].
std::vector<double> tiempos(DrivFlex* d, int pagina, int propiedad) {
    TValorMultiple r = enviar(d, 10002, pagina, propiedad);
    std::vector<double> v;
    if (r.ObtNumArrays() < 1) return v;
    r.Posicionar(0);
    const auto* t = static_cast<const TTiempo*>(r.DamePuntero());
    for (int k = 0; t && k < r.DameNumero(); ++k)
        v.push_back(t[k].ObtenerFechaHora());
    return v;
}

// A number as the table prints it, whatever the locale.
double numero(const QModelIndex& i) {
    const std::string t = i.data().toString().toStdString();
    double x = NAN;
    std::from_chars(t.data(), t.data() + t.size(), x);
    return x;
}

// The variables of each kind a driver gives.
std::map<int, std::vector<std::pair<int, int>>> porTipo(DrivFlex* driver) {
    std::map<int, std::vector<std::pair<int, int>>> r;
    for (int pagina = 0; pagina < driver->GetPagesNumber(); ++pagina)
        for (int p = 0; p < driver->GetPropertyNumber(pagina); ++p)
            r[tipoDe(driver, pagina, p)].push_back({pagina, p});
    return r;
}

QWidget* ventanaVisible(const char* forma) {
    QWidget* v = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(forma) && w->isVisible()) v = w;
    return v;
}

QTableView* lista(QWidget* w) { return w->findChild<QTableView*>(QStringLiteral("Lista")); }

std::string subtitulo(QWidget* w) { return w->findChild<QLabel*>(QStringLiteral("Subtitulo"))->text().toStdString(); }

constexpr int kRegistros = 24 * 6 * 30; // a month of 10-minute records

class GridmillEventos : public ::testing::Test {
protected:
    void SetUp() override {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        servidor = std::make_unique<ServidorMonitores>(nullptr);
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = kRegistros;
        o.armonicos = 0;
        o.anyo = 2024;
        o.eventos = (dir / "E0010001.STD").string();
        std::string error;
        ASSERT_TRUE(fx::stdgen::generar(o, (dir / "S0010001.STD").string(), resumen, error)) << error;
        ASSERT_GT(resumen.eventos, 3);
        gridmill = fx::loader::Library::load("Gridmill.qlx");
        ASSERT_TRUE(gridmill) << gridmill.status().message;
        fabrica = gridmill.entry<std::remove_pointer_t<FabricaSeleccion>>(kSimboloFabricaSeleccion);
        ASSERT_NE(fabrica, nullptr);
        std::filesystem::create_directories(capturas);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(QLatin1String("WMiTabla"))) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reloj.advance(ServidorMonitores::kPeriodo_ms * 4);
        servidor.reset();
    }
    // Opens the table of the variables through the selection factory; the window of `forma`.
    QWidget* abrir(DrivFlex* driver, const std::vector<std::pair<int, int>>& variables, const char* forma) {
        TValorMultiple seleccion;
        for (const auto& [pagina, p] : variables)
            fx::enterWords(&seleccion, {pagina, p, driver->handle()});
        DrivFlex* builder = fabrica(nullptr, servidor.get(), lista_.get(), &seleccion);
        if (builder && builder->DecRef()) delete builder;
        return ventanaVisible(forma);
    }
    void captura(QWidget* w, const std::string& nombre) {
        w->resize(760, 420);
        EXPECT_TRUE(w->grab().save(QString::fromStdString((capturas / ("table-" + nombre + ".png")).string())));
    }

    fx::clock::Manual reloj;
    std::unique_ptr<ServidorMonitores> servidor;
    fxtest::TempDir dir;
    fxtest::ListaAbierta lista_;
    fx::stdgen::Resumen resumen;
    fx::loader::Library gridmill;
    FabricaSeleccion fabrica = nullptr;
    const std::filesystem::path capturas = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
};

} // namespace

TEST_F(GridmillEventos, EventFileOpensItsFourTablesAndTheDoubleClickOpensTheTesTable) {
    // Sags hidden, compaction on: the clicked row's event is not the row's record.
    namespace st = fx::settings;
    const st::Key producto = st::Key::create(st::Scope::User, "Software\\Tessaly\\Fluxara");
    ASSERT_TRUE(producto.writeDword("COMPACTAR", 1));
    ASSERT_TRUE(producto.create("PROPIEDADESTH").writeDword("VER", 0x7F & ~2));
    namespace fxr = fx::views::fxr;
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kIntervalos, "3,0,0,20,0,40,20,0,1,2,30,1,2,1,3,30\n"));
    ASSERT_TRUE(fxr::GuardarTexto(fxr::kUmbrales, "3,11000,99990,9000,11000,1000,9000,\r\n"));
    DrivFlex* driver = lista_.abrir(fxtest::rekord((dir / "E0010001.STD").string(), "E0010001.STD"));
    ASSERT_NE(driver, nullptr);
    auto tipos = porTipo(driver);
    for (int k : {10, 11, 18, 19})
        ASSERT_FALSE(tipos[k].empty()) << k;

    QWidget* ed = abrir(driver, {tipos[11].front()}, "WMiTablaED");
    ASSERT_NE(ed, nullptr);
    EXPECT_GT(lista(ed)->model()->rowCount(), 0);
    captura(ed, "WMiTablaED-stdgen");
    QWidget* cbema = abrir(driver, {tipos[19].front()}, "WMiTablaCBEMA");
    ASSERT_NE(cbema, nullptr);
    EXPECT_EQ(lista(cbema)->model()->rowCount(), 1);
    captura(cbema, "WMiTablaCBEMA-stdgen");
    QWidget* tes = abrir(driver, {tipos[18].front()}, "WMiTablaTES");
    ASSERT_NE(tes, nullptr);
    EXPECT_GT(lista(tes)->model()->rowCount(), 0);
    captura(tes, "WMiTablaTES-stdgen");
    tes->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QWidget* eh = abrir(driver, {tipos[10].front()}, "WMiTablaEH");
    ASSERT_NE(eh, nullptr);
    QTableView* v = lista(eh);
    const int filas = v->model()->rowCount();
    ASSERT_GT(filas, 1);
    captura(eh, "WMiTablaEH-stdgen");
    // The last row: its start is the TES table's event.
    const QModelIndex fila = v->model()->index(filas - 1, 0);
    const std::string inicio = fila.data().toString().toStdString();
    v->selectionModel()->select(fila, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit v->doubleClicked(fila);
    tes = ventanaVisible("WMiTablaTES");
    ASSERT_NE(tes, nullptr);
    EXPECT_NE(subtitulo(tes).find(inicio), std::string::npos) << subtitulo(tes) << " / " << inicio;
}

TEST_F(GridmillEventos, DoubleClickOnACompactedEventOpensTheTesTableAtThatEvent) {
    // A hysteresis of 20 days joins a phase's events into long ones. Phase 2 hidden, so the rows skip events;
    // then the three-phase view of the joined events.
    namespace st = fx::settings;
    const st::Key producto = st::Key::create(st::Scope::User, "Software\\Tessaly\\Fluxara");
    ASSERT_TRUE(producto.writeDword("COMPACTAR", 1));
    ASSERT_TRUE(producto.writeDword("HISTERESIS", 20 * 86400 * 1000));
    DrivFlex* driver = lista_.abrir(fxtest::rekord((dir / "E0010001.STD").string(), "E0010001.STD"));
    ASSERT_NE(driver, nullptr);
    auto tipos = porTipo(driver);
    ASSERT_FALSE(tipos[10].empty());
    for (const int32_t ver : {0x7F & ~0x20, 0xFF}) {
        SCOPED_TRACE(ver);
        ASSERT_TRUE(producto.create("PROPIEDADESTH").writeDword("VER", ver));
        QWidget* eh = abrir(driver, {tipos[10].front()}, "WMiTablaEH");
        ASSERT_NE(eh, nullptr);
        QAbstractItemModel* m = lista(eh)->model();
        ASSERT_LT(m->rowCount(), resumen.eventos); // events were joined or hidden
        // The last row of a joined event: no single recorded event lasts an hour.
        int fila = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString().contains(QStringLiteral(" h"))) fila = r;
        ASSERT_GE(fila, 0);
        const std::string inicio = m->index(fila, 0).data().toString().toStdString();
        const std::string duracion = m->index(fila, 1).data().toString().toStdString();
        std::string valor;
        for (int c = 2; c < m->columnCount(); ++c)
            if (const QString t = m->index(fila, c).data().toString(); !t.isEmpty()) valor = t.toStdString();
        ASSERT_FALSE(valor.empty());

        QTableView* v = lista(eh);
        v->selectionModel()->select(m->index(fila, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        emit v->doubleClicked(m->index(fila, 0));
        QWidget* tes = ventanaVisible("WMiTablaTES");
        ASSERT_NE(tes, nullptr);
        // The TES table's page is the same joined event: its start, its whole duration and its values.
        const std::string s = subtitulo(tes);
        EXPECT_NE(s.find(", " + inicio + " ("), std::string::npos) << s << " / " << inicio;
        EXPECT_EQ(s.substr(s.size() - std::min(s.size(), valor.size())), valor) << s;
        EXPECT_EQ(s.find("(III)") != std::string::npos, ver == 0xFF) << s;
        const size_t ms = s.find(" ms), ");
        ASSERT_NE(ms, std::string::npos) << s;
        const size_t abre = s.rfind('(', ms);
        const long long duracion_ms = std::stoll(s.substr(abre + 1, ms - abre - 1));
        const size_t h = duracion.find_first_of("0123456789");
        EXPECT_EQ(duracion_ms / 3600000, std::stoll(duracion.substr(h))) << s << " / " << duracion;
        captura(tes, ver == 0xFF ? "WMiTablaTES-compacted-III" : "WMiTablaTES-compacted");
        tes->close();
        eh->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(GridmillEventos, FlickerVariablesShowThePltOfTheRecordedPst) {
    DrivFlex* driver = lista_.abrir(fxtest::rekord((dir / "S0010001.STD").string(), "S0010001.STD"));
    ASSERT_NE(driver, nullptr);
    auto tipos = porTipo(driver);
    ASSERT_EQ(tipos[14].size(), 3u);
    QWidget* plt = abrir(driver, tipos[14], "WMiTablaPLT");
    ASSERT_NE(plt, nullptr);
    QAbstractItemModel* m = lista(plt)->model();
    ASSERT_EQ(m->rowCount(), resumen.registros);
    ASSERT_EQ(m->columnCount(), 4);
    for (int fase = 0; fase < 3; ++fase) {
        // The file's Pst in hundredths, and the recorder's own Plt (thousandths of its cube) over the same
        // twelve records: a 7200 s window of 600 s records.
        const std::vector<double> pst = serie(driver, 23, fase), grabada = serie(driver, 74, fase);
        const auto [pagina, propiedad] = tipos[14][size_t(fase)];
        const std::vector<double> dias = tiempos(driver, pagina, propiedad);
        ASSERT_EQ(pst.size(), size_t(resumen.registros));
        ASSERT_EQ(grabada.size(), pst.size());
        ASSERT_EQ(dias.size(), pst.size());
        int huecos = 0;
        for (int f = 0; f < m->rowCount(); ++f) {
            const QModelIndex celda = m->index(f, fase + 1);
            // Twelve records within the window, else no Plt (the first eleven rows, and after a gap).
            if (f < 11 || (dias[size_t(f)] - dias[size_t(f - 11)]) * 86400 > 6600.5) {
                EXPECT_EQ(celda.data().toString().toStdString(), "?") << f;
                huecos += f >= 11;
                continue;
            }
            double cubos = 0;
            for (int k = f - 11; k <= f; ++k)
                cubos += pst[size_t(k)] * pst[size_t(k)] * pst[size_t(k)];
            ASSERT_NEAR(numero(celda), std::cbrt(cubos / 12), 0.0005 + 1e-9) << fase << " " << f;
            ASSERT_NEAR(numero(celda), grabada[size_t(f)], 0.01) << fase << " " << f;
        }
        EXPECT_LT(huecos, m->rowCount() / 10);
    }
    // From the row before the first Plt on.
    lista(plt)->scrollTo(m->index(10, 0), QAbstractItemView::PositionAtTop);
    captura(plt, "WMiTablaPLT-stdgen");
}

TEST_F(GridmillEventos, LeakagesOfAFileOpenTheLeakageTable) {
    // Two records of 50.0 Hz with four leakage samples each, current and voltage, in A and V as stored.
    fxfix::StdFile f;
    f.header = {{fxfix::desc(fxfix::U16, 300), 2000}, {fxfix::desc(fxfix::S8, 320), 0}, {fxfix::desc(fxfix::S8, 321), 0}};
    f.variables = {fxfix::desc(fxfix::U32, 313), fxfix::desc(fxfix::U16, 343), fxfix::arrayDesc(fxfix::WORDS, 3, 154),
                   fxfix::arrayDesc(fxfix::WORDS, 3, 155)};
    f.records.push_back(fxfix::Record({fxfix::timeWord(2023, 5, 1, 8, 0, 0), 500, fxfix::Words{1, 2, 3, 4},
                                       fxfix::Words{230, 231, 232, 233}}));
    f.records.push_back(fxfix::Record({fxfix::timeWord(2023, 5, 1, 8, 10, 0), 500, fxfix::Words{5, 6, 7, 8},
                                       fxfix::Words{240, 241, 242, 243}}));
    fxtest::writeFile((dir / "F0010001.STD").string(), fxfix::build(f));
    DrivFlex* driver = lista_.abrir(fxtest::rekord((dir / "F0010001.STD").string(), "F0010001.STD"));
    ASSERT_NE(driver, nullptr);
    auto tipos = porTipo(driver);
    ASSERT_EQ(tipos[20].size(), 2u);
    QWidget* vef = abrir(driver, tipos[20], "WMiTablaVEF");
    ASSERT_NE(vef, nullptr);
    QAbstractItemModel* m = lista(vef)->model();
    ASSERT_EQ(m->rowCount(), 4);
    ASSERT_EQ(m->columnCount(), 3);
    auto caption = [&](int k) { return m->headerData(k, Qt::Horizontal).toString().toStdString(); };
    EXPECT_EQ(caption(1), "Leakages: Leakage voltage (V)");
    EXPECT_EQ(caption(2), "Leakages: Leakage current (A)");
    // One cycle of 50.0 Hz between samples.
    EXPECT_NE(m->index(3, 0).data().toString().toStdString().find("08:00:00.060"), std::string::npos);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(numero(m->index(k, 1)), 230 + k) << k;
        EXPECT_EQ(numero(m->index(k, 2)), 1 + k) << k;
    }
    captura(vef, "WMiTablaVEF-fixture");
}
