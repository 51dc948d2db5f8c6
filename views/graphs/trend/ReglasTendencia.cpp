/*
 * Holds the calculations behind a trend chart, free of any window: splitting the samples into
 * pages, finding a sample or page by time, sharing series among axes, power factor grid lines, the
 * information text, point colours and long-term flicker. Pages are inclusive index ranges into the
 * time vector, and PaginaDeFecha searches those made by PaginasPorNivel. The functions keep no
 * state between calls; the colouring ones change the caller's vector in place. Missing samples
 * carry kSinDato and are tested for before a value is used.
 */
#include "views/graphs/trend/ReglasTendencia.h"

#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fx::trend {

namespace {

bool mismoSegundo(const TTiempo& a, const TTiempo& b) {
    return a.Anyo == b.Anyo && a.Mes == b.Mes && a.Dia == b.Dia && a.Hora == b.Hora && a.Minuto == b.Minuto &&
           a.Segundo == b.Segundo;
}

// Weeks counted from Monday 1 January 1900; a sample before it falls in week -1.
int semana(const TTiempo& t) {
    const int d = DiasEntreFechas(t.Anyo, t.Mes, t.Dia, 1900, 1, 1);
    // Division truncates towards zero, so without the test the six days before the base date would
    // fall into week 0.
    return d < 0 ? -1 : d / 7;
}

// Levels 0 to 3 split by month, week, day and hour. The larger units are compared too, since the
// same hour on another day is a new page.
bool nuevaPagina(int nivel, const TTiempo& a, const TTiempo& b) {
    switch (nivel) {
    case 0:
        return a.Anyo != b.Anyo || a.Mes != b.Mes;
    case 1: {
        if (semana(a) != semana(b)) return true;
        // Matters for dates before 1900, which all share week -1: there only a distance of more
        // than six days starts a new page.
        return DiasEntreFechas(b.Anyo, b.Mes, b.Dia, a.Anyo, a.Mes, a.Dia) > 6;
    }
    case 2:
        return a.Anyo != b.Anyo || a.Mes != b.Mes || a.Dia != b.Dia;
    case 3:
        return a.Anyo != b.Anyo || a.Mes != b.Mes || a.Dia != b.Dia || a.Hora != b.Hora;
    default:
        return false;
    }
}

} // namespace

// One cursor k moves forward through the samples for all pairs, so the pairs must be in time order
// and their times must occur among the samples. Fewer than two pairs give no pages.
std::vector<Pagina> PaginasIntervalos(const std::vector<TTiempo>& tiempos, const std::vector<TTiempo>& pares) {
    const int n = static_cast<int>(pares.size() / 2);
    const int puntos = static_cast<int>(tiempos.size());
    std::vector<Pagina> paginas;
    if (n < 2 || puntos == 0) return paginas;
    int k = 0;
    for (int p = 0; p < n; ++p) {
        const TTiempo& inicio = pares[2 * p];
        const TTiempo& fin = pares[2 * p + 1];
        while (k < puntos && !(tiempos[k] == inicio))
            ++k;
        Pagina pagina;
        pagina.primero = std::min(k, puntos - 1);
        while (k < puntos && !(tiempos[k] == fin))
            ++k;
        // Repeated samples with the end time stay on this page.
        while (k + 1 < puntos && tiempos[k + 1] == fin)
            ++k;
        pagina.ultimo = std::min(k, puntos - 1);
        if (k < puntos) ++k;
        paginas.push_back(pagina);
    }
    return paginas;
}

std::vector<Pagina> PaginasPorNivel(int nivel, const std::vector<TTiempo>& tiempos,
                                    const std::vector<TTiempo>& pares) {
    if (nivel == 5) return PaginasIntervalos(tiempos, pares);
    std::vector<Pagina> paginas;
    if (nivel < 0 || nivel > 3 || tiempos.empty()) return paginas;
    Pagina actual;
    for (size_t j = 1; j < tiempos.size(); ++j) {
        if (nuevaPagina(nivel, tiempos[j - 1], tiempos[j])) {
            actual.ultimo = static_cast<int>(j) - 1;
            paginas.push_back(actual);
            actual.primero = static_cast<int>(j);
        }
    }
    // The loop closes a page only when the next one starts, so the last page is closed here.
    // Without any split it covers all samples.
    actual.ultimo = static_cast<int>(tiempos.size()) - 1;
    paginas.push_back(actual);
    return paginas;
}

// Returns the first page whose time range holds t, both ends included. Page 0 is also the answer
// when none does, so callers cannot tell the two apart.
int PaginaDeFecha(const std::vector<Pagina>& paginas, const std::vector<TTiempo>& tiempos, const TTiempo& t) {
    for (size_t p = 0; p < paginas.size(); ++p) {
        const Pagina& g = paginas[p];
        if (g.primero < 0 || g.ultimo >= static_cast<int>(tiempos.size())) continue;
        TTiempo desde = tiempos[g.primero];
        TTiempo hasta = tiempos[g.ultimo];
        // All three times get the same millisecond value, so that it cannot decide the comparison.
        desde.Milisegundo = -1;
        hasta.Milisegundo = -1;
        TTiempo c = t;
        c.Milisegundo = -1;
        if (!(c < desde) && !(c > hasta)) return static_cast<int>(p);
    }
    return 0;
}

