/*
 * Loads one J4D file and answers the driver's queries about it as one table page. The constructor
 * parses the file, turns the samples into volts, notes which kinds of capture are present and
 * names the table's variables to match. The two flags set by clases() then steer how the other
 * methods read a property number: with single-phase captures present property 0 is that channel
 * and the three-phase ones follow from 1, otherwise they start at 0. Results are worked out from
 * the records at each call and entered into the caller's value.
 */
#include "drivers/analyser/j4d/TFileGenJ4d.h"

#include "drivers/analyser/common/unidades.h"
#include "drivers/analyser/j4d/TFileJ4d.h"
#include "drivers/analyser/j4d/textos.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <algorithm>
#include <vector>

using fx::analyser::Ajustes;

namespace {

std::string texto(int id) { return fx::dipfile::textos().load(id, 59); }

Ajustes ajustes() { return fx::analyser::LeerAjustes(fx::analyser::Conjunto::Tension); }

// Volts into the chosen unit: 10^(9 - 3u) for u of 1-5.
double Factor(int u) { return u > 0 ? fx::analyser::PotenciaMil(3 - u) : 1.0; }

// An empty vector may hand out a null data pointer, so the address of a static zero goes in its
// place, with a count of 0.
void entrarDobles(TValorMultiple& r, const std::vector<double>& v) {
    static const double nada = 0;
    r.EntrarValor(v.empty() ? &nada : v.data(), 8, int(v.size()), TIPO_DOBLE);
}

} // namespace

TFileGenJ4d::TFileGenJ4d(const std::string& ruta) : TFileGenFormato(std::make_unique<TFileJ4d>(0, ruta)) {
    fichero_->CargarFichero(ruta);
    // The conversion overwrites the raw counts, so it runs once per load; a second pass would
    // scale volts as if they were counts.
    for (auto& r : fichero_->Registros())
        r.ConvertirMuestras();
    // The flags must be set before the number of variables T is chosen: 4 with both kinds, 1 with
    // single-phase captures alone, 3 otherwise.
    clases();
    const int T = monofasicos_ && trifasicos_ ? 4 : monofasicos_ ? 1 : 3;
    const std::string nombre = ruta + "-" + std::to_string(fichero_->DameTag());
    tabla.Create(1, T, nombre.c_str());
    TPagina pagina(T, 3, texto(30000).c_str());
    for (int i = 0; i < T; ++i) {
        // Relies on texts 31000-31003 being consecutive: with single-phase captures i = 1 names
        // L1, without them i = 0 does.
        pagina.ObtVariable(i)->ModNombrevar(texto((monofasicos_ ? 31000 : 31001) + i).c_str());
        // Only the first variable and those of a four-channel table carry codes.
        pagina.ObtVariable(i)->ValorVar = i == 0 ? 6 : T == 4 ? (i == 3 ? 6 : 6 + i) : 0;
    }
    tabla.ModPagina(&pagina, 0);
}

TFileGenJ4d::~TFileGenJ4d() = default;

// The flags are a cache of the records' kinds, so this has to run again whenever the records are
// replaced.
void TFileGenJ4d::clases() {
    const auto& r = fichero_->Registros();
    monofasicos_ = std::any_of(r.begin(), r.end(), [](const TRegJ4d& x) { return x.EsMonofasico(); });
    trifasicos_ = std::any_of(r.begin(), r.end(), [](const TRegJ4d& x) { return !x.EsMonofasico(); });
}

void TFileGenJ4d::Renovar() {
    clases();
}

// The three-phase properties run against the order of the triple: in a mixed file properties 1, 2,
// 3 give channels 3, 2, 1, and without single-phase captures properties 0, 1, 2 do.
int TFileGenJ4d::Canal(int p) const {
    if (monofasicos_)
        return p == 0 ? 0 : 4 - p;
    return p == 0 ? 3 : 3 - p;
}

// The integer division drops an incomplete last triple: 7 interleaved samples count as 2 per
// channel.
int TFileGenJ4d::ContarMuestras(int c) const {
    if (c < 0)
        return 0;
    int n = 0;
    for (const auto& r : fichero_->Registros())
        if (c == 0 && r.EsMonofasico())
            n += r.DameNumeroMuestras();
        else if (c > 0 && !r.EsMonofasico())
            n += r.DameNumeroMuestras() / 3;
    return n;
}

