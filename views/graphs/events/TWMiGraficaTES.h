#pragma once
// The TES events window (data kind 18): the voltage events of a recording one at a time, each drawn as the
// samples its records stored for the three phases while it lasted, between a line at its start and one at its
// end. The events can be compacted with a hysteresis and shown as three-phase events; those and each phase's
// colour are the settings of its dialog.

#include "views/graphs/events/TWGraficaMuestras.h"
#include "views/shared/TablasTES.h"
#include "views/shared/CListaEventos.h"

class TWMiGraficaTES : public TWGraficaMuestras {
    Q_OBJECT

public:
    TWMiGraficaTES(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                   const fx::graphs::ListasEventos& listas, DrivFlex* llamador,
                   const fx::strings::Table& textos);
    ~TWMiGraficaTES() override;

    void Propiedades() override;

protected:
    // Runs the settings dialog; true on OK. Tests answer for it.
    virtual bool EjecutarDialogo();

    void CargarIntervalo(int k) override { CargarEvento(k); }
    TTiempo TiempoPunto(int s, int p) override;
    void RecalcularExtremos(int s) override;
    void PonerTitulos() override;
    void MarcarIntervalo() override { MarcarInicioFin(); }
    int AnadirFilas(std::string& texto) override;
    void LiberarTrabajo() override;

    void AplicarPropiedades(bool recargar);
    void CargarEvento(int e);
    void MarcarInicioFin();
    // The event shown, false when the view has none.
    bool EventoActual(CEvento& e) const;

    fx::graphs::eventos::DatosTES datos;
    CListaEventos lista;
    fx::graphs::eventos::TablasTES tablas;
    int primeraFila = 0; // the table row of point 0 of the event shown

private:
    void GuardarTitulo(TValorMultiple* nombres);
};
