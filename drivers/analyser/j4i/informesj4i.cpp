// The J4I driver's report pages (201-210) and export packs (600-606).
#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/unidades.h"
#include "drivers/analyser/j4i/TArmonicos.h"
#include "drivers/analyser/j4i/TDFicheroJ4i.h"
#include "drivers/analyser/j4i/TFileGenJ4i.h"
#include "drivers/analyser/j4i/TFileJ4i.h"
#include "drivers/analyser/j4i/textos.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstdio>

namespace fx::harmonix {

namespace fd = fx::filedriver;
using fx::analyser::CasillaInforme;
using fx::analyser::GraficaInforme;
using fx::analyser::GrupoInforme;
using fx::analyser::casilla;
using fx::analyser::formato;
using fx::analyser::grupo;

namespace {

constexpr size_t kBufferTexto = 38;
constexpr int kLargoOrden = 17; // characters of an order label of table -3

std::string texto(int id) { return textos().load(id, kBufferTexto); }

// The string tables are UTF-8; texts go out in Windows-1252, as the file texts beside them and as the windows read them.
void entrarTexto(TValorMultiple& r, const std::string& s) { fd::entrarTexto(r, fx::strings::utf8ToCp1252(s)); }

// Adds an entry of zero doubles, so the reader still finds one array of the expected type instead
// of no array.
void entrarVacioDobles(TValorMultiple& r) {
    static const double nada = 0;
    r.EntrarValor(&nada, 8, 0, TIPO_DOBLE);
}

// The first entry of an answer, or an empty entry of doubles when there is none.
void primeraEntrada(TValorMultiple& desde, TValorMultiple& r) {
    if (desde.ObtNumArrays() == 0) {
        entrarVacioDobles(r);
        return;
    }
    // Size, pointer and type belong to the positioned array, so Posicionar comes before they are
    // read. Further arrays of the answer are dropped.
    desde.Posicionar(0);
    int tamanyo = 0, numero = 0;
    desde.DameTamanyo(&tamanyo, &numero);
    r.EntrarValor(desde.DamePuntero(), tamanyo, numero, desde.DameTipo());
}

// Copies the first array only. An answer without arrays, of another type or with a null pointer
// gives an empty vector, which callers handle as no data.
std::vector<double> dobles(TValorMultiple& m) {
    std::vector<double> v;
    if (m.ObtNumArrays() == 0)
        return v;
    m.Posicionar(0);
    const auto* p = static_cast<const double*>(m.DamePuntero());
    if (m.DameTipo() == TIPO_DOBLE && p)
        v.assign(p, p + m.DameNumero());
    return v;
}

} // namespace

// Needs generador_ in place. The three unit texts are read from the settings here and kept, so
// EtiquetaCasilla shows the units in force at this call.
void TDFicheroJ4i::DefinirInforme() {
    const auto ajustes = fx::analyser::LeerAjustes();
    unidadTension_ = generador_->UnidadTension(ajustes).texto;
    unidadCorriente_ = generador_->UnidadCorriente(ajustes).texto;
    unidadPotencia_ = generador_->UnidadPotencia(ajustes).texto;
    const bool neutro = generador_->Fichero().TieneNeutro();

    fx::analyser::DefinirResumen(resumen_, textos(), neutro, 0, 50300, false);

    // One definition serves the pages of all phases. Its cells hold the property codes of phase 1,
    // and ValoresCasilla adds the page number less one: on page 3 the Vrms cell, 7000, reads 7002
    // and the Irms cell, 7003, reads 7005.
    GraficaInforme& f = fases_;
    f.Vaciar();
    f.nombre = texto(50302);
    f.numeroGrupos = 6;
    grupo(f, 0, {1, 1, 1}, {100});
    grupo(f, 1, {0, 0, 0}, {100});
    grupo(f, 2, {1, 1, 1}, {50, 50});
    grupo(f, 3, {2, 2, 2}, {28, 22, 28, 22});
    grupo(f, 4, {1, 1, 1}, {16, 17, 17, 16, 17, 17});
    grupo(f, 5, {15, 1, 14}, {16, 17, 17, 16, 17, 17});
    casilla(f, 0, 0, 0, texto(1384), {0, 2, 1});
    casilla(f, 1, 0, 0, "", {});
    casilla(f, 2, 0, 0, texto(50400), {0, 0, 0}, -100, -2);
    casilla(f, 2, 0, 1, texto(50401), {0, 0, 0}, -100, -2);
    casilla(f, 3, 0, 0, texto(50402), {0, 0, 6}, 12, 7000);
    casilla(f, 3, 0, 1, "", {0, 0, 6}, 12, 6000);
    casilla(f, 3, 0, 2, texto(50404), {0, 0, 6}, 12, 7003);
    casilla(f, 3, 0, 3, "", {0, 0, 6}, 12, 6003);
    casilla(f, 3, 1, 0, texto(50405), {0, 0, 6}, 12, 3000);
    casilla(f, 3, 1, 1, formato("%s (%s):", texto(50406), "º"), {0, 0, 6}, 12, 2000);
    casilla(f, 3, 1, 2, texto(50405), {0, 0, 6}, 12, 3003);
    casilla(f, 3, 1, 3, formato("%s (%s):", texto(50406), "º"), {0, 0, 6}, 12, 2003);
    // The left half (columns 0 to 2) is the voltage and the right half (3 to 5) the current, whose
    // codes lie 3 above those of the voltage.
    for (int lado = 0; lado < 2; ++lado) {
        casilla(f, 4, 0, 3 * lado, texto(50407), {0, 2, 0});
        casilla(f, 4, 0, 3 * lado + 1, formato("%s (%s)", texto(50408), "%"), {0, 2, 0});
        casilla(f, 4, 0, 3 * lado + 2, texto(50409), {0, 2, 0});
        casilla(f, 5, 0, 3 * lado, "", {0, 2, 17}, -3, 3 * lado);
        casilla(f, 5, 0, 3 * lado + 1, "", {0, 2, 4}, 12, 5000 + 3 * lado);
        casilla(f, 5, 0, 3 * lado + 2, "", {0, 2, 5}, 12, 8000 + 3 * lado);
    }
    // Fills the two distortion labels left empty above. It has to come last, since it writes into
    // cells that must already exist.
    RefrescarNombresDistorsion();
}

// Pack 0 collects the general pages and packs 1 to 3 take one phase each. All of them are emptied
// first, so a second call rebuilds the lists instead of adding to them.
void TDFicheroJ4i::LlenarPacks() {
    for (auto& p : packs_)
        p = fx::analyser::Packet();
    fx::analyser::Packet& general = packs_[0];
    general.Anadir(fd::kPaginaPeriodo, 6, "");
    for (int u = 1; u <= 3; ++u)
        general.Anadir(fd::kPaginaUnidades, u, "");
    for (int j = 0; j < GetPagesNumber(); ++j) {
        // Page 12 stays out of the general pack because its series are shared out by phase below.
        if (j == 12 || GetPageCat(j) != 3)
            continue;
        for (int k = 0; k < GetPropertyNumber(j); ++k)
            general.Anadir(j, k, GetPageName(j) + "/" + GetPropertyName(j, k));
    }
    const std::string armonico = texto(50407), desfase = texto(50409), eficaz = texto(50410),
                      fundamental = texto(50405);
    for (int j = 1; j <= 3; ++j) {
        fx::analyser::Packet& p = packs_[j];
        const std::string J = std::to_string(j);
        p.Anadir(12, 4999 + j, "V" + J + "_" + armonico);
        p.Anadir(12, 7999 + j, "V" + J + "_" + desfase);
        p.Anadir(12, 5002 + j, "I" + J + "_" + armonico);
        p.Anadir(12, 8002 + j, "I" + J + "_" + desfase);
        // The distortion columns are added without a name; RefrescarNombresDistorsion names them
        // at the end, once the packs have items.
        p.Anadir(12, 5999 + j, "");
        p.Anadir(12, 6002 + j, "");
        p.Anadir(12, 6999 + j, eficaz + "_V" + J);
        p.Anadir(12, 7002 + j, eficaz + "_I" + J);
        p.Anadir(-103, 2999 + j, fundamental + "_V" + J);
        p.Anadir(-103, 3002 + j, fundamental + "_I" + J);
    }
    RefrescarNombresDistorsion();
}

// Reads the distortion setting anew at each call. ValoresCasilla and ValoresPack call it before
// answering, so the labels and column names follow a change of setting without a new load. The two
// guards let it run before the phase page or the packs have been built.
void TDFicheroJ4i::RefrescarNombresDistorsion() {
    const bool d = fx::analyser::LeerUnidadDistorsion() != 0;
    if (fases_.numeroGrupos > 3) {
        const std::string etiqueta = texto(d ? 50413 : 50412);
        fases_.ModCasilla(3, 0, 1)->etiqueta = etiqueta;
        fases_.ModCasilla(3, 0, 3)->etiqueta = etiqueta;
    }
    const std::string D = texto(d ? 50411 : 50403), P = texto(50550);
    for (int j = 1; j <= 3; ++j) {
        if (packs_[j].items.empty())
            continue;
        const std::string J = std::to_string(j);
        // The name is assigned by key, so repeated calls replace it. With setting 0 and the texts
        // of kTextos, phase 1 gets "THD (%)_V1"; with another setting, "d (%)_V1".
        packs_[j].nombres[fx::analyser::ClaveNombre(12, 5999 + j)] = D + " (" + P + ")_V" + J;
        packs_[j].nombres[fx::analyser::ClaveNombre(12, 6002 + j)] = D + " (" + P + ")_I" + J;
    }
}

// Every page from 1 up shares fases_, so callers that need the phase must take it from the page
// number themselves.
const GraficaInforme& TDFicheroJ4i::Bloque(int g) const { return g < 1 ? resumen_ : fases_; }

namespace {
struct Celda {
    int g, grupo, columna, fila;
};
// Commands give the column before the row, while Casilla takes group, row, column. Callers
// therefore pass the fields by name and swap the last two.
Celda celda(const Comando& c) {
    return {fd::entero(&c, 0, 0), fd::entero(&c, 1, 0), fd::entero(&c, 2, 0), fd::entero(&c, 3, 0)};
}
} // namespace

void TDFicheroJ4i::NombreTabla(const Comando& c, TValorMultiple& r) {
    const int g = fd::entero(&c, 0, 0);
    entrarTexto(r, g < 1 ? resumen_.nombre : fases_.nombre + std::to_string(g));
}

void TDFicheroJ4i::NumeroGrupos(const Comando& c, TValorMultiple& r) {
    fd::entrarEntero(r, Bloque(fd::entero(&c, 0, 0)).numeroGrupos);
}

void TDFicheroJ4i::Columnas(const Comando& c, TValorMultiple& r) {
    const GrupoInforme& x = Bloque(fd::entero(&c, 0, 0)).Grupo(fd::entero(&c, 1, 0));
    // The clamp keeps the count between 0 and 10; a negative one would otherwise become a huge
    // size_t.
    fd::entrarEnteros(r, std::span<const int32_t>(x.anchos, size_t(std::clamp(x.columnas, 0, 10))));
}

void TDFicheroJ4i::Filas(const Comando& c, TValorMultiple& r) {
    const GrupoInforme& x = Bloque(fd::entero(&c, 0, 0)).Grupo(fd::entero(&c, 1, 0));
    fd::entrarEnteros(r, x.filas);
}

void TDFicheroJ4i::EtiquetaCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const CasillaInforme& x = Bloque(k.g).Casilla(k.grupo, k.fila, k.columna);
    if (x.etiqueta.empty()) {
        static const char nada = 0;
        r.EntrarValor(&nada, 1, 0, TIPO_TEXTO);
        return;
    }
    std::string t = x.etiqueta;
    // Cells of table -100 are headings that end in the page number: "Phase voltage" becomes "Phase
    // voltage2" on page 2. On phase pages, columns 0 and 2 of group 3 get the voltage or current
    // unit instead; columns 1 and 3 already carry their own unit in the label.
    if (x.tabla == -100)
        t += std::to_string(k.g);
    else if (k.g >= 1 && k.grupo == 3 && (k.fila == 0 || k.fila == 1) && (k.columna == 0 || k.columna == 2))
        t = formato("%s (%s):", t, k.columna == 0 ? unidadTension_ : unidadCorriente_);
    entrarTexto(r, t);
}

