// The settings dialogs of the program as a user reaches them: from the menu entry or the button that opens
// them, each doing its job on a recording and remembered by the next time.
#include "tools/recordings/stdfile.h"
#include "tests/shipped/sesion.h"
#include "tests/support/fxtest.h"
#include "tools/pilot/Piloto.h"
#include "tools/stdgen/stdgen.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTreeWidget>
#include <QTime>
#include <QTimer>
#include <QTimeEdit>
#include <QToolBar>
#include <QAction>
#include <QListWidget>
#include <qcustomplot.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using fxshipped::Sesion;

namespace {

class Ajustes : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string falta = fxshipped::prepararPrograma({"fluxara", "Plotmill.qlx", "Gridmill.qlx",
                                                                   "Outmill.qlx", "Rekord.qlx", "Varlens.qlx",
                                                                   "Picklens.qlx", "Lensdock.qlx", "Graf.feg"});
            !falta.empty())
            GTEST_SKIP() << falta << " is not built";
        // An interruption of three minutes on the three phases at once.
        fx::stdgen::Options o;
        for (int fase = 0; fase < 3; ++fase)
            o.fijos.push_back({3 * 3600 + 10 * 60, 887, fase, 1, 180'000, 0.02});
        o.periodo = 600;
        o.registros = 144;
        o.eventos = (carpeta / "events.std").string();
        fx::stdgen::Resumen r;
        std::string error;
        ASSERT_TRUE(fx::stdgen::generar(o, (carpeta / "day.std").string(), r, error)) << error;
        eventos = o.eventos;
    }
    void TearDown() override {
        for (const char* v : {"NOVERWIZZARD", "COMPACTAR", "HISTERESIS", "VERTRIFASICOS"})
            fxshipped::clave().deleteValue(v);
        for (const char* k : {"PROPIEDADESTES", "PROPIEDADESECBEMA", "PROPIEDADESCBEMA", "PROPIEDADESEH",
                              "PROPIEDADESED", "PROPIEDADESTD", "PROPIEDADESTH", "FLICKER"})
            fxshipped::clave().deleteSubKey(k);
        std::error_code e;
        std::filesystem::remove(fx::settings::scopeFile(fx::settings::Scope::Machine), e);
    }
    fxtest::TempDir carpeta;
    std::string eventos;
};

std::string leer(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every dialog awaited came up, and none showed a fault.
void respondido(Sesion& s) {
    EXPECT_TRUE(s.conductor.pendientes().empty()) << ::testing::PrintToString(s.conductor.pendientes());
    s.conductor.olvidar();
    for (const std::string& f : s.conductor.faltas())
        ADD_FAILURE() << f;
    s.conductor.faltas().clear();
}

// The Export menu's export of page "Events" variable `variable` into `fichero`, its settings dialog `dialogo`
// answered by `responder`.
void exportar(Sesion& s, const char* variable, const fs::path& fichero, const char* dialogo,
              std::function<void(QWidget*)> responder) {
    s.conductor.esperar(fx::pilot::elegirVariables("", "Events", {variable}));
    s.conductor.esperar(fx::pilot::guardarEn(fichero));
    s.conductor.esperar(fx::pilot::pulsar("ExpMenu", "Button1"));
    fx::pilot::Respuesta r;
    r.nombre = dialogo;
    r.acepta = [dialogo](QWidget* w) { return w->objectName() == QLatin1String(dialogo); };
    r.responder = std::move(responder);
    s.conductor.esperar(r);
    EXPECT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QStringLiteral("Export")));
    fx::pilot::procesar();
    respondido(s);
}

template <typename T>
T* control(QWidget* d, const char* nombre) {
    T* c = d->findChild<T*>(QLatin1String(nombre));
    EXPECT_NE(c, nullptr) << nombre;
    return c;
}

// Typed into the hysteresis box as a person types: the letters do not go in.
void teclearHisteresis(QWidget* d, const char* teclas, const char* queda) {
    control<QCheckBox>(d, "Compactar")->setChecked(true);
    auto* h = control<QLineEdit>(d, "Histeresis");
    h->selectAll();
    QTest::keyClicks(h, QLatin1String(teclas));
    EXPECT_EQ(h->text().toStdString(), queda);
}

void aceptar(QWidget* d) { control<QPushButton>(d, "Aceptar")->click(); }

