#pragma once
// The power factor trend window (graph kind 1): unity drawn at 0, positive power factors above and negative
// ones below, with labelled grid lines in power factor values, one y axis and the series merged onto one time
// axis.

#include "views/graphs/trend/TWTendencia.h"

class TWMiGraficaFP : public TWTendencia {
    Q_OBJECT

public:
    TWMiGraficaFP(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, const TValorMultiple* valores,
                  const TValorMultiple* tiempos, const TValorMultiple* nombres, const TValorMultiple* definiciones,
                  const TValorMultiple* intervalos, const TValorMultiple* fuentes,
                  const TValorMultiple* decimales, DrivFlex* llamador, const fx::strings::Table& textos);

    void CargarGrafica(int32_t* colores) override;
    void DeshacerZoom() override;
    void UltimoZoom() override;
    void GestionarMensaje(int codigo) override;
    int DameNumeroEjes() override { return 1; }

    // The grid lines of the range on screen (the zoom window when zoomed).
    void LineasRejilla();

protected:
    bool TodasLasSeries() const override { return true; }
    int ContextoAyuda() const override { return 66; }
    bool Unidades() const override { return false; }
    bool MilisegundosCursor() const override { return true; }
    bool EjesExtra() const override { return false; }
    void PrepararDatos() override;
    void AjustarConfiguracion() override;
    void PonerTitulos() override;
    void TrasCargar() override;
    double ValorMostrado(double y) const override;

private:
    void ColoresPuntos(const int32_t* colores);
    int capacidadColores = 0;
};
