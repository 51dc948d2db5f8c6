/*
 * Sorts the variables of the studied files by magnitude, reads norms and filters from their text
 * files, and packs both into a study request. BuscarFicheros hands each accepted driver to
 * ClasificarVariables, which asks it about its pages by command and stores entries through entrada
 * in the parallel lists Var, Num and Ini. EntradasFichero cuts one file's share back out, and
 * EntregarSeleccion joins those shares with norm fields and dates. The norm readers reopen the
 * file on each call, so they share no read position. The last two functions convert between column
 * widths and per-mille shares.
 */
#include "views/quality/SeleccionCalidad.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "views/quality/FicheroNormas.h"
#include "views/shared/FicheroFiltros.h"
#include "views/shared/LectorTexto.h"
#include "views/shared/RutinasEstudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr int kLeerUnidades = 10003;
constexpr int kLeerDefinicion = 10013;
constexpr int kTransformar = 10022;
constexpr int kPaginaArmonicosSTD = 1001;
// The STD catalogue's category of the recorded THD (slots 0-2 the phase voltages, 9-11 the phase currents) and
// those of the recorded orders of the three phase voltages and currents (slot = order).
constexpr int kCategoriaTHD = 21;
constexpr int kPosicionesTHD[] = {0, 1, 2, 9, 10, 11};
constexpr int kCategoriasOrdenes[] = {28, 29, 30, 31, 32, 33};
constexpr int32_t kMarcaDesequilibrio = 37279; // definition word 12 of an unbalance page
constexpr int kCabecera = 21;

struct Familia {
    int tipo;
    int icono;
};
// The position in this table is the family number, which the constants below repeat. Reordering it
// would break them, and a new kind also needs a larger loop bound in
// ClasificacionCalidad::Familia.
constexpr Familia kFamilias[] = {{6, 4}, {7, 5}, {10, 6}, {9, 7}, {13, 8}};
constexpr int kJ4M = 0, kJ4I = 1, kJ4Tsegunda = 3, kSTD = 4;

// The answer at position 0 of a command of int32 parameters; false when the driver gave none.
bool preguntar(DrivFlex* driver, int codigo, std::initializer_list<int32_t> enteros, TValorMultiple& r) {
    // Answers are appended to r, so r must come in empty for position 0 to be the answer to this
    // command. On success r stays positioned there for the caller to read.
    EnviarEnteros(driver, codigo, enteros, r);
    if (r.ObtNumArrays() < 1) return false;
    r.Posicionar(0);
    return r.DameNumero() > 0;
}

// The unit text of (page, property); empty when the driver answers none.
std::string unidad(DrivFlex* driver, int pagina, int propiedad) {
    TValorMultiple r;
    if (!preguntar(driver, kLeerUnidades, {pagina, propiedad}, r) || r.DameTipo() != TIPO_TEXTO) return {};
    const auto* texto = static_cast<const char*>(r.DamePuntero());
    const size_t bytes = r.DameBytes();
    // The terminator must lie within the stored bytes; otherwise building the string would read
    // past them.
    if (!texto || !std::memchr(texto, '\0', bytes)) return {};
    return texto;
}

// Word i of the definition of (page, property); false when it has none.
bool palabraDefinicion(DrivFlex* driver, int pagina, int propiedad, int i, double& palabra) {
    TValorMultiple r;
    if (!preguntar(driver, kLeerDefinicion, {pagina, propiedad}, r) || r.DameNumero() <= i) return false;
    palabra = r.DameDouble(i);
    return palabra != VALOR_INEXISTENTE && std::isfinite(palabra);
}

