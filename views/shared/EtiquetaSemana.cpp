/*
 * Builds the label of a week by stepping from the given date back to its Monday and on six days to
 * its Sunday.
 */
#include "views/shared/EtiquetaSemana.h"

#include "framework/values/TTiempo.h"

namespace {
std::string entero(int n) { return std::to_string(n); }
} // namespace

std::string EtiquetaSemana(const TTiempo& t, bool finDePeriodo, const std::function<std::string(int id)>& texto) {
    TTiempo lunes(t.Anyo, t.Mes, t.Dia, 0, 0, 0, -1);
    // A closing stamp of Monday 11 June 2007 first becomes Sunday 10, so the label covers 4 to 10
    // June.
    if (finDePeriodo) lunes.RestarDias(1);
    lunes.RestarDias(TTiempo::ObtenerDiaSemana(lunes.Anyo, lunes.Mes, lunes.Dia));
    TTiempo domingo = lunes;
    domingo.SumarDias(6);
    const std::string anyo =
        lunes.Anyo == domingo.Anyo ? entero(lunes.Anyo) : entero(lunes.Anyo) + " - " + entero(domingo.Anyo);
    return texto(1752) + ' ' + entero(TTiempo::ObtenerNumeroSemana(lunes.Anyo, lunes.Mes, lunes.Dia)) + ", " +
           anyo + ": " + texto(62002) + ' ' + entero(lunes.Dia) + ", " + texto(1756 + lunes.Mes) + ' ' +
           texto(62003) + ' ' + entero(domingo.Dia) + ", " + texto(1756 + domingo.Mes);
}
