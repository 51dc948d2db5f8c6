#pragma once
// One Fluxara per user. The first instance holds a lock file and listens on a local socket, both in a folder
// only the user can enter; a second instance asks it to come forward or to run the hand-over list, and ends as
// soon as the first has taken the list (it runs later). Hand-overs are serialised by a second lock, held from
// writing the list until it was taken. Every wait of the second instance is bounded, on the suite's clock.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fx::fluxara {

// The per-user runtime folder of the instance files ($XDG_RUNTIME_DIR/fluxara, else /tmp/fluxara-<uid>),
// created with mode 0700; empty (with the reason) when it is not the user's alone.
std::string carpetaInstancia(std::string* error = nullptr);
// A program's own instance folder inside it (mode 0700 too), so that another program runs beside fluxara.
std::string carpetaInstancia(std::string* error, const std::string& programa);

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
    // Serves the messages: `alzar` for each one; for a hand-over the list at `lista` is taken (moved aside), the
    // sender answered at once, and `acciones` later runs the taken copy, one list at a time; the copy is deleted
    // after its run.
    void atender(std::function<void()> alzar, std::function<void(const std::string& lista)> acciones,
                 std::string lista);
    // Gives up the lock and the socket, so that a new process can be the first instance.
    void soltar();

    // Second instance: sends the message and waits for the answer. For a hand-over, `escribir` runs under the
    // hand-over lock first and the message is sent only when it succeeded. The lock and the answer are waited
    // for at most `espera_ms`, the connection at most `esperaConexion_ms`. When a hand-over's answer does not
    // come in time, `retirar` withdraws the list: true when it did (nothing will run: a failure), false when the
    // first instance had taken it after all.
    bool avisar(Aviso aviso, const std::function<bool(std::string*)>& escribir, std::string* error = nullptr,
                int esperaConexion_ms = 10000, int espera_ms = kEsperaTraspaso_ms,
                const std::function<bool()>& retirar = nullptr);

    // The default of ESPERATRASPASO [ms]: how long a second start waits for the first instance.
    static constexpr int kEsperaTraspaso_ms = 5000;

    const std::string& rutaSocket() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fx::fluxara
