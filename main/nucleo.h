#pragma once
// What the main window owns for the whole run and the order in which it builds and releases it: the monitor
// server, the driver list, the viewers shell's factory, the two catalogues and the open-file lists.

#include "framework/driver/Fabricas.h"
#include "main/recientes.h"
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

// Drops one reference to a plug-in object and deletes it when that was the last one; the pointer is cleared.
void soltar(DrivFlex*& objeto);

// What the open-or-reload step did with one path.
enum class Apertura {
    SinCambio, // open already, same size and discard setting
    Nueva,     // opened and appended to the lists
    Recargada, // read again by a new driver, which took the old one's place at the end of the lists
    Fallida,   // not opened (the reason has been shown); the lists are as they were
    Limite,    // not opened with the most files open: a loop over several files stops here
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
    // A library of the program folder; `destino` tells whether it loaded.
    virtual void cargarBiblioteca(std::string_view biblioteca, fx::loader::Library& destino);
    virtual void liberar(fx::loader::Library& biblioteca, std::string_view nombre);
    virtual std::unique_ptr<TFileTipe> catalogo(std::string_view nombre);
    // A monotonic clock [ms].
    virtual int64_t ahora_ms();
};

class NucleoPrincipal {
public:
    static constexpr int kPeriodoSplash_ms = 2000;
    static constexpr int kBotonesListaDrivers = 23; // OK, Cancel, Activate, Close
    static constexpr size_t kMaximoFicheros = 168;

    NucleoPrincipal(VentanaPrincipal& ventana, Componentes& componentes, std::vector<std::string> argumentos);
    ~NucleoPrincipal();
    NucleoPrincipal(const NucleoPrincipal&) = delete;
    NucleoPrincipal& operator=(const NucleoPrincipal&) = delete;

    // The constructor's order. A TSYExcepcion of a step is shown, the splash goes and the remaining steps are
    // skipped. False when the program cannot run: it has no driver list (the reason was shown).
    bool construir(void* propietario);
    // The shut-down order; runs once.
    void cerrar();
    bool cerrado() const { return cerrado_; }

    // The splash's minimum period [ms]; shorter in tests.
    void setPeriodoSplash(int periodo_ms) { periodoSplash_ms_ = periodo_ms; }

    const std::vector<std::string>& argumentos() const { return argumentos_; }
    bool ArgumentosSinCodigo() const;

    DrivFlex* Monitores() const { return monitores_; }
    DrivFlex* ListaDrivers() const { return listaDrivers_; }
    FabricaVisor FabricaViewers() const { return fabricaViewers_; }
    const TFileTipe* TablaFicheros() const { return tablaFicheros_.get(); }
    const TFileTipe* TablaGraficas() const { return tablaGraficas_.get(); }
    // Xbasepump.qlx, asked for each time the full menus are shown, loaded once and freed at close; true when it
    // is loaded.
    bool CargarExportDBF();
    const fx::loader::Library& bibliotecaExportDBF() const { return *exportDbf_; }
    TValorMultiple& resultados() { return *resultados_; }
    // The charting library's language chosen at start-up ("ES", ...; empty: its own texts).
    const std::string& idiomaGraficos() const { return idiomaGraficos_; }

    // The open-file lists, parallel to the driver list: the path as given, its size when opened (decimal, -1
    // when unreadable), the driver's handle (decimal) and "1"/"0" for the discard setting it was read with.
    std::vector<std::string> FicherosAbiertos, TamanosFicheros, DriversFicheros, IncompletosFicheros;

    // Opens one file through the driver of its extension and enters the driver in the driver list; the caller
    // appends the path, size and discard flag. False after the message of the limit or of an unknown extension.
    // A TSYExcepcion of the driver passes, the driver destroyed and nothing appended.
    bool AbrirFichero(const std::string& ruta);
    // The open-or-reload step for one path, with the current discard setting. A TSYExcepcion of the driver
    // passes and leaves the lists (and a file being reloaded) as they were.
    Apertura AbrirORecargar(const std::string& ruta, bool descartar);
    // The step for each path in turn, each under the error display's guard, until the limit stops it; true when
    // a file was newly opened.
    bool AbrirFicheros(const std::vector<std::string>& rutas, bool descartar);
    // The position of an open file in the lists; -1 when it is not open. Paths are compared absolute and
    // normalised ("/d/x/../a.std" is "/d/a.std"), and case matters: on this system two names are two files.
    int PosicionAbierto(const std::string& ruta) const;
    // Drops the entries whose driver the driver list no longer holds (the list viewer closes files).
    void SincronizarFicheros();
    // The Open dialog's filter index (from 1): -1 reads LastItemIndex (1 when missing), another value is stored.
    int UltimoFiltro(int valor);

    TLastOpenFiles& UltimosFicheros() { return ultimos_; }

    // One user action that may open many files (a list, the command line, a drop): the recent list is written,
    // and its submenu made, once at the end of the outermost one.
    class UnaAccion {
    public:
        explicit UnaAccion(NucleoPrincipal& nucleo);
        ~UnaAccion();
        UnaAccion(const UnaAccion&) = delete;
        UnaAccion& operator=(const UnaAccion&) = delete;

    private:
        NucleoPrincipal& nucleo_;
    };

    bool PrimerRedimensionado = true;
    bool AsistentePendiente = false;
    bool CerrarAlMostrar = false;
    bool ReiniciarAlCerrar = false;

private:
    void pasosProtegidos(void* propietario, int64_t inicio_ms);
    void ElegirIdiomaGraficos();
    // The driver of the file's extension, named and loaded; null after the message of an unknown extension.
    DrivFlex* cargarDriver(const std::string& ruta);
    // Hands a loaded driver to the driver list (which takes its own reference) and files the path as recent.
    void entrarDriver(DrivFlex* driver, const std::string& ruta);
    void anotar(const std::string& ruta, int64_t tamano, bool descartar);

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
    TLastOpenFiles ultimos_;
    int acciones_ = 0;          // UnaAccion open
    bool menuPendiente_ = false; // the recent files' submenu is to be made when the last one ends
};

} // namespace fx::fluxara
