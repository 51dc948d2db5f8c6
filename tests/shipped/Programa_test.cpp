// Fluxara as a user runs it: the main window over the program folder (its catalogues, the shipped plug-ins
// with their own string tables, the parameter files it ships), recordings of the sample generators opened at
// start, each view reached through its menu entry and its picker, the real message boxes answered. Every
// window and dialog on the way is checked for its texts, every chart for its points and axes.
#include "main/TFluxaraWin.h"
#include "main/nucleo.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include "platform/files.h"
#include "platform/settings.h"
#include "platform/ui/icons.h"
#include "tools/recordings/analyserfile.h"
#include "tests/shipped/sesion.h"
#include "tests/support/fxtest.h"
#include "tests/support/pdfmarcos.h"
#include "tools/j4igen/j4igen.h"
#include "tools/pilot/Piloto.h"
#include "tools/stdgen/stdgen.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>

namespace fs = std::filesystem;
using fx::pilot::Conductor;
using fx::pilot::Respuesta;

namespace {

enum class Grabacion { Semana, Eventos, J4I, Trifasica, GGM, J4T, J4TMismoSello, EVE, J4D, J4M };

struct Contexto {
    Conductor& conductor;
    TFluxaraWin& principal;
    fs::path carpeta;
};

struct Caso {
    const char* nombre;
    Grabacion grabacion;
    const char* menu;                               // the entry of the Graphics menu
    std::function<void(Contexto&)> hastaVentana;    // the answers of the dialogs on the way to the window
    const char* ventana;                            // the window's object name
    std::function<void(Contexto&, QWidget*)> luego; // what the user does in the window, with its dialogs
    const char* captura = nullptr;                  // a picture of the window, by this name
    std::vector<QString> valores = {}; // its labels that show values (a record's cell may be empty)
    const char* etiquetasX = "";       // the pattern of its x labels
};

// The x labels of a time axis: a day and a time of day, to the millisecond where the ticks are closer than
// a second.
constexpr const char* kFechas = R"(^\d\d/\d\d/\d{4}\n\d\d:\d\d:\d\d(\.\d{3})?$)";

void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.nombre;
}

void guardarCaptura(QWidget* w, const char* nombre) {
    if (nombre == nullptr) return;
    fs::create_directories(FXTEST_SHOTS);
    w->grab().save(
        QString::fromStdString((fs::path(FXTEST_SHOTS) / (std::string(nombre) + ".png")).string()));
}

void elegir(Contexto& c, const char* pagina, std::vector<std::string> variables = {}) {
    c.conductor.esperar(fx::pilot::elegirVariables("", pagina, std::move(variables)));
}

// The print dialog of a machine without printers: `antes` (what the person sets first, when given), its PDF file
// named, then Print.
Respuesta imprimirEnPDF(const fs::path& fichero, std::function<void(QWidget*)> antes = {}) {
    Respuesta r;
    r.nombre = "the print dialog";
    r.acepta = [](QWidget* w) { return qobject_cast<QPrintDialog*>(w) != nullptr; };
    r.responder = [fichero, antes](QWidget* w) {
        // Its Properties hold the paper and the orientation.
        auto* propiedades = w->findChild<QPushButton*>(QStringLiteral("properties"));
        EXPECT_TRUE(propiedades && propiedades->isVisible() && propiedades->isEnabled())
            << "the print dialog offers no paper or orientation";
        if (antes) antes(w);
        auto* d = static_cast<QPrintDialog*>(w);
        const QString nombre = QString::fromStdString(fichero.string());
        for (QLineEdit* e : d->findChildren<QLineEdit*>(QStringLiteral("filename")))
            e->setText(nombre);
        d->printer()->setOutputFileName(nombre);
        d->accept();
    };
    r.conTitulo = false; // Qt's own dialog
    return r;
}

// A printout as a reader of the PDF sees it: titled as the window, every page numbered "n / N" (`paginas` 0:
// as many as it has, at least one).
void revisarPDF(const fs::path& pdf, const QString& titulo, int paginas) {
    ASSERT_TRUE(fs::exists(pdf) && fs::file_size(pdf) > 0) << pdf;
    std::string info;
    ASSERT_EQ(fxtest::run("pdfinfo '" + pdf.string() + "' 2>&1", &info), 0) << info;
    auto campo = [&info](const char* nombre) {
        const QRegularExpression e(QStringLiteral("(?m)^%1:\\s*(.*)$").arg(QLatin1String(nombre)));
        return e.match(QString::fromStdString(info)).captured(1).trimmed();
    };
    EXPECT_EQ(campo("Title"), titulo) << info;
    if (paginas == 0) paginas = campo("Pages").toInt();
    ASSERT_GE(paginas, 1) << info;
    EXPECT_EQ(campo("Pages"), QString::number(paginas)) << info;
    for (int n = 1; n <= paginas; ++n) {
        std::string texto;
        ASSERT_EQ(fxtest::run("pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" +
                                  pdf.string() + "' - 2>&1",
                              &texto),
                  0);
        // pdftotext may close up the spaces of "n / N".
        EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\\s)%1\\s*/\\s*%2(\\s|$)").arg(n).arg(paginas))
                        .match(QString::fromStdString(texto))
                        .hasMatch())
            << "page " << n << ": " << texto;
        EXPECT_EQ(texto.find("Description"), std::string::npos) << "a placeholder note on page " << n;
    }
}

// A panel of the data table shows the text `texto` whole.
void revisarPanel(QWidget* w, const char* texto) {
    QStringList textos;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->objectName().startsWith(QStringLiteral("Panel_"))) textos << l->text();
    EXPECT_TRUE(textos.contains(QLatin1String(texto)))
        << texto << " in " << textos.join(QStringLiteral(" | ")).toStdString();
}

// The data table's pickers: the first file, its table named `tabla` (the first when none).
void elegirTabla(Contexto& c, const char* tabla) {
    c.conductor.esperar(fx::pilot::pulsar("SelViewer", "Button1"));
    c.conductor.esperar(fx::pilot::pulsar("MenuSelec", "Accept", [tabla](QWidget* d) {
        if (tabla == nullptr) return;
        auto* lista = d->findChild<QListWidget*>(QStringLiteral("ListBox1"));
        QStringList nombres;
        for (int i = 0; i < lista->count(); ++i)
            nombres << lista->item(i)->text();
        ASSERT_TRUE(nombres.contains(QLatin1String(tabla))) << nombres.join(QStringLiteral(", ")).toStdString();
        lista->setCurrentRow(static_cast<int>(nombres.indexOf(QLatin1String(tabla))));
    }));
}
void elegirTablaDatos(Contexto& c) { elegirTabla(c, nullptr); }

// The panels of a phase page that name the phase angle, `n` of them, show its unit whole.
void revisarDesfases(QWidget* w, int n) {
    int desfases = 0;
    for (QLabel* l : w->findChildren<QLabel*>()) {
        if (!l->objectName().startsWith(QStringLiteral("Panel_"))) continue;
        desfases += l->text().startsWith(QStringLiteral("Disphase (\u00BA)")) ? 1 : 0;
        EXPECT_FALSE(l->text().contains(QChar(0x00C2))) << l->text().toStdString();
    }
    EXPECT_EQ(desfases, n);
}

// Typing a bad day into the print range: its message, then Cancel.
Respuesta rangoConError(Conductor& conductor) {
    Respuesta r;
    r.nombre = "the print range";
    r.acepta = [](QWidget* w) { return w->objectName() == QLatin1String("MenuRang"); };
    r.responder = [&conductor](QWidget* d) {
        if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("FID")); e && e->isEnabled()) {
            e->setText(QStringLiteral("1a"));
            conductor.esperar(fx::pilot::aceptarMensaje());
            d->findChild<QPushButton*>(QStringLiteral("Accept"))->click();
        }
        d->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    };
    r.conTitulo = false; // the form's caption is empty
    return r;
}

// The print range that ends where it starts, accepted.
Respuesta rangoDeUnInstante() {
    Respuesta rango = fx::pilot::pulsar("MenuRang", "Accept", [](QWidget* d) {
        for (const auto& [desde, hasta] : {std::pair{"FID", "FFD"}, std::pair{"FIM", "FFM"}, std::pair{"FIA", "FFA"},
                                           std::pair{"HIH", "HFH"}, std::pair{"HIM", "HFM"}, std::pair{"HIS", "HFS"}}) {
            auto* a = d->findChild<QLineEdit*>(QLatin1String(desde));
            auto* b = d->findChild<QLineEdit*>(QLatin1String(hasta));
            if (a && b) b->setText(a->text());
        }
    });
    rango.conTitulo = false; // the form's caption is empty
    return rango;
}

// The values the file's driver answers (command 10001) for variable `propiedad` of page `pagina` of the first
// open file, as the views ask for them.
std::vector<double> valoresDelDriver(TFluxaraWin& w, int32_t pagina, int32_t propiedad) {
    DrivFlex* lista = w.nucleo().ListaDrivers();
    int32_t posicion = 0;
    const TValor p(&posicion, 4, 1, TIPO_ENTERO);
    Comando c(306);
    c.EntrarParam(&p);
    TValorMultiple respuesta;
    lista->ProgCom(&c, &respuesta, 0, nullptr);
    if (respuesta.ObtNumArrays() != 1) return {};
    respuesta.Posicionar(0);
    DrivFlex* driver = fx::driverOf(&respuesta);
    if (driver == nullptr) return {};
    Comando leer(10001);
    const TValor a(&pagina, 4, 1, TIPO_ENTERO), b(&propiedad, 4, 1, TIPO_ENTERO);
    leer.EntrarParam(&a);
    leer.EntrarParam(&b);
    TValorMultiple valores;
    driver->ProgCom(&leer, &valores, 0, nullptr);
    std::vector<double> v;
    if (valores.ObtNumArrays() > 0) {
        valores.Posicionar(0);
        for (int i = 0; i < std::min(valores.DameNumero(), 10); ++i)
            v.push_back(valores.DameDouble(i));
    }
    if (driver->DecRef()) delete driver;
    return v;
}

