/*
 * Answers the export's queries from vectors handed over at construction, so a test states its
 * whole file in one expression. The constructor builds the property page and registers the
 * queries, and GestionarEncuesta then picks the answer by query code and property position. The
 * stamps are shared by all variables, and nothing checks that their lengths agree, which lets a
 * test supply too few values.
 */
#pragma once
// A file driver for the DBF export tests: one page of variables (definition code, unit, values) over one time
// axis, and the maximum-demand texts of an STD file.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <string>
#include <vector>

namespace fxtest {

struct Variable {
    std::string nombre;
    int32_t codigo;
    std::string unidad;
    std::vector<double> valores;
};

// A file driver of one page of variables over one time axis, and the maximum-demand texts of an STD file.
class Fichero : public DrivFlexBasico {
public:
    Fichero(std::vector<Variable> v, std::vector<TTiempo> t, std::string maxima = {}, int tipo = 13)
        : variables(std::move(v)), tiempos(std::move(t)), maxima_(std::move(maxima)) {
        TipoObjeto = tipo;
        Tabla p;
        p.EntrarPagina("Energy", 0, 3);
        // The position in the vector is the property number by which the queries later ask for the
        // variable.
        for (size_t i = 0; i < variables.size(); ++i)
            p.EntrarPropiedad(static_cast<int>(i), 1, 1, 0, variables[i].nombre.c_str(), 0, 0, 0, 0, nullptr);
        AddTabla(&p);
        for (int c : {10001, 10002, 10003, 10013}) {
            EntrarServicio(c, "", "", 1, 1);
            EntrarParametro(c, "Pagina", "", 0, 1);
            EntrarParametro(c, "Propiedad", "", 0, 1);
        }
    }
    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        const int pagina = static_cast<int>((*c)[0]->DameDouble(0));
        const int p = static_cast<int>((*c)[1]->DameDouble(0));
        // Page 1525 is not a page of variables, so it is handled before the property is checked.
        // The slots go out back to back as one text, or not at all when there are none.
        if (codigo == 10001 && pagina == 1525) {
            if (!maxima_.empty()) r->EntrarValor(maxima_.data(), 1, static_cast<int>(maxima_.size()), 0x2000);
            return 0;
        }
        if (codigo == 10002) {
            r->EntrarValor(tiempos.data(), 14, static_cast<int>(tiempos.size()), 1);
            return 0;
        }
        // An unknown property gives an empty answer, not an error code.
        if (p < 0 || p >= static_cast<int>(variables.size())) return 0;
        const Variable& v = variables[static_cast<size_t>(p)];
        if (codigo == 10013) {
            std::vector<int32_t> def(13, 0);
            // The definition is 13 words with the code in the last; the others stay zero.
            def[12] = v.codigo;
            r->EntrarValor(def.data(), 4, 13, 0);
        } else if (codigo == 10001) {
            r->EntrarValor(v.valores.data(), 8, static_cast<int>(v.valores.size()), 0x7000);
        } else if (codigo == 10003) {
            r->EntrarValor(v.unidad.c_str(), 1, static_cast<int>(v.unidad.size()) + 1, 0x2000);
        }
        return 0;
    }
    std::vector<Variable> variables;
    std::vector<TTiempo> tiempos;

private:
    std::string maxima_;
};

// The first stamp is desde itself: 3 days from 30 January give 30 January, 31 January and 1
// February.
inline std::vector<TTiempo> diarios(TTiempo desde, int n) {
    std::vector<TTiempo> t;
    for (int i = 0; i < n; ++i) {
        t.push_back(desde);
        desde.SumarDias(1);
    }
    return t;
}

} // namespace fxtest
