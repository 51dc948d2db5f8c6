#pragma once
// The event-count tables: events-duration (kind 11: one row per voltage band of UMBRALES.FXR, one column per
// duration interval of INTERVALS.FXR) and tolerance curve (kind 19: one row for the curve, the events inside and
// outside it). The events are built once; paging recounts the events that start on the page shown.

#include "framework/values/TValorMultiple.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/EventosRegistros.h"
#include "views/shared/ConteoEventos.h"
#include "views/tables/DatosTabla.h"
#include "views/tables/TWTablaMarco.h"

#include <memory>
#include <string>
#include <vector>

class TWMiTablaED : public TWTablaMarco {
    Q_OBJECT

public:
    TWMiTablaED(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                DrivFlex* listaDrivers);
    ~TWMiTablaED() override;

    void CargarTabla(int32_t reconstruir) override;
    void Agrupar(int nivel) override;
    void Redibujar(int32_t reconstruir) override;
    void Propiedades() override;
    void MostrarGrafica() override;
    void ExportarTabla() override;
    bool DameElemento(int fila, Fila& f) override;

    const fx::tables::AjustesEventos& DameAjustes() const { return ajustes; }
    std::string DameSubtitulo() const;
    std::string LineaAjustes() const override;
    // The hand-over record of one source.
    std::vector<int32_t> RegistroEntrega(int fuente) const;

protected:
    // `curva`: the tolerance-curve table.
    TWMiTablaED(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                DrivFlex* listaDrivers, bool curva);

    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void LeerConfiguracion(const std::vector<int32_t>& primera);
    void ContarEventos(bool reconstruir);
    void CrearColumnas();
    void CerrarVentana();

    bool curva;
    bool listo = false;
    int nivel = 5;
    fx::views::eventos::RegistrosEventos registros;
    std::vector<int32_t> definicion;
    CListaEventos lista;
    std::unique_ptr<fx::tables::UbicadorRegistros> ubicador;
    std::unique_ptr<fx::tables::DatosTabla> paginas;
    std::vector<fx::views::fxr::Intervalo> intervalosFXR;
    std::vector<fx::views::fxr::Banda> bandas;
    std::string avisoFXR; // why INTERVALS.FXR or UMBRALES.FXR cannot be used, once said
    std::vector<std::string> titulosFilas;
    fx::tables::Conteo conteo;
    fx::tables::AjustesEventos ajustes;
    TValorMultiple registroAjustes; // the settings dialog edits it in place
    std::vector<int> anchos;
    std::string nombre;
};

class TWMiTablaCBEMA : public TWMiTablaED {
    Q_OBJECT

public:
    TWMiTablaCBEMA(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                   DrivFlex* listaDrivers);
};