// The first values of the first series of the window's first chart.
std::vector<double> valoresDelGrafico(QWidget* w, size_t n) {
    std::vector<double> v;
    auto* p = w->findChild<QCustomPlot*>();
    if (p == nullptr || p->graphCount() == 0) return v;
    for (const QCPGraphData& d : *p->graph(0)->data()) {
        if (v.size() == n) break;
        if (std::isfinite(d.value)) v.push_back(d.value);
    }
    return v;
}

// The points of the window's charts whose x lies in [desde, hasta], over every series.
int puntosEntre(QWidget* w, double desde, double hasta) {
    int n = 0;
    for (QCustomPlot* p : w->findChildren<QCustomPlot*>())
        for (int g = 0; g < p->graphCount(); ++g)
            for (const QCPGraphData& d : *p->graph(g)->data())
                n += std::isfinite(d.value) && d.key >= desde && d.key <= hasta;
    return n;
}

// The limit lines of a harmonics chart: each segment with both ends inside its axes; false when there is none.
bool limitesDentro(QWidget* w, double& alto, std::string& fuera) {
    int lineas = 0;
    alto = -1e300;
    for (QCustomPlot* p : w->findChildren<QCustomPlot*>()) {
        p->replot(QCustomPlot::rpImmediateRefresh);
        for (int i = 0; i < p->itemCount(); ++i) {
            auto* l = qobject_cast<QCPItemLine*>(p->item(i));
            if (l == nullptr || l->objectName() != QLatin1String("anotacion")) continue;
            ++lineas;
            for (QCPItemPosition* e : {l->start, l->end}) {
                alto = std::max(alto, e->coords().y());
                if (!e->keyAxis()->range().contains(e->coords().x()) ||
                    !e->valueAxis()->range().contains(e->coords().y()))
                    fuera += "(" + std::to_string(e->coords().x()) + ", " + std::to_string(e->coords().y()) + ") ";
            }
        }
    }
    return lineas > 0;
}

