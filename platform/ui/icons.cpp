/*
 * Supplies icons by name, taking the desktop theme's picture when it renders and a built-in vector
 * drawing otherwise. icon looks the name up in kDrawn and wraps the function found there in a
 * Drawing, the icon engine that runs it at whatever size and pixel ratio is asked for. The draw
 * functions work in a square of 24 units with y growing downwards, and each gets a fresh painter,
 * so the pen, brush or scale it leaves behind reaches no other icon. Within one drawing the order
 * of calls is the stacking order.
 */
#include "platform/ui/icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cmath>

namespace fx::ui {
namespace {

using Painter = void (*)(QPainter&);

const QColor kInk(50, 56, 66);
const QColor kBlue(46, 110, 180);
const QColor kPaper(252, 252, 250);
const QColor kGreen(52, 140, 70);
const QColor kRed(196, 52, 42);
const QColor kAmber(236, 184, 70);
const QColor kGrey(120, 128, 140);

// Round caps reach half the pen's width past each end: a line from 5 to 19 at width 3.5 covers
// 3.25 to 20.75. Coordinates near the edge of the grid must leave room for that.
QPen stroke(const QColor& c, double width = 1.5) {
    QPen p(c, width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// A sheet with its top right corner folded.
void sheet(QPainter& p, const QRectF& r) {
    // The fold is a plain cut of 4 units across the corner. Pen and brush stay set afterwards, so
    // callers choose their own before drawing on.
    QPainterPath c;
    c.moveTo(r.topLeft());
    c.lineTo(r.right() - 4, r.top());
    c.lineTo(r.right(), r.top() + 4);
    c.lineTo(r.bottomRight());
    c.lineTo(r.bottomLeft());
    c.closeSubpath();
    p.setPen(stroke(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(c);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
    p.setPen(stroke(c, 2.2));
    p.drawLine(from, to);
    // The head is two strokes of 4.5 units drawn back from the tip, turned 0.75 radians (2.5 *
    // 0.3, about 43 degrees) to either side of the shaft. For an arrow pointing right to (21, 13)
    // they end near x 17.7, at y 9.9 and 16.1.
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    for (double side : {2.5, -2.5})
        p.drawLine(to, to - QPointF(4.5 * std::cos(a + side * 0.3), 4.5 * std::sin(a + side * 0.3)));
}

void triangle(QPainter& p, double tip, bool right) {
    // The base lies 8 units behind the tip: tip 17 pointing right has its base at x 9, tip 7
    // pointing left at x 15.
    const double back = right ? tip - 8 : tip + 8;
    p.setPen(stroke(kBlue.darker(130), 1));
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(back, 5), QPointF(tip, 12), QPointF(back, 19)}));
}

void bar(QPainter& p, double x) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue.darker(120));
    p.drawRect(QRectF(x, 5, 2.5, 14));
}

void lens(QPainter& p) {
    // The handle goes first so that the rim, drawn next, covers its round end: (15, 15) is about
    // 7.07 from the centre of a circle of radius 7. Callers draw their mark inside the glass
    // afterwards.
    p.setPen(stroke(kInk, 3));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(stroke(kInk, 1.8));
    p.setBrush(QColor(214, 230, 248));
    p.drawEllipse(QPointF(10, 10), 7, 7);
}

void floppy(QPainter& p) {
    p.setPen(stroke(kInk, 1.2));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 3, 10, 6));
    p.drawRect(QRectF(6, 13, 12, 8));
}

void axes(QPainter& p) {
    p.setPen(stroke(kInk, 1.5));
    p.drawPolyline(QPolygonF({QPointF(4, 3), QPointF(4, 20), QPointF(21, 20)}));
}

void drawOpen(QPainter& p) {
    // The back of the folder comes first, and the slanted front then covers its lower part; both
    // share the bottom edge from (2, 19) to (20, 19).
    p.setPen(stroke(kInk, 1.2));
    p.setBrush(kAmber.darker(115));
    p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(9, 5), QPointF(11, 7), QPointF(20, 7), QPointF(20, 19),
                             QPointF(2, 19)}));
    p.setBrush(kAmber);
    p.drawPolygon(QPolygonF({QPointF(5, 10), QPointF(23, 10), QPointF(20, 19), QPointF(2, 19)}));
}

void drawPrint(QPainter& p) {
    // Back to front: the sheet going in, the body over its lower edge, then the sheet coming out
    // over the body.
    p.setPen(stroke(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 3, 10, 7));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(3, 9, 18, 8), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 14, 10, 7));
    p.drawLine(QPointF(9, 17), QPointF(15, 17));
    p.setBrush(kGreen);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(18, 11.5), 1, 1);
}

void drawSave(QPainter& p) { floppy(p); }

