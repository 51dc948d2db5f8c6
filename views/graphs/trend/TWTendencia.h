#pragma once
// What the trend windows (RMS, power factor, THD, flicker Plt) share: the columns they are given, the x and y
// arrays over the active series, the y axes by unit, pages per grouping level, the information text that
// follows the cursor, zoom, printing on one landscape page, images, the configurator, the hand-off to the
// table and export plug-ins and the closing sequence. Each window adds its own data, titles and colouring
// through the hooks below; a subclass calls Construir() at the end of its constructor.

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/graphs/TWGraficaGenerica.h"
#include "views/graphs/trend/ReglasTendencia.h"

#include <cstdint>
#include <string>
#include <vector>

class QCloseEvent;
class QPainter;
class QPrinter;

// The columns the graph core gathered, in the order the windows receive them; any may be null.
struct ColumnasTendencia {
    const TValorMultiple* valores = nullptr;
    const TValorMultiple* tiempos = nullptr;
    const TValorMultiple* unidades = nullptr;
    const TValorMultiple* nombres = nullptr;
    const TValorMultiple* definiciones = nullptr;
    const TValorMultiple* intervalos = nullptr;
    const TValorMultiple* etiquetas = nullptr;
    const TValorMultiple* fuentes = nullptr;
    const TValorMultiple* decimales = nullptr;
};

class TWTendencia : public TWGraficaGenerica {
    Q_OBJECT

public:
    ~TWTendencia() override;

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

    // The chart on one page of `impresora` as the print dialog left it (landscape unless the user chose
    // otherwise), inside margins of 8 % of the page on each side.
    virtual void ImprimirEn(QPrinter& impresora);
    // The BMP file the save dialog chose: ".BMP" added to a name without '.'; an existing file is replaced
    // only when `reemplazar` says so (null: the user is asked). Answers whether the file was written.
    bool GuardarBMP(std::string fichero, bool (*reemplazar)(QWidget*, const std::string&));

    int Nivel() const { return nivel; }
    int Pagina() const { return intervalo; }
    int Paginas() const { return numIntervalos; }

public slots:
    void FormClose();

protected:
    TWTendencia(QWidget* owner, DrivFlex* grafica, DrivFlex* servidor, const ColumnasTendencia& columnas,
                DrivFlex* llamador, const fx::strings::Table& textos);

    // Builds the whole chart and shows it; throws TSYExcepcion when the chart library or an entry point is
    // missing.
    void Construir();

    // Hooks of the windows.
    virtual bool TodasLasSeries() const { return false; } // no six slots, no active test
    virtual int ContextoAyuda() const { return 61; }
    virtual void PrepararDatos() {}           // after the columns were read, before the arrays
    virtual void AjustarConfiguracion() {}    // after the set-up list
    virtual void PonerTitulos();              // caption, main title, series labels
    virtual void TrasCargar() {}              // after every load and redraw, before the chart is rebuilt
    virtual double ValorMostrado(double y) const { return y; }
    virtual bool Unidades() const { return true; } // units and axes by unit
    virtual bool MilisegundosCursor() const { return false; }
    virtual bool EjesExtra() const { return true; } // 3046 and 3111 in the set-up
    virtual bool OcultarPropiedades() const { return true; }
    virtual bool MarcaCursorRapida() const { return true; } // 3416 in the set-up
    virtual std::vector<int32_t> RegistroLista(const std::vector<int32_t>& fuente) const;
    virtual void ConstruirEjes();
    virtual void TrasInformacion() {}
    virtual bool SeleccionEnTexto() const;
    virtual bool UnidadEnTexto(const std::string& unidad, const std::string& eje) const;

    struct Serie {
        int slot = 0;
        std::vector<double> valores;
        std::vector<TTiempo> tiempos;
        std::vector<uint8_t> marcas;
        std::vector<int32_t> definicion;
        std::string unidad;
        std::string nombre;
        int decimales = 0;
    };