TEST_F(Ajustes, TheSemicyclesExportSettingsTakeOnlyDigitsAndAreKeptForTheNextExport) {
    const fs::path primero = carpeta / "tes.txt", segundo = carpeta / "tes2.txt";
    {
        Sesion s({eventos}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        exportar(s, "Semicycles", primero, "WConfigurarExportarTES", [](QWidget* d) {
            teclearHisteresis(d, "12ab5", "125");
            control<QCheckBox>(d, "CBTrifasicos")->setChecked(true);
            aceptar(d);
        });
        EXPECT_EQ(fxshipped::clave().readDword("HISTERESIS"), 125u);
        EXPECT_EQ(fxshipped::clave().readDword("COMPACTAR"), 1u);
        EXPECT_EQ(fxshipped::clave().readDword("VERTRIFASICOS"), 1u);
        s.principal.CerrarVistas();
    }
    // The three phases' interruption, one event with every phase's samples.
    const std::string escrito = leer(primero);
    EXPECT_NE(escrito.find("Date;Time;Phase 1 (V);Phase 2 (V);Phase 3 (V)\r\n"), std::string::npos) << escrito;
    EXPECT_NE(escrito.find("01.01.2023;03:10:00,887;5;5;5\r\n"), std::string::npos) << escrito;
    // After a restart the dialog opens as it was left.
    Sesion s({eventos}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    exportar(s, "Semicycles", segundo, "WConfigurarExportarTES", [](QWidget* d) {
        EXPECT_TRUE(control<QCheckBox>(d, "Compactar")->isChecked());
        EXPECT_EQ(control<QLineEdit>(d, "Histeresis")->text(), QStringLiteral("125"));
        EXPECT_TRUE(control<QCheckBox>(d, "CBTrifasicos")->isChecked());
        aceptar(d);
    });
    EXPECT_EQ(leer(segundo), escrito);
    s.principal.CerrarVistas();
}

TEST_F(Ajustes, TheToleranceCurveExportCountsOnTheCurveChosenAndKeepsIt) {
    const fs::path primero = carpeta / "curve.txt", segundo = carpeta / "curve2.txt";
    {
        Sesion s({eventos}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        exportar(s, "Tolerance curve", primero, "WConfigurarExportarCBEMA", [](QWidget* d) {
            teclearHisteresis(d, "x40", "40");
            control<QRadioButton>(d, "RBSEMIF47")->setChecked(true);
            aceptar(d);
        });
        s.principal.CerrarVistas();
    }
    EXPECT_EQ(leer(primero).rfind("Date;Time;SEMI F47 - OK events;SEMI F47 - Not OK events\r\n", 0), 0u)
        << leer(primero);
    Sesion s({eventos}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    exportar(s, "Tolerance curve", segundo, "WConfigurarExportarCBEMA", [](QWidget* d) {
        EXPECT_TRUE(control<QRadioButton>(d, "RBSEMIF47")->isChecked());
        EXPECT_EQ(control<QLineEdit>(d, "Histeresis")->text(), QStringLiteral("40"));
        EXPECT_TRUE(control<QCheckBox>(d, "Compactar")->isChecked());
        aceptar(d);
    });
    EXPECT_EQ(leer(segundo), leer(primero));
    s.principal.CerrarVistas();
}

// The window that the entry `menu` of the Graphics menu opens on variable `variable` of page "Events".
QWidget* abrirEventos(Sesion& s, const char* menu, const char* variable, const char* forma) {
    const size_t antes = fx::pilot::ventanas(s.principal).size();
    s.conductor.esperar(fx::pilot::elegirVariables("", "Events", {variable}));
    EXPECT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QLatin1String(menu)));
    fx::pilot::procesar();
    const std::vector<QWidget*> v = fx::pilot::ventanas(s.principal);
    EXPECT_EQ(v.size(), antes + 1);
    if (v.size() != antes + 1) return nullptr;
    EXPECT_EQ(v.back()->objectName(), QLatin1String(forma));
    return v.back();
}

// The window's Properties pressed on its tool bar, its dialog `dialogo` answered by `responder` and then its OK
// button `ok`.
void propiedades(Sesion& s, QWidget* w, const char* dialogo, std::function<void(QWidget*)> responder,
                 const char* ok = "Aceptar") {
    s.conductor.esperar(fx::pilot::pulsar(dialogo, ok, std::move(responder)));
    auto* barra = w->findChild<QToolBar*>(QStringLiteral("Botones"));
    ASSERT_NE(barra, nullptr);
    QWidget* boton = barra->widgetForAction(w->findChild<QAction*>(QStringLiteral("MegaConfig")));
    ASSERT_TRUE(boton && boton->isVisible() && boton->isEnabled());
    QTest::mouseClick(boton, Qt::LeftButton);
    fx::pilot::procesar();
    respondido(s);
}

// Ten-minute Pst of L1 over five hours [0.01]: 50, 60, ... 140, then again.
int pst(int r) { return 50 + 10 * (r % 10); }
constexpr int kRegistrosPst = 30;

fxfix::Bytes conPst() {
    using namespace fxfix;
    StdFile f;
    f.header = {{desc(U16, 300), 2000}, {desc(U16, 301), 230}, {desc(U16, 302), 500}, {desc(U32, 310), 600},
                {desc(S8, 494), -1}};
    f.variables = {desc(U32, 313), desc(U16, 63)};
    for (int r = 0; r < kRegistrosPst; ++r)
        f.records.push_back(Record({timeWord(2024, 3, 1, r / 6, 10 * (r % 6), 0), pst(r)}));
    return build(f);
}

// That recording in folder `carpeta`, its path.
std::string conPstEn(const fs::path& carpeta) {
    const std::string f = (carpeta / "pst.std").string();
    fxtest::writeFile(f, conPst());
    return f;
}

// The Plt cells of the table as the recording gives them: over the `ventana` records up to each row, the cube
// root of the mean of the cubes; "?" before a whole window; " (*)" above `maximo` (none when negative).
std::vector<std::string> plts(int ventana, double maximo) {
    std::vector<std::string> v;
    for (int r = 0; r < kRegistrosPst; ++r) {
        if (r < ventana - 1) {
            v.push_back("?");
            continue;
        }
        double suma = 0;
        for (int k = r - ventana + 1; k <= r; ++k)
            suma += std::pow(pst(k) / 100.0, 3);
        const double plt = std::cbrt(suma / ventana);
        v.push_back(QString::number(plt, 'f', 3).toStdString() + (maximo >= 0 && plt > maximo ? " (*)" : ""));
    }
    return v;
}

std::vector<std::string> columna(QWidget* w, int c) {
    std::vector<std::string> v;
    auto* t = w->findChild<QTableView*>();
    EXPECT_NE(t, nullptr);
    for (int r = 0; t && r < t->model()->rowCount(); ++r)
        v.push_back(t->model()->index(r, c).data().toString().toStdString());
    return v;
}

QWidget* tablaPlt(Sesion& s) {
    s.conductor.esperar(fx::pilot::elegirVariables("", "Flicker (Plt)", {}));
    EXPECT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QStringLiteral("Tables")));
    fx::pilot::procesar();
    const std::vector<QWidget*> v = fx::pilot::ventanas(s.principal);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_TRUE(!v.empty() && v.back()->objectName() == QLatin1String("WMiTablaPLT"));
    return v.empty() ? nullptr : v.back();
}

