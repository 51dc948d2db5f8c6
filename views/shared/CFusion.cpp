/*
 * Joins the series of successive files of one device into single series, working on raw answer
 * lists that the caller owns. Fusionar first learns how many entries every variable has per slot
 * and checks the lists against that, then groups matching variables, orders each group by time and
 * builds the merged entries in local lists, which it finally exchanges with the caller's. The
 * per-variable shapes (formas_) tie it together: their positions locate entries in the slot lists,
 * so lists must be filled in the order the variables were added. After the merge the same shapes
 * describe the merged series instead.
 */
#include "views/shared/CFusion.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/CListasFicheros.h"
#include "views/shared/NombresEquipo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {

constexpr int kLeerDefinicion = 10013;
constexpr int kElementoClase = 1;   // of the definition: the kind of series
constexpr int kElementoCodigo = 12; // the variable code
constexpr int kTamanyoTiempo = static_cast<int>(sizeof(TTiempo));
constexpr int kCategoriaIntegridad = 13;
constexpr const char* kLibreria = "CFusion";

// Entries per slot of the variable codes that have more than one entry or labels.
struct FilaCodigos {
    int desde;
    int hasta;
    bool porFase;
    int etiquetas; // slot 7
    int decimales; // slot 8
    int marcas;    // slot 9
    int otras;     // every slot but 2, 7, 8 and 9
};
// Read a row as entries per variable: code 37268 has 6 entries in the values slot, 6 in decimals
// and 1 in marks, and its labels count of 6 applies just when the kind of series has labels.
constexpr FilaCodigos kCodigos[] = {
    {37267, 37267, true, 12, 2, 2, 2},  {37292, 37292, true, 12, 2, 2, 2},
    {37268, 37268, true, 6, 6, 1, 6},   {37293, 37293, true, 6, 6, 1, 6},   {38000, 38000, true, 6, 6, 1, 6},
    {37269, 37270, true, 0, 6, 1, 6},   {37271, 37272, false, 4, 1, 1, 1}, {37298, 37298, false, 4, 1, 1, 1},
    {37273, 37276, false, 2, 1, 1, 1},  {37277, 37277, false, 2, 1, 3, 3}, {37289, 37291, false, 1, 1, 1, 1},
    {37297, 37297, false, 6, 1, 1, 1},  {38603, 38611, true, 0, 1, 1, 1},  {39600, 39648, true, 0, 1, 1, 1},
};
// Used for a code outside the table: one entry in every slot except labels, which has none.
constexpr FilaCodigos kOtroCodigo = {0, 0, false, 0, 1, 1, 1};

const FilaCodigos& fila(int codigo) {
    // The ranges do not overlap, so the order of the rows does not affect the result. A new row
    // must keep that, since the first match wins.
    for (const FilaCodigos& f : kCodigos)
        if (codigo >= f.desde && codigo <= f.hasta) return f;
    return kOtroCodigo;
}

// Kinds of series (element 1 of the definition) that have no labels.
bool tieneEtiquetas(int clase) {
    // Kind 0 is also what conocerFormas uses for a variable without a driver, so such a variable
    // gets no labels.
    for (int c : {0, 1, 4, 5, 13, 20})
        if (clase == c) return false;
    return true;
}

int entero(double d) {
    // The bounds lie one beyond the int range because the cast truncates: 2147483647.9 still
    // becomes 2147483647. Past them the cast would be undefined, so such values give 0, as do
    // non-finite and absent ones.
    if (!std::isfinite(d) || d == VALOR_INEXISTENTE || d <= INT32_MIN - 1.0 || d >= INT32_MAX + 1.0) return 0;
    return static_cast<int>(d);
}

// Value i of a list, with its shape; the pointer is null when there is none.
struct Entrada {
    const uint8_t* datos = nullptr;
    int tamanyo = 0;
    int numero = 0;
    int tipo = -1;
    size_t bytes = 0;
};