// A value of -1 matches any millisecond. The tolerance of one does not wrap: 999 and 0 differ.
bool MismoMilisegundo(int a, int b) {
    return a == -1 || b == -1 || std::abs(a - b) <= 1;
}

int BuscarMuestra(const std::vector<TTiempo>& tiempos, const TTiempo& t, bool conMilisegundos) {
    for (size_t j = 0; j < tiempos.size(); ++j)
        if (mismoSegundo(tiempos[j], t) && (!conMilisegundos || MismoMilisegundo(t.Milisegundo, tiempos[j].Milisegundo)))
            return static_cast<int>(j);
    return -1;
}

// The width is in days and one second longer than the given time: 59 gives 60 / 86400. A negative
// time gives one second less than a day.
double AnchoHueco(int segundos) {
    if (segundos < 0) return 86399.0 / 86400.0;
    return (static_cast<double>(segundos) + 1.0) / 86400.0;
}

// One series gives 0.95 and five give 0.79; from ten series on the floor of 0.6 holds.
float TamanyoLeyenda(int series) {
    const float v = 0.95f - 0.04f * static_cast<float>(series - 1);
    return v < 0.6f ? 0.6f : v;
}

std::vector<Eje> EjesPorUnidad(const std::vector<std::string>& unidades) {
    std::vector<Eje> ejes;
    for (const std::string& u : unidades) {
        // Only neighbours are grouped: the units V, V, A, V give three axes with 2, 1 and 1
        // series.
        if (ejes.empty() || ejes.back().unidad != u) ejes.push_back({u, 0});
        ++ejes.back().series;
    }
    return ejes;
}

int EjeDeSerie(const std::vector<int32_t>& seriesPorEje, int serie) {
    int suma = 0;
    for (size_t k = 0; k < seriesPorEje.size(); ++k) {
        suma += seriesPorEje[k];
        // With 2 and 3 series per axis, series 1 is on axis 0 and series 2 on axis 1. A series
        // past the total falls to the last axis.
        if (suma > serie) return static_cast<int>(k);
    }
    return seriesPorEje.empty() ? 0 : static_cast<int>(seriesPorEje.size()) - 1;
}

// Puts a power factor of 1 at the zero line: 0.9 is drawn at 0.1 and -0.9 at -0.1. The same
// formula turns 0.1 back into 0.9, which is how LineasFP labels its lines.
double CoordenadaFP(double v) {
    if (v < -1.0 || v > 1.0) return v;
    return v >= 0.0 ? 1.0 - v : -1.0 - v;
}

std::vector<Linea> LineasFP(double y1, double y2) {
    std::vector<Linea> lineas;
    if (!std::isfinite(y1) || !std::isfinite(y2)) return lineas;
    const double paso = (y2 - y1) * 0.1;
    const int32_t verde = Rgb(10, 100, 10);
    auto etiqueta = [](double c) {
        return c > 1.0 ? std::string("|L") : "|L" + FormatearValor(CoordenadaFP(c), 4);
    };
    auto linea = [&](double c, int32_t color, int32_t tipo) { lineas.push_back({c, color, tipo, etiqueta(c)}); };
    // Without zero in the range, eleven evenly spaced lines run from y1 to y2. Otherwise they are
    // counted outwards from zero: -0.25 to 0.75 gives lines at -0.2 and -0.1, at zero, and at 0.1
    // to 0.7.
    if (y1 > 0.0 || y2 < 0.0) {
        for (int i = 0; i <= 10; ++i)
            linea(y1 + i * paso, verde, 2);
        return lineas;
    }
    // When both ends are zero the step is zero too, and this loop would never end.
    if (paso > 0.0)
        for (int i = 1; -i * paso >= y1; ++i)
            linea(-i * paso, verde, 2);
    linea(0.0, Rgb(100, 50, 50), 0);
    if (paso > 0.0)
        for (int i = 1; i * paso <= y2; ++i)
            linea(i * paso, verde, 2);
    return lineas;
}

// The text is built from the last row upwards, each part being put in front of the rest. Bars
// separate columns and tabs end rows; lineas ends at 3, or 4 with a selection.
BloqueTexto TextoInformacion(const Informacion& info) {
    BloqueTexto b{" | | \t", 1};
    if (info.seleccion) {
        b.texto = " | " + info.textoSeleccion + info.etiqueta + " | \t" + b.texto;
        ++b.lineas;
    }
    b.texto = info.act + " : " + info.cursor + "|" + info.desde + " : " + info.primero + "|" + info.hasta +
              " : " + info.ultimo + "\t" + b.texto;
    ++b.lineas;
    std::string v = info.act + " : " + info.valor;
    std::string x = info.maximo + " : " + info.vMaximo;
    std::string n = info.minimo + " : " + info.vMinimo;
    if (info.conUnidad) {
        const std::string u = " (" + info.unidad + ")";
        v += u + "|";
        x += u + "|";
        n += u + "\t";
    } else {
        v += "|";
        x += "|";
        n += "\t";
    }
    b.texto = v + x + n + b.texto;
    ++b.lineas;
    return b;
}

