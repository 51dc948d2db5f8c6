#pragma once
// The plug-in object of the GGM driver (Meterlog): one object per open GGM file, shown through three report
// pages of its meter tests, sorted by date, policy and user name. It publishes no series.

#include "drivers/analyser/common/informes.h"
#include "drivers/analyser/common/TDFicheroInformes.h"

#include <memory>
#include <span>
#include <vector>

class TFileGenGGM;

namespace fx::meterlog {

inline constexpr int kTipoGGM = 11;

class TDFicheroGGM final : public fx::analyser::TDFicheroInformes<TDFicheroGGM, TFileGenGGM> {
public:
    static constexpr int kInformes = 3;

    // `servidor` is kept for the caller and never used.
    explicit TDFicheroGGM(void* servidor);
    ~TDFicheroGGM() override;

    // Bytes per record of a cell's answer to 208 for field `campo` (51 text slots, 8 doubles, 10 for field 5).
    static int AnchoCampo(int campo);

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
    void DecimalesCasilla(const Comando& c, TValorMultiple& r);

    void DefinirInforme();
    const fx::analyser::GraficaInforme* Bloque(int g) const;

    fx::analyser::GraficaInforme informes_[kInformes];
};

} // namespace fx::meterlog
