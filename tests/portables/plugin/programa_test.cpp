// The main window of fluxara with the program folder's real Fieldkit.qlx, offscreen: no device on the one serial
// line it lists, where the menu entry ends with the "no devices" text and leaves no plug-in object behind; and an
// analyser (the device simulator) on a line that only the Ports key names, found under that COM number and
// downloaded from into a file.
//
// The plug-in carries its own copy of the port list, out of a test's reach, so the line is a pseudo-terminal
// mounted over /dev/ttyS0 in a user and mount namespace of its own (unshare -rm), in which this test runs itself
// again; nobody answers on the master side, which this side reads afterwards for the requests the search sent.
#include "../fieldsim_process.h"

#include "main/TFluxaraWin.h"
#include "main/nucleo.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/support/keys.h"
#include "tests/support/live_objects.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDentro = "FXTEST_FIELDKIT_EN_PTY";
const char* const kProducto = "Software\\Tessaly\\Fluxara";

// The main window over the program folder's plug-ins, shown, without the wizard of a first start.
struct Programa {
    static bool preparar() {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        return fx::settings::Key::create(fx::settings::Scope::User, kProducto).writeDword("NOVERWIZZARD", 1);
    }
    const bool preparado = preparar();
    fx::fluxara::Componentes componentes;
    TFluxaraWin w{{}, componentes, 0};
    Programa() {
        w.show();
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    }
    // The entry of its menu by the texts a person reads, "&" left out: the menu, then its item.
    QAction* entrada(const QString& menu, const QString& item) {
        auto limpio = [](QString t) { return t.remove(QLatin1Char('&')); };
        for (QAction* m : w.menuBar()->actions()) {
            if (limpio(m->text()) != menu || m->menu() == nullptr) continue;
            for (QAction* a : m->menu()->actions())
                if (limpio(a->text()) == item) return a;
        }
        return nullptr;
    }
};

// Inside the namespace: the program's window, its entry, and what it leaves.
void enElPrograma() {
    fx::messages::Recorder avisos;
    Programa programa;
    ASSERT_TRUE(programa.w.construida());
    QAction* entrada = programa.entrada(QStringLiteral("Files"), QStringLiteral("Portable devices"));
    ASSERT_NE(entrada, nullptr);
    ASSERT_TRUE(entrada->isVisible()) << "Fieldkit.qlx is not in the program folder";

    fxtest::LiveObjects marca;
    entrada->trigger();
    ASSERT_EQ(avisos.messages.size(), 1u);
    EXPECT_EQ(avisos.messages[0].text, "Error: There are no devices connected");
    EXPECT_EQ(avisos.messages[0].kind, fx::messages::Kind::Error);
    EXPECT_TRUE(marca.survivors().empty()) << marca.survivors().front();
    // The search window went with the search.
    for (QWidget* v : QApplication::topLevelWidgets())
        EXPECT_FALSE(v->isVisible() && v->objectName() == QStringLiteral("TTSearchForm"));
}

} // namespace

