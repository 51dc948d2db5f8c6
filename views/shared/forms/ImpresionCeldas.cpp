/*
 * Measures and draws the cells of a printed table and shares out the page width among its columns.
 * AnchosTablaImpresa tries font sizes from large to small; for each, AnchosColumnas gets widths
 * from the texts and AnchosSinCortarPalabras corrects them so that whole words fit. Cells are
 * drawn either wrapped, by ImprimirCeldaAjustada in a height such as AltoFilaAjustada gives, or on
 * one line by ImprimirCelda, which sets the height itself. The width functions measure row 0 in
 * bold, as the heading.
 */
#include "views/shared/forms/ImpresionCeldas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Leaves the changed font set on the painter, so the caller measures and draws with the same one.
QFont fuenteCelda(QPainter& p, bool negrita) {
    QFont f = p.font();
    f.setBold(negrita);
    f.setItalic(false);
    f.setUnderline(false);
    p.setFont(f);
    return f;
}

// The room a wrapped text has inside its cell's indents.
int anchoTexto(int32_t ancho, const EspaciadoImpresion& espaciado) {
    return std::max(1, ancho - 2 * espaciado.sangria);
}

} // namespace

int32_t AltoFilaAjustada(QPainter& p, const std::vector<QString>& textos, const std::vector<int32_t>& anchos,
                         const EspaciadoImpresion& espaciado, bool negrita) {
    const QFontMetrics m(fuenteCelda(p, negrita), p.device());
    int alto = m.height();
    // The rectangle is so tall that only the width limits the text; the tallest wrapped text sets
    // the height of the row.
    for (size_t i = 0; i < textos.size() && i < anchos.size(); ++i)
        if (!textos[i].isEmpty())
            alto = std::max(alto, m.boundingRect(QRect(0, 0, anchoTexto(anchos[i], espaciado), 1 << 24),
                                                 Qt::TextWordWrap, textos[i])
                                      .height());
    // interlineado counts twice as a percentage of a line: 10 with a line height of 20 adds 10 *
    // 20 / 50 = 4.
    return alto + (espaciado.interlineado * m.height()) / 50;
}

void ImprimirCeldaAjustada(QPainter& p, const QString& texto, const CeldaImpresion& celda,
                           const EspaciadoImpresion& espaciado, bool negrita, int alineacion) {
    fuenteCelda(p, negrita);
    p.drawRect(celda.x, celda.y, celda.ancho, celda.alto);
    if (texto.isEmpty()) return;
    const int horizontal = alineacion == -1 ? Qt::AlignLeft : alineacion == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    p.save();
    p.setClipRect(QRect(celda.x, celda.y, celda.ancho, celda.alto), Qt::IntersectClip);
    p.drawText(QRect(celda.x + espaciado.sangria, celda.y, anchoTexto(celda.ancho, espaciado), celda.alto),
               horizontal | Qt::AlignVCenter | Qt::TextWordWrap, texto);
    p.restore();
}

