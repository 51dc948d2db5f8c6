// The program entry: one Fluxara per user. A second start hands its arguments to the running one and ends.
//
// Unattended runs (no display, demos, tests of the executable):
//   FLUXARA_SCREENSHOT=<file.png>  once the window is shown, save a picture of it there and close the program;
//   FLUXARA_QUIT_AFTER_MS=<n>      how long after the show to do so (default 1000 ms);
//   FLUXARA_EXPECT_WINDOWS=<n>     the picture only when n view windows are open then: otherwise the run says how
//                                  many are and ends with status 1, as it does when the picture cannot be saved;
//   FLUXARA_TRIGGER=<item>         once the window is shown (and the start-up files are open), choose the menu item
//                                  of that name (ListaFicheros1 shows the list of open files).
// With the offscreen or minimal platform, or with FLUXARA_SCREENSHOT, messages go to stderr instead of boxes.

#include "platform/ui/CajaMensajes.h"
#include "main/TFluxaraWin.h"
#include "main/excepciones.h"
#include "main/instancia.h"
#include "platform/oem/oem.h"
#include "main/traspaso.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/ui/icons.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QProcess>
#include <QTimer>

#include <exception>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace {
std::vector<std::string> argumentosDe(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::string carpetaTrabajo() {
    std::error_code ec;
    auto carpeta = std::filesystem::current_path(ec);
    return ec ? std::string() : carpeta.string();
}

// Chooses a menu item of the window once it is shown.
void elegirAlMostrar(TFluxaraWin& ventana, const char* nombre) {
    QObject::connect(&ventana, &TFluxaraWin::mostrada, &ventana, [&ventana, nombre = QString::fromUtf8(nombre)] {
        if (auto* item = ventana.findChild<QAction*>(nombre))
            item->trigger();
        else
            std::fprintf(stderr, "fluxara: no menu item %s\n", nombre.toUtf8().constData());
    });
}

// The view windows open in the main window.
int ventanasAbiertas(const TFluxaraWin& ventana) {
    int n = 0;
    for (const QMdiSubWindow* w : ventana.findChildren<QMdiSubWindow*>())
        n += w->isVisible() ? 1 : 0;
    return n;
}

// A picture of the window once it is shown, then the end of the run; `fallo` is set when no picture was left.
void capturarAlMostrar(TFluxaraWin& ventana, const char* ruta, bool& fallo) {
    const char* espera = std::getenv("FLUXARA_QUIT_AFTER_MS");
    int espera_ms = espera ? fx::numbers::parseInt32(espera).value_or(1000) : 1000;
    const char* esperadas = std::getenv("FLUXARA_EXPECT_WINDOWS");
    const int ventanas = esperadas && *esperadas ? fx::numbers::parseInt32(esperadas).value_or(-1) : -1;
    QObject::connect(&ventana, &TFluxaraWin::mostrada, &ventana,
                     [&ventana, ruta = std::string(ruta), espera_ms, ventanas, &fallo] {
        QTimer::singleShot(espera_ms, &ventana, [&ventana, ruta, ventanas, &fallo] {
            const int abiertas = ventanasAbiertas(ventana);
            if (ventanas >= 0 && abiertas != ventanas) {
                std::fprintf(stderr, "fluxara: %d view windows are open, %d were expected: no screenshot %s\n",
                             abiertas, ventanas, ruta.c_str());
                fallo = true;
            } else if (!ventana.grab().save(QString::fromStdString(ruta))) {
                std::fprintf(stderr, "fluxara: cannot save the screenshot %s\n", ruta.c_str());
                fallo = true;
            }
            ventana.close();
        });
    });
}

// The forms of the command line, as `fluxara --help` prints them.
constexpr const char* kUso =
    "Usage: fluxara [FILE]...\n"
    "       fluxara LIST\n"
    "       fluxara FILE CODE [PAGE PROPERTY GROUPING RECORD] [FILE CODE ...] [CLOSE]\n"
    "\n"
    "Opens the measurement files FILE; runs the automation list LIST (a file whose name contains\n"
    "\"ACTIONS.LIS\"); or acts on files in groups of six arguments: CODE 4 adds a table, 2 a graph, 1 opens a\n"
    "data table, 5 exports the file to text; PAGE, PROPERTY, GROUPING and RECORD choose what they show (0 when\n"
    "left out). A group whose FILE is CLOSE ends the program. Relative paths are taken from the current folder.\n"
    "With Fluxara running, a second start hands its arguments over to it.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the product name and version and exit\n";

// --help and --version answer on stdout, as a Linux program does, and open nothing.
std::optional<int> opcionInformativa(int argc, char** argv) {
    if (argc != 2)
        return std::nullopt;
    const std::string_view opcion = argv[1];
    if (opcion == "--help") {
        std::fputs(kUso, stdout);
        return 0;
    }
    if (opcion == "--version") {
        std::printf("%s %s\n", fx::fluxara::kProductoPropio, fx::fluxara::VersionPropia().c_str());
        return 0;
    }
    return std::nullopt;
}

int ejecutar(int argc, char** argv);
} // namespace

