/*
 * Paints a small picture of a display from a spec: bezel, wallpaper, an optional sample card, and
 * a laptop deck, a stand or nothing below. The spec's size methods and the painter use the same
 * proportions, so a change to a part's height must be made in both. The widget holds a spec, takes
 * its size hint from it and centres the picture in whatever space it gets.
 */
#include "app/ui/console/StudioDisplay.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "app/ui/StudioWallpaper.h"

namespace veluna {

namespace {
// Lengths below are written for a picture 180 wide and multiplied by s = width / 180; at width 90
// a bezel allowance of 7 becomes 3.5.
constexpr double kDesignWidth = 180;

// Five stops at 0, 0.25, 0.5, 0.75 and 1 alternate gray and white, so both ends are gray.
QLinearGradient metallic(const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.topRight());
    const QColor gray(142, 142, 147), white(255, 255, 255);
    for (int i = 0; i < 5; ++i)
        g.setColorAt(i / 4.0, i % 2 == 0 ? gray : white);
    return g;
}

// Saturation 0.4 and brightness -0.38: how a display that is off shows its artwork.
void dim(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        // Treating a line as QRgb needs a 32-bit image; the caller passes ARGB32, whose colours
        // are not premultiplied, so alpha can be carried over unchanged.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QColor c = QColor::fromRgba(line[x]);
            double luma = 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
            // White ends at 0.62 and black is clamped to 0. Pure red has luma 0.2126, so its red
            // becomes about 0.148 and the other channels 0.
            auto channel = [&](double v) { return std::clamp(luma + 0.4 * (v - luma) - 0.38, 0.0, 1.0); };
            QColor out;
            out.setRgbF(float(channel(c.redF())), float(channel(c.greenF())), float(channel(c.blueF())),
                        c.alphaF());
            line[x] = out.rgba();
        }
    }
}

void paintSample(QPainter& p, double scale, const QRectF& screen) {
    p.save();
    p.translate(screen.center());
    p.scale(scale, scale);
    // Coordinates are centred on the screen's middle, so scaling grows the card evenly from there.
    // At 1.45 it covers 104.4 by 69.6, and the caller's clip cuts whatever exceeds the glass.
    QRectF frame(-36, -24, 72, 48);
    p.setPen(Qt::NoPen);
    QPainterPath shadow;
    shadow.addRoundedRect(frame.translated(0, 2), 5, 5);
    p.fillPath(shadow, QColor(0, 0, 0, 50));
    QPainterPath card;
    card.addRoundedRect(frame, 5, 5);
    p.fillPath(card, QColor(255, 255, 255, 245));
    QPointF at = frame.topLeft() + QPointF(5, 5);
    const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QRectF(at.x() + i * 5, at.y(), 3, 3));
    }
    QFont f = p.font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(Qt::black);
    QRectF text(at.x(), at.y() + 6, 62, 18);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, "Aa");
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 46));
    p.drawRoundedRect(QRectF(at.x(), text.bottom() + 3, 62, 2), 1, 1);
    p.setBrush(QColor(0, 0, 0, 31));
    p.drawRoundedRect(QRectF(at.x(), text.bottom() + 8, 32, 2), 1, 1);
    p.restore();
}
} // namespace

// The floor of 0.4 keeps screenSize from dividing by zero or a negative. fmin and fmax prefer the
// operand that is a number, so a NaN aspect becomes 4.
double StudioDisplaySpec::clampedAspect() const {
    return std::fmax(std::fmin(aspect, 4.0), 0.4);
}

QSizeF StudioDisplaySpec::screenSize() const {
    double s = width / kDesignWidth, a = clampedAspect();
    double longest = laptop ? 158 : 174, highest = laptop ? 100 : 91;
    // The tighter of the two limits sets the height. For a monitor at width 180, aspect 1.6 hits
    // the height limit and gives 145.6 by 91, while 2.4 hits the width limit and gives 174 by
    // 72.5.
    double h = s * std::min(longest / a, highest);
    return {h * a, h};
}

QSizeF StudioDisplaySpec::size() const {
    double s = width / kDesignWidth;
    QSizeF screen = screenSize();
    // Laptop is tested before virtual, as in the painter. The monitor above becomes 152.6 by 115:
    // 91 of screen, 7 of bezel and 17 of stand.
    double base = laptop ? 5 * s : isVirtual ? 0 : 17 * s;
    double w = screen.width() + 7 * s;
    if (laptop) w = std::max(w, width);
    return {w, screen.height() + 7 * s + base};
}

std::optional<double> StudioDisplaySpec::sampleScale() const {
    if (!previewScale) return std::nullopt;
    return std::min(std::max(*previewScale, 0.52), 1.45);
}

