/*
 * Builds a flat list of file entries from a driver list, then groups the entries whose names and
 * page layout show one device. Loading empties the old state, filters elements by kind, appends an
 * entry for each one left and groups last, because groups refer to files by index. The readers
 * check their index and pass the question to the entry or its driver. Time queries for files and
 * groups share one cache keyed by driver, so a driver that belongs to both is asked once.
 */
#include "views/shared/CListasFicheros.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/ListaDrivers.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/CFichero.h"
#include "views/shared/NombresEquipo.h"

#include <cmath>
#include <initializer_list>
#include <map>

namespace {

constexpr int kLeerDefinicion = 10013;
constexpr int kElementoTension = 9; // of the definition: the nominal voltage [0.1 V]

constexpr int kAnyoSinInicio = 1950;
constexpr int kAnyoSinFin = 2050;

// The kind code each bit of the mask leaves out.
struct Exclusion {
    uint16_t bit;
    int32_t tipo;
};
constexpr Exclusion kExclusiones[] = {
    {CListasFicheros::kSin13, 13}, {CListasFicheros::kSin14, 14}, {CListasFicheros::kSin12, 12},
    {CListasFicheros::kSin11, 11}, {CListasFicheros::kSin8, 8},   {CListasFicheros::kSin9, 9},
    {CListasFicheros::kSin10, 10}, {CListasFicheros::kSin7, 7},   {CListasFicheros::kSin6, 6},
    {CListasFicheros::kSin15, 15},
};

// Kinds missing from the table pass under any mask. A mask of 0x3, for example, drops kinds 13 and
// 14 and keeps the rest.
bool excluido(int32_t tipo, uint16_t mascara) {
    for (const Exclusion& e : kExclusiones)
        if ((mascara & e.bit) && tipo == e.tipo) return true;
    return false;
}

Comando comandoEnteros(int codigo, std::initializer_list<int32_t> enteros) {
    Comando c(codigo);
    for (int32_t e : enteros) {
        const TValor v(&e, 4, 1, 0);
        c.EntrarParam(&v);
    }
    return c;
}

int tension(DrivFlex* driver) {
    if (!driver) return -1;
    Comando c = comandoEnteros(kLeerDefinicion, {0, 0});
    TValorMultiple r;
    driver->ProgCom(&c, &r, 0, nullptr);
    r.Posicionar(0);
    const TValor* v = r.ObtArray();
    // Element 9 exists only when the answer has at least ten values, so a shorter one counts as no
    // voltage.
    if (!v || v->DameNumero() <= kElementoTension) return -1;
    const double d = v->DameDouble(kElementoTension);
    // Converting a double outside the range of int is undefined, hence the check before the cast.
    // The limits lie one beyond the int range because the cast cuts toward zero: 2147483647.5
    // still gives 2147483647, while 2147483648.0 answers -1.
    if (d == VALOR_INEXISTENTE || !std::isfinite(d) || d <= INT32_MIN - 1.0 || d >= INT32_MAX + 1.0)
        return -1;
    return static_cast<int>(d);
}

void sinInicio(TTiempo& t) {
    t.Anyo = kAnyoSinInicio;
    t.Mes = 1;
    t.Dia = 1;
}

void sinFin(TTiempo& t) {
    t.Anyo = kAnyoSinFin;
    t.Mes = 1;
    t.Dia = 1;
}

} // namespace

// A driver's first and last record times, as far as it has any.
struct CListasFicheros::CacheTiempos {
    struct Extremos {
        // False is cached too, so a driver without times is not asked again on every query.
        bool hay = false;
        TTiempo inicio, fin;
    };
    // The pointer serves only as identity here; the map neither owns the driver nor calls it.
    std::map<const DrivFlex*, Extremos> porDriver;
};

// Defined here rather than in the header because the unique_ptr needs the complete CacheTiempos;
// the same holds for the destructor.
CListasFicheros::CListasFicheros() : tiempos_(std::make_unique<CacheTiempos>()) {}

DrivFlex* CListasFicheros::DameElemento(DrivFlex* lista, int posicion) {
    return fx::listElement(lista, posicion);
}

CListasFicheros::~CListasFicheros() {
    vaciar();
}

void CListasFicheros::vaciar() {
    while (!grupos_.empty())
        grupos_.pop_back();
    while (!ficheros_.empty())
        ficheros_.pop_back();
    miembros_.clear();
    // The cache must go with the lists: a later driver could be allocated at an old address and
    // would inherit the wrong times.
    tiempos_->porDriver.clear();
}

void CListasFicheros::Cargar(DrivFlex* lista, uint16_t mascara) {
    vaciar();
    // Set before the null check, so that after loading a null list no pointer to the previous one
    // remains.
    lista_ = lista;
    if (!lista) return;
    const int paginas = lista->GetPagesNumber();
    for (int p = 0; p < paginas; ++p) {
        const int n = lista->GetPropertyNumber(p);
        for (int j = 0; j < n; ++j) {
            DrivFlex* d = DameElemento(lista, j);
            if (d && !excluido(d->TipoObjeto, mascara)) anadir(lista, d, p, j);
        }
    }
    AgruparFicheros();
}

