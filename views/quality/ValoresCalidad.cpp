/*
 * Decides which records a quality value window lists and builds the date, cells and image of each
 * listed row. A rule's constructor reads limits and borrowed series pointers out of the result
 * tables once and sets the starting filters. Recontar then runs Preparar and asks Listado about
 * each record of the range, and a list row goes through registro to the record number that
 * Rellenar needs. The filters are read at call time, so a change in filtro needs a new Recontar
 * before the rows agree with it. Listado and Rellenar make their limit and event tests separately,
 * so a change to a test in one belongs in the other too.
 */
#include "views/quality/ValoresCalidad.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fx::quality {

namespace {

constexpr const char* kClaveCalidad = "Software\\Tessaly\\Fluxara\\CALIDAD";
constexpr const char* kClaveFluxara = "Software\\Tessaly\\Fluxara";
constexpr int kLeerDefinicion = 10013;
constexpr int kTriples = 21;

// The NaN test matters: NaN fails both "above" and "below" comparisons, so without it an empty
// record would pass as within limits.
bool sinDato(double v) {
    return v == kSinDato || std::isnan(v);
}

std::string fijo(double v, int decimales) {
    return fx::numbers::formatFixed(v, std::clamp(decimales, 0, 15));
}

// Returns a view into the table's own memory, not a copy. Positioning moves the table's current
// element, so code that relies on an earlier position has to set it again.
template <class T> Serie<T> serie(TValorMultiple& tabla, int elemento, int talla) {
    Serie<T> s;
    if (elemento < 0 || elemento >= tabla.ObtNumArrays()) return s;
    tabla.Posicionar(elemento);
    int t = 0, n = 0;
    const void* p = tabla.DamePuntero(&t, &n);
    // The reported element size must match before the cast below; otherwise the bytes would be
    // read as another type.
    if (!p || t != talla || n < 1) return s;
    s.datos = static_cast<const T*>(p);
    s.numero = n;
    return s;
}

// Whether the flag byte marks phase `fase` (0-2) or all phases; a phase outside 0-2 reads only bit 0.
bool marcaFase(uint8_t marcas, int fase) {
    if (marcas & 0x01) return true;
    // Phases 0, 1 and 2 use bits 0x02, 0x04 and 0x08, so a byte of 0x04 marks phase 1 alone.
    return fase >= 0 && fase <= 2 && (marcas & (0x02 << fase));
}

} // namespace

ReglaValores::~ReglaValores() = default;

void ModeloValores::Recontar(ReglaValores& regla, int primero, int ultimo) {
    // Has to come before the first Listado: the flicker rule answers from results that it
    // calculates here with the current event filter.
    regla.Preparar();
    visibles_.clear();
    for (int r = std::max(primero, 0); r <= ultimo; ++r)
        if (regla.Listado(r)) visibles_.push_back(r);
}

// A row outside the list gives -1. The rules accept that number in Rellenar and fill the cells
// with the no-data text.
int ModeloValores::registro(int fila) const {
    return fila >= 0 && fila < filas() ? visibles_[static_cast<size_t>(fila)] : -1;
}

std::string TextoFecha(const TTiempo& t) {
    return t.ObtTexto(' ', '.', 0, 0, -1);
}

bool LeerAjustesValores(const std::string& sufijo, AjustesValores& a) {
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveCalidad);
    if (!k) return false;
    // A key that did not exist yet receives the defaults in `a`. The result is true even if that
    // write fails, because the defaults are usable either way.
    if (k.createdNow()) return GuardarAjustesValores(sufijo, a) || true;
    // The caller's vector sets how many shares are read; names count from 1, so cuotas[0] is C1
    // followed by the suffix.
    for (size_t c = 0; c < a.cuotas.size(); ++c)
        a.cuotas[c] = std::clamp(k.dword("C" + std::to_string(c + 1) + sufijo, a.cuotas[c]), 0, 1000);
    a.verOk = k.dword("VEROK" + sufijo, a.verOk ? 1 : 0) != 0;
    a.verNoOk = k.dword("VERNOOK" + sufijo, a.verNoOk ? 1 : 0) != 0;
    return true;
}

