#include "drivers/std/reader/TFileSTD.h"

#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdrecords.h"
#include "drivers/std/reader/textos.h"
#include "framework/values/TTiempo.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <optional>
#include <unistd.h>

using namespace fx::stdfile;

namespace {
constexpr const char* kClave = "Software\\Tessaly\\Fluxara";

// Read over a default of 0 when the key existed, and written when missing, so that it exists afterwards; a value
// that is there is not written again (each write locks the settings file, and a list loads many files).
bool leerDescartarIncompletos() {
    auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClave);
    if (!clave)
        return false;
    const std::optional<int32_t> leido =
        clave.createdNow() ? std::nullopt : clave.readDword("DESCARTARINCOMPLETOS");
    if (!leido)
        clave.writeDword("DESCARTARINCOMPLETOS", 0);
    return leido.value_or(0) != 0;
}

void escribirTodo(int fd, const std::string& texto) {
    size_t hecho = 0;
    while (hecho < texto.size()) {
        ssize_t n = ::write(fd, texto.data() + hecho, texto.size() - hecho);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        hecho += static_cast<size_t>(n);
    }
}
} // namespace

TFileSTD::TFileSTD(int tag, std::string nombre) : TFileMem(tag, std::move(nombre)) {
    Formato = kFormato;
    descartarIncompletos_ = leerDescartarIncompletos();
    fueraDeLimites_ = LeerOpcion("OUTOFLIMITS");
}

TFileSTD::~TFileSTD() = default;

bool TFileSTD::LeerOpcion(const char* nombre) {
    auto clave = fx::settings::Key::open(fx::settings::Scope::User, kClave);
    return clave && clave.readDword(nombre).value_or(0) != 0;
}

std::string TFileSTD::RutaLog() {
    std::string carpeta = fx::files::dataFolder();
    return carpeta.empty() ? std::string() : carpeta + "/ZRK.TXT";
}

const TRegSTD* TFileSTD::DameRegistro(int registro) const {
    return registro < 0 ? nullptr : registros_.Fijo(static_cast<size_t>(registro));
}

TValor* TFileSTD::DameValor(int, int) const { return nullptr; }

int TFileSTD::DameNumeroVariables(int) const { return cabecera_ ? cabecera_->DameNumeroDescriptoresRegistro() : -1; }

int TFileSTD::DameSizeRegistro(int) const { return cabecera_ ? cabecera_->DameTamanyoRegistro() : -1; }

int TFileSTD::DameSizeCabecera() const { return cabecera_ ? cabecera_->DameTamanyoCabecera() : -1; }

int TFileSTD::DameTamanyoTipo(int descriptor) { return fx::stdfile::DameTamanyoTipo(descriptor); }

int TFileSTD::BuscarDescriptor(int codigo, int tipo, bool registros) const {
    return cabecera_ ? cabecera_->BuscarDescriptor(codigo, tipo, registros) : -1;
}

bool TFileSTD::EsFicheroEventos() const { return cabecera_ && fx::stdfile::EsFicheroEventos(*cabecera_); }

bool TFileSTD::EsFicheroSemanal() const {
    if (!cabecera_)
        return false;
    for (int c : {877, 878, 879, 880})
        if (!cabecera_->TieneCodigoRegistro(c))
            return false;
    return true;
}

int TFileSTD::DameMilisegundos(const TRegSTD& registro) const { return fx::stdfile::DameMilisegundos(registro); }

uint32_t TFileSTD::DameRechazados(int motivo) const {
    return motivo >= 0 && static_cast<size_t>(motivo) < porMotivo_.size() ? porMotivo_[motivo] : 0;
}

TTiempo TFileSTD::Expandir(uint32_t palabra) const {
    auto c = DescomprimirSystemTime(palabra, parametros_.anyoBase);
    return TTiempo(c.year, c.month, c.day, c.hour, c.minute, c.second, -1);
}

int TFileSTD::DamePeriodo() const {
    if (periodo_ == 0 || periodo_ == Parametros::kPeriodoDesconocido) {
        periodo_ = Parametros::kPeriodoDesconocido;
        if (registros_.size() >= 2) {
            TTiempo d = Expandir(registros_.DameTiempo(1)).Difference(Expandir(registros_.DameTiempo(0)));
            int64_t s = int64_t(d.Dia) * 86400 + d.Hora * 3600 + d.Minuto * 60 + d.Segundo;
            int64_t p = d.Milisegundo == -1 ? s : -(s * 1000 + d.Milisegundo);
            periodo_ = static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
        } else if (registros_.size() == 1 && EsFicheroSemanal()) {
            periodo_ = 604800;
        }
    }
    return periodo_;
}