void paintStudioDisplay(QPainter& p, const StudioDisplaySpec& spec, QPointF origin) {
    const double s = spec.width / kDesignWidth;
    const QSizeF screen = spec.screenSize();
    const QSizeF total = spec.size();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(origin);
    const double cx = total.width() / 2;
    QRectF bezel(cx - (screen.width() + 7 * s) / 2, 0, screen.width() + 7 * s, screen.height() + 7 * s);

    // The shadow under the whole column.
    QPainterPath shade;
    shade.addRoundedRect(bezel.translated(0, 5 * s), 7 * s, 7 * s);
    p.fillPath(shade, QColor(0, 0, 0, 30));

    QPainterPath outline;
    outline.addRoundedRect(bezel, 7 * s, 7 * s);
    p.fillPath(outline, Qt::black);
    p.setPen(QPen(QBrush(metallic(bezel)), s, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QPainterPath border;
    // Inset by half the pen's width, so the stroke's outer edge meets the bezel's edge.
    border.addRoundedRect(bezel.adjusted(s / 2, s / 2, -s / 2, -s / 2), 7 * s - s / 2, 7 * s - s / 2);
    p.drawPath(border);
    p.setPen(Qt::NoPen);

    QRectF glass(bezel.left() + 3.5 * s, 3.5 * s, screen.width(), screen.height());
    QPainterPath clip;
    clip.addRoundedRect(glass, 3 * s, 3 * s);
    p.save();
    p.setClipPath(clip);
    if (spec.online) {
        p.translate(glass.topLeft());
        paintStudioWallpaper(p, spec.art, glass.size());
    } else {
        qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1;
        // Dimming needs pixels to edit, so the wallpaper goes to an image first, at device
        // resolution: 145.6 by 91 at ratio 2 is 291 by 182. The 1 by 1 floor keeps a tiny picture
        // from giving an empty image.
        QImage art((glass.size() * ratio).toSize().expandedTo({1, 1}), QImage::Format_ARGB32);
        art.setDevicePixelRatio(ratio);
        art.fill(Qt::transparent);
        {
            // The inner block ends this painter before dim edits the pixels directly.
            QPainter ap(&art);
            ap.setRenderHint(QPainter::Antialiasing);
            paintStudioWallpaper(ap, spec.art, glass.size());
        }
        dim(art);
        p.drawImage(glass.topLeft(), art);
    }
    p.restore();
    // Comes after the dimming, so the sample keeps its full colours on a display that is off; the
    // restore above dropped the clip, so it is set again.
    if (auto scale = spec.sampleScale()) {
        p.save();
        p.setClipPath(clip);
        paintSample(p, *scale, glass);
        p.restore();
    }
    if (spec.laptop) {
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(glass.center().x() - 10 * s, glass.top(), 20 * s, 4 * s), 2 * s, 2 * s);
    }

    double y = bezel.bottom();
    if (spec.laptop) {
        QRectF deck(cx - spec.width / 2, y, spec.width, 5 * s);
        QPainterPath path;
        // The deck is only 5 * s high, so the radius is 5 * s and the curves start at its top
        // corners.
        double r = std::min(6 * s, deck.height());
        path.moveTo(deck.topLeft());
        path.lineTo(deck.topRight());
        path.lineTo(deck.right(), deck.bottom() - r);
        path.quadTo(deck.bottomRight(), QPointF(deck.right() - r, deck.bottom()));
        path.lineTo(deck.left() + r, deck.bottom());
        path.quadTo(deck.bottomLeft(), QPointF(deck.left(), deck.bottom() - r));
        path.closeSubpath();
        p.fillPath(path, metallic(deck));
        p.setBrush(QColor(0, 0, 0, 92));
        p.drawRoundedRect(QRectF(cx - 14.5 * s, y, 29 * s, 2 * s), s, s);
    } else if (!spec.isVirtual) {
        // Neck 14 and foot 3 make up the 17 that size() reserves; a virtual display draws nothing
        // here and reserves nothing.
        QRectF neck(cx - 14 * s, y, 28 * s, 14 * s);
        QLinearGradient g(neck.topLeft(), neck.bottomLeft());
        g.setColorAt(0, QColor(142, 142, 147));
        g.setColorAt(0.5, Qt::white);
        g.setColorAt(1, QColor(142, 142, 147));
        p.fillRect(neck, g);
        QRectF foot(cx - 24 * s, neck.bottom(), 48 * s, 3 * s);
        p.setBrush(QBrush(metallic(foot)));
        p.drawRoundedRect(foot, 1.5 * s, 1.5 * s);
    }
    p.restore();
}

StudioDisplay::StudioDisplay(StudioDisplaySpec spec, QWidget* parent) : QWidget(parent), spec_(spec) {
    setAccessibleName({}); // decoration only
}

void StudioDisplay::setSpec(const StudioDisplaySpec& spec) {
    spec_ = spec;
    // The new spec may change the size hint, so the layout is told as well as the painter.
    updateGeometry();
    update();
}

QSize StudioDisplay::sizeHint() const {
    // Adds room for the shadow, which drops 5 * s below the bezel and is not counted in size().
    return spec_.size().toSize() + QSize(0, int(std::ceil(5 * spec_.width / kDesignWidth)));
}

void StudioDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QSizeF total = spec_.size();
    paintStudioDisplay(p, spec_, QPointF((width() - total.width()) / 2, (height() - total.height()) / 2));
}

} // namespace veluna
