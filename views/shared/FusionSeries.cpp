#include "views/shared/FusionSeries.h"

#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <span>
#include <utility>
#include <vector>

namespace {

// The stamps of array i of a list (empty when the list, the array or its stamps are missing).
std::vector<TTiempo> leerTiempos(TValorMultiple* lista, int i) {
    std::vector<TTiempo> t;
    if (!lista || i < 0 || i >= lista->ObtNumArrays())
        return t;
    lista->Posicionar(i);
    int tamanyo = 0, numero = 0;
    const auto* datos = static_cast<const unsigned char*>(lista->DamePuntero(&tamanyo, &numero));
    if (!datos || tamanyo != static_cast<int>(sizeof(TTiempo)) || numero <= 0)
        return t;
    const std::size_t n = std::min<std::size_t>(numero, lista->DameBytes() / sizeof(TTiempo));
    t.resize(n);
    std::memcpy(t.data(), datos, n * sizeof(TTiempo));
    return t;
}

// The values of array i, each read as a double; missing ones (a shorter values array) read as no data.
std::vector<double> leerValores(TValorMultiple* lista, int i, std::size_t n) {
    std::vector<double> v(n, kSinDato);
    if (!lista || i >= lista->ObtNumArrays())
        return v;
    lista->Posicionar(i);
    int tamanyo = 0, numero = 0;
    const void* datos = lista->DamePuntero(&tamanyo, &numero);
    const std::size_t presentes = std::min<std::size_t>(n, numero > 0 ? numero : 0);
    if (datos && lista->DameTipo() == TIPO_DOBLE && tamanyo == static_cast<int>(sizeof(double))) {
        const std::size_t m = std::min(presentes, lista->DameBytes() / sizeof(double));
        std::memcpy(v.data(), datos, m * sizeof(double));
        return v;
    }
    for (std::size_t k = 0; k < presentes; ++k)
        v[k] = lista->DameDouble(static_cast<int>(k));
    return v;
}

struct Frontera {
    int array = -1;
    int posicion = -1;
    bool paridadesDistintas = false;
};

struct MenorTiempo {
    bool operator()(const TTiempo& a, const TTiempo& b) const { return a < b; }
};

using Tiempos = std::span<const TTiempo>;

bool ordenados(Tiempos t) {
    for (std::size_t k = 1; k < t.size(); ++k)
        if (t[k] < t[k - 1])
            return false;
    return true;
}

// The rows of the merge, every series' row values (and flags, when given) and the merged boundaries.
struct Filas {
    std::vector<TTiempo> filas;
    std::vector<std::vector<double>> salida;
    std::vector<std::vector<uint8_t>> marcasSalida;
    std::vector<TTiempo> fusionadas;
    // Series of one time axis: the rows are the input's own, left out of `filas` and `salida`.
    bool unEje = false;
};

Filas fusionar(const std::vector<Tiempos>& entrada, const std::vector<std::vector<double>>& valoresEntrada,
               const std::vector<std::vector<uint8_t>>* marcasEntrada, TValorMultiple* intervalos) {
    const int n = static_cast<int>(entrada.size());
    std::vector<bool> enOrden(n);
    for (int i = 0; i < n; ++i)
        enOrden[i] = ordenados(entrada[i]);
    Filas r;
    std::vector<TTiempo>& filas = r.filas;
    std::vector<std::vector<double>>& salida = r.salida;
    std::vector<TTiempo>& fusionadas = r.fusionadas;
    // Every boundary stamp: its last match in array-then-position order, and whether matches of both parities
    // exist (then the stamp is no boundary).
    std::map<TTiempo, Frontera, MenorTiempo> fronteras;
    const int numIntervalos = intervalos ? intervalos->ObtNumArrays() : 0;
    for (int a = 0; a < numIntervalos; ++a) {
        const std::vector<TTiempo> b = leerTiempos(intervalos, a);
        for (std::size_t p = 0; p < b.size(); ++p) {
            Frontera& f = fronteras[b[p]];
            if (f.array >= 0 && (f.posicion & 1) != static_cast<int>(p & 1))
                f.paridadesDistintas = true;
            f.array = a;
            f.posicion = static_cast<int>(p);
        }
    }

    int anterior = -1;
    // The merged boundaries at row stamp t, the rows in time order.
    auto frontera = [&](const TTiempo& t) {
        auto f = fronteras.find(t);
        if (f == fronteras.end() || f->second.paridadesDistintas)
            return;
        const int a = f->second.array;
        if (anterior >= 0 && a != anterior) {
            if (f->second.posicion % 2 == 0) {
                // Close the previous series' interval at its last record before this begin.
                const Tiempos prev = anterior < n ? entrada[anterior] : Tiempos();
                std::size_t k;
                if (anterior < n && enOrden[anterior])
                    k = std::lower_bound(prev.begin(), prev.end(), t) - prev.begin();
                else
                    for (k = 0; k < prev.size() && prev[k] < t; ++k) {
                    }
                if (k < prev.size()) {
                    const TTiempo& cierre = prev[k == 0 ? 0 : k - 1];
                    if (fusionadas.empty() || !(cierre == fusionadas.back()))
                        fusionadas.push_back(cierre);
                }
            } else if (!fusionadas.empty()) {
                // Open an interval at the last series' first record after the last boundary.
                const Tiempos ult = entrada[n - 1];
                const TTiempo& limite = fusionadas.back();
                std::size_t siguiente = 0; // one past the last stamp not later than the limit; 0: none
                if (enOrden[n - 1])
                    siguiente = std::upper_bound(ult.begin(), ult.end(), limite) - ult.begin();
                else
                    for (std::size_t k = ult.size(); k-- > 0;)
                        if (ult[k] <= limite) {
                            siguiente = k + 1;
                            break;
                        }
                if (siguiente > 0 && siguiente < ult.size())
                    fusionadas.push_back(ult[siguiente]);
            }
        }
        fusionadas.push_back(t);
        anterior = a;
    };

    // Series of one time axis (the same stamps, each later than the one before, as the series of one file): each
    // row is a record of every series, in their own order.
    bool unEje = n > 0;
    for (int i = 0; i < n && unEje; ++i)
        unEje = entrada[i].size() == entrada[0].size() &&
                (i == 0 || entrada[i].data() == entrada[0].data() ||
                 std::equal(entrada[i].begin(), entrada[i].end(), entrada[0].begin()));
    for (std::size_t k = 1; unEje && k < entrada[0].size(); ++k)
        unEje = entrada[0][k - 1] < entrada[0][k];
    if (unEje) {
        r.unEje = true;
        if (marcasEntrada) {
            r.marcasSalida = *marcasEntrada;
            for (auto& m : r.marcasSalida)
                m.resize(entrada[0].size(), 0);
        }
        // The rows rise strictly: the boundaries that are rows, in their order, are the rows that are
        // boundaries, in theirs.
        for (const auto& [t, f] : fronteras)
            if (std::binary_search(entrada[0].begin(), entrada[0].end(), t, MenorTiempo()))
                frontera(t);
        return r;
    }

    // The next record of every series in a heap: the earliest stamp first (ties in series order, which does
    // not change a row since every series gives its own value).
    using Cabeza = std::pair<TTiempo, int>;
    auto despues = [](const Cabeza& x, const Cabeza& y) {
        if (y.first < x.first)
            return true;
        if (x.first < y.first)
            return false;
        return x.second > y.second;
    };
    std::priority_queue<Cabeza, std::vector<Cabeza>, decltype(despues)> cola(despues);
    std::vector<std::size_t> posicion(n, 0);
    std::size_t total = 0;
    for (int i = 0; i < n; ++i) {
        total += entrada[i].size();
        if (!entrada[i].empty())
            cola.emplace(entrada[i][0], i);
    }

    filas.reserve(total);
    salida.resize(n);
    if (marcasEntrada)
        r.marcasSalida.resize(n);
    std::vector<int> marcadas;

    while (!cola.empty()) {
        const TTiempo t = cola.top().first;
        marcadas.clear();
        while (!cola.empty() && cola.top().first == t) {
            marcadas.push_back(cola.top().second);
            cola.pop();
        }
        const std::size_t fila = filas.size();
        for (int i = 0; i < n; ++i)
            salida[i].push_back(kSinDato);
        if (marcasEntrada)
            for (int i = 0; i < n; ++i)
                r.marcasSalida[i].push_back(0);
        for (int i : marcadas) {
            salida[i][fila] = valoresEntrada[i][posicion[i]];
            if (marcasEntrada && posicion[i] < (*marcasEntrada)[i].size())
                r.marcasSalida[i][fila] = (*marcasEntrada)[i][posicion[i]];
            if (++posicion[i] < entrada[i].size())
                cola.emplace(entrada[i][posicion[i]], i);
        }
        filas.push_back(t);
        frontera(t);
    }

    return r;
}

// Whether the list holds `arrays` arrays of `numero` elements of that type and size each, every byte of them.
bool tal(TValorMultiple* lista, int arrays, int numero, int tipo, std::size_t tamanyo) {
    if (lista->ObtNumArrays() != arrays)
        return false;
    for (int i = 0; i < arrays; ++i) {
        lista->Posicionar(i);
        int t = 0, m = 0;
        if (!lista->DamePuntero(&t, &m) || lista->DameTipo() != tipo || t != static_cast<int>(tamanyo) ||
            m != numero || lista->DameBytes() / tamanyo < static_cast<std::size_t>(numero))
            return false;
    }
    return true;
}

std::vector<Tiempos> vistas(const std::vector<std::vector<TTiempo>>& entrada) {
    return std::vector<Tiempos>(entrada.begin(), entrada.end());
}

// The stamps of array i read in place; nullopt when they cannot be (no stamps, or bytes not aligned as stamps).
std::optional<Tiempos> tiemposEnSitio(TValorMultiple* lista, int i) {
    lista->Posicionar(i);
    int tamanyo = 0, numero = 0;
    const void* datos = lista->DamePuntero(&tamanyo, &numero);
    if (!datos || lista->DameTipo() != TIPO_TIEMPO || tamanyo != static_cast<int>(sizeof(TTiempo)) || numero <= 0 ||
        reinterpret_cast<uintptr_t>(datos) % alignof(TTiempo) != 0 ||
        lista->DameBytes() / sizeof(TTiempo) < static_cast<std::size_t>(numero))
        return std::nullopt;
    return Tiempos(static_cast<const TTiempo*>(datos), static_cast<std::size_t>(numero));
}

// Series of one file (the same stamps byte for byte, their values doubles, one a stamp): the rows are theirs
// as they stand, so the stamps are read in place and only the boundaries are merged; nullopt for any other.
std::optional<int> filasDeUnEje(TValorMultiple* tiempos, TValorMultiple* valores, TValorMultiple* intervalos) {
    const int n = valores->ObtNumArrays();
    if (tiempos->ObtNumArrays() != n)
        return std::nullopt;
    std::vector<Tiempos> entrada;
    for (int i = 0; i < n; ++i) {
        const std::optional<Tiempos> t = tiemposEnSitio(tiempos, i);
        if (!t || t->size() != (entrada.empty() ? t->size() : entrada[0].size()) ||
            (!entrada.empty() && t->data() != entrada[0].data() &&
             std::memcmp(t->data(), entrada[0].data(), t->size_bytes()) != 0))
            return std::nullopt;
        entrada.push_back(*t);
    }
    const int filas = static_cast<int>(entrada[0].size());
    if (!tal(valores, n, filas, TIPO_DOBLE, sizeof(double)))
        return std::nullopt;
    const Filas r = fusionar(entrada, {}, nullptr, intervalos);
    if (!r.unEje)
        return std::nullopt;
    if (intervalos) {
        intervalos->DeleteAll();
        for (int i = 0; i < n; ++i)
            intervalos->EntrarValor(r.fusionadas.data(), sizeof(TTiempo), static_cast<int>(r.fusionadas.size()),
                                    TIPO_TIEMPO);
    }
    return filas;
}

} // namespace

