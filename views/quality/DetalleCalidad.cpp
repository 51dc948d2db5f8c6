/*
 * Answers the questions that arise when a result row is opened in detail: which rows belong
 * together, and which records or page the row stands for. The row functions work on plain lists of
 * captions and data values, where a file is known by the caption text before " (" and harmonic
 * rows come in groups measured by FilasGrupoArmonicos. DameRegistrosIntervalo is the one that uses
 * the study itself, and it moves the cursors of its columns.
 */
#include "views/quality/DetalleCalidad.h"

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "views/quality/EstudioCalidad.h"
#include "views/quality/ValoresCalidad.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace fx::quality {

std::string NombreFichero(const std::string& titulo) {
    // "Red (L1)" gives "Red". Captions without " (" all give the empty name, so the functions
    // below take neighbours of that sort as one file.
    const size_t p = titulo.find(" (");
    return p == std::string::npos ? std::string() : titulo.substr(0, p);
}

int DamePrimeraFila(const std::vector<int>& datos, int fila) {
    // A row outside the list comes back unchanged, so the caller has to check it before using it
    // as an index.
    if (fila < 0 || fila >= static_cast<int>(datos.size())) return fila;
    int r = fila;
    while (r > 0 && datos[static_cast<size_t>(r - 1)] == datos[static_cast<size_t>(fila)])
        --r;
    return r;
}

int DameIndiceFichero(const std::vector<std::string>& titulos, int fila, int n) {
    // With n equal to `fila` the answer is the row where the run starts: for row 5 under rows 3
    // and 4 of the same file, 5 becomes 3.
    if (fila < 0 || fila >= static_cast<int>(titulos.size())) return n;
    const std::string nombre = NombreFichero(titulos[static_cast<size_t>(fila)]);
    for (int r = fila - 1; r >= 0 && NombreFichero(titulos[static_cast<size_t>(r)]) == nombre; --r)
        --n;
    return n;
}

int PrimeraFilaFichero(const std::vector<std::string>& titulos, const std::vector<int>& datos, int fila) {
    if (fila < 0 || fila >= static_cast<int>(titulos.size()) || titulos.size() != datos.size()) return fila;
    // Rows that share the data value of the file's first row lead to it at once.
    const int igual = DamePrimeraFila(datos, fila);
    if (igual != fila) return igual;
    // Otherwise the run of rows with the file's name, in files of three phases from the run's start.
    const int inicio = DameIndiceFichero(titulos, fila, fila);
    // With a run that starts at row 3, row 7 gives 7 - 4 % 3 = 6, the first row of the second
    // group of three.
    return fila - (fila - inicio) % 3;
}

std::vector<std::string> DameFilasFases(const std::vector<std::string>& titulos, int fila,
                                        const std::string& sinDatos) {
    std::vector<std::string> out;
    // The answer has three captions in this case too, so callers can index 0 to 2 without a test.
    if (fila < 0 || fila >= static_cast<int>(titulos.size())) return {sinDatos, sinDatos, sinDatos};
    out.push_back(titulos[static_cast<size_t>(fila)]);
    const std::string nombre = NombreFichero(out[0]);
    for (int r = fila + 1; r <= fila + 2; ++r) {
        const bool mismo = r < static_cast<int>(titulos.size()) && NombreFichero(titulos[static_cast<size_t>(r)]) == nombre;
        out.push_back(mismo ? titulos[static_cast<size_t>(r)] : sinDatos);
    }
    return out;
}

std::vector<int> FilasGrupoArmonicos(const std::vector<int>& datos, int base) {
    std::vector<int> grupos;
    int bloque = -1;
    for (const int d : datos) {
        // Rounds a harmonic value down to the first variable of its block, so that all variables
        // of one block compare equal; values below `base` stand for themselves.
        const int b = d >= base ? base + (d - base) / kVariablesBloque * kVariablesBloque : d;
        if (grupos.empty() || b != bloque) grupos.push_back(0);
        ++grupos.back();
        bloque = b;
    }
    return grupos;
}

namespace {

// The group that holds `fila`, its first row and the offset of the row in it; false past the last group.
bool grupoDe(const std::vector<int>& filasGrupo, int fila, size_t& g, int& base, int& o) {
    // Takes the group sizes off the row number one by one: with groups of 33 and 33, row 40 ends
    // in group 1 with base 33 and offset 7. A negative row is refused.
    o = fila;
    base = 0;
    for (g = 0; g < filasGrupo.size(); ++g) {
        if (o < filasGrupo[g]) return o >= 0;
        o -= filasGrupo[g];
        base += filasGrupo[g];
    }
    return false;
}

} // namespace

