#pragma once
// The object of the tables plug-in Gridmill in its two roles. A builder (made by one of the three factories)
// gathers the chosen series, splits them into tables and makes one per-table object per table, all inside its
// constructor; its caller releases it at once. A per-table object creates the window of its series' data kind
// (RegistroTablas.h), which holds its one reference and sends it 1234 when it closes; the last reference
// deletes the object at once.

#include "framework/driver/DrivFlexBasico.h"
#include "views/shared/ColumnasSeries.h"

#include <string>
#include <vector>

class ServidorMonitores;
class TWTablaGenerica;
namespace fx::views {
struct SeriesReunidas;
}

class TTabla : public DrivFlexBasico {
public:
    // The builders. `lista`: the driver list (the main program's open files).
    static TTabla* CrearSelector(ServidorMonitores* servidor, DrivFlex* lista);
    static TTabla* CrearLista(ServidorMonitores* servidor, TValorMultiple* series);
    static TTabla* CrearSeleccion(ServidorMonitores* servidor, DrivFlex* lista, TValorMultiple* seleccion);

    // A per-table object over one table's columns (taken by the window; emptied here afterwards).
    TTabla(ServidorMonitores* servidor, fx::views::ColumnasSeries& columnas, DrivFlex* lista);
    ~TTabla() override;

    int GenerarListaComandos() override;
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    // The grouping (page 0, property 3): a level + 100 comes from the window's buttons and is handed back to
    // the window when it differs from this object's; a plain level is only stored.
    int SetProperty(int pagina, int propiedad, int valor) override;
    int GetProperty(int pagina, int propiedad, int* valor) override;
    using DrivFlexBasico::GetProperty;
    using DrivFlexBasico::SetProperty;

    // The per-table objects a builder made, in the order their windows opened (not owned).
    const std::vector<TTabla*>& Creadas() const { return creadas_; }
    TWTablaGenerica* Ventana() const { return ventana_; }
    DrivFlex* Lista() const { return lista_; }
    int DameTipo() const { return tipo_; }
    int DameAgrupacion() const { return agrupacion_; }
    int DameNumSeries() const { return numSeries_; }
    const std::string& DameTitulo() const { return titulo_; }
    const std::string& DamePaso() const { return paso_; }

private:
    TTabla(ServidorMonitores* servidor, DrivFlex* lista);
    void registrarImprimir();
    void SeleccionarVariables(TValorMultiple* resultado);
    void CrearTablas(fx::views::SeriesReunidas& reunidas);
    void DetectarTipo(fx::views::ColumnasSeries& columnas);
    void LeerDeVentana();

    ServidorMonitores* servidor_ = nullptr;
    DrivFlex* lista_ = nullptr;
    std::vector<TTabla*> creadas_;
    TWTablaGenerica* ventana_ = nullptr;
    int tipo_ = 0;
    int agrupacion_ = -1, agrupacionGuardada_ = -1;
    int numSeries_ = 0;
    std::string titulo_, tituloGuardado_, subtituloGuardado_, descripcionGuardada_, paso_, pasoGuardado_;
};
