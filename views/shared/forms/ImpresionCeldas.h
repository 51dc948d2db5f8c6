#pragma once
// The cell printer that the table windows and the quality report share: one framed or bare text cell of a
// printed table, in the painter's device units, whose height follows the text.

#include <QString>

#include <cstdint>

class QPainter;

struct CeldaImpresion {
    int32_t x = 0, y = 0; // top-left corner, from the top-left margin
    int32_t ancho = 0;
    int32_t alto = 0; // set by every printed cell
};

struct EspaciadoImpresion {
    int32_t sangria = 20;      // text indent from a left or right cell edge
    int32_t interlineado = 40; // the cell's height over its text, in fiftieths of the text height
};

// alineacion -1 left, 1 right, anything else centred. An empty text is measured as "X" and prints nothing.
void ImprimirCelda(QPainter& p, const QString& texto, CeldaImpresion& celda,
                   const EspaciadoImpresion& espaciado, bool negrita, bool marco, int alineacion);
