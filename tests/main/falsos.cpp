#include "tests/main/falsos.h"

#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "main/catalogo.h"

#include <chrono>

namespace fxtest {

namespace {
ComponentesFalsos* gComponentes = nullptr;

DrivFlex* fabricaLista(void*, DrivFlex* servidor, DrivFlex*) {
    registro().push_back(std::string("lista creada") + (servidor ? " con servidor" : " sin servidor"));
    return new ObjetoFalso("lista", gComponentes && gComponentes->fallar305);
}

DrivFlex* fabricaVisores(DrivFlex*, void*, int, DrivFlex*) { return nullptr; }
} // namespace

std::vector<std::string>& registro() {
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
    std::string linea = nombre_ + " " + std::to_string(comando->Codigo);
    for (int i = 0; i < comando->NumParametros(); ++i)
        linea += " " + std::to_string(DrivFlex::intParam(comando, i));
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

void* ComponentesFalsos::cargar(std::string_view biblioteca, const char* simbolo, fx::loader::Library&,
                                std::string* porque) {
    registro().push_back("cargar " + std::string(biblioteca) + " " + simbolo);
    gComponentes = this;
    if (biblioteca == "Folderscan.qlx" && !sinFolderscan)
        return reinterpret_cast<void*>(&fabricaLista);
    if (biblioteca == "Lensdock.qlx" && !sinLensdock)
        return reinterpret_cast<void*>(&fabricaVisores);
    if (porque)
        *porque = std::string(biblioteca) + ": not found in the program folder";
    return nullptr;
}

void ComponentesFalsos::liberar(fx::loader::Library&, std::string_view nombre) {
    registro().push_back("liberar " + std::string(nombre));
}

std::unique_ptr<fx::fluxara::TFileTipe> ComponentesFalsos::catalogo(std::string_view nombre) {
    registro().push_back("catalogo " + std::string(nombre));
    reloj += pasoCatalogo_ms;
    return std::make_unique<fx::fluxara::TFileTipe>(nombre);
}

int64_t ComponentesFalsos::ahora_ms() {
    if (!relojReal)
        return reloj;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace fxtest