// A field's integer as a decimal reading gives it: blanks, a sign, then digits; anything else ends it.
int32_t entero(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negativo = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negativo = s[i++] == '-';
    int64_t v = 0;
    // The cap at 2147483648, one above the int32 maximum, keeps long digit runs from overflowing
    // and still lets "-2147483648" through; the clamp turns the positive case into 2147483647. An
    // empty field gives 0 and "12a" gives 12.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (s[i] - '0'), int64_t(std::numeric_limits<int32_t>::max()) + 1);
    if (negativo) v = -v;
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// One field of a line: up to a ',' or the line end (read, not kept), at most n characters kept. Past the line
// end (`fin` set) every further field of that line is empty.
std::string leerCampo(LectorTexto& f, bool& fin, size_t n = kMaxCampoNorma) {
    std::string s;
    uint8_t c = 0;
    // fin is tested before Leer, so once the line has ended no byte of the next one is consumed.
    while (!fin && f.Leer(c) && c != ',') {
        if (c == '\n') {
            fin = true;
            break;
        }
        // Characters beyond n are read but dropped, so the reader still ends up behind the comma.
        if (s.size() < n) s += static_cast<char>(c);
    }
    return s;
}

// The norms file positioned at the start of record `posicion`.
std::optional<LectorTexto> abrirNorma(int posicion) {
    if (posicion < 0) return std::nullopt;
    std::optional<LectorTexto> f = LectorTexto::Abrir(fx::files::readableFile(kFicheroNormas));
    if (!f) return std::nullopt;
    for (int k = 0; k < posicion; ++k)
        if (f->AlFinal() || !SaltarLineasTexto(*f, kLineasNorma)) return std::nullopt;
    // A position equal to the number of records skips them successfully and lands at the file end,
    // so the end is tested once more.
    if (f->AlFinal()) return std::nullopt;
    return f;
}

// Voltage fields 3 and 4 of norm `posicion`; false when there is no such norm.
bool tensionNorma(int posicion, std::string& fuerza, std::string& tension) {
    std::optional<LectorTexto> f = abrirNorma(posicion);
    if (!f) return false;
    SaltarLineasTexto(*f, 3);
    bool fin = false;
    // Fields can be reached only in sequence, so 0 to 2 are read and discarded: "a,b,c,1,2300"
    // leaves "1" in fuerza and "2300" in tension.
    for (int k = 0; k < 3; ++k)
        leerCampo(*f, fin);
    fuerza = leerCampo(*f, fin);
    tension = leerCampo(*f, fin);
    return true;
}

} // namespace

void EnviarEnteros(DrivFlex* driver, int codigo, std::initializer_list<int32_t> enteros, TValorMultiple& r) {
    Comando c(codigo);
    for (int32_t e : enteros) {
        const TValor v(&e, 4, 1, 0);
        c.EntrarParam(&v);
    }
    driver->ProgCom(&c, &r, 0, nullptr);
}

bool UnidadTension(const char* u, double& factor) {
    struct Factor {
        const char* texto;
        double factor;
    };
    // Case has to count, as "mV" is 0.001 and "MV" 1000000. Without a match, factor keeps its old
    // value.
    static const Factor kFactores[] = {
        {"V", 1}, {"mV", 0.001}, {"kV", 1000}, {"uV", 0.000001}, {"MV", 1000000}};
    if (!u) return false;
    for (const Factor& f : kFactores)
        if (std::strcmp(u, f.texto) == 0) {
            factor = f.factor;
            return true;
        }
    return false;
}

int ClasificacionCalidad::Familia(int tipo) {
    for (int i = 0; i < 5; ++i)
        if (kFamilias[i].tipo == tipo) return i;
    return -1;
}

int ClasificacionCalidad::Icono(int tipo) {
    const int f = Familia(tipo);
    return f < 0 ? -1 : kFamilias[f].icono;
}

// The files are the properties of the list's category 4 pages. Results are added to whatever the
// object already holds, so it should start out fresh; grouping runs last, once the accepted files
// have been added.
void ClasificacionCalidad::BuscarFicheros(DrivFlex* lista) {
    if (!lista) return;
    for (int i = 0; i < lista->GetPagesNumber(); ++i) {
        if (lista->GetPageCat(i) != 4) continue;
        const int n = lista->GetPropertyNumber(i);
        for (int j = 0; j < n; ++j) {
            DrivFlex* d = CListasFicheros::DameElemento(lista, j);
            if (!d) continue;
            const int familia = Familia(d->TipoObjeto);
            if (familia >= 0) ClasificarVariables(lista, d, familia, j);
        }
    }
    Ficheros.AgruparFicheros();
}

