#pragma once
// The language dialog: the system's language or one of the installed ones; the choice takes effect at the next
// start.

#include <QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QPushButton;
class QRadioButton;

class TFIdiomas : public QDialog {
    Q_OBJECT
public:
    enum Resultado { SinConfirmar = 0, Cambiado = 1, SinCambio = 2 };

    explicit TFIdiomas(QWidget* propietario = nullptr);

    void LlenarIdiomas();
    // Selects the stored choice and remembers it as the state to compare with.
    void LeerIdioma();
    int resultado() const { return resultado_; }

public slots:
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* evento) override;
    bool event(QEvent* evento) override;

private:
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QComboBox* ComboBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    std::vector<int32_t> ids_;
    bool sistemaAlActivar_ = true;
    int indiceAlActivar_ = 0;
    int resultado_ = SinConfirmar;
};