TEST(FieldkitPrograma, NoDeviceOnTheListedLineEndsWithTheTextAndNoObjectLeft) {
    if (std::getenv(kDentro)) {
        enElPrograma();
        return;
    }
    if (!fs::exists(fs::path(FXTEST_BIN_DIR) / "Fieldkit.qlx")) GTEST_SKIP() << "Fieldkit.qlx is not built";
    if (!fs::exists("/dev/ttyS0")) GTEST_SKIP() << "no /dev/ttyS0 to mount the line over";
    if (fxtest::run("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no user and mount namespaces (unshare -rm) to list a pseudo-terminal as a serial line";

    const int maestro = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(maestro, 0);
    ASSERT_EQ(grantpt(maestro), 0);
    ASSERT_EQ(unlockpt(maestro), 0);
    const std::string esclavo = ptsname(maestro);
    // Nothing here holds the slave open: the exclusive mode the link sets on it lasts until its last close, and
    // would keep the search's second open out.

    const std::string yo = fs::read_symlink("/proc/self/exe").string();
    std::string salida;
    const int rc = fxtest::run(std::string(kDentro) + "=1 unshare -rm sh -c 'mount --bind " + esclavo +
                                   " /dev/ttyS0 && exec " + yo +
                                   " --gtest_filter=FieldkitPrograma.NoDeviceOnTheListedLineEndsWithTheTextAndNoObjectLeft'"
                                   " 2>&1",
                               &salida);
    EXPECT_EQ(rc, 0) << salida;
    EXPECT_NE(salida.find("[  PASSED  ] 1 test"), std::string::npos) << salida;

    // The search asked on the listed line: "VER" at every speed of the first pass and every setting of the second.
    std::string pedido;
    fcntl(maestro, F_SETFL, O_NONBLOCK);
    char b[4096];
    for (ssize_t n; (n = ::read(maestro, b, sizeof b)) > 0;) pedido.append(b, static_cast<size_t>(n));
    size_t veces = 0;
    for (size_t p = pedido.find("$00VER71\n"); p != std::string::npos; p = pedido.find("$00VER71\n", p + 1)) ++veces;
    EXPECT_EQ(veces, 3u + 18u) << pedido;
    ::close(maestro);
}

namespace {

const char* const kPuertos = "Software\\Tessaly\\Dialmark\\Ports";

// Keys that the test and the search write, taken away again, so that nothing stays behind.
struct ClavesDeLaPrueba {
    const bool habiaDialmark = fx::settings::Key::open(fx::settings::Scope::User, "Software\\Tessaly\\Dialmark").exists();
    const bool habiaPuertos = fx::settings::Key::open(fx::settings::Scope::User, kPuertos).exists();
    const bool habiaAsistente =
        fx::settings::Key::open(fx::settings::Scope::User, kProducto).readDword("NOVERWIZZARD").has_value();
    ClavesDeLaPrueba() { olvidarLinea(); }
    ~ClavesDeLaPrueba() {
        olvidarLinea();
        const auto producto = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
        if (!habiaAsistente) producto.deleteValue("NOVERWIZZARD");
        const auto tessaly = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly");
        if (!habiaDialmark) tessaly.deleteSubKey("Dialmark");
        else if (!habiaPuertos) tessaly.deleteSubKey("Dialmark\\Ports");
        else fx::settings::Key::create(fx::settings::Scope::User, kPuertos).deleteValue("COM1");
    }
    // The line the portables' windows remember, which the next search would try first.
    static void olvidarLinea() {
        const auto producto = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
        for (const char* v : {"COM", "Speed", "Parity", "StopBits", "PortName"}) producto.deleteValue(v);
    }
};

} // namespace

// The README's way to name a port: "COM1" in the Ports key to a line the system does not list (the simulator's
// pseudo-terminal). Files > Portable devices searches COM1 on that line, finds the XJ4 analyser, and its window
// downloads the recording chosen into the file typed in the save dialog, byte for byte.
TEST(FieldkitPrograma, ThePortsKeyNamesTheLineTheSearchFindsAnAnalyserOn) {
    if (!fs::exists(fs::path(FXTEST_BIN_DIR) / "Fieldkit.qlx")) GTEST_SKIP() << "Fieldkit.qlx is not built";
    if (!fxtest::havePeer("sz")) GTEST_SKIP() << "lrzsz (sz) is not installed";
    const ClavesDeLaPrueba claves;
    fxtest::TempDir dir;
    fs::create_directories(dir / "device");
    fxtest::Bytes grabacion(7000);
    for (size_t i = 0; i < grabacion.size(); ++i) grabacion[i] = static_cast<uint8_t>(i * 13 + i / 251);
    fxtest::writeFile(dir / "device" / "AA.J4M", grabacion);
    fxtest::FieldSim sim({"--kind", "xj4", "--speed", "19200", "--files", (dir / "device" / "AA.J4M").string()},
                         dir / "log");
    ASSERT_FALSE(sim.path().empty());
    fx::settings::Key::create(fx::settings::Scope::User, kPuertos).writeString("COM1", sim.path());

    fx::messages::Recorder avisos;
    Programa programa;
    ASSERT_TRUE(programa.w.construida());
    QAction* entrada = programa.entrada(QStringLiteral("Files"), QStringLiteral("Portable devices"));
    ASSERT_NE(entrada, nullptr);
    ASSERT_TRUE(entrada->isVisible()) << "Fieldkit.qlx is not in the program folder";

    // The person: reads the search window while it searches; in the analyser's window selects the recording,
    // presses Download, types the file's name in the save dialog and presses Return, then presses Exit. Each
    // press comes from a timer of its own, so that this one keeps watching inside the windows it opens.
    const fs::path guardado = dir / "saved.J4M";
    std::set<std::string> puertosVistos;
    std::string puertoVentana, velocidadVentana;
    int paso = 0;
    QTimer persona;
    persona.setInterval(5);
    QObject::connect(&persona, &QTimer::timeout, [&] {
        for (QWidget* v : QApplication::topLevelWidgets())
            if (v->isVisible() && v->objectName() == QStringLiteral("TTSearchForm"))
                for (QLabel* l : v->findChildren<QLabel*>())
                    if (l->text().contains(QStringLiteral("COM"))) puertosVistos.insert(l->text().toStdString());
        QWidget* activa = QApplication::activeModalWidget();
        if (paso == 0 && activa && activa->objectName() == QStringLiteral("TWXJ4")) {
            auto* lista = activa->findChild<QTreeWidget*>();
            if (lista == nullptr || lista->topLevelItemCount() == 0) return;
            for (QLabel* l : activa->findChildren<QLabel*>()) {
                if (l->text().contains(QStringLiteral("COM"))) puertoVentana = l->text().toStdString();
                if (l->text().contains(QStringLiteral("bps"))) velocidadVentana = l->text().toStdString();
            }
            paso = 1;
            QTimer::singleShot(0, activa, [activa, lista] {
                QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  lista->visualItemRect(lista->topLevelItem(0)).center());
                for (QPushButton* b : activa->findChildren<QPushButton*>())
                    if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Download")) fxtest::clickOn(*b);
            });
        } else if (paso == 1 && qobject_cast<QFileDialog*>(activa) != nullptr) {
            paso = 2;
            QTimer::singleShot(0, activa, [activa, &guardado] {
                auto* nombre = activa->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(nombre, nullptr);
                nombre->selectAll();
                QTest::keyClicks(nombre, QString::fromStdString(guardado.string()));
                QTest::keyClick(nombre, Qt::Key_Return);
            });
        } else if (paso == 2 && activa && activa->objectName() == QStringLiteral("TWXJ4") && fs::exists(guardado) &&
                   fs::file_size(guardado) == grabacion.size()) {
            paso = 3;
            QTimer::singleShot(0, activa, [activa] {
                for (QPushButton* b : activa->findChildren<QPushButton*>())
                    if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Exit")) fxtest::clickOn(*b);
            });
        }
    });
    persona.start();
    entrada->trigger();
    persona.stop();

    EXPECT_EQ(paso, 3);
    EXPECT_EQ(puertosVistos, (std::set<std::string>{"Port : COM1"}));
    EXPECT_EQ(puertoVentana, "Port : COM 1");
    EXPECT_EQ(velocidadVentana, "Transmission speed : 19200 bps");
    EXPECT_EQ(fxtest::readFile(guardado), grabacion);
    EXPECT_TRUE(avisos.messages.empty()) << avisos.messages.front().text;
    // The window remembers the line by its COM number and its path.
    const auto producto = fx::settings::Key::open(fx::settings::Scope::User, kProducto);
    EXPECT_EQ(producto.readDword("COM").value_or(0), 1u);
    EXPECT_EQ(producto.readString("PortName").value_or(std::string()), sim.path());
}

// The clamp found through Files > Portable devices falls silent on the clock it is sent: the wait for it shows,
// past a second on the suite's clock, the window saying what it awaits with the clamp named; Cancel ends the wait,
// the failure is said, and the next request (the clock read) is answered.
TEST(FieldkitPrograma, AClampSilentOnARequestShowsTheWaitAndCancelEndsIt) {
    if (!fs::exists(fs::path(FXTEST_BIN_DIR) / "Fieldkit.qlx")) GTEST_SKIP() << "Fieldkit.qlx is not built";
    const ClavesDeLaPrueba claves;
    fxtest::TempDir dir;
    fxtest::FieldSim sim({"--kind", "clamp", "--speed", "19200", "--mute", "WCL"}, dir / "log");
    ASSERT_FALSE(sim.path().empty());
    fx::settings::Key::create(fx::settings::Scope::User, kPuertos).writeString("COM1", sim.path());

    fx::messages::Recorder avisos(fx::messages::Answer::Yes); // Exit on Stop: Yes, leave
    Programa programa;
    ASSERT_TRUE(programa.w.construida());
    QAction* entrada = programa.entrada(QStringLiteral("Files"), QStringLiteral("Portable devices"));
    ASSERT_NE(entrada, nullptr);
    ASSERT_TRUE(entrada->isVisible()) << "Fieldkit.qlx is not in the program folder";

    // The person: in the clamp's window presses "Send PC clock"; while the clamp is silent on it (its silence
    // skipped on the suite's clock) reads the wait window and presses its Cancel; then reads the clock and leaves.
    int paso = 0;
    int64_t pedido_ms = -1, visto_ms = -1;
    QString titulo, texto, cancelar;
    QPointer<QWidget> ventana;
    auto boton = [](QWidget* w, const char* nombre) { return w->findChild<QPushButton*>(QLatin1String(nombre)); };
    QTimer persona;
    persona.setInterval(5);
    QObject::connect(&persona, &QTimer::timeout, [&] {
        QWidget* activa = QApplication::activeModalWidget();
        if (paso == 0 && activa && activa->objectName() == QStringLiteral("TWClamp") && boton(activa, "BEnviarPC")) {
            paso = 1;
            ventana = activa;
            QTimer::singleShot(0, activa, [&, activa] {
                pedido_ms = fx::clock::now_ms();
                fxtest::clickOn(*boton(activa, "BEnviarPC"));
                paso = 4; // the press has returned
            });
        } else if (paso == 1) {
            for (QWidget* v : QApplication::topLevelWidgets()) {
                if (!v->isVisible() || v->objectName() != QStringLiteral("CWaitDlg")) continue;
                paso = 2;
                visto_ms = fx::clock::now_ms();
                titulo = v->windowTitle();
                for (QLabel* l : v->findChildren<QLabel*>()) texto += l->text();
                auto* c = v->findChild<QPushButton*>();
                ASSERT_NE(c, nullptr);
                cancelar = c->text();
                fxtest::clickOn(*c);
                return;
            }
            if (fxtest::readText(dir / "log").find(" WCL") != std::string::npos) fx::clock::skipAhead(100);
        } else if (paso == 4 && ventana) {
            paso = 5;
            QTimer::singleShot(0, ventana, [&] {
                avisos.messages.clear();
                fxtest::clickOn(*boton(ventana, "BActualizar"));
                fxtest::clickOn(*boton(ventana, "BAceptar"));
            });
        }
    });
    persona.start();
    entrada->trigger();
    persona.stop();

    EXPECT_EQ(paso, 5);
    EXPECT_GE(visto_ms - pedido_ms, 1000);
    EXPECT_EQ(titulo, QStringLiteral("Waiting for the device"));
    EXPECT_EQ(texto, QStringLiteral("TSYCLAMP CL00004711: sending to the device"));
    EXPECT_EQ(cancelar, QStringLiteral("&Cancel"));
    // After the Cancel the clock is read and answered: no failure is said for it.
    for (const auto& m : avisos.messages) EXPECT_NE(m.text, "Error: Unable to receive clock") << m.text;
    const std::string log = fxtest::readText(dir / "log");
    EXPECT_NE(log.find(" RCL\n", log.find(" WCL")), std::string::npos) << log;
}
