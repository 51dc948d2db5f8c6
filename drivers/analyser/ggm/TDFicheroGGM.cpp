/*
 * Serves one open meter-test file to the driver framework as a logical table and a set of report
 * pages. CargarFichero parses the file through the generator, generates the tables and calls
 * DefinirInforme, which gives each page the same cells and ties them to field numbers. Label and
 * name commands are answered from that layout. ValoresCasilla follows a cell's field number back
 * to the generator, orders the records for the page asked, and marks results that depend on an
 * unreadable reading.
 */
#include "drivers/analyser/ggm/TDFicheroGGM.h"

#include "drivers/analyser/ggm/TFileGGM.h"
#include "drivers/analyser/ggm/TFileGenGGM.h"
#include "drivers/analyser/ggm/textos.h"
#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace fx::meterlog {

namespace fd = fx::filedriver;
using fx::analyser::casilla;
using fx::analyser::CasillaInforme;
using fx::analyser::GraficaInforme;
using fx::analyser::grupo;

namespace {

constexpr int kOrden[] = {fd::kCargarFichero,    fd::kLeerTiempos,      fd::kLeerDefinicion,
                           fd::kLeerInfoRegistros, fd::kLeerIntervalos,   fd::kFicherosMultiples,
                           fd::kCargarFicheroMultiple, fd::kCabeceraFichero, fd::kTransformar,
                           fd::kTransformarTabla, fd::kNumeroTablas,
                           fd::kNombreTabla,    fd::kNumeroGrupos,          fd::kColumnas,
                           fd::kFilas,          fd::kEtiquetaCasilla,       fd::kCaracteristicasCasilla,
                           fd::kValoresCasilla, fd::kDecimalesCasilla,      fd::kNumeroPacks,
                           fd::kIntervalosPack};

std::string texto(int id) { return textos().load(id, 38); }

// Parameters 0 to 3 as the command sends them: page, group, column, row. Definicion and Casilla
// put the row before the column.
struct Celda {
    int g, grupo, columna, fila;
};
Celda celda(const Comando& c) {
    return {fd::entero(&c, 0, 0), fd::entero(&c, 1, 0), fd::entero(&c, 2, 0), fd::entero(&c, 3, 0)};
}

// The cells that show values: (group, row, column), label, characteristics and field.
struct Definicion {
    int grupo, fila, columna;
    int etiqueta;
    int caracteristicas[3];
    int campo;
};
// Fields 16 and 17 each appear twice in group 3, under the same label. The column tells the two
// apart: ValoresCasilla checks column 0 against fields 14 and 15, and column 1 against field 13.
constexpr Definicion kCeldas[] = {
    {0, 0, 0, 33000, {0, 2, 51}, 1},  {0, 0, 1, 33009, {0, 2, 51}, 10}, {0, 1, 0, 33001, {0, 2, 51}, 2},
    {0, 1, 1, 33002, {0, 2, 51}, 3},  {1, 0, 0, 33003, {0, 2, 51}, 4},  {3, 0, 0, 33005, {0, 0, 51}, 6},
    {3, 0, 1, 33007, {0, 0, 51}, 8},  {3, 1, 0, 33013, {0, 0, 51}, 14}, {3, 1, 1, 32011, {0, 0, 51}, 11},
    {3, 2, 0, 33014, {0, 0, 51}, 15}, {3, 2, 1, 33012, {0, 0, 51}, 13}, {3, 3, 0, 33015, {0, 0, 51}, 16},
    {3, 3, 1, 33015, {0, 0, 51}, 16}, {3, 4, 0, 33016, {0, 0, 51}, 17}, {3, 4, 1, 33016, {0, 0, 51}, 17},
    {5, 0, 0, 33017, {0, 2, 6}, 18},  {7, 0, 0, 33018, {0, 2, 6}, 19},  {7, 0, 1, 33020, {0, 2, 51}, 21},
    {7, 0, 2, 33021, {0, 2, 0}, 22},
};

} // namespace

// Bytes one record takes in a field's block, by which ValoresCasilla limits its reply: three
// records of a numeric field make 24. A field outside 1 to kCampos has width 0 and so ends as an
// empty text.
int TDFicheroGGM::AnchoCampo(int campo) {
    // Tested before the general rule, so this field is 10 wide whatever EsNumerico says of it.
    if (campo == 5)
        return 10;
    if (campo < 1 || campo > TRegGGM::kCampos)
        return 0;
    return TFileGenGGM::EsNumerico(campo) ? 8 : TFileGenGGM::kAnchoTexto;
}

TDFicheroGGM::TDFicheroGGM(void* servidor) : TDFicheroInformes(servidor, textos(), kTipoGGM) {}

TDFicheroGGM::~TDFicheroGGM() = default;

void TDFicheroGGM::Ajustar(std::vector<fd::Servicio>& servicios) {
    // The time axis is listed a second time after the page count, under its own name and without parameters.
    const auto tablas = std::find_if(servicios.begin(), servicios.end(),
                                     [](const fd::Servicio& s) { return s.codigo == fd::kNumeroTablas; });
    servicios.insert(tablas + 1, {fd::kLeerTiempos, "Vector de tiempos", "Nos da el vector de tiempos", {}});
}

