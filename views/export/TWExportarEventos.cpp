/*
 * Prepares the event records for the exports that count events per interval. The constructor
 * flattens the columns into parallel vectors sorted by time, builds the event list from them with
 * the levels of the definition, settles the settings record and then groups the records; the later
 * steps use what the earlier ones left. Agrupar may be called again and replaces the intervals,
 * which the titles and the counting then read. Titles and cells use the separators of the base
 * class, so the format has to be chosen before they are asked for.
 */
#include "views/export/TWExportarEventos.h"

#include "framework/driver/DrivFlex.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "views/export/EscritorTexto.h"
#include "views/export/LecturaColumnas.h"
#include "views/export/TextosOutmill.h"
#include "views/export/VistaEventos.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace fx::exportar {

using namespace fx::views;
namespace pe = fx::views::eventos;

TWExportarEventos::TWExportarEventos(const ContextoExportacion& contexto, ColumnasSeries& c, const char* subclave,
                                     bool curva)
    : TWExportarGenerica(contexto) {
    NumColumnas = 3;
    CargarRegistros(c);
    NumFilas = static_cast<int>(registros_.tiempos.size());
    NivelAgrupacion = CambiarAgrupacion(4, NivelAgrupacion);
    NumIntervalos = static_cast<int>(pares_.size() / 2);
    Fuentes = c[kFuentes];
    RetenerDrivers(Fuentes);
    const std::vector<int32_t> estado = PrimeraFuente(Fuentes);
    HayEstado = estado.size() > 3;
    pe::CrearEventos(Eventos, registros_, definicion_[8], definicion_[7], definicion_[6]);
    LeerPropiedades(estado, subclave, curva);
    if (HayEstado) {
        NivelAgrupacion = CambiarAgrupacion(estado[pe::registro::kAgrupacion], NivelAgrupacion);
        if (Padre) Padre->SetProperty(0, 3, NivelAgrupacion);
        Agrupar(NivelAgrupacion);
        // Set after Agrupar, because the clamp needs the number of intervals that Agrupar has just
        // worked out; with none the outer max gives 0.
        IntervaloActual = estado.size() > 4 ? estado[pe::registro::kIntervalo] : 0;
        IntervaloActual = std::max(0, std::min(IntervaloActual, NumIntervalos - 1));
    } else {
        // The export object keeps no grouping: its answer leaves no group.
        int nivel = NivelAgrupacion;
        Agrupar(Padre && Padre->GetProperty(0, 3, &nivel) ? nivel : NivelAgrupacion);
    }
}

void TWExportarEventos::CargarRegistros(ColumnasSeries& c) {
    pe::RegistrosEventos todos;
    const double nada = std::numeric_limits<double>::quiet_NaN();
    const int columnas = c[kValores].ObtNumArrays();
    for (int i = 0; i < columnas; ++i) {
        const std::vector<double> valores = Numeros(c[kValores], i);
        const std::vector<TTiempo> tiempos = TiemposEntrada(c[kTiempos], i);
        std::vector<double> etiquetas[4];
        // Column i owns the label arrays 4 * i to 4 * i + 3, in the order duraciones, fases,
        // medios, previos; column 2 reads 8 to 11. A missing label becomes NaN, which keeps the
        // vectors equally long.
        for (int k = 0; k < 4; ++k)
            etiquetas[k] = Numeros(c[kEtiquetas], 4 * i + k);
        auto de = [&](int k, size_t j) { return j < etiquetas[k].size() ? etiquetas[k][j] : nada; };
        for (size_t j = 0; j < std::min(valores.size(), tiempos.size()); ++j) {
            todos.tiempos.push_back(tiempos[j]);
            todos.valores.push_back(valores[j]);
            todos.duraciones.push_back(de(0, j));
            todos.fases.push_back(de(1, j));
            todos.medios.push_back(de(2, j));
            todos.previos.push_back(de(3, j));
        }
        const std::vector<TTiempo> pares = TiemposEntrada(c[kIntervalos], i);
        pares_.insert(pares_.end(), pares.begin(), pares.end());
    }
    // In time order the grouping and the search of an event's record hold across columns.
    std::vector<size_t> orden(todos.tiempos.size());
    std::iota(orden.begin(), orden.end(), size_t(0));
    // Positions are sorted instead of records, since six parallel vectors must move alike. Equal
    // stamps keep their column order.
    std::stable_sort(orden.begin(), orden.end(),
                     [&](size_t a, size_t b) { return todos.tiempos[a] < todos.tiempos[b]; });
    for (size_t k : orden) {
        registros_.tiempos.push_back(todos.tiempos[k]);
        registros_.valores.push_back(todos.valores[k]);
        registros_.duraciones.push_back(todos.duraciones[k]);
        registros_.fases.push_back(todos.fases[k]);
        registros_.medios.push_back(todos.medios[k]);
        registros_.previos.push_back(todos.previos[k]);
    }
    for (double d : Numeros(c[kDefiniciones], 0))
        definicion_.push_back(std::isfinite(d) ? static_cast<int32_t>(d) : 0);
    // The constructor and LeerPropiedades read words 6 to 8 without a size test, so a short
    // definition is filled up with zeros to nine words.
    definicion_.resize(std::max<size_t>(definicion_.size(), 9), 0);
    std::vector<std::string> nombres;
    for (int i = 0; i < c[kNombres].ObtNumArrays(); ++i)
        nombres.push_back(TextoEntrada(c[kNombres], i));
    NombreTitulo = fx::tables::NombreEventos(nombres);
}