void ImprimirCelda(QPainter& p, const QString& textoCompleto, CeldaImpresion& celda,
                   const EspaciadoImpresion& espaciado, bool negrita, bool marco, int alineacion) {
    const QFont f = fuenteCelda(p, negrita);
    const QFontMetrics m(f, p.device());
    QString texto = textoCompleto;
    // A centred or right-aligned text wider than its cell, a long title most often, would lose its start: its
    // middle gives way instead.
    if (alineacion != -1 && m.horizontalAdvance(texto) > anchoTexto(celda.ancho, espaciado))
        texto = m.elidedText(texto, Qt::ElideMiddle, anchoTexto(celda.ancho, espaciado));
    const QString medida = texto.isEmpty() ? QStringLiteral("X") : texto;
    const int th = m.height();
    const int tw = m.horizontalAdvance(medida);
    // The height is a result here: the caller's value is replaced before the frame and the clip
    // use it.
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
    // If any width differs from porDefecto, the given widths stand and no text is measured.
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
    // Goes from narrow to wide: a column keeps its width if all those left could have as much.
    // With 20, 80 and 100 in 120, 20 fits and leaves 100; 80 * 2 exceeds 100, so the cap is 100 /
    // 2 = 50 and the widths become 20, 50 and 50.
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

std::vector<int> AnchosSinCortarPalabras(QPainter& p, const std::vector<int>& anchos,
                                         const std::vector<std::vector<QString>>& filas,
                                         const EspaciadoImpresion& espaciado, int total, bool* caben) {
    const size_t n = anchos.size();
    int64_t suma = 0;
    for (int a : anchos)
        suma += std::max(a, 0);
    std::vector<int> escala(n, 0);
    // Brings the widths to total in proportion, in 64 bits to keep the product from overflowing;
    // when they add up to nothing, the columns get equal shares.
    for (size_t c = 0; c < n; ++c)
        escala[c] = suma > 0 ? static_cast<int>(std::max(anchos[c], 0) * int64_t{total} / suma)
                             : total / static_cast<int>(std::max<size_t>(n, 1));
    QFont negrita = p.font(), normal = p.font();
    negrita.setBold(true);
    normal.setBold(false);
    const QFontMetrics mn(negrita, p.device()), mf(normal, p.device());
    std::vector<int> minimo(n, 0);
    for (size_t f = 0; f < filas.size(); ++f)
        for (size_t c = 0; c < n && c < filas[f].size(); ++c)
            for (const QString& palabra : filas[f][c].split(QLatin1Char(' '), Qt::SkipEmptyParts))
                minimo[c] = std::max(minimo[c], (f == 0 ? mn : mf).horizontalAdvance(palabra) +
                                                    2 * espaciado.sangria + 2);
    int64_t minimos = 0, holgura = 0;
    for (size_t c = 0; c < n; ++c) {
        minimos += minimo[c];
        holgura += std::max(0, escala[c] - minimo[c]);
    }
    if (caben) *caben = minimos <= total;
    // The widest words cannot all fit, so the scaled widths go back and the caller learns it
    // through caben.
    if (minimos > total) return escala;
    // What is left over the words goes to the columns by the room each had over its own.
    const int64_t resto = total - minimos;
    std::vector<int> r(n, 0);
    // With total 100, scaled widths 70 and 30 and minimums 30 and 40, resto is 30 and only the
    // first has room over, 40: the widths are 30 + 40 * 30 / 40 = 60 and 40. If no column has room
    // over, the last takes all of resto.
    for (size_t c = 0; c < n; ++c) {
        const int64_t sobra = std::max(0, escala[c] - minimo[c]);
        r[c] = minimo[c] + static_cast<int>(holgura > 0 ? sobra * resto / holgura : (c + 1 == n ? resto : 0));
    }
    return r;
}

std::vector<int> AnchosTablaImpresa(QPainter& p, QFont& fuente, int ppp, const std::vector<std::vector<QString>>& filas,
                                    const EspaciadoImpresion& espaciado, int total) {
    if (filas.empty()) return {};
    // The first text is measured as one word: it is never cut nor wrapped.
    std::vector<std::vector<QString>> medidas = filas;
    // The no-break space is not a split point in AnchosSinCortarPalabras, so the first text of
    // each row counts whole; only the copy is changed.
    for (std::vector<QString>& f : medidas)
        if (!f.empty()) f[0].replace(QLatin1Char(' '), QChar(0x00A0));
    std::vector<int> anchos;
    // Sizes go from 8 down to 5 points, in device pixels: 8 points at 600 per inch are 8 * 600 /
    // 72 = 66. The painter gets the font before measuring, as both width functions start from
    // p.font(). fuente keeps the size that ended the search, and at 5 points the widths are
    // returned even if some word does not fit.
    for (int puntos = 8;; --puntos) {
        fuente.setPixelSize(std::max(1, puntos * ppp / 72));
        p.setFont(fuente);
        bool caben = true;
        // Given widths and default are both 0, which makes AnchosColumnas measure the texts
        // instead of returning what it was given.
        anchos = AnchosSinCortarPalabras(
            p, AnchosColumnas(p, std::vector<int>(filas[0].size(), 0), 0, medidas, espaciado, total), medidas,
            espaciado, total, &caben);
        if (caben || puntos <= 5) return anchos;
    }
}
