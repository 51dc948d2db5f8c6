#pragma once
// The twelve standard pages that the J4M and J4I generators both publish (voltages, currents, powers by
// direction, power factors, energies, frequency) and their series, units and decimals, read from the standard
// part of each record.

#include "drivers/analyser/common/unidades.h"

#include <array>
#include <span>
#include <string>
#include <vector>

class TRegJ4m;
class TTablaLogica;

namespace fx::strings {
class Table;
struct Entry;
}

namespace fx::j4m {

inline constexpr int kPaginasEstandar = 12;

struct PaginaEstandar {
    int variables;
    int primerNombre;           // string of the first variable's name
    std::array<int, 8> codigos; // record field of each variable
    std::array<int, 8> fases;
    int primeraMedida;          // measurement code of the first variable (the next ones follow)
};

// Pages 0-11. The current page's fifth variable (the neutral current, field 53) is published only when the file
// carries it.
const PaginaEstandar& Pagina(int pagina);
inline constexpr int kMedidaNeutro = 37281;

// The texts of the pages, their units and the summary page that both plug-ins' tables hold.
std::span<const fx::strings::Entry> textosEstandar();

// Pages 0-11 into `tabla` (already created with its page count), named from the plug-in's texts; the neutral
// current's name is `nombreNeutro`.
void PublicarPaginas(TTablaLogica& tabla, const fx::strings::Table& textos, bool neutro, int nombreNeutro);

// What the series need of a file: its records, in order, and its common scales.
struct Fuente {
    std::span<const TRegJ4m* const> registros;
    bool neutro = false;
    int S = 0; // current scale code
    int P = 0; // power scale code
    int Pprima() const { return P == 16 ? 5 : P + 3; }
};

// The records of a parser in order, as a Fuente reads them.
template <class Registros>
std::vector<const TRegJ4m*> Punteros(const Registros& registros) {
    std::vector<const TRegJ4m*> p;
    p.reserve(registros.size());
    for (const auto& r : registros)
        p.push_back(&r);
    return p;
}
// The common scales are those of the first record (every record has them once loaded).
Fuente FuenteDe(std::span<const TRegJ4m* const> registros, bool neutro);

// The series of field f for direction s (1 negative), one value per time of the standard pages: a record of the
// other direction places 0.0 (an energy the last counter value), or nothing when it is the other half of a pair;
// scaled by the user's choices, then zeros up to the record count.
std::vector<double> Serie(const Fuente& fuente, int f, int s, const fx::analyser::Ajustes& a);

double EscalaTension(const fx::analyser::Ajustes& a);
double EscalaCorriente(const Fuente& fuente, const fx::analyser::Ajustes& a);
double Escala(const Fuente& fuente, int f, const fx::analyser::Ajustes& a);

// A unit text and the decimals that go with it.
struct Unidad {
    std::string texto;
    int decimales = 0;
};
Unidad UnidadTension(const fx::strings::Table& t, const fx::analyser::Ajustes& a);
Unidad UnidadCorriente(const fx::strings::Table& t, const Fuente& fuente, const fx::analyser::Ajustes& a);
Unidad UnidadPotencia(const fx::strings::Table& t, int primerTexto, int eleccion, int P);
// The unit text of page 0-11 (energies by variable); empty for the others.
std::string UnidadPagina(const fx::strings::Table& t, const Fuente& fuente, int pagina, int variable,
                         const fx::analyser::Ajustes& a);

// Decimals by quantity, the user's decimals choice taking over: voltage, current, active and reactive power,
// active and reactive energy.
int DecimalesTension(const fx::analyser::Ajustes& a);
int DecimalesCorriente(const Fuente& fuente, const fx::analyser::Ajustes& a);
int DecimalesPotencia(const Fuente& fuente, int eleccion, int fijados);
int DecimalesEnergia(const Fuente& fuente, int eleccion, int fijados);

} // namespace fx::j4m
