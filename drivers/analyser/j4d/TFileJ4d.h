#pragma once
// The J4D parser: a J4D file is a plain sequence of the XJ4 analyser's disturbance captures, each a record of
// 13 + 2n bytes: time, sample count n, scale word, reference voltage, a second label and n raw samples of one
// channel (single-phase) or of three interleaved channels (three-phase). Samples are held as doubles, converted
// to volts by the generator.

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/TFileRegistros.h"
#include "drivers/analyser/j4d/textos.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TValor;

class TRegJ4d final : public TRegistroFichero {
public:
    uint32_t Tiempo = 0; // format Z, base year 1992
    int32_t Escala = 0;  // bits 0-14 base, bit 15 three-phase, bits 16-23 and 24-31 signed corrections
    int16_t Referencia = 0; // [V]
    int8_t Etiqueta = 0;    // tenths
    std::vector<double> Muestras;

    // The count the file gives, 0-65535 (held wide: a capture may have more than 32767 samples).
    int DameNumeroMuestras() const { return int(Muestras.size()); }
    // 0.0 outside the samples.
    double DameMuestra(int i) const {
        return i >= 0 && size_t(i) < Muestras.size() ? Muestras[size_t(i)] : 0.0;
    }
    void ModMuestra(int i, double x) {
        if (i >= 0 && size_t(i) < Muestras.size())
            Muestras[size_t(i)] = x;
    }
    bool EsMonofasico() const { return (Escala & 0x8000) == 0; }
    int DameBytes() const { return 13 + 2 * DameNumeroMuestras(); }
    // Raw sample i into volts by the record's scale and gain; raw values of 0 or less become 0.
    void ConvertirMuestra(int i);
    void ConvertirMuestras();
};

namespace fx::j4d {

// The records of a file's bytes: 50009 (category 13) when the first record is not whole; a last record cut short
// and a tail of fewer than 6 bytes are dropped.
fx::analyser::Fallo LeerRegistros(std::span<const uint8_t> bytes, std::vector<TRegJ4d>& registros);

} // namespace fx::j4d

class TFileJ4d final : public fx::analyser::TFileRegistros<TFileJ4d, TRegJ4d, fx::dipfile::textos> {
public:
    static constexpr uint8_t kFormato = 3;

    using TFileRegistros::TFileRegistros;
    ~TFileJ4d() override;

    // Variables 1-5 the fixed fields, 6 .. n + 5 the samples as doubles.
    TValor* DameValor(int registro, int variable) const override;
    int DameNumeroVariables(int registro) const override;
    int DameSizeRegistro(int registro) const override;
    void ModValor(int registro, int variable, const TValor* valor) override;

    fx::analyser::Fallo Cargar(const std::string& nombre);
    // What the last load of `ruta` left out (the bytes after the last whole record: a record cut short, or
    // records read out of step, as after a stray byte) under the file's name; empty when every byte was read.
    std::string AvisoCarga(const std::string& ruta) const;

    std::vector<TRegJ4d>& Registros() { return registros_; }
    const std::vector<TRegJ4d>& Registros() const { return registros_; }

private:
};
