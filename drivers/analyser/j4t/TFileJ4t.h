#pragma once
// The J4T parser: a J4T file is the XJ4 analyser's custom recording, a 192-byte header that lists the recorded
// quantities by code, then records of 4W + 10 bytes closed by a check byte. Records with a wrong check byte are
// skipped; a record with a corrupt status, a period of 0 or less, or a file without a sound record is refused.
// After loading, every record carries one current and one power scale.

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/TFileRegistros.h"
#include "drivers/analyser/j4t/textos.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TValor;
class TValorMultiple;

class TCabJ4t final : public TCabeceraFichero {
public:
    static constexpr int kBytes = 192;
    static constexpr int kMaxCodigos = 180;

    char Marca[3] = {};
    char Tipo = 0;
    int32_t Periodo = 0;  // [s]; negative: hundredths of a second of the spread time axis
    char Version[5] = {};
    uint8_t W = 0;        // value words per record
    uint8_t Codigos[kMaxCodigos] = {};
    int32_t N = 0;        // codes in use

    // Two words for the energies (46-51, 81), one for any other code.
    static int Palabras(uint8_t codigo);
    // The A6 versions of the analyser write one record for three seconds of single-phase recording.
    bool VersionA6() const { return Version[0] == 'A' && Version[1] == '6'; }
    bool VersionPuntoSeis() const { return Version[0] == '6' && Version[1] == '.'; }
};

class TRegJ4t final : public TRegistroFichero {
public:
    uint32_t Tiempo = 0; // format Z, base year 1992
    uint8_t Estado = 0;
    int16_t Palabra = 0;
    std::vector<double> Valores; // one per header code
    uint8_t Finales[2] = {};
    uint8_t Control = 0;

    int EscalaCorriente() const { return (Estado >> 2) & 3; }
    int EscalaPotencia() const { return (Estado >> 4) & 3; }
    double DameValor(int i) const { return i >= 0 && size_t(i) < Valores.size() ? Valores[size_t(i)] : 0; }
};

namespace fx::j4t {

// The header and the records of a file's bytes, the scales harmonised. 50008 (category 9) for less than a
// header; 50009 (category 13) for a period of 0 or less, codes that do not fit the header or the record words, a
// sound record with a corrupt status, or no sound record at all. Nothing is kept on a failure.
// `omitidos`: the records failing their check and the bytes of a last record cut short.
fx::analyser::Fallo LeerFichero(std::span<const uint8_t> bytes, TCabJ4t& cabecera, std::vector<TRegJ4t>& registros,
                                fx::analyser::Omitidos* omitidos = nullptr);

// Brings every record to the largest scale found before it: power and energy values first, then currents.
void Armonizar(const TCabJ4t& cabecera, std::vector<TRegJ4t>& registros);

} // namespace fx::j4t

class TFileJ4t final : public fx::analyser::TFileRegistros<TFileJ4t, TRegJ4t, fx::tallyfile::textos> {
public:
    static constexpr uint8_t kFormato = 1;

    using TFileRegistros::TFileRegistros;
    ~TFileJ4t() override;

    const TCabJ4t* DameCabecera() const override { return &cabecera_; }
    // Fields 1 .. 2N + 10; a header field (below N + 6) whatever the record.
    TValor* DameValor(int registro, int variable) const override;
    int DameNumeroVariables(int) const override { return 2 * cabecera_.N + 10; }
    int DameSizeRegistro(int) const override { return 4 * cabecera_.W + 10; }
    int DameSizeCabecera() const override { return TCabJ4t::kBytes; }
    void ModValor(int registro, int variable, const TValor* valor) override;

    // The same load, telling the failure instead of raising it; nothing is kept after one.
    fx::analyser::Fallo Cargar(const std::string& nombre);
    // What the last load of `ruta` left out under the file's name; empty when every byte was read.
    std::string AvisoCarga(const std::string& ruta) const;

    // Element size, count and type code of a field; a field of 0 or less raises category 7, 50005.
    void CalcularSizeNumeroTipo(int variable, int* tamanyo, int* numero, int* tipo) const;
    // Field `variable` into `valor` under DameValor's checks; nothing when they fail.
    void ObtValor(int registro, int variable, TValor* valor) const;
    int DameNumeroCodigos() const { return cabecera_.N; }
    // The value field of a code's first occurrence, or -1.
    int DameCampoCodigo(int codigo) const;
    // Position of a code's first occurrence among the header codes, or -1.
    int DamePosicionCodigo(int codigo) const;
    int DameCampoTiempo() const { return cabecera_.N + 6; }
    int DameCampoEstado() const { return cabecera_.N + 7; }
    const std::vector<TRegJ4t>& DameRegistros() const { return registros_; }
    // The header period the time axis spreads stamps to, worked out at load (the file's own when no two records
    // share a stamp).
    int32_t DamePeriodo() const { return cabecera_.Periodo; }
    // The file listing of command 10019: eighteen texts without terminators.
    void DameInfoCabecera(TValorMultiple* resultado) const;

private:
    void vaciar();
    void cazar(const TRegJ4t* r, int variable, TValor& valor) const;

    TCabJ4t cabecera_;
    fx::analyser::Omitidos omitidos_;
};

namespace fx::j4t {
// Milliseconds of each record's stamp on the time axis (-1 absent) and the header period that goes with them:
// runs of equal stamps are spread over their second.
struct Espaciado {
    std::vector<int16_t> milisegundos;
    int32_t periodo = 0;
};
Espaciado Espaciar(const TCabJ4t& cabecera, std::span<const TRegJ4t> registros);
} // namespace fx::j4t
