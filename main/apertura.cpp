// The open road: a file opened through the driver of its extension, entered in the driver list and in the four
// open-file lists; a file selected again is read anew only when its size or the discard setting changed.
#include "main/nucleo.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "main/catalogo.h"
#include "main/excepciones.h"
#include "main/lineas.h"
#include "main/textos.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace fx::fluxara {

namespace {
constexpr int kCargarFichero = 10000;
constexpr int kBorrarElemento = 301;
constexpr int kEntrarElemento = 302;
constexpr int kDameElemento = 306;
constexpr int kCategoriaMemoria = 8;
constexpr int kSinMemoria = 30100;

// The system's text, and on a line under it the file it is about (when there is one).
void error(int texto, const std::string& fichero = {}) {
    fx::messages::show(fichero.empty() ? textos().text(texto) : textos().text(texto) + "\n" + fichero,
                       textos().text(txt::kError), fx::messages::Kind::Error);
}

void enviarEntero(DrivFlex& objeto, int codigo, int32_t valor, TValorMultiple& resultados) {
    Comando c(codigo);
    TValor p(&valor, sizeof valor, 1, TIPO_ENTERO);
    c.EntrarParam(&p);
    objeto.ProgCom(&c, &resultados, 0, nullptr);
}

// Deletes a driver that never reached the driver list when the step it is in fails.
struct DriverSuelto {
    DrivFlex* driver;
    ~DriverSuelto() { soltar(driver); }
};

void borrarEntrada(std::vector<std::string>& lista, size_t i) { lista.erase(lista.begin() + static_cast<long>(i)); }

// An absolute path without "." and ".." steps, doubled or trailing separators is its own normal form.
bool yaNormal(const std::string& ruta) {
    if (ruta.empty() || ruta.front() != '/' || ruta.back() == '/')
        return false;
    for (const char* paso : {"//", "/./", "/../"})
        if (ruta.find(paso) != std::string::npos)
            return false;
    const auto acaba = [&ruta](std::string_view fin) {
        return ruta.size() >= fin.size() && ruta.compare(ruta.size() - fin.size(), fin.size(), fin) == 0;
    };
    return !acaba("/.") && !acaba("/..");
}

// A path absolute (from the current folder) and without "." and ".." steps or doubled separators. Most are so
// already, and a list of many files compares each against every open one.
std::string normalizada(const std::string& ruta) {
    if (yaNormal(ruta))
        return ruta;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(ruta, ec);
    return (ec ? std::filesystem::path(ruta) : p).lexically_normal().string();
}

// A stored size that is no number counts as 0.
int64_t tamanoGuardado(const std::string& texto) { return fx::numbers::parseInt(texto).value_or(0); }
} // namespace

