#pragma once
// The harmonics bar windows: one record's spectrum at a time as bars, one subset per shown phase, with the
// readout of the clicked bar, record navigation, printing of a range of records, the hand-off to the tables
// and export plug-ins, and, in the harmonics window, the harmonic filter norms. The four windows of the
// family differ only by their policy (ReglasArmonicos.h).

#include "framework/values/TTiempo.h"
#include "views/graphs/harmonics/ReglasArmonicos.h"
#include "views/graphs/harmonics/TWMarcoGrafica.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPrinter;
class TGestionNormasDlg;

namespace fx::graphs {

// The ten lists of the graph core's window contract (the window copies what it keeps).
struct ListasGrafica {
    TValorMultiple* Valores = nullptr;
    TValorMultiple* Tiempos = nullptr;
    TValorMultiple* Unidades = nullptr;
    TValorMultiple* Nombres = nullptr;
    TValorMultiple* Definiciones = nullptr;
    TValorMultiple* Intervalos = nullptr;
    TValorMultiple* TiemposRegistro = nullptr;
    TValorMultiple* Etiquetas = nullptr; // not given to the 24-hour window
    TValorMultiple* Seleccion = nullptr;
    TValorMultiple* Decimales = nullptr;
};

// What the filter dialog ended with.
struct FiltroElegido {
    std::string nombre;
    bool verSoloMalos = false;
    LimitesGrupo tension, corriente;
};

} // namespace fx::graphs

class TWMiGraficaArmonicos : public TWMarcoGrafica {
    Q_OBJECT

public:
    ~TWMiGraficaArmonicos() override;

    void CargarGrafica(int32_t* colores) override;
    void Agrupar(int) override {}
    void Imprimir() override;
    void Redibujar() override;
    void Propiedades() override;
    void MostrarLista() override;
    void ExportarTexto() override;

    // Prints records desde..hasta (both -1: the one shown) on the printer, one page each.
    void ImprimirEn(QPrinter& impresora, int desde, int hasta);
    // The records handed to the tables and export plug-ins.
    std::vector<std::vector<int32_t>> RegistrosEntrega();
    int DamePosicionRegistro(int r) const;
    int DameRegistroActual() const { return DamePosicionRegistro(intervalo); }

protected:
    TWMiGraficaArmonicos(fx::graphs::Variante variante, QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                         const fx::graphs::ListasGrafica& listas, DrivFlex* llamador,
                         const fx::strings::Table& textos);

    int DameTextoPunto(std::string& texto, int serie, int punto, int intervalo) override;
    void LiberarTrabajo() override;
    // Runs the filter dialog; false when it was cancelled. Tests give their own choice.
    virtual bool ElegirFiltro(fx::graphs::FiltroElegido& filtro);

    const fx::graphs::PoliticaArmonicos& politicaArm;
    std::array<bool, fx::graphs::kSeriesMaximas> mostradas{};
    std::vector<int> fases; // the shown entries, one per subset
    std::vector<double> X, Y; // subsets x N, subset-major
    std::vector<double> minY, maxY;
    double minX = fx::graphs::kMinimoInicial, maxX = fx::graphs::kMaximoInicial;
    std::vector<std::pair<int, int>> registros, mostrados;
    std::vector<TTiempo> tiempos, tiemposMostrados;
    bool hayPares = false;
    int anchoIntervalos = 0;
    int32_t decimalesRegistro[2] = {0, 0};
    std::optional<fx::graphs::FiltroElegido> filtro;
    std::vector<int32_t> colores;
    std::unique_ptr<TGestionNormasDlg> NormasDLG;

private:
    int decimalesDe(int entrada);
    double etiquetaDe(int fase, int registro);
    void LeerDecimales();
    void ContarSeries();
    void CargarValores();
    void CargarOrdenes();
    void CargarRegistro(int r);
    void PonerEtiquetasPuntos(const double* x, int n);
    void RepartirEjes();
    void ConfigurarGrafica();
    void PonerTitulos();
    void PonerFechaRegistro(int r);
    void ActualizarSugerencias();
    void MostrarIntervalo();
    void MarcarFiltro();
    void ColorearPuntos(int series, int puntos);
    void DibujarLimites();
    void ResaltarMalos();
    void FiltrarRegistros();
    bool RegistroDentroLimites(int primero, int ultimo) const;
    void PonerTextoPunto(int r);
    std::string DameTextoFase(int f, int c, int decimales);
    std::string DameEtiquetaFase(int f) const;
    void AnadirTextoFases(std::string& texto, int& filas, int c, int d);
    std::pair<int, int> parDe(int r) const;
    int tipoDatos() const;
    std::array<double, 4> LeerZoom();
    void RestaurarZoom(const std::array<double, 4>& z);

    int N = 0;
    int R = 0;
    TValorMultiple Valores_, Tiempos_, Definiciones_, Intervalos_, TiemposRegistro_, Etiquetas_, Decimales_;
};

// One window of the family by its variant.
template <fx::graphs::Variante V> class TWMiGraficaVariante : public TWMiGraficaArmonicos {
public:
    TWMiGraficaVariante(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                        const fx::graphs::ListasGrafica& listas, DrivFlex* llamador, const fx::strings::Table& textos)
        : TWMiGraficaArmonicos(V, owner, grafica, servidor, listas, llamador, textos) {}
};

using TWMiGraficaARM = TWMiGraficaVariante<fx::graphs::Variante::ARM>;
using TWMiGraficaARMAN = TWMiGraficaVariante<fx::graphs::Variante::ARMAN>;
using TWMiGraficaIARM = TWMiGraficaVariante<fx::graphs::Variante::IARM>;
using TWMiGraficaARMH24 = TWMiGraficaVariante<fx::graphs::Variante::ARMH24>;

namespace fx::graphs {

// The window of a harmonics data kind (3, 13, 16, 17, 21); null for another kind. For the graphs builder's
// registry of windows by kind.
TWMiGraficaArmonicos* CrearVentanaArmonicos(int tipo, QWidget* owner, DrivFlex* grafica, DrivFlex* servidor,
                                            const ListasGrafica& listas, DrivFlex* llamador,
                                            const fx::strings::Table& textos);
inline constexpr int kTiposArmonicos[] = {3, 13, 16, 17, 21};

} // namespace fx::graphs
