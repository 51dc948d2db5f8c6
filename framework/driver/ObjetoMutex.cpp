#include "framework/driver/ObjetoMutex.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

// A thread-owned, recursive mutex with a timed wait, built on a condition variable so that the waiters can be
// counted and Liberar can stop waiting as soon as the last holder leaves.
struct ObjetoMutex::Estado {
    std::mutex mutex;
    std::condition_variable cambio;
    std::thread::id dueno;
    int entradasDueno = 0; // nested entries of the owner
    int esperando = 0;
};

ObjetoMutex::ObjetoMutex(long espera_ms)
    : estado_(std::make_unique<Estado>()),
      espera_ms_(espera_ms < 0 ? 0 : static_cast<int32_t>(std::min<long>(espera_ms, INT32_MAX)))
{
    estado_->dueno = std::this_thread::get_id();
    estado_->entradasDueno = 1;
}

ObjetoMutex::~ObjetoMutex() = default;

int ObjetoMutex::Entrar()
{
    return entrar(false);
}

int ObjetoMutex::EntrarSinEspera()
{
    return entrar(true);
}

int ObjetoMutex::entrar(bool conLimite)
{
    if (!habilitado_.load())
        return MUTEX_DESHABILITADO;
    Estado& e = *estado_;
    std::unique_lock lock(e.mutex);
    const auto yo = std::this_thread::get_id();
    if (e.dueno != yo) {
        auto libre = [&] { return e.entradasDueno == 0; };
        ++e.esperando;
        bool obtenido = true;
        if (conLimite)
            obtenido = e.cambio.wait_for(lock, std::chrono::milliseconds(espera_ms_), libre);
        else
            e.cambio.wait(lock, libre);
        --e.esperando;
        if (!obtenido)
            return MUTEX_TIEMPO_AGOTADO;
        e.dueno = yo;
    }
    if (!habilitado_.load()) {
        // Turned away after the wait: leave the mutex as it was.
        if (e.entradasDueno == 0) {
            e.dueno = std::thread::id();
            e.cambio.notify_all();
        }
        return MUTEX_DESHABILITADO_EN_ESPERA;
    }
    ++e.entradasDueno;
    ++entradas_;
    return MUTEX_ENTRADO;
}

void ObjetoMutex::Salir()
{
    Estado& e = *estado_;
    std::lock_guard lock(e.mutex);
    if (e.dueno != std::this_thread::get_id() || e.entradasDueno == 0)
        return;
    --entradas_;
    if (--e.entradasDueno == 0) {
        e.dueno = std::thread::id();
        e.cambio.notify_all();
    }
}

int ObjetoMutex::Liberar()
{
    habilitado_.store(0);
    Estado& e = *estado_;
    std::unique_lock lock(e.mutex);
    if (entradas_.load() != 0)
        e.cambio.wait_for(lock, std::chrono::milliseconds(espera_ms_), [&] { return entradas_.load() == 0; });
    return entradas_.load();
}

int ObjetoMutex::Esperando() const
{
    std::lock_guard lock(estado_->mutex);
    return estado_->esperando;
}
