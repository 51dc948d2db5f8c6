#pragma once
// The J4M table generator: loads one J4M file and publishes it as the twelve standard pages (voltages, currents,
// powers by direction, power factors, energies, frequency).

#include "drivers/analyser/common/unidades.h"
#include "drivers/analyser/j4m/textos.h"
#include "drivers/analyser/j4m/TFileGenEstandar.h"
#include "drivers/analyser/j4m/estandar.h"

#include <memory>
#include <string>
#include <vector>

class TFileJ4m;
class TRegJ4m;

class TFileGenJ4m : public fx::j4m::TFileGenEstandar<TFileJ4m, fx::meanfile::textos> {
public:
    // Loads the file at `ruta`; the parser's TSYExcepcion leaves the constructor.
    explicit TFileGenJ4m(const std::string& ruta);
    ~TFileGenJ4m() override;

    void LeerValores(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerUnidades(int pagina, int propiedad, TValorMultiple* resultado) override;
    // The time axis: every record but the second of each pair; page and property are not used.
    void LeerTiempos(int pagina, int propiedad, TValorMultiple* resultado) override;
    // The first and the last record's times; page and property are not used.
    void LeerIntervalos(int pagina, int propiedad, TValorMultiple* resultado) override;
    // One int32 (size 4, count 1).
    void LeerDecimales(int pagina, int propiedad, TValorMultiple* resultado) override;

    // Phase and measurement code of a variable (12 pages by 60 positions); -1 outside.
    static int DameFase(int pagina, int posicion);
    static int DameCodigoMedida(int pagina, int posicion);

private:

};
