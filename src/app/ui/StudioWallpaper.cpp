/*
 * Paints each artwork as layers of gradients, starting with one that covers the whole area, so the
 * order of the calls decides what hides what. Shapes are given in fractions of the width and
 * height and turned into pixels by Canvas, which lets the same numbers fill any size.
 * StudioWallpaper repaints through paintStudioWallpaper() at its current size. A new DisplayArt
 * value needs a case both there and in label().
 */
#include "app/ui/StudioWallpaper.h"

#include <initializer_list>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
using Colors = std::initializer_list<unsigned>;
// A point in fractions of the canvas: (0, 0) is the top left corner and (1, 1) the bottom right.
// Values below 0 or above 1 are allowed and lie outside it.
struct P {
    double x, y;
};

// Keeps a reference to the painter, so it must not outlive it. Colours are written as 0xRRGGBB and
// spread evenly along their gradient.
class Canvas {
public:
    Canvas(QPainter& p, QSizeF size) : p_(p), w_(size.width()), h_(size.height()) {}

    void sky(Colors colors) { fill(rect(), gradient(colors, {0.5, 0}, {0.5, 1})); }
    void full(Colors colors, P from, P to) { fill(rect(), gradient(colors, from, to)); }

    // Fills a polygon. Its gradient runs across the canvas, not across the shape, so two facets
    // with the same colours show different parts of it depending on where they lie.
    void facet(std::initializer_list<P> points, Colors colors) {
        QPainterPath path;
        bool first = true;
        for (P point : points) {
            if (first)
                path.moveTo(at(point));
            else
                path.lineTo(at(point));
            first = false;
        }
        path.closeSubpath();
        fill(path, gradient(colors, {0.2, 0.2}, {0.8, 0.8}));
    }

    // Draws a curve from the left edge at `y0` to the right edge at `y1`, bent by `c1` and `c2`,
    // and fills everything below it down to the bottom. A later band thus covers the lower part of
    // earlier ones.
    void band(double y0, double y1, P c1, P c2, Colors colors, P from, P to) {
        QPainterPath path(at({0, y0}));
        path.cubicTo(at(c1), at(c2), at({1, y1}));
        path.lineTo(w_, h_);
        path.lineTo(0, h_);
        path.closeSubpath();
        fill(path, gradient(colors, from, to));
    }

    void disc(P centre, double k, Colors colors) {
        // The radius follows the shorter side, so the disc stays round in any format. On 1600 x
        // 900, centre (0.62, 0.48) and `k` 0.3 give a radius of 270 around (992, 432).
        double m = std::min(w_, h_), r = k * m;
        QRectF square(centre.x * w_ - r, centre.y * h_ - r, 2 * r, 2 * r);
        QLinearGradient g(square.topLeft(), square.bottomRight());
        stops(g, colors);
        QPainterPath path;
        path.addEllipse(square);
        p_.fillPath(path, g);
    }

private:
    QPointF at(P point) const { return {point.x * w_, point.y * h_}; }
    QPainterPath rect() const {
        QPainterPath path;
        path.addRect(0, 0, w_, h_);
        return path;
    }
    static void stops(QLinearGradient& g, Colors colors) {
        // Four colours give n = 3 and stops at 0, 1/3, 2/3 and 1. A single colour is set at 0,
        // which avoids dividing by zero.
        double n = double(colors.size() - 1), i = 0;
        for (unsigned c : colors)
            g.setColorAt(n > 0 ? i++ / n : 0, QColor::fromRgb(QRgb(0xFF000000u | c)));
    }
    QLinearGradient gradient(Colors colors, P from, P to) const {
        QLinearGradient g(at(from), at(to));
        stops(g, colors);
        return g;
    }
    void fill(const QPainterPath& path, const QLinearGradient& g) { p_.fillPath(path, g); }

    QPainter& p_;
    double w_, h_;
};
} // namespace

