#pragma once
// The leakage-current table (kind 20): one page per leakage record, its samples as rows (each stamped), one
// column per series; no grouping and no settings.

#include "framework/values/TTiempo.h"
#include "views/shared/ColumnasSeries.h"
#include "views/tables/ReglasTabla.h"
#include "views/tables/TWTablaMarco.h"

#include <string>
#include <utility>
#include <vector>

class TWMiTablaVEF : public TWTablaMarco {
    Q_OBJECT

public:
    TWMiTablaVEF(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                 DrivFlex* listaDrivers);
    ~TWMiTablaVEF() override;

    void CargarTabla(int32_t) override;
    void Agrupar(int) override {}
    void Redibujar(int32_t) override;
    void MostrarGrafica() override;
    void ExportarTabla() override;
    bool DameElemento(int fila, Fila& f) override;

    int DameIntervalo() const { return intervalo; }
    std::string DameSubtitulo() const;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void PonerSubtitulo();
    bool RangoPagina(TTiempo& desde, TTiempo& hasta) const;

    std::vector<TTiempo> tiempos; // the rows' time axis (series 0)
    struct Serie {
        std::vector<double> valores;
        int decimales = 0;
    };
    std::vector<Serie> series;
    std::vector<std::pair<int, int>> paginas; // first and last sample of each record, within the axis
    std::vector<TTiempo> registros;           // each record's stamp
    int periodoMinimo = 0;                    // [s]
    bool diaAnterior = false;
    fx::tables::CursorFilas cursor;
    std::vector<int> anchos;
};
