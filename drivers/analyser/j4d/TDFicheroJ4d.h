#pragma once
// The plug-in object of the J4D driver (Dipfile): one object per open J4D file, each read mapped onto its
// generator; no report pages and no export packs.

#include "drivers/common/TDFichero.h"
#include "drivers/common/drivercommands.h"

#include <memory>
#include <span>

class TFileGenJ4d;

namespace fx::dipfile {

inline constexpr int kTipoJ4d = 8;

class TDFicheroJ4d final : public fx::filedriver::TDFichero {
public:
    // `servidor` is kept for the caller and never used.
    explicit TDFicheroJ4d(void* servidor);
    ~TDFicheroJ4d() override;

    int GenerarListaComandos() override;
    // The file-driver commands; answers 0 for every code. An absent optional parameter reads 0.
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    TFileGen* Generador() const override;
    const TFileGenJ4d* DameGenerador() const { return generador_.get(); }

private:
    using Manejador = fx::filedriver::Manejador<TDFicheroJ4d>;
    static std::span<const Manejador> manejadores();

    void CargarFichero(const Comando& c, TValorMultiple& r);
    void LeerValores(const Comando& c, TValorMultiple& r);
    void LeerTiempos(const Comando& c, TValorMultiple& r);
    void LeerUnidades(const Comando& c, TValorMultiple& r);
    void LeerNombre(const Comando& c, TValorMultiple& r);
    void LeerDefinicion(const Comando& c, TValorMultiple& r);
    void LeerIntervalos(const Comando& c, TValorMultiple& r);
    void LeerEtiquetas(const Comando& c, TValorMultiple& r);
    void LeerDecimales(const Comando& c, TValorMultiple& r);
    void FicherosMultiples(const Comando& c, TValorMultiple& r);
    void CabeceraFichero(const Comando& c, TValorMultiple& r);
    void LeerInfoRegistros(const Comando& c, TValorMultiple& r);
    void Transformar(const Comando& c, TValorMultiple& r);
    void TransformarCodigoTabla(const Comando& c, TValorMultiple& r);
    void Cero(const Comando& c, TValorMultiple& r);

    std::unique_ptr<TFileGenJ4d> generador_;
};

} // namespace fx::dipfile
