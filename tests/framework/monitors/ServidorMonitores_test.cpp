/*
 * Checks when and in what order ServidorMonitores deletes the objects handed to Destruyeme: one
 * per period T from a queue, or at once if the second argument is true. Each DriverContado writes
 * its id and the clock's time to the shared bajas log from its destructor, and the tests compare
 * that log with the expected pairs. The fixture moves a manual clock, so times are exact to the
 * millisecond; one test runs on the real event loop and checks order alone. The last tests cover
 * commands the server does not serve and a start that fails.
 */
#include "framework/monitors/ServidorMonitores.h"

#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/clock.h"
#include "tests/framework/monitors/DriverContado.h"
#include "tests/support/fxtest.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using fxtest::bajas;
using fxtest::DriverContado;

constexpr int64_t T = ServidorMonitores::kPeriodo_ms;

// The destructions so far as (id, time [ms]) pairs.
std::vector<std::pair<int, int64_t>> registro() {
    std::vector<std::pair<int, int64_t>> r;
    for (const auto& b : bajas())
        r.emplace_back(b.id, b.cuando_ms);
    return r;
}

using Registro = std::vector<std::pair<int, int64_t>>;

// The server on the manual clock, which starts at 0.
class MonitorServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is a static shared by the tests of this program, so entries of an earlier test
        // must go first.
        bajas().clear();
        // Must come before the server is built: its constructor throws if it can not load
        // Lensdock.qlx, as the last test shows.
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        servidor = std::make_unique<ServidorMonitores>(nullptr);
    }
    void TearDown() override { servidor.reset(); }

    // Declared before the server so that it is built first and destroyed last; objects deleted
    // with the server still ask the clock for the time.
    fx::clock::Manual reloj;
    std::unique_ptr<ServidorMonitores> servidor;
};

TEST_F(MonitorServerTest, DeletesAQueuedObjectOnePeriodLater) {
    reloj.advance(1234);
    servidor->Destruyeme(new DriverContado(1), false);
    EXPECT_EQ(reloj.nextDue_ms(), 1234 + T);
    // Stops one millisecond short of the due time to show that nothing is deleted early.
    reloj.advance(T - 1);
    EXPECT_TRUE(bajas().empty());
    reloj.advance(1);
    EXPECT_EQ(registro(), (Registro{{1, 1234 + T}}));
    EXPECT_EQ(reloj.armed(), 0u); // idle again
}

TEST_F(MonitorServerTest, DeletesOnePerPeriodInQueueOrder) {
    for (int id : {1, 2, 3})
        servidor->Destruyeme(new DriverContado(id), false);
    // Far more time than three deletions need, so a surplus tick or a timer left running would
    // show up below.
    reloj.advance(10 * T);
    EXPECT_EQ(registro(), (Registro{{1, T}, {2, 2 * T}, {3, 3 * T}}));
    EXPECT_EQ(reloj.armed(), 0u);
}

TEST_F(MonitorServerTest, AnObjectQueuedWhileAnotherWaitsDoesNotRestartThePeriod) {
    servidor->Destruyeme(new DriverContado(1), false);
    reloj.advance(3000);
    servidor->Destruyeme(new DriverContado(2), false);
    // Still T, not 3000 + T: the second object joins the queue without touching the timer already
    // running.
    EXPECT_EQ(reloj.nextDue_ms(), T);
    EXPECT_EQ(reloj.armed(), 1u);
    reloj.advance(10 * T);
    // The period after each deletion starts at the deletion.
    EXPECT_EQ(registro(), (Registro{{1, T}, {2, 2 * T}}));
}

TEST_F(MonitorServerTest, ImmediateDeletionHappensBeforeTheCallReturnsAndLeavesTheQueue) {
    servidor->Destruyeme(new DriverContado(1), false);
    reloj.advance(2000);
    servidor->Destruyeme(new DriverContado(2), true);
    EXPECT_EQ(registro(), (Registro{{2, 2000}}));
    // The immediate deletion at 2000 neither used up nor moved the turn of object 1, which stays
    // due at T.
    EXPECT_EQ(reloj.nextDue_ms(), T);
    reloj.advance(10 * T);
    EXPECT_EQ(registro(), (Registro{{2, 2000}, {1, T}}));
}

TEST_F(MonitorServerTest, NullEntriesAreAcceptedAndTakeATurn) {
    servidor->Destruyeme(nullptr, true);
    EXPECT_EQ(reloj.armed(), 0u);
    servidor->Destruyeme(nullptr, false);
    servidor->Destruyeme(new DriverContado(1), false);
    reloj.advance(10 * T);
    // The queued null uses up the tick at T, so the object behind it goes at 2 * T. The immediate
    // null above did not even arm the timer.
    EXPECT_EQ(registro(), (Registro{{1, 2 * T}}));
}

