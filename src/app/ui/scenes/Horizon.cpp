/*
 * Paints a layered landscape whose colours and light position follow a level. The level picks a
 * mood, the mood picks a palette, and paintHorizon lays the layers from back to front, so later
 * shapes cover the feet of earlier ones. Shapes are stored as fractions of the width and height
 * and scale with the rectangle. The Horizon widget holds just the level and adds rounded corners
 * around the shared painting function.
 */
#include "app/ui/scenes/Horizon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace veluna {

namespace {
struct Palette {
    QColor sky[3];
    QColor light;
    double cx, cy; // the light's centre as fractions of the width and height
    QColor farRidge, nearRidge, lake, hill;
};

// The palettes are function statics, built on the first call and alive until the program ends, so
// returning a reference is sound. Dusk is also the fallback for a value outside the enumerators.
const Palette& paletteOf(HorizonMood mood) {
    static const Palette night{{QColor(0x111334), QColor(0x424C99), QColor(0xB984AD)},
                               QColor(0xD0EBFF),
                               0.76,
                               0.29,
                               QColor(0x595589),
                               QColor(0x363A78),
                               QColor(0x8780BE),
                               QColor(0x1A2251)};
    static const Palette dusk{{QColor(0x885FB5), QColor(0xEE849E), QColor(0xFFCB80)},
                              QColor(0xFFF4D4),
                              0.76,
                              0.44,
                              QColor(0xB57D99),
                              QColor(0x865282),
                              QColor(0xF4B79E),
                              QColor(0x543865)};
    static const Palette day{{QColor(0x4689DE), QColor(0x85CBF1), QColor(0xFFEFB1)},
                             QColor(0xFFF4D4),
                             0.63,
                             0.20,
                             QColor(0x79B4C8),
                             QColor(0x3987AA),
                             QColor(0xBBE7F9),
                             QColor(0x125880)};
    switch (mood) {
    case HorizonMood::night:
        return night;
    case HorizonMood::day:
        return day;
    case HorizonMood::dusk:
        break;
    }
    return dusk;
}

// Heights are fractions measured from the top, so a larger number is a lower point: 0.20 is a
// peak, 0.62 a dip. These 21 points make 20 equal segments, each 5% of the width.
const std::vector<double> kFarRidge{0.20, 0.30, 0.44, 0.38, 0.34, 0.48, 0.49, 0.36, 0.48, 0.42, 0.55,
                                    0.62, 0.55, 0.49, 0.57, 0.61, 0.52, 0.45, 0.50, 0.39, 0.35};
const std::vector<double> kNearRidge{0.38, 0.20, 0.56, 0.28, 0.42, 0.25, 0.47, 0.43, 0.55,
                                     0.61, 0.59, 0.64, 0.70, 0.61, 0.57, 0.47, 0.35};
const std::vector<double> kHill{0.30, 0.50, 0.56, 0.45, 0.47, 0.54, 0.65, 0.74,
                                0.78, 0.93, 1.04, 1.10, 0.84, 0.76, 0.55};
// Values above 1 lie below the bottom edge, where the clip in paintHorizon cuts them off, so the
// hill drops out of view there.
const std::vector<double> kFrontHill{0.30, 0.40, 0.50, 0.45, 0.61, 0.70, 0.78,
                                     0.93, 1.10, 1.20, 1.20, 0.96, 0.83};

// Fills the area between the points and the bottom edge. It needs at least two points: one would
// make n zero and divide by it, and none would wrap n around. With 21 points and a width of 200,
// neighbours are 10 apart.
void outline(QPainter& p, double w, double h, const std::vector<double>& ys, const QColor& color) {
    const auto n = ys.size() - 1;
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(0, ys[0] * h);
    for (std::size_t i = 1; i <= n; ++i)
        path.lineTo(double(i) * w / double(n), ys[i] * h);
    path.lineTo(w, h);
    path.closeSubpath();
    p.fillPath(path, color);
}

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}
} // namespace

HorizonMood horizonMood(double level) {
    // Both limits belong to dusk: exactly 0.3 and exactly 0.6 fail these strict comparisons.
    if (level < 0.3) return HorizonMood::night;
    if (level > 0.6) return HorizonMood::day;
    return HorizonMood::dusk; // a level that is not a number too
}

