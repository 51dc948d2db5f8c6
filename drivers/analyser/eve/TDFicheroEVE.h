#pragma once
// The plug-in object of the EVE driver (Incidex): one object per open EVE file, shown through its event times
// and one report page of the event texts.

#include "drivers/analyser/common/informes.h"
#include "drivers/analyser/common/TDFicheroInformes.h"

#include <memory>
#include <span>
#include <vector>

class TFileGenEVE;

namespace fx::incidex {

inline constexpr int kTipoEVE = 12;

class TDFicheroEVE final : public fx::analyser::TDFicheroInformes<TDFicheroEVE, TFileGenEVE> {
public:
    // `servidor` is kept for the caller and never used.
    explicit TDFicheroEVE(void* servidor);
    ~TDFicheroEVE() override;

private:
    friend TDFicheroComun;
    friend TDFicheroInformes;
    static std::span<const Manejador> manejadores();
    static fx::filedriver::Comunes comunes();
    static void Ajustar(std::vector<fx::filedriver::Servicio>& servicios);
    static std::span<const int> informes();

    void CargarFichero(const Comando& c, TValorMultiple& r);
    void Transformar(const Comando& c, TValorMultiple& r);
    void TransformarCodigoTabla(const Comando& c, TValorMultiple& r);
    void NombreTabla(const Comando& c, TValorMultiple& r);
    void EtiquetaCasilla(const Comando& c, TValorMultiple& r);
    void ValoresCasilla(const Comando& c, TValorMultiple& r);

    // The page, for page 0 only.
    const fx::analyser::GraficaInforme* Bloque(int g) const;

    fx::analyser::GraficaInforme informe_;
};

} // namespace fx::incidex
