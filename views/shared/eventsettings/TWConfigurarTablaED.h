#pragma once
// The settings dialog of the events-duration table: the duration intervals (INTERVALS.FXR) and the voltage
// bands (UMBRALES.FXR) that make the table's columns and rows, the phases shown, the compaction and the sum
// of durations. Record of 7 words: the three levels (tenths of a percent, for the Default bands), the phase
// bit, compaction, hysteresis [ms], add durations.

#include "views/shared/eventsettings/TWAjustesTabla.h"

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QRadioButton;
class QTableWidget;

namespace fx::views::fxr {
struct Intervalo;
}

class TWConfigurarTablaED : public TWAjustesTabla {
    Q_OBJECT
public:
    static constexpr int kPalabras = 7;

    // The three integers are the level bounds the window also gives the EH dialog; kept, not used.
    TWConfigurarTablaED(QWidget* propietario, TValorMultiple* ajustes, int32_t, int32_t, int32_t,
                        const fx::strings::Table& textos);

public slots:
    void BNuevoClick();
    void BModificarClick();
    void BEliminarClick();
    void BNuevoUmbralClick();
    void BModificarUmbralClick();
    void BEliminarUmbralClick();
    void BDefaultClick();

protected:
    void PonerTextos() override;
    void CargarAjustes(const int32_t* r) override;
    bool HayCambios(const int32_t* r) const override;
    Guardado Guardar(int32_t* r) override;
    // The two lists are checked and their files written before the record changes.
    bool Validar() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // The bands with their lower bound in "From" ("From (>=)", "To (<)"), as the export's dialog shows them; the
    // table's own shows the upper bound there ("From (<)", "To (>=)").
    void BandasDesdeInferior();

private:
    void rotulosUmbral();
    void LeerIntervalos();
    void LeerUmbrales();
    void ponerIntervalo(int fila, const fx::views::fxr::Intervalo& x);
    fx::views::fxr::Intervalo intervalo(int fila) const;
    fx::views::fxr::Intervalo intervaloEditado() const;
    void ponerUmbral(int fila, int32_t desde, int32_t hasta);
    std::pair<int32_t, int32_t> umbral(int fila) const; // tenths: From, To
    std::vector<fx::views::fxr::Intervalo> intervalos() const;
    std::vector<std::pair<int32_t, int32_t>> bandas() const; // hundredths, lower bound first
    void MostrarIntervalo(int fila);
    void MostrarUmbral(int fila);
    void cambioUmbral(int k);
    bool ValidarIntervalos();
    bool ValidarUmbrales();
    void aviso(int id);
    void noEscrito(const char* fichero, const std::string& error);

    std::array<int32_t, 3> niveles_{};
    QTableWidget* intervalos_;
    QTableWidget* umbrales_;
    QLineEdit* desde_;
    QLineEdit* hasta_;
    QComboBox* unidadDesde_;
    QComboBox* unidadHasta_;
    QLineEdit* porcentaje_;
    TUpDown* porcentajeUD_;
    std::array<QLineEdit*, 2> umbral_{}; // EDesdeUmbral, EHastaUmbral
    std::array<TUpDown*, 2> umbralUD_{};
    std::array<QString, 2> umbralValido_;  // the last valid texts
    QCheckBox* sumar_;
    bool inferiorEnDesde_ = false;
};
