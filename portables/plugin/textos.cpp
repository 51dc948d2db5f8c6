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
    {txt::kFalloComunicacion, "Error: Communication with device have failed, please try again"},
    {txt::kFalloTransferencia, "Error: In transfer protocol of the file"},
    {txt::kVersion, "Version"},
    {txt::kNumeroSerie, "Serial number"},
    {txt::kFicheros, "Files"},
    {txt::kInformacion, "Information"},
    {txt::kNombre, "Name"},
    {txt::kTamano, "Size"},
    {txt::kCreado, "Created"},
    {txt::kDescargar, "&Download"},
    {txt::kRefrescar, "Re&fresh"},
    {txt::kSalir, "&Exit"},
    {txt::kSeleccionarNombre, "Select name"},
    {txt::kFiltroXJ4, "Disturbances (*.J4D)|*.J4D|Standard (*.J4M)|*.J4M|Custom (*.J4T)|*.J4T|Flicker (*.J4F)|*.J4F|"
                      "Harmonics (*.J4I)|*.J4I|Gaugon (*.GGM)|*.GGM|Standard (*.STD)|*.STD||"},
    // The caption when no OEM pack brands it.
    {txt::kTituloXJ4, "XJ4 analyser"},
};

} // namespace

const fx::strings::Table& texts() {
    static const fx::strings::Table table("Fieldkit.qlx", kTexts);
    return table;
}

std::string texto(int id) { return texts().text(id); }

} // namespace fieldkit
