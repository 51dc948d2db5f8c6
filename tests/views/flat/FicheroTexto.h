/*
 * Serves export tables from a flat list of columns, each identified by its pair p, q; a table is
 * only a list of such pairs. Tests add tables with tabla() and fill the stamps, header and flags
 * directly. Queries about the file are answered first, and those about a column go through
 * buscar(). Where a query may ask for part of the records, the requested start and count are cut
 * to what exists, and sinTramos turns this off so that the full data comes back. ListaTexto hands
 * such drivers out by position, and two helpers build expected text and stamp lists.
 */
#pragma once
// A file driver for the text export tests: export tables of columns (600-606), their values, ranges,
// definitions and labels, the record stamps, flags and header, and the standard-table translation (10022);
// and a driver list over such drivers (306). Like the STD driver it answers a range of records (two further
// parameters of 604, 605 and of 10002 for page -1, the two of 10020), unless `sinTramos`, as the drivers of other
// formats, which answer whole.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fxtest {

// One column and its answers. The pair p, q must be unique in the driver, because the search stops
// at the first match.
struct ColumnaTexto {
    int p = 0;
    int q = 0;
    std::string nombre;
    int tipo = 1; // 606
    std::vector<double> valores;
    std::string texto;                 // a text column (604 answers a text)
    // Each pair holds the first and last value position of a record, both included: 0, 2, 3, 5
    // gives record 0 the values 0 to 2 and record 1 the values 3 to 5.
    std::vector<double> rangos;        // 605 pairs; empty: two stamps (a plain variable)
    int decimales = 1;
    std::vector<int32_t> definicion = std::vector<int32_t>(13, 0);
    std::vector<std::vector<double>> etiquetas; // 10015
    std::vector<TTiempo> tiempos;               // 10002 of the column (events)
    bool sinRangos = false;                     // 605 answers nothing
};

