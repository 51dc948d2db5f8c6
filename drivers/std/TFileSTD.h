#pragma once
// The STD file reader: loads one STD measurement file completely into memory (header, and every valid record in
// time order) and answers the table generator. The file's bytes are kept as they were read; records and values
// are decoded from them on request.

#include "drivers/common/TFileMem.h"
#include "drivers/common/filebytes.h"
#include "drivers/std/TCabSTD.h"
#include "drivers/std/TRegSTD.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TTiempo;

class TFileSTD final : public TFileMem {
public:
    static constexpr uint8_t kFormato = 6;

    // Reads DESCARTARINCOMPLETOS and OUTOFLIMITS; does not touch the file.
    TFileSTD(int tag, std::string nombre);
    ~TFileSTD() override;

    const TCabSTD* DameCabecera() const override { return cabecera_.get(); }
    const TRegSTD* DameRegistro(int registro) const override;
    TValor* DameValor(int registro, int variable) const override; // the STD reader offers none: null
    int DameNumeroVariables(int registro) const override;          // record descriptors, -1 without header
    int DameSizeRegistro(int registro) const override;             // -1 without header
    int DameSizeCabecera() const override;                         // -1 without header
    void Reservado(std::unique_ptr<TCabeceraFichero>) override {}
    void AfegRegistro(std::unique_ptr<TRegistroFichero>) override {}
    void ModValor(int, int, const TValor*) override {}
    // Loads the file; raises TSYExcepcion (category 9, "CargarFichero(AnsiString)") with 50000-50004, 50006,
    // 50009 or 50010.
    void CargarFichero(const std::string& nombre) override;

    // The same load without the exception: 0, or the identifier of the error text CargarFichero would raise.
    int Cargar(const std::string& nombre);

    // The records in their order (record i of the driver is element i).
    const std::vector<TRegSTD>& DameRegistros() const { return registros_; }
    // Header parameters, with the wave-form point count and the period as loading left them.
    const fx::stdfile::Parametros& DameParametros() const { return parametros_; }
    int DameAnyoBase() const { return parametros_.anyoBase; }
    int DamePuntosOnda() const { return parametros_.puntosOnda; }
    bool TieneMaximaDemanda() const { return maximaDemanda_; }
    bool DameFueraDeLimites() const { return fueraDeLimites_; }
    bool DameDescartarIncompletos() const { return descartarIncompletos_; }

    static int DameTamanyoTipo(int descriptor);
    // Index of a descriptor (kind 14: arrays by sub-code; kind -1: other types by 12-bit code), or -1.
    int BuscarDescriptor(int codigo, int tipo, bool registros) const;

    bool EsFicheroEventos() const;
    // Record codes 877, 878, 879 and 880 are all present.
    bool EsFicheroSemanal() const;
    int DameMilisegundos(const TRegSTD& registro) const;
    // Seconds, minus milliseconds, or INT32_MIN when unknown; worked out from the first two records when the
    // header does not give it, and remembered.
    int DamePeriodo() const;
    // An event file's records by time word + milliseconds / 1000, ties by the phase nibble of the third value.
    void OrdenarRegistros();
    // A time word as a time stamp (milliseconds -1), with the file's base year.
    TTiempo Expandir(uint32_t palabra) const;

    // Records refused by the last load, and by reason (fx::stdfile::Rechazo).
    uint32_t DameRechazados() const { return rechazados_; }
    uint32_t DameRechazados(int motivo) const;

    // OUTOFLIMITS and CABSTD: true only when the suite's key exists and the value is non-zero; never written.
    static bool LeerOpcion(const char* nombre);
    // Where the load log goes: ZRK.TXT in the data folder (empty when there is none).
    static std::string RutaLog();

private:
    void vaciar();
    void convertirUTC();
    void escribirLog() const;

    std::unique_ptr<TCabSTD> cabecera_;
    fx::filebase::Bytes bytes_;
    std::vector<TRegSTD> registros_;
    fx::stdfile::Parametros parametros_;
    mutable int32_t periodo_ = fx::stdfile::Parametros::kPeriodoDesconocido;
    bool eventos_ = false;
    bool maximaDemanda_ = false;
    bool fueraDeLimites_ = false;
    bool descartarIncompletos_ = false;
    uint32_t rechazados_ = 0;
    std::vector<uint32_t> porMotivo_;
};
