/*
 * Exports measurement series as a text table, with one time axis shared by the columns. The
 * constructor drives everything: it copies the group's columns, merges their times into filas_,
 * works out the row intervals, takes over the calling view's state, asks for file and format, and
 * writes. The state words decide which interval is written; without them all rows go out.
 * ReglasMedida selects between the variants, and with its plt rule each cell is computed from a
 * window of earlier rows instead of being copied. Column numbers are indices into the source group
 * throughout, even when some columns are skipped.
 */
#include "views/export/TWExportarMedida.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "views/export/EscritorTexto.h"
#include "views/export/LecturaColumnas.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/FusionSeries.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/TWFlicker.h"

#include <algorithm>
#include <climits>

namespace fx::exportar {

using namespace fx::views;

TWExportarMedida::TWExportarMedida(const ContextoExportacion& contexto, ColumnasSeries& c,
                                   ReglasMedida reglas)
    : TWExportarGenerica(contexto), reglas_(reglas) {
    Valores = c[kValores];
    Tiempos = c[kTiempos];
    // MarcarColumnas replaces this count when only columns with data are written, so it has to run
    // after Valores is set.
    NumColumnas = Valores.ObtNumArrays();
    if (reglas_.seisConDatos) MarcarColumnas();
    Intervalos = c[kIntervalos];
    NumFilas = FusionarTiempos(&Tiempos, &Valores, &Intervalos);
    filas_ = TiemposEntrada(Tiempos, 0);
    // The row count may not exceed the merged axis, because later loops index filas_ by row number
    // up to NumFilas.
    NumFilas = std::min(NumFilas, static_cast<int>(filas_.size()));
    Unidades = c[kUnidades];
    Nombres = c[kNombres];
    Definiciones = c[kDefiniciones];
    Decimales = c[kDecimales];
    if (reglas_.plt) Etiquetas = c[kEtiquetas];
    NivelAgrupacion = 4;
    // Needs filas_ and Intervalos in place; it gives the file's own intervals, which stay in force
    // when the view hands no state.
    CalcularFilasIntervalos();
    Fuentes = c[kFuentes];
    RetenerDrivers(Fuentes);

    // Word 3 is the grouping level or a step, word 4 the interval shown; the plt rule also reads
    // words 5 to 7. Fewer than four words count as no state.
    const std::vector<int32_t> estado = PrimeraFuente(Fuentes);
    HayEstado = estado.size() >= 4;
    if (HayEstado) {
        // A step is resolved to a real level here, because Agrupar returns early on a negative one
        // without computing limits. From level 4, a step of -1 gives 3 and -2 wraps to 0.
        const int nivel = CambiarAgrupacion(estado[3], NivelAgrupacion);
        NivelAgrupacion = nivel;
        if (Padre) Padre->SetProperty(0, 3, nivel);
        Agrupar(nivel);
        IntervaloActual = estado.size() >= 5 ? estado[4] : 0;
        // Clamped only after Agrupar, which sets NumIntervalos. With no intervals the inner
        // minimum is -1 and the outer maximum brings it back to 0.
        IntervaloActual = std::max(0, std::min(IntervaloActual, NumIntervalos - 1));
    }

    if (reglas_.plt) {
        // The Plt graph window hands its maximum, window and discard setting after the interval; what it
        // leaves out comes from the registry.
        if (estado.size() < 8) LeerFlicker();
        if (HayEstado && estado.size() > 5) Maximo = estado[5];
        if (HayEstado && estado.size() > 6) Ventana = estado[6];
        if (HayEstado && estado.size() > 7) Ignorar = estado[7];
        // The window's count of Pst values divides by the recording period.
        if (Valores.ObtNumArrays() > 0 && Entero(Definiciones, 0, 2, 0) <= 0) {
            const auto& t = textosOutmill();
            std::string texto = t.text(kTextoPeriodoNulo);
            if (const auto p = texto.find("%1"); p != std::string::npos)
                texto.replace(p, 2, fx::strings::cp1252ToUtf8(DameNombre(0)));
            fx::messages::show(texto, t.text(kTextoAviso), fx::messages::Kind::Warning);
            return;
        }
    }

    // Each step may end the export: file, format, the flicker settings when no view supplied them,
    // then the completeness check. Nothing is written until all have passed.
    const std::vector<int> escritas = ColumnasEscritas();
    if (!PedirFichero(fx::strings::cp1252ToUtf8(DameTitulo(escritas))) || !PedirFormato()) return;
    if (reglas_.plt && !HayEstado && !elector().flicker(Maximo, Ventana, Ignorar)) return;
    if (!Comprobar(escritas)) return;
    EscribirFichero();
}

// Loads the three flicker settings from the user's registry key. A value that is absent is created
// with its default; if the key can't be opened the defaults are used and nothing is stored.
void TWExportarMedida::LeerFlicker() {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, TWFlicker::kClave);
    const auto leer = [&](const char* nombre, int defecto) {
        if (const auto v = clave ? clave.readDword(nombre) : std::nullopt) return static_cast<int>(*v);
        if (clave) clave.writeDword(nombre, defecto);
        return defecto;
    };
    Maximo = leer("MAXIMO", -1);
    Ventana = leer("VENTANA", 7200);
    Ignorar = leer("IGNORAR", 0);
}