class FicheroTexto : public DrivFlexBasico {
public:
    explicit FicheroTexto(std::string alias, int tipo = 13) {
        SetAlias(alias.c_str());
        TipoObjeto = tipo;
        for (int c : {600, 601, 602, 603, 604, 605, 606, 10001, 10002, 10003, 10013, 10015, 10019, 10020, 10021, 10022}) {
            EntrarServicio(c, "", "", 1, 1);
            for (const char* n : {"a", "b", "c"}) EntrarParametro(c, n, "", 0, 1);
        }
    }
    // A table of the given columns (added to `columnas`).
    void tabla(const std::string& nombre, std::vector<ColumnaTexto> cs) {
        std::vector<int32_t> pares;
        for (ColumnaTexto& c : cs) {
            pares.push_back(c.p);
            pares.push_back(c.q);
            columnas.push_back(std::move(c));
        }
        tablas.push_back(pares);
        nombres.push_back(nombre);
    }

    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        // A parameter that was not given reads as -1, which query 10002 also takes as the page of
        // the record stamps.
        const auto e = [&](int i) { return (*c)[i] ? static_cast<int>((*c)[i]->DameDouble(0)) : -1; };
        llamadas.push_back(codigo);
        switch (codigo) {
        case 601: {
            const int32_t n = static_cast<int32_t>(tablas.size());
            r->EntrarValor(&n, 4, 1, TIPO_ENTERO);
            return 0;
        }
        case 600:
            // A table number out of range gives an empty answer here, while the name query below
            // throws on it.
            if (e(0) >= 0 && e(0) < static_cast<int>(tablas.size()))
                r->EntrarValor(tablas[e(0)].data(), 4, static_cast<int>(tablas[e(0)].size()), TIPO_ENTERO);
            return 0;
        case 602:
            texto(r, nombres.at(e(0)));
            return 0;
        case 10002:
            // Exactly four parameters mean a part is wanted; with any other number the whole axis
            // is returned.
            if (e(0) == -1 && c->NumParametros() == 4 && !sinTramos) {
                const auto [a, n] = tramo(c, tiempos.size());
                if (n > 0) r->EntrarValor(tiempos.data() + a, 14, static_cast<int>(n), TIPO_TIEMPO);
            } else if (e(0) == -1) {
                r->EntrarValor(tiempos.data(), 14, static_cast<int>(tiempos.size()), TIPO_TIEMPO);
            } else if (const ColumnaTexto* x = buscar(e(0), e(1))) {
                // Any other page means a column with stamps of its own.
                r->EntrarValor(x->tiempos.data(), 14, static_cast<int>(x->tiempos.size()), TIPO_TIEMPO);
            }
            return 0;
        case 10019:
            for (const std::string& s : cabecera) r->EntrarValor(s.data(), 1, static_cast<int>(s.size()), TIPO_TEXTO);
            return 0;
        case 10020:
            if (c->NumParametros() == 2 && !sinTramos) {
                const auto p = [&](int i) { return static_cast<int64_t>((*c)[i]->DameDouble(0)); };
                // Start and count are parameters 0 and 1 here, so tramo() does not fit. With 100
                // bytes, a start of 90 and a count of 20 give the last 10.
                const size_t a = std::min(info.size(), static_cast<size_t>(std::max<int64_t>(p(0), 0)));
                const size_t n = std::min(info.size() - a, static_cast<size_t>(std::max<int64_t>(p(1), 0)));
                if (n > 0) r->EntrarValor(info.data() + a, 1, static_cast<int>(n), TIPO_BYTE);
            } else {
                r->EntrarValor(info.data(), 1, static_cast<int>(info.size()), TIPO_BYTE);
            }
            return 0;
        case 10022: {
            const auto it = transformar.find({e(0), e(1)});
            // A pair without a translation is answered with -1, -1.
            int32_t par[2] = {-1, -1};
            if (it != transformar.end()) {
                par[0] = it->second.first;
                par[1] = it->second.second;
            }
            r->EntrarValor(par, 4, 2, TIPO_ENTERO);
            return 0;
        }
        default:
            break;
        }
        // Queries 603 and 606 carry the table number first, so their column pair sits one
        // parameter later than in the others.
        const bool conTabla = codigo == 603 || codigo == 606;
        const ColumnaTexto* x = conTabla ? buscar(e(1), e(2)) : buscar(e(0), e(1));
        if (!x) return 0;
        switch (codigo) {
        case 603: texto(r, x->nombre); break;
        case 606: r->EntrarValor(&x->tipo, 4, 1, TIPO_ENTERO); break;
        case 604:
            // A text is returned whole even when a part was asked for.
            if (!x->texto.empty()) {
                texto(r, x->texto);
            } else if (c->NumParametros() == 4 && !sinTramos && x->rangos.empty()) {
                const auto [a, n] = tramo(c, x->valores.size());
                if (n > 0) r->EntrarValor(x->valores.data() + a, 8, static_cast<int>(n), 0x7000);
            } else if (c->NumParametros() == 4 && !sinTramos) {
                // The values the ranges of those records name.
                const auto [a, n] = tramo(c, x->rangos.size() / 2);
                if (n > 0) {
                    // Taking the ranges 0, 2, 3, 5 and asking for one record from record 1, desde
                    // is 3 and hasta is 5 + 1 = 6, which gives values 3 to 5. The values between
                    // the first and last range go out as one run.
                    const auto desde = static_cast<size_t>(x->rangos[2 * a]);
                    const auto hasta = std::min(x->valores.size(), static_cast<size_t>(x->rangos[2 * (a + n) - 1]) + 1);
                    // Ranges may point past the values held; then there is nothing to send, and
                    // the subtraction below must not wrap around.
                    if (hasta > desde)
                        r->EntrarValor(x->valores.data() + desde, 8, static_cast<int>(hasta - desde), 0x7000);
                }
            } else {
                r->EntrarValor(x->valores.data(), 8, static_cast<int>(x->valores.size()), 0x7000);
            }
            break;
        case 10001: r->EntrarValor(x->valores.data(), 8, static_cast<int>(x->valores.size()), 0x7000); break;
        case 605:
            if (x->sinRangos) break;
            if (x->rangos.empty()) {
                // Without ranges the answer changes its type: two stamps, the first and last of
                // the axis, or two default ones when the axis is empty.
                const TTiempo dos[2] = {tiempos.empty() ? TTiempo() : tiempos.front(),
                                        tiempos.empty() ? TTiempo() : tiempos.back()};
                r->EntrarValor(dos, 14, 2, TIPO_TIEMPO);
            } else if (c->NumParametros() == 4 && !sinTramos) {
                const auto [a, n] = tramo(c, x->rangos.size() / 2);
                // A record takes two numbers, so both the offset and the count are doubled.
                if (n > 0) r->EntrarValor(x->rangos.data() + 2 * a, 8, static_cast<int>(2 * n), 0x7000);
            } else {
                r->EntrarValor(x->rangos.data(), 8, static_cast<int>(x->rangos.size()), 0x7000);
            }
            break;
        case 10013: r->EntrarValor(x->definicion.data(), 4, static_cast<int>(x->definicion.size()), TIPO_ENTERO); break;
        case 10015:
            for (const auto& v : x->etiquetas) r->EntrarValor(v.data(), 8, static_cast<int>(v.size()), 0x7000);
            break;
        case 10021: r->EntrarValor(&x->decimales, 4, 1, TIPO_ENTERO); break;
        default: break;
        }
        return 0;
    }

    std::vector<std::vector<int32_t>> tablas;
    std::vector<std::string> nombres;
    std::vector<ColumnaTexto> columnas;
    std::vector<TTiempo> tiempos;
    std::vector<std::string> cabecera; // name, value, name, value ...
    std::vector<uint8_t> info;
    std::map<std::pair<int, int>, std::pair<int, int>> transformar;
    std::vector<int> llamadas;
    bool sinTramos = false;

