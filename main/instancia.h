#pragma once
// One Fluxara per user. The first instance holds a lock file and listens on a local socket, both in a folder
// only the user can enter; a second instance asks it to come forward or to run the hand-over list, and waits
// until it has. Hand-overs are serialised by a second lock, held from writing the list until it has run.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fx::fluxara {

// The per-user runtime folder of the instance files ($XDG_RUNTIME_DIR/fluxara, else /tmp/fluxara-<uid>),
// created with mode 0700; empty (with the reason) when it is not the user's alone.
std::string carpetaInstancia(std::string* error = nullptr);

class InstanciaUnica {
public:
    enum class Aviso { Alzar, Acciones };

    // Takes the instance lock in `carpeta` when it can (no Qt object is needed yet).
    explicit InstanciaUnica(std::string carpeta);
    ~InstanciaUnica();
    InstanciaUnica(const InstanciaUnica&) = delete;
    InstanciaUnica& operator=(const InstanciaUnica&) = delete;

    // True when this process holds the instance lock.
    bool primera() const;

    // First instance (needs the application object): listens. Messages wait until atender().
    bool escuchar(std::string* error = nullptr);
    // Serves the messages: `alzar` for each one, then `acciones` for a hand-over (one list at a time; the
    // sender is answered when it has run).
    void atender(std::function<void()> alzar, std::function<void()> acciones);
    // Gives up the lock and the socket, so that a new process can be the first instance.
    void soltar();

    // Second instance: sends the message and waits for the answer. For a hand-over, `escribir` runs under the
    // hand-over lock first and the message is sent only when it succeeded.
    bool avisar(Aviso aviso, const std::function<bool(std::string*)>& escribir, std::string* error = nullptr,
                int esperaConexion_ms = 10000);

    const std::string& rutaSocket() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A second instance's whole part: raise the first one (no arguments), or hand the arguments over, made
// absolute from `carpetaTrabajo`, in the list at `destino`. The process's exit code: 0 on success.
int entregarASegundaInstancia(InstanciaUnica& instancia, const std::vector<std::string>& argumentos,
                              const std::string& carpetaTrabajo, const std::string& destino);

} // namespace fx::fluxara
