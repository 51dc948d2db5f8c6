#pragma once
// The norm editor of the quality study: a new norm (index -1) or the norm at an index of the norms file, with
// its voltage, flicker, harmonics and unbalance limits. A new norm starts from the values of the last one
// accepted (HKCU Software\Tessaly\Fluxara\CALIDAD); a locked norm is shown read-only. OK writes the norm into
// the norms file and the values into the registry.

#include "platform/settings.h"
#include "views/shared/forms/TGestionNormasDlg.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;
struct Norma;

class TWCalidadCFG : public QDialog {
    Q_OBJECT
public:
    TWCalidadCFG(QWidget* propietario, int16_t indice);

    // [0.1 V], as last read or written.
    int32_t TensionNominal() const { return tension; }

public slots:
    void BAceptarClick();
    void BCancelarClick();
    void CBDescartadosClick();
    void CBForceVBaseClick();
    void BNormasCFGClick();

private:
    // An edit and its spin.
    struct Entero {
        QLineEdit* edit = nullptr;
        QSpinBox* spin = nullptr;
    };
    Entero entero(const char* edit, const char* spin, int caracteres);
    QLineEdit* decimal(const char* nombre, int caracteres, QString* ultimo);
    void enteroCambiado(const Entero& e);
    void decimalCambiado(QLineEdit* e, QString* ultimo);
    void ponerEntero(const Entero& e, int valor);
    void ponerEntero(const Entero& e, const std::string& texto);

    bool LeerValoresDefecto();
    void GuardarValoresDefecto();
    void LlenarListaFiltros();
    void CargarNorma();
    void BloquearNorma();
    void CargarTextosNorma();
    bool ValidarNorma();
    Norma EscribirNorma() const;
    void seleccionarFiltro(const std::string& nombre);
    void aviso(int id) const;

    fx::settings::Key clave;
    int32_t tension = 2200;
    int32_t indice;
    QString ultimoFmax, ultimoDmax, ultimoVbase;
    TGestionNormasDlg NormasDLG;

    QLineEdit* ENombreNorma;
    QLineEdit* EDescripcion;
    Entero Vok, Vmax, Vmin, Vmaxout, Vminout, Fok, Aok, Dok;
    QCheckBox* CBForceVBase;
    QLineEdit* Vbase;
    QCheckBox* CBDescartados;
    QCheckBox* CBIgnorarV;
    QLineEdit* Fmax;
    QTimeEdit* Ventana;
    QCheckBox* CBIgnorar;
    QComboBox* CNorma;
    QToolButton* BNormasCFG;
    QCheckBox* CBIgnorarARM;
    QRadioButton* RBArmonico;
    QRadioButton* RBFase;
    QLineEdit* Dmax;
    QCheckBox* CBignorarD;
    QPushButton* BAceptar;
    QPushButton* BCancelar;
};
