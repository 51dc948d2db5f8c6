#pragma once
// The EVE table generator: loads one EVE file and publishes it as one page "General" with the event variable:
// for each sound record, in file order, its time and the text of its event.

#include "drivers/common/TFileGen.h"

#include <memory>
#include <string>

class TFileEVE;

class TFileGenEVE : public TFileGenFormato<TFileEVE> {
public:
    static constexpr int kAnchoEvento = 101;

    // Loads the file at `ruta`; the parser's TSYExcepcion leaves the constructor.
    explicit TFileGenEVE(const std::string& ruta);
    ~TFileGenEVE() override;

    // The event texts, one zero-filled slot of 101 bytes per record; nothing without records.
    void LeerValores(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerNombre(int, int, TValorMultiple*) override {}
    // The event times, from the header's base year.
    void LeerTiempos(int pagina, int propiedad, TValorMultiple* resultado) override;

    void LeerCabecera(TValorMultiple* resultado) const;
};
