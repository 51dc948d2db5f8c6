#include "main/instancia.h"

#include "main/traspaso.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/fxtest.h"

#include <QLocalServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

namespace {
// A client of the first instance's socket that sends `bytes` and closes; the error, or empty.
std::string enviarYCerrar(const std::string& ruta, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, ruta.c_str(), sizeof a.sun_path - 1);
    std::string error;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        error = std::string("connect: ") + std::strerror(errno);
    else if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
        error = std::string("send: ") + std::strerror(errno);
    ::close(fd);
    return error;
}

// A first instance that counts its raises.
struct Servida {
    explicit Servida(const std::string& carpeta) : instancia(carpeta) {
        EXPECT_TRUE(instancia.escuchar());
        instancia.atender([this] { ++alzadas; }, nullptr, {});
    }
    InstanciaUnica instancia;
    int alzadas = 0;
};
} // namespace

// The socket lies in the instance folder, for its user alone; a start of another user that reaches it all the
// same is not served, and the user's own next start is.
TEST(InstanciaUnica, AnotherUsersStartIsNotServed) {
    if (!fxtest::isRoot())
        GTEST_SKIP() << "needs root to start as another user";
    fxtest::TempDir dir;
    Servida primera(dir.path().string());
    struct stat st {};
    ASSERT_EQ(::stat(primera.instancia.rutaSocket().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string ruta = primera.instancia.rutaSocket();
    EXPECT_EQ(fxtest::asAnotherUser([&] { return enviarYCerrar(ruta, "RAISE\n"); }, {dir.path()}), "");
    InstanciaUnica segunda(dir.path().string());
    std::string error;
    EXPECT_TRUE(segunda.avisar(InstanciaUnica::Aviso::Alzar, nullptr, &error, 2000, 2000)) << error;
    EXPECT_EQ(primera.alzadas, 1);
}

// What is not one of the messages is refused without an answer; the next start is served.
TEST(InstanciaUnica, AnythingButAMessageIsRefused) {
    for (const std::string& bytes : {std::string("HELLO\n"), std::string("RAISE"), std::string(40, 'x'),
                                     std::string("RAISE\nRAISE\nRAISE\n"), std::string()}) {
        SCOPED_TRACE(bytes);
        fxtest::TempDir dir;
        Servida primera(dir.path().string());
        ASSERT_EQ(enviarYCerrar(primera.instancia.rutaSocket(), bytes), "");
        InstanciaUnica segunda(dir.path().string());
        std::string error;
        EXPECT_TRUE(segunda.avisar(InstanciaUnica::Aviso::Alzar, nullptr, &error, 2000, 2000)) << error;
        EXPECT_EQ(primera.alzadas, bytes.rfind("RAISE\n", 0) == 0 ? 2 : 1);
    }
}
