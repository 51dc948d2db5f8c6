#pragma once
// A pair of arrows with a position in a range, apart from any edit: a click proposes the position rudo or
// minus one and asks the handler, which may refuse it or set a position of its own (the up-down control of
// the settings dialogs, with its ChangingEx event).

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* padre = nullptr);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return posicion_; }
    void SetRange(int min, int max);
    // Kept as given, also outside the range (a click steps back into it).
    void SetPosition(int posicion);

    // (proposed position, up) -> whether the arrows take it; without a handler they always do.
    std::function<bool(int, bool)> ChangingEx;

    // Bound to an edit: a click steps from the whole number the edit begins with and writes the result into
    // it; a number typed into it is the position, brought into the range when the edit is left.
    void Asociar(QLineEdit* edit);

public slots:
    void Arriba();
    void Abajo();

private:
    void paso(bool arriba);

    QToolButton* arriba_;
    QToolButton* abajo_;
    int min_ = 0;
    int max_ = 100;
    int posicion_ = 0;
    bool puesta_ = false; // the handler set the position itself
    QLineEdit* asociada_ = nullptr;
};

namespace fx::views {
// The settings dialogs' Aceptar (the default button) and Cancelar, right-aligned in a row.
QHBoxLayout* botonesAceptarCancelar(QWidget* dialogo, QPushButton*& aceptar, QPushButton*& cancelar);
// The whole number an edit's text begins with (0 when it begins with none).
int32_t enteroInicial(const QString& texto);
// A level or threshold text in tenths of a percent: its leading digits and, after one '.' or ',', its first
// decimal; 0 without a leading number.
int32_t decimasDe(const QString& texto);
} // namespace fx::views
