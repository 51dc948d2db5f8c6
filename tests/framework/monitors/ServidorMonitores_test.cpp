#include "framework/monitors/ServidorMonitores.h"

#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "tests/framework/monitors/DriverContado.h"
#include "tests/support/fxtest.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using fxtest::bajas;
using fxtest::destruido;
using fxtest::DriverContado;
using Reloj = std::chrono::steady_clock;

constexpr int kPeriodo_ms = 50;
// Qt's coarse timers may fire up to 5 % early.
constexpr auto kPeriodoMinimo = std::chrono::milliseconds(kPeriodo_ms * 95 / 100);

long long ms(Reloj::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

class MonitorServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        bajas().clear();
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        usarPeriodo(kPeriodo_ms);
        servidor = std::make_unique<ServidorMonitores>(nullptr);
    }
    void TearDown() override {
        servidor.reset();
        fx::Timer::setScale(1.0);
    }

    static void usarPeriodo(int periodo_ms) {
        fx::Timer::setScale(double(periodo_ms) / ServidorMonitores::kPeriodo_ms);
    }
    // Runs the event loop until `n` objects are gone (or a generous deadline passes).
    static bool esperarBajas(size_t n) {
        return QTest::qWaitFor([n] { return bajas().size() >= n; }, 10000);
    }

    std::unique_ptr<ServidorMonitores> servidor;
};

TEST_F(MonitorServerTest, DeletesAQueuedObjectOnePeriodLater) {
    const auto t0 = Reloj::now();
    servidor->Destruyeme(new DriverContado(1), false);
    EXPECT_TRUE(bajas().empty());
    ASSERT_TRUE(esperarBajas(1));
    EXPECT_EQ(bajas()[0].id, 1);
    EXPECT_GE(bajas()[0].cuando - t0, kPeriodoMinimo) << ms(bajas()[0].cuando - t0) << " ms";
}

TEST_F(MonitorServerTest, DeletesOnePerPeriodInQueueOrder) {
    const auto t0 = Reloj::now();
    for (int id : {1, 2, 3})
        servidor->Destruyeme(new DriverContado(id), false);
    ASSERT_TRUE(esperarBajas(3));
    auto antes = t0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bajas()[i].id, i + 1);
        EXPECT_GE(bajas()[i].cuando - antes, kPeriodoMinimo)
            << "deletion " << i << ": " << ms(bajas()[i].cuando - antes);
        antes = bajas()[i].cuando;
    }
}

TEST_F(MonitorServerTest, AnObjectQueuedWhileAnotherWaitsDoesNotRestartThePeriod) {
    // A longer period here, so that the margins stand well above the event loop's latency.
    usarPeriodo(2 * kPeriodo_ms);
    const auto periodo = std::chrono::milliseconds(2 * kPeriodo_ms);
    const auto t0 = Reloj::now();
    servidor->Destruyeme(new DriverContado(1), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Reloj::now() - t0 >= periodo * 6 / 10; }, 10000));
    ASSERT_TRUE(bajas().empty());
    const auto tB = Reloj::now();
    servidor->Destruyeme(new DriverContado(2), false);

    ASSERT_TRUE(esperarBajas(1));
    EXPECT_EQ(bajas()[0].id, 1);
    // Had the second object restarted the period, the first would have gone a whole period after it.
    EXPECT_LT(bajas()[0].cuando - tB, periodo) << ms(bajas()[0].cuando - tB) << " ms after the second";
    ASSERT_TRUE(esperarBajas(2));
    EXPECT_GE(bajas()[1].cuando - bajas()[0].cuando, periodo * 95 / 100);
}

TEST_F(MonitorServerTest, ImmediateDeletionHappensBeforeTheCallReturnsAndLeavesTheQueue) {
    servidor->Destruyeme(new DriverContado(1), false);
    servidor->Destruyeme(new DriverContado(2), true);
    ASSERT_EQ(bajas().size(), 1u);
    EXPECT_EQ(bajas()[0].id, 2);
    ASSERT_TRUE(esperarBajas(2));
    EXPECT_EQ(bajas()[1].id, 1);
}

TEST_F(MonitorServerTest, NullEntriesAreAcceptedAndTakeATurn) {
    servidor->Destruyeme(nullptr, true);
    const auto t0 = Reloj::now();
    servidor->Destruyeme(nullptr, false);
    servidor->Destruyeme(new DriverContado(1), false);
    ASSERT_TRUE(esperarBajas(1));
    EXPECT_GE(bajas()[0].cuando - t0, 2 * kPeriodoMinimo) << ms(bajas()[0].cuando - t0) << " ms";
}

