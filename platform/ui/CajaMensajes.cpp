/*
 * Turns the program's message requests into modal Qt boxes and its busy state into a wait cursor.
 * A request's kind picks the icon and its button set picks the standard buttons; the button
 * pressed is then mapped back to an Answer, so callers never see Qt values.
 */
#include "platform/ui/CajaMensajes.h"

#include <QApplication>
#include <QMessageBox>

using fx::messages::Answer;
using fx::messages::Buttons;
using fx::messages::Kind;

Answer CajaMensajes::show(std::string_view text, std::string_view caption, Kind kind, Buttons buttons) {
    QMessageBox::Icon icono = QMessageBox::Information;
    switch (kind) {
    case Kind::Information:
        icono = QMessageBox::Information;
        break;
    case Kind::Warning:
        icono = QMessageBox::Warning;
        break;
    case Kind::Error:
        icono = QMessageBox::Critical;
        break;
    case Kind::Question:
        icono = QMessageBox::Question;
        break;
    }
    QMessageBox::StandardButtons botones = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok:
        botones = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        botones = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    // Both sets show the same two buttons; they part further down, where YesNoDefaultNo gets its
    // default and escape button.
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo:
        botones = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        botones = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case Buttons::RetryCancel:
        botones = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    }
    QMessageBox caja(icono, QString::fromUtf8(caption.data(), caption.size()),
                     QString::fromUtf8(text.data(), text.size()), botones, QApplication::activeWindow());
    if (buttons == Buttons::YesNoDefaultNo) {
        // What the question would lose takes a deliberate Yes: Return, Escape and the close box say No.
        caja.setDefaultButton(QMessageBox::No);
        caja.setEscapeButton(QMessageBox::No);
    }
    // exec blocks in its own event loop until the box closes, so timers and other events still run
    // meanwhile.
    switch (caja.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    default:
        return Answer::Cancel;
    }
}

// Qt keeps override cursors on a stack: two calls with true need two with false before the normal
// cursor returns.
void CajaMensajes::busy(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
