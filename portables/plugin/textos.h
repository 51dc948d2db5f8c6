/*
 * Gives every text of the windows a named number and declares the two ways to reach the wording:
 * texts() for the whole table and texto() for one string. The numbers are the link to the entries
 * of the table, so changing one here without its entry there breaks the pair. The constants follow
 * no numeric order, so look for a number before giving it to a new text.
 */
#pragma once
// Fieldkit's string table.

#include <string>

namespace fx::strings {
// Declared without its definition because texts() returns only a reference; code that just calls
// texto() need not include the table's own header.
class Table;
}

namespace fieldkit {

namespace txt {
// Inline constexpr gives one definition across the sources that include this header, and lets the
// ids serve as compile-time constants.
inline constexpr int kError = 300;
inline constexpr int kCancelar = 1320;
inline constexpr int kParidad = 22002;
inline constexpr int kNinguna = 22003;
inline constexpr int kPar = 22004;
inline constexpr int kImpar = 22005;
inline constexpr int kBitsStop = 22006;
inline constexpr int kVelocidad = 22012;
inline constexpr int kPuerto = 22016;
inline constexpr int kAutodetectar = 22017;
inline constexpr int kBuscando = 22018;
inline constexpr int kNombreFichero = 22034;
inline constexpr int kDescargando = 22035;
inline constexpr int kSinEquipos = 22500;
inline constexpr int kFalloComunicacion = 22501;
inline constexpr int kFalloTransferencia = 22503;
inline constexpr int kVersion = 15002;
inline constexpr int kNumeroSerie = 22019;
inline constexpr int kFicheros = 22021;
inline constexpr int kInformacion = 22022;
inline constexpr int kNombre = 22024;
inline constexpr int kTamano = 22025;
inline constexpr int kCreado = 22026;
inline constexpr int kDescargar = 22028;
inline constexpr int kRefrescar = 22029;
inline constexpr int kSalir = 22030;
inline constexpr int kSeleccionarNombre = 22031;
// The text is in the bar-separated form that filtersOf reads, not one meant for display as it
// stands.
inline constexpr int kFiltroXJ4 = 22032;
// The OEM text of the XJ4 analyser's caption (Brandpack's table, not this one).
inline constexpr int kTituloXJ4 = 22051;
// The caption when no OEM pack brands it.
inline constexpr int kTituloXJ4Propio = 22100;
inline constexpr int kAviso = 400;
inline constexpr int kAceptar = 1310;
inline constexpr int kBorrar = 1340;
inline constexpr int kHasta = 22027;
inline constexpr int kFiltroSTD = 22033;
inline constexpr int kTituloPinza = 22036;
inline constexpr int kParametros = 22037;
inline constexpr int kValoresDisparo = 22038;
inline constexpr int kTipo = 22039;
inline constexpr int kUmbral = 22040;
inline constexpr int kHoraDisparo = 22041;
inline constexpr int kActivarHora = 22042;
inline constexpr int kHoraInicio = 22043;
inline constexpr int kHoraFin = 22044;
inline constexpr int kNinguno = 22045;
inline constexpr int kEspera = 22046;
inline constexpr int kFichero = 22047;
inline constexpr int kReloj = 22048;
inline constexpr int kMarcha = 22049;
inline constexpr int kParo = 22050;
// The same number as kTituloXJ4 above. The two are told apart by where they are looked up: texto()
// gives the free-space text for either, and the caption has to come from CargarTextoOEM. They
// cannot both be cases of one switch.
inline constexpr int kEspacioLibre = 22051;
inline constexpr int kEnviarHoraPC = 22052;
inline constexpr int kEnviarHora = 22053;
inline constexpr int kLeerReloj = 22054;
inline constexpr int kMonitorizar = 22055;
inline constexpr int kEnviarSetup = 22056;
inline constexpr int kTituloMonitor = 22057;
inline constexpr int kCorriente = 22058;
inline constexpr int kFechaHora = 22059;
inline constexpr int kTamanoBytes = 22060;
inline constexpr int kAvisoSetup = 22061;
inline constexpr int kPeriodo = 22062;
inline constexpr int kFalloBorrar = 22502;
inline constexpr int kFalloEnviarReloj = 22504;
inline constexpr int kFalloLeerReloj = 22505;
inline constexpr int kFalloEntrarSetup = 22506;
inline constexpr int kFalloSalirSetup = 22507;
inline constexpr int kFalloPuerto = 22508;
inline constexpr int kFalloParo = 22509;
inline constexpr int kFalloMarcha = 22510;
inline constexpr int kNoEsNumero = 22511;
inline constexpr int kMayorQueMaximo = 22512;
inline constexpr int kSinVariables = 22514;
inline constexpr int kAvisoParo = 22515;
inline constexpr int kFalloSetup = 22516;
inline constexpr int kSetupCambiado = 22517;
inline constexpr int kPromedio = 50501;
inline constexpr int kMaximo = 50502;
inline constexpr int kMinimo = 50503;
} // namespace txt

const fx::strings::Table& texts();
// Returns a copy, so the caller may change or extend the string, as the failure messages do when
// they append a cause.
std::string texto(int id);

} // namespace fieldkit