void CListasFicheros::AnadirFichero(DrivFlex* lista, DrivFlex* driver, int posicion) {
    anadir(lista, driver, 0, posicion);
}

void CListasFicheros::anadir(DrivFlex* lista, DrivFlex* driver, int pagina, int posicion) {
    lista_ = lista;
    int bajo = 0;
    int alto = 0;
    // Only the return value of the range query matters; both limits are discarded. Without a list
    // the file counts as inactive.
    const bool activo = lista && lista->GetPropertyRange(pagina, posicion, &bajo, &alto) != 0;
    // NumeroFicheros() is evaluated before the append, so it gives the index that the new entry is
    // about to take.
    ficheros_.push_back(std::make_unique<CFichero>(driver, lista, activo, 1, posicion, NumeroFicheros()));
}

std::string CListasFicheros::nombre(int i) const {
    std::string texto;
    DameNombreFichero(i, texto);
    return texto;
}

// The name tests run first, and the drivers are queried only for pairs that pass them. Equal names
// answer false, so a file never matches itself.
bool CListasFicheros::MismoEquipo(int i, int j) const {
    const CFichero* a = DameFichero(i);
    const CFichero* b = DameFichero(j);
    if (!a || !b) return false;
    const std::string na = nombre(i);
    const std::string nb = nombre(j);
    if (!EsNombreEquipo(na) || !EsNombreEquipo(nb) || na == nb) return false;
    if (DameClaveEquipo(na) != DameClaveEquipo(nb)) return false;
    // Both names need at least four characters here, since size() - 4 would wrap below that and
    // substr would throw.
    if (na.substr(na.size() - 4) != nb.substr(nb.size() - 4)) return false;
    DrivFlex* da = a->DameDriver(0);
    DrivFlex* db = b->DameDriver(0);
    if (!da || !db) return false;
    const int paginas = da->GetPagesNumber();
    if (paginas != db->GetPagesNumber()) return false;
    for (int p = 0; p < paginas; ++p)
        if (da->GetPropertyNumber(p) != db->GetPropertyNumber(p)) return false;
    return true;
}

// Each file not yet taken opens a selection and collects the later files that match it; candidates
// are compared with that first file, not with one another. With four device files where only 0 and
// 2 match, the groups are {0, 2}, {1} and {3}. Groups are appended without clearing earlier ones,
// so a second call would add them all again.
void CListasFicheros::AgruparFicheros() {
    const int n = NumeroFicheros();
    std::vector<bool> usado(n, false);
    for (int i = 0; i < n; ++i) {
        if (usado[i]) continue;
        usado[i] = true;
        std::vector<int> seleccion = {i};
        for (int j = i + 1; j < n; ++j) {
            if (!usado[j] && MismoEquipo(i, j)) {
                usado[j] = true;
                seleccion.push_back(j);
            }
        }
        // Files whose names do not follow the device pattern form no group, not even one of a single file.
        if (!EsNombreEquipo(nombre(i))) continue;
        const CFichero& primero = *ficheros_[i];
        bool activo = false;
        // One active member is enough to make the group active.
        for (int k : seleccion)
            activo = activo || ficheros_[k]->EsActivo();
        auto grupo =
            std::make_unique<CFichero>(primero.DameDriver(0), lista_, activo,
                                       static_cast<int>(seleccion.size()), primero.DamePosicion(), i);
        // Slot k of the group takes the driver of the k-th selected file, which keeps the entry's
        // driver order equal to that in miembros_.
        for (size_t k = 0; k < seleccion.size(); ++k)
            grupo->EntrarDriver(static_cast<int>(k), ficheros_[seleccion[k]]->DameDriver(0));
        grupos_.push_back(std::move(grupo));
        // Moved last, after the loops that read it, and in step with grupos_ so that one index
        // serves both vectors.
        miembros_.push_back(std::move(seleccion));
    }
}

const CFichero* CListasFicheros::DameFichero(int i) const {
    return i >= 0 && i < NumeroFicheros() ? ficheros_[i].get() : nullptr;
}

const CFichero* CListasFicheros::DameGrupo(int g) const {
    return g >= 0 && g < NumeroGrupos() ? grupos_[g].get() : nullptr;
}

const std::vector<int>* CListasFicheros::miembros(int g) const {
    return g >= 0 && g < NumeroGrupos() ? &miembros_[g] : nullptr;
}

DrivFlex* CListasFicheros::DameDriverFichero(int i) const {
    const CFichero* f = DameFichero(i);
    return f ? f->DameDriver(0) : nullptr;
}

