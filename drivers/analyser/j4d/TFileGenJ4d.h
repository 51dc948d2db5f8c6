#pragma once
// The J4D table generator: loads one J4D file, converts its samples to volts and publishes one page
// "Disturbances" of its channels: the single-phase channel (every sample of the single-phase captures) and the
// three-phase channels L1-L3 (one position of each triple of the three-phase captures).

#include "drivers/common/TFileGen.h"

#include <memory>
#include <string>

class TFileJ4d;

class TFileGenJ4d : public TFileGenFormato<TFileJ4d> {
public:
    // Loads the file at `ruta`; the parser's TSYExcepcion leaves the constructor.
    explicit TFileGenJ4d(const std::string& ruta);
    ~TFileGenJ4d() override;

    void LeerValores(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerUnidades(int pagina, int propiedad, TValorMultiple* resultado) override;
    // Page -1: the times of the captures of the property's kind; any other page: the sample positions [periods].
    void LeerTiempos(int pagina, int propiedad, TValorMultiple* resultado) override;
    // The first and last index of each capture within the property's series.
    void LeerIntervalos(int pagina, int propiedad, TValorMultiple* resultado) override;
    // Labels 1000 + p (reference voltages) or 2000 + p (second label values) of the captures.
    void LeerEtiquetas(int pagina, int etiqueta, TValorMultiple* resultado) override;
    void LeerDecimales(int pagina, int propiedad, TValorMultiple* resultado) override;

    bool HayMonofasicos() const { return monofasicos_; }
    bool HayTrifasicos() const { return trifasicos_; }
    // The channel of a property: 0 single-phase, 1-3 the triple positions 0-2 of the three-phase captures.
    int Canal(int propiedad) const;
    int ContarMuestras(int canal) const;
    void LeerCabecera(TValorMultiple* resultado) const;
    int TransformarPagina(int pagina) const { return pagina == 0 ? 0 : -1; }
    int TransformarPropiedad(int pagina, int propiedad) const;

private:
    void Renovar() override;
    void clases();

    bool monofasicos_ = false;
    bool trifasicos_ = false;
};
