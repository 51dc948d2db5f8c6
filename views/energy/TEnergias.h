#pragma once
// The energy study's plug-in object. One class, two roles: the builder (made by _DameObjeto) lets the user pick
// energy counters of the open files, reads them and makes one per-window object for each group of at most 12
// series; a per-window object owns the settings of its window's chart (four property pages for the
// configuration viewer), applies every change to the chart at once, keeps most of them in the settings, answers
// the print (800) and close (1234) services, and goes to the monitor server when its window closes.

#include "framework/driver/DrivFlexBasico.h"
#include "platform/chart/enlace.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ServidorMonitores;
class TValorMultiple;
class TWMiEnergia;
class TablaCEnergias;

// The chart entry points, bound from the window's library by EnlazarGrafico.
class TEnergias : public DrivFlexBasico, private fx::chart::Entradas {
public:
    // The builder: runs the selection over `lista` (the driver list) and makes the windows.
    TEnergias(ServidorMonitores* monitores, DrivFlex* lista);
    // A per-window object over the lists of its series (one entry each; its window takes the readings over,
    // leaving `valores` empty, and copies the rest).
    TEnergias(ServidorMonitores* monitores, TValorMultiple* valores, TValorMultiple* tiempos,
              TValorMultiple* unidades, TValorMultiple* nombres, TValorMultiple* decimales);
    ~TEnergias() override;

    int GenerarListaComandos() override;
    int GenerarTablas(TTablaLogica* tabla) override;
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;
    void SalvarVariables() override;
    void RecuperarVariables() override;
    void SetComandos(int codigo, int* hecho) override;

    void SetAlias(const char* texto) override;
    void SetDescripcion(const char* texto) override;
    int SetProperty(int pagina, int propiedad, const char* texto) override;
    int GetProperty(int pagina, int propiedad, std::string* texto) override;
    int SetProperty(int pagina, int propiedad, int valor) override;
    int GetProperty(int pagina, int propiedad, int* valor) override;

    // General page.
    std::string DameDescripcion() const;
    std::string DameSubtitulo();
    std::string DameTitulo();
    void ModTitulo(const char* texto);
    std::string DamePasoGrande() const;
    void ModPasoGrande(const char* texto);

    // Outputs, Colors and Line Types pages (option indexes).
    int DameTipo() const { return actual_.tipo; }
    int DameUnidad() const { return actual_.unidad; }
    int DameModoCursor() const { return actual_.cursor; }
    int DameLeyenda() const { return actual_.leyenda; }
    int DameColorEscritorio() const { return actual_.escritorio; }
    int DameColorFondo() const { return actual_.fondo; }
    int DameColorTexto() const { return actual_.texto; }
    int DameFuentePrincipal() const { return actual_.fuentes[0]; }
    int DameFuenteSubtitulo() const { return actual_.fuentes[1]; }
    int DameFuenteEtiquetas() const { return actual_.fuentes[2]; }
    int DameColor(int serie) const;
    int DameTipoLinea(int serie) const;
    void ModTipo(int v);
    void ModUnidad(int v);
    void ModModoCursor(int v);
    void ModLeyenda(int v);
    void ModColorEscritorio(int v);
    void ModColorFondo(int v);
    void ModColorTexto(int v);
    void ModFuentePrincipal(int v);
    void ModFuenteSubtitulo(int v);
    void ModFuenteEtiquetas(int v);
    void ModColor(int serie, int v);
    void ModTipoLinea(int serie, int v);

    // Writes every setting to the chart.
    void AplicarPropiedades();

    int NumSeries() const { return numSeries_; }
    const std::vector<std::string>& Fuentes() const;
    // The window of a per-window object (null once it closed); the windows a builder made.
    TWMiEnergia* Ventana() const;
    const std::vector<TEnergias*>& Hijos() const { return hijos_; }

private:
    struct Ajustes {
        int tipo = 0, unidad = 0, cursor = 0, leyenda = 0;
        int escritorio = 7, fondo = 7, texto = 0;
        std::array<int, 3> fuentes = {0, 0, 0};
        std::vector<int> colores, tipos;
        std::string descripcion, subtitulo;
        std::optional<std::string> titulo;
        std::string paso;
    };

    void SeleccionarEnergias(DrivFlex* lista, TValorMultiple* resultado);
    bool HayEnergias(DrivFlex* lista);
    bool EsFicheroConEnergias(DrivFlex* lista, int posicion);
    void LeerDatos(DrivFlex* lista, TValorMultiple* seleccion);
    void CrearGraficas(ServidorMonitores* monitores);
    void LeerPropiedadesRegistro();
    void EnlazarGrafico();
    int32_t grafico() const;
    void reconstruir();
    void redibujar(const int32_t* colores);
    void aplicarFuente(int cual);
    void aplicarLeyenda();
    std::string nombreFuente(int opcion) const;

    ServidorMonitores* monitores_ = nullptr;
    std::vector<TEnergias*> hijos_;
    std::unique_ptr<TValorMultiple> valores_, tiempos_, unidades_, nombres_, decimales_;
    Ajustes actual_;
    Ajustes guardado_;
    // The subtitle as the chart showed it before the first change made through the properties since the last
    // save: the window rewrites it as the view and the selected series change, so an older copy would be stale.
    std::optional<std::string> subtituloAntes_;
    int numSeries_ = 0;
    int32_t unidadWh_ = 0;
    int32_t unidadVarh_ = 0;
    TablaCEnergias* tablaSalidas_ = nullptr;
    QPointer<TWMiEnergia> ventana_;
};

// The font families the Outputs page offers (null: the screen's); for tests.
void FijarListaFuentesEnergia(std::vector<std::string> (*lista)());
