#pragma once
// The table windows of series on one time axis: one row per record time, one column per shown series, for the
// current page of the grouping. They print the table, save the list's image and hand their series to the
// graphs plug-in and to the export. The generic window shows every kind no other family registered; the RMS,
// THD and power-factor windows differ only in their policy (columns, caption, hand-over).

#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "views/shared/ColumnasSeries.h"
#include "views/tables/DatosTabla.h"
#include "views/tables/ReglasTabla.h"
#include "views/tables/TWTablaMarco.h"

#include <memory>
#include <string>
#include <vector>

class ServidorMonitores;

// What sets one series table apart from another.
struct PoliticaTabla {
    const char* forma;             // the form's object name
    fx::tables::ReglaColumnas regla;
    int palabra;                   // the caption's title word (string id), 0 for none
    int fraccion;                  // the hand-over takes the first (sources / fraccion) series
    // The generic table's texts: rows labelled by the recording period (days, weeks), a one-page heading in the
    // grouping's text kind.
    bool etiquetaPeriodo;
};

inline constexpr PoliticaTabla kPoliticaGenerica{"WMiTabla", fx::tables::ReglaColumnas::Generica, 0, 1, true};

class TWMiTabla : public TWTablaMarco {
    Q_OBJECT

public:
    // Takes the columns it shows by move.
    TWMiTabla(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
              DrivFlex* listaDrivers, const PoliticaTabla& politica = kPoliticaGenerica);
    ~TWMiTabla() override;

    void CargarTabla(int32_t) override;
    void Agrupar(int nivel) override;
    void Redibujar(int32_t) override;
    void MostrarGrafica() override;
    void ExportarTabla() override;
    bool DameElemento(int fila, Fila& f) override;

    int DameNivel() const { return nivel; }
    int DameIntervalo() const { return intervalo; }
    int DameNumIntervalos() const { return numIntervalos; }
    std::string DameSubtitulo() const;


protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void CrearColumnas();
    void PonerSubtitulo();
    void RellenarLista();
    void CerrarVentana();
    std::string TextoTitulo() const;

    PoliticaTabla politica;
    TValorMultiple valores, tiempos, unidades, nombres, definiciones, intervalos, decimales;
    int nivel = 5;
    bool listo = false;
    std::vector<int> anchos;
    std::unique_ptr<fx::tables::DatosTabla> datos;
};

// The RMS (kind 5), THD (4) and power-factor (1) tables.
class TWMiTablaRMS : public TWMiTabla {
    Q_OBJECT

public:
    TWMiTablaRMS(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                 DrivFlex* listaDrivers);
};

class TWMiTablaTHD : public TWMiTabla {
    Q_OBJECT

public:
    TWMiTablaTHD(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                 DrivFlex* listaDrivers);
};

class TWMiTablaFP : public TWMiTabla {
    Q_OBJECT

public:
    TWMiTablaFP(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                DrivFlex* listaDrivers);
};
