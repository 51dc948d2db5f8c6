/*
 * Builds, holds and releases what the main window needs for a run. The constructor only stores its
 * arguments and creates empty holders; construir prepares the window and then runs pasosProtegidos
 * under the error guard, where the monitor server comes first because the driver list is made with
 * it, and the catalogues come before the menus built from them. cerrar takes it all down again,
 * letting go of the driver list before the library it came from. The window and the components are
 * held by reference, so both must outlive the core.
 */
#include "main/nucleo.h"

#include "framework/driver/DrivFlex.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "main/catalogo.h"
#include "main/excepciones.h"
#include "main/lineas.h"
#include "main/textos.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <chrono>
#include <cstdlib>

namespace fx::fluxara {

namespace {
constexpr const char* kFolderscan = "Folderscan.qlx";
constexpr const char* kLensdock = "Lensdock.qlx";
constexpr const char* kXbasepump = "Xbasepump.qlx";
constexpr int kCategoriaFaltaBiblioteca = 12;
constexpr int kConfigurarBotones = 305;
constexpr size_t kLargoLocale = 30;

// Raises the missing-library error with the library's name, the reason and the translated text.
// Callers rely on it not returning: they use the pointer they have just tested straight
// afterwards.
[[noreturn]] void faltaBiblioteca(const char* biblioteca, const std::string& porque) {
    std::string texto = textos().text(txt::kFallaDll);
    TSYExcepcion::LanzarExcepcion(-1, biblioteca, porque.c_str(), kCategoriaFaltaBiblioteca, "", texto.c_str(),
                                  kSimboloFabrica);
}

// The variables are tried in the POSIX order of precedence, and one that is set but empty counts
// as unset. The result is empty when none has a value.
std::string idiomaDelUsuario() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(variable);
        if (v && *v)
            return v;
    }
    return {};
}
} // namespace

void soltar(DrivFlex*& objeto) {
    // DecRef answers true when the last reference has gone. The caller's pointer is cleared in
    // either case, so a second call does nothing.
    if (objeto && objeto->DecRef())
        delete objeto;
    objeto = nullptr;
}

VentanaPrincipal::~VentanaPrincipal() = default;
Componentes::~Componentes() = default;

DrivFlex* Componentes::crearMonitores(void* propietario) { return new ServidorMonitores(propietario); }

void* Componentes::cargar(std::string_view biblioteca, const char* simbolo, fx::loader::Library& destino,
                          std::string* porque) {
    destino = fx::loader::Library::load(biblioteca);
    if (!destino.isLoaded()) {
        if (porque)
            *porque = std::string(biblioteca) + ": " + destino.status().message;
        return nullptr;
    }
    fx::loader::Status estado;
    // The entry point is valid only while destino keeps the library loaded. When the symbol is
    // missing the library stays in destino, to be freed with the others at close.
    void* entrada = destino.find(simbolo, &estado);
    if (!entrada && porque)
        *porque = std::string(biblioteca) + ": " + estado.message;
    return entrada;
}

void Componentes::cargarBiblioteca(std::string_view biblioteca, fx::loader::Library& destino) {
    destino = fx::loader::Library::load(biblioteca);
}

void Componentes::liberar(fx::loader::Library& biblioteca, std::string_view) { biblioteca.free(); }

std::unique_ptr<TFileTipe> Componentes::catalogo(std::string_view nombre) {
    return std::make_unique<TFileTipe>(nombre);
}

// The steady clock does not jump when the system time is changed; only differences between two
// readings mean anything.
int64_t Componentes::ahora_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

NucleoPrincipal::NucleoPrincipal(VentanaPrincipal& ventana, Componentes& componentes,
                                 std::vector<std::string> argumentos)
    : ventana_(ventana), componentes_(componentes), argumentos_(std::move(argumentos)),
      folderscan_(std::make_unique<fx::loader::Library>()), lensdock_(std::make_unique<fx::loader::Library>()),
      exportDbf_(std::make_unique<fx::loader::Library>()), resultados_(std::make_unique<TValorMultiple>()) {}

// After an explicit cerrar this does nothing; otherwise the shut-down runs here and still calls
// the window, which must be alive.
NucleoPrincipal::~NucleoPrincipal() { cerrar(); }

bool NucleoPrincipal::ArgumentosSinCodigo() const { return argumentosSinCodigo(argumentos_); }

bool NucleoPrincipal::construir(void* propietario) {
    AsistentePendiente = false;
    if (argumentos_.empty()) {
        ventana_.mostrarSplash();
        splash_ = true;
    }
    // Taken before the building starts, so the time spent building counts towards the splash's
    // minimum period.
    const int64_t inicio_ms = componentes_.ahora_ms();

    ReiniciarAlCerrar = false;
    CerrarAlMostrar = false;
    // The four lists share their indices, so they are emptied together here and in cerrar.
    FicherosAbiertos.clear();
    TamanosFicheros.clear();
    DriversFicheros.clear();
    IncompletosFicheros.clear();
    PrimerRedimensionado = true;

    // Every path is absolute here: the current folder stays as it is.
    GuardarCarpetaPrograma(fx::files::programFolder());

    ventana_.traducirMenus();
    ventana_.crearMenuUltimosFicheros();
    ventana_.ocultarMenus();

    GuardarPrioridadArmonicos(1);

    protegido([&] { pasosProtegidos(propietario, inicio_ms); });
    // A failed step must not leave the splash over the window.
    if (splash_) {
        ventana_.quitarSplash();
        splash_ = false;
    }
    // Only the driver list decides: if a later step fails, such as a catalogue, the program still
    // runs with what was built.
    return listaDrivers_ != nullptr;
}