std::span<const TDFicheroGGM::Manejador> TDFicheroGGM::manejadores() {
    static const Manejador kTabla[] = {
        {fd::kCargarFichero, &TDFicheroGGM::CargarFichero, false},
        {fd::kTransformar, &TDFicheroGGM::Transformar, false},
        {fd::kTransformarTabla, &TDFicheroGGM::TransformarCodigoTabla},
        {fd::kNombreTabla, &TDFicheroGGM::NombreTabla, false},
        {fd::kEtiquetaCasilla, &TDFicheroGGM::EtiquetaCasilla, false},
        {fd::kValoresCasilla, &TDFicheroGGM::ValoresCasilla, false},
        {fd::kDecimalesCasilla, &TDFicheroGGM::DecimalesCasilla, false},
    };
    return kTabla;
}

fd::Comunes TDFicheroGGM::comunes() {
    static constexpr int kCodigos[] = {
        fd::kLeerTiempos, fd::kLeerDefinicion, fd::kFicherosMultiples, fd::kCabeceraFichero, fd::kLeerInfoRegistros,
        fd::kNumeroTablas, fd::kNumeroPacks,
    };
    // The page count comes from kInformes, which also bounds Bloque, DefinirInforme and the reply
    // to code 1000, so a change there reaches them together.
    return {.codigos = kCodigos, .sinTabla = -1, .porTabla = false, .tablas = kInformes, .packs = 0,
            .orden = kOrden, .formato = "GGM", .formatoMultiple = "GGM"};
}

std::span<const int> TDFicheroGGM::informes() {
    static constexpr int kCodigos[] = {fd::kNumeroGrupos, fd::kColumnas, fd::kFilas, fd::kCaracteristicasCasilla};
    return kCodigos;
}

void TDFicheroGGM::CargarFichero(const Comando& c, TValorMultiple&) {
    // A failed load leaves the object without a file; the report pages keep their layout.
    generador_.reset();
    // The new generator is complete before the old tables are dropped; if its constructor throws,
    // the steps below, DefinirInforme included, do not run.
    auto generador = std::make_unique<TFileGenGGM>(DrivFlex::textParam(&c, 0));
    VaciarTablas();
    generador_ = std::move(generador);
    TTablaLogica tabla = generador_->DameTabla();
    GenerarTablas(&tabla);
    DefinirInforme();
}

void TDFicheroGGM::DefinirInforme() {
    // The pages differ only in their name, string 30500 + g, and in the record order that
    // ValoresCasilla asks for.
    for (int g = 0; g < kInformes; ++g) {
        GraficaInforme& b = informes_[g];
        // Each load defines the layout again, so the page is emptied before its groups and cells
        // are set.
        b.Vaciar();
        b.nombre = texto(30500 + g);
        b.numeroGrupos = 8;
        grupo(b, 0, {2, 2, 2}, {50, 50});
        grupo(b, 1, {1, 1, 1}, {100});
        b.ModGrupo(1)->columnas = 1;
        grupo(b, 3, {5, 5, 5}, {50, 50});
        grupo(b, 5, {1, 1, 1}, {100});
        b.ModGrupo(5)->columnas = 1;
        grupo(b, 7, {1, 1, 1}, {33, 33, 34});
        // The even groups 2, 4 and 6 are blank separators between the groups with values: one
        // empty cell each, with the width of 100 replaced by 0.
        for (int s : {2, 4, 6}) {
            grupo(b, s, {0, 0, 0}, {100});
            b.ModGrupo(s)->anchos[0] = 0;
            casilla(b, s, 0, 0, "", {});
        }
        for (const Definicion& d : kCeldas) {
            CasillaInforme* x = b.ModCasilla(d.grupo, d.fila, d.columna);
            x->etiqueta = texto(d.etiqueta);
            x->caracteristicas.assign(std::begin(d.caracteristicas), std::end(d.caracteristicas));
            x->tabla = 1;
            // The field number is kept as the cell's property; ValoresCasilla reads it back to
            // know which column to fetch, and takes a negative one as a cell without values.
            x->propiedad = d.campo;
        }
    }
}

const GraficaInforme* TDFicheroGGM::Bloque(int g) const {
    // The pointer leads into informes_, so it belongs to this object; the callers must handle the
    // null given for a page out of range.
    return g >= 0 && g < kInformes ? &informes_[g] : nullptr;
}

void TDFicheroGGM::Transformar(const Comando&, TValorMultiple& r) {
    const int32_t par[2] = {-1, -1};
    fd::entrarEnteros(r, par);
}

void TDFicheroGGM::TransformarCodigoTabla(const Comando& c, TValorMultiple& r) {
    const int t = fd::entero(&c, 0, 0);
    // Code 1000 asks for the number of pages; a valid page number maps to itself and the rest to
    // -1.
    fd::entrarEntero(r, t == 1000 ? kInformes : t >= 0 && t < kInformes ? t : -1);
}

