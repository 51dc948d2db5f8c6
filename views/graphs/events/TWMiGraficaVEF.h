#pragma once
// The VEF multi-series window (data kind 20): several series over time, one interval of the first series at a
// time, cutting every series alike; consecutive series of one unit share an axis. It has no settings of its
// own to edit: the stored ones only go with the series to the tables plug-in.

#include "views/graphs/events/TWGraficaMuestras.h"

class TWMiGraficaVEF : public TWGraficaMuestras {
    Q_OBJECT

public:
    TWMiGraficaVEF(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                   const fx::graphs::ListasEventos& listas, DrivFlex* llamador,
                   const fx::strings::Table& textos);
    ~TWMiGraficaVEF() override;

    void Propiedades() override {}

protected:
    void CargarIntervalo(int k) override { CopiarIntervalo(k); }
    TTiempo TiempoPunto(int s, int p) override;
    void RecalcularExtremos(int s) override;
    void PonerTitulos() override;
    void LiberarTrabajo() override;

    void CopiarIntervalo(int i);
    // First and last point of interval i (the whole series without an interval table).
    std::pair<int, int> Limites(int i) const;
    double& Valor(int k, int j) {
        return valores[static_cast<size_t>(k) * static_cast<size_t>(numPuntos) + static_cast<size_t>(j)];
    }
    double& Abscisa(int k, int j) {
        return abscisas[static_cast<size_t>(k) * static_cast<size_t>(numPuntos) + static_cast<size_t>(j)];
    }

    std::vector<std::vector<TTiempo>> tiempos; // per series
    std::vector<double>
        valores; // numSeries x numPuntos, series after series; -9999.9 past a series' own values
    std::vector<double> abscisas; // the same layout: the time stamps as chart serial dates
    std::vector<double> tabla;    // pairs of first and last point; empty for one interval
};
