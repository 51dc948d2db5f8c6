#include "views/tables/DatosArmonicos.h"

#include "framework/values/TValorMultiple.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/tables/ReglasTabla.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace fx::tables {
namespace {

constexpr int kMaxVariables = 6;
constexpr int kTextoArmonico = 50407, kTextoFundamental = 50405, kTextoIntervalo = 34009;
constexpr int kTextoArmonicos = 50013, kTextoArmonicosCorriente = 50066, kTextoInterarmonicos = 50068;

bool conEtiqueta(const std::string& u) { return !u.empty() && u[0] != '?'; }


} // namespace

std::vector<double> DoblesEntrada(TValorMultiple& l, int i) {
    std::vector<double> v;
    if (i < 0 || i >= l.ObtNumArrays())
        return v;
    l.Posicionar(i);
    const int n = std::max(l.DameNumero(), 0);
    v.reserve(n);
    for (int k = 0; k < n; ++k)
        v.push_back(l.DameDouble(k));
    return v;
}

long PosicionDe(double d) { return std::isfinite(d) && std::fabs(d) < 2e9 ? static_cast<long>(d) : -1; }

double ValorEn(const std::vector<double>& v, long k) {
    return k >= 0 && k < static_cast<long>(v.size()) ? v[k] : kSinDato;
}

DecimalesFundamental LeerDecimalesFundamental(FamiliaArmonicos familia) {
    DecimalesFundamental d;
    const char* tension = familia == FamiliaArmonicos::ArmonicosCorriente ? "DECIMALESAN" : "DECIMALESV";
    const fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    if (!k.isOpen())
        return d;
    if (k.createdNow()) {
        k.writeDword(tension, 0);
        k.writeDword("DECIMALESA", 0);
        return d;
    }
    d.tension = k.dword(tension, 0);
    d.corriente = k.dword("DECIMALESA", 0);
    return d;
}

DatosArmonicos::DatosArmonicos(FamiliaArmonicos familia_, std::vector<SerieArmonicos> series_,
                               std::vector<TTiempo> registros_, DecimalesFundamental decimales_)
    : DatosIntervalos(std::move(registros_)), familia(familia_), series(std::move(series_)), decimales(decimales_) {
    for (int i = 0; i < static_cast<int>(series.size()) && i < kMaxVariables; ++i)
        if (std::any_of(series[i].valores.begin(), series[i].valores.end(), [](double v) { return v != kSinDato; }))
            columnas.push_back(i);
    const std::string primero = series.empty() ? std::string() : InteriorNombre(series[0].nombre);
    for (int c : columnas)
        if (InteriorNombre(series[c].nombre) != primero)
            mismoInterior = false;
}

DatosArmonicos DatosArmonicos::DeListas(FamiliaArmonicos familia, TValorMultiple& valores, TValorMultiple& ordenes,
                                        TValorMultiple& unidades, TValorMultiple& nombres,
                                        TValorMultiple& intervalos, TValorMultiple& etiquetas,
                                        TValorMultiple& decimales, TValorMultiple& registros,
                                        DecimalesFundamental d) {
    std::vector<SerieArmonicos> s;
    for (int i = 0; i < valores.ObtNumArrays(); ++i) {
        SerieArmonicos x;
        x.nombre = fx::views::TextoEntrada(nombres, i);
        x.unidad = fx::views::TextoEntrada(unidades, i);
        const std::vector<double> dec = DoblesEntrada(decimales, i);
        x.decimales = dec.empty() ? 0 : static_cast<int>(std::max(-1L, PosicionDe(dec[0])));
        x.valores = DoblesEntrada(valores, i);
        x.ordenes = DoblesEntrada(ordenes, i);
        x.intervalos = DoblesEntrada(intervalos, i);
        x.fundamental = DoblesEntrada(etiquetas, i);
        s.push_back(std::move(x));
    }
    return DatosArmonicos(familia, std::move(s), fx::views::TiemposEntrada(registros, 0), d);
}

int DatosArmonicos::NumIntervalos() const {
    return series.empty() ? 0 : static_cast<int>(series[0].intervalos.size() / 2);
}

std::string DatosArmonicos::Etiqueta(int i) const {
    if (familia == FamiliaArmonicos::Armonicos24 || familia == FamiliaArmonicos::Tensiones24)
        return series[i].unidad;
    const bool tension = i <= 2;
    if (familia == FamiliaArmonicos::ArmonicosCorriente)
        return tension ? "%In" : series[i].unidad;
    return tension ? "%Vn" : "%In";
}

