#include "main/instancia.h"

#include "main/traspaso.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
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

struct InstanciaUnica::Impl {
    std::string carpeta;
    std::string socket;
    int cerrojo = -1;
    std::unique_ptr<QLocalServer> servidor;
    std::function<void()> alzar;
    std::function<void()> acciones;
    std::deque<QPointer<QLocalSocket>> listas; // senders of hand-overs waiting for their list to run
    bool ejecutando = false;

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

void InstanciaUnica::atender(std::function<void()> alzar, std::function<void()> acciones) {
    impl_->alzar = std::move(alzar);
    impl_->acciones = std::move(acciones);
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
        listas.emplace_back(s);
        // Not inside the socket's handler: the list may open windows and message boxes.
        QTimer::singleShot(0, servidor.get(), [this] { siguienteLista(); });
    } else {
        s->abort();
    }
}

void InstanciaUnica::Impl::siguienteLista() {
    if (ejecutando)
        return;
    while (!listas.empty()) {
        QPointer<QLocalSocket> s = listas.front();
        listas.pop_front();
        ejecutando = true;
        if (acciones)
            acciones();
        ejecutando = false;
        if (s) {
            s->write(kRespuesta);
            s->disconnectFromServer();
        }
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
                            int esperaConexion_ms) {
    auto fallo = [&](std::string porque) {
        if (error)
            *error = std::move(porque);
        return false;
    };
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
        if (cerrojo < 0 || ::flock(cerrojo, LOCK_EX) != 0)
            return fallo("cannot take the hand-over lock in " + impl_->carpeta);
        if (escribir && !escribir(error))
            return false;
    }

    QLocalSocket s;
    QDeadlineTimer plazo(esperaConexion_ms);
    for (;;) {
        s.connectToServer(QString::fromStdString(impl_->socket));
        if (s.waitForConnected(static_cast<int>(std::max<qint64>(plazo.remainingTime(), 0))))
            break;
        if (plazo.hasExpired())
            return fallo("the running Fluxara does not answer on " + impl_->socket + ": " +
                         s.errorString().toStdString());
        // The first instance holds its lock but is not listening yet.
        QThread::msleep(20);
    }
    s.write(aviso == Aviso::Alzar ? kMensajeAlzar : kMensajeAcciones);
    if (!s.waitForBytesWritten(esperaConexion_ms))
        return fallo("cannot send to the running Fluxara: " + s.errorString().toStdString());
    // The answer comes once the list has run, however long that takes.
    while (!s.canReadLine()) {
        if (!s.waitForReadyRead(-1))
            return fallo("the running Fluxara closed the connection before answering");
    }
    return s.readLine(kLargoMensaje) == kRespuesta;
}

int entregarASegundaInstancia(InstanciaUnica& instancia, const std::vector<std::string>& argumentos,
                              const std::string& carpetaTrabajo, const std::string& destino) {
    std::string error;
    bool hecho;
    if (argumentos.empty()) {
        hecho = instancia.avisar(InstanciaUnica::Aviso::Alzar, nullptr, &error);
    } else {
        const std::vector<std::string> absolutos = absolutizar(argumentos, carpetaTrabajo);
        hecho = instancia.avisar(
            InstanciaUnica::Aviso::Acciones,
            [&](std::string* e) { return escribirTraspaso(absolutos, destino, e); }, &error);
    }
    if (!hecho) {
        std::fprintf(stderr, "fluxara: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace fx::fluxara
