#pragma once
// Voltage events of one phase and the list that every event view keeps of them: the raw events as the owner
// adds them, the compacted events (a phase's events joined within a hysteresis) and the three-phase events.
// Every view is ordered by start and, for one start, by phase.

#include "framework/values/TTiempo.h"

#include <cstdint>
#include <vector>

class CEvento {
public:
    static constexpr uint8_t kVacio = 255;

    // Appends i to Indices unless it is there already (Indices stay ascending).
    void AnadirIndice(int32_t i);
    // The start rudo the whole milliseconds of the duration; a start without milliseconds is the end too.
    TTiempo DameFinal() const;
    bool Vacio() const { return Tipo == kVacio; }

    TTiempo Inicio;
    double Duracion = 0;     // [ms], never negative
    uint8_t Fase = 0;        // 1 to 3
    uint8_t Tipo = kVacio;   // 'S' overvoltage, 'H' sag, 'I' interruption
    double ValorPrevio = 0;  // [% Vn]
    double ValorMedio = 0;   // [% Vn]
    double ValorExtremo = 0; // [% Vn] the maximum of an overvoltage, the minimum of a sag or interruption
    uint8_t Completo = 0;
    // Positions in the raw view of the raw events that this event stands for or overlaps, ascending.
    std::vector<int32_t> Indices;
    // The owner's record that a raw event was added from; -1 when not given.
    int32_t Registro = -1;
};

class CListaEventos {
public:
    CListaEventos();

    // Answers 1; 0 (nothing added) for a phase outside 1 to 3, a kind other than 'S', 'H', 'I', or a negative
    // or non-finite duration. Adding in time order costs O(1); out of order the list is put in order when
    // next read.
    int AnadirEvento(const TTiempo& inicio, double duracion_ms, uint8_t fase, uint8_t tipo, double previo,
                     double medio, double extremo, uint8_t completo, int32_t registro = -1);
    // Gives every raw event the positions of the raw events that overlap it in time, its own included.
    void RelacionarEventos();
    int Compactar();
    bool Descompactar();
    // Rebuilds the three-phase view from the compacted view when it is built, else from the raw view; leaves
    // Trifasico alone.
    bool CalcularTrifasicos();
    void SetHisteresis(int32_t ms);
    int32_t DameHisteresis() const { return histeresis_ms_; }
    bool EstaCompactada() const { return compactada_; }

    unsigned DameNumeroEventos() const;
    // A copy of event i of the raw view (raw) or of the current view; an empty event outside the view.
    CEvento DameEvento(int i, bool raw) const;
    // The same into `e`; false (and `e` empty) outside the view.
    bool DameEvento(int i, CEvento& e, bool raw) const;
    // Of phase index 0-2 in the current view; the three-phase view has one value for every index.
    double DameDuracionMinima(int fase) const;
    double DameDuracionMaxima(int fase) const;
    bool InicializarDuraciones(bool compactada);
    // Empties the three views, drops the compacted view and the hysteresis; Trifasico stays.
    bool Vaciar();

    // The three-phase view is the current view; the owner sets and clears it.
    bool Trifasico = false;

private:
    void ordenar() const;
    void InsertarEvento(std::vector<CEvento>& v, const CEvento& x);
    void RelacionarEvento(CEvento& e) const;
    void ActualizarDuraciones(const CEvento& e);
    bool UnirEventos(CEvento& a, const CEvento& b, int64_t histeresis_ms) const;
    bool FusionarEventos(CEvento& a, const CEvento& b) const;
    void DepurarTrifasicos();
    const std::vector<CEvento>& vista() const;

    int32_t histeresis_ms_ = 0;
    mutable std::vector<CEvento> eventos_;     // raw view, in order
    mutable std::vector<CEvento> pendientes_;  // raw events added out of order, not yet in eventos_
    mutable std::vector<CEvento> compactados_; // their Indices follow the raw view when it is put in order
    mutable std::vector<CEvento> trifasicos_;
    std::vector<int64_t> finesHasta_; // [ms] the latest raw end among eventos_[0..j], for RelacionarEvento
    bool compactada_ = false;

    double minimoRaw_[3], maximoRaw_[3];               // [ms]
    double minimoCompactado_[3], maximoCompactado_[3]; // [ms]
    double minimoTrifasico_, maximoTrifasico_;         // [ms]
};