const Caso kCasos[] = {
    {"Trend",
     Grabacion::Semana,
     "Graphics",
     [](Contexto& c) { elegir(c, "Voltage", {}); },
     "WMiGrafica",
     [](Contexto& c, QWidget* w) {
         // The first phase voltage as the chart holds it and as the STD driver answers it.
         const std::vector<double> driver = valoresDelDriver(c.principal, 0, 0);
         ASSERT_EQ(driver.size(), 10u);
         EXPECT_EQ(valoresDelGrafico(w, driver.size()), driver);
         // Its printout, beside the pictures.
         fs::create_directories(FXTEST_SHOTS);
         const fs::path pdf = fs::path(FXTEST_SHOTS) / "trend-print.pdf";
         fs::remove(pdf);
         c.conductor.esperar(imprimirEnPDF(pdf));
         EXPECT_TRUE(fx::pilot::pulsarAccion(w, "imprimir1"));
         fx::pilot::procesar();
         revisarPDF(pdf, w->windowTitle(), 1);
     },
     nullptr,
     {},
     kFechas},
    {"Harmonics", Grabacion::Semana, "Graphics", [](Contexto& c) { elegir(c, "Harmonics"); }, "WMiGraficaARM",
     [](Contexto& c, QWidget* w) {
         Respuesta filtro = fx::pilot::cancelar("WFiltrosNormas");
         filtro.responder = [w](QWidget* d) {
             guardarCaptura(w, "harmonics");
             guardarCaptura(d, "harmonics-filter");
             static_cast<QDialog*>(d)->reject();
         };
         c.conductor.esperar(filtro);
         EXPECT_TRUE(fx::pilot::pulsarAccion(w, "MegaConfig"));
     }},
    {"HarmonicsLimits", Grabacion::Semana, "Graphics", [](Contexto& c) { elegir(c, "Harmonics"); }, "WMiGraficaARM",
     [](Contexto& c, QWidget* w) {
         // EN 50160 on the first record, whose bars keep below their limits: every limit line is inside the axes,
         // above the bars too, and the axis ends at the last bar.
         c.conductor.esperar(fx::pilot::pulsar("WFiltrosNormas", "BAplicar", [](QWidget* f) {
             if (auto* t = f->findChild<QTableWidget*>(QStringLiteral("ListaNormas")))
                 for (int i = 0; i < t->rowCount(); ++i)
                     if (t->item(i, 0) && t->item(i, 0)->text() == QLatin1String("EN 50160")) t->selectRow(i);
         }));
         ASSERT_TRUE(fx::pilot::pulsarAccion(w, "MegaConfig"));
         fx::pilot::procesar();
         double alto = 0;
         std::string fuera;
         ASSERT_TRUE(limitesDentro(w, alto, fuera)) << "no limit lines";
         EXPECT_EQ(fuera, "") << "limit line ends outside the axes";
         EXPECT_GE(alto, 5.0) << "the limit of the 5th order (6 %) is not drawn";
         double ultimo = 0;
         for (QCustomPlot* p : w->findChildren<QCustomPlot*>())
             for (int i = 0; i < p->plottableCount(); ++i)
                 if (auto* b = qobject_cast<QCPBars*>(p->plottable(i)))
                     for (const QCPBarsData& d : *b->data()) ultimo = std::max(ultimo, d.key);
         for (QCustomPlot* p : w->findChildren<QCustomPlot*>())
             EXPECT_LT(p->xAxis->range().upper, ultimo + 1.0);
     },
     "harmonics-limits"},
    {"EventsHistory",
     Grabacion::Eventos,
     "Graphics",
     [](Contexto& c) { elegir(c, "Events", {}); },
     "WMiGraficaEH",
     {}},
    {"EventsDuration",
     Grabacion::Eventos,
     "Graphics",
     [](Contexto& c) { elegir(c, "Events", {}); },
     "WMiGraficaED",
     [](Contexto&, QWidget* w) {
         // The week's 3-minute interruption, at the shipped classes' upper bound, lies in the last class (the
         // last 15 % of the axis); every sag and swell is shorter than a second.
         EXPECT_GE(puntosEntre(w, 850, 1000), 1);
     },
     "events-duration",
     {},
     R"(\d)"}, // the bounds of the duration classes
    {"ToleranceCurve",
     Grabacion::Eventos,
     "Graphics",
     [](Contexto& c) { elegir(c, "Events", {}); },
     "WMiGraficaCBEMA",
     [](Contexto&, QWidget* w) {
         // The events and the part of the ITIC/CBEMA curve inside the duration axis (from 1 ms) are inside the
         // magnitude axis, and the axis ends close above the highest of them.
         for (QCustomPlot* p : w->findChildren<QCustomPlot*>()) {
             p->replot(QCustomPlot::rpImmediateRefresh);
             const QCPRange x = p->xAxis->range(), y = p->yAxis->range();
             double alto = -1e300;
             int puntos = 0, lineas = 0;
             for (int g = 0; g < p->graphCount(); ++g)
                 for (const QCPGraphData& d : *p->graph(g)->data()) {
                     if (std::isnan(d.value)) continue;
                     ++puntos;
                     alto = std::max(alto, d.value);
                     EXPECT_TRUE(x.contains(d.key) && y.contains(d.value)) << d.key << " s, " << d.value << " %";
                 }
             for (int i = 0; i < p->itemCount(); ++i) {
                 auto* l = qobject_cast<QCPItemLine*>(p->item(i));
                 if (l == nullptr || l->objectName() != QLatin1String("anotacion")) continue;
                 // The segment as the log axis shows it, cut at the axis's ends.
                 const QPointF a = l->start->coords(), b = l->end->coords();
                 const double la = std::log10(a.x()), lb = std::log10(b.x());
                 const double desde = std::max(std::min(la, lb), std::log10(x.lower));
                 const double hasta = std::min(std::max(la, lb), std::log10(x.upper));
                 if (desde > hasta) continue;
                 ++lineas;
                 for (double t : {desde, hasta}) {
                     const double v = la == lb ? a.y() : a.y() + (b.y() - a.y()) * (t - la) / (lb - la);
                     const double v2 = la == lb ? b.y() : v;
                     for (double h : {v, v2}) {
                         alto = std::max(alto, h);
                         EXPECT_TRUE(y.contains(h)) << "limit line at " << std::pow(10, t) << " s, " << h << " %";
                     }
                 }
             }
             EXPECT_GT(puntos, 0);
             EXPECT_GT(lineas, 0) << "no tolerance curve";
             EXPECT_LE(y.upper, alto + 0.1 * (alto - y.lower)) << "the axis runs to " << y.upper << " % for "
                                                                << alto << " %";
         }
     },
     "tolerance-curve"},
    {"InterruptionSamples",
     Grabacion::Eventos,
     "Graphics",
     [](Contexto& c) { elegir(c, "Events", {"Semicycles"}); },
     "WMiGraficaTES",
     {},
     "interruption-samples",
     {},
     kFechas},
    {"WaveForm", Grabacion::Semana, "Graphics", [](Contexto& c) { elegir(c, "Harmonics"); }, "WMiGraficaFO",
     [](Contexto& c, QWidget* w) {
         // Its print range, with a bad day typed in, then cancelled.
         c.conductor.esperar(fx::pilot::guardarEn(c.carpeta / "ondas.pdf"));
         c.conductor.esperar(rangoConError(c.conductor));
         EXPECT_TRUE(fx::pilot::pulsarAccion(w, "imprimir1"));
         fx::pilot::procesar();
         // Then printed: a page per capture of the range, numbered.
         const fs::path pdf = c.carpeta / "ondas-impresas.pdf";
         c.conductor.esperar(fx::pilot::guardarEn(pdf));
         // The range ends where it starts: the first capture alone.
         c.conductor.esperar(rangoDeUnInstante());
         EXPECT_TRUE(fx::pilot::pulsarAccion(w, "imprimir1"));
         fx::pilot::procesar();
         revisarPDF(pdf, w->windowTitle(), 0);
     },
     "wave-form"},
    {"Table", Grabacion::Semana, "Tables", [](Contexto& c) { elegir(c, "Voltage", {}); }, "WMiTabla", {}},
    {"EventsDurationTable", Grabacion::Eventos, "Tables",
     [](Contexto& c) { elegir(c, "Events", {"Events duration"}); }, "WMiTablaED",
     [](Contexto&, QWidget* w) {
         // A row per band and a column per duration class of the shipped parameter files.
         auto* tabla = w->findChild<QTableView*>();
         ASSERT_NE(tabla, nullptr);
         EXPECT_GE(tabla->model()->rowCount(), 5);
         EXPECT_GE(tabla->model()->columnCount(), 7);
         // The last class, [1 min To 3 min], counts the week's 3-minute interruption.
         const QAbstractItemModel* m = tabla->model();
         const int ultima = m->columnCount() - 1;
         EXPECT_TRUE(m->headerData(ultima, Qt::Horizontal).toString().endsWith(QLatin1Char(']')))
             << m->headerData(ultima, Qt::Horizontal).toString().toStdString();
         int contadas = 0;
         for (int f = 0; f < m->rowCount(); ++f)
             contadas += !m->index(f, ultima).data().toString().trimmed().isEmpty();
         EXPECT_GE(contadas, 1) << "the interruption is not counted";
     }},
    // An interruption on the three phases at once: a record per phase whose samples share their stamps. Each
    // stamp is one row with every phase's value, as the file holds them.
    {"SemicyclesTable", Grabacion::Trifasica, "Tables", [](Contexto& c) { elegir(c, "Events", {"Semicycles"}); },
     "WMiTablaTES",
     [](Contexto& c, QWidget* w) {
         auto* tabla = w->findChild<QTableView*>();
         ASSERT_NE(tabla, nullptr);
         const QAbstractItemModel* m = tabla->model();
         ASSERT_EQ(m->columnCount(), 4);
         // Eight samples before the start, eight after it, eight before the end and eight after it.
         ASSERT_EQ(m->rowCount(), 32);
         QStringList sellos;
         for (int r = 0; r < m->rowCount(); ++r) {
             sellos << m->index(r, 0).data().toString();
             const bool dentro = r >= 8 && r < 24;
             for (int f = 1; f <= 3; ++f)
                 EXPECT_EQ(m->index(r, f).data().toString().toStdString(), dentro ? "5" : "230")
                     << "row " << r << ", phase " << f;
         }
         EXPECT_EQ(sellos[0].toStdString(), "01.01.23 03:10:00.807");
         EXPECT_EQ(sellos[8].toStdString(), "01.01.23 03:10:00.887");
         EXPECT_EQ(sellos[31].toStdString(), "01.01.23 03:13:00.957");
         EXPECT_EQ(sellos.removeDuplicates(), 0) << "a stamp on two rows";
         // Its Export writes the same rows, as a CSV reader finds them.
         const fs::path fichero = c.carpeta / "tes.txt";
         c.conductor.esperar(fx::pilot::guardarEn(fichero));
         c.conductor.esperar(fx::pilot::pulsar("ExpMenu", "Button1"));
         EXPECT_TRUE(fx::pilot::pulsarAccion(w, "Exportar"));
         fx::pilot::procesar();
         std::string salida;
         ASSERT_EQ(fxtest::run(std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                                   "/tests/views/export/csv_lector.py '" + fichero.string() + "' ';' 2>&1",
                               &salida),
                   0)
             << salida;
         const QStringList lineas = QString::fromStdString(salida).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
         ASSERT_EQ(lineas.size(), 2 + 32) << salida;
         EXPECT_EQ(lineas[1].toStdString(), "Date|Time|Phase 1 (V)|Phase 2 (V)|Phase 3 (V)");
         for (int r = 0; r < 32; ++r) {
             const QStringList f = lineas[2 + r].split(QLatin1Char('|'));
             ASSERT_EQ(f.size(), 5) << lineas[2 + r].toStdString();
             const bool dentro = r >= 8 && r < 24;
             for (int k = 2; k < 5; ++k)
                 EXPECT_EQ(f[k].toStdString(), dentro ? "5" : "230") << "row " << r;
         }
     }},
    {"EventsHistoryTable", Grabacion::Eventos, "Tables",
     [](Contexto& c) { elegir(c, "Events", {"Events history"}); }, "WMiTablaEH", {}},
    {"HarmonicsJ4I",
     Grabacion::J4I,
     "Graphics",
     [](Contexto& c) { elegir(c, "Harmonics"); },
     "WMiGraficaARM",
     {}},
    {"EnergyByDays", Grabacion::Semana, "Energy",
     [](Contexto& c) {
         c.conductor.esperar(fx::pilot::elegirEnergias());
         c.conductor.esperar(fx::pilot::elegirContador());
     },
     "WMiEnergia",
     [](Contexto& c, QWidget* w) {
         // Its printed page, into a PDF file beside the pictures.
         fs::create_directories(FXTEST_SHOTS);
         const fs::path pdf = fs::path(FXTEST_SHOTS) / "energy-days.pdf";
         fs::remove(pdf);
         c.conductor.esperar(fx::pilot::guardarEn(pdf));
         EXPECT_TRUE(fx::pilot::pulsarAccion(w, "imprimir1"));
         ASSERT_TRUE(fs::exists(pdf) && fs::file_size(pdf) > 0);
         revisarPDF(pdf, w->windowTitle(), 1);
         // The page as poppler draws it: the chart keeps inside its margins, none of it runs off the page.
         const fs::path png = c.carpeta / "pagina";
         std::string salida;
         ASSERT_EQ(
             fxtest::run("pdftoppm -r 30 -png -singlefile " + pdf.string() + " " + png.string() + " 2>&1",
                         &salida),
             0)
             << salida;
         const QImage pagina(QString::fromStdString(png.string() + ".png"));
         ASSERT_FALSE(pagina.isNull());
         int fuera = 0;
         for (int y = 0; y < pagina.height(); ++y)
             for (int x = 0; x < pagina.width(); ++x)
                 if ((x > pagina.width() * 95 / 100 || y > pagina.height() * 95 / 100) &&
                     qGray(pagina.pixel(x, y)) < 200)
                     ++fuera;
         EXPECT_EQ(fuera, 0) << "the printed chart runs off its margins";
     },
     "energy-days"},
    {"EnergyByHours", Grabacion::Semana, "Energy",
     [](Contexto& c) {
         c.conductor.esperar(fx::pilot::elegirEnergias());
         c.conductor.esperar(fx::pilot::elegirContador());
     },
     "WMiEnergia",
     [](Contexto&, QWidget* w) {
         EXPECT_TRUE(fx::pilot::pulsarAccion(w, "zoomin1"));
         fx::pilot::procesar();
     },
     "energy-hours"},
    {"Quality", Grabacion::Semana, "Quality",
     [](Contexto& c) { c.conductor.esperar(fx::pilot::pulsar("TWCalidadIn", "BEstadisticas")); },
     "TWMiCalidadTension",
     [](Contexto&, QWidget* w) {
         // Every tab's list, as its tab shows it: no heading or first row cut.
         auto* paginas = w->findChild<QTabWidget*>(QStringLiteral("Paginas"));
         ASSERT_NE(paginas, nullptr);
         for (int i = 0; i < paginas->count(); ++i) {
             paginas->setCurrentIndex(i);
             fx::pilot::procesar();
             for (const std::string& f : fx::pilot::revisarColumnas(w))
                 ADD_FAILURE() << paginas->tabText(i).toStdString() << ": " << f;
         }
         paginas->setCurrentIndex(0);
         fx::pilot::procesar();
     },
     "quality"},
    // A meter's test, whose numbers the driver answers as doubles in a byte-sized answer.
    {"MeterDataTable",
     Grabacion::GGM,
     "Lists",
     elegirTablaDatos,
     "TabGrafica",
     [](Contexto&, QWidget* w) {
         for (const char* t : {"Error of meter : -0.5", "Time (s) : 60.0", "Serial number : 10001"})
             revisarPanel(w, t);
     },
     nullptr,
     {QStringLiteral("Panel_")}},
    // An event log of the communications program: its data table opens at a size that shows every event and
    // every column whole.
    {"EventLogDataTable", Grabacion::EVE, "Lists", elegirTablaDatos, "TabGrafica",
     [](Contexto&, QWidget* w) {
         auto* rejilla = w->findChild<QTableView*>(QStringLiteral("Rejilla"));
         ASSERT_NE(rejilla, nullptr);
         const QAbstractItemModel* m = rejilla->model();
         ASSERT_EQ(m->rowCount(), 3);
         EXPECT_EQ(m->index(0, 1).data().toString().toStdString(), "Voltage ON");
         EXPECT_EQ(m->index(2, 0).data().toString().toStdString(), "10.01.24 12:02:00");
         int ancho = 0;
         for (int c = 0; c < m->columnCount(); ++c)
             ancho += rejilla->columnWidth(c);
         EXPECT_LE(ancho, rejilla->viewport()->width());
         EXPECT_LE(rejilla->rowViewportPosition(2) + rejilla->rowHeight(2), rejilla->viewport()->height());
     },
     "eve-data-table"},
    // A J4T's period as the file holds it: 600 s, or the share of a second the time axis gives records of one stamp.
    {"AveragesDataTable", Grabacion::J4T, "Lists", elegirTablaDatos, "TabGrafica",
     [](Contexto&, QWidget* w) { revisarPanel(w, "Period: 00:10:00"); }, nullptr, {QStringLiteral("Panel_")}},
    {"AveragesOfOneStampDataTable", Grabacion::J4TMismoSello, "Lists", elegirTablaDatos, "TabGrafica",
     [](Contexto&, QWidget* w) { revisarPanel(w, "Period: 00:00:00.340"); }, nullptr, {QStringLiteral("Panel_")}},
    // The J4I summary opens at a size where every row reads: no panel shorter than a line of its text.
    {"HarmonicsSummaryDataTable", Grabacion::J4I, "Lists", elegirTablaDatos, "TabGrafica",
     [](Contexto&, QWidget* w) {
         int paneles = 0;
         for (QLabel* l : w->findChildren<QLabel*>()) {
             if (!l->objectName().startsWith(QStringLiteral("Panel_")) || !l->isVisible()) continue;
             ++paneles;
             EXPECT_GE(l->height(), l->fontMetrics().height()) << l->text().toStdString() << " at " << w->width()
                                                                << " x " << w->height();
         }
         EXPECT_GT(paneles, 10);
     },
     nullptr, {QStringLiteral("Panel_")}},
    // A phase page of the J4I (its second table) and of the STD report: the phase-angle cells and headings with
    // their unit whole.
    {"HarmonicsPhaseDataTable", Grabacion::J4I, "Lists", [](Contexto& c) { elegirTabla(c, "Phase harmonics1"); },
     "TabGrafica", [](Contexto&, QWidget* w) { revisarDesfases(w, 4); }, nullptr, {QStringLiteral("Panel_")}},
    {"RecordingPhaseDataTable", Grabacion::Semana, "Lists", [](Contexto& c) { elegirTabla(c, "Harmonics table phase 1"); },
     "TabGrafica", [](Contexto&, QWidget* w) { revisarDesfases(w, 4); }, nullptr, {QStringLiteral("Panel_")}},
    {"DataTable",
     Grabacion::Semana,
     "Lists",
     elegirTablaDatos,
     "TabGrafica",
     [](Contexto& c, QWidget* w) {
         c.conductor.esperar(fx::pilot::guardarEn(c.carpeta / "tabla.pdf"));
         Respuesta cabecera = fx::pilot::pulsar("MenuHead", "Accept");
         cabecera.conTitulo = false; // the form's caption is empty
         c.conductor.esperar(cabecera);
         c.conductor.esperar(rangoConError(c.conductor));
         EXPECT_TRUE(fx::pilot::pulsarAccion(w, "Imprimir1"));
     },
     nullptr,
     {QStringLiteral("Panel_")}},
};

