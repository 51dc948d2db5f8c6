#include "platform/instance/instancia.h"

#include "platform/clock.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fx::fluxara {

namespace {
constexpr const char* kMensajeAlzar = "RAISE\n";
constexpr const char* kMensajeAcciones = "ACTIONS\n";
constexpr const char* kRespuesta = "DONE\n";
// The longest line either side sends or takes, its newline included.
constexpr size_t kLargoMensaje = 15;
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

bool mismoUsuario(int descriptor) {
    struct ucred credenciales {};
    socklen_t largo = sizeof credenciales;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credenciales, &largo) != 0)
        return false;
    return credenciales.uid == ::getuid();
}

// A plain local socket rather than Qt Network's: that library and the eight it pulls in (Kerberos among them)
// were a tenth of every start-up.
bool direccion(const std::string& ruta, sockaddr_un& a) {
    a = {};
    a.sun_family = AF_UNIX;
    if (ruta.size() >= sizeof a.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(a.sun_path, ruta.c_str(), ruta.size() + 1);
    return true;
}

int socketLocal() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// Writes the whole of a short message to a socket whose buffer is empty; false when it cannot.
bool escribirMensaje(int fd, const char* mensaje) {
    const size_t largo = std::strlen(mensaje);
    return ::send(fd, mensaje, largo, MSG_NOSIGNAL) == static_cast<ssize_t>(largo);
}

// What has arrived on `fd` (non-blocking) into `entrada`; false once the peer closed it or it failed.
bool recibir(int fd, std::string& entrada) {
    char bloque[64];
    for (;;) {
        const ssize_t n = ::recv(fd, bloque, sizeof bloque, 0);
        if (n > 0) {
            entrada.append(bloque, static_cast<size_t>(n));
            if (entrada.size() > kLargoMensaje)
                return true; // longer than any message: the caller refuses it
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// The first line of `entrada` (with its newline), or empty while none is whole within a message's length.
std::string linea(const std::string& entrada) {
    const size_t fin = entrada.find('\n');
    return fin == std::string::npos || fin >= kLargoMensaje ? std::string() : entrada.substr(0, fin + 1);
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
    int servidor = -1; // the listening socket
    std::unique_ptr<QSocketNotifier> avisoServidor;
    struct Conexion {
        int fd = -1;
        std::string entrada;
        QSocketNotifier* aviso = nullptr;
    };
    std::map<int, Conexion> conexiones; // by descriptor
    std::function<void()> alzar;
    std::function<void(const std::string&)> acciones;
    std::string lista;               // where a second start writes its hand-over
    std::deque<std::string> tomadas; // taken lists waiting for their run
    int numeroTomadas = 0;
    bool ejecutando = false;

    // Moves the hand-over list aside, so that the next start may write its own; empty when there is none.
    std::string tomar();

    void aceptar();
    void leer(int fd);
    void cerrar(int fd);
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
    auto fallo = [&](int fd) {
        const int e = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = impl_->socket + ": " + std::strerror(e);
        return false;
    };
    sockaddr_un a;
    if (!direccion(impl_->socket, a))
        return fallo(-1);
    const int fd = socketLocal();
    if (fd < 0)
        return fallo(fd);
    // Holding the lock, any socket file left is a dead instance's.
    ::unlink(impl_->socket.c_str());
    // Only the user may connect (the folder is the user's alone too).
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::chmod(a.sun_path, 0600) != 0 ||
        ::listen(fd, 16) != 0)
        return fallo(fd);
    impl_->servidor = fd;
    return true;
}

void InstanciaUnica::atender(std::function<void()> alzar, std::function<void(const std::string&)> acciones,
                             std::string lista) {
    impl_->alzar = std::move(alzar);
    impl_->acciones = std::move(acciones);
    impl_->lista = std::move(lista);
    if (impl_->servidor < 0)
        return;
    impl_->avisoServidor = std::make_unique<QSocketNotifier>(impl_->servidor, QSocketNotifier::Read);
    QObject::connect(impl_->avisoServidor.get(), &QSocketNotifier::activated, impl_->avisoServidor.get(),
                     [impl = impl_.get()] { impl->aceptar(); });
    impl_->aceptar(); // those that came while the window was being built
}

void InstanciaUnica::Impl::aceptar() {
    while (servidor >= 0) {
        const int fd = ::accept4(servidor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none waiting (or none to take now: the next readiness tries again)
        }
        if (!mismoUsuario(fd)) {
            ::close(fd);
            continue;
        }
        Conexion& c = conexiones[fd];
        c.fd = fd;
        c.aviso = new QSocketNotifier(fd, QSocketNotifier::Read, avisoServidor.get());
        QObject::connect(c.aviso, &QSocketNotifier::activated, c.aviso, [this, fd] { leer(fd); });
        leer(fd);
    }
}

void InstanciaUnica::Impl::cerrar(int fd) {
    const auto it = conexiones.find(fd);
    if (it == conexiones.end())
        return;
    // Not deleted here: this may run inside its own notifier's signal.
    it->second.aviso->setEnabled(false);
    it->second.aviso->deleteLater();
    ::close(fd);
    conexiones.erase(it);
}

void InstanciaUnica::Impl::leer(int fd) {
    const auto it = conexiones.find(fd);
    if (it == conexiones.end())
        return;
    std::string& entrada = it->second.entrada;
    const bool abierta = recibir(fd, entrada);
    const std::string mensaje = linea(entrada);
    if (mensaje.empty()) {
        if (!abierta || entrada.size() >= kLargoMensaje)
            cerrar(fd);
        return;
    }
    it->second.aviso->setEnabled(false); // one message a connection
    if (mensaje == kMensajeAlzar) {
        if (alzar)
            alzar();
        escribirMensaje(fd, kRespuesta);
        cerrar(fd);
    } else if (mensaje == kMensajeAcciones) {
        if (alzar)
            alzar();
        // Taken and answered at once: the sender does not wait for the run, which may take long or stop at a
        // message box.
        std::string tomada = tomar();
        escribirMensaje(fd, kRespuesta);
        cerrar(fd);
        if (!tomada.empty()) {
            tomadas.push_back(std::move(tomada));
            // Not inside the socket's handler: the list may open windows and message boxes.
            QTimer::singleShot(0, avisoServidor.get(), [this] { siguienteLista(); });
        }
    } else {
        cerrar(fd);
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
    while (!impl_->conexiones.empty())
        impl_->cerrar(impl_->conexiones.begin()->first);
    impl_->avisoServidor.reset();
    if (impl_->servidor >= 0) {
        ::close(impl_->servidor);
        impl_->servidor = -1;
        ::unlink(impl_->socket.c_str());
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
    int s = -1;
    struct Soltar {
        int& fd;
        ~Soltar() {
            if (fd >= 0)
                ::close(fd);
        }
    } soltarCerrojo{cerrojo}, soltarSocket{s};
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

    // The first instance may hold its lock before it listens: the connection is tried again until it serves.
    // Never blocking: a first instance whose queue is full is tried again too.
    sockaddr_un a;
    int porque = direccion(impl_->socket, a) ? 0 : errno;
    const bool conectado = porque == 0 && esperarHasta(esperaConexion_ms, kSondeo_ms, [&] {
        if (s < 0)
            s = socketLocal();
        if (s < 0) {
            porque = errno;
            return false;
        }
        if (::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
            return true;
        porque = errno;
        ::close(s);
        s = -1;
        return false;
    });
    if (!conectado) {
        if (retirar)
            retirar();
        return fallo("the running Fluxara does not answer on " + impl_->socket + ": " + std::strerror(porque));
    }
    escribirMensaje(s, aviso == Aviso::Alzar ? kMensajeAlzar : kMensajeAcciones);
    std::string entrada;
    bool cortada = false;
    auto leido = [&] {
        if (!cortada && linea(entrada).empty())
            cortada = !recibir(s, entrada) || entrada.size() >= kLargoMensaje;
        return !linea(entrada).empty() || cortada;
    };
    const bool respondida =
        esperarHasta(espera_ms, 0, leido, [&](QObject& contexto, const std::function<void()>& avisado) {
            auto* n = new QSocketNotifier(s, QSocketNotifier::Read, &contexto);
            QObject::connect(n, &QSocketNotifier::activated, &contexto, avisado);
        });
    if (const std::string respuesta = linea(entrada); !respuesta.empty())
        return respuesta == kRespuesta;
    if (respondida)
        return fallo("the running Fluxara closed the connection before answering");
    if (aviso == Aviso::Acciones && retirar && !retirar())
        return true; // taken all the same, just now
    return fallo(std::string(aviso == Aviso::Acciones ? "the running Fluxara did not take the hand-over"
                                                       : "the running Fluxara did not answer") +
                 plazo + "; it may be stopped or busy");
}

} // namespace fx::fluxara
