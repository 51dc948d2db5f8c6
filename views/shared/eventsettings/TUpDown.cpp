/*
 * Steps a number with two arrow buttons and keeps it in line with a bound line edit, and holds the
 * small helpers the settings dialogs share for their buttons and for reading numbers from text.
 * Both arrows end in paso, which takes the position from the edit if there is one, proposes a
 * clamped neighbour, asks ChangingEx and writes the result back. Asociar covers the other
 * direction, from typed text to position.
 */
#include "views/shared/eventsettings/TUpDown.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TUpDown::TUpDown(QWidget* padre) : QWidget(padre) {
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    arriba_ = new QToolButton(this);
    arriba_->setObjectName(QStringLiteral("Arriba"));
    arriba_->setArrowType(Qt::UpArrow);
    abajo_ = new QToolButton(this);
    abajo_->setObjectName(QStringLiteral("Abajo"));
    abajo_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {arriba_, abajo_}) {
        // A held arrow keeps sending clicked, so it goes on stepping.
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        caja->addWidget(b);
    }
    connect(arriba_, &QToolButton::clicked, this, &TUpDown::Arriba);
    connect(abajo_, &QToolButton::clicked, this, &TUpDown::Abajo);
}

// A maximum below the minimum gives a range of one value, since std::clamp needs its bounds in
// order. The position is not moved into the new range.
void TUpDown::SetRange(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
}

void TUpDown::SetPosition(int posicion) {
    posicion_ = posicion;
    puesta_ = true;
}

void TUpDown::Arriba() {
    paso(true);
}
void TUpDown::Abajo() {
    paso(false);
}

void TUpDown::Asociar(QLineEdit* edit) {
    // Drops both connections to the former edit, which must therefore still exist here; the edit
    // is not owned.
    if (asociada_) disconnect(asociada_, nullptr, this, nullptr);
    asociada_ = edit;
    if (!edit) return;
    // What is typed is the position at once, as in a spin box, and is brought into the range once the edit is
    // left.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& t) { posicion_ = fx::views::enteroInicial(t); });
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        const int dentro = std::clamp(fx::views::enteroInicial(asociada_->text()), min_, max_);
        // Rewritten only when the number changes, so 007 or an empty edit stays as typed while its
        // value lies in the range.
        if (dentro != fx::views::enteroInicial(asociada_->text())) asociada_->setText(QString::number(dentro));
        posicion_ = dentro;
    });
}

void TUpDown::paso(bool arriba) {
    if (asociada_)
        posicion_ = fx::views::enteroInicial(asociada_->text());
    // No wrap: at a bound the arrows propose the bound.
    const int propuesta = std::clamp(posicion_ + (arriba ? 1 : -1), min_, max_);
    // Cleared before the handler runs, so that afterwards it is true only if the handler called
    // SetPosition, whose value then wins over the proposal.
    puesta_ = false;
    const bool toma = !ChangingEx || ChangingEx(propuesta, arriba);
    if (toma && !puesta_)
        posicion_ = propuesta;
    if (toma && asociada_)
        asociada_->setText(QString::number(posicion_));
}

namespace fx::views {

QHBoxLayout* botonesAceptarCancelar(QWidget* dialogo, QPushButton*& aceptar, QPushButton*& cancelar) {
    aceptar = new QPushButton(dialogo);
    aceptar->setObjectName(QStringLiteral("Aceptar"));
    aceptar->setDefault(true);
    cancelar = new QPushButton(dialogo);
    cancelar->setObjectName(QStringLiteral("Cancelar"));
    auto* fila = new QHBoxLayout;
    fila->addStretch();
    fila->addWidget(aceptar);
    fila->addWidget(cancelar);
    return fila;
}

int32_t enteroInicial(const QString& t) {
    int64_t v = 0;
    // Capped at each digit, so v * 10 cannot overflow 64 bits. isDigit also accepts digits of
    // other scripts, for which subtracting '0' would be wrong, hence the test against 128.
    for (int i = 0; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i)
        v = std::min<int64_t>(v * 10 + (t[i].unicode() - '0'), INT32_MAX);
    return int32_t(v);
}

// 87,56 gives 87 * 10 + 5 = 875: further decimals are cut, not rounded. The cap keeps the result
// at 1,000,000,009 at most, inside int32_t.
int32_t decimasDe(const QString& t) {
    int64_t entero = 0;
    int i = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i)
        entero = std::min<int64_t>(entero * 10 + (t[i].unicode() - '0'), 100'000'000);
    int decimal = 0;
    if (i < t.size() && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(',')) && i + 1 < t.size() &&
        t[i + 1].isDigit() && t[i + 1].unicode() < 128)
        decimal = t[i + 1].unicode() - '0';
    return int32_t(entero * 10 + decimal);
}

} // namespace fx::views