TEST_F(Ajustes, ThePltSettingsFromTheTablesToolBarRecomputeItAndAreKeptForTheNextTable) {
    const std::string f = conPstEn(carpeta.path());
    {
        Sesion s({f}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        QWidget* w = tablaPlt(s);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(columna(w, 1), plts(12, -1)); // two hours of ten-minute records, no maximum
        // A maximum ticked but left empty is refused with a message; then 1.05 over an hour.
        propiedades(
            s, w, "WFlicker",
            [&s](QWidget* d) {
                QTest::mouseClick(control<QCheckBox>(d, "CBMaximoPlt"), Qt::LeftButton);
                ASSERT_TRUE(control<QLineEdit>(d, "EMaximoPlt")->isEnabled());
                s.conductor.esperar(fx::pilot::aceptarMensaje("There are empty fields"));
                control<QPushButton>(d, "BAceptar")->click();
                ASSERT_TRUE(d->isVisible());
                QTest::keyClicks(control<QLineEdit>(d, "EMaximoPlt"), QStringLiteral("1.05"));
                control<QTimeEdit>(d, "DTWindow")->setTime(QTime(1, 0));
            },
            "BAceptar");
        EXPECT_EQ(columna(w, 1), plts(6, 1.05));
        s.principal.CerrarVistas();
    }
    const fx::settings::Key flicker = fxshipped::clave().create("FLICKER");
    EXPECT_EQ(flicker.readDword("MAXIMO"), 1050u);
    EXPECT_EQ(flicker.readDword("VENTANA"), 3600u);
    EXPECT_EQ(flicker.readDword("IGNORAR"), 0u);
    // The next Plt table, after a restart, computes with them.
    Sesion s({f}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = tablaPlt(s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(columna(w, 1), plts(6, 1.05));
    s.principal.CerrarVistas();
}

std::vector<std::vector<std::string>> filasDe(QWidget* w) {
    std::vector<std::vector<std::string>> v;
    auto* t = w ? w->findChild<QTableView*>() : nullptr;
    EXPECT_NE(t, nullptr);
    for (int r = 0; t && r < t->model()->rowCount(); ++r) {
        v.emplace_back();
        for (int c = 0; c < t->model()->columnCount(); ++c)
            v.back().push_back(t->model()->index(r, c).data().toString().toStdString());
    }
    return v;
}

// The event tables' settings from their tool bar: each changes what its table counts or lists, and the next
// table of that kind, after a restart, opens with it.
TEST_F(Ajustes, TheEventTablesSettingsChangeTheirTablesAndAreKept) {
    const std::vector<std::vector<std::string>> historia = {
        {"01.01.23 03:10:00.887", "3 min", "2.0% (Vm 51.0%, Va 100.0%)"}};
    {
        Sesion s({eventos}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        // The tolerance curve: the SEMI F47 curve instead of ITIC, phase 1 alone.
        QWidget* w = abrirEventos(s, "Tables", "Tolerance curve", "WMiTablaCBEMA");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(filasDe(w), (std::vector<std::vector<std::string>>{{"ITIC/CBEMA", "", "1, 1, 1"}}));
        propiedades(s, w, "WConfigurarTablaCBEMA", [](QWidget* d) {
            control<QRadioButton>(d, "RBSEMIF47")->click();
            control<QRadioButton>(d, "RBFase1")->click();
        });
        EXPECT_EQ(filasDe(w), (std::vector<std::vector<std::string>>{{"SEMI F47", "", "1"}}));
        // The events history: the events and the column of phase 1 alone.
        w = abrirEventos(s, "Tables", "Events history", "WMiTablaEH");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(filasDe(w).size(), 3u);
        propiedades(s, w, "WConfigurarTablaEH", [](QWidget* d) {
            for (const char* c : {"CBVerL2", "CBVerL3"})
                control<QCheckBox>(d, c)->click();
        });
        EXPECT_EQ(filasDe(w), historia);
        // The events duration: its settings dialog, every text whole.
        w = abrirEventos(s, "Tables", "Events duration", "WMiTablaED");
        ASSERT_NE(w, nullptr);
        propiedades(s, w, "WConfigurarTablaED", [](QWidget* d) { control<QRadioButton>(d, "RBFase1")->click(); });
        s.principal.CerrarVistas();
        fx::pilot::procesar();
    }
    Sesion s({eventos}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrirEventos(s, "Tables", "Tolerance curve", "WMiTablaCBEMA");
    EXPECT_EQ(filasDe(w), (std::vector<std::vector<std::string>>{{"SEMI F47", "", "1"}}));
    w = abrirEventos(s, "Tables", "Events history", "WMiTablaEH");
    EXPECT_EQ(filasDe(w), historia);
    s.principal.CerrarVistas();
}

// The window's Properties chosen from the pop-up menu of its list, as a right click opens it; its dialog `dialogo`
// answered by `responder` and then its Cancel button `cancelar`.
void propiedadesDelMenu(Sesion& s, QWidget* w, const char* dialogo, std::function<void(QWidget*)> responder,
                        const char* cancelar = "Cancelar") {
    s.conductor.esperar(fx::pilot::pulsar(dialogo, cancelar, std::move(responder)));
    auto* lista = w->findChild<QTableView*>(QStringLiteral("Lista"));
    ASSERT_NE(lista, nullptr);
    const QPoint dentro = lista->viewport()->rect().center();
    QContextMenuEvent clic(QContextMenuEvent::Mouse, dentro, lista->viewport()->mapToGlobal(dentro));
    QApplication::sendEvent(lista->viewport(), &clic);
    fx::pilot::procesar();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no pop-up menu";
    QAction* entrada = w->findChild<QAction*>(QStringLiteral("megaconfigurar1"));
    ASSERT_TRUE(entrada && menu->actions().contains(entrada) && entrada->isVisible() && entrada->isEnabled())
        << "the menu offers no Properties";
    EXPECT_EQ(entrada->text().remove(QLatin1Char('&')), QStringLiteral("Properties"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entrada).center());
    fx::pilot::procesar();
    respondido(s);
}

// Each table that has settings reaches them from its tool bar and from its menu: the semicycles table's three-phase
// view and hysteresis (digits only) set from the tool bar and shown again from the menu, the others' dialogs opened
// from the menu and left with Cancel.
TEST_F(Ajustes, EveryTablesPropertiesAreReachedFromItsToolBarAndItsMenu) {
    {
        Sesion s({eventos}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        QWidget* w = abrirEventos(s, "Tables", "Semicycles", "WMiTablaTES");
        ASSERT_NE(w, nullptr);
        bool trifasicos = false;
        propiedades(s, w, "WConfigurarTablaTES", [&trifasicos](QWidget* d) {
            teclearHisteresis(d, "2b0", "20");
            control<QCheckBox>(d, "CBTrifasicos")->click();
            trifasicos = control<QCheckBox>(d, "CBTrifasicos")->isChecked();
        });
        EXPECT_EQ(fxshipped::clave().readDword("HISTERESIS"), 20u);
        EXPECT_EQ(fxshipped::clave().readDword("VERTRIFASICOS"), trifasicos ? 1u : 0u);
        propiedadesDelMenu(s, w, "WConfigurarTablaTES", [trifasicos](QWidget* d) {
            EXPECT_EQ(control<QLineEdit>(d, "Histeresis")->text(), QStringLiteral("20"));
            EXPECT_EQ(control<QCheckBox>(d, "CBTrifasicos")->isChecked(), trifasicos);
        });
        const std::pair<const char*, std::pair<const char*, const char*>> otras[] = {
            {"Events duration", {"WMiTablaED", "WConfigurarTablaED"}},
            {"Events history", {"WMiTablaEH", "WConfigurarTablaEH"}},
            {"Tolerance curve", {"WMiTablaCBEMA", "WConfigurarTablaCBEMA"}},
        };
        for (const auto& [variable, formas] : otras) {
            SCOPED_TRACE(variable);
            QWidget* t = abrirEventos(s, "Tables", variable, formas.first);
            ASSERT_NE(t, nullptr);
            propiedadesDelMenu(s, t, formas.second, {});
        }
        s.principal.CerrarVistas();
        fx::pilot::procesar();
    }
    Sesion s({conPstEn(carpeta.path())}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = tablaPlt(s);
    ASSERT_NE(w, nullptr);
    propiedadesDelMenu(s, w, "WFlicker", {}, "BCancelar");
    s.principal.CerrarVistas();
}

// The rows of the semicycles table's page of the fixture's interruption: the samples the recording keeps of it,
// eight before its start and eight from it, eight before its end and eight from it, 10 ms apart; the three
// phases share each sample's time, so each row holds the three phases [V, no decimals].
std::vector<std::vector<std::string>> muestrasInterrupcion() {
    std::vector<std::vector<std::string>> v;
    const int bloques[4][2] = {{-80, 230}, {0, 5}, {180'000 - 80, 5}, {180'000, 230}}; // [ms], [V]
    for (const auto& [desde, voltios] : bloques)
        for (int j = 0; j < 8; ++j) {
            const int ms = 887 + desde + 10 * j; // from 03:10:00
            const QTime t = QTime(3, 10).addMSecs(ms);
            const std::string valor = std::to_string(voltios);
            v.push_back({"01.01.23 " + t.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString(), valor, valor,
                         valor});
        }
    return v;
}

// The semicycles table's three-phase view chosen from its menu: the interruption of the three phases, three
// events (pages) apart, is one event seen on one page, its phase "III", its rows still the samples of the three
// phases on one time axis.
TEST_F(Ajustes, TheSemicyclesTableSeesTheThreePhasesInterruptionAsOneWhenItsSettingsSaySo) {
    const QString kEvento = QStringLiteral(", 01.01.23 03:10:00.887 (180000 ms), 2.0% (Vm 51.0%, Va 100.0%)");
    Sesion s({eventos}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrirEventos(s, "Tables", "Semicycles", "WMiTablaTES");
    ASSERT_NE(w, nullptr);
    auto* subtitulo = w->findChild<QLabel*>(QStringLiteral("Subtitulo"));
    QAction* siguiente = w->findChild<QAction*>(QStringLiteral("Next"));
    ASSERT_TRUE(subtitulo && siguiente);
    EXPECT_EQ(subtitulo->text(), QStringLiteral("Interruption (Phase 1)") + kEvento);
    EXPECT_TRUE(siguiente->isEnabled());
    EXPECT_EQ(siguiente->toolTip(), QStringLiteral("Next interval (2/3)"));
    EXPECT_EQ(filasDe(w), muestrasInterrupcion());
    propiedadesDelMenu(
        s, w, "WConfigurarTablaTES",
        [](QWidget* d) {
            ASSERT_FALSE(control<QCheckBox>(d, "CBTrifasicos")->isChecked());
            control<QCheckBox>(d, "CBTrifasicos")->click();
        },
        "Aceptar");
    EXPECT_EQ(fxshipped::clave().readDword("VERTRIFASICOS"), 1u);
    EXPECT_EQ(subtitulo->text(), QStringLiteral("Interruption (III)") + kEvento);
    for (const char* boton : {"Previous", "Next", "PreviousRudo", "NextRudo"})
        EXPECT_FALSE(w->findChild<QAction*>(QLatin1String(boton))->isEnabled()) << boton;
    EXPECT_EQ(siguiente->toolTip(), QStringLiteral("Next interval"));
    EXPECT_EQ(filasDe(w), muestrasInterrupcion());
    for (const std::string& f : fx::pilot::revisarTextos(w))
        ADD_FAILURE() << f;
    s.principal.CerrarVistas();
}

// The segments of the tolerance curve drawn on the chart of window w.
int segmentosCurva(QWidget* w) {
    int n = 0;
    if (auto* p = w ? w->findChild<QCustomPlot*>() : nullptr)
        for (int i = 0; i < p->itemCount(); ++i)
            n += qobject_cast<QCPItemLine*>(p->item(i)) != nullptr;
    return n;
}

TEST_F(Ajustes, TheToleranceCurveGraphDrawsTheCurveChosenInItsSettingsAndKeepsIt) {
    constexpr int kITIC = 12, kSEMI = 8; // its upper and lower limits of seven points; its nine points
    {
        Sesion s({eventos}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        QWidget* w = abrirEventos(s, "Graphics", "Tolerance curve", "WMiGraficaCBEMA");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(segmentosCurva(w), kITIC);
        propiedades(s, w, "WConfigurarCBEMA", [](QWidget* d) {
            EXPECT_TRUE(control<QRadioButton>(d, "RBITIC")->isChecked());
            control<QRadioButton>(d, "RBSEMIF47")->click();
        });
        EXPECT_EQ(segmentosCurva(w), kSEMI);
        for (const std::string& f : fx::pilot::revisarGraficos(w))
            ADD_FAILURE() << f;
        s.principal.CerrarVistas();
        fx::pilot::procesar();
    }
    Sesion s({eventos}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrirEventos(s, "Graphics", "Tolerance curve", "WMiGraficaCBEMA");
    EXPECT_EQ(segmentosCurva(w), kSEMI);
    s.principal.CerrarVistas();
}

// The event line of the TES window's readout ("Interruption (L1)  Act: ...").
QString lineaEvento(QWidget* w) {
    if (auto* p = w ? w->findChild<QCustomPlot*>() : nullptr)
        for (int i = 0; i < p->itemCount(); ++i)
            if (auto* t = qobject_cast<QCPItemText*>(p->item(i)))
                for (const QString& l : t->text().split(QLatin1Char('\n')))
                    if (l.startsWith(QLatin1String("Interruption"))) return l.simplified();
    return {};
}

// The TES window's settings from its tool bar: three-phase events seen as one, kept over a restart.
TEST_F(Ajustes, TheSemicyclesGraphSeesTheThreePhasesInterruptionAsOneWhenItsSettingsSaySo) {
    const QString kTrifasico = QStringLiteral("Interruption (III) Act: 01.01.23 03:10:00.887 Duration (ms): 180000");
    {
        Sesion s({eventos}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        QWidget* w = abrirEventos(s, "Graphics", "Semicycles", "WMiGraficaTES");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(lineaEvento(w), QStringLiteral("Interruption (L1) Act: 01.01.23 03:10:00.887 Duration (ms): 180000"));
        EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("Next"))->toolTip(), QStringLiteral("Next interval (2/3)"));
        propiedades(s, w, "WConfigurarTES", [](QWidget* d) {
            ASSERT_FALSE(control<QCheckBox>(d, "CBTrifasicos")->isChecked());
            control<QCheckBox>(d, "CBTrifasicos")->click();
        });
        EXPECT_EQ(lineaEvento(w), kTrifasico);
        EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("Next"))->isEnabled());
        s.principal.CerrarVistas();
        fx::pilot::procesar();
    }
    Sesion s({eventos}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    QWidget* w = abrirEventos(s, "Graphics", "Semicycles", "WMiGraficaTES");
    EXPECT_EQ(lineaEvento(w), kTrifasico);
    s.principal.CerrarVistas();
}

// The recordings of 1 and 2 January of ten-minute records, `nombre`1.std and `nombre`2.std in `carpeta`, each
// as `ajustar` sets its options; empty when one cannot be written.
std::vector<std::string> dosDias(const fs::path& carpeta, const std::string& nombre,
                                 const std::function<void(int, fx::stdgen::Options&)>& ajustar) {
    std::vector<std::string> v;
    for (int dia = 1; dia <= 2; ++dia) {
        fx::stdgen::Options o;
        o.dia = dia;
        o.periodo = 600;
        o.registros = 144;
        ajustar(dia, o);
        fx::stdgen::Resumen r;
        std::string error;
        v.push_back((carpeta / (nombre + std::to_string(dia) + ".std")).string());
        if (!fx::stdgen::generar(o, v.back(), r, error)) {
            ADD_FAILURE() << error;
            return {};
        }
    }
    return v;
}

// The entry `menu` of the Graphics menu, its dialogs answered as awaited: the window it opened when `abre`, else
// none opened (`antes` windows were open).
QWidget* abrirTrasDialogos(Sesion& s, const char* menu, size_t antes, bool abre) {
    EXPECT_TRUE(fx::pilot::elegirMenu(s.principal, "Graficas2", QLatin1String(menu)));
    fx::pilot::procesar();
    respondido(s);
    const std::vector<QWidget*> v = fx::pilot::ventanas(s.principal);
    EXPECT_EQ(v.size(), abre ? antes + 1 : antes);
    return abre && v.size() == antes + 1 ? v.back() : nullptr;
}

// The limit lines of the chart of window w [% of the rated voltage], from the top.
std::vector<double> lineasLimite(QWidget* w) {
    std::vector<double> v;
    if (auto* p = w ? w->findChild<QCustomPlot*>() : nullptr)
        for (int i = 0; i < p->itemCount(); ++i)
            if (auto* l = qobject_cast<QCPItemStraightLine*>(p->item(i));
                l && l->objectName() == QLatin1String("lineaH"))
                v.push_back(l->point1->coords().y());
    std::sort(v.rbegin(), v.rend());
    return v;
}

// Two days' event files of a recorder whose sag level was changed between them: their events history, from the
// Graphics or Tables menu over both, first asks which thresholds to use; the chart draws and classifies with
// the triple chosen, and the close box opens no view.
TEST_F(Ajustes, EventFilesOfDifferentThresholdsAskWhichToUse) {
    std::vector<std::string> ficheros;
    ASSERT_EQ(dosDias(carpeta.path(), "day", [&](int dia, fx::stdgen::Options& o) {
        o.umbralHueco = dia == 1 ? 900 : 850;
        o.fijos = {{5 * 3600, 0, 0, 0, 200, 0.6}};
        o.eventos = (carpeta / ("events" + std::to_string(dia) + ".std")).string();
        ficheros.push_back(o.eventos);
    }).size(), 2u);
    const std::vector<std::string> kElementos = {"(110.0; 90.0; 5.0)", "(110.0; 85.0; 5.0)"};
    struct Caso {
        const char* menu;
        const char* forma;
        std::function<void(QWidget*)> elegir; // empty: the close box
        std::vector<std::string> umbrales;    // the chart's overvoltage, sag and interruption levels [%]
    };
    const Caso casos[] = {
        {"Graphics", "WMiGraficaEH",
         [](QWidget* d) {
             auto* c = control<QComboBox>(d, "CBLevels");
             c->setFocus();
             QTest::keyClick(c, Qt::Key_Down);
             EXPECT_EQ(c->currentIndex(), 1);
             EXPECT_EQ(control<QLineEdit>(d, "UHueco")->text(), QStringLiteral("85.0"));
         },
         {"110.0", "85.0", "5.0"}},
        {"Graphics", "WMiGraficaEH",
         [](QWidget* d) {
             control<QRadioButton>(d, "RBNewLevel")->click();
             auto* h = control<QLineEdit>(d, "UHueco");
             ASSERT_TRUE(h->isEnabled());
             EXPECT_FALSE(control<QComboBox>(d, "CBLevels")->isEnabled());
             h->selectAll();
             QTest::keyClicks(h, QStringLiteral("80a"));
             EXPECT_EQ(h->text(), QStringLiteral("80"));
         },
         {"110.0", "80.0", "5.0"}},
        {"Graphics", "WMiGraficaEH", {}, {}},
        {"Tables", "WMiTablaEH", [](QWidget*) {}, {}},
    };
    Sesion s(ficheros, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.menu) + (c.elegir ? "" : ", closed"));
        const size_t antes = fx::pilot::ventanas(s.principal).size();
        s.conductor.esperar(fx::pilot::elegirVariables(
            {{"events1", "Events", {"Events history"}}, {"events2", "Events", {"Events history"}}}));
        fx::pilot::Respuesta niveles;
        niveles.nombre = "TWLevels";
        niveles.acepta = [](QWidget* w) { return w->objectName() == QLatin1String("TWLevels"); };
        niveles.responder = [&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Incompatible thresholds"));
            EXPECT_EQ(control<QRadioButton>(d, "RBLevels")->text(),
                      QStringLiteral("Thresholds (Overvoltage; Sag; Interruption)"));
            EXPECT_EQ(control<QRadioButton>(d, "RBNewLevel")->text(), QStringLiteral("New threshold"));
            const std::pair<const char*, const char*> etiquetas[] = {
                {"LSobretension", "Overvoltage level"},
                {"LHueco", "Sag level"},
                {"LInterrupcion", "Interruption level"}};
            for (const auto& [nombre, texto] : etiquetas)
                EXPECT_EQ(control<QLabel>(d, nombre)->text(), QLatin1String(texto));
            std::vector<std::string> elementos;
            auto* lista = control<QComboBox>(d, "CBLevels");
            for (int i = 0; i < lista->count(); ++i)
                elementos.push_back(lista->itemText(i).toStdString());
            EXPECT_EQ(elementos, kElementos);
            EXPECT_EQ(control<QLineEdit>(d, "UHueco")->text(), QStringLiteral("90.0"));
            EXPECT_FALSE(control<QLineEdit>(d, "UHueco")->isEnabled());
            if (c.elegir) {
                c.elegir(d);
                control<QPushButton>(d, "BSalir")->click();
            } else {
                d->close(); // the window's close box
            }
        };
        s.conductor.esperar(niveles);
        QWidget* w = abrirTrasDialogos(s, c.menu, antes, c.elegir != nullptr);
        if (!w) continue;
        EXPECT_EQ(w->objectName(), QLatin1String(c.forma));
        if (!c.umbrales.empty()) {
            // The chart's settings show the triple chosen; its sag line, shown, is drawn at that level.
            propiedades(s, w, "WConfigurarEH", [&c](QWidget* d) {
                std::vector<std::string> umbrales;
                for (const char* u : {"USobretension", "UHueco", "UInterrupcion"})
                    umbrales.push_back(control<QLineEdit>(d, u)->text().toStdString());
                EXPECT_EQ(umbrales, c.umbrales);
                auto* ver = control<QCheckBox>(d, "VerHueco");
                if (!ver->isChecked()) ver->click();
            });
            EXPECT_EQ(lineasLimite(w), std::vector<double>{std::stod(c.umbrales[1])});
        }
        w->close();
        fx::pilot::procesar();
    }
    s.principal.CerrarVistas();
}

// The voltage rows of the quality window w: each row's name and its share of records within the band [%].
std::vector<std::pair<std::string, std::string>> dentroDeBanda(QWidget* w) {
    std::vector<std::pair<std::string, std::string>> v;
    auto* l = w ? w->findChild<QTreeWidget*>(QStringLiteral("Lista")) : nullptr;
    EXPECT_NE(l, nullptr);
    for (int i = 0; l && i < l->topLevelItemCount(); ++i)
        v.emplace_back(l->topLevelItem(i)->text(0).toStdString(), l->topLevelItem(i)->text(4).toStdString());
    return v;
}

// Two recordings of different rated voltages studied together: the study's input asks which nominal voltage
// to judge them by, and the voltage page's shares of the first day (the 230 V recording's) follow the voltage
// chosen or forced.
TEST_F(Ajustes, RecordingsOfDifferentRatedVoltagesAskForTheStudysNominalVoltage) {
    const std::vector<std::string> ficheros =
        dosDias(carpeta.path(), "rated",
                [](int dia, fx::stdgen::Options& o) { o.tensionNominal = dia == 1 ? 230 : 110; });
    ASSERT_EQ(ficheros.size(), 2u);
    struct Caso {
        const char* nombre;
        std::function<void(Sesion&, QWidget*)> elegir; // empty: Cancel
        std::vector<std::string> dentro; // share of the first day's three phases within the band [%]
    };
    const Caso casos[] = {
        {"found 110.0",
         [](Sesion&, QWidget* d) {
             auto* c = control<QComboBox>(d, "CBTensiones");
             c->setCurrentIndex(1);
         },
         {"0.0", "0.0", "0.0"}},
        {"forced 23O, then 230,5 (read up to its comma)",
         [](Sesion& s, QWidget* d) {
             control<QRadioButton>(d, "RBForzar")->click();
             auto* e = control<QLineEdit>(d, "ETension");
             ASSERT_TRUE(e->isEnabled());
             EXPECT_FALSE(control<QComboBox>(d, "CBTensiones")->isEnabled());
             QTest::keyClicks(e, QStringLiteral("23O"));
             s.conductor.esperar(fx::pilot::aceptarMensaje("Forced voltage is not a valid number"));
             control<QPushButton>(d, "BAceptar")->click();
             ASSERT_TRUE(d->isVisible());
             e->clear();
             QTest::keyClicks(e, QStringLiteral("230,5"));
         },
         {"100.0", "100.0", "100.0"}},
        {"cancelled", {}, {}},
    };
    Sesion s(ficheros, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const size_t antes = fx::pilot::ventanas(s.principal).size();
        s.conductor.esperar(fx::pilot::pulsar("TWCalidadIn", "BEstadisticas", [](QWidget* d) {
            auto* l = control<QTreeWidget>(d, "Lista");
            ASSERT_EQ(l->topLevelItemCount(), 2);
            for (int i = 0; i < 2; ++i)
                l->topLevelItem(i)->setSelected(true);
        }));
        fx::pilot::Respuesta tension;
        tension.nombre = "FTensionesNominales";
        tension.acepta = [](QWidget* w) { return w->objectName() == QLatin1String("FTensionesNominales"); };
        tension.responder = [&c, &s](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Different voltages found"));
            EXPECT_EQ(control<QRadioButton>(d, "RBTensiones")->text(), QStringLiteral("Voltages found in files"));
            EXPECT_EQ(control<QRadioButton>(d, "RBForzar")->text(), QStringLiteral("Forced voltage"));
            auto* lista = control<QComboBox>(d, "CBTensiones");
            std::vector<std::string> elementos;
            for (int i = 0; i < lista->count(); ++i)
                elementos.push_back(lista->itemText(i).toStdString());
            EXPECT_EQ(elementos, (std::vector<std::string>{"230.0", "110.0"}));
            EXPECT_FALSE(control<QLineEdit>(d, "ETension")->isEnabled());
            if (!c.elegir) {
                // Back in the study's input, which the person then closes.
                QTimer::singleShot(0, d->parentWidget(), [p = d->parentWidget()] { p->close(); });
                control<QPushButton>(d, "BCancelar")->click();
                return;
            }
            c.elegir(s, d);
            control<QPushButton>(d, "BAceptar")->click();
        };
        s.conductor.esperar(tension);
        QWidget* w = abrirTrasDialogos(s, "Quality", antes, c.elegir != nullptr);
        if (!w) continue;
        std::vector<std::string> dentro;
        for (const auto& [fila, valor] : dentroDeBanda(w)) {
            EXPECT_EQ(fila.rfind("rated1.std (Voltage: Phase ", 0), 0u) << fila;
            dentro.push_back(valor);
        }
        EXPECT_EQ(dentro, c.dentro);
        s.principal.CerrarVistas();
        fx::pilot::procesar();
    }
}

// The customer's fixed layout, from File > Export File on a machine that enables it: the supply data typed in,
// then a line per ten minutes of the recording with its fixed columns.
TEST_F(Ajustes, TheCustomersFixedLayoutFromTheFileMenuWritesTheSupplyBlockAndTheGrid) {
    // The machine's registry as an installer leaves it, with the customer's layout enabled.
    fxtest::writeText(fx::settings::scopeFile(fx::settings::Scope::Machine),
                      "[Software\\Tessaly\\Fluxara]\n\"HASPXOEXPORT\"=dword:00000001\n");
    if (!std::filesystem::exists(std::filesystem::path(FXTEST_BIN_DIR) / "Linepump.qlx"))
        GTEST_SKIP() << "Linepump.qlx is not built";
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 12;
    fx::stdgen::Resumen r;
    std::string error;
    const std::string f = (carpeta / "PXO.STD").string();
    ASSERT_TRUE(fx::stdgen::generar(o, f, r, error)) << error;
    Sesion s({f}, QSize(1200, 800));
    ASSERT_TRUE(s.principal.construida());
    s.conductor.esperar(fx::pilot::pulsar("SelViewer", "Button1"));
    s.conductor.esperar(fx::pilot::pulsar("MenuSelec", "Accept", [](QWidget* d) {
        auto* l = control<QListWidget>(d, "ListBox1");
        ASSERT_EQ(l->count(), 3);
        EXPECT_EQ(l->item(2)->text(), QStringLiteral("PXO Customer"));
        l->setCurrentRow(2);
    }));
    s.conductor.esperar(fx::pilot::guardarEn(carpeta / "pxo.txt"));
    s.conductor.esperar(fx::pilot::pulsar("PXODlg", "BAceptar", [](QWidget* d) {
        const std::pair<const char*, const char*> campos[] = {
            {"EEquipoNumero", "E1"}, {"EIntervalo", "10"}, {"EDiaInicio", "01/01/2023"}, {"EHoraInicio", "00:00"},
            {"ETension", "230"},     {"ECodigoCliente", "C7"}, {"ECorriente", "5"}, {"EFactorCorreccion", "1,0"},
            {"EVNominal", "230"}};
        for (const auto& [campo, valor] : campos)
            control<QLineEdit>(d, campo)->setText(QLatin1String(valor));
    }));
    s.conductor.esperar(fx::pilot::pulsar("ExpMenu", "Button1"));
    QAction* exportar = s.principal.findChild<QAction*>(QStringLiteral("ExportFile1"));
    ASSERT_NE(exportar, nullptr);
    ASSERT_EQ(exportar->text().remove(QLatin1Char('&')), QStringLiteral("Export File"));
    exportar->trigger();
    fx::pilot::procesar();
    respondido(s);
    const std::string t = leer(carpeta / "pxo.txt");
    EXPECT_EQ(t.substr(0, t.find("\"Date\"")), "\"Device number\";E1;\"Customer code\";C7\r\n"
                                              "\"Interval\";10\r\n"
                                              "\"Voltage\";230;\"Correction factor\";1,0\r\n"
                                              "\"Current\";5;\"Correction factor\";1,0\r\n"
                                              "\"Nominal voltage\";230\r\n"
                                              "\"Begin day\";01/01/2023\r\n"
                                              "\"Begin time\";00:00\r\n");
    const QStringList lineas = QString::fromStdString(t.substr(t.find("\"Date\"")))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 1 + 12);
    EXPECT_EQ(lineas[0], QStringLiteral("\"Date\";\"Time\";\"V-Med R\";\"V-Max R\";\"V-Min R\";\"(KW) R\";"
                                        "\"Arm (%)\";\"Flick (%)\""));
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        // A line per record, its stamp one quoted field, the average between the minimum and the maximum.
        const QString sello = QStringLiteral("\"01/01/2023;%1:%2:00\"")
                                  .arg(k / 6, 2, 10, QLatin1Char('0'))
                                  .arg(10 * (k % 6), 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(lineas[k + 1].startsWith(sello + QLatin1Char(';'))) << lineas[k + 1].toStdString();
        const QStringList c = lineas[k + 1].mid(int(sello.size()) + 1).split(QLatin1Char(';'));
        ASSERT_EQ(c.size(), 6);
        auto v = [&c](int i) { return QString(c[i]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
        EXPECT_LE(v(2), v(0));
        EXPECT_LE(v(0), v(1));
        EXPECT_GT(v(0), 215);
        EXPECT_LT(v(0), 245);
    }
}

// A recording of one record (a monthly file holding only its first) exported from File > Export File as text:
// its line has as many fields as each line of the same recording with two records, every harmonic order with its
// own value, under the same headings.
TEST_F(Ajustes, AOneRecordRecordingExportsEveryValueOfItsRecord) {
    if (!std::filesystem::exists(std::filesystem::path(FXTEST_BIN_DIR) / "Linepump.qlx"))
        GTEST_SKIP() << "Linepump.qlx is not built";
    std::map<int, QStringList> lineas; // by the recording's records
    for (int registros : {1, 2}) {
        SCOPED_TRACE(registros);
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = registros;
        fx::stdgen::Resumen r;
        std::string error;
        const std::string f = (carpeta / ("R" + std::to_string(registros) + ".STD")).string();
        ASSERT_TRUE(fx::stdgen::generar(o, f, r, error)) << error;
        Sesion s({f}, QSize(1200, 800));
        ASSERT_TRUE(s.principal.construida());
        const fs::path salida = carpeta / ("r" + std::to_string(registros) + ".txt");
        s.conductor.esperar(fx::pilot::pulsar("SelViewer", "Button1"));
        s.conductor.esperar(fx::pilot::pulsar("MenuSelec", "Accept", [](QWidget* d) {
            control<QListWidget>(d, "ListBox1")->setCurrentRow(0); // "General Data"
        }));
        s.conductor.esperar(fx::pilot::pulsar("WFlicker", "BAceptar")); // the Plt settings as they stand
        s.conductor.esperar(fx::pilot::guardarEn(salida));
        s.conductor.esperar(fx::pilot::pulsar("ExpMenu", "Button1"));
        QAction* exportar = s.principal.findChild<QAction*>(QStringLiteral("ExportFile1"));
        ASSERT_NE(exportar, nullptr);
        exportar->trigger();
        fx::pilot::procesar();
        respondido(s);
        lineas[registros] = QString::fromStdString(leer(salida)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // The last line of each export is a record's; the two-record export's last two lines are both records.
    const QStringList& uno = lineas[1];
    const QStringList& dos = lineas[2];
    ASSERT_GE(uno.size(), 2);
    ASSERT_EQ(dos.size(), uno.size() + 1) << "one line more for the second record";
    const qsizetype campos = dos.back().count(QLatin1Char(';'));
    EXPECT_GT(campos, 50) << dos.back().toStdString();
    EXPECT_EQ(dos[dos.size() - 2].count(QLatin1Char(';')), campos);
    EXPECT_EQ(uno.back().count(QLatin1Char(';')), campos) << uno.back().toStdString();
    // The same headings above.
    for (qsizetype i = 0; i + 1 < uno.size(); ++i)
        EXPECT_EQ(uno[i], dos[i]) << "line " << i;
}

} // namespace
