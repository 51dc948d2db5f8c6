/*
 * Holds the built-in English texts and answers them by number. The array pairs each id from the
 * txt constants with its wording; texts() builds one Table from it on first use, and texto() asks
 * that table. Callers pass ids, so a wording can change here without touching the windows that
 * show it.
 */
#include "portables/plugin/textos.h"

#include "platform/strings.h"

namespace fieldkit {
namespace {

// Entries are matched by id and do not stand in numeric order. An ampersand marks the letter Qt
// uses as the Alt shortcut, as in "Re&fresh". The file filters are name and pattern pairs parted
// by bars and closed by "||", the form filtersOf takes apart; the order of the pairs sets the
// 1-based filter index, so "Disturbances" is 1 and "Standard (*.J4M)" is 2. txt::kTituloXJ4 has no
// entry of its own: its number is also that of kEspacioLibre.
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
    {txt::kTituloXJ4Propio, "XJ4 analyser"},
    {txt::kAviso, "Warning"},
    {txt::kAceptar, "&OK"},
    {txt::kBorrar, "E&rase"},
    {txt::kHasta, "To"},
    {txt::kFiltroSTD, "STD Files (*.STD)|*.STD||"},
    {txt::kTituloPinza, "CLAMPMEM"},
    {txt::kParametros, "Parameters"},
    {txt::kValoresDisparo, "Trigger values"},
    {txt::kTipo, "Type"},
    {txt::kUmbral, "Threshold"},
    {txt::kHoraDisparo, "Trigger time"},
    {txt::kActivarHora, "Enable trigger time"},
    {txt::kHoraInicio, "Begin time"},
    {txt::kHoraFin, "End time"},
    {txt::kNinguno, "None"},
    {txt::kEspera, "Wait time"},
    {txt::kFichero, "File"},
    {txt::kReloj, "Clock"},
    {txt::kMarcha, "Run"},
    {txt::kParo, "Stop"},
    {txt::kEspacioLibre, "Available file space (Bytes)"},
    {txt::kEnviarHoraPC, "Send &PC time"},
    {txt::kEnviarHora, "Send &time"},
    {txt::kLeerReloj, "Read &clock"},
    {txt::kMonitorizar, "&Monitor"},
    {txt::kEnviarSetup, "Send &setup"},
    {txt::kTituloMonitor, "Monitoring CLAMPMEM"},
    {txt::kCorriente, "Current measure"},
    {txt::kFechaHora, "Date / Time"},
    {txt::kTamanoBytes, "Size (Bytes)"},
    {txt::kAvisoSetup, "Warning: program will send new setup, current file would be losed. \u00BFDo you want continue?"},
    {txt::kPeriodo, "Period (Sec)"},
    {txt::kFalloBorrar, "Error: Unable to delete file"},
    {txt::kFalloEnviarReloj, "Error: Unable to send clock"},
    {txt::kFalloLeerReloj, "Error: Unable to receive clock"},
    {txt::kFalloEntrarSetup, "Error: Unable to enter on setup mode"},
    {txt::kFalloSalirSetup, "Error: Unable to out setup mode"},
    {txt::kFalloPuerto, "Error: Unable to change port parameters"},
    {txt::kFalloParo, "Error: device not stopped"},
    {txt::kFalloMarcha, "Error: Unable to run device"},
    {txt::kNoEsNumero, "Warning: Parameter is not a number"},
    {txt::kMayorQueMaximo, "Warning: Parameter is greater than the maximum"},
    {txt::kSinVariables, "Warning : You must select any variable to send"},
    {txt::kAvisoParo, "Warning : Clamp is now on stop mode, do you want to continue?"},
    {txt::kFalloSetup, "Error: Cannot send setup information to PLK"},
    {txt::kSetupCambiado, "Setup has been changed correctly"},
    {txt::kPromedio, "Average"},
    {txt::kMaximo, "Maximum"},
    {txt::kMinimo, "Minimum"},
};

} // namespace

// A local static, built once even if several threads call it first, and usable while other static
// objects are still being set up. The array it is built from lasts as long as the program.
const fx::strings::Table& texts() {
    static const fx::strings::Table table("Fieldkit.qlx", kTexts);
    return table;
}

// The Qt windows read the result through QString::fromStdString, which expects UTF-8, so texts
// outside ASCII must be in that encoding.
std::string texto(int id) { return texts().text(id); }

} // namespace fieldkit
