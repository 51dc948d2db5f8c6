#pragma once
// The start wizard: offered after new files were opened, it asks what to do with the new data.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

class TWWizzard : public QDialog {
    Q_OBJECT
public:
    // The command numbers of the eight choices.
    enum Orden { Graficas = 0, Tablas, Listas, Energias, Calidad, Exportar, ListaFicheros, Imprimir };

    explicit TWWizzard(QWidget* propietario);

    // The choice that closed the wizard with OK (0 until one did).
    int comando() const { return comando_; }
    bool noMostrar() const { return noMostrar_; }

public slots:
    void BBClick();
    void CBNoMostrarClick();

private:
    void TraducirTextos();
    QToolButton* nuevoBoton(const char* nombre, int orden);

    QLabel* Label1;
    QCheckBox* CBNoMostrar;
    QPushButton* BB;
    int comando_ = 0;
    bool noMostrar_ = false;
};
