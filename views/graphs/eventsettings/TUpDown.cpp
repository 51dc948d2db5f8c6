/*
 * Offers an up and a down arrow that move an integer position by one. Each click goes through
 * paso, which asks ChangingEx, if set, before the position changes.
 */
#include "views/graphs/eventsettings/TUpDown.h"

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
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        caja->addWidget(b);
    }
    connect(arriba_, &QToolButton::clicked, this, &TUpDown::Arriba);
    connect(abajo_, &QToolButton::clicked, this, &TUpDown::Abajo);
}

void TUpDown::SetRange(int min, int max) {
    min_ = min;
    // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds.
    max_ = std::max(min, max);
}

// The position is not clipped here: with a range of 0 to 10 and position 50, the next click
// proposes 10.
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

void TUpDown::paso(bool arriba) {
    // No wrap: at a bound the arrows propose the bound.
    const int propuesta = std::clamp(posicion_ + (arriba ? 1 : -1), min_, max_);
    // ChangingEx may call SetPosition itself. That sets puesta_ again, and the handler's position
    // then stands instead of the proposal.
    puesta_ = false;
    const bool toma = !ChangingEx || ChangingEx(propuesta, arriba);
    if (toma && !puesta_)
        posicion_ = propuesta;
}
