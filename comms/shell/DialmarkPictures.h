#pragma once
// The pictures of Dialmark's buttons, menus and dialogs: PNG files beside the program named by their id
// ("dmbmp158.png"), and the greyed pictures derived from them.

#include <QColor>
#include <QImage>

// A null image when the id has no picture.
QImage LoadPicture(int id);
// Every pixel of `key` becomes `replacement`.
QImage ReplaceColour(const QImage& image, QRgb key, QRgb replacement);
// The greyed button picture: the button face everywhere; each pixel that is not the face becomes grey
// ((r + g + b) mod 256) / 3 + 120, and one that is not white also whitens its neighbour one right and one down.
QImage DeriveButtonDisabled(const QImage& normal, QRgb face);
// The greyed menu picture: the menu colour everywhere; each pixel that is neither the menu colour nor white puts
// white one right and one down and the shadow colour on itself.
QImage DeriveMenuDisabled(const QImage& normal, QRgb menu, QRgb shadow);
