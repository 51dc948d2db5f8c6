#pragma once
// The value series of the STD generator: one double per record of the file, scaled to the units the user chose,
// with calculated values (three-phase means and sums, apparent powers, power factors, K factors, unbalance)
// where the file lacks them. Elements without a value are fx::filebase::kSinValor, and no scaling step touches
// them.

#include "drivers/common/drivercommands.h"
#include "drivers/std/series/stdunidades.h"

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class TFileGenSTD;
class TFileSTD;
class TValorMultiple;

namespace fx::stdfile {

// The code a cell without a record descriptor is calculated as (the three-phase totals, apparent powers, power
// factors and K factors), or read as (the Pst of a long-term flicker cell); -1 for every other cell.
int CodigoCalculado(int categoria, int posicion);

// The series of one generator under one set of unit choices.
class SeriesSTD {
public:
    SeriesSTD(const TFileGenSTD& generador, const Elecciones& elecciones);

    // The ordinary series of LeerValores (page, property): the text blocks of pages 1000 and 1525, unbalance,
    // events, leakages and every variable read or calculated by its code. The harmonics and statistics pages
    // are not answered here (EsSerieArmonica).
    // With a range of records, those records of unbalance and of the series of a code; the others whole.
    void LeerValores(int pagina, int propiedad, TValorMultiple& resultado,
                     const fx::filedriver::Tramo& tramo = {}) const;
    // Whether a read belongs to the harmonics and statistics series (category `categoria` of page `pagina`).
    static bool EsSerieArmonica(int pagina, int propiedad, int categoria);

    // Element j of the series of code `codigo`, read at descriptor index `indice` (the descriptor count for a
    // code the file lacks), scaled by the code's per-record rule; calculated when the record has no value there.
    double ValorEscalado(int registro, int indice, int codigo) const;
    // The calculated value of a code for one record; false when it cannot be computed.
    bool ValorCalculado(int registro, int codigo, double& valor) const;
    // The unit scaling of a whole series of code `codigo`, in place.
    void EscalarSerie(int codigo, std::span<double> serie) const;

    // The series of a record code: read where the file has the code, calculated where it does not.
    std::vector<double> SerieCodigo(int codigo, const fx::filedriver::Tramo& tramo = {}) const;
    // Unbalance [%] of slot 0-3 (voltage 801, 802 against 800; current 903, 904 against 902).
    std::vector<double> SerieDesequilibrio(int posicion, const fx::filedriver::Tramo& tramo = {}) const;

    enum class Regla;

private:
    Regla reglaLeido(int codigo) const;
    enum class Grupo;
    static Grupo grupoDe(int codigo);
    void escalar(Grupo grupo, std::span<double> serie) const;
    // eV + eA - eW, an absent exponent counting as 0: V x I x 10^this is in the file's power unit.
    int exponenteAparente() const;
    bool calcularTrifasica(int registro, int codigo, double& valor) const;
    bool calcularFactorPotencia(int registro, int codigo, double& valor) const;
    bool calcularFactorK(int registro, int codigo, double& valor) const;
    // ValorEscalado's rule for a value already read or calculated.
    double escalarLeido(int codigo, double valor) const;
    // The same rule over values read, chosen once.
    void escalarLeidos(int codigo, std::span<double> valores) const;
    bool leerCodigo(int registro, int codigo, double& valor) const;
    bool leerOCalcular(int registro, int codigo, double& valor) const;
    void bloqueTexto(int indice, TValorMultiple& resultado) const;

    const TFileGenSTD& generador_;
    const TFileSTD& fichero_;
    Elecciones e_;
    double relacion_ = 1; // the voltage ratio; 0 when its secondary is 0 (ratio-scaled values then have none)
    // Per phase, the recorded current harmonics the K factor sums: (order, descriptor index); worked out once.
    mutable std::array<std::optional<std::vector<std::pair<int, int>>>, 3> codigosK_;
};

// One information byte per record (command 10020).
void LeerInfoRegistros(const TFileSTD& fichero, TValorMultiple& resultado, const fx::filedriver::Tramo& tramo = {});

} // namespace fx::stdfile
