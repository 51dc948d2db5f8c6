#pragma once
// The flicker Plt trend window (graph kind 14): the long-term flicker of every Pst series over a sliding
// window, points without a Plt in the background colour, an optional limit line, and the Plt settings (limit,
// window, discarding flagged samples) from the hand-off record or the FLICKER key.

#include "views/graphs/trend/TWTendencia.h"

class TWMiGraficaPLT : public TWTendencia {
    Q_OBJECT

public:
    TWMiGraficaPLT(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, const TValorMultiple* valores,
                   const TValorMultiple* tiempos, const TValorMultiple* unidades, const TValorMultiple* nombres,
                   const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                   const TValorMultiple* etiquetas, const TValorMultiple* fuentes,
                   const TValorMultiple* decimales, DrivFlex* llamador, const fx::strings::Table& textos);

    void CargarGrafica(int32_t* colores) override;
    void Propiedades() override;

    // New settings, as the settings dialog's OK gives them: the Plt again and a reload.
    void CambiarConfiguracion(int maximo, int ventana, int descartar);
    int Maximo() const { return maximo_; }
    int Ventana() const { return ventana_; }
    int Descartar() const { return descartar_; }

protected:
    bool TodasLasSeries() const override { return true; }
    int ContextoAyuda() const override { return 66; }
    bool OcultarPropiedades() const override { return false; }
    bool MilisegundosCursor() const override { return true; }
    bool EjesExtra() const override { return false; }
    bool MarcaCursorRapida() const override { return false; }
    void PrepararDatos() override;
    void AjustarConfiguracion() override;
    void PonerTitulos() override;
    void TrasCargar() override;
    void TrasInformacion() override;
    void TextosPosicion(fx::trend::Informacion& info, int a, int p) override;
    std::vector<int32_t> RegistroLista(const std::vector<int32_t>& fuente) const override;

private:
    void LeerConfiguracionPlt();
    void CalcularValoresPlt();

    std::vector<std::vector<double>> pst_;
    int maximo_ = -1;
    int ventana_ = 7200;
    int descartar_ = 0;
    double guardado3055_ = 0;
    double guardado3060_ = 0;
    int capacidadColores = 0;
};