// Registers the file on its first entry, so a file that yields none takes no index. Registering
// pushes a zero count for all four magnitudes together, which keeps index f the same across the
// Num lists. A harmonics entry brings six words but still counts as one.
void ClasificacionCalidad::entrada(int m, std::initializer_list<int32_t> palabras) {
    if (!registrado_) {
        Ficheros.AnadirFichero(lista_, driver_, posicion_);
        for (auto& n : Num)
            n.push_back(0);
        registrado_ = true;
    }
    Var[m].insert(Var[m].end(), palabras);
    ++Num[m].back();
}

// Sets the members entrada reads, then gives each page to at most one magnitude. The order of the
// tests matters: a harmonics page is claimed first, even where its family adds no entry for it,
// and is then not tried as voltage, flicker or unbalance.
void ClasificacionCalidad::ClasificarVariables(DrivFlex* lista, DrivFlex* driver, int familia, int posicion) {
    registrado_ = false;
    lista_ = lista;
    driver_ = driver;
    posicion_ = posicion;
    const int32_t h = driver->handle();
    bool armonicosSTD = false;
    const std::vector<int> registradasSTD = familia == kSTD ? PaginasArmonicosRegistradosSTD(driver) : std::vector<int>{};
    for (int p = 0; p < driver->GetPagesNumber(); ++p) {
        const int n = driver->GetPropertyNumber(p);
        if (driver->GetPageCat(p) != 3 || n == 0) continue;
        // A recording's own THD and order values are kind 0 series of their pages, yet the driver's page 1001
        // answers them as harmonics as it does the harmonics it analyses.
        const bool registrada = std::find(registradasSTD.begin(), registradasSTD.end(), p) != registradasSTD.end();
        if (registrada || EsPaginaArmonicos(p, n, driver)) {
            // A J4I file gets one entry per harmonics page. An STD file gets a single entry on
            // page 1001 however many such pages it has, which armonicosSTD ensures.
            if (familia == kJ4I) {
                entrada(kArmonicos, {p, 1, h, p, 2, h});
            } else if (familia == kSTD && !armonicosSTD) {
                entrada(kArmonicos, {kPaginaArmonicosSTD, 1, h, kPaginaArmonicosSTD, 2, h});
                armonicosSTD = true;
            }
        } else if (EsPaginaTension(p, n, driver, familia)) {
            entradasTension(p, driver, familia);
        } else if (EsPaginaFlicker(p, driver)) {
            for (int k = 0; k < n; ++k)
                entrada(kFlicker, {p, k, h});
        } else if (EsPaginaDesequilibrio(p, driver)) {
            entrada(kDesequilibrio, {p, 0, h});
            entrada(kDesequilibrio, {p, 1, h});
        }
    }
    // Ini is the running sum of Num and counts entries, not words: Num 3, 0, 2 gives Ini 0, 3, 3.
    // A file without entries skips this step, because entrada pushed no count for it.
    if (registrado_) {
        for (int m = 0; m < 4; ++m) {
            const size_t f = Num[m].size() - 1;
            Ini[m].push_back(f == 0 ? 0 : Ini[m][f - 1] + Num[m][f - 1]);
        }
    }
    registrado_ = false;
}

// One property whose definition word 1 is 3 or 4 is enough; properties without a usable word are
// passed over.
bool ClasificacionCalidad::EsPaginaArmonicos(int pagina, int propiedades, DrivFlex* driver) {
    for (int k = 0; k < propiedades; ++k) {
        double tipo = 0;
        if (!palabraDefinicion(driver, pagina, k, 1, tipo)) continue;
        const int codigo = static_cast<int>(tipo);
        if (codigo == 3 || codigo == 4) return true;
    }
    return false;
}