// A column counts as holding data when at least one value differs from kSinDato, so an empty
// column is left out. The limit of six matches the size of ColumnaConDatos.
void TWExportarMedida::MarcarColumnas() {
    NumColumnas = 0;
    for (int i = 0; i < 6 && i < Valores.ObtNumArrays(); ++i) {
        const std::vector<double> v = Numeros(Valores, i);
        ColumnaConDatos[i] = std::any_of(v.begin(), v.end(), [](double d) { return d != kSinDato; });
        NumColumnas += ColumnaConDatos[i] ? 1 : 0;
    }
}

// Answers source indices, not positions: if only columns 0 and 2 hold data the result is {0, 2}.
// Callers use these indices for names, units and definitions.
std::vector<int> TWExportarMedida::ColumnasEscritas() const {
    std::vector<int> c;
    const int n = const_cast<TValorMultiple&>(Valores).ObtNumArrays();
    for (int i = 0; i < n; ++i)
        if (!reglas_.seisConDatos || (i < 6 && ColumnaConDatos[i])) c.push_back(i);
    return c;
}

// Intervalos holds start and end times in turn, so two entries make one interval. A single
// interval is kept as nullopt, meaning all rows, and is counted as 1.
void TWExportarMedida::CalcularFilasIntervalos() {
    const std::vector<TTiempo> pares = TiemposEntrada(Intervalos, 0);
    const int intervalos = static_cast<int>(pares.size() / 2);
    if (intervalos == 1) {
        FilasIntervalo.reset();
        NumIntervalos = 1;
        return;
    }
    FilasIntervalo =
        CalcularLimites(filas_.data(), static_cast<int>(filas_.size()), pares.data(), intervalos);
    NumIntervalos = static_cast<int>(FilasIntervalo->size());
}

// Only the lower end is corrected here; the constructor clamps the upper end once the grouping is
// settled. With fewer than two intervals the current one is left as it is.
void TWExportarMedida::ActualizarIntervalo(int i) {
    if (NumIntervalos >= 2) IntervaloActual = i < 0 ? 0 : i;
}

void TWExportarMedida::Agrupar(int nivel) {
    NivelAgrupacion = CambiarAgrupacion(nivel, NivelAgrupacion);
    // A negative action has already changed and reported the level through CambiarAgrupacion; the
    // limits stay those of the previous level until a call with a level of 0 or more.
    if (nivel < 0) return;
    switch (NivelAgrupacion) {
    case 0:
    case 1:
    case 2:
    case 3:
        FilasIntervalo = LimitesPorNivel(filas_.data(), NumFilas, NivelAgrupacion);
        NumIntervalos = static_cast<int>(FilasIntervalo->size());
        ActualizarIntervalo(IntervaloActual);
        break;
    case 4:
        FilasIntervalo.reset();
        NumIntervalos = 1;
        IntervaloActual = 0;
        break;
    case 5:
        CalcularFilasIntervalos();
        ActualizarIntervalo(IntervaloActual);
        break;
    default:
        break;
    }
}

