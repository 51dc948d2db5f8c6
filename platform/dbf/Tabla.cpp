#include "platform/dbf/Tabla.h"

#include "platform/files.h"

#include <shapefil.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace fx::dbf {

namespace fs = std::filesystem;

namespace {

// Readers show the header's date as the table's last update: the day it is written (shapelib's own is fixed).
void fecharHoy(DBFHandle h) {
    const std::time_t ahora = std::time(nullptr);
    std::tm hoy{};
    if (localtime_r(&ahora, &hoy) != nullptr) DBFSetLastModifiedDate(h, hoy.tm_year, hoy.tm_mon + 1, hoy.tm_mday);
}

std::string razonDe(int err) { return std::strerror(err != 0 ? err : EIO); }

// The system's reason at the end of a NewFile error ("cannot write PATH: No space left on device").
std::string razon(const std::string& error) {
    const size_t dos = error.rfind(": ");
    return dos == std::string::npos ? error : error.substr(dos + 2);
}

// shapelib reaches the table only through these: every stream it opens is the one file beside the target that
// replaces it once whole (or, for a table only read so far, its bytes in memory), and the first write error is
// kept, since shapelib itself drops the result of its flushes, seeks and close.
struct Flujo {
    std::FILE* f = nullptr;
    int* fallo = nullptr; // errno of the first failed write
};

thread_local int g_descriptor = -1;                // the file shapelib is about to open
thread_local const std::string* g_memoria = nullptr; // else the bytes it is about to read
thread_local int* g_fallo = nullptr;

void anotar(Flujo* s) {
    if (*s->fallo == 0) *s->fallo = errno != 0 ? errno : EIO;
}

bool esTabla(const char* nombre) {
    const size_t n = std::strlen(nombre);
    return n >= 4 && strcasecmp(nombre + n - 4, ".dbf") == 0;
}

SAFile abrirFlujo(const char* nombre, const char*) {
    // A code page file beside it is neither read nor written.
    if ((g_descriptor < 0 && g_memoria == nullptr) || !esTabla(nombre)) return nullptr;
    if (g_memoria != nullptr) {
        std::FILE* f = g_memoria->empty()
                           ? nullptr
                           : ::fmemopen(const_cast<char*>(g_memoria->data()), g_memoria->size(), "rb");
        return f ? reinterpret_cast<SAFile>(new Flujo{f, g_fallo}) : nullptr;
    }
    const int fd = ::dup(g_descriptor);
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "r+b") : nullptr;
    if (f == nullptr) {
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    std::fseek(f, 0, SEEK_SET);
    return reinterpret_cast<SAFile>(new Flujo{f, g_fallo});
}

SAOffset leerFlujo(void* p, SAOffset tam, SAOffset n, SAFile a) {
    return std::fread(p, tam, n, reinterpret_cast<Flujo*>(a)->f);
}

SAOffset escribirFlujo(void* p, SAOffset tam, SAOffset n, SAFile a) {
    auto* s = reinterpret_cast<Flujo*>(a);
    errno = 0;
    const SAOffset hecho = std::fwrite(p, tam, n, s->f);
    if (hecho != n) anotar(s);
    return hecho;
}

// A seek writes out what the stream holds: a full disk shows here first.
SAOffset buscarFlujo(SAFile a, SAOffset donde, int desde) {
    auto* s = reinterpret_cast<Flujo*>(a);
    errno = 0;
    const int r = std::fseek(s->f, static_cast<long>(donde), desde);
    if (r != 0) anotar(s);
    return static_cast<SAOffset>(r);
}

SAOffset posicionFlujo(SAFile a) { return static_cast<SAOffset>(std::ftell(reinterpret_cast<Flujo*>(a)->f)); }

int vaciarFlujo(SAFile a) {
    auto* s = reinterpret_cast<Flujo*>(a);
    errno = 0;
    const int r = std::fflush(s->f);
    if (r != 0) anotar(s);
    return r;
}

int cerrarFlujo(SAFile a) {
    auto* s = reinterpret_cast<Flujo*>(a);
    errno = 0;
    if (std::fflush(s->f) != 0) anotar(s);
    errno = 0;
    if (std::fclose(s->f) != 0) anotar(s);
    delete s;
    return 0;
}

// shapelib removes the code page file of a new table; nothing of the user's goes that way.
int quitarNada(const char*) { return 0; }

void callar(const char*) {}

SAHooks hacerGanchos() {
    SAHooks h;
    SASetupDefaultHooks(&h);
    h.FOpen = abrirFlujo;
    h.FRead = leerFlujo;
    h.FWrite = escribirFlujo;
    h.FSeek = buscarFlujo;
    h.FTell = posicionFlujo;
    h.FFlush = vaciarFlujo;
    h.FClose = cerrarFlujo;
    h.Remove = quitarNada;
    h.Error = callar;
    return h;
}

} // namespace