TEST_F(MonitorServerTest, DestructionDeletesTheQueueInOrderAndNoTickFollows) {
    for (int id : {1, 2, 3})
        servidor->Destruyeme(new DriverContado(id), false);
    reloj.advance(T + 2000);
    servidor.reset();
    // Object 1 went by its tick at T. The other two went when the server was destroyed, both at T
    // + 2000 and still in queue order.
    EXPECT_EQ(registro(), (Registro{{1, T}, {2, T + 2000}, {3, T + 2000}}));
    EXPECT_EQ(reloj.armed(), 0u);

    // A new server starts idle, and its first period starts with its first object.
    reloj.advance(10 * T);
    EXPECT_EQ(bajas().size(), 3u);
    servidor = std::make_unique<ServidorMonitores>(nullptr);
    servidor->Destruyeme(new DriverContado(4), false);
    reloj.advance(10 * T);
    // The clock stood at T + 2000 and moved on 10 * T before the object was queued, at 11 * T +
    // 2000; one period later is 12 * T + 2000.
    EXPECT_EQ(registro().back(), (std::pair<int, int64_t>{4, 12 * T + 2000}));
}

TEST_F(MonitorServerTest, ADestructorMayHandOverOtherObjectsDuringATick) {
    auto* primero = new DriverContado(1);
    ServidorMonitores* s = servidor.get();
    primero->alDestruir = [s] {
        s->Destruyeme(new DriverContado(2), true);
        s->Destruyeme(new DriverContado(3), false);
    };
    servidor->Destruyeme(primero, false);
    reloj.advance(10 * T);
    // Object 2 is deleted inside the destructor of object 1, so both carry the time T; 1 comes
    // first because it logs itself before running alDestruir. Object 3 was only queued and waits
    // for the next period.
    EXPECT_EQ(registro(), (Registro{{1, T}, {2, T}, {3, 2 * T}}));
}

TEST_F(MonitorServerTest, ADestructorMayHandOverObjectsWhileTheServerFlushes) {
    // The lambda needs this raw pointer: unique_ptr::reset sets itself to null before it deletes,
    // so servidor.get() would give null while the server flushes its queue.
    ServidorMonitores* s = servidor.get();
    auto* primero = new DriverContado(1);
    primero->alDestruir = [s] { s->Destruyeme(new DriverContado(2), false); };
    servidor->Destruyeme(primero, false);
    servidor.reset();
    // Object 2 joined the queue during the flush and is still deleted by it, at the same time 0,
    // instead of being leaked.
    EXPECT_EQ(registro(), (Registro{{1, 0}, {2, 0}}));
    EXPECT_EQ(reloj.armed(), 0u);
}

TEST_F(MonitorServerTest, AFailingDestructorDuringATickIsShownAndTheQueueGoesOn) {
    struct Caso {
        const char* nombre;
        std::function<void()> fallo;
        const char* texto; // what the message tells
    };
    // Covers the three forms a failure can take here: the suite's exception thrown by value, the
    // same thrown as a pointer, and a standard exception.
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
        // The clock is not set back between cases, so the expected times count from here.
        const int64_t t0 = reloj.now_ms();
        auto* falla = new DriverContado(1);
        falla->alDestruir = c.fallo;
        servidor->Destruyeme(falla, false);
        servidor->Destruyeme(new DriverContado(2), false);
        reloj.advance(10 * T);
        // The failing object is in the log because it registers itself before it throws. The next
        // one follows exactly one period later, as after a normal deletion.
        EXPECT_EQ(registro(), (Registro{{1, t0 + T}, {2, t0 + 2 * T}}));
        ASSERT_EQ(mensajes.messages.size(), 1u);
        EXPECT_NE(mensajes.messages[0].text.find(c.texto), std::string::npos) << mensajes.messages[0].text;
        EXPECT_EQ(mensajes.messages[0].kind, fx::messages::Kind::Error);
    }
}

// The one run on real time, with the period shortened: order only.
TEST(MonitorServerRealTime, DeletesInQueueOrderFromTheEventLoop) {
    bajas().clear();
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    // The scale shortens the period of 5000 ms to 5000 * 0.002 = 10 ms.
    fx::Timer::setScale(0.002); // 10 ms
    auto servidor = std::make_unique<ServidorMonitores>(nullptr);
    for (int id : {1, 2, 3})
        servidor->Destruyeme(new DriverContado(id), false);
    EXPECT_TRUE(bajas().empty());
    // Runs the event loop until the third deletion; the 60 seconds are only a limit for a hung
    // run.
    EXPECT_TRUE(QTest::qWaitFor([] { return bajas().size() >= 3; }, 60000));
    servidor.reset();
    // Put back before the ASSERT, which would leave the test on failure and keep the short periods
    // for later tests.
    fx::Timer::setScale(1.0);
    ASSERT_EQ(bajas().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bajas()[i].id, i + 1);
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
    // Unlike ProgCom, which throws, this entry point answers 0 and adds nothing to the results.
    EXPECT_EQ(servidor->GestionarEncuesta(300, &c, &r), 0);
    EXPECT_EQ(r.ObtNumArrays(), 0);
}

// Does not use the fixture, whose SetUp would already have built a server from the good folder.
// The program folder stays on the temporary one afterwards, so a test that builds a server has to
// set it first, as the others do.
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