// Sends 300 commands: 6 THD positions, then orders 2 to 50 in 6 categories (6 x 49).
// ClasificarVariables calls it once per file, ahead of its page loop. A page found by several
// commands is listed once.
std::vector<int> ClasificacionCalidad::PaginasArmonicosRegistradosSTD(DrivFlex* driver) {
    std::vector<int> paginas;
    auto anadir = [&](int categoria, int posicion) {
        TValorMultiple r;
        if (!preguntar(driver, kTransformar, {categoria, posicion}, r) || r.DameNumero() < 2) return;
        const int pagina = static_cast<int>(r.DameDouble(0)), propiedad = static_cast<int>(r.DameDouble(1));
        if (pagina < 0 || propiedad < 0) return;
        if (std::find(paginas.begin(), paginas.end(), pagina) == paginas.end()) paginas.push_back(pagina);
    };
    for (int posicion : kPosicionesTHD)
        anadir(kCategoriaTHD, posicion);
    for (int categoria : kCategoriasOrdenes)
        for (int orden = 2; orden <= 50; ++orden)
            anadir(categoria, orden);
    return paginas;
}

// J4M and J4I accept page 0 alone, and like the other families besides STD they need a voltage
// unit on property 0. STD ignores units: a page qualifies when the driver maps a voltage code to
// one of its properties.
bool ClasificacionCalidad::EsPaginaTension(int pagina, int propiedades, DrivFlex* driver, int familia) {
    if ((familia == kJ4M || familia == kJ4I) && pagina > 0) return false;
    if (familia == kSTD) {
        // The union of the groups entradasTension tries (0-2, 4-6, 8-10, 11-13); a change to one
        // list needs the same change in the other.
        static const int kCodigos[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13};
        for (int k = 0; k < propiedades; ++k)
            for (int c : kCodigos) {
                TValorMultiple r;
                if (!preguntar(driver, kTransformar, {0, c}, r) || r.DameNumero() < 2) continue;
                if (static_cast<int>(r.DameDouble(0)) == pagina && static_cast<int>(r.DameDouble(1)) == k)
                    return true;
            }
        return false;
    }
    double factor = 1;
    if (!UnidadTension(unidad(driver, pagina, 0).c_str(), factor)) return false;
    if (familia == kJ4Tsegunda) {
        // The first page with a voltage unit claims PaginaTensionJ4T, and pages with another
        // number are refused from then on.
        if (PaginaTensionJ4T == -1) PaginaTensionJ4T = pagina;
        return pagina == PaginaTensionJ4T;
    }
    return true;
}

bool ClasificacionCalidad::EsPaginaFlicker(int pagina, DrivFlex* driver) {
    return unidad(driver, pagina, 0) == "Pst";
}

bool ClasificacionCalidad::EsPaginaDesequilibrio(int pagina, DrivFlex* driver) {
    double palabra = 0;
    return palabraDefinicion(driver, pagina, 0, 12, palabra) &&
           static_cast<int32_t>(palabra) == kMarcaDesequilibrio;
}

bool ClasificacionCalidad::DameTransformacion(int pagina, int propiedad, DrivFlex* driver,
                                              int32_t* propiedadReal) {
    TValorMultiple r;
    if (!preguntar(driver, kTransformar, {pagina, propiedad}, r) || r.DameNumero() < 2) return false;
    const int32_t p = static_cast<int32_t>(r.DameDouble(0));
    const int32_t q = static_cast<int32_t>(r.DameDouble(1));
    // propiedadReal is written only on success, so its previous value survives a failed request.
    if (p == -1 || q == -1) return false;
    if (propiedadReal) *propiedadReal = q;
    return true;
}

