#pragma once
// The settings dialog of the events-duration window: thresholds, phases and compaction, and the duration
// intervals of INTERVALS.FXR in a grid (each a range of durations with its share of the axis).

#include "views/shared/eventsettings/TWConfigurarEventos.h"
#include "views/shared/FicherosFXR.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TWConfigurarED : public TWConfigurarEventos {
    Q_OBJECT
public:
    TWConfigurarED(QWidget* propietario, TValorMultiple* propiedades, int32_t limiteSobretension,
                   int32_t limiteHueco, int32_t limiteInterrupcion, const fx::strings::Table& textos);

    // The grid's rows as intervals; an empty grid (one blank row) gives none.
    std::vector<fx::views::fxr::Intervalo> Filas() const;

public slots:
    void BNuevoClick();
    void BModificarClick();
    void BEliminarClick();
    void ListaIntervalosSelectCell();

protected:
    void CargarTextos() override;
    bool HayCambios(const int32_t* a) const override;
    bool Validar() override;
    void GuardarOtros() override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void LeerIntervalos();
    void PonerFila(int fila, const fx::views::fxr::Intervalo& x);
    fx::views::fxr::Intervalo DeEditores() const;
    void MostrarIntervalo(int fila);
    QString celda(int32_t valor, int32_t unidad) const;

    QTableWidget* lista_;
    QLineEdit* desde_;
    QLineEdit* hasta_;
    QComboBox* unidadesDesde_;
    QComboBox* unidadesHasta_;
    QSpinBox* porcentaje_;
    bool nuevo_ = false; // New keeps the editors while it selects its row
    std::vector<fx::views::fxr::Intervalo> leidas_; // the rows as the file held them
    bool ficheroValido_ = false;
};
