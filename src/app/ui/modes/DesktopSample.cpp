/*
 * Paints a miniature desktop whose dock and window grow or shrink with scale() while the
 * background and the menu bar keep their size. After the cell is clipped and the origin moved to
 * its corner, the parts are drawn from back to front. The dock and the window are each scaled
 * about their own centre, inside a save and restore, so neither transform reaches the other.
 * Right-to-left layouts mirror the gradient, the title buttons and the sidebar.
 */
#include "app/ui/modes/DesktopSample.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/pages/ModeCatalogue.h"
#include "app/ui/StudioWallpaper.h"
#include "app/ui/modes/ModeStyle.h"

namespace veluna {

namespace {
constexpr double kMenuBar = 3, kCorner = 7;
constexpr int kDockIcons = 8;
// The dock and window measures here and below hold for scale 1; the painter multiplies them.
constexpr double kIcon = 3, kIconGap = 2, kDockPadding = 1.5, kDockBelow = 2;
constexpr double kWindowWidth = 47, kWindowHeight = 29, kTitleBar = 6, kSidebar = 9, kWindowCorner = 3;
constexpr double kLift = 2;

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}
} // namespace

DesktopSample::DesktopSample(DisplayArt art, std::int64_t width, std::int64_t baseline, bool marked,
                             QWidget* parent)
    : QWidget(parent), art_(art), width_(width), baseline_(baseline), marked_(marked) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The width may range from 46 to 116 and the height is fixed at 64, padding included.
    setMinimumWidth(2 * kPadding + 40);
    setMaximumWidth(kMaxWidth + 2 * kPadding);
    setFixedHeight(kHeight + 2 * kPadding);
}

void DesktopSample::set(DisplayArt art, std::int64_t width, std::int64_t baseline, bool marked) {
    // Unchanged input returns early, so repeated refreshes cost no repaint.
    if (art == art_ && width == width_ && baseline == baseline_ && marked == marked_) return;
    art_ = art;
    width_ = width;
    baseline_ = baseline;
    marked_ = marked;
    update();
}

double DesktopSample::scale() const {
    return sampleScale(width_, baseline_);
}

QSize DesktopSample::sizeHint() const {
    return {kMaxWidth + 2 * kPadding, kHeight + 2 * kPadding};
}

void DesktopSample::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // Set before the origin moves, since the area is in widget coordinates. It also cuts off
    // whatever a large scale pushes beyond the cell.
    p.setClipPath(rounded(area, kCorner));
    p.translate(area.topLeft());
    const QSizeF size = area.size();
    const double s = scale();
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    // The wallpaper.
    if (marked_) {
        paintStudioWallpaper(p, art_, size);
    } else {
        // Runs from the top leading corner to the bottom trailing one, so it turns around with the
        // layout direction.
        QLinearGradient gradient(QPointF(rtl ? size.width() : 0, 0),
                                 QPointF(rtl ? 0 : size.width(), size.height()));
        gradient.setColorAt(0, QColor(88, 86, 214, int(255 * 0.24)));
        gradient.setColorAt(1, QColor(0, 122, 255, int(255 * 0.35)));
        p.fillRect(QRectF(QPointF(0, 0), size), gradient);
    }
    // The menu bar and the dock.
    p.fillRect(QRectF(0, 0, size.width(), kMenuBar), QColor(255, 255, 255, 128));
    {
        // At scale 1 this is 8 * 3 + 7 * 2 + 2 * 1.5 = 41 wide, and the height below is 3 + 3 = 6.
        const double dockWidth = kDockIcons * kIcon + (kDockIcons - 1) * kIconGap + 2 * kDockPadding;
        const double dockHeight = kIcon + 2 * kDockPadding;
        // In a cell 58 high the centre lies at 58 - 2 - 3 = 53. Scaling about it by 1.5 puts the
        // bottom edge at 57.5, just inside the cell.
        const QPointF centre(size.width() / 2, size.height() - kDockBelow - dockHeight / 2);
        p.save();
        p.translate(centre);
        p.scale(s, s);
        const QRectF dock(-dockWidth / 2, -dockHeight / 2, dockWidth, dockHeight);
        p.fillPath(rounded(dock, dockHeight / 2), QColor(255, 255, 255, int(255 * 0.25)));
        for (int i = 0; i < kDockIcons; ++i) {
            // Icons start 5 apart; the last begins at 1.5 + 35 and ends at 39.5, which leaves the
            // same 1.5 of padding.
            QRectF icon(dock.left() + kDockPadding + i * (kIcon + kIconGap), dock.top() + kDockPadding, kIcon,
                        kIcon);
            p.fillPath(rounded(icon, 1), QColor(255, 255, 255, int(255 * 0.86)));
        }
        p.restore();
    }
    // The window.
    p.save();
    p.translate(size.width() / 2, size.height() / 2 - kLift);
    p.scale(s, s);
    const QRectF window(-kWindowWidth / 2, -kWindowHeight / 2, kWindowWidth, kWindowHeight);
    // The two layers reach 1 and 0.5 beyond the window. They overlap near it, so the shadow is
    // darker there and fades outwards.
    for (int i = 2; i >= 1; --i) // a soft shadow one point down
        p.fillPath(rounded(window.translated(0, 1).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5),
                           kWindowCorner + i),
                   QColor(0, 0, 0, int(255 * 0.27 / 3)));
    // Intersecting keeps the cell's own clip in force; replacing it would let a large window paint
    // past the cell's rounded edge. It also rounds the corners of the bars filled below.
    p.setClipPath(rounded(window, kWindowCorner), Qt::IntersectClip);
    p.fillRect(window, QColor(255, 255, 255, int(255 * 0.96)));
    const QRectF title(window.left(), window.top(), window.width(), kTitleBar);
    p.fillRect(title, QColor(0, 0, 0, int(255 * 0.06)));
    const QColor lights[] = {QColor(255, 59, 48), QColor(255, 149, 0), QColor(40, 205, 65)};
    for (int i = 0; i < 3; ++i) {
        // The offsets are 3, 6.8 and 10.6 from the leading edge; from the right, the diameter is
        // taken off as well.
        const double offset = 3 + i * (2.4 + 1.4);
        const double x = rtl ? window.right() - offset - 2.4 : window.left() + offset;
        p.setPen(Qt::NoPen);
        p.setBrush(lights[i]);
        p.drawEllipse(QRectF(x, title.center().y() - 1.2, 2.4, 2.4));
    }
    const QRectF content(window.left(), title.bottom(), window.width(), window.height() - kTitleBar);
    const QRectF sidebar(rtl ? content.right() - kSidebar : content.left(), content.top(), kSidebar,
                         content.height());
    p.fillRect(sidebar, QColor(0, 0, 0, int(255 * 0.05)));
    // Leaves out the sidebar and a gap of 2, so the sample text is centred in the remaining 36 of
    // 47.
    QRectF text = content.adjusted(rtl ? 0 : kSidebar + 2, 0, rtl ? -(kSidebar + 2) : 0, 0);
    p.setPen(QColor(0, 0, 0, int(255 * 0.8)));
    QFont f = font();
    // The size is before scaling, so the letters grow with the window.
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.drawText(text, Qt::AlignCenter, QStringLiteral("Aa"));
    p.restore();
}

} // namespace veluna