// Adds up to three voltage entries for page p. Where the driver may offer several sets of
// voltages, one set is picked by a fixed preference and the rest are left out.
void ClasificacionCalidad::entradasTension(int p, DrivFlex* driver, int familia) {
    const int32_t h = driver->handle();
    auto alguna = [&](int b, std::initializer_list<int> codigos) {
        for (int c : codigos)
            if (DameTransformacion(b, c, driver)) return true;
        return false;
    };
    auto tres = [&](int b, int primero) {
        // Codes without a translation are skipped, so a set can give fewer than three entries.
        // Each entry carries p with the translated property, not the code.
        for (int k = 0; k < 3; ++k) {
            int32_t propiedad = 0;
            if (DameTransformacion(b, primero + k, driver, &propiedad)) entrada(kTension, {p, propiedad, h});
        }
    };
    if (familia == kJ4Tsegunda) {
        // The first of 3, 0 and 28 that answers one of the codes 0 to 2 is used, and the search
        // ends there.
        for (int b : {3, 0, 28})
            if (alguna(b, {0, 1, 2})) {
                tres(b, 0);
                return;
            }
        return;
    }
    if (familia == kSTD) {
        int f = 0;
        // Preference runs 4-6, 8-10, 0-2, 11-13, and one answered code is enough to pick a group.
        // With no answer f stays 0, a group already found empty, so tres has nothing to add.
        for (int primero : {4, 8, 0, 11})
            if (alguna(0, {primero, primero + 1, primero + 2})) {
                f = primero;
                break;
            }
        tres(0, f);
        return;
    }
    // The remaining families use properties 0 to 2 directly, without asking the driver for a
    // translation.
    for (int k = 0; k < 3; ++k)
        entrada(kTension, {p, k, h});
}

// Ini and Num count entries, so both are scaled by the words of an entry: harmonics with Ini 2 and
// Num 1 cover words 12 to 17. An index out of range, or a span beyond Var, gives an empty list.
std::vector<int32_t> ClasificacionCalidad::EntradasFichero(int m, int f) const {
    if (m < 0 || m > 3 || f < 0 || f >= static_cast<int>(Num[m].size())) return {};
    const size_t palabras = m == kArmonicos ? 6 : 3;
    const size_t desde = size_t(Ini[m][f]) * palabras;
    const size_t hasta = desde + size_t(Num[m][f]) * palabras;
    if (hasta > Var[m].size()) return {};
    return std::vector<int32_t>(Var[m].begin() + desde, Var[m].begin() + hasta);
}

std::vector<FilaNorma> ListarNormas(bool& completo, std::string* error) {
    std::vector<FilaNorma> filas;
    std::string porque;
    std::optional<LectorTexto> f = LectorTexto::AbrirDatos(kFicheroNormas, porque);
    completo = porque.empty();
    if (error) *error = porque;
    while (f && !f->AlFinal()) {
        char bloqueo[kMaxCampoNorma + 1], nombre[kMaxCampoNorma + 1], descripcion[kMaxDescripcion + 1];
        // A record has seven lines: one read and discarded, the name, the description, and four
        // lines of fields. When a part fails, the broken record is not listed and the earlier ones
        // are kept.
        if (!LeerCampoTexto(*f, bloqueo, kMaxCampoNorma) || !LeerCampoTexto(*f, nombre, kMaxCampoNorma) ||
            !LeerCampoTexto(*f, descripcion, kMaxDescripcion) || !SaltarLineasTexto(*f, 4)) {
            completo = false;
            break;
        }
        filas.push_back({nombre, descripcion});
    }
    return filas;
}

int32_t DameCampoNorma(int posicion, int linea, int campo) {
    std::optional<LectorTexto> f = abrirNorma(posicion);
    if (!f || campo < 0) return -1;
    SaltarLineasTexto(*f, linea);
    std::string valor;
    bool fin = false;
    // Fields are read in sequence up to campo. An empty field, or one past the line end, gives 0
    // and not -1, while a -1 may also be the field's own value.
    for (int k = 0; k <= campo; ++k)
        valor = leerCampo(*f, fin);
    return entero(valor);
}

