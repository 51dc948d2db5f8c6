#pragma once
// The push button of every Dialmark dialog: the style draws the button, and the button adds its picture beside,
// above or below its caption. The picture's top-left pixel gives the transparent colour.

#include <QImage>
#include <QPushButton>
#include <QRect>

struct ImageButtonPlacement {
    QRect picture;
    QRect caption;
};
// Picture and caption as one group centred in the button: side by side for layout 0 (picture left) and 1
// (right), stacked for 2 (above) and 3 (below), `gap` pixels apart (none when either is empty).
ImageButtonPlacement PlaceImageButton(QSize button, QSize picture, QSize caption, int layout, int gap);

class CImageButton : public QPushButton {
    Q_OBJECT
public:
    explicit CImageButton(QWidget* parent = nullptr);

    // 0 = none; false when a given id has no picture.
    bool LoadBitmaps(int normalId, int pressedId = 0, int disabledId = 0);
    // The same from images (the first normal image gives the transparent colour).
    bool SetBitmaps(const QImage& normal, const QImage& pressed = {}, const QImage& disabled = {});
    // Kind 2 sets the caption; others are ignored.
    void SetText(int kind, const QString& text);
    void SetLayout(int layout) { layout_ = layout; }
    void SetGap(int gap) { gap_ = gap; }

    const QImage& Normal() const { return normal_; }
    const QImage& Pressed() const { return pressed_; }
    const QImage& Disabled() const { return disabled_; }
    // The picture for the current state.
    const QImage& CurrentPicture() const;
    ImageButtonPlacement Placement() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage normal_, pressed_, disabled_;
    QRgb background_;
    QRgb keyColour_ = 0;
    bool haveKey_ = false;
    int layout_ = 0;
    int gap_ = 5;
};
