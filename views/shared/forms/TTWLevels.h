#pragma once
// The levels dialog: when the event series of one group were recorded with different thresholds, the user
// picks one of the existing (overvoltage, sag, interruption) triples or types a new one; the choice is
// written into the first series' definition, which the event views read.

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TValorMultiple;

namespace fx::strings {
class Table;
}

class TTWLevels : public QDialog {
    Q_OBJECT

public:
    // Words 6, 7 and 8 of each definition array (int32): interruption, sag and overvoltage [0.1 % of the
    // nominal voltage].
    static constexpr int kPalabraInterrupcion = 6;
    static constexpr int kPalabraHueco = 7;
    static constexpr int kPalabraSobretension = 8;

    // `niveles`: one definition array per series (not owned). The caption and the texts of the radio buttons
    // and labels are `base` .. `base` + 5 of `textos` (63238 in the tables library, 62138 in the graphs one).
    TTWLevels(QWidget* owner, TValorMultiple* niveles, const fx::strings::Table& textos, int base);

    // Whether some array's triple differs from the first array's.
    bool HayVariosNiveles() const;

public slots:
    void RBLevelsClick();
    void RBNewLevelClick();
    void CBLevelsChange(int indice);
    void BSalirClick();

private:
    struct Triple {
        std::array<int32_t, 3> v{}; // overvoltage, sag, interruption, as the controls are ordered
    };
    // One edit box, its up-down control and the range the control keeps.
    struct Par {
        QLineEdit* edit = nullptr;
        QToolButton* arriba = nullptr;
        QToolButton* abajo = nullptr;
        int minimo = 0;
        int maximo = 0;
        int posicion = 0;
        QString ultimo; // the last accepted text
    };

    Triple triple(int array) const;
    void ponerPosiciones(const Triple& t);
    void textoCambiado(int par);
    void paso(int par, bool arriba);
    void ponerPosicion(int par, int posicion);
    void modo(bool existentes);

    TValorMultiple* niveles;
    std::array<Par, 3> pares_;
    QRadioButton* RBLevels = nullptr;
    QRadioButton* RBNewLevel = nullptr;
    QComboBox* CBLevels = nullptr;
    bool enlace_ = false; // one shot: a position set by the step itself only refreshes its edit box
};

// The builders' step before an event group becomes a view: with two or more arrays of different triples the
// dialog is shown modally. false when it was closed without OK (the group gets no view).
bool ElegirNiveles(TValorMultiple* niveles, QWidget* owner, const fx::strings::Table& textos, int base);
