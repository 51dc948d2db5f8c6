#pragma once
// What the main window owns for the whole run and the order in which it builds and releases it: the monitor
// server, the driver list, the viewers shell's factory, the two catalogues and the open-file lists.

#include "framework/driver/Fabricas.h"
#include "main/registro.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DrivFlex;
class TValorMultiple;

namespace fx::loader {
class Library;
}

namespace fx::fluxara {

class TFileTipe;

// What the window itself does at start-up and close; the form implements it.
class VentanaPrincipal {
public:
    virtual ~VentanaPrincipal();
    virtual void mostrarSplash() = 0;
    virtual void quitarSplash() = 0;
    virtual void traducirMenus() = 0;
    virtual void crearMenuUltimosFicheros() = 0;
    virtual void ocultarMenus() = 0;
    virtual void mostrarMenus() = 0;
    // The Graphs menu, the view buttons and the context menu's entries.
    virtual void construirMenusVistas(const TFileTipe& graficas) = 0;
    virtual void aceptarFicherosSoltados() = 0;
    virtual void colocar(const Posicion& posicion) = 0;
    // The placement the close stores.
    virtual Posicion posicionParaGuardar() = 0;
    virtual void marcarDescartarIncompletos(bool marcado) = 0;
    virtual void rotularCarpetaExportacion() = 0;
    // Closes the view windows (kind 2) and the list viewer (kind 3).
    virtual void cerrarVistas() = 0;
    // Lets the given time pass with the events flowing (the splash keeps painting).
    virtual void esperar(int espera_ms) = 0;
};

// The framework pieces start-up creates; the real ones by default.
class Componentes {
public:
    virtual ~Componentes();
    // The monitor server; throws TSYExcepcion when the viewers shell is missing.
    virtual DrivFlex* crearMonitores(void* propietario);
    // A library of the program folder and one of its entry points; null, with the reason, when either is missing.
    virtual void* cargar(std::string_view biblioteca, const char* simbolo, fx::loader::Library& destino,
                         std::string* porque);
    virtual void liberar(fx::loader::Library& biblioteca, std::string_view nombre);
    virtual std::unique_ptr<TFileTipe> catalogo(std::string_view nombre);
    // A monotonic clock [ms].
    virtual int64_t ahora_ms();
};

class NucleoPrincipal {
public:
    static constexpr int kPeriodoSplash_ms = 2000;
    static constexpr int kBotonesListaDrivers = 23; // OK, Cancel, Activate, Close

    NucleoPrincipal(VentanaPrincipal& ventana, Componentes& componentes, std::vector<std::string> argumentos);
    ~NucleoPrincipal();
    NucleoPrincipal(const NucleoPrincipal&) = delete;
    NucleoPrincipal& operator=(const NucleoPrincipal&) = delete;

    // The constructor's order. A TSYExcepcion of a step is shown, the splash goes and the remaining steps are
    // skipped. False when the program cannot run: it has no driver list (the reason was shown).
    bool construir(void* propietario);
    // The shut-down order; runs once.
    void cerrar();

    // The splash's minimum period [ms]; shorter in tests.
    void setPeriodoSplash(int periodo_ms) { periodoSplash_ms_ = periodo_ms; }

    const std::vector<std::string>& argumentos() const { return argumentos_; }
    bool ArgumentosSinCodigo() const;

    DrivFlex* Monitores() const { return monitores_; }
    DrivFlex* ListaDrivers() const { return listaDrivers_; }
    FabricaVisor FabricaViewers() const { return fabricaViewers_; }
    const TFileTipe* TablaFicheros() const { return tablaFicheros_.get(); }
    const TFileTipe* TablaGraficas() const { return tablaGraficas_.get(); }
    // Xbasepump.qlx, loaded again each time the full menus are shown and freed at close; true when it loaded.
    bool CargarExportDBF();
    const fx::loader::Library& bibliotecaExportDBF() const { return *exportDbf_; }
    TValorMultiple& resultados() { return *resultados_; }
    // The charting library's language chosen at start-up ("ES", ...; empty: its own texts).
    const std::string& idiomaGraficos() const { return idiomaGraficos_; }

    // The open-file lists, parallel to the driver list.
    std::vector<std::string> FicherosAbiertos, TamanosFicheros, DriversFicheros, IncompletosFicheros;

    bool PrimerRedimensionado = true;
    bool AsistentePendiente = false;
    bool CerrarAlMostrar = false;
    bool ReiniciarAlCerrar = false;

private:
    void pasosProtegidos(void* propietario, int64_t inicio_ms);
    void ElegirIdiomaGraficos();

    VentanaPrincipal& ventana_;
    Componentes& componentes_;
    std::vector<std::string> argumentos_;
    int periodoSplash_ms_ = kPeriodoSplash_ms;
    bool splash_ = false;
    bool cerrado_ = false;

    DrivFlex* monitores_ = nullptr;
    DrivFlex* listaDrivers_ = nullptr;
    FabricaVisor fabricaViewers_ = nullptr;
    std::unique_ptr<fx::loader::Library> folderscan_, lensdock_, exportDbf_;
    std::unique_ptr<TFileTipe> tablaFicheros_, tablaGraficas_;
    std::unique_ptr<TValorMultiple> resultados_;
    std::string idiomaGraficos_;
};

} // namespace fx::fluxara