void TWExportarEventos::LeerPropiedades(const std::vector<int32_t>& estado, const char* subclave, bool curva) {
    // Defaults, in the order of the record: three levels, phases 8, compaction 1, hysteresis 20,
    // no sum of durations, and the curve word for the curve view alone.
    std::vector<int32_t> r = {definicion_[8], definicion_[7], definicion_[6], 8, 1, 20, 0};
    if (curva) r.push_back(1);
    namespace reg = pe::registro;
    // A state too short for the view is passed over, and the registry does not replace it below,
    // because these words are read from there only without a state; the defaults stand.
    if (HayEstado && estado.size() >= static_cast<size_t>(curva ? reg::kPalabrasCurva : reg::kPalabras)) {
        r[0] = estado[reg::kNivelS];
        r[1] = estado[reg::kNivelH];
        r[2] = estado[reg::kNivelI];
        r[kCompactar] = estado[reg::kCompactar];
        r[kHisteresis] = estado[reg::kHisteresis];
        r[kFases] = estado[reg::kTrifasicos] != 0 ? 32 : 8;
        if (curva) r[kCurva] = estado[reg::kCurva];
    }
    // Without the keys the export goes on with the defaults.
    namespace st = fx::settings;
    const st::Key producto = st::Key::create(st::Scope::User, pe::kClaveProducto);
    const st::Key propia = producto ? producto.create(subclave) : st::Key();
    if (propia) {
        if (!HayEstado) {
            r[kCompactar] = producto.dword("COMPACTAR", r[kCompactar]);
            r[kHisteresis] = producto.dword("HISTERESIS", r[kHisteresis]);
            if (curva) r[kCurva] = propia.dword("CURVA", r[kCurva]);
            r[kFases] = propia.dword("FASES", r[kFases]);
        }
        r[kSumar] = propia.dword("SUMARDURACIONES", r[kSumar]);
    }
    Configuracion.DeleteAll();
    fx::enterWords(&Configuracion, r);
}

const int32_t* TWExportarEventos::Registro() const {
    return pe::registroDe(const_cast<TValorMultiple*>(&Configuracion), 7);
}

void TWExportarEventos::Agrupar(int nivel) {
    fx::messages::Busy espera;
    NivelAgrupacion = CambiarAgrupacion(nivel, NivelAgrupacion);
    const int pares = static_cast<int>(pares_.size() / 2);
    switch (NivelAgrupacion) {
    case 0:
    case 1:
    case 2:
    case 3:
        FilasIntervalo = LimitesPorNivel(registros_.tiempos.data(), NumFilas, NivelAgrupacion);
        NumIntervalos = static_cast<int>(FilasIntervalo->size());
        break;
    case 5:
        // One file interval takes in all records, as no grouping does; FilasIntervalo stays empty,
        // which ContarEventos reads as interval 0 for every event.
        if (pares == 1) {
            FilasIntervalo.reset();
            NumIntervalos = 1;
        } else {
            FilasIntervalo = CalcularLimites(registros_.tiempos.data(), NumFilas, pares_.data(), pares);
            NumIntervalos = static_cast<int>(FilasIntervalo->size());
        }
        break;
    default:
        FilasIntervalo.reset();
        NumIntervalos = 1;
        break;
    }
    IntervaloActual = NumIntervalos >= 2 ? std::max(IntervaloActual, 0) : 0;
}