bool GuardarAjustesValores(const std::string& sufijo, const AjustesValores& a) {
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveCalidad);
    if (!k) return false;
    bool ok = true;
    // The write stands before "&& ok" so that a failed value does not stop the later ones from
    // being written.
    for (size_t c = 0; c < a.cuotas.size(); ++c)
        ok = k.writeDword("C" + std::to_string(c + 1) + sufijo, a.cuotas[c]) && ok;
    ok = k.writeDword("VEROK" + sufijo, a.verOk ? 1 : 0) && ok;
    ok = k.writeDword("VERNOOK" + sufijo, a.verNoOk ? 1 : 0) && ok;
    return ok;
}

int LeerDecimalesDistorsion() {
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    return k ? k.dword("DECIMALESDISTORSION", 0) : 0;
}

Serie<double> SerieDoble(TValorMultiple& tabla, int elemento) {
    return serie<double>(tabla, elemento, 8);
}
Serie<TTiempo> SerieTiempos(TValorMultiple& tabla, int elemento) {
    return serie<TTiempo>(tabla, elemento, static_cast<int>(sizeof(TTiempo)));
}
Serie<uint8_t> SerieBytes(TValorMultiple& tabla, int elemento) {
    return serie<uint8_t>(tabla, elemento, 1);
}

int32_t EntradaEntera(TValorMultiple& tabla, int elemento, int i, int32_t otro) {
    if (elemento < 0 || elemento >= tabla.ObtNumArrays() || i < 0) return otro;
    tabla.Posicionar(elemento);
    if (i >= tabla.DameNumero()) return otro;
    const double v = tabla.DameDouble(i);
    // Written as a negation so that NaN is refused too. The open bounds lie one beyond the int32
    // range because the cast truncates: 2147483647.9 still gives 2147483647, while converting
    // anything larger would be undefined.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return otro;
    return static_cast<int32_t>(v);
}

// Voltage.

