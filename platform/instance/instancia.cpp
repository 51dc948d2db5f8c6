#include "platform/instance/instancia.h"

#include "platform/clock.h"

#include <QByteArray>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fx::fluxara {

namespace {
constexpr const char* kMensajeAlzar = "RAISE\n";
constexpr const char* kMensajeAcciones = "ACTIONS\n";
constexpr const char* kRespuesta = "DONE\n";
constexpr qsizetype kLargoMensaje = 16;
// How often a second start tries again for the hand-over lock and the connection [ms].
constexpr int kSondeo_ms = 20;

bool carpetaPrivada(const std::string& carpeta, std::string* error) {
    if (::mkdir(carpeta.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = carpeta + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(carpeta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        if (error)
            *error = carpeta + " is not a folder of this user alone";
        return false;
    }
    return true;
}

int abrirCerrojo(const std::string& ruta) {
    return ::open(ruta.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Waits on the thread's event loop until `listo` answers true, at most `espera_ms` on the suite's clock. `listo`
// is asked again every `sondeo_ms` (for what no signal announces) and whenever `avisado` is called; `conectar`
// connects signals to it with `contexto` as their context, so that they end with the wait. False when the time
// ran out first.
using Conectar = std::function<void(QObject& contexto, const std::function<void()>& avisado)>;
bool esperarHasta(int espera_ms, int sondeo_ms, const std::function<bool()>& listo, const Conectar& conectar = {}) {
    if (listo())
        return true;
    QObject contexto;
    QEventLoop bucle;
    bool hecho = false, vencido = false;
    auto mirar = [&] {
        if (!hecho && !vencido && listo()) {
            hecho = true;
            bucle.quit();
        }
    };
    fx::Timer plazo;
    plazo.setSingleShot(true);
    plazo.onTimeout([&] {
        vencido = true;
        bucle.quit();
    });
    fx::Timer sondeo;
    sondeo.onTimeout(mirar);
    plazo.start(std::max(espera_ms, 0));
    if (sondeo_ms > 0)
        sondeo.start(sondeo_ms);
    if (conectar)
        conectar(contexto, mirar);
    while (!hecho && !vencido)
        bucle.exec();
    return hecho;
}

bool mismoUsuario(qintptr descriptor) {
    struct ucred credenciales {};
    socklen_t largo = sizeof credenciales;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credenciales, &largo) != 0)
        return false;
    return credenciales.uid == ::getuid();
}
} // namespace

std::string carpetaInstancia(std::string* error) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/') {
        std::string carpeta = std::string(xdg) + "/fluxara";
        if (carpetaPrivada(carpeta, error))
            return carpeta;
    }
    std::string carpeta = "/tmp/fluxara-" + std::to_string(::getuid());
    if (carpetaPrivada(carpeta, error))
        return carpeta;
    return {};
}

std::string carpetaInstancia(std::string* error, const std::string& programa) {
    const std::string base = carpetaInstancia(error);
    if (base.empty())
        return {};
    std::string carpeta = base + "/" + programa;
    return carpetaPrivada(carpeta, error) ? carpeta : std::string();
}

struct InstanciaUnica::Impl {
    std::string carpeta;
    std::string socket;
    int cerrojo = -1;
    std::unique_ptr<QLocalServer> servidor;
    std::function<void()> alzar;
    std::function<void(const std::string&)> acciones;
    std::string lista;               // where a second start writes its hand-over
    std::deque<std::string> tomadas; // taken lists waiting for their run
    int numeroTomadas = 0;
    bool ejecutando = false;

    // Moves the hand-over list aside, so that the next start may write its own; empty when there is none.
    std::string tomar();

    void aceptar();
    void leer(QLocalSocket* s);
    void siguienteLista();
};

InstanciaUnica::InstanciaUnica(std::string carpeta) : impl_(std::make_unique<Impl>()) {
    impl_->carpeta = std::move(carpeta);
    impl_->socket = impl_->carpeta + "/fluxara.sock";
    int fd = abrirCerrojo(impl_->carpeta + "/fluxara.lock");
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        impl_->cerrojo = fd;
    else if (fd >= 0)
        ::close(fd);
}

InstanciaUnica::~InstanciaUnica() { soltar(); }

bool InstanciaUnica::primera() const { return impl_->cerrojo >= 0; }

const std::string& InstanciaUnica::rutaSocket() const { return impl_->socket; }

bool InstanciaUnica::escuchar(std::string* error) {
    if (!primera())
        return false;
    // Holding the lock, any socket file left is a dead instance's.
    QLocalServer::removeServer(QString::fromStdString(impl_->socket));
    impl_->servidor = std::make_unique<QLocalServer>();
    impl_->servidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!impl_->servidor->listen(QString::fromStdString(impl_->socket))) {
        if (error)
            *error = impl_->socket + ": " + impl_->servidor->errorString().toStdString();
        impl_->servidor.reset();
        return false;
    }
    return true;
}

void InstanciaUnica::atender(std::function<void()> alzar, std::function<void(const std::string&)> acciones,
                             std::string lista) {
    impl_->alzar = std::move(alzar);
    impl_->acciones = std::move(acciones);
    impl_->lista = std::move(lista);
    if (!impl_->servidor)
        return;
    QObject::connect(impl_->servidor.get(), &QLocalServer::newConnection, impl_->servidor.get(),
                     [impl = impl_.get()] { impl->aceptar(); });
    impl_->aceptar(); // those that came while the window was being built
}

