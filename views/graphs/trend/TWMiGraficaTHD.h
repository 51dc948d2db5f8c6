#pragma once
// The THD trend window (graph kind 4): up to six series, slots 0-2 judged as voltage distortion and 3-5 as
// current distortion against a harmonic filter of FILTROS.NRM: its two THD limits drawn as lines, the values
// above them in the filter's colour.

#include "views/graphs/trend/TWTendencia.h"
#include "views/shared/forms/TGestionNormasDlg.h"

class TWMiGraficaTHD : public TWTendencia {
    Q_OBJECT

public:
    TWMiGraficaTHD(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, const TValorMultiple* valores,
                   const TValorMultiple* tiempos, const TValorMultiple* unidades, const TValorMultiple* nombres,
                   const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                   const TValorMultiple* etiquetas, const TValorMultiple* fuentes,
                   const TValorMultiple* decimales, DrivFlex* llamador, const fx::strings::Table& textos);
    ~TWMiGraficaTHD() override;

    void CargarGrafica(int32_t* colores) override;
    void Propiedades() override;

    // Replaces the norm records by a voltage and a current record ({0 or 1, highlight, bad colour, n, THD
    // limit, n harmonic limits}); records of other kinds stay ahead of them.
    void GuardarNorma(const std::vector<double>& tension, const std::vector<double>& corriente);
    // The slot (0-5) of the n-th drawn series; -1 when there is none.
    int DameVariable(int n) const;

    TGestionNormasDlg NormasDLG;

protected:
    int ContextoAyuda() const override { return 62; }
    bool OcultarPropiedades() const override { return false; }
    void AjustarConfiguracion() override;
    void PonerTitulos() override;
    void TrasCargar() override;
    bool SeleccionEnTexto() const override;

private:
    void ResaltarNorma();
    TValorMultiple cNormas;
    int capacidadColores = 0;
};
