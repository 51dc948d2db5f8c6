#pragma once
// The cell printer that the table windows and the quality report share: one framed or bare text cell of a
// printed table, in the painter's device units, whose height follows the text.

#include <QString>

#include <cstdint>
#include <vector>

class QFont;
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

// alineacion -1 left, 1 right, anything else centred. An empty text is measured as "X" and prints nothing; a
// text wider than the cell is cut at its frame when left-aligned, else shortened in its middle ("…"), so that a
// long title keeps its start and its end.
void ImprimirCelda(QPainter& p, const QString& texto, CeldaImpresion& celda,
                   const EspaciadoImpresion& espaciado, bool negrita, bool marco, int alineacion);

// The height of a row of cells `anchos` wide whose texts wrap at their words, as ImprimirCeldaAjustada prints them.
int32_t AltoFilaAjustada(QPainter& p, const std::vector<QString>& textos, const std::vector<int32_t>& anchos,
                         const EspaciadoImpresion& espaciado, bool negrita);
// A framed cell `celda.alto` high whose text wraps at its words onto as many lines as it needs, so that no caption
// loses its last words; only a single word wider than the cell is cut at its frame.
void ImprimirCeldaAjustada(QPainter& p, const QString& texto, const CeldaImpresion& celda,
                           const EspaciadoImpresion& espaciado, bool negrita, int alineacion);

// The widths that share out a printed table's width: the on-screen widths (`pantalla`) where the user set any;
// where every column keeps the list's default width `porDefecto`, the widest text of each column as `p` prints
// it (row 0 of `filas` is the heading row, in bold), so that the columns follow their content. When those
// exceed `total` (the printed width), the narrower columns keep their width and the widest are cut to share the
// rest.
std::vector<int> AnchosColumnas(QPainter& p, const std::vector<int>& pantalla, int porDefecto,
                                const std::vector<std::vector<QString>>& filas, const EspaciadoImpresion& espaciado,
                                int total);

// `anchos` scaled to share `total`, each column then widened to hold its longest word (of `filas`, row 0 the
// headings in bold) with its indents, taken from the columns that have room over theirs, so that a wrapped text
// never has to cut a word. When the words alone need more than `total`, only the scale, and `caben` (when given)
// is set false.
std::vector<int> AnchosSinCortarPalabras(QPainter& p, const std::vector<int>& anchos,
                                         const std::vector<std::vector<QString>>& filas,
                                         const EspaciadoImpresion& espaciado, int total, bool* caben = nullptr);

// The printed widths of a table's columns sharing `total`: each holds its texts' longest word (row 0 the
// headings, in bold, which wrap) and the whole of its first text, a stamp most often. Where those do not fit at
// 8 pt, `fuente` steps down to 5 pt (its pixel size at `ppp` dots per inch); `p` is left with it.
std::vector<int> AnchosTablaImpresa(QPainter& p, QFont& fuente, int ppp, const std::vector<std::vector<QString>>& filas,
                                    const EspaciadoImpresion& espaciado, int total);