// Moves the list's current position to i as a side effect. The data is not copied here, so the
// pointer must not be used once the list's entry has been moved or exchanged.
Entrada entrada(TValorMultiple* lista, int i) {
    Entrada e;
    if (!lista || i < 0 || i >= lista->ObtNumArrays()) return e;
    lista->Posicionar(i);
    e.tipo = lista->DameTipo();
    e.datos = static_cast<const uint8_t*>(lista->DamePuntero(&e.tamanyo, &e.numero));
    if (!e.datos) return e;
    // Negative sizes or counts become 0 before the conversion to size_t, where they would turn
    // into huge numbers. The result is then capped by the bytes the list holds.
    const size_t forma = static_cast<size_t>(std::max(e.tamanyo, 0)) * static_cast<size_t>(std::max(e.numero, 0));
    e.bytes = std::min(forma, lista->DameBytes());
    return e;
}

// The first and last stamp of a time-stamp entry.
bool extremos(const Entrada& e, TTiempo& primero, TTiempo& ultimo) {
    if (!e.datos || e.tamanyo != kTamanyoTiempo || e.bytes < sizeof(TTiempo)) return false;
    // Counts whole stamps; trailing bytes that do not fill one are left out.
    const size_t n = e.bytes / sizeof(TTiempo);
    std::memcpy(&primero, e.datos, sizeof(TTiempo));
    std::memcpy(&ultimo, e.datos + (n - 1) * sizeof(TTiempo), sizeof(TTiempo));
    return true;
}

// The name with the file name replaced by the device key, so that it names every file of the series: the file
// name that starts the name ("FILE (Page: Phase n)"), else the one in its parentheses; unchanged otherwise.
std::string nombreFusionado(const std::string& nombre, bool porFase, const std::string& fichero) {
    // The space after the file name is required so that file "F1" does not match a name that
    // starts with "F10". With file "F1", "F1 (Page: Phase 2)" becomes the key of "F1" followed by
    // " (Page: Phase 2)".
    if (!fichero.empty() && nombre.size() > fichero.size() && nombre.compare(0, fichero.size(), fichero) == 0 &&
        nombre[fichero.size()] == ' ')
        return DameClaveEquipo(fichero) + nombre.substr(fichero.size());
    // Names with a phase may have the parenthesis right after the text; the others need a space
    // before it, so a parenthesis inside a word is not taken for the file name.
    const std::string abre = porFase ? "(" : " (";
    const size_t a = nombre.find(abre);
    if (a == std::string::npos) return nombre;
    const size_t desde = a + abre.size();
    const size_t c = nombre.find(')', desde);
    if (c == std::string::npos) return nombre;
    return nombre.substr(0, desde) + DameClaveEquipo(std::string_view(nombre).substr(desde, c - desde)) + ")";
}

} // namespace

CFusion::CFusion(DrivFlex* lista) : lista_(lista) {}

CFusion::~CFusion() = default;

void CFusion::AnadirVariable(int pagina, int propiedad, DrivFlex* driver) {
    // variables_ and formas_ grow together, so that index v means the same variable in both until
    // the merge. The new shape is marked unknown and its driver is asked later, by conocerFormas.
    variables_.push_back({pagina, propiedad, driver});
    formas_.emplace_back();
}

void CFusion::EntrarLista(TValorMultiple* lista, int k) {
    // A second list for the same slot replaces the first, and a slot left null is skipped by the
    // check and by the merge.
    if (k >= 0 && k < kRanuras) ranuras_[k] = lista;
}

int CFusion::DamePagina(int i) const {
    return i >= 0 && i < NumeroVariables() ? variables_[i].pagina : -1;
}

int CFusion::DamePropiedad(int i) const {
    return i >= 0 && i < NumeroVariables() ? variables_[i].propiedad : -1;
}

DrivFlex* CFusion::DameDriver(int i) const {
    return i >= 0 && i < NumeroVariables() ? variables_[i].driver : nullptr;
}

int CFusion::EntradasCodigo(int codigo, int k) {
    // The count depends on the code alone. That a kind of series has no labels is applied
    // afterwards, in conocerFormas, so slot 7 may differ from DameNumeroEntradas.
    const FilaCodigos& f = fila(codigo);
    switch (k) {
    case kTiemposPagina: return 1;
    case kEtiquetas: return f.etiquetas;
    case kDecimales: return f.decimales;
    case kMarcas: return f.marcas;
    default: return k >= 0 && k < kRanuras ? f.otras : 0;
    }
}

