#pragma once
// The TES events table (kind 18): one page per event of the list's current view (raw, compacted or
// three-phase), its samples on one time axis with one column per phase, the subtitle describing the event.
// The events and their pages come from the TES data of the events windows; the settings record is that of
// the "PROPIEDADESTES" key, or the caller's.

#include "framework/values/TValorMultiple.h"
#include "views/shared/TablasTES.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/ColumnasSeries.h"
#include "views/tables/TWTablaMarco.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TWMiTablaTES : public TWTablaMarco {
    Q_OBJECT

public:
    static constexpr int kPalabrasAjustes = 25;

    TWMiTablaTES(QWidget* owner, DrivFlex* tabla, ServidorMonitores* monitores, fx::views::ColumnasSeries& columnas,
                 DrivFlex* listaDrivers);
    ~TWMiTablaTES() override;

    void CargarTabla(int32_t) override;
    void Agrupar(int) override {}
    void Redibujar(int32_t) override;
    void Propiedades() override;
    void MostrarGrafica() override;
    void ExportarTabla() override;
    bool DameElemento(int fila, Fila& f) override;

    int DameIntervalo() const { return intervalo; }
    int DameNumEventos() const { return numIntervalos; }
    std::string DameSubtitulo() const;
    // The settings in force.
    std::vector<int32_t> DameAjustes() const;
    // The hand-over record of source i: 11 words to the graphs, 5 to the export.
    std::vector<int32_t> RegistroEntrega(int i, bool grafica) const;

    // Where the settings dialog runs over the settings list: answers whether it was accepted with a change.
    static std::function<bool(QWidget*, TValorMultiple*, const fx::strings::Table&)> dialogoAjustes;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void LeerConfiguracion(const std::vector<int32_t>& primera, const std::vector<int32_t>& definicion);
    void AplicarPropiedades();
    void ActualizarSubtitulo();
    const int32_t* Ajustes() const;

    fx::graphs::eventos::DatosTES datos;
    CListaEventos lista;
    // The rows of the shown event only, built when it is shown: every event's rows at once grow with the
    // samples the events share.
    fx::graphs::eventos::TablasTES tablas;
    int eventoTablas = -1; // the event `tablas` holds
    TValorMultiple ajustes; // one record of 25 words, or none
    std::vector<int32_t> enMemoria;
    std::string unidad;
    int decimales = 0;
    std::vector<int> anchos{33, 33, 33};
};
