/*
 * Builds menus whose items carry a command id, a picture and a greyed version of it. SetItem
 * updates an item or appends a new one, and widens the menu as needed. The id is stored as the
 * action's data, which is how ItemById finds it again. AttachSubMenu hangs one menu into another.
 */
#include "comms/shell/CVelmoraMenu.h"

#include "comms/shell/DialmarkPictures.h"

#include <QIcon>
#include <QPixmap>

// The width only grows: at 100, a text of 80 pixels gives 109, and a shorter one later leaves it
// there.
int MenuWidthFor(int currentWidth, int textWidth) { return std::max(currentWidth, textWidth + 29); }

CVelmoraMenu::CVelmoraMenu(QWidget* parent) : QMenu(parent) {
    setStyleSheet(QStringLiteral("QMenu::item { height: %1px; }").arg(kMenuItemHeight));
}

CVelmoraMenu::~CVelmoraMenu() = default;

QAction* CVelmoraMenu::ItemById(int id) const {
    // An action without data reads as 0, so id 0 matches the first such item.
    for (QAction* a : actions())
        if (!a->isSeparator() && a->data().toInt() == id)
            return a;
    return nullptr;
}

QAction* CVelmoraMenu::SetItem(int idOrPosition, int flags, int newId, const QString& text, int bitmapId) {
    return SetItem(idOrPosition, flags, newId, text, LoadPicture(bitmapId));
}

QAction* CVelmoraMenu::SetItem(int idOrPosition, int flags, int newId, const QString& text, const QImage& bitmap) {
    QAction* action = nullptr;
    // Positions count separators too. One outside the list finds nothing, and the item is
    // appended.
    if (flags & VelmoraByPosition) {
        const auto list = actions();
        if (idOrPosition >= 0 && idOrPosition < list.size())
            action = list[idOrPosition];
    } else {
        action = ItemById(idOrPosition);
    }
    if (!action)
        action = addAction(text);
    action->setText(text);
    action->setData(newId);
    const QRgb menu = palette().color(QPalette::Window).rgb();
    // A null picture leaves the item's present icon in place.
    if (!bitmap.isNull()) {
        const QImage normal = ReplaceColour(bitmap, bitmap.pixel(0, 0), menu);
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(DeriveMenuDisabled(normal, menu, palette().color(QPalette::Dark).rgb())),
                       QIcon::Disabled);
        action->setIcon(icon);
    }
    // Set on each call, so updating a greyed item without VelmoraGrayed enables it again.
    action->setEnabled(!(flags & VelmoraGrayed));
    menuWidth_ = MenuWidthFor(menuWidth_, fontMetrics().horizontalAdvance(text));
    setMinimumWidth(menuWidth_);
    return action;
}

void CVelmoraMenu::AttachSubMenu(int position, CVelmoraMenu* wrapper) {
    const auto list = actions();
    // With no item at the position, insertMenu gets null and appends. An item that already has a
    // submenu is kept, and the new one goes before it.
    QAction* before = position >= 0 && position < list.size() ? list[position] : nullptr;
    if (before && before->menu() == nullptr) {
        // The pop-up takes the place of the item at that position.
        wrapper->setTitle(before->text());
        // Inserted before the old item is removed, because that item marks the place. insertMenu
        // does not take ownership of the wrapper.
        insertMenu(before, wrapper);
        removeAction(before);
    } else {
        insertMenu(before, wrapper);
    }
}
