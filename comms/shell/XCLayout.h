#pragma once
// Box layouts of the live windows, with sizes in millimetres or as named control heights, so that the windows
// keep their proportions on any screen. A size code of 1 or more is a percentage of what the fixed items leave;
// 0 down to -16777215 is that many millimetres; -16777216 to -16777223 name a spacing or a control height.

#include <QFont>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class QWidget;

inline constexpr int kLayoutNamed = -16777216;

struct XCLayoutMetrics {
    int textHeight = 14;                   // [px] sample text of the layout font, plus 1
    double pxPerMmX = 96 / 25.4;           // [px/mm]
    double pxPerMmY = 96 / 25.4;           // [px/mm]
    double b = 0, c = 0.3, d = 2, e = 4, f = 10; // [mm] spacing values
    int edgeHeight = 2;                    // [px] the 3-D edge
};

class XCLayout {
public:
    enum Kind { FixedSpace = 0, ProportionalSpace, FixedWindow, ProportionalWindow, FixedLayout, ProportionalLayout };
    struct Item {
        Kind kind;
        int code;
        QWidget* window = nullptr;
        XCLayout* layout = nullptr;
    };

    explicit XCLayout(QWidget* parent);
    virtual ~XCLayout();
    XCLayout(const XCLayout&) = delete;
    XCLayout& operator=(const XCLayout&) = delete;

    virtual void AddSpace(int code);
    virtual void AddWindow(QWidget* window, int code);
    // The layout is owned from now on.
    virtual void AddLayout(XCLayout* layout, int code);
    virtual void Arrange(const QRect& rectangle);
    virtual void PlaceItem(const Item& item, int from, int to);
    virtual QSize GetPreferredSize() const;
    // 1 horizontal, 2 vertical.
    virtual int GetOrientation() const = 0;

    void SetOuterMargins(int before, int after) { outerBefore_ = before, outerAfter_ = after; }
    void SetInnerMargins(int before, int after) { innerBefore_ = before, innerAfter_ = after; }
    void SetFrame(QWidget* frame, int insetCode, bool hasCaption) {
        frame_ = frame, frameInset_ = insetCode, frameHasCaption_ = hasCaption;
    }
    const QRect& Rectangle() const { return rectangle_; }

    // Pixels of a spacing code (both directions) and of a control-height code (the width keeps the previous
    // result).
    static QSize GetSpacing(int code);
    static QSize GetControlSize(int code);
    // Millimetres to pixels, across (x) or down (y).
    static int MmToPixels(double mm, bool vertical);
    static void InitMetrics(const char* face, int points, double b, double c, double d, double e, double f);
    static void SetMetrics(const XCLayoutMetrics& metrics);
    static const XCLayoutMetrics& Metrics();
    // Height in tenths of a point; style bits 0 bold, 1 italic, 2 underline, 3 strike-out.
    static QFont CreateFont(const char* face, int tenthsOfPoint, int width, int style, double dpi);

protected:
    // The pixel length of an item along the layout's direction (fixed items only).
    int FixedLength(const Item& item) const;
    bool vertical() const { return GetOrientation() == 2; }
    int topInset() const;

    int outerBefore_ = 0, outerAfter_ = 0, innerBefore_ = 0, innerAfter_ = 0;
    std::vector<Item> items_;
    QWidget* parent_;
    QWidget* frame_ = nullptr;
    int frameInset_ = 0;
    bool frameHasCaption_ = false;
    std::vector<std::unique_ptr<XCLayout>> nested_;
    QRect rectangle_;
    QRect inner_; // inside the margins and the frame
};

class XCHoritzontalLayout : public XCLayout {
public:
    using XCLayout::XCLayout;
    int GetOrientation() const override { return 1; }
};

class XCVerticalLayout : public XCLayout {
public:
    using XCLayout::XCLayout;
    int GetOrientation() const override { return 2; }
};