bool CFusion::NombrePorFase(int codigo) {
    return fila(codigo).porFase;
}

void CFusion::posicionar(std::vector<Forma>& formas) {
    int suma[kRanuras] = {};
    for (Forma& f : formas)
        for (int k = 0; k < kRanuras; ++k) {
            // Each position is the running sum of the counts before it: counts 6, 1 and 6 in a
            // slot give positions 0, 6 and 7. A shape without labels gets -1 and has a count of 0
            // there, so it does not shift the ones after it.
            f.posiciones[k] = k == kEtiquetas && !f.etiquetas ? -1 : suma[k];
            suma[k] += f.entradas[k];
        }
}

void CFusion::conocerFormas() {
    // After the merge formas_ holds one shape per merged series and can be shorter than
    // variables_, so the loop below would index past its end.
    if (fusionado_) return;
    for (size_t v = 0; v < variables_.size(); ++v) {
        Forma& f = formas_[v];
        // Variables added since the last query are the only ones asked; the positions are still
        // recomputed for all of them at the end.
        if (f.conocida) continue;
        const Variable& var = variables_[v];
        // Without a driver, kind and code both stay 0, which leads to the default row and no
        // labels.
        int clase = 0;
        if (var.driver) {
            Comando c(kLeerDefinicion);
            for (int32_t p : {var.pagina, var.propiedad}) {
                const TValor t(&p, 4, 1, TIPO_ENTERO);
                c.EntrarParam(&t);
            }
            TValorMultiple r;
            var.driver->ProgCom(&c, &r, 0, nullptr);
            r.Posicionar(0);
            clase = entero(r.DameDouble(kElementoClase));
            f.codigo = entero(r.DameDouble(kElementoCodigo));
        }
        // The code and the kind must be known before the counts are filled in. The shape is marked
        // as known last, so an exception from the driver leaves the variable to be asked again.
        f.etiquetas = tieneEtiquetas(clase);
        for (int k = 0; k < kRanuras; ++k)
            f.entradas[k] = k == kEtiquetas && !f.etiquetas ? 0 : EntradasCodigo(f.codigo, k);
        f.conocida = true;
    }
    posicionar(formas_);
}

int CFusion::DameNumeroEntradas(int v, int k) {
    // May send commands to the drivers, even for a v that then proves out of range.
    conocerFormas();
    if (v < 0 || v >= static_cast<int>(formas_.size()) || k < 0 || k >= kRanuras) return 0;
    return formas_[v].entradas[k];
}

int CFusion::DamePosicion(int v, int k) {
    conocerFormas();
    if (v < 0 || v >= static_cast<int>(formas_.size()) || k < 0 || k >= kRanuras) return -1;
    return formas_[v].posiciones[k];
}

void CFusion::comprobarListas() const {
    // Without variables every list is simply emptied.
    if (variables_.empty()) return;
    // A wrong count would make every later position point at another variable's entry. For
    // example, two variables of code 37268 need 12 entries in slot 0, and a list with 11 raises
    // the exception before anything is changed.
    for (int k = 0; k < kRanuras; ++k) {
        if (!ranuras_[k]) continue;
        int esperadas = 0;
        for (const Forma& f : formas_)
            esperadas += f.entradas[k];
        if (esperadas != ranuras_[k]->ObtNumArrays()) {
            const std::string texto = "Slot " + std::to_string(k) + " holds " +
                                      std::to_string(ranuras_[k]->ObtNumArrays()) + " answers where its variables give " +
                                      std::to_string(esperadas);
            TSYExcepcion::LanzarExcepcion(kLibreria, kCategoriaIntegridad, texto.c_str(), "Fusionar");
        }
    }
}

