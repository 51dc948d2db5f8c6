#pragma once
// The plug-in object of the EVE driver (Incidex): one object per open EVE file, shown through its event times
// and one report page of the event texts.

#include "drivers/analyser/common/informes.h"
#include "drivers/common/TDFichero.h"
#include "drivers/common/drivercommands.h"

#include <memory>
#include <span>

class TFileGenEVE;

namespace fx::incidex {

inline constexpr int kTipoEVE = 12;

class TDFicheroEVE final : public fx::filedriver::TDFichero {
public:
    // `servidor` is kept for the caller and never used.
    explicit TDFicheroEVE(void* servidor);
    ~TDFicheroEVE() override;

    int GenerarListaComandos() override;
    // The file-driver commands; answers 0 for every code. An absent optional parameter reads 0.
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    TFileGen* Generador() const override;
    const TFileGenEVE* DameGenerador() const { return generador_.get(); }

private:
    using Manejador = fx::filedriver::Manejador<TDFicheroEVE>;
    static std::span<const Manejador> manejadores();

    void CargarFichero(const Comando& c, TValorMultiple& r);
    void LeerTiempos(const Comando& c, TValorMultiple& r);
    void LeerDefinicion(const Comando& c, TValorMultiple& r);
    void FicherosMultiples(const Comando& c, TValorMultiple& r);
    void CabeceraFichero(const Comando& c, TValorMultiple& r);
    void LeerInfoRegistros(const Comando& c, TValorMultiple& r);
    void Transformar(const Comando& c, TValorMultiple& r);
    void TransformarCodigoTabla(const Comando& c, TValorMultiple& r);
    void NumeroTablas(const Comando& c, TValorMultiple& r);
    void NombreTabla(const Comando& c, TValorMultiple& r);
    void NumeroGrupos(const Comando& c, TValorMultiple& r);
    void Columnas(const Comando& c, TValorMultiple& r);
    void Filas(const Comando& c, TValorMultiple& r);
    void EtiquetaCasilla(const Comando& c, TValorMultiple& r);
    void CaracteristicasCasilla(const Comando& c, TValorMultiple& r);
    void ValoresCasilla(const Comando& c, TValorMultiple& r);
    void NumeroPacks(const Comando& c, TValorMultiple& r);

    // The page, for page 0 only.
    const fx::analyser::GraficaInforme* Bloque(int g) const;

    std::unique_ptr<TFileGenEVE> generador_;
    fx::analyser::GraficaInforme informe_;
};

} // namespace fx::incidex
