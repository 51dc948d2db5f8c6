#pragma once
// The EVE parser: an EVE file is a device's event log as the communications program writes it, a header (serial
// number, version, a text, the check kind and the base year of the time words) followed by fixed-size event
// records (time word, event code, check value). Kind 0 files carry check bytes, which are verified; kinds 1 and
// 2 carry CRC values, which are kept and marked unverified.

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/TFileRegistros.h"
#include "drivers/analyser/eve/textos.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TValor;
class TValorMultiple;

class TCabEVE final : public TCabeceraFichero {
public:
    std::string NumeroSerie; // at most 10 characters
    std::string Version;     // at most 6
    std::string Texto;       // at most 12
    int32_t TipoControl = 0; // 0 checksum, 1 CRC-16, 2 CRC-32
    int32_t AnyoBase = 92;   // below 200 counts from 1900
    int32_t ByteExtra = 0;
    uint32_t Control = 0;    // the check value as its bytes stand, big-endian
    bool ControlVerificado = false;

    int DameSizeCabecera() const;  // 34, 36; -1 for another kind
    int DameSizeRegistro() const;  // 6, 8, 10; -1 for another kind
    // The year the time words count from.
    int DameAnyoBase() const { return AnyoBase < 200 ? AnyoBase + 1900 : AnyoBase; }
};

class TRegEVE final : public TRegistroFichero {
public:
    uint32_t Tiempo = 0;  // format Z, from the header's base year
    uint8_t Codigo = 255;
    uint32_t Control = 0;
    bool ControlVerificado = false;
};

namespace fx::eve {

// The header and the sound records of a file's bytes: 50009 (category 9) for a short, bad or unknown-kind header
// or when no record is sound; kind-0 records with a wrong check byte are dropped; a partial last record is
// ignored.
// `omitidos`: the records failing their check and the bytes of a last record cut short.
fx::analyser::Fallo LeerFichero(std::span<const uint8_t> bytes, TCabEVE& cabecera, std::vector<TRegEVE>& registros,
                                fx::analyser::Omitidos* omitidos = nullptr);

} // namespace fx::eve

class TFileEVE final : public fx::analyser::TFileRegistros<TFileEVE, TRegEVE, fx::incidex::textos> {
public:
    static constexpr uint8_t kFormato = 7;

    using TFileRegistros::TFileRegistros;
    ~TFileEVE() override;

    // Null before the header is read.
    const TCabEVE* DameCabecera() const override { return cabecera_.get(); }
    // Variable 0 the time word, 1 the event text.
    TValor* DameValor(int registro, int variable) const override;
    int DameNumeroVariables(int) const override { return cabecera_ ? 2 : -1; }
    int DameSizeRegistro(int) const override { return cabecera_ ? cabecera_->DameSizeRegistro() : -1; }
    int DameSizeCabecera() const override { return cabecera_ ? cabecera_->DameSizeCabecera() : -1; }
    // Takes a TCabEVE in place of the header held; anything else is dropped.
    void Reservado(std::unique_ptr<TCabeceraFichero> cabecera) override;
    void ModValor(int registro, int variable, const TValor* valor) override;

    fx::analyser::Fallo Cargar(const std::string& nombre);
    // What the last load of `ruta` left out under the file's name; empty when every byte was read.
    std::string AvisoCarga(const std::string& ruta) const;

    // The text of record i's event ("" for codes without one, or outside the records).
    const std::string& DameTextoEvento(int registro) const;
    const std::vector<TRegEVE>& DameRegistros() const { return registros_; }
    // The file listing of command 10019: eighteen texts without terminators; nothing without a header.
    void LeerCabecera(TValorMultiple* resultado) const;

private:
    std::unique_ptr<TCabEVE> cabecera_;
    fx::analyser::Omitidos omitidos_;
};