// Reads nombres_, the shapes and the slot lists, so it works only between the filling of the names
// in Fusionar and the exchange of the lists.
bool CFusion::mismaVariable(int i, int j) const {
    const Variable& a = variables_[i];
    const Variable& b = variables_[j];
    const std::string& na = nombres_[i];
    const std::string& nb = nombres_[j];
    if (!lista_ || !a.driver || !b.driver) return false;
    // Two variables with the same file name do not match each other: a continuation has to come
    // from a different file with the same device key.
    if (!EsNombreEquipo(na) || !EsNombreEquipo(nb) || na == nb) return false;
    if (DameClaveEquipo(na) != DameClaveEquipo(nb)) return false;
    if (a.pagina != b.pagina || a.propiedad != b.propiedad) return false;
    if (a.driver->TipoObjeto != b.driver->TipoObjeto) return false;
    // A setup change between two downloads moves other variables onto the same property.
    if (formas_[i].codigo != formas_[j].codigo) return false;
    // Compares the first values entry of both variables. Different element sizes or types could
    // not be laid end to end; without a values list this test is skipped.
    if (TValorMultiple* valores = ranuras_[kValores]) {
        const Entrada ea = entrada(valores, formas_[i].posiciones[kValores]);
        const Entrada eb = entrada(valores, formas_[j].posiciones[kValores]);
        if (ea.tamanyo != eb.tamanyo || ea.tipo != eb.tipo) return false;
    }
    return true;
}

std::vector<std::vector<int>> CFusion::agrupar() {
    // Only variables of device files with one key, page, property and kind can be one variable: the pairs are
    // compared within those buckets alone.
    using Clave = std::tuple<std::string, int, int, int, int>;
    std::map<Clave, std::vector<int>> cubos;
    std::vector<std::vector<int>> grupos;
    for (int v = 0; v < NumeroVariables(); ++v) {
        const Variable& var = variables_[v];
        // A variable that cannot be tied to a device file forms a group of its own and goes
        // through the merge alone.
        if (lista_ && var.driver && EsNombreEquipo(nombres_[v]))
            cubos[{DameClaveEquipo(nombres_[v]), var.pagina, var.propiedad, var.driver->TipoObjeto,
                   formas_[v].codigo}]
                .push_back(v);
        else
            grupos.push_back({v});
    }
    for (auto& [clave, miembros] : cubos) {
        std::vector<bool> usado(miembros.size(), false);
        for (size_t a = 0; a < miembros.size(); ++a) {
            if (usado[a]) continue;
            usado[a] = true;
            std::vector<int> grupo = {miembros[a]};
            // Candidates are compared with the first member of the group, not with one another.
            // Variables are visited in the order added, so the members come out ascending and the
            // first is the earliest added.
            for (size_t b = a + 1; b < miembros.size(); ++b)
                if (!usado[b] && mismaVariable(miembros[a], miembros[b])) {
                    usado[b] = true;
                    grupo.push_back(miembros[b]);
                }
            grupos.push_back(std::move(grupo));
        }
    }
    // The map yields the groups by key, so sorting by first member restores the order in which the
    // variables were added. First members are distinct, as a variable belongs to one group, so
    // there are no ties.
    std::sort(grupos.begin(), grupos.end(), [](const auto& x, const auto& y) { return x.front() < y.front(); });
    return grupos;
}

void CFusion::ordenarPorTiempo(std::vector<int>& grupo) const {
    struct Lugar {
        int v;
        bool conSpan;
        TTiempo primero, ultimo;
    };
    std::vector<Lugar> orden;
    for (int v : grupo) {
        Lugar l{v, false, {}, {}};
        l.conSpan = extremos(entrada(ranuras_[kTiempos], formas_[v].posiciones[kTiempos]), l.primero, l.ultimo);
        // The page's stamps stand in when the variable's own entry holds none. A null list or a
        // position of -1 gives an empty entry, so both lookups can fail without harm.
        if (!l.conSpan)
            l.conSpan =
                extremos(entrada(ranuras_[kTiemposPagina], formas_[v].posiciones[kTiemposPagina]), l.primero, l.ultimo);
        auto donde = orden.end();
        // A member goes before the first one that starts after it ends: with 10 to 20 in place, a
        // span of 1 to 5 goes in front, while 15 to 30 overlaps and goes to the end. Members
        // without a span also go to the end, keeping the order they came in.
        if (l.conSpan)
            donde = std::find_if(orden.begin(), orden.end(),
                                 [&](const Lugar& o) { return o.conSpan && l.ultimo < o.primero; });
        orden.insert(donde, l);
    }
    // Rewrites the group in place, so its front may now be another variable than the first one
    // added.
    for (size_t i = 0; i < orden.size(); ++i)
        grupo[i] = orden[i].v;
}