void TFileGenJ4d::LeerValores(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const Ajustes a = ajustes();
    const int c = Canal(propiedad);
    // Sized by ContarMuestras, so the loops below must pick the same records and the same n / 3,
    // or k would run past the end. A page beyond the last returns this many zeros.
    std::vector<double> v(size_t(ContarMuestras(c)), 0.0);
    if (pagina < DameNumeroPaginas()) {
        const double f = Factor(a.UNIDADV);
        size_t k = 0;
        for (const auto& r : fichero_->Registros()) {
            if (c == 0 && r.EsMonofasico()) {
                for (double x : r.Muestras)
                    v[k++] = x * f;
            } else if (c > 0 && !r.EsMonofasico()) {
                // Channel c sits at offset c - 1 of each triple: channel 3 reads samples 2, 5, 8
                // and so on.
                for (int i = 0; i < r.DameNumeroMuestras() / 3; ++i)
                    v[k++] = r.DameMuestra(c - 1 + 3 * i) * f;
            }
        }
    }
    entrarDobles(*resultado, v);
}

// The last two of the 13 integers vary with the property, and -1 marks none. Both numberings give
// a three-phase channel the same pair: L1 has phase 0 and series 37274 whether it is property 1 of
// a mixed file or property 0 of a purely three-phase one.
void TFileGenJ4d::LeerDefinicion(int t, int p, TValorMultiple* resultado) {
    if (!resultado)
        return;
    auto codigo = [](int x) { return 37273 + x; };
    int fase = -1, serie = -1;
    if (monofasicos_ && p > 0 && p < 3)
        fase = p - 1;
    else if (!monofasicos_ && p < 2)
        fase = p;
    if (t == 0 && p >= 0 && p <= 3) {
        if (monofasicos_)
            serie = trifasicos_ || p == 0 ? codigo(p) : -1;
        else
            serie = p < 3 ? codigo(p + 1) : -1;
    }
    const int32_t d[13] = {0, 6, -1, 0, 0, 0, 0, 0, 0, -1, 0, fase, serie};
    resultado->EntrarValor(d, 4, 13, TIPO_ENTERO);
}

void TFileGenJ4d::LeerUnidades(int, int p, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const int u = ajustes().UNIDADV;
    const int primero = fx::analyser::kTextosTension;
    // A unit outside 1-5 takes the text of unit 3, the one whose factor is 1, which suits setting
    // 0, where values stay in volts.
    const std::string s = texto(u >= 1 && u <= 5 ? primero + u - 1 : primero + 2);
    // Property 4, or 3 when there are no single-phase captures, gets the text three times, once
    // for each three-phase channel.
    const int veces = p == 4 || (p == 3 && !monofasicos_) ? 3 : 1;
    for (int i = 0; i < veces; ++i)
        resultado->EntrarValor(s.c_str(), 1, int(s.size()) + 1, TIPO_TEXTO);
}

void TFileGenJ4d::LeerTiempos(int t, int p, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const auto& registros = fichero_->Registros();
    if (t == -1) {
        // Shifted so that 0 means single-phase and above 0 three-phase in both numberings.
        const int d = monofasicos_ ? p : p + 1;
        std::vector<TTiempo> v;
        for (const auto& r : registros)
            if ((d == 0 && r.EsMonofasico()) || (d > 0 && !r.EsMonofasico())) {
                v.emplace_back();
                v.back().DescomprimirFormatoZ(r.Tiempo, 1992);
            }
        static const TTiempo nada;
        resultado->EntrarValor(v.empty() ? &nada : v.data(), 14, int(v.size()), TIPO_TIEMPO);
        return;
    }
    // Unlike Canal this does not reverse the channels, which makes no difference here: the three
    // have equal lengths and positions.
    const int q = monofasicos_ ? p : p + 1;
    std::vector<double> v(size_t(ContarMuestras(q)), 0.0);
    if (t < DameNumeroPaginas()) {
        size_t k = 0;
        for (const auto& r : registros) {
            const int n = q == 0 && r.EsMonofasico()  ? r.DameNumeroMuestras()
                          : q >= 1 && !r.EsMonofasico() ? r.DameNumeroMuestras() / 3
                                                        : 0;
            // Positions restart at 0 with each capture, half a period per sample: sample 4 lies at
            // 2.0.
            for (int i = 0; i < n; ++i)
                v[k++] = 0.5 * i;
        }
    }
    entrarDobles(*resultado, v);
}