void TDFicheroGGM::NombreTabla(const Comando& c, TValorMultiple& r) {
    const GraficaInforme* b = Bloque(fd::entero(&c, 0, 0));
    fd::entrarTexto(r, b ? b->nombre : std::string());
}

void TDFicheroGGM::EtiquetaCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const GraficaInforme* b = Bloque(k.g);
    fd::entrarTexto(r, b ? b->Casilla(k.grupo, k.fila, k.columna).etiqueta : std::string());
}

void TDFicheroGGM::ValoresCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const GraficaInforme* b = Bloque(k.g);
    const CasillaInforme* x = b ? &b->Casilla(k.grupo, k.fila, k.columna) : nullptr;
    // Covers an unknown page, a cell tied to no field and an object without a loaded file, before
    // the generator is used.
    if (!x || x->propiedad < 0 || !generador_)
        return fx::analyser::VacioTexto(r);
    const int f = x->propiedad;
    TFileGGM& fichero = generador_->Fichero();
    // Must come before the first column is read: the marks below compare columns by index, so row
    // i has to be the same record in each. Pages count from 0 and the order from 1, so page 0 asks
    // for order 1.
    fichero.OrdenarRegistros(k.g + 1);
    const int n = fichero.DameNumeroRegistros();
    // Copies a field's block into a string, because m and what it holds end with the lambda. A
    // null pointer gives an empty string.
    auto columna = [&](int campo) {
        TValorMultiple m;
        generador_->LeerValores(x->tabla, campo, &m);
        m.Posicionar(0);
        const auto* p = static_cast<const char*>(m.DamePuntero());
        const size_t bytes = p ? size_t(m.DameBytes()) : 0;
        return p ? std::string(p, bytes) : std::string();
    };
    std::string valores = columna(f);
    // "?" marks a test whose energies could not be read: those that depend on it show "?" too.
    constexpr size_t W = TFileGenGGM::kAnchoTexto;
    // First character of record i's slot, or a space when the column is too short to hold the
    // whole slot, so that a missing value does not count as "?".
    auto slot = [&](const std::string& s, int i) { return size_t(i + 1) * W <= s.size() ? s[size_t(i) * W] : ' '; };
    // Overwrites record i's slot from offset `desde`: blanks to its end, then "?" at that offset.
    // With 0 the whole value goes; with 7 the first seven characters stay.
    auto interrogar = [&](int i, size_t desde) {
        const auto inicio = valores.begin() + std::ptrdiff_t(size_t(i) * W);
        std::fill(inicio + std::ptrdiff_t(desde), inicio + std::ptrdiff_t(W), ' ');
        if (desde < W)
            valores[size_t(i) * W + desde] = '?';
    };
    // interrogar writes by index without a check of its own, so the block must hold n full slots.
    // Numeric fields are left out, as their bytes are not text.
    if (!TFileGenGGM::EsNumerico(f) && valores.size() >= size_t(n) * W) {
        // In the first column either reading, field 14 or field 15, is enough to make the result
        // unknown.
        if ((f == 16 || f == 17) && k.columna == 0) {
            const std::string primera = columna(14), final = columna(15);
            for (int i = 0; i < n; ++i)
                if (slot(primera, i) == '?' || slot(final, i) == '?')
                    interrogar(i, 0);
        } else if ((f == 16 || f == 17 || f == 11) && k.columna == 1) {
            // In the second column the results rest on field 13 alone.
            const std::string vueltas = columna(13);
            for (int i = 0; i < n; ++i) {
                if (slot(vueltas, i) != '?')
                    continue;
                if (f != 11) {
                    interrogar(i, 0);
                    continue;
                }
                // Field 11 keeps its beginning: with the colon at offset 5, offsets 0 to 6 stay
                // and "?" goes to 7. Without a colon the whole slot is replaced, and min keeps the
                // offset inside the slot when the colon is near its end.
                const std::string_view s(valores.data() + size_t(i) * W, W);
                const size_t dosPuntos = s.find(':');
                interrogar(i, dosPuntos == std::string_view::npos ? 0 : std::min(dosPuntos + 2, W));
            }
        }
    }
    // Never more than the block holds, even when the records times the width would ask for more;
    // no records gives 0 and the empty text.
    const size_t cuenta = std::min(size_t(AnchoCampo(f)) * size_t(n), valores.size());
    if (cuenta == 0)
        return fx::analyser::VacioTexto(r);
    r.EntrarValor(valores.data(), 1, int(cuenta), TIPO_TEXTO);
}

void TDFicheroGGM::DecimalesCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    // Follows the cells of group 7 in kCeldas: two decimals for column 1 (field 21), none for
    // column 2 (field 22), one for every other cell. The page plays no part.
    const double d = k.grupo == 7 && k.columna == 1 ? 2 : k.grupo == 7 && k.columna == 2 ? 0 : 1;
    r.EntrarValor(&d, 8, 1, TIPO_DOBLE);
}

} // namespace fx::meterlog