// The records of the members laid end to end, by stamp: files whose spans overlap interleave, a stamp of two
// files keeps the earlier member's record first. A member's own records keep their order (a semicycle series
// holds a record per phase whose samples share their stamps, and its ranges index those samples). Empty when
// they are in order already.
std::vector<size_t> CFusion::ordenRegistros(const std::vector<int>& grupo) const {
    // One member's records keep their order: nothing to merge (the stamps of a long recording are not copied).
    if (grupo.size() < 2) return {};
    std::vector<std::vector<TTiempo>> porMiembro;
    // The variables' own stamps are used if any member has some; otherwise the loop runs again
    // with the page's stamps. The two sources are not mixed within one group.
    for (const int ranura : {kTiempos, kTiemposPagina}) {
        porMiembro.clear();
        size_t total = 0;
        for (int v : grupo) {
            const Entrada e = entrada(ranuras_[ranura], formas_[v].posiciones[ranura]);
            std::vector<TTiempo>& t = porMiembro.emplace_back();
            // The member keeps its empty sequence, so that the index in porMiembro still matches
            // the index in the group.
            if (!e.datos || e.tamanyo != kTamanyoTiempo) continue;
            for (size_t b = 0; b + sizeof(TTiempo) <= e.bytes; b += sizeof(TTiempo)) {
                TTiempo x;
                std::memcpy(&x, e.datos + b, sizeof(TTiempo));
                t.push_back(x);
            }
            total += t.size();
        }
        if (total > 0) break;
    }
    // A merge of the members' sequences: the next record is the earliest of the members' next ones.
    std::vector<size_t> orden, inicio(porMiembro.size()), siguiente(porMiembro.size(), 0);
    size_t total = 0;
    for (size_t m = 0; m < porMiembro.size(); ++m) {
        inicio[m] = total;
        total += porMiembro[m].size();
    }
    orden.reserve(total);
    bool movido = false;
    while (orden.size() < total) {
        size_t elegido = porMiembro.size();
        for (size_t m = 0; m < porMiembro.size(); ++m) {
            if (siguiente[m] == porMiembro[m].size()) continue;
            // The strict comparison gives a shared stamp to the earlier member. With stamps 1, 4
            // in one file and 2, 3 in the next, the joined records are 0 to 3 and the resulting
            // order is 0, 2, 3, 1.
            if (elegido == porMiembro.size() ||
                porMiembro[m][siguiente[m]] < porMiembro[elegido][siguiente[elegido]])
                elegido = m;
        }
        // The result lists source indexes: place i of the merged series takes record orden[i] of
        // the joined one. A single index that differs from its place is enough to need the
        // reordering.
        const size_t i = inicio[elegido] + siguiente[elegido]++;
        movido = movido || i != orden.size();
        orden.push_back(i);
    }
    if (!movido) orden.clear();
    return orden;
}

