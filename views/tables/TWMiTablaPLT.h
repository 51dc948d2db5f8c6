#pragma once
// The long-term flicker table (kind 14): one row per record time of the merged Pst series, one column per
// series, each cell the Plt over the window that ends at that record, marked when above the maximum. The
// settings come from the caller's record or from the "FLICKER" key, and the Plt dialog changes them for this
// window only; the cells are computed whenever they are painted.

#include "framework/values/TValorMultiple.h"
#include "views/shared/ColumnasSeries.h"
#include "views/tables/DatosTabla.h"
#include "views/tables/TWTablaMarco.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The three Plt settings as they travel in a hand-over record (words 5, 6, 7) and in the "FLICKER" key.
struct AjustesPlt {
    int32_t maximo = -1;    // thousandths of Plt; -1 none
    int32_t ventana = 7200; // [s]
    int32_t descartar = 0;  // 1: a flagged record in the window makes the Plt unknown
};

class TWMiTablaPLT : public TWTablaMarco {
    Q_OBJECT

public:
    TWMiTablaPLT(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                 DrivFlex* listaDrivers);
    ~TWMiTablaPLT() override;

    void CargarTabla(int32_t) override;
    void Agrupar(int nivel) override;
    void Redibujar(int32_t) override;
    void Propiedades() override;
    void MostrarGrafica() override;
    void ExportarTabla() override;
    bool DameElemento(int fila, Fila& f) override;

    const AjustesPlt& DameAjustes() const { return ajustes; }
    int DameNivel() const { return nivel; }
    std::string DameSubtitulo() const;
    // The eight-word hand-over record of source i.
    std::vector<int32_t> RegistroEntrega(int i) const;

    // Where the Plt dialog is run: answers whether it was accepted and, then, the new settings.
    static std::function<bool(QWidget*, AjustesPlt&)> dialogoPlt;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void LeerConfiguracionPlt();
    void PonerSubtitulo();
    void CerrarVentana();

    int nivel = 5;
    bool listo = false;
    AjustesPlt ajustes;
    std::unique_ptr<fx::tables::DatosTabla> datos;
    std::vector<TTiempo> sellos;
    struct Pst {
        std::vector<double> valores;
        std::vector<uint8_t> marcas; // one status byte per row
        int decimales = 0;
        int fase = 0; // the type code that picks the flag bit
    };
    std::vector<Pst> pst;
    int periodo_s = 0; // of the first series
    std::vector<int> anchos;
};
