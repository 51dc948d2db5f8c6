#pragma once
// The plug-in object of the J4I driver (Harmonix): one object per open J4I file. Command 10000 loads the file
// into a table generator; the file-driver commands then read its pages through it, table 12 standing for the
// groups of harmonic series of the generator.

#include "drivers/analyser/common/informes.h"
#include "drivers/common/TDFicheroComun.h"

#include <memory>
#include <span>
#include <vector>
#include <string>
#include <utility>

class TFileGenJ4i;

namespace fx::harmonix {

inline constexpr int kTipoJ4i = 7;

class TDFicheroJ4i final : public fx::filedriver::TDFicheroComun<TDFicheroJ4i, TFileGenJ4i> {
public:
    // `servidor` is kept for the caller and never used.
    explicit TDFicheroJ4i(void* servidor);
    ~TDFicheroJ4i() override;

private:
    friend TDFicheroComun;
    static std::span<const Manejador> manejadores();
    static fx::filedriver::Comunes comunes();
    static void Ajustar(std::vector<fx::filedriver::Servicio>& servicios);

    void CargarFichero(const Comando& c, TValorMultiple& r);
    void LeerValores(const Comando& c, TValorMultiple& r);
    void LeerTiempos(const Comando& c, TValorMultiple& r);
    void LeerUnidades(const Comando& c, TValorMultiple& r);
    void LeerNombre(const Comando& c, TValorMultiple& r);
    void LeerDefinicion(const Comando& c, TValorMultiple& r);
    void LeerIntervalos(const Comando& c, TValorMultiple& r);
    void LeerEtiquetas(const Comando& c, TValorMultiple& r);
    void LeerDecimales(const Comando& c, TValorMultiple& r);
    void Transformar(const Comando& c, TValorMultiple& r);
    void TransformarCodigoTabla(const Comando& c, TValorMultiple& r);
    // Report pages and export packs (informesj4i.cpp).
    void NombreTabla(const Comando& c, TValorMultiple& r);
    void NumeroGrupos(const Comando& c, TValorMultiple& r);
    void Columnas(const Comando& c, TValorMultiple& r);
    void Filas(const Comando& c, TValorMultiple& r);
    void EtiquetaCasilla(const Comando& c, TValorMultiple& r);
    void CaracteristicasCasilla(const Comando& c, TValorMultiple& r);
    void ValoresCasilla(const Comando& c, TValorMultiple& r);
    void UnidadCasilla(const Comando& c, TValorMultiple& r);
    void DecimalesCasilla(const Comando& c, TValorMultiple& r);
    void PropiedadesPack(const Comando& c, TValorMultiple& r);
    void NombrePack(const Comando& c, TValorMultiple& r);
    void NombreColumna(const Comando& c, TValorMultiple& r);
    void ValoresPack(const Comando& c, TValorMultiple& r);
    void IntervalosPack(const Comando& c, TValorMultiple& r);
    void ClaseColumna(const Comando& c, TValorMultiple& r);

    // The layout of the summary page and the phase page, and the four packs, of the loaded file.
    void DefinirInforme();
    void LlenarPacks();
    // The THD or d texts of the phase page and of packs 1-3, from the current distortion setting.
    void RefrescarNombresDistorsion();
    // Page 0 is the summary block, pages 1-3 the phase block.
    const fx::analyser::GraficaInforme& Bloque(int g) const;
    void EtiquetasOrdenes(int p, int o, TValorMultiple& r) const;

    fx::analyser::GraficaInforme resumen_;
    fx::analyser::GraficaInforme fases_;
    fx::analyser::Packet packs_[4];
    std::string unidadTension_;
    std::string unidadCorriente_;
    std::string unidadPotencia_;
};

} // namespace fx::harmonix