std::string TWExportarMedida::DameNombre(int i) {
    return TextoEntrada(Nombres, i);
}
std::string TWExportarMedida::DameUnidad(int i) {
    return TextoEntrada(Unidades, i);
}

// Compares the part that the rule treats as common, so "U (L1)" and "U (L2)" match on "U" by
// default but differ under seisConDatos, which compares "L1" with "L2". One name lacking that part
// makes the answer false. An empty list gives true, hence the callers' own test for it.
bool TWExportarMedida::MismoNombre(const std::vector<int>& columnas) {
    std::optional<std::string> primero;
    for (int i : columnas) {
        const std::string n = DameNombre(i);
        const auto parte = reglas_.seisConDatos ? DentroParentesis(n) : AntesParentesis(n);
        if (!parte) return false;
        if (!primero)
            primero = parte;
        else if (*parte != *primero)
            return false;
    }
    return true;
}

// A fixed title gains the shared qualifier in parentheses. Otherwise a lone column gives its full
// name, several with a common part give that part, and the rest fall back to tituloVarios.
std::string TWExportarMedida::DameTitulo(const std::vector<int>& columnas) {
    if (reglas_.titulo >= 0) {
        std::string t = textoFichero(reglas_.titulo);
        if (!columnas.empty() && MismoNombre(columnas))
            t += " (" + DentroParentesis(DameNombre(columnas.front())).value_or("") + ")";
        return t;
    }
    if (columnas.size() == 1) return DameNombre(columnas.front());
    if (!columnas.empty() && MismoNombre(columnas)) return *AntesParentesis(DameNombre(columnas.front()));
    return textoFichero(reglas_.tituloVarios);
}

// When the names share a part, only the differing one heads the column: "U (L1)" becomes "L1", or
// "U" under seisConDatos. A name that can't be split is used whole.
std::string TWExportarMedida::TituloColumna(int i, bool compartido) {
    const std::string nombre = DameNombre(i);
    std::string t = nombre;
    if (compartido)
        t = (reglas_.seisConDatos ? AntesParentesis(nombre) : DentroParentesis(nombre)).value_or(nombre);
    const std::string unidad = DameUnidad(i);
    switch (reglas_.unidad) {
    case ReglasMedida::Unidad::SalvoVaciaBlancoInterrogacion:
        if (!unidad.empty() && unidad[0] != ' ' && unidad[0] != '?') t += " (" + unidad + ")";
        break;
    case ReglasMedida::Unidad::SalvoInterrogacion:
        // The empty test comes first because unidad[0] is read next; an empty unit therefore
        // passes and is written as " ()".
        if (unidad.empty() || unidad[0] != '?') t += " (" + unidad + ")";
        break;
    case ReglasMedida::Unidad::SalvoBlancoInterrogacion:
        if (unidad.empty() || (unidad[0] != '?' && unidad[0] != ' ')) t += " (" + unidad + ")";
        break;
    case ReglasMedida::Unidad::Ninguna:
        break;
    }
    return t;
}

// Takes the shortest period, word 2 of each definition, so one finer column decides the labels:
// 600 and 86400 give 600, and rows are not cut down to day labels. Without definitions the result
// is INT_MAX.
int TWExportarMedida::DamePeriodo() {
    int p = INT_MAX;
    for (int i = 0; i < Definiciones.ObtNumArrays(); ++i)
        p = std::min(p, Entero(Definiciones, i, 2, INT_MAX));
    return p;
}

// EscribirFichero indexes the values by row with no bounds test of its own, so each written column
// must have at least NumFilas of them. The first short column is named in the message and stops
// the export.
bool TWExportarMedida::Comprobar(const std::vector<int>& columnas) {
    for (int i : columnas)
        if (static_cast<int>(Numeros(Valores, i).size()) < NumFilas) {
            const auto& t = textosOutmill();
            std::string texto = t.text(kTextoIncompleto);
            if (const auto p = texto.find("%1"); p != std::string::npos)
                texto.replace(p, 2, fx::strings::cp1252ToUtf8(DameNombre(i)));
            fx::messages::show(texto, t.text(kTextoAviso), fx::messages::Kind::Warning);
            return false;
        }
    return true;
}