TEST_F(MonitorServerTest, DestructionDeletesTheQueueInOrderAndNoTickFollows) {
    for (int id : {1, 2, 3})
        servidor->Destruyeme(new DriverContado(id), false);
    servidor.reset();
    ASSERT_EQ(bajas().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bajas()[i].id, i + 1);

    // A tick after the server is gone would find an empty queue; a new server starts idle.
    const auto t0 = Reloj::now();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Reloj::now() - t0 >= std::chrono::milliseconds(3 * kPeriodo_ms); }, 10000));
    EXPECT_EQ(bajas().size(), 3u);
    servidor = std::make_unique<ServidorMonitores>(nullptr);
    servidor->Destruyeme(new DriverContado(4), false);
    ASSERT_TRUE(esperarBajas(4));
}

TEST_F(MonitorServerTest, ADestructorMayHandOverOtherObjectsDuringATick) {
    auto* primero = new DriverContado(1);
    ServidorMonitores* s = servidor.get();
    primero->alDestruir = [s] {
        s->Destruyeme(new DriverContado(2), true);
        s->Destruyeme(new DriverContado(3), false);
    };
    servidor->Destruyeme(primero, false);
    ASSERT_TRUE(esperarBajas(2));
    EXPECT_EQ(bajas()[0].id, 1);
    EXPECT_EQ(bajas()[1].id, 2);
    ASSERT_TRUE(esperarBajas(3));
    EXPECT_GE(bajas()[2].cuando - bajas()[0].cuando, kPeriodoMinimo);
}

TEST_F(MonitorServerTest, ADestructorMayHandOverObjectsWhileTheServerFlushes) {
    ServidorMonitores* s = servidor.get();
    auto* primero = new DriverContado(1);
    primero->alDestruir = [s] { s->Destruyeme(new DriverContado(2), false); };
    servidor->Destruyeme(primero, false);
    servidor.reset();
    ASSERT_EQ(bajas().size(), 2u);
    EXPECT_EQ(bajas()[1].id, 2);
}

TEST_F(MonitorServerTest, AFailingDestructorDuringATickIsShownAndTheQueueGoesOn) {
    struct Caso {
        const char* nombre;
        std::function<void()> fallo;
        const char* texto; // what the message tells
    };
    const Caso casos[] = {
        {"TSYExcepcion",
         [] { TSYExcepcion::LanzarExcepcion("Plotmill", 11, "It can not close", "~TGrafica"); },
         "It can not close"},
        {"pointer", [] { throw new TSYExcepcion("Plotmill", 11, "Thrown as a pointer", "~TGrafica"); },
         "Thrown as a pointer"},
        {"std::exception", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
    };
    fx::messages::Recorder mensajes(fx::messages::Answer::Ok);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        bajas().clear();
        mensajes.messages.clear();
        auto* falla = new DriverContado(1);
        falla->alDestruir = c.fallo;
        servidor->Destruyeme(falla, false);
        servidor->Destruyeme(new DriverContado(2), false);
        ASSERT_TRUE(esperarBajas(2));
        ASSERT_EQ(mensajes.messages.size(), 1u);
        EXPECT_NE(mensajes.messages[0].text.find(c.texto), std::string::npos) << mensajes.messages[0].text;
        EXPECT_EQ(mensajes.messages[0].kind, fx::messages::Kind::Error);
    }
}

TEST_F(MonitorServerTest, TheServerAnswersNoCommand) {
    Comando c(300);
    TValorMultiple r;
    try {
        servidor->ProgCom(&c, &r, 0, nullptr);
        FAIL() << "a command without a service went through";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 7);
        EXPECT_EQ(e.DescripcionError, "INVALID PARAMETERS: It fails parameters");
        EXPECT_EQ(e.NombreFuncion, "ProgCom");
    }
    EXPECT_EQ(servidor->GestionarEncuesta(300, &c, &r), 0);
    EXPECT_EQ(r.ObtNumArrays(), 0);
}

TEST(MonitorServerStart, WithoutTheViewersShellTheConstructionFails) {
    fxtest::TempDir vacia;
    fx::files::setProgramFolder(vacia.path().string());
    try {
        ServidorMonitores servidor(nullptr);
        FAIL() << "the server started without Lensdock.qlx";
    } catch (const TSYExcepcion& e) {
        EXPECT_EQ(e.Codigo, 12);
        EXPECT_EQ(e.NombreDll, "Lensdock.qlx");
        EXPECT_EQ(e.NombreFuncion, "Creator of SMonitors");
        EXPECT_EQ(e.DescripcionError,
                  "IT FAILS DLL: It can't acces to dll\n There is no possible continue execution\n");
        EXPECT_EQ(e.IdObj, -1);
    }
}

} // namespace
