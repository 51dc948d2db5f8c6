#include "views/tables/DatosOndas.h"

#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/tables/ReglasTabla.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace fx::tables {
namespace {

constexpr int kTextoTension = 50200, kTextoCorriente = 50212, kTextoFase = 50100, kTextoNeutro = 50227;
constexpr int kTextoOnda = 50014, kTextoOndasCorriente = 50067, kTextoMilisegundos = 62007, kTextoLista = 62029;


bool conUnidad(const std::string& u) { return !u.empty() && u[0] != '?'; }

} // namespace

DatosOndas::DatosOndas(FamiliaOndas familia_, std::vector<SerieOnda> series_, std::vector<TTiempo> registros_)
    : DatosIntervalos(std::move(registros_)), familia(familia_), series(std::move(series_)) {}

DatosOndas DatosOndas::DeListas(FamiliaOndas familia, TValorMultiple& valores, TValorMultiple& tiempos,
                                TValorMultiple& unidades, TValorMultiple& nombres, TValorMultiple& intervalos,
                                TValorMultiple& decimales, TValorMultiple& registros) {
    std::vector<SerieOnda> s;
    for (int i = 0; i < valores.ObtNumArrays(); ++i) {
        SerieOnda x;
        x.nombre = fx::views::TextoEntrada(nombres, i);
        x.unidad = fx::views::TextoEntrada(unidades, i);
        const std::vector<double> d = DoblesEntrada(decimales, i);
        x.decimales = d.empty() ? 0 : static_cast<int>(PosicionDe(d[0]));
        x.valores = DoblesEntrada(valores, i);
        if (familia == FamiliaOndas::Perturbaciones)
            x.tiempos = DoblesEntrada(tiempos, i);
        x.intervalos = DoblesEntrada(intervalos, i);
        s.push_back(std::move(x));
    }
    return DatosOndas(familia, std::move(s), fx::views::TiemposEntrada(registros, 0));
}

int DatosOndas::NumIntervalos() const {
    return series.empty() ? 0 : static_cast<int>(series[0].intervalos.size() / 2);
}

std::vector<std::pair<int, int>> DatosOndas::ColumnasOnda() const {
    std::vector<std::pair<int, int>> c;
    const int n = static_cast<int>(series.size());
    if (familia == FamiliaOndas::Ondas) {
        // Voltage, then current: the columns of the variables there are.
        for (int v = 0; v < std::min(n, 2); ++v)
            for (int p = 0; p < 3; ++p)
                c.push_back({v, p});
    } else if (familia == FamiliaOndas::OndasCorriente) {
        for (int p = 0; p < 3 && n > 0; ++p)
            c.push_back({0, p});
        if (n > 1)
            c.push_back({1, 1}); // the neutral: the second variable's middle block
    }
    return c;
}

std::vector<std::string> DatosOndas::Cabecera(const fx::strings::Table& textos) const {
    std::vector<std::string> t;
    auto unidad = [](std::string c, const std::string& u) { return conUnidad(u) ? c + " (" + u + ")" : c; };
    if (familia == FamiliaOndas::Perturbaciones) {
        t.push_back(textos.text(kTextoMilisegundos));
        for (const SerieOnda& s : series)
            t.push_back(unidad(InteriorNombre(s.nombre), s.unidad));
        return t;
    }
    for (const auto& [v, p] : ColumnasOnda()) {
        std::string c;
        if (familia == FamiliaOndas::OndasCorriente && v == 1)
            c = textos.text(kTextoNeutro) + " ";
        else
            c = textos.text(familia == FamiliaOndas::Ondas && v == 0 ? kTextoTension : kTextoCorriente) + " " +
                textos.text(kTextoFase + p);
        t.push_back(unidad(c, series[v].unidad));
    }
    return t;
}

std::vector<int> DatosOndas::Anchos() const {
    const int n = familia == FamiliaOndas::Perturbaciones ? static_cast<int>(series.size())
                                                          : std::max(0, static_cast<int>(ColumnasOnda().size()) - 1);
    return std::vector<int>(n, n > 0 ? 100 / n : 0);
}

std::string DatosOndas::TituloVentana(const fx::strings::Table& textos) const {
    const std::string lista = textos.text(kTextoLista);
    const std::string primero = series.empty() ? std::string() : series[0].nombre;
    if (familia == FamiliaOndas::Perturbaciones)
        return (series.size() == 1 ? primero : RaizNombre(primero)) + " " + lista;
    return textos.text(familia == FamiliaOndas::Ondas ? kTextoOnda : kTextoOndasCorriente) + " (" +
           InteriorNombre(primero) + ") " + lista;
}

std::vector<FilaIntervalo> DatosOndas::Filas(int c, const fx::strings::Table&) const {
    std::vector<FilaIntervalo> filas;
    if (c < 0 || c >= NumIntervalos())
        return filas;
    const long primero = std::max(0L, PosicionDe(series[0].intervalos[2 * c]));
    const long ultimo = PosicionDe(series[0].intervalos[2 * c + 1]);
    if (ultimo < primero)
        return filas;
    if (familia == FamiliaOndas::Perturbaciones) {
        for (long k = primero; k <= ultimo; ++k) {
            const double t = ValorEn(series[0].tiempos, k);
            FilaIntervalo f{t == kSinDato ? "?" : FormatearValor(t, 1), {}};
            for (const SerieOnda& s : series)
                f.celdas.push_back(FormatearValor(ValorEn(s.valores, k), s.decimales));
            filas.push_back(std::move(f));
        }
        return filas;
    }
    const long n = (ultimo - primero + 1) / 3;
    const std::vector<std::pair<int, int>> columnas = ColumnasOnda();
    for (long j = 0; j < n && !columnas.empty(); ++j) {
        FilaIntervalo f;
        for (size_t k = 0; k < columnas.size(); ++k) {
            const SerieOnda& s = series[columnas[k].first];
            const std::string t = FormatearValor(ValorEn(s.valores, primero + columnas[k].second * n + j), s.decimales);
            if (k == 0)
                f.texto = t;
            else
                f.celdas.push_back(t);
        }
        filas.push_back(std::move(f));
    }
    return filas;
}

} // namespace fx::tables
