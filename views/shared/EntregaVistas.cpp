/*
 * Manages the references that views hold on drivers, carries the close notice between a window and
 * its owner, and opens other view libraries. RetenerDrivers and LiberarDrivers form a pair around
 * the life of a window. AvisarCierre sends the code that EncuestaVista answers on the owner's side
 * by giving up a reference. The two opening functions load their library on first use and keep it
 * in the caller's `lib`.
 */
#include "views/shared/EntregaVistas.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/loader.h"

#include <algorithm>
#include <type_traits>

namespace fx::views {

void Soltar(DrivFlex* d) {
    if (d && d->DecRef())
        delete d;
}

std::vector<DrivFlex*> RetenerDrivers(TValorMultiple& fuentes) {
    std::vector<DrivFlex*> drivers;
    for (int i = 0; i < fuentes.ObtNumArrays(); ++i) {
        fuentes.Posicionar(i);
        DrivFlex* d = fx::entryDriver(fx::wordsOf(&fuentes));
        // Several series can name the same driver; it is counted once, because LiberarDrivers
        // releases once for each entry of the list.
        if (d && std::find(drivers.begin(), drivers.end(), d) == drivers.end()) {
            d->IncRef();
            drivers.push_back(d);
        }
    }
    return drivers;
}

void LiberarDrivers(std::vector<DrivFlex*>& drivers) {
    for (DrivFlex* d : drivers)
        Soltar(d);
    // Emptying the list makes a second call harmless: it finds nothing left to release.
    drivers.clear();
}

void AvisarCierre(DrivFlex*& propietario) {
    if (!propietario)
        return;
    DrivFlex* p = propietario;
    // Cleared before the call, because the notice may destroy the object; a nested call through
    // the same pointer then finds null and returns.
    propietario = nullptr;
    Comando c(1234);
    TValorMultiple r;
    p->ProgCom(&c, &r, 0, nullptr);
}

void RegistrarAvisoCierre(DrivFlex& objeto) {
    objeto.EntrarServicio(1234, "Aviso de que la pantalla del viewer se cierra",
                          "Nos transmite por encuesta el telegrama delimitando la respuesta con un caracter final", 4,
                          1);
}

int EncuestaVista(DrivFlex& objeto, int codigo, const std::function<bool()>& imprimir,
                  const std::function<void()>& olvidar, const std::function<void()>& soltar) {
    constexpr int kServicioImprimir = 800;
    constexpr int kServicioCierre = 1234;
    if (codigo == kServicioImprimir)
        return imprimir() ? 1 : 0;
    if (codigo == kServicioCierre) {
        // The window is forgotten while the object surely still exists; after `soltar` only the
        // constant below is returned.
        olvidar();
        if (objeto.DecRef())
            soltar();
    }
    return 0;
}

void DescriptoresEntrega(TValorMultiple& fuentes, int cuantas, int nivel, int intervalo, TValorMultiple& lista) {
    const int n = cuantas < 0 ? fuentes.ObtNumArrays() : std::min(cuantas, fuentes.ObtNumArrays());
    for (int i = 0; i < n; ++i) {
        fuentes.Posicionar(i);
        std::vector<int32_t> w = fx::wordsOf(&fuentes);
        // Pads short words with 0 and cuts off an old level and interval, so the new ones land at
        // positions 3 and 4: (5, 10001, h, 2, 3) with level 1 and interval 0 becomes (5, 10001, h,
        // 1, 0).
        w.resize(3, 0);
        w.push_back(nivel);
        w.push_back(intervalo);
        fx::enterWords(&lista, w);
    }
}

bool EntregarSeleccion(fx::loader::Library& lib, const char* libreria, DrivFlex* monitores, DrivFlex* listaDrivers,
                       TValorMultiple& lista) {
    // As long as `lib` is not loaded, each call tries again.
    if (!lib.isLoaded())
        lib = fx::loader::Library::load(libreria);
    auto* fabrica = lib ? lib.entry<std::remove_pointer_t<FabricaSeleccion>>(kSimboloFabricaSeleccion) : nullptr;
    if (!fabrica)
        return false;
    // Soltar accepts null, so a factory that makes no object still counts as delivered.
    Soltar(fabrica(nullptr, monitores, listaDrivers, &lista));
    return true;
}

DrivFlex* AbrirConfigurador(fx::loader::Library& lib, void* padre, DrivFlex* fuente, const std::string& titulo,
                            bool& falta) {
    if (!lib.isLoaded())
        lib = fx::loader::Library::load(fx::viewers::kLibreria);
    auto* fabrica = lib ? lib.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica) : nullptr;
    falta = fabrica == nullptr;
    if (!fabrica)
        return nullptr;
    DrivFlex* visor = fabrica(nullptr, padre, fx::viewers::kVisorConfiguracion, fuente);
    if (!visor)
        return nullptr;
    // The length includes the closing zero of the text.
    const TValor p(titulo.c_str(), 1, static_cast<int>(titulo.size() + 1), TIPO_TEXTO);
    Comando c(fx::viewers::kCambiarTitulo);
    c.EntrarParam(&p);
    TValorMultiple r;
    visor->ProgCom(&c, &r, 0, nullptr);
    return visor;
}

} // namespace fx::views
