#pragma once
// The one string table of Outmill.qlx.

#include "platform/strings.h"

namespace fx::exportar {

const fx::strings::Table& textosOutmill();

inline constexpr int kTextoNombre = 0; // "Outmill"
inline constexpr int kTextoAviso = 400;
inline constexpr int kTextoComandos = 1300;
inline constexpr int kTextoFecha = 1384;
inline constexpr int kTextoHora = 1386;
inline constexpr int kTextoSemana = 1752;
inline constexpr int kTextoMeses = 1756; // + month 1-12
inline constexpr int kFuncionSeleccionar = 20002;
inline constexpr int kTextoSinElementos = 40001;
inline constexpr int kTextoSelector = 40003;
inline constexpr int kTextoSinLensdock = 45002;
inline constexpr int kTextoFaseBase = 50100; // + phase 0-2
inline constexpr int kTextoTension = 50200;
inline constexpr int kTextoCorriente = 50212;
inline constexpr int kTextoTHD = 50403;
inline constexpr int kTextoRMS = 50410;
inline constexpr int kTextoOnda = 50014;
inline constexpr int kTextoOndasCorriente = 50067;
inline constexpr int kTextoNeutro = 50227;
// + phase 0-2, the TES columns and event lines.
inline constexpr int kTextoFaseEvento = 60028;
// The grouping levels' captions: months, weeks, days, hours, no group; the file's intervals at + 6.
inline constexpr int kTextosNivel = 50058;
inline constexpr int kTextoDesde = 62002;
inline constexpr int kTextoHasta = 62003;
inline constexpr int kTextoLista = 62029;
inline constexpr int kTextoMilisegundos = 62132;
// The levels dialog's six texts.
inline constexpr int kTextosNiveles = 63238;
inline constexpr int kTextoVariables = 64100;
inline constexpr int kTextoFiltro = 64101;
inline constexpr int kTextoFlicker = 64102;
// "%1": the Pst column whose recording period is 0.
inline constexpr int kTextoPeriodoNulo = 64132;
// "%1": the file, "%2": the system's reason.
inline constexpr int kTextoNoEscrito = 64130;
// "%1": the column whose data do not match the rows.
inline constexpr int kTextoIncompleto = 64131;

} // namespace fx::exportar