void paintHorizon(QPainter& p, const QRectF& rect, double level) {
    const auto mood = horizonMood(level);
    const auto& c = paletteOf(mood);
    p.save();
    // Intersecting keeps the caller's clip, such as the rounded corners from paintEvent. It comes
    // before the translate because rect is in the caller's coordinates.
    p.setClipRect(rect, Qt::IntersectClip);
    p.translate(rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double w = rect.width(), h = rect.height();
    const QRectF all(0, 0, w, h);
    const double cx = c.cx * w, cy = c.cy * h;

    // The gradient ends at 72% of the height; below that Qt continues the last colour.
    QLinearGradient sky(0, 0, 0, 0.72 * h);
    sky.setColorAt(0, c.sky[0]);
    sky.setColorAt(0.5, c.sky[1]);
    sky.setColorAt(1, c.sky[2]);
    p.fillRect(all, sky);
    QRadialGradient glow(QPointF(cx, cy), 0.88 * h);
    glow.setColorAt(0, withAlpha(c.light, 0.56));
    glow.setColorAt(1, withAlpha(c.light, 0));
    p.fillRect(all, glow);
    if (mood == HorizonMood::night) {
        p.setBrush(withAlpha(Qt::white, 0.65));
        // Remainders scatter the stars in a fixed pattern, so a repaint puts them in the same
        // places. For k = 1 the star sits at 456/541 of the width and 17/412 of the height. The
        // vertical remainder is at most 230, which keeps stars in the upper 56%. Each ninth one is
        // larger.
        for (int k = 1; k <= 108; ++k) {
            double d = k % 9 == 0 ? 1.5 : 0.8;
            p.drawEllipse(
                QRectF(w * double((997 * k) % 541) / 541, h * double((17 * k * k) % 231) / 412, d, d));
        }
    }
    const double r = 0.154 * h;
    p.setBrush(c.light);
    p.drawEllipse(QRectF(cx - r, cy - r, 2 * r, 2 * r));
    outline(p, w, h, kFarRidge, c.farRidge);
    outline(p, w, h, kNearRidge, c.nearRidge);
    QLinearGradient lake(0, 0.69 * h, 0, h);
    lake.setColorAt(0, c.lake);
    lake.setColorAt(1, QColor(0x394587));
    p.fillRect(QRectF(0, 0.69 * h, w, 0.31 * h), lake);
    // Draws 22 thin streaks of light down the lake, centred within 9 units of the light's x and 3
    // to 31 wide. For i = 1 the width is 20 and the shift +4, so it runs from cx - 6 to cx + 14.
    // The last lies at 0.973 of the height.
    for (int i = 0; i <= 21; ++i) {
        double s = double((17 * i) % 29) + 3;
        p.fillRect(QRectF(cx + double((13 * i) % 19) - 9 - s / 2, 0.70 * h + 0.013 * h * i, s, 0.8),
                   withAlpha(c.light, 0.63));
    }
    outline(p, w, h, kHill, c.hill);
    outline(p, w, h, kFrontHill, QColor(0x18264B));
    // Drawn last, this darkens the left side over all layers and fades out at three quarters of
    // the width.
    QLinearGradient shade(0, 0, 0.75 * w, 0);
    shade.setColorAt(0, withAlpha(QColor(0x101C3C), 0.48));
    shade.setColorAt(0.5, withAlpha(QColor(0x142244), 0.08));
    shade.setColorAt(1, Qt::transparent);
    p.fillRect(all, shade);
    p.restore();
}

Horizon::Horizon(double level, QWidget* parent) : QWidget(parent), level_(level) {
    setObjectName("horizon");
    // Also covers child widgets, so on the scenes page the mouse reaches the preset button beneath
    // the picture and its symbol.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Horizon::setLevel(double level) {
    // An unchanged level schedules no repaint.
    if (level == level_) return;
    level_ = level;
    update();
}

void Horizon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    p.setClipPath(clip);
    paintHorizon(p, QRectF(rect()), level_);
}

} // namespace veluna
