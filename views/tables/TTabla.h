#pragma once
// The object of the tables plug-in Gridmill in its two roles. A builder (made by one of the three factories)
// gathers the chosen series, splits them into tables and makes one per-table object per table, all inside its
// constructor; its caller releases it at once. A per-table object creates the window of its series' data kind
// (RegistroTablas.h), which holds its one reference and sends it 1234 when it closes; the last reference
// deletes the object at once.

#include "framework/driver/DrivFlexBasico.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/FabricasVista.h"

#include <memory>
#include <string>
#include <vector>

class ServidorMonitores;
class TWTablaGenerica;
class Tabla;

// Passes colour index 0-16 of the desk (k 0), background (1) or text (2) to the window.
void aplicarColor(TWTablaGenerica* ventana, int k, int indice);
namespace fx::views {
struct SeriesReunidas;
}

class TTabla : public DrivFlexBasico, public fx::views::FabricasVista<TTabla> {
public:
    // The builders are CrearSelector, CrearLista and CrearSeleccion (FabricasVista).

    // A per-table object over one table's columns (taken by the window; emptied here afterwards).
    TTabla(ServidorMonitores* servidor, fx::views::ColumnasSeries& columnas, DrivFlex* lista);
    ~TTabla() override;

    int GenerarListaComandos() override;
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    // The grouping (page 0, property 3): a level + 100 comes from the window's buttons and is handed back to
    // the window when it differs from this object's; a plain level is only stored.
    int SetProperty(int pagina, int propiedad, int valor) override;
    int GetProperty(int pagina, int propiedad, int* valor) override;

    // The property pages (General, Outputs; the command page OK/Cancel). A page or entry that is not there
    // answers "" or -1 and changes nothing.
    int GenerarTablas(TTablaLogica*) override;
    int SetProperty(int pagina, int propiedad, const char* texto) override;
    int GetProperty(int pagina, int propiedad, std::string* texto) override;
    void SalvarVariables() override;
    void RecuperarVariables() override;
    void SetComandos(int codigo, int* valor) override;
    // The subtitle (at most 99 characters) and the description (255); each change goes to the window.
    void SetAlias(const char* texto) override;
    void SetDescripcion(const char* texto) override;
    void SetTitulo(const char* texto); // at most 255 characters
    void SetPaso(const char* texto);   // at most 15
    // Colour indices 0-16; one outside is stored and written and leaves the window's colour alone.
    void SetColor(int k, int indice); // 0 desk, 1 background, 2 text
    int DameColor(int k) const { return colores_[k]; }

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
    friend class fx::views::FabricasVista<TTabla>;
    TTabla(ServidorMonitores* servidor, DrivFlex* lista);
    void registrarImprimir();
    void SeleccionarVariables(TValorMultiple* resultado);
    void CrearTablas(fx::views::SeriesReunidas& reunidas);
    void CrearVistas(fx::views::SeriesReunidas& reunidas) { CrearTablas(reunidas); }
    void DetectarTipo(fx::views::ColumnasSeries& columnas);
    void LeerDeVentana();
    void LeerColores();
    void AplicarPropiedades();
    void SetAgrupacion(int nivel);
    void AjustarPaginaGeneral();

    ServidorMonitores* servidor_ = nullptr;
    DrivFlex* lista_ = nullptr;
    std::vector<TTabla*> creadas_;
    TWTablaGenerica* ventana_ = nullptr;
    int tipo_ = 0;
    int agrupacion_ = -1, agrupacionGuardada_ = -1;
    int numSeries_ = 0;
    int colores_[3] = {7, 7, 0}, coloresGuardados_[3] = {7, 7, 0};
    std::unique_ptr<Tabla> comandos_;
    std::string titulo_, tituloGuardado_, subtituloGuardado_, descripcionGuardada_, paso_, pasoGuardado_;
};
