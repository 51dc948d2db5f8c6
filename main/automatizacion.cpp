// The automation's runs. A line whose file was not opened adds no entry: no position is known for it, and another
// file's must not be used.
#include "main/automatizacion.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "main/excepciones.h"
#include "main/lectorlista.h"
#include "main/lineas.h"
#include "main/nucleo.h"
#include "main/traspaso.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace fx::fluxara {

namespace {
constexpr int kBorrarElemento = 301;
constexpr int kDameElemento = 306;
constexpr const char* kCerrar = "CLOSE";
constexpr const char* kBibliotecas[] = {"Gridmill.qlx", "Plotmill.qlx", "Chartsheet.qlx", "Linepump.qlx"};
constexpr const char* kCodigos[] = {"4", "2", "1", "5"};

void enviarEntero(DrivFlex& objeto, int codigo, int32_t valor, TValorMultiple& resultados) {
    Comando c(codigo);
    TValor p(&valor, sizeof valor, 1, TIPO_ENTERO);
    c.EntrarParam(&p);
    objeto.ProgCom(&c, &resultados, 0, nullptr);
}

// Relative paths of a list are the program folder's. They are made absolute here rather than by changing the
// process's current folder, which the rest of the program (and the user's own relative arguments) rely on.
std::string enCarpetaPrograma(const std::string& ruta) {
    if (ruta.empty() || ruta == kCerrar)
        return ruta;
    std::filesystem::path p(fx::files::fromStored(ruta));
    if (p.is_relative())
        p = std::filesystem::path(fx::files::programFolder()) / p;
    return p.string();
}
} // namespace

struct Automatizacion::Vista {
    fx::loader::Library biblioteca;
    FabricaEntradas fabrica = nullptr;
    TValorMultiple entradas;
    bool avisada = false; // its absence was reported in this run
};

Automatizacion::Automatizacion(NucleoPrincipal& nucleo, VentanaAcciones ventana)
    : nucleo_(nucleo), ventana_(std::move(ventana)), vistas_(new Vista[kVistas]) {
    nucleo_.SincronizarFicheros();
}

Automatizacion::~Automatizacion() { liberar(); }

void Automatizacion::liberar() {
    for (int i = 0; i < kVistas; ++i) {
        vistas_[i].entradas.DeleteAll();
        vistas_[i].fabrica = nullptr;
        vistas_[i].biblioteca.free();
    }
}

bool Automatizacion::ejecutar(const LineaAccion& linea) {
    const auto codigo = std::find(std::begin(kCodigos), std::end(kCodigos), linea.codigo);
    if (codigo == std::end(kCodigos) && linea.ruta == kCerrar) {
        // The run ends the program: the wizard an earlier line asked for is not to come.
        nucleo_.AsistentePendiente = false;
        liberar();
        return false;
    }
    // A failure is about the line's file, which the box names.
    protegido(
        [&] {
            if (codigo == std::end(kCodigos)) {
                if (!linea.ruta.empty())
                    abrirSimple(linea.ruta);
                return;
            }
            const auto cual = static_cast<Cual>(codigo - std::begin(kCodigos));
            if (cual == Exportar)
                exportar(linea);
            else
                accionVista(cual, linea);
        },
        linea.ruta);
    return true;
}

int Automatizacion::abrir(const std::string& ruta, bool simple) {
    const Apertura a = nucleo_.AbrirORecargar(ruta, ventana_.descartarIncompletos());
    switch (a) {
    case Apertura::Nueva:
        if (simple)
            nucleo_.AsistentePendiente = true;
        [[fallthrough]];
    case Apertura::Recargada:
        return static_cast<int>(nucleo_.FicherosAbiertos.size()) - 1;
    case Apertura::SinCambio:
        return nucleo_.PosicionAbierto(ruta);
    case Apertura::Limite:
        parada_ = true;
        return -1;
    case Apertura::Fallida:
        break;
    }
    return -1;
}

void Automatizacion::abrirSimple(const std::string& ruta) {
    if (!std::exchange(menusMostrados_, true))
        ventana_.mostrarMenus();
    abrir(ruta, true);
}

void Automatizacion::entrada(Cual cual, int posicion, const std::vector<int32_t>& palabras) {
    Vista& v = vistas_[cual];
    TValorMultiple respuesta;
    enviarEntero(*nucleo_.ListaDrivers(), kDameElemento, posicion, respuesta);
    respuesta.Posicionar(0);
    DrivFlex* driver = fx::driverOf(&respuesta);
    if (!driver)
        return;
    std::vector<int32_t> entrada = palabras;
    entrada[fx::kEntryDriverWord] = driver->handle();
    fx::enterWords(&v.entradas, entrada);
    soltar(driver); // the reference 306 took; the driver list keeps its own
}

void Automatizacion::llamar(Cual cual) {
    Vista& v = vistas_[cual];
    if (!v.fabrica)
        return;
    // Emptied even when the factory throws, so that a failed call hands nothing on to the next one.
    struct Vaciar {
        TValorMultiple& entradas;
        ~Vaciar() { entradas.DeleteAll(); }
    } vaciar{v.entradas};
    DrivFlex* objeto = v.fabrica(nullptr, nucleo_.Monitores(), &v.entradas);
    soltar(objeto);
}

