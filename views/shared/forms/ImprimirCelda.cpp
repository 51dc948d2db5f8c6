/*
 * Draws one table cell and writes its height back into the rectangle, so that the caller can place
 * the next row below it.
 */
#include "views/shared/forms/ImprimirCelda.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

namespace fx::views {

void ImprimirCelda(QPainter& pintor, const QString& texto, QRect& celda, const QPoint& margenes, bool negrita,
                   bool marco, int alineacion) {
    QFont f = pintor.font();
    f.setBold(negrita);
    // The font stays on the painter after the call, bold or not.
    pintor.setFont(f);
    const QFontMetrics m(f, pintor.device());
    const int h = m.height();
    const int ancho = texto.isEmpty() ? 0 : m.horizontalAdvance(texto);
    // Multiplied before dividing to keep the fraction: h 100 with a margin of 40 gives 100 + 4000
    // / 50 = 180.
    celda.setHeight(h + margenes.y() * h / 50);
    if (marco)
        pintor.drawRect(QRect(celda.left(), celda.top(), celda.width(), celda.height()));
    int x = celda.left() + (celda.width() - ancho) / 2;
    if (alineacion == -1)
        x = celda.left() + margenes.x();
    else if (alineacion == 1)
        x = celda.left() + celda.width() - ancho - margenes.x();
    const int y = celda.top() + (celda.height() - h) / 2 + m.ascent();
    if (!texto.isEmpty())
        pintor.drawText(x, y, texto);
}

} // namespace fx::views
