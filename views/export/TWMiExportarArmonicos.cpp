/*
 * Exports harmonic spectra as text, one line per record. The values of all records lie end to end
 * in each series, and limites_ holds a pair of first and last indices per record that cuts them
 * apart, while fundamentals and times are indexed by record. The constructor copies the columns,
 * marks the series that hold data, checks that the indices fit, asks for file and format, and
 * writes. The indexing in EscribirFichero relies on that check having passed. The class decides
 * titles, units, decimals and whether fundamentals are written.
 */
#include "views/export/TWMiExportarArmonicos.h"

#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/export/EscritorTexto.h"
#include "views/export/LecturaColumnas.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cmath>

namespace fx::exportar {

using namespace fx::views;

namespace {
constexpr double kSinDato = -9999.9;
constexpr int kTextoFundamental = 50405, kTextoArmonico = 50407;

// Converts a stored number to an index or order, dropping the fraction: 7.9 gives 7. NaN, infinity
// and magnitudes of 2e9 or more give -1, since casting them could overflow int.
int truncado(double x) {
    return std::isfinite(x) && std::fabs(x) < 2e9 ? static_cast<int>(x) : -1;
}
} // namespace

TWMiExportarArmonicos::TWMiExportarArmonicos(const ContextoExportacion& contexto, ColumnasSeries& c, Clase clase)
    : TWExportarGenerica(contexto), clase_(clase) {
    if (clase_ != Clase::ARMH24) LeerDecimales();
    // Capped at six because ColumnaConDatos has six entries, indexed by series number.
    const int series = std::min(c[kValores].ObtNumArrays(), 6);
    for (int i = 0; i < series; ++i) {
        valores_.push_back(Numeros(c[kValores], i));
        // The labels column carries the fundamentals here, one per record rather than one per
        // order.
        fundamentales_.push_back(Numeros(c[kEtiquetas], i));
        nombres_.push_back(TextoEntrada(c[kNombres], i));
        unidades_.push_back(TextoEntrada(c[kUnidades], i));
        decimales_.push_back(Entero(c[kDecimales], i, 0, 0));
    }
    hayOrdenes_ = c[kTiempos].ObtNumArrays() > 0;
    if (hayOrdenes_) ordenes_ = Numeros(c[kTiempos], 0);
    MarcarColumnas();
    limites_ = Numeros(c[kIntervalos], 0);
    NumIntervalos = static_cast<int>(limites_.size() / 2);
    tiempos_ = TiemposEntrada(c[kTiemposPagina], 0);
    bandas_ = clase_ == Clase::ARMH24 && Entero(c[kDefiniciones], 0, 1, 0) == 17;
    Fuentes = c[kFuentes];
    RetenerDrivers(Fuentes);
    const std::vector<int32_t> estado = PrimeraFuente(Fuentes);
    HayEstado = estado.size() > 3;
    // Four numbers carry no spectrum: the first is shown.
    IntervaloActual = HayEstado && estado.size() > 4 ? estado[4] : 0;
    // With no records the inner minimum is -1, and the outer maximum keeps the index at 0.
    IntervaloActual = std::max(0, std::min(IntervaloActual, NumIntervalos - 1));

    // The check comes before the dialogs, so incomplete data is reported without asking for a file
    // first.
    if (!Comprobar()) return;
    if (!PedirFichero(fx::strings::cp1252ToUtf8(DameTitulo())) || !PedirFormato()) return;
    EscribirFichero();
}

// If the key can't be opened the settings stay 0, which DecimalesFundamental takes as the series'
// own decimals.
void TWMiExportarArmonicos::LeerDecimales() {
    namespace st = fx::settings;
    const st::Key k = st::Key::create(st::Scope::User, fx::views::eventos::kClaveProducto);
    if (!k) return;
    // A value of 0 keeps the series' decimals; an absent one is created as 0.
    if (clase_ == Clase::ARMAN)
        DecimalesAN = k.dword("DECIMALESAN", 0);
    else
        DecimalesV = k.dword("DECIMALESV", 0);
    DecimalesA = k.dword("DECIMALESA", 0);
}

void TWMiExportarArmonicos::MarcarColumnas() {
    NumColumnas = 0;
    for (size_t i = 0; i < valores_.size(); ++i) {
        ColumnaConDatos[i] = std::any_of(valores_[i].begin(), valores_[i].end(), [](double v) { return v != kSinDato; });
        NumColumnas += ColumnaConDatos[i] ? 1 : 0;
    }
}

// Compares the text in parentheses of the series holding data with that of the first name, whether
// or not the first series has data itself. Names with no parentheses compare equal to each other.
bool TWMiExportarArmonicos::MismoNombre() const {
    if (nombres_.empty()) return false;
    const auto primero = DentroParentesis(nombres_[0]);
    for (size_t i = 0; i < nombres_.size(); ++i)
        if (ColumnaConDatos[i] && DentroParentesis(nombres_[i]) != primero) return false;
    return true;
}

// Drops the parenthesised part when it is shared, because DameTitulo then carries it in the title.
std::string TWMiExportarArmonicos::DameNombre(int i) const {
    const std::string& n = nombres_[size_t(i)];
    return MismoNombre() ? AntesParentesis(n).value_or(n) : n;
}

std::string TWMiExportarArmonicos::DameTitulo() const {
    if (clase_ == Clase::ARMH24 && NumColumnas == 1)
        for (size_t i = 0; i < nombres_.size(); ++i)
            if (ColumnaConDatos[i]) return nombres_[i];
    const int titulo = clase_ == Clase::IARM ? 50068 : clase_ == Clase::ARMAN ? 50066 : 50013;
    std::string t = textoFichero(titulo);
    if (!nombres_.empty() && MismoNombre())
        if (const size_t p = nombres_[0].find(" ("); p != std::string::npos) t += nombres_[0].substr(p);
    return t;
}

// Series 0 to 2 and those from 3 on are relative to different nominals, except that ARMAN uses the
// current one for the first three and the series' own unit after them.
std::string TWMiExportarArmonicos::DameUnidadArmonico(int i) const {
    if (clase_ == Clase::ARMAN) return i < 3 ? "%In" : unidades_[size_t(i)];
    return i < 3 ? "%Vn" : "%In";
}

// The setting is stored as decimals plus one, so that 0 can mean unset: 3 gives two decimals, 1
// gives none, and 0 falls back to the series' own.
int TWMiExportarArmonicos::DecimalesFundamental(int i) const {
    const int k = clase_ == Clase::ARMAN ? DecimalesAN : i < 3 ? DecimalesV : DecimalesA;
    return k > 0 ? k - 1 : decimales_[size_t(i)];
}

// For bands the stored number is the upper limit, and the lower one is found by taking off the
// width between the record's first two limits. With limits 10, 20 and 30 the width is 10, so the
// second is labelled from 10 to 20. IARM orders keep one decimal; the others lose their fraction.
std::string TWMiExportarArmonicos::TextoOrden(int j, int primero, int ultimo) const {
    const double o = ordenes_[size_t(j)];
    if (bandas_) {
        // A record of one value takes the width below it.
        double w = 0;
        if (ultimo > primero)
            w = ordenes_[size_t(primero) + 1] - ordenes_[size_t(primero)];
        else if (primero > 0)
            w = ordenes_[size_t(primero)] - ordenes_[size_t(primero) - 1];
        return " [" + FormatearValor(o - w, 1) + " V - " + FormatearValor(o, 1) + " V]";
    }
    return ' ' + textoFichero(kTextoArmonico) + ' ' +
           (clase_ == Clase::IARM ? FormatearValor(o, 1) : std::to_string(truncado(o)));
}

// Checks each record, not just the one to be written. A last index one below the first is accepted
// as an empty spectrum (5 and 4), while a first index of -1 from truncado fails. Fundamentals are
// only required where they are written.
bool TWMiExportarArmonicos::Comprobar() {
    bool bien = true;
    for (int r = 0; bien && r < NumIntervalos; ++r) {
        const int a = truncado(limites_[2 * size_t(r)]), b = truncado(limites_[2 * size_t(r) + 1]);
        bien = a >= 0 && b >= a - 1 && b < static_cast<int>(ordenes_.size()) &&
               r < static_cast<int>(tiempos_.size());
        for (size_t i = 0; bien && i < valores_.size(); ++i)
            if (ColumnaConDatos[i])
                bien = b < static_cast<int>(valores_[i].size()) &&
                       (clase_ == Clase::ARMH24 || r < static_cast<int>(fundamentales_[i].size()));
    }
    // Without an orders column there is nothing to report here; EscribirFichero returns at once in
    // that case.
    if (bien || !hayOrdenes_) return true;
    const auto& t = textosOutmill();
    std::string texto = t.text(kTextoIncompleto);
    if (const auto p = texto.find("%1"); p != std::string::npos)
        texto.replace(p, 2, fx::strings::cp1252ToUtf8(nombres_.empty() ? std::string() : nombres_[0]));
    fx::messages::show(texto, t.text(kTextoAviso), fx::messages::Kind::Warning);
    return false;
}

void TWMiExportarArmonicos::EscribirFichero() {
    if (!hayOrdenes_) return;
    fx::messages::Busy espera;
    const char c = UnaColumna ? ' ' : Separador;
    const bool conFundamental = clase_ != Clase::ARMH24;
    const int decimalesFijos = bandas_ ? 2 : 3;
    EscritorTexto f;
    f << textoFichero(kTextoFecha) << c << textoFichero(kTextoHora);
    const int s = IntervaloActual;
    // The header lists the orders of the current record, whereas each line below uses its own
    // limits. With no records the range 0 to -1 yields no order columns.
    const int primero = NumIntervalos > 0 ? truncado(limites_[2 * size_t(s)]) : 0;
    const int ultimo = NumIntervalos > 0 ? truncado(limites_[2 * size_t(s) + 1]) : -1;
    // A unit starting with '?' is left out; an empty one still gives " ()".
    auto conUnidad = [](const std::string& u) { return !u.empty() && u[0] == '?' ? std::string() : " (" + u + ")"; };
    for (int i = 0; i < static_cast<int>(valores_.size()); ++i) {
        if (!ColumnaConDatos[i]) continue;
        const std::string etiqueta = DameNombre(i);
        if (conFundamental)
            f << Separador << etiqueta << ' ' << textoFichero(kTextoFundamental) << " (" << unidades_[size_t(i)]
              << ")";
        const std::string unidad = conFundamental ? DameUnidadArmonico(i) : unidades_[size_t(i)];
        for (int j = primero; j <= ultimo; ++j)
            f << Separador << etiqueta << TextoOrden(j, primero, ultimo) << conUnidad(unidad);
    }
    f.finLinea();
    const int desde = HayEstado ? IntervaloActual : 0;
    // The end is exclusive. A view's state selects one record, and the minimum leaves the range
    // empty when there are none.
    const int hasta = HayEstado ? std::min(IntervaloActual + 1, NumIntervalos) : NumIntervalos;
    for (int r = desde; r < hasta; ++r) {
        f << tiempos_[size_t(r)].ObtTexto(c, '.', 0, 0, -1);
        const int a = truncado(limites_[2 * size_t(r)]), b = truncado(limites_[2 * size_t(r) + 1]);
        for (int i = 0; i < static_cast<int>(valores_.size()); ++i) {
            if (!ColumnaConDatos[i]) continue;
            if (conFundamental)
                f << Separador
                  << TextoValor(fundamentales_[size_t(i)][size_t(r)], DecimalesFundamental(i), SeparadorDecimal);
            const int d = conFundamental ? decimales_[size_t(i)] : decimalesFijos;
            // j runs over the series' whole sequence, not from the start of the record, so the
            // record's limits serve directly as indices.
            for (int j = a; j <= b; ++j)
                f << Separador << TextoValor(valores_[size_t(i)][size_t(j)], d, SeparadorDecimal);
        }
        f.finLinea();
    }
    Guardar(f);
}

} // namespace fx::exportar
