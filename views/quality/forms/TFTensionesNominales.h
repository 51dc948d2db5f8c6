#pragma once
// The nominal voltage dialog of a study whose files report different nominal voltages: one of the voltages
// found, or a voltage typed to force. `Tension` [0.1 V] holds the choice after OK, -1 otherwise.

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFTensionesNominales : public QDialog {
    Q_OBJECT
public:
    // `tensiones` [0.1 V], `numero` of them.
    TFTensionesNominales(QWidget* propietario, const int32_t* tensiones, int32_t numero);

    int32_t Tension = -1;

public slots:
    void RBTensionesClick();
    void RBForzarClick();
    void BAceptarClick();
    void BCancelarClick();

private:
    void Inicializar(const int32_t* tensiones, int32_t numero);
    bool Validar();
    int32_t DameTensionElegida() const;

    QRadioButton* RBTensiones;
    QComboBox* CBTensiones;
    QRadioButton* RBForzar;
    QLineEdit* ETension;
    QPushButton* BAceptar;
    QPushButton* BCancelar;
};
