#pragma once
// A mutex between threads that can be switched off for good: after Liberar every entry is turned away, also
// of the threads already waiting. It starts held by its creator, like the platform mutex it stands for, and a
// thread that holds it may enter again (each entry is left with Salir).

#include "platform/export.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Answers of Entrar and EntrarSinEspera.
inline constexpr int MUTEX_ENTRADO = 0;
inline constexpr int MUTEX_DESHABILITADO = 1;
inline constexpr int MUTEX_TIEMPO_AGOTADO = 2;
inline constexpr int MUTEX_DESHABILITADO_EN_ESPERA = 3;

class FX_EXPORT ObjetoMutex {
public:
    // Held by the calling thread, entry count 1, enabled.
    explicit ObjetoMutex(long espera_ms);
    virtual ~ObjetoMutex();
    ObjetoMutex(const ObjetoMutex&) = delete;
    ObjetoMutex& operator=(const ObjetoMutex&) = delete;

    // Waits without limit.
    int Entrar();
    // Waits at most the time-out given at construction.
    int EntrarSinEspera();
    // Leaves one entry. A thread that does not hold the mutex changes nothing.
    void Salir();
    // Disables the mutex; when entries remain, waits up to the time-out for their holders to leave. Answers
    // the entry count then.
    int Liberar();

    // Threads now waiting to enter (for diagnostics).
    int Esperando() const;

private:
    struct Estado;
    int entrar(bool conLimite);

    std::atomic<int32_t> entradas_{1};
    std::unique_ptr<Estado> estado_;
    int32_t espera_ms_;
    std::atomic<int32_t> habilitado_{1};
};