void NucleoPrincipal::pasosProtegidos(void* propietario, int64_t inicio_ms) {
    monitores_ = componentes_.crearMonitores(propietario);

    // Without the driver list nothing of the program can work: say why and stop.
    std::string porque;
    auto fabricaLista = reinterpret_cast<FabricaObjeto>(
        componentes_.cargar(kFolderscan, kSimboloFabrica, *folderscan_, &porque));
    if (!fabricaLista)
        faltaBiblioteca(kFolderscan, porque);
    listaDrivers_ = fabricaLista(nullptr, monitores_, nullptr);
    if (!listaDrivers_)
        faltaBiblioteca(kFolderscan, std::string(kFolderscan) + ": " + kSimboloFabrica + " gave no object");

    // No reason is asked for and null is accepted: without this factory the start goes on, so
    // users of FabricaViewers must expect null.
    fabricaViewers_ =
        reinterpret_cast<FabricaVisor>(componentes_.cargar(kLensdock, kSimboloFabrica, *lensdock_, nullptr));

    Comando botones(kConfigurarBotones);
    int32_t mascara = kBotonesListaDrivers;
    TValor parametro(&mascara, sizeof mascara, 1, TIPO_ENTERO);
    botones.EntrarParam(&parametro);
    listaDrivers_->ProgCom(&botones, resultados_.get(), 0, nullptr);
    // The container is shared through resultados(), so the command's answers are removed before
    // anyone else uses it.
    resultados_->DeleteAll();

    tablaFicheros_ = componentes_.catalogo("Files.feg");
    tablaGraficas_ = componentes_.catalogo("Graf.feg");
    ventana_.construirMenusVistas(*tablaGraficas_);

    ventana_.aceptarFicherosSoltados();
    ElegirIdiomaGraficos();

    if (argumentos_.empty()) {
        // With the default 2000 ms, a build that took 700 ms waits another 1300; one that took
        // 2500 gives -500 and does not wait.
        int64_t resto_ms = periodoSplash_ms_ - (componentes_.ahora_ms() - inicio_ms);
        if (resto_ms > 0)
            ventana_.esperar(static_cast<int>(resto_ms));
        ventana_.quitarSplash();
        splash_ = false;
        // Reached only in a start without arguments; otherwise the menus hidden by construir are
        // left hidden here.
        ventana_.mostrarMenus();
    }

    ventana_.colocar(LeerPosicionVentana());
    ventana_.marcarDescartarIncompletos(LeerDescartarIncompletos());
    ventana_.rotularCarpetaExportacion();
}

bool NucleoPrincipal::CargarExportDBF() {
    // A failed load leaves the library unloaded, so the next call tries again; after a success the
    // call costs nothing.
    if (!exportDbf_->isLoaded())
        componentes_.cargarBiblioteca(kXbasepump, *exportDbf_);
    return exportDbf_->isLoaded();
}

void NucleoPrincipal::ElegirIdiomaGraficos() {
    auto clave = fx::settings::Key::open(fx::settings::Scope::User, fx::strings::kLocaleKey);
    std::string valor = clave ? clave.readString(fx::files::programPath()).value_or("") : "";
    // A stored value of 30 characters or more is dropped as if it were missing; 29 is the longest
    // one used.
    if (valor.size() >= kLargoLocale)
        valor.clear();
    // The qualified name is needed: inside the class, idiomaGraficos alone would find the member
    // getter of that name.
    idiomaGraficos_ = fx::fluxara::idiomaGraficos(valor, idiomaDelUsuario());
}

void NucleoPrincipal::cerrar() {
    if (cerrado_)
        return;
    // Set before any work, so a call that comes back here while the views are closing returns at
    // once.
    cerrado_ = true;
    // Nothing is offered over a core that is going.
    AsistentePendiente = false;
    // A start that stopped for want of a driver list never showed the window: its placement stays.
    if (listaDrivers_)
        GuardarPosicionVentana(ventana_.posicionParaGuardar());

    // The order matters: the list is stopped, the views are closed, and the list is released while
    // Folderscan, which holds its code, is still loaded. The monitor server goes after the list
    // that was created with it. An exception in one step leaves out those after it.
    protegido([&] {
        if (listaDrivers_)
            listaDrivers_->Parar();
        ventana_.cerrarVistas();
        // Released rather than deleted: a viewer still queued in the monitor server may hold the list.
        soltar(listaDrivers_);
        tablaFicheros_.reset();
        tablaGraficas_.reset();
        componentes_.liberar(*folderscan_, kFolderscan);
        componentes_.liberar(*lensdock_, kLensdock);
        componentes_.liberar(*exportDbf_, kXbasepump);
        // The factory points into the Lensdock library just released, so the pointer must not
        // outlive it.
        fabricaViewers_ = nullptr;
        soltar(monitores_);
        FicherosAbiertos.clear();
        TamanosFicheros.clear();
        IncompletosFicheros.clear();
        DriversFicheros.clear();
    });
}

} // namespace fx::fluxara
