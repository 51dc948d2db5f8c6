#pragma once
// The splash window shown while the main window is built.

#include <QWidget>

class QLabel;

class TFluxara : public QWidget {
    Q_OBJECT
public:
    explicit TFluxara(QWidget* propietario);

    // Whether INICIO.SYS could be shown.
    bool tieneImagen() const { return imagen_; }

private:
    QLabel* Image1;
    QLabel* Label1;
    bool imagen_ = false;
};
