#pragma once
// The plug-in object of the J4I driver (Harmonix): one object per open J4I file. Command 10000 loads the file
// into a table generator; the file-driver commands then read its pages through it, table 12 standing for the
// groups of harmonic series of the generator.

#include "drivers/common/TDFichero.h"
#include "drivers/common/drivercommands.h"

#include <memory>
#include <span>

class TFileGenJ4i;

namespace fx::harmonix {

inline constexpr int kTipoJ4i = 7;

class TDFicheroJ4i final : public fx::filedriver::TDFichero {
public:
    // `servidor` is kept for the caller and never used.
    explicit TDFicheroJ4i(void* servidor);
    ~TDFicheroJ4i() override;

    int GenerarListaComandos() override;
    // The file-driver commands; answers 0 for every code. An absent optional parameter reads 0.
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override;

    TFileGen* Generador() const override;
    const TFileGenJ4i* DameGenerador() const { return generador_.get(); }

private:
    using Manejador = fx::filedriver::Manejador<TDFicheroJ4i>;
    static std::span<const Manejador> manejadores();

    void CargarFichero(const Comando& c, TValorMultiple& r);
    void LeerValores(const Comando& c, TValorMultiple& r);
    void LeerTiempos(const Comando& c, TValorMultiple& r);
    void LeerUnidades(const Comando& c, TValorMultiple& r);
    void LeerNombre(const Comando& c, TValorMultiple& r);
    void LeerDefinicion(const Comando& c, TValorMultiple& r);
    void LeerIntervalos(const Comando& c, TValorMultiple& r);
    void LeerEtiquetas(const Comando& c, TValorMultiple& r);
    void FicherosMultiples(const Comando& c, TValorMultiple& r);
    void CabeceraFichero(const Comando& c, TValorMultiple& r);
    void LeerInfoRegistros(const Comando& c, TValorMultiple& r);
    void LeerDecimales(const Comando& c, TValorMultiple& r);
    void Transformar(const Comando& c, TValorMultiple& r);
    void TransformarCodigoTabla(const Comando& c, TValorMultiple& r);
    void NumeroTablas(const Comando& c, TValorMultiple& r);
    void NumeroPacks(const Comando& c, TValorMultiple& r);

    std::unique_ptr<TFileGenJ4i> generador_;
};

} // namespace fx::harmonix