void TWExportarEventos::AplicarVistaRegistro() {
    const int32_t* r = Registro();
    AplicarVista(Eventos, r[kHisteresis], r[kCompactar] != 0, r[kFases] == 32);
}

// The candidate is the last interval starting at or before the record, which needs the intervals
// in ascending order; the test of its end catches gaps. With intervals 0-4 and 8-9, record 8 gives
// 1 and record 6 gives -1. Call it only while FilasIntervalo is set.
int TWExportarEventos::IntervaloDe(int registro) const {
    const auto& l = *FilasIntervalo;
    const int x = std::max(0, registro);
    const auto p = std::upper_bound(l.begin(), l.end(), x, [](int a, const Limite& b) { return a < b.primero; });
    if (p == l.begin() || x > (p - 1)->ultimo) return -1;
    return static_cast<int>(p - l.begin()) - 1;
}

std::string TWExportarEventos::DameTituloIntervalo(int i) const {
    const int nivel = NivelAgrupacion >= 0 && NivelAgrupacion <= 5 ? NivelAgrupacion : 4;
    // Time format per level for DameTextoTiempo: level 0 shows month and year, 1 and 2 the date, 3
    // date and hour. The -1 entries are not reached, as level 5 has its own branch and level 4 has
    // no intervals.
    constexpr int kTipos[6] = {2, 3, 3, 4, -1, -1};
    const std::string nombre = textoFichero(kTextosNivel + (nivel == 5 ? 6 : nivel));
    // A stamp inside a title keeps date and time together: the title fills the Date column alone.
    const int orden = FormatoFecha >= 0 && FormatoFecha <= 3 ? FormatoFecha : 0;
    auto completo = [&](int k) {
        return '[' + registros_.tiempos[size_t(k)].ObtTexto(' ', SeparadorDecimal, SeparadorFecha, SeparadorHora, orden) +
               ']';
    };
    std::string titulo;
    if (NumIntervalos < 2 || !FilasIntervalo) {
        titulo = nombre + ' ' + completo(0) + " - " + completo(NumFilas - 1);
    } else {
        const Limite l = (*FilasIntervalo)[size_t(i)];
        titulo = nombre + " (" + std::to_string(i + 1) + '/' + std::to_string(NumIntervalos) + ") ";
        if (nivel == 5) {
            titulo += completo(l.primero) + " - " + completo(l.ultimo);
        } else {
            std::string periodo = DameTextoTiempo(registros_.tiempos[size_t(l.primero)], kTipos[nivel], true, 0, false);
            // DameTextoTiempo ends a short stamp with the separator for the Time column. It is
            // removed here, or celda would find it inside the title and quote it; the return adds
            // it again outside.
            if (!UnaColumna && !periodo.empty() && periodo.back() == Separador) periodo.pop_back();
            titulo += periodo;
        }
    }
    // The Time column stays empty, as on every period row.
    return celda(titulo, Separador) + (UnaColumna ? std::string() : std::string(1, Separador));
}

std::string TWExportarEventos::TextoCelda(const fx::tables::Conteo& conteo, int fila, int columna) const {
    const int32_t* r = Registro();
    std::string s = fx::tables::TextoCelda(conteo, fila, columna, r[kFases], r[kSumar] != 0, textosOutmill());
    // Done before celda, so that the quoting test sees the final characters: with a comma for both
    // decimals and fields, 1.5 turns into 1,5 and has to be quoted.
    std::replace(s.begin(), s.end(), '.', SeparadorDecimal);
    // The three phases' counts are joined by ", ".
    return celda(s, Separador);
}

} // namespace fx::exportar
