#pragma once
// STD fixtures for the report tables and export packs, a table generator that records what the tables ask of
// it, and readers of what the commands append.

#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/reports/stdreports.h"
#include "framework/values/TValorMultiple.h"
#include "tests/drivers/std/names/namestest.h"
#include "tools/recordings/stdfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace informestest {

// The names tests' file of two ten-minute records (a signed 16-bit value, 100, of each record code) with one
// 16-word array of each sub-code added.
fxfix::StdFile fichero(const std::vector<int>& codigos, std::vector<fxfix::HeaderValue> cabecera = {},
                       const std::vector<int>& arrays = {});
// A signed 16-bit header value.
inline fxfix::HeaderValue cab(int codigo, int valor) { return namestest::cab(codigo, valor); }

struct Pagina {
    int pagina, propiedad;
    bool operator==(const Pagina&) const = default;
};

// The real generator, but for the reads the cells forward: those are recorded and answered with fixed values.
// LeerUnidades answers "u<page>:<property>" and a second text; LeerDecimales one integer, 7; LeerValores the
// doubles (page, property) and a second value.
class GeneradorEspia : public TFileGenSTD {
public:
    using TFileGenSTD::TFileGenSTD;
    void LeerUnidades(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerDecimales(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerValores(int pagina, int propiedad, TValorMultiple* resultado) override;

    std::vector<Pagina> unidades, decimales, valores;
};

// A loaded file with its report tables and packs built.
struct Cargado {
    std::unique_ptr<GeneradorEspia> gen;
    fx::stdfile::InformesSTD informes;
};
Cargado cargar(const fxfix::StdFile& f);

// Value i of a result: its bytes as text (the terminator included), integers or doubles; type and count.
std::string texto(TValorMultiple& r, int i = 0);
std::vector<int32_t> enteros(TValorMultiple& r, int i = 0);
std::vector<double> dobles(TValorMultiple& r, int i = 0);
int tipo(TValorMultiple& r, int i = 0);
int numero(TValorMultiple& r, int i = 0);
// A text value's characters, without the terminator.
std::string cadena(TValorMultiple& r, int i = 0);

// The answer of each read of a cell (206-210) and of the table reads (202-205).
std::string etiqueta(Cargado& c, int tabla, int grupo, int columna, int fila);
std::vector<int32_t> caracteristicas(Cargado& c, int tabla, int grupo, int columna, int fila);
std::string unidad(Cargado& c, int tabla, int grupo, int columna, int fila);
std::string nombre(Cargado& c, int tabla);
std::vector<int32_t> columnas(Cargado& c, int tabla, int grupo);
std::vector<int32_t> filas(Cargado& c, int tabla, int grupo);
int grupos(Cargado& c, int tabla);

// A REG_DWORD of the suite's key.
void ajuste(const char* nombre, int32_t valor);

} // namespace informestest