private:
    // Parameters 2 and 3 as the part [a, a + n) of `total` elements.
    static std::pair<size_t, size_t> tramo(Comando* c, size_t total) {
        const auto p = [&](int i) { return static_cast<int64_t>((*c)[i]->DameDouble(0)); };
        const size_t a = std::min(total, static_cast<size_t>(std::max<int64_t>(p(2), 0)));
        return {a, std::min(total - a, static_cast<size_t>(std::max<int64_t>(p(3), 0)))};
    }
    static void texto(TValorMultiple* r, const std::string& s) {
        r->EntrarValor(s.c_str(), 1, static_cast<int>(s.size()) + 1, TIPO_TEXTO);
    }
    // The pointer leads into columnas and is valid only until the vector changes, for example
    // through tabla().
    const ColumnaTexto* buscar(int p, int q) const {
        for (const ColumnaTexto& c : columnas)
            if (c.p == p && c.q == q) return &c;
        return nullptr;
    }
};

// The driver list: 308 answers the number of files, 306 the driver at a position with a reference for the caller.
class ListaTexto : public DrivFlexBasico {
public:
    ListaTexto() {
        EntrarServicio(306, "", "", 1, 1);
        EntrarParametro(306, "Posicion", "", 0, 0);
        EntrarServicio(308, "", "", 1, 1);
    }
    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        if (codigo == 308) {
            const int32_t n = static_cast<int32_t>(drivers.size());
            r->EntrarValor(&n, 4, 1, TIPO_ENTERO);
            return 0;
        }
        const int i = static_cast<int>((*c)[0]->DameDouble(0));
        // The handle stays 0 for a position out of range or one without a driver.
        int32_t h = 0;
        if (codigo == 306 && i >= 0 && i < static_cast<int>(drivers.size()) && drivers[i]) {
            // The added reference belongs to the caller, who has to release it; the list itself
            // keeps none.
            drivers[i]->IncRef();
            h = drivers[i]->handle();
        }
        r->EntrarValor(&h, 4, 1, TIPO_OBJETO);
        return 0;
    }
    std::vector<DrivFlex*> drivers; // not owned; null: a position without driver
};

// A text with every LF as CR LF, as the export writes its lines.
inline std::string crlf(const std::string& lf) {
    // A CR already in the text is kept, so the input must have bare LF line ends: CR LF would
    // become CR CR LF.
    std::string s;
    for (char c : lf) {
        if (c == '\n') s += '\r';
        s += c;
    }
    return s;
}

// Starts with desde itself: 3 stamps at 15 minutes from 00:00 are 00:00, 00:15 and 00:30.
inline std::vector<TTiempo> cadaMinutos(TTiempo desde, int minutos, int n) {
    std::vector<TTiempo> t;
    for (int i = 0; i < n; ++i) {
        t.push_back(desde);
        desde.SumarMinutos(minutos);
    }
    return t;
}

} // namespace fxtest
