// fxdemo: the run command's main job. It opens a recording and its event file in the real main window of
// fluxara from the program folder and goes through the suite as a user does, with the pilot answering every
// dialog: the views from the menus and pickers, the quality study from its input form (its report printed to
// a PDF file by the result window's own print command), the energy study, the text and DBF exports. It leaves
// a picture of each view, the files and index.html in the out folder, and fails naming every output that is
// missing or empty or whose view holds no data.
//
//   fxdemo OUT RECORDING EVENTS          (offscreen: everything, then exit)
//   fxdemo --show RECORDING [EVENTS]     (with a display: the trend graph of the phase voltages, then the user's;
//                                         with FLUXARA_SCREENSHOT=<file.png> its picture there, and the end)
#include "platform/ui/CajaMensajes.h"
#include "main/TFluxaraWin.h"
#include "main/nucleo.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "tools/pilot/Piloto.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <qcustomplot.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fx::pilot::Conductor;
using fx::pilot::Respuesta;

namespace {

// The phase voltages as the picker lists them on the recording's Voltage page.
const std::vector<std::string> kFases = {"Phase 1", "Phase 2", "Phase 3"};

// The points of the window's charts: series, bars and annotated curves.
int puntos(const QWidget* w) {
    int n = 0;
    for (QCustomPlot* p : w->findChildren<QCustomPlot*>()) {
        for (int i = 0; i < p->plottableCount(); ++i) {
            if (auto* g = qobject_cast<QCPGraph*>(p->plottable(i)))
                for (const QCPGraphData& d : *g->data())
                    n += std::isfinite(d.value) ? 1 : 0;
            else if (auto* b = qobject_cast<QCPBars*>(p->plottable(i)))
                for (const QCPBarsData& d : *b->data())
                    n += std::isfinite(d.value) ? 1 : 0;
        }
        for (int i = 0; i < p->itemCount(); ++i)
            if (p->item(i)->objectName() == QLatin1String("anotacion")) ++n;
    }
    return n;
}

// The rows of the window's first table.
int filas(const QWidget* w) {
    auto* t = w->findChild<QTableView*>();
    return t && t->model() ? t->model()->rowCount() : 0;
}

// A dialog's list ListBox1 with the row whose text holds `contiene` chosen (the first row when `contiene` is
// empty), then its button `boton`.
Respuesta elegirFila(const std::string& dialogo, const std::string& contiene, const std::string& boton) {
    return fx::pilot::pulsar(dialogo, boton, [contiene](QWidget* d) {
        auto* l = d->findChild<QListWidget*>(QStringLiteral("ListBox1"));
        if (l == nullptr) return;
        if (std::getenv("FXPILOT_TRAZA"))
            for (int i = 0; i < l->count(); ++i)
                std::fprintf(stderr, "demo: %s lists \"%s\"\n", d->objectName().toUtf8().constData(),
                             l->item(i)->text().toUtf8().constData());
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text().toStdString().find(contiene) != std::string::npos) {
                l->clearSelection();
                l->setCurrentRow(i);
                l->item(i)->setSelected(true);
                return;
            }
    });
}

class Demo {
public:
    Demo(TFluxaraWin& w, Conductor& c, fs::path out) : w_(w), c_(c), out_(std::move(out)) {}

    // One output: `hacer` answers "" or what went wrong; the file must then exist and hold something.
    void paso(const std::string& fichero, const std::string& que, const std::function<std::string()>& hacer) {
        const fs::path f = out_ / fichero;
        std::error_code ec;
        fs::remove(f, ec);
        const size_t antes = c_.faltas().size();
        std::string fallo = hacer();
        fx::pilot::procesar();
        if (fallo.empty() && (!fs::exists(f, ec) || fs::is_empty(f, ec))) fallo = "not written";
        // A dialog nobody expected, or one that never came, and the step did not go as a user's would.
        for (size_t i = antes; i < c_.faltas().size(); ++i) {
            const std::string& falta = c_.faltas()[i];
            std::fprintf(stderr, "demo: %s: %s\n", fichero.c_str(), falta.c_str());
            if (fallo.empty() && falta.rfind("an unexpected dialog", 0) == 0) fallo = falta;
        }
        for (const std::string& p : c_.pendientes()) {
            std::fprintf(stderr, "demo: %s: %s never came up\n", fichero.c_str(), p.c_str());
            if (fallo.empty()) fallo = p + " never came up";
        }
        c_.olvidar();
        salidas_.push_back({fichero, que});
        if (!fallo.empty()) fallos_.push_back(fichero + " (" + que + "): " + fallo);
        w_.CerrarVistas();
        fx::pilot::procesar();
    }