void CFusion::fusionarGrupo(const std::vector<int>& grupo, TValorMultiple* fusionadas) const {
    // The group is sorted by time by now, so this is the shape of its first member in time, and it
    // sets how many entries the merged series has in each slot.
    const Forma& primera = formas_[grupo.front()];
    const std::vector<size_t> orden = ordenRegistros(grupo);
    // An empty order means the records are in sequence already, so the loop does not run and
    // enOrden stays true.
    bool enOrden = true;
    for (size_t i = 0; i < orden.size() && enOrden; ++i)
        enOrden = orden[i] == i;
    for (int k = 0; k < kRanuras; ++k) {
        TValorMultiple* lista = ranuras_[k];
        if (!lista || primera.posiciones[k] < 0) continue;
        // Units, names and definitions describe the series rather than its records, so one
        // member's entry is enough; joining them would repeat the text.
        const bool soloPrimera = k == kUnidades || k == kNombres || k == kDefiniciones;
        const size_t miembros = soloPrimera ? 1 : grupo.size();
        for (int r = 0; r < primera.entradas[k]; ++r) {
            const Entrada modelo = entrada(lista, primera.posiciones[k] + r);
            std::vector<Entrada> partes;
            size_t bytes = 0;
            int numero = 0;
            int posicionPrimera = -1; // of the first part in `lista`
            for (size_t t = 0; t < miembros; ++t) {
                const Forma& f = formas_[grupo[t]];
                // A member with fewer entries than the first, or without labels, contributes
                // nothing to this entry.
                if (r >= f.entradas[k] || f.posiciones[k] < 0) continue;
                const Entrada e = entrada(lista, f.posiciones[k] + r);
                // Only entries of the first member's shape can be laid end to end.
                if (!e.datos || e.tamanyo != modelo.tamanyo || e.tipo != modelo.tipo) continue;
                if (partes.empty()) posicionPrimera = f.posiciones[k] + r;
                partes.push_back(e);
                bytes += e.bytes;
                numero += e.numero;
            }
            const size_t registros = orden.size();
            // These slots hold data per record. Intervals, labels and decimals are left in file
            // order even when the records interleave.
            const bool porRegistro = k == kValores || k == kTiempos || k == kTiemposPagina || k == kMarcas;
            const bool renombrar = k == kNombres && grupo.size() > 1 && modelo.datos;
            // One file's entry in its own record order goes on as it stands, moved, not copied: a long
            // recording's columns would otherwise be held twice until the lists are exchanged.
            if (partes.size() == 1 && !renombrar && (enOrden || !porRegistro) && bytes > 0 &&
                bytes == size_t(numero) * size_t(std::max(modelo.tamanyo, 0))) {
                // If the list does not hand the value over, its bytes are copied instead.
                if (!fusionadas[k].TomarValor(*lista, posicionPrimera))
                    fusionadas[k].EntrarValor(partes[0].datos, modelo.tamanyo, numero, modelo.tipo);
                continue;
            }
            std::vector<uint8_t> datos(bytes);
            size_t lleno = 0;
            // The renumbering below reads the data as doubles, so other element types are joined
            // unchanged.
            const bool dobles = k == kIntervalos && modelo.tamanyo == 8 && modelo.tipo == TIPO_DOBLE;
            for (size_t p = 0; p < partes.size(); ++p) {
                if (partes[p].bytes) std::memcpy(datos.data() + lleno, partes[p].datos, partes[p].bytes);
                // Interval numbers of later files go on after those of the earlier ones.
                if (dobles && p > 0 && lleno >= sizeof(double)) {
                    double ultimo;
                    std::memcpy(&ultimo, datos.data() + lleno - sizeof(double), sizeof(double));
                    // The last number read has already been shifted, so the offsets add up: files
                    // with 0, 1, 2, then 0, 1, then 0, 1 get offsets 0, 3 and 5 and give 0 to 6
                    // without a gap.
                    const double desplazamiento = std::trunc(ultimo + 1.0);
                    for (size_t b = lleno; b + sizeof(double) <= lleno + partes[p].bytes; b += sizeof(double)) {
                        double d;
                        std::memcpy(&d, datos.data() + b, sizeof(double));
                        d += desplazamiento;
                        std::memcpy(datos.data() + b, &d, sizeof(double));
                    }
                }
                lleno += partes[p].bytes;
            }
            // Values, stamps and marks (one block per record) follow the records' order.
            if (!enOrden && registros > 0 && porRegistro && numero > 0 && size_t(numero) % registros == 0 &&
                bytes == size_t(numero) * size_t(std::max(modelo.tamanyo, 0))) {
                // A record may own several elements: 8 marks of 2 bytes over 4 records give blocks
                // of 4 bytes, which move as a whole.
                const size_t bloque = bytes / registros;
                std::vector<uint8_t> ordenados(bytes);
                for (size_t i = 0; i < registros; ++i)
                    std::memcpy(ordenados.data() + i * bloque, datos.data() + orden[i] * bloque, bloque);
                datos.swap(ordenados);
            }
            if (renombrar) {
                // The length is bounded by the entry's bytes, as the stored text may lack a
                // terminator.
                const std::string nombre(reinterpret_cast<const char*>(modelo.datos),
                                         strnlen(reinterpret_cast<const char*>(modelo.datos), modelo.bytes));
                const std::string nuevo =
                    nombreFusionado(nombre, NombrePorFase(primera.codigo), nombres_[size_t(grupo.front())]);
                // The length passed includes the terminating zero.
                fusionadas[k].EntrarValor(nuevo.c_str(), 1, static_cast<int>(nuevo.size() + 1), TIPO_TEXTO);
                continue;
            }
            // Reached even when no member had usable data, with a count of 0, since the merged
            // list needs one entry for every r to agree with the positions computed later.
            fusionadas[k].EntrarValor(datos.data(), modelo.tamanyo, numero, modelo.tipo);
        }
    }
}