void InstanciaUnica::Impl::aceptar() {
    while (servidor && servidor->hasPendingConnections()) {
        QLocalSocket* s = servidor->nextPendingConnection();
        if (!mismoUsuario(s->socketDescriptor())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] { leer(s); });
        leer(s);
    }
}

void InstanciaUnica::Impl::leer(QLocalSocket* s) {
    if (!s->canReadLine()) {
        if (s->bytesAvailable() > kLargoMensaje)
            s->abort();
        return;
    }
    QByteArray mensaje = s->readLine(kLargoMensaje);
    QObject::disconnect(s, &QLocalSocket::readyRead, nullptr, nullptr);
    if (mensaje == kMensajeAlzar) {
        if (alzar)
            alzar();
        s->write(kRespuesta);
        s->disconnectFromServer();
    } else if (mensaje == kMensajeAcciones) {
        if (alzar)
            alzar();
        // Taken and answered at once: the sender does not wait for the run, which may take long or stop at a
        // message box.
        std::string tomada = tomar();
        s->write(kRespuesta);
        s->disconnectFromServer();
        if (!tomada.empty()) {
            tomadas.push_back(std::move(tomada));
            // Not inside the socket's handler: the list may open windows and message boxes.
            QTimer::singleShot(0, servidor.get(), [this] { siguienteLista(); });
        }
    } else {
        s->abort();
    }
}

std::string InstanciaUnica::Impl::tomar() {
    if (lista.empty())
        return {};
    const std::string tomada =
        lista + ".taken-" + std::to_string(::getpid()) + "-" + std::to_string(++numeroTomadas);
    if (::rename(lista.c_str(), tomada.c_str()) != 0)
        return {}; // none written, or the sender withdrew it
    return tomada;
}

void InstanciaUnica::Impl::siguienteLista() {
    if (ejecutando)
        return;
    while (!tomadas.empty()) {
        const std::string tomada = tomadas.front();
        tomadas.pop_front();
        ejecutando = true;
        if (acciones)
            acciones(tomada);
        ejecutando = false;
        ::unlink(tomada.c_str());
    }
}

void InstanciaUnica::soltar() {
    if (impl_->servidor) {
        impl_->servidor->close();
        impl_->servidor.reset();
    }
    if (impl_->cerrojo >= 0) {
        ::close(impl_->cerrojo);
        impl_->cerrojo = -1;
    }
}

bool InstanciaUnica::avisar(Aviso aviso, const std::function<bool(std::string*)>& escribir, std::string* error,
                            int esperaConexion_ms, int espera_ms, const std::function<bool()>& retirar) {
    auto fallo = [&](std::string porque) {
        if (error)
            *error = std::move(porque);
        return false;
    };
    const std::string plazo = " within " + std::to_string(espera_ms) + " ms";
    int cerrojo = -1;
    struct Soltar {
        int& fd;
        ~Soltar() {
            if (fd >= 0)
                ::close(fd);
        }
    } soltarCerrojo{cerrojo};
    if (aviso == Aviso::Acciones) {
        cerrojo = abrirCerrojo(impl_->carpeta + "/handover.lock");
        if (cerrojo < 0)
            return fallo("cannot open the hand-over lock in " + impl_->carpeta);
        // A start whose first instance does not answer holds it until its own wait ends.
        if (!esperarHasta(espera_ms, kSondeo_ms, [&] { return ::flock(cerrojo, LOCK_EX | LOCK_NB) == 0; }))
            return fallo("another start is still handing over to the running Fluxara, and did not finish" + plazo);
        if (escribir && !escribir(error))
            return false;
    }

    QLocalSocket s;
    const QString nombre = QString::fromStdString(impl_->socket);
    // The first instance may hold its lock before it listens: the connection is tried again until it serves.
    const bool conectado = esperarHasta(
        esperaConexion_ms, kSondeo_ms,
        [&] {
            if (s.state() == QLocalSocket::UnconnectedState)
                s.connectToServer(nombre);
            return s.state() == QLocalSocket::ConnectedState;
        },
        [&](QObject& contexto, const std::function<void()>& avisado) {
            QObject::connect(&s, &QLocalSocket::connected, &contexto, avisado);
        });
    if (!conectado) {
        if (retirar)
            retirar();
        return fallo("the running Fluxara does not answer on " + impl_->socket + ": " + s.errorString().toStdString());
    }
    s.write(aviso == Aviso::Alzar ? kMensajeAlzar : kMensajeAcciones);
    s.flush();
    bool cortada = false;
    const bool respondida = esperarHasta(
        espera_ms, 0,
        [&] { return s.canReadLine() || cortada; },
        [&](QObject& contexto, const std::function<void()>& avisado) {
            QObject::connect(&s, &QLocalSocket::readyRead, &contexto, avisado);
            QObject::connect(&s, &QLocalSocket::disconnected, &contexto, [&cortada, avisado] {
                cortada = true;
                avisado();
            });
        });
    if (s.canReadLine())
        return s.readLine(kLargoMensaje) == kRespuesta;
    if (respondida)
        return fallo("the running Fluxara closed the connection before answering");
    if (aviso == Aviso::Acciones && retirar && !retirar())
        return true; // taken all the same, just now
    return fallo(std::string(aviso == Aviso::Acciones ? "the running Fluxara did not take the hand-over"
                                                       : "the running Fluxara did not answer") +
                 plazo + "; it may be stopped or busy");
}

} // namespace fx::fluxara
