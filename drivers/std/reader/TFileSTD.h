#pragma once
// The STD file reader: loads one STD measurement file (header, and every valid record in time order) and answers
// the table generator. The file's bytes are kept as they were read (a large file mapped read-only, its pages in
// memory only while in use); records and values are decoded from them on request.

#include "drivers/common/TFileMem.h"
#include "drivers/common/filebytes.h"
#include "drivers/std/reader/TCabSTD.h"
#include "drivers/std/reader/TRegSTD.h"
#include "drivers/std/reader/stdlista.h"
#include "drivers/std/catalogue/stdqueries.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TTiempo;
class TValorMultiple;

class TFileSTD final : public TFileMem {
public:
    static constexpr uint8_t kFormato = 6;

    // Reads DESCARTARINCOMPLETOS and OUTOFLIMITS; does not touch the file.
    TFileSTD(int tag, std::string nombre);
    ~TFileSTD() override;

    const TCabSTD* DameCabecera() const override { return cabecera_.get(); }
    // Record i held by address until the next load or reorder (built on first use, see ListaRegistros::Fijo);
    // null outside the records.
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
    const fx::stdfile::ListaRegistros& DameRegistros() const { return registros_; }
    // Record i as a view; nothing outside the records.
    std::optional<TRegSTD> Registro(int registro) const {
        if (registro < 0 || static_cast<size_t>(registro) >= registros_.size())
            return std::nullopt;
        return registros_[static_cast<size_t>(registro)];
    }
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

    // ---- Queries of the loaded file (stdqueries.cpp) ----
    // Record codes 1300, 1450, 1600, 1650 and 1700 are all present.
    bool TieneCodigos1300() const;
    // An event file whose header code 489 is 1: its records carry extra blocks of half-cycle samples.
    bool TieneDatosExtra() const;
    static int AjustarExponente(int exponente) { return fx::stdfile::AjustarExponente(exponente); }

    // The record descriptor of a record code (not an array) / of an array sub-code; -1 when none.
    int IndiceCodigo(int codigo) const { return indice_.Codigo(codigo); }
    int IndiceArray(int subcodigo) const { return indice_.Array(subcodigo); }
    // Record code `codigo` of record i as a double; VALOR_INEXISTENTE when the record or the value is absent.
    double DameValorCodigo(int registro, int codigo) const;

    // The time word of record i; 0 when there is no record i.
    uint32_t DameTiempoRegistro(int registro) const;
    // DameMilisegundos of record i; -1 when there is no record i.
    int DameMilisegundos(int registro) const;

    // Value b of record i: 1001-1006 the event values (CalcularValorEvento, kind b - 1001) as one double; 1525 the
    // maximum-demand text; otherwise DameValorRegistro. Nothing when there is no record i.
    void LeerValor(int registro, int indice, TValor& destino) const;
    // -2: the record period as one int32 (nothing when unknown); a descriptor index: a copy of the value; else
    // nothing.
    void DameValorRegistro(TValor& destino, int registro, int indice) const;
    // Kind 0 the event's extreme voltage [% of the reference], 1 its duration [ms] (negative for the devices'
    // mark in bits 8-11 of the event word), 2 the phase 1-3, 3 the average voltage [%], 4 the previous voltage
    // [%], 5 the event type. -9999.9 when the record lacks what the kind needs, or the frequency is 0.
    double CalcularValorEvento(int registro, int tipo) const;
    // The record's maximum-demand groups as bytes: per group the date word, the group digit, a mark, the scaled
    // value and a unit byte, then "|"; a closing zero byte, counted in size(). "|||" and the zero without slots.
    // Reads UNIDADA and UNIDADW (and UNIDADV) from the settings.
    std::string TextoMaximaDemanda(int registro) const;

    // Point p of fixed array s (0-13) of record r, scaled by the series' increase factor; -9999.9 when absent.
    double DameArmonico(int serie, int registro, int punto) const;
    // Every point of fixed array s of record r, scaled the same way; empty when absent.
    std::vector<double> DameArmonicos(int serie, int registro) const;
    // The same into `destino`, at most its size; how many were written (0 when absent). Allocates nothing
    // once the calling thread has read an array of that size.
    size_t LeerArmonicos(int serie, int registro, std::span<double> destino) const;

    // Transformer ratios from the header (defaults 1, 1, 1, 5, 1, 5).
    double DamePrimarioTension() const;    // [316]
    double DameSecundarioTension() const;  // [317], else [377] / 10
    double DamePrimarioCorriente() const;  // [318]
    double DameSecundarioCorriente() const; // [319]
    double DamePrimarioNeutro() const;     // [816]
    double DameSecundarioNeutro() const;   // [824]
    // Rated voltage [301] x 10^[492] x the voltage ratio [V]; 0 when the voltage secondary is 0.
    double DameTensionNominal() const;

    // Extra blocks (files with TieneDatosExtra): the half-cycle samples around an event's start and end.
    int DameNumeroMuestrasExtra(int registro) const;
    // Appends the record's samples [V], scaled by the event phase's factor and the voltage ratio.
    void DameMuestrasExtra(int registro, std::vector<double>& muestras) const;
    // Appends one time per sample, from the event start `inicio`; false (nothing appended) when the record has
    // no samples or no frequency to place them.
    bool DameTiemposExtra(std::vector<TTiempo>& tiempos, const TTiempo& inicio, int registro) const;
    // Appends n times inicio + i x one cycle of the record's frequency (all `inicio` without a frequency).
    void DameTiemposMuestras(std::vector<TTiempo>& tiempos, const TTiempo& inicio, int registro, int n) const;

    // The header listing of command 10019: label and value texts in pairs, without terminators. Reads CABSTD.
    void ListarCabecera(TValorMultiple& resultado) const;

    // Records refused by the last load, and by reason (fx::stdfile::Rechazo).
    uint32_t DameRechazados() const { return rechazados_; }
    uint32_t DameRechazados(int motivo) const;
    // What the last load of `ruta` left out, a sentence a line under the file's name; empty when it kept every
    // record.
    std::string AvisoCarga(const std::string& ruta) const;

    // OUTOFLIMITS and CABSTD: true only when the suite's key exists and the value is non-zero; never written.
    static bool LeerOpcion(const char* nombre);
    // Where the load log goes: ZRK.TXT in the data folder (empty when there is none).
    static std::string RutaLog();

private:
    void vaciar();
    void convertirUTC();
    void escribirLog() const;

    std::unique_ptr<TCabSTD> cabecera_;
    fx::stdfile::IndiceCodigos indice_;
    fx::filebase::Bytes bytes_;
    fx::stdfile::ListaRegistros registros_;
    fx::stdfile::Parametros parametros_;
    mutable int32_t periodo_ = fx::stdfile::Parametros::kPeriodoDesconocido;
    bool eventos_ = false;
    bool maximaDemanda_ = false;
    bool fueraDeLimites_ = false;
    bool descartarIncompletos_ = false;
    uint32_t rechazados_ = 0;
    uint64_t sobrantes_ = 0; // [bytes]
    std::vector<uint32_t> porMotivo_;
};