using fxshipped::Sesion;

// The case of kCasos by its name; none when no case has it.
const Caso* casoLlamado(const std::string& nombre) {
    for (const Caso& k : kCasos)
        if (nombre == k.nombre) return &k;
    return nullptr;
}

// The end of a session: the faults its checks found and the messages it showed fail the test; its windows close.
void terminar(Sesion& sesion) {
    for (const std::string& f : sesion.conductor.faltas())
        ADD_FAILURE() << f;
    for (const std::string& x : sesion.conductor.mensajes())
        ADD_FAILURE() << "message: " << x;
    sesion.principal.CerrarVistas();
    fx::pilot::procesar();
}

// The entry `entrada` of the pop-up menu that a right click on the window's chart or list opens, clicked.
void elegirDelMenuPropio(QWidget* w, const QString& entrada) {
    if (auto* p = w->findChild<QCustomPlot*>()) {
        QTest::mouseClick(p, Qt::RightButton, {}, p->axisRect(0)->rect().center());
    } else if (auto* lista = w->findChild<QTableView*>(QStringLiteral("Lista"))) {
        const QPoint dentro = lista->viewport()->rect().center();
        QContextMenuEvent clic(QContextMenuEvent::Mouse, dentro, lista->viewport()->mapToGlobal(dentro));
        QApplication::sendEvent(lista->viewport(), &clic);
    }
    fx::pilot::procesar();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no pop-up menu";
    QAction* elegida = nullptr;
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->text().remove(QLatin1Char('&')) == entrada) elegida = a;
    ASSERT_NE(elegida, nullptr) << entrada.toStdString() << " is not in the pop-up menu";
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(elegida).center());
}

// The words of page `pagina` of a printout, each one that a frame line crosses a failure.
std::vector<fxtest::PdfWord> palabrasSinCruzar(const fs::path& pdf, int pagina) {
    const std::string h = fxtest::hojaDePdf(pdf.string(), pagina);
    std::vector<fxtest::PdfWord> p = fxtest::pdfWords(h);
    for (const std::string& x : fxtest::palabrasCruzadas(h, p))
        ADD_FAILURE() << "'" << x << "' is crossed by a frame";
    return p;
}

// The windows of kind `caso.ventana` that the case's menu entry opens in the main window, through the case's
// dialogs.
std::vector<QWidget*> abrir(Contexto& c, const Caso& caso) {
    caso.hastaVentana(c);
    std::vector<QWidget*> abiertas;
    if (!fx::pilot::elegirMenu(c.principal, "Graficas2", QString::fromLatin1(caso.menu))) {
        ADD_FAILURE() << caso.menu;
        return abiertas;
    }
    fx::pilot::procesar();
    const QString buscada = QString::fromLatin1(caso.ventana);
    for (QWidget* w : fx::pilot::ventanas(c.principal))
        if (w->objectName().startsWith(buscada))
            abiertas.push_back(w);
        else if (w->parentWidget() && w->parentWidget()->objectName() == buscada)
            abiertas.push_back(w->parentWidget()); // a window that is its own frame
        else if (auto* dentro = w->findChild<QWidget*>(buscada))
            abiertas.push_back(dentro);
    return abiertas;
}

class Programa : public ::testing::TestWithParam<Caso> {
protected:
    void SetUp() override {
        for (const char* f : {"fluxara", "Plotmill.qlx", "Joulebook.qlx", "Chartsheet.qlx", "Rekord.qlx",
                              "Harmonix.qlx", "Lensdock.qlx", "Varlens.qlx", "Picklens.qlx", "Fluxchart.so",
                              "Graf.feg", "INTERVALS.FXR", "UMBRALES.FXR", "Normgauge.qlx", "Gridmill.qlx"})
            if (!fs::exists(fs::path(FXTEST_BIN_DIR) / f)) GTEST_SKIP() << f << " is not built";
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara")
            .writeDword("NOVERWIZZARD", 1);
    }