struct Tabla::Impl {
    DBFHandle h = nullptr;
    std::string ruta; // the name asked for
    std::optional<fx::files::NewFile> nuevo; // what replaces it once whole
    SAHooks ganchos{};
    int fallo = 0; // errno of the first failed write
    int campos = 0;
    std::vector<int> anchos;
    int registros = 0;
    bool bien = true;
    bool ajena = false; // read whole, but no table
    // Opened by abrir: read from these bytes until the first row asks for the copy that replaces the table.
    std::string antes;
    mode_t modo = 0644;

    // shapelib's handle: on the new file, or read-only on `antes`. `base` only gives it a name ending in ".dbf".
    DBFHandle abrir(bool crear, const std::string& base, bool leer = false) {
        ganchos = hacerGanchos();
        g_descriptor = leer ? -1 : nuevo->descriptor();
        g_memoria = leer ? &antes : nullptr;
        g_fallo = &fallo;
        DBFHandle r = crear  ? DBFCreateLL(base.c_str(), "LDID/87", &ganchos)
                      : leer ? DBFOpenLL(base.c_str(), "rb", &ganchos)
                             : DBFOpenLL(base.c_str(), "rb+", &ganchos);
        g_descriptor = -1;
        g_memoria = nullptr;
        g_fallo = nullptr;
        return r;
    }
};

Tabla::Tabla() : impl_(std::make_unique<Impl>()) {}

Tabla::~Tabla() {
    if (abierta()) cerrar();
}

bool Tabla::abierta() const { return impl_->h != nullptr; }

bool Tabla::ajena() const { return impl_->ajena; }

bool Tabla::crear(const std::string& ruta, const std::vector<Campo>& campos) {
    if (abierta()) cerrar();
    error_.clear();
    impl_ = std::make_unique<Impl>();
    impl_->ruta = ruta;
    impl_->nuevo.emplace(ruta, 0666); // the mode of a plain create
    if (!impl_->nuevo->isOpen()) return fallar("Cannot create the table " + ruta + ": " + razon(impl_->nuevo->error()));
    impl_->h = impl_->abrir(true, ruta);
    if (impl_->h == nullptr) return fallar("Cannot create the table " + ruta + ": " + razonDe(impl_->fallo));
    fecharHoy(impl_->h);
    for (const Campo& c : campos) {
        if (DBFAddNativeFieldType(impl_->h, c.nombre.c_str(), c.tipo, c.ancho, c.decimales) < 0)
            return fallar("Cannot declare the field " + c.nombre + " of " + ruta);
        ++impl_->campos;
        impl_->anchos.push_back(c.ancho);
    }
    return true;
}

