/*
 * Draws a test pattern with painter fills, laid out in points and stretched to the widget. The
 * paint event picks the layout size, scales the painter from it to the widget's size and calls the
 * static `paint`, which also works with another widget's painter. The setters store a value and
 * ask for a repaint.
 */
#include "app/ui/check/PatternImage.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>

#include "app/console/PatternGeometry.h"

namespace veluna {

namespace {
QColor grey(double level) {
    return QColor::fromRgbF(float(level), float(level), float(level));
}
} // namespace

PatternImage::PatternImage(CheckPattern pattern, QWidget* parent) : QWidget(parent), pattern_(pattern) {
    // Qt no longer clears the background before a paint, so a pattern has to cover the whole area
    // itself; the grid fills black before its lines.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PatternImage::setPattern(CheckPattern pattern) {
    if (pattern == pattern_) return;
    pattern_ = pattern;
    update();
}

void PatternImage::setPointSize(std::optional<QSizeF> size) {
    pointSize_ = size;
    update();
}

void PatternImage::paint(QPainter& p, CheckPattern pattern, QSizeF size) {
    const double w = size.width(), h = size.height();
    const QRectF all(0, 0, w, h);
    switch (pattern) {
    case CheckPattern::white:
        p.fillRect(all, Qt::white);
        return;
    case CheckPattern::black:
        p.fillRect(all, Qt::black);
        return;
    case CheckPattern::red:
        p.fillRect(all, QColor::fromRgbF(1, 0, 0));
        return;
    case CheckPattern::green:
        p.fillRect(all, QColor::fromRgbF(0, 1, 0));
        return;
    case CheckPattern::blue:
        p.fillRect(all, QColor::fromRgbF(0, 0, 1));
        return;
    case CheckPattern::gray:
        p.fillRect(all, grey(0.5));
        return;
    case CheckPattern::gradient: {
        // Black on the left in every language, as the thumbnails show it.
        QLinearGradient g(0, 0, w, 0);
        g.setColorAt(0, Qt::black);
        g.setColorAt(1, Qt::white);
        p.fillRect(all, g);
        return;
    }
    case CheckPattern::steps: {
        const auto edges = stepEdges(w);
        // Sixteen bars need seventeen edges, and neighbours share one, so no gap opens. Dividing
        // by 15.0 makes bar 0 black, bar 5 a third grey and bar 15 full white.
        for (int i = 0; i < 16; ++i)
            p.fillRect(QRectF(edges[i], 0, edges[i + 1] - edges[i], h), grey(i / 15.0));
        return;
    }
    case CheckPattern::grid: {
        p.fillRect(all, Qt::black);
        const double step = gridStep(w, h);
        // A line is one point wide, and at least one device pixel where the view is drawn scaled
        // down, so that it never fades away.
        const double scale = std::min(p.transform().m11(), p.transform().m22());
        // At scale 0.25 a line is 4 points wide and comes out as 1; at scale 2 it stays 1 point.
        const double line = scale > 0 ? std::max(1.0, 1.0 / scale) : 1.0;
        for (double x : gridLines(w, step))
            p.fillRect(QRectF(x, 0, line, h), Qt::white);
        for (double y : gridLines(h, step))
            p.fillRect(QRectF(0, y, w, line), Qt::white);
        return;
    }
    }
}

void PatternImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSizeF points = pointSize_.value_or(QSizeF(size()));
    // An empty size would make the scale below divide by zero.
    if (points.isEmpty()) return;
    // A 1920 by 1080 layout in a 480 by 270 widget scales by 0.25. The axes scale separately, so
    // another aspect ratio stretches the pattern.
    p.scale(width() / points.width(), height() / points.height());
    paint(p, pattern_, points);
}

} // namespace veluna
