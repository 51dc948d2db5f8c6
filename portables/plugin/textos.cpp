#include "portables/plugin/textos.h"

#include "platform/strings.h"

namespace fieldkit {
namespace {

const fx::strings::Entry kTexts[] = {
    {0, "Fieldkit"},
    {txt::kError, "Error"},
    {txt::kCancelar, "&Cancel"},
    {txt::kParidad, "Parity"},
    {txt::kNinguna, "None"},
    {txt::kPar, "Even"},
    {txt::kImpar, "Odd"},
    {txt::kBitsStop, "Bits of stop"},
    {txt::kVelocidad, "Transmission speed"},
    {txt::kPuerto, "Port"},
    {txt::kAutodetectar, "Autodetect..."},
    {txt::kBuscando, "Searching devices with..."},
    {txt::kNombreFichero, "File name"},
    {txt::kDescargando, "Downloading files..."},
    {txt::kSinEquipos, "Error: There are no devices connected"},
};

} // namespace

const fx::strings::Table& texts() {
    static const fx::strings::Table table("Fieldkit.qlx", kTexts);
    return table;
}

std::string texto(int id) { return texts().text(id); }

} // namespace fieldkit
