#pragma once
// The waveform windows: one capture at a time of a voltage (kind 2) or current (kind 15) record and its
// companion record, the three phases of each side by side and scaled to the largest, with markers on their
// extremes, a capture table above the chart and the cursor readout with the second record's table below.
// The current window (TWMiGraficaFOAN) is this one with its own title, phase labels, axes and lower block.

#include "views/graphs/trend/TWTendencia.h"

#include <array>

class TWMiGraficaFO : public TWTendencia {
    Q_OBJECT

public:
    // Columns in the graph core's order: `capturas` the capture times, `etiquetas` the twelve per-capture
    // value and distortion arrays. Only two series (a record and its companion) can be shown.
    TWMiGraficaFO(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, const TValorMultiple* valores,
                  const TValorMultiple* tiempos, const TValorMultiple* unidades, const TValorMultiple* nombres,
                  const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                  const TValorMultiple* capturas, const TValorMultiple* etiquetas, const TValorMultiple* fuentes,
                  const TValorMultiple* decimales, DrivFlex* llamador, const fx::strings::Table& textos);

    void CargarGrafica(int32_t* colores) override;
    void Agrupar(int) override {}
    void Redibujar() override;
    void Imprimir() override;
    int DameNumeroEjes() override { return numEjes; }

    // Captures desde .. hasta, one page each, without the cursor readout.
    void ImprimirCapturas(QPrinter& impresora, int desde, int hasta);
    int Capturas() const { return static_cast<int>(capturas_.size()); }
    double Factor(int serie, int fase) const { return factores_[serie * 3 + fase]; }

protected:
    TWMiGraficaFO(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, const ColumnasTendencia& columnas,
                  const TValorMultiple* capturas, DrivFlex* llamador, const fx::strings::Table& textos,
                  bool corriente);

    bool TodasLasSeries() const override { return true; }
    int ContextoAyuda() const override { return 58; }
    void PrepararDatos() override;
    void PrepararPaginas() override;
    void ConstruirArrays() override;
    void ConstruirEjes() override;
    void AjustarConfiguracion() override;
    void PonerTitulos() override;
    void PonerSubtitulo() override;
    void EtiquetaX() override;
    void PrimeraCarga() override;
    void RestaurarVista() override;
    void EscribirInformacion() override;
    std::vector<int32_t> RegistroLista(const std::vector<int32_t>& fuente) const override;
    int RegistrosEntrega(int registros) const override { return registros / 2; }

private:
    void Iniciar(const TValorMultiple* capturas);
    void CargarCaptura(int c);
    void CargarTodo();
    void DibujarSeparadores(int c);
    void PonerTablaSuperior(int c);
    std::vector<std::string> DameTextoCursor(int c, bool conCursor);
    std::string DameEtiquetaFase(int k) const;
    std::string DameTextoFase(int k, int serie, int c, int decimales) const;
    std::string Distorsion(int arreglo, int c) const;
    std::string Etiqueta(int arreglo, int c, int decimales) const;
    void ActualizarHints();
    void Mostrar(int c, bool cursor);
    int CapturaActual() const { return capturas_.size() >= 2 ? intervalo : 0; }

    bool corriente_;
    std::vector<std::vector<double>> xs_;
    std::vector<std::pair<int, int>> capturas_;
    std::vector<TTiempo> fechas_;
    std::vector<std::vector<double>> etiquetas_;
    std::array<double, 6> factores_{1, 1, 1, 1, 1, 1};
    std::array<double, 6> minimos_{}, maximos_{};
    std::array<int, 6> posMin_{}, posMax_{};
    int unidadDistorsion_ = 0;
    int decimalesDistorsion_ = 1;
    int enPantalla_ = 0; // points per series of the capture on screen
};

class TWMiGraficaFOAN : public TWMiGraficaFO {
    Q_OBJECT

public:
    TWMiGraficaFOAN(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, const TValorMultiple* valores,
                    const TValorMultiple* tiempos, const TValorMultiple* unidades, const TValorMultiple* nombres,
                    const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                    const TValorMultiple* capturas, const TValorMultiple* etiquetas, const TValorMultiple* fuentes,
                    const TValorMultiple* decimales, DrivFlex* llamador, const fx::strings::Table& textos);
};