    // The recording of the case, written by the generators into the test's folder.
    std::vector<std::string> grabaciones(Grabacion g) {
        std::string error;
        if (g == Grabacion::GGM) {
            // One meter test, its fields at their widths: error -0.5 %, 60 s, serial number 10001.
            const std::string linea = "10/01/24 12:00:00,P-100             ,Smith             ,bench 3"
                                      "                             ,direct    ,20000,110,200,T ,kWh     ,1,1000,"
                                      "20,1234.5,1240.5,6,6.01,-0.5,60,  ,A6.01,10001,\r\n";
            const fs::path f = carpeta / "METER.GGM";
            fxtest::writeText(f, linea);
            return {f.string()};
        }
        if (g == Grabacion::J4T || g == Grabacion::J4TMismoSello) {
            // Ten-minute averages of voltages and currents; three records of one stamp make the time axis share
            // the second between them.
            fxfix::J4tHeader h;
            h.period = 600;
            h.codes = {4, 5, 6, 7, 8, 9, 10, 11};
            h.words = 8;
            std::vector<fxfix::J4tRecord> registros;
            for (int i = 0; i < 3; ++i) {
                fxfix::J4tRecord r;
                r.time = fxfix::timeWordZ(2024, 1, 10, 12, g == Grabacion::J4T ? 10 * i : 0, 0);
                r.values = {2300, 2310, 2320, 2330, 50, 60, 70, 80};
                registros.push_back(r);
            }
            const fs::path f = carpeta / "MEAN.J4T";
            fxtest::writeFile(f, fxfix::j4tFile(h, registros));
            return {f.string()};
        }
        if (g == Grabacion::EVE) {
            // Three events of a log, a minute apart.
            std::vector<fxfix::EveRecord> registros;
            for (uint8_t i = 0; i < 3; ++i) {
                fxfix::EveRecord r;
                r.time = fxfix::timeWordZ(2024, 1, 10, 12, i, 0);
                r.code = static_cast<uint8_t>(2 + i);
                registros.push_back(r);
            }
            const fs::path f = carpeta / "LOG.EVE";
            fxtest::writeFile(f, fxfix::eveFile({}, registros));
            return {f.string()};
        }
        if (g == Grabacion::J4D) {
            // Three single-phase captures of 20 samples, a minute apart.
            std::vector<fxfix::J4dRecord> capturas;
            for (int i = 0; i < 3; ++i) {
                fxfix::J4dRecord r;
                r.time = fxfix::timeWordZ(2024, 1, 10, 12, i, 0);
                for (int k = 0; k < 20; ++k)
                    r.samples.push_back(static_cast<int16_t>(100 * (k % 5)));
                capturas.push_back(r);
            }
            const fs::path f = carpeta / "DIPS.J4D";
            fxtest::writeFile(f, fxfix::j4dFile(capturas));
            return {f.string()};
        }
        if (g == Grabacion::J4M) {
            // Three ten-minute standard records of the three phase voltages [V].
            std::vector<fxfix::J4mRecord> registros;
            for (int i = 0; i < 3; ++i) {
                fxfix::J4mRecord r;
                r.time = fxfix::timeWordZ(2024, 1, 10, 12, 10 * i, 0);
                for (int t = 10; t < 13; ++t)
                    r.setField(t, 230 + i);
                registros.push_back(r);
            }
            const fs::path f = carpeta / "MEAN.J4M";
            fxtest::writeFile(f, fxfix::j4mFile(registros));
            return {f.string()};
        }
        if (g == Grabacion::J4I) {
            fx::j4igen::Options o;
            fx::j4igen::Resumen r;
            const std::string f = (carpeta / "H.J4I").string();
            EXPECT_TRUE(fx::j4igen::generar(o, f, r, error)) << error;
            return {f};
        }
        fx::stdgen::Options o;
        if (g == Grabacion::Trifasica) {
            for (int fase = 0; fase < 3; ++fase)
                o.fijos.push_back({3 * 3600 + 10 * 60, 887, fase, 1, 180'000, 0.02});
            o.periodo = 600;
            o.registros = 144;
            o.eventos = (carpeta / "three-phase.std").string();
            fx::stdgen::Resumen r;
            EXPECT_TRUE(fx::stdgen::generar(o, (carpeta / "day.std").string(), r, error)) << error;
            return {o.eventos};
        }
        o.periodo = 600;
        o.registros = 7 * 144; // a week of ten-minute records
        o.anyo = 2024;
        o.ondas = true;
        o.muestrario = true;
        o.eventos = (carpeta / "week-events.std").string();
        fx::stdgen::Resumen r;
        const std::string f = (carpeta / "week.std").string();
        EXPECT_TRUE(fx::stdgen::generar(o, f, r, error)) << error;
        return {g == Grabacion::Eventos ? o.eventos : f};
    }


    // The first window the case's menu entry opens in the session's main window; none when the program did not
    // start or the entry opened nothing.
    QWidget* abrirEn(Sesion& sesion, const Caso& caso) {
        if (!sesion.principal.construida()) return nullptr;
        Contexto c{sesion.conductor, sesion.principal, carpeta.path()};
        const std::vector<QWidget*> abiertas = abrir(c, caso);
        return abiertas.empty() ? nullptr : abiertas.front();
    }

    fxtest::TempDir carpeta;
};

TEST_P(Programa, TheWindowShowsItsTextsAndHoldsItsData) {
    const Caso& caso = GetParam();
    {
        Sesion sesion(grabaciones(caso.grabacion), QSize(1200, 800));
        TFluxaraWin& principal = sesion.principal;
        Conductor& conductor = sesion.conductor;
        ASSERT_TRUE(principal.construida());
        Contexto c{conductor, principal, carpeta.path()};
        const std::vector<QWidget*> abiertas = abrir(c, caso);
        std::string todas;
        for (QWidget* w : fx::pilot::ventanas(principal))
            todas += " " + w->objectName().toStdString();
        ASSERT_FALSE(abiertas.empty()) << "no " << caso.ventana << "; the workspace holds" << todas
                                       << "; faults: " << ::testing::PrintToString(conductor.faltas())
                                       << "; messages: " << ::testing::PrintToString(conductor.mensajes());
        QWidget* w = abiertas.front();
        if (caso.luego) {
            caso.luego(c, w);
            fx::pilot::procesar();
        }
        // Every window the entry opened, not only the one the case names.
        for (QWidget* v : fx::pilot::ventanas(principal)) {
            // The frame a person sees, with its title.
            QWidget* marco = qobject_cast<QMdiSubWindow*>(v->parentWidget()) ? v->parentWidget() : v;
            for (const std::string& f : fx::pilot::revisarTextos(marco, true, caso.valores))
                ADD_FAILURE() << f;
            for (const std::string& f :
                 fx::pilot::revisarGraficos(marco, QString::fromLatin1(caso.etiquetasX)))
                ADD_FAILURE() << f;
            for (const std::string& f : fx::pilot::revisarBarras(marco))
                ADD_FAILURE() << f;
            for (const std::string& f : fx::pilot::revisarIconos(marco))
                ADD_FAILURE() << f;
            for (const std::string& f : fx::pilot::revisarColumnas(marco))
                ADD_FAILURE() << f;
        }
        for (const std::string& f : conductor.faltas())
            ADD_FAILURE() << f;
        EXPECT_TRUE(conductor.pendientes().empty()) << ::testing::PrintToString(conductor.pendientes());
        guardarCaptura(w, caso.captura);
        principal.CerrarVistas();
        fx::pilot::procesar();
    }
    fx::pilot::procesar();
}

// A recording of each generator, a J4T, J4D, J4M and an event log cut short as a copy that stopped half way
// leaves them, and a meter log and a capture file led by a stray byte: each opens with what could be read, and a
// message naming the file says what was left out.
TEST_F(Programa, ACutRecordingOpensAndSaysWhatWasLeftOut) {
    for (const char* f : {"Meterlog.qlx", "Tallyfile.qlx", "Incidex.qlx", "Dipfile.qlx", "Meanfile.qlx"})
        if (!fs::exists(fs::path(FXTEST_BIN_DIR) / f)) GTEST_SKIP() << f << " is not built";
    constexpr int kDesviado = -1; // led by a stray byte
    // The bytes cut off the end: inside the last record.
    const std::pair<Grabacion, int> casos[] = {
        {Grabacion::Semana, 100}, {Grabacion::J4I, 100}, {Grabacion::GGM, kDesviado}, {Grabacion::J4T, 3},
        {Grabacion::EVE, 3},      {Grabacion::J4D, 3},   {Grabacion::J4M, 100},       {Grabacion::J4D, kDesviado},
    };
    for (const auto& [g, corte] : casos) {
        const std::string ruta = grabaciones(g).front();
        SCOPED_TRACE(ruta + (corte == kDesviado ? " led by a stray byte" : " cut"));
        if (g == Grabacion::GGM) {
            // The log's one test written twice, the first after a stray byte.
            const std::string linea = fxtest::readText(ruta);
            fxtest::writeText(ruta, "\x1a" + linea + linea);
        } else if (corte == kDesviado) {
            auto b = fxtest::readFile(ruta);
            b.insert(b.begin(), 0x1a);
            fxtest::writeFile(ruta, b);
        } else {
            fs::resize_file(ruta, fs::file_size(ruta) - static_cast<uintmax_t>(corte));
        }
        fx::fluxara::Componentes componentes;
        Conductor conductor;
        conductor.esperar(fx::pilot::aceptarMensaje("were left out"));
        {
            TFluxaraWin principal({ruta}, componentes, 0);
            ASSERT_TRUE(principal.construida());
            principal.resize(1200, 800);
            principal.show();
            fx::pilot::procesar();
            EXPECT_TRUE(conductor.pendientes().empty()) << ::testing::PrintToString(conductor.mensajes());
            bool nombrada = false;
            for (const std::string& m : conductor.mensajes())
                nombrada = nombrada || m.find(ruta) != std::string::npos;
            EXPECT_TRUE(nombrada) << ::testing::PrintToString(conductor.mensajes());
            for (const std::string& f : conductor.faltas())
                ADD_FAILURE() << f;
            principal.CerrarVistas();
            fx::pilot::procesar();
        }
        fx::pilot::procesar();
    }
}

// The main window as it opens over a recording: its tool bar of pictures, the program's own icon, and the
// About box that shows it.
TEST_F(Programa, TheMainWindowShowsPicturesAndItsOwnIcon) {
    {
        Sesion sesion(grabaciones(Grabacion::Semana), QSize(900, 600));
        TFluxaraWin& principal = sesion.principal;
        Conductor& conductor = sesion.conductor;
        ASSERT_TRUE(principal.construida());
        for (const std::string& f : fx::pilot::revisarIconos(&principal))
            ADD_FAILURE() << f;
        for (const std::string& f : fx::pilot::revisarBarras(&principal))
            ADD_FAILURE() << f;
        const QImage propio = fx::ui::programIcon(fx::ui::Program::Fluxara).pixmap(QSize(32, 32)).toImage();
        EXPECT_EQ(principal.windowIcon().pixmap(QSize(32, 32)).toImage(), propio);
        guardarCaptura(&principal, "fluxara-main");

        bool visto = false;
        Respuesta acerca = fx::pilot::pulsar("AboutBox", "OKButton", [&visto](QWidget* d) {
            auto* icono = d->findChild<QLabel*>(QStringLiteral("ProgramIcon"));
            visto = icono != nullptr && !icono->pixmap().isNull();
            guardarCaptura(d, "fluxara-about");
        });
        conductor.esperar(std::move(acerca));
        principal.findChild<QAction*>(QStringLiteral("Help2"))->trigger();
        fx::pilot::procesar();
        EXPECT_TRUE(visto) << "the About box shows no program picture";
        for (const std::string& f : conductor.faltas())
            ADD_FAILURE() << f;
        EXPECT_TRUE(conductor.pendientes().empty()) << ::testing::PrintToString(conductor.pendientes());
    }
    fx::pilot::procesar();
}

// Over a maximised view, the file list and the chart's settings open at their own size as the windows they are,
// not maximised in its place; the study's form opens over the main window.
TEST_F(Programa, SettingsAndListWindowsOpenAtTheirOwnSize) {
    {
        Sesion sesion(grabaciones(Grabacion::Semana), QSize(1200, 800));
        TFluxaraWin& principal = sesion.principal;
        Conductor& conductor = sesion.conductor;
        ASSERT_TRUE(principal.construida());
        Contexto c{conductor, principal, carpeta.path()};
        elegir(c, "Voltage");
        ASSERT_TRUE(fx::pilot::elegirMenu(principal, "Graficas2", QStringLiteral("Graphics")));
        fx::pilot::procesar();
        std::vector<QWidget*> vistas = fx::pilot::ventanas(principal);
        ASSERT_EQ(vistas.size(), 1u);
        auto* vista = qobject_cast<QMdiSubWindow*>(vistas.front()->parentWidget());
        ASSERT_NE(vista, nullptr);
        vista->showMaximized();
        fx::pilot::procesar();

        auto abreASuTamano = [&](const char* que) {
            fx::pilot::procesar();
            const std::vector<QWidget*> ahora = fx::pilot::ventanas(principal);
            ASSERT_GT(ahora.size(), vistas.size()) << que;
            QWidget* nueva = ahora.back();
            auto* marco = qobject_cast<QMdiSubWindow*>(nueva->parentWidget());
            ASSERT_NE(marco, nullptr) << que;
            EXPECT_FALSE(marco->isMaximized()) << que;
            EXPECT_GE(nueva->width(), nueva->sizeHint().width()) << que;
            EXPECT_GE(nueva->height(), nueva->sizeHint().height()) << que;
            EXPECT_LT(marco->width(), principal.width()) << que;
            vistas = ahora;
        };
        principal.findChild<QAction*>(QStringLiteral("ListaFicheros1"))->trigger();
        abreASuTamano("the file list");
        EXPECT_TRUE(fx::pilot::pulsarAccion(vistas.front(), "Configure"));
        abreASuTamano("the chart's settings");

        // The quality study's form, a dialog over the main window.
        bool sobrePrincipal = false;
        conductor.esperar(fx::pilot::pulsar("TWCalidadIn", "BSalir", [&](QWidget* d) {
            sobrePrincipal = d->parentWidget() != nullptr && d->parentWidget()->window() == &principal &&
                             d->isWindow() && d->width() < principal.width();
        }));
        ASSERT_TRUE(fx::pilot::elegirMenu(principal, "Graficas2", QStringLiteral("Quality")));
        fx::pilot::procesar();
        EXPECT_TRUE(sobrePrincipal);
        for (const std::string& f : conductor.faltas())
            ADD_FAILURE() << f;
        principal.CerrarVistas();
        fx::pilot::procesar();
    }
    fx::pilot::procesar();
}

// The quality study's result columns as the user widened them come back when the program starts again, and the
// study's settings hold the 33 shares.
TEST_F(Programa, QualityColumnWidthsComeBackAfterARestart) {
    const std::vector<std::string> ficheros = grabaciones(Grabacion::Semana);
    const auto calidad = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara\\CALIDAD");
    std::vector<int> widened;
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        {
            Sesion sesion(ficheros, QSize(1200, 800));
            ASSERT_TRUE(sesion.principal.construida());
            sesion.conductor.esperar(fx::pilot::pulsar("TWCalidadIn", "BEstadisticas"));
            ASSERT_TRUE(fx::pilot::elegirMenu(sesion.principal, "Graficas2", QStringLiteral("Quality")));
            fx::pilot::procesar();
            QWidget* ventana = nullptr;
            for (QWidget* v : fx::pilot::ventanas(sesion.principal))
                if (v->objectName() == QLatin1String("TWMiCalidadTension")) ventana = v;
            ASSERT_NE(ventana, nullptr);
            auto* lista = ventana->findChild<QTreeWidget*>(QStringLiteral("ListaResultados"));
            ASSERT_NE(lista, nullptr);
            std::vector<int> anchos;
            for (int c = 0; c < lista->columnCount(); ++c)
                anchos.push_back(lista->columnWidth(c));
            if (vez == 0) {
                // The first column dragged three times as wide, as a person drags its heading's edge.
                lista->header()->resizeSection(0, 3 * anchos[0]);
                for (int c = 0; c < lista->columnCount(); ++c)
                    widened.push_back(lista->columnWidth(c));
            } else {
                // The same proportions, to a pixel a column.
                const double a = std::accumulate(anchos.begin(), anchos.end(), 0.0);
                const double b = std::accumulate(widened.begin(), widened.end(), 0.0);
                for (size_t c = 0; c < anchos.size(); ++c)
                    EXPECT_NEAR(anchos[c] / a * b, widened[c], 2.0 * b / a) << "column " << c;
            }
            // Closed by its frame's close button, as a person closes it.
            auto* marco = qobject_cast<QMdiSubWindow*>(ventana->parentWidget());
            ASSERT_NE(marco, nullptr);
            marco->close();
            fx::pilot::procesar();
            for (const std::string& f : sesion.conductor.faltas())
                ADD_FAILURE() << f;
        }
        fx::pilot::procesar();
        int guardados = 0;
        for (const std::string& n : calidad.valueNames())
            guardados += n.rfind("C", 0) == 0 && n.find("OUT") != std::string::npos ? 1 : 0;
        EXPECT_EQ(guardados, 33);
    }
    for (const std::string& n : calidad.valueNames())
        if (n.rfind("C", 0) == 0 && n.find("OUT") != std::string::npos) calidad.deleteValue(n);
}

// The main window's Print as a person reaches it (Ctrl+P, the Files menu's entry, the tool bar's printer), a
// window's own print button and the Print of its chart's or list's pop-up menu, on every kind of view window: the print dialog comes up, with its printer turned to a
// PDF file, and the window's printout is written, titled as the window, its pages numbered.
TEST_F(Programa, MainWindowPrintReachesEveryWindow) {
    struct Impresion {
        const char* caso;                           // the window's case, as kCasos opens it
        std::function<void(Contexto&)> trasDialogo; // the window's own dialogs after the print dialog
        const char* botonPropio;                    // its print button, when it has one
    };
    const Impresion impresiones[] = {
        {"Quality", {}, "Imprimir"},
        {"EnergyByDays", {}, nullptr},
        {"DataTable",
         [](Contexto& c) {
             Respuesta cabecera = fx::pilot::pulsar("MenuHead", "Accept");
             cabecera.conTitulo = false; // the form's caption is empty
             c.conductor.esperar(cabecera);
             c.conductor.esperar(rangoDeUnInstante());
         },
         nullptr},
        {"Trend", {}, nullptr},
        {"Harmonics", [](Contexto& c) { c.conductor.esperar(rangoDeUnInstante()); }, nullptr},
        {"EventsHistory", {}, nullptr},
        {"EventsDuration", {}, nullptr},
        {"ToleranceCurve", {}, nullptr},
        {"InterruptionSamples", {}, nullptr},
        {"WaveForm", [](Contexto& c) { c.conductor.esperar(rangoDeUnInstante()); }, nullptr},
        {"Table", {}, nullptr},
        {"EventsDurationTable", {}, nullptr},
        {"SemicyclesTable", {}, nullptr},
        {"EventsHistoryTable", {}, nullptr},
        {"HarmonicsJ4I", [](Contexto& c) { c.conductor.esperar(rangoDeUnInstante()); }, nullptr},
        {"MeterDataTable",
         [](Contexto& c) {
             Respuesta cabecera = fx::pilot::pulsar("MenuHead", "Accept");
             cabecera.conTitulo = false; // the form's caption is empty
             c.conductor.esperar(cabecera);
         },
         nullptr},
    };
    for (const Impresion& impresion : impresiones) {
        SCOPED_TRACE(impresion.caso);
        const Caso* caso = casoLlamado(impresion.caso);
        ASSERT_NE(caso, nullptr);
        {
            Sesion sesion(grabaciones(caso->grabacion), QSize(1200, 800));
            TFluxaraWin& principal = sesion.principal;
            Conductor& conductor = sesion.conductor;
            ASSERT_TRUE(principal.construida());
            Contexto c{conductor, principal, carpeta.path()};
            const std::vector<QWidget*> abiertas = abrir(c, *caso);
            ASSERT_FALSE(abiertas.empty()) << ::testing::PrintToString(conductor.mensajes());
            QWidget* w = abiertas.front();
            const std::vector<std::pair<std::string, std::function<void()>>> modos = {
                {"ctrl-p",
                 [&] {
                     principal.activateWindow();
                     ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
                     QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
                 }},
                {"menu", [&] { EXPECT_TRUE(fx::pilot::elegirMenu(principal, "Ficheros1", QStringLiteral("Print"))); }},
                {"toolbar",
                 [&] {
                     auto* b = principal.findChild<QToolButton*>(QStringLiteral("Print"));
                     ASSERT_NE(b, nullptr);
                     b->click();
                 }},
                {"own-button",
                 [&] {
                     auto* b = w->findChild<QToolButton*>(QLatin1String(impresion.botonPropio));
                     ASSERT_NE(b, nullptr);
                     EXPECT_EQ(b->toolTip(), QStringLiteral("Print"));
                     b->click();
                 }},
                {"own-menu", [&] { elegirDelMenuPropio(w, QStringLiteral("Print")); }},
            };
            // A chart's or a table's window has a pop-up menu of its own.
            const bool conMenu = w->findChild<QCustomPlot*>() != nullptr ||
                                 w->findChild<QTableView*>(QStringLiteral("Lista")) != nullptr;
            for (const auto& [modo, pulsar] : modos) {
                if (modo == "own-button" && impresion.botonPropio == nullptr) continue;
                if (modo == "own-menu" && !conMenu) continue;
                SCOPED_TRACE(modo);
                // The window brought to the front, as a person clicks on it among the others its menu opened.
                if (auto* marco = qobject_cast<QMdiSubWindow*>(w->parentWidget()); marco && marco->mdiArea())
                    marco->mdiArea()->setActiveSubWindow(marco);
                const fs::path pdf = carpeta.path() / (std::string(caso->nombre) + "-" + modo + ".pdf");
                conductor.esperar(imprimirEnPDF(pdf));
                if (impresion.trasDialogo) impresion.trasDialogo(c);
                pulsar();
                fx::pilot::procesar();
                EXPECT_TRUE(conductor.pendientes().empty()) << ::testing::PrintToString(conductor.pendientes());
                conductor.olvidar();
                revisarPDF(pdf, w->windowTitle(), 0);
            }
            for (const std::string& f : conductor.faltas())
                ADD_FAILURE() << f;
            for (const std::string& m : conductor.mensajes())
                ADD_FAILURE() << "message: " << m;
            principal.CerrarVistas();
            fx::pilot::procesar();
        }
        fx::pilot::procesar();
    }
}

// The curve points and bar tops of window w that lie under a legend, as a person sees them ("x, y" of each), and
// the legend's names that are cut.
std::vector<std::string> puntosBajoLeyenda(QWidget* w, int& leyendas) {
    std::vector<std::string> bajo;
    leyendas = 0;
    for (QCustomPlot* p : w->findChildren<QCustomPlot*>()) {
        p->replot(QCustomPlot::rpImmediateRefresh);
        for (QCPLegend* l : p->findChildren<QCPLegend*>()) {
            if (l->layout() == nullptr || !l->visible() || l->itemCount() == 0) continue;
            ++leyendas;
            const QRectF caja = l->outerRect();
            // Each name whole, none squeezed under the next.
            for (int i = 0; i < l->itemCount(); ++i)
                if (l->item(i) != nullptr && l->item(i)->rect().height() < QFontMetrics(l->font()).height())
                    bajo.push_back("the legend's item " + std::to_string(i) + " cut to " +
                                   std::to_string(l->item(i)->rect().height()) + " px");
            auto ver = [&](QCPAbstractPlottable* s, double x, double y) {
                if (std::isnan(y) || !s->keyAxis()->range().contains(x)) return;
                if (caja.contains(s->coordsToPixels(x, y)))
                    bajo.push_back(std::to_string(x) + ", " + std::to_string(y));
            };
            for (int i = 0; i < p->plottableCount(); ++i) {
                if (auto* g = qobject_cast<QCPGraph*>(p->plottable(i)))
                    for (const QCPGraphData& d : *g->data())
                        ver(g, d.key, d.value);
                if (auto* b = qobject_cast<QCPBars*>(p->plottable(i)))
                    for (const QCPBarsData& d : *b->data())
                        ver(b, d.key, d.value);
            }
        }
    }
    return bajo;
}

// The trend, wave-form and harmonics windows show their legends whole and clear of every curve point and bar,
// as they open and after the person makes them smaller or larger.
TEST_F(Programa, TheLegendOfATrendOrAWaveFormCoversNoCurve) {
    for (const char* nombre : {"Trend", "WaveForm", "HarmonicsJ4I"}) {
        SCOPED_TRACE(nombre);
        const Caso* caso = casoLlamado(nombre);
        ASSERT_NE(caso, nullptr);
        Sesion sesion(grabaciones(caso->grabacion), QSize(1200, 800));
        QWidget* w = abrirEn(sesion, *caso);
        ASSERT_NE(w, nullptr);
        QWidget* marco = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
        for (const QSize tamano : {QSize(), QSize(420, 300), QSize(1100, 700)}) {
            if (tamano.isValid()) marco->resize(tamano);
            fx::pilot::procesar();
            int leyendas = 0;
            const std::vector<std::string> bajo = puntosBajoLeyenda(w, leyendas);
            EXPECT_GT(leyendas, 0);
            EXPECT_TRUE(bajo.empty()) << bajo.size() << " points under the legend at " << marco->width() << " x "
                                      << marco->height() << ", the first " << bajo.front();
        }
        sesion.principal.CerrarVistas();
        fx::pilot::procesar();
    }
}

// "Pages from 2 to 3" chosen in the print dialog of a table of a week's records: the printout holds those two pages
// alone, numbered as in the whole table.
TEST_F(Programa, APageRangeChosenInThePrintDialogPrintsThosePages) {
    const Caso* caso = casoLlamado("Table");
    ASSERT_NE(caso, nullptr);
    {
        Sesion sesion(grabaciones(caso->grabacion), QSize(1200, 800));
        ASSERT_NE(abrirEn(sesion, *caso), nullptr);
        const fs::path pdf = carpeta.path() / "range.pdf";
        Respuesta rango = imprimirEnPDF(pdf, [](QWidget* d) {
            auto* paginas = d->findChild<QRadioButton*>(QStringLiteral("printRange"));
            auto* desde = d->findChild<QSpinBox*>(QStringLiteral("from"));
            auto* hasta = d->findChild<QSpinBox*>(QStringLiteral("to"));
            EXPECT_TRUE(paginas && desde && hasta && paginas->isEnabled()) << "the print dialog offers no range";
            if (paginas && desde && hasta) {
                paginas->setChecked(true);
                hasta->setValue(3);
                desde->setValue(2);
            }
        });
        sesion.conductor.esperar(rango);
        EXPECT_TRUE(fx::pilot::elegirMenu(sesion.principal, "Ficheros1", QStringLiteral("Print")));
        fx::pilot::procesar();
        EXPECT_TRUE(sesion.conductor.pendientes().empty());
        std::string info, texto;
        ASSERT_EQ(fxtest::run("pdfinfo '" + pdf.string() + "' 2>&1", &info), 0) << info;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("(?m)^Pages:\\s*2$")).match(QString::fromStdString(info)).hasMatch())
            << info;
        ASSERT_EQ(fxtest::run("pdftotext '" + pdf.string() + "' - 2>&1", &texto), 0);
        for (int n : {2, 3})
            EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\\s)%1\\s*/\\s*\\d+(\\s|$)").arg(n))
                            .match(QString::fromStdString(texto))
                            .hasMatch())
                << texto;
        EXPECT_FALSE(QRegularExpression(QStringLiteral("(^|\\s)1\\s*/\\s*\\d+(\\s|$)"))
                         .match(QString::fromStdString(texto))
                         .hasMatch())
            << texto;
        for (const std::string& f : sesion.conductor.faltas())
            ADD_FAILURE() << f;
        sesion.principal.CerrarVistas();
        fx::pilot::procesar();
    }
    fx::pilot::procesar();
}

