/*
 * Each fake event becomes one text line in the vector that registro() returns, so calls on the
 * window, the components and the driver objects can be compared in a single sequence.
 * ComponentesFalsos::cargar decides by library name whether to hand out a fake factory, the real
 * library or a failure. It also stores itself in gComponentes, through which the list factory, a
 * plain function, reads the fallar305 switch. Time is the reloj counter, moved by catalogue loads
 * and by the window's waits, so tests need not really wait.
 */
#include "tests/main/falsos.h"

#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "main/catalogo.h"
#include "tests/support/fxtest.h"

#include <chrono>

namespace fxtest {

namespace {
// Set by cargar to the instance last asked and not owned. That instance must still be alive when
// fabricaLista runs.
ComponentesFalsos* gComponentes = nullptr;

// The pointer travels as void*, so the compiler cannot check this signature: it has to match the
// type the caller casts back to.
DrivFlex* fabricaLista(void*, DrivFlex* servidor, DrivFlex*) {
    registro().push_back(std::string("lista creada") + (servidor ? " con servidor" : " sin servidor"));
    return new ObjetoFalso("lista", gComponentes && gComponentes->fallar305);
}

DrivFlex* fabricaVisores(DrivFlex*, void*, int numero, DrivFlex* datos) {
    registro().push_back("visor " + std::to_string(numero) + (datos ? " con datos" : " sin datos"));
    return nullptr;
}
} // namespace

std::vector<std::string>& registro() {
    // Lives until the program ends, so lines of an earlier test stay until someone clears them.
    static std::vector<std::string> r;
    return r;
}

ObjetoFalso::ObjetoFalso(std::string nombre, bool fallar305) : nombre_(std::move(nombre)), fallar305_(fallar305) {}

ObjetoFalso::~ObjetoFalso() { registro().push_back("~" + nombre_); }

int ObjetoFalso::Parar() {
    registro().push_back("Parar " + nombre_);
    return 0;
}

int ObjetoFalso::ProgCom(Comando* comando, TValorMultiple*, int, ObjGen*) {
    // Name, command code and integer parameters, separated by blanks: command 305 with parameters
    // 1 and 2 sent to "lista" gives "lista 305 1 2".
    std::string linea = nombre_ + " " + std::to_string(comando->Codigo);
    for (int i = 0; i < comando->NumParametros(); ++i)
        linea += " " + std::to_string(DrivFlex::intParam(comando, i));
    // Logged before the throw below, so a refused command shows up too.
    registro().push_back(linea);
    if (fallar305_ && comando->Codigo == 305)
        TSYExcepcion::LanzarExcepcion("Base list", 7, "INVALID PARAMETERS: Incorrect parameters ", "ProgCom");
    return 1;
}

DrivFlex* ComponentesFalsos::crearMonitores(void*) {
    registro().push_back("monitores");
    if (sinLensdock)
        TSYExcepcion::LanzarExcepcion("Lensdock.qlx", 12, "IT FAILS DLL: It can't acces to dll",
                                      "Creator of SMonitors");
    return new ObjetoFalso("monitores");
}

void* ComponentesFalsos::cargar(std::string_view biblioteca, const char* simbolo, fx::loader::Library& destino,
                                std::string* porque) {
    registro().push_back("cargar " + std::string(biblioteca) + " " + simbolo);
    gComponentes = this;
    // Tested first, so listaReal wins even when sinFolderscan is set.
    if (biblioteca == "Folderscan.qlx" && listaReal)
        return Componentes::cargar(biblioteca, simbolo, destino, porque);
    if (biblioteca == "Folderscan.qlx" && !sinFolderscan)
        return reinterpret_cast<void*>(&fabricaLista);
    if (biblioteca == "Lensdock.qlx" && !sinLensdock)
        return reinterpret_cast<void*>(&fabricaVisores);
    if (porque)
        *porque = std::string(biblioteca) + ": not found in the program folder";
    return nullptr;
}

void ComponentesFalsos::cargarBiblioteca(std::string_view biblioteca, fx::loader::Library& destino) {
    registro().push_back("cargar " + std::string(biblioteca));
    Componentes::cargarBiblioteca(biblioteca, destino);
}

// Only the name is logged; the library handle is left as it is.
void ComponentesFalsos::liberar(fx::loader::Library&, std::string_view nombre) {
    registro().push_back("liberar " + std::string(nombre));
}

std::unique_ptr<fx::fluxara::TFileTipe> ComponentesFalsos::catalogo(std::string_view nombre) {
    registro().push_back("catalogo " + std::string(nombre));
    // With a step of 300, two catalogues move the clock by 600 ms. This has no effect on ahora_ms
    // when relojReal is set.
    reloj += pasoCatalogo_ms;
    return std::make_unique<fx::fluxara::TFileTipe>(nombre);
}

int64_t ComponentesFalsos::ahora_ms() {
    if (!relojReal)
        return reloj;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool prepararAperturas(const std::filesystem::path& carpeta, const std::string& filesFeg,
                       ComponentesFalsos& componentes) {
    registro().clear();
    prepararCarpetaPrograma(carpeta);
    // On failure Files.feg is not written and listaReal keeps its value.
    if (!copiarDelPrograma(carpeta, "Folderscan.qlx"))
        return false;
    writeText(carpeta / "Files.feg", filesFeg);
    componentes.listaReal = true;
    return true;
}

namespace {
void anotar(std::string s) { registro().push_back(std::move(s)); }
} // namespace

void VentanaFalsa::mostrarSplash() { anotar("splash"); }
void VentanaFalsa::quitarSplash() { anotar("sin splash"); }
void VentanaFalsa::traducirMenus() { anotar("traducir menus"); }
void VentanaFalsa::crearMenuUltimosFicheros() { anotar("ultimos ficheros"); }
void VentanaFalsa::ocultarMenus() { anotar("menus reducidos"); }
void VentanaFalsa::mostrarMenus() { anotar("menus completos"); }
void VentanaFalsa::construirMenusVistas(const fx::fluxara::TFileTipe& graficas) {
    anotar("menus de vistas " + std::to_string(graficas.entradas().size()));
}
void VentanaFalsa::aceptarFicherosSoltados() { anotar("soltar"); }
void VentanaFalsa::colocar(const fx::fluxara::Posicion& p) {
    // Of the corners only x1 and y2 are logged: x1 = 10 and y2 = 400 give "colocada 10 400".
    anotar(p.maximizada() ? "maximizada" : "colocada " + std::to_string(p.x1) + " " + std::to_string(p.y2));
}
fx::fluxara::Posicion VentanaFalsa::posicionParaGuardar() {
    anotar("posicion");
    // The test fills in guardar beforehand.
    return guardar;
}
void VentanaFalsa::marcarDescartarIncompletos(bool marcado) { anotar(marcado ? "descartar si" : "descartar no"); }
void VentanaFalsa::rotularCarpetaExportacion() { anotar("carpeta exportacion"); }
void VentanaFalsa::cerrarVistas() { anotar("cerrar vistas"); }
void VentanaFalsa::esperar(int espera_ms) {
    anotar("esperar " + std::to_string(espera_ms));
    // Returns at once and moves the same counter that ahora_ms reads, so a wait of 500 looks like
    // 500 ms passed to code that asks the components for the time.
    reloj_.reloj += espera_ms;
}

} // namespace fxtest