ReglaTension::ReglaTension(const EntradaTension& e, const TextosValores& t) : escala_(e.escala) {
    textos = t;
    // Entry 4 holds the nominal voltage in tenths, and entries 2, 3, 5 and 6 are percentages of
    // it. With U = 2300 the nominal is 230; e3 = 10 adds 0.001 x 10 x 2300 = 23, so the upper band
    // edge is 253, and e2 = 10 puts the lower one at 207.
    const long double U = EntradaEntera(*e.parametros, 0, 4, 0);
    const int32_t e2 = EntradaEntera(*e.parametros, 0, 2, 0), e3 = EntradaEntera(*e.parametros, 0, 3, 0);
    const int32_t e5 = EntradaEntera(*e.parametros, 0, 5, -1), e6 = EntradaEntera(*e.parametros, 0, 6, -1);
    const long double nominal = 0.1L * U;
    bandaAlta_ = static_cast<double>(nominal + 0.001L * e3 * U);
    bandaBaja_ = static_cast<double>(nominal - 0.001L * e2 * U);
    // A threshold of -1, or a missing entry, becomes the extreme double on its side, so Listado
    // and Rellenar can compare without asking whether it is set.
    umbralAlto_ = e6 == -1 ? std::numeric_limits<double>::max() : static_cast<double>(nominal + 0.001L * e6 * U);
    umbralBajo_ = e5 == -1 ? std::numeric_limits<double>::lowest() : static_cast<double>(nominal - 0.001L * e5 * U);
    umbrales_ = !(e5 == -1 && e6 == -1);
    eventosEstudio_ = EntradaEntera(*e.parametros, 0, 7, 0) != 0;
    // The study's settings are only the starting state of these filters; the rule methods read
    // filtro, not the study flags.
    filtro.descartar = umbrales_;
    filtro.eventos = eventosEstudio_;

    // Caption 0 names the file and phase L1; a following phase counts while its caption is not "Data not found".
    const std::string l0 = e.titulos.empty() ? std::string() : e.titulos[0];
    const size_t p = l0.find(" (");
    nombre_ = p == std::string::npos ? std::string() : l0.substr(0, p);
    auto fase = [&](const std::string& l) {
        // The length check keeps substr from throwing on a caption shorter than the shared prefix.
        if (p == std::string::npos || l.size() < p + 2) return std::string();
        std::string s = l.substr(p + 2);
        if (!s.empty() && s.back() == ')') s.pop_back();
        return s;
    };
    cabeceras_ = {fase(l0), t.sinDatos, t.sinDatos};
    presentes_ = 1;
    for (int k = 1; k < 3; ++k) {
        const std::string l = k < static_cast<int>(e.titulos.size()) ? e.titulos[static_cast<size_t>(k)] : t.sinDatos;
        // Phases count without gaps: if the second caption is missing, presentes_ stays 1 and the
        // third is skipped as well. The loops over columnas_ rely on this, since they run from 0
        // to presentes_ - 1.
        if (l == t.sinDatos || presentes_ < k) continue;
        cabeceras_[static_cast<size_t>(k)] = fase(l);
        ++presentes_;
    }
    for (int k = 0; k < presentes_; ++k) {
        Columna& c = columnas_[k];
        c.valores = SerieDoble(*e.valores, e.fila + k);
        c.tiempos = SerieTiempos(*e.tiempos, e.fila + k);
        c.marcas = SerieBytes(*e.marcas, e.fila + k);
        c.decimales = std::max(EntradaEntera(*e.decimales, e.fila + k, 0, 0), 0);
        // The event bits follow the phase in the series definition, not the column position. With
        // -1, only the bit for all phases can mark the column.
        c.fase = EntradaEntera(*e.definiciones, e.fila + k, 11, -1);
    }
}

bool ReglaTension::RegistroConEvento(int k, uint8_t marcas) const {
    return filtro.eventos && k >= 0 && k < 3 && marcaFase(marcas, columnas_[k].fase);
}

bool ReglaTension::Listado(int r) const {
    int malas = 0, sinDatos = 0, marcadas = 0;
    bool noOk = false, noOkSinMarca = false;
    for (int k = 0; k < presentes_ && k < static_cast<int>(std::size(columnas_)); ++k) {
        const Columna& c = columnas_[k];
        // A marked phase without a value counts in both marcadas and sinDatos.
        const bool marcada = c.marcas.tiene(r) && RegistroConEvento(k, c.marcas.datos[r]);
        if (marcada) ++marcadas;
        if (!c.valores.tiene(r) || sinDato(c.valores.datos[r])) {
            ++sinDatos;
            continue;
        }
        const double v = c.valores.datos[r] * escala_;
        if (filtro.descartar && (v < umbralBajo_ || v > umbralAlto_)) ++malas;
        if (v > bandaAlta_ || v < bandaBaja_) {
            noOk = true;
            if (!marcada) noOkSinMarca = true;
        }
    }
    // Comes before the event test, so a record whose present phases all lie outside the marking
    // thresholds is hidden even if they all carry events.
    if (malas == presentes_) return false;
    // With an event on every present phase the record is listed whatever verOk and verNoOk say.
    if (filtro.eventos && marcadas == presentes_) return true;
    // A record without a value in any phase says nothing: it is never listed.
    if (sinDatos == presentes_) return false;
    // With the event filter on, a marked phase cannot make the record bad. With a band of 207 to
    // 253, phases at 260 (marked), 230 and 230 follow verOk; with the filter off they follow
    // verNoOk.
    const bool mala = filtro.eventos ? noOkSinMarca : noOk;
    return mala ? filtro.verNoOk : filtro.verOk;
}

