#pragma once
// The J4I table generator: loads one J4I file, analyses its cycles, and publishes it as 13 pages: the twelve
// standard quantities of every record and the Harmonics page, whose positions 2000-9099 stand for the derived
// series (k a channel, 0-2 the voltages, 3-5 the currents): 2000 + k fundamental phase, 3000 + k fundamental,
// 4000/4001 the scaled voltage/current cycles, 5000 + k amplitudes, 6000 + k distortion, 7000 + k RMS,
// 8000 + k phases, 9000 + k phase differences.

#include "drivers/analyser/common/unidades.h"
#include "drivers/analyser/j4i/textos.h"
#include "drivers/analyser/j4m/TFileGenEstandar.h"
#include "drivers/analyser/j4m/estandar.h"

#include <memory>
#include <string>
#include <vector>

class TArmonicos;
class TFileJ4i;
class TRegJ4i;
class TTiempo;

class TFileGenJ4i : public fx::j4m::TFileGenEstandar<TFileJ4i, fx::harmonix::textos> {
public:
    static constexpr int kPaginas = 13;
    static constexpr int kPaginaArmonicos = 12;

    // Loads and analyses the file at `ruta`; the parser's and the analysis' TSYExcepcion leave the constructor.
    explicit TFileGenJ4i(const std::string& ruta);
    ~TFileGenJ4i() override;

    void LeerValores(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerNombre(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerUnidades(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerTiempos(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerIntervalos(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerEtiquetas(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerDecimales(int pagina, int propiedad, TValorMultiple* resultado) override;

    Unidad UnidadDistorsionTension(const fx::analyser::Ajustes& a) const;
    Unidad UnidadDistorsionCorriente(const fx::analyser::Ajustes& a) const;

    // Phase (0-2, -1 for three-phase values) and measurement code of a variable; -1 outside the table.
    static int DameFase(int pagina, int posicion);
    static int DameCodigoMedida(int pagina, int posicion);

    const TArmonicos& Armonicos() const { return *armonicos_; }

    // The records on the time axis of page `pagina`: on pages 0-11 every record but the negative half of a pair
    // (an unpaired negative record stands on its own time), on the Harmonics page the records of positive
    // direction.
    bool EnEjeDeTiempos(const TRegJ4i& r, int pagina) const;

private:
    void serieDerivada(int posicion, std::vector<double>& v) const;
    int decimales(int pagina, int posicion, const fx::analyser::Ajustes& a) const;
    TTiempo tiempo(const TRegJ4i& r) const;

    std::unique_ptr<TArmonicos> armonicos_;
};