int FusionarSeries(TValorMultiple* tiempos, TValorMultiple* valores, TValorMultiple* intervalos) {
    return FusionarSeries(tiempos, valores, intervalos, nullptr);
}

std::vector<uint8_t> MarcasEntrada(TValorMultiple* lista, int i, std::size_t n) {
    std::vector<uint8_t> m;
    if (!lista || i < 0 || i >= lista->ObtNumArrays())
        return m;
    lista->Posicionar(i);
    int tamanyo = 0, numero = 0;
    const void* datos = lista->DamePuntero(&tamanyo, &numero);
    const std::size_t presentes = std::min<std::size_t>(n, numero > 0 ? numero : 0);
    if (datos && tamanyo == 1) {
        m.resize(std::min(presentes, lista->DameBytes()));
        std::memcpy(m.data(), datos, m.size());
        return m;
    }
    for (std::size_t k = 0; k < presentes; ++k) {
        const double d = lista->DameDouble(static_cast<int>(k));
        m.push_back(d >= 0 && d <= 255 ? static_cast<uint8_t>(d) : 0);
    }
    return m;
}

int FusionarSeries(TValorMultiple* tiempos, TValorMultiple* valores, TValorMultiple* intervalos,
                   TValorMultiple* marcas) {
    const int n = valores && tiempos ? valores->ObtNumArrays() : 0;
    if (n < 2) {
        if (!tiempos || tiempos->ObtNumArrays() < 1)
            return 0;
        tiempos->Posicionar(0);
        return std::max(tiempos->DameNumero(), 0);
    }

    if (!marcas)
        if (const std::optional<int> filas = filasDeUnEje(tiempos, valores, intervalos))
            return *filas;
    std::vector<std::vector<TTiempo>> entrada(n);
    for (int i = 0; i < n; ++i)
        entrada[i] = leerTiempos(tiempos, i);
    std::vector<std::vector<double>> valoresEntrada(n);
    for (int i = 0; i < n; ++i)
        valoresEntrada[i] = leerValores(valores, i, entrada[i].size());
    std::vector<std::vector<uint8_t>> marcasEntrada;
    if (marcas)
        for (int i = 0; i < n; ++i)
            marcasEntrada.push_back(MarcasEntrada(marcas, i, entrada[i].size()));
    const Filas r = fusionar(vistas(entrada), valoresEntrada, marcas ? &marcasEntrada : nullptr, intervalos);
    const std::vector<TTiempo>& filas = r.unEje ? entrada[0] : r.filas;
    const std::vector<std::vector<double>>& salida = r.unEje ? valoresEntrada : r.salida;
    const std::vector<TTiempo>& fusionadas = r.fusionadas;

    const int filasTotal = static_cast<int>(filas.size());
    // Lists that already hold the rows as they would be written again are left as they are: a year of
    // one file's series is not copied once more.
    if (!(r.unEje && tal(tiempos, n, filasTotal, TIPO_TIEMPO, sizeof(TTiempo)))) {
        tiempos->DeleteAll();
        for (int i = 0; i < n; ++i)
            tiempos->EntrarValor(filas.data(), sizeof(TTiempo), filasTotal, TIPO_TIEMPO);
    }
    if (!(r.unEje && tal(valores, n, filasTotal, TIPO_DOBLE, sizeof(double)))) {
        valores->DeleteAll();
        for (int i = 0; i < n; ++i)
            valores->EntrarValor(salida[i].data(), sizeof(double), filasTotal, TIPO_DOBLE);
    }
    if (marcas) {
        marcas->DeleteAll();
        for (int i = 0; i < n; ++i)
            marcas->EntrarValor(r.marcasSalida[i].data(), 1, filasTotal, TIPO_BYTE);
    }
    if (intervalos) {
        intervalos->DeleteAll();
        for (int i = 0; i < n; ++i)
            intervalos->EntrarValor(fusionadas.data(), sizeof(TTiempo), static_cast<int>(fusionadas.size()),
                                    TIPO_TIEMPO);
    }
    return filasTotal;
}

