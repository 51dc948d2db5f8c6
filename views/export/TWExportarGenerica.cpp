/*
 * Holds what the exporters share: asking for file and format, turning stamps and values into text
 * with the chosen separators, stepping the grouping level and holding the source drivers.
 * PedirFormato fills the separators and date order that DameTextoTiempo reads, and PedirFichero
 * the path that Guardar writes to, so both must have succeeded first. A cancelled dialog returns
 * false and leaves the members as they were.
 */
#include "views/export/TWExportarGenerica.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "views/export/EscritorTexto.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/EtiquetaSemana.h"
#include "views/shared/EntregaVistas.h"
#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace fx::exportar {
namespace {

constexpr int kSemana_s = 604800;
constexpr int kDia_s = 86400;

std::string formato(const char* f, auto... a) {
    char b[96];
    const int n = std::snprintf(b, sizeof b, f, a...);
    // snprintf returns the length the full text would have had, so it is cut to the 95 characters
    // that fit; a negative result gives an empty string.
    return std::string(b, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof b - 1));
}

// The date of a label in the chosen order (others as day-month-year).
std::string fecha(const TTiempo& t, char sep, int orden) {
    switch (orden) {
    case 1:
        return formato("%02d%c%02d%c%04d", t.Mes, sep, t.Dia, sep, t.Anyo);
    case 2:
        return formato("%04d%c%02d%c%02d", t.Anyo, sep, t.Mes, sep, t.Dia);
    case 3:
        return formato("%04d%c%02d%c%02d", t.Anyo, sep, t.Dia, sep, t.Mes);
    default:
        return formato("%02d%c%02d%c%04d", t.Dia, sep, t.Mes, sep, t.Anyo);
    }
}

// "Week 12, 2003: From 17, March To 23, March" for the week of `t` (of the day before when the stamp closes
// its period); nullopt for a date that does not exist, which then gets its day label.
std::optional<std::string> etiquetaSemana(const TTiempo& t, bool finDePeriodo) {
    try {
        return EtiquetaSemana(t, finDePeriodo, textoFichero);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

} // namespace

TWExportarGenerica::TWExportarGenerica(const ContextoExportacion& contexto)
    : contexto_(contexto), Padre(contexto.padre) {}

TWExportarGenerica::~TWExportarGenerica() {
    // Runs also when a derived constructor throws, since this base is complete by then, so
    // references already in propios_ are released.
    fx::views::LiberarDrivers(propios_);
}

DrivFlex* TWExportarGenerica::DameExportar() {
    // The caller receives a reference of its own and has to release it.
    if (Padre) Padre->IncRef();
    return Padre;
}

int TWExportarGenerica::CambiarAgrupacion(int accion, int nivel) {
    int nuevo;
    // Steps run in a ring over levels 0 to 4: -1 leads from 0 to 4, -2 from 4 or 5 to 0. A step is
    // also sent to Padre with 100 added, so level 2 goes out as 102; a level given directly is
    // returned unsent.
    if (accion == -1)
        nuevo = nivel == 0 ? 4 : nivel - 1;
    else if (accion == -2)
        nuevo = nivel >= 4 ? 0 : nivel + 1;
    else
        return accion;
    if (Padre) Padre->SetProperty(0, 3, nuevo + 100);
    return nuevo;
}

std::string TWExportarGenerica::DameTextoTiempo(const TTiempo& t, int tipo, bool conCorchetes, int periodo,
                                                bool finDePeriodo) const {
    std::string cuerpo;
    bool completo = false;
    const std::optional<std::string> semana =
        periodo == kSemana_s ? etiquetaSemana(t, finDePeriodo) : std::nullopt;
    if (semana) {
        cuerpo = *semana;
    } else if (periodo == kSemana_s || periodo == kDia_s || tipo == 3) {
        cuerpo = fecha(t, SeparadorFecha, FormatoFecha);
    } else if (tipo == 1) {
        cuerpo = formato("%04d", t.Anyo);
    } else if (tipo == 2) {
        cuerpo = FormatoFecha == 2 || FormatoFecha == 3
                     ? formato("%04d%c%02d", t.Anyo, SeparadorFecha, t.Mes)
                     : formato("%02d%c%04d", t.Mes, SeparadorFecha, t.Anyo);
    } else if (tipo == 4) {
        cuerpo = fecha(t, SeparadorFecha, FormatoFecha) + formato(" %02d", t.Hora);
    } else {
        const int orden = FormatoFecha >= 0 && FormatoFecha <= 3 ? FormatoFecha : 0;
        // A full stamp puts the field separator between date and time in two-column mode and so
        // fills both columns itself; the shorter forms get theirs below.
        cuerpo =
            t.ObtTexto(UnaColumna ? ' ' : Separador, SeparadorDecimal, SeparadorFecha, SeparadorHora, orden);
        completo = true;
    }
    std::string texto = conCorchetes ? '[' + cuerpo + ']' : cuerpo;
    if (!completo && !UnaColumna) texto += Separador; // the empty time column of a period row
    return texto;
}

bool TWExportarGenerica::PedirFichero(const std::string& titulo) {
    const auto ruta =
        elector().fichero({titulo, textosOutmill().text(kTextoFiltro), "TXT", carpetaDocumentos()});
    if (!ruta) return false;
    Fichero = *ruta;
    return true;
}

bool TWExportarGenerica::PedirFormato() {
    const auto f = elector().formato();
    if (!f) return false;
    Separador = f->separador;
    SeparadorDecimal = f->separadorDecimal;
    SeparadorFecha = f->separadorFecha;
    SeparadorHora = f->separadorHora;
    UnaColumna = f->unaColumna;
    FormatoFecha = f->orden;
    return true;
}

bool TWExportarGenerica::Guardar(const EscritorTexto& texto) const {
    fx::messages::Busy espera;
    return texto.guardar(Fichero);
}

void TWExportarGenerica::RetenerDrivers(TValorMultiple& fuentes) {
    // With a list in the context the references go there and are not released by this object;
    // otherwise propios_ takes them until the destructor.
    std::vector<DrivFlex*>& retenidos = contexto_.retenidos ? *contexto_.retenidos : propios_;
    const std::vector<DrivFlex*> nuevos = fx::views::RetenerDrivers(fuentes);
    retenidos.insert(retenidos.end(), nuevos.begin(), nuevos.end());
}

std::vector<int32_t> TWExportarGenerica::PrimeraFuente(TValorMultiple& fuentes) {
    // No sources gives an empty state, and the exporters judge by its size whether there is one.
    if (fuentes.ObtNumArrays() < 1) return {};
    fuentes.Posicionar(0);
    return fx::wordsOf(&fuentes);
}

std::string TextoValor(double valor, int decimales, char separadorDecimal) {
    std::string s = FormatearValor(valor, decimales);
    // Either mark is replaced, whichever FormatearValor wrote: 12.5 becomes 12,5 with a decimal
    // comma.
    for (char& c : s)
        if (c == '.' || c == ',') c = separadorDecimal;
    return s;
}

} // namespace fx::exportar