DrivFlex* CListasFicheros::DameDriverGrupo(int g, int j) const {
    const CFichero* f = DameGrupo(g);
    return f ? f->DameDriver(j) : nullptr;
}

void CListasFicheros::DameNombreFichero(int i, std::string& texto) const {
    if (const CFichero* f = DameFichero(i)) f->DameNombre(texto);
}

void CListasFicheros::DameNombreGrupo(int g, std::string& texto) const {
    const CFichero* f = DameGrupo(g);
    if (!f) return;
    std::string n = texto;
    f->DameNombre(n);
    texto = EsNombreEquipo(n) ? DameClaveEquipo(n) : n;
}

void CListasFicheros::DameInicioFichero(int i, TTiempo& t) const {
    // The end that the caller did not ask for goes into a scratch copy; thanks to the cache,
    // asking for it later costs no new query.
    TTiempo fin = t;
    DameTiemposFichero(i, t, fin);
}

void CListasFicheros::DameFinFichero(int i, TTiempo& t) const {
    TTiempo inicio = t;
    DameTiemposFichero(i, inicio, t);
}

void CListasFicheros::DameInicioGrupo(int g, TTiempo& t) const {
    TTiempo fin = t;
    DameTiemposGrupo(g, t, fin);
}

void CListasFicheros::DameFinGrupo(int g, TTiempo& t) const {
    TTiempo inicio = t;
    DameTiemposGrupo(g, inicio, t);
}

// Widens the interval driver by driver. Drivers covering days 1 to 5 and 4 to 9 give 1 to 9. The
// arguments stay untouched when the answer is false, which lets the callers replace the date
// alone.
bool CListasFicheros::tiemposEntrada(const CFichero* f, TTiempo& inicio, TTiempo& fin) const {
    if (!f) return false;
    bool hay = false;
    for (int j = 0; j < f->DameNumeroDrivers(); ++j) {
        DrivFlex* d = f->DameDriver(j);
        if (!d) continue;
        auto it = tiempos_->porDriver.find(d);
        if (it == tiempos_->porDriver.end()) {
            CacheTiempos::Extremos e;
            // The entry is stored only after this call returns, so if it throws, nothing is cached
            // and the next query asks again.
            e.hay = CFichero::DameTiemposDriver(d, e.inicio, e.fin);
            it = tiempos_->porDriver.emplace(d, e).first;
        }
        const CacheTiempos::Extremos& e = it->second;
        if (!e.hay) continue;
        // The first driver with times overwrites whatever the caller passed in; comparing with
        // that value could keep a date that belongs to no driver.
        if (!hay || e.inicio < inicio) inicio = e.inicio;
        if (!hay || e.fin > fin) fin = e.fin;
        hay = true;
    }
    return hay;
}

void CListasFicheros::DameTiemposFichero(int i, TTiempo& inicio, TTiempo& fin) const {
    if (!tiemposEntrada(DameFichero(i), inicio, fin)) {
        sinInicio(inicio);
        sinFin(fin);
    }
}

void CListasFicheros::DameTiemposGrupo(int g, TTiempo& inicio, TTiempo& fin) const {
    const CFichero* f = DameGrupo(g);
    // The fallback reads g as a file index, so with two groups and five files, g = 3 gives the
    // times of file 3.
    if (!tiemposEntrada(f ? f : DameFichero(g), inicio, fin)) {
        sinInicio(inicio);
        sinFin(fin);
    }
}

bool CListasFicheros::EsActivoFichero(int i) const {
    const CFichero* f = DameFichero(i);
    return f && f->EsActivo();
}

bool CListasFicheros::EsActivoGrupo(int g) const {
    const CFichero* f = DameGrupo(g);
    return f && f->EsActivo();
}

int CListasFicheros::DamePosicionFichero(int i) const {
    const CFichero* f = DameFichero(i);
    return f ? f->DamePosicion() : -1;
}

int CListasFicheros::DameIndiceFicheroGrupo(int g, int j) const {
    const std::vector<int>* m = miembros(g);
    return m && j >= 0 && j < static_cast<int>(m->size()) ? (*m)[j] : -1;
}

int CListasFicheros::DamePosicionGrupo(int g, int k) const {
    // A missing member yields -1, which is no valid file index either, so -1 comes out without a
    // separate check.
    return DamePosicionFichero(DameIndiceFicheroGrupo(g, k));
}

int CListasFicheros::DameNumeroFicheros(int i, bool grupo) const {
    if (grupo) {
        const CFichero* f = DameGrupo(i);
        return f ? f->DameNumeroDrivers() : -1;
    }
    return DameFichero(i) ? 1 : -1;
}

int CListasFicheros::DameTensionFichero(int i) const {
    return tension(DameDriverFichero(i));
}

int CListasFicheros::DameTensionGrupo(int g, int j) const {
    return tension(DameDriverGrupo(g, j));
}
