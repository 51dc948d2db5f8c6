/*
 * Turns a list of spaces, windows and nested layouts into pixel rectangles along one direction.
 * Arrange takes off margins and frame, measures the fixed items with FixedLength, shares the rest
 * out by percentage and hands each slice to PlaceItem, which sets a window's geometry or recurses
 * into a nested layout. GetPreferredSize runs the other way, from items up to a size. All layouts
 * share one set of metrics, so InitMetrics or SetMetrics has to come before Arrange; a later
 * change moves nothing until the next Arrange.
 */
#include "comms/shell/XCLayout.h"

#include "comms/shell/DialmarkUtils.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace {

XCLayoutMetrics g_metrics;

bool isNamed(int code) { return code <= kLayoutNamed && code >= kLayoutNamed - 7; }

// Halves the millimetres before rounding, not the pixels after: at 96 dpi, half of 2 mm is 1 mm,
// 3.78 px, so 4.
int half(double mm, bool vertical) { return XCLayout::MmToPixels(mm / 2, vertical); }

} // namespace

XCLayout::XCLayout(QWidget* parent) : parent_(parent) {}
XCLayout::~XCLayout() = default;

int XCLayout::MmToPixels(double mm, bool vertical) {
    return RoundToNearestInt(mm * (vertical ? g_metrics.pxPerMmY : g_metrics.pxPerMmX));
}

void XCLayout::SetMetrics(const XCLayoutMetrics& metrics) { g_metrics = metrics; }
const XCLayoutMetrics& XCLayout::Metrics() { return g_metrics; }

// Unnamed codes are millimetres by absolute value and leave `last` alone: at 96 dpi, -5 gives
// 18.9, so 19 px both ways.
QSize XCLayout::GetSpacing(int code) {
    static QSize last;
    const auto& m = g_metrics;
    if (!isNamed(code)) {
        const double mm = std::abs(static_cast<double>(code));
        return QSize(MmToPixels(mm, false), MmToPixels(mm, true));
    }
    switch (code - kLayoutNamed) {
    case -1: last = QSize(half(m.d, false), half(m.d, true)); break;
    case -2: last = QSize(MmToPixels(m.e, false), MmToPixels(m.e, true)); break;
    case -3: last = QSize(half(m.e, false), half(m.e, true)); break;
    case -4: last = QSize(MmToPixels(m.f, false), MmToPixels(m.f, true)); break;
    case -5: last = QSize(half(m.f, false), half(m.f, true)); break;
    case -6: last = QSize(MmToPixels(m.b, false), MmToPixels(m.c, true)); break;
    // Sets the height alone; the width is still that of the previous named spacing, which is why
    // `last` is static.
    case -7: last.setHeight(m.textHeight + 1); break;
    default: last = QSize(MmToPixels(m.d, false), MmToPixels(m.d, true)); break;
    }
    return last;
}

QSize XCLayout::GetControlSize(int code) {
    static QSize last;
    const auto& m = g_metrics;
    const int t = m.textHeight;
    const int edges = 2 * m.edgeHeight;
    switch (code - kLayoutNamed) {
    // With text 14 px high and a 2 px edge this gives 24 + 4 = 28; from a text height of 20 on,
    // the text plus 4 decides.
    case 0: last.setHeight((t < 20 ? 24 : t + 4) + edges); break;
    case -1: last.setHeight(t); break;
    case -2: last.setHeight(MmToPixels(m.c, true) + 2 * t + 8); break;
    case -3: last.setHeight(2 * t); break;
    case -4: last.setHeight(t + edges + 4); break;
    case -5: last.setHeight(std::max(t, 20) + edges); break;
    case -6: last.setHeight(t + 6); break;
    default: break;
    }
    return last;
}

QFont XCLayout::CreateFont(const char* face, int tenthsOfPoint, int width, int style, double dpi) {
    QFont font(QString::fromLatin1(face));
    // Tenths of a point to pixels: 80 at 96 dpi is 10.67, plus 0.5 is 11.17, so 11. The lower
    // bound of 1 is there because Qt rejects a pixel size of 0.
    font.setPixelSize(std::max(1, RoundToNearestInt(tenthsOfPoint * dpi / 72.0 / 10.0 + 0.5)));
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    // The width is a wanted average character width, turned into a stretch percentage of the face
    // as sized and styled above: 8 wanted against 6 measured gives 133. With 0 the face keeps its
    // own width.
    if (width > 0) {
        const int average = QFontMetrics(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(width * 100 / average, 1, 4000));
    }
    return font;
}

void XCLayout::InitMetrics(const char* face, int points, double b, double c, double d, double e, double f) {
    double dpiX = 96, dpiY = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpiX = screen->logicalDotsPerInchX();
        dpiY = screen->logicalDotsPerInchY();
    }
    // Starts from the defaults, so edgeHeight returns to 2 whatever SetMetrics had set before.
    XCLayoutMetrics m;
    m.pxPerMmX = dpiX / 25.4;
    m.pxPerMmY = dpiY / 25.4;
    m.b = b, m.c = c, m.d = d, m.e = e, m.f = f;
    m.textHeight = QFontMetrics(CreateFont(face, points * 10, 0, 0, dpiY)).height() + 1;
    g_metrics = m;
}

