#pragma once
// The GGM table generator: loads one GGM file and publishes it as one page "General" of the 22 fields of a test,
// and turns one field of every test into one column of the report pages: 51-character texts composed from
// several fields, or numbers.

#include "drivers/common/TFileGen.h"

#include <memory>
#include <string>

class TFileGGM;

class TFileGenGGM : public TFileGenFormato<TFileGGM> {
public:
    static constexpr int kAnchoTexto = 51;

    // Loads the file at `ruta`; the parser's TSYExcepcion leaves the constructor.
    explicit TFileGenGGM(const std::string& ruta);
    ~TFileGenGGM() override;

    // Keeps the parser it holds; the given one is deleted.
    TFileMem* ModFichero(TFileMem* fichero) override;

    // The column of field `propiedad` in the parser's current order: n slots of 51 characters for a text field,
    // n doubles for a number field (7, 9, 12, 18, 19, 20, 22); `pagina` is not read.
    void LeerValores(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerNombre(int, int, TValorMultiple*) override {}
    // The testing unit of record `registro`, in kilo ("K" before it) for fields 11, 14 and 15.
    void LeerUnidades(int registro, int propiedad, TValorMultiple* resultado) override;
    // One empty stamp per record: a GGM file has no time axis.
    void LeerTiempos(int pagina, int propiedad, TValorMultiple* resultado) override;

    static bool EsNumerico(int campo);

private:
    std::string Unidad(int registro, int campo) const;
};
