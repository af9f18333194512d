#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include "app/ui/StudioWallpaper.h"
#include "app/ui/SymbolIcon.h"

namespace veluna {
namespace {

QImage draw(DisplayArt art, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintStudioWallpaper(p, art, size);
    return image;
}

TEST(StudioWallpaperTest, EveryArtworkFillsItsCanvasTheSameWayEachTime) {
    for (auto art : DisplayArt::allCases()) {
        QImage a = draw(art, {64, 40}), b = draw(art, {64, 40});
        EXPECT_EQ(a, b);
        for (QPoint corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 39), QPoint(63, 39)})
            EXPECT_EQ(qAlpha(a.pixel(corner)), 255) << art.rawValue();
        EXPECT_FALSE(label(art).empty());
    }
    EXPECT_EQ(label(DisplayArt::alpine), "Peaks");
}

TEST(StudioWallpaperTest, TheSunStaysRoundOnAWideCanvas) {
    // On a wide canvas the sun's radius is 0.3 h around (0.62 w, 0.48 h).
    QImage wide = draw(DisplayArt::sunrise, {400, 100});
    QColor sun = wide.pixelColor(248, 48);
    QColor inside = wide.pixelColor(248 + 26, 48);
    QColor outside = wide.pixelColor(248 + 34, 30);
    EXPECT_GT(sun.red(), 240);
    EXPECT_GT(inside.green(), 180);
    EXPECT_LT(outside.green(), inside.green());
}

TEST(SymbolIconTest, EverySymbolHasAGlyphInTheIconFont) {
    QRawFont font = QRawFont::fromFont(symbolFont(24));
    ASSERT_TRUE(font.isValid());
    ASSERT_EQ(font.familyName(), "Material Icons");
    for (const auto& [name, code] : symbolTable())
        EXPECT_TRUE(font.supportsCharacter(uint(code))) << name;
}

// Views set their icons again on every publish; Qt caches the sizes it draws under each icon's
// key, so only the very same icon keeps that cache from filling with copies.
TEST(SymbolIconTest, AskingAgainGivesTheSameIconAndAnyOtherArgumentAnother) {
    const QIcon first = symbolIcon("star", Qt::black, 16);
    struct Case {
        const char* name;
        QIcon icon;
        bool same;
    };
    const Case cases[] = {
        {"again", symbolIcon("star", QColor(0, 0, 0), 16), true},
        {"colour", symbolIcon("star", Qt::white, 16), false},
        {"size", symbolIcon("star", Qt::black, 14), false},
        {"symbol", symbolIcon("globe", Qt::black, 16), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.icon.cacheKey() == first.cacheKey(), c.same) << c.name;
}

// An icon given a palette role takes that colour when it is drawn, so one made under the light
// appearance shows in the dark one's colour after a switch; no larger than its own size.
TEST(SymbolIconTest, ARoleIconTakesThePalettesColourWhenDrawn) {
    auto darkest = [](const QImage& image) {
        QColor best(Qt::white);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor c = image.pixelColor(x, y); c.alpha() == 255 && c.lightness() < best.lightness())
                    best = c;
        return best;
    };
    const QPalette before = QApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::ButtonText, Qt::black);
    QApplication::setPalette(palette);
    QIcon icon = symbolIcon("star", QPalette::ButtonText, 16);
    EXPECT_EQ(darkest(icon.pixmap(16, 16).toImage()), QColor(Qt::black));
    palette.setColor(QPalette::ButtonText, QColor(0x20, 0x40, 0x80));
    QApplication::setPalette(palette);
    EXPECT_EQ(darkest(icon.pixmap(16, 16).toImage()), QColor(0x20, 0x40, 0x80));
    EXPECT_EQ(icon.actualSize(QSize(32, 32)), QSize(16, 16));
    QApplication::setPalette(before);
}

} // namespace
} // namespace veluna