DrivFlex* NucleoPrincipal::cargarDriver(const std::string& ruta) {
    const std::string nombre(fx::files::baseName(ruta));
    const size_t punto = nombre.rfind('.');
    FabricaObjeto fabrica = nullptr;
    if (punto != std::string::npos && tablaFicheros_)
        fabrica = tablaFicheros_->BuscarFabrica(std::string_view(nombre).substr(punto + 1));
    if (!fabrica) {
        error(txt::kExtensionInvalida, ruta);
        return nullptr;
    }
    DriverSuelto nuevo{fabrica(nullptr, monitores_, nullptr)};
    if (!nuevo.driver)
        TSYExcepcion::LanzarExcepcion(-1, "Fluxara", "", kCategoriaMemoria, "", textos().text(kSinMemoria).c_str(),
                                      kSimboloFabrica);
    nuevo.driver->SetAlias(nombre.c_str());
    Comando cargar(kCargarFichero);
    TValor texto(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
    cargar.EntrarParam(&texto);
    nuevo.driver->ProgCom(&cargar, resultados_.get(), 0, nullptr);
    resultados_->DeleteAll();
    return std::exchange(nuevo.driver, nullptr);
}

void NucleoPrincipal::entrarDriver(DrivFlex* driver, const std::string& ruta) {
    DriverSuelto propio{driver}; // the driver list takes its own reference
    Comando entrar(kEntrarElemento);
    TValor objeto;
    fx::enterObject(&objeto, driver);
    entrar.EntrarParam(&objeto);
    listaDrivers_->ProgCom(&entrar, resultados_.get(), 0, nullptr);
    resultados_->DeleteAll();
    DriversFicheros.push_back(fx::numbers::formatInt(driver->handle()));

    ultimos_.Anadir(ruta);
    if (acciones_ > 0)
        menuPendiente_ = true;
    else
        ventana_.crearMenuUltimosFicheros();
}

NucleoPrincipal::UnaAccion::UnaAccion(NucleoPrincipal& nucleo) : nucleo_(nucleo) {
    ++nucleo_.acciones_;
    nucleo_.ultimos_.Aplazar();
}

NucleoPrincipal::UnaAccion::~UnaAccion() {
    nucleo_.ultimos_.Guardar();
    if (--nucleo_.acciones_ == 0 && std::exchange(nucleo_.menuPendiente_, false))
        nucleo_.ventana_.crearMenuUltimosFicheros();
}

void NucleoPrincipal::anotar(const std::string& ruta, int64_t tamano, bool descartar) {
    FicherosAbiertos.push_back(ruta);
    TamanosFicheros.push_back(fx::numbers::formatInt(tamano));
    IncompletosFicheros.push_back(descartar ? "1" : "0");
}

bool NucleoPrincipal::AbrirFichero(const std::string& ruta) {
    if (!listaDrivers_)
        return false;
    if (FicherosAbiertos.size() >= kMaximoFicheros) {
        error(txt::kMaximoFicheros);
        return false;
    }
    DrivFlex* driver = cargarDriver(ruta);
    if (!driver)
        return false;
    entrarDriver(driver, ruta);
    return true;
}

Apertura NucleoPrincipal::AbrirORecargar(const std::string& ruta, bool descartar) {
    const int64_t tamano = TamanoFichero(ruta);
    const int donde = PosicionAbierto(ruta);
    fx::messages::Busy espera;
    if (donde < 0) {
        if (AbrirFichero(ruta)) {
            anotar(ruta, tamano, descartar);
            return Apertura::Nueva;
        }
        return FicherosAbiertos.size() >= kMaximoFicheros ? Apertura::Limite : Apertura::Fallida;
    }

    const size_t i = static_cast<size_t>(donde);
    const bool estabaDescartando = IncompletosFicheros[i] == "1";
    if (tamano == tamanoGuardado(TamanosFicheros[i]) && estabaDescartando == descartar)
        return Apertura::SinCambio;

    // The new driver reads the file first and takes the old one's place only when it could: a failed reload
    // leaves the file open as it was. The number of open files does not change, so the limit does not apply.
    DrivFlex* driver = cargarDriver(ruta);
    if (!driver)
        return Apertura::Fallida;
    {
        DriverSuelto nuevo{driver};
        enviarEntero(*listaDrivers_, kBorrarElemento, static_cast<int32_t>(i), *resultados_);
        resultados_->DeleteAll();
        nuevo.driver = nullptr;
    }
    for (auto* lista : {&FicherosAbiertos, &TamanosFicheros, &DriversFicheros, &IncompletosFicheros})
        borrarEntrada(*lista, i);
    entrarDriver(driver, ruta);
    anotar(ruta, tamano, descartar);
    return Apertura::Recargada;
}

int NucleoPrincipal::PosicionAbierto(const std::string& ruta) const {
    const std::string buscada = normalizada(ruta);
    for (size_t i = 0; i < FicherosAbiertos.size(); ++i)
        if (normalizada(FicherosAbiertos[i]) == buscada)
            return static_cast<int>(i);
    return -1;
}

bool NucleoPrincipal::AbrirFicheros(const std::vector<std::string>& rutas, bool descartar) {
    const UnaAccion una(*this);
    bool nuevo = false;
    for (const std::string& ruta : rutas) {
        Apertura resultado = Apertura::Fallida;
        protegido([&] { resultado = AbrirORecargar(ruta, descartar); }, ruta);
        nuevo = nuevo || resultado == Apertura::Nueva;
        if (resultado == Apertura::Limite)
            break;
    }
    return nuevo;
}

void NucleoPrincipal::SincronizarFicheros() {
    if (!listaDrivers_)
        return;
    size_t i = 0;
    while (i < DriversFicheros.size()) {
        enviarEntero(*listaDrivers_, kDameElemento, static_cast<int32_t>(i), *resultados_);
        resultados_->Posicionar(0);
        DrivFlex* driver = fx::driverOf(resultados_.get());
        resultados_->DeleteAll();
        bool borrar = driver == nullptr;
        if (driver) {
            const auto donde = std::find(DriversFicheros.begin(), DriversFicheros.end(),
                                         fx::numbers::formatInt(driver->handle()));
            borrar = donde != DriversFicheros.end() && static_cast<size_t>(donde - DriversFicheros.begin()) > i;
            soltar(driver); // the reference 306 added; the driver list keeps its own
        }
        if (borrar) {
            for (auto* lista : {&FicherosAbiertos, &TamanosFicheros, &DriversFicheros, &IncompletosFicheros})
                borrarEntrada(*lista, i);
        } else {
            ++i;
        }
    }
}

int NucleoPrincipal::UltimoFiltro(int valor) {
    if (valor == -1)
        return LeerUltimoFiltro();
    GuardarUltimoFiltro(valor);
    return valor;
}

} // namespace fx::fluxara