void drawSaveAs(QPainter& p) {
    floppy(p);
    p.setPen(stroke(kAmber.darker(140), 3));
    p.drawLine(QPointF(13, 19), QPointF(21, 11));
}

void drawExport(QPainter& p) {
    sheet(p, QRectF(3, 2, 12, 19));
    arrow(p, QPointF(9, 13), QPointF(21, 13), kGreen);
}

void drawCopy(QPainter& p) {
    // Drawn second, the sheet shifted by 6 units hides the corner of the first.
    sheet(p, QRectF(3, 2, 11, 14));
    sheet(p, QRectF(9, 8, 11, 14));
}

void drawImage(QPainter& p) {
    p.setPen(stroke(kInk, 1.2));
    p.setBrush(QColor(200, 226, 250));
    p.drawRect(QRectF(3, 4, 18, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // The hills stop 0.6 units inside the frame, half of its 1.2 pen, so their fill does not paint
    // over the outline.
    p.drawPolygon(QPolygonF({QPointF(3.6, 19.4), QPointF(9, 11), QPointF(13, 16), QPointF(16, 13),
                             QPointF(20.4, 19.4)}));
    p.setBrush(kAmber);
    p.drawEllipse(QPointF(16, 8.5), 2, 2);
}

void drawConfigure(QPainter& p) {
    // The origin moves to the centre so that the teeth can be made by rotation; restore undoes
    // that along with the pen and brush.
    p.save();
    p.translate(12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey.darker(110));
    // Eight turns of 45 degrees make a full circle. The teeth reach from radius 10 in to 5, and
    // the disc of radius 6.5 drawn next hides their inner ends.
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.8, -10, 3.6, 5));
        p.rotate(45);
    }
    p.setPen(stroke(kInk, 1));
    p.drawEllipse(QPointF(0, 0), 6.5, 6.5);
    p.setBrush(kPaper);
    // The hole is painted in the paper colour, not left transparent.
    p.drawEllipse(QPointF(0, 0), 2.5, 2.5);
    p.restore();
}

void drawFirst(QPainter& p) {
    // Mirrors drawLast: 1.5 units separate the bar from the nearest tip in both, here from 6.5 to
    // 8, there from 16 to 17.5.
    bar(p, 4);
    triangle(p, 8, false);
    triangle(p, 13, false);
}
void drawPrevious(QPainter& p) { triangle(p, 7, false); }
void drawNext(QPainter& p) { triangle(p, 17, true); }
void drawLast(QPainter& p) {
    triangle(p, 11, true);
    triangle(p, 16, true);
    bar(p, 17.5);
}

void drawAdd(QPainter& p) {
    p.setPen(stroke(kGreen, 3.5));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
}
void drawRemove(QPainter& p) {
    p.setPen(stroke(kRed, 3.5));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void drawZoomIn(QPainter& p) {
    lens(p);
    p.setPen(stroke(kInk, 1.6));
    p.drawLine(QPointF(7, 10), QPointF(13, 10));
    p.drawLine(QPointF(10, 7), QPointF(10, 13));
}
void drawZoomOut(QPainter& p) {
    lens(p);
    p.setPen(stroke(kInk, 1.6));
    p.drawLine(QPointF(7, 10), QPointF(13, 10));
}
void drawZoomOriginal(QPainter& p) {
    lens(p);
    p.setPen(stroke(kInk, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(7, 7.5, 6, 5));
}

void drawFilter(QPainter& p) {
    p.setPen(stroke(kInk, 1.2));
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(21, 4), QPointF(14, 12), QPointF(14, 19), QPointF(10, 21),
                             QPointF(10, 12)}));
}

void drawList(QPainter& p) {
    for (int i = 0; i < 4; ++i) {
        // Rows fall at 5, 9.7, 14.4 and 19.1, so the last square ends at 20.6, inside the grid.
        const double y = 5 + i * 4.7;
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRect(QRectF(3, y - 1.5, 3, 3));
        p.setPen(stroke(kInk, 1.6));
        p.drawLine(QPointF(9, y), QPointF(21, y));
    }
}

void drawText(QPainter& p) {
    sheet(p, QRectF(4, 2, 16, 20));
    p.setPen(stroke(kBlue, 1.4));
    // The line at 18.5 stops at x 13 instead of 17, like the end of a paragraph.
    for (double y : {8.0, 11.5, 15.0, 18.5})
        p.drawLine(QPointF(7, y), QPointF(y > 18 ? 13 : 17, y));
}

void drawSpreadsheet(QPainter& p) {
    // The tinted heading row is filled first so that the frame and grid lines stay visible over
    // it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 224, 196));
    p.drawRect(QRectF(3, 3, 18, 5));
    p.setPen(stroke(kInk, 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, 18, 18));
    for (double x : {9.0, 15.0})
        p.drawLine(QPointF(x, 3), QPointF(x, 21));
    for (double y : {8.0, 12.5, 17.0})
        p.drawLine(QPointF(3, y), QPointF(21, y));
}