void TDFicheroJ4i::CaracteristicasCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    fd::entrarEnteros(r, Bloque(k.g).Casilla(k.grupo, k.fila, k.columna).caracteristicas);
}

void TDFicheroJ4i::ValoresCasilla(const Comando& c, TValorMultiple& r) {
    RefrescarNombresDistorsion();
    const Celda k = celda(c);
    const CasillaInforme& x = Bloque(k.g).Casilla(k.grupo, k.fila, k.columna);
    // The phase offset: 0 for the summary and for page 1, 1 for page 2 and so on. Period values
    // are the same for each phase and do not use it.
    const int o = k.g < 1 ? 0 : k.g - 1;
    if (x.propiedad < 0) {
        entrarVacioDobles(r);
        return;
    }
    // Without a generator nothing is entered, unlike a cell without a property, which gets an
    // empty entry of doubles.
    if (!generador_)
        return;
    if (x.tabla == fd::kPaginaPeriodo) {
        fx::analyser::ValoresPorRegistro(generador_->Fichero(), x.propiedad, r);
    } else if (x.tabla == fd::kPaginaOrdenes) {
        EtiquetasOrdenes(x.propiedad, o, r);
    } else {
        TValorMultiple m;
        generador_->LeerValores(x.tabla, x.propiedad + o, &m);
        primeraEntrada(m, r);
    }
}


