#pragma once
// The phasor diagram of the live windows: arrows of a magnitude and an angle (radians, counter-clockwise from
// the positive x axis) from the centre of a square, with heads and labels.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class XCArrowsCtrl : public QWidget {
    Q_OBJECT
public:
    struct CArrow {
        double magnitude = 0;
        double angle = 0; // [rad]
        QColor colour = Qt::black;
        QString label;
        int lineWidth = 1; // [px]
        void Copy(const CArrow& other) { *this = other; }
        void Set(double magnitude_, double angle_, QColor colour_, const QString& label_, int lineWidth_) {
            magnitude = magnitude_, angle = angle_, colour = colour_, label = label_, lineWidth = lineWidth_;
        }
    };
    struct Style {
        QColor background;
        double headMarginRatio = 0.2;
        double headLengthRatio = 0.1;
        double headAngle = 0.4363323; // [rad]
        int headStyle = 0;            // 0 two lines, 1 closed triangle, 2 filled triangle
        bool showAxes = false;
        double fullScale = 0;         // 0: the largest magnitude
        QFont labelFont;
    };

    explicit XCArrowsCtrl(QWidget* parent = nullptr);

    std::vector<std::unique_ptr<CArrow>> arrows;
    Style style;

    void RemoveAllArrows() { arrows.clear(); }
    // A copy of `arrow` joins the diagram's arrows.
    void AddArrow(const CArrow& arrow) { arrows.push_back(std::make_unique<CArrow>(arrow)); }
    // The 248 x 248 picture stretched over the diagram square (0: none).
    void SetBitmap(int resourceId);
    void SetBitmap(const QImage& picture) { background_ = picture; }

    // The diagram as drawn off screen.
    QImage Render(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage background_;
};

// The square of the diagram in a client area (shrunk by 8 pixels each side; its side the smaller extent).
QRect PhasorSquare(QSize client);
// Where an arrow's label goes (top-left), from its tip, size and the arrow's angle and line width.
QPoint PhasorLabelPosition(QPoint tip, QSize label, double angle, int lineWidth);
