#pragma once
// The object of the graphs plug-in Plotmill in its two roles. A builder (made by one of the three factories)
// gathers the chosen series, splits them into charts and makes one per-graph object per chart, all inside its
// constructor; its caller releases it at once. A per-graph object creates the window of its chart's data kind
// (RegistroVentanas.h), which holds its one reference and sends it 1234 when it closes; the last reference
// hands the object to the monitor server, which deletes it later from its timer.

#include "framework/driver/DrivFlexBasico.h"
#include "views/graphs/AjustesTipo.h"
#include "views/shared/ColumnasSeries.h"

#include <cstdint>
#include <string>
#include <vector>

class ServidorMonitores;
namespace fx::views {
struct SeriesReunidas;
}
class TWGraficaGenerica;

class TGrafica : public DrivFlexBasico {
public:
    // The builders. `lista`: the driver list (the main program's open files).
    static TGrafica* CrearSelector(ServidorMonitores* servidor, DrivFlex* lista);
    static TGrafica* CrearLista(ServidorMonitores* servidor, TValorMultiple* series);
    static TGrafica* CrearSeleccion(ServidorMonitores* servidor, DrivFlex* lista, TValorMultiple* seleccion);

    // A per-graph object over one chart's columns (taken by the window; emptied here afterwards).
    TGrafica(ServidorMonitores* servidor, fx::views::ColumnasSeries& columnas, DrivFlex* lista);
    ~TGrafica() override;

    int GenerarListaComandos() override;
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    // The per-graph objects a builder made, in the order their windows opened (not owned).
    const std::vector<TGrafica*>& Creadas() const { return creadas_; }
    TWGraficaGenerica* Ventana() const { return ventana_; }
    DrivFlex* Lista() const { return lista_; }
    const fx::graphs::AjustesTipo& Ajustes() const { return ajustes_; }
    int DameTipoGrafica() const { return tipo_; }
    const std::string& DameTitulo() const { return titulo_; }
    const std::string& DamePaso() const { return paso_; }

private:
    explicit TGrafica(ServidorMonitores* servidor, DrivFlex* lista);
    void registrarImprimir();
    void SeleccionarVariables(TValorMultiple* resultado);
    void CrearGraficas(fx::views::SeriesReunidas& reunidas);
    void EnlazarGrafica();

    ServidorMonitores* servidor_ = nullptr;
    DrivFlex* lista_ = nullptr;
    std::vector<TGrafica*> creadas_;
    TWGraficaGenerica* ventana_ = nullptr;
    fx::graphs::AjustesTipo ajustes_;

    // Chart entry points, bound by EnlazarGrafica.
    void* entradas_[8] = {};
    std::string titulo_, tituloGuardado_;
    std::string subtituloGuardado_, descripcionGuardada_;
    std::string paso_, pasoGuardado_;
    int tipo_ = 0, tipoGuardado_ = 0;
};
