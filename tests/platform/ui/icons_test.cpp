// The pictures of buttons where the desktop has no icon theme (the offscreen platform has none): each is drawn,
// readable at tool bar sizes, greyed when disabled, and no two look alike.
#include "platform/ui/icons.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Pixels that a person sees on a light tool bar.
int seen(const QImage& image, int alpha = 96) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > alpha) ++n;
    return n;
}

bool coloured(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 0 && (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))) return true;
        }
    return false;
}

TEST(Icons, EveryDrawnPictureIsReadableAndItsOwn) {
    std::map<QByteArray, std::string> pictures;
    ASSERT_GE(fx::ui::drawnNames().size(), 20u);
    for (std::string_view name : fx::ui::drawnNames()) {
        SCOPED_TRACE(std::string(name));
        const QIcon icon = fx::ui::icon(name);
        ASSERT_FALSE(icon.isNull());
        for (int size : {16, 22, 32}) {
            const QImage image = icon.pixmap(QSize(size, size)).toImage();
            ASSERT_EQ(image.size(), QSize(size, size));
            // Neither blank nor a filled square.
            EXPECT_GT(seen(image), size * size / 12) << size;
            EXPECT_LT(seen(image), size * size) << size;
        }
        // Greyed when its button is disabled, but still there.
        const QImage greyed = icon.pixmap(QSize(22, 22), QIcon::Disabled).toImage();
        EXPECT_GT(seen(greyed, 40), 22 * 22 / 12);
        EXPECT_FALSE(coloured(greyed));
        const QImage image = icon.pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        const auto [other, fresh] = pictures.emplace(bytes, std::string(name));
        EXPECT_TRUE(fresh) << "looks like " << other->second;
    }
}

TEST(Icons, ANameNotDrawnShowsItsInitial) {
    const QImage image = fx::ui::icon("no-such-picture").pixmap(QSize(22, 22)).toImage();
    EXPECT_GT(seen(image), 22 * 22 / 2); // the framed face
}

TEST(Icons, TheProgramsHaveTheirOwnPictures) {
    const QImage fluxara = fx::ui::programIcon(fx::ui::Program::Fluxara).pixmap(QSize(48, 48)).toImage();
    const QImage dialmark = fx::ui::programIcon(fx::ui::Program::Dialmark).pixmap(QSize(48, 48)).toImage();
    EXPECT_GT(seen(fluxara), 48 * 48 / 2);
    EXPECT_GT(seen(dialmark), 48 * 48 / 2);
    EXPECT_TRUE(coloured(fluxara));
    EXPECT_NE(fluxara.convertToFormat(QImage::Format_ARGB32), dialmark.convertToFormat(QImage::Format_ARGB32));
}

} // namespace
