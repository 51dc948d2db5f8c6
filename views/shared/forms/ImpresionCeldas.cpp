#include "views/shared/forms/ImpresionCeldas.h"

#include <QFontMetrics>
#include <QPainter>

void ImprimirCelda(QPainter& p, const QString& texto, CeldaImpresion& celda,
                   const EspaciadoImpresion& espaciado, bool negrita, bool marco, int alineacion) {
    QFont f = p.font();
    f.setBold(negrita);
    f.setItalic(false);
    f.setUnderline(false);
    p.setFont(f);
    const QFontMetrics m(f, p.device());
    const QString medida = texto.isEmpty() ? QStringLiteral("X") : texto;
    const int th = m.height();
    const int tw = m.horizontalAdvance(medida);
    celda.alto = th + (espaciado.interlineado * th) / 50;
    if (marco) p.drawRect(celda.x, celda.y, celda.ancho, celda.alto);
    if (texto.isEmpty()) return;
    const int arriba = celda.y + (celda.alto - th) / 2;
    int izquierda = celda.x + (celda.ancho - tw) / 2;
    if (alineacion == -1) izquierda = celda.x + espaciado.sangria;
    if (alineacion == 1) izquierda = celda.x + celda.ancho - tw - espaciado.sangria;
    p.drawText(izquierda, arriba + m.ascent(), texto);
}
