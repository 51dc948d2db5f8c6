#pragma once
// The plug-in object of the J4M driver (Meanfile): one object per open J4M file, with two report pages (the
// positive and the negative direction) and one export list.

#include "drivers/analyser/common/informes.h"
#include "drivers/analyser/common/TDFicheroInformes.h"

#include <memory>
#include <span>
#include <utility>
#include <vector>

class TFileGenJ4m;

namespace fx::meanfile {

inline constexpr int kTipoJ4m = 6;

class TDFicheroJ4m final : public fx::analyser::TDFicheroExportar<TDFicheroJ4m, TFileGenJ4m> {
public:
    // `servidor` is kept for the caller and never used.
    explicit TDFicheroJ4m(void* servidor);
    ~TDFicheroJ4m() override;

private:
    friend TDFicheroComun;
    friend TDFicheroInformes;
    friend TDFicheroExportar;
    static fx::filedriver::Comunes comunes();
    static constexpr bool kCasillaConFichero = false;
    static constexpr auto kConjunto = fx::analyser::Conjunto::Distorsion;
    static constexpr int kBufferTextos = 38;
    static int NumeroInformes() { return 2; }

    void CargarFichero(const Comando& c, TValorMultiple& r);
    void Transformar(const Comando& c, TValorMultiple& r);
    void TransformarCodigoTabla(const Comando& c, TValorMultiple& r);
    void ValoresCasilla(const Comando& c, TValorMultiple& r);
    void UnidadCasilla(const Comando& c, TValorMultiple& r);
    void DecimalesCasilla(const Comando& c, TValorMultiple& r);

    // Report page g (0 or 1), or null.
    const fx::analyser::GraficaInforme* Bloque(int g) const;

    fx::analyser::GraficaInforme informes_[2];
};

} // namespace fx::meanfile