// Labels of the orders of the selected records, "k (+)" or "k (-)" by the direction the order's power flows in
// (its voltage and current phase differences), one per amplitude of the series beside them; the answer keeps the
// length of every record's orders plus one label per record, the rest blank.
void TDFicheroJ4i::EtiquetasOrdenes(int p, int o, TValorMultiple& r) const {
    TValorMultiple ma, mb;
    generador_->LeerValores(fd::kPaginaOrdenes, p + o + 9000, &ma);
    // The partner series is the other quantity of the same phase: for p = 3 and o = 1 the codes
    // are 9004 for the current and 9001 for the voltage.
    generador_->LeerValores(fd::kPaginaOrdenes, (p == 0 ? 3 : 0) + o + 9000, &mb);
    const std::vector<double> A = dobles(ma), B = dobles(mb);
    const TArmonicos& h = generador_->Armonicos();
    size_t total = 0;
    // A record whose count is N has orders 2 to N - 1, hence N - 2 labels, plus one spare. For N =
    // 51 that is 50 places of 17 characters, 850 in all.
    for (int i = 0; i < h.NumeroRegistros; ++i)
        total += size_t(h.DameNumeroArmonicos(i) - 2) + 1;
    // This local string hides the function texto for the rest of the method. It starts all blank,
    // so places not written below need no padding.
    std::string texto(total * kLargoOrden, ' ');
    size_t i = 0;
    const auto& registros = generador_->Fichero().DameRegistros();
    for (int reg = 0; reg < h.NumeroRegistros; ++reg) {
        // A skipped record does not advance i, so the labels stay packed at the front, in step
        // with A and B, and the unused places gather at the end.
        if (registros[size_t(reg)].Negativo())
            continue;
        for (int k = 0; k + 2 < h.DameNumeroArmonicos(reg) && i < A.size() && i < B.size(); ++k, ++i) {
            double d = A[i] - B[i];
            while (d < 0)
                d += 360;
            while (d >= 360)
                d -= 360;
            // d now lies in 0 to 360, with 360 excluded. Within a quarter turn of zero the sign is
            // plus: 10 and 300 differ by -290, which becomes 70 and gives '+', while 200 and 20
            // give 180 and '-'. Exactly 90 counts as plus and 270 as minus.
            const char signo = d <= 90 || d > 270 ? '+' : '-';
            char etiqueta[32];
            const int n = std::snprintf(etiqueta, sizeof etiqueta, "%d (%c)", k + 2, signo);
            // Labels have a fixed width and no terminator. "12 (+)" fills 6 characters and leaves
            // 11 blanks, and a longer text would be cut at the width.
            texto.replace(i * kLargoOrden, size_t(std::min(n, kLargoOrden)), etiqueta, size_t(std::min(n, kLargoOrden)));
        }
    }
    r.EntrarValor(texto.data(), 1, int(texto.size()), TIPO_TEXTO);
}


