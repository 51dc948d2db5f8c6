/*
 * Passes a second start's request to the first instance through avisar and turns the outcome into
 * the exit code.
 */
#include "main/instancia.h"

#include "main/registro.h"
#include "main/traspaso.h"
#include "platform/settings.h"

#include <cstdio>
#include <unistd.h>

namespace fx::fluxara {

namespace {
// A missing key, a missing value or one not above zero gives the default wait.
int esperaTraspaso_ms() {
    auto clave = fx::settings::Key::open(fx::settings::Scope::User, kClaveFluxara);
    const auto valor = clave ? clave.readDword("ESPERATRASPASO") : std::nullopt;
    return valor && *valor > 0 ? static_cast<int>(*valor) : InstanciaUnica::kEsperaTraspaso_ms;
}
} // namespace

int entregarASegundaInstancia(InstanciaUnica& instancia, const std::vector<std::string>& argumentos,
                              const std::string& carpetaTrabajo, const std::string& destino) {
    std::string error;
    bool hecho;
    const int espera_ms = esperaTraspaso_ms();
    if (argumentos.empty()) {
        hecho = instancia.avisar(InstanciaUnica::Aviso::Alzar, nullptr, &error, espera_ms, espera_ms);
    } else {
        // Relative paths are resolved here because the first instance may be running in another
        // folder.
        const std::vector<std::string> absolutos = absolutizar(argumentos, carpetaTrabajo);
        // One callback writes the list, the other removes it and reports true only if unlink
        // succeeded. Both capture locals by reference, so they are valid only during this call.
        hecho = instancia.avisar(
            InstanciaUnica::Aviso::Acciones, [&](std::string* e) { return escribirTraspaso(absolutos, destino, e); },
            &error, espera_ms, espera_ms, [&] { return ::unlink(destino.c_str()) == 0; });
    }
    if (!hecho) {
        std::fprintf(stderr, "fluxara: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace fx::fluxara
