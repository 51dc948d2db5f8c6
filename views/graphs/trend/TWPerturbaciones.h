#pragma once
// The disturbance filter dialog: the maximum-ramp test (trigger factor, colour), the voltage-low test
// (percentage, cycle or half cycle, colour), the network frequency and whether only bad records are shown.
// Colours, frequency and interval live in the PERTURBACIONES key; the rest in the calling window, through the
// pointers it gives.

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class TUpDown;

namespace fx::strings {
class Table;
}

class TWPerturbaciones : public QDialog {
    Q_OBJECT

public:
    // `minimo`: the smallest trigger level of the records (the not-set value counts as 0).
    TWPerturbaciones(QWidget* owner, double* disparo, double minimo, double* porcentaje, int32_t* soloMalos,
                     int32_t* rampa, int32_t* baja, const fx::strings::Table& textos);

    bool Aceptado() const { return aceptado_; }
    int32_t ColorTrigger() const { return colorT_; }
    int32_t ColorPorcentaje() const { return colorP_; }
    int Frecuencia() const { return frecuencia_; }
    int Ciclos() const { return ciclos_; }

    // A colour chooser in place of the system's (tests); answers whether a colour was chosen.
    bool (*ElegirColor)(QWidget* padre, int32_t* color) = nullptr;

public slots:
    void BAceptarClick();
    void BCancelarClick();
    void ETriggerChange();
    void EPorcentajeChange();
    void PColorTriggerClick();
    void PColorPorcentajeClick();

private:
    void pintar(QFrame* panel, int32_t color);
    bool elegir(int32_t* color);

    const fx::strings::Table& textos_;
    QLineEdit* ETrigger = nullptr;
    TUpDown* UpDownTrigger = nullptr;
    QFrame* PColorTrigger = nullptr;
    QRadioButton* Frecuencia50 = nullptr;
    QRadioButton* Frecuencia60 = nullptr;
    QCheckBox* CBVerTrigger = nullptr;
    QLineEdit* EPorcentaje = nullptr;
    TUpDown* UpDownPorcentaje = nullptr;
    QFrame* PColorPorcentaje = nullptr;
    QRadioButton* Ciclos1 = nullptr;
    QRadioButton* Semiciclos = nullptr;
    QCheckBox* CBVerPorcentaje = nullptr;
    QCheckBox* CBVerMalos = nullptr;

    std::string ultimoPorcentaje_;
    std::string ultimoTrigger_;
    double* disparo_;
    double* porcentaje_;
    int32_t* soloMalos_;
    int32_t colorT_ = 0;
    int32_t colorP_ = 0;
    int32_t* rampa_;
    int32_t* baja_;
    int frecuencia_ = 50;
    int ciclos_ = 1;
    bool aceptado_ = false;
    bool claveAbierta_ = false;
};
