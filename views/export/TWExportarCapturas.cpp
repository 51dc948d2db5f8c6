/*
 * Writes captured records to a text file, one line per signal and record. The constructor runs the
 * whole job: it reads the group's columns, keeps the source drivers, checks the records, asks for
 * file and format and then writes, so the finished object has nothing left to do. The interval
 * column supplies pairs of first and last sample index that cut the series into records;
 * RangoRegistro turns a pair into a range, and Comprobar must accept the ranges before
 * EscribirFichero, which indexes the samples without testing them again.
 */
#include "views/export/TWExportarCapturas.h"

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "views/export/EscritorTexto.h"
#include "views/export/LecturaColumnas.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/ReunionSeries.h"

#include <algorithm>
#include <cmath>

namespace fx::exportar {

using namespace fx::views;

namespace {

// Milliseconds from `a` to `b`, every field counted (an absent millisecond as 0).
int64_t duracion_ms(const TTiempo& a, const TTiempo& b) {
    // Whole seconds come from the day difference, rounded because a fraction of a day is not exact
    // in a double; the millisecond fields are added apart. With 2 s between the stamps and fields
    // 900 and 100 the result is 2000 + 100 - 900 = 1200.
    try {
        const double dias = b.ObtenerFechaHora() - a.ObtenerFechaHora();
        const auto segundos = static_cast<int64_t>(std::llround(dias * 86400.0));
        return segundos * 1000 + std::max<int>(b.Milisegundo, 0) - std::max<int>(a.Milisegundo, 0);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

TWExportarCapturas::TWExportarCapturas(const ContextoExportacion& contexto, ColumnasSeries& c, Forma forma)
    : TWExportarGenerica(contexto), forma_(forma) {
    Valores = c[kValores];
    Tiempos = c[kTiempos];
    Unidades = c[kUnidades];
    Nombres = c[kNombres];
    Intervalos = c[kIntervalos];
    Decimales = c[kDecimales];
    TiemposRegistro = c[kTiemposPagina];
    NumColumnas = Valores.ObtNumArrays() * (forma == Forma::Onda || forma == Forma::OndaCorriente ? 3 : 1);
    limites_ = Numeros(Intervalos, 0);
    NumIntervalos = static_cast<int>(limites_.size() / 2);
    registros_ = TiemposEntrada(TiemposRegistro, 0);
    for (int s = 0; s < Valores.ObtNumArrays(); ++s)
        valores_.push_back(Numeros(Valores, s));
    Fuentes = c[kFuentes];
    RetenerDrivers(Fuentes);
    const std::vector<int32_t> estado = PrimeraFuente(Fuentes);
    HayEstado = estado.size() >= 4;
    // The fifth word of the state is the current record. With no records the upper bound is -1 and
    // the outer max still gives 0, so Registros has to test NumIntervalos itself.
    if (HayEstado)
        IntervaloActual = std::max(0, std::min(estado.size() >= 5 ? estado[4] : 0, NumIntervalos - 1));

    // Checked first, so that an incomplete group is reported before the user has picked a file; a
    // cancelled dialog ends the export too, with nothing written.
    if (!Comprobar()) return;
    if (!PedirFichero(fx::strings::cp1252ToUtf8(DameTitulo())) || !PedirFormato()) return;
    EscribirFichero();
}

std::string TWExportarCapturas::DameTitulo() {
    const std::string primero = TextoEntrada(Nombres, 0);
    switch (forma_) {
    case Forma::Onda:
    case Forma::OndaCorriente:
        return textoFichero(forma_ == Forma::Onda ? kTextoOnda : kTextoOndasCorriente) + " (" +
               DentroParentesis(primero).value_or(primero) + ")";
    case Forma::Perturbacion:
    case Forma::Rafagas:
        if (Nombres.ObtNumArrays() == 1) return primero + ' ' + textoFichero(kTextoLista);
        return AntesParentesis(primero).value_or(primero) + ' ' + textoFichero(kTextoLista);
    }
    return {};
}

std::string TWExportarCapturas::DameNombreSenyal(int s) const {
    if (forma_ == Forma::OndaCorriente && s == 4) return textoFichero(kTextoNeutro) + ' ';
    // For s = 4 of a voltage and current record: not below 3, so current, and 4 % 3 = 1 picks the
    // second phase.
    const int magnitud = forma_ == Forma::Onda && s < 3 ? kTextoTension : kTextoCorriente;
    return textoFichero(magnitud) + ' ' + textoFichero(kTextoFaseBase + s % 3);
}

std::string TWExportarCapturas::ConUnidad(std::string nombre, int serie) {
    const std::string unidad = TextoEntrada(Unidades, serie);
    if (unidad.empty() || unidad[0] != '?') nombre += " (" + unidad + ")";
    return nombre;
}

std::vector<int> TWExportarCapturas::Registros() const {
    if (HayEstado) return NumIntervalos > 0 ? std::vector<int>{IntervaloActual} : std::vector<int>{};
    std::vector<int> r(static_cast<size_t>(NumIntervalos));
    for (int i = 0; i < NumIntervalos; ++i)
        r[i] = i;
    return r;
}

TWExportarCapturas::Rango TWExportarCapturas::RangoRegistro(int r) const {
    const double a = limites_[2 * r], b = limites_[2 * r + 1];
    // The upper limit is tested before its cast, since converting a double beyond int is
    // undefined. The range 0 to -2 fails Comprobar's test ultimo >= primero - 1, whereas 0 to -1
    // passes as an empty record.
    if (!std::isfinite(a) || !std::isfinite(b) || a < 0 || b > 2147483647.0)
        return {0, -2}; // never within an array
    return {static_cast<int>(a), static_cast<int>(b)};
}

bool TWExportarCapturas::Comprobar() {
    const int series = static_cast<int>(valores_.size());
    bool bien =
        !((forma_ == Forma::Onda || forma_ == Forma::OndaCorriente) && (series < 2 || series % 2 != 0));
    for (int r : Registros()) {
        if (!bien) break;
        const Rango g = RangoRegistro(r);
        bien = g.ultimo >= g.primero - 1 && r < static_cast<int>(registros_.size());
        // Waveforms read series 0 and 1 alone, so further pairs are not checked; the other kinds
        // write every series.
        const int usadas = forma_ == Forma::Onda || forma_ == Forma::OndaCorriente ? 2 : series;
        for (int s = 0; bien && s < usadas; ++s) {
            bien = g.ultimo < static_cast<int>(valores_[s].size());
            // A burst line reads the stamp of its last sample, so the series needs stamps that
            // far; an empty record reads none.
            if (bien && forma_ == Forma::Rafagas && g.ultimo >= g.primero)
                bien = g.ultimo < static_cast<int>(TiemposEntrada(Tiempos, s).size());
        }
    }
    if (bien) return true;
    const auto& t = textosOutmill();
    std::string texto = t.text(kTextoIncompleto);
    if (const auto p = texto.find("%1"); p != std::string::npos)
        texto.replace(p, 2, fx::strings::cp1252ToUtf8(TextoEntrada(Nombres, 0)));
    fx::messages::show(texto, t.text(kTextoAviso), fx::messages::Kind::Warning);
    return false;
}

void TWExportarCapturas::Muestras(EscritorTexto& f, int serie, int desde, int hasta) {
    const int decimales = Entero(Decimales, serie, 0, 0);
    for (int k = desde; k <= hasta; ++k)
        f << Separador << TextoValor(valores_[serie][k], decimales, SeparadorDecimal);
    f.finLinea();
}

void TWExportarCapturas::EscribirFichero() {
    if (Tiempos.ObtNumArrays() == 0) return;
    EscritorTexto f;
    for (int r : Registros()) {
        const std::string sello = DameTextoTiempo(registros_[r], -1, false, 0, false);
        const Rango g = RangoRegistro(r);
        // A waveform record holds its three signals one after another, a third of the samples
        // each. A record of samples 0 to 2999 gives n = 1000, and s = 4 writes samples 1000 to
        // 1999 of series 1.
        const int n = (g.ultimo - g.primero + 1) / 3;
        switch (forma_) {
        case Forma::Onda:
            for (int s = 0; s < 6; ++s) {
                f << sello << Separador << ConUnidad(DameNombreSenyal(s), s / 3);
                const int desde = g.primero + (s % 3) * n;
                Muestras(f, s / 3, desde, desde + n - 1);
            }
            break;
        case Forma::OndaCorriente:
            // 4 stands for the neutral: 4 / 3 = 1 selects series 1 and 4 % 3 = 1 its middle third.
            for (int c : {0, 1, 2, 4}) {
                f << sello << Separador << ConUnidad(DameNombreSenyal(c), c / 3);
                const int desde = g.primero + (c % 3) * n;
                Muestras(f, c / 3, desde, desde + n - 1);
            }
            break;
        case Forma::Perturbacion:
            for (int s = 0; s < static_cast<int>(valores_.size()); ++s) {
                // Half a millisecond a sample.
                f << sello << Separador << ConUnidad(TextoEntrada(Nombres, s), s) << Separador
                  << TextoValor((g.ultimo - g.primero + 1) * 0.5, 1, SeparadorDecimal) << ' '
                  << textoFichero(kTextoMilisegundos);
                Muestras(f, s, g.primero, g.ultimo);
            }
            break;
        case Forma::Rafagas:
            for (int s = 0; s < static_cast<int>(valores_.size()); ++s) {
                const std::vector<TTiempo> t = TiemposEntrada(Tiempos, s);
                // An empty record has no first stamp to read, hence the test before indexing.
                const int64_t ms = g.ultimo >= g.primero ? duracion_ms(t[g.primero], t[g.ultimo]) : 0;
                f << sello << Separador << ConUnidad(TextoEntrada(Nombres, s), s) << Separador
                  << std::to_string(ms) << ' ' << textoFichero(kTextoMilisegundos);
                Muestras(f, s, g.primero, g.ultimo);
            }
            break;
        }
    }
    Guardar(f);
}

} // namespace fx::exportar
