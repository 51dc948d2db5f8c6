// What the framework does across threads: dropping references, issuing handles and the mutex. Also built with
// ThreadSanitizer.
#include "tests/framework/driver/prueba.h"

#include "framework/driver/ObjetoMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <vector>

namespace {

// Both threads drop one reference each, released together.
TEST(ObjGenHilos, OfTwoThreadsDroppingTheLastTwoReferencesExactlyOneGetsTrue)
{
    for (int vuelta = 0; vuelta < 200; ++vuelta) {
        auto* o = new DrivPrueba;
        o->IncRef();
        std::atomic<bool> salida{false};
        auto soltar = [&] {
            while (!salida.load())
                std::this_thread::yield();
            return o->DecRef();
        };
        auto a = std::async(std::launch::async, soltar);
        auto b = std::async(std::launch::async, soltar);
        salida = true;
        const bool ra = a.get();
        const bool rb = b.get();
        ASSERT_NE(ra, rb) << "round " << vuelta;
        delete o;
    }
}

TEST(ObjGenHilos, HandlesIssuedOnSeveralThreadsAreUnique)
{
    constexpr int kHilos = 4;
    constexpr int kObjetos = 500;
    std::vector<std::vector<int32_t>> vistos(kHilos);
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h)
        hilos.emplace_back([&, h] {
            std::vector<std::unique_ptr<DrivPrueba>> vivos;
            for (int i = 0; i < kObjetos; ++i) {
                vivos.push_back(std::make_unique<DrivPrueba>());
                vistos[h].push_back(vivos.back()->handle());
                EXPECT_EQ(ObjGen::fromHandle(vivos.back()->handle()), vivos.back().get());
            }
        });
    for (auto& t : hilos)
        t.join();
    std::set<int32_t> todos;
    for (const auto& v : vistos)
        todos.insert(v.begin(), v.end());
    EXPECT_EQ(todos.size(), size_t(kHilos * kObjetos));
}

// A time-out long enough that a wait where none is due would show as a hung test.
constexpr long kSinFin_ms = 600000;

TEST(ObjetoMutex, EntrarAfterLiberarAnswersAtOnce)
{
    ObjetoMutex m(kSinFin_ms);
    m.Salir();
    EXPECT_EQ(m.Liberar(), 0); // nobody holds it: no wait
    EXPECT_EQ(m.Entrar(), MUTEX_DESHABILITADO);
    EXPECT_EQ(m.EntrarSinEspera(), MUTEX_DESHABILITADO);
    EXPECT_EQ(std::async(std::launch::async, [&] { return m.Entrar(); }).get(), MUTEX_DESHABILITADO);
}

TEST(ObjetoMutex, TheCreatorHoldsItUntilItLeaves)
{
    ObjetoMutex m(50);
    EXPECT_EQ(std::async(std::launch::async, [&] { return m.EntrarSinEspera(); }).get(), MUTEX_TIEMPO_AGOTADO);

    // The holder may enter again; each entry is left on its own.
    EXPECT_EQ(m.Entrar(), MUTEX_ENTRADO);
    m.Salir();
    EXPECT_EQ(std::async(std::launch::async, [&] { return m.EntrarSinEspera(); }).get(), MUTEX_TIEMPO_AGOTADO);

    // Leaving is the holder's alone.
    std::async(std::launch::async, [&] { m.Salir(); }).get();
    EXPECT_EQ(std::async(std::launch::async, [&] { return m.EntrarSinEspera(); }).get(), MUTEX_TIEMPO_AGOTADO);

    m.Salir();
    EXPECT_EQ(std::async(std::launch::async,
                         [&] {
                             const int r = m.Entrar();
                             m.Salir();
                             return r;
                         })
                  .get(),
              MUTEX_ENTRADO);
    EXPECT_EQ(m.Liberar(), 0);
}

TEST(ObjetoMutex, LiberarTurnsAwayAThreadAlreadyWaiting)
{
    ObjetoMutex m(20);
    auto esperando = std::async(std::launch::async, [&] { return m.Entrar(); });
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m.Esperando() == 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::yield();
    ASSERT_EQ(m.Esperando(), 1);

    EXPECT_EQ(m.Liberar(), 1); // the creator still holds it: waits out the time-out
    m.Salir();
    EXPECT_EQ(esperando.get(), MUTEX_DESHABILITADO_EN_ESPERA);
    EXPECT_EQ(m.Entrar(), MUTEX_DESHABILITADO);
}

TEST(ObjetoMutex, LiberarWaitsForTheHolderToLeave)
{
    ObjetoMutex m(kSinFin_ms);
    std::promise<void> dentro;
    std::promise<void> salir;
    m.Salir();
    auto holder = std::async(std::launch::async, [&] {
        const int r = m.Entrar();
        dentro.set_value();
        salir.get_future().wait();
        m.Salir();
        return r;
    });
    dentro.get_future().wait();
    auto liberar = std::async(std::launch::async, [&] { return m.Liberar(); });
    salir.set_value();
    EXPECT_EQ(holder.get(), MUTEX_ENTRADO);
    EXPECT_EQ(liberar.get(), 0); // answered when the holder left, well before the time-out
}

} // namespace