void ReglaTension::Rellenar(int r, FilaValores& f) const {
    // There are three cells even when fewer phases are present; the absent ones keep this text.
    f.celdas.assign(3, textos.sinDatos);
    f.imagen = kImagenNormal;
    f.fecha.clear();
    bool marcada = false;
    for (int k = 0; k < presentes_ && k < static_cast<int>(std::size(columnas_)); ++k) {
        const Columna& c = columnas_[k];
        if (k == 0 && c.tiempos.tiene(r)) f.fecha = TextoFecha(c.tiempos.datos[r]);
        const bool evento = c.marcas.tiene(r) && RegistroConEvento(k, c.marcas.datos[r]);
        const bool valor = c.valores.tiene(r) && !sinDato(c.valores.datos[r]);
        const double v = valor ? c.valores.datos[r] * escala_ : 0;
        std::string& celda = f.celdas[static_cast<size_t>(k)];
        // An event or a crossed threshold hides the number, so this test precedes the band test.
        if (evento || (valor && filtro.descartar && (v < umbralBajo_ || v > umbralAlto_))) {
            celda = textos.marcado;
            marcada = true;
        } else if (!valor) {
            celda = textos.sinDatos;
        } else if (v > bandaAlta_ || v < bandaBaja_) {
            celda = fijo(v, c.decimales) + " (*)";
            f.imagen = kImagenFuera;
        } else {
            celda = fijo(v, c.decimales);
        }
    }
    // Set after the loop so that one marked phase outranks the out-of-band image of another.
    if (marcada) f.imagen = kImagenMarcado;
}

// Flicker.

std::array<bool, 3> BuscarFasesFlicker(TValorMultiple& parametros, int desplazamiento) {
    std::array<bool, 3> fases = {false, false, false};
    if (parametros.ObtNumArrays() < 2 || desplazamiento < 0) return fases;
    parametros.Posicionar(1);
    const int n = parametros.DameNumero();
    // Triples of page, property and driver handle begin at entry 21 of element 1. Offset 2 starts
    // at 2 x 3 + 21 = 27, with its handle in entry 29.
    int i = desplazamiento * 3 + kTriples;
    if (i + 2 >= n) return fases;
    const int32_t D = EntradaEntera(parametros, 1, i + 2, 0);
    // A different handle ends the group, so phases of the next driver are not mixed in.
    for (int t = 0; t < 3 && i + 2 < n && EntradaEntera(parametros, 1, i + 2, 0) == D; ++t, i += 3) {
        DrivFlex* driver = DrivFlex::fromHandle(D);
        if (!driver) continue;
        const int32_t pagina = EntradaEntera(parametros, 1, i, 0), propiedad = EntradaEntera(parametros, 1, i + 1, 0);
        Comando c(kLeerDefinicion);
        const TValor a(&pagina, 4, 1, TIPO_ENTERO), b(&propiedad, 4, 1, TIPO_ENTERO);
        c.EntrarParam(&a);
        c.EntrarParam(&b);
        TValorMultiple r;
        try {
            driver->ProgCom(&c, &r, 0, nullptr);
        } catch (const TSYExcepcion&) {
            continue;
        }
        const int32_t fase = EntradaEntera(r, 0, 11, -1);
        if (fase >= 0 && fase <= 2) fases[static_cast<size_t>(fase)] = true;
    }
    return fases;
}

