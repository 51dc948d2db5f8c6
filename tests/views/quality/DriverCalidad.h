#pragma once
// A file driver of the quality study's kinds for the tests, inside the real driver list (FicherosAbiertos.h).

#include "tests/views/shared/FicherosAbiertos.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fxtest {

// A file driver of the quality study's kinds: units (10003) and definition words 1 and 12 (10013) per page
// and property, and the logical codes it resolves (10022).
class DriverCalidad : public DriverFichero {
public:
    DriverCalidad(std::string nombre, int tipo, std::vector<PaginaFalsa> paginas)
        : DriverFichero(std::move(nombre), tipo, std::move(paginas)) {
        for (int codigo : {10003, 10022}) {
            EntrarServicio(codigo, "", "", 1, 1);
            EntrarParametro(codigo, "Pagina", "", 0, 1);
            EntrarParametro(codigo, "Propiedad", "", 0, 1);
        }
    }
    std::map<std::pair<int, int>, std::string> unidades;
    std::map<std::pair<int, int>, std::pair<int, int>> definiciones; // words 1 and 12
    std::map<std::pair<int, int>, std::pair<int, int>> codigos;      // (b, c) -> (page, property)
    bool sinUnidades = false;

    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        const int a = static_cast<int>((*c)[0]->DameDouble(0));
        const int b = static_cast<int>((*c)[1]->DameDouble(0));
        if (codigo == 10003) {
            if (sinUnidades) return 0;
            const auto it = unidades.find({a, b});
            const std::string u = it == unidades.end() ? "A" : it->second;
            r->EntrarValor(u.c_str(), 1, static_cast<int>(u.size() + 1), TIPO_TEXTO);
        } else if (codigo == 10013) {
            std::vector<int32_t> def(13, 0);
            def[9] = tension;
            if (const auto it = definiciones.find({a, b}); it != definiciones.end()) {
                def[1] = it->second.first;
                def[12] = it->second.second;
            }
            r->EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        } else if (codigo == 10022) {
            const auto it = codigos.find({a, b});
            const int32_t w[2] = {it == codigos.end() ? -1 : it->second.first,
                                  it == codigos.end() ? -1 : it->second.second};
            r->EntrarValor(w, 4, 2, TIPO_ENTERO);
        } else {
            return DriverFichero::GestionarEncuesta(codigo, c, r);
        }
        return 0;
    }
};

inline const PaginaFalsa kPagTension{"Voltage", 3, {"V1", "V2", "V3"}};
inline const PaginaFalsa kArmonicosPag{"Harmonics", 3, {"H1", "H2", "H3"}};
inline const PaginaFalsa kPagFlicker{"Flicker", 3, {"P1", "P2", "P3"}};
inline const PaginaFalsa kPagDeseq{"Unbalance", 3, {"U1", "U2"}};

} // namespace fxtest
