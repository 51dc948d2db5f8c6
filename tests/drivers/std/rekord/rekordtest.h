#pragma once
// The STD driver plug-in as its callers meet it: Rekord.qlx loaded from the program folder, its object made by
// its factory and driven through ProgCom; and fixture files written where the driver can load them.

#include "framework/driver/DrivFlex.h"
#include "framework/values/TValorMultiple.h"
#include "tools/recordings/stdfile.h"
#include "tests/support/fxtest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rekordtest {

// A command parameter: an integer or a text.
using Param = std::variant<int32_t, std::string>;

// One object of Rekord.qlx, released at the end.
class Objeto {
public:
    Objeto();
    ~Objeto();
    Objeto(const Objeto&) = delete;
    Objeto& operator=(const Objeto&) = delete;

    DrivFlex* operator->() const { return d_; }
    DrivFlex& operator*() const { return *d_; }
    DrivFlex* get() const { return d_; }
    // Hands the object over: the caller releases it.
    DrivFlex* soltar();

    // Sends the command and answers the values it appended.
    TValorMultiple enviar(int codigo, const std::vector<Param>& params = {}) const;
    // 10000 with the path.
    void cargar(const std::string& ruta) const { enviar(10000, {ruta}); }

private:
    DrivFlex* d_;
};

// What a result value holds.
int tipo(TValorMultiple& r, int i);
std::vector<double> dobles(TValorMultiple& r, int i);
std::vector<int32_t> enteros(TValorMultiple& r, int i);
std::vector<uint8_t> bytes(TValorMultiple& r, int i);

// The fixture written into a folder of its own; the path to load.
class Fichero {
public:
    explicit Fichero(const fxfix::StdFile& f, const std::string& nombre = "file.std");
    const std::string& ruta() const { return ruta_; }

private:
    fxtest::TempDir dir_;
    std::string ruta_;
};

// A REG_DWORD of the suite's key (HKCU Software\Tessaly\Fluxara).
void ajuste(const char* nombre, int32_t valor);
std::optional<int32_t> leerAjuste(const char* nombre);

// A file of ten-minute records: a time word, then one value per descriptor of `variables` for each record.
fxfix::StdFile fichero(std::vector<fxfix::HeaderValue> cabecera, std::vector<uint16_t> variables,
                       const std::vector<std::vector<fxfix::Value>>& registros);

} // namespace rekordtest