int main(int argc, char** argv) {
    // What escapes the program is shown, and the run ends.
    try {
        return ejecutar(argc, argv);
    } catch (const TSYExcepcion& e) {
        fx::fluxara::MostrarExcepcion(e);
    } catch (const std::exception& e) {
        fx::messages::show(e.what(), "Fluxara", fx::messages::Kind::Error);
    }
    return 1;
}

namespace {
int ejecutar(int argc, char** argv) {
    if (const auto salida = opcionInformativa(argc, argv))
        return *salida;
    std::string error;
    std::optional<fx::fluxara::InstanciaUnica> instancia;
    const std::string carpeta = fx::fluxara::carpetaInstancia(&error);
    if (!carpeta.empty())
        instancia.emplace(carpeta);
    else
        std::fprintf(stderr, "fluxara: %s; running without the single-instance check\n", error.c_str());

    if (instancia && !instancia->primera()) {
        QCoreApplication app(argc, argv);
        return fx::fluxara::entregarASegundaInstancia(*instancia, argumentosDe(argc, argv), carpetaTrabajo(),
                                                      fx::fluxara::rutaAcciones());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fluxara"));
    QApplication::setWindowIcon(fx::ui::programIcon(fx::ui::Program::Fluxara));
    // Relative paths are the starting user's current folder's, as for a second start: the same command means
    // the same file wherever the program runs from.
    const std::vector<std::string> argumentos =
        fx::fluxara::absolutizar(argumentosDe(argc, argv), carpetaTrabajo());
    if (instancia && !instancia->escuchar(&error))
        std::fprintf(stderr, "fluxara: a second start cannot reach this one: %s\n", error.c_str());

    const char* captura = std::getenv("FLUXARA_SCREENSHOT");
    const QString plataforma = QGuiApplication::platformName();
    CajaMensajes caja;
    struct Instalada {
        bool activa;
        ~Instalada() {
            if (activa)
                fx::messages::install(nullptr);
        }
    } instalada{!captura && plataforma != QLatin1String("offscreen") && plataforma != QLatin1String("minimal")};
    if (instalada.activa)
        fx::messages::install(&caja);

    fx::fluxara::Componentes componentes;
    auto ventana = std::make_unique<TFluxaraWin>(argumentos, componentes);
    if (!ventana->construida())
        return 1;

    if (instancia) {
        TFluxaraWin* v = ventana.get();
        instancia->atender([v] { v->Alzar(); }, [v](const std::string& lista) { v->EjecutarAcciones(lista); },
                           fx::fluxara::rutaAcciones());
    }
    if (const char* item = std::getenv("FLUXARA_TRIGGER"); item && *item)
        elegirAlMostrar(*ventana, item);
    bool sinCaptura = false;
    if (captura)
        capturarAlMostrar(*ventana, captura, sinCaptura);
    ventana->show();
    int resultado = app.exec();
    if (resultado == 0 && sinCaptura)
        resultado = 1;

    const bool reiniciar = ventana->nucleo().ReiniciarAlCerrar;
    ventana.reset();
    if (reiniciar) {
        // The new process must find no first instance.
        if (instancia)
            instancia->soltar();
        QProcess::startDetached(QString::fromStdString(fx::files::programPath()), {});
    }
    return resultado;
}
} // namespace
