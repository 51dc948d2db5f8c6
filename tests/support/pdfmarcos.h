#pragma once
// A printed page as a reader sees it: its words as poppler places them, and the frame lines drawn over them.

#include "tests/support/fxtest.h"

#include <QImage>

#include <string>
#include <vector>

namespace fxtest {

// Page `pagina` of a PDF as a file of its own, beside it.
inline std::string hojaDePdf(const std::string& pdf, int pagina) {
    const std::string h = pdf + "-" + std::to_string(pagina) + ".pdf";
    run("pdfseparate -f " + std::to_string(pagina) + " -l " + std::to_string(pagina) + " '" + pdf + "' '" + h +
        "'");
    return h;
}

// The words of a one-page PDF that a vertical frame line crosses, as pdftoppm draws the page: a dark run from
// above the word to below it at a column inside it.
inline std::vector<std::string> palabrasCruzadas(const std::string& pdf, const std::vector<PdfWord>& p) {
    constexpr int kPuntos = 100; // dots per inch
    if (run("pdftoppm -r " + std::to_string(kPuntos) + " -gray -singlefile '" + pdf + "' '" + pdf + "'") != 0)
        return {"the page is not rendered"};
    const QImage imagen(QString::fromStdString(pdf + ".pgm"));
    if (imagen.isNull()) return {"the page is not read"};
    auto px = [](double pt) { return static_cast<int>(pt * kPuntos / 72.0); };
    auto oscuro = [&](int x, int y) { return imagen.valid(x, y) && qGray(imagen.pixel(x, y)) < 128; };
    std::vector<std::string> cruzadas;
    for (const PdfWord& w : p)
        for (int col = px(w.x0) + 2; col <= px(w.x1) - 2; ++col) {
            bool linea = true;
            for (int y = px(w.y0) - 2; y <= px(w.y1) + 2 && linea; ++y)
                linea = oscuro(col, y);
            if (linea) {
                cruzadas.push_back(w.text);
                break;
            }
        }
    return cruzadas;
}

} // namespace fxtest
