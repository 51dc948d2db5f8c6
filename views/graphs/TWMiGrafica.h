#pragma once
// The generic multi-graph window: up to 12 time series of any magnitudes against time, one y axis per run of
// series with the same unit, walked through by month, week, day, hour or the data's own intervals, with a cursor
// annotation of the point under the cursor and the series' extremes. It prints, exports the image and hands its
// series to the tables plug-in and the text export.

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/graphs/TWGraficaGenerica.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/IntervalosGrafica.h"

#include <functional>
#include <utility>
#include <string>
#include <vector>

class QPrinter;
class ServidorMonitores;

class TWMiGrafica : public TWGraficaGenerica {
    Q_OBJECT

public:
    // Takes the columns it shows by move. Throws TSYExcepcion (category 11, 45000: no chart library; 1000,
    // 45001: an entry point missing) before any window is shown.
    TWMiGrafica(QWidget* owner, DrivFlex* grafica, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                DrivFlex* listaDrivers);
    ~TWMiGrafica() override;

    void CargarGrafica(int32_t* colores) override;
    void Agrupar(int nivel) override;
    void Imprimir() override;
    void ExportarBMP() override;
    void CopiarPortapapeles() override;
    void Configurar() override;
    void DeshacerZoom() override;
    void UltimoZoom() override;
    int32_t DameHandleGrafica() override { return hGrafica; }
    const fx::loader::Library* DameLibreriaGrafica() override { return &libGrafica; }
    int DameNumeroEjes() override { return numEjes; }
    void Redibujar() override;
    void Propiedades() override {}
    void GestionarMensaje(int codigo) override;
    void MostrarLista() override;
    void ExportarTexto() override;

    // The annotation of point p of series s: its rows, newest step first, each ending with a tab.
    std::string TextoCursor(int s, int p, int* filas);

    int DameNivel() const { return nivel; }
    int DameIntervalo() const { return intervalo; }
    int DameNumIntervalos() const { return numIntervalos; }

    // Where the print dialog is shown: answers whether to print (tests set the output file instead).
    static std::function<bool(QPrinter&, QWidget*)> dialogoImpresion;
    // The save dialog of ExportarBMP: answers the chosen file name, empty when cancelled.
    static std::function<std::string(QWidget*)> dialogoGuardar;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void CrearEjes();
    void ConfigurarGrafica();
    void PonerTitulos();
    void ColorearPuntos();
    void AnchoPunto();
    void CargarIntervalo(int k);
    void RecalcularExtremos(int s);
    // Without intervals the chart holds the whole data as the window set it: the window's own copy goes, so that
    // a long recording is not held twice, and comes back from the chart when the window needs it again.
    void SoltarDatos();
    // The values, and the dates unless told not to, back from the chart when the window let them go.
    void RecuperarDatos(bool conFechas = true);
    void PonerAnotacion();
    void CerrarVentana();
    void Entregar(const char* libreria, fx::loader::Library& lib);
    std::string fechaPunto(const TTiempo& t, int serie) const;
    int ejeDeSerie(int s);

    int numEjes = 0;
    std::vector<double> minimos, maximos;
    TTiempo desde, hasta;
    TValorMultiple valores, tiempos, unidades, nombres, definiciones, intervalos, fuentes, decimales;
    int intervaloSegundos = 0;
    int nivel = 5;
    DrivFlex* configurador = nullptr;
    DrivFlex* listaDrivers = nullptr;
    ServidorMonitores* monitores = nullptr;
    std::vector<double> fechas, datos;
    std::vector<TTiempo> sellos; // the merged stamps of the first series
    std::vector<fx::views::Limite> limitesIntervalo;
    bool redibujando = false;
    int puntoCursor = -1;
    double rangoY[2] = {0, 0};
    std::vector<DrivFlex*> drivers; // one reference each
    std::vector<std::string> unidadesSerie, nombresSerie;
    std::vector<int> decimalesSerie;
    bool cerrada = false;
    // The chart holds the whole data, as the window set it (not an interval of it).
    bool graficaCompleta = false;
    // The extremes of the whole data and each series' time range, kept once computed.
    bool extremosValidos = false;
    std::vector<double> minimosTodos, maximosTodos;
    std::vector<std::pair<TTiempo, TTiempo>> rangos;
    std::vector<bool> rangoValido;
    int sellosCrecientes = -1; // whether each stamp is later than the one before: -1 not known yet
};