ReglaFlicker::ReglaFlicker(const EntradaFlicker& e, const TextosValores& t)
    : fases_(e.fases), primero_(std::max(e.primero, 0)), ultimo_(e.ultimo) {
    textos = t;
    // The limit is stored in thousandths: 800 gives 0.8.
    limite_ = EntradaEntera(*e.parametros, 1, 2, 0) * 0.001;
    // Window and record period are both in seconds. The division below is whole: 7200 / 600 gives
    // 12 records, and a remainder is dropped.
    ventana_ = EntradaEntera(*e.parametros, 1, 3, 0);
    // No record period, no Plt window: nothing is listed.
    ventanaRegistros_ = e.periodo > 0 ? ventana_ / e.periodo : 0;
    eventosEstudio_ = EntradaEntera(*e.parametros, 1, 4, 0) == 1;
    filtro.eventos = eventosEstudio_;
    int fila = e.fila;
    for (int p = 0; p < 3; ++p) {
        // Only present phases take up a series. With L1 and L3 present, L3 is read from e.fila +
        // 1, so fila advances only past this check.
        if (!fases_[static_cast<size_t>(p)]) continue;
        pst_[p] = SerieDoble(*e.valores, fila);
        tiempos_[p] = SerieTiempos(*e.tiempos, fila);
        marcas_[p] = SerieBytes(*e.marcas, fila);
        ++fila;
    }
}

// Calculates every Plt of the range in advance, because the result depends on filtro.eventos and
// both Listado and Rellenar need it. An inverted range leaves the table empty.
void ReglaFlicker::Preparar() {
    plts_.assign(ultimo_ >= primero_ ? static_cast<size_t>(ultimo_ - primero_ + 1) * 3 : 0, Plt());
    for (int r = primero_; r <= ultimo_; ++r)
        for (int p = 0; p < 3; ++p) {
            if (!fases_[static_cast<size_t>(p)] || !pst_[p].tiene(r) || !tiempos_[p].tiene(r)) continue;
            // Rows of three phases, counted from primero_: with primero_ = 100, record 102 in
            // phase 1 is entry 2 x 3 + 1 = 7. Entries skipped above keep estado 0.
            Plt& x = plts_[static_cast<size_t>(r - primero_) * 3 + static_cast<size_t>(p)];
            const uint8_t* marcas = marcas_[p].numero > r ? marcas_[p].datos : nullptr;
            double v = 0;
            x.estado = static_cast<int8_t>(CalcularPlt(r, pst_[p].datos, tiempos_[p].datos, ventanaRegistros_, marcas,
                                                       filtro.eventos ? 1 : 0, ventana_, p, &v));
            x.valor = v;
        }
}

const ReglaFlicker::Plt& ReglaFlicker::plt(int r, int p) const {
    static const Plt kNinguno;
    // Covers records outside the range and calls made before Preparar; both get estado 0, which
    // the callers treat as no result. The phase index is not checked here.
    if (r < primero_ || r > ultimo_ || plts_.empty()) return kNinguno;
    return plts_[static_cast<size_t>(r - primero_) * 3 + static_cast<size_t>(p)];
}

bool ReglaFlicker::Listado(int r) const {
    enum { kNinguno, kOk, kNoOk } estado = kNinguno;
    int marcadas = 0;
    bool primera = true;
    for (int p = 0; p < 3; ++p) {
        if (!fases_[static_cast<size_t>(p)]) continue;
        const Plt& x = plt(r, p);
        // The first present phase alone can make a record acceptable for listing. A later phase
        // can only turn it bad, by a Plt above the limit.
        if (x.estado != 0 && primera) estado = kOk;
        primera = false;
        if (x.estado == 1 && x.valor > limite_) estado = kNoOk;
        if (x.estado == 2) ++marcadas;
    }
    if (estado == kNinguno) return false;
    // Three marked phases list the record whatever verOk and verNoOk say.
    if (marcadas == 3) return true;
    return estado == kOk ? filtro.verOk : filtro.verNoOk;
}