    // The workspace window whose object name begins with `nombre`, or null.
    QWidget* ventana(const char* nombre) {
        const QString buscada = QString::fromLatin1(nombre);
        for (QWidget* v : fx::pilot::ventanas(w_)) {
            if (v->objectName().startsWith(buscada)) return v;
            // A window that is its own frame.
            if (v->parentWidget() && v->parentWidget()->objectName() == buscada) return v->parentWidget();
            if (auto* dentro = v->findChild<QWidget*>(buscada)) return dentro;
        }
        return nullptr;
    }

    // The frame of a workspace window, as a person sees it, saved as PNG.
    bool foto(QWidget* v, const std::string& fichero) {
        QWidget* marco = qobject_cast<QMdiSubWindow*>(v->parentWidget()) ? v->parentWidget() : v;
        if (auto* s = qobject_cast<QMdiSubWindow*>(marco)) s->showMaximized();
        fx::pilot::procesar();
        return marco->grab().save(QString::fromStdString((out_ / fichero).string()), "PNG");
    }

    // A view from the Graphics, Tables or Lists entry; `comprobar` answers what is wrong with its data.
    std::string vista(const char* menu, const char* nombre, const std::string& fichero,
                      const std::function<std::string(QWidget*)>& comprobar) {
        if (!fx::pilot::elegirMenu(w_, "Graficas2", QString::fromLatin1(menu)))
            return std::string("no entry ") + menu + " in the menu";
        fx::pilot::procesar();
        QWidget* v = ventana(nombre);
        if (v == nullptr) return std::string("no window ") + nombre + " came up";
        const std::string fallo = comprobar(v);
        if (!fallo.empty()) return fallo;
        return foto(v, fichero) ? "" : "cannot save the picture";
    }

    static std::string conPuntos(QWidget* v) {
        return puntos(v) > 0 ? "" : "the chart holds no points";
    }
    static std::string conFilas(QWidget* v) {
        return filas(v) > 0 ? "" : "the table holds no rows";
    }

    // An output made by an earlier step.
    void anotar(const std::string& fichero, const std::string& que) {
        std::error_code ec;
        salidas_.push_back({fichero, que});
        if (!fs::exists(out_ / fichero, ec) || fs::is_empty(out_ / fichero, ec))
            fallos_.push_back(fichero + " (" + que + "): not written");
    }

    void escribirIndice() const {
        std::ofstream h(out_ / "index.html");
        h << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Fluxara demo</title></head><body>\n"
             "<h1>Fluxara on a generated recording</h1>\n"
             "<p>Made by <code>scripts/run</code> without a display: the program went through its menus and dialogs "
             "as a user does; each picture is the window of that view.</p>\n";
        for (const auto& [f, que] : salidas_) {
            std::string t = que;
            if (!t.empty()) t[0] = char(std::toupper(static_cast<unsigned char>(t[0])));
            if (fs::path(f).extension() == ".png")
                h << "<h2>" << t << "</h2><p><img src=\"" << f << "\" alt=\"" << que << "\"></p>\n";
            else
                h << "<p><a href=\"" << f << "\">" << f << "</a>: " << que << "</p>\n";
        }
        h << "</body></html>\n";
    }

    std::vector<std::pair<std::string, std::string>> salidas_;
    std::vector<std::string> fallos_;

private:
    TFluxaraWin& w_;
    Conductor& c_;
    fs::path out_;
};

