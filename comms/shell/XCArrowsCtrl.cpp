/*
 * Draws a phasor diagram: arrows from a common centre, with lengths proportional to their
 * magnitudes and angles in radians, counter-clockwise from the right. Render builds the whole
 * diagram as an image of a given size, and paintEvent copies it to the widget and lays the
 * optional picture over it. Both take their area from PhasorSquare, which keeps the picture
 * aligned with the circle.
 */
#include "comms/shell/XCArrowsCtrl.h"

#include "comms/shell/DialmarkPictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

XCArrowsCtrl::XCArrowsCtrl(QWidget* parent) : QWidget(parent) {
    style.background = palette().color(QPalette::Button);
    style.labelFont = QFont(QStringLiteral("Arial"));
    style.labelFont.setPixelSize(18);
}

void XCArrowsCtrl::SetBitmap(int resourceId) { background_ = LoadPicture(resourceId); }

QRect PhasorSquare(QSize client) {
    const QRect inner(8, 8, client.width() - 16, client.height() - 16);
    // The side is held at 0 when the widget is smaller than its margins. A 200 x 120 client leaves
    // 184 x 104 inside them, so the square is 104 wide and starts at (48, 8).
    const int side = std::max(0, std::min(inner.width(), inner.height()));
    return QRect(inner.left() + (inner.width() - side) / 2, inner.top() + (inner.height() - side) / 2, side, side);
}

QPoint PhasorLabelPosition(QPoint tip, QSize label, double angle, int lineWidth) {
    // fmod keeps the sign, so -90 degrees first stays -90 and then becomes 270.
    double deg = std::fmod(angle * 180 / std::numbers::pi, 360.0);
    if (deg < 0)
        deg += 360;
    QPoint p = tip;
    // The label moves away from the centre: left of the tip in the left half, above it in the
    // upper half. At 135 degrees a 30 x 20 label with line width 2 shifts by 31 left and 21 up.
    if (deg > 90 && deg < 270)
        p.rx() -= label.width() + lineWidth / 2;
    if (deg < 180)
        p.ry() -= label.height() + lineWidth / 2;
    return p;
}

QImage XCArrowsCtrl::Render(QSize size) const {
    QImage image(size, QImage::Format_RGB32);
    image.fill(style.background);
    // A painter cannot work on an empty image, so it is returned before one is opened.
    if (size.isEmpty())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect square = PhasorSquare(size);
    const int side = square.width();
    const QPointF centre(square.left() + side / 2.0, square.top() + side / 2.0);
    if (style.showAxes && side > 0) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, side / 2.0, side / 2.0);
        p.drawLine(QPointF(square.left(), centre.y()), QPointF(square.right(), centre.y()));
        p.drawLine(QPointF(centre.x(), square.top()), QPointF(centre.x(), square.bottom()));
        for (double deg : {120.0, 240.0}) {
            const double a = deg * std::numbers::pi / 180;
            // The sine is negated because y grows downwards on the screen.
            p.drawLine(centre, centre + QPointF(std::cos(a) * side / 2.0, -std::sin(a) * side / 2.0));
        }
    }
    double full = style.fullScale;
    // Without a positive full scale the largest absolute magnitude fills the radius. If that is 0
    // as well, the return below avoids a division by zero and leaves the axes alone.
    if (full <= 0)
        for (const auto& a : arrows)
            full = std::max(full, std::fabs(a->magnitude));
    if (full <= 0 || side <= 0)
        return image;
    // With side 100 and ratio 0.1 the longest arrow is (100 - 5) * 0.5 = 47.5 pixels.
    const double radius = (side - side * style.headMarginRatio * 0.5) * 0.5;
    p.setFont(style.labelFont);
    const QFontMetrics fm(style.labelFont);
    for (const auto& a : arrows) {
        const double length = radius * a->magnitude / full;
        const QPointF tip = centre + QPointF(std::cos(a->angle) * length, -std::sin(a->angle) * length);
        p.setPen(QPen(a->colour, a->lineWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(centre, tip);
        const double head = style.headLengthRatio * length;
        QPointF wings[2];
        for (int i = 0; i < 2; ++i) {
            // Adding pi points back along the shaft, and headAngle opens one wing to either side
            // of it. The wings scale with the arrow's length, so short arrows get small heads.
            const double w = a->angle + std::numbers::pi + (i == 0 ? style.headAngle : -style.headAngle);
            wings[i] = tip + QPointF(std::cos(w) * head, -std::sin(w) * head);
        }
        if (style.headStyle == 0) {
            p.drawLine(tip, wings[0]);
            p.drawLine(tip, wings[1]);
        } else {
            const QPointF triangle[3] = {tip, wings[0], wings[1]};
            // Style 2 fills the triangle; other non-zero styles draw its outline.
            p.setBrush(style.headStyle == 2 ? QBrush(a->colour) : QBrush(Qt::NoBrush));
            p.drawPolygon(triangle, 3);
            p.setBrush(Qt::NoBrush);
        }
        if (!a->label.isEmpty()) {
            const QSize box(fm.horizontalAdvance(a->label), fm.height());
            const QPoint at = PhasorLabelPosition(tip.toPoint(), box, a->angle, a->lineWidth);
            p.drawText(QRect(at, box), Qt::AlignLeft | Qt::AlignTop, a->label);
        }
    }
    return image;
}

void XCArrowsCtrl::paintEvent(QPaintEvent*) {
    const QImage image = Render(size());
    QPainter p(this);
    p.drawImage(0, 0, image);
    if (!background_.isNull()) {
        // The picture combines with the diagram by AND.
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        // The picture is scaled to the square; its white pixels leave the diagram visible and its
        // black ones cover it. The diagram must be drawn first, as AND needs it underneath.
        p.drawImage(PhasorSquare(size()), background_);
    }
}
