#pragma once
// The plug-in object of the J4D driver (Dipfile): one object per open J4D file, each read mapped onto its
// generator; no report pages and no export packs.

#include "drivers/common/TDFicheroComun.h"

#include <memory>
#include <span>

class TFileGenJ4d;

namespace fx::dipfile {

inline constexpr int kTipoJ4d = 8;

class TDFicheroJ4d final : public fx::filedriver::TDFicheroComun<TDFicheroJ4d> {
public:
    // `servidor` is kept for the caller and never used.
    explicit TDFicheroJ4d(void* servidor);
    ~TDFicheroJ4d() override;

    int GenerarListaComandos() override;

    TFileGen* Generador() const override;
    const TFileGenJ4d* DameGenerador() const { return generador_.get(); }

private:
    friend TDFicheroComun;
    static std::span<const Manejador> manejadores();
    static fx::filedriver::Comunes comunes();

    void CargarFichero(const Comando& c, TValorMultiple& r);
    void LeerValores(const Comando& c, TValorMultiple& r);
    void LeerEtiquetas(const Comando& c, TValorMultiple& r);
    void Transformar(const Comando& c, TValorMultiple& r);
    void TransformarCodigoTabla(const Comando& c, TValorMultiple& r);

    std::unique_ptr<TFileGenJ4d> generador_;
};

} // namespace fx::dipfile
