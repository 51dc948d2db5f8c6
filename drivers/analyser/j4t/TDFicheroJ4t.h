#pragma once
// The plug-in object of the J4T driver (Tallyfile): one object per open J4T file, with up to five report pages
// (mean, maximum, minimum, energy and flicker values) and one export list of every published variable.

#include "drivers/analyser/common/informes.h"
#include "drivers/analyser/common/TDFicheroInformes.h"

#include <memory>
#include <span>
#include <utility>
#include <vector>

class TFileGenJ4t;

namespace fx::tallyfile {

// The kind word: 10 for a file with the whole flicker set, 9 otherwise.
inline constexpr int kTipoJ4t = 9;
inline constexpr int kTipoJ4tFlicker = 10;

class TDFicheroJ4t final : public fx::analyser::TDFicheroExportar<TDFicheroJ4t, TFileGenJ4t> {
public:
    static constexpr int kInformes = 5;

    // `servidor` is kept for the caller and never used.
    explicit TDFicheroJ4t(void* servidor);
    ~TDFicheroJ4t() override;

private:
    friend TDFicheroComun;
    friend TDFicheroInformes;
    friend TDFicheroExportar;
    static fx::filedriver::Comunes comunes();
    static constexpr bool kCasillaConFichero = true;
    static constexpr auto kConjunto = fx::analyser::Conjunto::Aparente;
    static constexpr int kBufferTextos = 59;
    int NumeroInformes() const { return numeroInformes_; }

    void CargarFichero(const Comando& c, TValorMultiple& r);
    void Transformar(const Comando& c, TValorMultiple& r);
    void TransformarCodigoTabla(const Comando& c, TValorMultiple& r);
    // Report pages (informesj4t.cpp).
    void ValoresCasilla(const Comando& c, TValorMultiple& r);
    void UnidadCasilla(const Comando& c, TValorMultiple& r);
    void DecimalesCasilla(const Comando& c, TValorMultiple& r);

    // Lays the present report pages out from the generator's pages.
    void DefinirInformes();
    // Report page g, or null.
    const fx::analyser::GraficaInforme* Bloque(int g) const;
    // The source a unit or decimals request of a cell takes (-1, -1 when none follows).
    std::pair<int, int> FuenteUnidad(int g, int grupo, int columna, int fila) const;

    fx::analyser::GraficaInforme informes_[kInformes];
    int clasesInforme_[kInformes] = {}; // 0 mean, 1 maximum, 2 minimum, 3 energy, 4 flicker, by page built
    int numeroInformes_ = 0;
    bool presentes_[kInformes] = {};
};

} // namespace fx::tallyfile