void TDFicheroJ4i::UnidadCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const auto [t, p] = fx::analyser::FuenteUnidad(Bloque(k.g), k.grupo, k.columna, k.fila);
    TValorMultiple m;
    generador_->LeerUnidades(t, p, &m);
    // A cell whose source has no unit still gets one empty text entry.
    if (m.ObtNumArrays() == 0) {
        entrarTexto(r, "");
        return;
    }
    m.Posicionar(0);
    int tamanyo = 0, numero = 0;
    m.DameTamanyo(&tamanyo, &numero);
    r.EntrarValor(m.DamePuntero(), tamanyo, numero, TIPO_TEXTO);
}

void TDFicheroJ4i::DecimalesCasilla(const Comando& c, TValorMultiple& r) {
    const Celda k = celda(c);
    const auto [t, p] = fx::analyser::FuenteUnidad(Bloque(k.g), k.grupo, k.columna, k.fila);
    // A cell without a source of decimals leaves the answer without entries.
    if (t >= 0 && p >= 0)
        generador_->LeerDecimales(t, p, &r);
}

// --- export packs ---

void TDFicheroJ4i::PropiedadesPack(const Comando& c, TValorMultiple& r) {
    const int n = fd::entero(&c, 0, 0);
    static const fx::analyser::Packet vacio;
    const auto& p = n >= 0 && n < 4 ? packs_[n] : vacio;
    static const int32_t nada = 0;
    // An empty vector may have a null data pointer, so an empty or unknown pack passes the address
    // of nada with a count of 0.
    r.EntrarValor(p.items.empty() ? &nada : p.items.data(), 4, int(p.items.size()), TIPO_ENTERO);
}

