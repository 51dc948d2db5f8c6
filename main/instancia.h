#pragma once
// The second start of fluxara: the instance lock is the platform's; what fluxara hands over is its own.

#include "platform/instance/instancia.h"

#include <string>
#include <vector>

namespace fx::fluxara {

// A second instance's whole part: raise the first one (no arguments), or hand the arguments over, made
// absolute from `carpetaTrabajo`, in the list at `destino`. The waits are bounded by ESPERATRASPASO (HKCU
// Software\Tessaly\Fluxara, [ms], default kEsperaTraspaso_ms). The process's exit code: 0 on success; a
// failure is said on stderr.
int entregarASegundaInstancia(InstanciaUnica& instancia, const std::vector<std::string>& argumentos,
                              const std::string& carpetaTrabajo, const std::string& destino);

} // namespace fx::fluxara
