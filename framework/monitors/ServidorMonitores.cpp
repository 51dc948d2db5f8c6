#include "framework/monitors/ServidorMonitores.h"

#include "framework/driver/TextosComunes.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/driver/Lensdock.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/timer.h"

#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

const fx::strings::Table& textos() {
    // Our own texts and the error texts every library of the suite carries.
    static const std::vector<fx::strings::Entry> entradas = fx::driver::withCommonTexts({
        {0, "Static monitor"},
        {20001, "Creator of SMonitors"},
    });
    static const fx::strings::Table tabla("libWatchhub.so", entradas.data(), entradas.size());
    return tabla;
}

constexpr int kCategoriaLibreria = 12;
constexpr int kTxtFallaLibreria = 30500;
constexpr int kFnCreadora = 20001;

// The deletion queue is the process's, like the timer that drains it: one server per process.
// The lock is recursive because a destructor run under it may hand another object over.
struct Cola {
    std::recursive_mutex cerrojo;
    std::deque<DrivFlex*> pendientes;
    std::unique_ptr<fx::Timer> reloj;
};

Cola& cola() {
    static Cola c;
    return c;
}

// A failure of a destructor that the event loop called: nobody is there to catch it, so it is shown.
void mostrar(const std::string& texto) {
    fx::messages::show(texto, textos().load(0, 38), fx::messages::Kind::Error);
}

std::string describir(const TSYExcepcion& e) {
    std::string t = e.DescripcionError;
    if (!e.NombreDll.empty()) t = e.NombreDll + ": " + t;
    if (!e.NombreFuncion.empty()) t += " (" + e.NombreFuncion + ")";
    return t;
}

// Deletes one handed-over object; whatever its destructor throws is shown and goes no further.
void borrarMostrando(DrivFlex* objeto) noexcept {
    try {
        delete objeto;
    } catch (const TSYExcepcion& e) {
        mostrar(describir(e));
    } catch (TSYExcepcion* e) {
        mostrar(describir(*e));
        delete e;
    } catch (const std::exception& e) {
        mostrar(e.what());
    } catch (...) {
        mostrar("Unknown exception while deleting an object");
    }
}

void tick();

void armar() {
    Cola& c = cola();
    if (!c.reloj) {
        c.reloj = std::make_unique<fx::Timer>();
        c.reloj->setSingleShot(true);
        c.reloj->onTimeout(tick);
    }
    c.reloj->start(ServidorMonitores::kPeriodo_ms);
}

// One period has passed: the head of the queue goes, and the next period starts now.
void tick() {
    Cola& c = cola();
    std::lock_guard<std::recursive_mutex> guardia(c.cerrojo);
    if (c.pendientes.empty()) return;
    DrivFlex* objeto = c.pendientes.front();
    c.pendientes.pop_front();
    c.reloj->stop();
    borrarMostrando(objeto);
    // The next period starts after this deletion, also when the destructor queued another object.
    if (!c.pendientes.empty()) armar();
}

} // namespace

ServidorMonitores::ServidorMonitores(void* propietario) : propietario_(propietario) {
    visores_ = fx::loader::Library::load(fx::viewers::kLibreria);
    if (!visores_) {
        const auto& t = textos();
        TSYExcepcion::LanzarExcepcion(fx::viewers::kLibreria, kCategoriaLibreria,
                                      t.load(kTxtFallaLibreria, 158).c_str(),
                                      t.load(kFnCreadora, 58).c_str());
    }
    fabricaViewers_ = visores_.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica);
}

ServidorMonitores::~ServidorMonitores() {
    Cola& c = cola();
    {
        std::lock_guard<std::recursive_mutex> guardia(c.cerrojo);
        if (c.reloj) c.reloj->stop();
        // Objects that a destructor hands over meanwhile go in the same sweep.
        while (!c.pendientes.empty()) {
            DrivFlex* objeto = c.pendientes.front();
            c.pendientes.pop_front();
            borrarMostrando(objeto);
        }
        c.reloj.reset();
    }
    visores_.free();
}

void ServidorMonitores::Destruyeme(DrivFlex* objeto, bool ahora) {
    Cola& c = cola();
    std::lock_guard<std::recursive_mutex> guardia(c.cerrojo);
    if (ahora) {
        delete objeto;
        return;
    }
    c.pendientes.push_back(objeto);
    if (!c.reloj || !c.reloj->isActive()) armar();
}
