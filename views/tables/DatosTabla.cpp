#include "views/tables/DatosTabla.h"

#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"
#include "views/tables/ReglasTabla.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace fx::tables {

using fx::views::Limite;
using fx::views::LimitesDeFronteras;
using fx::views::LimitesPorNivel;
using fx::views::PaginaDeAncla;

namespace {

constexpr int kNombresModo[6] = {50058, 50059, 50060, 50061, 50062, 50064};
constexpr int kTiposModo[6] = {2, 3, 3, 4, -1, -1};

// From the first " (" to the end; empty without one.
std::string cola(const std::string& n) {
    const size_t p = n.find(" (");
    return p == std::string::npos ? std::string() : n.substr(p);
}

bool conUnidad(const std::string& u) { return !u.empty() && u[0] != '?'; }

bool tieneDatos(const std::vector<double>& v, int filas) {
    const int m = std::min<int>(filas, static_cast<int>(v.size()));
    for (int i = 0; i < m; ++i)
        if (v[i] != kSinDato)
            return true;
    return false;
}

std::vector<double> leerValores(TValorMultiple& l, int i, int filas) {
    std::vector<double> v;
    if (i < 0 || i >= l.ObtNumArrays())
        return v;
    l.Posicionar(i);
    int tamanyo = 0, numero = 0;
    const void* p = l.DamePuntero(&tamanyo, &numero);
    const int n = std::min(filas, std::max(numero, 0));
    if (p && l.DameTipo() == TIPO_DOBLE && tamanyo == static_cast<int>(sizeof(double))) {
        v.resize(std::min<size_t>(n, l.DameBytes() / sizeof(double)));
        std::memcpy(v.data(), p, v.size() * sizeof(double));
        return v;
    }
    v.resize(n);
    for (int k = 0; k < n; ++k)
        v[k] = l.DameDouble(k);
    return v;
}

int decimalesDe(TValorMultiple& l, int i) {
    if (i < 0 || i >= l.ObtNumArrays())
        return 0;
    l.Posicionar(i);
    if (l.DameNumero() < 1)
        return 0;
    const double d = l.DameDouble(0);
    return std::isfinite(d) && std::fabs(d) < 1e6 ? static_cast<int>(d) : 0;
}

bool enOrdenCreciente(const std::vector<TTiempo>& t) {
    for (size_t k = 1; k < t.size(); ++k)
        if (t[k] < t[k - 1])
            return false;
    return true;
}

} // namespace

DatosTabla::DatosTabla(ReglaColumnas regla_, std::vector<TTiempo> sellos_, std::vector<SerieTabla> series_,
                       std::vector<TTiempo> fronteras_, int segundos_, bool diaAnterior_)
    : regla(regla_), sellos(std::move(sellos_)), series(std::move(series_)), fronteras(std::move(fronteras_)),
      segundos(segundos_), diaAnterior(diaAnterior_) {
    enOrden = enOrdenCreciente(sellos);
    for (int i = 0; i < static_cast<int>(series.size()); ++i)
        if (regla != ReglaColumnas::Medida || tieneDatos(series[i].valores, NumFilas()))
            columnas.push_back(i);
    if (regla == ReglaColumnas::Medida) {
        mismoInterior = true;
        const std::string primero = series.empty() ? std::string() : InteriorNombre(series[0].nombre);
        for (int c : columnas)
            if (InteriorNombre(series[c].nombre) != primero)
                mismoInterior = false;
    }
    paginas = LimitesDeFronteras(sellos.data(), NumFilas(), fronteras.data(), static_cast<int>(fronteras.size()));
    if (paginas.size() < 2)
        paginas.clear();
    modo = 5;
}

DatosTabla DatosTabla::DeListas(ReglaColumnas regla, TValorMultiple& tiempos, TValorMultiple& valores,
                                TValorMultiple& unidades, TValorMultiple& nombres, TValorMultiple& decimales,
                                TValorMultiple& intervalos, int filas, int segundos, bool diaAnterior) {
    std::vector<TTiempo> sellos = fx::views::TiemposEntrada(tiempos, 0);
    if (filas >= 0 && filas < static_cast<int>(sellos.size()))
        sellos.resize(filas);
    std::vector<SerieTabla> series;
    for (int i = 0; i < valores.ObtNumArrays(); ++i) {
        SerieTabla s;
        s.nombre = fx::views::TextoEntrada(nombres, i);
        s.unidad = fx::views::TextoEntrada(unidades, i);
        s.decimales = decimalesDe(decimales, i);
        s.valores = leerValores(valores, i, static_cast<int>(sellos.size()));
        series.push_back(std::move(s));
    }
    return DatosTabla(regla, std::move(sellos), std::move(series), fx::views::TiemposEntrada(intervalos, 0), segundos,
                      diaAnterior);
}