// The quality study's input form: the recording alone, the norm EN 50160, a period per day.
Respuesta estudioPorDias(const std::string& fichero) {
    return fx::pilot::pulsar("TWCalidadIn", "BEstadisticas", [fichero](QWidget* d) {
        if (auto* l = d->findChild<QTreeWidget*>(QStringLiteral("Lista")))
            for (int i = 0; i < l->topLevelItemCount(); ++i)
                l->topLevelItem(i)->setSelected(l->topLevelItem(i)->text(0).toStdString().find(fichero) !=
                                                std::string::npos);
        if (auto* n = d->findChild<QTreeWidget*>(QStringLiteral("ListaNormas")))
            for (int i = 0; i < n->topLevelItemCount(); ++i)
                if (n->topLevelItem(i)->text(0) == QLatin1String("EN 50160")) {
                    n->clearSelection();
                    n->topLevelItem(i)->setSelected(true);
                    n->setCurrentItem(n->topLevelItem(i));
                }
        if (auto* c = d->findChild<QComboBox*>(QStringLiteral("Intervalo"))) c->setCurrentIndex(3); // Day
    });
}

void correr(TFluxaraWin& w, Conductor& c, const fs::path& out, const std::string& grabacion,
            const std::string& eventos, Demo& d) {
    const std::string nombre = fs::path(grabacion).filename().string();
    const std::string nombreEventos = fs::path(eventos).filename().string();

    d.paso("trend.png", "the trend graph of the phase voltages", [&] {
        c.esperar(fx::pilot::elegirVariables(nombre, "Voltage", kFases));
        return d.vista("Graphics", "WMiGrafica", "trend.png", Demo::conPuntos);
    });
    d.paso("harmonics.png", "the harmonics bars at noon of the second day, with the limits of EN 50160", [&] {
        c.esperar(fx::pilot::elegirVariables(nombre, "Harmonics"));
        return d.vista("Graphics", "WMiGraficaARM", "harmonics.png", [&](QWidget* v) -> std::string {
            // Record by record to noon of the second day.
            for (int i = 0; i < 144 + 72; ++i)
                if (!fx::pilot::pulsarAccion(v, "Next")) break;
            fx::pilot::procesar();
            c.esperar(fx::pilot::pulsar("WFiltrosNormas", "BAplicar", [](QWidget* f) {
                if (auto* t = f->findChild<QTableWidget*>(QStringLiteral("ListaNormas")))
                    for (int i = 0; i < t->rowCount(); ++i)
                        if (t->item(i, 0) && t->item(i, 0)->text() == QLatin1String("EN 50160")) t->selectRow(i);
            }));
            if (!fx::pilot::pulsarAccion(v, "MegaConfig")) return "no filter command";
            fx::pilot::procesar();
            return Demo::conPuntos(v);
        });
    });
    const struct {
        const char* fichero;
        const char* que;
        const char* ventana;
    } kEventos[] = {{"events-history.png", "the events history", "WMiGraficaEH"},
                    {"events-duration.png", "the events duration, in the shipped duration classes",
                     "WMiGraficaED"},
                    {"tolerance-curve.png", "the tolerance curve of the events", "WMiGraficaCBEMA"}};
    for (const auto& e : kEventos)
        d.paso(e.fichero, e.que, [&] {
            c.esperar(fx::pilot::elegirVariables(nombreEventos, "Events"));
            return d.vista("Graphics", e.ventana, e.fichero, Demo::conPuntos);
        });
    d.paso("table.png", "the table of the phase voltages", [&] {
        c.esperar(fx::pilot::elegirVariables(nombre, "Voltage", kFases));
        return d.vista("Tables", "WMiTabla", "table.png", Demo::conFilas);
    });
    d.paso("datatable.png", "the data table, record by record", [&] {
        c.esperar(elegirFila("SelViewer", nombre, "Button1"));
        c.esperar(elegirFila("MenuSelec", "Average", "Accept"));
        return d.vista("Lists", "TabGrafica", "datatable.png", [](QWidget* v) -> std::string {
            // The record's values, panel by panel, or a grid's rows.
            if (filas(v) > 0) return "";
            fx::pilot::procesar();
            for (const QLabel* l : v->findChildren<QLabel*>())
                if (l->objectName().startsWith(QLatin1String("Panel_")) && !l->text().trimmed().isEmpty())
                    return "";
            int paneles = 0;
            for (const QLabel* l : v->findChildren<QLabel*>()) paneles += l->objectName().startsWith(QLatin1String("Panel_"));
            return "the data table shows no values (" + std::to_string(paneles) + " empty panels in " + v->objectName().toStdString() + ")";
        });
    });
    d.paso("quality.png", "the quality study by days under EN 50160", [&] {
        c.esperar(estudioPorDias(nombre));
        return d.vista("Quality", "TWMiCalidadTension", "quality.png", [&](QWidget* v) -> std::string {
            auto* r = v->findChild<QTreeWidget*>(QStringLiteral("ListaResultados"));
            if (r == nullptr || r->topLevelItemCount() == 0) return "the study has no periods";
            // Its report, from the window's own print command, into a new file.
            std::error_code ec;
            fs::remove(out / "quality.pdf", ec);
            c.esperar(fx::pilot::guardarEn(out / "quality.pdf"));
            if (!fx::pilot::pulsarAccion(v, "imprimir1")) return "no print command";
            fx::pilot::procesar();
            if (!fs::exists(out / "quality.pdf", ec) || fs::is_empty(out / "quality.pdf", ec))
                return "the printed report quality.pdf is missing";
            // For the picture, the period's column widened to its text as a person drags it (after the print,
            // whose columns follow their texts while the list keeps its default widths).
            r->resizeColumnToContents(1);
            return "";
        });
    });
    d.anotar("quality.pdf", "the study's printed report");
    d.paso("energy-days.png", "the energy study by days", [&] {
        c.esperar(fx::pilot::elegirEnergias());
        c.esperar(fx::pilot::elegirContador());
        return d.vista("Energy", "WMiEnergia", "energy-days.png", Demo::conPuntos);
    });
    d.paso("sample_std.TXT", "the text export of the recording", [&] {
        c.esperar(elegirFila("SelViewer", nombre, "Button1"));
        c.esperar(elegirFila("MenuSelec", "Average", "Accept"));
        c.esperar(fx::pilot::guardarEn(out / "sample_std.TXT"));
        c.esperar(fx::pilot::pulsar("ExpMenu", "Button1")); // the delimiters as they are
        c.esperar(fx::pilot::pulsar("WFlicker", "BAceptar")); // the Plt recomputed as it is set
        return fx::pilot::elegirMenu(w, "Ficheros1", QStringLiteral("Export File")) ? "" : "no Export File entry";
    });
    // The DBF export: the recording chosen in its list, its tables named DEMO in the out folder, the box that
    // says so, the list closed.
    const fs::path dbf = out / "dbf";
    std::error_code ec;
    fs::remove_all(dbf, ec);
    fs::create_directories(dbf, ec);
    c.esperar(fx::pilot::pulsar("WExportDBF", "BExportar"));
    c.esperar(fx::pilot::pulsar("WSelNameDir", "BAceptar", [&](QWidget* n) {
        if (auto* id = n->findChild<QLineEdit*>(QStringLiteral("Identificador"))) id->setText(QStringLiteral("DEMO"));
        c.esperar(fx::pilot::elegirCarpeta(dbf));
        if (auto* b = n->findChild<QPushButton*>(QStringLiteral("Folder"))) b->click();
    }));
    // The box's OK, then Cancel of the list once it is the dialog in front again (the same dialog: the pilot
    // answers each dialog once).
    Respuesta hecho = fx::pilot::aceptarMensaje("Export to DBF done");
    hecho.responder = [](QWidget* m) {
        auto* vigia = new QTimer(qApp);
        QObject::connect(vigia, &QTimer::timeout, vigia, [vigia] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w->objectName() == QLatin1String("WExportDBF")) {
                static_cast<QDialog*>(w)->reject();
                vigia->deleteLater();
            }
        });
        vigia->start(5);
        auto* caja = static_cast<QMessageBox*>(m);
        if (!caja->buttons().isEmpty()) caja->buttons().front()->click();
    };
    c.esperar(hecho);
    QAction* exportar = w.findChild<QAction*>(QStringLiteral("ExportDBF"));
    if (exportar && exportar->isVisible()) exportar->trigger();
    fx::pilot::procesar();
    std::vector<std::string> tablas;
    for (const auto& e : fs::directory_iterator(dbf, ec))
        if (e.path().extension() == ".DBF") tablas.push_back("dbf/" + e.path().filename().string());
    std::sort(tablas.begin(), tablas.end());
    if (tablas.empty()) d.anotar("dbf/", "the DBF tables of the recording's energy counters");
    for (const std::string& t : tablas) d.anotar(t, "a monthly DBF table of the recording's energy counters");
    for (const auto& [f, que] : {std::pair{grabacion, "the recording"}, std::pair{eventos, "its event file"}})
        if (fs::absolute(f).parent_path() == out) d.anotar(fs::path(f).filename().string(), que);
}

} // namespace