void TFileGenJ4d::LeerIntervalos(int, int p, TValorMultiple* resultado) {
    if (!resultado)
        return;
    std::vector<double> v;
    double s = 0;
    for (const auto& r : fichero_->Registros()) {
        int k = 0;
        if (!(monofasicos_ && trifasicos_))
            k = !monofasicos_ ? r.DameNumeroMuestras() / 3 : p == 0 ? r.DameNumeroMuestras() : 0;
        else if (r.EsMonofasico())
            k = p == 0 ? r.DameNumeroMuestras() : 0;
        else
            k = p > 0 ? r.DameNumeroMuestras() / 3 : 0;
        // Both ends are inclusive and s carries on over the captures: lengths 4 and 3 give 0, 3,
        // 4, 6. Captures of the other kind have k = 0 and leave no gap.
        if (k > 0) {
            v.push_back(s);
            v.push_back(s + k - 1);
            s += k;
        }
    }
    entrarDobles(*resultado, v);
}

void TFileGenJ4d::LeerEtiquetas(int, int a, TValorMultiple* resultado) {
    if (!resultado || a < 1000 || a >= 2100)
        return;
    const int b = a < 2000 ? 1000 : 2000;
    const int u = ajustes().UNIDADV;
    std::vector<double> v;
    for (const auto& r : fichero_->Registros()) {
        // The base label (1000 or 2000) reads the single-phase captures, or all of them when none
        // is single-phase; higher labels read the three-phase ones.
        const bool da = (a == b && (r.EsMonofasico() || !monofasicos_)) || (a > b && !r.EsMonofasico());
        if (!da)
            continue;
        // Voltages follow the chosen unit, while second labels are only brought from tenths to
        // whole units: 25 reads 2.5.
        v.push_back(a < 2000 ? r.Referencia * Factor(u) : r.Etiqueta * 0.1);
    }
    entrarDobles(*resultado, v);
}

void TFileGenJ4d::LeerDecimales(int, int, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const Ajustes a = ajustes();
    // Keeps a step of 0.1 V when the unit changes: unit 3 gives 1 decimal, unit 4, a thousand
    // times larger, gives 4. A non-zero DECIMALESV overrides this and holds the count plus one, so
    // 1 means no decimals.
    int32_t d = a.UNIDADV != 0 ? 3 * a.UNIDADV - 8 : 1;
    if (a.DECIMALESV != 0)
        d = a.DECIMALESV - 1;
    resultado->EntrarValor(&d, 4, 1, TIPO_ENTERO);
}

void TFileGenJ4d::LeerCabecera(TValorMultiple* resultado) const {
    if (!resultado)
        return;
    const auto& t = fx::dipfile::textos();
    // Texts go in as label and value by turns, here without the closing null that LeerUnidades
    // counts in.
    auto entrar = [&](const std::string& s) { resultado->EntrarValor(s.data(), 1, int(s.size()), TIPO_TEXTO); };
    int menor = 0, mayor = 0;
    int64_t total = 0;
    bool primero = true;
    for (const auto& r : fichero_->Registros()) {
        // The first record seeds both extremes, since a starting 0 would stay the minimum. Equal
        // extremes print as one number, others as a range such as [13,413].
        menor = primero ? r.DameBytes() : std::min(menor, r.DameBytes());
        mayor = primero ? r.DameBytes() : std::max(mayor, r.DameBytes());
        primero = false;
        total += r.DameBytes();
    }
    using fx::numbers::formatInt;
    entrar(t.text(15005));
    entrar(menor == mayor ? formatInt(menor) : "[" + formatInt(menor) + "," + formatInt(mayor) + "]");
    entrar(t.text(15007));
    entrar(formatInt(5 + (trifasicos_ ? 4 : 0) + (monofasicos_ ? 1 : 0)));
    entrar(t.text(15008));
    entrar(formatInt(int64_t(fichero_->Registros().size())));
    entrar(t.text(15009));
    entrar(formatInt(total));
}

// Takes the fixed numbering (0 single-phase, 1-3 three-phase) to the table's own, with -1 for a
// kind the file lacks. In a purely three-phase file 1 becomes 0.
int TFileGenJ4d::TransformarPropiedad(int t, int p) const {
    if (t != 0 || p < 0 || p > 3 || (p > 0 && !trifasicos_) || (p == 0 && !monofasicos_))
        return -1;
    return monofasicos_ ? p : p - 1;
}