// The paper and orientation a person chooses in the print dialog hold: the THD window's printout, whose
// dialog opens on landscape, comes out on Letter in portrait when that is chosen.
TEST_F(Programa, ThePaperAndOrientationChosenInThePrintDialogHold) {
    const Caso thd{"THD", Grabacion::Semana, "Graphics", [](Contexto& c) { elegir(c, "Harmonics", {"THD"}); },
                   "WMiGraficaTHD", {}};
    const Caso* caso = &thd;
    {
        Sesion sesion(grabaciones(caso->grabacion), QSize(1200, 800));
        ASSERT_TRUE(sesion.principal.construida());
        Contexto c{sesion.conductor, sesion.principal, carpeta.path()};
        const std::vector<QWidget*> abiertas = abrir(c, *caso);
        ASSERT_FALSE(abiertas.empty());
        const fs::path pdf = carpeta.path() / "letter.pdf";
        // Its Properties: the page's size and orientation.
        Respuesta papel = imprimirEnPDF(pdf, [](QWidget* d) {
            auto* propiedades = d->findChild<QPushButton*>(QStringLiteral("properties"));
            ASSERT_NE(propiedades, nullptr);
            propiedades->click();
        });
        Respuesta pagina;
        pagina.nombre = "the print properties";
        pagina.acepta = [](QWidget* w) { return w->inherits("QPrintPropertiesDialog"); };
        pagina.responder = [](QWidget* d) {
            auto* tamanyo = d->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            auto* vertical = d->findChild<QRadioButton*>(QStringLiteral("portrait"));
            ASSERT_TRUE(tamanyo && vertical) << "the print properties offer no paper or orientation";
            EXPECT_TRUE(d->findChild<QRadioButton*>(QStringLiteral("landscape"))->isChecked());
            const int carta = tamanyo->findText(QStringLiteral("Letter"), Qt::MatchStartsWith);
            ASSERT_GE(carta, 0);
            tamanyo->setCurrentIndex(carta);
            vertical->click();
            static_cast<QDialog*>(d)->accept();
        };
        pagina.conTitulo = false; // Qt's own dialog
        sesion.conductor.esperar(papel);
        sesion.conductor.esperar(pagina);
        EXPECT_TRUE(fx::pilot::elegirMenu(sesion.principal, "Ficheros1", QStringLiteral("Print")));
        fx::pilot::procesar();
        EXPECT_TRUE(sesion.conductor.pendientes().empty());
        const fxtest::PdfInfo info = fxtest::pdfInfo(pdf.string());
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.width_pt, 612, 1);
        EXPECT_NEAR(info.height_pt, 792, 1);
        // Qt's own properties dialog keeps an empty label for a warning it has not given.
        for (const std::string& f : sesion.conductor.faltas())
            if (f != "QPrintPropertiesDialog: label pageSizeWarningLabel is empty") ADD_FAILURE() << f;
        sesion.principal.CerrarVistas();
        fx::pilot::procesar();
    }
    fx::pilot::procesar();
}

