#pragma once
// The settings dialog of the events-history table: the three levels that classify the events, the compaction
// and which events the list shows (by kind and by phase). Record of 6 words: the overvoltage, sag and
// interruption levels (tenths of a percent), compaction, hysteresis [ms] and the view bits.

#include "views/shared/eventsettings/TWAjustesTabla.h"

#include <array>

class TWConfigurarTablaEH : public TWAjustesTabla {
    Q_OBJECT
public:
    static constexpr int kPalabras = 6;

    // The bounds (tenths of a percent): the smallest overvoltage, the largest sag and the largest
    // interruption level allowed.
    TWConfigurarTablaEH(QWidget* propietario, TValorMultiple* ajustes, int32_t minSobretension,
                        int32_t maxHueco, int32_t maxInterrupcion, const fx::strings::Table& textos);

public slots:
    void USobretensionChange();
    void UHuecoChange();
    void UInterrupcionChange();

protected:
    void PonerTextos() override;
    void CargarAjustes(const int32_t* r) override;
    bool HayCambios(const int32_t* r) const override;
    Guardado Guardar(int32_t* r) override;

private:
    struct Nivel {
        QLineEdit* edit;
        TUpDown* flechas;
        QString valido; // the last valid text
    };
    void cambioNivel(int n);
    bool flechasNivel(int n, int propuesta);
    void caja(int indice);
    int32_t bits() const;

    std::array<int32_t, 3> limites_;
    std::array<Nivel, 3> niveles_{};
    std::array<QCheckBox*, 8> vistas_{}; // in the order of the view bits
    bool listo_ = false;                 // the handlers act only when the dialog itself is not writing
};