void TDFicheroJ4i::NombrePack(const Comando& c, TValorMultiple& r) {
    const int n = fd::entero(&c, 0, 0);
    if (n == 0)
        entrarTexto(r, texto(50219));
    else if (n >= 1 && n <= 3)
        entrarTexto(r, texto(50407) + " " + texto(50100 + n - 1));
    else
        entrarTexto(r, "");
}

void TDFicheroJ4i::NombreColumna(const Comando& c, TValorMultiple& r) {
    const int n = fd::entero(&c, 0, 0), t = fd::entero(&c, 1, 0), p = fd::entero(&c, 2, 0);
    if (t == fd::kPaginaUnidades) {
        entrarTexto(r, texto(p == 1 ? 50511 : p == 2 ? 50512 : 50513));
    } else if (t == fd::kPaginaPeriodo) {
        entrarTexto(r, texto(1385));
    } else {
        std::string nombre;
        if (n >= 0 && n < 4) {
            // Uses find, so asking for an unknown column adds no name to the pack. Distortion
            // names are those of the last RefrescarNombresDistorsion, which is not called here.
            const auto it = packs_[n].nombres.find(fx::analyser::ClaveNombre(t, p));
            if (it != packs_[n].nombres.end())
                nombre = it->second;
        }
        entrarTexto(r, nombre);
    }
}

// Here the property code already includes the phase, as LlenarPacks stored it, so no page offset
// is added.
void TDFicheroJ4i::ValoresPack(const Comando& c, TValorMultiple& r) {
    RefrescarNombresDistorsion();
    const int t = fd::entero(&c, 0, 0), p = fd::entero(&c, 1, 0);
    if (p < 0) {
        entrarVacioDobles(r);
        return;
    }
    if (!generador_)
        return;
    if (t == fd::kPaginaPeriodo) {
        fx::analyser::ValoresPorRegistro(generador_->Fichero(), p, r);
    } else if (t == fd::kPaginaOrdenes) {
        // The orders of the selected records, beside their amplitudes; the answer keeps its length, zeros after.
        TValorMultiple m;
        generador_->LeerTiempos(12, 1, &m);
        std::vector<double> v = dobles(m);
        // Adds one zero per record of the file, matching the spare label per record in
        // EtiquetasOrdenes: 98 orders from 2 records make 100 values.
        v.resize(v.size() + size_t(generador_->Fichero().DameNumeroRegistros()), 0.0);
        r.EntrarValor(v.data(), 8, int(v.size()), TIPO_DOBLE);
    } else if (t == fd::kPaginaUnidades) {
        const auto a = fx::analyser::LeerAjustes();
        entrarTexto(r, p == 1   ? generador_->UnidadTension(a).texto
                       : p == 2 ? generador_->UnidadCorriente(a).texto
                                : generador_->UnidadPotencia(a).texto);
    } else {
        TValorMultiple m;
        generador_->LeerValores(t, p, &m);
        primeraEntrada(m, r);
    }
}

void TDFicheroJ4i::IntervalosPack(const Comando& c, TValorMultiple& r) {
    int t = fd::entero(&c, 0, 0), p = fd::entero(&c, 1, 0);
    // Folds the series codes into the small numbers LeerIntervalos is asked for: 6004 becomes 2,
    // 7001 becomes 3, and 5000 or 8002 becomes 1. Codes up to 1000 stay as they are.
    if (p > 1000)
        p = p / 1000 == 6 ? 2 : p / 1000 == 7 ? 3 : 1;
    if (t == fd::kPaginaArmonicos && p == 10000) {
        t = 12;
        p = 1;
    }
    if (t < 12) {
        generador_->LeerIntervalos(t, p, &r);
    } else if (t == 12) {
        // The same interval is read into the answer six times for a positive p and twice for 0; a
        // negative p adds nothing.
        for (int i = 0; i < (p > 0 ? 6 : p == 0 ? 2 : 0); ++i)
            generador_->LeerIntervalos(t, p, &r);
    }
}

void TDFicheroJ4i::ClaseColumna(const Comando& c, TValorMultiple& r) {
    const int t = fd::entero(&c, 1, 0), p = fd::entero(&c, 2, 0);
    // Units are class 7, the amplitudes of the six voltage and current series class 2, their phase
    // differences class 3, and the rest class 1. The pack number in argument 0 plays no part.
    fd::entrarEntero(r, t == fd::kPaginaUnidades ? 7 : p >= 5000 && p <= 5005 ? 2 : p >= 8000 && p <= 8005 ? 3 : 1);
}

} // namespace fx::harmonix
