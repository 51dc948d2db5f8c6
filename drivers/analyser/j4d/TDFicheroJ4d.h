#pragma once
// The plug-in object of the J4D driver (Dipfile): one object per open J4D file, each read mapped onto its
// generator; no report pages and no export packs.

#include "drivers/common/TDFicheroComun.h"

#include <memory>
#include <span>
#include <vector>

class TFileGenJ4d;

namespace fx::dipfile {

inline constexpr int kTipoJ4d = 8;

class TDFicheroJ4d final : public fx::filedriver::TDFicheroComun<TDFicheroJ4d, TFileGenJ4d> {
public:
    // `servidor` is kept for the caller and never used.
    explicit TDFicheroJ4d(void* servidor);
    ~TDFicheroJ4d() override;

private:
    friend TDFicheroComun;
    static std::span<const Manejador> manejadores();
    static fx::filedriver::Comunes comunes();
    static void Ajustar(std::vector<fx::filedriver::Servicio>& servicios);

    void CargarFichero(const Comando& c, TValorMultiple& r);
    void LeerValores(const Comando& c, TValorMultiple& r);
    void LeerEtiquetas(const Comando& c, TValorMultiple& r);
    void Transformar(const Comando& c, TValorMultiple& r);
    void TransformarCodigoTabla(const Comando& c, TValorMultiple& r);

};

} // namespace fx::dipfile