void drawChartLine(QPainter& p) {
    axes(p);
    p.setPen(stroke(kBlue, 2));
    p.drawPolyline(QPolygonF({QPointF(6, 16), QPointF(10, 9), QPointF(14, 13), QPointF(20, 5)}));
}

void drawChartBar(QPainter& p) {
    axes(p);
    p.setPen(stroke(kInk, 0.8));
    p.setBrush(kAmber);
    // Top and height of each bar add up to 19, which puts all three on one base just above the
    // axis at 20.
    p.drawRect(QRectF(6.5, 11, 3.5, 8));
    p.setBrush(kBlue);
    p.drawRect(QRectF(11.5, 6, 3.5, 13));
    p.setBrush(kGreen);
    p.drawRect(QRectF(16.5, 9, 3.5, 10));
}

void drawQuality(QPainter& p) {
    QPainterPath s;
    s.moveTo(12, 2);
    s.lineTo(20, 5);
    s.lineTo(20, 11);
    s.quadTo(20, 18, 12, 22);
    s.quadTo(4, 18, 4, 11);
    s.lineTo(4, 5);
    s.closeSubpath();
    p.setPen(stroke(kInk, 1.1));
    p.setBrush(kGreen);
    p.drawPath(s);
    p.setPen(stroke(Qt::white, 2.4));
    p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16, 8)}));
}

void drawPortable(QPainter& p) {
    p.setPen(stroke(kInk, 1.2));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(6, 2, 12, 20), 2, 2);
    p.setBrush(QColor(196, 236, 200));
    p.drawRect(QRectF(8, 4.5, 8, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    for (double x : {9.5, 14.5})
        for (double y : {15.0, 19.0})
            p.drawEllipse(QPointF(x, y), 1.2, 1.2);
}

void drawExit(QPainter& p) {
    p.setPen(stroke(kInk, 1.4));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 3, 11, 18));
    arrow(p, QPointF(9, 12), QPointF(21, 12), kRed);
}

