#pragma once
// The units and decimals dialog: one unit list and one decimals list per magnitude, stored on OK.

#include <QDialog>

#include <array>

class QComboBox;

class TWUnidades : public QDialog {
    Q_OBJECT
public:
    explicit TWUnidades(QWidget* propietario = nullptr);

    void LlenarListas();
    void LeerRegistro();
    void GuardarRegistro();

public slots:
    void AceptarClick();

private:
    // In the order of the stored values: the nine unit lists, then the nine decimals lists.
    std::array<QComboBox*, 18> listas_{};
};