int DamePosicionArmonico(const std::vector<int>& filasGrupo, int fila, bool porFase) {
    size_t g = 0;
    int base = 0, o = 0;
    if (!grupoDe(filasGrupo, fila, g, base, o)) return -1;
    return porFase ? o : o / 3;
}

int DameFilaFase(const std::vector<int>& filasGrupo, int fila, int fase) {
    size_t g = 0;
    int B = 0, o = 0;
    if (!grupoDe(filasGrupo, fila, g, B, o)) return -1;
    const int n = filasGrupo[g];
    // Order rows run phase by phase, N to a phase, before the three distortion rows. In a group of
    // 33, N is 10: offset 12 is the third order of phase 1, and phase 2 of it is at 2 + 2 * 10 =
    // 22. Offset 31 is a distortion row, so phase 0 is at 30.
    if (o < n - 3) {
        const int N = (n - 3) / 3;
        return B + (o % N) + fase * N;
    }
    return B + n - 3 + fase;
}

double FactorUnidad(const std::string& unidad) {
    if (unidad == "V") return 1;
    if (unidad == "mV") return 0.001;
    if (unidad == "kV") return 1000;
    if (unidad == "uV") return 0.000001;
    if (unidad == "MV") return 1000000;
    return 1;
}

bool DameRegistrosIntervalo(EstudioCalidad& e, int magnitud, int serie, TValorMultiple& tiempos,
                            int entradaTiempos, int& primero, int& ultimo) {
    primero = ultimo = -1;
    const Serie<TTiempo> t = SerieTiempos(tiempos, entradaTiempos);
    if (!t.datos || serie < 0 || serie >= e.Definiciones.ObtNumArrays() || magnitud < 0 ||
        magnitud >= e.Parametros.ObtNumArrays())
        return false;
    const int agrupacion = EntradaEntera(e.Parametros, 0, 20, 0);
    const bool desplazados = EntradaEntera(e.Definiciones, serie, 10, 0) != 0;
    const int periodo = EntradaEntera(e.Definiciones, serie, 2, 0);
    std::vector<TTiempo> copia;
    const TTiempo* busqueda = t.datos;
    if (desplazados) {
        // Each record's interval begins where the previous record's stamp stands.
        copia.assign(t.datos, t.datos + t.numero);
        for (int i = t.numero - 1; i >= 1; --i)
            copia[static_cast<size_t>(i)] = t.datos[i - 1];
        // The first record has no stamp before it, so it goes back by its own period: 10:10,
        // 10:20, 10:30 with 600 s become 10:00, 10:10, 10:20.
        if (periodo > 0) copia[0].RestarSegundos(periodo);
        busqueda = copia.data();
    }
    // The search reads the study bounds and the record interval at the current entries, so both
    // cursors must be set before it.
    e.Parametros.Posicionar(magnitud);
    e.Definiciones.Posicionar(serie);
    int a = -1, b = -1;
    if (!e.BuscarRegistrosPeriodo(busqueda, t.numero, e.PeriodoActual, agrupacion, a, b, 0, desplazados))
        return false;
    a = std::max(a, 0);
    b = std::min(b, t.numero - 1);
    // The ungrouped search also succeeds when no stamp lies in the study, with `b` one below `a`;
    // such a range is reported as none.
    if (b < a) return false;
    primero = a;
    ultimo = b;
    return true;
}

int IntervaloDeFila(const std::string& texto, int ultimo) {
    // The interval number closes the text: the last "(" and the ")" after it.
    const size_t a = texto.rfind('(');
    const size_t c = a == std::string::npos ? a : texto.find(')', a);
    if (a == std::string::npos || c == std::string::npos) return -1;
    const std::optional<int32_t> n = fx::numbers::parseInt32(texto.substr(a + 1, c - a - 1));
    // "Week (12)" gives 11 when `ultimo` is at least 11. Testing for less than 1 first keeps the
    // subtraction from overflowing.
    if (!n || *n < 1 || *n - 1 > ultimo) return -1;
    return *n - 1;
}

int PaginaDeFila(const std::vector<std::string>& veredictos, const std::string& no) {
    // Verdicts after the fifth have no page and are not looked at.
    for (size_t i = 0; i < veredictos.size() && i < 5; ++i)
        if (veredictos[i] == no) return static_cast<int>(i) + 1;
    return 1;
}

} // namespace fx::quality
