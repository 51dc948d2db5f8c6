#pragma once
// The menus of Dialmark's main dialog and tray: every item shows its picture (and a derived greyed one when it
// is disabled), 20 pixels high, and the menu is as wide as its widest text plus 29 pixels.

#include <QImage>
#include <QMenu>

#include <vector>

inline constexpr int kMenuItemHeight = 20;
// The menu width after an item of that text width: the larger of the current one and text width + 29.
int MenuWidthFor(int currentWidth, int textWidth);

enum VelmoraItemFlags {
    VelmoraByCommand = 0x0,
    VelmoraByPosition = 0x400,
    VelmoraGrayed = 0x1,
};

class CVelmoraMenu : public QMenu {
    Q_OBJECT
public:
    explicit CVelmoraMenu(QWidget* parent = nullptr);
    ~CVelmoraMenu() override;

    // Finds the item by command id (or by position with VelmoraByPosition) or appends it; gives it the new id,
    // the text and the picture, and greys it with VelmoraGrayed.
    QAction* SetItem(int idOrPosition, int flags, int newId, const QString& text, int bitmapId);
    QAction* SetItem(int idOrPosition, int flags, int newId, const QString& text, const QImage& bitmap);
    // Puts the wrapper's menu as a pop-up at that position.
    void AttachSubMenu(int position, CVelmoraMenu* wrapper);
    QAction* ItemById(int id) const;
    int MenuWidth() const { return menuWidth_; }

private:
    int menuWidth_ = 0;
};
