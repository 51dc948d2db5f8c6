#pragma once
// The disturbance record window (graph kind 6): one disturbance record at a time on a millisecond axis, the
// records stepped through with Previous and Next, checked against the voltage-low and maximum-ramp tests of
// the disturbance filter dialog, optionally narrowed to the bad records, printed one record per page.

#include "views/graphs/trend/ReglasPerturbaciones.h"
#include "views/graphs/trend/TWTendencia.h"

#include <memory>

class TWMiGraficaPER : public TWTendencia {
    Q_OBJECT

public:
    // Columns in the graph core's order: `capturas` are the record times, `niveles` the record levels (array
    // 0 the nominal voltage, array 1 the trigger level of every record).
    TWMiGraficaPER(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, const TValorMultiple* valores,
                   const TValorMultiple* tiempos, const TValorMultiple* unidades, const TValorMultiple* nombres,
                   const TValorMultiple* definiciones, const TValorMultiple* intervalos,
                   const TValorMultiple* capturas, const TValorMultiple* niveles, const TValorMultiple* fuentes,
                   const TValorMultiple* decimales, DrivFlex* llamador, const fx::strings::Table& textos);

    void CargarGrafica(int32_t* colores) override;
    void Agrupar(int) override {}
    void Redibujar() override;
    void Propiedades() override;
    void Imprimir() override;

    // What an accepted filter dialog leaves: the settings record, the shown records, a redraw.
    void AplicarDialogo(const fx::trend::FiltroPerturbacion& filtro);
    // Shown records desde .. hasta, one page each.
    void ImprimirRegistros(QPrinter& impresora, int desde, int hasta);
    int RegistrosMostrados() const { return static_cast<int>(mostrados_.size()); }
    // The file position (0-based) of the record on screen; -1 when there is none.
    int PosicionActual() const;

protected:
    bool TodasLasSeries() const override { return true; }
    int ContextoAyuda() const override { return 59; }
    bool OcultarPropiedades() const override { return false; }
    bool EjesExtra() const override { return false; }
    void PrepararDatos() override;
    void PrepararPaginas() override;
    void ConstruirArrays() override;
    void AjustarConfiguracion() override;
    void PonerTitulos() override;
    void PonerSubtitulo() override;
    void EtiquetaX() override;
    void PrimeraCarga() override;
    void RestaurarVista() override;
    void TrasCargar() override;
    void TextosPosicion(fx::trend::Informacion& info, int a, int p) override;
    void LineaFinal(fx::trend::BloqueTexto& bloque, int a) override;
    std::vector<int32_t> RegistroLista(const std::vector<int32_t>& fuente) const override;

private:
    void CargarRegistro(int r);
    void MostrarFechaRegistro(int r);
    void FiltrarRegistros(const fx::trend::FiltroPerturbacion& f);
    double Vn(int posicion) const;
    void MostrarTodos();

    std::vector<std::vector<double>> xs_; // x of every series [ms]
    std::vector<std::pair<int, int>> completa_, mostrados_;
    std::vector<int> origen_; // file index of every record of the full table
    std::vector<TTiempo> fechas_, fechasMostradas_;
    std::unique_ptr<fx::trend::PosicionesRegistro> posiciones_;
    std::vector<double> vn_, disparos_;
    TValorMultiple cCapturas, cAjustes;
    double xMin_ = 0, xMax_ = 0;
    double disparo_ = fx::trend::kNoFijado;
    double porcentaje_ = 75.0;
    int32_t soloMalos_ = 0, rampa_ = 0, baja_ = 0;
    int capacidadColores = 0;
};