void ReglaFlicker::Rellenar(int r, FilaValores& f) const {
    f.celdas.clear();
    f.fecha.clear();
    f.imagen = kImagenNormal;
    bool marcada = false, fecha = false;
    for (int p = 0; p < 3; ++p) {
        // Every phase adds two cells, Plt and then Pst, so a row has six cells and absent phases
        // must push both to keep the columns aligned.
        const Plt& x = plt(r, p);
        if (!fases_[static_cast<size_t>(p)] || x.estado == 0) {
            f.celdas.push_back(textos.sinDatos);
            f.celdas.push_back(textos.sinDatos);
            continue;
        }
        if (!fecha) {
            // Indexing without a check works because Preparar gives a nonzero estado only where
            // both the value and the stamp of this record exist.
            f.fecha = TextoFecha(tiempos_[p].datos[r]);
            fecha = true;
        }
        if (x.estado == 1) {
            f.celdas.push_back(fijo(x.valor, 2) + (x.valor > limite_ ? " (*)" : ""));
            if (x.valor > limite_) f.imagen = kImagenFuera;
        } else if (x.estado == 2) {
            f.celdas.push_back(textos.marcado);
            marcada = true;
        } else {
            f.celdas.push_back(textos.sinDatos);
        }
        // The Pst stays visible beside a marked Plt.
        const double v = pst_[p].datos[r];
        f.celdas.push_back(sinDato(v) ? textos.sinDatos : fijo(v, 2));
    }
    if (marcada) f.imagen = kImagenMarcado;
}

// Harmonics.

ReglaArmonicos::ReglaArmonicos(const EntradaArmonicos& e, const TextosValores& t)
    : tipo_(e.tipo), orden_(e.orden) {
    textos = t;
    eventosEstudio_ = EntradaEntera(*e.parametros, 2, 4, 0) != 0;
    filtro.eventos = eventosEstudio_;
    for (int p = 0; p < 3; ++p)
        valores_[p] = SerieDoble(*e.valores, e.fila + p);
    if (tipo_ == 1) {
        tiempos_ = SerieTiempos(*e.tiempos, e.entradaTiempos < 0 ? e.fila : e.entradaTiempos);
        limite_ = e.limiteDistorsion;
    } else {
        tiempos_ = SerieTiempos(*e.tiemposOrden, e.entradaTiemposOrden);
        // A limit of 101 stands for no limit. Orders without an entry in the limit array get it
        // too, and Listado and Rellenar test for that exact value.
        limite_ = e.limites && orden_ >= 0 && orden_ < e.numLimites ? e.limites[orden_] : 101;
    }
    marcas_ = SerieBytes(*e.marcas, e.entradaMarcas);
    // The setting is stored one higher than the decimals it asks for, with 0 meaning unset: 0
    // gives 2 decimals, 1 gives 0 and 3 gives 2.
    decimales_ = e.decimalesRegistro == 0 ? 2 : std::max(e.decimalesRegistro - 1, 0);
}

double ReglaArmonicos::Valor(int r, int p) const {
    const Serie<double>& V = valores_[p];
    if (r < 0 || !V.datos) return kSinDato;
    if (tipo_ == 1) return V.tiene(r) ? V.datos[r] : kSinDato;
    // An order: the blocks of `k` values, one per stamp.
    const int k = tiempos_.numero > 0 ? V.numero / tiempos_.numero : 0;
    if (orden_ < 0 || orden_ >= k) return kSinDato;
    const int64_t i = int64_t(r) * k + orden_;
    return i < V.numero ? V.datos[i] : kSinDato;
}

bool ReglaArmonicos::RegistroConEvento(int p, uint8_t marcas) const {
    return filtro.eventos && marcaFase(marcas, p);
}

bool ReglaArmonicos::Listado(int r) const {
    int marcadas = 0, sinDatos = 0, estado = 0;
    const uint8_t m = marcas_.tiene(r) ? marcas_.datos[r] : 0;
    for (int p = 0; p < 3; ++p) {
        if (RegistroConEvento(p, m)) {
            ++marcadas;
            continue;
        }
        const double v = Valor(r, p);
        if (sinDato(v)) {
            ++sinDatos;
        } else if (v > limite_) {
            estado = 1;
        }
        // Without a limit this replaces any verdict, and state 2 passes both filters in the return
        // below.
        if (limite_ == 101) estado = 2;
    }
    if (marcadas == 3) return true;
    // State 0 needs verOk and state 1 needs verNoOk. Marked phases are not counted in sinDatos, so
    // one marked and two empty phases can still be listed under verOk.
    return (estado != 0 || filtro.verOk) && (estado != 1 || filtro.verNoOk) && sinDatos < 3;
}