bool Tabla::abrir(const std::string& ruta) {
    if (abierta()) cerrar();
    error_.clear();
    impl_ = std::make_unique<Impl>();
    impl_->ruta = ruta;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(ruta, ec))) {
        error_ = "The table " + ruta + " does not exist";
        return false;
    }
    std::optional<std::string> antes = fx::files::readAll(ruta);
    if (!antes) {
        const std::string porque = fx::files::unreadableReason(ruta);
        return fallar("Cannot open the table " + ruta + (porque.empty() ? "" : ": " + porque));
    }
    impl_->antes = std::move(*antes);
    struct stat st {};
    if (::stat(ruta.c_str(), &st) == 0) impl_->modo = st.st_mode & 07777;
    impl_->h = impl_->abrir(false, ruta, true);
    if (impl_->h == nullptr) {
        impl_->ajena = true;
        return fallar("Cannot open the table " + ruta);
    }
    impl_->campos = DBFGetFieldCount(impl_->h);
    for (int f = 0; f < impl_->campos; ++f) {
        int ancho = 0, decimales = 0;
        char nombre[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(impl_->h, f, nombre, &ancho, &decimales);
        impl_->anchos.push_back(ancho);
    }
    impl_->registros = DBFGetRecordCount(impl_->h);
    return true;
}

// Appended to in a copy beside it, made at the first row: the table on disk stays whole until the copy replaces
// it, and a table nothing is appended to is not written at all.
bool Tabla::copiar() {
    const std::string& ruta = impl_->ruta;
    DBFClose(impl_->h);
    impl_->h = nullptr;
    impl_->fallo = 0;
    impl_->nuevo.emplace(ruta);
    if (!impl_->nuevo->isOpen() || !impl_->nuevo->write(impl_->antes.data(), impl_->antes.size()))
        return fallar("Cannot write the table " + ruta + ": " + razon(impl_->nuevo->error()));
    // It keeps its own mode, as a table written in place would.
    ::fchmod(impl_->nuevo->descriptor(), impl_->modo);
    impl_->antes = std::string();
    impl_->h = impl_->abrir(false, ruta);
    if (impl_->h == nullptr) return fallar("Cannot write the table " + ruta + ": " + razonDe(impl_->fallo));
    fecharHoy(impl_->h);
    return true;
}

int Tabla::registros() const { return impl_->registros; }

int Tabla::campo(const std::string& nombre) const {
    return abierta() ? DBFGetFieldIndex(impl_->h, nombre.c_str()) : -1;
}

std::string Tabla::leer(int registro, int campo) const {
    if (!abierta() || registro < 0 || registro >= DBFGetRecordCount(impl_->h) || campo < 0 || campo >= impl_->campos)
        return {};
    const char* t = DBFReadStringAttribute(impl_->h, registro, campo);
    std::string s = t ? t : "";
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool Tabla::anyadir(const std::vector<std::string>& textos) {
    if (!abierta()) return false;
    if (!impl_->nuevo && !copiar()) return false;
    const int r = impl_->registros++;
    for (int f = 0; f < impl_->campos; ++f) {
        // A blank field is blanks (shapelib's null would be asterisks).
        std::string t = f < static_cast<int>(textos.size()) ? textos[static_cast<size_t>(f)] : std::string();
        if (t.empty()) t.assign(static_cast<size_t>(impl_->anchos[static_cast<size_t>(f)]), ' ');
        const int ok = DBFWriteAttributeDirectly(impl_->h, r, f, t.data());
        if (!ok) {
            impl_->bien = false;
            error_ = "Cannot write record " + std::to_string(r + 1) + " of " + impl_->ruta +
                     (impl_->fallo != 0 ? ": " + razonDe(impl_->fallo) : std::string());
            return false;
        }
    }
    return true;
}

bool Tabla::cerrar() {
    if (!abierta()) return false;
    DBFClose(impl_->h);
    impl_->h = nullptr;
    if (impl_->fallo != 0) return fallar("Cannot write the table " + impl_->ruta + ": " + razonDe(impl_->fallo));
    if (!impl_->bien) return fallar(error_.empty() ? "Cannot write the table " + impl_->ruta : error_);
    if (!impl_->nuevo) return true; // only read
    if (!impl_->nuevo->commit())
        return fallar("Cannot write the table " + impl_->ruta + ": " + razon(impl_->nuevo->error()));
    impl_->nuevo.reset();
    return true;
}

bool Tabla::fallar(std::string porque) {
    if (impl_->h != nullptr) DBFClose(impl_->h);
    impl_->h = nullptr;
    impl_->nuevo.reset(); // the file on disk stays as it was
    error_ = std::move(porque);
    return false;
}

} // namespace fx::dbf
