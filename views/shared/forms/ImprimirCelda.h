#pragma once
// One framed cell of a printed table, as every table printout and the quality report draw them.

#include <QRect>

class QPainter;
class QString;

namespace fx::views {

// Draws `texto` in `celda` (printer units) with the painter's font, bold when `negrita`: the cell's height
// becomes the text height h + margenes.y() * h / 50 and is written back; `marco` draws its frame. alineacion
// -1 left (after margenes.x()), 1 right (before it), any other centred; the text is centred vertically. An empty
// text takes the height of "X".
void ImprimirCelda(QPainter& pintor, const QString& texto, QRect& celda, const QPoint& margenes, bool negrita,
                   bool marco, int alineacion);

} // namespace fx::views