    // Helpers of the windows.
    void nset(int propiedad, int32_t valor);
    int32_t nget(int propiedad) const;
    void vset(int propiedad, const void* datos, int numero);
    void szset(int propiedad, const std::string& texto);
    std::string szget(int propiedad);
    void textos2125(const std::vector<std::string>& entradas);
    virtual void EtiquetaX();
    // Caption: the one series' name, else "MULTIGRAPHIC"; series labels only for two or more.
    void PonerTitulosPorNombre();
    virtual void ConstruirArrays();
    static std::string TextoColumna(TValorMultiple& columna, int i);
    static std::vector<int32_t> EnterosColumna(TValorMultiple& columna, int i);
    static std::vector<double> DoblesColumna(TValorMultiple& columna, int i);
    static std::vector<TTiempo> TiemposColumna(TValorMultiple& columna, int i);
    // The series on one time axis (their marks with them); the points per series become the merged count.
    void FusionarSeries();
    void resetExtremos();
    // Point colours of the chart: each point its series' colour from `colores` (one per series).
    void ColoresDePuntos(const int32_t* colores);
    virtual void PonerSubtitulo();
    virtual void EscribirInformacion();
    // The position parts of the information text (cursor, first, last) for cursor series a, point p.
    virtual void TextosPosicion(fx::trend::Informacion& info, int a, int p);
    // A last line behind the block.
    virtual void LineaFinal(fx::trend::BloqueTexto& bloque, int a) { (void)bloque; (void)a; }
    virtual void PrimeraCarga();
    // Grouping level, pages and page count from the recording intervals.
    virtual void PrepararPaginas();
    // How many of the source records the table and export plug-ins receive.
    virtual int RegistrosEntrega(int registros) const { return registros; }
    // Throws the construction failure of the family (and leaves no empty MDI frame).
    [[noreturn]] void Fallar(int categoria, int texto);
    virtual void RestaurarVista();
    // The chart on the page of an open painter (margins of 8 %); the cursor marker is the caller's.
    // Page `n` of `total`, numbered in its bottom margin.
    void PintarPagina(QPainter& pintor, QPrinter& impresora, int n = 1, int total = 1);
    // Begins the print, or says why it cannot.
    bool EmpezarPagina(QPainter& pintor, QPrinter& impresora);
    void MarcaImpresion(bool poner);
    // The printer the user chose (a PDF file when no printer is installed); false when cancelled.
    bool ElegirImpresora(QPrinter& impresora);
    // No grouping: Group and Ungroup disabled, one page per record or capture.
    void SinAgrupacion(int registros);
    // The caption of the MegaConfig item and the hint of its button.
    void TextosPropiedades(int item, int hint);
    // Replaces the records of `columna` whose element 0 is one of `tipos` by `nuevos`, after the others.
    static void ReemplazarRegistros(TValorMultiple& columna, const std::vector<double>& tipos,
                                    const std::vector<std::vector<double>>& nuevos);
    void AjustarEstilo();
    std::vector<int32_t> coloresSeries();
    std::vector<double> yEnGrafica();
    int32_t fondo() const { return colorFondo; }
    double fechaSerial(const TTiempo& t) const;

    // Columns as given (owned copies).
    TValorMultiple cValores, cTiempos, cUnidades, cNombres, cDefiniciones, cIntervalos, cEtiquetas, cFuentes,
        cDecimales;

    std::vector<Serie> series; // drawn series, in slot order
    std::vector<TTiempo> tiempos0; // times of series 0 (pages)
    std::vector<TTiempo> pares;    // recording intervals
    int puntos = 0;                // points per series
    int huecoSegundos = 0;         // gap span [s]
    double periodo = 0;            // element 2 of the first definition record [s]
    std::vector<double> x, y;      // points × series
    std::vector<fx::trend::Pagina> paginas; // empty: one page
    std::vector<double> minimo, maximo;
    TTiempo tMin, tMax;
    int nivel = 0;
    int restaurar = -1;
    bool redibujando = false;
    int numEjes = 1;
    std::vector<int32_t> seriesPorEje;

    DrivFlex* servidor = nullptr;
    DrivFlex* llamador = nullptr;

    void closeEvent(QCloseEvent* evento) override;

private:
    void LeerColumnas();
    void AplicarConfiguracion();
    void CargarPagina(int pagina);
    void RecalcularExtremos();
    void EnviarHueco();
    void Entregar(const char* libreria, fx::loader::Library& lib);
    void Liberar();

    std::vector<int32_t> drivers; // distinct handles, one reference each
    std::vector<DrivFlex*> configuradores;
    bool cerrada = false;
};
