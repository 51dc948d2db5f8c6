#include "views/shared/forms/ImpresionCeldas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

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
    // A text wider than its cell is cut at the cell's frame rather than run on under the next cell.
    p.save();
    p.setClipRect(QRect(celda.x, celda.y, celda.ancho, celda.alto), Qt::IntersectClip);
    p.drawText(izquierda, arriba + m.ascent(), texto);
    p.restore();
}

std::vector<int> AnchosColumnas(QPainter& p, const std::vector<int>& pantalla, int porDefecto,
                                const std::vector<std::vector<QString>>& filas, const EspaciadoImpresion& espaciado,
                                int total) {
    const bool propios = std::any_of(pantalla.begin(), pantalla.end(), [&](int a) { return a != porDefecto; });
    if (propios || filas.empty()) return pantalla;
    QFont negrita = p.font(), normal = p.font();
    negrita.setBold(true);
    normal.setBold(false);
    const QFontMetrics mn(negrita, p.device()), mf(normal, p.device());
    std::vector<int> anchos(pantalla.size(), 0);
    for (size_t f = 0; f < filas.size(); ++f)
        for (size_t c = 0; c < anchos.size() && c < filas[f].size(); ++c) {
            const QFontMetrics& m = f == 0 ? mn : mf;
            anchos[c] = std::max(anchos[c], m.horizontalAdvance(filas[f][c]) + 2 * espaciado.sangria);
        }
    for (int& a : anchos)
        a = std::max(a, 1);
    // Too wide for the page: the narrow columns keep their whole texts, the widest share what is left.
    int64_t suma = 0;
    for (int a : anchos)
        suma += a;
    if (total <= 0 || suma <= total) return anchos;
    std::vector<int> orden = anchos;
    std::sort(orden.begin(), orden.end());
    int64_t resto = total;
    int tope = orden.back();
    for (size_t i = 0; i < orden.size(); ++i) {
        const int64_t quedan = static_cast<int64_t>(orden.size() - i);
        if (static_cast<int64_t>(orden[i]) * quedan > resto) {
            tope = static_cast<int>(std::max<int64_t>(1, resto / quedan));
            break;
        }
        resto -= orden[i];
    }
    for (int& a : anchos)
        a = std::min(a, tope);
    return anchos;
}