void ReglaArmonicos::Rellenar(int r, FilaValores& f) const {
    f.celdas.clear();
    f.fecha = tiempos_.tiene(r) ? TextoFecha(tiempos_.datos[r]) : std::string();
    f.imagen = kImagenNormal;
    const uint8_t m = marcas_.tiene(r) ? marcas_.datos[r] : 0;
    // The decimals setting applies to distortion; single orders show two.
    const int d = tipo_ == 1 ? decimales_ : 2;
    bool marcada = false;
    for (int p = 0; p < 3; ++p) {
        if (RegistroConEvento(p, m)) {
            f.celdas.push_back(textos.marcado);
            marcada = true;
            continue;
        }
        const double v = Valor(r, p);
        if (sinDato(v)) {
            f.celdas.push_back(textos.sinDatos);
        } else if (v > limite_) {
            f.celdas.push_back(fijo(v, d) + " (*)");
            f.imagen = kImagenFuera;
        } else {
            f.celdas.push_back(fijo(v, d));
        }
        // Replaces the out-of-limit image, and a marked phase replaces this one after the loop.
        if (limite_ == 101) f.imagen = kImagenSinLimite;
    }
    if (marcada) f.imagen = kImagenMarcado;
}

// Unbalance.

ReglaDesequilibrio::ReglaDesequilibrio(const EntradaDesequilibrio& e, const TextosValores& t) {
    textos = t;
    // The limit is stored in tenths: 20 gives 2.0. The second series sits right after the judged
    // one and shares its stamps and marks.
    limite_ = EntradaEntera(*e.parametros, 3, 2, 0) / 10.0;
    eventosEstudio_ = EntradaEntera(*e.parametros, 3, 3, 0) == 1;
    filtro.eventos = eventosEstudio_;
    juzgado_ = SerieDoble(*e.valores, e.fila);
    segundo_ = SerieDoble(*e.valores, e.fila + 1);
    tiempos_ = SerieTiempos(*e.tiempos, e.fila);
    marcas_ = SerieBytes(*e.marcas, e.fila);
}

bool ReglaDesequilibrio::Listado(int r) const {
    // Here any nonzero mark byte counts, with no phase bits told apart, and it bypasses verOk and
    // verNoOk.
    if (filtro.eventos && marcas_.tiene(r) && marcas_.datos[r] != 0) return true;
    // A record without its judged value is listed only when it is marked.
    if (!juzgado_.tiene(r) || sinDato(juzgado_.datos[r])) return false;
    return juzgado_.datos[r] > limite_ ? filtro.verNoOk : filtro.verOk;
}

void ReglaDesequilibrio::Rellenar(int r, FilaValores& f) const {
    f.fecha = tiempos_.tiene(r) ? TextoFecha(tiempos_.datos[r]) : std::string();
    f.celdas.assign(2, textos.sinDatos);
    f.imagen = kImagenNormal;
    const bool marcada = filtro.eventos && marcas_.tiene(r) && marcas_.datos[r] != 0;
    const bool valor = juzgado_.tiene(r) && !sinDato(juzgado_.datos[r]);
    // The mark replaces only the judged value; the second value is still filled in below and never
    // affects the image.
    if (marcada) {
        f.imagen = kImagenMarcado;
        f.celdas[0] = textos.marcado;
    } else if (valor) {
        const double v = juzgado_.datos[r];
        f.celdas[0] = fijo(v, 3) + (v > limite_ ? " (*)" : "");
        if (v > limite_) f.imagen = kImagenFuera;
    }
    if (segundo_.tiene(r) && !sinDato(segundo_.datos[r])) f.celdas[1] = fijo(segundo_.datos[r], 3);
}

} // namespace fx::quality
