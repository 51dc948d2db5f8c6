/*
 * Loads pictures by number and derives greyed versions of them pixel by pixel. The derived images
 * start as a plain background, and each drawn pixel puts a grey or shadow colour on itself and
 * white on its lower right neighbour, which gives an engraved look. Colours are compared without
 * their alpha byte, so a key matches whatever its alpha is.
 */
#include "comms/shell/DialmarkPictures.h"

#include "platform/files.h"

#include <QString>

QImage LoadPicture(int id) {
    if (id <= 0)
        return {};
    const std::string path = fx::files::programFile("dmbmp" + std::to_string(id) + ".png");
    if (path.empty())
        return {};
    QImage image(QString::fromStdString(path));
    // One fixed format without transparency gives the pixel functions plain colours to compare.
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

QImage ReplaceColour(const QImage& image, QRgb key, QRgb replacement) {
    // A see-through replacement needs the alpha channel, else it shows black.
    QImage out = image.convertToFormat(qAlpha(replacement) < 255 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if ((out.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF))
                out.setPixel(x, y, replacement);
    return out;
}

QImage DeriveButtonDisabled(const QImage& normal, QRgb face) {
    QImage out(normal.size(), QImage::Format_RGB32);
    out.fill(face);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb p = normal.pixel(x, y);
            if ((p & 0xFFFFFF) == (face & 0xFFFFFF))
                continue;
            // The neighbour lies in the next row, which is visited later. If it is a drawn pixel
            // itself, its own grey replaces this white, so highlights remain just where the
            // background was.
            if ((p & 0xFFFFFF) != 0xFFFFFF && x + 1 < out.width() && y + 1 < out.height())
                out.setPixel(x + 1, y + 1, white);
            // For (200, 100, 0) the sum 300 leaves 44, and 44 / 3 + 120 gives 134. The result lies
            // between 120 and 205.
            const int g = ((qRed(p) + qGreen(p) + qBlue(p)) % 256) / 3 + 120;
            out.setPixel(x, y, qRgb(g, g, g));
        }
    return out;
}

QImage DeriveMenuDisabled(const QImage& normal, QRgb menu, QRgb shadow) {
    QImage out(normal.size(), QImage::Format_RGB32);
    out.fill(menu);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb p = normal.pixel(x, y) & 0xFFFFFF;
            // A white pixel is skipped as background, so it leaves in place a highlight set from
            // its upper left.
            if (p == (menu & 0xFFFFFF) || p == 0xFFFFFF)
                continue;
            if (x + 1 < out.width() && y + 1 < out.height())
                out.setPixel(x + 1, y + 1, white);
            out.setPixel(x, y, shadow);
        }
    return out;
}
