// The main window of fluxara with the program folder's real Fieldkit.qlx, offscreen, and no device on the one
// serial line it lists: the menu entry ends with the "no devices" text and leaves no plug-in object behind.
//
// The plug-in carries its own copy of the port list, out of a test's reach, so the line is a pseudo-terminal
// mounted over /dev/ttyS0 in a user and mount namespace of its own (unshare -rm), in which this test runs itself
// again; nobody answers on the master side, which this side reads afterwards for the requests the search sent.
#include "main/TFluxaraWin.h"
#include "main/nucleo.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "tests/support/fxtest.h"
#include "tests/support/live_objects.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDentro = "FXTEST_FIELDKIT_EN_PTY";

// Inside the namespace: the program's window, its entry, and what it leaves.
void enElPrograma() {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara").writeDword("NOVERWIZZARD", 1);
    fx::fluxara::Componentes componentes;
    fx::messages::Recorder avisos;
    TFluxaraWin w({}, componentes, 0);
    ASSERT_TRUE(w.construida());
    w.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    QAction* entrada = w.findChild<QAction*>(QStringLiteral("EquiposPortatiles"));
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