void circleMark(QPainter& p, const QString& mark) {
    p.setPen(stroke(kBlue.darker(130), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    // The size is in pixels, which the painter's scale enlarges with the rest of the drawing; a
    // size in points would also depend on the device's resolution.
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, mark);
}
void drawHelp(QPainter& p) { circleMark(p, QStringLiteral("?")); }
void drawAbout(QPainter& p) { circleMark(p, QStringLiteral("i")); }

// The names are views of string literals, so they stay valid for the whole run and drawnNames can
// hand them out without copying.
struct Drawn {
    std::string_view name;
    Painter paint;
};
// The array takes its size from the list, so a new icon needs only its function and a line here.
// The lookup is linear and takes the first match; drawnNames keeps this order.
constexpr std::array kDrawn{
    Drawn{"document-open", drawOpen},           Drawn{"document-print", drawPrint},
    Drawn{"document-save", drawSave},           Drawn{"document-save-as", drawSaveAs},
    Drawn{"document-export", drawExport},       Drawn{"edit-copy", drawCopy},
    Drawn{"image-x-generic", drawImage},        Drawn{"configure", drawConfigure},
    Drawn{"go-first", drawFirst},               Drawn{"go-previous", drawPrevious},
    Drawn{"go-next", drawNext},                 Drawn{"go-last", drawLast},
    Drawn{"list-add", drawAdd},                 Drawn{"list-remove", drawRemove},
    Drawn{"zoom-in", drawZoomIn},               Drawn{"zoom-out", drawZoomOut},
    Drawn{"zoom-original", drawZoomOriginal},   Drawn{"view-filter", drawFilter},
    Drawn{"view-list-details", drawList},       Drawn{"x-office-spreadsheet", drawSpreadsheet},
    Drawn{"office-chart-line", drawChartLine},  Drawn{"office-chart-bar", drawChartBar},
    Drawn{"security-high", drawQuality},        Drawn{"drive-removable-media", drawPortable},
    Drawn{"application-exit", drawExit},        Drawn{"help-contents", drawHelp},
    Drawn{"help-about", drawAbout},             Drawn{"text-x-generic", drawText},
};

// The programs' pictures, on a 64-unit grid as their desktop entries' SVG files.
void drawFluxara(QPainter& p) {
    // Multiplies the scale that Drawing has already set, so 64 units here cover its 24 (a factor
    // of 0.375). It is not undone, which is fine for a painter used once.
    p.scale(24.0 / 64, 24.0 / 64);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
    QPainterPath wave;
    wave.moveTo(6, 32);
    // The control points (22, 6) and (38, 58) lie on one line with the joint at (30, 32), so the
    // two curves meet without a kink.
    wave.cubicTo(14, 6, 22, 6, 30, 32);
    wave.cubicTo(38, 58, 46, 58, 58, 32);
    p.setPen(stroke(QColor(0xff, 0xd3, 0x4d), 5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    p.setPen(QPen(QColor(255, 255, 255, 153), 2));
    p.drawLine(QPointF(6, 44), QPointF(58, 44));
}

void drawDialmark(QPainter& p) {
    p.scale(24.0 / 64, 24.0 / 64);
    const QColor ground(0x2e, 0x6b, 0x3a);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(14, 30, 36, 22), 3, 3);
    QPainterPath waves;
    waves.moveTo(32, 30);
    waves.lineTo(32, 14);
    // Each move goes to the exact start of the arc that follows, because arcTo joins any gap with
    // a straight line. The first arc has its centre at (32, 30) and a radius of 14.14; at 135
    // degrees that is (22, 20). A sweep of -90 runs clockwise over the top.
    waves.moveTo(22, 20);
    waves.arcTo(QRectF(17.86, 15.86, 28.28, 28.28), 135, -90);
    waves.moveTo(16, 14);
    waves.arcTo(QRectF(9.37, 7.37, 45.25, 45.25), 135, -90);
    p.setPen(stroke(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(waves);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawEllipse(QPointF(24, 41), 3, 3);
    p.drawRect(QRectF(32, 38, 12, 6));
}

// Draws on a 24-unit grid at any size; greyed when disabled.
class Drawing : public QIconEngine {
public:
    // A null paint is allowed and selects the lettered box made from initial.
    Drawing(Painter paint, QString initial) : paint_(paint), initial_(std::move(initial)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        // The image is made in device pixels: a 16 by 16 rect at ratio 2 gives 32 by 32, and the
        // scale below becomes 32 / 24, which keeps lines sharp on dense screens.
        QImage image((rect.size() * ratio), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixels are changed directly or the
            // image is drawn.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(image.width() / 24.0, image.height() / 24.0);
            if (paint_)
                paint_(p);
            else
                drawInitial(p);
        }
        if (mode == QIcon::Disabled)
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    // Opacity drops to two fifths and colour to grey. The pixels are
                    // premultiplied, so the grey must shrink by the same factor: alpha 255 with
                    // grey 100 becomes 102 and 40. The max keeps fully transparent pixels from
                    // dividing by zero.
                    const int a = qAlpha(line[x]) * 2 / 5;
                    const int g = qGray(line[x]) * a / std::max(1, qAlpha(line[x]));
                    line[x] = qRgba(g, g, g, a);
                }
            }
        image.setDevicePixelRatio(ratio);
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap p(size);
        // A new pixmap holds undefined pixels, so it is cleared before the drawing is blended onto
        // it.
        p.fill(Qt::transparent);
        QPainter painter(&p);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return p;
    }

    QIconEngine* clone() const override { return new Drawing(*this); }
    QString key() const override { return QStringLiteral("fx::ui::Drawing"); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // Sizes offered to callers that ask for a list; paint itself is not bound to them.
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

private:
    void drawInitial(QPainter& p) const {
        p.setPen(stroke(kInk, 1.2));
        p.setBrush(QColor(226, 232, 240));
        p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 3, 3);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(13);
        p.setFont(f);
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, initial_);
    }

    Painter paint_;
    QString initial_;
};

// The theme's icon when it can draw one: a theme whose files this Qt cannot read gives empty pictures.
QIcon fromTheme(const QString& name, const QIcon& fallback) {
    if (!QIcon::hasThemeIcon(name)) return fallback;
    const QIcon themed = QIcon::fromTheme(name);
    // Tries a small rendering, since a theme may list an icon and still yield a null pixmap.
    return themed.pixmap(QSize(16, 16)).isNull() ? fallback : themed;
}

} // namespace

QIcon icon(std::string_view name) {
    const QString q = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const auto it = std::find_if(kDrawn.begin(), kDrawn.end(), [name](const Drawn& d) { return d.name == name; });
    // A name missing from kDrawn gives a null painter, so "foo-bar" shows an F unless the theme
    // has it. The theme is asked for such names too.
    const Painter paint = it == kDrawn.end() ? nullptr : it->paint;
    return fromTheme(q, QIcon(new Drawing(paint, q.left(1).toUpper())));
}

std::vector<std::string_view> drawnNames() {
    std::vector<std::string_view> names;
    for (const Drawn& d : kDrawn)
        names.push_back(d.name);
    return names;
}

QIcon programIcon(Program program) {
    const bool fluxara = program == Program::Fluxara;
    // Both programs have a drawing, so the initial is never used and stays empty.
    return fromTheme(fluxara ? QStringLiteral("fluxara") : QStringLiteral("dialmark"),
                     QIcon(new Drawing(fluxara ? drawFluxara : drawDialmark, QString())));
}

} // namespace fx::ui