void XCLayout::AddSpace(int code) { items_.push_back({code >= 1 ? ProportionalSpace : FixedSpace, code}); }

void XCLayout::AddWindow(QWidget* window, int code) {
    items_.push_back({code >= 1 ? ProportionalWindow : FixedWindow, code, window});
}

void XCLayout::AddLayout(XCLayout* layout, int code) {
    // nested_ takes ownership while the item keeps a plain pointer, so a layout must come from new
    // and be added just once.
    nested_.emplace_back(layout);
    items_.push_back({code >= 1 ? ProportionalLayout : FixedLayout, code, nullptr, layout});
}

int XCLayout::FixedLength(const Item& item) const {
    const bool v = vertical();
    auto along = [v](QSize s) { return v ? s.height() : s.width(); };
    // Code 0 means 0 mm for spaces and windows, but for a fixed nested layout it asks for that
    // layout's preferred size.
    if (!isNamed(item.code) && !(item.kind == FixedLayout && item.code == 0))
        return MmToPixels(std::abs(static_cast<double>(item.code)), v);
    switch (item.kind) {
    case FixedSpace: return along(GetSpacing(item.code));
    case FixedLayout:
        if (item.code == 0)
            return along(item.layout->GetPreferredSize());
        [[fallthrough]];
    default: return along(GetControlSize(item.code));
    }
}

// With a caption, text of 14 px and an edge of 2 px the result is 18, or 19 in a vertical layout.
int XCLayout::topInset() const {
    const auto& m = g_metrics;
    if (frameHasCaption_)
        return m.textHeight + 2 * m.edgeHeight + (vertical() ? 1 : 0);
    return GetSpacing(frameInset_).height() + (vertical() ? m.edgeHeight : 0);
}

void XCLayout::Arrange(const QRect& rectangle) {
    rectangle_ = rectangle;
    const bool v = vertical();
    int left = rectangle.left(), top = rectangle.top(), right = rectangle.right(), bottom = rectangle.bottom();
    // Margins across the direction.
    auto across = [v](int code) { return v ? GetSpacing(code).width() : GetSpacing(code).height(); };
    if (v) {
        left += across(outerBefore_);
        right -= across(outerAfter_);
    } else {
        top += across(outerBefore_);
        bottom -= across(outerAfter_);
    }
    if (frame_) {
        frame_->setGeometry(left, top, right - left + 2, bottom - top + 2);
        const QSize inset = GetSpacing(frameInset_);
        left += inset.width();
        right -= inset.width();
        bottom -= inset.height();
        top += topInset();
    }
    if (v) {
        left += across(innerBefore_);
        right -= across(innerAfter_);
    } else {
        top += across(innerBefore_);
        bottom -= across(innerAfter_);
    }
    inner_ = QRect(QPoint(left, top), QPoint(right, bottom));
    const int start = v ? top : left;
    const int end = v ? bottom : right;
    int fixed = 0;
    // Proportional kinds have odd enum values, so the lowest bit tells them from fixed ones;
    // reordering Kind would break this test.
    for (const auto& item : items_)
        if (!(item.kind & 1))
            fixed += FixedLength(item);
    // QRect edges are inclusive, hence the + 1. Fixed items that need more than there is leave 0
    // for the proportional ones, never a negative length.
    const int available = std::max(0, end - start + 1 - fixed);
    int pos = start;
    for (const auto& item : items_) {
        // Percentages refer to the rest, not the whole: 300 px with 40 fixed leaves 260, and a
        // code of 25 gets 65. They are not scaled to add up to 100.
        const int length = (item.kind & 1) ? RoundToNearestInt(available * item.code / 100.0) : FixedLength(item);
        PlaceItem(item, pos, pos + length - 1);
        pos += length;
    }
}

// Relies on inner_ from Arrange for the extent across. Spaces have neither window nor layout and
// merely use up length.
void XCLayout::PlaceItem(const Item& item, int from, int to) {
    const QRect& r = inner_;
    const QRect place = vertical() ? QRect(QPoint(r.left(), from), QPoint(r.right(), to))
                                   : QRect(QPoint(from, r.top()), QPoint(to, r.bottom()));
    if (item.window)
        item.window->setGeometry(place);
    else if (item.layout)
        item.layout->Arrange(place);
}

QSize XCLayout::GetPreferredSize() const {
    const bool v = vertical();
    int along = 0, across = 0;
    for (const auto& item : items_) {
        if (!(item.kind & 1)) {
            // Proportional windows and spaces add nothing, having no size of their own.
            along += FixedLength(item);
        } else if (item.kind == ProportionalLayout) {
            const QSize p = item.layout->GetPreferredSize();
            along += v ? p.height() : p.width();
            across = std::max(across, v ? p.width() : p.height());
        }
    }
    if (frame_) {
        const QSize inset = GetSpacing(frameInset_);
        const int insetAlong = v ? topInset() + inset.height() : 2 * inset.width();
        const int insetAcross = v ? 2 * inset.width() : topInset() + inset.height();
        along += insetAlong;
        across += insetAcross;
    }
    if (v)
        along += g_metrics.edgeHeight;
    return v ? QSize(across, along) : QSize(along, across);
}