std::vector<std::string> DatosTabla::TitulosColumnas() const {
    std::vector<std::string> nombres, unidades;
    for (int c : columnas) {
        nombres.push_back(series[c].nombre);
        unidades.push_back(regla == ReglaColumnas::FactorPotencia ? std::string() : series[c].unidad);
    }
    if (regla != ReglaColumnas::Medida)
        return fx::tables::TitulosColumnas(nombres, unidades);
    std::vector<std::string> t;
    for (size_t k = 0; k < nombres.size(); ++k) {
        std::string c = mismoInterior ? RaizNombre(nombres[k]) : nombres[k];
        if (conUnidad(unidades[k]))
            c += " (" + unidades[k] + ")";
        t.push_back(c);
    }
    return t;
}

std::string DatosTabla::TituloVentana(const std::string& palabra, const std::string& lista) const {
    if (regla != ReglaColumnas::Medida) {
        std::vector<std::string> nombres;
        for (int c : columnas)
            nombres.push_back(series[c].nombre);
        return fx::tables::TituloVentana(nombres, lista);
    }
    if (!mismoInterior)
        return lista;
    return palabra + (series.empty() ? std::string() : cola(series[0].nombre)) + " " + lista;
}

std::vector<int> DatosTabla::Anchos() const {
    const int n = static_cast<int>(columnas.size());
    return std::vector<int>(n, n > 0 ? 100 / n : 0);
}

int DatosTabla::Acotar(int pagina) const { return std::clamp(pagina, 0, NumPaginas() - 1); }

Limite DatosTabla::LimitesPagina(int pagina) const {
    if (sellos.empty())
        return {-1, -1};
    if (paginas.empty())
        return {0, NumFilas() - 1};
    return paginas[Acotar(pagina)];
}

int DatosTabla::Agrupar(int modo_, int actual) {
    const Limite antes = LimitesPagina(actual);
    modo = modo_;
    paginas.clear();
    if (sellos.empty())
        return 0;
    const int n = NumFilas();
    if (modo >= 0 && modo <= 3)
        paginas = LimitesPorNivel(sellos.data(), n, modo);
    else if (modo == 5)
        paginas = LimitesDeFronteras(sellos.data(), n, fronteras.data(), static_cast<int>(fronteras.size()));
    if (paginas.size() < 2) {
        paginas.clear();
        return 0;
    }
    return PaginaDeAncla(sellos.data(), n, paginas, modo, sellos[antes.primero]);
}

std::string DatosTabla::Subtitulo(int pagina, const fx::strings::Table& textos, bool tipoDelModo) const {
    const int m = modo >= 0 && modo <= 5 ? modo : 4;
    const std::string nombre = textos.text(kNombresModo[m]);
    if (sellos.empty())
        return nombre;
    const int paginasTotal = NumPaginas();
    const Limite l = LimitesPagina(pagina);
    if (paginasTotal <= 1) {
        const int tipo = tipoDelModo ? kTiposModo[m] : -1;
        return nombre + " " + TextoIntervalo(sellos.front(), tipo, true, 0, false, textos) + " - " +
               TextoIntervalo(sellos.back(), tipo, true, 0, false, textos);
    }
    char cabeza[32];
    std::snprintf(cabeza, sizeof cabeza, " (%d/%d) ", Acotar(pagina) + 1, paginasTotal);
    std::string s = nombre + cabeza + TextoIntervalo(sellos[l.primero], kTiposModo[m], true, 0, false, textos);
    if (m == 5)
        s += " - " + TextoIntervalo(sellos[l.ultimo], kTiposModo[m], true, 0, false, textos);
    return s;
}

int DatosTabla::ContarFilas(int pagina) {
    desde = 0;
    cuenta = 0;
    indices.clear();
    const Limite l = LimitesPagina(pagina);
    if (l.primero < 0)
        return 0;
    const TTiempo inicio = sellos[l.primero], fin = sellos[l.ultimo];
    if (enOrden) {
        desde = static_cast<int>(std::lower_bound(sellos.begin(), sellos.end(), inicio) - sellos.begin());
        const int hasta = static_cast<int>(std::upper_bound(sellos.begin(), sellos.end(), fin) - sellos.begin());
        cuenta = std::max(0, hasta - desde);
        return cuenta;
    }
    for (int i = 0; i < NumFilas(); ++i)
        if (!(sellos[i] < inicio) && !(fin < sellos[i]))
            indices.push_back(i);
    cuenta = static_cast<int>(indices.size());
    return cuenta;
}

int DatosTabla::Punto(int r) const {
    if (r < 0 || r >= cuenta)
        return -1;
    return enOrden ? desde + r : indices[r];
}

bool DatosTabla::Fila(int r, std::string& texto, std::vector<std::string>& celdas,
                      const fx::strings::Table& textos) const {
    const int p = Punto(r);
    if (p < 0)
        return false;
    texto = TextoIntervalo(sellos[p], -1, false, segundos, diaAnterior, textos);
    celdas.clear();
    for (int c : columnas) {
        const SerieTabla& s = series[c];
        celdas.push_back(p < static_cast<int>(s.valores.size()) ? FormatearValor(s.valores[p], s.decimales) : "?");
    }
    return true;
}

} // namespace fx::tables