void TFileSTD::OrdenarRegistros() {
    struct Clave {
        double tiempo;
        int fase;
        size_t indice;
    };
    std::vector<Clave> claves;
    claves.reserve(registros_.size());
    for (size_t i = 0; i < registros_.size(); ++i) {
        const TRegSTD r = registros_[i];
        int64_t tercero = r.TieneValor(2) ? aEntero64(r.DameDouble(2)) : 0;
        claves.push_back({r.DameTiempo() + DameMilisegundos(r) / 1000.0, int((tercero >> 12) & 0xF), i});
    }
    std::stable_sort(claves.begin(), claves.end(), [](const Clave& a, const Clave& b) {
        return a.tiempo < b.tiempo || (a.tiempo == b.tiempo && a.fase < b.fase);
    });
    std::vector<size_t> orden;
    orden.reserve(claves.size());
    for (const auto& c : claves)
        orden.push_back(c.indice);
    registros_.Reordenar(orden);
}

void TFileSTD::vaciar() {
    cabecera_.reset();
    indice_ = IndiceCodigos();
    registros_ = ListaRegistros();
    bytes_ = fx::filebase::Bytes();
    parametros_ = Parametros();
    periodo_ = Parametros::kPeriodoDesconocido;
    eventos_ = maximaDemanda_ = false;
    rechazados_ = 0;
    sobrantes_ = 0;
    porMotivo_.clear();
    NumeroRegistros = 0;
}

void TFileSTD::CargarFichero(const std::string& nombre) {
    if (int fallo = Cargar(nombre))
        TFileMem::LanzarExcepcion(fx::rekord::textos(), fx::rekord::kCategoriaFicheros, fallo,
                                  fx::rekord::kFnCargarFichero);
    // The file opens with what could be read; the user is told what was not.
    if (const std::string aviso = AvisoCarga(nombre); !aviso.empty())
        fx::messages::show(aviso, fx::rekord::textos().text(fx::rekord::kAvisoTitulo), fx::messages::Kind::Warning);
}

std::string TFileSTD::AvisoCarga(const std::string& ruta) const {
    using namespace fx::rekord;
    // Incomplete records are left out by the user's own choice ("Discard incomplete registers") and come with
    // every interruption: telling them at each open would only train the user to close the box unread.
    const uint32_t incompletos = DameRechazados(static_cast<int>(Rechazo::Incompleto));
    const uint32_t repetidos = DameRechazados(static_cast<int>(Rechazo::Duplicado));
    return TextoOmitidos(textos(), ruta,
                         {{kAvisoCortado, sobrantes_},
                          {kAvisoCorruptos, rechazados_ - incompletos - repetidos},
                          {kAvisoRepetidos, repetidos}});
}