namespace {
// The view library of a line, loaded and its factory fetched once per run; a failure is tried again next time.
// Its absence is said once per run on stderr, so that an unattended run does not look successful.
bool preparar(fx::loader::Library& biblioteca, FabricaEntradas& fabrica, bool& avisada, const char* nombre) {
    if (!biblioteca.isLoaded())
        biblioteca = fx::loader::Library::load(nombre);
    if (biblioteca.isLoaded() && !fabrica)
        fabrica = biblioteca.entry<std::remove_pointer_t<FabricaEntradas>>(kSimboloFabricaEntradas);
    if (!fabrica && !avisada) {
        avisada = true;
        std::fprintf(stderr, "fluxara: the view library %s is not installed: its lines open their files only\n",
                     nombre);
    }
    return fabrica != nullptr;
}
} // namespace

void Automatizacion::accionVista(Cual cual, const LineaAccion& linea) {
    const int posicion = abrir(linea.ruta, false);
    if (posicion < 0)
        return;
    Vista& v = vistas_[cual];
    if (!preparar(v.biblioteca, v.fabrica, v.avisada, kBibliotecas[cual]))
        return;
    entrada(cual, posicion, {linea.pagina, linea.propiedad, 0, linea.agrupacion, linea.registro});
    if (cual == DatosTabla)
        llamar(DatosTabla);
}

void Automatizacion::exportar(const LineaAccion& linea) {
    // A copy of its own, even for a file that is open already: that one stays as it is.
    const int64_t tamano = TamanoFichero(linea.ruta);
    const int posicion = static_cast<int>(nucleo_.FicherosAbiertos.size());
    bool abierto = false;
    {
        fx::messages::Busy espera;
        abierto = nucleo_.AbrirFichero(linea.ruta);
    }
    if (!abierto) {
        if (nucleo_.FicherosAbiertos.size() >= NucleoPrincipal::kMaximoFicheros)
            parada_ = true;
        return;
    }
    nucleo_.FicherosAbiertos.push_back(linea.ruta);
    nucleo_.TamanosFicheros.push_back(fx::numbers::formatInt(tamano));
    nucleo_.IncompletosFicheros.push_back(ventana_.descartarIncompletos() ? "1" : "0");

    Vista& v = vistas_[Exportar];
    if (!preparar(v.biblioteca, v.fabrica, v.avisada, kBibliotecas[Exportar]))
        return;
    entrada(Exportar, posicion, {0, 0, 0, 0, 0});
    llamar(Exportar);

    for (auto* lista : {&nucleo_.FicherosAbiertos, &nucleo_.TamanosFicheros, &nucleo_.DriversFicheros,
                        &nucleo_.IncompletosFicheros})
        lista->erase(lista->begin() + posicion);
    TValorMultiple respuesta;
    enviarEntero(*nucleo_.ListaDrivers(), kBorrarElemento, posicion, respuesta);
}

void Automatizacion::terminar() {
    if (nucleo_.AsistentePendiente && !nucleo_.PrimerRedimensionado) {
        nucleo_.AsistentePendiente = false;
        ventana_.mostrarAsistente();
    }
    protegido([&] { llamar(Tablas); });
    protegido([&] { llamar(Graficas); });
    liberar();
}

bool EjecutarAcciones(NucleoPrincipal& nucleo, VentanaAcciones ventana, const std::string& lista) {
    auto lector = AbrirLista(enCarpetaPrograma(lista));
    if (!lector) {
        std::fprintf(stderr, "fluxara: cannot read the automation list %s\n", lista.c_str());
        return false;
    }
    Automatizacion run(nucleo, std::move(ventana));
    {
        const NucleoPrincipal::UnaAccion una(nucleo);
        std::string linea;
        while (!run.parada() && LeerLinea(*lector, linea)) {
            LineaAccion l = interpretarLinea(linea);
            l.ruta = enCarpetaPrograma(l.ruta);
            if (!run.ejecutar(l))
                return false;
        }
    }
    run.terminar();
    return true;
}

void ProcesarParametros(NucleoPrincipal& nucleo, VentanaAcciones ventana) {
    nucleo.SincronizarFicheros();
    const std::vector<std::string>& a = nucleo.argumentos();
    if (!argumentosSinCodigo(a)) {
        Automatizacion run(nucleo, std::move(ventana));
        {
            const NucleoPrincipal::UnaAccion una(nucleo);
            for (const LineaAccion& l : gruposArgumentos(a)) {
                if (run.parada())
                    break;
                // The command line's groups open no file for a code of none of the views.
                if (std::find(std::begin(kCodigos), std::end(kCodigos), l.codigo) == std::end(kCodigos)) {
                    if (l.ruta == kCerrar) {
                        run.ejecutar(l);
                        nucleo.CerrarAlMostrar = true;
                        return;
                    }
                    continue;
                }
                run.ejecutar(l);
            }
        }
        // The action form leaves the wizard to the menus.
        const bool pendiente = nucleo.AsistentePendiente;
        nucleo.AsistentePendiente = false;
        run.terminar();
        nucleo.AsistentePendiente = pendiente;
        return;
    }
    if (!a.empty() && esListaAcciones(a[0])) {
        nucleo.CerrarAlMostrar = !EjecutarAcciones(nucleo, std::move(ventana), a[0]);
        return;
    }
    ventana.mostrarMenus();
    if (nucleo.AbrirFicheros(a, ventana.descartarIncompletos()))
        nucleo.AsistentePendiente = true;
    if (nucleo.AsistentePendiente && !nucleo.PrimerRedimensionado) {
        nucleo.AsistentePendiente = false;
        ventana.mostrarAsistente();
    }
}

} // namespace fx::fluxara
