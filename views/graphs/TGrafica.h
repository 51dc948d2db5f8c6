#pragma once
// The object of the graphs plug-in Plotmill in its two roles. A builder (made by one of the three factories)
// gathers the chosen series, splits them into charts and makes one per-graph object per chart, all inside its
// constructor; its caller releases it at once. A per-graph object creates the window of its chart's data kind
// (RegistroVentanas.h), which holds its one reference and sends it 1234 when it closes; the last reference
// hands the object to the monitor server, which deletes it later from its timer.

#include "framework/driver/DrivFlexBasico.h"
#include "platform/chart/enlace.h"
#include "views/graphs/AjustesTipo.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/FabricasVista.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ServidorMonitores;
namespace fx::views {
struct SeriesReunidas;
}
class TWGraficaGenerica;

// The chart entry points, bound from the window's library by EnlazarGrafica.
class TGrafica : public DrivFlexBasico,
                 public fx::views::FabricasVista<TGrafica>,
                 private fx::chart::Entradas {
public:
    // The builders are CrearSelector, CrearLista and CrearSeleccion (FabricasVista).

    // A per-graph object over one chart's columns (taken by the window; emptied here afterwards).
    TGrafica(ServidorMonitores* servidor, fx::views::ColumnasSeries& columnas, DrivFlex* lista);
    ~TGrafica() override;

    int GenerarListaComandos() override;
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    // The property pages (General, Outputs, Colors, Line Types; the command page OK/Cancel). A page or entry
    // that is not there answers "" or -1 and changes nothing.
    int GenerarTablas(TTablaLogica*) override;
    int SetProperty(int pagina, int propiedad, const char* texto) override;
    int GetProperty(int pagina, int propiedad, std::string* texto) override;
    int SetProperty(int pagina, int propiedad, int valor) override;
    int GetProperty(int pagina, int propiedad, int* valor) override;
    void SalvarVariables() override;
    void RecuperarVariables() override;
    void SetComandos(int codigo, int* valor) override;
    // The subtitle (at most 99 characters) and the description (255); each change goes to the chart.
    void SetAlias(const char* texto) override;

    std::string DameSubtitulo();
    void SetTitulo(const char* texto); // at most 46 characters; null removes the title
    void SetPaso(const char* texto);
    int DameTipoCursor() const { return cursor_; }
    int DameAgrupacion() const { return agrupacion_; }
    int DameColorSerie(int i) const;
    int DameTipoLinea(int i) const;
    int DameAnotaciones() const { return anotaciones_; }
    int DameColorEscritorio() const { return colores3_[0]; }
    int DameColorFondo() const { return colores3_[1]; }
    int DameColorTexto() const { return colores3_[2]; }
    int DameFuentePrincipal() const { return fuentes_[0]; }
    int DameFuenteSubtitulo() const { return fuentes_[1]; }
    int DameFuenteEtiquetas() const { return fuentes_[2]; }
    void SetTipoGrafica(int t);
    void SetTipoCursor(int k);
    void SetAgrupacion(int v);
    void SetColorSerie(int i, int c);
    void SetTipoLinea(int i, int t);
    void SetAnotaciones(int v);
    void SetColorEscritorio(int c);
    void SetColorFondo(int c);
    void SetColorTexto(int c);
    void SetFuentePrincipal(int f);
    void SetFuenteSubtitulo(int f);
    void SetFuenteEtiquetas(int f);

    // The per-graph objects a builder made, in the order their windows opened (not owned).
    const std::vector<TGrafica*>& Creadas() const { return creadas_; }
    TWGraficaGenerica* Ventana() const { return ventana_; }
    DrivFlex* Lista() const { return lista_; }
    const fx::graphs::AjustesTipo& Ajustes() const { return ajustes_; }
    int DameTipoGrafica() const { return tipo_; }
    std::string DameTitulo();
    std::string DamePaso();

private:
    friend class fx::views::FabricasVista<TGrafica>;
    explicit TGrafica(ServidorMonitores* servidor, DrivFlex* lista);
    void registrarImprimir();
    void SeleccionarVariables(TValorMultiple* resultado);
    void CrearGraficas(fx::views::SeriesReunidas& reunidas);
    void CrearVistas(fx::views::SeriesReunidas& reunidas) { CrearGraficas(reunidas); }
    void EnlazarGrafica();
    void AjustarPaginas();
    void LeerPropiedades();
    void AplicarPropiedades();
    void Refrescar();
    int32_t grafico() const;
    void SetColor3(int k, int c);
    void SetFuente(int k, int f);

    ServidorMonitores* servidor_ = nullptr;
    DrivFlex* lista_ = nullptr;
    std::vector<TGrafica*> creadas_;
    TWGraficaGenerica* ventana_ = nullptr;
    fx::graphs::AjustesTipo ajustes_;

    std::string titulo_, tituloGuardado_;
    std::string subtituloGuardado_, descripcionGuardada_;
    std::string paso_, pasoGuardado_;
    int tipo_ = 0, tipoGuardado_ = 0;
    bool hayTitulo_ = false, hayTituloGuardado_ = false;

    int cursor_ = 0, cursorGuardado_ = 0;
    int agrupacion_ = -1, agrupacionGuardada_ = -1;
    int anotaciones_ = 0, anotacionesGuardadas_ = 0;
    int colores3_[3] = {7, 7, 0}, colores3Guardados_[3] = {7, 7, 0}; // desk, background, text
    int fuentes_[3] = {-1, -1, -1}, fuentesGuardadas_[3] = {-1, -1, -1}; // main, subtitle, label
    std::vector<int32_t> colores_, coloresGuardados_, tipos_, tiposGuardados_;
    bool tipoVisible_ = true;
    bool tablas_ = false;
    std::unique_ptr<Tabla> comandos_;
};
