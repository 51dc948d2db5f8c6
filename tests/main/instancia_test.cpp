#include "main/instancia.h"

#include "main/traspaso.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <QLocalServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fx::fluxara;
using V = std::vector<std::string>;

TEST(InstanciaUnica, OneHolderOfTheLockAtATime) {
    fxtest::TempDir dir;
    auto primera = std::make_unique<InstanciaUnica>(dir.path().string());
    InstanciaUnica segunda(dir.path().string());
    EXPECT_TRUE(primera->primera());
    EXPECT_FALSE(segunda.primera());
    primera->soltar();
    InstanciaUnica tercera(dir.path().string());
    EXPECT_TRUE(tercera.primera());
}

TEST(InstanciaUnica, FolderForTheUserAlone) {
    const std::string carpeta = carpetaInstancia();
    ASSERT_FALSE(carpeta.empty());
    EXPECT_EQ(carpeta, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/fluxara");
    struct stat st {};
    ASSERT_EQ(::stat(carpeta.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder others may enter is not taken.
    fxtest::TempDir otro;
    std::filesystem::create_directories(otro / "fluxara");
    ::chmod((otro / "fluxara").c_str(), 0755);
    const std::string antes = std::getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", otro.path().c_str(), 1);
    EXPECT_NE(carpetaInstancia(), (otro / "fluxara").string());
    setenv("XDG_RUNTIME_DIR", antes.c_str(), 1);
}

TEST(InstanciaUnica, FailedWriteSendsNoTrigger) {
    fxtest::TempDir dir;
    InstanciaUnica primera(dir.path().string()); // holds the lock
    QLocalServer servidor;
    ASSERT_TRUE(servidor.listen(QString::fromStdString(primera.rutaSocket())));
    InstanciaUnica segunda(dir.path().string());
    ASSERT_FALSE(segunda.primera());

    const int codigo =
        entregarASegundaInstancia(segunda, V{"a.STD", "4"}, "/w", (dir / "no" / "ACTIONS.LIS").string());
    EXPECT_EQ(codigo, 1);
    EXPECT_FALSE(servidor.waitForNewConnection(0)); // nobody connected
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(InstanciaUnica, NoFirstInstanceAnsweringIsAnError) {
    fxtest::TempDir dir;
    InstanciaUnica primera(dir.path().string()); // holds the lock, never listens
    InstanciaUnica segunda(dir.path().string());
    std::string error;
    EXPECT_FALSE(segunda.avisar(InstanciaUnica::Aviso::Alzar, nullptr, &error, 100));
    EXPECT_NE(error.find("does not answer"), std::string::npos);
}

namespace {
// Time passes on the manual clock while the event loop runs: each pass of the loop moves it by `paso_ms`.
struct RelojQuePasa {
    explicit RelojQuePasa(int64_t paso_ms) {
        QObject::connect(&pulso, &QTimer::timeout, [this, paso_ms] { reloj.advance(paso_ms); });
        pulso.start(0);
    }
    fx::clock::Manual reloj;
    QTimer pulso;
};
} // namespace

// A first instance that takes no hand-over (stopped, or never reading its socket): the second gives up after the
// hand-over wait on the suite's clock, says so, and withdraws its list so that nothing runs later.
TEST(InstanciaUnica, AHandOverNobodyTakesEndsAfterTheWaitAndIsWithdrawn) {
    fxtest::TempDir dir;
    InstanciaUnica primera(dir.path().string()); // holds the lock
    QLocalServer servidor;                       // listens, never answers
    ASSERT_TRUE(servidor.listen(QString::fromStdString(primera.rutaSocket())));
    InstanciaUnica segunda(dir.path().string());
    const std::string lista = (dir / "ACTIONS.LIS").string();
    RelojQuePasa tiempo(500);
    std::string error;
    EXPECT_FALSE(segunda.avisar(
        InstanciaUnica::Aviso::Acciones, [&](std::string* e) { return escribirTraspaso(V{"/m/a.STD"}, lista, e); },
        &error, 3000, 3000, [&] { return ::unlink(lista.c_str()) == 0; }));
    EXPECT_NE(error.find("did not take the hand-over within 3000 ms"), std::string::npos) << error;
    EXPECT_EQ(tiempo.reloj.now_ms(), 3000); // the first step at the wait
    EXPECT_FALSE(std::filesystem::exists(lista));
}

// While another start holds the hand-over lock (its own first instance does not answer), a further start waits
// for it only so long, then says so; it writes nothing.
TEST(InstanciaUnica, AHeldHandOverLockIsWaitedForOnlySoLong) {
    fxtest::TempDir dir;
    InstanciaUnica primera(dir.path().string());
    InstanciaUnica segunda(dir.path().string());
    const int otra = ::open((dir / "handover.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(otra, 0);
    ASSERT_EQ(::flock(otra, LOCK_EX), 0);
    RelojQuePasa tiempo(250);
    bool escrita = false;
    std::string error;
    EXPECT_FALSE(segunda.avisar(
        InstanciaUnica::Aviso::Acciones, [&](std::string*) { return escrita = true; }, &error, 2000, 2000));
    EXPECT_NE(error.find("another start is still handing over"), std::string::npos) << error;
    EXPECT_FALSE(escrita);
    EXPECT_EQ(tiempo.reloj.now_ms(), 2000); // the first step at the wait
    ::close(otra);
}
