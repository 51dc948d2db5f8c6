#pragma once
// Logging stand-ins for the framework pieces and the window, so that tests see the order of start-up and close.

#include "framework/driver/DrivFlex.h"
#include "tests/framework/driver/prueba.h"
#include "tests/main/carpeta_programa.h"
#include "main/nucleo.h"

#include <string>
#include <vector>

namespace fxtest {

// The log every fake writes to, in order.
std::vector<std::string>& registro();

// A driver-framework object that logs its commands, its stop and its end.
class ObjetoFalso : public DrivPrueba {
public:
    explicit ObjetoFalso(std::string nombre, bool fallar305 = false);
    ~ObjetoFalso() override;
    int Parar() override;
    int ProgCom(Comando* comando, TValorMultiple* resultados, int entero, ObjGen* llamador) override;

private:
    std::string nombre_;
    bool fallar305_;
};

// The framework as start-up sees it, with a clock the test moves.
class ComponentesFalsos : public fx::fluxara::Componentes {
public:
    bool sinLensdock = false;    // the monitor server throws as without the viewers shell
    bool sinFolderscan = false;  // the driver list's library is missing
    bool fallar305 = false;      // the driver list refuses its buttons
    bool listaReal = false;      // the real driver list, Folderscan.qlx of the program folder
    bool relojReal = false;      // the steady clock instead of `reloj`
    int64_t reloj = 0;           // [ms]
    int64_t pasoCatalogo_ms = 0; // time each catalogue takes to load

    DrivFlex* crearMonitores(void* propietario) override;
    void* cargar(std::string_view biblioteca, const char* simbolo, fx::loader::Library& destino,
                 std::string* porque) override;
    void cargarBiblioteca(std::string_view biblioteca, fx::loader::Library& destino) override;
    void liberar(fx::loader::Library& biblioteca, std::string_view nombre) override;
    std::unique_ptr<fx::fluxara::TFileTipe> catalogo(std::string_view nombre) override;
    int64_t ahora_ms() override;
};

// The program folder of the open road's tests: the test plug-ins, the real driver list, and Files.feg with these
// bytes. False when the driver list is not built.
bool prepararAperturas(const std::filesystem::path& carpeta, const std::string& filesFeg,
                       ComponentesFalsos& componentes);

// The window's side of start-up and close, logged into the same log as the framework fakes.
class VentanaFalsa : public fx::fluxara::VentanaPrincipal {
public:
    explicit VentanaFalsa(ComponentesFalsos& reloj) : reloj_(reloj) {}
    void mostrarSplash() override;
    void quitarSplash() override;
    void traducirMenus() override;
    void crearMenuUltimosFicheros() override;
    void ocultarMenus() override;
    void mostrarMenus() override;
    void construirMenusVistas(const fx::fluxara::TFileTipe& graficas) override;
    void aceptarFicherosSoltados() override;
    void colocar(const fx::fluxara::Posicion& p) override;
    fx::fluxara::Posicion posicionParaGuardar() override;
    void marcarDescartarIncompletos(bool marcado) override;
    void rotularCarpetaExportacion() override;
    void cerrarVistas() override;
    void esperar(int espera_ms) override;
    fx::fluxara::Posicion guardar{};

private:
    ComponentesFalsos& reloj_;
};

} // namespace fxtest