int main(int argc, char** argv) {
    const bool mostrar = (argc == 3 || argc == 4) && std::string(argv[1]) == "--show";
    if (!mostrar && argc != 4) {
        std::fprintf(stderr, "usage: fxdemo OUT RECORDING EVENTS\n       fxdemo --show RECORDING [EVENTS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fluxara"));
    fx::files::setProgramFolder(fs::absolute(argv[0]).parent_path().string());
    // With a display the program's message boxes stay for the rest of the run, which is the user's.
    CajaMensajes caja;
    fx::messages::Sink* anterior = mostrar ? fx::messages::install(&caja) : nullptr;
    // From before the window shows, so that a start wizard or a box at start is seen too.
    auto c = std::make_unique<Conductor>();
    fx::fluxara::Componentes componentes;
    const std::vector<std::string> ficheros =
        argc == 3 ? std::vector<std::string>{argv[2]} : std::vector<std::string>{argv[2], argv[3]};
    TFluxaraWin w(ficheros, componentes, 0);
    if (!w.construida()) return 1;
    w.resize(1280, 860);
    w.show();
    fx::pilot::procesar();
    if (mostrar) {
        c->esperar(fx::pilot::elegirVariables(fs::path(argv[2]).filename().string(), "Voltage", kFases));
        bool abierta = fx::pilot::elegirMenu(w, "Graficas2", QStringLiteral("Graphics"));
        fx::pilot::procesar();
        for (const std::string& f : c->faltas())
            std::fprintf(stderr, "demo: %s\n", f.c_str());
        abierta = abierta && c->faltas().empty() && c->pendientes().empty();
        c.reset();
        // A run nobody watches (FLUXARA_SCREENSHOT, as for fluxara): the picture of the window as it opened, then
        // the end, failing when the trend graph of the three phases is not what it shows.
        if (const char* captura = std::getenv("FLUXARA_SCREENSHOT"); captura && *captura) {
            QWidget* v = nullptr;
            for (QWidget* x : fx::pilot::ventanas(w))
                if (x->objectName().startsWith(QLatin1String("WMiGrafica"))) v = x;
            auto* grafico = v ? v->findChild<QCustomPlot*>() : nullptr;
            const int series = grafico ? grafico->graphCount() : 0;
            std::printf("demo: %s shows %d series\n", v ? v->objectName().toUtf8().constData() : "no trend graph",
                        series);
            const bool bien = abierta && series == 3 && puntos(v) > 0 && w.grab().save(QString::fromUtf8(captura));
            w.CerrarVistas();
            fx::pilot::procesar();
            fx::messages::install(anterior);
            return bien ? 0 : 1;
        }
        const int r = app.exec();
        w.CerrarVistas();
        fx::messages::install(anterior);
        return r;
    }
    const fs::path out = fs::absolute(argv[1]);
    int resultado = 0;
    {
        Demo d(w, *c, out);
        // Nothing may come up at start (a start wizard, a box): nobody is there to answer it.
        for (const std::string& f : c->faltas())
            d.fallos_.push_back("at start: " + f);
        correr(w, *c, out, argv[2], argv[3], d);
        d.escribirIndice();
        if (!d.fallos_.empty()) {
            std::fprintf(stderr, "demo: failed in %s:\n", out.c_str());
            for (const std::string& f : d.fallos_)
                std::fprintf(stderr, "  %s\n", f.c_str());
            resultado = 1;
        } else {
            std::printf("demo: everything is in %s (open %s):\n", out.c_str(), (out / "index.html").c_str());
            for (const auto& [f, que] : d.salidas_)
                std::printf("  %-22s %s\n", f.c_str(), que.c_str());
        }
    }
    w.CerrarVistas();
    fx::pilot::procesar();
    return resultado;
}