void CFusion::Fusionar(bool reordenar) {
    // The shapes come first because the check sums their counts. Both steps run before any list is
    // altered.
    conocerFormas();
    comprobarListas();

    // The files' names by driver, from one walk of the driver list.
    std::unordered_map<const DrivFlex*, std::string> porDriver;
    if (lista_) {
        const int paginas = lista_->GetPagesNumber();
        for (int p = 0; p < paginas; ++p) {
            const int n = lista_->GetPropertyNumber(p);
            // For a driver that turns up more than once, emplace keeps the name found first.
            for (int c = 0; c < n; ++c)
                if (DrivFlex* d = CListasFicheros::DameElemento(lista_, c))
                    porDriver.emplace(d, lista_->GetPropertyName(0, c));
        }
    }
    // One name per added variable, in the same index as variables_; it stays empty when the driver
    // is not in the list.
    nombres_.assign(variables_.size(), std::string());
    for (size_t v = 0; v < variables_.size(); ++v)
        if (auto it = porDriver.find(variables_[v].driver); it != porDriver.end()) nombres_[v] = it->second;

    std::vector<std::vector<int>> grupos = agrupar();
    // Copied before the groups are sorted by time, because DameMiembros gives the members in the
    // order they were added.
    std::vector<std::vector<int>> miembros = grupos;
    TValorMultiple fusionadas[kRanuras];
    std::vector<Forma> series;
    std::vector<Variable> triples;
    for (std::vector<int>& grupo : grupos) {
        // Taken before the sort by time, when the front is still the first added member. The shape
        // stored below comes from after the sort and so matches the entries that fusionarGrupo
        // built.
        const Variable triple = variables_[grupo.front()];
        ordenarPorTiempo(grupo);
        fusionarGrupo(grupo, fusionadas);
        triples.push_back(triple);
        series.push_back(formas_[grupo.front()]);
    }

    // The caller's lists change only here, but for the single entries moved above (which leave empty values).
    for (int k = 0; k < kRanuras; ++k)
        if (ranuras_[k]) ranuras_[k]->Intercambiar(fusionadas[k]);
    // The merged lists hold the groups' entries one after another, so positions are summed again
    // from the shapes of the merged series; the old ones would point into the lists as they were.
    posicionar(series);
    formas_ = std::move(series);
    fusionado_ = true;
    miembros_ = std::move(miembros);
    nombres_.clear();
    // Without reordenar, DamePagina, DamePropiedad and DameDriver still go by added variable,
    // while entry counts and positions go by merged series. DameMiembros links the two numberings.
    if (reordenar) variables_ = std::move(triples);
}

const std::vector<int>& CFusion::DameMiembros(int v) const {
    // A static empty vector, so that the returned reference stays valid when v is out of range or
    // nothing has been merged yet.
    static const std::vector<int> kNinguno;
    return v >= 0 && v < static_cast<int>(miembros_.size()) ? miembros_[v] : kNinguno;
}