// Two recordings' voltages in one table, reached as a person reaches it (Tables, the picker taking each file's
// variables in turn) and printed with Ctrl+P to a PDF: on every page each heading stands whole, every word of it
// inside its frame as poppler draws the page, and each file's phases can be told apart.
TEST_F(Programa, AMergedTablePrintedFromTheMainWindowKeepsItsHeadingsWhole) {
    if (!fxtest::havePeer("pdftotext") || !fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "no poppler-utils";
    std::vector<std::string> ficheros;
    for (const char* nombre : {"north-feeder-a.std", "north-feeder-c.std"}) {
        fx::stdgen::Options o;
        o.periodo = 600;
        o.registros = 144;
        o.anyo = 2024;
        fx::stdgen::Resumen r;
        std::string error;
        ficheros.push_back((carpeta.path() / nombre).string());
        ASSERT_TRUE(fx::stdgen::generar(o, ficheros.back(), r, error)) << error;
    }
    const Caso combinada{"MergedTable", Grabacion::Semana, "Tables",
                         [](Contexto& c) {
                             const std::vector<std::string> fases = {"Phase 1", "Phase 2", "Phase 3",
                                                                     "Triphasic ~"};
                             c.conductor.esperar(fx::pilot::elegirVariables(
                                 {{"north-feeder-a", "Voltage", fases}, {"north-feeder-c", "Voltage", fases}}));
                         },
                         "WMiTabla", {}};
    {
        Sesion sesion(ficheros, QSize(1200, 800));
        ASSERT_TRUE(sesion.principal.construida());
        Contexto c{sesion.conductor, sesion.principal, carpeta.path()};
        const std::vector<QWidget*> abiertas = abrir(c, combinada);
        ASSERT_FALSE(abiertas.empty()) << ::testing::PrintToString(sesion.conductor.mensajes());
        QWidget* w = abiertas.front();
        auto* vista = w->findChild<QTableView*>();
        ASSERT_NE(vista, nullptr);
        const QAbstractItemModel* m = vista->model();
        std::vector<QStringList> cabeceras;
        for (int col = 0; col < m->columnCount(); ++col)
            cabeceras.push_back(
                m->headerData(col, Qt::Horizontal).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts));
        // Both files' four columns are in the one table.
        int deA = 0, deC = 0;
        for (const QStringList& h : cabeceras) {
            deA += h.join(' ').contains(QStringLiteral("north-feeder-a")) ? 1 : 0;
            deC += h.join(' ').contains(QStringLiteral("north-feeder-c")) ? 1 : 0;
        }
        EXPECT_EQ(deA, 4);
        EXPECT_EQ(deC, 4);

        const fs::path pdf = carpeta.path() / "merged.pdf";
        sesion.conductor.esperar(imprimirEnPDF(pdf));
        sesion.principal.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sesion.principal));
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
        fx::pilot::procesar();
        EXPECT_TRUE(sesion.conductor.pendientes().empty()) << ::testing::PrintToString(sesion.conductor.pendientes());
        revisarPDF(pdf, w->windowTitle(), 0);
        const fxtest::PdfInfo info = fxtest::pdfInfo(pdf.string());
        ASSERT_GT(info.pages, 0);
        for (int pagina = 1; pagina <= info.pages; ++pagina) {
            SCOPED_TRACE("page " + std::to_string(pagina));
            const std::vector<fxtest::PdfWord> p = palabrasSinCruzar(pdf, pagina);
            auto cuantas = [&](const QString& palabra) {
                return std::count_if(p.begin(), p.end(), [&](const fxtest::PdfWord& x) {
                    return x.text == palabra.toStdString() && x.x1 <= info.width_pt && x.y1 <= info.height_pt;
                });
            };
            // Each word of a heading, as often as the headings hold it: once a column on every page.
            std::map<QString, long> veces;
            for (const QStringList& cabecera : cabeceras)
                for (const QString& palabra : cabecera)
                    ++veces[palabra];
            for (const auto& [palabra, n] : veces)
                EXPECT_GE(cuantas(palabra), n) << palabra.toStdString();
        }
        terminar(sesion);
    }
    fx::pilot::procesar();
}

