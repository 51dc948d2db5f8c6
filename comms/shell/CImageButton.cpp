/*
 * Draws a push button whose picture and caption are laid out by the class itself. SetBitmaps swaps
 * the transparent colour for the button background and fills in a greyed picture when none is
 * given. CurrentPicture picks by state, Placement measures and positions, and paintEvent draws the
 * result over the style's bevel. PlaceImageButton is pure arithmetic on sizes, so it works without
 * a widget.
 */
#include "comms/shell/CImageButton.h"

#include "comms/shell/DialmarkPictures.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

// Example for layout 0: button 100x30, picture 16x16, caption 40x12 and gap 5 give a group width
// of 61 and left = 19. The picture lands at (19, 7) and the caption at (40, 9). Layout 1 puts the
// caption at x = 19 and the picture at x = 64.
ImageButtonPlacement PlaceImageButton(QSize button, QSize picture, QSize caption, int layout, int gap) {
    if (picture.isEmpty() || caption.isEmpty())
        gap = 0;
    // Values other than 2 and 3 are laid out side by side, and of those only 1 puts the picture on
    // the right.
    const bool stacked = layout == 2 || layout == 3;
    const int w = stacked ? std::max(picture.width(), caption.width()) : picture.width() + gap + caption.width();
    const int h = stacked ? picture.height() + gap + caption.height() : std::max(picture.height(), caption.height());
    const int left = (button.width() - w) / 2;
    const int top = (button.height() - h) / 2;
    ImageButtonPlacement p;
    if (!stacked) {
        const int px = layout == 1 ? left + caption.width() + gap : left;
        const int cx = layout == 1 ? left : left + picture.width() + gap;
        p.picture = QRect(QPoint(px, (button.height() - picture.height()) / 2), picture);
        p.caption = QRect(QPoint(cx, (button.height() - caption.height()) / 2), caption);
    } else {
        const int py = layout == 3 ? top + caption.height() + gap : top;
        const int cy = layout == 3 ? top : top + picture.height() + gap;
        p.picture = QRect(QPoint((button.width() - picture.width()) / 2, py), picture);
        p.caption = QRect(QPoint((button.width() - caption.width()) / 2, cy), caption);
    }
    return p;
}

CImageButton::CImageButton(QWidget* parent)
    : QPushButton(parent), background_(palette().color(QPalette::Button).rgb()) {}

bool CImageButton::SetBitmaps(const QImage& normal, const QImage& pressed, const QImage& disabled) {
    // The key is taken once and kept: later images are cleaned with the first one's corner colour,
    // even if their own corner differs.
    if (!haveKey_ && !normal.isNull()) {
        keyColour_ = normal.pixel(0, 0);
        haveKey_ = true;
    }
    auto clean = [this](const QImage& i) { return i.isNull() || !haveKey_ ? i : ReplaceColour(i, keyColour_, background_); };
    normal_ = clean(normal);
    pressed_ = clean(pressed);
    disabled_ = clean(disabled);
    // Derived from the already cleaned normal picture, so the transparent colour is gone before
    // greying.
    if (disabled_.isNull() && !normal_.isNull())
        disabled_ = DeriveButtonDisabled(normal_, background_);
    update();
    // sizeHint depends on the normal picture, so layouts have to ask for it again.
    updateGeometry();
    return true;
}

bool CImageButton::LoadBitmaps(int normalId, int pressedId, int disabledId) {
    const QImage n = LoadPicture(normalId), p = LoadPicture(pressedId), d = LoadPicture(disabledId);
    // Id 0 means not wanted and cannot fail. The pictures that did load are set even when the
    // answer is false.
    const bool ok = (normalId == 0 || !n.isNull()) && (pressedId == 0 || !p.isNull()) &&
                    (disabledId == 0 || !d.isNull());
    SetBitmaps(n, p, d);
    return ok;
}

void CImageButton::SetText(int kind, const QString& text) {
    if (kind == 2)
        setText(text);
}

const QImage& CImageButton::CurrentPicture() const {
    // Pressed is tested before disabled, and a state without its own picture falls back to the
    // normal one, which may itself be null.
    if (isDown() && !pressed_.isNull())
        return pressed_;
    if (!isEnabled() && !disabled_.isNull())
        return disabled_;
    return normal_;
}

ImageButtonPlacement CImageButton::Placement() const {
    // Measured with the mnemonic flag that paintEvent also uses, so the "&" of "&Save" takes no
    // width.
    const QSize caption = text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextShowMnemonic, text());
    return PlaceImageButton(size(), CurrentPicture().size(), caption, layout_, gap_);
}

QSize CImageButton::sizeHint() const {
    // The style's hint already covers the caption; the picture is added to it. A base of 80x24
    // with a 16x16 picture, a caption and gap 5 gives 101x24 side by side and 80x45 stacked.
    const QSize base = QPushButton::sizeHint();
    const QSize pic = normal_.size();
    if (pic.isEmpty())
        return base;
    const bool stacked = layout_ == 2 || layout_ == 3;
    const int extra = text().isEmpty() ? 0 : gap_;
    return stacked ? QSize(std::max(base.width(), pic.width() + 12), base.height() + pic.height() + extra)
                   : QSize(base.width() + pic.width() + extra, std::max(base.height(), pic.height() + 8));
}

void CImageButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are emptied so that the style paints neither; both follow below at the
    // computed places.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const ImageButtonPlacement place = Placement();
    // Picture and caption move together by one pixel right and down while the button is held.
    const int shift = isDown() ? 1 : 0;
    if (!CurrentPicture().isNull())
        painter.drawImage(place.picture.topLeft() + QPoint(shift, shift), CurrentPicture());
    if (!text().isEmpty()) {
        QStyleOptionButton label = option;
        label.text = text();
        label.rect = place.caption.translated(shift, shift);
        painter.drawItemText(label.rect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                             QPalette::ButtonText);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
