#pragma once
// Loading fixture files through the STD reader.

#include "drivers/std/reader/TFileSTD.h"
#include "framework/values/TValor.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace stdtest {

struct Cargado {
    std::unique_ptr<TFileSTD> fichero;
    int fallo = 0; // 0, or the identifier of the error text
};

inline Cargado cargarBytes(const fxfix::Bytes& bytes) {
    fxtest::TempDir dir;
    const std::string ruta = (dir / "file.std").string();
    fxtest::writeFile(ruta, bytes);
    Cargado c;
    c.fichero = std::make_unique<TFileSTD>(0, ruta);
    c.fallo = c.fichero->Cargar(ruta);
    return c;
}

inline Cargado cargar(const fxfix::StdFile& f) { return cargarBytes(fxfix::build(f)); }

// A file of phase voltage records with a time word and nothing else in the header but the base year.
inline fxfix::StdFile ficheroSimple(int registros = 3, int minutos = 10) {
    fxfix::StdFile f;
    f.header = {{fxfix::desc(fxfix::U16, 300), 2000}};
    f.variables = {fxfix::desc(fxfix::U32, 313), fxfix::desc(fxfix::U16, 4)};
    for (int i = 0; i < registros; ++i)
        f.records.push_back(fxfix::Record(
            {fxfix::timeWord(2023, 1, 1 + i * minutos / 1440, i * minutos / 60 % 24, i * minutos % 60, 0), 2300 + i}));
    return f;
}

// What a value should be: type, element size and count, and its numeric reading.
struct ValorEsperado {
    int indice, tipo, tamanyo, numero;
    double valor;
};

// Checks value e.indice of a header or record, as a TValor and through DameDouble.
template <typename Origen>
void comprobarValor(const Origen& origen, const ValorEsperado& e) {
    TValor v(&e, 1, 1, 0);
    origen.DameValor(e.indice, v);
    int tamanyo = -1, numero = -1;
    v.DameTamanyo(&tamanyo, &numero);
    EXPECT_EQ(v.DameTipo(), e.tipo) << e.indice;
    EXPECT_EQ(tamanyo, e.tamanyo) << e.indice;
    EXPECT_EQ(numero, e.numero) << e.indice;
    EXPECT_DOUBLE_EQ(v.DameDouble(0), e.valor) << e.indice;
    EXPECT_DOUBLE_EQ(origen.DameDouble(e.indice), e.valor) << e.indice;
}

} // namespace stdtest
