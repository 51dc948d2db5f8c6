#pragma once
// The generic table window: one row per record time, one column per series, for the current interval of the
// grouping. It prints the table, saves the list's image and hands its series to the graphs plug-in and to the
// export.

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/IntervalosGrafica.h"
#include "views/tables/ReglasTabla.h"
#include "views/tables/TWTablaGenerica.h"

#include <functional>
#include <string>
#include <vector>

class QPainter;
class QPrinter;
class ServidorMonitores;

class TWMiTabla : public TWTablaGenerica {
    Q_OBJECT

public:
    // Takes the columns it shows by move.
    TWMiTabla(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
              DrivFlex* listaDrivers);
    ~TWMiTabla() override;

    void CargarTabla(int32_t) override;
    void Agrupar(int nivel) override;
    void Imprimir() override;
    void ExportarBMP() override;
    void CopiarPortapapeles() override;
    void Configurar() override;
    int32_t DameDato() override { return dato; }
    void Redibujar(int32_t) override;
    void Propiedades() override {}
    void MostrarGrafica() override;
    void ExportarTabla() override;
    bool DameElemento(int fila, Fila& f) override;
    void DobleClick() override {}

    // Prints onto `pintor` over a page of `pagina` (printer units) at `ppp` pixels per inch; answers the pages
    // begun. `nuevaPagina` starts the next one.
    int ImprimirEn(QPainter& pintor, const QRect& pagina, int ppp, const std::function<void()>& nuevaPagina);

    int DameNivel() const { return nivel; }
    int DameIntervalo() const { return intervalo; }
    int DameNumIntervalos() const { return numIntervalos; }
    std::string DameSubtitulo() const;

    // Where the print dialog is shown: answers whether to print (tests set the output file instead).
    static std::function<bool(QPrinter&, QWidget*)> dialogoImpresion;
    // The save dialog of ExportarBMP: answers the chosen file name, empty when cancelled.
    static std::function<std::string(QWidget*)> dialogoGuardar;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void CrearColumnas();
    void PonerSubtitulo();
    void RellenarLista();
    void Rango(TTiempo& desde, TTiempo& hasta) const;
    void CerrarVentana();
    void Entregar(const char* libreria, fx::loader::Library& lib);
    std::string TextoTitulo() const;

    int32_t dato = 0;
    TValorMultiple valores, tiempos, unidades, nombres, definiciones, intervalos, fuentes, decimales;
    int nivel = 5;
    bool listo = false;
    fx::tables::CursorFilas cursor;
    DrivFlex* configurador = nullptr;
    ServidorMonitores* monitores = nullptr;
    DrivFlex* listaDrivers = nullptr;
    std::vector<fx::views::Limite> limitesIntervalo;
    std::vector<int> anchos;
    std::vector<TTiempo> sellos; // the merged stamps of the first series
    std::vector<std::vector<double>> datos;
    std::vector<std::string> nombresSerie, unidadesSerie;
    std::vector<int> decimalesSerie;
    int segundosMenor = 0;
    bool diaAnterior = false;
    std::vector<DrivFlex*> drivers; // one reference each
    bool cerrada = false;
};
