#pragma once
// The result window's tables as the value windows read them, built by hand: series of n records 600 s apart.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/Comando.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "tests/views/quality/Estudio.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fxtest {

struct Tablas {
    TValorMultiple parametros, valores, tiempos, decimales, marcas, definiciones, nombres;
    int n;
    explicit Tablas(int registros) : n(registros) {}
    // One Parametros entry, padded to its 21 header words.
    void entrada(std::vector<int32_t> w) {
        w.resize(std::max<size_t>(w.size(), 21), 0);
        parametros.EntrarValor(w.data(), 4, static_cast<int>(w.size()), TIPO_ENTERO);
    }
    void serie(const std::vector<double>& v, int fase = 0, std::vector<uint8_t> m = {}, int decimal = 1,
               const std::string& nombre = "") {
        valores.EntrarValor(v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
        const std::vector<TTiempo> t = fxtest::serie(T(2006, 3, 1, 0, 10), 600, n);
        tiempos.EntrarValor(t.data(), sizeof(TTiempo), n, TIPO_TIEMPO);
        m.resize(static_cast<size_t>(n), 0);
        marcas.EntrarValor(m.data(), 1, n, TIPO_BYTE);
        const int32_t d = decimal;
        decimales.EntrarValor(&d, 4, 1, TIPO_ENTERO);
        int32_t def[13] = {};
        def[2] = 600;
        def[11] = fase;
        definiciones.EntrarValor(def, 4, 13, TIPO_ENTERO);
        nombres.EntrarValor(nombre.c_str(), 1, static_cast<int>(nombre.size() + 1), TIPO_TEXTO);
    }
};

// A flicker driver: command 10013 answers, in entry 11, the phase of each property (`fases` by property
// number, -1 past it), or the property number itself when `fases` is empty.
class DriverFases : public DrivFlexBasico {
public:
    explicit DriverFases(std::vector<int> fases = {}) : fases_(std::move(fases)) {
        EntrarServicio(10013, "", "", 1, 1);
        EntrarParametro(10013, "Pagina", "", 0, 1);
        EntrarParametro(10013, "Propiedad", "", 0, 1);
    }
    int GestionarEncuesta(int codigo, Comando* c, TValorMultiple* r) override {
        if (codigo != 10013) return 0;
        const int p = static_cast<int>((*c)[1]->DameDouble(0));
        std::vector<int32_t> def(13, 0);
        def[11] = fases_.empty() ? p : p >= 0 && p < static_cast<int>(fases_.size()) ? fases_[static_cast<size_t>(p)] : -1;
        r->EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        return 0;
    }

private:
    std::vector<int> fases_;
};

} // namespace fxtest
