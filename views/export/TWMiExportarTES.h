#pragma once
// The TES event export (kind 18): per event a line naming its kind, phase, start, duration and values, a
// column header, then its samples in three phase columns, one row per instant. Every event of the columns
// with the settings dialog's choices, or the one event a view shows with the view's settings.

#include "framework/values/TValorMultiple.h"
#include "views/export/TWExportarGenerica.h"
#include "views/shared/TablasTES.h"
#include "views/shared/CListaEventos.h"
#include "views/shared/ColumnasSeries.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fx::exportar {

class TWMiExportarTES : public TWExportarGenerica {
public:
    static constexpr int kPalabras = 25;
    // Record words the export itself uses.
    static constexpr int kCompactar = 22, kHisteresis = 23, kTrifasicos = 24;

    TWMiExportarTES(const ContextoExportacion& contexto, fx::views::ColumnasSeries& columnas);
    ~TWMiExportarTES() override;

    void Agrupar(int) override {}

private:
    void CargarDatos(fx::views::ColumnasSeries& c);
    bool Comprobar();
    void LeerPropiedades(const std::vector<int32_t>& estado);
    void AplicarConfiguracion();
    std::string DameCabeceraEvento(int evento) const;
    void EscribirFichero();

    fx::graphs::eventos::DatosTES datos_;
    std::vector<fx::graphs::eventos::SerieTES> series_;
    std::vector<int32_t> definicion_; // of the first column
    std::string unidad_;              // of the first column
    int decimales_ = 0;               // of the first column
    std::string NombreTitulo;
    TValorMultiple Configuracion; // value 0: the 25-word record
    TValorMultiple Fuentes;
    CListaEventos Eventos;
    fx::graphs::eventos::TablasTES tablas_;
    bool hayTablas_ = false;
};

} // namespace fx::exportar
