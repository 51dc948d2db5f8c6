/*
 * Plays a file whose data tables are plain nested structures: tables hold groups, and groups hold
 * cells found by column and row. A test fills the public members, hands the driver to the code
 * under test and can then read in llamadas which queries were made. Queries about the whole file
 * or a table are answered first; the remaining codes go on to a group and, from 206 up, to one
 * cell of it.
 */
#pragma once
// A file driver for the data-table tests: tables of groups of cells (201-210, 10023), the file's definition,
// stamps, intervals (10013, 10002, 10014) and header (10019). Every command it answers is logged.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace fxtest {

// One cell's answers: 206 gives the label, 207 the characteristics, 208 the series, 209 the unit
// and 210 the decimals.
struct CeldaFalsa {
    std::string etiqueta;
    std::vector<int32_t> caracteristicas{0, 0, 0};
    std::string unidad;
    int decimales = 0;
    std::vector<double> numeros;
    std::string texto; // a text series (208 answers a text)
};

struct GrupoFalso {
    // Row and column-width lists are answered as they stand and are not checked against celdas, so
    // a test must keep them consistent.
    std::vector<int32_t> filas;  // 205
    std::vector<int32_t> anchos; // 204
    // A sparse map: a position without an entry is a cell with no answer.
    std::map<std::pair<int, int>, CeldaFalsa> celdas; // (column, row)
};

struct TablaFalsa {
    std::string nombre;
    std::vector<GrupoFalso> grupos;
};

class FicheroTablas : public DrivFlexBasico {
public:
    explicit FicheroTablas(std::string alias) {
        SetAlias(alias.c_str());
        TipoObjeto = 13;
        for (int c : {201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 10002, 10013, 10014, 10019, 10023}) {
            EntrarServicio(c, "", "", 1, 1);
            // Every query gets the same four optional-looking slots, since the deepest ones need
            // table, group, column and row.
            for (const char* n : {"a", "b", "c", "d"}) EntrarParametro(c, n, "", 0, 1);
        }
    }

    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        // A parameter that was not given reads as -1.
        const auto e = [&](int i) { return (*c)[i] ? static_cast<int>((*c)[i]->DameDouble(0)) : -1; };
        // Logged before anything is looked up, so a query that finds nothing is recorded too. The
        // second number is -1 for queries without a row.
        llamadas.emplace_back(codigo, e(3));
        switch (codigo) {
        case 201: entero(r, static_cast<int32_t>(tablas.size())); return 0;
        // at() throws on a table number outside the list, so a wrong index shows up at once and
        // not as an empty answer.
        case 202: texto(r, tablas.at(static_cast<size_t>(e(0))).nombre); return 0;
        case 203: entero(r, static_cast<int32_t>(tablas.at(static_cast<size_t>(e(0))).grupos.size())); return 0;
        case 10013: {
            // Only words 1, 2 and 10 of the definition are filled, from tipo, periodo and fin.
            std::vector<int32_t> def(13, 0);
            def[1] = tipo;
            def[2] = periodo;
            def[10] = fin;
            r->EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
            return 0;
        }
        case 10002: r->EntrarValor(tiempos.data(), 14, static_cast<int>(tiempos.size()), TIPO_TIEMPO); return 0;
        case 10014:
            if (!intervalos.empty())
                r->EntrarValor(intervalos.data(), 8, static_cast<int>(intervalos.size()), 0x7000);
            return 0;
        case 10019:
            // Each header string becomes a separate value of the same answer.
            for (const std::string& s : cabecera) texto(r, s);
            return 0;
        case 10023: {
            const auto it = codigos.find(e(0));
            // A code without an entry in codigos is answered with -1.
            entero(r, it == codigos.end() ? -1 : it->second);
            return 0;
        }
        default: break;
        }
        const GrupoFalso& g = tablas.at(static_cast<size_t>(e(0))).grupos.at(static_cast<size_t>(e(1)));
        if (codigo == 205) {
            if (!g.filas.empty()) r->EntrarValor(g.filas.data(), 4, static_cast<int>(g.filas.size()), TIPO_ENTERO);
            return 0;
        }
        if (codigo == 204) {
            if (!g.anchos.empty()) r->EntrarValor(g.anchos.data(), 4, static_cast<int>(g.anchos.size()), TIPO_ENTERO);
            return 0;
        }
        const auto it = g.celdas.find({e(2), e(3)});
        // A missing cell leaves the answer empty but still returns 0.
        if (it == g.celdas.end()) return 0;
        const CeldaFalsa& x = it->second;
        switch (codigo) {
        case 206: texto(r, x.etiqueta); break;
        case 207:
            r->EntrarValor(x.caracteristicas.data(), 4, static_cast<int>(x.caracteristicas.size()), TIPO_ENTERO);
            break;
        case 208:
            // A text wins over numbers when a cell has both, and it goes out without a terminating
            // zero, unlike the labels and units sent through texto().
            if (!x.texto.empty())
                r->EntrarValor(x.texto.data(), 1, static_cast<int>(x.texto.size()), TIPO_TEXTO);
            else if (!x.numeros.empty())
                r->EntrarValor(x.numeros.data(), 8, static_cast<int>(x.numeros.size()), 0x7000);
            break;
        case 209: texto(r, x.unidad); break;
        case 210: entero(r, x.decimales); break;
        default: break;
        }
        return 0;
    }

    int tipo = 0;
    int periodo = 600;
    int fin = 0;
    std::vector<TTiempo> tiempos;
    std::vector<double> intervalos;
    std::vector<std::string> cabecera;
    std::vector<TablaFalsa> tablas;
    std::map<int, int> codigos; // 10023
    std::vector<std::pair<int, int>> llamadas; // (code, row parameter)

private:
    static void entero(TValorMultiple* r, int32_t v) { r->EntrarValor(&v, 4, 1, TIPO_ENTERO); }
    // The length includes the terminating zero.
    static void texto(TValorMultiple* r, const std::string& s) {
        r->EntrarValor(s.c_str(), 1, static_cast<int>(s.size()) + 1, TIPO_TEXTO);
    }
};

} // namespace fxtest