int32_t DameTensionNorma(int posicion) {
    std::string fuerza, tension;
    if (!tensionNorma(posicion, fuerza, tension)) return -1;
    // An empty field 3 or a first character other than "0" returns field 4, whereas
    // DameTensionForzada insists on a "1".
    return !fuerza.empty() && fuerza[0] == '0' ? -2 : entero(tension);
}

int32_t DameTensionForzada(int posicion) {
    std::string fuerza, tension;
    if (!tensionNorma(posicion, fuerza, tension)) return -1;
    return !fuerza.empty() && fuerza[0] == '1' ? entero(tension) : -1;
}

int32_t DameIndiceFiltro(int posicion) {
    std::optional<LectorTexto> f = abrirNorma(posicion);
    if (!f) return -1;
    SaltarLineasTexto(*f, 5);
    bool fin = false;
    leerCampo(*f, fin);
    leerCampo(*f, fin);
    const std::string filtro = leerCampo(*f, fin);
    std::optional<LectorTexto> filtros = LectorTexto::Abrir(fx::files::readableFile(kFicheroFiltros));
    // A filter record is three lines, the name and two more, so k counts records and not lines.
    for (int k = 0; filtros && !filtros->AlFinal(); ++k) {
        char nombre[kMaxNombreFiltro + 1];
        if (!LeerLinea(*filtros, nombre, kMaxNombreFiltro)) return -1;
        if (filtro == nombre) return k;
        if (!SaltarLineasTexto(*filtros, 2)) return -1;
    }
    return -1;
}

// A negative voltage stands for unknown; an empty list gives true.
bool TodosConTensionNominal(const std::vector<int32_t>& tensiones) {
    for (int32_t v : tensiones)
        if (v < 0) return false;
    return true;
}

// A voltage agrees when it equals the norm's or is unknown (-1), and a norm of -2 accepts each of
// them. Against 2300, the list 2300, -1 agrees and 2300, 4000 does not.
bool TensionesCoinciden(const std::vector<int32_t>& tensiones, int32_t norma) {
    for (int32_t v : tensiones)
        if (v != norma && v != -1 && norma != -2) return false;
    return true;
}

bool TensionesIguales(const std::vector<int32_t>& tensiones) {
    for (int32_t v : tensiones)
        if (v != tensiones.front()) return false;
    return true;
}

void EntregarSeleccion(const ClasificacionCalidad& c, const PeticionCalidad& p, TValorMultiple& parametros) {
    parametros.DeleteAll();
    const int n = p.norma;
    const int32_t descartar = DameCampoNorma(n, 3, 5);
    // One row of eight words per magnitude, padded with -1. The words do not follow the field
    // order: voltage takes field 2 before 1 and 7 before 6, and those last two are passed on only
    // while field 5 is 1. The harmonics flag is inverted, so field 1 equal to 1 gives 0.
    const int32_t cabeceras[4][8] = {
        {0, DameCampoNorma(n, 3, 0), DameCampoNorma(n, 3, 2), DameCampoNorma(n, 3, 1), p.tensionNominal,
         descartar == 1 ? DameCampoNorma(n, 3, 7) : -1, descartar == 1 ? DameCampoNorma(n, 3, 6) : -1,
         DameCampoNorma(n, 3, 8)},
        {1, DameCampoNorma(n, 4, 0), DameCampoNorma(n, 4, 1), DameCampoNorma(n, 4, 2),
         DameCampoNorma(n, 4, 3), -1, -1, -1},
        {2, DameCampoNorma(n, 5, 0), DameIndiceFiltro(n), DameCampoNorma(n, 5, 1) != 1 ? 1 : 0,
         DameCampoNorma(n, 5, 3), -1, -1, -1},
        {3, DameCampoNorma(n, 6, 0), DameCampoNorma(n, 6, 1), DameCampoNorma(n, 6, 2), -1, -1, -1, -1},
    };
    const int32_t fechas[12] = {p.inicio.Dia,    p.inicio.Mes,     p.inicio.Anyo, p.inicio.Hora,
                                p.inicio.Minuto, p.inicio.Segundo, p.fin.Dia,     p.fin.Mes,
                                p.fin.Anyo,      p.fin.Hora,       p.fin.Minuto,  p.fin.Segundo};
    for (int m = 0; m < 4; ++m) {
        std::vector<int32_t> w(cabeceras[m], cabeceras[m] + 8);
        // The bounds land in words 8 to 19 and the grouping in word 20; TextoPeriodo reads them by
        // these positions, so both must change together.
        w.insert(w.end(), fechas, fechas + 12);
        w.push_back(p.agrupacion);
        for (int fila : p.filas) {
            const int archivos = c.Ficheros.DameNumeroFicheros(fila, p.agrupar);
            for (int j = 0; j < archivos; ++j) {
                // EntradasFichero needs a file index, so for a device row the j-th file of the
                // group is looked up first.
                const int f = p.agrupar ? c.Ficheros.DameIndiceFicheroGrupo(fila, j) : fila;
                const std::vector<int32_t> e = c.EntradasFichero(m, f);
                w.insert(w.end(), e.begin(), e.end());
            }
        }
        // Values go in by magnitude, so entry m belongs to magnitude m even when no selected file
        // has variables of it.
        parametros.EntrarValor(w.data(), 4, static_cast<int>(w.size()), TIPO_ENTERO);
    }
}