std::vector<std::string> DatosArmonicos::Cabecera(const fx::strings::Table& textos) const {
    std::vector<std::string> t{textos.text(familia == FamiliaArmonicos::Tensiones24 ? kTextoIntervalo : kTextoArmonico)};
    for (int i : columnas) {
        std::string c = mismoInterior ? RaizNombre(series[i].nombre) : series[i].nombre;
        const std::string e = Etiqueta(i);
        if (conEtiqueta(e))
            c += " (" + e + ")";
        t.push_back(c);
    }
    return t;
}

std::string DatosArmonicos::TituloVentana(const fx::strings::Table& textos) const {
    const std::string lista = textos.text(62029);
    const bool h24 = familia == FamiliaArmonicos::Armonicos24 || familia == FamiliaArmonicos::Tensiones24;
    // The 24-hour table of one shown variable takes that variable's name.
    if (h24 && columnas.size() == 1)
        return series[columnas[0]].nombre;
    if (!mismoInterior)
        return lista;
    const std::string palabra = textos.text(familia == FamiliaArmonicos::ArmonicosCorriente ? kTextoArmonicosCorriente
                                            : familia == FamiliaArmonicos::Interarmonicos   ? kTextoInterarmonicos
                                                                                            : kTextoArmonicos);
    const std::string n = series.empty() ? std::string() : series[0].nombre;
    const size_t p = n.find(" (");
    return palabra + (p == std::string::npos ? (n.empty() ? n : " " + n) : n.substr(p)) + " " + lista;
}

std::vector<int> DatosArmonicos::Anchos() const {
    const int n = static_cast<int>(columnas.size());
    return std::vector<int>(n, n > 0 ? 100 / n : 0);
}

std::vector<FilaIntervalo> DatosArmonicos::Filas(int c, const fx::strings::Table& textos) const {
    std::vector<FilaIntervalo> filas;
    if (c < 0 || c >= NumIntervalos())
        return filas;
    const SerieArmonicos& cero = series[0];
    const bool h24 = familia == FamiliaArmonicos::Armonicos24 || familia == FamiliaArmonicos::Tensiones24;
    FilaIntervalo f{textos.text(kTextoFundamental), {}};
    for (int i : columnas) {
        int d = series[i].decimales;
        if (familia == FamiliaArmonicos::ArmonicosCorriente) {
            if (decimales.tension != 0)
                d = decimales.tension - 1;
        } else if (i > 2 && decimales.corriente != 0) {
            d = decimales.corriente - 1;
        } else if (i <= 2 && decimales.tension != 0) {
            d = decimales.tension - 1;
        }
        std::string t = FormatearValor(ValorEn(series[i].fundamental, c), d);
        if (familia != FamiliaArmonicos::ArmonicosCorriente || i <= 2)
            t += " (" + series[i].unidad + ")";
        f.celdas.push_back(t);
    }
    if (!h24)
        filas.push_back(std::move(f));
    // Positions from the driver's doubles, kept inside the orders they caption.
    const long primero = std::max(0L, PosicionDe(cero.intervalos[2 * c]));
    const long ultimo = std::min(PosicionDe(cero.intervalos[2 * c + 1]), static_cast<long>(cero.ordenes.size()) - 1);
    const std::string armonico = textos.text(kTextoArmonico);
    // A voltage band's width: the step between the interval's first two bounds (none with a single bound).
    const bool bandas = familia == FamiliaArmonicos::Tensiones24;
    const bool unaSola = primero + 1 >= static_cast<long>(cero.ordenes.size()) || primero >= ultimo;
    const double paso = bandas && !unaSola ? cero.ordenes[primero + 1] - cero.ordenes[primero] : 0;
    for (long k = primero; k <= ultimo; ++k) {
        const double orden = cero.ordenes[k];
        FilaIntervalo h;
        if (bandas && unaSola)
            h.texto = FormatearValor(orden, 1) + " V";
        else if (bandas)
            h.texto = FormatearValor(orden - paso, 1) + " - " + FormatearValor(orden, 1) + " V";
        else
            h.texto = armonico + " " +
                      (familia == FamiliaArmonicos::Interarmonicos ? FormatearValor(orden, 1)
                                                                    : std::to_string(PosicionDe(orden)));
        for (int j : columnas)
            h.celdas.push_back(FormatearValor(ValorEn(series[j].valores, k), series[j].decimales));
        filas.push_back(std::move(h));
    }
    return filas;
}

std::string DatosIntervalos::Subtitulo(int c) const {
    if (c < 0 || c >= static_cast<int>(registros.size()) || c >= NumIntervalos())
        return {};
    return registros[c].ObtTexto(' ', '.', 0, 0, -1);
}

} // namespace fx::tables
