/*
 * Draws the mark in points on a transparent canvas: first the monitor, then what the chosen design
 * adds on its screen. tinted() recolours a finished image without redrawing it.
 */
#include "app/ui/MenuMarkImage.h"

#include <QPainter>
#include <QPainterPath>

namespace veluna {

namespace {
// The drawing's coordinates have their origin at the bottom left with y growing upwards.
QRectF up(qreal x, qreal y, qreal w, qreal h) {
    // QRectF wants the top edge, hence the extra `- h`: the foot, at y 1 and 1.5 high, gets its
    // top at 18 - 1 - 1.5 = 15.5.
    return {x, kMenuMarkPoints - y - h, w, h};
}
QPointF up(qreal x, qreal y) {
    return {x, kMenuMarkPoints - y};
}
} // namespace

QImage menuMarkImage(MenuMark mark, qreal devicePixelRatio) {
    int pixels = qRound(kMenuMarkPoints * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Must precede the painter, which then works in points: at ratio 2 the image has 36 pixels but
    // is still 18 points wide.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor black(Qt::black);

    // Screen, neck and foot.
    p.setPen(QPen(black, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(up(0.75, 4.25, 16.5, 12), 2.25, 2.25);
    p.setPen(Qt::NoPen);
    p.setBrush(black);
    p.drawRect(up(8, 2, 2, 2));
    p.drawRoundedRect(up(4.5, 1, 9, 1.5), 0.75, 0.75);

    switch (mark) {
    case MenuMark::wave: {
        QPainterPath wave(up(0.9, 8.9));
        wave.cubicTo(up(6.3, 16.4), up(10.1, 3.7), up(17.0, 12.7));
        QPen pen(black, 1.65, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        break;
    }
    case MenuMark::pixels:
        // The fourth square sits one point right of and above its place in the grid.
        for (auto [x, y] : {std::pair{5.5, 6.75}, {9.5, 6.75}, {5.5, 10.75}, {10.5, 11.75}})
            p.drawRoundedRect(up(x, y, 3, 3), 0.65, 0.65);
        break;
    case MenuMark::outline:
        break;
    }
    return image;
}

QImage tinted(const QImage& templateImage, const QColor& color) {
    QImage image = templateImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // SourceIn takes the fill's colour and scales it by the alpha already there, so transparent
    // pixels stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), color);
    return image;
}

} // namespace veluna