int TFileSTD::Cargar(const std::string& nombre) {
    using namespace fx::rekord;
    vaciar();
    fx::filebase::OpenError error;
    auto fichero = fx::filebase::InputFile::open(nombre, error);
    if (error != fx::filebase::OpenError::None)
        return static_cast<int>(error);

    // The header first, so that a file that is no STD file is refused before it is read whole.
    uint8_t fijo[22];
    size_t leidos = fichero.readAt(0, fijo, sizeof fijo);
    std::vector<uint8_t> prefijo;
    if (leidos == sizeof fijo) {
        prefijo.resize(std::max<size_t>(sizeof fijo, be16(fijo + 18)));
        prefijo.resize(fichero.readAt(0, prefijo.data(), prefijo.size()));
    }
    FalloCabecera falloCabecera;
    auto cabecera = TCabSTD::Leer(prefijo, falloCabecera);
    if (!cabecera)
        return kRegistrosCorruptos;
    if (cabecera->DameTamanyoRegistro() < 1)
        return kRegistrosCorruptos;

    Registros leidosRegistros;
    Opciones opciones;
    opciones.descartarIncompletos = descartarIncompletos_;
    FalloRegistros fallo;
    // A large file is mapped, not read: only the pages in use stay in memory (the rest is the file's), so that
    // a recording of years does not sit in memory whole beside the series made of it.
    constexpr size_t kMapearDesde = size_t(8) << 20; // [bytes]
    fx::filebase::Bytes mapa;
    if (fichero.size() >= kMapearDesde && fichero.map(mapa)) {
        constexpr size_t kParte = size_t(4) << 20; // [bytes]
        const uint8_t* base = mapa.data.get();
        const size_t total = mapa.size;
        size_t traidos = 0, soltados = 0;
        // The parser walks the records once: the part ahead comes in whole, the parts behind it go.
        auto llegada = [&](size_t n) {
            if (n > traidos) {
                const size_t hasta = std::min(total, std::max(n, traidos + kParte));
                fx::filebase::fetchPages(base + traidos, hasta - traidos);
                traidos = hasta;
            }
            if (n > soltados + 2 * kParte) {
                fx::filebase::releasePages(base + soltados, n - kParte - soltados);
                soltados = n - kParte;
            }
            return traidos;
        };
        try {
            fallo = LeerRegistros(*cabecera, std::span<const uint8_t>(base, total), llegada, opciones,
                                  leidosRegistros);
        } catch (const std::bad_alloc&) {
            vaciar();
            return kSinMemoria;
        }
        fx::filebase::releasePages(base, total);
        bytes_ = std::move(mapa);
    } else {
        // The records are read as their bytes arrive, each part while it is still in the cache.
        fx::filebase::GradualRead lectura;
        if (!lectura.start(fichero))
            return kSinMemoria;
        try {
            fallo = LeerRegistros(*cabecera, std::span<const uint8_t>(lectura.data(), lectura.capacity()),
                                  [&lectura](size_t n) { return lectura.ensure(n); }, opciones, leidosRegistros);
        } catch (const std::bad_alloc&) {
            vaciar();
            return kSinMemoria;
        }
        bytes_ = lectura.finish();
    }
    const bool cerrado = fichero.close();
    if (fallo != FalloRegistros::Ninguno) {
        vaciar();
        return fallo == FalloRegistros::Vacio ? kFicheroVacio : kRegistrosCorruptos;
    }

    cabecera_ = std::move(cabecera);
    indice_ = IndiceCodigos(*cabecera_);
    parametros_ = cabecera_->DameParametros();
    parametros_.puntosOnda = leidosRegistros.puntosOnda;
    periodo_ = parametros_.periodo;
    registros_ = std::move(leidosRegistros.registros);
    registros_.DeFichero(bytes_.fromFile());
    eventos_ = leidosRegistros.eventos;
    maximaDemanda_ = leidosRegistros.maximaDemanda;
    rechazados_ = leidosRegistros.rechazados;
    sobrantes_ = leidosRegistros.sobrantes;
    porMotivo_.assign(std::begin(leidosRegistros.porMotivo), std::end(leidosRegistros.porMotivo));

    if (cabecera_->DameUTC() == 1)
        convertirUTC();
    escribirLog();

    if (!cerrado) {
        vaciar();
        return kErrorCierre;
    }
    NumeroRegistros = static_cast<int32_t>(registros_.size());
    return 0;
}

void TFileSTD::convertirUTC() {
    const int base = parametros_.anyoBase;
    for (size_t i = 0; i < registros_.size(); ++i) {
        fx::datetime::Civil c = DescomprimirSystemTime(registros_.DameTiempo(i), base);
        if (fx::datetime::utcToLocal(c))
            registros_.ModTiempo(i, ComprimirSystemTime(c, base));
    }
}

void TFileSTD::escribirLog() const {
    // Lines end as the log has always been written: CR CR LF.
    static constexpr const char* kFinLinea = "\r\r\n";
    std::string texto;
    if (eventos_) {
        if (rechazados_ == 0)
            return;
        texto = "Errors " + std::to_string(rechazados_) + kFinLinea;
    } else {
        const int periodo = DamePeriodo();
        for (size_t j = 0; j + 1 < registros_.size(); ++j) {
            // Within one hour and without a borrow the difference is the packed minutes and seconds themselves:
            // most pairs need no expansion.
            const uint32_t pa = registros_.DameTiempo(j), pb = registros_.DameTiempo(j + 1);
            if (pa >> 12 == pb >> 12 && (pb & 0x3F) >= (pa & 0x3F) && (pb >> 6 & 0x3F) >= (pa >> 6 & 0x3F) &&
                int64_t((pb >> 6 & 0x3F) - (pa >> 6 & 0x3F)) * 60 + ((pb & 0x3F) - (pa & 0x3F)) == periodo)
                continue;
            TTiempo a = Expandir(pa);
            TTiempo d = Expandir(pb).Difference(a);
            int64_t s = int64_t(d.Dia) * 86400 + d.Hora * 3600 + d.Minuto * 60 + d.Segundo;
            if (s != periodo)
                texto += a.ObtTexto(' ', '.', 0, 0, -1) + kFinLinea;
        }
        texto += "Errors = " + std::to_string(rechazados_) + kFinLinea;
    }
    std::string ruta = RutaLog();
    if (ruta.empty())
        return;
    // Written over and then cut to its length, never emptied first: a file system that sees a file emptied and
    // written again (ext4) sends it to the disk at its close, and a list of many files waits for each.
    int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return; // the log is best effort
    escribirTodo(fd, texto);
    if (::ftruncate(fd, static_cast<off_t>(texto.size())) != 0) {
        // the log is best effort
    }
    ::close(fd);
}
