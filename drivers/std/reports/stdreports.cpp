// The report tables as the data-table view reads them (commands 201-210).
#include "drivers/std/reports/stdreports.h"

#include "drivers/common/drivercommands.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reader/TFileSTD.h"
#include "drivers/std/catalogue/stdqueries.h"
#include "drivers/std/reports/stdreporttexts.h"
#include "drivers/std/series/stdunidades.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <span>
#include <utility>

namespace fx::stdfile {

namespace fd = fx::filedriver;

namespace {

// The string tables are UTF-8; a label goes out in Windows-1252, as the file texts and as the windows read them.
void entrarEtiqueta(TValorMultiple& r, const std::string& utf8) { fd::entrarTexto(r, fx::strings::utf8ToCp1252(utf8)); }

// Stands in for the cells of a group that was never written, so reading a sparse table through the
// const accessor allocates nothing and the returned reference stays valid.
const CasillaInforme kCasillaVacia{};

bool enRango(int x, int limite) { return x >= 0 && x < limite; }

// The first value of a result, as bytes.
std::string primerValor(TValorMultiple& r) {
    // A result without arrays gives an empty string, the same as a null pointer below, so callers
    // test only for emptiness.
    if (r.ObtNumArrays() == 0)
        return {};
    r.Posicionar(0);
    const auto* datos = static_cast<const char*>(r.DamePuntero());
    // The length comes from the byte count, not from a terminator: doubles may contain zero bytes,
    // and a text may keep its trailing zero, which LeerUnidad cuts off.
    return datos ? std::string(datos, r.DameBytes()) : std::string();
}

// Where the variable of a cell is looked for (209, 210): the cell itself, or for a cell in column 0 without a
// variable the first cell to its right that has one, or for a cell in row 0 without a variable the first below it
// (down to row 7). Command 209 reads the label cells of a group 4 heading row by the cell to their right.
struct Busqueda {
    // Column and row tell where the search ended even when nothing was found; LeerUnidad decides
    // its fallback from them.
    int columna;
    int fila;
    const CasillaInforme* casilla; // null: none found
};

constexpr int kUltimaFilaBuscada = 7;

constexpr int kTextoDesconocida = 50999; // "?", of the unit texts

// The column 0 test comes first, so cell (0, 0) without a variable searches to the right and never
// down. With unidad set, row 0 of group 4 moves one column right before the downward search:
// column 1 is answered by column 2, from its own cell or the first variable in rows 1 to 7.
Busqueda buscarVariable(const TablaInforme& t, int g, int c, int f, bool unidad) {
    if (c == 0 && !t.Casilla(g, f, 0).TieneVariable()) {
        for (int k = 1; k < kColumnasInforme; ++k)
            if (t.Casilla(g, f, k).TieneVariable())
                return {k, f, &t.Casilla(g, f, k)};
        return {kColumnasInforme - 1, f, nullptr};
    }
    // Only units shift. Decimals pass false and keep the column asked for, and a column 0 cell
    // that has its own variable is not shifted either.
    if (unidad && c >= 1 && f == 0 && g == 4) {
        ++c;
        if (c >= kColumnasInforme)
            return {c, f, nullptr}; // no cell right of the last column
    }
    const CasillaInforme& x = t.Casilla(g, f, c);
    if (f == 0 && !x.TieneVariable()) {
        for (int k = 1; k <= kUltimaFilaBuscada; ++k)
            if (t.Casilla(g, k, c).TieneVariable())
                return {c, k, &t.Casilla(g, k, c)};
        return {c, kUltimaFilaBuscada, nullptr};
    }
    // Below row 0 and right of column 0 there is no search: a cell without a variable gives null
    // at its own position.
    return {c, f, x.TieneVariable() ? &x : nullptr};
}

} // namespace

// ---- TablaInforme ----

CasillaInforme& TablaInforme::Casilla(int grupo, int fila, int columna) {
    // A group's cells are allocated at the first write access, all in one block. Indexes are not
    // checked here, so callers must keep group, row and column in range.
    auto& celdas = celdas_[grupo];
    if (!celdas)
        celdas = std::make_unique<Celdas>();
    // Cells lie row by row: row 2, column 1 is element 2 * kColumnasInforme + 1.
    return (*celdas)[fila * kColumnasInforme + columna];
}

// Reading never allocates, unlike the overload above; a group without storage answers with the
// shared empty cell.
const CasillaInforme& TablaInforme::Casilla(int grupo, int fila, int columna) const {
    const auto& celdas = celdas_[grupo];
    return celdas ? (*celdas)[fila * kColumnasInforme + columna] : kCasillaVacia;
}

// ---- InformesSTD ----

void InformesSTD::Construir(TFileGenSTD& generador) {
    // Clearing comes first because it also drops a pending generator and resets the pack values
    // set below. The tables are not built here: only the generator's address is kept, so it must
    // stay alive until the first table query or the next Vaciar.
    Vaciar();
    // The setting and the unit choices are taken now and kept, so the later table build uses the
    // values of this moment, however late the first query comes.
    todasTablas_ = LeerAjuste("TODASTABLAS") != 0;
    elecciones_ = LeerUnidadesDecimales();
    {
        std::lock_guard lock(*construccion_);
        pendiente_ = &generador;
    }
    packs_ = ConstruirPacks(generador);
    const Banderas& b = generador.DameCatalogo().DameBanderas();
    hayArmonicosNeutro_ = b.HayArmonicosNeutro;
    hayInterarmonicos_ = b.HayInterarmonicos;
    // The count runs from 1, with no harmonics at all, to 4 + 1 + 3 = 8 with phase, neutral and
    // interharmonics.
    numeroPacks_ = (b.HayArmonicos ? 4 : 1) + (b.HayArmonicosNeutro ? 1 : 0) + (b.HayInterarmonicos ? 3 : 0);
}

// Builds the tables at the first query that needs them. The exchange clears the pointer as it
// hands the generator over, so the build runs once per Construir; a thread arriving meanwhile
// waits on the lock and then finds nothing pending.
void InformesSTD::asegurarTablas() const {
    std::lock_guard lock(*construccion_);
    if (pendiente_)
        tablas_ = ConstruirTablasInforme(*std::exchange(pendiente_, nullptr), todasTablas_, elecciones_, presentes_);
}

// The build must come before the size is read, otherwise the count would be that of the cleared
// list. The index checks of DameTabla rely on this.
int InformesSTD::DameNumeroTablas() const {
    asegurarTablas();
    return static_cast<int>(tablas_.size());
}

// The pending generator goes first: if it stayed, the next query would fill the cleared tables
// again from the old file.
void InformesSTD::Vaciar() {
    {
        std::lock_guard lock(*construccion_);
        pendiente_ = nullptr;
    }
    tablas_.clear();
    presentes_.fill(false);
    for (auto& p : packs_)
        p.clear();
    numeroPacks_ = 1;
    hayArmonicosNeutro_ = false;
    hayInterarmonicos_ = false;
    // Marks that no distortion labels have been applied, so new tables get theirs at the first
    // label read, whether the setting is 0 or 1.
    distorsionAplicada_ = -1;
}

// The presence flags are filled by the table build, so it has to run before they are read.
bool InformesSTD::TablaPresente(int codigo) const {
    asegurarTablas();
    return enRango(codigo, kTablasInforme) && presentes_[codigo];
}

// Turns a table code into its index among the tables present, by counting the present codes below
// it. With codes 0, 2 and 5 present, code 5 gives 2 and code 3 gives -1. The special code
// kCodigoNumeroTablas gives the number of tables instead.
int InformesSTD::TransformarTabla(int codigo) const {
    if (codigo == kCodigoNumeroTablas)
        return DameNumeroTablas();
    if (!TablaPresente(codigo))
        return -1;
    int indice = 0;
    for (int i = 0; i < codigo; ++i)
        indice += presentes_[i] ? 1 : 0;
    return indice;
}

// The range check also triggers the build, so it must be evaluated before tablas_ is indexed. An
// index out of range gives null.
const TablaInforme* InformesSTD::DameTabla(int t) const {
    return enRango(t, DameNumeroTablas()) ? tablas_[t].get() : nullptr;
}

const TablaInforme* InformesSTD::tabla(int t, int grupo) const {
    const TablaInforme* x = DameTabla(t);
    return x && enRango(grupo, x->numeroGrupos) ? x : nullptr;
}

// All four indexes are checked here because Casilla checks none. The cell readers call this first
// and leave the result untouched when it gives null.
const TablaInforme* InformesSTD::tabla(int t, int grupo, int columna, int fila) const {
    return enRango(columna, kColumnasInforme) && enRango(fila, kFilasInforme) ? tabla(t, grupo) : nullptr;
}

void InformesSTD::LeerNombre(int t, TValorMultiple& r) const {
    if (const TablaInforme* x = DameTabla(t))
        fd::entrarTexto(r, x->nombre);
}

void InformesSTD::LeerNumeroGrupos(int t, TValorMultiple& r) const {
    if (const TablaInforme* x = DameTabla(t))
        fd::entrarEntero(r, x->numeroGrupos);
}

void InformesSTD::LeerColumnas(int t, int grupo, TValorMultiple& r) const {
    if (const TablaInforme* x = tabla(t, grupo)) {
        const GrupoInforme& g = x->grupos[grupo];
        // The stored column count is clamped to 0..kColumnasInforme, since the span over the
        // widths must not reach past the array.
        const int n = g.columnas < 0 ? 0 : g.columnas > kColumnasInforme ? kColumnasInforme : g.columnas;
        fd::entrarEnteros(r, std::span(g.anchos.data(), static_cast<size_t>(n)));
    }
}

void InformesSTD::LeerFilas(int t, int grupo, TValorMultiple& r) const {
    if (const TablaInforme* x = tabla(t, grupo))
        fd::entrarEnteros(r, x->grupos[grupo].filas);
}

// Rewrites the distortion labels in place in the shared tables. It does not build them, so the
// caller must have done so, as LeerEtiqueta does through tabla().
void InformesSTD::actualizarDistorsion(const TFileGenSTD& generador, int32_t d) {
    // The labels depend only on the value and on what they were built as, so a second pass for the same value
    // would change nothing.
    if (distorsionAplicada_ == d)
        return;
    // The two texts of each label have consecutive numbers, so any setting other than 0 picks the
    // second one.
    const int desplazamiento = d != 0 ? 1 : 0;
    const std::string v = TextoInforme(kTextoDistorsionV + desplazamiento);
    const std::string i = TextoInforme(kTextoDistorsionI + desplazamiento);
    const std::string s = TextoInforme(kTextoDistorsionS + desplazamiento);
    // Both variants of the voltage and current texts are listed, not just the generic one, so
    // labels written by an earlier pass are recognised again when the setting changes.
    const std::string distorsiones[] = {TextoInforme(kTextoTHD), TextoInforme(kTextoDistorsionV),
                                        TextoInforme(kTextoDistorsionV + 1), TextoInforme(kTextoDistorsionI),
                                        TextoInforme(kTextoDistorsionI + 1)};
    const bool semanal = generador.Fichero().EsFicheroSemanal();

    for (const auto& t : tablas_) {
        for (int g = 0; g < t->numeroGrupos && g < kGruposInforme; ++g) {
            const GrupoInforme& grupo = t->grupos[g];
            for (int f = 0; f < grupo.filas[0] && f < kFilasInforme; ++f) {
                // The row's first cell without a variable is its label.
                for (int c = 0; c < grupo.columnas && c < kColumnasInforme; ++c) {
                    CasillaInforme& e = t->Casilla(g, f, c);
                    if (e.TieneVariable())
                        continue;
                    bool esDistorsion = false;
                    for (const std::string& x : distorsiones)
                        esDistorsion = esDistorsion || e.etiqueta == x;
                    if (esDistorsion) {
                        // Harmonic distortion of the phases shows as voltage (slots 0-8) or current (9-17).
                        const CasillaInforme& valor = t->Casilla(g, f, 1);
                        // The kind of distortion is judged from the variable in column 1 of the
                        // same row, because the label cell has none. Outside category 21 the label
                        // changes only in a weekly file, where it becomes the voltage text.
                        const int categoria = generador.DameCategoria(valor.pagina);
                        if (categoria == 21)
                            e.etiqueta = generador.DamePosicion(categoria, valor.propiedad) < 9 ? v : i;
                        else if (semanal)
                            e.etiqueta = v;
                    }
                    // Leaves the row after its first label cell, whether or not it was a
                    // distortion label; later cells without a variable are not examined.
                    break;
                }
            }
        }
        // The harmonics tables have these labels at fixed cells, which are set whatever text they
        // held: two in group 3 for three consecutive phase codes, one in group 2 for the neutral.
        const int codigo = t->DameCodigo();
        if (codigo >= kTablaArmonicosFase1 && codigo < kTablaArmonicosFase1 + 3) {
            t->Casilla(3, 0, 1).etiqueta = s;
            t->Casilla(3, 0, 3).etiqueta = s;
        } else if (codigo == kTablaArmonicosNeutro) {
            t->Casilla(2, 0, 1).etiqueta = s;
        }
    }
    distorsionAplicada_ = d;
}

void InformesSTD::LeerEtiqueta(TFileGenSTD& generador, int t, int grupo, int columna, int fila,
                               TValorMultiple& r) {
    if (!tabla(t, grupo, columna, fila))
        return;
    // The setting is read at each label request, so a change shows at the next read without
    // rebuilding the tables. The check above has already built them and proved t in range.
    actualizarDistorsion(generador, LeerAjuste("UNIDADDISTORSION"));
    const TablaInforme& x = *tablas_[t];
    const CasillaInforme& e = x.Casilla(grupo, fila, columna);
    // An existing cell without a label enters an empty text, while a position outside the table
    // enters nothing.
    if (e.etiqueta.empty()) {
        entrarEtiqueta(r, std::string());
        return;
    }
    // The remainder by 7000 counts from 0 and the label from 1: property 7002 in that cell leaves
    // 2 and adds " 3" to the label.
    if (e.pagina == kPaginaFaseTabla) {
        // The phase of a harmonics table, from its voltage RMS cell.
        const int q = x.Casilla(3, 0, 0).propiedad % 7000;
        entrarEtiqueta(r, e.etiqueta + " " + fx::numbers::formatInt(q + 1));
        return;
    }
    const Parametros& parametros = generador.Fichero().DameParametros();
    // Both property ranges split the same way: offsets 0 to 2 take the voltage unit, 3 to 5 the
    // current unit and 6 the neutral current unit. Property 3004 therefore gets the current unit,
    // and any other property keeps its plain label.
    if (e.pagina == fd::kPaginaArmonicos) {
        const int p = e.propiedad;
        const bool tension = (p >= 7000 && p <= 7002) || (p >= 3000 && p <= 3002);
        const bool corriente = (p >= 7003 && p <= 7005) || (p >= 3003 && p <= 3005);
        const bool neutro = p == 7006 || p == 3006;
        if (!tension && !corriente && !neutro) {
            entrarEtiqueta(r, e.etiqueta);
            return;
        }
        // Read afresh instead of using elecciones_, which keeps the choices from Construir, so the
        // unit in the label follows the present choice.
        const Elecciones elecciones = LeerUnidadesDecimales();
        const Unidad u = tension     ? DameUnidadV(parametros, elecciones)
                         : corriente ? DameUnidadA(parametros, elecciones)
                                     : DameUnidadAN(parametros, elecciones);
        entrarEtiqueta(r, e.etiqueta + " (" + u.texto + "):");
        return;
    }
    // This label is recognised by its text, not by page or property, and gets the neutral current
    // unit without the closing colon used above.
    if (e.etiqueta == TextoInforme(kTextoAmplitud)) {
        const Unidad u = DameUnidadAN(parametros, LeerUnidadesDecimales());
        entrarEtiqueta(r, e.etiqueta + " (" + u.texto + ")");
        return;
    }
    entrarEtiqueta(r, e.etiqueta);
}

void InformesSTD::LeerCaracteristicas(int t, int grupo, int columna, int fila, TValorMultiple& r) const {
    const TablaInforme* x = tabla(t, grupo, columna, fila);
    if (!x)
        return;
    const CasillaInforme& e = x->Casilla(grupo, fila, columna);
    int32_t valores[kCaracteristicasInforme] = {};
    // The count is limited to the local array, so a negative one gives an empty list and a larger
    // one is cut.
    const int n = e.numeroCaracteristicas < 0                         ? 0
                  : e.numeroCaracteristicas > kCaracteristicasInforme ? kCaracteristicasInforme
                                                                       : e.numeroCaracteristicas;
    for (int i = 0; i < n; ++i)
        valores[i] = e.caracteristicas[i];
    fd::entrarEnteros(r, std::span(valores, static_cast<size_t>(n)));
}

void InformesSTD::LeerValores(TFileGenSTD& generador, int t, int grupo, int columna, int fila,
                              TValorMultiple& r) const {
    const TablaInforme* x = tabla(t, grupo, columna, fila);
    if (!x)
        return;
    const TFileSTD& fichero = generador.Fichero();
    // An event file shows every cell but the date heading as the records' texts.
    if (fichero.EsFicheroEventos()) {
        // The date heading at group 0, row 0, column 0 leaves the block empty and so enters a text
        // of length 0.
        std::string bloque;
        if (grupo != 0 || fila != 0 || columna != 0) {
            TValorMultiple valores;
            generador.LeerValores(fd::kPaginaTextos, fd::kPaginaTextos, &valores);
            bloque = primerValor(valores);
        }
        r.EntrarValor(bloque.empty() ? nullptr : bloque.data(), 1, static_cast<int>(bloque.size()), TIPO_TEXTO);
        return;
    }
    const CasillaInforme& e = x->Casilla(grupo, fila, columna);
    // Element size and type are settled before the empty case below, so even a cell without data
    // reports its type: text in single bytes, or doubles of 8.
    const bool texto = (e.pagina == fd::kPaginaMaximaDemanda && e.propiedad == fd::kPaginaMaximaDemanda) ||
                       e.pagina == fd::kPaginaOrdenes;
    const int tamanyo = texto ? 1 : 8;
    const int tipo = texto ? TIPO_TEXTO : TIPO_DOBLE;
    if (e.propiedad < 0) {
        r.EntrarValor(nullptr, tamanyo, 0, tipo);
        return;
    }
    // The period is not asked of the generator: SeriePeriodo makes the series by repeating one
    // value.
    if (e.pagina == fd::kPaginaPeriodo) {
        fd::entrarDobles(r, SeriePeriodo(fichero));
        return;
    }
    TValorMultiple valores;
    generador.LeerValores(e.pagina, e.propiedad, &valores);
    const std::string bytes = primerValor(valores);
    // The division drops an incomplete last element: 20 bytes of doubles give 2 values. With none
    // left, a null pointer and count 0 are entered.
    const int n = static_cast<int>(bytes.size()) / tamanyo;
    r.EntrarValor(n > 0 ? bytes.data() : nullptr, tamanyo, n, tipo);
}

void InformesSTD::LeerUnidad(TFileGenSTD& generador, int t, int grupo, int columna, int fila,
                             TValorMultiple& r) const {
    const TablaInforme* x = tabla(t, grupo, columna, fila);
    if (!x)
        return;
    // When nothing is found, one case still asks the generator, with -1 as page and property:
    // group 4 with the search ended at column 2, row 7, as from heading column 1. Other failed
    // searches get the unknown unit text.
    const Busqueda b = buscarVariable(*x, grupo, columna, fila, true);
    TValorMultiple unidades;
    if (b.casilla)
        generador.LeerUnidades(b.casilla->pagina, b.casilla->propiedad, &unidades);
    else if (grupo == 4 && b.columna == 2 && b.fila == kUltimaFilaBuscada)
        generador.LeerUnidades(-1, -1, &unidades);
    else {
        fd::entrarTexto(r, TextoUnidad(kTextoDesconocida));
        return;
    }
    // The unit text up to its terminator.
    const std::string bytes = primerValor(unidades);
    // Without a terminator find gives npos, and substr then keeps the whole text.
    fd::entrarTexto(r, bytes.substr(0, bytes.find('\0')));
}

void InformesSTD::LeerDecimales(TFileGenSTD& generador, int t, int grupo, int columna, int fila,
                                TValorMultiple& r) const {
    const TablaInforme* x = tabla(t, grupo, columna, fila);
    if (!x)
        return;
    // No shift to the right here, so a heading cell of group 4 takes the decimals of its own
    // column, while its unit comes from the next one.
    const Busqueda b = buscarVariable(*x, grupo, columna, fila, false);
    // A failed search asks the generator with -1 for page and property. A variable found with a
    // negative page or property enters nothing.
    if (!b.casilla)
        generador.LeerDecimales(-1, -1, &r);
    else if (b.casilla->pagina >= 0 && b.casilla->propiedad >= 0)
        generador.LeerDecimales(b.casilla->pagina, b.casilla->propiedad, &r);
}

// Gives one equal value for each position of the requested stretch, taken from record 0 only.
std::vector<double> SeriePeriodo(const TFileSTD& fichero, const fd::Tramo& tramo) {
    TValor periodo;
    fichero.DameValorRegistro(periodo, 0, fd::kPaginaPeriodo);
    // Only an integer field counts as a period; with any other type the whole series holds
    // VALOR_INEXISTENTE.
    const double p = periodo.DameTipo() == TIPO_ENTERO ? periodo.DameDouble(0) : VALOR_INEXISTENTE;
    // A negative record count is raised to 0 before the conversion to size_t, which would
    // otherwise turn it into a huge length.
    return std::vector<double>(tramo.numero(static_cast<size_t>(std::max(fichero.DameNumeroRegistros(), 0))), p);
}

} // namespace fx::stdfile