// A month's recording of a long name studied for quality from the menu, its window widened by its frame and the
// report printed with Ctrl+P: on every page of the results and of the voltage tab each word of every heading and
// caption stands whole inside its frame, as poppler draws the page, the phase at a caption's end too.
TEST_F(Programa, AQualityReportOfLongNamesPrintedFromTheMainWindowKeepsEveryCaptionWhole) {
    if (!fxtest::havePeer("pdftotext") || !fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "no poppler-utils";
    fx::stdgen::Options o;
    o.periodo = 600;
    o.registros = 31 * 144; // January, in ten-minute records
    o.anyo = 2024;
    fx::stdgen::Resumen r;
    std::string error;
    const fs::path mes = carpeta.path() / "recording-of-the-substation-north-feeder-january-2024.std";
    ASSERT_TRUE(fx::stdgen::generar(o, mes.string(), r, error)) << error;
    const Caso* caso = casoLlamado("Quality");
    ASSERT_NE(caso, nullptr);
    {
        Sesion sesion({mes.string()}, QSize(1400, 900));
        ASSERT_TRUE(sesion.principal.construida());
        Contexto c{sesion.conductor, sesion.principal, carpeta.path()};
        const std::vector<QWidget*> abiertas = abrir(c, *caso);
        ASSERT_FALSE(abiertas.empty()) << ::testing::PrintToString(sesion.conductor.mensajes());
        QWidget* w = abiertas.front();
        auto* marco = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(marco, nullptr);
        marco->resize(1300, 800);
        fx::pilot::procesar();
        auto* paginas = w->findChild<QTabWidget*>(QStringLiteral("Paginas"));
        ASSERT_NE(paginas, nullptr);
        for (const char* nombre : {"ListaResultados", "Lista"}) {
            SCOPED_TRACE(nombre);
            auto* lista = w->findChild<QTreeWidget*>(QLatin1String(nombre));
            ASSERT_NE(lista, nullptr);
            for (int i = 0; i < paginas->count(); ++i)
                if (paginas->widget(i)->isAncestorOf(lista)) paginas->setCurrentIndex(i);
            fx::pilot::procesar();
            ASSERT_GT(lista->topLevelItemCount(), 0);
            const fs::path pdf = carpeta.path() / (std::string(nombre) + ".pdf");
            sesion.conductor.esperar(imprimirEnPDF(pdf));
            sesion.principal.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&sesion.principal));
            QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
            fx::pilot::procesar();
            EXPECT_TRUE(sesion.conductor.pendientes().empty())
                << ::testing::PrintToString(sesion.conductor.pendientes());
            revisarPDF(pdf, w->windowTitle(), 0);
            const fxtest::PdfInfo info = fxtest::pdfInfo(pdf.string());
            std::map<std::string, long> impresas;
            for (int pagina = 1; pagina <= info.pages; ++pagina) {
                SCOPED_TRACE("page " + std::to_string(pagina));
                std::vector<fxtest::PdfWord> p = palabrasSinCruzar(pdf, pagina);
                for (fxtest::PdfWord& x : p) {
                    // the letters of the font's ligatures
                    x.text = QString::fromStdString(x.text)
                                 .replace(QChar(0xFB01), QStringLiteral("fi"))
                                 .replace(QChar(0xFB02), QStringLiteral("fl"))
                                 .toStdString();
                    if (x.x1 <= info.width_pt && x.y1 <= info.height_pt) ++impresas[x.text];
                }
            }
            // Every word of the list's headings and rows, as often as the list holds it.
            std::map<std::string, long> enLista;
            std::vector<QTreeWidgetItem*> filas{lista->headerItem()};
            for (int i = 0; i < lista->topLevelItemCount(); ++i)
                filas.push_back(lista->topLevelItem(i));
            for (QTreeWidgetItem* fila : filas)
                for (int col = 0; col < lista->columnCount(); ++col)
                    for (const QString& palabra : fila->text(col).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        ++enLista[palabra.toStdString()];
            if (std::string(nombre) == "Lista") { // the voltage rows name their recording
                EXPECT_GT(enLista["recording-of-the-substation-north-feeder-january-2024.std"], 0);
            }
            for (const auto& [palabra, n] : enLista)
                EXPECT_GE(impresas[palabra], n) << palabra;
        }
        terminar(sesion);
    }
    fx::pilot::procesar();
}

// A value window opened as a person opens it (Quality from the menu, a double click on a voltage row) and printed
// from its own print button to a PDF of several pages: every page carries every column heading, each word whole
// inside its frame and above the page's first row of values.
TEST_F(Programa, AValueWindowsPrintoutHeadsEveryPageWithItsColumns) {
    if (!fxtest::havePeer("pdftotext") || !fxtest::havePeer("pdftoppm")) GTEST_SKIP() << "no poppler-utils";
    const Caso* caso = casoLlamado("Quality");
    ASSERT_NE(caso, nullptr);
    {
        Sesion sesion(grabaciones(caso->grabacion), QSize(1200, 800));
        ASSERT_TRUE(sesion.principal.construida());
        Contexto c{sesion.conductor, sesion.principal, carpeta.path()};
        const std::vector<QWidget*> abiertas = abrir(c, *caso);
        ASSERT_FALSE(abiertas.empty()) << ::testing::PrintToString(sesion.conductor.mensajes());
        QWidget* w = abiertas.front();
        auto* paginas = w->findChild<QTabWidget*>(QStringLiteral("Paginas"));
        auto* lista = w->findChild<QTreeWidget*>(QStringLiteral("Lista"));
        ASSERT_TRUE(paginas && lista);
        for (int i = 0; i < paginas->count(); ++i)
            if (paginas->widget(i)->isAncestorOf(lista)) paginas->setCurrentIndex(i);
        fx::pilot::procesar();
        ASSERT_GT(lista->topLevelItemCount(), 0);

        const fs::path pdf = carpeta.path() / "values.pdf";
        QStringList cabeceras;
        QString titulo;
        int filas = 0;
        Respuesta valores;
        valores.nombre = "the value window";
        valores.acepta = [](QWidget* d) {
            return d->findChild<QTableView*>(QStringLiteral("ListView1")) != nullptr &&
                   d->findChild<QToolButton*>(QStringLiteral("BImprimir")) != nullptr;
        };
        valores.responder = [&](QWidget* d) {
            const QAbstractItemModel* m = d->findChild<QTableView*>(QStringLiteral("ListView1"))->model();
            for (int col = 0; col < m->columnCount(); ++col)
                cabeceras << m->headerData(col, Qt::Horizontal).toString();
            filas = m->rowCount();
            titulo = d->windowTitle();
            sesion.conductor.esperar(imprimirEnPDF(pdf));
            auto* imprimir = d->findChild<QToolButton*>(QStringLiteral("BImprimir"));
            EXPECT_EQ(imprimir->toolTip(), QStringLiteral("Print"));
            QTest::mouseClick(imprimir, Qt::LeftButton);
            static_cast<QDialog*>(d)->reject();
        };
        sesion.conductor.esperar(valores);
        QTreeWidgetItem* fila = lista->topLevelItem(0);
        const QPoint centro = lista->visualItemRect(fila).center();
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, centro);
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, centro);
        fx::pilot::procesar();
        EXPECT_TRUE(sesion.conductor.pendientes().empty()) << ::testing::PrintToString(sesion.conductor.pendientes());
        ASSERT_GE(cabeceras.size(), 2);
        revisarPDF(pdf, titulo, 0);
        const fxtest::PdfInfo info = fxtest::pdfInfo(pdf.string());
        ASSERT_GE(info.pages, 3) << filas << " rows";
        const QRegularExpression sello(QStringLiteral("^\\d\\d[./]\\d\\d[./]\\d\\d"));
        for (int pagina = 1; pagina <= info.pages; ++pagina) {
            SCOPED_TRACE("page " + std::to_string(pagina));
            const std::vector<fxtest::PdfWord> p = palabrasSinCruzar(pdf, pagina);
            // The top of the page's first row of values.
            double primera = 1e300;
            for (const fxtest::PdfWord& x : p)
                if (sello.match(QString::fromStdString(x.text)).hasMatch()) primera = std::min(primera, x.y0);
            ASSERT_LT(primera, 1e300) << "no row of values";
            for (const QString& cabecera : cabeceras)
                for (const QString& palabra : cabecera.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    EXPECT_TRUE(std::any_of(p.begin(), p.end(),
                                            [&](const fxtest::PdfWord& x) {
                                                return x.text == palabra.toStdString() && x.y1 <= primera &&
                                                       x.x1 <= info.width_pt;
                                            }))
                        << palabra.toStdString() << " of the heading " << cabecera.toStdString();
        }
        terminar(sesion);
    }
    fx::pilot::procesar();
}

INSTANTIATE_TEST_SUITE_P(Vistas, Programa, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

} // namespace