// A result other than 1 from CalcularPlt leaves the cell at kSinDato. Maximo is in thousandths:
// with 1000 a Plt of 1.2 gets the " (*)" mark and one of exactly 1 does not; -1 turns marking off.
std::string TWExportarMedida::TextoPlt(int fila, int columna, const std::vector<double>& pst,
                                       const std::vector<unsigned char>& marcas, int esperados) {
    double plt = kSinDato;
    double calculado = 0;
    if (CalcularPlt(fila, pst.data(), filas_.data(), esperados, marcas.data(), Ignorar, Ventana,
                    Entero(Definiciones, columna, 11, 0), &calculado) == 1)
        plt = calculado;
    std::string texto = TextoValor(plt, Entero(Decimales, columna, 0, 0), SeparadorDecimal);
    if (plt != kSinDato && Maximo != -1 && plt > Maximo * 0.001) texto += " (*)";
    return texto;
}

void TWExportarMedida::EscribirFichero() {
    if (Tiempos.ObtNumArrays() == 0) return;
    const std::vector<int> columnas = ColumnasEscritas();
    const bool compartido = MismoNombre(columnas);
    EscritorTexto f;
    f << textoFichero(kTextoFecha) << (UnaColumna ? ' ' : Separador) << textoFichero(kTextoHora);
    for (int i : columnas)
        f << Separador << TituloColumna(i, compartido);
    f.finLinea();

    // Both ends are inclusive. The interval's last row is cut to the final row, and with NumFilas
    // at 0 the range 0 to -1 writes the header alone.
    int primera = 0, ultima = NumFilas - 1;
    if (HayEstado && FilasIntervalo && IntervaloActual < NumIntervalos &&
        IntervaloActual < static_cast<int>(FilasIntervalo->size())) {
        primera = (*FilasIntervalo)[IntervaloActual].primero;
        ultima = std::min((*FilasIntervalo)[IntervaloActual].ultimo, NumFilas - 1);
    }
    const int periodo = reglas_.periodoDeDatos ? DamePeriodo() : 0;
    const bool fin = reglas_.periodoDeDatos && Entero(Definiciones, 0, 10, 0) != 0;
    std::vector<std::vector<double>> valores;
    std::vector<int> decimales;
    for (int i : columnas) {
        valores.push_back(Numeros(Valores, i));
        decimales.push_back(Entero(Decimales, i, 0, 0));
    }
    std::vector<std::vector<unsigned char>> marcas;
    // The number of Pst values a full window should hold, by integer division: 7200 s at a 600 s
    // period gives 12. The constructor has already refused a period of zero or less when there are
    // columns.
    const int esperados = reglas_.plt ? Ventana / Entero(Definiciones, 0, 2, 1) : 0;
    if (reglas_.plt)
        for (int i : columnas) {
            // Byte k flags row k; a missing byte flags nothing.
            std::vector<unsigned char> m(static_cast<size_t>(NumFilas), 0);
            const std::vector<double> b = Numeros(Etiquetas, i);
            for (size_t k = 0; k < b.size() && k < m.size(); ++k)
                m[k] = static_cast<unsigned char>(static_cast<int>(b[k]));
            marcas.push_back(std::move(m));
        }
    for (int r = primera; r <= ultima; ++r) {
        f << DameTextoTiempo(filas_[r], -1, false, periodo, fin);
        // c is the position among the written columns and indexes valores, decimales and marcas,
        // which were filled in that same order; columnas[c] is the source index.
        for (size_t c = 0; c < columnas.size(); ++c)
            f << Separador
              << (reglas_.plt ? TextoPlt(r, columnas[c], valores[c], marcas[c], esperados)
                              : TextoValor(valores[c][r], decimales[c], SeparadorDecimal));
        f.finLinea();
    }
    Guardar(f);
}

} // namespace fx::exportar
