#pragma once
// The header of a loaded STD file: identity, descriptor tables, header values, the parameters the reader takes
// from them and the layout every record of the file follows.

#include "drivers/common/TFileMem.h"
#include "drivers/std/reader/stdlayout.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TValor;

namespace fx::stdfile {

// Why a header is refused (the driver reports every one of them as a corrupt file).
enum class FalloCabecera : uint8_t {
    Ninguno,
    Corta,              // fewer than the fixed 22 bytes, or fewer than the header size
    DescriptorFuera,    // a count or descriptor does not lie inside the header
    TipoInvalido,       // a header descriptor of type 0x9 to 0xD
    SinVariables,       // no record descriptor
    TipoValorInvalido,  // a header value of type 0x8 (or invalid)
    DemasiadosValores,  // more than 128 header values
    ValoresFuera,       // the header values run past the header
    SinControl,         // no room left for the check field
    SumaIncorrecta,     // the check byte does not match
    PuntosNegativos,    // a negative wave-form point count (426): the length of its arrays is unknown
};

// What the reader takes from the header values (codes in brackets); defaults when the header lacks them.
struct Parametros {
    static constexpr int32_t kAusente = 1000;
    static constexpr int32_t kPeriodoDesconocido = INT32_MIN; // 0x80000000
    // Unit exponents (powers of ten): 1000 when absent.
    int32_t exponenteTension = kAusente;        // [320]
    int32_t exponenteCorriente = kAusente;      // [321]
    int32_t exponenteNeutro = kAusente;         // [393] neutral current
    int32_t exponentePotencia = kAusente;       // [322] power and energy
    int32_t exponenteTensionNeutro = kAusente;  // [466]
    // Unit exponents: -1 when absent.
    int32_t exponenteFrecuencia = -1;           // [475]
    int32_t exponenteTensionNominal = -1;       // [492]
    int32_t exponenteArmonicos = -1;            // [493]
    int32_t exponenteDistorsion = -1;           // [494]
    int32_t anyoBase = 92;                      // [300]; below 200 counts from 1900
    int32_t tensionNominal = -1;                // [301]
    int32_t tipoFecha = 0;                      // [389] 0 the record time starts its interval, 1 ends it
    int32_t puntosOnda = 0;                     // [426] stored negated; then the wave-form point count
    int32_t periodo = kPeriodoDesconocido;      // [310] [s]; 0 counts as unknown
    // Increase factors, -1 when absent: 367/370, 368/371, 369/372, 373, 374/376, 375, 470.
    int32_t factores[7] = {-1, -1, -1, -1, -1, -1, -1};
    // Increase exponents (powers of ten), -4 when absent: voltage [467], current [468], neutral current.
    int32_t exponentesIncremento[3] = {-4, -4, -4};
};

} // namespace fx::stdfile

class TCabSTD final : public TCabeceraFichero {
public:
    static constexpr int kMaximoValores = 128;

    const std::string& DameNumeroSerie() const { return numeroSerie_; }
    const std::string& DameVersion() const { return version_; }
    // 0, 1 or 2: a check field of 1, 2 or 4 bytes.
    int DameTipoControl() const { return tipoControl_; }
    int DameTamanyoCabecera() const { return tamanyoCabecera_; }
    int DameTamanyoRegistro() const { return tamanyoRegistro_; }

    int DameNumeroDescriptoresCabecera() const { return static_cast<int>(descCabecera_.size()); }
    int DameNumeroDescriptoresRegistro() const { return static_cast<int>(descRegistro_.size()); }
    // Descriptor i, -1 when out of range.
    int DameDescriptorCabecera(int i) const;
    int DameDescriptorRegistro(int i) const;

    // The bytes between the last header value and the check field.
    std::span<const uint8_t> DameBytesExtra() const;
    uint8_t DameByteControl() const { return byteControl_; }

    int DameNumeroValores() const { return static_cast<int>(valores_.size()); }
    // Header value i into the caller's value; nothing when i is out of range.
    void DameValor(int i, TValor& destino) const;
    // Header value i as TValor::DameDouble(0) reads it (the "no value" answer when out of range).
    double DameDouble(int i) const;
    // First header descriptor whose 12-bit code is `codigo`, -1 when none.
    int BuscarCodigo(int codigo) const;
    // The first descriptor matching `codigo`: kind 14 type-0xE descriptors by sub-code, kind -1 any other type by
    // its 12-bit code; in the record descriptors or in the header descriptors.
    int BuscarDescriptor(int codigo, int tipo, bool registros) const;

    // A descriptor of code 363 (squared rated voltages): event magnitudes are square roots.
    bool TieneCuadrados() const { return cuadrados_; }
    int DameUnidadesMaximaDemanda() const { return unidadesMaximaDemanda_; } // [391], default 12
    int DameUTC() const { return utc_; }                                     // [392] 1: times in UTC
    bool TieneDatosExtra() const { return datosExtra_; }                     // [489] non-zero
    // True when the header has no code 307 or its value is 0.
    bool EsDistorsionTHD() const;
    // A version text starting "VX" or with "ZJ" as its third and fourth characters.
    bool EsMarcado() const { return marcado_; }

    const fx::stdfile::Parametros& DameParametros() const { return parametros_; }
    const fx::stdfile::Disposicion& DameDisposicion() const { return disposicion_; }
    // Whether a header code / record code (12-bit, not an array) is present.
    bool TieneCodigoCabecera(int codigo) const { return BuscarDescriptor(codigo, -1, false) >= 0; }
    bool TieneCodigoRegistro(int codigo) const { return BuscarDescriptor(codigo, -1, true) >= 0; }

    // Parses the header from the first bytes of a file (all of them, or at least the header size). On failure
    // answers null and says why.
    static std::unique_ptr<TCabSTD> Leer(std::span<const uint8_t> bytes, fx::stdfile::FalloCabecera& fallo);

private:
    TCabSTD() = default;
    void disponerRegistro();

    std::string numeroSerie_;
    std::string version_;
    int tipoControl_ = 0;
    int tamanyoCabecera_ = 0;
    int tamanyoRegistro_ = 0;
    std::vector<uint16_t> descCabecera_;
    std::vector<uint16_t> descRegistro_;
    uint32_t inicioExtra_ = 0, longitudExtra_ = 0;
    uint8_t byteControl_ = 0;
    std::vector<uint8_t> bytes_;                 // the header as it stands in the file
    std::vector<fx::stdfile::Campo> valores_;    // into bytes_
    bool cuadrados_ = false;
    int unidadesMaximaDemanda_ = 12;
    int utc_ = 0;
    bool datosExtra_ = false;
    bool marcado_ = false;
    fx::stdfile::Parametros parametros_;
    fx::stdfile::Disposicion disposicion_;
};