std::vector<int> AplicarAnchos(const std::vector<int32_t>& partes, int disponible, int ancho, int extra,
                               const std::vector<int>& umbrales) {
    std::vector<int> anchos;
    int suma = 0;
    for (int32_t parte : partes) {
        const int64_t w = int64_t(parte) * disponible;
        const size_t c = anchos.size();
        // Share 333 of 500 pixels gives 166 and remainder 500: it stays 166 under the default
        // threshold of 500 and becomes 167 under one of 400. The product is 64-bit so that it
        // cannot overflow.
        anchos.push_back(static_cast<int>(w / 1000 + (w % 1000 > (c < umbrales.size() ? umbrales[c] : 500) ? 1 : 0)));
        suma += anchos.back();
    }
    const int n = static_cast<int>(anchos.size());
    // The column is the remaining excess modulo n: 4 pixels over 3 columns come off columns 1, 0,
    // 2 and 1.
    for (int exceso = suma + extra - ancho + 4; exceso > 0 && n > 0; --exceso)
        --anchos[exceso % n];
    return anchos;
}

void ActualizarPartes(const std::vector<int>& anchos, std::vector<int32_t>& partes,
                      const std::vector<int32_t>& defecto, int divisor) {
    int64_t total = 0;
    for (int w : anchos)
        total += w;
    // A zero total would be divided by below, and lists of different size could not be paired
    // column by column.
    if (total == 0 || partes.size() != anchos.size()) {
        partes = defecto;
        return;
    }
    bool cerca = true;
    for (size_t i = 0; i < anchos.size(); ++i) {
        const int64_t d = int64_t(anchos[i]) * 1000 / total - partes[i];
        // 36 is 6 squared, so a drift of up to 6 thousandths either way leaves the shares
        // untouched.
        if (d * d > 36) cerca = false;
    }
    if (cerca) return;
    int64_t suma = 0;
    for (size_t i = 0; i < anchos.size(); ++i) {
        const int64_t w = int64_t(anchos[i]) * 1000;
        partes[i] = static_cast<int32_t>(w / total + (w % total > total / divisor ? 1 : 0));
        suma += partes[i];
    }
    const int n = static_cast<int>(partes.size());
    // Rounding can miss 1000, so the difference is spread one unit at a time: widths 1, 1, 1 give
    // 333 each, r is 1, and partes[1] becomes 334. n is not 0 here, since a non-zero total needs
    // at least one width.
    for (int64_t r = 1000 - suma; r != 0;) {
        const int i = static_cast<int>((r < 0 ? -r : r) % n);
        if (r > 0) {
            ++partes[i];
            --r;
        } else {
            --partes[i];
            ++r;
        }
    }
}