int FusionarSeries(std::vector<SerieFusion>& series) {
    if (series.size() < 2)
        return series.empty() ? 0 : static_cast<int>(series[0].tiempos.size());
    const std::size_t n = series.size();
    std::vector<std::vector<TTiempo>> entrada(n);
    std::vector<std::vector<double>> valoresEntrada(n);
    std::vector<std::vector<uint8_t>> marcasEntrada(n);
    for (std::size_t i = 0; i < n; ++i) {
        entrada[i] = std::move(series[i].tiempos);
        valoresEntrada[i] = std::move(series[i].valores);
        valoresEntrada[i].resize(entrada[i].size(), kSinDato);
        marcasEntrada[i] = std::move(series[i].marcas);
    }
    Filas r = fusionar(vistas(entrada), valoresEntrada, &marcasEntrada, nullptr);
    const std::size_t filas = r.unEje ? entrada[0].size() : r.filas.size();
    if (r.unEje)
        r.salida = std::move(valoresEntrada);
    for (std::size_t i = 0; i < n; ++i) {
        series[i].tiempos = r.unEje ? std::move(entrada[i]) : r.filas;
        series[i].valores = std::move(r.salida[i]);
        series[i].marcas = std::move(r.marcasSalida[i]);
    }
    return static_cast<int>(filas);
}
