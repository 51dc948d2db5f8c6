#pragma once
// Controls of the forms, named as the tests and the forms' code find them.

#include <QString>
#include <QWidget>

namespace fx::views {

template <class W> W* control(QWidget* padre, const char* nombre) {
    auto* w = new W(padre);
    w->setObjectName(QString::fromLatin1(nombre));
    return w;
}

} // namespace fx::views