void paintStudioWallpaper(QPainter& painter, DisplayArt art, QSizeF size) {
    // Paired with the restore() at the end, so the caller gets its pen and render hints back
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    Canvas c(painter, size);
    switch (art) {
    case DisplayArt::silk:
        c.full({0xFFD6CD, 0xF381BC, 0x8538D5, 0x38127E}, {0.24, 0}, {0.91, 0.73});
        c.band(0.67, -0.04, {0.39, 0.68}, {0.46, -0.21}, {0x7015AE, 0xF753B9, 0xFFA9AA, 0xFFDBBB},
               {0.29, 0.71}, {0.65, 0});
        c.band(0.27, 0.32, {0.35, -0.05}, {0.49, 1.03}, {0x4614AE, 0xBB37E1, 0xF870E4, 0x6016BB},
               {0.05, 0.43}, {0.78, 0.5});
        c.band(0.38, 0.23, {0.31, -0.05}, {0.55, 1.15}, {0x21086E, 0x6334E2, 0x211881, 0x36118C}, {0.2, 0.64},
               {0.94, 0.18});
        c.band(0.92, 0.06, {0.38, 0.74}, {0.57, 0.85}, {0x281E93, 0x4E83FD, 0x90F5FF, 0x3EBDE9}, {0.12, 0.98},
               {0.88, 0.45});
        c.band(0.59, 0.71, {0.26, 0.17}, {0.44, 1.17}, {0x21157F, 0x639AFF, 0x455DEA, 0x0A104D}, {0.21, 0.85},
               {0.82, 0.5});
        c.band(0.8, 0.68, {0.34, 0.28}, {0.33, 1.26}, {0x0D1C76, 0x253FE0, 0x112085, 0x080C47}, {0.19, 0.54},
               {0.6, 1});
        break;
    case DisplayArt::sunrise:
        c.sky({0xE33854, 0xFF9748, 0xFFDE79});
        // The sun is drawn before the bands so that on a wide canvas they hide its lower part,
        // like a horizon.
        c.disc({0.62, 0.48}, 0.3, {0xFFFCE1, 0xFFCD58});
        c.band(0.55, 0.47, {0.42, 0.37}, {0.57, 0.96}, {0xFB632D, 0x9B123F}, {0, 0.6}, {1, 0.9});
        c.band(0.9, 0.68, {0.33, 0.95}, {0.55, 0.54}, {0x6C1245, 0xE23549}, {0.05, 1}, {0.86, 0.7});
        break;
    case DisplayArt::alpine:
        c.sky({0x1160CF, 0x6FDDFF, 0xF2FBFF});
        c.facet({{0, 0.8}, {0.24, 0.33}, {0.38, 0.6}, {0.61, 0.12}, {1, 0.9}, {1, 1}, {0, 1}},
                {0xFFFFFF, 0x88DCFF});
        // Starts at the same peak, (0.61, 0.12), as the bright facet before it and forms its dark
        // side; move both points together.
        c.facet({{0.61, 0.12}, {0.53, 0.59}, {0.28, 1}, {1, 1}}, {0x1C85F3, 0x0C275E});
        c.facet({{0, 0.54}, {0.57, 1}, {0, 1}}, {0x428CFF, 0x001456});
        c.facet({{0.36, 1}, {1, 0.46}, {1, 1}}, {0x0654AD, 0x061A53});
        break;
    case DisplayArt::tide:
        c.sky({0x004256, 0x00BAAC, 0xC6FFDF});
        c.band(0.82, 0.18, {0.31, 0.71}, {0.48, -0.39}, {0x00BBBA, 0x93FFED}, {0, 0.9}, {0.68, 0});
        c.band(0.89, 0.35, {0.52, 0.47}, {0.45, 0.05}, {0x002F6C, 0x00E6C7}, {0.28, 0.9}, {0.9, 0.3});
        c.band(0.97, 0.68, {0.4, 0.78}, {0.52, 0.18}, {0x02B4C2, 0x003549}, {0.15, 0.81}, {0.7, 0.65});
        break;
    case DisplayArt::orbit:
        c.sky({0x100C32, 0x442480, 0x8429A9});
        c.disc({0.47, 0.51}, 0.38, {0xFFEFBA, 0xFF7FCA, 0x8725BE, 0x120A3F});
        c.disc({0.79, 0.21}, 0.07, {0xFFECAB, 0xF878D7});
        // A thin sliver, drawn last so that it passes in front of the large disc.
        c.facet({{0, 0.85}, {1, 0.14}, {0.28, 0.72}}, {0xFFC6F2, 0xFFFBE1});
        break;
    case DisplayArt::dunes:
        c.sky({0xFFB82B, 0xFFED94, 0xFFFAE0});
        c.band(0.48, 0.58, {0.3, 0.1}, {0.39, 0.85}, {0xFFDF4D, 0xF18700}, {0.35, 0.35}, {0.26, 0.79});
        c.band(0.77, 0.39, {0.36, 0.91}, {0.58, 0.2}, {0xA54904, 0xFFAC05, 0xFFF19A}, {0.65, 0.94},
               {0.4, 0.52});
        c.band(0.53, 0.91, {0.42, 0.68}, {0.64, 1.16}, {0xFFD331, 0xE5690A}, {0.26, 0.65}, {0.2, 0.92});
        break;
    case DisplayArt::forest: {
        c.sky({0xE4FF8C, 0x63DA69, 0x066841});
        // The height of each tree's tip, one per pass of the loop; a smaller value is a taller
        // tree.
        constexpr double tops[] = {0.27, 0.49, 0.1, 0.55, 0.32, 0.18, 0.44, 0.08};
        for (int i = 0; i < 8; ++i) {
            // The tips run from the left edge to the right one. For i = 3, x is about 0.43 and the
            // base reaches from 0.20 to 0.64, so neighbours overlap and the two alternating colour
            // pairs keep them apart.
            double x = i / 7.0;
            if (i % 2 == 0)
                c.facet({{x - 0.23, 1}, {x, tops[i]}, {x + 0.21, 1}}, {0x1FB456, 0x004438});
            else
                c.facet({{x - 0.23, 1}, {x, tops[i]}, {x + 0.21, 1}}, {0x188B43, 0x012E29});
        }
        break;
    }
    case DisplayArt::prism:
        c.sky({0x242937, 0x8996AC});
        c.facet({{0, 0}, {0.83, 0}, {0.18, 1}, {0, 1}}, {0xF3FAFF, 0x687383});
        c.facet({{0, 0}, {0.83, 0}, {0, 0.52}}, {0x303D4C, 0xACB5BD});
        // Shares the edge from (0.83, 0) to (0.18, 1) with the first facet; changing one end in
        // only one of them opens a gap or an overlap.
        c.facet({{0.18, 1}, {0.83, 0}, {0.65, 1}}, {0x475563, 0x050818});
        c.facet({{0.65, 1}, {1, 0.3}, {1, 1}}, {0x778595, 0xFCFFFF});
        break;
    }
    painter.restore();
}

std::string label(DisplayArt art) {
    switch (art) {
    case DisplayArt::silk:
        return L("流光");
    case DisplayArt::sunrise:
        return L("日出");
    case DisplayArt::alpine:
        return L("雪峰");
    case DisplayArt::tide:
        return L("潮汐");
    case DisplayArt::orbit:
        return L("星环");
    case DisplayArt::dunes:
        return L("沙丘");
    case DisplayArt::forest:
        return L("松林");
    case DisplayArt::prism:
        return L("银棱");
    }
    // Reached only by a value that matches no case; the name is then empty.
    return {};
}

StudioWallpaper::StudioWallpaper(DisplayArt art, QWidget* parent) : QWidget(parent), art_(art) {}

void StudioWallpaper::setArt(DisplayArt art) {
    // Setting the same artwork again costs no repaint.
    if (art == art_) return;
    art_ = art;
    update();
}

// Width and height scale separately, so the artwork stretches with the widget instead of being
// cropped.
void StudioWallpaper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintStudioWallpaper(p, art_, size());
}

} // namespace veluna