void ColorearPuntos(std::vector<int32_t>& colores, const std::vector<double>& y, const std::vector<int32_t>& serie,
                    int puntos, int32_t fondo) {
    const size_t total = std::min(colores.size(), y.size());
    if (puntos < 1) return;
    for (size_t i = 0; i < total; ++i) {
        if (y[i] == kSinDato) continue;
        // The first sample after a gap also takes the background colour. For 5, missing, 7, 8 with
        // the gap already in background, only 5 and 8 get the series colour.
        if (i > 0 && colores[i - 1] == fondo && y[i - 1] == kSinDato) {
            colores[i] = fondo;
            continue;
        }
        const size_t s = i / static_cast<size_t>(puntos);
        if (s < serie.size()) colores[i] = serie[s];
    }
}

void MarcarValoresMalos(std::vector<int32_t>& colores, const std::vector<int>& ranuras,
                        const std::vector<int32_t>& coloresSerie, const std::vector<double>& y, int puntosDatos,
                        int primero, const LimiteTHD& tension, const LimiteTHD& corriente) {
    if (ranuras.empty()) return;
    const size_t a = colores.size();
    const size_t por = a / ranuras.size();
    if (por == 0) return;
    for (size_t i = 0; i < a; ++i) {
        if (colores[i] == 0xFFFFFF) continue;
        const size_t d = i / por;
        if (d >= ranuras.size()) break;
        // For a page, chart points are mapped back to the data: with 1000 samples per series,
        // primero 200 and 100 points per slot, point 105 reads sample 1205. A negative primero
        // means that both use the same index.
        const size_t k = primero >= 0 ? d * static_cast<size_t>(puntosDatos) + static_cast<size_t>(primero) + i % por : i;
        if (k >= y.size()) continue;
        const double v = y[k];
        const LimiteTHD& l = ranuras[d] >= 3 ? corriente : tension;
        // A value at or below the limit gets its series colour again, which clears an earlier
        // mark.
        colores[i] = v != kSinDato && v > l.limite ? l.color : (d < coloresSerie.size() ? coloresSerie[d] : colores[i]);
    }
}

// Gives the cube root of the mean cube over the last n samples, at the index of the window's last
// sample. A window of 7200 s with a period of 600 s needs n = 12. Entries that cannot be
// calculated stay kSinDato.
std::vector<double> CalcularValoresPlt(const SerieTemporal& serie, int ventana, int periodo, int descartar,
                                       int selector) {
    const size_t puntos = std::min(serie.valores.size(), serie.tiempos.size());
    std::vector<double> plt(serie.valores.size(), kSinDato);
    if (periodo < 1) return plt;
    const int n = ventana / periodo;
    if (n < 1) return plt;
    auto marcado = [&](size_t k) {
        if (descartar != 1 || k >= serie.marcas.size()) return false;
        const uint8_t m = serie.marcas[k];
        if (m & 0x01) return true;
        // Bit 0 flags the sample for any selector; selectors 0 to 2 add bits 1 to 3.
        return selector >= 0 && selector <= 2 && (m & (0x02 << selector)) != 0;
    };
    // Prefix sums over [0, k): cubes of the samples with data, no-data samples, flagged samples.
    std::vector<long double> cubos(puntos + 1, 0.0L);
    std::vector<int> sinDato(puntos + 1, 0), marcas(puntos + 1, 0);
    for (size_t k = 0; k < puntos; ++k) {
        const double v = serie.valores[k];
        const bool falta = v == kSinDato;
        // A missing sample adds nothing here and is counted in sinDato. Long double limits the
        // precision lost when two large sums are subtracted.
        cubos[k + 1] = cubos[k] + (falta ? 0.0L : static_cast<long double>(v) * v * v);
        sinDato[k + 1] = sinDato[k] + (falta ? 1 : 0);
        marcas[k + 1] = marcas[k] + (marcado(k) ? 1 : 0);
    }
    size_t j = 0; // first sample of the window
    for (size_t i = 0; i < puntos; ++i) {
        TTiempo inicio = serie.tiempos[i];
        inicio.RestarSegundos(ventana > 0 ? ventana : 0);
        // A sample exactly one window old is dropped, so twelve 600 s samples fit into 7200 s, not
        // thirteen. As j never moves back, the times must be ascending.
        while (j < i && inicio >= serie.tiempos[j])
            ++j;
        if (static_cast<int>(i) < n - 1) continue;
        if (marcas[i + 1] - marcas[j] > 0) continue;
        const int cuenta = static_cast<int>(i + 1 - j);
        const int faltan = sinDato[i + 1] - sinDato[j];
        // A gap in the times leaves fewer than n samples, and such a window gives no value.
        if (cuenta != n || faltan != 0) continue;
        plt[i] = std::cbrt(static_cast<double>((cubos[i + 1] - cubos[j]) / n));
    }
    return plt;
}

} // namespace fx::trend
