/*
 * Answers two requests with dialogs: an axis warning, and a levels choice placed over the first
 * main window found.
 */
#include "views/shared/forms/DestinoVistas.h"

#include "platform/messages.h"
#include "platform/strings.h"
#include "views/shared/forms/TTWLevels.h"

#include <QApplication>
#include <QMainWindow>

namespace fx::views {

QWidget* formaPrincipal() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

void DestinoVistas::avisarEjes() {
    fx::messages::show(textos_.text(ids_.ejes), textos_.text(ids_.aviso), fx::messages::Kind::Warning);
}

bool DestinoVistas::elegirNiveles(TValorMultiple& definiciones) {
    TTWLevels niveles(formaPrincipal(), &definiciones, textos_, ids_.niveles);
    // Without several levels there is nothing to choose, so the request succeeds with no dialog;
    // otherwise false means it was not accepted.
    if (!niveles.HayVariosNiveles())
        return true;
    return niveles.exec() == QDialog::Accepted;
}

} // namespace fx::views
